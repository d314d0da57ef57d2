/*
 * Checks lattice noise, float-to-half conversion and a four-component compare through their
 * results alone. The tests share no state and can run in any order. Symmetry, lattice zeros and
 * half bits are compared exactly, because they are rules of the functions and not approximations.
 */
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Vector4.h"

#include <gtest/gtest.h>

#include <limits>

TEST(PerlinNoise, MirroredZeroAtIntegersAndBounded)
{
    const float points[][2] = {{0.3f, 1.7f}, {12.25f, 3.5f}, {100.9f, 0.01f}};
    for (const auto& p : points)
    {
        const float n = PerlinNoise::Noise(p[0], p[1]);
        EXPECT_EQ(n, PerlinNoise::Noise(-p[0], p[1]));
        EXPECT_EQ(n, PerlinNoise::Noise(p[0], -p[1]));
        EXPECT_LE(std::fabs(n), 1.0f);
    }
    // With y at 3, these points have two integer coordinates, including some at and far beyond the
    // 256 period.
    for (float x : {0.0f, 1.0f, 7.0f, 255.0f, 256.0f, 1e9f})
        EXPECT_EQ(0.0f, PerlinNoise::Noise(x, 3.0f)) << x;
    // Noise is 0 at the origin, which leaves the offset 0.69 over the divisor 1.483, about 0.465.
    EXPECT_FLOAT_EQ(0.69f / 1.483f, PerlinNoise::NoiseNormalized(0, 0));
    // Not constant between lattice points, and periodic in 256.
    EXPECT_NE(PerlinNoise::Noise(0.5f, 0.5f), PerlinNoise::Noise(1.5f, 0.5f));
    EXPECT_NEAR(PerlinNoise::Noise(0.5f, 0.25f), PerlinNoise::Noise(256.5f, 0.25f), 1e-4f);
}

TEST(Half, Conversions)
{
    // 65520 lies halfway between 65504, the largest finite half, and 65536, so it rounds up to
    // infinity.
    const struct
    {
        float in;
        uint16_t out;
    } cases[] = {
        {1.0f, 0x3C00},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},
        {1e10f, 0x7C00},
        {-0.0f, 0x8000},
        {-2.0f, 0xC000},
        {0x1p-24f, 0x0001},
        {0x1p-26f, 0x0000},
        {1.00048828125f, 0x3C01}, // halfway between two halves rounds up
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, FloatToHalf(c.in)) << c.in;

    const uint16_t nan = FloatToHalf(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(0x7C00, nan & 0x7C00);
    EXPECT_NE(0, nan & 0x100);
    // Passed as raw bits: cutting the mantissa from 23 to 10 bits would turn payload 1 into 0,
    // which reads as infinity.
    EXPECT_NE(0, FloatToHalf(0x7F800001u) & 0x3FF); // a signalling NaN with a tiny payload stays NaN
}

TEST(CompareApproximately4, EpsilonAndNaN)
{
    const Vector4f a(1, 2, 3, 4);
    EXPECT_TRUE(CompareApproximately4(a, a, 0.0f));
    EXPECT_TRUE(CompareApproximately4(a, Vector4f(1, 2, 3, 4.000001f), 0.00001f));
    EXPECT_FALSE(CompareApproximately4(a, Vector4f(1, 2.1f, 3, 4), 0.05f));
    const Vector4f withNaN(1, 2, std::nanf(""), 4);
    // NaN compares false even with itself, so no epsilon can make this true.
    EXPECT_FALSE(CompareApproximately4(withNaN, withNaN, 1.0f));
}
