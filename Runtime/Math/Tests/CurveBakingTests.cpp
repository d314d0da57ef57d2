/*
 * Checks the conversion of weighted curve segments into plain keys at a fixed frame rate, and the
 * linear tangents that join such keys. BakeWeightedSegments appends to an output curve and returns
 * whether it found a weighted segment. The tests compare its keys with the source curve sampled at
 * the same times.
 */
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/Tests/CurveTestKeys.h"

#include <gtest/gtest.h>

namespace
{
// Both sides get the same slope and weight, so the mode alone decides which of them counts as
// weighted.
Keyframe WeightedKey(float time, float value, int mode, float slope = 0, float weight = 0.8f)
{
    Keyframe k(time, value);
    k.inSlope = k.outSlope = slope;
    k.weightedMode = mode;
    k.inWeight = k.outWeight = weight;
    return k;
}


void ExpectPlainKey(const Keyframe& k)
{
    EXPECT_EQ(0, k.weightedMode);
    EXPECT_EQ(1.0f / 3.0f, k.inWeight);
    EXPECT_EQ(1.0f / 3.0f, k.outWeight);
}
} // namespace

TEST(CurveBaking, WeightedKeyTestNeedsTwoKeys)
{
    EXPECT_FALSE(HasWeightedKeys(MakeCurve({WeightedKey(0, 1, kBothWeighted)})));
    // The flag on one key is enough here, although it is on the outer side of the first key.
    // BakeWeightedSegments is stricter and looks at the two sides that face each other across a
    // segment.
    EXPECT_TRUE(HasWeightedKeys(MakeCurve({WeightedKey(0, 1, kInWeighted), Keyframe(1, 2)})));
    EXPECT_FALSE(HasWeightedKeys(MakeCurve({Keyframe(0, 1), Keyframe(1, 2)})));

    AnimationCurve out;
    EXPECT_FALSE(BakeWeightedSegments(MakeCurve({WeightedKey(0, 1, kBothWeighted)}), out, 30));
    // Only the outer sides are weighted: no segment is.
    EXPECT_FALSE(BakeWeightedSegments(MakeCurve({WeightedKey(0, 1, kInWeighted), WeightedKey(1, 2, kOutWeighted)}), out, 30));
    EXPECT_EQ(0, out.GetKeyCount());
}

TEST(CurveBaking, LinearTangents)
{
    // The chords are (1 - -1) / 1 = 2 and (0 - 1) / 2 = -0.5. The outer side of the first key has
    // no segment and keeps its slope of 0.
    AnimationCurve curve = MakeCurve({Keyframe(0, -1), Keyframe(1, 1), Keyframe(3, 0)});
    SetAllTangentsLinear(curve);
    EXPECT_EQ(2.0f, curve.GetKey(0).outSlope);
    EXPECT_EQ(2.0f, curve.GetKey(1).inSlope);
    EXPECT_EQ(-0.5f, curve.GetKey(1).outSlope);
    EXPECT_EQ(-0.5f, curve.GetKey(2).inSlope);
    EXPECT_EQ(0.0f, curve.GetKey(0).inSlope);

    AnimationCurveVec3 vec;
    vec.AddKey(KeyframeVec3(0, Vector3f(0, 1, 2)));
    vec.AddKey(KeyframeVec3(2, Vector3f(4, 1, 0)));
    SetSegmentTangentLinear(vec, 0);
    EXPECT_EQ(Vector3f(2, 0, -1), vec.GetKey(0).outSlope);
    EXPECT_EQ(Vector3f(2, 0, -1), vec.GetKey(1).inSlope);
}

TEST(CurveBaking, WeightedSegmentBakesToFramesJoinedByChords)
{
    const AnimationCurve in = MakeCurve({WeightedKey(0, 0, kOutWeighted, 3), WeightedKey(1, 1, kInWeighted, 0)});
    AnimationCurve out;
    ASSERT_TRUE(BakeWeightedSegments(in, out, 30));
    // One second at 30 frames gives frames 0 to 30, both ends included.
    ASSERT_EQ(31, out.GetKeyCount());
    for (int i = 0; i < 31; ++i)
    {
        const Keyframe& k = out.GetKey(i);
        EXPECT_FLOAT_EQ(i / 30.0f, k.time);
        EXPECT_NEAR(in.EvaluateWithoutCache(k.time), k.value, 1e-6f);
        ExpectPlainKey(k);
        if (i > 0)
        {
            const Keyframe& p = out.GetKey(i - 1);
            const float chord = (p.value - k.value) / (p.time - k.time);
            // Exact equality holds because the tangents are computed from the stored key times and
            // values, not from the source curve.
            EXPECT_EQ(chord, p.outSlope);
            EXPECT_EQ(chord, k.inSlope);
        }
    }
    EXPECT_FALSE(HasWeightedKeys(out));
}

TEST(CurveBaking, ShortSegmentsAndNegativeFrames)
{
    // Frames 0 and 1 at 30 per second: only the two ends.
    AnimationCurve out;
    ASSERT_TRUE(BakeWeightedSegments(MakeCurve({WeightedKey(0.01f, 0, kOutWeighted), Keyframe(0.04f, 3)}), out, 30));
    ASSERT_EQ(2, out.GetKeyCount());
    // The only segment rises by 3 in 0.03 s, a slope of 100.
    EXPECT_FLOAT_EQ(100.0f, out.GetKey(0).outSlope);

    // Frame of -0.2 s at 30 per second is -6: frames -5 .. -1 lie strictly between the ends.
    AnimationCurve negative;
    ASSERT_TRUE(BakeWeightedSegments(MakeCurve({WeightedKey(-0.2f, 0, kOutWeighted), Keyframe(0, 1)}), negative, 30));
    // Five inner frames plus the two end keys make 7.
    ASSERT_EQ(7, negative.GetKeyCount());
    EXPECT_FLOAT_EQ(-5.0f / 30, negative.GetKey(1).time);
    EXPECT_FLOAT_EQ(-1.0f / 30, negative.GetKey(5).time);
}

TEST(CurveBaking, KeysAroundTheWeightedSegmentAreCarried)
{
    // The weighted segments are 2 to 2.1 and 4 to 4.05. The latter ends at frame 121.5, which
    // counts as 122, so frame 121 still lies strictly inside.
    const AnimationCurve in =
        MakeCurve({Keyframe(0, 5), Keyframe(1, 6), WeightedKey(2, 7, kOutWeighted), Keyframe(2.1f, 8), Keyframe(3, 9),
                   WeightedKey(4, 1, kOutWeighted), Keyframe(4.05f, 2)});
    AnimationCurve out;
    out.AddKey(Keyframe(-10, 0)); // appended after what is already there
    ASSERT_TRUE(BakeWeightedSegments(in, out, 30));
    // -10, then 0 and 1 copied, 2 .. 2.1 baked (frames 61, 62 between 60 and 63), 3 and 4 carried, then
    // 4 again as the start of the second weighted segment, frame 121 and 4.05.
    const float times[] = {-10, 0, 1, 2, 61 / 30.0f, 62 / 30.0f, 2.1f, 3, 4, 4, 121 / 30.0f, 4.05f};
    // Time 4 occurs twice: index 8 is the end of the unweighted run, carried over unchanged, and
    // index 9 is the plain key that starts the baked run.
    ASSERT_EQ(12, out.GetKeyCount());
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(times[i], out.GetKey(i).time) << i;
    EXPECT_EQ(kOutWeighted, out.GetKey(8).weightedMode); // the carried key keeps its flags
    ExpectPlainKey(out.GetKey(9));
}
