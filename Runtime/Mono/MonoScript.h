#pragma once
// The asset that names a script class by assembly, namespace and class name and carries its execution
// order; it resolves to the class's shared method cache when loaded, re-read or made at run time.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"

#include <cstdint>

class MonoScript : public TextAsset
{
    ZORVA_DECLARE_OBJECT(MonoScript, TextAsset)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);
    ~MonoScript() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PostRead() override;
    void PrepareDestroy() override;

    ScriptingClassPtr GetScriptClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }
    int32_t GetScriptStatus() const
    {
        return m_ScriptCache != nullptr ? m_ScriptCache->scriptStatus : kScriptClassNotInitialized;
    }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    core::string GetFullClassName() const;
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }

    // Looks the class up in the loaded assemblies (only once any are listed) and takes its cache.
    void Rebuild();
    void SetScriptClass(ScriptingClassPtr klass);
    void Init(const core::string& text, const core::string& className, const core::string& nameSpace,
              const core::string& assemblyName);
    void InitFromClass(ScriptingClassPtr klass);

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
};

// The script assets of the build (the scripting manager's list, in stored order), loaded when needed.
// A name with a full stop is namespace and class name, split at the last full stop; without one only the
// class name is compared.
MonoScript* FindScriptByClass(ScriptingClassPtr klass);
MonoScript* FindScriptByClassName(const char* name);
// Lists a script made at run time, once, keeping the list sorted.
void RegisterRuntimeScript(MonoScript& script);
// A run-time script asset for a class that has none, listed and resolved.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
