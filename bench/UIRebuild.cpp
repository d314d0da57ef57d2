// The graphic rebuild of 1,000 raw images whose colour changed: the canvas update registry rebuilds each
// through the shared vertex helper into the work mesh and hands it to the image's canvas renderer, which
// syncs its new geometry for the canvas. The baseline writes the same 1,000 quads (four UI vertices of the
// new colour, six indices) into one vertex array directly. Items are quads.

#include "Modules/UI/CanvasRenderer.h"
#include "artifacts/iOS/codegenerator/TextRenderingScriptingClasses.h"
#include "artifacts/iOS/codegenerator/UIScriptingClasses.h"
#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"
#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/RawImage.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/TextRendering/TextLayoutSettings.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/CanvasRenderer.h"

#include "Tarvik/GC.h"
#include "Tarvik/TypeOf.h"

#include <cstdio>
#include <vector>

namespace
{
using ZorvaEngine::Color;
using ZorvaEngine::GameObject;
using ZorvaEngine::RectTransform;
using ZorvaEngine::Vector2;

constexpr int32_t kImages = 1000;

GameObject* NewUIObject(const char* name)
{
    auto* components = Tarvik::Array<Tarvik::SystemType*>::New(1);
    (*components)[0] = Tarvik::TypeOf<RectTransform>();
    return Tarvik::New<GameObject>(Tarvik::String::New(name), components);
}

struct World
{
    World()
    {
        BringUpCoreScriptDomain({ZorvaEngine::kTextRenderingModuleImage, ZorvaEngine::kUIModuleImage});
        // Engine classes of the UI modules map to their script classes, as the player's start-up maps them.
        TextRenderingScriptingClasses::Get();
        UIScriptingClasses::Get();
        GameObject* canvasObject = NewUIObject("canvas");
        kept.push_back(Tarvik::NewStrongHandle(canvasObject));
        canvasObject->AddComponent<ZorvaEngine::Canvas>();
        auto* texture = Tarvik::New<ZorvaEngine::Texture2D>(2, 2);
        kept.push_back(Tarvik::NewStrongHandle(texture));
        for (int32_t i = 0; i < kImages; ++i)
        {
            GameObject* child = NewUIObject("image");
            auto* rect = Tarvik::As<RectTransform>(child->get_transform());
            rect->SetParent(Tarvik::As<RectTransform>(canvasObject->get_transform()), false);
            rect->set_sizeDelta(Vector2(10, 10));
            rect->set_anchoredPosition(Vector2(float(i % 40) * 10.0f, float(i / 40) * 10.0f));
            auto* renderer = child->AddComponent<ZorvaEngine::CanvasRenderer>();
            auto* image = child->AddComponent<ZorvaEngine::UI::RawImage>();
            // This domain finds no engine component by its script type: the image is handed its own.
            image->m_RectTransform = rect;
            image->m_CanvasRenderer = renderer;
            image->set_texture(texture);
            images.push_back(image);
            renderers.push_back(static_cast<UI::CanvasRenderer*>(renderer->GetCachedPtr()));
        }
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        if (ZorvaEngine::UI::Graphic::get_workerMesh()->get_vertices()->Length() != 4)
            std::fprintf(stderr, "the images were not rebuilt\n");
    }
    std::vector<Tarvik::GCHandle> kept;
    // Reachable through the canvas's hierarchy; plain copies of the pointers.
    std::vector<ZorvaEngine::UI::RawImage*> images;
    std::vector<UI::CanvasRenderer*> renderers;
};

World& Shared()
{
    static World world;
    return world;
}

void RebuildChangedRawImages(benchmark::State& state)
{
    World& world = Shared();
    float red = 0.0f;
    for (auto _ : state)
    {
        red = red == 0.0f ? 1.0f : 0.0f;
        for (ZorvaEngine::UI::RawImage* image : world.images)
            image->set_color(Color(red, 1, 1, 1));
        ZorvaEngine::Canvas::SendWillRenderCanvases();
        for (UI::CanvasRenderer* renderer : world.renderers)
            renderer->SyncDirtyElements();
    }
    Keep(world.images.back()->get_color().r);
    state.SetItemsProcessed(state.iterations() * kImages);
}

void WriteQuadsDirectly(benchmark::State& state)
{
    World& world = Shared();
    std::vector<ZorvaEngine::UIVertex> vertices(size_t(kImages) * 4);
    std::vector<int32_t> indices(size_t(kImages) * 6);
    float red = 0.0f;
    for (auto _ : state)
    {
        red = red == 0.0f ? 1.0f : 0.0f;
        for (int32_t i = 0; i < kImages; ++i)
        {
            ZorvaEngine::UI::RawImage* image = Opaque(world.images.data())[i];
            image->m_Color = Color(red, 1, 1, 1);
            const ZorvaEngine::Rect r = image->get_rectTransform()->get_rect();
            const ZorvaEngine::Color32 c = ZorvaEngine::Color32::ImplicitFromColor(image->m_Color);
            const float x0 = r.get_x(), y0 = r.get_y(), x1 = x0 + r.get_width(), y1 = y0 + r.get_height();
            const ZorvaEngine::Vector3 corners[4] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
            const Vector2 uvs[4] = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
            for (int32_t k = 0; k < 4; ++k)
            {
                ZorvaEngine::UIVertex& v = vertices[size_t(i) * 4 + size_t(k)];
                v.position = corners[k];
                v.color = c;
                v.uv0 = uvs[k];
                v.normal = ZorvaEngine::Vector3(0, 0, -1);
                v.tangent = ZorvaEngine::Vector4(1, 0, 0, -1);
            }
            const int32_t quad[6] = {0, 1, 2, 2, 3, 0};
            for (int32_t k = 0; k < 6; ++k)
                indices[size_t(i) * 6 + size_t(k)] = i * 4 + quad[k];
        }
        Keep(vertices.data());
        Keep(indices.data());
    }
    Keep(vertices.back().color.r);
    state.SetItemsProcessed(state.iterations() * kImages);
}
} // namespace

BENCHMARK(RebuildChangedRawImages)->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteQuadsDirectly)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"WriteQuadsDirectly", "RebuildChangedRawImages"}}, .same = {"items"})
