#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const ManagedRefScriptingServices* s_Services = nullptr;

enum : int32_t
{
    kStatusAbstract = -4,
    kStatusNotComponentScript = -2,
};

const char* ClassName(ScriptingClassPtr klass)
{
    return s_Services != nullptr && klass != nullptr ? s_Services->getClassName(klass) : "";
}
} // namespace

AttributeType kManagedObjectHostAttribute("ManagedObjectHost");

void SetManagedRefScriptingServices(const ManagedRefScriptingServices* services)
{
    s_Services = services;
}

const ManagedRefScriptingServices* GetManagedRefScriptingServices()
{
    return s_Services;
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
    if (m_ScriptCache != nullptr)
        MonoScriptCache::Release(m_ScriptCache);
}

Object* SerializableManagedRef::FindScript() const
{
    return s_Services != nullptr && m_ScriptInstanceID != kInstanceIDNone ? s_Services->findScript(m_ScriptInstanceID)
                                                                           : nullptr;
}

core::string SerializableManagedRef::GetScriptFullName()
{
    if (Object* script = FindScript())
    {
        char buffer[512];
        s_Services->getScriptFullName(*script, buffer, sizeof(buffer));
        return core::string(buffer);
    }
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr)
        return core::string();
    core::string name(s_Services->getClassNamespace(klass));
    if (!name.empty())
        name += ".";
    name += s_Services->getClassName(klass);
    return name;
}

core::string SerializableManagedRef::GetScriptClassName()
{
    if (Object* script = FindScript())
        return core::string(script->GetName());
    return core::string(ClassName(GetScriptClass()));
}

bool SerializableManagedRef::PrepareRelease(Object&)
{
    return true;
}

void SerializableManagedRef::ReleaseInstance(Object& host)
{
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
    const int32_t status = s_Services != nullptr && klass != nullptr ? s_Services->getClassStatus(klass) : -1;
    if (status == kStatusAbstract)
    {
        ErrorStringMsg("Can not create instance of abstract class '%s'.", ClassName(klass));
        return false;
    }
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
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptStatus : -1;
}

Object* SerializableManagedRef::FindScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return nullptr;
    }
    Object* script = s_Services != nullptr ? s_Services->findScriptForClass(klass) : nullptr;
    if (script == nullptr || !CanInstantiate(script, klass))
        return nullptr;
    if (s_Services->getScriptClass(*script) != nullptr)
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
    if (scriptID == m_ScriptInstanceID)
    {
        OnScriptMissing(host);
        return;
    }
    m_ScriptInstanceID = AcceptScript(host, scriptID, instance) ? scriptID : kInstanceIDNone;
    Object* script = FindScript();
    RebuildInstance(host, script != nullptr ? s_Services->getScriptClass(*script) : nullptr, instance);
}

void SerializableManagedRef::CopyScriptFrom(Object& host, SerializableManagedRef& other)
{
    if (other.m_ScriptInstanceID != kInstanceIDNone)
        SetScriptByID(host, other.m_ScriptInstanceID);
    else
        SetScriptByClass(host, other.GetScriptClass());
}

void SerializableManagedRef::RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    SerializableManagedRef::ReleaseInstance(host);
    if (s_Services == nullptr)
        return;
    Object* script = FindScript();
    if (m_ScriptCache == nullptr)
    {
        // A missing class still gets its cache, whose status says why there is no instance.
        ScriptingClassPtr cacheClass = script != nullptr ? s_Services->getScriptClass(*script) : klass;
        const int32_t order = script != nullptr ? s_Services->getScriptExecutionOrder(*script) : 0;
        SetScriptCache(s_Services->getOrCreateScriptCache(cacheClass, host, order));
    }
    if (IsStatusUsable(GetScriptStatus()) && GetScriptClass() != nullptr)
    {
        if (instance != nullptr)
        {
            s_Services->attachWrapper(instance, host);
            return;
        }
        if (s_Services->newAndConstruct(GetScriptClass(), host) == nullptr && IsWorldPlaying())
            WarningStringObject(
                (core::string("The script '") + GetScriptFullName() + "' could not be instantiated!").c_str(),
                host.GetInstanceID());
        return;
    }
    if (!IsStatusUsable(GetScriptStatus()) && IsWorldPlaying())
        WarningStringObject(GetStatusMessage().c_str(), host.GetInstanceID());
}
