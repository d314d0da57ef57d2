#pragma once
// The custom attributes of a script field, for the few readers of field attributes beyond the presence test
// of ScriptingApi_Tarvik.h (which nearly every engine unit includes).

#include "Runtime/Scripting/ScriptingTypes.h"

ScriptingCustomAttrsPtr ScriptingCustomAttrsFromField(ScriptingFieldPtr field);
