// The text package's layout pass over a 1,000-character paragraph with markup (bold, colour, size, italic),
// wrapped at 300 units, against one loop that places the same prepared glyphs' quads by their advances (the
// same records and glyph metrics, no tags, kerning, styles or line breaks). Items are characters. One run.

#include "bench/TextBenchWorld.h"

namespace
{
using namespace Zorva::Text;
using textbench::kCharacters;
using textbench::World;
using ZorvaEngine::TextCore::GlyphMetrics;

World& TheWorld()
{
    static const std::u16string kWords[10] = {u"Match ", u"<b>three</b> ", u"gems ", u"<color=#ff8000>fast</color> ",
                                              u"to ",    u"<size=20>charge</size> ", u"the ", u"<i>attack</i> ",
                                              u"bar, ",  u"then "};
    static World s_World(textbench::Paragraph(kWords));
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

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlaceByAdvances", "LayoutPass"}}, .same = {"items"})
