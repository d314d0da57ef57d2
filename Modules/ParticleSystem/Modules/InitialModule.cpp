#include "Modules/ParticleSystem/Modules/InitialModule.h"

#include "Modules/ParticleSystem/ParticleSystemState.h"

InitialModule::InitialModule(MemLabelId label)
    : startLifetime(label), startSpeed(label), startColor(label), startSize(label), startSizeY(label),
      startSizeZ(label), startRotationX(label), startRotationY(label), startRotation(label), gravityModifier(label)
{
    // Until a system seeds it, every element holds the seed-0 state.
    random.InitStateAll(0);
    Reset();
}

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
