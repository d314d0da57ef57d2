#pragma once
// The script classes that label the default player loop, read from the core table
// ("ZorvaEngine.Experimental.PlayerLoop"): a phase's type ("EarlyUpdate") and each system's, the system's
// type nested in its phase's ("EarlyUpdate/UpdatePreloading"). An entry is null where the class is missing.

#include "Runtime/Scripting/ScriptingTypes.h"

struct PlayerLoopCallbacks;

// Writes the type of every default-loop system into the callbacks' type entries, in loop order.
void FillPlayerLoopTypes(PlayerLoopCallbacks& callbacks);
// The type of a phase (PlayerLoopPhase).
ScriptingClassPtr GetPlayerLoopPhaseType(int phase);
