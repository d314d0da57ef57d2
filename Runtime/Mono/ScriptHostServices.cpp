/*
 * Creates script instances for their hosts, links the two, and answers queries about script
 * classes. An instance is allocated, set on its host, constructed, and only then given its peer
 * pointer; meanwhile a per-thread record lets FindHostConstructingInstance name the host. Class
 * status comes from the shared script cache, held just for the read. A registered callback
 * installs the script-field transfer, and its counterpart clears it.
 */
#include "Runtime/Mono/ScriptHostServices.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ManagedReference/ManagedRefScripting.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/RuntimeStatic.h"

MonoScript* FindScriptAsset(InstanceID scriptID)
{
    return dynamic_cast<MonoScript*>(Object::IDToPointer(scriptID));
}

namespace
{
// Constructors may create further hosts: each construction keeps the one it interrupted.
struct ConstructingInstance
{
    ScriptingObjectPtr instance;
    Object* host;
};
thread_local ConstructingInstance t_Constructing = {nullptr, nullptr};
} // namespace

Object* FindHostConstructingInstance(ScriptingObjectPtr instance)
{
    return instance != nullptr && t_Constructing.instance == instance ? t_Constructing.host : nullptr;
}

ScriptingObjectPtr NewScriptInstanceForHost(ScriptingClassPtr klass, Object& host)
{
    ScriptingObjectPtr instance = ScriptingObjectNew(klass);
    if (instance == nullptr)
        return nullptr;
    // The host keeps the instance alive while the constructor runs; the peer is written after it, since
    // the constructor initialises every field, the peer included.
    host.SetCachedScriptingObject(instance);
    // If the constructor for host A creates host B, the inner call saves A's record and puts it
    // back on return, so lookups of A's instance work again for the rest of its constructor.
    const ConstructingInstance interrupted = t_Constructing;
    t_Constructing = {instance, &host};
    ScriptingExceptionPtr exception = nullptr;
    const bool constructed = ScriptingObjectRunDefaultConstructor(instance, &exception);
    t_Constructing = interrupted;
    if (!constructed && exception != nullptr)
        LogScriptingException(exception, host.GetInstanceID(), nullptr, true);
    // Reached after a throwing constructor too: the exception is only logged, so the caller gets a
    // linked instance whose fields may be partly set.
    ScriptingObjectSetCachedPtr(instance, &host);
    return instance;
}

void AttachScriptWrapper(ScriptingObjectPtr instance, Object& host)
{
    ScriptingObjectSetCachedPtr(instance, &host);
    host.SetCachedScriptingObject(instance);
}

int32_t GetScriptClassStatus(ScriptingClassPtr klass)
{
    MonoScriptCache* cache = GetOrCreateScriptCache(klass, nullptr, 0);
    MonoScriptCache::Retain(cache);
    // Copied out before Release, which may drop the last hold on the cache.
    const int32_t status = cache->scriptStatus;
    MonoScriptCache::Release(cache);
    return status;
}

const char* GetScriptClassAssemblyQualifiedName(ScriptingClassPtr klass)
{
    static core::string s_Name;
    s_Name = ScriptingTypeGetAssemblyQualifiedName(ScriptingClassGetType(klass));
    return s_Name.c_str();
}

namespace
{
RuntimeInitCallbackRegistration s_Install([](void*) { InstallScriptFieldTransfer(); },
                                          [](void*) { SetScriptFieldTransfer(nullptr); }, 0);
} // namespace

void InstallScriptFieldTransfer()
{
    SetScriptFieldTransfer(&TransferScriptFieldsOfHost);
}
