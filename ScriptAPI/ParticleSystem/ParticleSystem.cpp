/*
 * Forwards the script-side particle API to the engine and registers its types and methods. A call
 * turns the object, or the address of a module view, into the engine's handle type and goes
 * through an internal call bound to a signature string. Structures such as Particle, EmitParams
 * and MinMaxGradient cross by address and must therefore share the engine's memory layout, while
 * MinMaxCurve is copied field by field. The arithmetic done on this side is curve evaluation and
 * the change between degrees and radians. Module views hold just a reference to their system, so
 * their getters and setters act on the engine's state directly.
 */
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"

#include "Runtime/Export/Particles/ParticleSystemBindings.h"
#include "ScriptAPI/Core/AnimationCurve.h"
#include "ScriptAPI/Core/Gradient.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/ParticleSystem/ParticleSystemRenderer.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;

// 180 divided by pi, and its inverse below. Both are rounded to float, so an angle set and read
// back may differ in its last digits.
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kDegreesToRadians = 0.017453292f;

// Each handle pairs a C++ function type with a signature string. The compiler checks the type but
// cannot check the string, so the two must be changed together. An ampersand in the string marks a
// parameter passed by address, which is a pointer on the C++ side.
InternalCall<ParticleSystem_get_isPlaying_Function> s_IsPlaying("ZorvaEngine.ParticleSystem::get_isPlaying()");
InternalCall<ParticleSystem_Play_Function> s_Play("ZorvaEngine.ParticleSystem::Play(System.Boolean)");
InternalCall<ParticleSystem_Stop_Function>
    s_Stop("ZorvaEngine.ParticleSystem::Stop(System.Boolean,ZorvaEngine.ParticleSystemStopBehavior)");
InternalCall<ParticleSystem_Clear_Function> s_Clear("ZorvaEngine.ParticleSystem::Clear(System.Boolean)");
InternalCall<ParticleSystem_IsAlive_Function> s_IsAlive("ZorvaEngine.ParticleSystem::IsAlive(System.Boolean)");
InternalCall<ParticleSystem_GetParticles_Function> s_GetParticles(
    "ZorvaEngine.ParticleSystem::GetParticles(ZorvaEngine.ParticleSystem/Particle[],System.Int32,System.Int32)");
InternalCall<ParticleSystem_Emit_Internal_Function> s_EmitCount("ZorvaEngine.ParticleSystem::Emit_Internal(System.Int32)");
InternalCall<ParticleSystem_Emit_Injected_Function>
    s_EmitParams("ZorvaEngine.ParticleSystem::Emit_Injected(ZorvaEngine.ParticleSystem/EmitParams&,System.Int32)");
InternalCall<ParticleSystem_EmitOld_Internal_Function>
    s_EmitParticle("ZorvaEngine.ParticleSystem::EmitOld_Internal(ZorvaEngine.ParticleSystem/Particle&)");
InternalCall<ParticleSystem_GetParticleCurrentSize3D_Injected_Function>
    s_CurrentSize("ZorvaEngine.ParticleSystem::GetParticleCurrentSize3D_Injected(ZorvaEngine.ParticleSystem/"
                  "Particle&,ZorvaEngine.Vector3&)");
InternalCall<ParticleSystem_GetParticleCurrentColor_Injected_Function>
    s_CurrentColor("ZorvaEngine.ParticleSystem::GetParticleCurrentColor_Injected(ZorvaEngine.ParticleSystem/"
                   "Particle&,ZorvaEngine.Color32&)");

// Builds the signature for a method of a nested module type, whose first parameter is the module
// itself by reference. Parameters holds whatever follows it and must bring its own leading comma;
// a plain getter passes an empty literal. The arguments have to be string literals, because they
// are joined by literal concatenation.
#define ZORVA_MODULE_CALL(Type, Handle, Module, Member, Parameters)                                                    \
    InternalCall<Type> Handle("ZorvaEngine.ParticleSystem/" Module "::" Member "(ZorvaEngine.ParticleSystem/" Module   \
                              "&" Parameters ")")
// The function types describe only the shape of a call and are shared between modules, so a handle
// given another module's name would still compile.
ZORVA_MODULE_CALL(ParticleModule_GetBool_Function, s_GetLoop, "MainModule", "get_loop_Injected", "");
// Expands to
// ZorvaEngine.ParticleSystem/MainModule::set_loop_Injected(ZorvaEngine.ParticleSystem/MainModule&,System.Boolean).
ZORVA_MODULE_CALL(ParticleModule_SetBool_Function, s_SetLoop, "MainModule", "set_loop_Injected", ",System.Boolean");
ZORVA_MODULE_CALL(ParticleModule_SetGradient_Function, s_SetStartColor, "MainModule", "set_startColor_Injected",
                  ",ZorvaEngine.ParticleSystem/MinMaxGradient&");
// Values such as the simulation space, animation kind and row mode use the same integer call as
// real counts, and their getters return the bare number.
ZORVA_MODULE_CALL(ParticleModule_GetInt_Function, s_GetSimulationSpace, "MainModule", "get_simulationSpace_Injected", "");
ZORVA_MODULE_CALL(ParticleModule_GetInt_Function, s_GetMaxParticles, "MainModule", "get_maxParticles_Injected", "");
ZORVA_MODULE_CALL(ParticleModule_GetBool_Function, s_GetShapeEnabled, "ShapeModule", "get_enabled_Injected", "");
ZORVA_MODULE_CALL(ParticleModule_SetBool_Function, s_SetShapeEnabled, "ShapeModule", "set_enabled_Injected",
                  ",System.Boolean");
ZORVA_MODULE_CALL(ParticleModule_GetObject_Function, s_GetShapeTexture, "ShapeModule", "get_texture_Injected", "");
ZORVA_MODULE_CALL(ParticleModule_SetObject_Function, s_SetShapeTexture, "ShapeModule", "set_texture_Injected",
                  ",ZorvaEngine.Texture2D");
ZORVA_MODULE_CALL(ParticleModule_GetFloat_Function, s_GetShapeClip, "ShapeModule", "get_textureClipThreshold_Injected",
                  "");
ZORVA_MODULE_CALL(ParticleModule_SetFloat_Function, s_SetShapeClip, "ShapeModule", "set_textureClipThreshold_Injected",
                  ",System.Single");
ZORVA_MODULE_CALL(ParticleModule_GetBool_Function, s_GetSheetEnabled, "TextureSheetAnimationModule",
                  "get_enabled_Injected", "");
ZORVA_MODULE_CALL(ParticleModule_GetInt_Function, s_GetTilesX, "TextureSheetAnimationModule", "get_numTilesX_Injected",
                  "");
ZORVA_MODULE_CALL(ParticleModule_GetInt_Function, s_GetTilesY, "TextureSheetAnimationModule", "get_numTilesY_Injected",
                  "");
ZORVA_MODULE_CALL(ParticleModule_GetInt_Function, s_GetAnimation, "TextureSheetAnimationModule",
                  "get_animation_Injected", "");
ZORVA_MODULE_CALL(ParticleModule_GetInt_Function, s_GetRowMode, "TextureSheetAnimationModule", "get_rowMode_Injected",
                  "");
// A curve getter returns nothing directly: the engine fills the record named by the second
// parameter, which CurveThrough supplies.
ZORVA_MODULE_CALL(ParticleModule_GetCurve_Function, s_GetFrameOverTime, "TextureSheetAnimationModule",
                  "get_frameOverTime_Injected", ",ZorvaEngine.ParticleSystem/MinMaxCurve&");
ZORVA_MODULE_CALL(ParticleModule_GetInt_Function, s_GetCycleCount, "TextureSheetAnimationModule",
                  "get_cycleCount_Injected", "");
ZORVA_MODULE_CALL(ParticleModule_GetInt_Function, s_GetRowIndex, "TextureSheetAnimationModule", "get_rowIndex_Injected",
                  "");
ZORVA_MODULE_CALL(ParticleModule_GetBool_Function, s_GetVelocityEnabled, "VelocityOverLifetimeModule",
                  "get_enabled_Injected", "");
ZORVA_MODULE_CALL(ParticleModule_GetCurve_Function, s_GetVelocityX, "VelocityOverLifetimeModule", "get_x_Injected",
                  ",ZorvaEngine.ParticleSystem/MinMaxCurve&");
ZORVA_MODULE_CALL(ParticleModule_GetCurve_Function, s_GetVelocityY, "VelocityOverLifetimeModule", "get_y_Injected",
                  ",ZorvaEngine.ParticleSystem/MinMaxCurve&");
ZORVA_MODULE_CALL(ParticleModule_GetCurve_Function, s_GetVelocityZ, "VelocityOverLifetimeModule", "get_z_Injected",
                  ",ZorvaEngine.ParticleSystem/MinMaxCurve&");
#undef ZORVA_MODULE_CALL

InternalCall<ParticleSystemRenderer_get_renderMode_Function>
    s_GetRenderMode("ZorvaEngine.ParticleSystemRenderer::get_renderMode()");
InternalCall<ParticleSystemRenderer_GetMeshes_Function>
    s_GetMeshes("ZorvaEngine.ParticleSystemRenderer::GetMeshes(ZorvaEngine.Mesh[])");

// A module view travels by address as its one reference field.
template <class Module> ScriptingParticleModule* ModuleRecord(Module* module)
{
    // The cast below is valid only while a view consists of that single reference. A second field
    // in any module that is passed here stops the build at this line.
    static_assert(sizeof(Module) == sizeof(ScriptingParticleModule), "a module view is its system's reference");
    // The result points into the view itself, so it must not be kept beyond the call it is made
    // for.
    return reinterpret_cast<ScriptingParticleModule*>(&module->m_ParticleSystem);
}

// Reads one curve property: the engine fills a plain record, then the fields are copied into the
// script-side type, with the two curve references converted from handles. The result is a
// snapshot, so changing its mode, scale or constants does not reach the particle system.
ParticleSystem::MinMaxCurve CurveThrough(ParticleModule_GetCurve_Function* call, ScriptingParticleModule* module)
{
    // Zeroed first, so that a field the engine leaves alone reads as 0 or null and not as stack
    // garbage.
    ScriptingMinMaxCurve record{};
    call(module, &record);
    ParticleSystem::MinMaxCurve curve;
    curve.mode = record.mode;
    curve.curveScale = record.curveScale;
    curve.lowCurve = FromScriptingObject<AnimationCurve>(record.lowCurve);
    curve.highCurve = FromScriptingObject<AnimationCurve>(record.highCurve);
    curve.lowConstant = record.lowConstant;
    curve.highConstant = record.highConstant;
    return curve;
}

// Makes the attribute object that carries a deprecation message. The registrations below take the
// address of a function without parameters, so each message has a small wrapper of its own.
Tarvik::Object* ObsoleteText(const char* text)
{
    return Tarvik::New<Tarvik::ObsoleteAttribute>(Tarvik::String::New(text));
}
Tarvik::Object* LifetimeObsolete()
{
    return ObsoleteText("Please use Particle.remainingLifetime instead. (ZorvaUpgradable) -> "
                        "ZorvaEngine.ParticleSystem/Particle.remainingLifetime");
}
Tarvik::Object* UseRandomRowObsolete()
{
    return ObsoleteText("useRandomRow property is deprecated. Use rowMode instead.");
}
Tarvik::Object* EmitParticleObsolete()
{
    return ObsoleteText("Emit with a single particle structure is deprecated. Pass a ParticleSystem.EmitParams "
                        "parameter instead, which allows you to override some/all of the emission properties");
}
Tarvik::Object* EmitValuesObsolete()
{
    return ObsoleteText("Emit with specific parameters is deprecated. Pass a ParticleSystem.EmitParams parameter "
                        "instead, which allows you to override some/all of the emission properties");
}
} // namespace

// ---- Value types ----

float ParticleSystem::MinMaxCurve::Evaluate(float time, float lerpFactor) const
{
    // The mode decides which fields count. Modes 0 and 3 use the constants and do not touch the
    // curve references, which may then be null; the other modes read highCurve, and mode 2 reads
    // lowCurve as well.
    switch (mode)
    {
    // Between two constants, independent of time and without curveScale: from 2 to 6 with a factor
    // of 0.25 gives 3.
    case 3:
        return Mathf::Lerp(lowConstant, highConstant, lerpFactor);
    // Between two curves at the same time. The scale is applied after the blend, once for both:
    // samples of 0.2 and 0.6 with a factor of 0.5 blend to 0.4, and a curveScale of 10 makes that
    // 4.
    case 2:
        return Mathf::Lerp(Tarvik::Ref<AnimationCurve>(lowCurve)->Evaluate(time),
                           Tarvik::Ref<AnimationCurve>(highCurve)->Evaluate(time), lerpFactor) *
               curveScale;
    // A single constant is kept in highConstant; lowConstant, time and lerpFactor are ignored.
    case 0:
        return highConstant;
    // One scaled curve, held in highCurve. Mode 1 and any number without a case of its own come
    // here.
    default:
        return Tarvik::Ref<AnimationCurve>(highCurve)->Evaluate(time) * curveScale;
    }
}

// The record stores radians while scripts see degrees, so a stored z of about 1.5708 reads as 90.
Vector3 ParticleSystem::Particle::get_rotation3D() const
{
    return Vector3(m_Rotation.x * kRadiansToDegrees, m_Rotation.y * kRadiansToDegrees, m_Rotation.z * kRadiansToDegrees);
}

void ParticleSystem::Particle::set_rotation3D(Vector3 degrees)
{
    m_Rotation = Vector3(degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians, degrees.z * kDegreesToRadians);
    // Marks the particle as using rotation on three axes. The bit is added with OR, which keeps
    // the other flags, and it is set whatever the angles are, even for a turn about z alone or for
    // zero.
    m_Flags |= kFlag3DRotation;
}

// Takes degrees per second and stores radians per second, so 180 becomes about 3.14159. It raises
// the same flag as set_rotation3D, since a spin about several axes also needs the three-axis form.
void ParticleSystem::Particle::set_rotationalSpeed3D(Vector3 degreesPerSecond)
{
    m_AngularVelocity = Vector3(degreesPerSecond.x * kDegreesToRadians, degreesPerSecond.y * kDegreesToRadians,
                                degreesPerSecond.z * kDegreesToRadians);
    m_Flags |= kFlag3DRotation;
}

// A particle record does not know which system it belongs to, so the caller has to pass it. The
// system's method then gives the engine this record by address; GetCurrentColor works the same
// way.
Vector3 ParticleSystem::Particle::GetCurrentSize3D(ParticleSystem* system)
{
    return Tarvik::Ref<ParticleSystem>(system)->GetParticleCurrentSize3D(*this);
}

Color32 ParticleSystem::Particle::GetCurrentColor(ParticleSystem* system)
{
    return Tarvik::Ref<ParticleSystem>(system)->GetParticleCurrentColor(*this);
}

// ---- ParticleSystem ----

bool ParticleSystem::get_isPlaying()
{
    return s_IsPlaying(ToScriptingObject(this));
}

void ParticleSystem::Play(bool withChildren)
{
    s_Play(ToScriptingObject(this), withChildren);
}

// The behaviour enum crosses as its integer value, so its numbers must agree with the engine's.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior)
{
    s_Stop(ToScriptingObject(this), withChildren, int32_t(stopBehavior));
}

void ParticleSystem::Clear(bool withChildren)
{
    s_Clear(ToScriptingObject(this), withChildren);
}

bool ParticleSystem::IsAlive(bool withChildren)
{
    return s_IsAlive(ToScriptingObject(this), withChildren);
}

// The caller provides the array, and size and offset are forwarded without a check against its
// length. The engine's count is returned as it is. The elements are Particle structures, one more
// reason why that layout is fixed.
int32_t ParticleSystem::GetParticles(Tarvik::Array<Particle>* particles, int32_t size, int32_t offset)
{
    return s_GetParticles(ToScriptingObject(this), reinterpret_cast<ScriptingArrayPtr>(particles), size, offset);
}

void ParticleSystem::Emit(int32_t count)
{
    s_EmitCount(ToScriptingObject(this), count);
}

void ParticleSystem::Emit(EmitParams emitParams, int32_t count)
{
    // The address is that of the by-value parameter, so it is valid for this call and the caller's
    // own structure is not exposed to the engine. EmitParams must match ParticleSystemEmitParams
    // field for field for the cast to hold.
    s_EmitParams(ToScriptingObject(this), reinterpret_cast<const ParticleSystemEmitParams*>(&emitParams), count);
}

// Sends one complete particle record, where the EmitParams form sends a record together with flags
// that tell which of its values were set.
void ParticleSystem::Emit(Particle particle)
{
    s_EmitParticle(ToScriptingObject(this), reinterpret_cast<const ParticleSystemParticle*>(&particle));
}

// Builds a full particle from separate values and passes it to the single-particle overload.
// Fields that no setter below touches keep their initial values.
void ParticleSystem::Emit(Vector3 position, Vector3 velocity, float size, float lifetime, Color32 color)
{
    Particle particle{};
    particle.set_position(position);
    particle.set_velocity(velocity);
    // The remaining and the starting lifetime get the same value, so the particle begins with its
    // whole life ahead: a lifetime of 4 gives 4 left out of 4.
    particle.set_remainingLifetime(lifetime);
    particle.set_startLifetime(lifetime);
    particle.set_startSize(size);
    // Not redundant although the angles are zero: this call and the next also raise
    // kFlag3DRotation, so the particle goes out marked for three-axis rotation.
    particle.set_rotation3D(Vector3(0.0f, 0.0f, 0.0f));
    particle.set_rotationalSpeed3D(Vector3(0.0f, 0.0f, 0.0f));
    particle.set_startColor(color);
    // A fixed seed, so two calls with equal arguments build equal records.
    particle.set_randomSeed(5);
    Emit(particle);
}

Vector3 ParticleSystem::GetParticleCurrentSize3D(Particle& particle)
{
    // The engine writes its answer through the pointer. The local starts at zero, so the result is
    // defined even if nothing is written. Vector3 and Vector3f must have the same layout for the
    // cast, as must Color32 and ColorRGBA32 in the method below.
    Vector3 size(0.0f, 0.0f, 0.0f);
    s_CurrentSize(ToScriptingObject(this), reinterpret_cast<const ParticleSystemParticle*>(&particle),
                  reinterpret_cast<Vector3f*>(&size));
    return size;
}

Color32 ParticleSystem::GetParticleCurrentColor(Particle& particle)
{
    Color32 color(0, 0, 0, 0);
    s_CurrentColor(ToScriptingObject(this), reinterpret_cast<const ParticleSystemParticle*>(&particle),
                   reinterpret_cast<ColorRGBA32*>(&color));
    return color;
}

// ---- Module views ----

bool ParticleSystem::MainModule::get_loop()
{
    return s_GetLoop(ModuleRecord(this));
}
// Changes the system behind the view and not the view, so a setter called on a temporary view
// still takes effect.
void ParticleSystem::MainModule::set_loop(bool loop)
{
    s_SetLoop(ModuleRecord(this), loop);
}
void ParticleSystem::MainModule::set_startColor(MinMaxGradient value)
{
    MinMaxGradient copy = value;
    // Catches a field added to or dropped from one of the two records. Fields that merely change
    // places keep the size and pass unnoticed, so their order has to be compared by hand.
    static_assert(sizeof(MinMaxGradient) == sizeof(ScriptingMinMaxGradient), "the gradient record");
    s_SetStartColor(ModuleRecord(this), reinterpret_cast<const ScriptingMinMaxGradient*>(&copy));
}
int32_t ParticleSystem::MainModule::get_simulationSpace()
{
    return s_GetSimulationSpace(ModuleRecord(this));
}
int32_t ParticleSystem::MainModule::get_maxParticles()
{
    return s_GetMaxParticles(ModuleRecord(this));
}

bool ParticleSystem::ShapeModule::get_enabled()
{
    return s_GetShapeEnabled(ModuleRecord(this));
}
void ParticleSystem::ShapeModule::set_enabled(bool enabled)
{
    s_SetShapeEnabled(ModuleRecord(this), enabled);
}
Texture2D* ParticleSystem::ShapeModule::get_texture()
{
    // The engine answers with an object handle, which is turned back into the script-side texture;
    // the setter below converts in the other direction.
    return FromScriptingObject<Texture2D>(s_GetShapeTexture(ModuleRecord(this)));
}
void ParticleSystem::ShapeModule::set_texture(Texture2D* texture)
{
    s_SetShapeTexture(ModuleRecord(this), ToScriptingObject(texture));
}
float ParticleSystem::ShapeModule::get_textureClipThreshold()
{
    return s_GetShapeClip(ModuleRecord(this));
}
void ParticleSystem::ShapeModule::set_textureClipThreshold(float threshold)
{
    s_SetShapeClip(ModuleRecord(this), threshold);
}

bool ParticleSystem::TextureSheetAnimationModule::get_enabled()
{
    return s_GetSheetEnabled(ModuleRecord(this));
}
int32_t ParticleSystem::TextureSheetAnimationModule::get_numTilesX()
{
    return s_GetTilesX(ModuleRecord(this));
}
int32_t ParticleSystem::TextureSheetAnimationModule::get_numTilesY()
{
    return s_GetTilesY(ModuleRecord(this));
}
int32_t ParticleSystem::TextureSheetAnimationModule::get_animation()
{
    return s_GetAnimation(ModuleRecord(this));
}
int32_t ParticleSystem::TextureSheetAnimationModule::get_rowMode()
{
    return s_GetRowMode(ModuleRecord(this));
}
ParticleSystem::MinMaxCurve ParticleSystem::TextureSheetAnimationModule::get_frameOverTime()
{
    // CurveThrough wants a plain function pointer, but the call handle is an object. A lambda
    // without captures converts to such a pointer, and it can still name the handle because that
    // is a namespace-scope variable.
    return CurveThrough([](ScriptingParticleModule* m, ScriptingMinMaxCurve* r) { s_GetFrameOverTime(m, r); },
                        ModuleRecord(this));
}
int32_t ParticleSystem::TextureSheetAnimationModule::get_cycleCount()
{
    return s_GetCycleCount(ModuleRecord(this));
}
int32_t ParticleSystem::TextureSheetAnimationModule::get_rowIndex()
{
    return s_GetRowIndex(ModuleRecord(this));
}

bool ParticleSystem::VelocityOverLifetimeModule::get_enabled()
{
    return s_GetVelocityEnabled(ModuleRecord(this));
}
// The three axes are separate properties, each read by its own engine call and returned as its own
// snapshot. Reading a whole velocity therefore takes three calls, and each axis carries its own
// mode and scale.
ParticleSystem::MinMaxCurve ParticleSystem::VelocityOverLifetimeModule::get_x()
{
    return CurveThrough([](ScriptingParticleModule* m, ScriptingMinMaxCurve* r) { s_GetVelocityX(m, r); },
                        ModuleRecord(this));
}
ParticleSystem::MinMaxCurve ParticleSystem::VelocityOverLifetimeModule::get_y()
{
    return CurveThrough([](ScriptingParticleModule* m, ScriptingMinMaxCurve* r) { s_GetVelocityY(m, r); },
                        ModuleRecord(this));
}
ParticleSystem::MinMaxCurve ParticleSystem::VelocityOverLifetimeModule::get_z()
{
    return CurveThrough([](ScriptingParticleModule* m, ScriptingMinMaxCurve* r) { s_GetVelocityZ(m, r); },
                        ModuleRecord(this));
}

// ---- ParticleSystemRenderer ----

int32_t ParticleSystemRenderer::get_renderMode()
{
    return s_GetRenderMode(ToScriptingObject(this));
}

int32_t ParticleSystemRenderer::GetMeshes(Tarvik::Array<Mesh*>* meshes)
{
    // The array is the caller's, handed over for the engine to work on, and its integer answer is
    // passed back unchanged.
    return s_GetMeshes(ToScriptingObject(this), reinterpret_cast<ScriptingArrayPtr>(meshes));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::ParticleSystemStopBehavior, ZorvaEngine::kParticleSystemModuleImage, "ZorvaEngine",
                     "ParticleSystemStopBehavior");

// Registered as nested in ParticleSystem, which corresponds to the slash in signature strings such
// as ZorvaEngine.ParticleSystem/MinMaxCurve.
TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::MinMaxCurve, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "MinMaxCurve")
{
    using Curve = ZorvaEngine::ParticleSystem::MinMaxCurve;
    r.Field("mode", &Curve::mode);
    r.Field("curveScale", &Curve::curveScale);
    r.Field("lowCurve", &Curve::lowCurve);
    r.Field("highCurve", &Curve::highCurve);
    r.Field("lowConstant", &Curve::lowConstant);
    r.Field("highConstant", &Curve::highConstant);
    r.Method("get_mode", &Curve::get_mode);
    // Both overloads are const members, and the cast has to say so, or it would match neither of
    // them.
    r.Method("Evaluate", static_cast<float (Curve::*)(float) const>(&Curve::Evaluate));
    r.Method("Evaluate", static_cast<float (Curve::*)(float, float) const>(&Curve::Evaluate));
}

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::MinMaxGradient, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "MinMaxGradient")
{
    using Value = ZorvaEngine::ParticleSystem::MinMaxGradient;
    r.Field("mode", &Value::mode);
    r.Field("lowGradient", &Value::lowGradient);
    r.Field("highGradient", &Value::highGradient);
    r.Field("lowColor", &Value::lowColor);
    r.Field("highColor", &Value::highColor);
    r.Method("op_Implicit", &Value::op_Implicit);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::Particle, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "Particle")
{
    using Particle = ZorvaEngine::ParticleSystem::Particle;
    // The quoted names are independent of the C++ members: renaming a member leaves its registered
    // name as it was, and a mistyped literal still compiles.
    r.Field("m_Position", &Particle::m_Position);
    r.Field("m_Velocity", &Particle::m_Velocity);
    r.Field("m_AnimatedVelocity", &Particle::m_AnimatedVelocity);
    r.Field("m_InitialVelocity", &Particle::m_InitialVelocity);
    r.Field("m_AxisOfRotation", &Particle::m_AxisOfRotation);
    r.Field("m_Rotation", &Particle::m_Rotation);
    r.Field("m_AngularVelocity", &Particle::m_AngularVelocity);
    r.Field("m_StartSize", &Particle::m_StartSize);
    r.Field("m_StartColor", &Particle::m_StartColor);
    r.Field("m_RandomSeed", &Particle::m_RandomSeed);
    r.Field("m_Lifetime", &Particle::m_Lifetime);
    r.Field("m_StartLifetime", &Particle::m_StartLifetime);
    r.Field("m_MeshIndex", &Particle::m_MeshIndex);
    r.Field("m_EmitAccumulator0", &Particle::m_EmitAccumulator0);
    r.Field("m_EmitAccumulator1", &Particle::m_EmitAccumulator1);
    r.Field("m_Flags", &Particle::m_Flags);
    r.Method("get_position", &Particle::get_position);
    r.Method("set_position", &Particle::set_position);
    r.Method("get_velocity", &Particle::get_velocity);
    r.Method("set_velocity", &Particle::set_velocity);
    r.Method("get_remainingLifetime", &Particle::get_remainingLifetime);
    r.Method("set_remainingLifetime", &Particle::set_remainingLifetime);
    // Still registered so that it can be found, but marked with a message that points to
    // remainingLifetime. The factory sits in the unnamed namespace above, so it can be named only
    // from this source file.
    r.Method("set_lifetime", &Particle::set_lifetime).Attribute<Tarvik::ObsoleteAttribute>(&ZorvaEngine::LifetimeObsolete);
    r.Method("get_startLifetime", &Particle::get_startLifetime);
    r.Method("set_startLifetime", &Particle::set_startLifetime);
    r.Method("set_startColor", &Particle::set_startColor);
    r.Method("get_randomSeed", &Particle::get_randomSeed);
    r.Method("set_randomSeed", &Particle::set_randomSeed);
    r.Method("set_startSize", &Particle::set_startSize);
    r.Method("get_rotation3D", &Particle::get_rotation3D);
    r.Method("set_rotation3D", &Particle::set_rotation3D);
    r.Method("set_rotationalSpeed3D", &Particle::set_rotationalSpeed3D);
    r.Method("GetCurrentSize3D", &Particle::GetCurrentSize3D);
    r.Method("GetCurrentColor", &Particle::GetCurrentColor);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::EmitParams, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "EmitParams")
{
    using Params = ZorvaEngine::ParticleSystem::EmitParams;
    // The particle record comes first, followed by the flags that belong to its values. A new flag
    // has to be added to the structure, to the engine's matching record and to this list.
    r.Field("m_Particle", &Params::m_Particle);
    r.Field("m_PositionSet", &Params::m_PositionSet);
    r.Field("m_VelocitySet", &Params::m_VelocitySet);
    r.Field("m_AxisOfRotationSet", &Params::m_AxisOfRotationSet);
    r.Field("m_RotationSet", &Params::m_RotationSet);
    r.Field("m_AngularVelocitySet", &Params::m_AngularVelocitySet);
    r.Field("m_StartSizeSet", &Params::m_StartSizeSet);
    r.Field("m_StartColorSet", &Params::m_StartColorSet);
    r.Field("m_RandomSeedSet", &Params::m_RandomSeedSet);
    r.Field("m_StartLifetimeSet", &Params::m_StartLifetimeSet);
    r.Field("m_MeshIndexSet", &Params::m_MeshIndexSet);
    r.Field("m_ApplyShapeToPosition", &Params::m_ApplyShapeToPosition);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::MainModule, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "MainModule")
{
    using Module = ZorvaEngine::ParticleSystem::MainModule;
    // The one field of a module view, and the same one whose address ModuleRecord hands to the
    // engine. The other module views below register it likewise.
    r.Field("m_ParticleSystem", &Module::m_ParticleSystem);
    r.Method("get_loop", &Module::get_loop);
    r.Method("set_loop", &Module::set_loop);
    r.Method("set_startColor", &Module::set_startColor);
    r.Method("get_simulationSpace", &Module::get_simulationSpace);
    r.Method("get_maxParticles", &Module::get_maxParticles);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::ShapeModule, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "ShapeModule")
{
    using Module = ZorvaEngine::ParticleSystem::ShapeModule;
    r.Field("m_ParticleSystem", &Module::m_ParticleSystem);
    r.Method("get_enabled", &Module::get_enabled);
    r.Method("set_enabled", &Module::set_enabled);
    r.Method("get_texture", &Module::get_texture);
    r.Method("set_texture", &Module::set_texture);
    r.Method("get_textureClipThreshold", &Module::get_textureClipThreshold);
    r.Method("set_textureClipThreshold", &Module::set_textureClipThreshold);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::TextureSheetAnimationModule, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "TextureSheetAnimationModule")
{
    using Module = ZorvaEngine::ParticleSystem::TextureSheetAnimationModule;
    r.Field("m_ParticleSystem", &Module::m_ParticleSystem);
    r.Method("get_enabled", &Module::get_enabled);
    r.Method("get_numTilesX", &Module::get_numTilesX);
    r.Method("get_numTilesY", &Module::get_numTilesY);
    r.Method("get_animation", &Module::get_animation);
    r.Method("get_rowMode", &Module::get_rowMode);
    r.Method("get_frameOverTime", &Module::get_frameOverTime);
    r.Method("get_cycleCount", &Module::get_cycleCount);
    r.Method("get_rowIndex", &Module::get_rowIndex);
    // The older way to ask about rows, kept with a message that directs callers to rowMode.
    r.Method("get_useRandomRow", &Module::get_useRandomRow)
        .Attribute<Tarvik::ObsoleteAttribute>(&ZorvaEngine::UseRandomRowObsolete);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::ParticleSystem::VelocityOverLifetimeModule, ZorvaEngine::ParticleSystem,
                       ZorvaEngine::kParticleSystemModuleImage, "VelocityOverLifetimeModule")
{
    using Module = ZorvaEngine::ParticleSystem::VelocityOverLifetimeModule;
    r.Field("m_ParticleSystem", &Module::m_ParticleSystem);
    r.Method("get_enabled", &Module::get_enabled);
    r.Method("get_x", &Module::get_x);
    r.Method("get_y", &Module::get_y);
    r.Method("get_z", &Module::get_z);
}

TARVIK_REGISTER(ZorvaEngine::ParticleSystem, ZorvaEngine::kParticleSystemModuleImage, "ZorvaEngine", "ParticleSystem")
{
    using ZorvaEngine::ParticleSystem;
    using Particle = ParticleSystem::Particle;
    r.Method("get_isPlaying", &ParticleSystem::get_isPlaying);
    // Play, Stop, Clear, GetParticles and Emit are overloaded, so each entry spells out the member
    // type it means. Entries share a name and differ by their parameter lists.
    r.Method("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play));
    r.Method("Play", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play));
    r.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
    r.Method("Stop", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Stop));
    r.Method("Stop", static_cast<void (ParticleSystem::*)(bool, ZorvaEngine::ParticleSystemStopBehavior)>(
                         &ParticleSystem::Stop));
    r.Method("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear));
    r.Method("Clear", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Clear));
    // Needs no cast while IsAlive has a single form; adding an overload would make this line
    // ambiguous.
    r.Method("IsAlive", &ParticleSystem::IsAlive);
    r.Method("GetParticles",
             static_cast<int32_t (ParticleSystem::*)(Tarvik::Array<Particle>*, int32_t, int32_t)>(
                 &ParticleSystem::GetParticles));
    r.Method("GetParticles", static_cast<int32_t (ParticleSystem::*)(Tarvik::Array<Particle>*, int32_t)>(
                                 &ParticleSystem::GetParticles));
    r.Method("GetParticles",
             static_cast<int32_t (ParticleSystem::*)(Tarvik::Array<Particle>*)>(&ParticleSystem::GetParticles));
    r.Method("Emit", static_cast<void (ParticleSystem::*)(int32_t)>(&ParticleSystem::Emit));
    r.Method("Emit",
             static_cast<void (ParticleSystem::*)(ParticleSystem::EmitParams, int32_t)>(&ParticleSystem::Emit));
    // The two older forms of Emit carry deprecation messages that lead to EmitParams, whereas the
    // count and EmitParams forms above are registered without one.
    r.Method("Emit", static_cast<void (ParticleSystem::*)(Particle)>(&ParticleSystem::Emit))
        .Attribute<Tarvik::ObsoleteAttribute>(&ZorvaEngine::EmitParticleObsolete);
    r.Method("Emit",
             static_cast<void (ParticleSystem::*)(ZorvaEngine::Vector3, ZorvaEngine::Vector3, float, float,
                                                  ZorvaEngine::Color32)>(&ParticleSystem::Emit))
        .Attribute<Tarvik::ObsoleteAttribute>(&ZorvaEngine::EmitValuesObsolete);
    r.Method("GetParticleCurrentSize3D", &ParticleSystem::GetParticleCurrentSize3D);
    r.Method("GetParticleCurrentColor", &ParticleSystem::GetParticleCurrentColor);
    r.Method("get_main", &ParticleSystem::get_main);
    r.Method("get_shape", &ParticleSystem::get_shape);
    r.Method("get_velocityOverLifetime", &ParticleSystem::get_velocityOverLifetime);
    r.Method("get_textureSheetAnimation", &ParticleSystem::get_textureSheetAnimation);
}

// The renderer is a class of its own and not nested in ParticleSystem, so it uses the plain
// registration form with a namespace.
TARVIK_REGISTER(ZorvaEngine::ParticleSystemRenderer, ZorvaEngine::kParticleSystemModuleImage, "ZorvaEngine",
                "ParticleSystemRenderer")
{
    using ZorvaEngine::ParticleSystemRenderer;
    r.Method("get_renderMode", &ParticleSystemRenderer::get_renderMode);
    r.Method("GetMeshes", &ParticleSystemRenderer::GetMeshes);
}
