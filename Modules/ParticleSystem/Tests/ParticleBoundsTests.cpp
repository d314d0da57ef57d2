#include <gtest/gtest.h>

#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Runtime/Math/Quaternion.h"

using namespace particletest;

namespace
{
class ParticleBoundsTest : public ParticleSimulationTest
{
protected:
    // A system in measured mode with one particle of the given place, velocity and start size.
    ParticleSystem& OneParticle(const Vector3f& position, const Vector3f& velocity, float size)
    {
        ParticleSystem& system = NewSystem();
        system.GetState().noProcedural = true;
        ParticleSystemParticle record = {};
        record.position = position;
        record.velocity = velocity;
        record.startSize = Vector3f(size, size, size);
        record.startLifetime = record.remainingLifetime = 5.0f;
        record.startColor = 0xFFFFFFFFu;
        system.EmitParticleRecord(record);
        return system;
    }
    ParticleSystemRenderer& RendererOf(ParticleSystem& system)
    {
        return *system.GetGameObject().QueryComponent<ParticleSystemRenderer>();
    }
};

void ExpectBox(const ParticleSystemState& state, const Vector3f& min, const Vector3f& max, float tolerance = 1e-4f)
{
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(min[a], state.boundsMin[a], tolerance) << "axis " << a;
        EXPECT_NEAR(max[a], state.boundsMax[a], tolerance) << "axis " << a;
    }
}

TEST_F(ParticleBoundsTest, ASystemWithoutParticlesHasATinyBoxAtItsOriginWithoutMargin)
{
    struct Case
    {
        int32_t space;
        Vector3f expectedCentre;
    };
    // Local space: around the origin; world space: around the emitter.
    for (const Case& c : {Case{0, Vector3f(0.0f, 0.0f, 0.0f)}, Case{1, Vector3f(4.0f, 5.0f, 6.0f)}})
    {
        ParticleSystem& system = NewSystem();
        system.GetReadOnlyState().moveWithTransform = c.space;
        system.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(4.0f, 5.0f, 6.0f));
        system.GetModules().initial.startSize.Reset(MinMaxCurveMode::Scalar, 3.0f);
        system.GetState().noProcedural = true;
        // The update refreshes the emitter's place; a stopped system takes no step, so the box is measured apart.
        system.UpdateNow(0, 0, 0.1f);
        system.UpdateBounds();
        const Vector3f half(0.00001f, 0.00001f, 0.00001f);
        ExpectBox(system.GetState(), c.expectedCentre - half, c.expectedCentre + half, 1e-6f);
    }
}

TEST_F(ParticleBoundsTest, TheSizeMarginCoversHalfTheDiagonalOfTheLargestParticle)
{
    struct Case
    {
        const char* name;
        int32_t space;
        Vector3f emitterScale;
        float margin;
    };
    const Case cases[] = {
        {"local space", 0, Vector3f(1.0f, 1.0f, 1.0f), 1.42f},
        {"world space with the emitter's largest scale", 1, Vector3f(1.0f, 3.0f, 2.0f), 4.26f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = OneParticle(Vector3f(1.0f, 2.0f, 3.0f), Vector3f(0.0f, 0.0f, 0.0f), 2.0f);
        system.GetReadOnlyState().moveWithTransform = c.space;
        system.GetModules().initial.startSize.Reset(MinMaxCurveMode::Scalar, 2.0f);
        system.GetState().emitterScale = c.emitterScale;
        system.UpdateBounds();
        const Vector3f p(1.0f, 2.0f, 3.0f), m(c.margin, c.margin, c.margin);
        ExpectBox(system.GetState(), p - m, p + m);
    }
}

TEST_F(ParticleBoundsTest, RendererSettingsWidenTheMeasuredBox)
{
    struct Case
    {
        const char* name;
        uint16_t mode;
        Vector3f pivot;
        Vector3f meshMin, meshMax;
        Vector3f expectedMin, expectedMax;
    };
    // One particle at the origin moving at (0, 0, 10), start size 1; the margin without renderer settings is 0.71.
    const Case cases[] = {
        // The tail lies 10 x (0.5 + 1 x 2 / 10) = 7 behind it.
        {"stretched", ParticleSystemRenderer::kStretchedBillboard, Vector3f(0, 0, 0), Vector3f(1, 1, 1),
         Vector3f(-1, -1, -1), Vector3f(-0.71f, -0.71f, -7.71f), Vector3f(0.71f, 0.71f, 0.71f)},
        // A pivot of up to 2 sizes adds 2 x the size before the margin's 0.71.
        {"pivot", ParticleSystemRenderer::kBillboard, Vector3f(0.5f, -2.0f, 0), Vector3f(1, 1, 1), Vector3f(-1, -1, -1),
         Vector3f(-2.71f, -2.71f, -2.71f), Vector3f(2.71f, 2.71f, 2.71f)},
        // Meshes of bounds +-3 on their largest axis make each particle 6 sizes across.
        {"mesh", ParticleSystemRenderer::kMesh, Vector3f(0, 0, 0), Vector3f(-1, -3, -1), Vector3f(1, 1, 2),
         Vector3f(-4.26f, -4.26f, -4.26f), Vector3f(4.26f, 4.26f, 4.26f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ParticleSystem& system = OneParticle(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 10.0f), 1.0f);
        ParticleSystemRenderer& renderer = RendererOf(system);
        renderer.SetRenderMode(c.mode);
        renderer.SetStretching(0.5f, 2.0f);
        renderer.SetPivot(c.pivot);
        if (c.meshMin.x <= c.meshMax.x)
            renderer.SetMeshBounds(c.meshMin, c.meshMax);
        system.UpdateBounds();
        ExpectBox(system.GetState(), c.expectedMin, c.expectedMax);
    }
}

TEST_F(ParticleBoundsTest, AClosedFormSystemPredictsItsBoxFromLifetimeSpeedAndGravity)
{
    ScopedPhysics physics(Vector3f(0.0f, -9.81f, 0.0f));
    ParticleSystem& system = NewSystem();
    InitialModule& main = system.GetModules().initial;
    main.startLifetime.Reset(MinMaxCurveMode::Scalar, 2.0f);
    main.startSpeed.Reset(MinMaxCurveMode::Scalar, 5.0f);
    main.gravityModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
    // A fresh start of a closed-form system predicts the box at once.
    system.Play();
    ASSERT_TRUE(system.GetState().procedural);
    ASSERT_FALSE(system.GetState().noProcedural);
    // z from 0 to 2 x 5, y from 0.5 x -9.81 x 2 x 2 to 0; then the margin of a unit particle.
    const float m = 0.71f;
    ExpectBox(system.GetState(), Vector3f(-m, -19.62f - m, -m), Vector3f(m, m, 10.0f + m));

    // Once disturbed the box is measured instead.
    system.GetState().noProcedural = true;
    system.UpdateBounds();
    const Vector3f half(0.00001f, 0.00001f, 0.00001f);
    ExpectBox(system.GetState(), -half, half, 1e-6f);
}

TEST_F(ParticleBoundsTest, TheVelocityAndForceModulesWidenThePredictedBox)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemModuleSet& modules = system.GetModules();
    modules.initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 2.0f);
    modules.initial.startSpeed.Reset(MinMaxCurveMode::Scalar, 0.0f);
    modules.velocity.enabled = true;
    modules.velocity.x.Reset(MinMaxCurveMode::Scalar, -3.0f);
    modules.force.enabled = true;
    modules.force.y.Reset(MinMaxCurveMode::Scalar, 4.0f);
    system.Play();
    ASSERT_TRUE(system.GetState().procedural);
    // x from 2 x -3 to 0, y from 0 to 4 x 2 x 2 / 2; then the margin of a unit particle.
    const float m = 0.71f;
    ExpectBox(system.GetState(), Vector3f(-6.0f - m, -m, -m), Vector3f(m, 8.0f + m, m));

    // Orbital motion and forces drawn anew each step have no closed form.
    modules.velocity.orbitalZ.Reset(MinMaxCurveMode::Scalar, 1.0f);
    EXPECT_FALSE(system.ComputeProceduralMode());
    modules.velocity.orbitalZ.Reset(MinMaxCurveMode::Scalar, 0.0f);
    modules.force.randomizePerFrame = true;
    EXPECT_FALSE(system.ComputeProceduralMode());
    modules.force.randomizePerFrame = false;
    modules.noise.enabled = true;
    EXPECT_FALSE(system.ComputeProceduralMode());
}

TEST_F(ParticleBoundsTest, CentreAndExtentsAreInWorldSpace)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemState& state = system.GetState();
    state.boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    state.boundsMax = Vector3f(2.0f, 4.0f, 6.0f);
    // Turned a quarter about y and moved: x and z swap their extents.
    state.simulationMatrix.SetTR(Vector3f(10.0f, 0.0f, 0.0f), Quaternionf(0.0f, 0.70710678f, 0.0f, 0.70710678f));
    Vector3f centre, extents;
    ParticleSystem::GetBoundsCenterExtents(system.GetReadOnlyState(), state, centre, extents);
    EXPECT_NEAR(13.0f, centre.x, 1e-4f);
    EXPECT_NEAR(2.0f, centre.y, 1e-4f);
    EXPECT_NEAR(-1.0f, centre.z, 1e-4f);
    EXPECT_NEAR(3.0f, extents.x, 1e-4f);
    EXPECT_NEAR(2.0f, extents.y, 1e-4f);
    EXPECT_NEAR(1.0f, extents.z, 1e-4f);
    // In world space the box is already there.
    system.GetReadOnlyState().moveWithTransform = 1;
    ParticleSystem::GetBoundsCenterExtents(system.GetReadOnlyState(), state, centre, extents);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), centre);
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), extents);
}
} // namespace
