// One layout rebuild of a vertical group of 500 children, each with a layout element giving its preferred
// height (the four passes: sizes and placement on both axes, with the component queries of the rebuilder and
// the size queries of the group), against placing the same 500 rects by one loop over their heights: the
// same anchors, sizes and positions written through the same script calls, without any measuring. The first
// child's height alternates each run so that every position really changes. Items are children.

#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"
#include "packages/ui/Layout/LayoutElement.h"
#include "packages/ui/Layout/LayoutRebuilder.h"
#include "packages/ui/Layout/VerticalLayoutGroup.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/TextRendering/TextLayoutSettings.h"
#include "ScriptAPI/UI/Canvas.h"

#include "Tarvik/GC.h"
#include "Tarvik/TypeOf.h"

#include <vector>

namespace
{
using ZorvaEngine::GameObject;
using ZorvaEngine::RectTransform;
using ZorvaEngine::Vector2;

constexpr int32_t kChildren = 500;

GameObject* NewUIObject(const char* name)
{
    auto* components = Tarvik::Array<Tarvik::SystemType*>::New(1);
    (*components)[0] = Tarvik::TypeOf<RectTransform>();
    return Tarvik::New<GameObject>(Tarvik::String::New(name), components);
}

RectTransform* RectOf(GameObject* go)
{
    return Tarvik::As<RectTransform>(go->get_transform());
}

struct World
{
    World()
    {
        BringUpCoreScriptDomain({ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
        column = NewUIObject("column");
        kept.push_back(Tarvik::NewStrongHandle(column));
        RectOf(column)->set_sizeDelta(Vector2(200, 1000000));
        auto* group = column->AddComponent<ZorvaEngine::UI::VerticalLayoutGroup>();
        group->set_childForceExpandHeight(false);
        for (int32_t i = 0; i < kChildren; ++i)
        {
            GameObject* child = NewUIObject("row");
            RectOf(child)->SetParent(RectOf(column), false);
            auto* element = child->AddComponent<ZorvaEngine::UI::LayoutElement>();
            const float height = 20.0f + static_cast<float>(i % 7);
            element->set_preferredHeight(height);
            heights.push_back(height);
            rects.push_back(RectOf(child));
            if (i == 0)
                first = element;
        }
        columnRect = RectOf(column);
    }
    std::vector<Tarvik::GCHandle> kept;
    GameObject* column = nullptr;
    RectTransform* columnRect = nullptr;
    ZorvaEngine::UI::LayoutElement* first = nullptr;
    // The rects are reachable through the column's hierarchy; these are plain copies of the pointers.
    std::vector<RectTransform*> rects;
    std::vector<float> heights;
};

World& Shared()
{
    static World world;
    return world;
}

void RebuildVerticalGroupLayout(benchmark::State& state)
{
    World& world = Shared();
    float firstHeight = 20;
    for (auto _ : state)
    {
        // Straight into the field: the setter would queue a rebuild for a frame that never comes.
        world.first->m_PreferredHeight = firstHeight = firstHeight == 20 ? 21 : 20;
        ZorvaEngine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(Opaque(world.columnRect));
    }
    Keep(world.rects.back()->get_anchoredPosition().y);
    state.SetItemsProcessed(state.iterations() * kChildren);
}

void PlaceRectsByOneLoop(benchmark::State& state)
{
    World& world = Shared();
    float firstHeight = 20;
    for (auto _ : state)
    {
        world.heights[0] = firstHeight = firstHeight == 20 ? 21 : 20;
        const float width = Opaque(world.columnRect)->get_rect().get_width();
        float y = 0;
        for (int32_t i = 0; i < kChildren; ++i)
        {
            RectTransform* rect = world.rects[static_cast<size_t>(i)];
            const float height = Opaque(world.heights.data())[i];
            rect->set_anchorMin(Vector2(0, 1));
            rect->set_anchorMax(Vector2(0, 1));
            rect->set_sizeDelta(Vector2(width, height));
            rect->set_anchoredPosition(Vector2(width * 0.5f, -y - height * 0.5f));
            y += height;
        }
    }
    Keep(world.rects.back()->get_anchoredPosition().y);
    state.SetItemsProcessed(state.iterations() * kChildren);
}
} // namespace

BENCHMARK(RebuildVerticalGroupLayout)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlaceRectsByOneLoop)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"PlaceRectsByOneLoop", "RebuildVerticalGroupLayout"}}, .same = {"items"})
