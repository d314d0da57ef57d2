#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

#include <cstring>

namespace
{
const char* const kAssembly = "ZorvaEngine.CoreModule.dll";

CoreScriptingClasses* s_Table = nullptr;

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
    ZORVA_FREE(kMemScriptManager, s_Table);
    s_Table = nullptr;
}
