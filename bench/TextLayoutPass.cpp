// The text package's layout pass over a 1,000-character paragraph with markup (bold, colour, size, italic),
// wrapped at 300 units, against one loop that places the same prepared glyphs' quads by their advances (the
// same records and glyph metrics, no tags, kerning, styles or line breaks). Items are characters. One run.

#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/TextCore/FontEngine.h"
#include "ScriptAPI/TextRendering/Font.h"
#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"
#include "packages/text/assets/RGX_FontAsset.h"
#include "packages/text/assets/RGX_PackageSettings.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/RGX_TextElement.h"
#include "packages/text/core/RGX_TextInfo.h"

#include "Tarvik/GC.h"
#include "Tarvik/TypeOf.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using namespace Zorva::Text;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

constexpr int32_t kCharacters = 1000;

std::u16string Paragraph()
{
    const std::u16string words[] = {u"Match ", u"<b>three</b> ",
                                    u"gems ",  u"<color=#ff8000>fast</color> ",
                                    u"to ",    u"<size=20>charge</size> ",
                                    u"the ",   u"<i>attack</i> ",
                                    u"bar, ",  u"then "};
    std::u16string text;
    for (size_t i = 0; text.size() < 3000; ++i)
        text += words[i % 10];
    // 1,000 characters outside tags; a style left open at the cut changes nothing for the layout.
    std::u16string cut;
    int32_t shown = 0;
    bool inTag = false;
    for (size_t i = 0; shown < kCharacters || inTag; ++i)
    {
        const char16_t c = text[i];
        cut += c;
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag)
            ++shown;
    }
    return cut;
}

struct World
{
    World()
    {
        BringUpCoreScriptDomain({ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage});
        auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
        RGX_PackageSettings::s_instance = settings;
        kept.push_back(Tarvik::NewStrongHandle(settings));

        font = ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>();
        kept.push_back(Tarvik::NewStrongHandle(font));
        font->m_formatVersion = Tarvik::String::New(RGX_FontAsset::kFormatVersion);
        auto& face = font->m_faceMetrics;
        face.m_PointSize = 16;
        face.m_Scale = 1;
        face.m_LineHeight = 20;
        face.m_AscentLine = 12;
        face.m_CapLine = 11;
        face.m_DescentLine = -4;
        face.m_SubscriptSize = 0.5f;
        face.m_TabWidth = 4;
        for (uint32_t c = 32; c < 127; ++c)
        {
            const float advance = c == ' ' ? 4.0f : float(6 + c % 5);
            auto* glyph = Tarvik::New<Glyph>(c, GlyphMetrics(advance - 2, 11, 1, 11, advance),
                                             GlyphRect(int32_t(c) * 8, 0, 8, 12), 1.0f, 0);
            font->m_glyphs->Add(glyph);
            font->m_characters->Add(Tarvik::New<RGX_FontCharacter>(c, glyph));
        }
        font->m_atlasWidth = 1024;
        font->m_atlasHeight = 16;
        font->PrepareTables();
        // A material of no shader: the layout only needs one to exist.
        font->m_defaultMaterial = reinterpret_cast<ZorvaEngine::Material*>(
            GetOrCreateScriptingWrapper(::Material::CreateMaterial(nullptr, 0)));

        auto* components = Tarvik::Array<Tarvik::SystemType*>::New(1);
        (*components)[0] = Tarvik::TypeOf<ZorvaEngine::RectTransform>();
        auto* object = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("text"), components);
        kept.push_back(Tarvik::NewStrongHandle(object));
        text = object->AddComponent<RGX_TextBase>();
        text->m_fontAsset = font;
        text->m_sharedMaterial = font->m_defaultMaterial;
        text->m_mesh = Tarvik::New<ZorvaEngine::Mesh>();
        text->m_orthographicMode = true;
        text->m_fontSize = text->m_fontSizeBase = 16.0f;
        text->m_wrapWords = true;
        text->m_innerWidth = 300.0f;
        text->m_marginHeight = 100000.0f;
        const std::u16string paragraph = Paragraph();
        text->set_text(Tarvik::String::NewUtf16(paragraph.data(), int32_t(paragraph.size())));
        text->ParseInputText();
        text->ResetLayoutRequest();
        if (!text->LayOutText() || text->m_laidOutCount != kCharacters || text->m_currentLine < 10)
            std::fprintf(stderr, "the paragraph was not laid out: %d characters, %d lines\n", text->m_laidOutCount,
                         text->m_currentLine + 1);
        quads.resize(size_t(kCharacters) * 4);
    }
    std::vector<Tarvik::GCHandle> kept;
    RGX_FontAsset* font = nullptr;
    RGX_TextBase* text = nullptr;
    std::vector<ZorvaEngine::Vector3> quads;
};

World& TheWorld()
{
    static World s_World;
    return s_World;
}

void LayoutPass(benchmark::State& state)
{
    World& world = TheWorld();
    for (auto _ : state)
    {
        world.text->ResetLayoutRequest();
        Keep(world.text->LayOutText());
        Keep(world.text->m_penX);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

// The same prepared records' glyphs, each quad placed at the pen and the pen moved by the advance.
void PlaceByAdvances(benchmark::State& state)
{
    World& world = TheWorld();
    RGX_TextInfo& info = *world.text->get_textInfo();
    const float scale = Opaque(1.0f);
    for (auto _ : state)
    {
        float pen = 0.0f;
        for (int32_t i = 0; i < kCharacters; ++i)
        {
            const RGX_CharacterInfo& record = (*info.characterInfo)[i];
            const GlyphMetrics& m = record.textElement->get_glyph()->m_Metrics;
            const float left = pen + m.m_HorizontalBearingX * scale;
            const float top = m.m_HorizontalBearingY * scale;
            const float right = left + m.m_Width * scale;
            const float bottom = top - m.m_Height * scale;
            ZorvaEngine::Vector3* q = &world.quads[size_t(i) * 4];
            q[0] = {left, bottom, 0};
            q[1] = {left, top, 0};
            q[2] = {right, top, 0};
            q[3] = {right, bottom, 0};
            pen += m.m_HorizontalAdvance * scale;
        }
        Keep(world.quads.data());
        Keep(pen);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

BENCHMARK(PlaceByAdvances);
BENCHMARK(LayoutPass);
} // namespace

ZORVA_BENCHMARK_MAIN_WITH_RATIOS({"PlaceByAdvances", "LayoutPass"})
