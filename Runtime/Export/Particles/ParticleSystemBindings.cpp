/*
 * Carries script calls on particle systems, their module views and the particle renderer over to
 * the native objects. Calls on a system mostly go through WithSystem and calls on a module view
 * through WithModule; both find the native system, finish its job and only then run the body, so a
 * body may touch particle and module data directly. The two conversion functions translate curves
 * and gradients between the native modules and the script structures.
 * RegisterParticleSystemInternalCalls binds the native ends to their script names, and a function
 * left out of it cannot be reached through this table.
 */
#include "Runtime/Export/Particles/ParticleSystemBindings.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <algorithm>
#include <cstdarg>

namespace
{
// The assembly in which ParticleElementClass looks up the particle structure.
const char* const kParticleModuleImage = "ZorvaEngine.ParticleSystemModule.dll";
// Raised by setters on a view whose owner is not a live system, such as one that script
// constructed itself; getters on such a view stay silent.
const char* const kModuleInstanceMessage =
    "Do not create your own module instances, get them from a ParticleSystem instance";

// Tells SyncJobs whether the body will change the system. The write form passes true, the read
// form false; a new call that modifies the system or a module must ask for kWriteSync, which in
// WithModule also decides whether a missing system raises.
enum SyncForm
{
    kReadSync = 0,
    kWriteSync = 1,
};

// Gives null both for a reference with no native object behind it and for a native object of
// another type, so callers need one null test for the two cases.
ParticleSystem* NativeSystem(const ScriptingReferenceSlot& slot)
{
    return object_cast<ParticleSystem>(static_cast<Object*>(slot.GetCachedPtr()));
}

// A call on the system itself: the body runs with its job finished, or the call raises an empty-message
// System.NullReferenceException.
template <class Result, class Body> Result WithSystem(ScriptingObjectPtr self_, SyncForm sync, Body&& body)
{
    // Result cannot be deduced from the arguments, so callers spell it out, as in
    // WithSystem<bool>. The body receives the exception slot as well and can raise through it.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            ParticleSystem* system = NativeSystem(self);
            if (system == nullptr)
            {
                exception = CreateNullReferenceException();
                // Result() gives false or 0 for the value types and is also valid when Result is
                // void, so one template serves both kinds of call.
                return Result();
            }
            // Has to come before the body: a job still running could be reading or writing the
            // same particles and modules.
            system->SyncJobs(sync == kWriteSync);
            return body(*system, exception);
        });
}

// A call on a module view. Without a live system a getter answers its default and a setter raises; with one,
// the body runs with the system's job finished, and the view's field is written back with the system's wrapper
// however the body ends.
template <class Result, class Body>
Result WithModule(ScriptingParticleModule* module, SyncForm sync, Result fallback, Body&& body)
{
    // Result is deduced from the fallback argument, so the fallback's type must be exactly the
    // type the call returns. Setters have nothing to return and pass 0, which is why their bodies
    // end in return 0.
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            // The view's own address serves as the address of its owner reference, so that
            // reference has to be what lies at the start of ScriptingParticleModule.
            ScriptingReferenceSlot owner(ScriptingObjectRef::Get(module));
            ParticleSystem* system = NativeSystem(owner);
            if (system == nullptr)
            {
                // The fallback is returned in both cases. Reading loop from a view without a
                // system therefore gives false and no exception, while setting it gives the
                // exception and changes nothing.
                if (sync == kWriteSync)
                    exception = CreateNullReferenceExceptionWithMessage("%s", kModuleInstanceMessage);
                return fallback;
            }
            system->SyncJobs(sync == kWriteSync);
            // The store sits in a destructor so that an early return in a body cannot skip it. The
            // body's return value is already built when the destructor runs, so the store does not
            // alter the answer.
            struct WriteBack
            {
                ScriptingParticleModule* module;
                ParticleSystem* system;
                ~WriteBack() { ScriptingObjectRef::Store(module, ScriptingWrapperFor(system)); }
            } writeBack{module, system};
            // writeBack must be declared before this line; as a local of the same scope it is
            // destroyed only after the body has finished.
            return body(*system);
        });
}

// Takes a printf-style format. The caller in GetParticles passes the bare word offset, which holds
// no percent sign and so needs no further arguments.
ScriptingExceptionPtr CreateArgumentOutOfRangeException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The exception is built between va_start and va_end because args is valid only there.
    ScriptingExceptionPtr exception = CreateExceptionFromName("System", "ArgumentOutOfRangeException", format, args);
    va_end(args);
    return exception;
}

// The element class of particle arrays, by its nested name in the particle module's assembly.
ScriptingClassPtr ParticleElementClass()
{
    // The slash separates the outer class from the nested one. The lookup is repeated on each
    // call, and a null result makes GetParticles raise an argument exception.
    return ScriptingClassLookupNested(kParticleModuleImage, "ZorvaEngine", "ParticleSystem/Particle");
}

// A new script AnimationCurve holding a copy of the curve; null when the core module has no curve class.
ScriptingObjectPtr ScriptingCurveFor(const AnimationCurve& curve)
{
    // IsBuilt is tested first, so the class table is not read before it exists.
    if (!CoreScriptingClasses::IsBuilt() || CoreScriptingClasses::Get().animationCurve == nullptr)
        return nullptr;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr object = ScriptingObjectNewAndConstruct(CoreScriptingClasses::Get().animationCurve, &exception);
    // Constructing the script object is expected to give it a native curve of its own. The source
    // is copied into that one, so the script object does not point into the particle module; if
    // there is no object or no native curve, the result is null.
    AnimationCurve* native = object != nullptr ? static_cast<AnimationCurve*>(ScriptingObjectGetCachedPtr(object)) : nullptr;
    if (native == nullptr)
        return nullptr;
    *native = curve;
    return object;
}
} // namespace

// Fills every field of the script structure from a native curve. The constants are copied in all
// modes, but curve objects are created only for the modes that use them: Curve gives a high curve
// alone, CurvePair gives both.
void MinMaxCurveToScripting(const MinMaxCurve& curve, ScriptingMinMaxCurve& out)
{
    out.mode = curve.minMaxState;
    // The one native scalar feeds two script fields. A curve with scalar 2 and minScalar 0.5
    // arrives with curveScale 2, highConstant 2 and lowConstant 0.5, whatever its mode.
    out.curveScale = curve.scalar;
    out.lowConstant = curve.minScalar;
    out.highConstant = curve.scalar;
    // Both references are cleared first because the caller's structure may already hold curves. In
    // a constant mode, or when a slot is not found below, they stay null instead of keeping old
    // objects.
    ScriptingObjectRef::Store(&out.lowCurve, nullptr);
    ScriptingObjectRef::Store(&out.highCurve, nullptr);
    const bool oneCurve = curve.minMaxState == MinMaxCurveMode::Curve;
    const bool twoCurves = curve.minMaxState == MinMaxCurveMode::CurvePair;
    if (oneCurve || twoCurves)
        if (const CurveSlot* high = curve.FindMaxSlot())
            ScriptingObjectRef::Store(&out.highCurve, ScriptingCurveFor(high->curve));
    // The low curve belongs to the pair mode only; in the single-curve mode lowCurve keeps the
    // null stored above.
    if (twoCurves)
        if (const CurveSlot* low = curve.FindMinSlot())
            ScriptingObjectRef::Store(&out.lowCurve, ScriptingCurveFor(low->curve));
}

// Overwrites the mode and both colours of a native gradient value from script, and replaces the
// gradients only where the mode uses them and script supplies one.
void MinMaxGradientFromScripting(const ScriptingMinMaxGradient& value, MinMaxGradient& out)
{
    // Clamped while still 32 bits wide and narrowed afterwards. A script value of 65536 becomes
    // RandomFromGradient this way, whereas narrowing first would turn it into 0. A value of -1
    // becomes SingleColor.
    const uint16_t mode = uint16_t(std::clamp<int32_t>(value.mode, MinMaxGradientMode::SingleColor,
                                                       MinMaxGradientMode::RandomFromGradient));
    // The mode is set before the gradient accessors below are used, so they work on a value that
    // is already in its new mode.
    out.SetMode(mode);
    // Colours are copied in the gradient modes too. The four array elements go over in index
    // order, and low maps to min, high to max.
    out.minColor = ColorRGBAf(value.lowColor[0], value.lowColor[1], value.lowColor[2], value.lowColor[3]);
    out.maxColor = ColorRGBAf(value.highColor[0], value.highColor[1], value.highColor[2], value.highColor[3]);
    // The single and random gradient modes read one gradient, taken from the high side; only
    // GradientPair also reads the low side further down.
    const bool maxGradient = mode == MinMaxGradientMode::SingleGradient || mode == MinMaxGradientMode::GradientPair ||
                             mode == MinMaxGradientMode::RandomFromGradient;
    // The contents are copied into the gradient that out owns. If the script object has no native
    // gradient, the previous contents of out remain.
    if (maxGradient)
        if (const Gradient* high = static_cast<const Gradient*>(
                ScriptingObjectGetCachedPtr(ScriptingObjectRef::Get(&value.highGradient))))
            out.GetMaxGradient() = *high;
    if (mode == MinMaxGradientMode::GradientPair)
        if (const Gradient* low =
                static_cast<const Gradient*>(ScriptingObjectGetCachedPtr(ScriptingObjectRef::Get(&value.lowGradient))))
            out.GetMinGradient() = *low;
}

namespace
{
// ---- ZorvaEngine.ParticleSystem ----

bool ParticleSystem_CUSTOM_get_isPlaying(ScriptingObjectPtr self)
{
    // Asks for the read form, as nothing in the system changes.
    return WithSystem<bool>(self, kReadSync,
                            [&](ParticleSystem& system, ScriptingExceptionPtr&) { return system.IsPlaying(); });
}

void ParticleSystem_CUSTOM_Play(ScriptingObjectPtr self, bool withChildren)
{
    WithSystem<void>(self, kWriteSync,
                     [&](ParticleSystem& system, ScriptingExceptionPtr&) { system.PlayWithChildren(withChildren); });
}

void ParticleSystem_CUSTOM_Stop(ScriptingObjectPtr self, bool withChildren, int32_t stopBehavior)
{
    // Only the two behaviours the system knows; anything else stops emitting and keeps what flies.
    const int32_t behavior =
        stopBehavior == ParticleSystem::kStopEmittingAndClear ? stopBehavior : int32_t(ParticleSystem::kStopEmitting);
    WithSystem<void>(self, kWriteSync, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                     { system.StopWithChildren(withChildren, behavior); });
}

void ParticleSystem_CUSTOM_Clear(ScriptingObjectPtr self, bool withChildren)
{
    WithSystem<void>(self, kWriteSync,
                     [&](ParticleSystem& system, ScriptingExceptionPtr&) { system.ClearWithChildren(withChildren); });
}

bool ParticleSystem_CUSTOM_IsAlive(ScriptingObjectPtr self, bool withChildren)
{
    // This query takes the write form of the sync, unlike get_isPlaying.
    return WithSystem<bool>(self, kWriteSync, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                            { return system.IsAliveWithChildren(withChildren); });
}

void ParticleSystem_CUSTOM_Emit_Internal(ScriptingObjectPtr self, int32_t count)
{
    WithSystem<void>(self, kWriteSync, [&](ParticleSystem& system, ScriptingExceptionPtr&) { system.EmitCount(count); });
}

void ParticleSystem_CUSTOM_Emit_Injected(ScriptingObjectPtr self, const ParticleSystemEmitParams* params, int32_t count)
{
    // params is dereferenced inside the body, so it is read only once a live system has been found
    // and its job has finished.
    WithSystem<void>(self, kWriteSync,
                     [&](ParticleSystem& system, ScriptingExceptionPtr&) { system.EmitWithParams(*params, count); });
}

void ParticleSystem_CUSTOM_EmitOld_Internal(ScriptingObjectPtr self, const ParticleSystemParticle* particle)
{
    WithSystem<void>(self, kWriteSync,
                     [&](ParticleSystem& system, ScriptingExceptionPtr&) { system.EmitParticleRecord(*particle); });
}

// Copies up to size particles, starting at particle number offset, into the array from its first
// element and returns how many were copied. It does not use WithSystem because the argument checks
// come between finding the system and finishing its job: a bad argument raises without waiting.
int32_t ParticleSystem_CUSTOM_GetParticles(ScriptingObjectPtr self, ScriptingArrayPtr particles_, int32_t size,
                                           int32_t offset)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> int32_t
        {
            ScriptingReferenceSlot selfSlot(self);
            ScriptingReferenceSlot particles(particles_);
            ParticleSystem* system = NativeSystem(selfSlot);
            // The order of the checks decides which exception script sees when several things are
            // wrong: the system first, then the array, the element class and the offset.
            if (system == nullptr)
            {
                exception = CreateNullReferenceException();
                return 0;
            }
            if (particles.IsNull())
            {
                exception = CreateArgumentNullException("particles");
                return 0;
            }
            // The class is needed only as proof that the element type exists; the copy below does
            // not use it.
            if (ParticleElementClass() == nullptr)
            {
                exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
                return 0;
            }
            // A negative offset would name particles before the first.
            if (offset < 0)
            {
                exception = CreateArgumentOutOfRangeException("offset");
                return 0;
            }
            // Must precede GetParticleCount, since a running job could still change the number of
            // particles. The false asks for the read form.
            system->SyncJobs(false);
            const int64_t length = ScriptingArrayLength(static_cast<ScriptingArrayPtr>(particles.Get()));
            // A negative size means the whole array. The arithmetic is 64 bits wide, so adding a
            // large offset and a large size cannot overflow.
            int64_t n = size < 0 ? length : size;
            const int64_t count = int64_t(system->GetParticleCount());
            // Limits the request to the particles that exist after offset. With 50 particles,
            // offset 30 and an array of 100 with size -1, n starts at 100; 50 is less than 130, so
            // n becomes 20 and elements 0 to 19 are filled.
            if (count < int64_t(offset) + n)
                n = count - offset;
            // Covers a size of 0, a system without particles and an offset at or past the end,
            // where n is zero or negative: 50 particles with offset 60 give -10. It has to come
            // before the cast to size_t, which would make a negative n enormous.
            if (n <= 0)
                return 0;
            // Keeps the copy inside the array when size is larger than it: size 200 on an array of
            // 100 copies at most 100.
            n = std::min(n, length);
            // Records are written straight into the array's memory, so the script's particle
            // structure must match ParticleSystemParticle in size and layout. Index 0 is right
            // here, because offset counts particles in the system and not elements of the array.
            auto* records = static_cast<ParticleSystemParticle*>(ScriptingArrayElementPtr(
                static_cast<ScriptingArrayPtr>(particles.Get()), int32_t(sizeof(ParticleSystemParticle)), 0));
            return int32_t(system->GetParticles(records, size_t(n), size_t(offset)));
        });
}

void ParticleSystem_CUSTOM_GetParticleCurrentSize3D_Injected(ScriptingObjectPtr self,
                                                             const ParticleSystemParticle* particle, Vector3f* result)
{
    // The vector goes back through result because the function itself returns nothing. When the
    // system is missing the exception is raised and result is left untouched.
    WithSystem<void>(self, kReadSync, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                     { *result = system.GetParticleCurrentSize3D(*particle); });
}

void ParticleSystem_CUSTOM_GetParticleCurrentColor_Injected(ScriptingObjectPtr self,
                                                            const ParticleSystemParticle* particle, ColorRGBA32* result)
{
    WithSystem<void>(self, kReadSync, [&](ParticleSystem& system, ScriptingExceptionPtr&)
                     {
                         // The packed colour holds its first channel in the lowest byte. A value
                         // of 0x80402010 is unpacked as 0x10, 0x20, 0x40 and 0x80, in the order
                         // the constructor takes them.
                         const uint32_t color = system.GetParticleCurrentColor(*particle);
                         *result = ColorRGBA32(uint8_t(color), uint8_t(color >> 8), uint8_t(color >> 16),
                                               uint8_t(color >> 24));
                     });
}

// ---- The module views ----

bool MainModule_get_loop(ScriptingParticleModule* module)
{
    return WithModule(module, kReadSync, false, [](ParticleSystem& system) { return system.GetLooping(); });
}

void MainModule_set_loop(ScriptingParticleModule* module, bool loop)
{
    WithModule(module, kWriteSync, 0,
               [&](ParticleSystem& system)
               {
                   system.SetLooping(loop);
                   return 0;
               });
}

// Converts directly into the initial module's startColor. Any gradient that the new mode does not
// use, or that script leaves without a native object, therefore keeps its earlier contents there.
void MainModule_set_startColor(ScriptingParticleModule* module, const ScriptingMinMaxGradient* gradient)
{
    WithModule(module, kWriteSync, 0,
               [&](ParticleSystem& system)
               {
                   MinMaxGradientFromScripting(*gradient, system.GetModules().initial.startColor);
                   return 0;
               });
}

int32_t MainModule_get_simulationSpace(ScriptingParticleModule* module)
{
    // The native number is handed to script unchanged, so the two sides must agree on its values;
    // a view without a system reads as 0.
    return WithModule(module, kReadSync, 0, [](ParticleSystem& system) { return system.GetMoveWithTransform(); });
}

int32_t MainModule_get_maxParticles(ScriptingParticleModule* module)
{
    return WithModule(module, kReadSync, 0, [](ParticleSystem& system) { return system.GetMaxNumParticles(); });
}

bool ShapeModule_get_enabled(ScriptingParticleModule* module)
{
    return WithModule(module, kReadSync, false, [](ParticleSystem& system) { return system.GetModules().shape.enabled; });
}

void ShapeModule_set_enabled(ScriptingParticleModule* module, bool enabled)
{
    WithModule(module, kWriteSync, 0,
               [&](ParticleSystem& system)
               {
                   system.GetModules().shape.enabled = enabled;
                   return 0;
               });
}

ScriptingObjectPtr ShapeModule_get_texture(ScriptingParticleModule* module)
{
    // The null is given its type explicitly. A bare nullptr would make WithModule deduce
    // std::nullptr_t as the result type, and the wrapper could not be returned.
    return WithModule(module, kReadSync, ScriptingObjectPtr(nullptr),
                      [](ParticleSystem& system)
                      {
                          Texture2D* texture = system.GetModules().shape.texture;
                          return ScriptingWrapperFor(texture);
                      });
}

void ShapeModule_set_texture(ScriptingParticleModule* module, ScriptingObjectPtr texture_)
{
    ScriptingReferenceSlot texture(texture_);
    // Anything but a live texture clears it.
    Texture2D* value = object_cast<Texture2D>(static_cast<Object*>(texture.GetCachedPtr()));
    // The texture has been resolved by now, so a null or unsuitable argument still goes through
    // the setter and ends as an empty reference. A view without a system raises and stores
    // nothing.
    WithModule(module, kWriteSync, 0,
               [&](ParticleSystem& system)
               {
                   system.GetModules().shape.SetTexture(PPtr<Texture2D>(value));
                   return 0;
               });
}

float ShapeModule_get_textureClipThreshold(ScriptingParticleModule* module)
{
    return WithModule(module, kReadSync, 0.0f,
                      [](ParticleSystem& system) { return system.GetModules().shape.textureClipThreshold; });
}

// A threshold of 1.5 is stored as 1 and -0.2 as 0. NaN also ends as 0, because the comparison with
// 0 is false for it; testing for threshold < 0 instead would pass NaN on to std::min, which would
// return it.
void ShapeModule_set_textureClipThreshold(ScriptingParticleModule* module, float threshold)
{
    // As the stored value: 0 to 1, and not a number clips nothing.
    const float value = threshold >= 0.0f ? std::min(threshold, 1.0f) : 0.0f;
    WithModule(module, kWriteSync, 0,
               [&](ParticleSystem& system)
               {
                   system.GetModules().shape.textureClipThreshold = value;
                   return 0;
               });
}

// Shared path of the integer getters of the texture sheet module. The fallback parameter is fixed
// as int32_t, so an enumerator such as kRowRandom is converted here and does not become the result
// type that WithModule deduces.
template <class Read> int32_t SheetInt(ScriptingParticleModule* module, int32_t fallback, Read read)
{
    return WithModule(module, kReadSync, fallback, [&](ParticleSystem& system) { return read(system.GetModules().uv); });
}

bool TextureSheet_get_enabled(ScriptingParticleModule* module)
{
    return WithModule(module, kReadSync, false, [](ParticleSystem& system) { return system.GetModules().uv.enabled; });
}
int32_t TextureSheet_get_numTilesX(ScriptingParticleModule* module)
{
    return SheetInt(module, 0, [](const UVModule& uv) { return uv.tilesX; });
}
int32_t TextureSheet_get_numTilesY(ScriptingParticleModule* module)
{
    return SheetInt(module, 0, [](const UVModule& uv) { return uv.tilesY; });
}
int32_t TextureSheet_get_animation(ScriptingParticleModule* module)
{
    return SheetInt(module, 0, [](const UVModule& uv) { return uv.animationType; });
}
int32_t TextureSheet_get_rowMode(ScriptingParticleModule* module)
{
    // Without a system the row mode reads as random rows.
    return SheetInt(module, UVModule::kRowRandom, [](const UVModule& uv) { return uv.rowMode; });
}
int32_t TextureSheet_get_cycleCount(ScriptingParticleModule* module)
{
    // The cast gives script a whole number; a fractional part in cycles would be dropped.
    return SheetInt(module, 0, [](const UVModule& uv) { return int32_t(uv.cycles); });
}
int32_t TextureSheet_get_rowIndex(ScriptingParticleModule* module)
{
    return SheetInt(module, 0, [](const UVModule& uv) { return uv.rowIndex; });
}
// The curve travels through result, and the 0 returned by the body only satisfies WithModule.
// Script curve objects are created anew on each read, so script edits to them do not reach the
// module.
void TextureSheet_get_frameOverTime(ScriptingParticleModule* module, ScriptingMinMaxCurve* result)
{
    WithModule(module, kReadSync, 0,
               [&](ParticleSystem& system)
               {
                   MinMaxCurveToScripting(system.GetModules().uv.frameOverTime, *result);
                   return 0;
               });
}

bool Velocity_get_enabled(ScriptingParticleModule* module)
{
    return WithModule(module, kReadSync, false,
                      [](ParticleSystem& system) { return system.GetModules().velocity.enabled; });
}
// One body for the three axes. The member pointer is a template argument and not a parameter, so
// each instance has the plain getter signature that registration needs.
template <MinMaxCurve VelocityModule::*Axis> void Velocity_get_axis(ScriptingParticleModule* module, ScriptingMinMaxCurve* result)
{
    WithModule(module, kReadSync, 0,
               [&](ParticleSystem& system)
               {
                   MinMaxCurveToScripting(system.GetModules().velocity.*Axis, *result);
                   return 0;
               });
}
// ---- ZorvaEngine.ParticleSystemRenderer ----

int32_t ParticleSystemRenderer_CUSTOM_get_renderMode(ScriptingObjectPtr self)
{
    // The first template argument names the native type that the body works on, the second the
    // type returned to script.
    return RunCheckedInternalCall<ParticleSystemRenderer, int32_t>(
        self, [&](ParticleSystemRenderer& renderer, ScriptingExceptionPtr&) { return int32_t(renderer.GetRenderMode()); });
}

int32_t ParticleSystemRenderer_CUSTOM_GetMeshes(ScriptingObjectPtr self, ScriptingArrayPtr meshes_)
{
    return RunCheckedInternalCall<ParticleSystemRenderer, int32_t>(
        self,
        [&](ParticleSystemRenderer& renderer, ScriptingExceptionPtr& exception) -> int32_t
        {
            // Tested before the array argument is built, so the helper below is not constructed
            // from null.
            if (meshes_ == nullptr)
            {
                exception = CreateArgumentNullException("meshes");
                return 0;
            }
            ScriptingObjectArrayArgument meshes(meshes_);
            // A reference, not a copy: the loop has to fill the list that WriteBack later takes
            // its entries from.
            dynamic_array<Object*>& natives = meshes.Natives();
            // The smaller of the two counts wins. An array of 2 on a renderer with 3 meshes
            // receives the first 2, and an array of 5 has only its first 3 entries replaced.
            const int n = std::min(int(natives.size()), renderer.GetMeshCount());
            for (int i = 0; i < n; ++i)
                natives[size_t(i)] = renderer.GetMesh(i);
            // The loop changes only the native list; without this step the script array would not
            // receive the meshes.
            meshes.WriteBack();
            // The number of entries filled, which can be lower than the renderer's mesh count when
            // the array is short.
            return n;
        });
}

} // namespace

// ---- Registration ----

#define ZORVA_PARTICLE_CALL(FunctionType, Name, Implementation)                                                        \
    ScriptingApi::AddInternalCall<FunctionType>(Name, &Implementation)

// Binds each native end to its script name under an explicit function type. The names are plain
// text that the compiler cannot check, so a misspelled one still builds; the type, the name and
// the implementation have to be changed together.
void RegisterParticleSystemInternalCalls()
{
    ZORVA_PARTICLE_CALL(ParticleSystem_get_isPlaying_Function, "ZorvaEngine.ParticleSystem::get_isPlaying",
                        ParticleSystem_CUSTOM_get_isPlaying);
    ZORVA_PARTICLE_CALL(ParticleSystem_Play_Function, "ZorvaEngine.ParticleSystem::Play", ParticleSystem_CUSTOM_Play);
    ZORVA_PARTICLE_CALL(ParticleSystem_Stop_Function, "ZorvaEngine.ParticleSystem::Stop", ParticleSystem_CUSTOM_Stop);
    ZORVA_PARTICLE_CALL(ParticleSystem_Clear_Function, "ZorvaEngine.ParticleSystem::Clear", ParticleSystem_CUSTOM_Clear);
    ZORVA_PARTICLE_CALL(ParticleSystem_IsAlive_Function, "ZorvaEngine.ParticleSystem::IsAlive",
                        ParticleSystem_CUSTOM_IsAlive);
    ZORVA_PARTICLE_CALL(ParticleSystem_Emit_Internal_Function, "ZorvaEngine.ParticleSystem::Emit_Internal",
                        ParticleSystem_CUSTOM_Emit_Internal);
    ZORVA_PARTICLE_CALL(ParticleSystem_Emit_Injected_Function, "ZorvaEngine.ParticleSystem::Emit_Injected",
                        ParticleSystem_CUSTOM_Emit_Injected);
    ZORVA_PARTICLE_CALL(ParticleSystem_EmitOld_Internal_Function, "ZorvaEngine.ParticleSystem::EmitOld_Internal",
                        ParticleSystem_CUSTOM_EmitOld_Internal);
    ZORVA_PARTICLE_CALL(ParticleSystem_GetParticles_Function, "ZorvaEngine.ParticleSystem::GetParticles",
                        ParticleSystem_CUSTOM_GetParticles);
    ZORVA_PARTICLE_CALL(ParticleSystem_GetParticleCurrentSize3D_Injected_Function,
                        "ZorvaEngine.ParticleSystem::GetParticleCurrentSize3D_Injected",
                        ParticleSystem_CUSTOM_GetParticleCurrentSize3D_Injected);
    ZORVA_PARTICLE_CALL(ParticleSystem_GetParticleCurrentColor_Injected_Function,
                        "ZorvaEngine.ParticleSystem::GetParticleCurrentColor_Injected",
                        ParticleSystem_CUSTOM_GetParticleCurrentColor_Injected);

    // The module views are classes nested in ParticleSystem, hence the slash in their names, and
    // their methods carry the _Injected suffix. Calls of the same shape share one function type:
    // ParticleModule_GetBool_Function serves loop as well as the enabled getters.
    ZORVA_PARTICLE_CALL(ParticleModule_GetBool_Function, "ZorvaEngine.ParticleSystem/MainModule::get_loop_Injected",
                        MainModule_get_loop);
    ZORVA_PARTICLE_CALL(ParticleModule_SetBool_Function, "ZorvaEngine.ParticleSystem/MainModule::set_loop_Injected",
                        MainModule_set_loop);
    ZORVA_PARTICLE_CALL(ParticleModule_SetGradient_Function,
                        "ZorvaEngine.ParticleSystem/MainModule::set_startColor_Injected", MainModule_set_startColor);
    ZORVA_PARTICLE_CALL(ParticleModule_GetInt_Function,
                        "ZorvaEngine.ParticleSystem/MainModule::get_simulationSpace_Injected",
                        MainModule_get_simulationSpace);
    ZORVA_PARTICLE_CALL(ParticleModule_GetInt_Function, "ZorvaEngine.ParticleSystem/MainModule::get_maxParticles_Injected",
                        MainModule_get_maxParticles);

    ZORVA_PARTICLE_CALL(ParticleModule_GetObject_Function, "ZorvaEngine.ParticleSystem/ShapeModule::get_texture_Injected",
                        ShapeModule_get_texture);
    ZORVA_PARTICLE_CALL(ParticleModule_SetObject_Function, "ZorvaEngine.ParticleSystem/ShapeModule::set_texture_Injected",
                        ShapeModule_set_texture);
    ZORVA_PARTICLE_CALL(ParticleModule_SetFloat_Function,
                        "ZorvaEngine.ParticleSystem/ShapeModule::set_textureClipThreshold_Injected",
                        ShapeModule_set_textureClipThreshold);
    // The chapter map also switches the shape and reads the threshold back.
    ZORVA_PARTICLE_CALL(ParticleModule_GetBool_Function, "ZorvaEngine.ParticleSystem/ShapeModule::get_enabled_Injected",
                        ShapeModule_get_enabled);
    ZORVA_PARTICLE_CALL(ParticleModule_SetBool_Function, "ZorvaEngine.ParticleSystem/ShapeModule::set_enabled_Injected",
                        ShapeModule_set_enabled);
    ZORVA_PARTICLE_CALL(ParticleModule_GetFloat_Function,
                        "ZorvaEngine.ParticleSystem/ShapeModule::get_textureClipThreshold_Injected",
                        ShapeModule_get_textureClipThreshold);

    ZORVA_PARTICLE_CALL(ParticleModule_GetBool_Function,
                        "ZorvaEngine.ParticleSystem/TextureSheetAnimationModule::get_enabled_Injected",
                        TextureSheet_get_enabled);
    ZORVA_PARTICLE_CALL(ParticleModule_GetInt_Function,
                        "ZorvaEngine.ParticleSystem/TextureSheetAnimationModule::get_numTilesX_Injected",
                        TextureSheet_get_numTilesX);
    ZORVA_PARTICLE_CALL(ParticleModule_GetInt_Function,
                        "ZorvaEngine.ParticleSystem/TextureSheetAnimationModule::get_numTilesY_Injected",
                        TextureSheet_get_numTilesY);
    ZORVA_PARTICLE_CALL(ParticleModule_GetInt_Function,
                        "ZorvaEngine.ParticleSystem/TextureSheetAnimationModule::get_animation_Injected",
                        TextureSheet_get_animation);
    ZORVA_PARTICLE_CALL(ParticleModule_GetInt_Function,
                        "ZorvaEngine.ParticleSystem/TextureSheetAnimationModule::get_rowMode_Injected",
                        TextureSheet_get_rowMode);
    // A curve getter has its own function type because it returns nothing and takes a second
    // pointer for the result.
    ZORVA_PARTICLE_CALL(ParticleModule_GetCurve_Function,
                        "ZorvaEngine.ParticleSystem/TextureSheetAnimationModule::get_frameOverTime_Injected",
                        TextureSheet_get_frameOverTime);
    ZORVA_PARTICLE_CALL(ParticleModule_GetInt_Function,
                        "ZorvaEngine.ParticleSystem/TextureSheetAnimationModule::get_cycleCount_Injected",
                        TextureSheet_get_cycleCount);
    ZORVA_PARTICLE_CALL(ParticleModule_GetInt_Function,
                        "ZorvaEngine.ParticleSystem/TextureSheetAnimationModule::get_rowIndex_Injected",
                        TextureSheet_get_rowIndex);

    ZORVA_PARTICLE_CALL(ParticleModule_GetBool_Function,
                        "ZorvaEngine.ParticleSystem/VelocityOverLifetimeModule::get_enabled_Injected",
                        Velocity_get_enabled);
    // Each axis registers its own instance of the template. The macro splits its arguments at
    // commas, so an instance with two template arguments could not be written here in this form.
    ZORVA_PARTICLE_CALL(ParticleModule_GetCurve_Function,
                        "ZorvaEngine.ParticleSystem/VelocityOverLifetimeModule::get_x_Injected",
                        Velocity_get_axis<&VelocityModule::x>);
    ZORVA_PARTICLE_CALL(ParticleModule_GetCurve_Function,
                        "ZorvaEngine.ParticleSystem/VelocityOverLifetimeModule::get_y_Injected",
                        Velocity_get_axis<&VelocityModule::y>);
    ZORVA_PARTICLE_CALL(ParticleModule_GetCurve_Function,
                        "ZorvaEngine.ParticleSystem/VelocityOverLifetimeModule::get_z_Injected",
                        Velocity_get_axis<&VelocityModule::z>);

    ZORVA_PARTICLE_CALL(ParticleSystemRenderer_get_renderMode_Function,
                        "ZorvaEngine.ParticleSystemRenderer::get_renderMode",
                        ParticleSystemRenderer_CUSTOM_get_renderMode);
    ZORVA_PARTICLE_CALL(ParticleSystemRenderer_GetMeshes_Function, "ZorvaEngine.ParticleSystemRenderer::GetMeshes",
                        ParticleSystemRenderer_CUSTOM_GetMeshes);
}
#undef ZORVA_PARTICLE_CALL
