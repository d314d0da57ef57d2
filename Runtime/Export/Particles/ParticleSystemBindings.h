#pragma once
// Native ends of the internal calls of ZorvaEngine.ParticleSystem: playing, stopping and clearing a system, with
// or without the systems below it, its main module's loop flag, and its shape module's switch, clip texture and
// clip threshold. A missing or destroyed system raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

typedef void ParticleSystem_Play_Function(ScriptingObjectPtr self, bool withChildren);
typedef void ParticleSystem_Stop_Function(ScriptingObjectPtr self, bool withChildren, int32_t stopBehavior);
typedef void ParticleSystem_Clear_Function(ScriptingObjectPtr self, bool withChildren);
typedef bool ParticleSystem_get_loop_Function(ScriptingObjectPtr self);
typedef void ParticleSystem_set_loop_Function(ScriptingObjectPtr self, bool loop);
typedef bool ParticleSystem_get_shapeEnabled_Function(ScriptingObjectPtr self);
typedef void ParticleSystem_set_shapeEnabled_Function(ScriptingObjectPtr self, bool enabled);
typedef ScriptingObjectPtr ParticleSystem_get_shapeTexture_Function(ScriptingObjectPtr self);
typedef void ParticleSystem_set_shapeTexture_Function(ScriptingObjectPtr self, ScriptingObjectPtr texture);
typedef float ParticleSystem_get_shapeTextureClipThreshold_Function(ScriptingObjectPtr self);
typedef void ParticleSystem_set_shapeTextureClipThreshold_Function(ScriptingObjectPtr self, float threshold);

void Register_ZorvaEngine_ParticleSystem_Play();
void Register_ZorvaEngine_ParticleSystem_Stop();
void Register_ZorvaEngine_ParticleSystem_Clear();
void Register_ZorvaEngine_ParticleSystem_get_loop();
void Register_ZorvaEngine_ParticleSystem_set_loop();
void Register_ZorvaEngine_ParticleSystem_get_shapeEnabled();
void Register_ZorvaEngine_ParticleSystem_set_shapeEnabled();
void Register_ZorvaEngine_ParticleSystem_get_shapeTexture();
void Register_ZorvaEngine_ParticleSystem_set_shapeTexture();
void Register_ZorvaEngine_ParticleSystem_get_shapeTextureClipThreshold();
void Register_ZorvaEngine_ParticleSystem_set_shapeTextureClipThreshold();
