/*
 * Ties a native host object to its script asset, the shared cache of its script class and the
 * script instance. SetScriptByID, SetScriptByClass and CopyScriptFrom choose the script, and all
 * lead to RebuildInstance, which releases the old instance and cache, gets a new cache and then
 * attaches a given instance or creates one. How an instance is found and destroyed is left to
 * derived classes. The free functions reach this link from any Object through the accessor stored
 * as its class's attribute value.
 */
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
ScriptFieldTransfer s_ScriptFieldTransfer = nullptr;

enum : int32_t
{
    kStatusAbstract = -4,
    kStatusNotComponentScript = -2,
};

const char* ClassName(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "";
}
} // namespace

AttributeType kManagedObjectHostAttribute("ManagedObjectHost");

void SetScriptFieldTransfer(ScriptFieldTransfer transfer)
{
    s_ScriptFieldTransfer = transfer;
}

ScriptFieldTransfer GetScriptFieldTransfer()
{
    return s_ScriptFieldTransfer;
}

bool HasManagedReferenceHost(const RuntimeType* type)
{
    return type != nullptr && type->FindAttribute(kManagedObjectHostAttribute) != nullptr;
}

bool HasManagedReferenceHost(const Object& object)
{
    return HasManagedReferenceHost(object.GetType());
}

IManagedObjectHost* GetManagedObjectHost(Object& object)
{
    // The attribute value is itself the accessor function's address, hence the casts. An absent
    // attribute and a null value both give null.
    const void* value = object.GetType()->FindAttribute(kManagedObjectHostAttribute);
    return value != nullptr ? reinterpret_cast<ManagedObjectHostAccessor>(const_cast<void*>(value))(object) : nullptr;
}

SerializableManagedRef* GetManagedReference(Object& object)
{
    IManagedObjectHost* host = GetManagedObjectHost(object);
    return host != nullptr ? host->GetManagedReference() : nullptr;
}

SerializableManagedRef::~SerializableManagedRef()
{
    // Only the cache reference is dropped here. Destroying the instance needs the host and a
    // derived override, so ReleaseInstance has to run earlier.
    if (m_ScriptCache != nullptr)
        MonoScriptCache::Release(m_ScriptCache);
}

MonoScript* SerializableManagedRef::FindScript() const
{
    return m_ScriptInstanceID != kInstanceIDNone ? FindScriptAsset(m_ScriptInstanceID) : nullptr;
}

core::string SerializableManagedRef::GetScriptFullName()
{
    // The script asset's name wins over the cached class. Without an asset, namespace Game and
    // class Door give "Game.Door", and an empty namespace gives just "Door".
    if (MonoScript* script = FindScript())
        return script->GetFullClassName();
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr)
        return core::string();
    core::string name(ScriptingClassGetNamespace(klass));
    if (!name.empty())
        name += ".";
    name += ScriptingClassGetName(klass);
    return name;
}

core::string SerializableManagedRef::GetScriptClassName()
{
    if (MonoScript* script = FindScript())
        return core::string(script->GetName());
    return core::string(ClassName(GetScriptClass()));
}

bool SerializableManagedRef::PrepareRelease(Object&)
{
    return true;
}

void SerializableManagedRef::ReleaseInstance(Object& host)
{
    // The instance goes first, so DestroyInstance can still use the class and cache.
    if (HasInstance(host))
        DestroyInstance(host);
    if (m_ScriptCache != nullptr)
    {
        MonoScriptCache::Release(m_ScriptCache);
        m_ScriptCache = nullptr;
    }
}

void SerializableManagedRef::OnScriptMissing(Object&) {}

bool SerializableManagedRef::AcceptScript(Object&, InstanceID, ScriptingObjectPtr)
{
    return true;
}

bool SerializableManagedRef::QueryFlag()
{
    return false;
}

bool SerializableManagedRef::CanInstantiate(Object*, ScriptingClassPtr klass)
{
    const int32_t status = klass != nullptr ? GetScriptClassStatus(klass) : -1;
    if (status == kStatusAbstract)
    {
        ErrorStringMsg("Can not create instance of abstract class '%s'.", ClassName(klass));
        return false;
    }
    // This repeats the base test of IsStatusUsable without calling it, so an override of that
    // method does not change the answer here. A null class arrives as -1 and is refused.
    if (status == kStatusNotComponentScript || status >= 0)
        return true;
    ErrorStringMsg("Incompatible class %s : can't be instantiated.", ClassName(klass));
    return false;
}

bool SerializableManagedRef::IsStatusUsable(int32_t status)
{
    return status == kStatusNotComponentScript || status >= 0;
}

void SerializableManagedRef::AfterRebuild() {}

void SerializableManagedRef::SetScriptCache(MonoScriptCache* cache)
{
    // The previous cache is not released here; RebuildInstance calls this only after
    // ReleaseInstance has cleared the pointer.
    m_ScriptCache = cache;
    if (cache != nullptr)
        MonoScriptCache::Retain(cache);
}

ScriptingClassPtr SerializableManagedRef::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr;
}

int32_t SerializableManagedRef::GetExecutionOrder() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->executionOrder : 0;
}

int32_t SerializableManagedRef::GetScriptStatus() const
{
    // Without a cache the status is -1, which the base IsStatusUsable rejects.
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptStatus : -1;
}

MonoScript* SerializableManagedRef::FindScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    // A class without a script asset gives null with no message, and SetScriptByClass then
    // rebuilds from the class alone.
    MonoScript* script = FindScriptByClass(klass);
    if (script == nullptr || !CanInstantiate(script, klass))
        return nullptr;
    if (script->GetScriptClass() != nullptr)
        return script;
    ErrorStringMsg("Instance of %s couldn't be created. All script needs to successfully compile first!",
                   ClassName(klass));
    return nullptr;
}

void SerializableManagedRef::SetScriptByClass(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        OnScriptMissing(host);
        return;
    }
    if (Object* script = FindScriptForClass(klass))
        SetScriptByID(host, script->GetInstanceID(), instance);
    else
        RebuildInstance(host, klass, instance);
}

void SerializableManagedRef::SetScriptByID(Object& host, InstanceID scriptID, ScriptingObjectPtr instance)
{
    // Setting the current ID again triggers no rebuild; only the hook runs.
    if (scriptID == m_ScriptInstanceID)
    {
        OnScriptMissing(host);
        return;
    }
    // The ID must be stored before the rebuild, because FindScript reads it both here and in
    // RebuildInstance. A refused script stores kInstanceIDNone, so the old instance is still
    // released.
    m_ScriptInstanceID = AcceptScript(host, scriptID, instance) ? scriptID : kInstanceIDNone;
    MonoScript* script = FindScript();
    RebuildInstance(host, script != nullptr ? script->GetScriptClass() : nullptr, instance);
}

void SerializableManagedRef::CopyScriptFrom(Object& host, SerializableManagedRef& other)
{
    // Only the choice of script is copied. No instance is passed on, so the host gets its own.
    if (other.m_ScriptInstanceID != kInstanceIDNone)
        SetScriptByID(host, other.m_ScriptInstanceID);
    else
        SetScriptByClass(host, other.GetScriptClass());
}

void SerializableManagedRef::RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    // The qualified call bypasses any override of ReleaseInstance, though HasInstance and
    // DestroyInstance still dispatch to the derived class.
    SerializableManagedRef::ReleaseInstance(host);
    MonoScript* script = FindScript();
    if (m_ScriptCache == nullptr)
    {
        // A missing class still gets its cache, whose status says why there is no instance.
        ScriptingClassPtr cacheClass = script != nullptr ? script->GetScriptClass() : klass;
        const int32_t order = script != nullptr ? script->GetExecutionOrder() : 0;
        SetScriptCache(GetOrCreateScriptCache(cacheClass, &host, order));
    }
    // Both tests are needed, since an override of IsStatusUsable could accept a status while the
    // class is null. In that case nothing is created and no warning follows.
    if (IsStatusUsable(GetScriptStatus()) && GetScriptClass() != nullptr)
    {
        if (instance != nullptr)
        {
            AttachScriptWrapper(instance, host);
            return;
        }
        if (NewScriptInstanceForHost(GetScriptClass(), host) == nullptr && IsWorldPlaying())
            WarningStringObject(
                (core::string("The script '") + GetScriptFullName() + "' could not be instantiated!").c_str(),
                host.GetInstanceID());
        return;
    }
    if (!IsStatusUsable(GetScriptStatus()) && IsWorldPlaying())
        WarningStringObject(GetStatusMessage().c_str(), host.GetInstanceID());
}
