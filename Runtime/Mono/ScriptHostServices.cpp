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

ScriptingObjectPtr NewScriptInstanceForHost(ScriptingClassPtr klass, Object& host)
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

void AttachScriptWrapper(ScriptingObjectPtr instance, Object& host)
{
    ScriptingObjectSetCachedPtr(instance, &host);
    host.SetCachedScriptingObject(instance);
}

int32_t GetScriptClassStatus(ScriptingClassPtr klass)
{
    MonoScriptCache* cache = GetOrCreateScriptCache(klass, nullptr, 0);
    MonoScriptCache::Retain(cache);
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
