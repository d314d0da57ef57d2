#include "Runtime/Mono/ScriptHostServices.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/TransferScriptingObject.h"
#include "Runtime/Scripting/ManagedReference/ManagedRefScripting.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <cstdio>

namespace
{
MonoScript* AsScript(Object& object)
{
    return dynamic_cast<MonoScript*>(&object);
}

ScriptingObjectPtr NewInstanceFor(ScriptingClassPtr klass, Object& host)
{
    ScriptingObjectPtr instance = ScriptingObjectNew(klass);
    if (instance == nullptr)
        return nullptr;
    // The host keeps the instance alive while the constructor runs; the peer is written after it, since
    // the constructor initialises every field, the peer included.
    host.SetCachedScriptingObject(instance);
    ScriptingExceptionPtr exception = nullptr;
    if (!ScriptingObjectRunDefaultConstructor(instance, &exception) && exception != nullptr)
        LogScriptingException(exception, host.GetInstanceID(), nullptr, true);
    ScriptingObjectSetCachedPtr(instance, &host);
    return instance;
}

// The text lives until the next call on the main thread, where every caller reads it.
const char* AssemblyQualifiedName(ScriptingClassPtr klass)
{
    static core::string s_Name;
    s_Name = ScriptingTypeGetAssemblyQualifiedName(ScriptingClassGetType(klass));
    return s_Name.c_str();
}

const ManagedRefScriptingServices kServices = {
    [](InstanceID id) -> Object* { return dynamic_cast<MonoScript*>(Object::IDToPointer(id)); },
    [](Object& script) { return AsScript(script) != nullptr ? AsScript(script)->GetScriptClass() : nullptr; },
    [](Object& script) { return AsScript(script) != nullptr ? AsScript(script)->GetExecutionOrder() : 0; },
    [](Object& script, char* buffer, size_t size)
    { std::snprintf(buffer, size, "%s", AsScript(script) != nullptr ? AsScript(script)->GetFullClassName().c_str() : ""); },
    [](ScriptingClassPtr klass) -> Object* { return FindScriptByClass(klass); },
    [](ScriptingClassPtr klass, Object& host, int32_t order) { return GetOrCreateScriptCache(klass, &host, order); },
    [](ScriptingClassPtr klass) { return ScriptingClassGetName(klass); },
    [](ScriptingClassPtr klass) { return ScriptingClassGetNamespace(klass); },
    &AssemblyQualifiedName,
    &NewInstanceFor,
    [](ScriptingObjectPtr instance, Object& host)
    {
        ScriptingObjectSetCachedPtr(instance, &host);
        host.SetCachedScriptingObject(instance);
    },
    [](ScriptingClassPtr klass)
    {
        MonoScriptCache* cache = GetOrCreateScriptCache(klass, nullptr, 0);
        MonoScriptCache::Retain(cache);
        const int32_t status = cache->scriptStatus;
        MonoScriptCache::Release(cache);
        return status;
    },
    &TransferScriptFieldsOfHost,
};

RuntimeInitCallbackRegistration s_Install([](void*) { InstallScriptHostServices(); },
                                          [](void*) { SetManagedRefScriptingServices(nullptr); }, 0);
} // namespace

void InstallScriptHostServices()
{
    SetManagedRefScriptingServices(&kServices);
}
