// The noise functions of the expression operations: their hashes repeat with the lattice, value noise meets the
// corner hashes at the lattice, cellular noise vanishes at a feature point, the smooth cellular noise without
// jitter samples the cell corners, octave sums divide by the amplitude sum, and SSE agrees with the scalar path.

#include "Modules/VFX/Public/VFXExpressionNoiseFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace vfxnoisetest
{
using namespace VFXExpressionNoiseFunctions;

// The tests loop over both paths, so a property has to hold for each by itself; the last test then
// compares the two with each other.
constexpr VFXNoisePath kPaths[2] = {VFXNoisePath::kSimd, VFXNoisePath::kScalar};

// Every noise function as components, one octave unless given.
std::vector<float> AllNoise(const Vector3f& p, int32_t octaves, float roughness, VFXNoisePath path)
{
    // The 2D functions see just x and y of the point, and the 1D ones just x.
    const Vector2f q(p.x, p.y);
    std::vector<float> out;
    const auto add = [&](std::initializer_list<float> values) { out.insert(out.end(), values); };
    const float f = 1.3f, l = 2.1f;
    Vector2f v2;
    Vector3f v3;
    Vector4f v4;
    for (int kind = 0; kind < 3; ++kind)
    {
        v2 = kind == 0   ? ValueNoise1D(p.x, f, octaves, roughness, l, path)
             : kind == 1 ? PerlinNoise1D(p.x, f, octaves, roughness, l, path)
                         : CellularNoise1D(p.x, f, octaves, roughness, l, path);
        add({v2.x, v2.y});
        v3 = kind == 0   ? ValueNoise2D(q, f, octaves, roughness, l, path)
             : kind == 1 ? PerlinNoise2D(q, f, octaves, roughness, l, path)
                         : CellularNoise2D(q, f, octaves, roughness, l, path);
        add({v3.x, v3.y, v3.z});
        v4 = kind == 0   ? ValueNoise3D(p, f, octaves, roughness, l, path)
             : kind == 1 ? PerlinNoise3D(p, f, octaves, roughness, l, path)
                         : CellularNoise3D(p, f, octaves, roughness, l, path);
        add({v4.x, v4.y, v4.z, v4.w});
        v2 = kind == 0   ? ValueCurlNoise2D(q, f, octaves, roughness, l, path)
             : kind == 1 ? PerlinCurlNoise2D(q, f, octaves, roughness, l, path)
                         : CellularCurlNoise2D(q, f, octaves, roughness, l, path);
        add({v2.x, v2.y});
        v3 = kind == 0   ? ValueCurlNoise3D(p, f, octaves, roughness, l, path)
             : kind == 1 ? PerlinCurlNoise3D(p, f, octaves, roughness, l, path)
                         : CellularCurlNoise3D(p, f, octaves, roughness, l, path);
        add({v3.x, v3.y, v3.z});
    }
    return out;
}

TEST(VFXNoiseTest, ValueNoiseAtALatticePointIsTheCornerHashWithNoSlope)
{
    // The points include zero, a negative one, and 70, the last cell before the hashes repeat at
    // 71, whose right-hand corner already belongs to the next period.
    for (VFXNoisePath path : kPaths)
        for (float x : {0.0f, 3.0f, -5.0f, 70.0f})
        {
            float a[4], b[4];
            // The 1D noise takes its corner hashes from row 0 of the 2D hash, hence the y of 0.
            CornerHash2D(x, 0.0f, a, b, path);
            const Vector2f n = ValueNoise1D(x, 1.0f, 1, 0.5f, 2.0f, path);
            // Compared exactly: on a lattice point the blend gives the other corner no weight, so
            // no rounding enters.
            EXPECT_EQ(a[0], n.x) << x;
            EXPECT_EQ(0.0f, n.y) << x;
            EXPECT_GE(n.x, 0.0f);
            EXPECT_LT(n.x, 1.0f);
        }
}

TEST(VFXNoiseTest, HashesRepeatEvery71CellsIn2DAnd69In3D)
{
    for (VFXNoisePath path : kPaths)
    {
        float a[4], b[4], a71[4], b71[4];
        CornerHash2D(5.0f, -9.0f, a, b, path);
        // One axis moves up a period and the other down, from (5, -9) to (76, -80), so wrapping is
        // checked for positive and negative cells.
        CornerHash2D(5.0f + 71.0f, -9.0f - 71.0f, a71, b71, path);
        float near[4], nearB[4];
        CornerHash2D(6.0f, -9.0f, near, nearB, path);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(a[i], a71[i]) << i;
            EXPECT_EQ(b[i], b71[i]) << i;
        }
        // The neighbour cell's first corner is this cell's second.
        EXPECT_EQ(a[1], near[0]);
        // Without this a hash that returned one constant would pass the equalities above.
        EXPECT_NE(a[0], a[1]);

        float h[8], h69[8];
        CornerHash3D(2.0f, 68.0f, -4.0f, h, path);
        // The cell moves to (71, -1, 134): one period up, one down and two up. Cell 68 is the last
        // of its period, so its far corner at 69 has to wrap to 0.
        CornerHash3D(2.0f + 69.0f, 68.0f - 69.0f, -4.0f + 138.0f, h69, path);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(h[i], h69[i], 1e-6f) << i;
    }
}

TEST(VFXNoiseTest, CellularNoiseVanishesAtAFeaturePoint)
{
    for (VFXNoisePath path : kPaths)
    {
        // The feature point of corner (0, 0) of cell (4, 7).
        float a[4], b[4];
        CornerHash2D(4.0f, 7.0f, a, b, path);
        // Turns a hash into the feature point's distance from its corner along one axis. A hash of
        // 0.75 gives g = 0.5 and (0.125 - 1) * 0.25 = -0.21875; 0.25 gives +0.21875, and 0.5 gives
        // 0. The result stays within a quarter of a cell either way. This has to mirror the
        // formula of the noise itself, or the point below misses the feature point.
        const auto offset = [](float h)
        {
            const float g = 2.0f * h - 1.0f;
            return (g * g * g - (g > 0.0f ? 1.0f : g < 0.0f ? -1.0f : 0.0f)) * 0.25f;
        };
        // The offsets can be negative, so the point may lie in cell 3 or 6 rather than in (4, 7).
        const Vector2f point(4.0f + offset(a[0]), 7.0f + offset(b[0]));
        // Only the point of its own cell's corner lies at the origin offset; search the cell it fell into.
        const Vector3f n = CellularNoise2D(point, 1.0f, 1, 0.5f, 2.0f, path);
        EXPECT_NEAR(0.0f, n.x, 1e-6f);
        // The slopes get a wider tolerance than the value, since rounding in the point's position
        // shows more in them.
        EXPECT_NEAR(0.0f, n.y, 1e-3f);
        EXPECT_NEAR(0.0f, n.z, 1e-3f);
        // Feature points of different corners are at least half a cell apart along some axis, as
        // each strays a quarter at most. A step of 0.1 therefore can't land on another one, and
        // the distance has to be above zero.
        const Vector3f away = CellularNoise2D(Vector2f(point.x + 0.1f, point.y), 1.0f, 1, 0.5f, 2.0f, path);
        EXPECT_GT(away.x, 0.0f);
    }
}

TEST(VFXNoiseTest, SmoothCellularNoiseWithoutJitterSamplesTheCellCorners)
{
    for (VFXNoisePath path : kPaths)
    {
        // Without jitter and smoothing only the cell at distance 0 weighs in.
        for (const Vector2f cell : {Vector2f(3, 5), Vector2f(-2, 8)})
        {
            // The cell's value is the z of its hash, stretched by 2h - 1, so 0.75 becomes 0.5.
            const float expected = VoroHash(cell).z * 2.0f - 1.0f;
            EXPECT_NEAR(expected, VoroNoise2D(cell, 1.0f, 0.0f, 0.0f, path), 1e-5f);
            // Half the coordinates at twice the frequency reach the same cell, (1.5, 2.5) * 2 =
            // (3, 5), so the same value is expected.
            EXPECT_NEAR(expected, VoroNoise2D(Vector2f(cell.x * 0.5f, cell.y * 0.5f), 2.0f, 0.0f, 0.0f, path), 1e-5f);
        }
        // With both settings at 1 several cells blend and there is no simple value to expect, so
        // the range is checked instead.
        const float smooth = VoroNoise2D(Vector2f(0.3f, 0.7f), 1.0f, 1.0f, 1.0f, path);
        EXPECT_GE(smooth, -1.0f);
        EXPECT_LE(smooth, 1.0f);
    }
}

TEST(VFXNoiseTest, NoOctavesGiveNaNAndOneOctaveIgnoresTheRoughness)
{
    const Vector3f p(0.37f, -1.61f, 2.9f);
    for (VFXNoisePath path : kPaths)
    {
        // With no octaves both the sum and the amplitude sum it is divided by are 0, and 0 / 0 is
        // NaN in every component.
        for (float c : AllNoise(p, 0, 0.5f, path))
            EXPECT_TRUE(std::isnan(c));
        // A single octave is divided by its own amplitude, which cancels out. The vectors are
        // compared exactly, and since NaN never equals itself this also shows that one octave
        // gives real numbers.
        EXPECT_EQ(AllNoise(p, 1, 0.0f, path), AllNoise(p, 1, 1.0f, path));
    }
    // The counterpart to the check above: from several octaves on the roughness has to change the
    // result. One differing component is enough.
    EXPECT_NE(AllNoise(p, 3, 0.0f, VFXNoisePath::kSimd), AllNoise(p, 3, 0.7f, VFXNoisePath::kSimd));
}

TEST(VFXNoiseTest, DerivativesMatchTheSlopeOfTheValue)
{
    const float h = 1e-3f;
    const Vector3f p(1.37f, 2.21f, -0.63f);
    // A central difference: d is h long, so the two samples lie 2h apart. The step is small, which
    // magnifies float rounding when dividing by it, hence the loose 2e-2 in the comparisons.
    const auto numeric = [&](auto noise, const Vector3f& d) { return (noise(p + d) - noise(p - d)) / (2.0f * h); };
    const auto value3 = [](const Vector3f& q) { return ValueNoise3D(q, 1.0f, 1, 0.5f, 2.0f).x; };
    const auto perlin3 = [](const Vector3f& q) { return PerlinNoise3D(q, 1.0f, 1, 0.5f, 2.0f).x; };
    const auto perlin2 = [](const Vector3f& q) { return PerlinNoise2D(Vector2f(q.x, q.y), 1.0f, 1, 0.5f, 2.0f).x; };
    const Vector4f v = ValueNoise3D(p, 1.0f, 1, 0.5f, 2.0f);
    const Vector4f g = PerlinNoise3D(p, 1.0f, 1, 0.5f, 2.0f);
    const Vector3f g2 = PerlinNoise2D(Vector2f(p.x, p.y), 1.0f, 1, 0.5f, 2.0f);
    const Vector3f axes[3] = {Vector3f(h, 0, 0), Vector3f(0, h, 0), Vector3f(0, 0, h)};
    // x holds the value itself, and y, z and w hold its slopes along the three axes.
    const float vd[3] = {v.y, v.z, v.w}, gd[3] = {g.y, g.z, g.w};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(vd[i], numeric(value3, axes[i]), 2e-2f) << i;
        EXPECT_NEAR(gd[i], numeric(perlin3, axes[i]), 2e-2f) << i;
    }
    EXPECT_NEAR(g2.y, numeric(perlin2, axes[0]), 2e-2f);
    EXPECT_NEAR(g2.z, numeric(perlin2, axes[1]), 2e-2f);
    // The 2D curl is the gradient turned a quarter.
    const Vector2f curl = PerlinCurlNoise2D(Vector2f(p.x, p.y), 1.0f, 1, 0.5f, 2.0f);
    // With slopes (dx, dy) the curl is (dy, -dx), so a gradient of (1, 2) gives (2, -1).
    EXPECT_FLOAT_EQ(g2.z, curl.x);
    EXPECT_FLOAT_EQ(-g2.y, curl.y);
}

TEST(VFXNoiseTest, TheSimdAndScalarPathsAgree)
{
    // An ordinary point, one with large coordinates of both signs, and one with whole-number
    // coordinates.
    for (const Vector3f p : {Vector3f(0.37f, -1.61f, 2.9f), Vector3f(-40.2f, 13.9f, 67.8f), Vector3f(5, 5, 5)})
    {
        const std::vector<float> simd = AllNoise(p, 4, 0.6f, VFXNoisePath::kSimd);
        const std::vector<float> scalar = AllNoise(p, 4, 0.6f, VFXNoisePath::kScalar);
        ASSERT_EQ(simd.size(), scalar.size());
        // The tolerance grows with the size of the number: 1e-4 near zero, but 1e-3 for a
        // component of 9.
        for (size_t i = 0; i < simd.size(); ++i)
            EXPECT_NEAR(simd[i], scalar[i], 1e-4f * (1.0f + std::fabs(scalar[i]))) << i;
        // AllNoise leaves the smooth cellular noise out, so it is compared separately.
        EXPECT_NEAR(VoroNoise2D(Vector2f(p.x, p.y), 1.7f, 0.8f, 0.4f, VFXNoisePath::kSimd),
                    VoroNoise2D(Vector2f(p.x, p.y), 1.7f, 0.8f, 0.4f, VFXNoisePath::kScalar), 1e-5f);
    }
}
} // namespace vfxnoisetest
} // namespace
