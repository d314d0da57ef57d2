/*
 * Starts the script runtime, opens the build's assemblies, answers class lookups against them and
 * shuts the runtime down. StartScripting has to create the domain first, since AwakeFromLoad stops
 * early without one. The assembly names and kind bits arrive through Transfer or SetAssemblyList;
 * OpenAssemblies turns them into images at the same indices and a name-to-index map, which
 * GetScriptingClass then reads. While the runtime is up, idle frame time is spent on incremental
 * collection.
 */
#include "Runtime/Mono/MonoManager.h"

#include "Runtime/Export/SceneManager/SceneManagerBindings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/SceneManager/SceneManagerBindings.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Scripting/ScriptingProfiler.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

ZORVA_IMPLEMENT_OBJECT(MonoManager, 116, kTypeNoFlags)

namespace
{
const char* const kRootDomainName = "TARVIK Root Domain";
const char* const kApplicationConfiguration = "unused_application_configuration";

// The frame pacing hands idle frame time to the collector.
void SpendIdleTimeOnCollection(uint64_t nanoseconds)
{
    CollectIncrementalForBudget(static_cast<int64_t>(nanoseconds));
}
} // namespace

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode)
    : ScriptingManager(label, mode), m_AssemblyNameToIndex(kMemHashMap)
{
}

MonoManager::~MonoManager()
{
    // Undoes what AwakeFromLoad set up. The common classes are cleaned up only if they were built,
    // which is not so when loading stopped early for want of a domain.
    SetScriptStackTraceCallback(nullptr);
    if (m_CommonClassesBuilt)
        CommonScriptingClasses::Cleanup(GetCommonClasses());
}

MonoManager* GetMonoManager()
{
    // The cast gives null both for an empty slot and for a manager of another type.
    return dynamic_cast<MonoManager*>(GetManagerBySlot(ManagerContext::kMonoManager));
}

bool MonoManager::StartScripting(const char* configDirectory, const char* dataDirectory, int argc,
                                 const char* const* argv)
{
    // Every internal call exists before the first script method can ask for one.
    RegisterAllInternalCalls();
    ScriptingDomainSettings settings;
    settings.name = kRootDomainName;
    settings.argc = argc;
    settings.argv = argv;
    settings.configDirectory = configDirectory;
    settings.dataDirectory = dataDirectory;
    settings.debuggerOptions = "";
    ScriptingDomainPtr domain = ScriptingCreateRootDomain(settings);
    // A refused domain ends the start before the profiler and the idle handler are installed.
    if (domain == nullptr)
        return false;
    ScriptingSetApplicationConfiguration(domain, kApplicationConfiguration);
    ScriptingProfiler::Initialize();
    // Engine types of script classes live in the class records' user-data slot, where the runtime says.
    ScriptingSetClassUserDataOffset(ScriptingGetClassUserDataOffset());
    TimeManager::SetIdleTimeHandler(&SpendIdleTimeOnCollection);
    return true;
}

void CleanupScripting()
{
    // The hooks that lead into the runtime go first, so that neither a log line nor idle frame
    // time calls into a domain being torn down. The cache and the transfer traits are released
    // while the domain still exists.
    SetScriptStackTraceCallback(nullptr);
    TimeManager::SetIdleTimeHandler(nullptr);
    SerializationCache::Clear();
    DestroyTransferFunctionScriptingTraits();
    // Script objects nobody reaches any more still hold engine records (coroutines) that only their
    // finalizers free: collect once, so that the domain's shutdown runs those finalizers too.
    ScriptingGCCollect();
    ScriptingShutdownRootDomain(0);
    // The profiler goes last, so it is still there while the domain shuts down.
    ScriptingProfiler::Shutdown();
}

void MonoManager::SetAssemblyList(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& types)
{
    // Images and map entries refer to names by index, so they are dropped before the list changes.
    // Nothing is opened here: lookups in listed assemblies fail until OpenAssemblies has run.
    ForgetAssemblies();
    m_AssemblyNames.clear();
    for (const core::string& name : names)
        m_AssemblyNames.push_back(core::string(name.c_str(), m_AssemblyNames.get_memory_label()));
    m_AssemblyTypes.assign(types.begin(), types.end());
}

void MonoManager::ForgetAssemblies()
{
    m_AssemblyImages.clear();
    m_AssemblyNameToIndex.clear();
}

void MonoManager::OpenAssemblies()
{
    ForgetAssemblies();
    // One entry per listed name, null until opened, so that an index means the same assembly in
    // the names, the kinds and the images even when some do not open.
    m_AssemblyImages.resize_initialized(m_AssemblyNames.size(), nullptr);
    ScriptingDomainPtr domain = GetScriptingDomain();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const core::string& name = m_AssemblyNames[i];
        if (name.empty())
            continue;
        ScriptingImagePtr image = ScriptingOpenAssembly(domain, name.c_str());
        m_AssemblyImages[i] = image;
        if (image == nullptr)
            continue;
        const int32_t index = static_cast<int32_t>(i);
        // Two keys lead to one index: "Managed/Game.dll" is found under that listed name and under
        // "Game". Keys are added only after a successful open, so an index from the map has a
        // non-null image.
        m_AssemblyNameToIndex.insert(name, index);
        m_AssemblyNameToIndex.insert(DeletePathNameExtension(GetLastPathNameComponent(name)), index);
    }
}

// The order of steps matters: assemblies are open before classes and methods are looked up in
// them, and the ready callbacks run last, once the class maps, the stack trace callback and the
// transfer traits are in place.
void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Tools that write player data create the manager without a runtime: there is nothing to open.
    if (GetScriptingDomain() == nullptr)
        return;
    if (ScriptingProfiler* profiler = ScriptingProfiler::Get())
        profiler->EnableGCEvents();
    OpenAssemblies();
    GetModuleCallbackRecord().scriptAssembliesLoaded.Invoke();

    Invoke_ZorvaSynchronizationContext_InitializeSynchronizationContext();
    InstallSceneAndOperationScriptEvents();
    // Optional on the script side: a build without the catcher simply has none.
    ScriptingInvocation catcher("ZorvaEngine.dll", "ZorvaEngine", "UnhandledExceptionHandler", "RegisterUECatcher");
    if (catcher.method != nullptr)
        catcher.Invoke();
    // The class library's console output goes to the engine's console from here on.
    ScriptingInvocation classLibrary("ZorvaEngine.dll", "ZorvaEngine", "ClassLibraryInitializer", "Init");
    if (classLibrary.method != nullptr)
        classLibrary.Invoke();

    CommonScriptingClasses::Initialize(GetCommonClasses());
    // Tells the destructor that there are common classes to clean up.
    m_CommonClassesBuilt = true;
    if (ScriptingMethodPtr setProjectFolder = CoreScriptingClasses::Get().stackTraceUtility_SetProjectFolder)
    {
        core::string folder = GetVirtualFileSystem() != nullptr ? GetVirtualFileSystem()->GetCurrentDirectory()
                                                                : core::string();
        // The slash is added only to a real folder, so that an unknown directory stays an empty
        // string and does not turn into the root path.
        if (!folder.empty())
            folder += "/";
        ScriptingInvocation invocation(setProjectFolder);
        invocation.AddString(folder.c_str());
        invocation.Invoke();
    }
    RebuildEngineClassMaps();
    SetScriptStackTraceCallback(&ExtractLogStackTrace);
    CreateTransferFunctionScriptingTraits();
    GetScriptingReadyCallbacks().Invoke();
}

ScriptingClassPtr MonoManager::GetScriptingClass(const char* assemblyName, const char* nameSpace,
                                                 const char* className) const
{
    if (assemblyName == nullptr)
        return nullptr;
    // The core library is not looked up in the assembly list, so its classes can be found before
    // OpenAssemblies has run.
    if (std::strcmp(assemblyName, "mscorlib.dll") == 0)
        return ScriptingClassFromName(ScriptingCorlibImage(), nameSpace, className);
    const int index = GetAssemblyIndex(assemblyName);
    if (index < 0)
        return nullptr;
    if (ScriptingClassPtr klass = ScriptingClassFromName(GetAssemblyImage(index), nameSpace, className))
        return klass;
    // Only a miss in assembly 0 widens the search; a class missing from another assembly gives
    // null at once.
    if (index != 0)
        return nullptr;
    // What is asked for under the first assembly may live in any assembly flagged for the fallback.
    for (size_t i = 1; i < m_AssemblyImages.size() && i < m_AssemblyTypes.size(); ++i)
    {
        // The mask 6 covers the bits 2 and 4: an assembly of kind 2, 4 or 6 is searched, one of
        // kind 1 is not. Entries that did not open are passed over, and the loop stops at the
        // shorter of the two lists.
        if ((m_AssemblyTypes[i] & kFallbackAssemblyMask) == 0 || m_AssemblyImages[i] == nullptr)
            continue;
        if (ScriptingClassPtr klass = ScriptingClassFromName(m_AssemblyImages[i], nameSpace, className))
            return klass;
    }
    return nullptr;
}

int MonoManager::GetAssemblyIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    auto found = m_AssemblyNameToIndex.find(core::string(name, kMemTempAlloc));
    return found != m_AssemblyNameToIndex.end() ? found->second : -1;
}

int MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); ++i)
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    return -1;
}

ScriptingImagePtr MonoManager::GetAssemblyImage(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_AssemblyImages.size() ? m_AssemblyImages[index] : nullptr;
}

template <class TransferFunction> void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    // The names and kinds are parallel lists and must stay the same length. Images and the name
    // map are not stored; AwakeFromLoad rebuilds them from these fields.
    transfer.TransferWithTypeString(m_Scripts, "m_Scripts", "set");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
}

ZORVA_IMPLEMENT_TRANSFER_ENTRIES(MonoManager)

bool CollectIncrementalForBudget(int64_t nanoseconds)
{
    if (!ScriptingGCIsIncremental())
        return false;
    // The slice is a setting of the collector as a whole, so the old value is kept and put back on
    // both ways out of the loop.
    const int64_t slice = ScriptingGCGetTimeSlice();
    // A budget of zero or less runs no step and returns true.
    while (nanoseconds > 0)
    {
        // Each step gets what is left of the budget as its slice. With 3,000,000 ns, a first step
        // of 2 ms leaves 1,000,000 ns for the second; if that one takes 1.2 ms, the rest is
        // -200,000 and the loop ends with true.
        ScriptingGCSetTimeSlice(nanoseconds);
        const double start = GetElapsedRealtime();
        if (!ScriptingGCCollectALittle())
        {
            ScriptingGCSetTimeSlice(slice);
            return false;
        }
        // Measured time is subtracted, not the slice asked for, because a step may run shorter or
        // longer than its slice. The clock counts seconds, hence the factor 1e9.
        nanoseconds -= static_cast<int64_t>((GetElapsedRealtime() - start) * 1e9);
    }
    ScriptingGCSetTimeSlice(slice);
    return true;
}

void ScopedThreadAttach::Begin(ScopedThreadAttach& scope, ScriptingDomainPtr domain)
{
    ManagedTempMemScope::Begin(scope.memory);
    if (!Thread::CurrentThreadIsMainThread() && !ScriptingIsThreadAttached())
        ScriptingThreadAttach(domain);
}

void ScopedThreadAttach::End(ScopedThreadAttach& scope)
{
    ManagedTempMemScope::End(scope.memory);
}
