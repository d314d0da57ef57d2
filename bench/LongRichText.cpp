// The pre-render rebuild of one canvas text whose rich text changed, at 4,096 and at 24,576 characters: the
// longer text is past the mesh buffers' cap of 16,383 characters, so its characters go to a second material and
// its sub-mesh object; three words in eight are underlined, struck through or highlighted. The rebuild's cost per
// character must not grow with the length: the items are characters, and the ratio of the two runs' speeds is
// printed. Each run counts the characters it laid out against those its texts show, and the quads its last
// rebuild wrote into the mesh buffers: both lengths write as many quads a character (a longer text that dropped
// what lies past the cap would write fewer). One run.

#include "bench/CanvasTextBenchWorld.h"
#include "packages/text/core/RGX_MeshInfo.h"

namespace
{
using namespace Zorva::Text;

// Words with tags (styles, colours, underlines, strikethroughs and highlights), repeated until `characters`
// characters show.
std::u16string RichText(int32_t characters)
{
    static const std::u16string kWords[] = {
        u"Match ", u"<b>three</b> ",  u"<u>gems</u> ", u"<color=#ff8000>fast</color> ",
        u"to ",    u"<s>charge</s> ", u"the ",         u"<mark=#ffff0080>bar</mark>, "};
    std::u16string text;
    int32_t shown = 0;
    for (size_t i = 0; shown < characters; ++i)
    {
        const std::u16string& word = kWords[i % 8];
        bool inTag = false;
        for (char16_t c : word)
        {
            if (shown == characters)
                break;
            text += c;
            inTag = c == u'<' ? true : c == u'>' ? false : inTag;
            shown += !inTag && c != u'>' ? 1 : 0;
        }
        // A tag cut by the count is closed.
        if (inTag)
            text += u'>';
    }
    return text;
}

struct TextWorld
{
    TextWorld()
    {
        text = textbench::NewCanvasText(textbench::BringUpCanvas(kept), ZorvaEngine::Vector2(400, 120));
        text->UpdateMarginSize();
        text->set_richText(true);
        text->set_enableWordWrapping(true);
    }
    std::vector<Tarvik::GCHandle> kept;
    RGX_CanvasText* text = nullptr;
};

TextWorld& Shared()
{
    static TextWorld world;
    return world;
}

// The characters the last rebuild laid out, and the quads it wrote into its mesh buffers.
int64_t LaidOut(RGX_CanvasText& text, int64_t& quads)
{
    const RGX_TextInfo* info = text.get_textInfo();
    quads = 0;
    if (info == nullptr)
        return 0;
    for (int32_t m = 0; m < info->materialCount; ++m)
        quads += (*info->meshInfo)[m].usedVertexCount / 4;
    return info->characterCount;
}

void RebuildLongRichText(benchmark::State& state)
{
    TextWorld& world = Shared();
    const int32_t characters = int32_t(state.range(0));
    // Two texts of the same length, so that every rebuild is a change.
    Tarvik::String* texts[2];
    for (int32_t t = 0; t < 2; ++t)
    {
        const std::u16string units = RichText(characters - t);
        texts[t] = Tarvik::String::NewUtf16(units.data(), int32_t(units.size()));
        world.kept.push_back(Tarvik::NewStrongHandle(texts[t]));
    }
    int32_t which = 0;
    int64_t laidOut = 0, expected = 0, quads = 0;
    for (auto _ : state)
    {
        which ^= 1;
        world.text->set_text(texts[which]);
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        laidOut += LaidOut(*world.text, quads);
        expected += characters - which;
    }
    state.counters["characters"] = double(laidOut);
    state.counters["characters shown"] = double(expected);
    state.counters["quads of the last"] = double(quads);
    state.counters["quads per character"] = double(quads) / double(characters - which);
    state.counters["materials"] = double(world.text->get_textInfo()->materialCount);
    state.SetItemsProcessed(laidOut);
}
} // namespace

BENCHMARK(RebuildLongRichText)->Arg(4096)->Arg(24576)->Unit(benchmark::kMillisecond);

// The texts repeat one run of words, cut at their lengths: their quads a character agree to a thousandth.
ZORVA_BENCHMARK_MAIN(.pairs = {{"RebuildLongRichText/4096",
                                "RebuildLongRichText/24576",
                                {{"quads per character", 1e-3}}}},
                     .work = {"quads of the last", "materials"}, .equal = {{"characters", "characters shown"}});
