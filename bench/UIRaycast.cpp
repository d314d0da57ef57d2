// The event system's raycast of one pointer over one overlay canvas of 500 raw images (a 25 x 20 grid of
// 16-pixel quads, every second one overlapping its neighbour): the graphic raycaster tests every graphic of the
// canvas (depth, raycast target, culling, the rectangle, the filter walk) and the event system sorts the hits.
// The baseline tests the same 500 screen rectangles in a plain loop and sorts the hits by depth. Items are
// graphics tested.

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tests/Support/TestScreenManager.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"
#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"
#include "packages/ui/Core/RawImage.h"
#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/Raycasters/GraphicRaycaster.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/TextRendering/TextLayoutSettings.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

#include "Tarvik/GC.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
using ZorvaEngine::GameObject;
using ZorvaEngine::RectTransform;
using ZorvaEngine::Vector2;

constexpr int32_t kImages = 500;
constexpr float kSize = 16.0f;

// Creates the object with a RectTransform given in its component list, so that get_transform can
// be cast to RectTransform by the callers. The result is not rooted here: the caller must take a
// handle or parent it under an object that has one.
GameObject* NewUIObject(const char* name)
{
    auto* components = Tarvik::Array<Tarvik::SystemType*>::New(1);
    (*components)[0] = Tarvik::TypeOf<RectTransform>();
    return Tarvik::New<GameObject>(Tarvik::String::New(name), components);
}

// One graphic's area as two opposite corners, with (x0, y0) the lower one as the hit test expects,
// and the depth by which hits are ordered.
struct Rectangle
{
    float x0, y0, x1, y1;
    int32_t depth;
};

struct World
{
    // The order matters: the script domain and class mappings come before any UI component, the
    // job queue and screen before the canvas update, and that update before the depths are read
    // into rectangles.
    World()
    {
        BringUpCoreScriptDomain({ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
        TextRenderingScriptingClasses::Get();
        UIScriptingClasses::Get();
        JobQueue::CreateGlobal("Job", "Worker", 2);
        // An overlay canvas raycasts in screen pixels: the grid lies inside an 800 x 600 screen.
        screen.width = 800;
        screen.height = 600;
        // The address of a member is handed over, so the World must outlive every use of the
        // screen. The static in Shared gives it that lifetime.
        SetScreenManager(&screen);
        GameObject* canvasObject = NewUIObject("canvas");
        kept.push_back(Tarvik::NewStrongHandle(canvasObject));
        canvas = canvasObject->AddComponent<ZorvaEngine::Canvas>();
        auto* canvasRect = Tarvik::As<RectTransform>(canvasObject->get_transform());
        for (int32_t i = 0; i < kImages; ++i)
        {
            GameObject* child = NewUIObject("image");
            auto* rect = Tarvik::As<RectTransform>(child->get_transform());
            rect->SetParent(canvasRect, false);
            rect->set_sizeDelta(Vector2(kSize, kSize));
            // Column is i % 25 and row is i / 25, stepped by half a quad: image 30 is column 5,
            // row 1, at (140, 108). With 8 pixels between 16-pixel quads, neighbours overlap and
            // one point can hit several.
            rect->set_anchoredPosition(
                Vector2(100.0f + float(i % 25) * kSize * 0.5f, 100.0f + float(i / 25) * kSize * 0.5f));
            auto* renderer = child->AddComponent<ZorvaEngine::CanvasRenderer>();
            auto* image = child->AddComponent<ZorvaEngine::UI::RawImage>();
            // This domain finds no engine component by its script type: the image is handed its own.
            image->m_RectTransform = rect;
            image->m_CanvasRenderer = renderer;
            image->m_Canvas = canvas;
            // The raycast candidates and the baseline's rectangles both come from this per-canvas
            // list, so an image left out here would be missing from both.
            ZorvaEngine::UI::GraphicRegistry::RegisterGraphicForCanvas(canvas, image);
        }
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        UI::GetCanvasManager()->UpdateCanvases();
        // Batch jobs may still be running when UpdateCanvases returns, so each canvas is waited
        // for before depths are read. The loop variable is the engine's UI::Canvas and hides the
        // script canvas member of the same name.
        for (UI::Canvas* canvas : UI::GetCanvasManager()->GetCanvases())
            canvas->WaitForBatchJobs();

        raycaster = canvasObject->AddComponent<ZorvaEngine::UI::GraphicRaycaster>();
        raycaster->m_Canvas = canvas;
        system = NewUIObject("events")->AddComponent<ZorvaEngine::UI::EventSystem>();
        kept.push_back(Tarvik::NewStrongHandle(system->get_gameObject()));
        results = Tarvik::New<Tarvik::List<ZorvaEngine::UI::RaycastResult>>();
        kept.push_back(Tarvik::NewStrongHandle(results));
        pointer = Tarvik::New<ZorvaEngine::UI::PointerEventData>(system);
        kept.push_back(Tarvik::NewStrongHandle(pointer));

        // The same rectangles in screen pixels, with the depths the canvas gave the graphics.
        Tarvik::List<ZorvaEngine::UI::Graphic*>* graphics =
            ZorvaEngine::UI::GraphicRegistry::GetGraphicsForCanvas(canvas);
        for (int32_t i = 0; i < graphics->Count(); ++i)
        {
            ZorvaEngine::UI::Graphic* graphic = (*graphics)[i];
            // Corners 0 and 2 are diagonal opposites, which is enough to describe an upright
            // rectangle. They are copied once, so moving an image or changing its depth later
            // would make the baseline test stale values.
            auto* corners = Tarvik::Array<ZorvaEngine::Vector3>::New(4);
            graphic->get_rectTransform()->GetWorldCorners(corners);
            rectangles.push_back(
                {(*corners)[0].x, (*corners)[0].y, (*corners)[2].x, (*corners)[2].y, graphic->get_depth()});
        }
        // The point lies one pixel inside the rectangle at index 250 rather than on its border, so
        // the baseline has at least that candidate. Both benchmarks use this same point.
        pointer->position = Vector2(rectangles[kImages / 2].x0 + 1, rectangles[kImages / 2].y0 + 1);
        system->RaycastAll(pointer, results);
        std::fprintf(stderr, "%d graphics, %d hits under the pointer\n", graphics->Count(), results->Count());
        // A failed setup is only printed; the benchmarks still run, so this message on stderr has
        // to be looked for before their times are compared.
        if (results->Count() == 0)
            std::fprintf(stderr, "the raycast hit nothing: the canvas gave no depths\n");
    }
    TestScreenManager screen;
    // Four handles: the canvas object, the event system's object, the result list and the pointer
    // data. The canvas and raycaster pointers depend on the canvas object's handle, and the images
    // on its hierarchy.
    std::vector<Tarvik::GCHandle> kept;
    ZorvaEngine::Canvas* canvas = nullptr;
    ZorvaEngine::UI::GraphicRaycaster* raycaster = nullptr;
    ZorvaEngine::UI::EventSystem* system = nullptr;
    Tarvik::List<ZorvaEngine::UI::RaycastResult>* results = nullptr;
    ZorvaEngine::UI::PointerEventData* pointer = nullptr;
    std::vector<Rectangle> rectangles;
};

World& Shared()
{
    static World world;
    return world;
}

void RaycastAllOverOneCanvas(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
    {
        world.system->RaycastAll(world.pointer, world.results);
        Keep(world.results->Count());
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}

void TestRectanglesAndSortByDepth(benchmark::State& state)
{
    World& world = Shared();
    const Vector2 at = world.pointer->position;
    std::vector<const Rectangle*> hits;
    // Room for every rectangle is reserved up front, so push_back never reallocates inside the
    // timed loop, whatever the number of hits.
    hits.reserve(world.rectangles.size());
    for (auto _ : state)
    {
        hits.clear();
        // Edges count as inside: a rectangle from x 92 to 108 accepts both 92 and 108. A depth of
        // -1 excludes a rectangle even when the point lies in it.
        for (const Rectangle& r : *Opaque(&world.rectangles))
            if (at.x >= r.x0 && at.x <= r.x1 && at.y >= r.y0 && at.y <= r.y1 && r.depth != -1)
                hits.push_back(&r);
        // Highest depth comes first, so depths 3, 9, 5 become 9, 5, 3. Only pointers are moved;
        // they stay valid because rectangles is not changed after setup.
        std::sort(hits.begin(), hits.end(), [](const Rectangle* a, const Rectangle* b) { return a->depth > b->depth; });
        Keep(hits.size());
    }
    state.SetItemsProcessed(state.iterations() * kImages);
}
} // namespace

BENCHMARK(RaycastAllOverOneCanvas)->Unit(benchmark::kMicrosecond);
BENCHMARK(TestRectanglesAndSortByDepth)->Unit(benchmark::kMicrosecond);

// These names are plain strings that must match the registered function names, so renaming a
// benchmark means changing it here too.
ZORVA_BENCHMARK_MAIN(.pairs = {{"TestRectanglesAndSortByDepth", "RaycastAllOverOneCanvas"}}, .same = {"items"})
