#pragma once
// The registry of class proxies: small resolvers, one per listed script class, collected at engine start-up
// and resolved or released all together when scripting starts or stops. Beside it, a per-thread pair of
// context pointers that the loaded-object integration saves, clears and restores.

#include "Runtime/Utilities/dynamic_array.h"

struct ManagedProxyRecord
{
    const char* name;
    void (*resolve)();
    void (*release)();
};

struct ManagedProxyRegistry
{
    dynamic_array<ManagedProxyRecord> records;
};

// Null before engine start-up creates it and after shutdown destroys it.
ManagedProxyRegistry* GetManagedProxyRegistry();
void AddManagedProxy(ManagedProxyRegistry* registry, const char* name, void (*resolve)(), void (*release)());
// Every non-null resolve (release) function in record order.
void ResolveAllManagedProxies(ManagedProxyRegistry* registry);
void ReleaseAllManagedProxies(ManagedProxyRegistry* registry);

void SetThreadContextPair(void* first, void* second);
void GetThreadContextPair(void** first, void** second);
