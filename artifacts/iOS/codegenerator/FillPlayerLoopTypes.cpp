/*
 * Copies script class pointers from the core table into the player loop's callbacks, and maps a
 * phase number to its class.
 */
#include "artifacts/iOS/codegenerator/FillPlayerLoopTypes.h"

#include "Runtime/Misc/PlayerLoop.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

void FillPlayerLoopTypes(PlayerLoopCallbacks& callbacks)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
// Token pasting keeps index and source in step: EarlyUpdate with UpdatePreloading fills
// systemTypes[kPlayerLoop_EarlyUpdate_UpdatePreloading] from
// core.playerLoop_EarlyUpdate_UpdatePreloading.
#define ZORVA_FILL_SYSTEM_TYPE(phase, system, owner)                                                                   \
    callbacks.systemTypes[kPlayerLoop_##phase##_##system] = core.playerLoop_##phase##_##system;
    ZORVA_PLAYER_LOOP_SYSTEMS(ZORVA_FILL_SYSTEM_TYPE)
#undef ZORVA_FILL_SYSTEM_TYPE
}

ScriptingClassPtr GetPlayerLoopPhaseType(int phase)
{
    const CoreScriptingClasses& core = CoreScriptingClasses::Get();
    switch (phase)
    {
#define ZORVA_PHASE_TYPE(phase)                                                                                        \
    case kPlayerLoopPhase##phase:                                                                                      \
        return core.playerLoop_##phase;
        ZORVA_PLAYER_LOOP_PHASES(ZORVA_PHASE_TYPE)
#undef ZORVA_PHASE_TYPE
    default:
        // A number outside the phase list gives null, the same result as a listed phase whose
        // class is missing.
        return nullptr;
    }
}
