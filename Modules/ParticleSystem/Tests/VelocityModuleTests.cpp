/*
 * Checks the velocities that VelocityModule writes into a particle buffer against values worked
 * out by hand. Update adds to the animated velocity but overwrites the speed modifier, and it
 * expresses orbital and radial motion as displacement divided by the time step. UpdateClosedForm
 * moves particles by the curve's integral instead of stepping, and GetDisplacementBounds gives the
 * box for a whole lifetime. Test curves come from one helper, which also prepares their polynomial
 * form before the module runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Modules/ParticleSystem/Modules/VelocityModule.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

using namespace particletest;

namespace
{
// The mixed-mode test counts this text in the log, so it has to match the module's message.
const char* const kSameModeError = "Particle Velocity curves must all be in the same mode";

class VelocityModuleTest : public EngineTest
{
};

// A ramp of two keys, polynomial-ready.
void MakeRamp(MinMaxCurve& curve, uint16_t mode, float from, float to)
{
    // The scalar multiplies the curve, so 1 keeps the key values as they are. The slopes between
    // the keys equal the rise over a time of 1, which makes a straight line: from 0 to 2 it is 1
    // at time 0.5.
    curve.Reset(mode, 1.0f);
    SetKeys(curve.GetMaxCurve(), {Key(0.0f, from, 0.0f, to - from), Key(1.0f, to, to - from, 0.0f)});
    // The lower curve is flat at half the start value, so a pair from 0 to 0 gives 0 whatever the
    // random draw.
    if (mode == MinMaxCurveMode::CurvePair)
        SetKeys(curve.GetMinCurve(), {Key(0.0f, from * 0.5f, 0.0f, 0.0f), Key(1.0f, from * 0.5f, 0.0f, 0.0f)});
    curve.UpdatePolyCurves();
}

TEST_F(VelocityModuleTest, DefaultsWriteOnlySpeedMultipliersOfOne)
{
    ModuleFixture f(6);
    f.buffer.EnsureSpeedModifier();
    // An entry that Update doesn't write would stay at 7. Six particles are padded to eight
    // entries, and the padding is expected to become 1 too.
    for (size_t i = 0; i < 8; ++i)
        f.buffer.speedModifier[i] = 7.0f;
    VelocityModule module(kMemParticles);
    module.enabled = true;
    module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.1f));
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ(1.0f, f.buffer.speedModifier[i]) << i;
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), f.Animated(i)) << i;
    }
}

TEST_F(VelocityModuleTest, MixedLinearModesLogEveryCallAndChangeNothing)
{
    ModuleFixture f;
    f.buffer.EnsureSpeedModifier();
    f.SetPosition(0, Vector3f(1.0f, 0.0f, 0.0f));
    VelocityModule module(kMemParticles);
    // x is a constant and y a curve, which the linear group refuses. The refusal ends the whole
    // update: the modifier of 3, the radial 5 and the turn about z leave no trace either.
    module.x.Reset(MinMaxCurveMode::Scalar, 2.0f);
    MakeRamp(module.y, MinMaxCurveMode::Curve, 0.0f, 1.0f);
    module.speedModifier.Reset(MinMaxCurveMode::Scalar, 3.0f);
    module.radial.Reset(MinMaxCurveMode::Scalar, 5.0f);
    module.orbitalZ.Reset(MinMaxCurveMode::Scalar, 1.0f);
    LogCapture log;
    for (int call = 1; call <= 2; ++call)
    {
        module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.1f));
        EXPECT_EQ(call, log.Count(kSameModeError));
    }
    EXPECT_EQ(1.0f, f.buffer.speedModifier[0]);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), f.Animated(0));
}

struct LinearCase
{
    const char* name;
    bool worldSimulation;
    bool inWorldSpace;
    float scale;
    Vector3f expected;
};

TEST_F(VelocityModuleTest, ConstantLinearVelocityAddsInItsSpace)
{
    const LinearCase cases[] = {
        {"local space", false, false, 1.0f, Vector3f(1.0f, 2.0f, 3.0f)},
        {"world space with world settings and scale 2", true, true, 2.0f, Vector3f(2.0f, 4.0f, 6.0f)},
    };
    for (const LinearCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleFixture f;
        if (c.worldSimulation)
            f.SimulateInWorld(c.scale);
        VelocityModule module(kMemParticles);
        module.inWorldSpace = c.inWorldSpace;
        module.x.Reset(MinMaxCurveMode::Scalar, 1.0f);
        module.y.Reset(MinMaxCurveMode::Scalar, 2.0f);
        module.z.Reset(MinMaxCurveMode::Scalar, 3.0f);
        // A velocity already present must survive, so x ends at 1.5 in the local case and at 2 x 1
        // + 0.5 = 2.5 in the scaled one: the scale applies to the module's share alone.
        for (size_t i = 0; i < 4; ++i)
            f.buffer.animatedVelocity[0][i] = 0.5f;
        module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.1f));
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(c.expected + Vector3f(0.5f, 0.0f, 0.0f), f.Animated(i));
    }
}

TEST_F(VelocityModuleTest, RandomValuesAreEachParticlesOwnForLife)
{
    ModuleFixture f(8);
    f.buffer.EnsureSpeedModifier();
    VelocityModule module(kMemParticles);
    // A scalar of 0 still runs the linear step.
    for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
    {
        c->Reset(MinMaxCurveMode::ScalarPair, 0.0f);
        c->minScalar = -1.0f;
    }
    module.speedModifier.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
    module.speedModifier.minScalar = 0.0f;
    module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.1f));
    float first[8];
    bool differ = false;
    for (size_t i = 0; i < 8; ++i)
    {
        const Vector3f v = f.Animated(i);
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_LE(-1.0f, v[a]);
            EXPECT_GE(0.0f, v[a]);
        }
        // No component can be above 0, so the sum is 0 only if all three are; a particle that got
        // no velocity would show here.
        EXPECT_NE(0.0f, v.x + v.y + v.z);
        first[i] = f.buffer.speedModifier[i];
        EXPECT_LE(0.0f, first[i]);
        EXPECT_GE(2.0f, first[i]);
        differ = differ || (i > 0 && first[i] != first[0]);
    }
    EXPECT_TRUE(differ);
    // Only the age changes, and the draw must not depend on it, so the modifiers have to match
    // exactly. Animated velocities aren't compared, as the second call adds to those of the first.
    for (size_t i = 0; i < 8; ++i)
        f.buffer.agePercent[i] = 60.0f;
    module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.1f));
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(first[i], f.buffer.speedModifier[i]);
}

TEST_F(VelocityModuleTest, ClosedFormMovesByTheIntegralAndKeepsTheCurrentValue)
{
    ModuleFixture f;
    for (size_t i = 0; i < 4; ++i)
    {
        f.buffer.agePercent[i] = 50.0f;
        // An inverse of 0.25 is a life of 4 s, so half of it is 2 s: at speed 3 the particle moves
        // 6, while its current velocity reads 3.
        f.buffer.invStartLifetime[i] = 0.25f;
    }
    VelocityModule module(kMemParticles);
    module.x.Reset(MinMaxCurveMode::Scalar, 3.0f);
    module.UpdateClosedForm(f.settings, f.state, f.buffer);
    EXPECT_FLOAT_EQ(6.0f, f.Position(0).x);
    EXPECT_FLOAT_EQ(3.0f, f.Animated(0).x);

    // A ramp from 0 to 2 over a life of 4 s, half lived: the integral 0.25 over normalised time is 1 s of unit
    // speed, and the current speed 1.
    ModuleFixture g;
    for (size_t i = 0; i < 4; ++i)
    {
        g.buffer.agePercent[i] = 50.0f;
        g.buffer.invStartLifetime[i] = 0.25f;
    }
    VelocityModule ramp(kMemParticles);
    MakeRamp(ramp.x, MinMaxCurveMode::Curve, 0.0f, 2.0f);
    // y and z are curves of 0 rather than constants, so that the linear group is in one mode.
    MakeRamp(ramp.y, MinMaxCurveMode::Curve, 0.0f, 0.0f);
    MakeRamp(ramp.z, MinMaxCurveMode::Curve, 0.0f, 0.0f);
    ramp.UpdateClosedForm(g.settings, g.state, g.buffer);
    EXPECT_NEAR(1.0f, g.Position(0).x, 1e-4f);
    EXPECT_NEAR(1.0f, g.Animated(0).x, 1e-4f);
}

// The box holds three minima and then three maxima. A constant spans from 0 to its full path, so
// -2 over 5 s gives -10 to 0; a pair spans its own two values, so 1 to 3 gives 5 to 15 and leaves
// out 0.
TEST_F(VelocityModuleTest, DisplacementBoundsSpanTheRangesOverTheLifetime)
{
    VelocityModule module(kMemParticles);
    module.x.Reset(MinMaxCurveMode::Scalar, -2.0f);
    module.y.Reset(MinMaxCurveMode::ScalarPair, 3.0f);
    module.y.minScalar = 1.0f;
    module.z.Reset(MinMaxCurveMode::Scalar, 0.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    float box[6];
    module.GetDisplacementBounds(box, identity, 5.0f);
    const float expected[6] = {-10.0f, 5.0f, 0.0f, 0.0f, 15.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(expected[i], box[i]) << i;
}

// The expected velocity is displacement over dt, not the tangential speed at the start: a quarter
// turn in 1 s from (1, 0, 0) to (0, 1, 0) reads (-1, 1, 0).
struct OrbitalCase
{
    const char* name;
    std::function<void(VelocityModule&)> setUp;
    Vector3f start;
    float dt;
    Vector3f velocity;
    float tolerance;
};

// Radial -4 over 0.5 s moves a particle at distance 1 by -2, so it ends at -1 and the centre
// doesn't stop it. With the centre offset to (1, 0, 0), half a turn takes (2, 0, 0) to the origin,
// a change of -2.
TEST_F(VelocityModuleTest, OrbitalAndRadialTermsAddTheVelocityOfTheirDisplacement)
{
    const OrbitalCase cases[] = {
        {"zero speeds in a running variant change nothing",
         [](VelocityModule& m) { m.orbitalX.Reset(MinMaxCurveMode::ScalarPair, 0.0f); }, Vector3f(1.0f, 2.0f, 3.0f),
         0.5f, Vector3f(0.0f, 0.0f, 0.0f), 0.0f},
        {"radial 2 at distance 1 pushes outward at 2", [](VelocityModule& m) { m.radial.Reset(0, 2.0f); },
         Vector3f(1.0f, 0.0f, 0.0f), 0.5f, Vector3f(2.0f, 0.0f, 0.0f), 1e-5f},
        {"radial -4 carries through the centre to distance 1 beyond",
         [](VelocityModule& m) { m.radial.Reset(0, -4.0f); }, Vector3f(1.0f, 0.0f, 0.0f), 0.5f,
         Vector3f(-4.0f, 0.0f, 0.0f), 1e-5f},
        {"a quarter turn about z", [](VelocityModule& m) { m.orbitalZ.Reset(0, float(M_PI_2)); },
         Vector3f(1.0f, 0.0f, 0.0f), 1.0f, Vector3f(-1.0f, 1.0f, 0.0f), 1e-4f},
        {"an offset centre turns about the offset",
         [](VelocityModule& m)
         {
             m.orbitalZ.Reset(0, float(M_PI));
             m.orbitalOffsetX.Reset(0, 1.0f);
         },
         Vector3f(2.0f, 0.0f, 0.0f), 1.0f, Vector3f(-2.0f, 0.0f, 0.0f), 1e-4f},
    };
    for (const OrbitalCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleFixture f;
        VelocityModule module(kMemParticles);
        c.setUp(module);
        for (size_t i = 0; i < 4; ++i)
            f.SetPosition(i, c.start);
        module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(c.dt));
        for (size_t i = 0; i < 4; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(c.velocity[a], f.Animated(i)[a], c.tolerance) << i << " " << a;
    }
}

TEST_F(VelocityModuleTest, ASpeedModifierOfZeroAddsNoOrbitalVelocity)
{
    ModuleFixture f;
    f.buffer.EnsureSpeedModifier();
    f.SetPosition(0, Vector3f(1.0f, 0.0f, 0.0f));
    f.SetPosition(1, Vector3f(1.0f, 0.0f, 0.0f));
    VelocityModule module(kMemParticles);
    module.radial.Reset(MinMaxCurveMode::Scalar, 2.0f);
    module.orbitalY.Reset(MinMaxCurveMode::Scalar, 1.0f);
    module.speedModifier.Reset(MinMaxCurveMode::Scalar, 0.0f);
    // With a modifier of 0 there is no step to turn through and nothing to divide by; the result
    // must be exactly 0 and not a NaN.
    module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.5f));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), f.Animated(0));

    // A modifier of 2 doubles the step of the turn and divides the velocity by 2 again: the displacement after
    // the integration is that of a push of 2 over a whole second.
    module.speedModifier.Reset(MinMaxCurveMode::Scalar, 2.0f);
    // The turn is switched off so that the push stays on x. The first call added nothing to
    // particle 1, so its velocity comes from the second alone.
    module.orbitalY.Reset(MinMaxCurveMode::Scalar, 0.0f);
    module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.5f));
    EXPECT_NEAR(2.0f, f.Animated(1).x * 2.0f * 0.5f, 1e-5f);
}

// Groups whose members are in other modes than their first: each member lacking the first member's data is read
// in its own mode, never from a curve it does not have.
TEST_F(VelocityModuleTest, MixedOrbitalGroupsReadOnlyTheCurvesTheyHave)
{
    struct MixedCase
    {
        const char* name;
        std::function<void(VelocityModule&)> setUp;
        float expectedOrbitalY;
    };
    const MixedCase cases[] = {
        {"a curve and two constants",
         [](VelocityModule& m)
         {
             MakeRamp(m.orbitalX, MinMaxCurveMode::Curve, 0.0f, 0.0f);
             // Both ends of the pair are 1, so the random draw can't change the expected turn.
             m.orbitalY.Reset(MinMaxCurveMode::ScalarPair, 1.0f);
             m.orbitalY.minScalar = 1.0f;
             m.orbitalZ.Reset(MinMaxCurveMode::Scalar, 0.0f);
         },
         1.0f},
        {"two curves beside a single curve",
         [](VelocityModule& m)
         {
             MakeRamp(m.orbitalX, MinMaxCurveMode::CurvePair, 0.0f, 0.0f);
             MakeRamp(m.orbitalY, MinMaxCurveMode::Curve, 1.0f, 1.0f);
             MakeRamp(m.orbitalZ, MinMaxCurveMode::Curve, 0.0f, 0.0f);
         },
         1.0f},
        {"a curve beside a constant first member acts as its multiplier",
         [](VelocityModule& m)
         {
             m.orbitalX.Reset(MinMaxCurveMode::Scalar, 0.0f);
             // Beside a constant first member, y counts with its scalar of 1. Were the curve
             // itself read, the speed would be 5 and the angle 2.5 instead of 0.5.
             MakeRamp(m.orbitalY, MinMaxCurveMode::Curve, 5.0f, 5.0f);
             m.orbitalY.scalar = 1.0f;
             m.radial.Reset(MinMaxCurveMode::ScalarPair, 0.0f);
         },
         1.0f},
    };
    for (const MixedCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleFixture f;
        VelocityModule module(kMemParticles);
        c.setUp(module);
        for (size_t i = 0; i < 4; ++i)
            f.SetPosition(i, Vector3f(1.0f, 0.0f, 0.0f));
        const float dt = 0.5f;
        module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(dt));
        // A turn about y by w dt takes (1, 0, 0) to (cos, 0, -sin).
        const float angle = c.expectedOrbitalY * dt;
        // For an angle of 0.5, x is (0.8776 - 1) / 0.5 = -0.245 and z is -0.4794 / 0.5 = -0.959.
        EXPECT_NEAR((std::cos(angle) - 1.0f) / dt, f.Animated(0).x, 1e-4f);
        EXPECT_NEAR(-std::sin(angle) / dt, f.Animated(0).z, 1e-4f);
    }
}
} // namespace
