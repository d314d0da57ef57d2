/*
 * Builds curves from keyframes, converts them to the compact and the segmented polynomial forms,
 * and compares the results with the source curve, closed formulas or a numeric sum. An object is
 * filled by BuildFrom, then optionally integrated in place, and afterwards read through the
 * evaluator or range finder that matches that integration. Tests that need several integrals
 * therefore build several objects from one curve. The cubic root solver and the min/max merge are
 * also tested by themselves.
 */
#include "Runtime/Math/PolynomialCurve.h"
#include "Runtime/Math/Tests/CurveTestKeys.h"

#include <gtest/gtest.h>

namespace
{
Keyframe SmoothKey(float time, float value, float slope = 0)
{
    Keyframe k(time, value);
    k.inSlope = k.outSlope = slope;
    return k;
}
} // namespace

TEST(PolynomialCurve, CompactFormFollowsTheCurve)
{
    const AnimationCurve three = MakeCurve({SmoothKey(0, 0, 1), SmoothKey(0.5f, 2, 0), SmoothKey(1, 1, -1)});
    CompactPolynomialCurve c;
    ASSERT_TRUE(c.BuildFrom(three, 2));
    // The split is the time of the middle key.
    EXPECT_EQ(0.5f, c.split);
    for (float t = 0; t < 1.0f; t += 0.1f)
        EXPECT_NEAR(2 * three.EvaluateWithoutCache(t), c.Evaluate(t), 1e-4f) << t;

    CompactPolynomialCurve two;
    ASSERT_TRUE(two.BuildFrom(MakeCurve({SmoothKey(0, 1), SmoothKey(1, 3)}), 1));
    // Two keys make a single cubic, so the split moves to the end and both segments hold the same
    // coefficients; either one gives the right value.
    EXPECT_EQ(1.0f, two.split);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(two.segments[0][k], two.segments[1][k]);

    CompactPolynomialCurve empty;
    // An empty curve counts as 0 here whatever the scale, while the segmented form evaluates it to
    // the scale itself.
    ASSERT_TRUE(empty.BuildFrom(AnimationCurve(), 5));
    EXPECT_EQ(0.0f, empty.Evaluate(0.3f));
}

TEST(PolynomialCurve, CompactSupport)
{
    Keyframe weighted = SmoothKey(0, 0);
    weighted.weightedMode = kOutWeighted;
    // A single key may sit anywhere. Otherwise there may be at most three keys, with the first
    // near 0 and the last near 1: 0.00005 off is accepted, 0.1 off is not. Weighted tangents are
    // refused.
    const struct
    {
        AnimationCurve curve;
        bool supported;
    } cases[] = {
        {MakeCurve({SmoothKey(0.3f, 1)}), true},
        {MakeCurve({SmoothKey(0.00005f, 1), SmoothKey(0.99995f, 2)}), true},
        {MakeCurve({SmoothKey(0.1f, 1), SmoothKey(1, 2)}), false},
        {MakeCurve({SmoothKey(0, 1), SmoothKey(0.3f, 2), SmoothKey(0.6f, 2), SmoothKey(1, 2)}), false},
        {MakeCurve({weighted, SmoothKey(1, 2)}), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.supported, CompactPolynomialCurve::IsSupported(c.curve));

    CompactPolynomialCurve form;
    // A marker value that shows whether a refused build writes to the form. The build below uses
    // the case at index 2, so that entry has to stay an unsupported one.
    form.split = 42;
    EXPECT_FALSE(form.BuildFrom(cases[2].curve, 1));
    EXPECT_EQ(42.0f, form.split); // left as it was
}

TEST(PolynomialCurve, SegmentedFormAddsLeadInAndLeadOut)
{
    const AnimationCurve curve = MakeCurve({SmoothKey(0.2f, 1, 1), SmoothKey(0.8f, 3, -1)});
    SegmentedPolynomialCurve s;
    // Two keys give one cubic, and the gaps before 0.2 and after 0.8 each add a constant segment,
    // making three. The key slopes of 1 and -1 must not leak into those constants.
    ASSERT_TRUE(s.BuildFrom(curve, 1));
    ASSERT_EQ(3, s.segmentCount);
    EXPECT_EQ(0.2f, s.endTimes[0]);
    EXPECT_EQ(0.8f, s.endTimes[1]);
    // The end lies past 1, so t = 1 still falls inside the last segment.
    EXPECT_EQ(1.01f, s.endTimes[2]);
    EXPECT_EQ(1.0f, s.Evaluate(0.1f));
    EXPECT_EQ(3.0f, s.Evaluate(0.95f));
    for (float t = 0.2f; t < 0.8f; t += 0.05f)
        EXPECT_NEAR(curve.EvaluateWithoutCache(t), s.Evaluate(t), 1e-4f) << t;

    SegmentedPolynomialCurve empty;
    ASSERT_TRUE(empty.BuildFrom(AnimationCurve(), 2.5f));
    EXPECT_EQ(1, empty.segmentCount);
    EXPECT_EQ(2.5f, empty.Evaluate(0.7f));
}

TEST(PolynomialCurve, SegmentedSupportCodes)
{
    // Spreads the keys evenly from first to 1 with values 0, 1, 2 and so on. The count must be at
    // least 2, since the spacing divides by count - 1.
    auto keys = [](int count, float first)
    {
        AnimationCurve c;
        for (int i = 0; i < count; ++i)
            c.AddKey(SmoothKey(first + (1 - first) * i / (count - 1), float(i)));
        return c;
    };
    EXPECT_EQ(0, SegmentedPolynomialCurve::CheckSupported(AnimationCurve()));
    // Nine keys from 0 to 1 make eight cubics, the most the form holds; ten keys make nine and
    // return code 3.
    EXPECT_EQ(0, SegmentedPolynomialCurve::CheckSupported(keys(9, 0)));
    EXPECT_EQ(3, SegmentedPolynomialCurve::CheckSupported(keys(10, 0)));
    AnimationCurve late = keys(3, 0.1f);
    EXPECT_EQ(0, SegmentedPolynomialCurve::CheckSupported(late));
    // A late first key is fine while the lead-in is constant. Repeating before it cannot be
    // expressed as one constant segment, hence code 1.
    late.SetPreInfinity(kCurveRepeat);
    EXPECT_EQ(1, SegmentedPolynomialCurve::CheckSupported(late));
    AnimationCurve early = keys(3, 0);
    // Ending at 0.9 leaves a gap that the ping-pong mode would have to fill, which gives code 2.
    early.GetKey(2).time = 0.9f;
    early.SetPostInfinity(kCurvePingPong);
    EXPECT_EQ(2, SegmentedPolynomialCurve::CheckSupported(early));

    // A curve that needs more than eight segments is refused instead of overrunning the form.
    SegmentedPolynomialCurve s;
    EXPECT_FALSE(s.BuildFrom(keys(10, 0), 1));
}

TEST(PolynomialCurve, IntegralsOfAConstantCurve)
{
    const AnimationCurve constant = MakeCurve({SmoothKey(0, 3), SmoothKey(1, 3)});
    // One object per kind of integral, because the integrating calls change the object they are
    // called on.
    CompactPolynomialCurve ci, cd;
    SegmentedPolynomialCurve si, sd;
    ASSERT_TRUE(ci.BuildFrom(constant, 1) && cd.BuildFrom(constant, 1));
    ASSERT_TRUE(si.BuildFrom(constant, 1) && sd.BuildFrom(constant, 1));
    ci.Integrate();
    cd.DoubleIntegrate();
    si.Integrate();
    sd.DoubleIntegrate();
    for (float t : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        EXPECT_NEAR(3 * t, ci.EvaluateIntegrated(t), 1e-6f);
        EXPECT_NEAR(1.5f * t * t, cd.EvaluateDoubleIntegrated(t), 1e-6f);
        EXPECT_NEAR(3 * t, si.EvaluateIntegrated(t), 1e-6f);
        EXPECT_NEAR(1.5f * t * t, sd.EvaluateDoubleIntegrated(t), 1e-6f);
    }
}

TEST(PolynomialCurve, IntegralsAcrossSegmentsMatchNumericIntegration)
{
    const AnimationCurve curve = MakeCurve({SmoothKey(0.1f, 2, 0), SmoothKey(0.5f, -1, 3), SmoothKey(0.9f, 1, 0)});
    // The plain form stays unintegrated so that it can be sampled below.
    SegmentedPolynomialCurve plain, once, twice;
    ASSERT_TRUE(plain.BuildFrom(curve, 1) && once.BuildFrom(curve, 1) && twice.BuildFrom(curve, 1));
    once.Integrate();
    twice.DoubleIntegrate();
    double integral = 0, doubleIntegral = 0;
    const int steps = 20000;
    for (int i = 0; i < steps; ++i)
    {
        // Sampling at step centres keeps the sum accurate. Keys at 0.1 and 0.9 bring the constant
        // lead-in and lead-out into it, so the integration constants have to carry over at all
        // three joins.
        const double t = (i + 0.5) / steps;
        integral += plain.Evaluate(float(t)) / steps;
        // Uses the running integral at the end of the step, an error of order 1/20000, well within
        // the 1e-3 allowed.
        doubleIntegral += integral / steps;
    }
    EXPECT_NEAR(integral, once.EvaluateIntegrated(1.0f), 1e-3);
    EXPECT_NEAR(doubleIntegral, twice.EvaluateDoubleIntegrated(1.0f), 1e-3);
}

TEST(PolynomialCurve, MinMaxOfIntegralsIncludeZero)
{
    const AnimationCurve negative = MakeCurve({SmoothKey(0, -1), SmoothKey(1, -2)});
    CompactPolynomialCurve c;
    ASSERT_TRUE(c.BuildFrom(negative, 1));
    c.Integrate();
    // The curve eases from -1 to -2 with a mean of -1.5, so its integral falls from 0 to -1.5. The
    // maximum is the 0 at the start.
    const auto range = c.FindMinMaxIntegrated();
    EXPECT_NEAR(-1.5f, range.first, 1e-5f);
    EXPECT_EQ(0.0f, range.second);

    // A curve that changes sign: the integral's turning point lies inside, found through the roots.
    const AnimationCurve wave = MakeCurve({SmoothKey(0, 1, 0), SmoothKey(1, -1, 0)});
    SegmentedPolynomialCurve s, d;
    ASSERT_TRUE(s.BuildFrom(wave, 1) && d.BuildFrom(wave, 1));
    s.Integrate();
    const auto waveRange = s.FindMinMaxIntegrated();
    // The integral peaks where the curve crosses zero: 0.5 - 2 (3/24 - 2/64).
    EXPECT_NEAR(0.3125f, waveRange.second, 1e-5f);
    // The last segment reaches to 1.01, where the integral has dipped just below 0.
    EXPECT_EQ(s.EvaluateIntegrated(1.01f), waveRange.first);
    EXPECT_LT(waveRange.first, 0.0f);
    d.DoubleIntegrate();
    const auto doubleRange = d.FindMinMaxDoubleIntegrated();
    // The single integral is positive between 0 and 1, so the double integral climbs from 0 to a
    // peak at t = 1, about 0.2, and falls slightly by 1.01.
    EXPECT_EQ(0.0f, doubleRange.first);
    EXPECT_NEAR(d.EvaluateDoubleIntegrated(1.0f), doubleRange.second, 1e-5f);
}

TEST(PolynomialCurve, CubicRoots)
{
    float roots[3];
    // Coefficients run from the cubic term down, and leading zeros lower the degree: this is x^2 -
    // 1. Roots come back largest first.
    ASSERT_EQ(2, SolveCubicRoots(0, 1, 0, -1, roots));
    EXPECT_FLOAT_EQ(1.0f, roots[0]);
    EXPECT_FLOAT_EQ(-1.0f, roots[1]);

    ASSERT_EQ(3, SolveCubicRoots(1, -6, 11, -6, roots));
    EXPECT_NEAR(3.0f, roots[0], 1e-5f);
    EXPECT_NEAR(2.0f, roots[1], 1e-4f);
    EXPECT_NEAR(1.0f, roots[2], 1e-4f);

    ASSERT_EQ(1, SolveCubicRoots(1, 0, 1, 0, roots)); // x^3 + x: one real root
    EXPECT_NEAR(0.0f, roots[0], 1e-6f);
    EXPECT_EQ(1, SolveCubicRoots(0, 0, 2, -1, roots));
    EXPECT_FLOAT_EQ(0.5f, roots[0]);
    EXPECT_EQ(0, SolveCubicRoots(0, 1, 0, 1, roots));
    EXPECT_EQ(0, SolveCubicRoots(0, 0, 0, 1, roots));

    // The starting range takes part in the merge; here -1 and 3 widen it on both sides.
    const float values[4] = {3, -1, 0.5f, 2};
    EXPECT_EQ(std::make_pair(-1.0f, 3.0f), MergeMinMax4({0.0f, 0.0f}, values));
}
