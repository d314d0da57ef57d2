// One layout cycle of immediate-mode GUI code with a column of 500 buttons: the layout event's recording (an
// entry per button, sized as the button style's measure gave it), the layout pass (widths, then heights) and
// one replay of every rectangle, against placing the same 500 rectangles by one loop over their sizes. The
// first button's height alternates each run so that every position really changes. Items are buttons.

#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUILayoutUtility.h"
#include "ScriptAPI/IMGUI/GUIStyle.h"

#include "Tarvik/GC.h"

#include <vector>

void InitializeIMGUIModule();

namespace
{
using ZorvaEngine::GUILayoutEntry;
using ZorvaEngine::GUILayoutGroup;
using ZorvaEngine::Rect;

constexpr int32_t kButtons = 500;

struct World
{
    World()
    {
        BringUpCoreScriptDomain({ZorvaEngine::kIMGUIModuleImage});
        InitializeIMGUIModule();
        style = Tarvik::New<ZorvaEngine::GUIStyle>();
        style->set_stretchWidth(false);
        style->get_margin()->set_top(2);
        style->get_margin()->set_bottom(2);
        kept = Tarvik::NewStrongHandle(style);
        for (int32_t i = 0; i < kButtons; ++i)
            heights.push_back(20.0f + static_cast<float>(i % 7));
        rects.resize(kButtons);
    }
    ZorvaEngine::GUIStyle* style = nullptr;
    Tarvik::GCHandle kept;
    std::vector<float> heights;
    std::vector<Rect> rects;
};

World& Shared()
{
    static World world;
    return world;
}

void LayOutAndReplayAColumnOfButtons(benchmark::State& state)
{
    World& world = Shared();
    float firstHeight = 20;
    float sum = 0;
    for (auto _ : state)
    {
        world.heights[0] = firstHeight = firstHeight == 20 ? 21 : 20;
        GUILayoutGroup* column = Tarvik::New<GUILayoutGroup>();
        for (int32_t i = 0; i < kButtons; ++i)
        {
            const float height = Opaque(world.heights.data())[i];
            column->Append(Tarvik::New<GUILayoutEntry>(80.0f, 80.0f, height, height, world.style));
        }
        column->MeasureWidth();
        column->PlaceX(0, 400);
        column->MeasureHeight();
        column->PlaceY(0, column->maxHeight);
        column->RewindReplay();
        for (int32_t i = 0; i < kButtons; ++i)
            sum += column->NextEntry()->rect.m_YMin;
    }
    Keep(sum);
    state.SetItemsProcessed(state.iterations() * kButtons);
}

void PlaceRectsByOneLoop(benchmark::State& state)
{
    World& world = Shared();
    float firstHeight = 20;
    float sum = 0;
    for (auto _ : state)
    {
        world.heights[0] = firstHeight = firstHeight == 20 ? 21 : 20;
        float y = 0;
        for (int32_t i = 0; i < kButtons; ++i)
        {
            const float height = Opaque(world.heights.data())[i];
            world.rects[static_cast<size_t>(i)] = Rect(0, y, 80, height);
            y += height + 2;
        }
        for (int32_t i = 0; i < kButtons; ++i)
            sum += Opaque(world.rects.data())[i].m_YMin;
    }
    Keep(sum);
    state.SetItemsProcessed(state.iterations() * kButtons);
}
} // namespace

BENCHMARK(LayOutAndReplayAColumnOfButtons)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaceRectsByOneLoop)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlaceRectsByOneLoop", "LayOutAndReplayAColumnOfButtons"}}, .same = {"items"})
