// Script code calling the engine, each pair in one run:
//   - GameObject.layer through its resolved internal-call slot against a direct call of the same native end
//     (what the slot's load and indirect call add);
//   - GetComponent<T>() through the fast path against GetComponent(Type) through the component search, on a
//     game object holding a Transform, two other script components and the searched one last; for a script
//     class (the fast path runs the same search) and for an engine class (the fast path's type-range test).
// Each side sums the layers it read (the holder is on layer 5), or counts the calls that found the component
// the search finds.
#include "bench/BenchmarkMain.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/Scripting/GameObjectBindings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace Bench
{
class Filler : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Filler, ZorvaEngine::MonoBehaviour)
};
class Sought : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Sought, ZorvaEngine::MonoBehaviour)
};
} // namespace Bench

TARVIK_REGISTER(Bench::Filler, "BenchCalls.dll", "Bench", "Filler") {}
TARVIK_REGISTER(Bench::Sought, "BenchCalls.dll", "Bench", "Sought") {}

namespace
{
constexpr uint32_t kLayer = 5;

struct World
{
    World()
    {
        BringUpObjectModel([] {});
        Tarvik::InitializeRuntime();
        ScriptingDomainSettings settings;
        settings.name = "Bench Domain";
        ScriptingCreateRootDomain(settings);
        // Engine types of script classes live in the class records' user-data slot, as the player sets it up.
        ScriptingSetClassUserDataOffset(ScriptingGetClassUserDataOffset());
        auto* manager = static_cast<MonoManager*>(Object::Produce(
            TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<core::string> names(kMemTempAlloc);
        dynamic_array<int32_t> types(kMemTempAlloc);
        for (const char* name : {"ZorvaEngine.dll", "ZorvaEngine.CoreModule.dll", "BenchCalls.dll"})
        {
            names.push_back(core::string(name));
            types.push_back(names.size() == 2 ? 2 : 0);
        }
        manager->SetAssemblyList(names, types);
        manager->OpenAssemblies();
        // Engine components' wrappers find their script classes through the manager in its slot.
        SetManagerInSlot(ManagerContext::kMonoManager, manager);
        manager->RebuildEngineClassMaps();
        CoreScriptingClasses::Get();
        RegisterAllInternalCalls();

        GameObject& native = CreateGameObject("Holder", "Transform", nullptr);
        native.SetLayer(kLayer);
        for (ScriptingClassPtr klass : {Class<Bench::Filler>(), Class<Bench::Filler>(), Class<Bench::Sought>()})
        {
            core::string error;
            AddComponent(native, TypeOf<MonoBehaviour>(), klass, &error);
        }
        gameObject = reinterpret_cast<ZorvaEngine::GameObject*>(GetOrCreateScriptingWrapper(&native));
    }
    template <class T> static ScriptingClassPtr Class()
    {
        return reinterpret_cast<ScriptingClassPtr>(T::StaticClass());
    }

    ZorvaEngine::GameObject* gameObject = nullptr;
};

World& Shared()
{
    static World world;
    return world;
}

void BM_LayerThroughTheResolvedInternalCall(benchmark::State& state)
{
    World& world = Shared();
    static Tarvik::InternalCall<GameObject_get_layer_Function> slot("ZorvaEngine.GameObject::get_layer()");
    auto self = reinterpret_cast<ScriptingObjectPtr>(Opaque(world.gameObject));
    Keep(slot(self));
    int64_t layers = 0;
    for (auto _ : state)
        layers += slot(self);
    state.counters["layer sum"] = double(layers);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayerThroughTheResolvedInternalCall);

void BM_LayerThroughADirectCallOfTheNativeEnd(benchmark::State& state)
{
    World& world = Shared();
    GameObject_get_layer_Function* direct = Opaque(&GameObject_CUSTOM_get_layer);
    auto self = reinterpret_cast<ScriptingObjectPtr>(Opaque(world.gameObject));
    int64_t layers = 0;
    for (auto _ : state)
        layers += direct(self);
    state.counters["layer sum"] = double(layers);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LayerThroughADirectCallOfTheNativeEnd);

// The component the search finds, which every call of either side must find.
template <class T> Tarvik::Object* Sought(benchmark::State& state)
{
    Tarvik::Object* sought = Shared().gameObject->GetComponent(Tarvik::TypeOf<T>());
    if (sought == nullptr)
        state.SkipWithError("the holder has no such component");
    return sought;
}

void CountFound(benchmark::State& state, int64_t found)
{
    state.counters["found"] = double(found);
    state.SetItemsProcessed(state.iterations());
}

void BM_GenericGetComponentFastPath(benchmark::State& state)
{
    ZorvaEngine::GameObject* gameObject = Opaque(Shared().gameObject);
    const Tarvik::Object* sought = Sought<Bench::Sought>(state);
    int64_t found = 0;
    for (auto _ : state)
        found += gameObject->GetComponent<Bench::Sought>() == sought ? 1 : 0;
    CountFound(state, found);
}
BENCHMARK(BM_GenericGetComponentFastPath);

void BM_GetComponentByType(benchmark::State& state)
{
    ZorvaEngine::GameObject* gameObject = Opaque(Shared().gameObject);
    Tarvik::SystemType* type = Tarvik::TypeOf<Bench::Sought>();
    const Tarvik::Object* sought = Sought<Bench::Sought>(state);
    int64_t found = 0;
    for (auto _ : state)
        found += gameObject->GetComponent(type) == sought ? 1 : 0;
    CountFound(state, found);
}
BENCHMARK(BM_GetComponentByType);

void BM_GenericGetComponentFastPathOfAnEngineClass(benchmark::State& state)
{
    ZorvaEngine::GameObject* gameObject = Opaque(Shared().gameObject);
    const Tarvik::Object* sought = Sought<ZorvaEngine::Transform>(state);
    int64_t found = 0;
    for (auto _ : state)
        found += gameObject->GetComponent<ZorvaEngine::Transform>() == sought ? 1 : 0;
    CountFound(state, found);
}
BENCHMARK(BM_GenericGetComponentFastPathOfAnEngineClass);

void BM_GetComponentByTypeOfAnEngineClass(benchmark::State& state)
{
    ZorvaEngine::GameObject* gameObject = Opaque(Shared().gameObject);
    Tarvik::SystemType* type = Tarvik::TypeOf<ZorvaEngine::Transform>();
    const Tarvik::Object* sought = Sought<ZorvaEngine::Transform>(state);
    int64_t found = 0;
    for (auto _ : state)
        found += gameObject->GetComponent(type) == sought ? 1 : 0;
    CountFound(state, found);
}
BENCHMARK(BM_GetComponentByTypeOfAnEngineClass);
} // namespace

ZORVA_BENCHMARK_MAIN(.pairs = {{"BM_LayerThroughADirectCallOfTheNativeEnd",
                                "BM_LayerThroughTheResolvedInternalCall",
                                {"layer sum/iteration"}},
                               {"BM_GetComponentByType", "BM_GenericGetComponentFastPath", {"found/iteration"}},
                               {"BM_GetComponentByTypeOfAnEngineClass",
                                "BM_GenericGetComponentFastPathOfAnEngineClass",
                                {"found/iteration"}}});
