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
#include <cstdint>
#include <limits>

class ParticleSystemReadOnlyState;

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
