#pragma once
// Native ends of the internal calls of ZorvaEngine.ParticleSystem, its module views and
// ZorvaEngine.ParticleSystemRenderer: playing, stopping, clearing and emitting, reading the live particles
// into a script array, a particle's current size and colour, the module properties the game reads and sets,
// and the renderer's mode and meshes. Every call on a system first waits for its simulation job: reads in the
// read form, changes and emits in the write form, which also flushes the particle manager's pending work.
// A missing or destroyed system or renderer raises System.NullReferenceException.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class ColorRGBA32;
class ColorRGBAf;
class MinMaxCurve;
class MinMaxGradient;
class Vector3f;
struct ParticleSystemEmitParams;
struct ParticleSystemParticle;

// ZorvaEngine.ParticleSystem/MinMaxCurve as scripts hold it.
struct ScriptingMinMaxCurve
{
    int32_t mode;
    float curveScale;
    ScriptingObjectPtr lowCurve;
    ScriptingObjectPtr highCurve;
    float lowConstant;
    float highConstant;
};
static_assert(sizeof(ScriptingMinMaxCurve) == 32, "the script curve record is 32 bytes");

// ZorvaEngine.ParticleSystem/MinMaxGradient as scripts hold it; the colours are four floats each.
struct ScriptingMinMaxGradient
{
    int32_t mode;
    ScriptingObjectPtr lowGradient;
    ScriptingObjectPtr highGradient;
    float lowColor[4];
    float highColor[4];
};
static_assert(sizeof(ScriptingMinMaxGradient) == 56, "the script gradient record is 56 bytes");

// A module view: its one field, the script particle system it belongs to.
typedef ScriptingObjectPtr ScriptingParticleModule;

// The conversions between the module values and their script records. A curve mode's curves become new
// script AnimationCurve objects; a gradient mode takes the script Gradient objects' keys (a null or missing
// one leaves the module's gradient as it was).
void MinMaxCurveToScripting(const MinMaxCurve& curve, ScriptingMinMaxCurve& out);
void MinMaxGradientFromScripting(const ScriptingMinMaxGradient& value, MinMaxGradient& out);

typedef bool ParticleSystem_get_isPlaying_Function(ScriptingObjectPtr self);
typedef void ParticleSystem_Play_Function(ScriptingObjectPtr self, bool withChildren);
typedef void ParticleSystem_Stop_Function(ScriptingObjectPtr self, bool withChildren, int32_t stopBehavior);
typedef void ParticleSystem_Clear_Function(ScriptingObjectPtr self, bool withChildren);
typedef bool ParticleSystem_IsAlive_Function(ScriptingObjectPtr self, bool withChildren);
typedef void ParticleSystem_Emit_Internal_Function(ScriptingObjectPtr self, int32_t count);
typedef void ParticleSystem_Emit_Injected_Function(ScriptingObjectPtr self, const ParticleSystemEmitParams* params,
                                                   int32_t count);
typedef void ParticleSystem_EmitOld_Internal_Function(ScriptingObjectPtr self, const ParticleSystemParticle* particle);
typedef int32_t ParticleSystem_GetParticles_Function(ScriptingObjectPtr self, ScriptingArrayPtr particles, int32_t size,
                                                     int32_t offset);
typedef void ParticleSystem_GetParticleCurrentSize3D_Injected_Function(ScriptingObjectPtr self,
                                                                       const ParticleSystemParticle* particle,
                                                                       Vector3f* result);
typedef void ParticleSystem_GetParticleCurrentColor_Injected_Function(ScriptingObjectPtr self,
                                                                      const ParticleSystemParticle* particle,
                                                                      ColorRGBA32* result);

// The module views' calls take the view by address.
typedef bool ParticleModule_GetBool_Function(ScriptingParticleModule* module);
typedef void ParticleModule_SetBool_Function(ScriptingParticleModule* module, bool value);
typedef int32_t ParticleModule_GetInt_Function(ScriptingParticleModule* module);
typedef float ParticleModule_GetFloat_Function(ScriptingParticleModule* module);
typedef void ParticleModule_SetFloat_Function(ScriptingParticleModule* module, float value);
typedef void ParticleModule_GetCurve_Function(ScriptingParticleModule* module, ScriptingMinMaxCurve* result);
typedef void ParticleModule_SetGradient_Function(ScriptingParticleModule* module,
                                                 const ScriptingMinMaxGradient* gradient);
typedef ScriptingObjectPtr ParticleModule_GetObject_Function(ScriptingParticleModule* module);
typedef void ParticleModule_SetObject_Function(ScriptingParticleModule* module, ScriptingObjectPtr value);

typedef int32_t ParticleSystemRenderer_get_renderMode_Function(ScriptingObjectPtr self);
typedef int32_t ParticleSystemRenderer_GetMeshes_Function(ScriptingObjectPtr self, ScriptingArrayPtr meshes);

// Enters every call above under its full name.
void RegisterParticleSystemInternalCalls();
