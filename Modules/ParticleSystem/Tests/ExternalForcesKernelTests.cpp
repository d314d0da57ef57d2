// The external forces step: wind zones and the four force-field shapes acting on a group of four particles,
// the range fraction the field's curves are read at, each force term, and the sources that must do nothing.

#include "Modules/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Modules/ParticleSystem/ParticleSystemForceField.h"
#include "Modules/ParticleSystem/ParticleSystemUpdateJobData.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
constexpr float kNear = 1e-4f;

// There is no rotation, so a field's or zone's own axes are the world's axes and expected values
// can be read directly.
Matrix4x4f At(const Vector3f& position, const Vector3f& scale = Vector3f(1.0f, 1.0f, 1.0f))
{
    Matrix4x4f m;
    m.SetTRS(position, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), scale);
    return m;
}

// The job points at the fixture's own settings and state, so a test can change f.state between
// runs and the next run sees it. Velocities also carry over from run to run: a second Run adds to
// what the first one left, unless the test resets them.
struct ExternalForcesFixture : particletest::ModuleFixture
{
    ExternalForcesFixture() : module(kMemParticles)
    {
        job.settings = &settings;
        job.state = &state;
        module.enabled = true;
    }
    // A field whose block the job holds alone, with every term off.
    ParticleSystemForceFieldParameters& AddField(int shape, const Matrix4x4f& transform = At(Vector3f(0, 0, 0)))
    {
        ParticleSystemForceFieldParameters* p =
            ZORVA_NEW(ParticleSystemForceFieldParameters, kMemParticles)(kMemParticles);
        p->m_Shape = shape;
        // Gravity has to be zeroed by hand, or it would add to the one term a test switches on.
        p->m_GravityCurve.Reset(MinMaxCurveMode::Scalar, 0.0f);
        // The source holds a pointer to the block, so the reference returned below stays good when
        // a later AddField makes the list grow and move its entries. The shape is given twice, in
        // the source and in the block, and the two have to agree.
        job.externalForceSources.push_back(ExternalForceSource{transform, int16_t(shape), 0, 0.0f, 0.0f, p});
        return *p;
    }
    // Mode 0 blows along the zone's z axis and mode 1 outward from its centre, where the radius
    // counts. Wind has no parameter block, hence the null pointer.
    void AddWind(int mode, const Matrix4x4f& transform, float strength, float radius = 0.0f)
    {
        job.externalForceSources.push_back(ExternalForceSource{transform, ExternalForceSource::kWindZone,
                                                               uint16_t(mode), strength, radius, nullptr});
    }
    // The positions fill the group from slot 0; slots beyond the list keep what they had.
    void Place(std::initializer_list<Vector3f> positions)
    {
        size_t i = 0;
        for (const Vector3f& p : positions)
            SetPosition(i++, p);
    }
    void Run(float dt) { module.Update(job, buffer, 0, End(), particletest::Steps(dt)); }

    ExternalForcesModule module;
    ParticleSystemUpdateJobData job;
};

void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(expected[a], actual[a], kNear) << what << " axis " << a;
}

// The first run has to leave the velocity at exactly zero, so the second shows one step alone: the
// field gives 3 × 0.1 = 0.3 along x and the wind 5 × 0.1 = 0.5 along z. A multiplier of -1 turns
// the forces off; it does not reverse them.
TEST(ExternalForcesKernelTest, AMultiplierThatIsNotPositiveTurnsEveryForceOff)
{
    for (float multiplier : {0.0f, -1.0f})
    {
        ExternalForcesFixture f;
        f.AddWind(0, At(Vector3f(0, 0, 0)), 5.0f);
        f.AddField(kForceFieldSphere).m_DirectionCurveX.Reset(MinMaxCurveMode::Scalar, 3.0f);
        f.Place({Vector3f(0.5f, 0, 0)});
        f.module.multiplierCurve.Reset(MinMaxCurveMode::Scalar, multiplier);
        f.Run(0.1f);
        ExpectVector(Vector3f(0, 0, 0), f.Velocity(0), "not positive");
        // The same sources with the multiplier at 1 do push.
        f.module.multiplierCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
        f.Run(0.1f);
        ExpectVector(Vector3f(0.3f, 0.0f, 0.5f), f.Velocity(0), "multiplier 1");
    }
}

// Both range limits are inside; the curves are read over the shell, 0 at its start and 1 at its end.
TEST(ExternalForcesKernelTest, TheShellLimitsAreInsideWithFractionsZeroAndOne)
{
    ExternalForcesFixture f;
    ParticleSystemForceFieldParameters& p = f.AddField(kForceFieldSphere);
    p.m_StartRange = 1.0f;
    p.m_EndRange = 2.0f;
    // The two curves answer different questions. Y is constant, so it shows whether the particle
    // is inside at all. X ramps from 0 to 1, so it shows the fraction: 0 × 0.5 = 0 at the start
    // range and 1 × 0.5 = 0.5 at the end range. With X alone, a particle on the start range would
    // look like one outside.
    p.m_DirectionCurveX.Reset(MinMaxCurveMode::Curve, 1.0f);
    p.m_DirectionCurveY.Reset(MinMaxCurveMode::Scalar, 1.0f);
    f.Place({Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 0.99f), Vector3f(2.01f, 0, 0)});
    f.Run(0.5f);
    ExpectVector(Vector3f(0.0f, 0.5f, 0.0f), f.Velocity(0), "at the start range");
    ExpectVector(Vector3f(0.5f, 0.5f, 0.0f), f.Velocity(1), "at the end range");
    ExpectVector(Vector3f(0, 0, 0), f.Velocity(2), "inside the start range");
    ExpectVector(Vector3f(0, 0, 0), f.Velocity(3), "beyond the end range");
}

// The cylinder's length of 4 reaches 2 each way along y, and unlike the range limits its ends are
// outside: 2.0 misses and 1.99 counts. The box is tested per axis, so (0.9, 0.9, 0.9) is inside
// although it lies about 1.56 from the centre. The hemisphere keeps y = 0 and drops anything below
// it.
TEST(ExternalForcesKernelTest, EachShapeHasItsOwnInside)
{
    struct Case
    {
        int shape;
        Vector3f position;
        bool inside;
    };
    const Case cases[] = {
        {kForceFieldCylinder, Vector3f(1.0f, 2.0f, 0.0f), false},   {kForceFieldCylinder, Vector3f(1.0f, 1.99f, 0.0f), true},
        {kForceFieldCylinder, Vector3f(1.0f, -2.0f, 0.0f), false},  {kForceFieldBox, Vector3f(0.9f, 0.9f, 0.9f), true},
        {kForceFieldBox, Vector3f(1.1f, 0.0f, 0.0f), false},        {kForceFieldHemisphere, Vector3f(0.5f, 0.0f, 0.0f), true},
        {kForceFieldHemisphere, Vector3f(0.5f, -0.01f, 0.0f), false}, {kForceFieldSphere, Vector3f(0.0f, -0.5f, 0.0f), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "shape " << c.shape << " at " << c.position.x << ", " << c.position.y
                                        << ", " << c.position.z);
        ExternalForcesFixture f;
        ParticleSystemForceFieldParameters& p = f.AddField(c.shape);
        // The cylinder gets a wide range of 5 so that its length alone decides the cases at x = 1.
        p.m_EndRange = c.shape == kForceFieldCylinder ? 5.0f : 1.0f;
        p.m_Length = 4.0f;
        p.m_DirectionCurveZ.Reset(MinMaxCurveMode::Scalar, 1.0f);
        f.Place({c.position});
        f.Run(1.0f);
        EXPECT_FLOAT_EQ(c.inside ? 1.0f : 0.0f, f.Velocity(0).z);
    }
}

// Gravity is a pull per update, not per second: the same for any step.
TEST(ExternalForcesKernelTest, GravityPullsByItsStrengthPerUpdateTowardOrAwayFromTheFocus)
{
    for (float focus : {0.0f, 1.0f})
        for (float dt : {0.01f, 0.1f})
        {
            SCOPED_TRACE(testing::Message() << "focus " << focus << " dt " << dt);
            ExternalForcesFixture f;
            ParticleSystemForceFieldParameters& p = f.AddField(kForceFieldSphere, At(Vector3f(10, 0, 0)));
            p.m_EndRange = 2.0f;
            p.m_GravityFocus = focus;
            p.m_GravityCurve.Reset(MinMaxCurveMode::Scalar, 1.5f);
            // The positions are relative to a centre at x = 10: one unit along +x, the centre
            // itself, and one unit below. The centre has no direction to pull in, so it has to
            // give zero and not a division by zero length.
            f.Place({Vector3f(11, 0, 0), Vector3f(10, 0, 0), Vector3f(10, -1, 0)});
            f.Run(dt);
            // Focus 0 pulls toward the centre, so the particle at +x gets -1.5; focus 1 drives it
            // outward with +1.5. The particle below has its offset along -y, which is why its
            // expected value carries the opposite sign.
            const float sign = focus == 0.0f ? -1.0f : 1.0f;
            ExpectVector(Vector3f(1.5f * sign, 0, 0), f.Velocity(0), "on the x axis");
            ExpectVector(Vector3f(0, 0, 0), f.Velocity(1), "at the centre");
            ExpectVector(Vector3f(0, -1.5f * sign, 0), f.Velocity(2), "below");
        }
}

// The velocity is blended toward the target by the attraction, and the time step plays no part: at
// attraction 1 it reaches the target within one step of 0.1. At 0.5, (1, 1, 1) moves half way to
// (0, 0, -3) and becomes (0.5, 0.5, -1).
TEST(ExternalForcesKernelTest, RotationPullsTheVelocityOntoTheTangentByItsAttraction)
{
    for (float attraction : {1.0f, 0.5f})
    {
        SCOPED_TRACE(attraction);
        ExternalForcesFixture f;
        ParticleSystemForceFieldParameters& p = f.AddField(kForceFieldSphere);
        p.m_RotationSpeedCurve.Reset(MinMaxCurveMode::Scalar, 3.0f);
        p.m_RotationAttractionCurve.Reset(MinMaxCurveMode::Scalar, attraction);
        f.Place({Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0)});
        f.SetVelocity(0, Vector3f(1, 1, 1));
        f.SetVelocity(1, Vector3f(2, 0, 0));
        f.Run(0.1f);
        // About the y axis the tangent at +x is -z.
        const Vector3f target(0.0f, 0.0f, -3.0f);
        ExpectVector(Vector3f(1, 1, 1) + (target - Vector3f(1, 1, 1)) * attraction, f.Velocity(0), "off the axis");
        // On the axis there is no tangent: the velocity only shrinks.
        ExpectVector(Vector3f(2.0f * (1.0f - attraction), 0, 0), f.Velocity(1), "on the axis");
    }
}

// Drag works on the sum of the velocity and the animated velocity, but only the velocity is
// written back. In the first run 1.5 drops to 1.4, and taking off the animated 0.5 leaves 0.9.
TEST(ExternalForcesKernelTest, DragShortensTheTotalVelocityAndNeverReversesIt)
{
    ExternalForcesFixture f;
    ParticleSystemForceFieldParameters& p = f.AddField(kForceFieldSphere);
    // Both factors are turned off so that the curve's value is the plain loss of speed per second.
    p.m_MultiplyDragByParticleSize = false;
    p.m_MultiplyDragByParticleVelocity = false;
    p.m_DragCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    f.Place({Vector3f(0.5f, 0, 0), Vector3f(0, 0.5f, 0)});
    for (size_t i = 0; i < 2; ++i)
    {
        f.SetVelocity(i, Vector3f(1, 0, 0));
        f.buffer.animatedVelocity[0][i] = 0.5f;
    }
    f.Run(0.1f);
    // Total speed 1.5 loses 0.1; the animated part stays where it was.
    ExpectVector(Vector3f(0.9f, 0, 0), f.Velocity(0), "a little drag");
    p.m_DragCurve.Reset(MinMaxCurveMode::Scalar, 1000.0f);
    f.Run(0.1f);
    // Drag of 1000 × 0.1 = 100 far exceeds the speed, so the total stops at zero. The velocity
    // then has to be -0.5 to cancel the animated 0.5; this is a full stop, not a reversal.
    ExpectVector(Vector3f(-0.5f, 0, 0), f.Velocity(1), "drag above the speed");

    // With both factors: size 2 gives area π, speed 1 its square.
    ExternalForcesFixture g;
    ParticleSystemForceFieldParameters& q = g.AddField(kForceFieldSphere);
    // The two factors are left at their defaults, which are on. The loss is 0.1 × π × 1² over one
    // second, about 0.314, which leaves about 0.686.
    q.m_DragCurve.Reset(MinMaxCurveMode::Scalar, 0.1f);
    g.Place({Vector3f(0.5f, 0, 0)});
    g.buffer.startSize[0][0] = 2.0f;
    g.SetVelocity(0, Vector3f(0, 1, 0));
    g.Run(1.0f);
    ExpectVector(Vector3f(0.0f, 1.0f - 0.1f * 3.14159265f, 0.0f), g.Velocity(0), "by size and speed");
}

// Red, green and blue are read as x, y and z, then scaled by the speed of 2. The box spans -1 to
// 1, so x = -0.5 falls a quarter of the way across, in the first texel, and 0.5 three quarters
// across, in the second. At attraction 1 the texel's vector replaces the velocity in one step.
TEST(ExternalForcesKernelTest, AVectorFieldDrawsTheVelocityTowardItsNearestTexel)
{
    ExternalForcesFixture f;
    ParticleSystemForceFieldParameters& p = f.AddField(kForceFieldBox);
    p.m_VectorFieldAttractionCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    p.m_VectorFieldSpeedCurve.Reset(MinMaxCurveMode::Scalar, 2.0f);
    // Width × height × depth has to equal the number of voxels pushed, here 2 × 1 × 1.
    p.voxelWidth = 2;
    p.voxelHeight = 1;
    p.voxelDepth = 1;
    p.voxels.push_back(ColorRGBAf(1, 0, 0, 0));
    p.voxels.push_back(ColorRGBAf(0, 0, 1, 0));
    f.Place({Vector3f(-0.5f, 0, 0), Vector3f(0.5f, 0, 0)});
    f.Run(0.1f);
    ExpectVector(Vector3f(2, 0, 0), f.Velocity(0), "left half");
    ExpectVector(Vector3f(0, 0, 2), f.Velocity(1), "right half");
    // A negative attraction turns the term off.
    p.m_VectorFieldAttractionCurve.Reset(MinMaxCurveMode::Scalar, -1.0f);
    // Starting from zero makes a wrong result plain: blending by -1 toward (2, 0, 0) would give
    // (-2, 0, 0).
    f.SetVelocity(0, Vector3f(0, 0, 0));
    f.Run(0.1f);
    ExpectVector(Vector3f(0, 0, 0), f.Velocity(0), "attraction -1");
}

// The falloff is one minus the square of distance over radius. Half way out that is 1 - 0.25 =
// 0.75, so the push is 2 × 0.75 × 0.5 = 0.75. Beyond the radius the same formula goes negative, at
// 12 to -0.44, and must not become an inward pull. At the centre the falloff is full, but there is
// no outward direction.
TEST(ExternalForcesKernelTest, WindPushesAlongTheZoneOrOutwardWithFalloff)
{
    ExternalForcesFixture f;
    f.AddWind(1, At(Vector3f(0, 0, 0)), 2.0f, 10.0f);
    f.Place({Vector3f(5, 0, 0), Vector3f(0, 10, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 12)});
    f.Run(0.5f);
    ExpectVector(Vector3f(0.75f, 0, 0), f.Velocity(0), "half way out");
    ExpectVector(Vector3f(0, 0, 0), f.Velocity(1), "at the radius");
    ExpectVector(Vector3f(0, 0, 0), f.Velocity(2), "at the centre");
    ExpectVector(Vector3f(0, 0, 0), f.Velocity(3), "beyond");

    // The zone's scale along z scales a directional push.
    for (float scale : {1.0f, 2.0f})
    {
        ExternalForcesFixture g;
        g.AddWind(0, At(Vector3f(0, 0, 0), Vector3f(1, 1, scale)), 2.0f);
        g.Run(0.5f);
        // Strength 2 over half a second is 1, so the expected push equals the scale itself.
        ExpectVector(Vector3f(0, 0, scale), g.Velocity(0), "directional");
    }
    // No radius, no reach.
    ExternalForcesFixture h;
    h.AddWind(1, At(Vector3f(0, 0, 0)), 2.0f, 0.0f);
    h.Place({Vector3f(1, 0, 0)});
    h.Run(0.5f);
    ExpectVector(Vector3f(0, 0, 0), h.Velocity(0), "radius 0");
}

// A source whose reach misses the particle bounds is skipped whole, even a box whose corners cover particles.
TEST(ExternalForcesKernelTest, AFieldOutOfReachOfTheBoundsDoesNothing)
{
    ExternalForcesFixture f;
    f.AddField(kForceFieldBox).m_DirectionCurveX.Reset(MinMaxCurveMode::Scalar, 1.0f);
    f.Place({Vector3f(0.9f, 0.9f, 0.9f)});
    // The bounds are set by hand and are not worked out from the positions. Their nearest corner
    // lies 0.8 × √3, about 1.39, from the centre, past the field's reach of 1, so the source is
    // skipped although the particle is inside the box. With the corner at 0.5 the distance is
    // about 0.87 and the field acts.
    f.state.boundsMin = Vector3f(0.8f, 0.8f, 0.8f);
    f.state.boundsMax = Vector3f(1.0f, 1.0f, 1.0f);
    f.Run(1.0f);
    ExpectVector(Vector3f(0, 0, 0), f.Velocity(0), "bounds out of reach");
    f.state.boundsMin = Vector3f(0.5f, 0.5f, 0.5f);
    f.Run(1.0f);
    ExpectVector(Vector3f(1, 0, 0), f.Velocity(0), "bounds in reach");
}

// A shell of no width and a field scaled to nothing would spread not-a-number into the velocity.
TEST(ExternalForcesKernelTest, DegenerateFieldsLeaveEveryVelocityFinite)
{
    ExternalForcesFixture f;
    ParticleSystemForceFieldParameters& shell = f.AddField(kForceFieldSphere);
    shell.m_StartRange = 1.0f;
    // With equal limits the fraction would be zero divided by zero for the particles at distance
    // 1, which are the ones inside this shell.
    shell.m_EndRange = 1.0f;
    shell.m_DirectionCurveX.Reset(MinMaxCurveMode::Curve, 1.0f);
    shell.m_GravityCurve.Reset(MinMaxCurveMode::Curve, 1.0f);
    // The rotation speed is constant, but its attraction is a ramp read at 0, so this term leaves
    // the velocity alone too.
    shell.m_RotationSpeedCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    shell.m_RotationAttractionCurve.Reset(MinMaxCurveMode::Curve, 1.0f);
    // A scale of zero has no inverse, so no position can be brought into this field's space.
    ParticleSystemForceFieldParameters& flat = f.AddField(kForceFieldSphere, At(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    flat.m_EndRange = 5.0f;
    // Constant curves are used here on purpose: if the field were not skipped, its push and pull
    // would show up as a velocity other than zero.
    flat.m_DirectionCurveX.Reset(MinMaxCurveMode::Scalar, 1.0f);
    flat.m_GravityCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    f.Place({Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0.5f, 0, 0), Vector3f(0, 0, 0)});
    f.Run(0.1f);
    // On the shell the fraction is 0, so the ramps give nothing; the flat field is skipped.
    for (size_t i = 0; i < 4; ++i)
    {
        const Vector3f v = f.Velocity(i);
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << "particle " << i;
        ExpectVector(Vector3f(0, 0, 0), v, "degenerate fields");
    }
}
} // namespace
