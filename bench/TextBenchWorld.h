/*
 * Builds a complete text layout in memory before anything is timed. Paragraph cuts ten repeated
 * words to a fixed visible length, and the World constructor sends that string through parsing and
 * layout, then compares the laid-out count with the same constant. MakeFont fills the font by
 * hand, so no font file is read. The script domain comes up first in the constructor, because
 * MakeFont and the later steps all create script objects.
 */
#pragma once
// The text benchmarks' world: a font of printable ASCII with varied advances, a text on a game object with
// a 1,000-character paragraph of markup wrapped at 300 units, laid out once.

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

namespace textbench
{
using namespace Zorva::Text;
using ZorvaEngine::TextCore::Glyph;
using ZorvaEngine::TextCore::GlyphMetrics;
using ZorvaEngine::TextCore::GlyphRect;

constexpr int32_t kCharacters = 1000;

// Repeats the ten words in order and copies units until the visible count is reached, so the
// result is longer than kCharacters by the length of its tags: "<b>ab</b>" adds nine units but
// only two to the count.
inline std::u16string Paragraph(const std::u16string (&words)[10])
{
    // The words have to supply 1,000 visible characters within these 3,000 or so units, since the
    // cut below stops on its count and not on the end of the text.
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

// Printable ASCII with varied advances (point size 16), drawn with a material of no shader.
inline RGX_FontAsset* MakeFont(std::vector<Tarvik::GCHandle>& kept)
{
    auto* font = ZorvaEngine::ScriptableObject::CreateInstance<RGX_FontAsset>();
    // The font gets its strong handle before the glyphs are allocated. They are then reachable
    // through its lists and need no handles of their own.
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
        // Letters advance by 6 to 10 units: 'A' (65) gets 6 and 'B' (66) gets 7. Uneven widths
        // make the line breaks depend on the text.
        const float advance = c == ' ' ? 4.0f : float(6 + c % 5);
        // Each glyph has its own 8-unit column: the last, 126, starts at 1008 and ends at 1016,
        // inside the atlas width of 1024 set below.
        auto* glyph = Tarvik::New<Glyph>(c, GlyphMetrics(advance - 2, 11, 1, 11, advance),
                                         GlyphRect(int32_t(c) * 8, 0, 8, 12), 1.0f, 0);
        font->m_glyphs->Add(glyph);
        font->m_characters->Add(Tarvik::New<RGX_FontCharacter>(c, glyph));
    }
    font->m_atlasWidth = 1024;
    font->m_atlasHeight = 16;
    font->PrepareTables();
    // A material of no shader: the layout only needs one to exist.
    font->m_defaultMaterial =
        reinterpret_cast<ZorvaEngine::Material*>(GetOrCreateScriptingWrapper(::Material::CreateMaterial(nullptr, 0)));
    return font;
}

struct World
{
    explicit World(const std::u16string& paragraph)
    {
        BringUpCoreScriptDomain({ZorvaEngine::kTextCoreModuleImage, ZorvaEngine::kTextRenderingModuleImage});
        auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<RGX_PackageSettings>();
        RGX_PackageSettings::s_instance = settings;
        kept.push_back(Tarvik::NewStrongHandle(settings));

        font = MakeFont(kept);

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
        // Far taller than the paragraph needs, so the width of 300 is what shapes the layout.
        text->m_marginHeight = 100000.0f;
        text->set_text(Tarvik::String::NewUtf16(paragraph.data(), int32_t(paragraph.size())));
        // Layout works on the parsed text, so parsing follows set_text and precedes LayOutText.
        text->ParseInputText();
        text->ResetLayoutRequest();
        // The count matches only if the parser drops the same tags Paragraph left uncounted.
        // m_currentLine is zero-based, so below 10 means fewer than eleven lines. A mismatch is
        // only printed, and construction goes on.
        if (!text->LayOutText() || text->m_laidOutCount != kCharacters || text->m_currentLine < 10)
            std::fprintf(stderr, "the paragraph was not laid out: %d characters, %d lines\n", text->m_laidOutCount,
                         text->m_currentLine + 1);
        // Four entries per character, 4,000 in all, sized once here.
        quads.resize(size_t(kCharacters) * 4);
    }
    std::vector<Tarvik::GCHandle> kept;
    RGX_FontAsset* font = nullptr;
    RGX_TextBase* text = nullptr;
    std::vector<ZorvaEngine::Vector3> quads;
};
} // namespace textbench
