// A pooled view handed out and back through the view registry (Create then Register under one key), against
// instantiating its prefab and destroying the copy, the work the pool saves. In one run.

#include "bench/BenchmarkMain.h"
#include "bench/CoreScriptDomain.h"

#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/pieces/PooledView.h"

#include "Runtime/Mono/MonoScript.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <vector>

namespace ViewPoolBench
{
class MarkerView final : public Game::PooledView
{
    TARVIK_CLASS(MarkerView, Game::PooledView)

public:
    void OnShown() override { ++shown; }
    void OnHidden() override {}
    int32_t shown = 0;
};
} // namespace ViewPoolBench

TARVIK_REGISTER(ViewPoolBench::MarkerView, "ViewPoolBench.dll", "Bench", "MarkerView") {}

namespace
{
using ViewPoolBench::MarkerView;

struct World
{
    World()
    {
        BringUpCoreScriptDomain({Game::kGameImage, "ViewPoolBench.dll"});
        // Copies find their script by its asset, as the build lists it.
        CreateMonoScriptForClass(reinterpret_cast<ScriptingClassPtr>(MarkerView::StaticClass()));
        prefabObject = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Marker.prefab"));
        kept.push_back(Tarvik::NewStrongHandle(prefabObject));
        prefab = prefabObject->AddComponent<MarkerView>();
        prefabObject->SetActive(false);
        key = Tarvik::String::New("Marker.prefab");
        kept.push_back(Tarvik::NewStrongHandle(key));
        // The prefab as the registry caches it after its one load from the resources.
        Game::ViewRegistry::s_Prefabs = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>>();
        Game::ViewRegistry::s_Prefabs->Add(key, prefab);
        path = Tarvik::String::New("Board/Markers/Marker.prefab");
        kept.push_back(Tarvik::NewStrongHandle(path));
    }
    std::vector<Tarvik::GCHandle> kept;
    ZorvaEngine::GameObject* prefabObject = nullptr;
    MarkerView* prefab = nullptr;
    Tarvik::String* key = nullptr;
    Tarvik::String* path = nullptr;
};

World& Shared()
{
    static World world;
    return world;
}

void RegistryCreateAndRegister(benchmark::State& state)
{
    World& world = Shared();
    // The first Create makes the one copy the pool then recycles.
    Game::ViewRegistry::Register(Game::ViewRegistry::Create<MarkerView>(world.path, 1));
    for (auto _ : state)
    {
        MarkerView* view = Game::ViewRegistry::Create<MarkerView>(Opaque(world.path), 1);
        Game::ViewRegistry::Register(view);
    }
    Keep(world.prefab->shown);
    state.SetItemsProcessed(state.iterations());
}

void InstantiateAndDestroy(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
    {
        auto* copy = Tarvik::Cast<MarkerView>(ZorvaEngine::Object::Instantiate(Opaque(world.prefab)));
        copy->SetActive(true);
        ZorvaEngine::Object::DestroyImmediate(copy->get_gameObject());
    }
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(RegistryCreateAndRegister)->Unit(benchmark::kMicrosecond);
BENCHMARK(InstantiateAndDestroy)->Unit(benchmark::kMicrosecond);

ZORVA_BENCHMARK_MAIN(.pairs = {{"InstantiateAndDestroy", "RegistryCreateAndRegister"}}, .same = {"items"})
