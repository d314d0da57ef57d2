// Text layout of a 2,000-character paragraph with rich-text tags wrapped at 400 pixels, against one loop that
// writes each character's cached glyph quad and advance with no tags and no wrapping (the same glyph lookups
// and vertex writes); and a text mesh cache hit against a miss (a full layout of the same paragraph). One run.
// The font is a static font whose characters are all in its table, so that no glyph is rendered.

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/FontImpl.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Modules/TextRendering/TextMeshGenerator.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

#include <cfloat>
#include <string>

namespace
{
using namespace TextRendering;

Font& BenchFont()
{
    static Font* s_Font = []
    {
        BringUpObjectModel();
        Font* font = CreateObjectFromCode<Font>(kDidLoadFromDisk);
        font->m_FontSize = 16;
        font->m_LineSpacing = 18;
        FontImpl& impl = font->GetImpl();
        impl.m_Ascent = 12;
        impl.m_Descent = -4;
        for (uint32_t c = 32; c < 127; ++c)
        {
            CharacterInfo info;
            info.index = c;
            info.advance = c == ' ' ? 4.0f : float(6 + c % 5);
            info.vert = Rectf(1, 11, info.advance - 2, -11);
            info.uv = Rectf(float(c) / 128.0f, 0.25f, 1.0f / 128.0f, 0.5f);
            impl.m_CharacterRects.push_back(info);
        }
        font->AwakeFromLoad(kDidLoadFromDisk);
        return font;
    }();
    return *s_Font;
}

const std::u16string& Paragraph()
{
    static const std::u16string s_Text = []
    {
        const std::u16string words[] = {u"Match ", u"<b>three</b> ",
                                        u"gems ",  u"<color=#ff8000>fast</color> ",
                                        u"to ",    u"<size=20>charge</size> ",
                                        u"the ",   u"<i>attack</i> ",
                                        u"bar, ",  u"then "};
        std::u16string text;
        for (size_t i = 0; text.size() < 2000; ++i)
            text += words[i % 10];
        text.resize(2000);
        // The cut may fall inside a tag: end on whole words and closed tags.
        text.replace(1990, 10, u" the end. ");
        return text;
    }();
    return s_Text;
}

const uint16_t* Units(const std::u16string& text)
{
    return reinterpret_cast<const uint16_t*>(text.data());
}

void TextLayoutWrapped(benchmark::State& state)
{
    Font& font = BenchFont();
    const std::u16string& text = Paragraph();
    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    TextLayoutSettings settings;
    settings.widthLimit = 400;
    settings.heightLimit = FLT_MAX;
    settings.richText = true;
    for (auto _ : state)
    {
        TextLayout layout(Units(text), int32_t(text.size()), font.GetImpl(), settings, vertices);
        layout.Setup();
        Keep(layout.LayoutCharacters());
        Keep(vertices.data());
        Keep(layout.GetLines().size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(TextLayoutWrapped);

// Each character's quad from its cached glyph and its advance, in one line.
void RawGlyphQuads(benchmark::State& state)
{
    Font& font = BenchFont();
    FontImpl& impl = font.GetImpl();
    const std::u16string& text = Paragraph();
    dynamic_array<TextVertex> vertices(kMemTempAlloc);
    for (auto _ : state)
    {
        vertices.resize_uninitialized(text.size() * 4);
        float x = 0;
        const ColorRGBA32 white(255, 255, 255, 255);
        for (size_t i = 0; i < text.size(); ++i)
        {
            Rectf vert, uv;
            bool flipped = false;
            uint32_t flags = 0;
            const uint16_t c = Opaque(uint16_t(text[i]));
            impl.GetCharacterGlyph(c, 16, 0, &flags, 1.0f, vert, uv, flipped);
            const float advance = impl.GetCharacterAdvance(c, 16, 0, &flags, 1.0f);
            TextVertex* q = &vertices[i * 4];
            q[0] = {Vector3f(x + vert.x, -vert.y, 0), white, Vector2f(uv.x, uv.y + uv.height)};
            q[1] = {Vector3f(x + vert.x + vert.width, -vert.y, 0), white, Vector2f(uv.x + uv.width, uv.y + uv.height)};
            q[2] = {Vector3f(x + vert.x + vert.width, -(vert.y + vert.height), 0), white,
                    Vector2f(uv.x + uv.width, uv.y)};
            q[3] = {Vector3f(x + vert.x, -(vert.y + vert.height), 0), white, Vector2f(uv.x, uv.y)};
            x += advance;
        }
        Keep(vertices.data());
        Keep(x);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(RawGlyphQuads);

TextMeshGenerator* GetParagraphMesh(Font& font)
{
    const std::u16string& text = Paragraph();
    return TextMeshGenerator::Get(Units(text), int32_t(text.size()), &font, 0, 0, true, false,
                                  ColorRGBA32(255, 255, 255, 255), 0, 400, 4, 1, 1, 0, 5);
}

void TextMeshCacheHit(benchmark::State& state)
{
    Font& font = BenchFont();
    TextMeshGenerator::Flush();
    GetParagraphMesh(font);
    for (auto _ : state)
        Keep(GetParagraphMesh(font));
    TextMeshGenerator::Flush();
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(TextMeshCacheHit);

void TextMeshCacheMiss(benchmark::State& state)
{
    Font& font = BenchFont();
    for (auto _ : state)
    {
        Keep(GetParagraphMesh(font));
        TextMeshGenerator::Flush();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(TextMeshCacheMiss);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"RawGlyphQuads", "TextLayoutWrapped"}, {"TextMeshCacheMiss", "TextMeshCacheHit"}},
                     .same = {"items"})
