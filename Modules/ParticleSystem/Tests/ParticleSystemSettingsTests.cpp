/*
 * Checks the settings and modules of a particle system without running a whole system: limits
 * applied on reading, conversion of older layouts, seeding and the arithmetic of emission. Stored
 * data is built from named fields or small structs with a version number, then read into objects
 * that hold telltale values beforehand. The emission tests call the calculation functions directly
 * with a window of time and a state object, which carries the fraction of a particle and the
 * random generator from call to call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

using namespace particletest;


TEST(ParticleSystemReadOnlyState, StoredValuesAreClampedAndOlderLayoutsConverted)
{
    // One row: a label for the trace, the stored record and the check to run on the settings after
    // reading it.
    struct Case
    {
        const char* what;
        StoredRecord stored;
        std::function<void(const ParticleSystemReadOnlyState&)> check;
    };
    // A record starts with its version number, followed by the fields it contains. Fields it lacks
    // are missing from the data, so the reader decides what becomes of them.
    const Case cases[] = {
        {"short duration",
         {6, {{"lengthInSec", StoredField::kFloat, 0}}},
         [](const ParticleSystemReadOnlyState& s) { EXPECT_FLOAT_EQ(0.05f, s.lengthInSec); }},
        {"long duration",
         {6, {{"lengthInSec", StoredField::kFloat, 200000}}},
         [](const ParticleSystemReadOnlyState& s) { EXPECT_EQ(100000.0f, s.lengthInSec); }},
        {"negative speed",
         {6, {{"simulationSpeed", StoredField::kFloat, -1}}},
         [](const ParticleSystemReadOnlyState& s) { EXPECT_EQ(0.0f, s.simulationSpeed); }},
        {"stop action",
         {6, {{"stopAction", StoredField::kInt, 7}}},
         [](const ParticleSystemReadOnlyState& s) { EXPECT_EQ(3, s.stopAction); }},
        {"loop range",
         {6, {{"ringBufferLoopRange", StoredField::kVector2, -0.5f, 2.0f}}},
         [](const ParticleSystemReadOnlyState& s)
         {
             // Both ends are held to the range 0 to 1: -0.5 becomes 0 and 2 becomes 1.
             EXPECT_EQ(0.0f, s.ringBufferLoopRange.x);
             EXPECT_EQ(1.0f, s.ringBufferLoopRange.y);
         }},
        {"version 1 delay",
         {1, {{"startDelay", StoredField::kFloat, 2.5f}}},
         [](const ParticleSystemReadOnlyState& s)
         {
             // Version 1 stored the delay as a plain number, which turns into a constant curve of
             // the same value.
             EXPECT_EQ(MinMaxCurveMode::Scalar, s.startDelay.minMaxState);
             EXPECT_EQ(2.5f, s.startDelay.scalar);
             EXPECT_EQ(2, s.scalingMode);
         }},
        {"version 4 local space",
         {4, {{"moveWithTransform", StoredField::kBool, 1}}},
         [](const ParticleSystemReadOnlyState& s) { EXPECT_EQ(0, s.moveWithTransform); }},
        {"version 4 world space",
         {4, {{"moveWithTransform", StoredField::kBool, 0}}},
         [](const ParticleSystemReadOnlyState& s) { EXPECT_EQ(1, s.moveWithTransform); }},
        {"version 3 no seed",
         {3, {{"randomSeed", StoredField::kInt, 0}}},
         [](const ParticleSystemReadOnlyState& s) { EXPECT_TRUE(s.autoRandomSeed); }},
        {"version 3 seed",
         {3, {{"randomSeed", StoredField::kInt, 1234}}},
         [](const ParticleSystemReadOnlyState& s)
         {
             // Version 3 has no flag for a drawn seed in its record, so the seed decides: 0 means
             // a drawn seed, and 1234 is kept as a fixed one.
             EXPECT_FALSE(s.autoRandomSeed);
             EXPECT_EQ(1234, s.randomSeed);
         }},
        {"seed ignored when drawn",
         {6, {{"autoRandomSeed", StoredField::kBool, 1}, {"randomSeed", StoredField::kInt, 77}}},
         [](const ParticleSystemReadOnlyState& s) { EXPECT_EQ(5, s.randomSeed); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ParticleSystemReadOnlyState settings(kMemParticles);
        // The last case expects this 5 to survive although 77 is stored, which shows that a stored
        // seed is skipped when autoRandomSeed is set.
        settings.randomSeed = 5;
        // The value 2 is neither result of the version 4 conversion, so the expected 0 and 1 must
        // come from the read. Stored true becomes 0 and stored false becomes 1.
        settings.moveWithTransform = 2;
        StoredRecord stored = c.stored;
        ReadStored(stored, settings, "ParticleSystem");
        c.check(settings);
    }
}

TEST(ParticleSystemReadOnlyState, DrawnSeedIsWrittenAsZeroAndTimeWraps)
{
    ParticleSystemReadOnlyState settings(kMemParticles);
    settings.randomSeed = 4321;
    settings.autoRandomSeed = true;
    std::vector<uint8_t> bytes = transfertest::WriteFast(settings);
    // The seed is the last field written, so it fills the final four bytes. A drawn seed is stored
    // as 0, while a fixed one is stored as it is.
    EXPECT_EQ(0, At<int32_t>(bytes, bytes.size() - 4));
    settings.autoRandomSeed = false;
    bytes = transfertest::WriteFast(settings);
    EXPECT_EQ(4321, At<int32_t>(bytes, bytes.size() - 4));

    ParticleSystemState state(kMemParticles);
    settings.lengthInSec = 5.0f;
    state.systemTime = 4.9f;
    // 4.9 + 0.2 = 5.1 passes the 5 s length, so a looping system wraps to 0.1 and counts one
    // cycle.
    AdvanceSystemTime(state, settings, 0.2f);
    EXPECT_NEAR(0.1f, state.systemTime, 1e-5f);
    EXPECT_EQ(1, state.cycleCount);
    settings.looping = false;
    state.systemTime = 4.9f;
    // Without looping the same step stops at exactly 5.0, and the cycle count stays at 1.
    AdvanceSystemTime(state, settings, 0.2f);
    EXPECT_EQ(5.0f, state.systemTime);
    EXPECT_EQ(1, state.cycleCount);

    settings.prewarm = true;
    // Prewarming needs a looping system, so the consistency check switches it off here.
    settings.CheckConsistency();
    EXPECT_FALSE(settings.prewarm);
    settings.looping = true;
    settings.prewarm = true;
    settings.startDelay.Reset(MinMaxCurveMode::Scalar, 3.0f);
    // When prewarming is allowed, the start delay gives way to it and is set to 0.
    settings.CheckConsistency();
    EXPECT_EQ(0.0f, settings.startDelay.scalar);
}

TEST(InitialModule, ReadClampsAndAlwaysWritesEnabled)
{
    InitialModule module(kMemParticles);
    module.enabled = false;
    // These values lie outside their ranges. After reading, the lifetime is raised to 0.0001, the
    // particle limit to 0, and the rotation and direction are cut to 1745.3292 and 1.
    module.startLifetime.scalar = 0.0f;
    module.maxNumParticles = -5;
    module.startRotation.scalar = 2000.0f;
    module.randomizeRotationDirection = 1.5f;
    std::vector<uint8_t> bytes = transfertest::WriteFast(module);
    // The enabled flag is the first byte and is written as 1 although the module was disabled
    // above.
    EXPECT_EQ(1, bytes[0]);
    const TypeTree tree = transfertest::BuildTree(module, "InitialModule");
    // The fast read goes by position and the tolerant one by the type tree; both must apply the
    // same limits.
    for (bool tolerant : {false, true})
    {
        SCOPED_TRACE(tolerant);
        InitialModule read(kMemParticles);
        // Stored bytes as an unclamped writer would have left them.
        std::vector<uint8_t> raw = bytes;
        if (tolerant)
        {
            transfertest::ReadTolerant(read, "InitialModule", raw, tree);
        }
        else
            transfertest::ReadFast(read, raw);
        EXPECT_EQ(0.0001f, read.startLifetime.scalar);
        EXPECT_EQ(0, read.maxNumParticles);
        EXPECT_EQ(1745.3292f, read.startRotation.scalar);
        EXPECT_EQ(1.0f, read.randomizeRotationDirection);
    }
}

TEST(InitialModule, OldGravityAndSeeds)
{
    // Version 2 stored gravity as one number. Reading it, or finding it missing, must both give a
    // constant.
    for (bool present : {true, false})
    {
        StoredRecord stored{2, {{"enabled", StoredField::kBool, 1}}};
        if (present)
            stored.fields.push_back({"gravityModifier", StoredField::kFloat, 0.5f});
        InitialModule module(kMemParticles);
        // The curve mode and the 3.0 are there to be overwritten: without the stored field the
        // result has to be 0, not what the module held before.
        module.gravityModifier.Reset(MinMaxCurveMode::Curve, 3.0f);
        ReadStored(stored, module, "InitialModule");
        EXPECT_EQ(MinMaxCurveMode::Scalar, module.gravityModifier.minMaxState);
        EXPECT_EQ(present ? 0.5f : 0.0f, module.gravityModifier.scalar);
    }

    InitialModule module(kMemParticles);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(0x714ACB3Fu, module.random.w[k]);
    ParticleSystemReadOnlyState settings(kMemParticles);
    settings.randomSeed = 1000;
    // Lane k is seeded with the system's seed plus 367 x k, here 1000, 1367, 1734 and 2101, so
    // that the lanes start from different states.
    module.ResetSeed(settings);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(1000u + 367u * k, module.random.x[k]);
    // Resetting the module does not touch its generator; the seeded state stays.
    module.Reset();
    EXPECT_EQ(1000u + 367u, module.random.x[1]);
}

namespace
{
// Replaces the module's bursts with one per given time, each emitting one particle, in the order
// given. Only the time and count are set, so other burst fields keep their values. At most eight
// times fit, and the returned reference lives as long as the module.
ParticleSystemEmissionData& Bursts(EmissionModule& module, std::initializer_list<float> times)
{
    module.data.m_BurstCount = 0;
    for (float time : times)
    {
        ParticleSystemEmissionBurst& burst = module.data.bursts[module.data.m_BurstCount++];
        burst.time = time;
        burst.countCurve.Reset(MinMaxCurveMode::Scalar, 1.0f);
    }
    return module.data;
}

// How many steps of `step` seconds from 0 to `end` fire the first burst.
int FiringWindows(const ParticleSystemEmissionData& data, float step, int steps)
{
    ParticleSystemEmissionState state;
    int fired = 0;
    // Both ends of a window are computed from i, so rounding does not build up and each window
    // begins exactly where the last one ended. A window counts once however many particles it
    // emits.
    for (int i = 0; i < steps; ++i)
        fired += EmissionModule::CountBursts(state, data, true, 100.0f, i * step, (i + 1) * step) != 0 ? 1 : 0;
    return fired;
}
} // namespace

TEST(EmissionModule, RateAccumulatesAcrossSteps)
{
    EmissionModule module(kMemParticles);
    ParticleSystemEmissionState state;
    uint64_t rateCount = 0;
    int firstDue = 0;
    for (int step = 1; step <= 7 && firstDue == 0; ++step)
    {
        const float t0 = (step - 1) * 0.016f;
        // The rate of 10 a second adds 0.16 of a particle per step. Six steps reach 0.96 and emit
        // nothing; the seventh reaches 1.12, emits one and leaves 0.12 for later.
        if (EmissionModule::CalculateTimeEmission(state, rateCount, module.data, t0, t0 + 0.016f, 5.0f) != 0)
            firstDue = step;
        if (step == 6)
        {
            EXPECT_NEAR(0.96f, state.accumulator, 1e-4f);
        }
    }
    EXPECT_EQ(7, firstDue);
    EXPECT_EQ(1u, rateCount);
    EXPECT_NEAR(0.12f, state.accumulator, 1e-4f);
    // The interval is measured in steps: 1 / 0.16 = 6.25 steps from one particle to the next.
    EXPECT_NEAR(1.0f / 0.16f, state.interval, 1e-2f);

    // Over distance: nothing for a stationary emitter, and no draw either.
    module.data.rateOverDistance.Reset(MinMaxCurveMode::Scalar, 2.0f);
    const RandomGenerator before = state.random;
    // A velocity of zero covers no distance, so nothing is added to the 0.12 left over.
    EXPECT_EQ(0u, EmissionModule::CalculateDistanceEmission(state, module.data, Vector3f(0, 0, 0), 1, 0.5f, 5));
    EXPECT_NEAR(0.12f, state.accumulator, 1e-4f);
    // The speed of (3, 0, 4) is 5, so 0.3 s cover 1.5 units; at 2 per unit that makes 3 particles,
    // and the carried 0.12 is not enough for a fourth.
    EXPECT_EQ(3u, EmissionModule::CalculateDistanceEmission(state, module.data, Vector3f(3, 0, 4), 1, 0.3f, 5));
    EXPECT_NE(before.w, state.random.w);
}

TEST(EmissionModule, WrappedWindowCountsBothEnds)
{
    EmissionModule module(kMemParticles);
    // The window from 4.9 to 0.1 crosses the end of the 5 s loop. It contains the bursts at 4.95
    // and 0, with 10 and 1 particles, but not the one at 2, hence the 11 below.
    ParticleSystemEmissionData& data = Bursts(module, {0.0f, 4.95f, 2.0f});
    data.bursts[1].countCurve.Reset(MinMaxCurveMode::Scalar, 10.0f);
    ParticleSystemEmissionState state;
    uint64_t rateCount = 0;
    // 0.1 s at the start and 0.1 s at the end of the loop, at 10 a second: two particles, give or take the
    // rounding that the accumulator keeps.
    const uint64_t total = EmissionModule::CalculateTimeEmission(state, rateCount, data, 4.9f, 0.1f, 5.0f);
    // Rounding may leave one particle and a fraction just under 1 instead of two particles, so the
    // emitted count and the accumulator are checked as a sum.
    EXPECT_NEAR(2.0f, float(rateCount) + state.accumulator, 1e-4f);
    EXPECT_EQ(rateCount + 11u, total);
}

TEST(EmissionModule, RepeatedBurstsStopAfterTheirCycles)
{
    EmissionModule module(kMemParticles);
    ParticleSystemEmissionData& data = Bursts(module, {1.0f});
    // The burst fires at 1.0, 1.5 and 2.0 s and then stops, so 3 of the 60 windows fire.
    data.bursts[0].repeatInterval = 0.5f;
    data.bursts[0].cycleCount = 3;
    EXPECT_EQ(3, FiringWindows(data, 0.1f, 60));
    // A cycle count of 0 repeats without end. The 43 windows cover 4.3 s and hold the firings from
    // 1.0 to 4.0 s, seven in all.
    data.bursts[0].cycleCount = 0;
    EXPECT_EQ(7, FiringWindows(data, 0.1f, 43));
    // With one cycle the interval has no effect and only the firing at 1.0 s remains.
    data.bursts[0].cycleCount = 1;
    EXPECT_EQ(1, FiringWindows(data, 0.1f, 60));
}

TEST(EmissionModule, BurstCountsAndChances)
{
    ParticleSystemEmissionBurst burst;
    ParticleSystemEmissionState state;
    burst.countCurve.Reset(MinMaxCurveMode::ScalarPair, 2.7f);
    // The lower value is set above the upper one on purpose: the order of the pair does not
    // matter. 2.7 counts as 2, and both ends can be drawn, so the counts are 2 to 5.
    burst.countCurve.minScalar = 5.0f;
    std::set<uint32_t> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(burst.EvaluateCount(state, 0.0f));
    EXPECT_EQ((std::set<uint32_t>{2, 3, 4, 5}), seen);

    burst.countCurve.Reset(MinMaxCurveMode::Scalar, 4.0f);
    // About 500 of the 1000 calls should fire. The limits are over six standard deviations away,
    // each being about 16, so chance alone hardly fails the test.
    burst.probability = 0.5f;
    int fired = 0;
    for (int i = 0; i < 1000; ++i)
        fired += burst.EvaluateCount(state, 0.0f) != 0 ? 1 : 0;
    EXPECT_GT(fired, 400);
    EXPECT_LT(fired, 600);
    burst.probability = 0.0f;
    const RandomGenerator before = state.random;
    EXPECT_EQ(0u, burst.EvaluateCount(state, 0.0f));
    // A burst that can never fire returns before it draws, so the generator is unchanged.
    EXPECT_EQ(before.w, state.random.w);
}

namespace
{
struct StoredDistanceEmission
{
    MinMaxCurve rate = MinMaxCurve(kMemParticles);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        // Type 1 marks the single rate as one over distance. The burst count claims three bursts,
        // but the layout stores no data for them.
        int32_t type = 1, burstCount = 3;
        transfer.SetVersion(2);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(type, "m_Type");
        transfer.Transfer(rate, "rate");
        transfer.Transfer(burstCount, "m_BurstCount");
    }
};

// A current layout whose burst list is longer than the fixed storage.
struct StoredLongBurstList
{
    dynamic_array<ParticleSystemEmissionBurst> bursts = dynamic_array<ParticleSystemEmissionBurst>(kMemTempAlloc);
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        // Matches the twelve entries that the test puts into the list, four more than the module
        // can hold.
        int32_t burstCount = 12;
        MinMaxCurve rate(kMemParticles);
        transfer.SetVersion(4);
        transfer.Transfer(enabled, "enabled");
        transfer.Align();
        transfer.Transfer(rate, "rateOverTime");
        transfer.Transfer(rate, "rateOverDistance");
        transfer.Transfer(burstCount, "m_BurstCount");
        transfer.Transfer(bursts, "m_Bursts");
    }
};
} // namespace

TEST(EmissionModuleTransfer, OlderDistanceRateAndOverlongBurstLists)
{
    StoredDistanceEmission old;
    old.rate.Reset(MinMaxCurveMode::Scalar, 3.0f);
    EmissionModule module(kMemParticles);
    // Gives the module a burst beforehand, so that the count of 0 after reading shows that the old
    // burst is gone and that the three without data were not accepted.
    Bursts(module, {1.0f});
    ReadStored(old, module, "EmissionModule");
    // The old rate moves to the distance curve and the time rate becomes 0, so particles are not
    // emitted by both.
    EXPECT_EQ(3.0f, module.data.rateOverDistance.scalar);
    EXPECT_EQ(0.0f, module.data.rateOverTime.scalar);
    EXPECT_EQ(0, module.data.m_BurstCount);

    StoredLongBurstList stored;
    for (int k = 0; k < 12; ++k)
    {
        stored.bursts.emplace_back(kMemParticles);
        // Each burst carries its index as its time, which makes it visible that the first eight
        // are kept, in order.
        stored.bursts.back().time = float(k);
    }
    const TypeTree tree = transfertest::BuildTree(stored, "EmissionModule");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(stored);
    for (bool tolerant : {false, true})
    {
        SCOPED_TRACE(tolerant);
        EmissionModule read(kMemParticles);
        if (tolerant)
        {
            transfertest::ReadTolerant(read, "EmissionModule", bytes, tree);
        }
        else
            transfertest::ReadFast(read, bytes);
        // Both readers must limit the count as well as the list, since the count says how many
        // entries of the fixed storage are in use.
        EXPECT_EQ(8, read.data.m_BurstCount);
        for (int k = 0; k < 8; ++k)
            EXPECT_EQ(float(k), read.data.bursts[k].time);
    }
}
