/*
 * Checks how animation curves are evaluated, cached, wrapped, edited and exposed to the binding
 * layer. Curves are built with MakeCurve and Key, then sampled through the cached, clamped and
 * uncached paths, whose results have to agree. Several tests read m_Cache directly: an infinite
 * start time there means that nothing is cached. Evaluate refills that cache even on a const
 * curve, so the order of calls inside a test matters.
 */
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/AnimationCurveBindings.h"
#include "Runtime/Math/Tests/CurveTestKeys.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();

// Key leaves the mode at 0 and the weights at 1/3; this sets them explicitly. The one slope is
// used on both sides of the key.
Keyframe Weighted(float time, float value, int mode, float inWeight, float outWeight, float slope = 0)
{
    Keyframe k = Key(time, value, slope, slope);
    k.weightedMode = mode;
    k.inWeight = inWeight;
    k.outWeight = outWeight;
    return k;
}
} // namespace

TEST(AnimationCurve, DefaultsAndKeyDefaults)
{
    const AnimationCurve curve;
    EXPECT_EQ(0, curve.GetKeyCount());
    EXPECT_EQ(kCurveClamp, curve.GetPreInfinity());
    EXPECT_EQ(kCurveClamp, curve.GetPostInfinity());
    EXPECT_EQ(4, curve.GetRotationOrder());
    EXPECT_EQ(0.0f, curve.Evaluate(0.5f));
    // The range of an empty curve is inverted, with its start above its end, so it cannot be
    // mistaken for a real interval.
    EXPECT_EQ(std::make_pair(kInf, -kInf), curve.GetRange());

    const Keyframe k(2, 3);
    EXPECT_EQ(0.0f, k.inSlope);
    EXPECT_EQ(0.0f, k.outSlope);
    EXPECT_EQ(0, k.weightedMode);
    EXPECT_EQ(1.0f / 3.0f, k.inWeight);
    EXPECT_EQ(1.0f / 3.0f, k.outWeight);
}

TEST(AnimationCurve, OneKeyIsConstantEverywhere)
{
    const AnimationCurve curve = MakeCurve({Key(1, 7)});
    // NaN fails every ordered comparison, so a one-key curve has to return its value without first
    // placing t before or after the key.
    for (float t : {-5.0f, 1.0f, 9.0f, std::nanf("")})
    {
        EXPECT_EQ(7.0f, curve.Evaluate(t));
        EXPECT_EQ(7.0f, curve.EvaluateClamp(t));
    }
}

TEST(AnimationCurve, HermiteSegmentsCachedAndUncachedAgree)
{
    const AnimationCurve curve = MakeCurve({Key(0, 0, 0, 2), Key(1, 1, -1, 0.5f), Key(3, -2, 0, 0)});
    // A step of 0.125 is exact in binary, so the loop lands precisely on the middle key at 1.
    // Times ascend, which lets neighbouring samples reuse the cached segment and forces a refill
    // when the second one begins.
    for (float t = 0.0f; t < 3.0f; t += 0.125f)
    {
        const float expected = curve.EvaluateWithoutCache(t);
        EXPECT_NEAR(expected, curve.Evaluate(t), 1e-5f) << t;
        EXPECT_NEAR(expected, curve.EvaluateClamp(t), 1e-5f) << t;
    }
    EXPECT_EQ(1.0f, curve.EvaluateWithoutCache(1.0f));
    // The Hermite form honours the slopes: just after 0 the value rises with slope 2.
    EXPECT_NEAR(2e-3f, curve.Evaluate(1e-3f), 1e-5f);
}

TEST(AnimationCurve, ClampFillsOneSidedCaches)
{
    const AnimationCurve curve = MakeCurve({Key(0, 3), Key(1, 5)});
    // The time of the last key already counts as past the end. The cache filled here runs from 1
    // to infinity, and the later sample at 5 falls inside it.
    EXPECT_EQ(5.0f, curve.Evaluate(1));
    EXPECT_EQ(1.0f, curve.m_Cache.time);
    EXPECT_EQ(kInf, curve.m_Cache.timeEnd);
    EXPECT_EQ(5.0f, curve.Evaluate(5));

    EXPECT_EQ(3.0f, curve.Evaluate(-3));
    // Before the first key the cached window is finite: it begins 1000 before the sampled time, -3
    // - 1000 = -1003, and ends at the first key. -1004 lies outside it, so the next call refills
    // it from -1004 - 1000 = -2004.
    EXPECT_EQ(-1003.0f, curve.m_Cache.time);
    EXPECT_EQ(0.0f, curve.m_Cache.timeEnd);
    EXPECT_EQ(3.0f, curve.Evaluate(-1004));
    EXPECT_EQ(-2004.0f, curve.m_Cache.time); // missed and refilled

    // The clamp evaluation ignores the wrap codes and keeps its own cache.
    const AnimationCurve repeating = MakeCurve({Key(0, 3), Key(1, 5)}, kCurveRepeat, kCurveRepeat);
    // Repeating would wrap 7 to 0 and give 3, so a result of 5 shows that the time was clamped
    // instead.
    EXPECT_EQ(5.0f, repeating.EvaluateClamp(7));
    EXPECT_EQ(3.0f, repeating.EvaluateClamp(-7));
    EXPECT_EQ(5.0f, repeating.EvaluateClamp(1)); // the segment (last, last)
}

TEST(AnimationCurve, RepeatCachesTheShiftedSegment)
{
    // With slopes of 1 the segment is the straight line value = time, so the value returned is the
    // wrapped time itself.
    const AnimationCurve curve = MakeCurve({Key(0, 0, 1, 1), Key(2, 2, 1, 1)}, kCurveClamp, kCurveRepeat);
    EXPECT_NEAR(1.0f, curve.Evaluate(5), 1e-6f);
    // The period is 2 and 5 lies in the repetition that starts at 4. The cached segment is moved
    // there, so times from 4 to 6 can hit it without being wrapped again.
    EXPECT_EQ(4.0f, curve.m_Cache.time);
    EXPECT_EQ(6.0f, curve.m_Cache.timeEnd);

    // A hit reads the cached polynomial; prove it by planting a marker constant.
    curve.m_Cache.constant = 100.0f;
    // The local time is 5.1 - 4 = 1.1, and the planted 100 is added to it. A refill would have
    // restored the constant and given 1.1.
    EXPECT_NEAR(101.1f, curve.Evaluate(5.1f), 1e-4f);

    const AnimationCurve pre = MakeCurve({Key(0, 0, 1, 1), Key(2, 2, 1, 1)}, kCurveRepeat, kCurveClamp);
    // Two periods are added to reach the curve: -2.5 + 4 = 1.5. The cached segment therefore
    // starts at 0 - 4 = -4.
    EXPECT_NEAR(1.5f, pre.Evaluate(-2.5f), 1e-6f);
    EXPECT_EQ(-4.0f, pre.m_Cache.time);
}

// The curves are again value = time over [0, 2]. Ping-pong reflects odd repetitions, so 3 becomes
// 4 - 3 = 1 and 3.5 becomes 0.5, while 5 becomes 5 - 4 = 1 and -1 becomes 1.
TEST(AnimationCurve, PingPongAndDefaultWrapUncached)
{
    const AnimationCurve pingPong = MakeCurve({Key(0, 0, 1, 1), Key(2, 2, 1, 1)}, kCurvePingPong, kCurvePingPong);
    for (float t : {3.0f, 5.0f, -1.0f})
    {
        EXPECT_NEAR(1.0f, pingPong.Evaluate(t), 1e-6f) << t;
        EXPECT_EQ(kInf, pingPong.m_Cache.time) << t; // never cached
    }
    EXPECT_NEAR(0.5f, pingPong.Evaluate(3.5f), 1e-6f);

    AnimationCurve byDefault = MakeCurve({Key(0, 0, 1, 1), Key(2, 2, 1, 1)});
    byDefault.SetPostInfinity(WrapModeToCurveInfinity(kWrapDefault));
    EXPECT_EQ(kCurveDefault, byDefault.GetPostInfinity());
    EXPECT_EQ(kWrapDefault, CurveInfinityToWrapMode(byDefault.GetPostInfinity()));
    // The stored default code still wraps: 5 comes back as 1, where clamping would give the last
    // value, 2.
    EXPECT_NEAR(1.0f, byDefault.Evaluate(5), 1e-6f);
    EXPECT_EQ(kInf, byDefault.m_Cache.time);
}

TEST(AnimationCurve, WrapModeMappingTables)
{
    // Pairs are input, then expected output. Unlisted script values such as -1 and 5 are stored as
    // 2, and unlisted stored codes such as 7 and -2 read back as 8. The mapping is not one to one:
    // 1, 3 and 8 share the stored code 2.
    const int toStored[][2] = {{0, 3}, {1, 2}, {2, 1}, {3, 2}, {4, 0}, {8, 2}, {-1, 2}, {5, 2}};
    for (const auto& m : toStored)
        EXPECT_EQ(m[1], WrapModeToCurveInfinity(m[0])) << m[0];
    const int toScript[][2] = {{0, 4}, {1, 2}, {2, 8}, {3, 0}, {7, 8}, {-2, 8}};
    for (const auto& m : toScript)
        EXPECT_EQ(m[1], CurveInfinityToWrapMode(m[0])) << m[0];
}

TEST(AnimationCurve, SteppedAndDegenerateSegments)
{
    // A positive infinite out slope marks a stepped segment. It holds the left value right up to
    // the next key, whose own value applies from its exact time.
    const AnimationCurve stepped = MakeCurve({Key(0, 1, 0, kInf), Key(1, 5)});
    EXPECT_EQ(1.0f, stepped.Evaluate(0.99f));
    EXPECT_EQ(1.0f, stepped.EvaluateWithoutCache(0.5f));
    EXPECT_EQ(5.0f, stepped.Evaluate(1.0f));
    const AnimationCurve negative = MakeCurve({Key(0, 1, 0, -kInf), Key(1, 5)});
    EXPECT_NE(1.0f, negative.EvaluateWithoutCache(0.5f)); // not stepped

    // Two keys at one time: no division by zero on any path.
    const AnimationCurve zero = MakeCurve({Key(0, 0), Key(1, 2), Key(1, 4), Key(2, 0)});
    EXPECT_TRUE(std::isfinite(zero.Evaluate(1.0f)));
    Keyframe a = Key(1, 2), b = Key(1, 4);
    // A segment of zero length yields its left key's value. The check is repeated with a weighted
    // left key because that takes a different evaluation path.
    EXPECT_EQ(2.0f, EvaluateSegment(a, b, 1.0f));
    a.weightedMode = kOutWeighted;
    EXPECT_EQ(2.0f, EvaluateSegment(a, b, 1.0f));

    // Keys with infinite or NaN times make the curve evaluate to 0 without touching its cache.
    AnimationCurve broken;
    // Pushing straight into the key array bypasses the validation in AddKey and Assign, which is
    // how a key with an infinite time gets into the curve at all.
    broken.GetKeys().push_back(Key(0, 1));
    broken.GetKeys().push_back(Key(kInf, 2));
    EXPECT_EQ(0.0f, broken.Evaluate(0.5f));
}

TEST(AnimationCurve, WeightedSegmentsAreExactAndUncached)
{
    // Weights of 1/3 on both sides are the Hermite segment.
    const float third = 1.0f / 3.0f;
    const AnimationCurve plain = MakeCurve({Key(0, 0, 0, 1.5f), Key(2, 1, -0.5f, 0)});
    const AnimationCurve weighted =
        MakeCurve({Weighted(0, 0, kOutWeighted, third, third, 1.5f), Weighted(2, 1, kInWeighted, third, third, -0.5f)});
    for (float t = 0.0f; t < 2.0f; t += 0.25f)
    {
        EXPECT_NEAR(plain.EvaluateWithoutCache(t), weighted.Evaluate(t), 2e-5f) << t;
        // In a weighted segment the Bezier parameter has to be solved for each time, so the value
        // is not a plain cubic in time. Evaluation leaves the cache empty.
        EXPECT_EQ(kInf, weighted.m_Cache.time);
    }

    // Heavier weights pull the curve towards the tangent: with a flat start the value stays lower.
    const AnimationCurve heavy =
        MakeCurve({Weighted(0, 0, kOutWeighted, third, 0.9f), Weighted(1, 1, 0, third, third)});
    const AnimationCurve light = MakeCurve({Key(0, 0), Key(1, 1)});
    // The light curve is 3 * 0.09 - 2 * 0.027 = 0.216 at 0.3. The long start handle of the heavy
    // one keeps the parameter near 0.13 there, which gives a value of about 0.05.
    EXPECT_LT(heavy.Evaluate(0.3f), light.Evaluate(0.3f));
    EXPECT_GT(heavy.Evaluate(0.3f), 0.0f);
}

// The solver inverts x(u) = 3a u(1-u)^2 + 3b u^2(1-u) + u^3, where a and b are the handle
// positions. The cubic term vanishes when 3a - 3b + 1 = 0 and the quadratic term when b = 2a, so
// those inputs need separate branches to avoid dividing by zero.
TEST(AnimationCurve, SolveBezierParameterBranches)
{
    // Linear case (weights 1/3): s / C without a range check.
    EXPECT_FLOAT_EQ(1.5f, SolveBezierParameter(1.5f, 1.0f / 3.0f, 2.0f / 3.0f));
    // Cubic case: x(u) = s is solved inside [0, 1].
    for (float s : {0.1f, 0.5f, 0.9f})
    {
        const float a = 0.8f, b = 0.9f;
        const float u = SolveBezierParameter(s, a, b);
        // Puts the root back into the polynomial, so the test does not depend on how the solver
        // found it.
        const float x = 3 * a * u * (1 - u) * (1 - u) + 3 * b * u * u * (1 - u) + u * u * u;
        EXPECT_NEAR(s, x, 1e-4f) << s;
    }
    // No root inside [0, 1]: 0 below one half, 1 from one half up.
    EXPECT_EQ(0.0f, SolveBezierParameter(-0.5f, 0.8f, 0.9f));
    EXPECT_EQ(1.0f, SolveBezierParameter(1.5f, 0.8f, 0.9f));
    // Quadratic case (a = 0, b = 1/3): x(u) = u^2.
    EXPECT_FLOAT_EQ(0.5f, SolveBezierParameter(0.25f, 0.0f, 1.0f / 3.0f));
    // u^2 = -0.25 has no real root, so the fallback for inputs below one half applies here as
    // well.
    EXPECT_EQ(0.0f, SolveBezierParameter(-0.25f, 0.0f, 1.0f / 3.0f));
}

TEST(AnimationCurve, AddKeyAssignAndEdits)
{
    AnimationCurve curve;
    // AddKey returns the index at which the key was inserted, keeping the keys sorted by time: the
    // key at 0 goes in front of the one at 1, and the key at 2 goes to the end.
    EXPECT_EQ(0, curve.AddKey(Key(1, 1)));
    EXPECT_EQ(0, curve.AddKey(Key(0, 0)));
    EXPECT_EQ(2, curve.AddKey(Key(2, 4)));
    // Both caches are filled first, so that the checks after the refused insertion can see them
    // emptied.
    curve.Evaluate(0.5f);
    curve.EvaluateClamp(0.5f);
    // A second key at an existing time is refused with -1, and the key already there keeps its
    // value.
    EXPECT_EQ(-1, curve.AddKey(Key(1, 9)));
    EXPECT_EQ(3, curve.GetKeyCount());
    EXPECT_EQ(1.0f, curve.GetKey(1).value);
    EXPECT_EQ(kInf, curve.m_Cache.time); // refused, but the caches were still emptied
    EXPECT_EQ(kInf, curve.m_ClampCache.time);
    EXPECT_EQ(-1, curve.AddKey(Key(std::nanf(""), 1)));

    const Keyframe keys[] = {Key(3, 1), Key(std::nanf(""), 1), Key(1, kInf), Key(0, 2), Key(-kInf, 0), Key(2, 5)};
    // Assign drops keys whose time or value is not finite, which leaves the times 3, 0 and 2. It
    // does not sort, so callers have to supply ordered keys.
    curve.Assign(keys, keys + 6);
    ASSERT_EQ(3, curve.GetKeyCount()); // kept in the given order, not sorted
    EXPECT_EQ(3.0f, curve.GetKey(0).time);
    EXPECT_EQ(0.0f, curve.GetKey(1).time);
    EXPECT_EQ(2.0f, curve.GetKey(2).time);

    AnimationCurve scaled = MakeCurve({Key(0, 0, 2, 4), Key(1, 1, 6, 8)});
    // Stretching time by 2 divides the slopes by 2 to keep the shape: 6 becomes 3 and 4 becomes 2.
    scaled.ScaleTime(2);
    EXPECT_EQ(2.0f, scaled.GetKey(1).time);
    EXPECT_EQ(3.0f, scaled.GetKey(1).inSlope);
    EXPECT_EQ(2.0f, scaled.GetKey(0).outSlope);
    EXPECT_EQ(std::make_pair(0.0f, 2.0f), scaled.GetRange());

    scaled.EraseKeys(scaled.GetKeys().begin(), scaled.GetKeys().begin() + 1);
    EXPECT_EQ(1, scaled.GetKeyCount());
    EXPECT_EQ(1.0f, scaled.GetKey(0).value);
}

TEST(AnimationCurve, EqualityComparesKeysAndWrapSettings)
{
    const AnimationCurve a = MakeCurve({Key(0, 0), Key(1, 1)});
    AnimationCurve b = a;
    EXPECT_TRUE(a == b);
    // Copying a back into b between the checks leaves a single difference each time, so every
    // inequality is tied to one property.
    b.SetRotationOrder(0);
    EXPECT_FALSE(a == b);
    b = a;
    b.GetKey(1).outWeight = 0.5f;
    EXPECT_FALSE(a == b);
    b = a;
    b.SetPreInfinity(kCurveRepeat);
    EXPECT_FALSE(a == b);
}

TEST(AnimationCurve, SamplingHintFindsNearbySegmentsAndSurvivesStaleCaches)
{
    const AnimationCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2), Key(3, 3), Key(4, 4), Key(5, 5)});
    AnimationCurve::Cache cache;
    int left, right;
    cache.index = 1;
    // Within three segments of the hint, beyond it (binary search), at and past the ends.
    const struct
    {
        float t;
        int left, right;
    } cases[] = {{1.5f, 1, 2}, {3.5f, 3, 4}, {4.5f, 4, 5}, {0.5f, 0, 1}, {5.0f, 5, 5}, {-1.0f, 0, 0}};
    for (const auto& c : cases)
    {
        curve.FindIndexForSampling(cache, c.t, left, right);
        EXPECT_EQ(c.left, left) << c.t;
        EXPECT_EQ(c.right, right) << c.t;
    }
    // An index left over from a longer curve is only a hint.
    cache.index = 40;
    // Index 40 is far beyond the six keys, so the search has to check the hint before using it to
    // read a key.
    curve.FindIndexForSampling(cache, 2.5f, left, right);
    EXPECT_EQ(2, left);
    EXPECT_NEAR(2.5f, curve.Evaluate(2.5f, &cache), 0.2f);
}

TEST(AnimationCurveVec3, ComponentsStepIndependently)
{
    KeyframeVec3 a(0, Vector3f(0, 0, 0)), b(1, Vector3f(2, 4, 6));
    // These slopes equal the chords from 0 to 2, 4 and 6, which makes x and z straight lines with
    // midpoints 1 and 3. The infinite y slope holds y at 0 without affecting the other two.
    a.outSlope = Vector3f(2, kInf, 6);
    b.inSlope = Vector3f(2, 4, 6);
    AnimationCurveVec3 curve;
    curve.AddKey(a);
    curve.AddKey(b);
    const Vector3f v = curve.Evaluate(0.5f);
    EXPECT_NEAR(1.0f, v.x, 1e-6f);
    EXPECT_EQ(0.0f, v.y);
    EXPECT_NEAR(3.0f, v.z, 1e-6f);
    EXPECT_EQ(v, curve.EvaluateWithoutCache(0.5f));
}

TEST(AnimationCurveQuat, OneSteppedComponentHoldsAllFour)
{
    KeyframeQuat a(0, Quaternionf(0, 0, 0, 1)), b(1, Quaternionf(1, 1, 1, 0));
    // One infinite component is enough to hold the whole rotation. Stepping x alone would mix held
    // and interpolated components into a rotation that belongs to neither key.
    a.outSlope = Quaternionf(kInf, 0, 0, 0);
    AnimationCurveQuat curve;
    curve.AddKey(a);
    curve.AddKey(b);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), curve.Evaluate(0.5f));
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), curve.EvaluateWithoutCache(0.5f));
    a.outSlope = Quaternionf(0, 0, 0, 0);
    curve.GetKey(0) = a;
    // Writing through the reference from GetKey cannot notify the curve, so the cache must be
    // dropped by hand. Otherwise the stepped segment cached earlier could still answer.
    curve.InvalidateCache();
    EXPECT_NEAR(0.5f, curve.Evaluate(0.5f).x, 1e-6f);
}

TEST(AnimationCurveBindings, CreateSortsDropsInvalidKeysAndDestroys)
{
    const Keyframe keys[] = {Key(2, 1), Key(0, 3), Key(1, std::nanf("")), Key(1, 2)};
    // Unlike Assign, creation sorts by time. The key with the NaN value is dropped, so four inputs
    // give three keys.
    AnimationCurve* curve = AnimationCurveBindings::Internal_Create(keys, 4);
    ASSERT_EQ(3, AnimationCurveBindings::GetKeyCount(*curve));
    EXPECT_EQ(0.0f, curve->GetKey(0).time);
    EXPECT_EQ(1.0f, curve->GetKey(1).time);
    EXPECT_EQ(2.0f, curve->GetKey(2).time);
    EXPECT_EQ(3.0f, AnimationCurveBindings::Evaluate(*curve, -1));

    dynamic_array<Keyframe> view = AnimationCurveBindings::GetKeys(*curve);
    // The view points into the curve's own storage, so it must not be used once the curve is
    // destroyed or its key array is reallocated.
    EXPECT_EQ(curve->GetKeys().data(), view.data()); // borrowed, not copied
    EXPECT_FALSE(view.owns_data());
    EXPECT_EQ(3u, view.size());

    AnimationCurve* empty = AnimationCurveBindings::Internal_Create(nullptr, 0);
    EXPECT_EQ(0, empty->GetKeyCount());
    EXPECT_TRUE(AnimationCurveBindings::GetKeys(*empty).empty());

    // Equality goes by content and accepts null: two nulls are equal, and a null never equals a
    // curve. The second curve matches later, once it has been given the same three keys.
    EXPECT_TRUE(AnimationCurveBindings::Internal_Equals(curve, curve));
    EXPECT_FALSE(AnimationCurveBindings::Internal_Equals(curve, empty));
    EXPECT_FALSE(AnimationCurveBindings::Internal_Equals(curve, nullptr));
    EXPECT_TRUE(AnimationCurveBindings::Internal_Equals(nullptr, nullptr));
    AnimationCurveBindings::AddKey(*empty, Key(0, 3));
    AnimationCurveBindings::AddKey(*empty, Key(1, 2));
    AnimationCurveBindings::AddKey(*empty, Key(2, 1));
    EXPECT_TRUE(AnimationCurveBindings::Internal_Equals(curve, empty));

    AnimationCurveBindings::Internal_Destroy(curve);
    AnimationCurveBindings::Internal_Destroy(empty);
    // Destroying null is allowed and does nothing. Curves returned by Internal_Create have to be
    // released through this function.
    AnimationCurveBindings::Internal_Destroy(nullptr);
}

TEST(AnimationCurveBindings, WrapModesRoundTripThroughTheStoredCodes)
{
    AnimationCurve curve;
    // Pairs are the value set, then the value read back. 1 and -3 return as 8 because they share
    // its stored code.
    const int roundTrips[][2] = {{0, 0}, {1, 8}, {2, 2}, {4, 4}, {8, 8}, {-3, 8}};
    for (const auto& r : roundTrips)
    {
        AnimationCurveBindings::SetPreInfinity(curve, r[0]);
        AnimationCurveBindings::SetPostInfinity(curve, r[0]);
        EXPECT_EQ(r[1], AnimationCurveBindings::GetPreInfinity(curve)) << r[0];
        EXPECT_EQ(r[1], AnimationCurveBindings::GetPostInfinity(curve)) << r[0];
    }
}
