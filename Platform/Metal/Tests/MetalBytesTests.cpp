/*
 * Checks the layer's results byte by byte: copies between buffers and textures, reads and writes
 * of a region, generated mipmaps and the conversion of colours to plain formats. The blit tests
 * encode, end the encoder, complete the command buffer and only then look at the bytes. The colour
 * test calls the conversion functions directly.
 */
#include "Platform/Metal/Tests/MetalLayerTestEnv.h"

#include <cstring>

namespace
{
void Complete(MTLCommandBuffer* commandBuffer)
{
    // Results may be read only after the wait; commit alone does not mean that the copies have
    // run.
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
}

TEST(MetalBytes, BlitsCarryBytesBetweenBuffersAndTexturesAndViewsShareThem)
{
    MetalLayerEnv env;
    uint8_t pixels[4 * 4 * 4];
    // The largest value is 63 * 3 = 189, so nothing wraps and all 64 bytes differ. A copy from a
    // wrong offset cannot match by chance.
    for (size_t i = 0; i < sizeof(pixels); ++i)
        pixels[i] = uint8_t(i * 3);
    MTLBuffer* source = env.MakeBuffer(pixels, sizeof(pixels));
    // The pixel-format-view usage is needed for the sRGB view made further down.
    MTLTexture* texture =
        env.MakeTexture(MTLPixelFormatRGBA8Unorm, 4, 4, MTLTextureUsageShaderRead | MTLTextureUsagePixelFormatView,
                        MTLStorageModePrivate);
    MTLBuffer* back = env.MakeBuffer(nullptr, 2 * 2 * 4);

    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
    // A row is 4 pixels of 4 bytes, hence 16 bytes a row and 64 for the image.
    blit->copyFromBuffer(source, 0, 16, 64, MTLSizeMake(4, 4, 1), texture, 0, 0, MTLOriginMake(0, 0, 0));
    // The 2 x 2 block at (1, 2) back into a buffer of rows of 8 bytes.
    blit->copyFromTexture(texture, 0, 0, MTLOriginMake(1, 2, 0), MTLSizeMake(2, 2, 1), back, 0, 8, 16);
    blit->endEncoding();
    Complete(commandBuffer);
    const uint8_t* read = back->Bytes();
    // Row 0 of the block starts at pixel (1, 2), which is byte 2 * 16 + 1 * 4 = 36 of the source;
    // row 1 starts at 52.
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(0, std::memcmp(read + row * 8, pixels + (2 + row) * 16 + 4, 8)) << row;

    // A view of the sRGB form reads the same bytes.
    MTLTexture* view = Autorelease(texture->newTextureViewWithPixelFormat(MTLPixelFormatRGBA8Unorm_sRGB));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(texture, view->parentTexture());
    uint8_t viewed[sizeof(pixels)];
    // getBytes copies stored bytes without converting between sRGB and linear, so the view must
    // give exactly the source.
    view->getBytes(viewed, 16, MTLRegionMake2D(0, 0, 4, 4), 0);
    EXPECT_EQ(0, std::memcmp(viewed, pixels, sizeof(pixels)));
}

TEST(MetalBytes, ReplaceRegionAndGetBytesWorkOnRegionsOfALevel)
{
    MetalLayerEnv env;
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatR32Float, 8, 8, true);
    MTLTexture* texture = Autorelease(env.device()->newTextureWithDescriptor(descriptor));
    ASSERT_NE(nullptr, texture);
    const float values[4] = {1, 2, 3, 4};
    // Level 1 of an 8 x 8 texture is 4 x 4. The source rows hold two floats, hence 8 bytes a row.
    texture->replaceRegion(MTLRegionMake2D(1, 1, 2, 2), 1, values, 8);
    float level1[16] = {};
    texture->getBytes(level1, 16, MTLRegionMake2D(0, 0, 4, 4), 1);
    EXPECT_EQ(0.0f, level1[0]);
    // Texel (1, 1) is index 1 * 4 + 1 = 5 of the level, and the second row of the region starts at
    // 9.
    EXPECT_EQ(1.0f, level1[5]);
    EXPECT_EQ(2.0f, level1[6]);
    EXPECT_EQ(3.0f, level1[9]);
    EXPECT_EQ(4.0f, level1[10]);
    // A region past the level is refused.
    texture->getBytes(level1, 16, MTLRegionMake2D(2, 2, 4, 4), 1);
    // The region reaches 2 + 4 = 6 in a level only 4 wide.
    ASSERT_EQ(std::vector<MTLValidationRule>{MTLValidationRule::kCopyRegion}, env.TakeViolationRules());
}

TEST(MetalBytes, GeneratedMipmapsAverageEachLevelIntoTheNext)
{
    MetalLayerEnv env;
    MTLTextureDescriptor* descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA16Float, 2, 2, true);
    MTLTexture* texture = Autorelease(env.device()->newTextureWithDescriptor(descriptor));
    ASSERT_NE(nullptr, texture);
    uint16_t pixels[4][4];
    // The mean is (0 + 0.5 + 1 + 0.5) / 4 = 0.5, which a half float holds exactly.
    const float reds[4] = {0.0f, 0.5f, 1.0f, 0.5f};
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 4; ++c)
            pixels[p][c] = MTLFloatToHalf(c == 0 ? reds[p] : 1.0f);
    texture->replaceRegion(MTLRegionMake2D(0, 0, 2, 2), 0, pixels, 16);
    MTLCommandBuffer* commandBuffer = env.queue()->commandBuffer();
    MTLBlitCommandEncoder* blit = commandBuffer->blitCommandEncoder();
    blit->generateMipmapsForTexture(texture);
    blit->endEncoding();
    Complete(commandBuffer);
    uint16_t top[4];
    texture->getBytes(top, 8, MTLRegionMake2D(0, 0, 1, 1), 1);
    EXPECT_FLOAT_EQ(0.5f, MTLHalfToFloat(top[0]));
    EXPECT_FLOAT_EQ(1.0f, MTLHalfToFloat(top[3]));
}

TEST(MetalBytes, PlainFormatsWriteAndReadColoursAsTheirBytesSay)
{
    const float color[4] = {1.0f, 0.5f, 0.0f, 0.25f};
    uint8_t bytes[16];
    MTLWritePlainColor(MTLPixelFormatBGRA8Unorm, color, bytes);
    // Blue comes first. Green is 0.5 * 255 = 127.5, rounded to 128, and alpha is 63.75, rounded to
    // 64.
    EXPECT_EQ((std::vector<uint8_t>{0, 128, 255, 64}), std::vector<uint8_t>(bytes, bytes + 4));
    MTLWritePlainColor(MTLPixelFormatRGBA8Unorm_sRGB, color, bytes);
    // The sRGB curve takes 0.5 to about 0.735, which is 188 of 255. Alpha stays linear, so it is
    // 64 again.
    EXPECT_EQ((std::vector<uint8_t>{255, 188, 0, 64}), std::vector<uint8_t>(bytes, bytes + 4));
    float back[4];
    MTLReadPlainColor(MTLPixelFormatRGBA8Unorm_sRGB, bytes, back);
    EXPECT_NEAR(0.5f, back[1], 0.005f);
    MTLWritePlainColor(MTLPixelFormatRG32Float, color, bytes);
    MTLReadPlainColor(MTLPixelFormatRG32Float, bytes, back);
    // The format stores two channels; blue reads back as 0 and alpha as 1, not the 0.25 passed in.
    EXPECT_EQ((std::vector<float>{1.0f, 0.5f, 0.0f, 1.0f}), std::vector<float>(back, back + 4));
    // 65504 is the largest finite half and 6.1035156e-05 the smallest normal one. 1e-7 has no
    // exact half, so the tolerance after the loop covers it.
    for (float value : {0.0f, 1.0f, -2.5f, 65504.0f, 6.1035156e-05f, 1e-7f})
        EXPECT_FLOAT_EQ(value == 1e-7f ? MTLHalfToFloat(MTLFloatToHalf(value)) : value,
                        MTLHalfToFloat(MTLFloatToHalf(value)));
    // Halves this small lie 2^-24 apart, about 6e-8, so the result must be one of the two
    // neighbours.
    EXPECT_NEAR(1e-7f, MTLHalfToFloat(MTLFloatToHalf(1e-7f)), 6e-8f);
}
} // namespace
