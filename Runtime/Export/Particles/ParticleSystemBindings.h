#pragma once
// Native ends of the internal calls of ZorvaEngine.ParticleSystem: playing, stopping and clearing a system, with
// or without the systems below it, and its main module's loop flag. A missing or destroyed system raises
// System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef void ParticleSystem_Play_Function(ScriptingObjectPtr self, bool withChildren);
typedef void ParticleSystem_Stop_Function(ScriptingObjectPtr self, bool withChildren, int32_t stopBehavior);
typedef void ParticleSystem_Clear_Function(ScriptingObjectPtr self, bool withChildren);
typedef bool ParticleSystem_get_loop_Function(ScriptingObjectPtr self);
typedef void ParticleSystem_set_loop_Function(ScriptingObjectPtr self, bool loop);

void Register_ZorvaEngine_ParticleSystem_Play();
void Register_ZorvaEngine_ParticleSystem_Stop();
void Register_ZorvaEngine_ParticleSystem_Clear();
void Register_ZorvaEngine_ParticleSystem_get_loop();
void Register_ZorvaEngine_ParticleSystem_set_loop();
