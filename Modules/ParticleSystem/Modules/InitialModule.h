#pragma once
// The main module: what a new particle starts with (lifetime, speed, colour, size, rotation), the cap on live
// particles and the gravity modifier. Beside its settings it carries the emission generator, which gives new
// particles their seeds and start values, and the overrides a sub-emitter emission hands to its particles.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector3.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

class Matrix4x4f;
class ParticleBuffer;
class ParticleSystemReadOnlyState;
struct ParticleSystemEmitParams;
struct ParticleSystemParticle;
struct ParticleSystemState;
struct PendingEmission;

// Values applied to the next emission; the defaults change nothing.
struct EmissionOverrides
{
    uint32_t colorMultiplier = 0xFFFFFFFFu;
    Vector3f sizeMultiplier = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f rotationOffset = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f axisOfRotation = Vector3f(0.0f, 0.0f, 1.0f);
    float lifetimeMultiplier = 1.0f;
    float timeOverride = std::numeric_limits<float>::infinity();
    uint32_t particleValue = 0;
};

// Largest start rotation: 100000 degrees in radians.
constexpr float kMaxStartRotation = 1745.3292f;

class InitialModule : public ParticleSystemModule
{
public:
    explicit InitialModule(MemLabelId label);
    void Reset() override;

    // Seeds the emission generator from the settings' seed, element k from seed + 367 k.
    void ResetSeed(const ParticleSystemReadOnlyState& settings);
    void SetEmissionOverrides(const EmissionOverrides& values) { overrides = values; }

    // Start values of the new particles [first, count) of the buffer, first a multiple of 4, evaluated at
    // the start times (one per particle of a group); every other array takes its birth value.
    void InitializeNewParticles(ParticleBuffer& buffer, const Matrix4x4f& emission, size_t first,
                                const float startTime[4]);
    // The start values that an emit request leaves to the settings, into count records.
    void FillEmitParticles(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state,
                           const ParticleBuffer& buffer, const Matrix4x4f& emission,
                           const ParticleSystemEmitParams& request, ParticleSystemParticle* records, size_t count);
    // The particles of one closed-form emission, appended at count with the ages they have reached; groups
    // whose four particles have all expired are not created.
    void InitializeClosedFormParticles(const ParticleSystemReadOnlyState& settings, ParticleBuffer& buffer,
                                       const Matrix4x4f& emission, const Vector3f& emitterVelocity,
                                       const PendingEmission& record, size_t& count);
    // Gravity into the velocities of [first, end) and the per-step arrays cleared, first of the modules. With
    // velocityInIntegration the gravity and the animated-velocity clear are left to the integration
    // (UniformGravityStep gives it the gravity).
    void Update(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, ParticleBuffer& buffer,
                size_t first, size_t end, const float dt[4], bool clearAngularVelocity,
                bool velocityInIntegration = false) const;
    // A step of dt for every particle alike: false when the gravity differs per particle (a random modifier);
    // else whether any is added, and the amount per axis that Update would add.
    bool UniformGravityStep(const ParticleSystemReadOnlyState& settings, const ParticleSystemState& state, float dt,
                            bool& added, float step[3]) const;
    // The physics module's gravity, or the default one with a warning once per process; zero without a
    // gravity modifier.
    Vector3f GetGravity() const;

    static const char* GetTypeString() { return "InitialModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation;
    MinMaxCurve gravityModifier;
    float randomizeRotationDirection;
    int32_t maxNumParticles;
    bool size3D;
    bool rotation3D;
    RandomGenerator4 random;
    EmissionOverrides overrides;
    float legacyInheritVelocity;

private:
    // Where a group of new particles starts and what it inherits.
    struct StartPlacement
    {
        Vector3f origin;
        Vector3f direction;
        Vector3f initialVelocity;
        Vector3f axisOfRotation;
    };
    // The group of four at `at` with its seeds, then drawn in order: sizes, rotations, colour; every other
    // array in its birth state.
    void StartGroup(ParticleBuffer& buffer, size_t at, const float T[4], const uint32_t seeds[4],
                    const StartPlacement& placement, const EmissionOverrides& applied);
};

template <class TransferFunction> void InitialModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    // The main module always applies; a written one says so.
    enabled = true;
    TransferEnabled(transfer);
    transfer.Transfer(startLifetime, "startLifetime");
    ClampMinMaxCurve(startLifetime, 0.0001f, std::numeric_limits<float>::max());
    transfer.Transfer(startSpeed, "startSpeed");
    ClampMinMaxCurve(startSpeed, -100000.0f, 100000.0f);
    transfer.Transfer(startColor, "startColor");
    MinMaxCurve* const sizes[3] = {&startSize, &startSizeY, &startSizeZ};
    const char* const sizeNames[3] = {"startSize", "startSizeY", "startSizeZ"};
    for (int i = 0; i < 3; ++i)
    {
        transfer.Transfer(*sizes[i], sizeNames[i]);
        ClampMinMaxCurve(*sizes[i], 0.0f, 100000.0f);
    }
    MinMaxCurve* const rotations[3] = {&startRotationX, &startRotationY, &startRotation};
    const char* const rotationNames[3] = {"startRotationX", "startRotationY", "startRotation"};
    for (int i = 0; i < 3; ++i)
    {
        transfer.Transfer(*rotations[i], rotationNames[i]);
        ClampMinMaxCurve(*rotations[i], -kMaxStartRotation, kMaxStartRotation);
    }
    transfer.Transfer(randomizeRotationDirection, "randomizeRotationDirection");
    randomizeRotationDirection = std::clamp(randomizeRotationDirection, 0.0f, 1.0f);
    transfer.Transfer(maxNumParticles, "maxNumParticles");
    maxNumParticles = std::max(maxNumParticles, 0);
    transfer.Transfer(size3D, "size3D");
    transfer.Transfer(rotation3D, "rotation3D");
    transfer.Align();
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        transfer.Transfer(legacyInheritVelocity, "inheritVelocity");
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
    {
        float gravity = 0.0f;
        transfer.Transfer(gravity, "gravityModifier");
        gravityModifier.Reset(MinMaxCurveMode::Scalar, gravity);
        return;
    }
    transfer.Transfer(gravityModifier, "gravityModifier");
    ClampMinMaxCurve(gravityModifier, -100000.0f, 100000.0f);
}
