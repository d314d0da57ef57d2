/*
 * Checks the numeric base of the particle update: MinMaxCurve with its polynomial fast form, its
 * value and integral ranges and its stored form, then the four-lane random numbers and the fast
 * sine and cosine. Curves are evaluated both one at a time and four at a time, and the two ways
 * must agree. Tests that replace keys call UpdatePolyCurves before they use the fast form, because
 * it is derived from the keys. Random results are compared with fixed bit patterns, so any change
 * to the sequence shows.
 */
#include <gtest/gtest.h>

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/Tests/ParticleTestSupport.h"

using namespace particletest;

namespace
{
// Largest draw: all 23 low bits set.
const float kOne = RandomBitsToFloat01(0x7FFFFFu);

// Runs the four-lane evaluation with the same input in each lane, checks that the first and last
// lanes agree exactly, and returns the first. The result includes the curve's scalar.
float Eval4(const MinMaxCurve& curve, float t, float r)
{
    const float times[4] = {t, t, t, t}, randoms[4] = {r, r, r, r};
    float out[4];
    EvaluateMinMaxCurve4(curve, times, randoms, out);
    EXPECT_EQ(out[0], out[3]);
    return out[0];
}
} // namespace

// The keys stay a ramp from 0 to 1 and the scalar does the scaling, so time 0.5 gives 0.5 * 5 =
// 2.5.
TEST(MinMaxCurve, ResetToCurveGivesScaledRampInTheFastForm)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(MinMaxCurveMode::Curve, 5.0f);
    const AnimationCurve& ramp = curve.GetMaxCurve();
    ASSERT_EQ(2, ramp.GetKeyCount());
    EXPECT_EQ(0.0f, ramp.GetKey(0).value);
    EXPECT_EQ(1.0f, ramp.GetKey(0).outSlope);
    EXPECT_EQ(1.0f, ramp.GetKey(1).value);
    EXPECT_EQ(1.0f, ramp.GetKey(1).inSlope);
    EXPECT_TRUE(curve.IsPolynomialReady());
    // With a single curve the random value must not matter, from 0 up to the largest draw.
    for (float r : {0.0f, 0.37f, kOne})
    {
        EXPECT_FLOAT_EQ(2.5f, curve.Evaluate(0.5f, r));
        EXPECT_FLOAT_EQ(2.5f, Eval4(curve, 0.5f, r));
    }
    // The slot for the minimum curve isn't created by a mode that has no use for it.
    EXPECT_EQ(nullptr, curve.FindMinSlot());
}

// The fast form takes up to three unweighted keys that span 0 to 1 within a small tolerance: a
// first key at 0.00005 is accepted, one at 0.01 isn't.
TEST(MinMaxCurve, FastFormOnlyForCurvesItFitsAndBothPathsAgree)
{
    struct Case
    {
        const char* what;
        std::vector<AnimationCurve::Keyframe> keys;
        bool ready;
    };
    AnimationCurve::Keyframe weighted = Key(1.0f, 2.0f);
    weighted.weightedMode = 1;
    const Case cases[] = {
        {"four keys", {Key(0, 0), Key(0.3f, 1), Key(0.6f, 0), Key(1, 1)}, false},
        {"weighted key", {Key(0, 0), weighted}, false},
        {"first key late", {Key(0.01f, 0), Key(1, 1)}, false},
        {"keys just inside", {Key(0.00005f, 0, 1, 1), Key(0.99995f, 1, 1, 1)}, true},
        {"three keys", {Key(0, 0, 0, 2), Key(0.4f, 1, 0, 0), Key(1, 0.5f, -1, 0)}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MinMaxCurve curve(kMemParticles);
        curve.Reset(MinMaxCurveMode::Curve, 2.0f);
        curve.GetMaxCurve().Assign(c.keys.data(), c.keys.data() + c.keys.size());
        // Assign changes only the keys; until this call the fast form still describes the ramp
        // from Reset.
        curve.UpdatePolyCurves();
        EXPECT_EQ(c.ready, curve.IsPolynomialReady());
        // The reference value comes from the keys times the scalar 2. Curves without a fast form
        // go through the same check, so the fallback is covered too.
        for (float t : {0.1f, 0.4f, 0.7f, 0.95f})
            EXPECT_NEAR(2.0f * curve.GetMaxCurve().EvaluateWithoutCache(t), Eval4(curve, t, 0.5f), 1e-3f) << t;
    }
}

TEST(MinMaxCurve, FastFormGivesTheSplitTimeToTheFirstSegment)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(MinMaxCurveMode::Curve, 1.0f);
    // A step at 0.5: the first segment holds 0, the second starts at 1.
    SetKeys(curve.GetMaxCurve(), {Key(0, 0), Key(0.5f, 0), Key(1, 1)});
    curve.UpdatePolyCurves();
    ASSERT_TRUE(curve.IsPolynomialReady());
    // Overwrites the constant term of the second segment to show which segment is used. The keys
    // are continuous at 0.5, so the jump to 7 exists only in the fast form, and another
    // UpdatePolyCurves would remove it. Time 0.5 must still give 0, and 0.5001 about 7.
    curve.GetMaxSlot().poly.segments[1][3] = 7.0f;
    EXPECT_EQ(0.0f, Eval4(curve, 0.5f, 0.0f));
    EXPECT_EQ(0.0f, curve.Evaluate(0.5f, 0.0f));
    EXPECT_NEAR(7.0f, Eval4(curve, 0.5001f, 0.0f), 0.01f);
}

// A draw of 0 gives minScalar and the largest draw gives scalar exactly. The minimum is
// deliberately the larger number here: the two ends are not sorted.
TEST(MinMaxCurve, ScalarPairReachesBothEnds)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(MinMaxCurveMode::ScalarPair, 2.0f);
    curve.minScalar = 4.0f;
    EXPECT_EQ(4.0f, Eval4(curve, 0.3f, 0.0f));
    EXPECT_EQ(2.0f, Eval4(curve, 0.3f, kOne));
    EXPECT_EQ(2.0f, curve.Evaluate(0.3f, kOne));
}

// Going back to a constant keeps the curve slots but makes their keys flat: 0 for a constant of 0,
// and 1 for a constant of 4, whose size stays in the scalar.
TEST(MinMaxCurve, ResetKeepsSlotsAndFlattensThem)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(MinMaxCurveMode::CurvePair, 3.0f);
    ASSERT_NE(nullptr, curve.FindMinSlot());
    curve.Reset(MinMaxCurveMode::Scalar, 0.0f);
    ASSERT_NE(nullptr, curve.FindMaxSlot());
    EXPECT_EQ(0.0f, curve.FindMaxSlot()->curve.GetKey(1).value);
    curve.Reset(MinMaxCurveMode::Scalar, 4.0f);
    EXPECT_EQ(1.0f, curve.FindMinSlot()->curve.GetKey(0).value);
    EXPECT_FALSE(curve.IsPolynomialReady());

    // The copy has its own slots, so changing a key of the original doesn't reach it.
    MinMaxCurve copy(curve);
    curve.GetMaxCurve().GetKey(0).value = 9.0f;
    EXPECT_EQ(1.0f, copy.FindMaxSlot()->curve.GetKey(0).value);
}

TEST(MinMaxCurve, Ranges)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(MinMaxCurveMode::Scalar, -3.0f);
    // The range takes in 0 even for a constant: -3 gives -3 to 0, not -3 to -3.
    EXPECT_EQ(std::make_pair(-3.0f, 0.0f), curve.ValueRange());
    curve.Reset(MinMaxCurveMode::Scalar, 0.0f);
    EXPECT_EQ(std::make_pair(0.0f, 0.0f), curve.IntegralRange());
    curve.Reset(MinMaxCurveMode::ScalarPair, 4.0f);
    curve.minScalar = 2.0f;
    // A constant c integrated twice over 0 to 1 is c / 2, so the pair 2 and 4 gives 1 and 2.
    EXPECT_EQ(std::make_pair(1.0f, 2.0f), curve.SecondIntegralRange());

    // A hump from 0 up to 1 and back: the turning point inside the segment counts, times a negative scalar.
    curve.Reset(MinMaxCurveMode::Curve, -2.0f);
    SetKeys(curve.GetMaxCurve(), {Key(0, 0, 0, 4), Key(1, 0, -4, 0)});
    curve.UpdatePolyCurves();
    // With slopes 4 and -4 the segment is 4t(1 - t), which peaks at 1 when t is 0.5. Both keys are
    // 0, so a range taken from the keys alone would miss the -2.
    const std::pair<float, float> range = curve.ValueRange();
    EXPECT_NEAR(-2.0f, range.first, 1e-4f);
    EXPECT_NEAR(0.0f, range.second, 1e-6f);
    // Its integral over 0..1 is 2/3 of the peak, negative here.
    EXPECT_NEAR(-4.0f / 3.0f, curve.IntegralRange().first, 1e-3f);
}

namespace
{
// A curve as an older build stored it: version 1, two constants kept as the first keys of two curves.
struct StoredVersion1Curve
{
    uint16_t mode = MinMaxCurveMode::ScalarPair;
    // The scalar still multiplies the keys, while 99 is a marker that must not turn up in the
    // result.
    float scalar = 3.0f, minScalar = 99.0f;
    AnimationCurve minCurve, maxCurve;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(mode, "minMaxState");
        // The mode takes two bytes; padding brings the next float to offset 4.
        transfer.Align();
        transfer.Transfer(scalar, "scalar");
        transfer.Transfer(minScalar, "minScalar");
        transfer.Transfer(maxCurve, "maxCurve");
        transfer.Transfer(minCurve, "minCurve");
    }
};
} // namespace

// Each constant is the first key times the stored scalar 3: 0.5 becomes 1.5 and 2 becomes 6. The
// later keys of 7 must have no effect.
TEST(MinMaxCurveTransfer, OldScalarPairTakesItsConstantsFromTheFirstKeys)
{
    StoredVersion1Curve stored;
    SetKeys(stored.minCurve, {Key(0, 0.5f), Key(1, 7)});
    SetKeys(stored.maxCurve, {Key(0, 2), Key(1, 7)});
    MinMaxCurve curve(kMemParticles);
    ReadStored(stored, curve, "MinMaxCurve");
    EXPECT_EQ(MinMaxCurveMode::ScalarPair, curve.minMaxState);
    EXPECT_FLOAT_EQ(1.5f, curve.minScalar);
    EXPECT_FLOAT_EQ(6.0f, curve.scalar);
}

TEST(MinMaxCurveTransfer, ConstantIsWrittenWithTwoEmptyCurvesAndReadKeepsUnusedKeys)
{
    MinMaxCurve curve(kMemParticles);
    // The first Reset creates the slot, the second keeps it while switching to a constant. The
    // keys set next are therefore real data that the write has to leave out.
    curve.Reset(MinMaxCurveMode::Curve, 2.0f);
    curve.Reset(MinMaxCurveMode::Scalar, 7.0f);
    SetKeys(curve.GetMaxCurve(), {Key(0, 3), Key(1, 4)});
    const std::vector<uint8_t> bytes = transfertest::WriteFast(curve);
    // Four bytes for the padded mode, eight for the two constants and sixteen for each of two
    // curves make 44, so the curves start at 12 and 28. Each begins with its key count, 0 here.
    ASSERT_EQ(44u, bytes.size());
    EXPECT_EQ(7.0f, At<float>(bytes, 4));
    for (size_t curveStart : {12u, 28u})
    {
        EXPECT_EQ(0, At<int32_t>(bytes, curveStart));
        EXPECT_EQ(2, At<int32_t>(bytes, curveStart + 4));
        EXPECT_EQ(2, At<int32_t>(bytes, curveStart + 8));
        EXPECT_EQ(4, At<int32_t>(bytes, curveStart + 12));
    }
    // Reading the constant back leaves the keys of the unused slot in place, in both read passes.
    MinMaxCurve fast(curve), tolerant(curve);
    // The targets are copies of the curve because a fresh one would have no keys to keep.
    transfertest::ReadFast(fast, bytes);
    transfertest::ReadTolerant(tolerant, "MinMaxCurve", bytes, transfertest::BuildTree(curve, "MinMaxCurve"));
    for (MinMaxCurve* read : {&fast, &tolerant})
    {
        EXPECT_EQ(7.0f, read->scalar);
        EXPECT_EQ(3.0f, read->FindMaxSlot()->curve.GetKey(0).value);
    }
}

// The minimum curve has three keys, so the round trip also covers a fast form with two segments.
TEST(MinMaxCurveTransfer, CurvePairRoundTripsThroughBothReads)
{
    MinMaxCurve curve(kMemParticles);
    curve.Reset(MinMaxCurveMode::CurvePair, 3.0f);
    SetKeys(curve.GetMinCurve(), {Key(0, 1), Key(0.5f, 0.2f), Key(1, 2)});
    curve.UpdatePolyCurves();
    const std::vector<uint8_t> bytes = transfertest::WriteFast(curve);
    MinMaxCurve fast(kMemParticles), tolerant(kMemParticles);
    transfertest::ReadFast(fast, bytes);
    transfertest::ReadTolerant(tolerant, "MinMaxCurve", bytes, transfertest::BuildTree(curve, "MinMaxCurve"));
    for (MinMaxCurve* read : {&fast, &tolerant})
    {
        // The test never updates the fast form of the curves it read, so the reads must have
        // rebuilt it themselves.
        EXPECT_TRUE(read->IsPolynomialReady());
        EXPECT_TRUE(read->FindMinSlot()->curve == curve.FindMinSlot()->curve);
        EXPECT_FLOAT_EQ(curve.Evaluate(0.7f, 0.25f), read->Evaluate(0.7f, 0.25f));
    }
}

// Fixes the exact generator sequence, which decides what a given seed produces.
TEST(ParticleRandom, SeedsAndPropertyValues)
{
    RandomGenerator4 random;
    // One seed for all lanes, so lanes 0 and 3 must match. Each state word is the previous one
    // times 0x6C078965 plus 1, which gives 0, 1 and 0x6C078966.
    random.InitStateAll(0);
    EXPECT_EQ(0u, random.x[0]);
    EXPECT_EQ(1u, random.y[0]);
    EXPECT_EQ(0x6C078966u, random.z[0]);
    EXPECT_EQ(0x714ACB3Fu, random.w[0]);
    // As x is 0, the first output is w ^ (w >> 19): 0x714ACB3F ^ 0xE29 = 0x714AC516.
    const uint32_t expected[3] = {0x714AC516u, 0x714AC336u, 0x215638C0u};
    for (uint32_t value : expected)
    {
        uint32_t out[4];
        random.Next(out);
        EXPECT_EQ(value, out[0]);
        EXPECT_EQ(value, out[3]);
    }
    EXPECT_EQ(0.58413965f, RandomBitsToFloat01(0x714AC516u));
    // Only the low 23 bits count, divided by 8388607: 4194304 / 8388607 is just above one half.
    // The largest draw is therefore exactly 1.
    EXPECT_EQ(0.50000006f, RandomBitsToFloat01(0x400000u));

    // This form seeds the lanes differently; only lane 0 repeats the value found above.
    random.InitState(0);
    uint32_t first[4];
    random.Next(first);
    const uint32_t seeded[4] = {0x714AC516u, 0x6AE61E19u, 0x64991FD8u, 0x5E10C89Fu};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(seeded[k], first[k]) << k;

    // Property values: the chained generator of seed + constant, outputs 1 to 3.
    const uint32_t seeds[4] = {0u, 5u, 0xFFFFFFFFu, 123456789u};
    // Added to the seed 0xFFFFFFFF this wraps around to 0x2F6A13C0, so the overflow case is
    // covered as well.
    const uint32_t property = 0x2F6A13C1u;
    for (int output = 1; output <= 3; ++output)
    {
        float values[4];
        PropertyRandom(seeds, property, output, values);
        for (int k = 0; k < 4; ++k)
        {
            // The sum is formed unsigned, where wrapping is defined, and converted only
            // afterwards.
            RandomGenerator chained(static_cast<int32_t>(seeds[k] + property));
            uint32_t bits = 0;
            for (int n = 0; n < output; ++n)
                bits = chained.Next();
            EXPECT_EQ(RandomBitsToFloat01(bits), values[k]) << output << " " << k;
        }
    }
    const uint32_t zero[4] = {0, 0, 0, 0};
    float values[4];
    PropertyRandom(zero, 0, 1, values);
    EXPECT_EQ(RandomBitsToFloat01(0x714AC516u), values[0]);
}

TEST(ParticleKernels, FastSinCos)
{
    // Zero must come out exact. The others cover a negative angle and one of almost eight full
    // turns, which has to be reduced without losing the tolerance.
    const float angles[4] = {0.0f, 1.0f, -2.5f, 49.0f};
    float s[4], c[4];
    FastSinCos(angles, s, c);
    EXPECT_EQ(0.0f, s[0]);
    EXPECT_EQ(1.0f, c[0]);
    for (int k = 1; k < 4; ++k)
    {
        EXPECT_NEAR(std::sin(angles[k]), s[k], 1e-5f) << angles[k];
        EXPECT_NEAR(std::cos(angles[k]), c[k], 1e-5f) << angles[k];
    }
}
