// The tree billboard atlas without a device: cell widths and the power-of-two atlas width, the one-texel
// margins, and the tilt factors of the viewing pitch.

#include "Modules/Terrain/Public/ImposterRenderTexture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
TEST(ImposterAtlas, TheAtlasIsTheNearestPowerOfTwoOfTheCellWidthsAtMost2048)
{
    struct Case
    {
        std::vector<float> aspects;
        int width;
    } cases[] = {
        {{0.5f}, 128},                 // 129
        {{2.0f}, 256},                 // clamped to 1: 257
        {std::vector<float>(8, 1.0f), 2048}, // 2056
        {std::vector<float>(9, 1.0f), 2048}, // 2313
        {{1.0f, 0.5f}, 512},           // 386: 128 above 256, 126 below 512
        {{0.25f, 0.25f, 0.7f}, 256},   // 310
    };
    for (const Case& c : cases)
    {
        dynamic_array<Vector4f> cells(kMemTempAlloc);
        int width = 0;
        ImposterRenderTexture::LayOutCells(c.aspects.data(), c.aspects.size(), cells, width);
        EXPECT_EQ(c.width, width) << c.aspects.size() << " cells, first aspect " << c.aspects[0];
        ASSERT_EQ(c.aspects.size(), cells.size());
    }
    // Exactly between two powers the upper one is taken.
    EXPECT_EQ(256, ImposterRenderTexture::AtlasWidthFor(192.0f));
    EXPECT_EQ(128, ImposterRenderTexture::AtlasWidthFor(191.4f));
    EXPECT_EQ(2048, ImposterRenderTexture::AtlasWidthFor(100000.0f));
}

TEST(ImposterAtlas, CellsFollowEachOtherWithAOneTexelMarginOnEachSide)
{
    const float aspects[3] = {1.0f, 0.5f, 3.0f};
    dynamic_array<Vector4f> cells(kMemTempAlloc);
    int width = 0;
    ImposterRenderTexture::LayOutCells(aspects, 3, cells, width);
    ASSERT_EQ(512, width); // 257 + 129 + 257 = 643
    const float g = 1.0f / 512.0f;
    const float sum = 643.0f;
    const float shares[3] = {256.0f / sum, 128.0f / sum, 256.0f / sum};
    float total = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(g + total, cells[i].x) << i;
        EXPECT_EQ(0.0f, cells[i].y);
        EXPECT_FLOAT_EQ(shares[i] - 2.0f * g, cells[i].z) << i;
        EXPECT_EQ(1.0f, cells[i].w);
        total += shares[i];
    }
    // Neighbouring cells keep two texels between them.
    EXPECT_NEAR(2.0f * g, cells[1].x - (cells[0].x + cells[0].z), 1e-6f);
}

TEST(ImposterAtlas, TiltGrowsSmoothlyBeyondFortyDegreesOfPitchAndNeverFallsBelowATenth)
{
    struct Case
    {
        float degrees;
        float tilt;
    } cases[] = {{0.0f, 0.1f}, {30.0f, 0.1f}, {-30.0f, 0.1f}, {45.0f, 0.1f}, {65.0f, 0.5f},
                 {90.0f, 1.0f}, {-65.0f, 0.5f}, {295.0f, 0.5f}, {350.0f, 0.1f}};
    for (const Case& c : cases)
    {
        const float radians = c.degrees * float(M_PI) / 180.0f;
        const Vector2f factors = ImposterRenderTexture::TiltFactorsFor(radians);
        EXPECT_NEAR(c.tilt, factors.y, 1e-5f) << c.degrees;
        EXPECT_NEAR(1.0f - std::cos(radians), factors.x, 1e-5f) << c.degrees;
    }
    // At 45 degrees t = 0.1 smooths to 0.028, below a tenth; at 50 degrees 0.2 smooths to 0.104.
    EXPECT_NEAR(0.104f, ImposterRenderTexture::TiltFactorsFor(50.0f * float(M_PI) / 180.0f).y, 1e-5f);
}
} // namespace
