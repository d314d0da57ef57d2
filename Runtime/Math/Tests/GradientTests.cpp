/*
 * Checks gradient key storage, evaluation and equality, and the sampled table derived from a
 * gradient. Key times are stored as 16-bit integers from 0 to 65535, so the expected times and
 * tolerances follow from that step. Colour and alpha keys have separate times and counts but share
 * the m_Keys slots, and the sampled table merges both sets of times.
 */
#include "Runtime/Math/Gradient.h"

#include <gtest/gtest.h>

namespace
{
// The comparison is negated so that a NaN component fails. The default tolerance is two steps of
// the 16-bit time scale.
bool Near(const ColorRGBAf& a, const ColorRGBAf& b, float epsilon = 2.0f / 65535)
{
    for (int i = 0; i < 4; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    }
    return true;
}

const ColorRGBAf kRed(1, 0, 0), kBlue(0, 0, 1), kBlack(0, 0, 0), kWhite(1, 1, 1);

// Only colour keys are set, so the default opaque alpha keys remain in effect.
Gradient MakeGradient(std::initializer_list<GradientColorKey> colors, int mode = Gradient::kModeBlend)
{
    Gradient g;
    g.SetColorKeys(colors.begin(), unsigned(colors.size()));
    g.m_Mode = mode;
    return g;
}
} // namespace

TEST(Gradient, DefaultIsOpaqueWhite)
{
    const Gradient g;
    for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 5.0f})
        EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), g.Evaluate(t));
}

TEST(Gradient, SetColorKeysQuantisesSortsAndValidates)
{
    Gradient one;
    const GradientColorKey red = {kRed, 0.3f};
    // A single key is spread over two slots at both ends of the range. Its own time, 0.3, is lost
    // and the colour is constant.
    one.SetColorKeys(&red, 1);
    EXPECT_EQ(2, one.m_NumColorKeys);
    EXPECT_EQ(0, one.m_ColorTimes[0]);
    EXPECT_EQ(65535, one.m_ColorTimes[1]);
    EXPECT_TRUE(Near(ColorRGBAf(1, 0, 0, 1), one.Evaluate(0.8f)));

    Gradient none = one;
    none.SetColorKeys(nullptr, 0);
    EXPECT_EQ(2, none.m_NumColorKeys);
    EXPECT_EQ(1.0f, none.m_Keys[0].r); // slot 0 keeps its colour
    // Green tells the colours apart: it is 0 in the red that slot 0 keeps and would be 1 in the
    // default white.
    EXPECT_EQ(0.0f, none.m_Keys[1].g);

    // One key more than fits: the ninth is ignored. The first eight run backwards in time, and two
    // of them lie outside [0, 1] to test clamping.
    GradientColorKey nine[9];
    for (int i = 0; i < 9; ++i)
        nine[i] = {ColorRGBAf(float(i), 0, 0), 1.0f - i / 8.0f};
    nine[0].time = 1.2f;
    nine[7].time = -0.5f;
    nine[3].time = 0.5f;
    Gradient g;
    g.SetColorKeys(nine, 9);
    EXPECT_EQ(8, g.m_NumColorKeys);
    EXPECT_EQ(0, g.m_ColorTimes[0]);
    EXPECT_EQ(7.0f, g.m_Keys[0].r); // the key at -0.5 comes first
    EXPECT_EQ(65535, g.m_ColorTimes[7]);
    EXPECT_EQ(0.0f, g.m_Keys[7].r); // the key at 1.2 comes last
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(g.m_ColorTimes[i - 1], g.m_ColorTimes[i]);
    bool found = false;
    // 0.5 * 65535 = 32767.5 is stored as 32768. Colour and time are checked in the same slot
    // because sorting must move them together.
    for (int i = 0; i < 8; ++i)
        found |= g.m_Keys[i].r == 3.0f && g.m_ColorTimes[i] == 32768;
    EXPECT_TRUE(found);

    // Equal times keep their input order; alpha stays with its own keys.
    const GradientColorKey tied[] = {{kBlue, 0.7f}, {kRed, 0.2f}, {kWhite, 0.2f}};
    g.SetColorKeys(tied, 3);
    EXPECT_EQ(kRed.r, g.m_Keys[0].r);
    EXPECT_EQ(kWhite.g, g.m_Keys[1].g);
    EXPECT_EQ(kBlue.b, g.m_Keys[2].b);
    EXPECT_EQ(1.0f, g.m_Keys[0].a);
}

TEST(Gradient, BlendAndFixedEvaluation)
{
    const Gradient blend = MakeGradient({{kBlack, 0}, {kWhite, 1}});
    EXPECT_TRUE(Near(ColorRGBAf(0.5f, 0.5f, 0.5f, 1), blend.Evaluate(0.5f)));
    EXPECT_EQ(ColorRGBAf(0, 0, 0, 1), blend.Evaluate(-1));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), blend.Evaluate(2));

    const Gradient fixed = MakeGradient({{kRed, 0.5f}, {kBlue, 1}}, Gradient::kModeFixed);
    // In fixed mode a key's colour applies up to and including its time, so 0.5 is still red and
    // anything just after it is blue.
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), fixed.Evaluate(0.25f));
    EXPECT_EQ(ColorRGBAf(1, 0, 0, 1), fixed.Evaluate(0.5f));
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), fixed.Evaluate(0.5001f));

    // Two keys at one time: no division by zero, the later key starts the next segment.
    const Gradient tied = MakeGradient({{kBlack, 0}, {kRed, 0.5f}, {kBlue, 0.5f}, {kWhite, 1}});
    EXPECT_TRUE(Near(ColorRGBAf(1, 0, 0, 1), tied.Evaluate(0.5f), 1e-4f));
    // Two time steps past the tie is just inside the segment from blue to white, where red has
    // barely begun to rise.
    const ColorRGBAf after = tied.Evaluate(0.5f + 2.0f / 65535);
    EXPECT_LT(after.r, 0.01f);
    EXPECT_GT(after.b, 0.99f);

    Gradient alpha;
    const GradientAlphaKey fade[] = {{1, 0}, {0, 1}};
    alpha.SetAlphaKeys(fade, 2);
    // Alpha falls from 1 to 0 over the whole range, so at 0.75 it is 0.25 while the colour stays
    // white.
    EXPECT_TRUE(Near(ColorRGBAf(1, 1, 1, 0.25f), alpha.Evaluate(0.75f)));

    const float times[4] = {0, 0.25f, 0.5f, 1};
    ColorRGBA32 packed[4];
    blend.EvaluatePacked4(times, packed);
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), packed[0]);
    // 0.25 * 255 = 63.75, which rounds to 64.
    EXPECT_EQ(ColorRGBA32(64, 64, 64, 255), packed[1]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), packed[3]);
}

TEST(Gradient, EqualityComparesKeysTimesCountsAndMode)
{
    const Gradient a = MakeGradient({{kRed, 0}, {kBlue, 1}});
    Gradient b = a;
    EXPECT_TRUE(a == b);
    b.m_Keys[5].r = 42; // beyond the counts: not a key
    EXPECT_TRUE(a == b);
    b.m_Mode = Gradient::kModeFixed;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_ColorTimes[1] = 60000;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_Keys[1].a = 0.5f;
    EXPECT_FALSE(a == b);
}

TEST(SampledGradient, DefaultMergesItsEndTimes)
{
    SampledGradient s;
    BuildSampledGradient(Gradient(), s);
    // The default colour and alpha keys share the times 0 and 1. The table holds 0 and then 1
    // twice, and the slot past the count also reads 1.
    ASSERT_EQ(3, s.count);
    EXPECT_EQ(0.0f, s.times[0]);
    EXPECT_EQ(1.0f, s.times[1]);
    EXPECT_EQ(1.0f, s.times[2]);
    EXPECT_EQ(1.0f, s.times[3]);
    EXPECT_EQ(0.0f, s.reciprocalWidths[0]);
    EXPECT_FLOAT_EQ(1.0f, s.reciprocalWidths[1]);
    // The repeated end time gives a segment of no width. Its reciprocal is limited to about a
    // million instead of becoming infinite.
    EXPECT_NEAR(1e6f, s.reciprocalWidths[2], 1.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), s.colors[i]);
}

TEST(SampledGradient, SixteenDistinctTimes)
{
    GradientColorKey colors[8];
    GradientAlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        colors[i] = {ColorRGBAf(i / 7.0f, 0, 0), i / 8.0f};
        // Alpha times lie halfway between the colour times, so none of the 16 coincide and nothing
        // can be merged.
        alphas[i] = {1.0f - i / 7.0f, i / 8.0f + 1.0f / 16};
    }
    Gradient g;
    g.SetColorKeys(colors, 8);
    g.SetAlphaKeys(alphas, 8);

    SampledGradient s;
    BuildSampledGradient(g, s);
    EXPECT_EQ(16, s.count);
    // The latest key is at 7/8 + 1/16 = 0.9375, yet the last sample has to sit at 1 so that the
    // table reaches the end of the range.
    EXPECT_EQ(1.0f, s.times[15]);
    for (int i = 1; i < 16; ++i)
    {
        EXPECT_LT(s.times[i - 1], s.times[i]);
        EXPECT_NEAR(1.0f / (s.times[i] - s.times[i - 1]), s.reciprocalWidths[i], 1e-2f);
    }
    // Colours sampled at the times themselves.
    EXPECT_EQ(g.Evaluate(s.times[5]).ToRGBA32(), s.colors[5]);
}

TEST(SampledGradient, FixedModeShiftsTimesBeforeTheirKeys)
{
    const Gradient g = MakeGradient({{kRed, 0.5f}, {kBlue, 1}}, Gradient::kModeFixed);
    SampledGradient s;
    BuildSampledGradient(g, s);
    // Each key time moves one step earlier, so the sample there still shows the key that ends at it.
    ASSERT_GE(s.count, 3);
    EXPECT_NEAR(32767.0f / 65535, s.times[1], 1e-6f); // 0.5 is stored as 32768
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), s.colors[1]);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), s.colors[s.count - 1]);
}
