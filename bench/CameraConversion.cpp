// A camera's WorldToScreenPoint called from script (the script class, its cached internal call, the checked
// camera lookup) against the native camera conversion, over the same points, in one run.

#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TestScreenManager.h"

#include <memory>

namespace
{
// Sizes the point array and the item counts alike; 256 fills the 16 by 16 grid laid out in the
// constructor.
constexpr int kPoints = 256;

struct Scene
{
    Scene()
    {
        enginetest::StartEngine();
        scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Camera Conversion Bench Domain");
        screen.width = 1280;
        screen.height = 720;
        // The screen is passed by address, so it is a member of the static scene and not a local
        // of this constructor.
        SetScreenManager(&screen);
        GameObject& go = CreateGameObject("Camera", "Transform", "Camera", nullptr);
        go.GetTransformPtr()->SetPosition(Vector3f(0, 1, -10));
        native = go.QueryComponent<::Camera>();
        // The script object is obtained from the native camera, so both benchmarks convert through
        // the same camera.
        script = ZorvaEngine::FromScriptingObject<ZorvaEngine::Camera>(GetOrCreateScriptingWrapper(native));
        // Point 37 becomes (-3, -6, 2): 37 % 16 - 8, 37 / 16 - 8 and 37 % 7.
        for (int i = 0; i < kPoints; ++i)
            points[i] = Vector3f(float(i % 16) - 8.0f, float(i / 16) - 8.0f, float(i % 7));
    }
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> scripts;
    TestScreenManager screen;
    ::Camera* native = nullptr;
    ZorvaEngine::Camera* script = nullptr;
    Vector3f points[kPoints];
};

Scene& TheScene()
{
    // Built on the first call, which each benchmark makes before its timed loop, so setup is not
    // measured.
    static Scene scene;
    return scene;
}

void BM_NativeWorldToScreenPoint(benchmark::State& state)
{
    Scene& scene = TheScene();
    const ::Camera& camera = *Opaque(scene.native);
    for (auto _ : state)
        for (const Vector3f& point : scene.points)
            Keep(camera.WorldToScreenPoint(point));
    // One iteration converts all points: 10 iterations report 2560 items.
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_NativeWorldToScreenPoint);

void BM_ScriptWorldToScreenPoint(benchmark::State& state)
{
    Scene& scene = TheScene();
    ZorvaEngine::Camera* camera = Opaque(scene.script);
    // Building the script vector from the native point happens inside the timed loop and counts
    // towards this side's cost.
    for (auto _ : state)
        for (const Vector3f& point : scene.points)
            Keep(camera->WorldToScreenPoint(ZorvaEngine::Vector3(point.x, point.y, point.z)));
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ScriptWorldToScreenPoint);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_NativeWorldToScreenPoint", "BM_ScriptWorldToScreenPoint"}}, .same = {"items"})
