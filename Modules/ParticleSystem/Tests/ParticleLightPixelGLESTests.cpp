// A light carried by a particle, drawn on Mesa through a whole camera frame: the forward loop's lit shader on two
// planes under a sun, of which only the one under the particle's light gets its additive pass.

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Transform/Transform.h"

#include "Tests/Support/GlobalJobQueueScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace particlelightpixeltest
{
class ParticleLightPixelTest : public RenderLoopGLESTest
{
protected:
    void SetUp() override
    {
        RenderLoopGLESTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
        CurrentQuality().pixelLightCount = 4;
    }
    void TearDown() override
    {
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->SyncAllJobs();
        if (m_Particles != nullptr)
            DestroyGameObject(*m_Particles);
        m_Jobs.reset();
        RenderLoopGLESTest::TearDown();
    }
    // One particle at rest at the position, in world space, carrying a copy of the template.
    ParticleSystem& LitParticle(const Vector3f& position, Light& light)
    {
        m_Particles = &NewGameObject("Particles");
        m_Particles->GetTransformPtr()->SetPosition(position);
        ParticleSystem& system = AddComponent<ParticleSystem>(*m_Particles);
        system.Stop(ParticleSystem::kStopEmittingAndClear);
        system.GetReadOnlyState().moveWithTransform = 1;
        system.GetReadOnlyState().cullingMode = ParticleSystem::kCullingAlwaysSimulate;
        ParticleSystemModuleSet& modules = system.GetModules();
        modules.emission.data.rateOverTime.Reset(MinMaxCurveMode::Scalar, 0.0f);
        modules.shape.enabled = false;
        modules.initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
        modules.initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 10.0f);
        modules.lights.enabled = true;
        modules.lights.ratio = 1.0f;
        modules.lights.light = &light;
        // The template's red, not the white particle's colour.
        modules.lights.useParticleColor = false;
        // Only the light shows: the particle itself draws nothing.
        m_Particles->QueryComponent<ParticleSystemRenderer>()->SetRenderMode(ParticleSystemRenderer::kNone);
        system.Play();
        system.EmitCount(1);
        system.UpdateNow(0, 0, 0.1f);
        return system;
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    GameObject* m_Particles = nullptr;
};

TEST_F(ParticleLightPixelTest, APlaneBrightensUnderAParticlesPointLightAndTheOtherKeepsItsAmbientValue)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    Material* material = ColorMaterial("Lit-Diffuse.shader", ColorRGBAf(1, 1, 1, 1));
    // Half-size planes left and right of the middle: x in -0.75..-0.25 and 0.25..0.75.
    MakeFacingQuad("Left", Vector3f(-0.5f, 0, 0), {material}, 0.5f);
    MakeFacingQuad("Right", Vector3f(0.5f, 0, 0), {material}, 0.5f);
    // A sun at 60 degrees to the planes' normal: both read half white before the particle's light adds.
    const float half = 0.5f * 60.0f * 3.14159265f / 180.0f;
    MakeLight(kLightDirectional, ColorRGBAf(1, 1, 1, 1), Vector3f(0, 3, -3),
              Quaternionf(0, std::sin(half), 0, std::cos(half)));
    // The template reaches no camera of its own: only the particle's copy lights anything.
    Light& light = MakeLight(kLightPoint, ColorRGBAf(1, 0, 0, 1), Vector3f(0, 5, 0), Quaternionf::identity(), 0.3f);
    light.SetEnabled(false);
    ParticleSystem& system = LitParticle(Vector3f(-0.5f, 0, -0.1f), light);
    ASSERT_EQ(1u, system.GetModules().lights.GetActiveLights().size());

    // Left plane at pixel column 16, right at 48.
    system.GetModules().lights.maxLights = 0;
    const std::vector<Pixel> ambient = Render(camera);
    system.GetModules().lights.maxLights = 20;
    const std::vector<Pixel> lit = Render(camera);
    const Pixel leftBefore = At(ambient, 16, 32), leftAfter = At(lit, 16, 32);
    EXPECT_NEAR(128, leftBefore[0], 3);
    EXPECT_NEAR(128, At(ambient, 48, 32)[0], 3);
    EXPECT_GT(int(leftAfter[0]), int(leftBefore[0]) + 100) << "the particle's red light adds to the left plane";
    EXPECT_EQ(leftBefore[1], leftAfter[1]);
    EXPECT_EQ(leftBefore[2], leftAfter[2]);
    EXPECT_EQ(At(ambient, 48, 32), At(lit, 48, 32)) << "the right plane is out of the light's reach";
    EXPECT_EQ(At(ambient, 32, 32), At(lit, 32, 32)) << "the gap between the planes is the background";
}
} // namespace particlelightpixeltest
