#pragma once
// The text package's assets under test: the script runtime with the glyph-engine and font modules open, the
// shipped text shaders listed by name, fonts over DejaVu Sans, and helpers that make static font assets from
// code point lists, materials of the text shaders and settings assets installed as the package's settings.

#include "Modules/TextCore/Native/FontEngine/FontEngine.h"
#include "Modules/TextRendering/Tests/FontTestSupport.h"
#include "Runtime/Export/Graphics/Tests/ScriptGraphicsTestSupport.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/TextAsset.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/TextCore/FontEngine.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/core/RGX_ShaderProps.h"

#include <initializer_list>
#include <memory>
#include <utility>

namespace texttest
{
using Zorva::Text::RGX_FontAsset;
using Zorva::Text::RGX_FontCharacter;
using Zorva::Text::RGX_PackageSettings;
using Zorva::Text::RGX_ShaderProps;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

class TextAssetTest : public FontFixture<scriptgraphics::ScriptGraphicsTest>
{
protected:
    void SetUp() override
    {
        FontFixture<scriptgraphics::ScriptGraphicsTest>::SetUp();
        // The fixture's scope opens the core module only: fonts and glyphs need their modules too.
        m_Scripts.reset();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Text Asset Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kTextCoreModuleImage,
                                                                          ZorvaEngine::kTextRenderingModuleImage});
        ::TextCore::FontEngine::Shutdown();
        // Atlases are Alpha8 textures; the recording device lists no formats (the fixture restores the caps).
        GetGraphicsCaps().formatUsage[kFormatAlpha8_UNorm] = ~0u;
        for (const char* file :
             {"ZorvaText-DistanceField.shader", "ZorvaText-Bitmap.shader", "ZorvaText-Sprite.shader"})
            m_Mapper->AddShader(*LoadPlayerDataShader(file));
        RGX_PackageSettings::s_instance = nullptr;
    }
    void TearDown() override
    {
        RGX_PackageSettings::s_instance = nullptr;
        ::TextCore::FontEngine::Shutdown();
        DestroyMade();
        FontFixture<scriptgraphics::ScriptGraphicsTest>::TearDown();
    }

    ZorvaEngine::Font* DejaVuSans()
    {
        TextRendering::Font& font = NewDynamicFont(16);
        return reinterpret_cast<ZorvaEngine::Font*>(GetOrCreateScriptingWrapper(&font));
    }
    RGX_FontAsset* Dynamic(int32_t renderMode = 4165, int32_t size = 1024)
    {
        RGX_FontAsset* asset = Kept(RGX_FontAsset::CreateFromFont(DejaVuSans(), 90, 9, renderMode, size, size, 1));
        Kept(asset->m_defaultMaterial);
        Kept((*asset->m_atlases)[0]);
        return asset;
    }
    // A prepared static asset holding the code points, one glyph each.
    RGX_FontAsset* Static(std::initializer_list<uint32_t> codes)
    {
        auto* asset = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>());
        asset->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
        uint32_t index = 1;
        for (uint32_t code : codes)
        {
            auto* glyph = Tarvik::New<Glyph>(index++, GlyphMetrics(1, 1, 0, 1, 1), GlyphRect(0, 0, 1, 1), 1.0f, 0);
            asset->m_glyphs->Add(glyph);
            asset->m_characters->Add(Tarvik::New<RGX_FontCharacter>(code, glyph));
        }
        asset->PrepareTables();
        return asset;
    }
    // Settings made and installed as the package's.
    RGX_PackageSettings* InstallSettings()
    {
        auto* settings = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>());
        RGX_PackageSettings::s_instance = settings;
        return settings;
    }
    ZorvaEngine::TextAsset* TextFile(const char* text)
    {
        ::TextAsset* native = CreateObjectFromCode<::TextAsset>();
        native->SetScript(text);
        m_Objects.push_back(native);
        return reinterpret_cast<ZorvaEngine::TextAsset*>(GetOrCreateScriptingWrapper(native));
    }
    ZorvaEngine::Material* MaterialOf(const char* shaderName)
    {
        ZorvaEngine::Shader* shader = ZorvaEngine::Shader::Find(Text(shaderName));
        EXPECT_NE(nullptr, shader) << shaderName;
        return Kept(Tarvik::New<ZorvaEngine::Material>(shader));
    }
    // A current-format sprite asset with one 8 x 8 image per (code point, name), image indices from 1.
    Zorva::Text::RGX_SpriteAsset* Sprites(std::initializer_list<std::pair<uint32_t, const char*>> entries)
    {
        using namespace Zorva::Text;
        auto* asset = Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_SpriteAsset>());
        asset->m_formatVersion = Tarvik::String::New(RGX_SpriteAsset::kFormatVersion);
        uint32_t index = 1;
        for (const auto& [code, name] : entries)
        {
            auto* image =
                Tarvik::New<RGX_SpriteImage>(index++, GlyphMetrics(8, 8, 0, 8, 8), GlyphRect(0, 0, 8, 8), 1.0f, 0);
            asset->m_spriteImages->Add(image);
            auto* entry = Tarvik::New<RGX_SpriteEntry>(code, image);
            entry->set_name(Tarvik::String::New(name));
            asset->m_spriteEntries->Add(entry);
        }
        return asset;
    }
    static Tarvik::List<RGX_FontAsset*>* Assets(std::initializer_list<RGX_FontAsset*> assets)
    {
        auto* list = Tarvik::New<Tarvik::List<RGX_FontAsset*>>();
        for (RGX_FontAsset* asset : assets)
            list->Add(asset);
        return list;
    }
};
} // namespace texttest
