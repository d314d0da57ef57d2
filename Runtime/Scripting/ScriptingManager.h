#pragma once
// The global manager of the scripting layer (manager slot 5): what the engine knows of the loaded script
// world. It keeps the common script classes, the two maps between engine classes and script classes and the
// table of script assemblies. The player's manager (MonoManager) derives from it, reads the table from the
// player data and opens the assemblies.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

struct MonoScriptCache;
class MonoScript;

class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }

    // Maps every engine class to the script class of its nearest ancestor that has one, and every script
    // class that stands for an engine class back to it.
    void RebuildEngineClassMaps();
    ScriptingClassPtr GetScriptClassOfEngineClass(RuntimeTypeIndex index) const;
    const RuntimeType* GetEngineTypeOfScriptClass(ScriptingClassPtr klass) const;
    ScriptingObjectPtr CreateObjectOfClass(ScriptingClassPtr klass) const;

    // The class named in "ZorvaEngine.<module>Module.dll", searched in the engine's namespaces in order.
    ScriptingClassPtr FindModuleClass(const char* className, const char* moduleName) const;

    // Empty for a slot out of range or whose image is not loaded.
    core::string GetAssemblyName(size_t index) const;
    size_t GetAssemblyCount() const { return m_AssemblyNames.size(); }

    // Empty: the runtime's script debugger stays off.
    core::string GetDebuggerOption() const { return core::string(); }
    virtual bool IsEditorScriptingManager() const { return false; }

    // Every script asset of the build, sorted by instance ID; scripts made at run time join it.
    const dynamic_array<PPtr<MonoScript>>& GetScripts() const { return m_Scripts; }
    void InsertScript(InstanceID scriptID);

    // The shared script caches by class key (Runtime/Mono/MonoScriptCache): the map holds one reference.
    MonoScriptCache* FindScriptCache(uint64_t classKey) const;
    // Enters the cache when the key is absent or maps to null.
    void RegisterScriptCache(uint64_t classKey, MonoScriptCache* cache);
    // Drops the map's entry and its reference when the map is the last holder.
    void ReleaseScriptCache(uint64_t classKey);
    void ForEachScriptCache(void (*visit)(MonoScriptCache* cache)) const;

protected:
    // Every script asset of the build, and per assembly its file name, kind bits and opened image (null
    // when it did not open), all at the same index.
    dynamic_array<PPtr<MonoScript>> m_Scripts;
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<int32_t> m_AssemblyTypes;
    dynamic_array<ScriptingImagePtr> m_AssemblyImages;

private:
    typedef std::pair<ScriptingClassPtr, const RuntimeType*> ScriptToEngine;
    struct KeyHash
    {
        size_t operator()(uint64_t key) const { return static_cast<size_t>(key ^ (key >> 32)) * 0x9E3779B1u; }
    };

    CommonScriptingClasses m_CommonClasses = {};
    dynamic_array<ScriptingClassPtr> m_EngineClassToScriptClass;
    dynamic_array<ScriptToEngine> m_ScriptClassToEngineClass;
    core::hash_map<uint64_t, MonoScriptCache*, KeyHash> m_ScriptCaches;
};

// The scripting manager in slot 5; null while none exists.
ScriptingManager* GetScriptingManager();
