/*
 * Turns an asset's JSON and atlas texts into skeleton data and keeps the result for later calls.
 * GetSkeletonData is the way in: it checks the inputs, has LoadSkeleton read the atlas and then
 * the skeleton over it, and stores either the data or the fact that reading failed. Clear drops
 * both outcomes, which is the way to have changed inputs read again.
 */
#include "Platform/Kits/Skeleton/SkeletonDataAsset.h"

#include "Platform/Kits/Skeleton/AtlasAsset.h"
#include "Platform/Kits/Skeleton/SkeletonJson.h"

#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/TextAsset.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Zorva::Kits::Skeletons
{
LoadedSkeleton LoadSkeleton(std::string_view json, std::string_view atlasText,
                            Tarvik::Array<ZorvaEngine::Material*>* materials, float scale, std::string& error)
{
    std::string why;
    // The atlas has to be read first, because the skeleton reader resolves attachments to its
    // regions.
    Atlas* atlas = Atlas::Read(atlasText, why);
    if (atlas == nullptr)
    {
        error = "atlas: " + why;
        return {};
    }
    SkeletonData* data = ReadSkeletonJson(json, atlas, scale, why);
    if (data == nullptr)
    {
        error = "skeleton: " + why;
        return {};
    }
    const int32_t count = materials != nullptr ? materials->Length() : 0;
    // Pages past the end of the array share its last material: with 2 materials, pages 0 to 3 get
    // materials 0, 1, 1 and 1. An empty or null array leaves the pages without one.
    for (size_t i = 0; i < atlas->pages.size(); ++i)
        atlas->pages[i]->material = count == 0 ? nullptr : (*materials)[std::min<int64_t>(int64_t(i), count - 1)];
    return {data, atlas};
}

SkeletonDataAsset* SkeletonDataAsset::CreateRuntimeInstance(ZorvaEngine::TextAsset* skeletonJson,
                                                            AtlasAsset* atlasAsset, bool initialize, float scale)
{
    // The atlas asset's own atlas serves only as a check here; the new asset reads the atlas text
    // again into an atlas of its own.
    if (atlasAsset == nullptr || atlasAsset->GetAtlas() == nullptr)
        return nullptr;
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<SkeletonDataAsset>();
    if (asset == nullptr)
        return nullptr;
    // A skeleton file named "hero" gives an asset named "hero_SkeletonData". Without a file the
    // name is left alone, and the first read refuses the asset.
    if (skeletonJson != nullptr)
        asset->set_name(Tarvik::String::New(std::string(Tarvik::Utf8Text(skeletonJson->get_name()).View()) + "_SkeletonData"));
    asset->skeletonJSON = skeletonJson;
    asset->atlasText = atlasAsset->atlasFile;
    asset->materials = atlasAsset->get_Materials();
    asset->scale = scale;
    if (initialize)
        asset->GetSkeletonData(false);
    return asset;
}

SkeletonData* SkeletonDataAsset::GetSkeletonData(bool quiet)
{
    // After a refusal m_Data is null, so this also returns null at once without reading again.
    if (m_Data != nullptr || m_Refused)
        return m_Data;
    Tarvik::String* name = get_name();
    std::string error;
    if (skeletonJSON == nullptr || atlasText == nullptr)
        error = skeletonJSON == nullptr ? "skeletonJSON: no text asset" : "atlasText: no text asset";
    else
    {
        Tarvik::Utf8Text json(skeletonJSON->get_text());
        Tarvik::Utf8Text atlas(atlasText->get_text());
        const LoadedSkeleton loaded = LoadSkeleton(json.View(), atlas.View(), materials, scale, error);
        m_Data = loaded.data;
        m_Atlas = loaded.atlas;
    }
    if (m_Data == nullptr)
    {
        // The refusal is remembered even when `quiet` keeps it out of the log, so later calls
        // return null without a message until Clear.
        m_Refused = true;
        if (!quiet)
        {
            const std::string message =
                "Skeleton data asset '" + std::string(Tarvik::Utf8Text(name).View()) + "' refused: " + error;
            ZorvaEngine::Debug::LogError(Tarvik::String::New(message), this);
        }
    }
    return m_Data;
}

void SkeletonDataAsset::Clear()
{
    m_Data = nullptr;
    m_Atlas = nullptr;
    m_Refused = false;
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::SkeletonDataAsset, Zorva::Kits::kImage, "Zorva.Kits.Skeletons",
                "SkeletonDataAsset")
{
    using Zorva::Kits::Skeletons::SkeletonDataAsset;
    using ZorvaEngine::SerializeField;
    r.Field("skeletonJSON", &SkeletonDataAsset::skeletonJSON).Attribute<SerializeField>();
    r.Field("atlasText", &SkeletonDataAsset::atlasText).Attribute<SerializeField>();
    r.Field("materials", &SkeletonDataAsset::materials).Attribute<SerializeField>();
    r.Field("scale", &SkeletonDataAsset::scale).Attribute<SerializeField>();
    r.Method("GetSkeletonData", &SkeletonDataAsset::GetSkeletonData);
    r.Method("Clear", &SkeletonDataAsset::Clear);
}
