// transform.position read and written from script code (the script property, its cached internal call,
// the peer check and the value copy) against Transform::GetPosition and SetPosition called directly; both
// on one child transform under a parent, in one run. Each write stores a new value, so that the change
// dispatch of the store runs on both sides. Each side counts the reads that returned the value it wrote last
// (the first read the one it started from).

#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"

namespace
{
struct World
{
    World()
    {
        BringUpObjectModel();
        Tarvik::InitializeRuntime();
        RegisterAllInternalCalls();
        ScriptingDomainSettings settings;
        settings.name = "Bench Domain";
        ScriptingCreateRootDomain(settings);
        auto* manager = static_cast<MonoManager*>(Object::Produce(
            TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        names.push_back(core::string("ZorvaEngine.dll"));
        types.push_back(0);
        names.push_back(core::string("ZorvaEngine.CoreModule.dll"));
        types.push_back(2);
        manager->SetAssemblyList(names, types);
        manager->OpenAssemblies();
        SetManagerInSlot(ManagerContext::kMonoManager, manager);
        // Transforms' wrappers are of the script Transform class.
        manager->RebuildEngineClassMaps();
        CoreScriptingClasses::Get();

        GameObject& parent = CreateGameObject("Parent", "Transform", nullptr);
        GameObject& child = CreateGameObject("Child", "Transform", nullptr);
        child.GetTransformPtr()->SetParent(parent.GetTransformPtr());
        native = child.GetTransformPtr();
        script = ZorvaEngine::FromScriptingObject<ZorvaEngine::Transform>(GetOrCreateScriptingWrapper(native));
    }

    Transform* native = nullptr;
    ZorvaEngine::Transform* script = nullptr;
};

World& Shared()
{
    static World world;
    return world;
}

void ReportReads(benchmark::State& state, int64_t right)
{
    state.counters["reads of the last write"] = double(right);
    state.SetItemsProcessed(state.iterations());
}

void BM_ScriptTransformPosition(benchmark::State& state)
{
    ZorvaEngine::Transform* transform = Opaque(Shared().script);
    float x = 0.0f;
    Shared().native->SetPosition(Vector3f(x, 1.0f, 2.0f));
    int64_t right = 0;
    for (auto _ : state)
    {
        ZorvaEngine::Vector3 position = transform->get_position();
        right += position.x == x ? 1 : 0;
        position.x = x += 1.0f;
        transform->set_position(position);
        Keep(position);
    }
    ReportReads(state, right);
}
BENCHMARK(BM_ScriptTransformPosition);

void BM_NativeTransformPosition(benchmark::State& state)
{
    Transform* transform = Opaque(Shared().native);
    float x = 0.0f;
    transform->SetPosition(Vector3f(x, 1.0f, 2.0f));
    int64_t right = 0;
    for (auto _ : state)
    {
        Vector3f position = transform->GetPosition();
        right += position.x == x ? 1 : 0;
        position.x = x += 1.0f;
        transform->SetPosition(position);
        Keep(position);
    }
    ReportReads(state, right);
}
BENCHMARK(BM_NativeTransformPosition);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_NativeTransformPosition", "BM_ScriptTransformPosition"}},
                     .same = {"reads of the last write/iteration"})
