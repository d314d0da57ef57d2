#include "Tools/build-player-data/ParticleSystemsSource.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/Texture2D.h"

bool SampleParticleSystemNeedsShapeTexture(const std::string& kind)
{
    return kind == "cone";
}

Texture2D* MakeSampleShapeTexture()
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName("ParticleShapeMask");
    texture->InitTexture(2, 1, 4 /* RGBA32 */, 0);
    texture->SetIsReadable(true);
    const ColorRGBA32 texels[2] = {{255, 255, 255, 0}, {255, 255, 255, 255}};
    texture->SetPixels32(0, texels, 2);
    return texture;
}

bool ConfigureSampleParticleSystem(ParticleSystem& system, const std::string& kind, Texture2D* shapeTexture)
{
    ParticleSystemReadOnlyState& settings = system.GetReadOnlyState();
    InitialModule& main = system.GetModules().initial;
    EmissionModule& emission = system.GetModules().emission;
    // These samples start their particles at the emitter's origin.
    system.GetModules().shape.enabled = false;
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
        // A one-shot effect: one short cycle from the scene's start, then the stopped message once its
        // particles are gone.
        settings.lengthInSec = 0.6f;
        settings.looping = false;
        settings.stopAction = 3;
        settings.autoRandomSeed = false;
        settings.randomSeed = 1234;
        main.startLifetime.Reset(MinMaxCurveMode::ScalarPair, 0.5f);
        main.startLifetime.minScalar = 0.3f;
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
        repeated.time = 0.2f;
        repeated.countCurve.Reset(MinMaxCurveMode::ScalarPair, 8.0f);
        repeated.countCurve.minScalar = 4.0f;
        repeated.cycleCount = 2;
        repeated.repeatInterval = 0.2f;
        repeated.probability = 0.75f;
        return true;
    }
    if (kind == "sparks")
    {
        // Driven by a parent: it waits, and each firing is one burst of small, quick particles.
        settings.playOnAwake = false;
        main.startLifetime.Reset(MinMaxCurveMode::Scalar, 0.3f);
        main.startSpeed.Reset(MinMaxCurveMode::Scalar, 3.0f);
        main.startSize.Reset(MinMaxCurveMode::Scalar, 0.2f);
        emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        emission.data.m_BurstCount = 1;
        emission.data.bursts[0].countCurve.Reset(MinMaxCurveMode::Scalar, 6.0f);
        return true;
    }
    if (kind == "cone" && shapeTexture != nullptr)
    {
        settings.lengthInSec = 2.0f;
        settings.looping = true;
        // The same births every run, so that a picture of its base shows the same particles.
        settings.autoRandomSeed = false;
        settings.randomSeed = 1234;
        main.startLifetime.Reset(MinMaxCurveMode::Scalar, 1.0f);
        main.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.2f);
        main.startSize.Reset(MinMaxCurveMode::Scalar, 0.08f);
        emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 200.0f);
        ShapeModule& shape = system.GetModules().shape;
        shape.enabled = true;
        shape.type = kShapeCone;
        shape.angle = 10.0f;
        shape.radius.value = sample_particles::kConeRadius;
        shape.texture = PPtr<Texture2D>(shapeTexture);
        shape.textureClipThreshold = 0.5f;
        // A quarter of the particles leave short trails that fade out behind them.
        TrailModule& trail = system.GetModules().trail;
        trail.enabled = true;
        trail.ratio = 0.25f;
        trail.lifetime.Reset(MinMaxCurveMode::Scalar, 0.5f);
        trail.minVertexDistance = 0.01f;
        trail.widthOverTrail.Reset(MinMaxCurveMode::Scalar, 0.5f);
        trail.colorOverTrail.SetMode(MinMaxGradientMode::SingleGradient);
        const GradientColorKey colors[2] = {GradientColorKey{ColorRGBAf(1, 1, 1, 1), 0.0f},
                                            GradientColorKey{ColorRGBAf(1, 1, 1, 1), 1.0f}};
        const GradientAlphaKey alphas[2] = {GradientAlphaKey{1.0f, 0.0f}, GradientAlphaKey{0.0f, 1.0f}};
        trail.colorOverTrail.GetMaxGradient().SetColorKeys(colors, 2);
        trail.colorOverTrail.GetMaxGradient().SetAlphaKeys(alphas, 2);
        // A tenth carry a copy of the template light that the scene names, at the template's own range.
        LightsModule& lights = system.GetModules().lights;
        lights.enabled = true;
        lights.ratio = 0.1f;
        lights.sizeAffectsRange = false;
        // Dim copies, so that the tile they light stays darker than the white particles over it.
        lights.intensityCurve.Reset(MinMaxCurveMode::Scalar, 0.5f);
        return true;
    }
    return false;
}
