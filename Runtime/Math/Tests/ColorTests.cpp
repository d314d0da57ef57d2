/*
 * Checks colour packing, gamma conversion and temperature tints against hand-computed values,
 * including input outside the normal range.
 */
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

TEST(Color, ToRGBA32ClampsAndRounds)
{
    EXPECT_EQ(ColorRGBA32(255, 0, 128, 255), ColorRGBAf(1.2f, -0.1f, 0.5f, 1).ToRGBA32());
    // NaN packs to 0. Values are rounded to the nearest step, with halves going up: 0.5 becomes 1
    // and 253.5 becomes 254.
    EXPECT_EQ(ColorRGBA32(0, 1, 254, 0), ColorRGBAf(std::nanf(""), 0.5f / 255, 253.5f / 255, 0).ToRGBA32());
    EXPECT_EQ(0x04030201u, ColorRGBA32(1, 2, 3, 4).AsUInt32());
}

TEST(Color, GammaConversionsPerRange)
{
    // The rows sit on or between the branch limits. 0.04045 still takes the linear branch towards
    // linear space but the power branch towards gamma. Above 1 both directions use a plain 2.2
    // power, and a negative input gives 0 towards gamma only.
    const struct
    {
        float in, toLinear, toGamma;
    } cases[] = {
        {-0.5f, -0.5f / 12.92f, 0.0f},
        {0.002f, 0.002f / 12.92f, 0.002f * 12.92f},
        {0.04045f, 0.04045f / 12.92f, 1.055f * std::pow(0.04045f, 1 / 2.4f) - 0.055f},
        {0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1.055f * std::pow(0.5f, 1 / 2.4f) - 0.055f},
        {1.0f, 1.0f, 1.0f},
        {2.0f, std::pow(2.0f, 2.2f), std::pow(2.0f, 1 / 2.2f)},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(c.toLinear, GammaToLinearSpace(c.in), 1e-6f * std::max(1.0f, c.toLinear)) << c.in;
        EXPECT_NEAR(c.toGamma, LinearToGammaSpace(c.in), 1e-6f * std::max(1.0f, c.toGamma)) << c.in;
    }
    // Exactly 1 at 1 in both directions, and the two are inverse inside [0, 1].
    EXPECT_EQ(1.0f, GammaToLinearSpace(1.0f));
    EXPECT_EQ(1.0f, LinearToGammaSpace(1.0f));
    for (float v : {0.01f, 0.2f, 0.7f, 0.99f})
        EXPECT_NEAR(v, LinearToGammaSpace(GammaToLinearSpace(v)), 1e-5f);
}

TEST(Color, TemperatureTints)
{
    const ColorRGBAf daylight = ColorTemperatureToRGB(6500);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_GE(daylight[i], 0.9f);
        EXPECT_LE(daylight[i], 1.0f);
    }
    EXPECT_EQ(1.0f, daylight.a);
    // Temperatures are clamped to 1000 to 40000, so 10 matches the lower end and 90000 the upper.
    EXPECT_EQ(ColorTemperatureToRGB(1000), ColorTemperatureToRGB(10));
    EXPECT_EQ(ColorTemperatureToRGB(40000), ColorTemperatureToRGB(90000));
    const ColorRGBAf warm = ColorTemperatureToRGB(2000), cold = ColorTemperatureToRGB(20000);
    EXPECT_EQ(1.0f, warm.r);
    EXPECT_LT(warm.b, warm.g);
    EXPECT_EQ(1.0f, cold.b);
    EXPECT_LT(cold.r, cold.b);
}
