/*
 * Keeps one list of resolve and release function pairs that start-up code fills and that is later
 * run as a whole, and stores two context pointers per thread. The list exists only between its
 * start-up and shutdown callbacks; outside that time the functions taking it accept null and do
 * nothing.
 */
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ThreadSpecificValue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// A starting capacity, not a limit.
constexpr size_t kInitialProxyCapacity = 128;

ManagedProxyRegistry* s_Registry = nullptr;

void CreateRegistry(void*)
{
    s_Registry = ZORVA_NEW(ManagedProxyRegistry, kMemScriptingNativeRuntime)();
    s_Registry->records.reserve(kInitialProxyCapacity);
}

void DestroyRegistry(void*)
{
    DeleteObjectWithLabel(s_Registry, kMemScriptingNativeRuntime);
    s_Registry = nullptr;
}

// Before the proxies' own registrations (order 0).
RuntimeInitCallbackRegistration s_RegistryLifetime(&CreateRegistry, &DestroyRegistry, -1);

// The engine's last clean-up recreates every thread key, so later readers see nulls.
ThreadSpecificKey s_ContextFirst;
ThreadSpecificKey s_ContextSecond;
} // namespace

ManagedProxyRegistry* GetManagedProxyRegistry()
{
    return s_Registry;
}

void AddManagedProxy(ManagedProxyRegistry* registry, const char* name, void (*resolve)(), void (*release)())
{
    if (registry == nullptr)
        return;
    // The name is kept as a pointer, so its text must outlive the registry. Duplicates are not
    // filtered.
    registry->records.push_back(ManagedProxyRecord{name, resolve, release});
}

void ResolveAllManagedProxies(ManagedProxyRegistry* registry)
{
    if (registry == nullptr)
        return;
    // A resolve function must not add proxies, since growing the array could move the records
    // being walked.
    for (const ManagedProxyRecord& record : registry->records)
    {
        if (record.resolve != nullptr)
            record.resolve();
    }
}

void ReleaseAllManagedProxies(ManagedProxyRegistry* registry)
{
    if (registry == nullptr)
        return;
    // The records stay listed, so the proxies can be resolved again.
    for (const ManagedProxyRecord& record : registry->records)
    {
        if (record.release != nullptr)
            record.release();
    }
}

void SetThreadContextPair(void* first, void* second)
{
    s_ContextFirst.Set(first);
    s_ContextSecond.Set(second);
}

void GetThreadContextPair(void** first, void** second)
{
    *first = s_ContextFirst.Get();
    *second = s_ContextSecond.Get();
}
