#include "Runtime/Mono/LazyScriptCache.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
LazyScriptCache* s_Cache = nullptr;

RuntimeInitCallbackRegistration s_LazyScriptCacheLifetime([](void*) { LazyScriptCache::Create(); },
                                                          [](void*) { LazyScriptCache::Destroy(); }, 0);

// Script classes may be replaced once the domain goes.
void ClearOnDomainUnload()
{
    if (s_Cache != nullptr)
        s_Cache->Clear();
}
} // namespace

uint32_t LazyScriptCache::KeyHash::operator()(const Key& key) const
{
    return core::HashBytes32(key.name.data(), key.name.size()) ^
           core::hash<ScriptingClassPtr>()(key.klass);
}

LazyScriptCache::LazyScriptCache() : m_Methods(kMemLazyScriptCache) {}

void LazyScriptCache::Create()
{
    if (s_Cache != nullptr)
        return;
    s_Cache = ZORVA_NEW(LazyScriptCache, kMemLazyScriptCache)();
    GetModuleCallbackRecord().beforeDomainUnload.Register(&ClearOnDomainUnload);
}

void LazyScriptCache::Destroy()
{
    if (s_Cache == nullptr)
        return;
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&ClearOnDomainUnload);
    DeleteObjectWithLabel(s_Cache, kMemLazyScriptCache);
    s_Cache = nullptr;
}

LazyScriptCache* LazyScriptCache::Get()
{
    return s_Cache;
}

ScriptingMethodPtr LazyScriptCache::FindMethod(ScriptingClassPtr klass, const char* name)
{
    Key key{klass, core::string(name, kMemLazyScriptCache)};
    auto found = m_Methods.find(key);
    if (found != m_Methods.end())
        return found->second;
    ScriptingMethodPtr method = ScriptingClassFindMethod(klass, name, -1, kScriptingMethodInstance, nullptr, nullptr);
    m_Methods.insert(key, method);
    return method;
}

void LazyScriptCache::Clear()
{
    core::hash_map<Key, ScriptingMethodPtr, KeyHash> empty(kMemLazyScriptCache);
    m_Methods.swap(empty);
}
