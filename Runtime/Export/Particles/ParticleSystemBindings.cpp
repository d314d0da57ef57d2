#include "Runtime/Export/Particles/ParticleSystemBindings.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void ParticleSystem_CUSTOM_Play(ScriptingObjectPtr self, bool withChildren)
{
    RunCheckedInternalCall<ParticleSystem, void>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                 { system.PlayWithChildren(withChildren); });
}

void ParticleSystem_CUSTOM_Stop(ScriptingObjectPtr self, bool withChildren, int32_t stopBehavior)
{
    // Only the two behaviours the system knows; anything else stops emitting and keeps what flies.
    const int32_t behavior =
        stopBehavior == ParticleSystem::kStopEmittingAndClear ? stopBehavior : int32_t(ParticleSystem::kStopEmitting);
    RunCheckedInternalCall<ParticleSystem, void>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                 { system.StopWithChildren(withChildren, behavior); });
}

void ParticleSystem_CUSTOM_Clear(ScriptingObjectPtr self, bool withChildren)
{
    RunCheckedInternalCall<ParticleSystem, void>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                 { system.ClearWithChildren(withChildren); });
}

bool ParticleSystem_CUSTOM_get_loop(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<ParticleSystem, bool>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                        { return system.GetLooping(); });
}

void ParticleSystem_CUSTOM_set_loop(ScriptingObjectPtr self, bool loop)
{
    RunCheckedInternalCall<ParticleSystem, void>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                 { system.SetLooping(loop); });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, Play)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, Stop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, Clear)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, get_loop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, set_loop)
