#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace
{
const char* const kAssembly = "ZorvaEngine.CoreModule.dll";

CoreScriptingClasses* s_Table = nullptr;
// Written by the build and the free (the main thread); read across threads only under a SharedRead.
std::shared_mutex s_TableLock;
// The reads this thread holds (a read's step may log, which reads again), or -1 while it builds or frees the
// table: a thread never takes the lock a second time.
thread_local int t_TableHolds = 0;

// The build or the free, with the lock taken for them.
class TableWrite
{
public:
    TableWrite() : m_Lock(s_TableLock) { t_TableHolds = -1; }
    ~TableWrite() { t_TableHolds = 0; }
    TableWrite(const TableWrite&) = delete;
    TableWrite& operator=(const TableWrite&) = delete;

private:
    std::unique_lock<std::shared_mutex> m_Lock;
};

// The scripting start's build: a lookup made earlier in the same start (after the assemblies opened) has
// built the table already, and it is not built a second time.
void BuildUnlessBuilt()
{
    if (s_Table == nullptr)
        CoreScriptingClasses::Initialize();
}
} // namespace

CoreScriptingClasses& CoreScriptingClasses::Get()
{
    if (s_Table == nullptr)
    {
        Initialize();
        CommonScriptingClasses::RegisterModuleCallbacks(&BuildUnlessBuilt, &CoreScriptingClasses::Cleanup);
    }
    return *s_Table;
}

bool CoreScriptingClasses::IsBuilt()
{
    return s_Table != nullptr;
}

void CoreScriptingClasses::Initialize()
{
    // Published before any lookup, so a lookup that reads the table sees this build.
    auto* table = static_cast<CoreScriptingClasses*>(ZORVA_MALLOC(kMemScriptManager, sizeof(CoreScriptingClasses)));
    std::memset(static_cast<void*>(table), 0, sizeof(*table));
    // Held over the lookups too: another thread reads no half-built table.
    const TableWrite write;
    if (s_Table != nullptr)
        ZORVA_FREE(kMemScriptManager, s_Table);
    s_Table = table;

#define ZORVA_CORE_CLASS_LOOKUP(member, required, nameSpace, className)                                                \
    table->member = (required) ? ScriptingClassLookupRequired(kAssembly, nameSpace, className)                         \
                               : ScriptingClassLookupNested(kAssembly, nameSpace, className);
#define ZORVA_CORE_METHOD_LOOKUP(member, required, nameSpace, className, methodName)                                   \
    table->member = (required) ? ScriptingMethodLookupRequired(kAssembly, nameSpace, className, methodName)            \
                               : ScriptingMethodLookup(kAssembly, nameSpace, className, methodName);
    ZORVA_CORE_SCRIPTING_CLASSES(ZORVA_CORE_CLASS_LOOKUP, ZORVA_CORE_METHOD_LOOKUP)
#undef ZORVA_CORE_CLASS_LOOKUP
#undef ZORVA_CORE_METHOD_LOOKUP
}

void CoreScriptingClasses::Cleanup()
{
    const TableWrite write;
    ZORVA_FREE(kMemScriptManager, s_Table);
    s_Table = nullptr;
}

CoreScriptingClasses::SharedRead::SharedRead()
{
    if (t_TableHolds < 0 || (t_TableHolds == 0 && !(m_Locked = s_TableLock.try_lock_shared())))
        return;
    m_Counted = true;
    ++t_TableHolds;
    m_Table = s_Table;
}

CoreScriptingClasses::SharedRead::~SharedRead()
{
    if (m_Counted)
        --t_TableHolds;
    if (m_Locked)
        s_TableLock.unlock_shared();
}
