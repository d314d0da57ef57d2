// One frame's pre-render rebuild of 200 canvas texts of 40 characters each after their text changed: the canvas
// update registry runs each text's rebuild (re-parse, character set-up, layout and vertex passes, upload into
// its mesh and canvas renderer). The baseline runs the same conversion, set-up, layout and vertex passes on each
// text's records directly, with no component, registry or canvas step around them. Items are characters. One
// run.

#include "bench/CanvasTextBenchWorld.h"
#include "packages/text/core/RGX_MeshInfo.h"

namespace
{
using namespace Zorva::Text;

constexpr int32_t kTexts = 200;
constexpr int32_t kLength = 40;

// Two texts of 40 characters, so every frame is a change.
const char* const kContents[2] = {"Match three gems to charge the bar: now!",
                                  "Then match four to strike the foe twice."};

struct CanvasWorld
{
    CanvasWorld()
    {
        ZorvaEngine::Canvas* canvas = textbench::BringUpCanvas(kept);
        for (int32_t t = 0; t < 2; ++t)
        {
            contents[t] = Tarvik::String::New(kContents[t]);
            kept.push_back(Tarvik::NewStrongHandle(contents[t]));
        }

        for (int32_t i = 0; i < kTexts; ++i)
        {
            RGX_CanvasText* text = textbench::NewCanvasText(canvas, ZorvaEngine::Vector2(400, 30));
            auto* rect = Tarvik::As<ZorvaEngine::RectTransform>(text->get_transform());
            rect->set_anchoredPosition(ZorvaEngine::Vector2(0, float(i) * 30.0f));
            text->UpdateMarginSize();
            text->set_text(contents[0]);
            texts.push_back(text);
        }
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        for (RGX_CanvasText* text : texts)
            if (text->get_textInfo() == nullptr || text->get_textInfo()->characterCount != kLength)
            {
                std::fprintf(stderr, "a canvas text was not rebuilt\n");
                break;
            }
    }
    std::vector<Tarvik::GCHandle> kept;
    Tarvik::String* contents[2] = {};
    // Reachable through the canvas's hierarchy; plain copies of the pointers.
    std::vector<RGX_CanvasText*> texts;
};

CanvasWorld& Shared()
{
    static CanvasWorld world;
    return world;
}

void RebuildChangedCanvasTexts(benchmark::State& state)
{
    CanvasWorld& world = Shared();
    int32_t which = 0;
    for (auto _ : state)
    {
        which ^= 1;
        for (RGX_CanvasText* text : world.texts)
            text->set_text(world.contents[which]);
        ZorvaEngine::Canvas::SendWillRenderCanvases();
    }
    Keep((*world.texts.back()->get_textInfo()->meshInfo)[0].positions->Data());
    state.SetItemsProcessed(state.iterations() * kTexts * kLength);
}

// The passes alone: the text goes straight into each record's input and is converted, set up, laid out and
// written into the mesh buffers and meshes.
void LayoutAndVertexPassesDirectly(benchmark::State& state)
{
    CanvasWorld& world = Shared();
    int32_t which = 0;
    for (auto _ : state)
    {
        which ^= 1;
        RGX_CanvasText* const* texts = Opaque(world.texts.data());
        for (int32_t i = 0; i < kTexts; ++i)
        {
            RGX_CanvasText* text = texts[i];
            text->m_text = world.contents[which];
            text->m_inputSource = RGX_TextBase::kTextProperty;
            text->m_isInputParsingRequired = true;
            text->ParseInputText();
            text->ResetLayoutRequest();
            if (text->LayOutText())
                text->RunVertexPass();
        }
    }
    Keep((*world.texts.back()->get_textInfo()->meshInfo)[0].positions->Data());
    state.SetItemsProcessed(state.iterations() * kTexts * kLength);
}
} // namespace

BENCHMARK(RebuildChangedCanvasTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutAndVertexPassesDirectly)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"LayoutAndVertexPassesDirectly", "RebuildChangedCanvasTexts"}}, .same = {"items"})
