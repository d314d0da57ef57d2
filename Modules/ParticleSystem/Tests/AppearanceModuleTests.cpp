/*
 * Checks the modules that change how particles look: size, rotation, colour and custom data. Most
 * tests fill a small particle buffer through ModuleFixture, set ages, speeds or seeds by hand, run
 * a module over a range and compare the buffer or a packed colour array. Others pass a single
 * particle record, or read a module from stored fields to see values brought into range. Expected
 * random results are recomputed from the particle's seed, or compared between axes that must share
 * one draw. The buffer's optional arrays have to be requested with the Ensure calls before a
 * module writes into them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/ParticleSystem/Modules/ColorModule.h"
#include "Modules/ParticleSystem/Modules/CustomDataModule.h"
#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/Modules/RotationModule.h"
#include "Modules/ParticleSystem/Modules/SizeModule.h"
#include "Modules/ParticleSystem/Tests/ParticleModuleSupport.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

using namespace particletest;

namespace
{
// The value is pi / 4; the tests below expect it as the z spin of a fresh RotationModule.
const float kQuarterTurn = 0.7853982f;
// A seed whose rotation-direction draw is exactly 0.
const uint32_t kDirectionZeroSeed = 4746533u;

// Red sits in the lowest byte and alpha in the highest, so Pack(255, 0, 0, 128) is 0x800000FF.
// Nothing is masked: an argument above 255 would spill into the next channel.
uint32_t Pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | g << 8 | b << 16 | a << 24;
}

// Index 0 is red and 3 is alpha, the reverse of Pack.
uint32_t Channel(uint32_t c, int i)
{
    return (c >> (8 * i)) & 0xFFu;
}

// Ages are percent of the lifetime, given from particle 0 on. The list must not be longer than the
// fixture's buffer.
void SetAges(ModuleFixture& f, std::initializer_list<float> ages)
{
    size_t i = 0;
    for (float a : ages)
        f.buffer.agePercent[i++] = a;
}

// The velocity points along y alone, so its length is the number given.
void SetSpeeds(ModuleFixture& f, std::initializer_list<float> speeds)
{
    size_t i = 0;
    for (float s : speeds)
        f.SetVelocity(i++, Vector3f(0.0f, s, 0.0f));
}

// Two-key gradients over 0..1 of opaque colours.
void SetGradient(Gradient& gradient, const ColorRGBAf& from, const ColorRGBAf& to, int mode = Gradient::kModeBlend)
{
    const GradientColorKey colors[2] = {GradientColorKey{from, 0.0f}, GradientColorKey{to, 1.0f}};
    const GradientAlphaKey alphas[2] = {GradientAlphaKey{1.0f, 0.0f}, GradientAlphaKey{1.0f, 1.0f}};
    gradient.SetColorKeys(colors, 2);
    gradient.SetAlphaKeys(alphas, 2);
    gradient.m_Mode = mode;
}

// A record gives its age through the remaining time: Record(4, 1) has lived 3 of 4, or 0.75.
// Fields not set here, velocity included, are zero.
ParticleSystemParticle Record(float startLifetime, float remaining, uint32_t seed = 1u)
{
    ParticleSystemParticle p = {};
    p.startLifetime = startLifetime;
    p.remainingLifetime = remaining;
    p.randomSeed = seed;
    return p;
}

// The fresh curve rises from 0 to 1 over the life, so a start size of 4 becomes 0, 2 and 4 at ages
// 0, 50 and 100 percent.
TEST(SizeModules, LifetimeCurveScalesStartSize)
{
    ModuleFixture f(3);
    f.buffer.EnsureCurrentSize();
    for (size_t i = 0; i < 3; ++i)
        f.buffer.startSize[0][i] = 4.0f;
    SetAges(f, {0.0f, 50.0f, 100.0f});
    SizeModule module(kMemParticles);
    module.enabled = true;
    module.Update(f.buffer, 0, f.End());
    EXPECT_EQ(0.0f, f.buffer.currentSize[0][0]);
    EXPECT_NEAR(2.0f, f.buffer.currentSize[0][1], 1e-5f);
    EXPECT_NEAR(4.0f, f.buffer.currentSize[0][2], 1e-5f);
    // A negative value never makes a negative size.
    module.curve.Reset(MinMaxCurveMode::Scalar, -3.0f);
    module.Update(f.buffer, 0, f.End());
    EXPECT_EQ(0.0f, f.buffer.currentSize[0][1]);
}

TEST(SizeModules, AxesFollowTheirCurvesAndShareOneRandomFraction)
{
    ModuleFixture f(4);
    f.buffer.EnsureCurrentSize();
    f.buffer.Ensure3DSize();
    for (size_t i = 0; i < 4; ++i)
        for (int a = 0; a < 3; ++a)
            f.buffer.startSize[a][i] = 1.0f;
    SetAges(f, {50.0f, 50.0f, 50.0f, 50.0f});
    SizeModule module(kMemParticles);
    // The value 9 must have no effect while the axes are not separate, or y would come out as 9
    // instead of 0.5.
    module.y.Reset(MinMaxCurveMode::Scalar, 9.0f);
    module.Update(f.buffer, 0, f.End());
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(0.5f, f.buffer.currentSize[a][0], 1e-5f) << "without separate axes every axis follows curve";

    module.separateAxes = true;
    // The axes get ranges of different scale, 2..4, 10..20 and 100..200, so each size can be
    // turned back into its random fraction. A fraction of 0.5 would give 3, 15 and 150; separate
    // draws per axis would break the equality.
    module.curve.Reset(MinMaxCurveMode::ScalarPair, 4.0f);
    module.curve.minScalar = 2.0f;
    module.y.Reset(MinMaxCurveMode::ScalarPair, 20.0f);
    module.y.minScalar = 10.0f;
    module.z.Reset(MinMaxCurveMode::ScalarPair, 200.0f);
    module.z.minScalar = 100.0f;
    module.Update(f.buffer, 0, f.End());
    for (size_t i = 0; i < 4; ++i)
    {
        const float r = (f.buffer.currentSize[0][i] - 2.0f) / 2.0f;
        EXPECT_NEAR(r, (f.buffer.currentSize[1][i] - 10.0f) / 10.0f, 1e-5f) << i;
        EXPECT_NEAR(r, (f.buffer.currentSize[2][i] - 100.0f) / 100.0f, 1e-5f) << i;
    }
    // Two particles must differ, otherwise a constant fraction would also pass the checks above.
    EXPECT_NE(f.buffer.currentSize[0][0], f.buffer.currentSize[0][1]);
}

TEST(SizeModules, SpeedRangeMapsSpeedAndMultipliesAfterTheLifetimeCurve)
{
    ModuleFixture f(4);
    f.buffer.EnsureCurrentSize();
    SetSpeeds(f, {1.5f, 2.25f, 3.0f, 0.0f});
    SetAges(f, {50.0f, 50.0f, 50.0f, 50.0f});
    SizeBySpeedModule bySpeed(kMemParticles);
    bySpeed.enabled = true;
    // Both ends are equal, so a plain division by the width of the range would be by zero. The
    // expected factors are 0 below the range, 0.5 at speed 2.25 and 1 at 3, so the module still
    // ramps over a short span above 2.
    bySpeed.range = Vector2f(2.0f, 2.0f);
    bySpeed.Update(f.buffer, 0, f.End(), false);
    const float alone[4] = {0.0f, 0.5f, 1.0f, 0.0f};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(alone[i], f.buffer.currentSize[0][i], 1e-5f) << i;

    // The lifetime module starts again from the start size, wiping the earlier result, and the
    // speed module with true then multiplies what it finds. For particle 1 that is 3 times 0.5 =
    // 1.5; building on the old 0.5 would give 0.75.
    SizeModule lifetime(kMemParticles);
    lifetime.curve.Reset(MinMaxCurveMode::Scalar, 3.0f);
    lifetime.Update(f.buffer, 0, f.End());
    bySpeed.Update(f.buffer, 0, f.End(), true);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(3.0f * alone[i], f.buffer.currentSize[0][i], 1e-5f) << i;
}

TEST(SizeModules, SingleParticleFormsAndStoredRange)
{
    SizeModule lifetime(kMemParticles);
    SizeBySpeedModule bySpeed(kMemParticles);
    ParticleSystemParticle p = Record(4.0f, 1.0f);
    // Components 0.3 and 0.4 give a speed of 0.5, and the record's age is 0.75. Both fresh curves
    // return their input here, hence 2 x 0.75 x 0.5 = 0.75.
    p.velocity = Vector3f(0.0f, 0.3f, 0.4f);
    Vector3f size(2.0f, 2.0f, 2.0f);
    lifetime.UpdateParticle(p, size);
    bySpeed.UpdateParticle(p, size);
    EXPECT_NEAR(2.0f * 0.75f * 0.5f, size.z, 1e-5f);
    Vector3f unborn(1.0f, 1.0f, 1.0f);
    // Age cannot be computed by dividing by this lifetime; the size must come out as 0 and not as
    // NaN.
    lifetime.UpdateParticle(Record(0.0f, 0.0f), unborn);
    EXPECT_EQ(0.0f, unborn.x) << "a start lifetime of 0 is read at age 0";

    StoredRecord stored{1,
                        {{"enabled", StoredField::kBool, 1},
                         {"range", StoredField::kVector2, -1.0f, 3.0f},
                         {"separateAxes", StoredField::kBool, 0}}};
    SizeBySpeedModule read(kMemParticles);
    ReadStored(stored, read, "SizeBySpeedModule");
    EXPECT_TRUE(read.enabled);
    // The stored lower end of -1 is raised to 0 on reading, while the upper end is kept.
    EXPECT_EQ(Vector2f(0.0f, 3.0f), read.range);
}

TEST(RotationModules, FreshModuleSpinsAQuarterTurnEachSecondForward)
{
    ModuleFixture f(4);
    f.buffer.EnsureAngularVelocity();
    // Places the edge case in the last slot. With a reversal chance of 0 the other three spin
    // forward, but a draw equal to the chance counts as reversed.
    f.buffer.randomSeed[3] = kDirectionZeroSeed;
    RotationModule module(kMemParticles);
    module.Update(f.buffer, 0.0f, 0, f.End());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(kQuarterTurn, f.buffer.angularVelocity[2][i]) << i;
    EXPECT_EQ(-kQuarterTurn, f.buffer.angularVelocity[2][3]) << "a direction draw of exactly 0 still reverses";

    // The module adds to the angular velocity, so the first result is cleared before the second
    // run. With a chance of 1, all four must reverse.
    for (size_t i = 0; i < 4; ++i)
        f.buffer.angularVelocity[2][i] = 0.0f;
    module.Update(f.buffer, 1.0f, 0, f.End());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(-kQuarterTurn, f.buffer.angularVelocity[2][i]) << i;
}

TEST(RotationModules, BothModulesAddUpEachStepWithoutCarryingOver)
{
    ModuleFixture f(4);
    f.buffer.EnsureAngularVelocity();
    f.buffer.Ensure3DRotation();
    // The speed curve adds twice the speed, capped at speed 1, to the constant 1 of the lifetime
    // module: 1 + 0, 1 + 1, 1 + 2 and again 1 + 2.
    SetSpeeds(f, {0.0f, 0.5f, 1.0f, 2.0f});
    InitialModule main(kMemParticles);
    RotationModule lifetime(kMemParticles);
    lifetime.curve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    RotationBySpeedModule bySpeed(kMemParticles);
    bySpeed.curve.Reset(MinMaxCurveMode::Curve, 2.0f);
    for (int step = 0; step < 2; ++step)
    {
        // The main module has to run first, as it clears the spin of the previous step. Without
        // that the second step would find particle 0 at 2 instead of 1.
        main.Update(f.settings, f.state, f.buffer, 0, f.End(), Steps(0.1f), true);
        lifetime.Update(f.buffer, 0.0f, 0, f.End());
        bySpeed.Update(f.buffer, 0.0f, 0, f.End());
        const float expected[4] = {1.0f, 2.0f, 3.0f, 3.0f};
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_NEAR(expected[i], f.buffer.angularVelocity[2][i], 1e-5f) << step << " " << i;
            EXPECT_EQ(0.0f, f.buffer.angularVelocity[0][i]) << "without separate axes only z spins";
        }
    }
}

TEST(RotationModules, ClosedFormOfAConstantGivesAgeTimesSpin)
{
    ModuleFixture f(4);
    f.buffer.randomSeed[1] = kDirectionZeroSeed;
    for (size_t i = 0; i < 4; ++i)
    {
        f.buffer.rotation[2][i] = 0.25f;
        // An inverse lifetime of 0.5 means a life of 2, and 50 percent of it an age of 1. The
        // rotation is thus 0.25 + 3 = 3.25, or 0.25 - 3 = -2.75 for the particle whose seed
        // reverses it. The result is computed from the age in one call, with no steps to add up.
        f.buffer.invStartLifetime[i] = 0.5f;
        f.buffer.agePercent[i] = 50.0f;
    }
    RotationModule module(kMemParticles);
    module.curve.Reset(MinMaxCurveMode::Scalar, 3.0f);
    module.UpdateProcedural(f.buffer, 0.0f);
    EXPECT_NEAR(0.25f + 1.0f * 3.0f, f.buffer.rotation[2][0], 1e-4f);
    EXPECT_NEAR(0.25f - 1.0f * 3.0f, f.buffer.rotation[2][1], 1e-4f);
}

TEST(ColorOverLifetime, TintsByTheSettingAtTheParticlesAge)
{
    ModuleFixture f(3);
    const uint32_t start[3] = {0xFFFFFFFFu, Pack(10, 200, 77, 255), Pack(255, 255, 255, 255)};
    // One entry more than there are particles, as room for a kernel that works on whole groups.
    uint32_t colors[4];
    for (int i = 0; i < 3; ++i)
        colors[i] = start[i];
    ColorModule module(kMemParticles);
    module.enabled = true;
    module.ApplyOverLifetime(f.buffer, colors);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(start[i], colors[i]) << "the fresh module's white changes nothing";

    module.gradient.Reset(MinMaxGradientMode::SingleColor);
    module.gradient.maxColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 0.5f);
    module.ApplyOverLifetime(f.buffer, colors);
    // Alpha 0.5 is 127.5 of 255 and is expected as 128. Particle 0 was still white, so it shows
    // the tint itself.
    EXPECT_EQ(Pack(255, 0, 0, 128), colors[0]);
}

TEST(ColorOverLifetime, SingleParticleFormRoundsDown)
{
    ColorModule module(kMemParticles);
    uint32_t c = 0xFFFFFFFFu;
    // A product shifted down by 8 bits would give 65025 / 256 = 254 and darken white a little at
    // each use; the test demands that white times white stays exact.
    module.ApplyToParticle(Record(2.0f, 1.0f), c);
    EXPECT_EQ(0xFFFFFFFFu, c) << "255 times 255 stays 255";
    module.gradient.Reset(MinMaxGradientMode::SingleGradient);
    SetGradient(module.gradient.GetMaxGradient(), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    c = 0xFFFFFFFFu;
    module.ApplyToParticle(Record(0.0f, 0.0f), c);
    EXPECT_EQ(Pack(0, 0, 0, 255), c) << "a start lifetime of 0 is read at t = 0, black";
}

TEST(ColorOverLifetime, AGradientPairReadsEachSideInItsOwnMode)
{
    ModuleFixture f(4);
    SetAges(f, {75.0f, 75.0f, 75.0f, 75.0f});
    ColorModule module(kMemParticles);
    module.gradient.Reset(MinMaxGradientMode::GradientPair);
    // Fixed: past the key at 0.5 every age up to 1 shows blue; blended it would be half red.
    Gradient& lo = module.gradient.GetMinGradient();
    const GradientColorKey keys[2] = {GradientColorKey{ColorRGBAf(1, 0, 0, 1), 0.5f},
                                      GradientColorKey{ColorRGBAf(0, 0, 1, 1), 1.0f}};
    lo.SetColorKeys(keys, 2);
    lo.m_Mode = Gradient::kModeFixed;
    SetGradient(module.gradient.GetMaxGradient(), ColorRGBAf(0, 0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    module.ApplyOverLifetime(f.buffer, colors);
    // The upper gradient at age 0.75 gives 0.75 x 255 = 191, rounded down.
    const uint32_t grey = 191;
    for (size_t i = 0; i < 4; ++i)
    {
        // Recomputes the blend in 8-bit steps from the particle's own draw. For w = 128, red goes
        // from 0 to (191 x 128 + 128) >> 8 = 96 and blue from 255 down to 223. The tolerance of 2
        // allows for rounding inside the module.
        const int w = int(ParticleRandomFactor(f.buffer.randomSeed[i], ColorModule::kRandomSalt) * 255.0f);
        EXPECT_NEAR(double(((int(grey) * w) + 128) >> 8), Channel(colors[i], 0), 2.0) << i;
        EXPECT_NEAR(double(255 + (((int(grey) - 255) * w + 128) >> 8)), Channel(colors[i], 2), 2.0) << i;
    }
}

TEST(ColorBySpeed, SpeedPicksTheGradientTime)
{
    ModuleFixture f(4);
    SetSpeeds(f, {0.0f, 0.5f, 1.0f, 3.0f});
    ColorBySpeedModule module(kMemParticles);
    // White at speed 0 to black at speed 1, so speed 0.5 halves the start colour: 200 becomes 100
    // and 100 becomes 50. The gradient is opaque, which leaves alpha at 90 throughout.
    SetGradient(module.gradient.GetMaxGradient(), ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 0, 0, 1));
    const uint32_t start = Pack(200, 100, 50, 90);
    uint32_t colors[4] = {start, start, start, start};
    module.Update(f.buffer, colors);
    EXPECT_EQ(start, colors[0]);
    EXPECT_NEAR(100.0, Channel(colors[1], 0), 2.0);
    EXPECT_NEAR(50.0, Channel(colors[1], 1), 2.0);
    // Speed 1 lands at the gradient's end up to the last bit of the speed estimate, which differs between
    // processors; speed 3 is clamped there.
    for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(0.0, Channel(colors[2], channel), 3.0) << channel;
    EXPECT_EQ(90u, Channel(colors[2], 3));
    EXPECT_EQ(Pack(0, 0, 0, 90), colors[3]);

    // With the ends swapped, speed 0 lies at (0 - 2) / (0 - 2) = 1, the black end. Descending
    // ranges must therefore not be sorted or rejected.
    module.range = Vector2f(2.0f, 0.0f);
    uint32_t reversed[4] = {start, start, start, start};
    module.Update(f.buffer, reversed);
    EXPECT_EQ(Pack(0, 0, 0, 90), reversed[0]) << "speed 0 maps to time 1";
}

TEST(ColorBySpeed, ConstantColourAndTheTwoRoundings)
{
    ModuleFixture f(4);
    // The speeds differ on purpose: a single colour has to give the same tint for all of them.
    SetSpeeds(f, {0.0f, 0.7f, 5.0f, 1.0f});
    ColorBySpeedModule module(kMemParticles);
    module.gradient.Reset(MinMaxGradientMode::SingleColor);
    module.gradient.maxColor = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    uint32_t colors[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    module.Update(f.buffer, colors);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Pack(255, 0, 0, 255), colors[i]) << i;

    module.gradient.maxColor = ColorRGBAf(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f);
    // Channels of 1 expose the rounding: 1 x 128 / 255 is about 0.502, which becomes 1 when
    // rounded and 0 when truncated.
    uint32_t ones[4] = {Pack(1, 1, 1, 1), Pack(1, 1, 1, 1), Pack(1, 1, 1, 1), Pack(1, 1, 1, 1)};
    module.Update(f.buffer, ones);
    EXPECT_EQ(1u, Channel(ones[0], 0)) << "the kernels round 1 x 128 / 255 to 1";
    uint32_t one = Pack(1, 1, 1, 1);
    // The call changes the colour passed in and returns the colour it multiplied by, so both can
    // be checked.
    const uint32_t used = module.ApplyToParticle(Record(1.0f, 1.0f), one);
    EXPECT_EQ(128u, Channel(used, 0));
    EXPECT_EQ(0u, Channel(one, 0)) << "the single-particle form truncates it to 0";
}

TEST(CustomData, VectorStreamsWriteTheirComponentsOnly)
{
    ModuleFixture f(4);
    f.buffer.EnsureCustomData(0);
    f.buffer.EnsureCustomData(1);
    // Fills both streams with a value no curve below produces, so a component that was not written
    // can be recognised.
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < 4; ++c)
            for (size_t i = 0; i < 4; ++i)
                f.buffer.customData[s][c][i] = -7.0f;
    CustomDataModule module(kMemParticles);
    module.enabled = true;
    module.Update(f.buffer, 0, f.End());
    EXPECT_EQ(-7.0f, f.buffer.customData[0][0][0]) << "a default module writes nothing";

    for (int s = 0; s < 2; ++s)
    {
        module.mode[s] = CustomDataModule::kModeVector;
        // Two components are active, yet the third gets a curve too; its 6 must not reach the
        // buffer.
        module.vectorComponentCount[s] = 2;
        module.vectors[s][0].Reset(MinMaxCurveMode::ScalarPair, 4.0f);
        module.vectors[s][0].minScalar = 2.0f;
        module.vectors[s][1].Reset(MinMaxCurveMode::Scalar, 5.0f);
        module.vectors[s][2].Reset(MinMaxCurveMode::Scalar, 6.0f);
    }
    module.Update(f.buffer, 0, f.End());
    for (size_t i = 0; i < 4; ++i)
    {
        const uint32_t seed = f.buffer.randomSeed[i];
        // The streams use different salts, so one particle draws separately for each. The same
        // salt in both would make the two values equal and fail the comparison below.
        EXPECT_FLOAT_EQ(2.0f + 2.0f * ParticleRandomFactor(seed, 0x73A7F7BBu), f.buffer.customData[0][0][i]);
        EXPECT_FLOAT_EQ(2.0f + 2.0f * ParticleRandomFactor(seed, 0x73A7F7BFu), f.buffer.customData[1][0][i]);
        EXPECT_NE(f.buffer.customData[0][0][i], f.buffer.customData[1][0][i]);
        EXPECT_EQ(5.0f, f.buffer.customData[0][1][i]);
        EXPECT_EQ(-7.0f, f.buffer.customData[0][2][i]);
        EXPECT_EQ(-7.0f, f.buffer.customData[0][3][i]);
    }
}

TEST(CustomData, ColourStreamsWriteEveryParticle)
{
    ModuleFixture f(8);
    f.buffer.EnsureCustomData(1);
    CustomDataModule module(kMemParticles);
    module.enabled = true;
    module.mode[1] = CustomDataModule::kModeColor;
    module.colors[1].Reset(MinMaxGradientMode::ColorPair);
    // The ends run from 0 to 1 in the colour channels, so each channel equals the random fraction
    // itself. Alpha runs from 0.2 to 0.6 with the same fraction: 0.5 would give 0.4.
    module.colors[1].minColor = ColorRGBAf(0, 0, 0, 0.2f);
    module.colors[1].maxColor = ColorRGBAf(1, 1, 1, 0.6f);
    // Only the new particles, yet colours go to all of them.
    module.Update(f.buffer, 4, 8);
    for (size_t i = 0; i < 8; ++i)
    {
        const float r = ParticleRandomFactor(f.buffer.randomSeed[i], 0x73A7F7B9u);
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(r, f.buffer.customData[1][c][i]) << i;
        EXPECT_FLOAT_EQ(0.2f + r * 0.4f, f.buffer.customData[1][3][i]) << i;
    }
}

TEST(CustomData, StoredModesAndCountsAreClamped)
{
    struct Case
    {
        float mode, count;
        int32_t wantMode, wantCount;
    };
    // Modes are held to 0..2 and component counts to 1..4. The first two cases lie outside on
    // either side, and the third is in range and must pass unchanged.
    for (const Case& c : {Case{5, 0, 2, 1}, Case{-1, 9, 0, 4}, Case{1, 3, 1, 3}})
    {
        StoredRecord stored{
            1, {{"mode0", StoredField::kInt, c.mode}, {"vectorComponentCount0", StoredField::kInt, c.count}}};
        // A new module for each case, so that no value of the previous one can carry over.
        CustomDataModule read(kMemParticles);
        ReadStored(stored, read, "CustomDataModule");
        EXPECT_EQ(c.wantMode, read.mode[0]) << c.mode;
        EXPECT_EQ(c.wantCount, read.vectorComponentCount[0]) << c.count;
    }
}
} // namespace
