#include "Runtime/Export/Particles/ParticleSystemBindings.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void ParticleSystem_CUSTOM_Play(ScriptingObjectPtr self, bool withChildren)
{
    RunCheckedInternalCall<ParticleSystem, void>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                 { system.PlayWithChildren(withChildren); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, Play)
