/*
 * Holds one process-wide pointer; the installed table must outlive its installation.
 */
#include "Runtime/Scripting/CoreScriptingCalls.h"

namespace
{
const CoreScriptingCalls* s_Calls = nullptr;
}

const CoreScriptingCalls* GetCoreScriptingCalls()
{
    return s_Calls;
}

void SetCoreScriptingCalls(const CoreScriptingCalls* calls)
{
    s_Calls = calls;
}
