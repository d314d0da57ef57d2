// Resizing the root of a 1,000-element rect-transform tree whose every element stretches with its parent
// (so the change reaches all of them, with a dimensions message each), against the same layout formula
// over a flat pre-ordered array. After its runs each side sums the widths of all its elements' rects, which agree
// when both ended at the same root width.

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "bench/BenchmarkMain.h"

namespace
{
// One root, 37 children and 37 x 26 = 962 grandchildren make 1 + 37 + 962 = 1,000 elements.
const int kChildren = 37;
const int kGrandchildren = 26;
const int kElementCount = 1 + kChildren + kChildren * kGrandchildren;

// Appends each element as it is made, so the list runs in pre-order: a parent, then its
// descendants. A null parent makes the root, which keeps its default anchors and gets its size
// from the benchmark loop.
UI::RectTransform& NewElement(UI::RectTransform* parent, std::vector<UI::RectTransform*>& elements)
{
    GameObject& go = CreateGameObject("element", "RectTransform", nullptr);
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(*go.GetTransformPtr());
    if (parent != nullptr)
    {
        rect.SetParent(parent, Transform::kLocalPositionStays);
        // The anchors span 0.8 of the parent and the size delta takes 2 off: under a root 1000
        // wide a child is 0.8 x 1000 - 2 = 798 wide, and a grandchild 0.8 x 798 - 2 = 636.4.
        rect.SetAnchorMin(Vector2f(0.1f, 0.1f));
        rect.SetAnchorMax(Vector2f(0.9f, 0.9f));
        rect.SetSizeDelta(Vector2f(-2, -2));
    }
    elements.push_back(&rect);
    return rect;
}

struct Tree
{
    Tree()
    {
        BringUpObjectModel();
        CreateJobSystem();
        root = &NewElement(nullptr, elements);
        // Asked for before the first child is added, with the final element count.
        root->SetHierarchyCapacity(kElementCount);
        for (int c = 0; c < kChildren; ++c)
        {
            UI::RectTransform& child = NewElement(root, elements);
            for (int g = 0; g < kGrandchildren; ++g)
                NewElement(&child, elements);
        }
    }
    UI::RectTransform* root;
    std::vector<UI::RectTransform*> elements;
};

// One element of the flat baseline: parent index, layout values and the results.
struct FlatElement
{
    // -1 for the root. Otherwise it must be lower than the element's own index, because the single
    // forward pass reads the parent's rect after that rect was recomputed.
    int parent;
    Vector2f anchorMin, anchorMax, anchored, sizeDelta, pivot;
    // Relative to the element's own pivot, so x and y are negative for a centred pivot.
    Rectf rect;
    Vector2f position;
};

// The sum depends on the root width the run ended at: about 642,742.8 for 1000 and 771,998.8 for
// 1200, so the two are reported together.
void ReportWidths(benchmark::State& state, float rootWidth, int64_t elements, double widths)
{
    state.counters["root width"] = rootWidth;
    state.counters["width sum"] = widths;
    state.SetItemsProcessed(state.iterations() * elements);
}

void BM_RectTransformResizeRoot(benchmark::State& state)
{
    // Built at the first call, ahead of the timed loop, and kept for later calls.
    static Tree tree;
    float width = 1000;
    for (auto _ : state)
    {
        // Alternating gives a new width on each pass. The first pass sets 1200, so an odd number
        // of passes ends at 1200 and an even number at 1000.
        width = width == 1000 ? 1200 : 1000;
        tree.root->SetSizeDelta(Vector2f(width, 800));
    }
    double widths = 0;
    for (UI::RectTransform* element : tree.elements)
        widths += element->GetRect().width;
    ReportWidths(state, width, int64_t(tree.elements.size()), widths);
}
BENCHMARK(BM_RectTransformResizeRoot)->Unit(benchmark::kMicrosecond);

void BM_FlatArrayLayout(benchmark::State& state)
{
    std::vector<FlatElement> elements;
    // Both anchors coincide, so the anchored span is zero and the root's size is its size delta
    // alone.
    elements.push_back({-1, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 800}, {0.5f, 0.5f}, {}, {}});
    for (int c = 0; c < kChildren; ++c)
    {
        const int child = static_cast<int>(elements.size());
        elements.push_back({0, {0.1f, 0.1f}, {0.9f, 0.9f}, {0, 0}, {-2, -2}, {0.5f, 0.5f}, {}, {}});
        for (int g = 0; g < kGrandchildren; ++g)
            elements.push_back({child, {0.1f, 0.1f}, {0.9f, 0.9f}, {0, 0}, {-2, -2}, {0.5f, 0.5f}, {}, {}});
    }
    float width = 1000;
    for (auto _ : state)
    {
        width = width == 1000 ? 1200 : 1000;
        elements[0].sizeDelta = Vector2f(width, 800);
        for (FlatElement& e : elements)
        {
            const Rectf p = e.parent >= 0 ? elements[e.parent].rect : Rectf(0, 0, 0, 0);
            // For a parent 1000 wide with a centred pivot, x is -500, so the anchors fall at -400
            // and 400 and w becomes -2 + 800 = 798.
            const Vector2f a0(p.x + p.width * e.anchorMin.x, p.y + p.height * e.anchorMin.y);
            const Vector2f a1(p.x + p.width * e.anchorMax.x, p.y + p.height * e.anchorMax.y);
            const float w = e.sizeDelta.x + (a1.x - a0.x);
            const float h = e.sizeDelta.y + (a1.y - a0.y);
            // The pivot sits at the same fraction of the anchor span as of the element's own rect,
            // measured from the parent's pivot.
            e.position = Vector2f(a0.x + e.anchored.x + (a1.x - a0.x) * e.pivot.x,
                                  a0.y + e.anchored.y + (a1.y - a0.y) * e.pivot.y);
            e.rect = Rectf(-w * e.pivot.x, -h * e.pivot.y, w, h);
        }
        benchmark::ClobberMemory();
    }
    double widths = 0;
    for (const FlatElement& e : elements)
        widths += e.rect.width;
    ReportWidths(state, width, int64_t(elements.size()), widths);
}
BENCHMARK(BM_FlatArrayLayout)->Unit(benchmark::kMicrosecond);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_FlatArrayLayout",
                                "BM_RectTransformResizeRoot",
                                {{"width sum", 1e-6, "root width"}, "items"}}},
                     .work = {"root width", "width sum"});
