#pragma once
// Canvas texts on an overlay canvas drawn on Mesa (400 x 300; canvas point (x - 200, y - 150) at pixel (x, y)).
// The font: point size 10, scale 1, ascent 10, baseline 0, descent -2, line height 12, underline offset -1 and
// thickness 1; every glyph 8 wide and 10 high with bearing (1, 10) and advance 10, so at font size 20 a glyph's
// quad spans x = pen + 2 .. pen + 18 and y = baseline .. baseline + 20. Its material is the UI shader over a
// white texture, so a quad draws its vertex colour wherever it lies.

#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_CanvasSubMesh.h"
#include "packages/text/components/RGX_CanvasText.h"
#include "packages/text/components/RGX_RebuildManager.h"
#include "packages/text/core/RGX_ShaderProps.h"
#include "packages/text/core/RGX_TextInfo.h"
#include "packages/text/materials/RGX_MaterialRegistry.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace canvastexttest
{
using namespace canvaspixels;
using namespace Zorva::Text;
using ZorvaEngine::Material;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

inline const Pixel kWhite = {255, 255, 255, 255};

// A pixel box, both ends included.
struct PixelBox
{
    int x0, y0, x1, y1;
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// Over any graphic fixture (the input field's adds the event system).
template <class Base> class CanvasTextTestOf : public Base
{
protected:
    using Base::CanvasObject;
    using Base::Keep;
    using Base::RectOf;
    using Base::ScriptTexture;
    using Base::UIObject;
    using Base::WillRender;

    static constexpr float kFontSize = 20.0f;

    void SetUp() override
    {
        Base::SetUp();
        // The registries' class state outlives a test: each one starts empty.
        RGX_MaterialRegistry::InitializeClass();
        RGX_RebuildManager::s_instance = nullptr;
        m_white = ScriptTexture(1, 1, {ColorRGBA32(255, 255, 255, 255)});
        m_font = Font(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_ ", Coloured("Text"));
        m_settings = Made(ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>());
        m_settings->defaultFontAsset = m_font;
        m_settings->defaultFontSize = kFontSize;
        m_settings->autoSizeMinRatio = 0.5f;
        m_settings->autoSizeMaxRatio = 2.0f;
        m_settings->suppressWarnings = true;
        RGX_PackageSettings::s_instance = m_settings;
    }
    void TearDown() override
    {
        RGX_PackageSettings::s_instance = nullptr;
        RGX_RebuildManager::s_instance = nullptr;
        if (RGX_MaterialRegistry::s_stencilCopies != nullptr)
            for (RGX_StencilCopyEntry* entry : *RGX_MaterialRegistry::s_stencilCopies)
                Made(entry->stencilMaterial);
        for (ZorvaEngine::Object* object : m_Made)
            if (ZorvaEngine::Object::op_Implicit(object))
                ZorvaEngine::Object::DestroyImmediate(object);
        m_Made.clear();
        Base::TearDown();
    }
    template <class T> T* Made(T* object)
    {
        m_Made.push_back(Keep(object));
        return object;
    }
    // The UI material over a texture of its own (the atlas a material is matched by).
    Material* Coloured(const char* name, ZorvaEngine::Texture* texture = nullptr)
    {
        Material* material = Made(Tarvik::New<Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
        material->set_name(Tarvik::String::New(name));
        material->set_mainTexture(texture != nullptr ? texture : m_white);
        return material;
    }
    RGX_FontAsset* Font(const std::u16string& codes, Material* material)
    {
        using namespace ZorvaEngine::TextCore;
        auto* asset = Made(ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>());
        asset->set_name(Tarvik::String::New("Test Font"));
        asset->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
        FaceInfo& face = asset->m_faceMetrics;
        face.m_PointSize = 10;
        face.m_Scale = 1;
        face.m_LineHeight = 12;
        face.m_AscentLine = 10;
        face.m_CapLine = 10;
        face.m_Baseline = 0;
        face.m_DescentLine = -2;
        face.m_UnderlineOffset = -1;
        face.m_UnderlineThickness = 1;
        face.m_StrikethroughOffset = 4;
        face.m_TabWidth = 5;
        asset->m_atlasWidth = 64;
        asset->m_atlasHeight = 64;
        uint32_t index = 1;
        for (char16_t code : codes)
        {
            auto* glyph = Tarvik::New<Glyph>(index++, GlyphMetrics(8, 10, 1, 10, 10), GlyphRect(0, 0, 8, 10), 1.0f, 0);
            asset->m_glyphs->Add(glyph);
            asset->m_characters->Add(Tarvik::New<RGX_FontCharacter>(code, glyph));
        }
        asset->m_regularWeight = 0;
        asset->m_boldWeight = 0;
        asset->PrepareTables();
        asset->m_defaultMaterial = material;
        return asset;
    }
    // A canvas text of the given size centred on its parent (the canvas when none).
    RGX_CanvasText* NewText(const char* text, ZorvaEngine::GameObject* parent = nullptr,
                            Vector2 size = Vector2(200, 40))
    {
        ZorvaEngine::GameObject* go = UIObject("text", parent != nullptr ? parent : Canvas(), size);
        auto* component = Keep(go->AddComponent<RGX_CanvasText>());
        RectOf(go)->set_sizeDelta(size);
        if (text != nullptr)
            component->set_text(Tarvik::String::New(text));
        return component;
    }
    ZorvaEngine::GameObject* Canvas()
    {
        if (m_canvas == nullptr)
            m_canvas = CanvasObject();
        return m_canvas;
    }
    // The canvas's will-render pass: the registry rebuilds the queued texts.
    static void Rebuild() { WillRender(); }

    static const RGX_CharacterInfo& Record(RGX_CanvasText* text, int32_t i)
    {
        return (*text->get_textInfo()->characterInfo)[i];
    }
    // The pixels whose centres lie inside a record's quad (text local space is canvas space here).
    static PixelBox QuadPixels(const RGX_CharacterInfo& r)
    {
        const float x0 = r.vertexBottomLeft.position.x + 200, y0 = r.vertexBottomLeft.position.y + 150;
        const float x1 = r.vertexTopRight.position.x + 200, y1 = r.vertexTopRight.position.y + 150;
        return PixelBox{int(std::ceil(x0 - 0.5f)), int(std::ceil(y0 - 0.5f)), int(std::floor(x1 - 0.5f)),
                        int(std::floor(y1 - 0.5f))};
    }
    static std::vector<Vector3> Positions(ZorvaEngine::Mesh* mesh)
    {
        std::vector<Vector3> out;
        Tarvik::Array<Vector3>* vertices = mesh->get_vertices();
        for (int32_t i = 0; vertices != nullptr && i < vertices->Length(); ++i)
            out.push_back((*vertices)[i]);
        return out;
    }
    static std::vector<Vector2> Uv2(ZorvaEngine::Mesh* mesh)
    {
        std::vector<Vector2> out;
        Tarvik::Array<Vector2>* uv = mesh->get_uv2();
        for (int32_t i = 0; uv != nullptr && i < uv->Length(); ++i)
            out.push_back((*uv)[i]);
        return out;
    }

    ZorvaEngine::Texture2D* m_white = nullptr;
    RGX_FontAsset* m_font = nullptr;
    RGX_PackageSettings* m_settings = nullptr;
    ZorvaEngine::GameObject* m_canvas = nullptr;
    std::vector<ZorvaEngine::Object*> m_Made;
};
using CanvasTextTest = CanvasTextTestOf<GraphicTest>;
} // namespace canvastexttest
