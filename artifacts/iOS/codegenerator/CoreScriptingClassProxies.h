#pragma once
// State of the class proxies of the core and feature modules. Each proxy keeps its class resolved, and an empty
// array of that class alive, from its first read after scripting start to shutdown; no engine code reads them
// but tests and the wrappers' field record of ZorvaEngine.Object. Any thread may read one.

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

// Every proxy of the program, core and feature modules, in registration order (six groups, the core
// module's inside the fifth). A feature module whose assembly is absent leaves its proxies empty, silently.
int GetScriptingClassProxyCount();
const ScriptingClassProxyState& GetScriptingClassProxy(int index);
// The text (0), image (1) and tooltip (2) fields of ZorvaEngine.GUIContent: offset -1 while unresolved.
const ScriptingFieldRecord& GetGUIContentFieldRecord(int index);
