// 1,000 position tweens of game objects' transforms stepped one frame by the tweening kit, against a plain
// loop that writes the same lerped positions through the same transform calls. Both move the objects on a
// very long linear tween, so no tween ends while measured. In one run.

#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/GC.h"

#include <vector>

namespace
{
using Zorva::Kits::TweenKit;
using ZorvaEngine::Transform;
using ZorvaEngine::Vector3;

constexpr int32_t kTweens = 1000;
// At one sixtieth of a second per step, a tween this long needs 60 million updates to reach its
// end, so the number of live tweens stays at kTweens through the loop.
constexpr float kSeconds = 1.0e6f;
constexpr float kFrame = 1.0f / 60.0f;

struct World
{
    World()
    {
        BringUpCoreScriptDomain({Zorva::Kits::kImage});
        TweenKit::SetCapacity(kTweens * 2, 10);
        for (int32_t i = 0; i < kTweens; ++i)
        {
            auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("mover"));
            // The vectors hold plain transform pointers, so the strong handle on each game object
            // is what keeps it and its transform from being collected.
            kept.push_back(Tarvik::NewStrongHandle(go));
            Transform* transform = go->get_transform();
            transforms.push_back(transform);
            ends.push_back(Vector3(static_cast<float>(i), 10.0f, 10.0f));
        }
    }
    std::vector<Tarvik::GCHandle> kept;
    std::vector<Transform*> transforms;
    std::vector<Vector3> ends;
};

World& Shared()
{
    static World world;
    return world;
}

// Tweens are made before the timed loop and dropped after it, so only Update is measured. The
// harness may enter this function several times to settle its iteration count; without the Clear,
// each entry would add another 1,000 tweens on the same transforms.
void TweenKitStepsOneFrame(benchmark::State& state)
{
    World& world = Shared();
    for (int32_t i = 0; i < kTweens; ++i)
        TweenKit::Move(world.transforms[static_cast<size_t>(i)], world.ends[static_cast<size_t>(i)], kSeconds)
            ->SetEase(Zorva::Kits::Ease::Linear);
    for (auto _ : state)
        TweenKit::Update(Opaque(kFrame), kFrame);
    Keep(world.transforms.back()->get_position().x);
    TweenKit::Clear();
    state.SetItemsProcessed(state.iterations() * kTweens);
}

void LerpLoopWritesOneFrame(benchmark::State& state)
{
    World& world = Shared();
    // Start points are read on entry because the other benchmark moves the same shared transforms.
    std::vector<Vector3> starts;
    for (Transform* transform : world.transforms)
        starts.push_back(transform->get_position());
    float elapsed = 0.0f;
    for (auto _ : state)
    {
        elapsed += Opaque(kFrame);
        // Each position comes from the fixed start and the total time, not from the last frame's
        // position. After 60 frames t is about 0.000001, so a mover going from x 0 to x 500 stands
        // near 0.0005.
        const float t = elapsed / kSeconds;
        for (int32_t i = 0; i < kTweens; ++i)
        {
            const Vector3 a = starts[static_cast<size_t>(i)];
            const Vector3 b = Opaque(world.ends.data())[i];
            world.transforms[static_cast<size_t>(i)]->set_position(
                Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t));
        }
    }
    Keep(world.transforms.back()->get_position().x);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
} // namespace

BENCHMARK(TweenKitStepsOneFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(LerpLoopWritesOneFrame)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"LerpLoopWritesOneFrame", "TweenKitStepsOneFrame"}}, .same = {"items"})
