#include "Tools/build-player-data/ParticleSystemsSource.h"

#include "Modules/ParticleSystem/ParticleSystem.h"

bool ConfigureSampleParticleSystem(ParticleSystem& system, const std::string& kind)
{
    ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    InitialModule& main = system.GetModules().initial;
    EmissionModule& emission = system.GetModules().emission;
    if (kind == "looping")
    {
        settings.lengthInSec = 5.0f;
        settings.looping = true;
        main.startLifetime.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
        main.startLifetime.minScalar = 1.0f;
        main.startSize.Reset(MinMaxCurveMode::Curve, 0.5f);
        main.startColor.Reset(MinMaxGradientMode::SingleGradient);
        emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 12.0f);
        return true;
    }
    if (kind == "bursts")
    {
        settings.lengthInSec = 3.0f;
        settings.looping = false;
        // A one-shot effect that the game starts when it wants it.
        settings.playOnAwake = false;
        settings.autoRandomSeed = false;
        settings.randomSeed = 1234;
        main.startSpeed.Reset(MinMaxCurveMode::ScalarPair, 6.0f);
        main.startSpeed.minScalar = 2.0f;
        main.startColor.Reset(MinMaxGradientMode::ColorPair);
        main.startColor.minColor = ColorRGBAf(1.0f, 0.6f, 0.1f, 1.0f);
        emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        emission.data.m_BurstCount = 2;
        ParticleSystemEmissionBurst& first = emission.data.bursts[0];
        first.time = 0.0f;
        first.countCurve.Reset(MinMaxCurveMode::Scalar, 20.0f);
        ParticleSystemEmissionBurst& repeated = emission.data.bursts[1];
        repeated.time = 1.0f;
        repeated.countCurve.Reset(MinMaxCurveMode::ScalarPair, 8.0f);
        repeated.countCurve.minScalar = 4.0f;
        repeated.cycleCount = 3;
        repeated.repeatInterval = 0.5f;
        repeated.probability = 0.75f;
        return true;
    }
    return false;
}
