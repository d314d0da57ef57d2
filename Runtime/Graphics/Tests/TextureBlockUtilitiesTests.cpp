#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Tests/ImageTestSupport.h"
#include "Runtime/Graphics/TextureBlockUtilities.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(TextureBlockUtilitiesTest, MipCountsOfThreeDimensions)
{
    const struct
    {
        int32_t w, h, d, count;
    } cases[] = {{0, 0, 0, 0},   {1, 1, 1, 1}, {256, 64, 1, 9}, {300, 1, 1, 9},
                 {1, 1, 300, 9}, {0, 5, 0, 3}, {2, 3, 0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.count, CalculateMipMapCount3D(c.w, c.h, c.d)) << c.w << "x" << c.h << "x" << c.d;
}

TEST(TextureBlockUtilitiesTest, BlockCopyEdgesFollowTheASTCFamilies)
{
    const int32_t edges[] = {5, 6, 8, 10, 12};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(edges[i], GetBlockCopyDimension(TextureFormat(49 + i)));
        EXPECT_EQ(edges[i], GetBlockCopyDimension(TextureFormat(67 + i)));
    }
    for (TextureFormat f : {48u, 66u, 10u, 12u, 34u, 47u, 0u})
        EXPECT_EQ(4, GetBlockCopyDimension(f)) << f;
}

TEST(TextureBlockUtilitiesTest, CopyBlockRowsPadsAWiderSurfaceWithZeros)
{
    // 6 x 6 DXT5: 2 block rows of 2 blocks (32 bytes) into a 16 x 16 surface with a 64-byte pitch.
    imagetest::Bytes bytes(3);
    const std::vector<uint8_t> source = bytes.Take(64);
    std::vector<uint8_t> surface(4 * 64, 0xCD);
    CopyBlockRows(12, source.data(), 6, 6, surface.data(), 16, 16, true);
    for (int row = 0; row < 4; ++row)
        for (int i = 0; i < 64; ++i)
        {
            const uint8_t expected = row < 2 && i < 32 ? source[size_t(row * 32 + i)] : 0;
            EXPECT_EQ(expected, surface[size_t(row * 64 + i)]) << row << ":" << i;
        }
    // Without padding the rest keeps its bytes.
    std::vector<uint8_t> kept(4 * 64, 0xCD);
    CopyBlockRows(12, source.data(), 6, 6, kept.data(), 16, 16, false);
    EXPECT_EQ(0xCD, kept[32]);
    EXPECT_EQ(0xCD, kept[2 * 64]);
    EXPECT_EQ(source[33], kept[64 + 1]);
}

TEST(TextureBlockUtilitiesTest, ASTCBlocksCopyByTheirOwnEdge)
{
    // ASTC 10x10: a 25-pixel row is 3 blocks of 16 bytes; 12 rows are 2 block rows.
    imagetest::Bytes bytes(4);
    const std::vector<uint8_t> source = bytes.Take(2 * 48);
    std::vector<uint8_t> surface(3 * 64, 0xCD); // 40 x 30 pixels: 4 blocks a row, 3 block rows
    CopyBlockRows(52, source.data(), 25, 12, surface.data(), 40, 30, true);
    EXPECT_EQ(0, std::memcmp(source.data(), surface.data(), 48));
    EXPECT_EQ(0, std::memcmp(source.data() + 48, surface.data() + 64, 48));
    EXPECT_EQ(0, surface[48]);
    EXPECT_EQ(0, surface[2 * 64 + 63]);
}

TEST(TextureBlockUtilitiesTest, ASourceLargerThanTheDestinationIsCutToIt)
{
    // 16 x 16 DXT1 (4 x 4 blocks of 8 bytes) into 8 x 4 (2 x 1 blocks): one row of 16 bytes.
    imagetest::Bytes bytes(5);
    const std::vector<uint8_t> source = bytes.Take(16 * 8);
    std::vector<uint8_t> surface(16);
    CopyBlockRows(10, source.data(), 16, 16, surface.data(), 8, 4, true);
    EXPECT_EQ(0, std::memcmp(source.data(), surface.data(), 16));
    // Nothing at all for an empty destination.
    CopyBlockRows(10, source.data(), 16, 16, surface.data(), 0, 0, true);
}

TEST(TextureBlockUtilitiesTest, ExpandedBlocksStartWithAnOpaqueAlphaBlock)
{
    imagetest::Bytes bytes(6);
    const std::vector<uint8_t> dxt1 = bytes.Take(8);
    std::vector<uint8_t> dxt5(16);
    ExpandDXT1ToDXT5(dxt1.data(), 4, 4, dxt5.data(), 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0xFF, dxt5[size_t(i)]);
    EXPECT_EQ(0, std::memcmp(dxt1.data(), dxt5.data() + 8, 8));

    // 8 x 8 ETC into rows of 12 pixels: 2 blocks a row into 3-block rows; a narrower destination stops early.
    const std::vector<uint8_t> etc = bytes.Take(4 * 8);
    std::vector<uint8_t> wide(2 * 3 * 16, 0xCD);
    ExpandETCToETC2RGBA(etc.data(), 8, 8, wide.data(), 12);
    EXPECT_EQ(0, std::memcmp(etc.data() + 16, wide.data() + 48 + 8, 8));
    EXPECT_EQ(0xCD, wide[32]);
    std::vector<uint8_t> narrow(2 * 16);
    ExpandETCToETC2RGBA(etc.data(), 8, 8, narrow.data(), 4);
    EXPECT_EQ(0, std::memcmp(etc.data() + 16, narrow.data() + 16 + 8, 8));
}

TEST(TextureBlockUtilitiesTest, PaddingRepeatsTheLastValidColumnAndRow)
{
    Image image(4, 4, 4);
    imagetest::FillImage(image, 7);
    Image before(4, 4, 4);
    before.BlitImage(image, kBlitCopy);
    PadImageEdges(image, 3, 2);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(imagetest::PixelBytes(before, x < 3 ? x : 2, y < 2 ? y : 1), imagetest::PixelBytes(image, x, y))
                << x << "," << y;
    // A valid area as large as the image changes nothing.
    Image copy(4, 4, 4);
    copy.BlitImage(image, kBlitCopy);
    PadImageEdges(image, 4, 9);
    EXPECT_TRUE(imagetest::SamePixels(copy, image));
}
} // namespace
