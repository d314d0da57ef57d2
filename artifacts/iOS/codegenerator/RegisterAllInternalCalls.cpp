#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

// Classes sorted by full name without regard to case, each class's calls in their fixed order. Each script
// API adds its rows here, in place, as its native side is built; none exists yet.
void RegisterAllInternalCalls() {}
