#pragma once
// What the text fuzz programs share: the script runtime with the text package (and the UI package) open, plain
// materials, and the player's sample text assets (the dynamic default font asset over the built-in font, whose
// atlas the OpenGL ES device fills as code points arrive, and the sample icons as a sprite asset).

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/TextCore/FontEngine.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "Tools/build-player-data/BuiltinFontSource.h"
#include "Tools/build-player-data/TextPackageSource.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Core/UIBehaviour.h"

#include "Tarvik/GC.h"
#include "Tarvik/String.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fuzztext
{
// A material on the error shader: the set-up pass only tells materials apart, it never draws with them.
inline ZorvaEngine::Material* NewMaterial()
{
    auto* material = Tarvik::New<ZorvaEngine::Material>(Tarvik::String::New(""));
    Tarvik::NewStrongHandle(material);
    return material;
}

// The sample's default font asset: dynamic over the built-in font, its atlas empty until code points arrive.
inline Zorva::Text::RGX_FontAsset* MakeSampleFont()
{
    using Zorva::Text::RGX_FontAsset;
    if (ZorvaEngine::TextCore::LowLevel::FontEngine::InitializeFontEngine() != 0)
        return nullptr;
    std::string error;
    std::vector<std::pair<int64_t, Object*>> objects = MakeBuiltinFont(kBuiltinFontDataPath, error);
    if (objects.empty())
        return nullptr;
    auto* font = static_cast<TextRendering::Font*>(objects[0].second);
    font->AwakeFromLoad(kDidLoadFromDisk);
    RGX_FontAsset* asset =
        RGX_FontAsset::CreateFromFont(reinterpret_cast<ZorvaEngine::Font*>(GetOrCreateScriptingWrapper(font)));
    if (asset == nullptr)
        return nullptr;
    Tarvik::NewStrongHandle(asset);
    // As the sample's: the first addition at run time resizes and fills the readable, empty atlas.
    if (auto* atlas = static_cast<::Texture2D*>(static_cast<::Object*>((*asset->m_atlases)[0]->GetCachedPtr())))
        atlas->SetIsReadable(true);
    if (asset->m_defaultMaterial == nullptr)
    {
        asset->m_defaultMaterial = NewMaterial();
        Zorva::Text::RGX_ShaderProps::InitPropertyIds();
        asset->m_defaultMaterial->SetTexture(Zorva::Text::RGX_ShaderProps::PropAtlas, (*asset->m_atlases)[0]);
    }
    return asset;
}

// The sample icons with the player's code points and names, one 32-pixel cell each.
inline Zorva::Text::RGX_SpriteAsset* MakeSampleSprites()
{
    using namespace Zorva::Text;
    using ZorvaEngine::TextCore::GlyphMetrics;
    using ZorvaEngine::TextCore::GlyphRect;
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<RGX_SpriteAsset>();
    Tarvik::NewStrongHandle(asset);
    asset->m_formatVersion = Tarvik::String::New(RGX_SpriteAsset::kFormatVersion);
    const float cell = float(kTextIconCell);
    for (int32_t i = 0; i < int32_t(std::size(kTextSampleIcons)); ++i)
    {
        auto* image =
            Tarvik::New<RGX_SpriteImage>(uint32_t(i), GlyphMetrics(cell, cell, 0, cell * 0.875f, cell),
                                         GlyphRect(i * kTextIconCell, 0, kTextIconCell, kTextIconCell), 1.0f, 0);
        asset->m_spriteImages->Add(image);
        auto* entry = Tarvik::New<RGX_SpriteEntry>(kTextSampleIcons[i].codePoint, image);
        entry->set_name(Tarvik::String::New(kTextSampleIcons[i].name));
        asset->m_spriteEntries->Add(entry);
    }
    asset->BuildLookups();
    asset->m_defaultMaterial = NewMaterial();
    return asset;
}

// The script runtime with the text package open beside the engine modules whose classes it uses, so that engine
// objects made here get wrappers of their own script classes (the canvas renderer's and the font's among them);
// with `withUIPackage` the UI package's classes too, for texts that live on a canvas.
inline void BringUpScripts(const char* domainName, bool withUIPackage)
{
    BringUpObjectModel();
    Tarvik::InitializeRuntime();
    ScriptingDomainSettings settings;
    settings.name = domainName;
    ScriptingCreateRootDomain(settings);
    ScriptingSetClassUserDataOffset(ScriptingGetClassUserDataOffset());
    auto* manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                              kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    // The engine's object class is looked up in the script library itself; engine classes in the modules.
    std::vector<std::pair<const char*, int32_t>> images{{"ZorvaEngine.dll", 0},
                                                        {ZorvaEngine::kCoreModuleImage, 2},
                                                        {ZorvaEngine::kUIModuleImage, 2},
                                                        {ZorvaEngine::kTextCoreModuleImage, 2},
                                                        {ZorvaEngine::kTextRenderingModuleImage, 2},
                                                        {Zorva::Text::kTextImage, 0}};
    if (withUIPackage)
        images.push_back({ZorvaEngine::UI::kUIImage, 0});
    for (const auto& [image, type] : images)
    {
        names.push_back(core::string(image));
        types.push_back(type);
    }
    manager->SetAssemblyList(names, types);
    manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, manager);
    CommonScriptingClasses::Initialize(manager->GetCommonClasses());
    CoreScriptingClasses::Get();
    manager->RebuildEngineClassMaps();
}
} // namespace fuzztext
