// The text package's layout and vertex pass over a 1,000-character paragraph with underline and colour tags,
// wrapped at 300 units, into the mesh buffers (no upload), against one loop writing the same prepared glyphs'
// quads (positions, atlas coordinates, colours) straight into arrays. Items are characters. One run.

#include "bench/TextBenchWorld.h"

#include "packages/text/core/RGX_MeshInfo.h"

namespace
{
using namespace Zorva::Text;
using textbench::kCharacters;
using textbench::World;
using ZorvaEngine::TextCore::GlyphMetrics;

World& TheWorld()
{
    // The words are declared ahead of the world because its constructor call reads them.
    static const std::u16string kWords[10] = {u"Match ", u"<u>three</u> ", u"gems ", u"<color=#ff8000>fast</color> ",
                                              u"to ",    u"<u>charge the</u> ", u"bar ", u"<color=#20a0ff>now</color> ",
                                              u"and ",   u"then "};
    static World s_World(textbench::Paragraph(kWords));
    return s_World;
}

// The words carry underline tags, so the text object is given the font's '_' character to draw
// them with. This runs once, before the timed loop, and changes the shared text object for
// whatever runs after it.
void Prepare(World& world)
{
    RGX_FontCharacter* underline = nullptr;
    world.font->get_characterLookup()->TryGetValue(u'_', underline);
    world.text->m_underlineCharacter = underline;
    world.text->m_renderMode = 0;
}

void LayoutAndVertexPass(benchmark::State& state)
{
    World& world = TheWorld();
    Prepare(world);
    for (auto _ : state)
    {
        // The request is reset before each layout so that every iteration starts the pass afresh.
        // The vertex pass works on the layout's results and is skipped when the layout reports
        // false.
        world.text->ResetLayoutRequest();
        if (world.text->LayOutText())
            world.text->RunVertexPass();
        Keep((*world.text->get_textInfo()->meshInfo)[0].positions->Data());
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

// The same records' glyphs: each quad at the pen, its atlas rectangle and one colour, into plain arrays.
void WriteQuadsStraight(benchmark::State& state)
{
    World& world = TheWorld();
    // This benchmark is registered first, so the records it reads have to be filled by the time
    // TheWorld() returns; it runs no layout itself.
    RGX_TextInfo& info = *world.text->get_textInfo();
    const float scale = Opaque(1.0f);
    // Four entries per character, allocated once outside the timed loop, so that only the writes
    // are measured.
    std::vector<ZorvaEngine::Vector2> uvs(size_t(kCharacters) * 4);
    std::vector<ZorvaEngine::Color32> colors(size_t(kCharacters) * 4);
    const float atlasWidth = float(world.font->m_atlasWidth);
    const float atlasHeight = float(world.font->m_atlasHeight);
    for (auto _ : state)
    {
        float pen = 0.0f;
        for (int32_t i = 0; i < kCharacters; ++i)
        {
            const RGX_CharacterInfo& record = (*info.characterInfo)[i];
            const ZorvaEngine::TextCore::Glyph& glyph = *record.textElement->get_glyph();
            const GlyphMetrics& m = glyph.m_Metrics;
            // With the pen at 10, a bearing of 1 and a width of 8, the quad spans 11 to 19. A
            // vertical bearing of 12 and a height of 15 put its top at 12 and its bottom at -3.
            const float left = pen + m.m_HorizontalBearingX * scale;
            const float top = m.m_HorizontalBearingY * scale;
            const float right = left + m.m_Width * scale;
            const float bottom = top - m.m_Height * scale;
            const size_t v = size_t(i) * 4;
            ZorvaEngine::Vector3* q = &world.quads[v];
            // The corners run bottom left, top left, top right, bottom right. The atlas
            // coordinates below follow the same order and must change together with it.
            q[0] = {left, bottom, 0};
            q[1] = {left, top, 0};
            q[2] = {right, top, 0};
            q[3] = {right, bottom, 0};
            const auto& r = glyph.m_GlyphRect;
            // The atlas sizes were converted to float beforehand, so this division keeps its
            // fraction: a rectangle starting at 256 in an atlas 1,024 wide gives 0.25.
            const float u0 = float(r.m_X) / atlasWidth, u1 = float(r.m_X + r.m_Width) / atlasWidth;
            const float v0 = float(r.m_Y) / atlasHeight, v1 = float(r.m_Y + r.m_Height) / atlasHeight;
            uvs[v] = {u0, v0};
            uvs[v + 1] = {u0, v1};
            uvs[v + 2] = {u1, v1};
            uvs[v + 3] = {u1, v0};
            for (size_t k = 0; k < 4; ++k)
                colors[v + k] = record.color;
            // The pen only ever moves by the advance, so the whole paragraph lands on one line.
            pen += m.m_HorizontalAdvance * scale;
        }
        // Each output array is handed to Keep, so that the compiler cannot drop the writes to one
        // nobody reads.
        Keep(world.quads.data());
        Keep(uvs.data());
        Keep(colors.data());
        Keep(pen);
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}

BENCHMARK(WriteQuadsStraight);
BENCHMARK(LayoutAndVertexPass);
} // namespace

// The names are those of the two functions registered above, so renaming one means changing it
// here too.
ZORVA_BENCHMARK_MAIN(.pairs = {{"WriteQuadsStraight", "LayoutAndVertexPass"}}, .same = {"items"})
