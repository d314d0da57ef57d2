/*
 * Gives new particles their start values and applies gravity at each step. InitializeNewParticles
 * and InitializeClosedFormParticles write into the buffer through StartGroup and WriteBirthState,
 * while FillEmitParticles fills records for an emit request. All three share one generator that
 * moves on with every draw, so the seed from ResetSeed and the number and order of the draws
 * together decide the values. Buffer work goes in groups of four lanes, and the arrays need room
 * for a full last group. Update and UniformGravityStep build the same gravity step for modifiers
 * that are not random.
 */
#include "Modules/ParticleSystem/Modules/InitialModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <atomic>
#include <cmath>

InitialModule::InitialModule(MemLabelId label)
    : startLifetime(label), startSpeed(label), startColor(label), startSize(label), startSizeY(label),
      startSizeZ(label), startRotationX(label), startRotationY(label), startRotation(label), gravityModifier(label)
{
    // Until a system seeds it, every element holds the seed-0 state.
    random.InitStateAll(0);
    // The initialiser list leaves plain members such as maxNumParticles and size3D without a
    // value; Reset supplies them.
    Reset();
}

// The generator is not touched: after a reset in the middle of a run, draws go on from where they
// were until ResetSeed starts them over.
void InitialModule::Reset()
{
    enabled = true;
    startLifetime.Reset(MinMaxCurveMode::Scalar, 5.0f);
    startSpeed.Reset(MinMaxCurveMode::Scalar, 5.0f);
    startColor.Reset(MinMaxGradientMode::SingleColor);
    for (MinMaxCurve* size : {&startSize, &startSizeY, &startSizeZ})
        size->Reset(MinMaxCurveMode::Scalar, 1.0f);
    for (MinMaxCurve* rotation : {&startRotationX, &startRotationY, &startRotation})
        rotation->Reset(MinMaxCurveMode::Scalar, 0.0f);
    gravityModifier.Reset(MinMaxCurveMode::Scalar, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    overrides = EmissionOverrides();
    legacyInheritVelocity = 0.0f;
}

void InitialModule::ResetSeed(const ParticleSystemReadOnlyState& settings)
{
    random.InitState(settings.randomSeed);
}

namespace
{
const char* const kSourceFile = "./Modules/ParticleSystem/Modules/InitialModule.cpp";
// Sets the gravity draw apart from other properties drawn from the same particle seed, such as the
// rotation sign.
const uint32_t kGravityModifierSalt = 0xE2B7C3C3u;

// Posted once per process, whichever system asks first.
std::atomic<bool> s_GravityWarningPosted(false);

// One draw of the generator for a group, mapped to [0, 1].
void DrawFloats(RandomGenerator4& random, float out[4])
{
    random.GetFloat(out);
}

// Multiplies two packed colours byte by byte, with 255 standing for 1. Adding 128 and folding the
// high byte back in divides by 255 with rounding: 255 * 255 + 128 = 65153, plus 254 is 65407, and
// the shift gives 255. A full multiplier therefore leaves a colour unchanged, and 128 times 128
// gives 64.
uint32_t MultiplyColor(uint32_t color, uint32_t multiplier)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const uint32_t x = ((color >> shift) & 0xFFu) * ((multiplier >> shift) & 0xFFu) + 128u;
        out |= ((x + (x >> 8)) >> 8) << shift;
    }
    return out;
}

// The emitter's forward axis (column 2) normalised, zero when degenerate.
Vector3f EmissionDirection(const Matrix4x4f& emission)
{
    const Vector3f axis = emission.GetAxisZ();
    const float length2 = SqrMagnitude(axis);
    // The threshold is on the squared length, so an axis must be longer than about 1e-15 to be
    // divided. An axis of (0, 0, 2) gives (0, 0, 1); a zero axis would give NaN without the test.
    return length2 > 1.0e-30f ? axis / std::sqrt(length2) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Into the simulation space, unless the system simulates in world space.
Vector3f GravityInSimulationSpace(const Vector3f& g, const ParticleSystemReadOnlyState& settings,
                                  const ParticleSystemState& state)
{
    return settings.moveWithTransform == 1 ? g : state.inverseSimulationMatrix.MultiplyVector3(g);
}

// The arrays that every creation path starts over: no spin, the given inherited velocity and axis, no noise,
// speed modifier 1, no sub-emitter or custom data, and no light.
void WriteBirthState(ParticleBuffer& buffer, size_t i, const Vector3f& initialVelocity, const Vector3f& axis)
{
    // Without 3D rotation the spin lives in component 2 alone, so the loop starts there and leaves
    // components 0 and 1 untouched.
    if (buffer.hasAngularVelocity)
        for (int k = buffer.has3DRotation ? 0 : 2; k < 3; ++k)
            buffer.angularVelocity[k].data()[i] = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        if (buffer.hasInitialVelocity)
            buffer.initialVelocity[k].data()[i] = initialVelocity[k];
        if (buffer.hasNoiseAccumulated)
            buffer.noiseAccumulated[k].data()[i] = 0.0f;
        if (buffer.hasNoiseSample)
            buffer.noiseSample[k].data()[i] = 0.0f;
        if (buffer.hasAxisOfRotation)
            buffer.axisOfRotation[k].data()[i] = axis[k];
    }
    if (buffer.hasSpeedModifier)
        buffer.speedModifier.data()[i] = 1.0f;
    for (int k = 0; k < buffer.emitAccumulatorCount; ++k)
        buffer.emitAccumulator[k].data()[i] = 0.0f;
    for (int stream = 0; stream < 2; ++stream)
        if (buffer.hasCustomData[stream])
            for (ParticleFloats& component : buffer.customData[stream])
                component.data()[i] = 0.0f;
    // The last group may reach past the live count; those padding lanes get no bit written.
    if (buffer.hasLightBits && i < buffer.GetCount())
        buffer.lightAttached.Set(i, false);
}
} // namespace

void InitialModule::StartGroup(ParticleBuffer& buffer, size_t at, const float T[4], const uint32_t seeds[4],
                               const StartPlacement& placement, const EmissionOverrides& applied)
{
    float sign[4], r[4], v[4];
    // The sign comes from the particle seeds and not from the generator, so it uses up no draw and
    // does not shift the values that follow.
    PropertyRandom(seeds, kRotationDirectionSalt, 1, sign);
    // The setting is the share of particles that turn the other way: at 0.25 a draw of 0.2 gives
    // -1 and a draw of 0.3 gives 1.
    for (int k = 0; k < 4; ++k)
        sign[k] = sign[k] > randomizeRotationDirection ? 1.0f : -1.0f;

    float size[3][4];
    DrawFloats(random, r);
    EvaluateMinMaxCurve4(startSize, T, r, v);
    // Negative curve values become 0 before the multiplier is applied: -0.5 gives 0, and 2 with a
    // multiplier of 1.5 gives 3. All three axes take the same draw, which stands unless the 3D
    // branch replaces y and z.
    for (int k = 0; k < 4; ++k)
        for (int a = 0; a < 3; ++a)
            size[a][k] = applied.sizeMultiplier[a] * std::max(v[k], 0.0f);
    // Both the buffer's arrays and the setting are needed. The two extra draws happen only here,
    // so switching size3D changes every later value from the same seed.
    if (buffer.has3DSize && size3D)
    {
        const MinMaxCurve* axes[2] = {&startSizeY, &startSizeZ};
        for (int a = 1; a < 3; ++a)
        {
            DrawFloats(random, r);
            EvaluateMinMaxCurve4(*axes[a - 1], T, r, v);
            for (int k = 0; k < 4; ++k)
                size[a][k] = applied.sizeMultiplier[a] * std::max(v[k], 0.0f);
        }
    }
    // The x and y angles stay 0 unless the 3D branch fills them. The z angle is drawn first,
    // before x and y.
    float angles[3][4] = {};
    DrawFloats(random, r);
    EvaluateMinMaxCurve4(startRotation, T, r, angles[2]);
    if (buffer.has3DRotation && rotation3D)
    {
        DrawFloats(random, r);
        EvaluateMinMaxCurve4(startRotationX, T, r, angles[0]);
        DrawFloats(random, r);
        EvaluateMinMaxCurve4(startRotationY, T, r, angles[1]);
    }
    uint32_t colors[4];
    DrawFloats(random, r);
    EvaluateMinMaxGradient4(startColor, T, r, colors);

    for (int k = 0; k < 4; ++k)
    {
        const size_t i = at + k;
        buffer.randomSeed.data()[i] = seeds[k];
        for (int a = 0; a < 3; ++a)
        {
            // Only the direction goes into velocity, as a unit or zero vector; startSpeed is not
            // applied here.
            buffer.position[a].data()[i] = placement.origin[a];
            buffer.velocity[a].data()[i] = placement.direction[a];
            buffer.animatedVelocity[a].data()[i] = 0.0f;
        }
        for (int a = 0; a < (buffer.has3DSize ? 3 : 1); ++a)
        {
            buffer.startSize[a].data()[i] = size[a][k];
            if (buffer.hasCurrentSize)
                buffer.currentSize[a].data()[i] = size[a][k];
        }
        // The offset is added before the sign, so an offset of 0.5 and an angle of 1 with sign -1
        // give -1.5. When the buffer has 3D rotation but the setting is off, x and y become 0 and
        // ignore their offsets.
        for (int a = buffer.has3DRotation ? 0 : 2; a < 3; ++a)
            buffer.rotation[a].data()[i] =
                a == 2 || rotation3D ? (applied.rotationOffset[a] + angles[a][k]) * sign[k] : 0.0f;
        buffer.color.data()[i] = MultiplyColor(colors[k], applied.colorMultiplier);
        WriteBirthState(buffer, i, placement.initialVelocity, placement.axisOfRotation);
    }
}

void InitialModule::InitializeNewParticles(ParticleBuffer& buffer, const Matrix4x4f& emission, size_t first,
                                           const float startTime[4])
{
    float T[4];
    // Infinity marks the absence of an override; a finite override replaces the start time in all
    // four lanes.
    for (int k = 0; k < 4; ++k)
        T[k] = overrides.timeOverride == std::numeric_limits<float>::infinity() ? startTime[k] : overrides.timeOverride;
    const StartPlacement placement = {emission.GetPosition(), EmissionDirection(emission), Vector3f(0.0f, 0.0f, 0.0f),
                                      overrides.axisOfRotation};
    const size_t count = buffer.GetCount();
    // Whole groups are written even when count ends inside one: with first 4 and count 6, slots 4
    // to 7 are filled.
    for (size_t g = first; g < count; g += 4)
    {
        uint32_t seeds[4];
        // The order within a group is fixed: seeds, lifetime, then the draws of StartGroup. Moving
        // one of them changes the particles that a given seed produces.
        random.Next(seeds);
        float r[4], lifetime[4];
        DrawFloats(random, r);
        EvaluateMinMaxCurve4(startLifetime, T, r, lifetime);
        StartGroup(buffer, g, T, seeds, placement, overrides);
        for (int k = 0; k < 4; ++k)
        {
            const size_t i = g + k;
            buffer.agePercent.data()[i] = 0.0f;
            // The floor keeps a lifetime or multiplier of 0 from dividing by zero; the inverse is
            // then about 100000. A lifetime of 2 with a multiplier of 0.5 gives 1.
            buffer.invStartLifetime.data()[i] = 1.0f / std::max(lifetime[k] * overrides.lifetimeMultiplier, 1.0e-5f);
            if (buffer.hasRibbonGroup)
                buffer.ribbonGroup.data()[i] = overrides.particleValue;
            if (buffer.hasMeshIndex)
                buffer.meshIndex.data()[i] = -1;
            // Trigger bits and trail slots are reset for real particles only, unlike the float
            // arrays, which are also written in the padding lanes.
            if (i < count && buffer.hasTriggerBits)
                buffer.triggerInside.Set(i, false);
            if (i < count && buffer.hasTrails)
                buffer.trails.ResetSlot(i);
        }
    }
}

void InitialModule::FillEmitParticles(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                      const ParticleBuffer& buffer, const Matrix4x4f& emission,
                                      const ParticleSystemEmitParams& request, ParticleSystemParticle* records,
                                      size_t count)
{
    const float t = state.systemTime / settings.lengthInSec;
    const float T[4] = {t, t, t, t};
    float r[4], v[4];
    // Calls the body with the start and size of each group: a count of 6 gives (0, 4) and (4, 2).
    // Each draw still makes four values, and n keeps the writes inside the records, which are not
    // padded.
    auto forGroups = [count](auto&& body)
    {
        for (size_t g = 0; g < count; g += 4)
            body(g, std::min<size_t>(count - g, 4));
    };
    if (!request.positionSet)
        for (size_t i = 0; i < count; ++i)
            records[i].position = emission.GetPosition();
    if (!request.velocitySet)
        for (size_t i = 0; i < count; ++i)
            records[i].velocity = emission.GetAxisZ();
    if (!request.axisOfRotationSet && buffer.hasAxisOfRotation)
        for (size_t i = 0; i < count; ++i)
            records[i].axisOfRotation = Vector3f(0.0f, 0.0f, 1.0f);
    if (!request.rotationSet)
        forGroups(
            [&](size_t g, size_t n)
            {
                float angles[3][4] = {};
                if (buffer.has3DRotation)
                {
                    // Here x and y are drawn before z, the reverse of StartGroup, so the same
                    // generator state gives other angles on the two paths.
                    const MinMaxCurve* axes[2] = {&startRotationX, &startRotationY};
                    for (int a = 0; a < 2; ++a)
                    {
                        DrawFloats(random, r);
                        EvaluateMinMaxCurve4(*axes[a], T, r, angles[a]);
                    }
                }
                DrawFloats(random, r);
                EvaluateMinMaxCurve4(startRotation, T, r, angles[2]);
                for (size_t k = 0; k < n; ++k)
                    records[g + k].rotation = Vector3f(angles[0][k], angles[1][k], angles[2][k]);
            });
    if (!request.angularVelocitySet)
        for (size_t i = 0; i < count; ++i)
            records[i].angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    if (!request.startSizeSet)
        forGroups(
            [&](size_t g, size_t n)
            {
                float sizes[3][4];
                DrawFloats(random, r);
                EvaluateMinMaxCurve4(startSize, T, r, sizes[0]);
                if (buffer.has3DSize)
                {
                    DrawFloats(random, r);
                    EvaluateMinMaxCurve4(startSizeY, T, r, sizes[1]);
                    DrawFloats(random, r);
                    EvaluateMinMaxCurve4(startSizeZ, T, r, sizes[2]);
                }
                for (size_t k = 0; k < n; ++k)
                {
                    const float x = std::max(sizes[0][k], 0.0f);
                    records[g + k].startSize =
                        buffer.has3DSize ? Vector3f(x, std::max(sizes[1][k], 0.0f), std::max(sizes[2][k], 0.0f))
                                         : Vector3f(x, x, x);
                }
            });
    if (!request.startColorSet)
        forGroups(
            [&](size_t g, size_t n)
            {
                uint32_t colors[4];
                DrawFloats(random, r);
                EvaluateMinMaxGradient4(startColor, T, r, colors);
                for (size_t k = 0; k < n; ++k)
                    records[g + k].startColor = colors[k];
            });
    if (!request.randomSeedSet)
        forGroups(
            [&](size_t g, size_t n)
            {
                uint32_t seeds[4];
                random.Next(seeds);
                for (size_t k = 0; k < n; ++k)
                    records[g + k].randomSeed = seeds[k];
            });
    if (!request.startLifetimeSet)
        forGroups(
            [&](size_t g, size_t n)
            {
                DrawFloats(random, r);
                EvaluateMinMaxCurve4(startLifetime, T, r, v);
                // The floor keeps the lifetime above zero. A new record has its whole life ahead,
                // so both fields take the same value.
                for (size_t k = 0; k < n; ++k)
                    records[g + k].startLifetime = records[g + k].remainingLifetime = std::max(v[k], 1.0e-5f);
            });
    else
        for (size_t i = 0; i < count; ++i)
            records[i].remainingLifetime = request.particle.startLifetime;
    if (!request.meshIndexSet)
        for (size_t i = 0; i < count; ++i)
            records[i].meshIndex = -1;
}

void InitialModule::InitializeClosedFormParticles(const ParticleSystemReadOnlyState& settings, ParticleBuffer& buffer,
                                                  const Matrix4x4f& emission, const Vector3f& emitterVelocity,
                                                  const PendingEmission& record, size_t& count)
{
    const float t = record.systemTime / settings.lengthInSec;
    const float T[4] = {t, t, t, t};
    // Closed-form particles take no sub-emitter overrides.
    const EmissionOverrides plain;
    // The emitter velocity is handed over as the inherited vector here, whereas
    // InitializeNewParticles passes zero.
    const StartPlacement placement = {emission.GetPosition(), EmissionDirection(emission), emitterVelocity,
                                      Vector3f(0.0f, 0.0f, 1.0f)};
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
    // unsigned number.
    const size_t n = size_t(std::max(record.count, 0));
    for (size_t j = 0; j < n; j += 4)
    {
        float r[4], lifetime[4], age[4];
        DrawFloats(random, r);
        EvaluateMinMaxCurve4(startLifetime, T, r, lifetime);
        bool anyAlive = false;
        for (int k = 0; k < 4; ++k)
        {
            // Keeps the divisions by lifetime below away from zero.
            lifetime[k] = std::max(lifetime[k], 1.0e-6f);
            const uint64_t index = uint64_t(j + k);
            // The first rateCount particles were spaced out by the rate, and the others share the
            // age of the record. With elapsed 1, intervalStep 0.1 and accumulator 0.5, index 2 has
            // an age of 1 + 0.1 * 2.5 = 1.25.
            age[k] = record.elapsed +
                     (index < record.rateCount ? record.intervalStep * (record.accumulator + float(index)) : 0.0f);
            anyAlive = anyAlive || lifetime[k] - age[k] > 0.0f;
        }
        // A skipped group has used its lifetime draw but takes no seeds or start values, and count
        // stays put, so the next living group fills the same slots.
        if (!anyAlive)
            continue;
        uint32_t seeds[4];
        random.Next(seeds);
        StartGroup(buffer, count, T, seeds, placement, plain);
        for (int k = 0; k < 4; ++k)
        {
            const size_t i = count + k;
            const float remaining = lifetime[k] - age[k];
            // With a lifetime of 5 and an age of 1.25, 3.75 remain and the result is 25. A
            // particle that has expired inside a living group ends above 100: lifetime 2 and age 3
            // give 150.
            buffer.agePercent.data()[i] = std::max(1.0f - remaining / lifetime[k], 0.0f) * 100.0f;
            buffer.invStartLifetime.data()[i] = 1.0f / lifetime[k];
        }
        // Padding lanes are written but not counted: for n = 6 the two groups add 4 and then 2.
        count += std::min<size_t>(n - j, 4);
    }
}

bool InitialModule::UniformGravityStep(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                                       float dt, bool& added, float step[3]) const
{
    // For the random modes the function returns before it sets added or step, so a caller may read
    // them only after a true result. Likewise, step is written only when added is true.
    const uint16_t mode = gravityModifier.minMaxState;
    if (mode == MinMaxCurveMode::ScalarPair || mode == MinMaxCurveMode::CurvePair)
        return false;
    const Vector3f g = GetGravity();
    // Squared length again: gravity weaker than about 0.0001 counts as none, the same limit as in
    // Update.
    added = SqrMagnitude(g) > 9.999999e-9f;
    if (added)
    {
        // As Update makes it for each of the four lanes.
        const float t = state.systemTime / settings.lengthInSec;
        const float v = gravityModifier.Evaluate(t, 1.0f);
        // Gravity of -9.81 with a modifier value of 2 and a dt of 0.02 gives a step of -0.3924
        // before the change of space.
        const Vector3f G = GravityInSimulationSpace(g * (v * dt), settings, state);
        for (int a = 0; a < 3; ++a)
            step[a] = G[a];
    }
    return true;
}

void InitialModule::Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                           ParticleBuffer& buffer, size_t first, size_t end, const float dt[4],
                           bool clearAngularVelocity, bool velocityInIntegration) const
{
    // The fills cover whole groups, so padding lanes are cleared along with the particles.
    const size_t count = first < end ? RoundUpToGroup(end - first) : 0;
    if (velocityInIntegration)
    {
        if (buffer.hasAngularVelocity && clearAngularVelocity)
            for (int a = buffer.has3DRotation ? 0 : 2; a < 3; ++a)
                std::fill_n(buffer.angularVelocity[a].data() + first, count, 0.0f);
        return;
    }
    const Vector3f g = GetGravity();
    const float t = state.systemTime / settings.lengthInSec;
    const uint16_t mode = gravityModifier.minMaxState;
    if (mode == MinMaxCurveMode::ScalarPair || mode == MinMaxCurveMode::CurvePair)
    {
        // Gravity times dt is the same for each group and is brought into simulation space once;
        // only the random modifier v differs per particle and is multiplied in afterwards.
        Vector3f G[4];
        for (int k = 0; k < 4; ++k)
            G[k] = GravityInSimulationSpace(g * dt[k], settings, state);
        const float T[4] = {t, t, t, t};
        for (size_t group = first; group < end; group += 4)
        {
            float r[4], v[4];
            // Drawn from the particle's own seed, so a particle keeps the same random factor at
            // every step.
            PropertyRandom(buffer.randomSeed.data() + group, kGravityModifierSalt, 1, r);
            EvaluateMinMaxCurve4(gravityModifier, T, r, v);
            for (int k = 0; k < 4; ++k)
                for (int a = 0; a < 3; ++a)
                    buffer.velocity[a].data()[group + k] += G[k][a] * v[k];
        }
    }
    else if (SqrMagnitude(g) > 9.999999e-9f)
    {
        // v * dt is formed before it scales g, as in UniformGravityStep. Float rounding depends on
        // that order, so a change in one place has to be made in the other to keep the results
        // equal.
        const float v = gravityModifier.Evaluate(t, 1.0f);
        Vector3f G[4];
        for (int k = 0; k < 4; ++k)
            G[k] = GravityInSimulationSpace(g * (v * dt[k]), settings, state);
        // Axis by axis over whole groups, so that each loop runs along one array.
        const size_t last = first + RoundUpToGroup(end - first);
        for (int a = 0; a < 3; ++a)
        {
            float* velocity = buffer.velocity[a].data();
            const float step[4] = {G[0][a], G[1][a], G[2][a], G[3][a]};
            for (size_t i = first; i < last; i += 4)
                for (int k = 0; k < 4; ++k)
                    velocity[i + k] += step[k];
        }
    }
    // Other modules add to this array, as InheritVelocityModule::Update does, so without the clear
    // the shares of earlier steps would pile up. It must therefore happen before they run.
    for (int a = 0; a < 3; ++a)
        std::fill_n(buffer.animatedVelocity[a].data() + first, count, 0.0f);
    if (buffer.hasAngularVelocity && clearAngularVelocity)
        for (int a = buffer.has3DRotation ? 0 : 2; a < 3; ++a)
            std::fill_n(buffer.angularVelocity[a].data() + first, count, 0.0f);
}

Vector3f InitialModule::GetGravity() const
{
    // Leaving before the physics lookup also keeps a system without a modifier from posting the
    // warning below.
    if (gravityModifier.scalar == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (IPhysics* physics = GetIPhysics())
        return physics->GetGravity();
    // exchange returns the previous value, so when several threads arrive together just one of
    // them sees false and posts.
    if (!s_GravityWarningPosted.exchange(true))
        DebugStringToFile("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a "
                          "default value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix "
                          "this.",
                          kSourceFile, 58, kLogModeScriptingWarning);
    return Vector3f(0.0f, -9.81f, 0.0f);
}
