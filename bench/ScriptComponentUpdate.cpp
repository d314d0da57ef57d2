// One Update walk of the behaviour manager over 10,000 script components (method cache, script call through
// an invocation), against the same walk over 10,000 native behaviours whose Update is a C++ virtual; both
// in one run. Each side counts the Update calls its components received.

#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"

#include <memory>
#include <vector>

namespace Bench
{
// Every script Spin's Update calls together.
inline int64_t s_ScriptUpdates = 0;

// The script side's component. Each Update raises the object's own count and the shared total; the
// benchmark reads the total, because World keeps no pointers to the script objects it adds.
class Spin : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Spin, ZorvaEngine::MonoBehaviour)

public:
    void Update()
    {
        ++updates;
        ++s_ScriptUpdates;
    }
    int64_t updates = 0;
};
} // namespace Bench

// The assembly name here has to match the entry in the list World gives to the MonoManager.
TARVIK_REGISTER(Bench::Spin, "BenchScripts.dll", "Bench", "Spin")
{
    r.Method("Update", &Bench::Spin::Update);
}

namespace
{
// The native counterpart of Spin. Its manager hooks are empty, so it does not add itself to a
// manager; World links its node into nativeManager by hand, which keeps the native behaviours out
// of the walk that the script benchmark times.
class NativeSpin : public Behaviour
{
    ZORVA_DECLARE_OBJECT(NativeSpin, Behaviour)
public:
    NativeSpin(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), node(this) {}
    void Update() override { ++updates; }

    BehaviourListNode node;
    int64_t updates = 0;

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
} // namespace

ZORVA_IMPLEMENT_OBJECT(NativeSpin, 900930, kTypeNoFlags)

namespace
{
const int kCount = 10000;

struct World
{
    World()
    {
        // The callback registers NativeSpin during bring-up, before the loop below creates objects
        // of that type.
        BringUpObjectModel([] { RegisterClass_NativeSpin("Bench"); });
        Tarvik::InitializeRuntime();
        ScriptingDomainSettings settings;
        settings.name = "Bench Domain";
        ScriptingCreateRootDomain(settings);
        auto* manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                                  kInstanceIDNone, kMemBaseObject,
                                                                  kCreateObjectDefault));
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        for (const char* name : {"ZorvaEngine.dll", "ZorvaEngine.CoreModule.dll", "BenchScripts.dll"})
        {
            names.push_back(core::string(name));
            // The size is taken after the push, so 2 means the second name:
            // ZorvaEngine.CoreModule.dll gets type 2 and the other two get 0.
            types.push_back(names.size() == 2 ? 2 : 0);
        }
        // The list has to be set before OpenAssemblies, which takes no names of its own.
        manager->SetAssemblyList(names, types);
        manager->OpenAssemblies();
        CoreScriptingClasses::Get();
        InstallScriptFieldTransfer();

        auto klass = reinterpret_cast<ScriptingClassPtr>(Bench::Spin::StaticClass());
        for (int i = 0; i < kCount; ++i)
        {
            GameObject& gameObject = CreateGameObject("Spin", "Transform", nullptr);
            core::string error;
            AddComponent(gameObject, TypeOf<MonoBehaviour>(), klass, &error);
            native.push_back(std::make_unique<NativeSpin>(kMemBaseObject, kCreateObjectDefault));
            nativeManager.LinkIntoOrderList(native.back()->node, 0);
        }
    }

    // Declared before native and therefore destroyed after it: the manager outlives the behaviours
    // whose nodes it links.
    BehaviourManager nativeManager;
    std::vector<std::unique_ptr<NativeSpin>> native;
};

World& Shared()
{
    static World world;
    return world;
}

// Adds up the per-object counts, as the native side has no shared total. It visits all 10,000
// objects, so it is called only outside the timed loop.
int64_t NativeUpdates(const World& world)
{
    int64_t updates = 0;
    for (const std::unique_ptr<NativeSpin>& spin : world.native)
        updates += spin->updates;
    return updates;
}

// Takes the total over all iterations. The two benchmarks may run different numbers of iterations,
// so the pair is compared by updates/iteration: 5 walks that reach all 10,000 components report
// 50,000, which is 10,000 per iteration.
void ReportUpdates(benchmark::State& state, int64_t updates)
{
    state.counters["updates"] = double(updates);
    state.SetItemsProcessed(updates);
}

void BM_ScriptComponentsUpdate(benchmark::State& state)
{
    Shared();
    BaseBehaviourManager& manager = GetBehaviourManager();
    manager.Update(); // the start step runs in the first walk
    // Read after the warm-up walk, so its updates are not counted.
    const int64_t before = Bench::s_ScriptUpdates;
    for (auto _ : state)
    {
        manager.Update();
        benchmark::ClobberMemory();
    }
    ReportUpdates(state, Bench::s_ScriptUpdates - before);
}
BENCHMARK(BM_ScriptComponentsUpdate);

void BM_NativeBehavioursUpdate(benchmark::State& state)
{
    World& world = Shared();
    BaseBehaviourManager& manager = *Opaque(&world.nativeManager);
    // The counts live in the shared World and keep growing when the benchmark function is run
    // again, so only the difference belongs to this run.
    const int64_t before = NativeUpdates(world);
    for (auto _ : state)
    {
        manager.Update();
        benchmark::ClobberMemory();
    }
    ReportUpdates(state, NativeUpdates(world) - before);
}
BENCHMARK(BM_NativeBehavioursUpdate);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_NativeBehavioursUpdate", "BM_ScriptComponentsUpdate"}},
                     .same = {"updates/iteration"})
