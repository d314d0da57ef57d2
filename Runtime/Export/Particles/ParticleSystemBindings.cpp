#include "Runtime/Export/Particles/ParticleSystemBindings.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void ParticleSystem_CUSTOM_Play(ScriptingObjectPtr self, bool withChildren)
{
    RunCheckedInternalCall<ParticleSystem, void>(
        self, [&](ParticleSystem& system, ScriptingExceptionPtr&) { system.PlayWithChildren(withChildren); });
}

bool ParticleSystem_CUSTOM_IsAlive(ScriptingObjectPtr self, bool withChildren)
{
    return RunCheckedInternalCall<ParticleSystem, bool>(
        self, [&](ParticleSystem& system, ScriptingExceptionPtr&) { return system.IsAliveWithChildren(withChildren); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, Play)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, IsAlive)
