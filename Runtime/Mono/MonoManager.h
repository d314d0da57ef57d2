#pragma once
// The script assembly manager of the player (global manager slot 5) and the two stages of scripting start:
// StartScripting brings the runtime up before any player data is read; the manager's after-load step, when
// the global managers load, opens the assemblies the build listed and builds the tables the bridge looks
// classes up in. CleanupScripting stops the runtime at shutdown.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringHash.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Scripting/ManagedTempMemScope.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class MonoManager : public ScriptingManager
{
    ZORVA_DECLARE_OBJECT(MonoManager, ScriptingManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // An assembly whose kind has one of these bits is searched for classes missing from the first one.
    static constexpr int32_t kFallbackAssemblyMask = 6;

    MonoManager(MemLabelId label, ObjectCreationMode mode);
    ~MonoManager() override;

    // Registers every internal call, then creates the root domain "TARVIK Root Domain" with the given
    // directories and command line; false when the runtime refused.
    static bool StartScripting(const char* configDirectory, const char* dataDirectory, int argc,
                               const char* const* argv);

    // Opens the assemblies and builds the common classes, the class maps and the log's script traces.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // "mscorlib.dll" is the core library; any other name must be one of the opened assemblies (listed name
    // or bare name). A class missing from the first assembly is searched in the flagged ones.
    ScriptingClassPtr GetScriptingClass(const char* assemblyName, const char* nameSpace, const char* className) const;
    // -1 when absent.
    int GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    // Null for an index out of range.
    ScriptingImagePtr GetAssemblyImage(int index) const;
    // Index of an opened assembly by listed or bare name; -1 when absent.
    int GetAssemblyIndex(const char* name) const;

    // The build's assembly list: file names and kind bits, index for index.
    void SetAssemblyList(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& types);
    const dynamic_array<core::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    const dynamic_array<int32_t>& GetAssemblyTypes() const { return m_AssemblyTypes; }
    // Opens every listed assembly in the root domain; a name that does not open keeps a null image and no key.
    void OpenAssemblies();

private:
    void ForgetAssemblies();

    core::hash_map<core::string, int32_t> m_AssemblyNameToIndex;
    bool m_CommonClassesBuilt = false;
};

MonoManager* GetMonoManager();
// Removes the log's script traces, shuts the runtime down and releases the scripting profiler.
void CleanupScripting();
// Spends up to the budget on incremental collection steps; true when the budget ran out before the
// collection finished, false when it finished or the collector is not incremental.
bool CollectIncrementalForBudget(int64_t nanoseconds);

// A thread that runs script code opens one of these: a scope of script temporary memory, and the thread's
// attachment to the domain when it is not the main thread and not attached yet (it stays attached).
struct ScopedThreadAttach
{
    static void Begin(ScopedThreadAttach& scope, ScriptingDomainPtr domain);
    static void End(ScopedThreadAttach& scope);

    ManagedTempMemScope memory;
};
