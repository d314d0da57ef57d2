/*
 * Builds an atlas asset from an atlas text and page textures, and gives out its atlas on demand.
 * CreateRuntimeInstance only stores the inputs; GetAtlas does the work on first use: it reads the
 * text, makes one material per page or takes the saved ones, and caches the result. A refusal is
 * remembered too, so it is logged once and later calls give null quietly until Clear resets both.
 */
#include "Platform/Kits/Skeleton/AtlasAsset.h"

#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Zorva::Kits::Skeletons
{
namespace
{
// Cuts at the last dot only: "hero.v2.png" becomes "hero.v2".
std::string_view WithoutExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// For the page "hero.png" a texture named "hero.png" or "hero" fits. The first fit in array order
// wins, and null or destroyed elements are passed over.
ZorvaEngine::Texture2D* PageTexture(Tarvik::Array<ZorvaEngine::Texture2D*>* textures, std::string_view page)
{
    if (textures == nullptr)
        return nullptr;
    for (int32_t i = 0; i < textures->Length(); ++i)
    {
        ZorvaEngine::Texture2D* texture = (*textures)[i];
        if (Tarvik::IsNullOrDestroyed(texture))
            continue;
        Tarvik::Utf8Text name(texture->get_name());
        if (name.View() == page || name.View() == WithoutExtension(page))
            return texture;
    }
    return nullptr;
}
} // namespace

AtlasAsset* AtlasAsset::CreateRuntimeInstance(ZorvaEngine::TextAsset* atlasText,
                                              Tarvik::Array<ZorvaEngine::Texture2D*>* textures,
                                              ZorvaEngine::Material* materialPropertySource, bool initialize)
{
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<AtlasAsset>();
    if (asset == nullptr)
        return nullptr;
    // Named before GetAtlas runs, because its error message quotes the asset's name.
    if (atlasText != nullptr)
        asset->set_name(Tarvik::String::New(std::string(Tarvik::Utf8Text(atlasText->get_name()).View()) + "_Atlas"));
    asset->atlasFile = atlasText;
    asset->textures = textures;
    asset->materialPropertySource = materialPropertySource;
    // The inputs must be stored by now, since GetAtlas reads them from the fields. A null text or
    // material is not caught before that call, so without `initialize` the asset is returned and
    // the refusal comes on first use.
    if (initialize && asset->GetAtlas() == nullptr)
    {
        ZorvaEngine::Object::DestroyImmediate(asset);
        return nullptr;
    }
    return asset;
}

Atlas* AtlasAsset::GetAtlas()
{
    if (m_Atlas != nullptr || m_Refused)
        return m_Atlas;
    std::string error;
    Atlas* atlas = nullptr;
    // An asset saved with its page materials draws with those; one made from exported files makes them.
    const bool madeFromFiles = textures != nullptr || materials == nullptr || materials->Length() == 0;
    if (Tarvik::IsNullOrDestroyed(atlasFile))
        error = "atlasFile: no text asset";
    else if (madeFromFiles && Tarvik::IsNullOrDestroyed(materialPropertySource))
        error = "materialPropertySource: no material";
    else
    {
        std::string why;
        atlas = Atlas::Read(Tarvik::Utf8Text(atlasFile->get_text()).View(), why);
        if (atlas == nullptr)
            error = "atlas: " + why;
    }
    Tarvik::Array<ZorvaEngine::Material*>* made = nullptr;
    if (atlas != nullptr && madeFromFiles)
    {
        // Slot i belongs to page i; AssignPageMaterials gets the array in this order.
        made = Tarvik::Array<ZorvaEngine::Material*>::New(int32_t(atlas->pages.size()));
        for (size_t i = 0; i < atlas->pages.size() && error.empty(); ++i)
        {
            AtlasPage* page = atlas->pages[i];
            const std::string_view pageName(page->name.data(), page->name.size());
            ZorvaEngine::Texture2D* texture = PageTexture(textures, pageName);
            if (texture == nullptr)
            {
                error = "pages[" + std::to_string(i) + "]: no texture for '" + std::string(pageName) + "'";
                break;
            }
            auto* material = Tarvik::New<ZorvaEngine::Material>(materialPropertySource);
            material->set_name(Tarvik::String::New(std::string(pageName)));
            material->set_mainTexture(texture);
            (*made)[int32_t(i)] = material;
        }
    }
    if (!error.empty())
    {
        // The pages read before the one at fault keep nothing alive.
        for (int32_t i = 0; made != nullptr && i < made->Length(); ++i)
            if ((*made)[i] != nullptr)
                ZorvaEngine::Object::DestroyImmediate((*made)[i]);
        m_Refused = true;
        const std::string message =
            "Atlas asset '" + std::string(Tarvik::Utf8Text(get_name()).View()) + "' refused: " + error;
        ZorvaEngine::Debug::LogError(Tarvik::String::New(message), this);
        return nullptr;
    }
    if (madeFromFiles)
        materials = made;
    AssignPageMaterials(atlas, materials);
    // Cached only after the pages have been through AssignPageMaterials, so a later call cannot
    // get an atlas without that step.
    m_Atlas = atlas;
    return m_Atlas;
}

// The input fields and the materials array stay as they are; the next GetAtlas reads the text
// again and may log a new refusal.
void AtlasAsset::Clear()
{
    m_Atlas = nullptr;
    m_Refused = false;
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::AtlasAsset, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "AtlasAsset")
{
    using Zorva::Kits::Skeletons::AtlasAsset;
    using ZorvaEngine::SerializeField;
    // The textures and the source material are not registered as fields here. With textures null
    // and materials filled, GetAtlas takes the saved materials and needs no source material.
    r.Field("atlasFile", &AtlasAsset::atlasFile).Attribute<SerializeField>();
    r.Field("materials", &AtlasAsset::materials).Attribute<SerializeField>();
    r.Method("GetAtlas", &AtlasAsset::GetAtlas);
    r.Method("Clear", &AtlasAsset::Clear);
}
