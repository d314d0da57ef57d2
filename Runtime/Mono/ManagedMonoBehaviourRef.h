#pragma once
// The link between a script component (or scriptable-object host) and its script instance: the instance
// is the host's own script wrapper; this adds which script kinds the host accepts, how a broken script is
// reported, what a rebuild does around the managers, and the method lookup read by per-frame dispatch.

#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"

class MonoBehaviour;

class ManagedMonoBehaviourRef : public SerializableManagedRef
{
public:
    explicit ManagedMonoBehaviourRef(MonoBehaviour& host) : m_Host(host) {}

    bool IsInstanceMissing(Object& host) override;
    bool HasInstance(Object& host) override { return !IsInstanceMissing(host); }
    ScriptingObjectPtr GetInstance(Object& host) override;
    void DestroyInstance(Object& host) override;
    core::string GetScriptFullName() override;
    bool PrepareRelease(Object& host) override;
    void RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance) override;
    void OnScriptMissing(Object& host) override;
    core::string GetStatusMessage() override;
    bool AcceptScript(Object& host, InstanceID scriptID, ScriptingObjectPtr instance) override;
    bool CanInstantiate(Object* script, ScriptingClassPtr klass) override;
    bool IsStatusUsable(int32_t status) override;

    // Read through the cache itself: the generic half drops the cache without telling this class, so a
    // copied table pointer could outlive it.
    ScriptingMethodPtr GetMethod(int slot) const
    {
        const MonoScriptCache* cache = GetScriptCache();
        return cache != nullptr ? cache->GetMethod(slot) : nullptr;
    }

private:
    MonoBehaviour& m_Host;
};
