#include "Runtime/Mono/ManagedMonoBehaviourRef.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

namespace
{
const char* const kManagedRefFile = "Runtime/Mono/ManagedMonoBehaviourRef";

MonoScript* ScriptOf(InstanceID id)
{
    return id != kInstanceIDNone ? dynamic_cast<MonoScript*>(Object::IDToPointer(id)) : nullptr;
}

const char* StatusText(int32_t status)
{
    switch (status)
    {
    case kScriptClassMissing:
        return "The referenced script (%s) on this Behaviour is missing!";
    case kScriptClassGeneric:
        return "The class named '%s' is generic. Generic MonoBehaviours are not supported!";
    case kScriptClassInterface:
        return "The class named '%s' is an interface. The script can't be an interface!";
    case kScriptClassAbstract:
        return "The class named '%s' is abstract. The script class can't be abstract!";
    case kScriptClassNotFound:
        return "The class named '%s' does not exist!";
    case kScriptClassWrongBase:
        return "The class named '%s' is not derived from MonoBehaviour or ScriptableObject!";
    case kScriptClassNotInitialized:
        return "The class named '%s' is not yet initialized!";
    default:
        return nullptr;
    }
}
} // namespace

bool ManagedMonoBehaviourRef::IsInstanceMissing(Object& host)
{
    const ScriptingGCHandle& handle = host.GetScriptingHandle();
    return handle.IsEmpty() || handle.Resolve() == nullptr;
}

ScriptingObjectPtr ManagedMonoBehaviourRef::GetInstance(Object& host)
{
    return host.GetScriptingHandle().Resolve();
}

void ManagedMonoBehaviourRef::DestroyInstance(Object& host)
{
    host.SetCachedScriptingObject(nullptr);
}

core::string ManagedMonoBehaviourRef::GetScriptFullName()
{
    if (MonoScript* script = ScriptOf(GetScriptInstanceID()))
        return script->GetFullClassName();
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr)
        return core::string();
    core::string name(ScriptingClassGetNamespace(klass));
    if (!name.empty())
        name += ".";
    return name + ScriptingClassGetName(klass);
}

bool ManagedMonoBehaviourRef::PrepareRelease(Object& host)
{
    if (IsInstanceMissing(host))
        return true;
    MonoScriptCache* cache = GetScriptCache();
    if (cache != nullptr && !cache->isStateMachineBehaviour && MonoScriptCache::IsScriptableObjectKind(cache->scriptStatus))
    {
        m_Host.CallMethod(kSlotOnDisable);
        if (m_Host.IsInstanceAlive())
            m_Host.CallMethod(kSlotOnDisableInternal);
    }
    return m_Host.IsInstanceAlive();
}

void ManagedMonoBehaviourRef::RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // The old instance gets OnDisable and the new one OnEnable; Awake is not repeated.
    const bool added = m_Host.IsAddedToManager();
    if (added)
        m_Host.RemoveFromManagerForRebuild();
    SerializableManagedRef::RebuildInstance(host, klass, instance);
    if (added)
        m_Host.AddToManagerAfterRebuild();
}

void ManagedMonoBehaviourRef::OnScriptMissing(Object& host)
{
    if (!IsWorldPlaying() || GetScriptClass() != nullptr)
        return;
    GameObject* gameObject = m_Host.GetGameObjectPtr();
    char text[512];
    std::snprintf(text, sizeof(text), "The referenced script on this Behaviour (Game Object '%s') is missing!",
                  gameObject != nullptr ? gameObject->GetName() : "<null>");
    DebugStringToFile(text, kManagedRefFile, 0, kLogModeScriptingWarning, host.GetInstanceID());
}

core::string ManagedMonoBehaviourRef::GetStatusMessage()
{
    const char* format = StatusText(GetScriptStatus());
    if (format == nullptr)
        return core::string();
    core::string name = GetScriptFullName();
    if (name.empty())
        name = "Unknown";
    char text[1024];
    std::snprintf(text, sizeof(text), format, name.c_str());
    return core::string(text);
}

bool ManagedMonoBehaviourRef::AcceptScript(Object&, InstanceID scriptID, ScriptingObjectPtr)
{
    MonoScript* script = ScriptOf(scriptID);
    if (script == nullptr)
        return true;
    const int32_t incoming = script->GetScriptStatus();
    if (m_Host.GetGameObjectPtr() == nullptr)
    {
        if (GetScriptInstanceID() == kInstanceIDNone)
            return true;
        if (MonoScriptCache::IsScriptableObjectKind(GetScriptStatus()))
            return incoming != kScriptClassMonoBehaviour;
    }
    return !MonoScriptCache::IsScriptableObjectKind(incoming);
}

bool ManagedMonoBehaviourRef::CanInstantiate(Object* script, ScriptingClassPtr klass)
{
    MonoScript* monoScript = dynamic_cast<MonoScript*>(script);
    const int32_t status = monoScript != nullptr && monoScript->GetScriptCache() != nullptr
                               ? monoScript->GetScriptStatus()
                               : kScriptClassNotInitialized;
    const char* name = klass != nullptr ? ScriptingClassGetName(klass) : "";
    if (status == kScriptClassAbstract)
    {
        DebugStringToFilePrintf(kManagedRefFile, 0, kLogModeError, "Can not create instance of abstract class '%s'.",
                                name);
        return false;
    }
    if (monoScript != nullptr && monoScript->GetScriptCache() != nullptr && MonoScriptCache::IsValidKind(status))
        return true;
    DebugStringToFilePrintf(kManagedRefFile, 0, kLogModeError,
                            "Instance of %s couldn't be created. The the script class needs to derive from "
                            "ScriptableObject.",
                            name);
    return false;
}

bool ManagedMonoBehaviourRef::IsStatusUsable(int32_t status)
{
    return MonoScriptCache::IsValidKind(status);
}
