// The ETC decoders against the graphics driver: the same blocks uploaded through the OpenGL ES device,
// sampled with point filtering onto a target of the texture's size and read back must equal the decoders'
// RGBA8 bytes, in every block mode the random blocks reach (individual, differential, T, H, planar,
// punch-through with and without transparency, EAC alpha).

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Tests/ETCBlockSupport.h"
#include "Runtime/Graphics/Tests/TextureDrawGLES.h"
#include "Runtime/Graphics/TextureDecompression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace
{
class ETCReadbackGLESTest : public TextureDrawGLESTest<testing::Test>
{
protected:
    void ExpectDriverMatchesDecoder(TextureFormat textureFormat, uint32_t graphicsFormat, int32_t width, int32_t height,
                                    uint32_t seed)
    {
        SCOPED_TRACE(testing::Message() << "format " << textureFormat << " " << width << "x" << height);
        const std::vector<uint8_t> blocks = etctest::RandomBlocks(textureFormat, width, height, seed);
        std::vector<uint8_t> decoded(size_t(width) * size_t(height) * 4);
        ASSERT_TRUE(DecompressNativeTextureFormat(textureFormat, 4, width, height, blocks.data(), width, height,
                                                  decoded.data()));
        const std::vector<uint8_t> drawn = UploadAndReadBack(graphicsFormat, blocks, width, height);
        int mismatches = 0;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const size_t at = (size_t(y) * size_t(width) + size_t(x)) * 4;
                if (std::memcmp(decoded.data() + at, drawn.data() + at, 4) != 0 && ++mismatches <= 8)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": decoded (" << int(decoded[at]) << ", "
                                  << int(decoded[at + 1]) << ", " << int(decoded[at + 2]) << ", "
                                  << int(decoded[at + 3]) << "), drawn (" << int(drawn[at]) << ", "
                                  << int(drawn[at + 1]) << ", " << int(drawn[at + 2]) << ", " << int(drawn[at + 3])
                                  << ")";
            }
        EXPECT_EQ(0, mismatches);
    }
};

// 64 x 64 pixels are 256 random blocks of each format: every mode of the format turns up many times.
TEST_F(ETCReadbackGLESTest, ETCRGBBlocksDrawAsTheDecoderDecodesThem)
{
    ExpectDriverMatchesDecoder(34, kFormatRGB_ETC_UNorm, 64, 64, 1);
}

TEST_F(ETCReadbackGLESTest, ETC2RGBBlocksDrawAsTheDecoderDecodesThem)
{
    ExpectDriverMatchesDecoder(45, kFormatRGB_ETC2_UNorm, 64, 64, 2);
}

TEST_F(ETCReadbackGLESTest, PunchThroughBlocksDrawAsTheDecoderDecodesThem)
{
    ExpectDriverMatchesDecoder(46, kFormatRGBA_ETC2_Punchthrough_UNorm, 64, 64, 3);
}

TEST_F(ETCReadbackGLESTest, ETC2RGBABlocksDrawAsTheDecoderDecodesThem)
{
    ExpectDriverMatchesDecoder(47, kFormatRGBA_ETC2_UNorm, 64, 64, 4);
}

TEST_F(ETCReadbackGLESTest, NonSquareAndNonPowerOfTwoImagesDrawAsTheDecoderDecodesThem)
{
    ExpectDriverMatchesDecoder(47, kFormatRGBA_ETC2_UNorm, 16, 8, 5);
    ExpectDriverMatchesDecoder(46, kFormatRGBA_ETC2_Punchthrough_UNorm, 12, 20, 6);
}

// Sizes that end in partial blocks: the level still takes whole 4 x 4 blocks, or the driver refuses it.
TEST_F(ETCReadbackGLESTest, PartialEdgeBlocksDrawAsTheDecoderDecodesThem)
{
    ExpectDriverMatchesDecoder(47, kFormatRGBA_ETC2_UNorm, 10, 6, 7);
    ExpectDriverMatchesDecoder(45, kFormatRGB_ETC2_UNorm, 5, 7, 8);
    ExpectDriverMatchesDecoder(46, kFormatRGBA_ETC2_Punchthrough_UNorm, 3, 3, 9);
}
} // namespace
