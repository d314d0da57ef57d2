#pragma once
// State of the core module's class proxies. Each proxy keeps its class resolved, and an empty array of that
// class alive, from scripting start to shutdown; no engine code reads them but tests and the wrappers' field
// record of ZorvaEngine.Object.

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

struct ScriptingClassProxyState
{
    const char* name;
    const char* assembly;
    const char* nameSpace;
    const char* className;
    ScriptingClassPtr klass;
    ScriptingGCHandle emptyArray;
};

// The field record of ZorvaEngine.Object's "m_CachedPtr": offset -1 while not resolved.
struct ScriptingFieldRecord
{
    int32_t offset;
    const char* name;
    ScriptingFieldPtr field;
};

int GetCoreScriptingClassProxyCount();
const ScriptingClassProxyState& GetCoreScriptingClassProxy(int index);
const ScriptingFieldRecord& GetZorvaObjectCachedPtrField();
