/*
 * Runs the inherit-velocity, force and clamp-velocity modules directly on small particle buffers,
 * without a running particle system. A typical test prepares a ModuleFixture with simulation space
 * and velocities, sets a module's curves, calls Update over the particle range and compares the
 * resulting velocities with values worked out by hand. Inherited velocity lands in the animated
 * velocity, while force and limits change the particle's own velocity. The storage tests instead
 * pass out-of-range settings through a read and check what remains of them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "Modules/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Modules/ParticleSystem/Modules/ForceModule.h"
#include "Modules/ParticleSystem/Modules/InheritVelocityModule.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"
#include "Tests/Support/EngineTestHarness.h"

using namespace particletest;

namespace
{
class ForceAndLimitTest : public EngineTest
{
};

// Gives a curve the same value at both ends of its range, so sampling it yields that value at each
// age and the expected results stay simple. minValue matters just for CurvePair, where it fills
// the lower curve. The keys go in before UpdatePolyCurves, since the polynomial form is derived
// from them.
void MakeFlat(MinMaxCurve& curve, uint16_t mode, float value, float minValue)
{
    curve.Reset(mode, 1.0f);
    SetKeys(curve.GetMaxCurve(), {Key(0.0f, value), Key(1.0f, value)});
    if (mode == MinMaxCurveMode::CurvePair)
        SetKeys(curve.GetMinCurve(), {Key(0.0f, minValue), Key(1.0f, minValue)});
    curve.UpdatePolyCurves();
}

// Inherit velocity.

TEST_F(ForceAndLimitTest, InheritVelocityActsOnlyInWorldSpace)
{
    // The emitter moves at 2 along x and the share is 0.5, so a contribution of 1 is expected once
    // the system simulates in world space. Before SimulateInWorld the same module and state must
    // yield nothing.
    ModuleFixture f;
    f.state.emitterVelocity = Vector3f(2.0f, 0.0f, 0.0f);
    InheritVelocityModule module(kMemParticles);
    module.enabled = true;
    module.mode = InheritVelocityModule::kCurrent;
    module.curve.Reset(MinMaxCurveMode::Scalar, 0.5f);
    module.Update(f.settings, f.state, f.buffer, 0, f.End());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), f.Animated(0));

    // The current mode follows each update's emitter velocity.
    f.SimulateInWorld(1.0f);
    module.Update(f.settings, f.state, f.buffer, 0, f.End());
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), f.Animated(0));
    f.state.emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    // The first index is the axis and the second the particle. Clearing the x left by the previous
    // update makes the zero checked below this update's own result.
    f.buffer.animatedVelocity[0][0] = 0.0f;
    module.Update(f.settings, f.state, f.buffer, 0, f.End());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), f.Animated(0));
}

TEST_F(ForceAndLimitTest, InheritVelocityInitialModeAddsAConstantOnceAtBirth)
{
    ModuleFixture f;
    f.SimulateInWorld(1.0f);
    InheritVelocityModule module(kMemParticles);
    module.enabled = true;
    // The mode is left as constructed, and the test depends on that being the birth mode. A
    // constant share of 0.5 turns the emitter velocity of 2 into 1, which ApplyAtBirth puts
    // straight into the particle's own velocity; index 3 is the last of the four particles born.
    module.curve.Reset(MinMaxCurveMode::Scalar, 0.5f);
    module.ApplyAtBirth(f.buffer, 0, 4, Vector3f(2.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), f.Velocity(3));
    // The share was already given at birth, so an update must not add it again as animated
    // velocity.
    module.Update(f.settings, f.state, f.buffer, 0, f.End());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), f.Animated(3));

    // A curve keeps the birth velocity and applies the share over the life: a ramp from 1 down to 0.
    ModuleFixture g;
    g.SimulateInWorld(1.0f);
    // A share that varies with age cannot be settled at birth, so the emitter velocity has to be
    // stored per particle. The storage for it is made before ApplyAtBirth fills it.
    g.buffer.EnsureInitialVelocity();
    InheritVelocityModule falling(kMemParticles);
    falling.enabled = true;
    falling.curve.Reset(MinMaxCurveMode::Curve, 1.0f);
    // Slopes of -1 on both keys make the segment a straight line, 1 - t, rather than an eased one.
    SetKeys(falling.curve.GetMaxCurve(), {Key(0.0f, 1.0f, -1.0f, -1.0f), Key(1.0f, 0.0f, -1.0f, -1.0f)});
    falling.curve.UpdatePolyCurves();
    ASSERT_TRUE(falling.NeedsInitialVelocity());
    falling.ApplyAtBirth(g.buffer, 0, 4, Vector3f(0.0f, 4.0f, 0.0f));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), g.Velocity(0));
    // Ages are percentages: 25 is t = 0.25, where the ramp gives 0.75. Of the stored birth
    // velocity 4, that leaves 3 along y.
    g.buffer.agePercent[0] = 25.0f;
    falling.Update(g.settings, g.state, g.buffer, 0, g.End());
    EXPECT_NEAR(3.0f, g.Animated(0).y, 1e-5f);
}

// Writes the module's stored form under the same type and field names, but with a raw mode and
// scalar. Values outside the module's ranges thus reach its read unaltered, and the read alone
// decides what becomes of them.
struct InheritStored
{
    int32_t mode;
    float scalar;
    static const char* GetTypeString() { return "InheritVelocityModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        transfer.Transfer(enabled, "enabled");
        // Pads after the one-byte flag so that the integer that follows starts on an aligned
        // offset, as the field order of the stored form expects.
        transfer.Align();
        transfer.Transfer(mode, "m_Mode");
        MinMaxCurve curve(kMemParticles);
        curve.Reset(MinMaxCurveMode::Scalar, scalar);
        transfer.Transfer(curve, "m_Curve");
    }
};

TEST_F(ForceAndLimitTest, InheritVelocityReadsItsRanges)
{
    // The first pair is what gets stored, the second what the module must hold after reading. Mode
    // 7 is cut to 1 and -3 raised to 0; a share of 200000 is cut to 100000, while -0.5 passes
    // unchanged, so negative shares are legal.
    const struct
    {
        int32_t mode;
        float scalar;
        int32_t mode2;
        float scalar2;
    } cases[] = {{7, 200000.0f, 1, 100000.0f}, {-3, -0.5f, 0, -0.5f}};
    for (const auto& c : cases)
    {
        InheritStored stored{c.mode, c.scalar};
        InheritVelocityModule module(kMemParticles);
        ReadStored(stored, module, "InheritVelocityModule");
        EXPECT_TRUE(module.enabled);
        EXPECT_EQ(c.mode2, module.mode);
        EXPECT_EQ(c.scalar2, module.curve.scalar);
    }
}

// Force over lifetime.

TEST_F(ForceAndLimitTest, ForceAcceleratesInItsSpace)
{
    struct ForceCase
    {
        const char* name;
        bool world;
        bool inWorldSpace;
        float scale;
        Vector3f force;
        Vector3f velocityAfterOneSecond;
    };
    // The expected velocity is force times one second. In the last row the world scale of 2
    // multiplies the force too: -2 along y becomes -4 and 1 along z becomes 2.
    const ForceCase cases[] = {
        {"reset force changes nothing", false, false, 1.0f, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)},
        {"local", false, false, 1.0f, Vector3f(0.0f, -2.0f, 0.0f), Vector3f(0.0f, -2.0f, 0.0f)},
        {"world settings scaled by 2", true, true, 2.0f, Vector3f(0.0f, -2.0f, 1.0f), Vector3f(0.0f, -4.0f, 2.0f)},
    };
    for (const ForceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleFixture f;
        if (c.world)
            f.SimulateInWorld(c.scale);
        ForceModule module(kMemParticles);
        module.enabled = true;
        module.inWorldSpace = c.inWorldSpace;
        // The zero row leaves the three curves as constructed, so it checks the module's own
        // defaults rather than constants of 0 set here.
        if (c.force != Vector3f(0.0f, 0.0f, 0.0f))
        {
            module.x.Reset(MinMaxCurveMode::Scalar, c.force.x);
            module.y.Reset(MinMaxCurveMode::Scalar, c.force.y);
            module.z.Reset(MinMaxCurveMode::Scalar, c.force.z);
        }
        // Four steps of 0.25 s make up the one second the table speaks of, which also shows that
        // successive updates add up.
        for (int step = 0; step < 4; ++step)
            module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.25f));
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(c.velocityAfterOneSecond[a], f.Velocity(2)[a], 1e-5f);
    }
}

TEST_F(ForceAndLimitTest, ForceRandomValuesAreFixedPerParticleUnlessDrawnEachStep)
{
    for (bool perStep : {false, true})
    {
        SCOPED_TRACE(perStep);
        ModuleFixture f;
        ForceModule module(kMemParticles);
        // Seeds the module's random state from the system settings before the first update draws
        // from it.
        module.SeedRandom(f.settings);
        module.randomizePerFrame = perStep;
        for (MinMaxCurve* c : {&module.x, &module.y, &module.z})
        {
            // Each axis is drawn between 0 and 1: Reset sets the upper constant and the next line
            // lowers the other end.
            c->Reset(MinMaxCurveMode::ScalarPair, 1.0f);
            c->minScalar = 0.0f;
        }
        module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(1.0f));
        const Vector3f first = f.Velocity(1);
        // The force adds to the velocity, so particle 1 is put back to rest; otherwise the second
        // result would include the first and the two could not be compared.
        f.SetVelocity(1, Vector3f(0.0f, 0.0f, 0.0f));
        module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(1.0f));
        // Fixed values must repeat exactly in the second update, so the velocities are equal;
        // values drawn each step must differ.
        EXPECT_EQ(!perStep, first == f.Velocity(1));
        EXPECT_NE(f.Velocity(0), f.Velocity(1));
    }
}

TEST_F(ForceAndLimitTest, ForceAxesAreReadInTheModeOfX)
{
    // x constant: y acts as its multiplier.
    ModuleFixture f;
    ForceModule module(kMemParticles);
    module.x.Reset(MinMaxCurveMode::Scalar, 1.0f);
    // The flat curve of 5 is there to be ignored. With x constant the y axis contributes its
    // scalar, so the result is 3, neither 5 nor 3 * 5 = 15.
    MakeFlat(module.y, MinMaxCurveMode::Curve, 5.0f, 0.0f);
    module.y.scalar = 3.0f;
    module.y.UpdatePolyCurves();
    module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(1.0f));
    EXPECT_EQ(Vector3f(1.0f, 3.0f, 0.0f), f.Velocity(0));

    // Two curves beside a single curve and a constant: the single curve serves as both ends, the constant gives
    // its constant, in the polynomial and in the keyed variants.
    for (bool keyed : {false, true})
    {
        SCOPED_TRACE(keyed);
        ModuleFixture g;
        ForceModule pair(kMemParticles);
        // Both curves of the pair are 2, so whichever random blend a particle gets between them, x
        // comes out as 2.
        MakeFlat(pair.x, MinMaxCurveMode::CurvePair, 2.0f, 2.0f);
        MakeFlat(pair.y, MinMaxCurveMode::Curve, 4.0f, 0.0f);
        // A constant z takes the keyed variant, while curves on all three axes take the polynomial
        // one. Both must give z = 6.
        if (keyed)
            pair.z.Reset(MinMaxCurveMode::Scalar, 6.0f);
        else
            MakeFlat(pair.z, MinMaxCurveMode::Curve, 6.0f, 0.0f);
        pair.Update(g.settings, g.state, g.buffer, 0, g.End(), Steps(1.0f));
        // The axes were given 2, 4 and 6, which is 2 * (a + 1) for axis a, the same for all four
        // particles.
        for (size_t i = 0; i < 4; ++i)
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(2.0f * float(a + 1), g.Velocity(i)[a], 1e-5f);
    }
}

TEST_F(ForceAndLimitTest, ForceClosedFormAndBounds)
{
    ModuleFixture f;
    for (size_t i = 0; i < 4; ++i)
    {
        // Age 3 s of a 4 s life.
        f.buffer.agePercent[i] = 75.0f;
        // A quarter is the inverse of the 4 s lifetime; together with the age of 75 percent it
        // gives the 3 s that the closed form works with.
        f.buffer.invStartLifetime[i] = 0.25f;
    }
    ForceModule module(kMemParticles);
    module.x.Reset(MinMaxCurveMode::Scalar, 2.0f);
    module.y.Reset(MinMaxCurveMode::Scalar, -1.0f);
    // One call derives the state from age alone, with no stepping. After t = 3 s velocity is a *
    // t, so 2 * 3 = 6 and -1 * 3 = -3; displacement is a * t * t / 2, so 2 * 9 / 2 = 9 and -9 / 2
    // = -4.5.
    module.UpdateProcedural(f.settings, f.state, f.buffer);
    EXPECT_NEAR(6.0f, f.Velocity(0).x, 1e-5f);
    EXPECT_NEAR(-3.0f, f.Velocity(0).y, 1e-5f);
    EXPECT_NEAR(9.0f, f.Position(0).x, 1e-4f);
    EXPECT_NEAR(-4.5f, f.Position(0).y, 1e-4f);

    // The same with the force as a flat polynomial curve.
    ModuleFixture g;
    for (size_t i = 0; i < 4; ++i)
    {
        g.buffer.agePercent[i] = 75.0f;
        g.buffer.invStartLifetime[i] = 0.25f;
    }
    ForceModule curved(kMemParticles);
    // The axes are read in the mode of x, so y and z also become curves, flat at zero, and all
    // three go through the polynomial integration.
    MakeFlat(curved.x, MinMaxCurveMode::Curve, 2.0f, 0.0f);
    MakeFlat(curved.y, MinMaxCurveMode::Curve, 0.0f, 0.0f);
    MakeFlat(curved.z, MinMaxCurveMode::Curve, 0.0f, 0.0f);
    curved.UpdateProcedural(g.settings, g.state, g.buffer);
    EXPECT_NEAR(6.0f, g.Velocity(0).x, 1e-4f);
    EXPECT_NEAR(9.0f, g.Position(0).x, 1e-3f);

    Matrix4x4f identity;
    identity.SetIdentity();
    float box[6];
    // Fills the box with the three minimums followed by the three maximums. For constants 2 and -1
    // over 3 s the path reaches 9 in x and -4.5 in y, and the starting point at zero bounds the
    // other sides.
    module.GetDisplacementBounds(box, identity, 3.0f);
    const float expected[6] = {0.0f, -4.5f, 0.0f, 9.0f, 0.0f, 0.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(expected[i], box[i]) << i;
}

// Limit velocity.

struct LimitCase
{
    const char* name;
    std::function<void(ClampVelocityModule&)> setUp;
    Vector3f velocity;
    Vector3f animated;
    float dt;
    Vector3f expected;
};

TEST_F(ForceAndLimitTest, LimitAndDragTakeTheExcessFromTheTotalVelocity)
{
    // With both multipliers off, drag is a plain deceleration: speed falls by drag * dt, whatever
    // the particle's size or speed. Rows that do not call this keep the multipliers as
    // constructed.
    auto noDragMultipliers = [](ClampVelocityModule& m)
    {
        m.multiplyDragByParticleSize = false;
        m.multiplyDragByParticleVelocity = false;
    };
    // Drag 2 over 0.1 s removes 0.2 of speed. Speed 1 falls to 0.8, while speed 0.1 stops at zero
    // instead of turning round.
    auto plainDrag = [&](ClampVelocityModule& m)
    {
        m.drag.Reset(MinMaxCurveMode::Scalar, 2.0f);
        noDragMultipliers(m);
    };
    // The limits of 100 on y and z are far above the speeds used, so x alone is limited. The limit
    // acts on the absolute value: 5 becomes 1 and -5 becomes -1.
    auto perAxis = [](ClampVelocityModule& m)
    {
        m.dampen = 1.0f;
        m.separateAxis = true;
        m.x.Reset(MinMaxCurveMode::Scalar, 1.0f);
        m.y.Reset(MinMaxCurveMode::Scalar, 100.0f);
        m.z.Reset(MinMaxCurveMode::Scalar, 100.0f);
    };
    const LimitCase cases[] = {
        {"dampen 0 never limits, drag still applies",
         [&](ClampVelocityModule& m)
         {
             // A limit of 1 is far below speed 10, yet with dampen left at its constructed value
             // nothing is taken for it. Drag alone acts: 10 - 2 * 0.1 = 9.8.
             m.magnitude.Reset(MinMaxCurveMode::Scalar, 1.0f);
             m.drag.Reset(MinMaxCurveMode::Scalar, 2.0f);
             noDragMultipliers(m);
         },
         Vector3f(10.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.1f, Vector3f(9.8f, 0.0f, 0.0f)},
        {"dampen 1 takes speed 10 to 4",
         [](ClampVelocityModule& m)
         {
             // Full dampening removes the whole excess in one step. Velocity (6, 8, 0) has length
             // 10, so a limit of 4 scales it by 0.4 to (2.4, 3.2, 0) and keeps its direction.
             m.dampen = 1.0f;
             m.magnitude.Reset(MinMaxCurveMode::Scalar, 4.0f);
         },
         Vector3f(6.0f, 8.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.1f, Vector3f(2.4f, 3.2f, 0.0f)},
        {"per axis, positive", perAxis, Vector3f(5.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.1f,
         Vector3f(1.0f, 0.0f, 0.0f)},
        {"per axis, negative", perAxis, Vector3f(-5.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.1f,
         Vector3f(-1.0f, 0.0f, 0.0f)},
        {"per axis, y a curve beside a constant x acts as its multiplier",
         [](ClampVelocityModule& m)
         {
             m.dampen = 1.0f;
             m.separateAxis = true;
             m.x.Reset(MinMaxCurveMode::Scalar, 100.0f);
             MakeFlat(m.y, MinMaxCurveMode::Curve, 50.0f, 0.0f);
             // As x is a constant, this scalar is the y limit and the curve of 50 is not
             // consulted: speed 5 is cut to 2.
             m.y.scalar = 2.0f;
             m.z.Reset(MinMaxCurveMode::Scalar, 100.0f);
         },
         Vector3f(0.0f, 5.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.1f, Vector3f(0.0f, 2.0f, 0.0f)},
        {"animated velocity is subtracted after the limit",
         [](ClampVelocityModule& m)
         {
             // The limit sees the sum, 7 + 3 = 10, and cuts it to 4. Taking the animated 3 off
             // again leaves 1 as the particle's own velocity.
             m.dampen = 1.0f;
             m.magnitude.Reset(MinMaxCurveMode::Scalar, 4.0f);
         },
         Vector3f(7.0f, 0.0f, 0.0f), Vector3f(3.0f, 0.0f, 0.0f), 0.1f, Vector3f(1.0f, 0.0f, 0.0f)},
        {"drag 2 takes speed 1 to 0.8", plainDrag, Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 0.0f), 0.1f,
         Vector3f(0.0f, 0.0f, 0.8f)},
        {"drag 2 stops speed 0.1", plainDrag, Vector3f(0.0f, 0.0f, 0.1f), Vector3f(0.0f, 0.0f, 0.0f), 0.1f,
         Vector3f(0.0f, 0.0f, 0.0f)},
        {"drag by size on a particle of size 0 does nothing",
         [](ClampVelocityModule& m) { m.drag.Reset(MinMaxCurveMode::Scalar, 2.0f); }, Vector3f(0.0f, 0.0f, 1.0f),
         Vector3f(0.0f, 0.0f, 0.0f), 0.1f, Vector3f(0.0f, 0.0f, 1.0f)},
    };
    for (const LimitCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleFixture f;
        for (size_t i = 0; i < 4; ++i)
        {
            // Size zero matters for the last row, where drag is multiplied by size and so
            // vanishes. The other drag rows switch that multiplier off.
            f.buffer.startSize[0][i] = 0.0f;
            f.SetVelocity(i, c.velocity);
            for (int a = 0; a < 3; ++a)
                f.buffer.animatedVelocity[a][i] = c.animated[a];
        }
        ClampVelocityModule module(kMemParticles);
        c.setUp(module);
        module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(c.dt));
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(c.expected[a], f.Velocity(0)[a], 1e-5f) << a;
        // The module reads the animated velocity but must leave it as it was, since it belongs to
        // the modules that wrote it.
        EXPECT_EQ(c.animated, f.Animated(0));
    }
}

TEST_F(ForceAndLimitTest, AxisLimitsInTheOtherSpaceApplyAlongThatSpacesAxes)
{
    // A world-space system whose emitter is turned a quarter about z: its local x is the world's y.
    ModuleFixture f;
    f.SimulateInWorld(1.0f);
    f.state.simulationMatrix.SetBasis(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(-1.0f, 0.0f, 0.0f),
                                      Vector3f(0.0f, 0.0f, 1.0f));
    // Inverse of the rotation above, here its transpose. The two are set separately, so a change
    // to one needs the matching change to the other.
    f.state.inverseSimulationMatrix.SetBasis(Vector3f(0.0f, -1.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f),
                                             Vector3f(0.0f, 0.0f, 1.0f));
    // Particle 0 moves along world y, which is the emitter's local x with its limit of 1, so 5
    // becomes 1. Particle 1 moves along world x, the emitter's negative y, where the limit is 100
    // and nothing changes.
    f.SetVelocity(0, Vector3f(0.0f, 5.0f, 0.0f));
    f.SetVelocity(1, Vector3f(5.0f, 0.0f, 0.0f));
    ClampVelocityModule module(kMemParticles);
    module.dampen = 1.0f;
    module.separateAxis = true;
    module.x.Reset(MinMaxCurveMode::Scalar, 1.0f);
    module.y.Reset(MinMaxCurveMode::Scalar, 100.0f);
    module.z.Reset(MinMaxCurveMode::Scalar, 100.0f);
    module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.1f));
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(Vector3f(0.0f, 1.0f, 0.0f)[a], f.Velocity(0)[a], 1e-5f);
        EXPECT_NEAR(Vector3f(5.0f, 0.0f, 0.0f)[a], f.Velocity(1)[a], 1e-5f);
    }
}

TEST_F(ForceAndLimitTest, DampenRemovesTheSameShareAtAnyFrameRate)
{
    ModuleFixture f;
    f.SetVelocity(0, Vector3f(2.0f, 0.0f, 0.0f));
    ClampVelocityModule module(kMemParticles);
    // Over two steps of 1/60 s a dampen of 0.5 must leave half of the excess. Each step therefore
    // keeps the square root of 0.5, about 0.7071, and removes 0.2929 of what is still above the
    // limit; removing half per step would leave just a quarter.
    module.dampen = 0.5f;
    module.magnitude.Reset(MinMaxCurveMode::Scalar, 1.0f);
    float excess = 1.0f;
    for (int step = 0; step < 2; ++step)
    {
        module.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(1.0f / 60.0f));
        // Excess is the speed above the limit of 1, so it starts at 2 - 1 = 1.
        const float now = f.Velocity(0).x - 1.0f;
        EXPECT_NEAR(0.2929f, (excess - now) / excess, 1e-4f);
        excess = now;
    }
    EXPECT_NEAR(0.5f, excess, 1e-5f);
}

TEST_F(ForceAndLimitTest, LimitsReadTheirRanges)
{
    ClampVelocityModule module(kMemParticles);
    module.dampen = 3.0f;
    // Reset puts -2 in both constants of the pair, so the read has to raise each of them to 0.
    // Likewise dampen 3 comes back as 1 and drag 500000 as 100000.
    module.magnitude.Reset(MinMaxCurveMode::ScalarPair, -2.0f);
    module.drag.Reset(MinMaxCurveMode::Scalar, 500000.0f);
    std::vector<uint8_t> bytes = transfertest::WriteFast(module);
    ClampVelocityModule read(kMemParticles);
    transfertest::ReadFast(read, bytes);
    EXPECT_EQ(1.0f, read.dampen);
    EXPECT_EQ(0.0f, read.magnitude.scalar);
    EXPECT_EQ(0.0f, read.magnitude.minScalar);
    EXPECT_EQ(100000.0f, read.drag.scalar);
}
} // namespace
