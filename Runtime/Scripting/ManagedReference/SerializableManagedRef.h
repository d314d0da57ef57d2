#pragma once
// The link between a native host object and its script side: which script asset the host uses, the
// script class's cache, and the instance created or attached for it. The host's transfer function runs
// TransferManagedRef twice: first for the script reference "m_Script", later for the instance's fields.

#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ManagedReference/ManagedRefScripting.h"

class MonoScript;

class SerializableManagedRef
{
public:
    SerializableManagedRef() = default;
    virtual ~SerializableManagedRef();
    SerializableManagedRef(const SerializableManagedRef&) = delete;
    SerializableManagedRef& operator=(const SerializableManagedRef&) = delete;

    virtual bool IsInstanceMissing(Object& host) = 0;
    virtual bool HasInstance(Object& host) = 0;
    virtual ScriptingObjectPtr GetInstance(Object& host) = 0;
    virtual void DestroyInstance(Object& host) = 0;
    virtual core::string GetScriptFullName();
    virtual bool PrepareRelease(Object& host);
    virtual void ReleaseInstance(Object& host);
    virtual void RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance);
    virtual void OnScriptMissing(Object& host);
    virtual core::string GetStatusMessage() = 0;
    virtual bool AcceptScript(Object& host, InstanceID scriptID, ScriptingObjectPtr instance);
    virtual bool QueryFlag();
    virtual bool CanInstantiate(Object* script, ScriptingClassPtr klass);
    virtual bool IsStatusUsable(int32_t status);
    virtual void AfterRebuild();
    virtual void SetScriptCache(MonoScriptCache* cache);

    InstanceID GetScriptInstanceID() const { return m_ScriptInstanceID; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetScriptClass() const;
    core::string GetScriptClassName();
    int32_t GetExecutionOrder() const;
    int32_t GetScriptStatus() const;

    void SetScriptByID(Object& host, InstanceID scriptID, ScriptingObjectPtr instance = nullptr);
    void SetScriptByClass(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance = nullptr);
    void CopyScriptFrom(Object& host, SerializableManagedRef& other);

    // The persistent manager sets a produced host up directly: the script ID, then the base rebuild.
    void SetScriptInstanceIDInternal(InstanceID scriptID) { m_ScriptInstanceID = scriptID; }
    void RebuildInstanceBase(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
    {
        SerializableManagedRef::RebuildInstance(host, klass, instance);
    }

private:
    MonoScript* FindScript() const;
    MonoScript* FindScriptForClass(ScriptingClassPtr klass);

    InstanceID m_ScriptInstanceID = kInstanceIDNone;
    MonoScriptCache* m_ScriptCache = nullptr;
};
