/*
 * Lets the animation system read and write settings of two component types by property name: force
 * fields through a list of getter and setter pairs, particle systems through static tables of
 * rows. A particle system property is known by the CRC-32 of its name. The first lookup gathers
 * the rows of the module tables into one list sorted by that key; binding stores the key in the
 * bound curve, and a later read or write searches the list again and ends in ReadRow or WriteRow.
 * Force field writes unshare the parameter block first, and particle system writes wait for the
 * jobs, except for the three rows that go through the system's own setters.
 */
#include "Modules/ParticleSystem/ParticleSystemPropertyBinding.h"

#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"

namespace
{
typedef ParticleSystemForceFieldParameters Parameters;

// Starts out null. Registration and removal both hand this variable to the slot functions together
// with the component type and the binding kind, so the two calls have to name the same three.
ForceFieldPropertyBinding* s_ForceFieldBinding = nullptr;

// The cast is unchecked. It relies on the binding being registered for ParticleSystemForceField,
// so that a target reaching these accessors is one.
const Parameters& Read(Object& target)
{
    return static_cast<ParticleSystemForceField&>(target).GetParameters();
}
// Writes go to a block of the component's own: a job that holds the old one keeps reading it.
Parameters& Write(Object& target)
{
    return static_cast<ParticleSystemForceField&>(target).UnshareParameters();
}

// The member pointer is a template argument, so each field gets its own plain function whose
// address AddProperty can take; nothing has to be captured or looked up at run time.
template <float Parameters::*Field> float GetValue(Object& target)
{
    return Read(target).*Field;
}
// Stores the value as it comes. Unlike the module rows further down, force field floats have no
// range rule here, so a negative or very large value reaches the parameters unchanged.
template <float Parameters::*Field> void SetValue(Object& target, float value)
{
    Write(target).*Field = value;
}

// The randomness is a vector, and a member pointer cannot name one component of it, so the axis is
// the template argument instead: 0 for x and 1 for y.
template <int Axis> float GetRandomness(Object& target)
{
    return Read(target).m_RotationRandomness[Axis];
}
template <int Axis> void SetRandomness(Object& target, float value)
{
    Write(target).m_RotationRandomness[Axis] = value;
}

// Minimum picks between the two constants of a curve, which are published as separate properties:
// false reads scalar, true reads minScalar.
template <MinMaxCurve Parameters::*Curve, bool Minimum> float GetConstant(Object& target)
{
    const MinMaxCurve& curve = Read(target).*Curve;
    return Minimum ? curve.minScalar : curve.scalar;
}
template <MinMaxCurve Parameters::*Curve, bool Minimum> void SetConstant(Object& target, float value)
{
    // Write is called once and its reference kept, so that the new constant and the
    // UpdatePolyCurves call below act on the same unshared block.
    MinMaxCurve& curve = Write(target).*Curve;
    (Minimum ? curve.minScalar : curve.scalar) = value;
    // Has to follow the store, because it works on the curve as it stands with the new constant.
    curve.UpdatePolyCurves();
}

// Animation values travel as floats even for a bool property, so a flag reads as exactly 0 or 1.
template <bool Parameters::*Flag> float GetFlag(Object& target)
{
    return Read(target).*Flag ? 1.0f : 0.0f;
}
template <bool Parameters::*Flag> void SetFlag(Object& target, float value)
{
    // The same dead zone as in IsSwitchOn: -0.001 to 0.001, both ends included, means off. An
    // interpolated curve that ends at 0.0004 instead of 0 therefore still clears the flag, while
    // -1 sets it.
    Write(target).*Flag = value < -0.001f || value > 0.001f;
}

// Publishes one curve as two float properties. The names are passed separately because the
// published name and the C++ member differ, as with m_DirectionX and m_DirectionCurveX.
template <MinMaxCurve Parameters::*Curve>
void AddCurve(ForceFieldPropertyBinding& binding, const char* scalarName, const char* minimumName)
{
    binding.AddProperty(scalarName, TypeOf<float>(), &GetConstant<Curve, false>, &SetConstant<Curve, false>);
    binding.AddProperty(minimumName, TypeOf<float>(), &GetConstant<Curve, true>, &SetConstant<Curve, true>);
}
} // namespace

// Builds the complete property list up front, in contrast to the particle system binding, which
// makes its list at the first lookup. The strings are the names under which the properties are
// published, so changing one cuts off whatever refers to the old name, even if the member behind
// it stays the same.
ForceFieldPropertyBinding* CreateForceFieldAnimationBinding()
{
    ForceFieldPropertyBinding* binding = ZORVA_NEW(ForceFieldPropertyBinding, kMemAnimation)();
    binding->AddProperty("m_Parameters.m_StartRange", TypeOf<float>(), &GetValue<&Parameters::m_StartRange>,
                         &SetValue<&Parameters::m_StartRange>);
    binding->AddProperty("m_Parameters.m_EndRange", TypeOf<float>(), &GetValue<&Parameters::m_EndRange>,
                         &SetValue<&Parameters::m_EndRange>);
    binding->AddProperty("m_Parameters.m_Length", TypeOf<float>(), &GetValue<&Parameters::m_Length>,
                         &SetValue<&Parameters::m_Length>);
    binding->AddProperty("m_Parameters.m_GravityFocus", TypeOf<float>(), &GetValue<&Parameters::m_GravityFocus>,
                         &SetValue<&Parameters::m_GravityFocus>);
    binding->AddProperty("m_Parameters.m_RotationRandomness.x", TypeOf<float>(), &GetRandomness<0>,
                         &SetRandomness<0>);
    binding->AddProperty("m_Parameters.m_RotationRandomness.y", TypeOf<float>(), &GetRandomness<1>,
                         &SetRandomness<1>);
    AddCurve<&Parameters::m_DirectionCurveX>(*binding, "m_Parameters.m_DirectionX.scalar",
                                             "m_Parameters.m_DirectionX.minScalar");
    AddCurve<&Parameters::m_DirectionCurveY>(*binding, "m_Parameters.m_DirectionY.scalar",
                                             "m_Parameters.m_DirectionY.minScalar");
    AddCurve<&Parameters::m_DirectionCurveZ>(*binding, "m_Parameters.m_DirectionZ.scalar",
                                             "m_Parameters.m_DirectionZ.minScalar");
    AddCurve<&Parameters::m_GravityCurve>(*binding, "m_Parameters.m_Gravity.scalar", "m_Parameters.m_Gravity.minScalar");
    AddCurve<&Parameters::m_RotationSpeedCurve>(*binding, "m_Parameters.m_RotationSpeed.scalar",
                                                "m_Parameters.m_RotationSpeed.minScalar");
    AddCurve<&Parameters::m_RotationAttractionCurve>(*binding, "m_Parameters.m_RotationAttraction.scalar",
                                                     "m_Parameters.m_RotationAttraction.minScalar");
    AddCurve<&Parameters::m_DragCurve>(*binding, "m_Parameters.m_Drag.scalar", "m_Parameters.m_Drag.minScalar");
    AddCurve<&Parameters::m_VectorFieldSpeedCurve>(*binding, "m_Parameters.m_VectorFieldSpeed.scalar",
                                                   "m_Parameters.m_VectorFieldSpeed.minScalar");
    AddCurve<&Parameters::m_VectorFieldAttractionCurve>(*binding, "m_Parameters.m_VectorFieldAttraction.scalar",
                                                        "m_Parameters.m_VectorFieldAttraction.minScalar");
    // Published as bool, yet read and written through the float accessors, which convert with
    // GetFlag and SetFlag.
    binding->AddProperty("m_Parameters.m_MultiplyDragByParticleSize", TypeOf<bool>(),
                         &GetFlag<&Parameters::m_MultiplyDragByParticleSize>,
                         &SetFlag<&Parameters::m_MultiplyDragByParticleSize>);
    binding->AddProperty("m_Parameters.m_MultiplyDragByParticleVelocity", TypeOf<bool>(),
                         &GetFlag<&Parameters::m_MultiplyDragByParticleVelocity>,
                         &SetFlag<&Parameters::m_MultiplyDragByParticleVelocity>);
    return binding;
}

// Hands over the creation function rather than a finished object, so this call itself does not
// build the binding.
void RegisterForceFieldAnimationBinding()
{
    RegisterAnimationBindingSlot(TypeOf<ParticleSystemForceField>(), kForceFieldBindingKind, s_ForceFieldBinding,
                                 &CreateForceFieldAnimationBinding);
}

void UnregisterForceFieldAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<ParticleSystemForceField>(), kForceFieldBindingKind, s_ForceFieldBinding);
}

// The module tables.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Decides which type a row's untyped field pointer is cast to and which rule a write follows. A
// new kind needs a case in ReadRow and in WriteRow, and a place in the bool test of
// RegisterProperties if it is to be published as a bool.
enum PropertyKind : uint8_t
{
    kSwitch,        // a bool, on outside the dead zone around 0
    kFloatSwitch,   // the same, published as a float
    kNonZeroSwitch, // a bool that any non-zero value sets
    kScalar,        // a curve's scalar, then its range rule
    kMinScalar,     // a curve's minScalar, then its range rule
    kFloat,         // a plain float, limited to its range
    kVector,        // one component; then every component of the vector is limited
    kColor,         // one colour channel, unlimited
    kInteger,       // truncated toward zero, saturated, then limited
    kLooping,       // the read-only state's values, through the system's own setters, without waiting
    kSimulationSpeed,
    kStartDelay,
};

// Marks a side of a range as unlimited. For floats it can go straight into std::clamp, where it
// changes nothing; integer rows have to test for it before they convert a limit.
constexpr float kInf = std::numeric_limits<float>::infinity();

// One animatable property of a particle system. The position of a row in its table becomes the
// index stored in its entry, and the entries are rebuilt in each run, so rows may be reordered
// freely. The name may not change lightly: its CRC is the key that bindings carry.
struct PropertyTableRow
{
    const char* name;
    PropertyKind kind;
    // Index of the float inside the field for kVector and kColor rows; the other kinds leave it 0
    // and do not read it.
    uint8_t component;
    // How many floats a kVector write limits. Colour rows leave it 0 because they have no range to
    // apply.
    uint8_t components;
    float lo;
    float hi;
    // Returns the address of the setting inside the given system. It is null for kLooping,
    // kSimulationSpeed and kStartDelay, so these kinds must be dealt with before anything calls
    // it.
    void* (*field)(ParticleSystem& system);
};

// NaN counts as off, since both comparisons are false for it.
bool IsSwitchOn(float value)
{
    return value < -0.001f || value > 0.001f;
}

// Converting a float outside the int32_t range, or a NaN, is undefined in C++, so those cases are
// settled before the cast. For example, 7.9 gives 7, -7.9 gives -7, 3e9 gives 2147483647 and NaN
// gives 0.
int32_t TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // This is 2^31. The largest int32_t, 2147483647, has no exact float, so the test uses the
    // first value that no longer fits, with >= rather than >.
    if (value >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// One finite side is enough. A row with 0 and kInf has a range; only a row that is open on both
// sides has none.
bool HasRange(const PropertyTableRow& row)
{
    return row.lo != -kInf || row.hi != kInf;
}

// Turns any kind of setting into the float that the animation system works with. The row's kind
// must match the real type behind the field pointer, because the casts from void* check nothing.
float ReadRow(const PropertyTableRow& row, ParticleSystem& system)
{
    switch (row.kind)
    {
    case kSwitch:
    case kFloatSwitch:
    case kNonZeroSwitch:
        return *static_cast<bool*>(row.field(system)) ? 1.0f : 0.0f;
    case kScalar:
        return static_cast<MinMaxCurve*>(row.field(system))->scalar;
    case kMinScalar:
        return static_cast<MinMaxCurve*>(row.field(system))->minScalar;
    case kFloat:
        return *static_cast<float*>(row.field(system));
    // The field's address is taken as the start of consecutive floats, and component selects one.
    // The row "ShapeModule.m_Scale.z" has component 2 and reads the third.
    case kVector:
    case kColor:
        return static_cast<float*>(row.field(system))[row.component];
    case kInteger:
        // A float holds whole numbers exactly only up to 2^24, so a larger integer may read back
        // rounded: 16777217 reads as 16777216.
        return float(*static_cast<int32_t*>(row.field(system)));
    case kLooping:
        return system.GetLooping() ? 1.0f : 0.0f;
    case kSimulationSpeed:
        return system.GetSimulationSpeed();
    case kStartDelay:
        return system.GetStartDelay();
    }
    // The cases above cover each enumerator and return, and there is no default label, so a kind
    // added without a case would read as 0.
    return 0.0f;
}

// Works in two stages. The three kinds that belong to the system's own setters are finished and
// return first; the rest wait for the jobs and then store directly into the module, applying the
// row's rule.
void WriteRow(const PropertyTableRow& row, ParticleSystem& system, float value)
{
    switch (row.kind)
    {
    // These three must return before the second switch: their rows carry no field function, and
    // they are meant to skip the wait for the jobs.
    case kLooping:
        system.SetLooping(IsSwitchOn(value));
        return;
    case kSimulationSpeed:
        system.SetSimulationSpeed(value);
        return;
    case kStartDelay:
        system.SetStartDelay(value);
        return;
    default:
        break;
    }
    // The job reads these settings while it runs.
    system.SyncJobs(true);
    // From here on the module memory is written in place, which is why this switch may only run
    // after the wait. A kind without a case ends in the default label and is dropped silently.
    switch (row.kind)
    {
    case kSwitch:
    case kFloatSwitch:
        *static_cast<bool*>(row.field(system)) = IsSwitchOn(value);
        break;
    case kNonZeroSwitch:
        *static_cast<bool*>(row.field(system)) = value != 0.0f;
        break;
    case kScalar:
    case kMinScalar:
    {
        // Both kinds change one constant, but the update and the range rule that follow are given
        // the whole curve, so a write to scalar also brings the rest of the curve before the rule.
        MinMaxCurve& curve = *static_cast<MinMaxCurve*>(row.field(system));
        (row.kind == kScalar ? curve.scalar : curve.minScalar) = value;
        curve.UpdatePolyCurves();
        // Open curves skip this step. It comes after the store and the update, so the range is
        // applied to the curve with its new value already in it.
        if (HasRange(row))
            ClampMinMaxCurve(curve, row.lo, row.hi);
        break;
    }
    case kFloat:
        *static_cast<float*>(row.field(system)) = std::clamp(value, row.lo, row.hi);
        break;
    case kVector:
    {
        float* vector = static_cast<float*>(row.field(system));
        vector[row.component] = value;
        // Limits every component, not just the one written. With a range of 0 and up and a stored
        // pair of (-1, 5), writing 3 to y first gives (-1, 3) and then (0, 3), so x changes as
        // well.
        for (int i = 0; i < row.components; ++i)
            vector[i] = std::clamp(vector[i], row.lo, row.hi);
        break;
    }
    case kColor:
        static_cast<float*>(row.field(system))[row.component] = value;
        break;
    case kInteger:
    {
        // Truncation comes before the limits. For the burst count, limited to 0 to 8, a value of
        // 9.7 becomes 9 and then 8; -0.5 becomes 0 at once.
        int32_t number = TruncateToInt(value);
        // Each side is converted only when it is finite, since turning an infinity into an int32_t
        // is undefined. Cycle counts, for instance, have a lower limit of 0 and no upper one.
        if (row.lo != -kInf)
            number = std::max(number, int32_t(row.lo));
        if (row.hi != kInf)
            number = std::min(number, int32_t(row.hi));
        *static_cast<int32_t*>(row.field(system)) = number;
        break;
    }
    default:
        break;
    }
}

// Puts the common interface in front of one table. It stores only a pointer to the rows, so the
// table must outlive it; the tables below are static constants. The object in turn is pointed to
// by the entries it registers and must stay where it is.
class ModulePropertyBindings final : public IParticleSystemModulePropertyBindings
{
public:
    // Taking the array by reference lets the compiler deduce N, so the count follows the table
    // when rows are added or removed.
    template <size_t N> explicit ModulePropertyBindings(const PropertyTableRow (&rows)[N]) : m_Rows(rows), m_Count(N) {}

    void RegisterProperties(std::vector<PropertyBindingEntry>& entries) const override
    {
        for (size_t i = 0; i < m_Count; ++i)
        {
            const PropertyTableRow& row = m_Rows[i];
            // kFloatSwitch is left out on purpose of its kind: it is stored as a bool but
            // published as a float. Integer rows are published as floats too.
            const bool isBool = row.kind == kSwitch || row.kind == kNonZeroSwitch || row.kind == kLooping;
            // The key hashes the name without its terminating zero, the same way GenerateBinding
            // hashes the attribute it is asked for. If the two differed, no property would be
            // found.
            entries.push_back({Crc32Compute(row.name, std::strlen(row.name)), this,
                               isBool ? TypeOf<bool>() : TypeOf<float>(), int32_t(i)});
        }
    }
    float GetFloatValue(ParticleSystem& system, int32_t index) const override
    {
        // The sign is tested first, because a negative index converted to size_t would become a
        // huge number. An index outside the table reads as 0, and the setter ignores it.
        return index >= 0 && size_t(index) < m_Count ? ReadRow(m_Rows[index], system) : 0.0f;
    }
    void SetFloatValue(ParticleSystem& system, int32_t index, float value) const override
    {
        if (index >= 0 && size_t(index) < m_Count)
            WriteRow(m_Rows[index], system, value);
    }

private:
    const PropertyTableRow* m_Rows;
    size_t m_Count;
};

// A lambda without captures converts to the plain function pointer that a row holds. The result is
// a void*, so the compiler cannot tell whether the kind fits the member: a curve kind needs a
// MinMaxCurve, kInteger an int32_t, the switches a bool, and vectors and colours consecutive
// floats. Check this by hand for each new row.
#define ZP_FIELD(expr) [](ParticleSystem& s) -> void* { return &(s.GetModules().expr); }
#define ZP_ROW(name, kind, expr) {name, kind, 0, 0, -kInf, kInf, ZP_FIELD(expr)}
#define ZP_SWITCH(name, expr) ZP_ROW(name, kSwitch, expr)
#define ZP_FLOAT(name, expr, lo, hi) {name, kFloat, 0, 0, lo, hi, ZP_FIELD(expr)}
#define ZP_INT(name, expr, lo, hi) {name, kInteger, 0, 0, lo, hi, ZP_FIELD(expr)}
// Makes two rows from one curve, both with the same range and field. Adjacent string literals are
// joined, so the name has to be a literal: "SizeModule.curve" yields "SizeModule.curve.scalar" and
// "SizeModule.curve.minScalar".
#define ZP_CURVE(name, expr, lo, hi)                                                                                   \
    {name ".scalar", kScalar, 0, 0, lo, hi, ZP_FIELD(expr)}, {name ".minScalar", kMinScalar, 0, 0, lo, hi, ZP_FIELD(expr)}
#define ZP_FREE_CURVE(name, expr) ZP_CURVE(name, expr, -kInf, kInf)
#define ZP_VECTOR(name, expr, component, components, lo, hi)                                                          \
    {name, kVector, component, components, lo, hi, ZP_FIELD(expr)}
// Both rows point at the whole vector and differ only in component; the component count of 2 makes
// a write to either one limit both.
#define ZP_PAIR_AT_LEAST_0(name, expr)                                                                                 \
    ZP_VECTOR(name ".x", expr, 0, 2, 0.0f, kInf), ZP_VECTOR(name ".y", expr, 1, 2, 0.0f, kInf)
#define ZP_CHANNELS(name, expr)                                                                                        \
    {name ".r", kColor, 0, 0, -kInf, kInf, ZP_FIELD(expr)}, {name ".g", kColor, 1, 0, -kInf, kInf, ZP_FIELD(expr)},    \
        {name ".b", kColor, 2, 0, -kInf, kInf, ZP_FIELD(expr)}, {name ".a", kColor, 3, 0, -kInf, kInf, ZP_FIELD(expr)}
// Expands to eight rows, the r, g, b and a channels of minColor and then of maxColor. Only these
// two constant colours can be animated, not the keys of a gradient.
#define ZP_GRADIENT(name, expr) ZP_CHANNELS(name ".minColor", expr.minColor), ZP_CHANNELS(name ".maxColor", expr.maxColor)

const PropertyTableRow kClampVelocityRows[] = {
    ZP_SWITCH("ClampVelocityModule.enabled", clampVelocity.enabled),
    ZP_CURVE("ClampVelocityModule.x", clampVelocity.x, 0.0f, kInf),
    ZP_CURVE("ClampVelocityModule.y", clampVelocity.y, 0.0f, kInf),
    ZP_CURVE("ClampVelocityModule.z", clampVelocity.z, 0.0f, kInf),
    ZP_CURVE("ClampVelocityModule.magnitude", clampVelocity.magnitude, 0.0f, kInf),
    ZP_FLOAT("ClampVelocityModule.dampen", clampVelocity.dampen, 0.0f, 1.0f),
    ZP_CURVE("ClampVelocityModule.drag", clampVelocity.drag, 0.0f, 100000.0f),
};

// The names are the published ones and need not match the members, as m_Dampen and dampen show.
// collidesWithDynamic is the one row of kind kFloatSwitch.
const PropertyTableRow kCollisionRows[] = {
    ZP_SWITCH("CollisionModule.enabled", collision.enabled),
    ZP_CURVE("CollisionModule.m_Dampen", collision.dampen, 0.0f, 1.0f),
    ZP_CURVE("CollisionModule.m_Bounce", collision.bounce, 0.0f, 2.0f),
    ZP_CURVE("CollisionModule.m_EnergyLossOnCollision", collision.energyLossOnCollision, 0.0f, 1.0f),
    ZP_FLOAT("CollisionModule.minKillSpeed", collision.minKillSpeed, 0.0f, kInf),
    ZP_FLOAT("CollisionModule.maxKillSpeed", collision.maxKillSpeed, 0.0f, kInf),
    ZP_ROW("CollisionModule.collidesWithDynamic", kFloatSwitch, collision.collidesWithDynamic),
    ZP_FLOAT("CollisionModule.radiusScale", collision.radiusScale, 0.0001f, kInf),
    ZP_FLOAT("CollisionModule.colliderForce", collision.colliderForce, 0.0f, kInf),
};

const PropertyTableRow kColorBySpeedRows[] = {
    ZP_SWITCH("ColorBySpeedModule.enabled", colorBySpeed.enabled),
    ZP_GRADIENT("ColorBySpeedModule.gradient", colorBySpeed.gradient),
    ZP_PAIR_AT_LEAST_0("ColorBySpeedModule.range", colorBySpeed.range),
};

const PropertyTableRow kColorRows[] = {
    ZP_SWITCH("ColorModule.enabled", color.enabled),
    ZP_GRADIENT("ColorModule.gradient", color.gradient),
};

// Two groups of four curves and two colours, all without limits. The digits in a name are the
// indices: "vector1_2" is vectors[1][2].
const PropertyTableRow kCustomDataRows[] = {
    ZP_SWITCH("CustomDataModule.enabled", customData.enabled),
    ZP_FREE_CURVE("CustomDataModule.vector0_0", customData.vectors[0][0]),
    ZP_FREE_CURVE("CustomDataModule.vector0_1", customData.vectors[0][1]),
    ZP_FREE_CURVE("CustomDataModule.vector0_2", customData.vectors[0][2]),
    ZP_FREE_CURVE("CustomDataModule.vector0_3", customData.vectors[0][3]),
    ZP_FREE_CURVE("CustomDataModule.vector1_0", customData.vectors[1][0]),
    ZP_FREE_CURVE("CustomDataModule.vector1_1", customData.vectors[1][1]),
    ZP_FREE_CURVE("CustomDataModule.vector1_2", customData.vectors[1][2]),
    ZP_FREE_CURVE("CustomDataModule.vector1_3", customData.vectors[1][3]),
    ZP_GRADIENT("CustomDataModule.color0", customData.colors[0]),
    ZP_GRADIENT("CustomDataModule.color1", customData.colors[1]),
};

const PropertyTableRow kExternalForcesRows[] = {
    ZP_SWITCH("ExternalForcesModule.enabled", externalForces.enabled),
    ZP_CURVE("ExternalForcesModule.multiplierCurve", externalForces.multiplierCurve, 0.0f, kInf),
};

// The index is used twice: #i puts it into the published name, and it selects the array element in
// the field function. It therefore has to be a literal, so that ZP_BURST_TIME(3) gives
// "EmissionModule.m_Bursts.Array.data[3].time" and bursts[3].time.
#define ZP_BURST_COUNT(i)                                                                                              \
    ZP_CURVE("EmissionModule.m_Bursts.Array.data[" #i "].countCurve", emission.data.bursts[i].countCurve, 0.0f, kInf)
#define ZP_BURST_TIME(i) ZP_FLOAT("EmissionModule.m_Bursts.Array.data[" #i "].time", emission.data.bursts[i].time, 0.0f, kInf)
#define ZP_BURST_CYCLES(i)                                                                                             \
    ZP_INT("EmissionModule.m_Bursts.Array.data[" #i "].cycleCount", emission.data.bursts[i].cycleCount, 0.0f, kInf)
#define ZP_BURST_INTERVAL(i)                                                                                           \
    ZP_FLOAT("EmissionModule.m_Bursts.Array.data[" #i "].repeatInterval", emission.data.bursts[i].repeatInterval,      \
             0.0001f, kInf)
#define ZP_BURST_PROBABILITY(i)                                                                                        \
    ZP_FLOAT("EmissionModule.m_Bursts.Array.data[" #i "].probability", emission.data.bursts[i].probability, 0.0f, 1.0f)
// Takes the name of a burst macro and applies it to the indices 0 to 7. With ZP_BURST_COUNT it
// yields sixteen rows, since each curve makes two; with the others it yields eight.
#define ZP_EIGHT(row) row(0), row(1), row(2), row(3), row(4), row(5), row(6), row(7)

// All eight burst slots are published whatever the current burst count is, so a slot can be
// animated before the count includes it. The upper limit of m_BurstCount equals the number of
// slots listed here and has to change together with ZP_EIGHT.
const PropertyTableRow kEmissionRows[] = {
    ZP_SWITCH("EmissionModule.enabled", emission.enabled),
    ZP_CURVE("EmissionModule.rateOverTime", emission.data.rateOverTime, 0.0f, 10000000.0f),
    ZP_CURVE("EmissionModule.rateOverDistance", emission.data.rateOverDistance, 0.0f, 10000000.0f),
    ZP_EIGHT(ZP_BURST_COUNT),
    ZP_EIGHT(ZP_BURST_TIME),
    ZP_EIGHT(ZP_BURST_CYCLES),
    ZP_EIGHT(ZP_BURST_INTERVAL),
    ZP_EIGHT(ZP_BURST_PROBABILITY),
    ZP_INT("EmissionModule.m_BurstCount", emission.data.m_BurstCount, 0.0f, 8.0f),
};

const PropertyTableRow kForceRows[] = {
    ZP_SWITCH("ForceModule.enabled", force.enabled),
    ZP_FREE_CURVE("ForceModule.x", force.x),
    ZP_FREE_CURVE("ForceModule.y", force.y),
    ZP_FREE_CURVE("ForceModule.z", force.z),
    ZP_SWITCH("ForceModule.randomizePerFrame", force.randomizePerFrame),
};

const PropertyTableRow kInheritVelocityRows[] = {
    ZP_SWITCH("InheritVelocityModule.enabled", inheritVelocity.enabled),
    ZP_CURVE("InheritVelocityModule.m_Curve", inheritVelocity.curve, -100000.0f, 100000.0f),
};

constexpr float kMaxRotation = 1745.3292f;

// The first three rows belong to the system rather than to the module, so their names have no
// module prefix and their field is null. Their limits are open because WriteRow passes the value
// on without using them.
const PropertyTableRow kInitialRows[] = {
    {"looping", kLooping, 0, 0, -kInf, kInf, nullptr},
    {"simulationSpeed", kSimulationSpeed, 0, 0, -kInf, kInf, nullptr},
    {"startDelay", kStartDelay, 0, 0, -kInf, kInf, nullptr},
    ZP_CURVE("InitialModule.startLifetime", initial.startLifetime, 0.0001f, kInf),
    ZP_CURVE("InitialModule.startSpeed", initial.startSpeed, -100000.0f, 100000.0f),
    ZP_CURVE("InitialModule.startSize", initial.startSize, 0.0f, 100000.0f),
    ZP_CURVE("InitialModule.startSizeY", initial.startSizeY, 0.0f, 100000.0f),
    ZP_CURVE("InitialModule.startSizeZ", initial.startSizeZ, 0.0f, 100000.0f),
    ZP_CURVE("InitialModule.startRotationX", initial.startRotationX, -kMaxRotation, kMaxRotation),
    ZP_CURVE("InitialModule.startRotationY", initial.startRotationY, -kMaxRotation, kMaxRotation),
    ZP_CURVE("InitialModule.startRotation", initial.startRotation, -kMaxRotation, kMaxRotation),
    ZP_GRADIENT("InitialModule.startColor", initial.startColor),
    ZP_FLOAT("InitialModule.randomizeRotationDirection", initial.randomizeRotationDirection, 0.0f, 1.0f),
    ZP_CURVE("InitialModule.gravityModifier", initial.gravityModifier, -100000.0f, 100000.0f),
};

const PropertyTableRow kLightsRows[] = {
    ZP_SWITCH("LightsModule.enabled", lights.enabled),
    ZP_FLOAT("LightsModule.ratio", lights.ratio, 0.0f, 1.0f),
    ZP_SWITCH("LightsModule.randomDistribution", lights.randomDistribution),
    ZP_SWITCH("LightsModule.useParticleColor", lights.useParticleColor),
    ZP_SWITCH("LightsModule.sizeAffectsRange", lights.sizeAffectsRange),
    ZP_SWITCH("LightsModule.alphaAffectsIntensity", lights.alphaAffectsIntensity),
    ZP_CURVE("LightsModule.rangeCurve", lights.rangeCurve, 0.0f, kInf),
    ZP_CURVE("LightsModule.intensityCurve", lights.intensityCurve, 0.0f, kInf),
};

// damping is the one row of kind kNonZeroSwitch: a value of 0.0005 turns it on, whereas the same
// value leaves the enabled switch off.
const PropertyTableRow kNoiseRows[] = {
    ZP_SWITCH("NoiseModule.enabled", noise.enabled),
    ZP_CURVE("NoiseModule.strength", noise.strength, -100000.0f, 100000.0f),
    ZP_CURVE("NoiseModule.strengthY", noise.strengthY, -100000.0f, 100000.0f),
    ZP_CURVE("NoiseModule.strengthZ", noise.strengthZ, -100000.0f, 100000.0f),
    ZP_FLOAT("NoiseModule.frequency", noise.frequency, 0.0001f, 100000.0f),
    ZP_ROW("NoiseModule.damping", kNonZeroSwitch, noise.damping),
    ZP_FLOAT("NoiseModule.octaveMultiplier", noise.octaveMultiplier, 0.0f, 1.0f),
    ZP_FLOAT("NoiseModule.octaveScale", noise.octaveScale, 1.0f, 4.0f),
    ZP_CURVE("NoiseModule.scrollSpeed", noise.scrollSpeed, -100000.0f, 100000.0f),
    ZP_CURVE("NoiseModule.remap", noise.remap, -100000.0f, 100000.0f),
    ZP_CURVE("NoiseModule.remapY", noise.remapY, -100000.0f, 100000.0f),
    ZP_CURVE("NoiseModule.remapZ", noise.remapZ, -100000.0f, 100000.0f),
    ZP_FREE_CURVE("NoiseModule.positionAmount", noise.positionAmount),
    ZP_FREE_CURVE("NoiseModule.rotationAmount", noise.rotationAmount),
    ZP_FREE_CURVE("NoiseModule.sizeAmount", noise.sizeAmount),
};

const PropertyTableRow kRotationBySpeedRows[] = {
    ZP_SWITCH("RotationBySpeedModule.enabled", rotationBySpeed.enabled),
    ZP_FREE_CURVE("RotationBySpeedModule.x", rotationBySpeed.x),
    ZP_FREE_CURVE("RotationBySpeedModule.y", rotationBySpeed.y),
    ZP_FREE_CURVE("RotationBySpeedModule.curve", rotationBySpeed.curve),
    ZP_PAIR_AT_LEAST_0("RotationBySpeedModule.range", rotationBySpeed.range),
};

const PropertyTableRow kRotationRows[] = {
    ZP_SWITCH("RotationModule.enabled", rotation.enabled),
    ZP_FREE_CURVE("RotationModule.x", rotation.x),
    ZP_FREE_CURVE("RotationModule.y", rotation.y),
    ZP_FREE_CURVE("RotationModule.curve", rotation.curve),
};

// The three-component counterpart of ZP_PAIR_AT_LEAST_0, with a range chosen by the row. A write
// to one axis limits all three.
#define ZP_TRIPLE(name, expr, lo, hi)                                                                                  \
    ZP_VECTOR(name ".x", expr, 0, 3, lo, hi), ZP_VECTOR(name ".y", expr, 1, 3, lo, hi), ZP_VECTOR(name ".z", expr, 2, 3, lo, hi)

// Position, rotation and scale use the vector kind with open limits, so the limiting loop runs for
// them but changes nothing, and negative scales are kept. For boxThickness the same loop holds
// each axis within 0 to 1.
const PropertyTableRow kShapeRows[] = {
    ZP_SWITCH("ShapeModule.enabled", shape.enabled),
    ZP_FLOAT("ShapeModule.radius.value", shape.radius.value, 0.0001f, kInf),
    ZP_FLOAT("ShapeModule.radius.spread", shape.radius.spread, 0.0f, 1.0f),
    ZP_FREE_CURVE("ShapeModule.radius.speed", shape.radius.speed),
    ZP_FLOAT("ShapeModule.radiusThickness", shape.radiusThickness, 0.0f, 1.0f),
    ZP_FLOAT("ShapeModule.angle", shape.angle, 0.0f, 90.0f),
    ZP_FLOAT("ShapeModule.length", shape.length, 0.0f, kInf),
    ZP_TRIPLE("ShapeModule.boxThickness", shape.boxThickness, 0.0f, 1.0f),
    ZP_FLOAT("ShapeModule.arc.value", shape.arc.value, 0.0f, 360.0f),
    ZP_FLOAT("ShapeModule.arc.spread", shape.arc.spread, 0.0f, 1.0f),
    ZP_FREE_CURVE("ShapeModule.arc.speed", shape.arc.speed),
    ZP_INT("ShapeModule.m_MeshMaterialIndex", shape.meshMaterialIndex, 0.0f, kInf),
    ZP_FLOAT("ShapeModule.m_MeshNormalOffset", shape.meshNormalOffset, -kInf, kInf),
    ZP_FLOAT("ShapeModule.m_MeshSpawn.value", shape.meshSpawn.value, -kInf, kInf),
    ZP_FLOAT("ShapeModule.m_MeshSpawn.spread", shape.meshSpawn.spread, 0.0f, 1.0f),
    ZP_FREE_CURVE("ShapeModule.m_MeshSpawn.speed", shape.meshSpawn.speed),
    ZP_SWITCH("ShapeModule.alignToDirection", shape.alignToDirection),
    ZP_FLOAT("ShapeModule.randomDirectionAmount", shape.randomDirectionAmount, 0.0f, 1.0f),
    ZP_FLOAT("ShapeModule.sphericalDirectionAmount", shape.sphericalDirectionAmount, 0.0f, 1.0f),
    ZP_FLOAT("ShapeModule.randomPositionAmount", shape.randomPositionAmount, 0.0f, kInf),
    ZP_SWITCH("ShapeModule.m_UseMeshMaterialIndex", shape.useMeshMaterialIndex),
    ZP_SWITCH("ShapeModule.m_UseMeshColors", shape.useMeshColors),
    ZP_TRIPLE("ShapeModule.m_Position", shape.position, -kInf, kInf),
    ZP_TRIPLE("ShapeModule.m_Rotation", shape.rotation, -kInf, kInf),
    ZP_TRIPLE("ShapeModule.m_Scale", shape.scale, -kInf, kInf),
    ZP_FLOAT("ShapeModule.m_TextureClipThreshold", shape.textureClipThreshold, 0.0f, 1.0f),
};

const PropertyTableRow kSizeBySpeedRows[] = {
    ZP_SWITCH("SizeBySpeedModule.enabled", sizeBySpeed.enabled),
    ZP_FREE_CURVE("SizeBySpeedModule.curve", sizeBySpeed.curve),
    ZP_FREE_CURVE("SizeBySpeedModule.y", sizeBySpeed.y),
    ZP_FREE_CURVE("SizeBySpeedModule.z", sizeBySpeed.z),
    ZP_PAIR_AT_LEAST_0("SizeBySpeedModule.range", sizeBySpeed.range),
};

const PropertyTableRow kSizeRows[] = {
    ZP_SWITCH("SizeModule.enabled", size.enabled),
    ZP_FREE_CURVE("SizeModule.curve", size.curve),
    ZP_FREE_CURVE("SizeModule.y", size.y),
    ZP_FREE_CURVE("SizeModule.z", size.z),
};

const PropertyTableRow kTrailRows[] = {
    ZP_SWITCH("TrailModule.enabled", trail.enabled),
    ZP_FLOAT("TrailModule.ratio", trail.ratio, 0.0f, 1.0f),
    ZP_CURVE("TrailModule.lifetime", trail.lifetime, 0.0f, 1.0f),
    ZP_FLOAT("TrailModule.minVertexDistance", trail.minVertexDistance, 0.0f, kInf),
    ZP_SWITCH("TrailModule.dieWithParticles", trail.dieWithParticles),
    ZP_SWITCH("TrailModule.sizeAffectsWidth", trail.sizeAffectsWidth),
    ZP_SWITCH("TrailModule.sizeAffectsLifetime", trail.sizeAffectsLifetime),
    ZP_SWITCH("TrailModule.inheritParticleColor", trail.inheritParticleColor),
    ZP_GRADIENT("TrailModule.colorOverLifetime", trail.colorOverLifetime),
    ZP_CURVE("TrailModule.widthOverTrail", trail.widthOverTrail, 0.0f, kInf),
    ZP_GRADIENT("TrailModule.colorOverTrail", trail.colorOverTrail),
    ZP_FLOAT("TrailModule.shadowBias", trail.shadowBias, 0.0f, kInf),
};

const PropertyTableRow kTriggerRows[] = {
    ZP_SWITCH("TriggerModule.enabled", trigger.enabled),
    ZP_FLOAT("TriggerModule.radiusScale", trigger.radiusScale, 0.0001f, kInf),
};

const PropertyTableRow kUVRows[] = {
    ZP_SWITCH("UVModule.enabled", uv.enabled),
    ZP_CURVE("UVModule.frameOverTime", uv.frameOverTime, 0.0f, 0.9999f),
    ZP_CURVE("UVModule.startFrame", uv.startFrame, 0.0f, 0.9999f),
    ZP_FLOAT("UVModule.fps", uv.fps, 0.0001f, 100000.0f),
    ZP_PAIR_AT_LEAST_0("UVModule.speedRange", uv.speedRange),
};

// None of these curves has a range, so WriteRow stores and updates them without calling
// ClampMinMaxCurve.
const PropertyTableRow kVelocityRows[] = {
    ZP_SWITCH("VelocityModule.enabled", velocity.enabled),
    ZP_FREE_CURVE("VelocityModule.x", velocity.x),
    ZP_FREE_CURVE("VelocityModule.y", velocity.y),
    ZP_FREE_CURVE("VelocityModule.z", velocity.z),
    ZP_FREE_CURVE("VelocityModule.orbitalX", velocity.orbitalX),
    ZP_FREE_CURVE("VelocityModule.orbitalY", velocity.orbitalY),
    ZP_FREE_CURVE("VelocityModule.orbitalZ", velocity.orbitalZ),
    ZP_FREE_CURVE("VelocityModule.orbitalOffsetX", velocity.orbitalOffsetX),
    ZP_FREE_CURVE("VelocityModule.orbitalOffsetY", velocity.orbitalOffsetY),
    ZP_FREE_CURVE("VelocityModule.orbitalOffsetZ", velocity.orbitalOffsetZ),
    ZP_FREE_CURVE("VelocityModule.radial", velocity.radial),
    ZP_FREE_CURVE("VelocityModule.speedModifier", velocity.speedModifier),
};

// In the order of registration.
const ModulePropertyBindings kModuleBindings[] = {
    ModulePropertyBindings(kClampVelocityRows),   ModulePropertyBindings(kCollisionRows),
    ModulePropertyBindings(kColorBySpeedRows),    ModulePropertyBindings(kColorRows),
    ModulePropertyBindings(kCustomDataRows),      ModulePropertyBindings(kExternalForcesRows),
    ModulePropertyBindings(kEmissionRows),        ModulePropertyBindings(kForceRows),
    ModulePropertyBindings(kInheritVelocityRows), ModulePropertyBindings(kInitialRows),
    ModulePropertyBindings(kLightsRows),          ModulePropertyBindings(kNoiseRows),
    ModulePropertyBindings(kRotationBySpeedRows), ModulePropertyBindings(kRotationRows),
    ModulePropertyBindings(kShapeRows),           ModulePropertyBindings(kSizeBySpeedRows),
    ModulePropertyBindings(kSizeRows),            ModulePropertyBindings(kTrailRows),
    ModulePropertyBindings(kTriggerRows),         ModulePropertyBindings(kUVRows),
    ModulePropertyBindings(kVelocityRows),
};

ParticleSystemPropertyBinding* s_ParticleSystemBinding = nullptr;

// Compares keys as signed numbers, exactly like the sort in GetEntries. The key 0x80000000 counts
// as -2147483648 and comes first, ahead of 0; an unsigned comparison would expect it after
// 0x7FFFFFFF, and the binary search would miss entries.
bool SignedKeyLess(const PropertyBindingEntry& entry, uint32_t key)
{
    return int32_t(entry.key) < int32_t(key);
}
} // namespace

ParticleSystemPropertyBinding::ParticleSystemPropertyBinding() = default;

const std::vector<PropertyBindingEntry>& ParticleSystemPropertyBinding::GetEntries() const
{
    // The list is made by the first caller. Threads that arrive meanwhile wait inside call_once,
    // and afterwards the list is only read, so pointers to its entries stay valid as long as the
    // binding exists.
    std::call_once(m_EntriesMade,
                   [this]
                   {
                       for (const ModulePropertyBindings& module : kModuleBindings)
                           module.RegisterProperties(m_Entries);
                       // One sorted list serves all modules, so property names must be unique
                       // across the tables and not just within one. Entries with equal keys would
                       // end up side by side, and a lookup would return only one of them.
                       std::sort(m_Entries.begin(), m_Entries.end(),
                                 [](const PropertyBindingEntry& a, const PropertyBindingEntry& b)
                                 { return int32_t(a.key) < int32_t(b.key); });
                   });
    return m_Entries;
}

const PropertyBindingEntry* ParticleSystemPropertyBinding::FindPropertyEntry(uint32_t key) const
{
    const std::vector<PropertyBindingEntry>& entries = GetEntries();
    auto found = std::lower_bound(entries.begin(), entries.end(), key, &SignedKeyLess);
    // lower_bound gives the first entry that is not below the key, which may be a different
    // property or the end of the list, so both are ruled out before the entry is returned.
    return found != entries.end() && found->key == key ? &*found : nullptr;
}

float ParticleSystemPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    // The index kept in a bound curve is the name's CRC that BindValue stored there, not a
    // position in the list, so it is searched for on each call. entry->index is the row within the
    // module's own table.
    const PropertyBindingEntry* entry = FindPropertyEntry(GetBoundCurveIndex(bound));
    if (entry == nullptr || bound.targetObject == nullptr)
        return 0.0f;
    return entry->bindings->GetFloatValue(static_cast<ParticleSystem&>(*bound.targetObject), entry->index);
}

void ParticleSystemPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    // An unknown key or a missing target makes the write do nothing, matching the 0 that
    // GetFloatValue returns in those cases.
    const PropertyBindingEntry* entry = FindPropertyEntry(GetBoundCurveIndex(bound));
    if (entry != nullptr && bound.targetObject != nullptr)
        entry->bindings->SetFloatValue(static_cast<ParticleSystem&>(*bound.targetObject), entry->index, value);
}

bool ParticleSystemPropertyBinding::GenerateBinding(const core::string& attribute, bool, GenericBinding& output) const
{
    const uint32_t hash = Crc32Compute(attribute.c_str(), std::strlen(attribute.c_str()));
    const PropertyBindingEntry* entry = FindPropertyEntry(hash);
    // Filled in even when the property is unknown, so callers must go by the return value and not
    // by the attribute.
    output.attribute = hash;
    return entry != nullptr && entry->valueType != nullptr;
}

// Returns the type the property is published as, or null when it cannot be bound. The object
// itself is not looked at, since the set of properties is the same for each particle system.
const RuntimeType* ParticleSystemPropertyBinding::BindValue(Object&, const GenericBinding& binding,
                                                            BoundCurve& bound) const
{
    // The tables hold only floats, integers, switches and colour channels, so a curve of object
    // references has nothing to bind to. It is turned down before the bound curve is touched.
    if (binding.isPPtrCurve != 0)
        return nullptr;
    SetBoundCurveIndex(bound, binding.attribute);
    const PropertyBindingEntry* entry = FindPropertyEntry(binding.attribute);
    return entry != nullptr ? entry->valueType : nullptr;
}

// Cheap to call: the constructor does no work of its own, and the property list is not made until
// something is looked up.
ParticleSystemPropertyBinding* CreateParticleSystemAnimationBinding()
{
    return ZORVA_NEW(ParticleSystemPropertyBinding, kMemAnimation)();
}

void RegisterParticleSystemAnimationBinding()
{
    RegisterAnimationBindingSlot(TypeOf<ParticleSystem>(), kParticleSystemBindingKind, s_ParticleSystemBinding,
                                 &CreateParticleSystemAnimationBinding);
}

void UnregisterParticleSystemAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<ParticleSystem>(), kParticleSystemBindingKind, s_ParticleSystemBinding);
}
