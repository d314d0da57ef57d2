/*
 * Resolves stored names to static script methods and calls them at fixed points of start-up. The
 * type's start-up hook registers three static callbacks, which fetch the manager at the moment
 * they fire and run one phase through ExecuteInitializeOnLoad. That takes the phase's two order
 * lists from m_Lists and hands them in turn to ExecuteMethodList, which follows an index to a
 * method record, from there to its class record and on to the assembly and namespace names.
 * Transfer fills these tables from serialized data, so the indices are checked before use and a
 * bad record costs only its own call.
 */
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

// InitializeClass and CleanupClass belong to the type, not to an instance, so the callbacks are in
// place whether or not a manager has been loaded.
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(RuntimeInitializeOnLoadManager, 300, kTypeNoFlags,
                                      &RuntimeInitializeOnLoadManager::InitializeClass, nullptr,
                                      &RuntimeInitializeOnLoadManager::CleanupClass)

namespace
{
// The modes of the first scene and of the scene loads that count as a fresh start.
constexpr int kFirstSceneLoadMode = 2;
constexpr int kRestartSceneLoadMode = 4;

// In a list of three, index 2 passes while 3 and -1 fail; an empty list accepts no index.
template <class T> bool InRange(int32_t index, const dynamic_array<T>& list)
{
    return index >= 0 && static_cast<size_t>(index) < list.size();
}
} // namespace

// The rows of m_Lists must follow the values of InitializeOnLoadPhase, so the "after" lists come
// first although the "before" lists are declared first. Column 0 is the engine-package list and
// column 1 the game list. The pointers lead into this same object, so a member-wise copy would
// still point at the lists of its source.
RuntimeInitializeOnLoadManager::RuntimeInitializeOnLoadManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_AssemblyNames(kMemManager), m_NamespaceNames(kMemManager),
      m_ClassInfos(kMemManager), m_ClassMethodInfos(kMemManager), m_BeforeZorvaMethodExecutionOrders(kMemManager),
      m_AfterZorvaMethodExecutionOrders(kMemManager), m_BeforeMethodExecutionOrders(kMemManager),
      m_AfterMethodExecutionOrders(kMemManager), m_AfterAssembliesLoadedZorvaMethodExecutionOrders(kMemManager),
      m_AfterAssembliesLoadedMethodExecutionOrders(kMemManager),
      m_BeforeSplashScreenZorvaMethodExecutionOrders(kMemManager),
      m_BeforeSplashScreenMethodExecutionOrders(kMemManager),
      m_Lists{{&m_AfterZorvaMethodExecutionOrders, &m_AfterMethodExecutionOrders},
              {&m_BeforeZorvaMethodExecutionOrders, &m_BeforeMethodExecutionOrders},
              {&m_AfterAssembliesLoadedZorvaMethodExecutionOrders, &m_AfterAssembliesLoadedMethodExecutionOrders},
              {&m_BeforeSplashScreenZorvaMethodExecutionOrders, &m_BeforeSplashScreenMethodExecutionOrders}}
{
}

RuntimeInitializeOnLoadManager* GetRuntimeInitializeOnLoadManager()
{
    // Null when the slot is empty or holds an object of another type; the callbacks test for it
    // and then do nothing.
    return dynamic_cast<RuntimeInitializeOnLoadManager*>(
        GetManagerBySlot(ManagerContext::kRuntimeInitializeOnLoadManager));
}

void RuntimeInitializeOnLoadManager::InitializeClass()
{
    // Plain static functions are registered, so no callback keeps a pointer to a manager that may
    // since have been destroyed or replaced.
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.beforeLoadedSceneAwake.Register(&OnBeforeSceneAwake);
    callbacks.afterEngineGraphicsInitialized.Register(&OnEngineGraphicsInitialized);
    callbacks.beforeFirstSceneLoad.Register(&OnBeforeFirstSceneLoad);
}

void RuntimeInitializeOnLoadManager::CleanupClass()
{
    // Each Unregister must name the same function that InitializeClass registered, or that
    // callback would stay behind.
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.beforeFirstSceneLoad.Unregister(&OnBeforeFirstSceneLoad);
    callbacks.afterEngineGraphicsInitialized.Unregister(&OnEngineGraphicsInitialized);
    callbacks.beforeLoadedSceneAwake.Unregister(&OnBeforeSceneAwake);
}

bool RuntimeInitializeOnLoadManager::RunsScenePhases(int loadMode)
{
    // Loads of modes 2 and 4 pass; with any other mode OnBeforeSceneAwake returns early, so such a
    // load does not call the listed methods again.
    return loadMode == kFirstSceneLoadMode || loadMode == kRestartSceneLoadMode;
}

void RuntimeInitializeOnLoadManager::OnBeforeSceneAwake(ZorvaScene*, AwakeFromLoadQueue* queue, int loadMode)
{
    RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager();
    // The hierarchy pass below depends on the game list alone: with only engine-package methods
    // listed it is skipped, yet the phase still runs. An item whose object is not loaded or is no
    // Transform drops out at the cast, and a child is passed over because only roots are rebuilt.
    // The pass has to come before ExecuteInitializeOnLoad, whose methods may already look at the
    // scene.
    if (manager == nullptr || !RunsScenePhases(loadMode))
        return;
    // Game methods may walk the scene: its root hierarchies must exist before anything awakes.
    if (!manager->GameList(kBeforeSceneLoad).empty() && queue != nullptr)
        for (const AwakeQueueItem& item : queue->GetItems(AwakeFromLoadQueue::kTransformQueue))
            if (Transform* transform = dynamic_cast<Transform*>(Object::IDToPointer(item.instanceID)))
                if (transform->GetParent() == nullptr && !transform->HasHierarchy())
                    transform->RebuildTransformHierarchy();
    manager->ExecuteInitializeOnLoad(kBeforeSceneLoad);
}

void RuntimeInitializeOnLoadManager::OnEngineGraphicsInitialized()
{
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteInitializeOnLoad(kAfterAssembliesLoaded);
}

void RuntimeInitializeOnLoadManager::OnBeforeFirstSceneLoad()
{
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManager())
        manager->ExecuteInitializeOnLoad(kBeforeSplashScreen);
}

void RuntimeInitializeOnLoadManager::ExecuteInitializeOnLoad(int phase)
{
    // Guards the indexing of m_Lists, which has rows for phases 0 to 3 only.
    if (phase < 0 || phase >= kInitializeOnLoadPhaseCount)
        return;
    // Copies: a called method may change the lists it is listed in.
    for (int which = 0; which < 2; ++which)
    {
        // Each copy is taken just before its list runs. An engine-package method that changes the
        // game list therefore still affects this phase, while a change to the list now running
        // shows only the next time the phase runs.
        const OrderList list(*m_Lists[phase][which]);
        ExecuteMethodList(list);
    }
}

void RuntimeInitializeOnLoadManager::ExecuteMethodList(const OrderList& list)
{
    // With the entry 2, the method is m_ClassMethodInfos[2]; if its m_ClassIndex is 0,
    // m_ClassInfos[0] gives the class name and the two indices for the assembly and namespace
    // names. A failure at any step skips that entry and goes on with the next. An index listed
    // twice is called twice.
    for (int32_t index : list)
    {
        if (!InRange(index, m_ClassMethodInfos))
        {
            ErrorStringMsg("Initialize-on-load entry %d is outside the %d listed methods; skipped", index,
                           static_cast<int>(m_ClassMethodInfos.size()));
            continue;
        }
        const ClassMethodInfo& method = m_ClassMethodInfos[index];
        // The class index is as unchecked as the list entry was, so it needs its own test before
        // it selects a class record.
        if (!InRange(method.m_ClassIndex, m_ClassInfos))
        {
            ErrorStringMsg("Initialize-on-load method %s names class %d of %d listed classes; skipped",
                           method.m_MethodName.c_str(), method.m_ClassIndex, static_cast<int>(m_ClassInfos.size()));
            continue;
        }
        const ClassInfo& info = m_ClassInfos[method.m_ClassIndex];
        if (!InRange(info.m_AssemblyNameIndex, m_AssemblyNames) || !InRange(info.m_NamespaceIndex, m_NamespaceNames))
        {
            ErrorStringMsg("Initialize-on-load class %s names an assembly or namespace that is not listed; skipped",
                           info.m_ClassName.c_str());
            continue;
        }
        ScriptingClassPtr klass =
            ScriptingClassLookup(m_AssemblyNames[info.m_AssemblyNameIndex].c_str(),
                                 m_NamespaceNames[info.m_NamespaceIndex].c_str(), info.m_ClassName.c_str());
        // A method that is not found is passed over without a message, unlike the broken indices
        // above.
        ScriptingMethodPtr found = FindMethod(klass, method.m_MethodName.c_str());
        if (found == nullptr)
            continue;
        // Called without arguments: a method that needs some is never called with none.
        if (ScriptingMethodGetParamCount(found) != 0)
        {
            WarningStringMsg("Initialize-on-load method %s.%s takes parameters; it is not called",
                             info.m_ClassName.c_str(), method.m_MethodName.c_str());
            continue;
        }
        // The called method may change the tables as well as the lists. The references method and
        // info are not read after the call, and the next round checks its indices against the
        // tables as they are then.
        ScriptingInvocation invocation(found);
        invocation.Invoke();
    }
}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::ClassInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_AssemblyNameIndex, "m_AssemblyNameIndex");
    transfer.Transfer(m_NamespaceIndex, "m_NamespaceIndex");
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_NumOfMethods, "m_NumOfMethods");
    transfer.Transfer(m_MethodIndex, "m_MethodIndex");
    transfer.Transfer(m_IsZorvaClass, "m_IsZorvaClass");
    // The single bool leaves the stream at an odd position; aligning here lets the next value
    // start on a boundary again.
    transfer.Align();
}

template <class TransferFunction>
void RuntimeInitializeOnLoadManager::ClassMethodInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ClassIndex, "m_ClassIndex");
    transfer.Transfer(m_MethodName, "m_MethodName");
    // The order number is stored with the record, but ExecuteMethodList does not consult it: the
    // position in an order list alone decides when a method runs.
    transfer.Transfer(m_OrderNumber, "m_OrderNumber");
}

template <class TransferFunction> void RuntimeInitializeOnLoadManager::Transfer(TransferFunction& transfer)
{
    // The same sequence serves reading and writing, so it fixes the stored layout, and a moved
    // line would misread data stored without field names. The lists stand here in another order
    // than in m_Lists; the two need not match, since fields are transferred by member.
    Super::Transfer(transfer);
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_NamespaceNames, "m_NamespaceNames");
    transfer.Transfer(m_ClassInfos, "m_ClassInfos");
    transfer.Transfer(m_ClassMethodInfos, "m_ClassMethodInfos");
    transfer.Transfer(m_BeforeZorvaMethodExecutionOrders, "m_BeforeZorvaMethodExecutionOrders");
    transfer.Transfer(m_AfterZorvaMethodExecutionOrders, "m_AfterZorvaMethodExecutionOrders");
    transfer.Transfer(m_BeforeMethodExecutionOrders, "m_BeforeMethodExecutionOrders");
    transfer.Transfer(m_AfterMethodExecutionOrders, "m_AfterMethodExecutionOrders");
    transfer.Transfer(m_AfterAssembliesLoadedZorvaMethodExecutionOrders,
                      "m_AfterAssembliesLoadedZorvaMethodExecutionOrders");
    transfer.Transfer(m_AfterAssembliesLoadedMethodExecutionOrders, "m_AfterAssembliesLoadedMethodExecutionOrders");
    transfer.Transfer(m_BeforeSplashScreenZorvaMethodExecutionOrders, "m_BeforeSplashScreenZorvaMethodExecutionOrders");
    transfer.Transfer(m_BeforeSplashScreenMethodExecutionOrders, "m_BeforeSplashScreenMethodExecutionOrders");
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(RuntimeInitializeOnLoadManager)
