#include "Runtime/Export/Particles/ParticleSystemBindings.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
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

bool ParticleSystem_CUSTOM_get_shapeEnabled(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<ParticleSystem, bool>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                        { return system.GetModules().shape.enabled; });
}

void ParticleSystem_CUSTOM_set_shapeEnabled(ScriptingObjectPtr self, bool enabled)
{
    RunCheckedInternalCall<ParticleSystem, void>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                 { system.GetModules().shape.enabled = enabled; });
}

ScriptingObjectPtr ParticleSystem_CUSTOM_get_shapeTexture(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<ParticleSystem, ScriptingObjectPtr>(
        self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
        { return ScriptingWrapperFor(static_cast<Texture2D*>(system.GetModules().shape.texture)); });
}

void ParticleSystem_CUSTOM_set_shapeTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    // Anything but a live texture clears it.
    Texture2D* value = object_cast<Texture2D>(static_cast<Object*>(ScriptingObjectGetCachedPtr(texture)));
    RunCheckedInternalCall<ParticleSystem, void>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                 { system.GetModules().shape.texture = PPtr<Texture2D>(value); });
}

float ParticleSystem_CUSTOM_get_shapeTextureClipThreshold(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<ParticleSystem, float>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                         { return system.GetModules().shape.textureClipThreshold; });
}

void ParticleSystem_CUSTOM_set_shapeTextureClipThreshold(ScriptingObjectPtr self, float threshold)
{
    // As the stored value: 0 to 1, and not a number clips nothing.
    const float value = threshold >= 0.0f ? std::min(threshold, 1.0f) : 0.0f;
    RunCheckedInternalCall<ParticleSystem, void>(self, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                                                 { system.GetModules().shape.textureClipThreshold = value; });
}

DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, Play)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, Stop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, Clear)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, get_loop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, set_loop)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, get_shapeEnabled)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, set_shapeEnabled)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, get_shapeTexture)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, set_shapeTexture)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, get_shapeTextureClipThreshold)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(ParticleSystem, set_shapeTextureClipThreshold)
