#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Tests/ETCBlockSupport.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureDecompressionASTC.h"
#include "Runtime/Graphics/TextureDecompressionPVRTC.h"
#include "Runtime/Graphics/TextureDecompressionETC.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
using namespace etctest;

typedef std::array<uint8_t, 4> RGBA;

RGBA At(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y)
{
    const uint8_t* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
    return RGBA{p[0], p[1], p[2], p[3]};
}

TEST(ETCDecoderTest, EACValuesAreBasePlusMultiplierTimesModifierClamped)
{
    // Table 0: index 7 is +14, index 3 is -15, index 0 is -3.
    uint32_t indices[16] = {};
    indices[0] = 7; // pixel (0, 0)
    indices[4] = 3; // pixel (1, 0)
    indices[1] = 0; // pixel (0, 1)
    uint8_t block[8];
    StoreBigEndian(EACBlock(200, 2, 0, indices), block);

    std::vector<uint8_t> r8(16);
    DecompressEACRToR8(block, r8.data(), 4, 4, 4, 4);
    EXPECT_EQ(228, r8[0]);
    EXPECT_EQ(170, r8[1]);
    EXPECT_EQ(194, r8[4]);

    // Into 4-byte pixels only byte 0 changes.
    std::vector<uint8_t> wide(64, 0xAB);
    DecompressEACRToRGBA32(block, wide.data(), 4, 4, 4, 4);
    EXPECT_EQ(228, wide[0]);
    EXPECT_EQ(170, wide[4]);
    for (size_t i = 0; i < wide.size(); ++i)
        if (i % 4 != 0)
        {
            EXPECT_EQ(0xAB, wide[i]) << i;
        }

    // Clamped at both ends; a multiplier of 0 gives the base.
    uint32_t high[16];
    for (uint32_t& i : high)
        i = 7;
    StoreBigEndian(EACBlock(250, 15, 0, high), block);
    DecompressEACRToR8(block, r8.data(), 4, 4, 4, 4);
    EXPECT_EQ(255, r8[5]);
    StoreBigEndian(EACBlock(10, 15, 0, indices), block);
    DecompressEACRToR8(block, r8.data(), 4, 4, 4, 4);
    EXPECT_EQ(0, r8[1]);
    StoreBigEndian(EACBlock(99, 0, 0, high), block);
    DecompressEACRToR8(block, r8.data(), 4, 4, 4, 4);
    EXPECT_EQ(99, r8[9]);
}

TEST(ETCDecoderTest, EACRGWritesRAndGOfEveryPixel)
{
    uint32_t zero[16] = {};
    uint8_t blocks[16];
    StoreBigEndian(EACBlock(40, 1, 0, zero), blocks);      // R: 40 - 3
    StoreBigEndian(EACBlock(90, 2, 13, zero), blocks + 8); // G: 90 - 2
    std::vector<uint8_t> rg(32), wide(64, 0x11);
    DecompressEACRGToRG8(blocks, rg.data(), 4, 4, 4, 4);
    DecompressEACRGToRGBA32(blocks, wide.data(), 4, 4, 4, 4);
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(37, rg[2 * i]);
        EXPECT_EQ(88, rg[2 * i + 1]);
        EXPECT_EQ((RGBA{37, 88, 0x11, 0x11}), At(wide, 4, i % 4, i / 4));
    }
}

// One solid individual-mode block: every index 0 of table 0 adds 2 to the 4-bit colour widened by 17.
uint64_t SolidBlock(uint32_t r, uint32_t g, uint32_t b)
{
    const uint32_t c[3] = {r, g, b};
    const uint32_t zero[16] = {};
    return IndividualBlock(c, c, 0, 0, false, zero);
}

TEST(ETCDecoderTest, A6x6ImageDecodesFrom2x2BlocksWithPartialEdgeBlocks)
{
    const uint64_t words[4] = {SolidBlock(1, 2, 3), SolidBlock(4, 5, 6), SolidBlock(7, 8, 9), SolidBlock(10, 11, 12)};
    std::vector<uint8_t> blocks(32);
    for (int i = 0; i < 4; ++i)
        StoreBigEndian(words[i], blocks.data() + 8 * i);
    // Exactly 6 x 6 pixels: a write past them would be caught.
    std::vector<uint8_t> rgba(6 * 6 * 4);
    std::vector<uint8_t> rgb565(6 * 6 * 2);
    DecompressETCRGBToRGBA32(blocks.data(), rgba.data(), 6, 6, 6, 6);
    DecompressETCRGBToRGB565(blocks.data(), rgb565.data(), 6, 6, 6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
        {
            const int block = (y / 4) * 2 + x / 4;
            const uint8_t r = uint8_t(17 * (3 * block + 1) + 2), g = uint8_t(17 * (3 * block + 2) + 2),
                          b = uint8_t(17 * (3 * block + 3) + 2);
            EXPECT_EQ((RGBA{r, g, b, 255}), At(rgba, 6, x, y)) << x << "," << y;
            const uint16_t packed = uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
            EXPECT_EQ(packed, imagetest::ReadU16(rgb565.data() + 2 * (y * 6 + x))) << x << "," << y;
        }
}

TEST(ETCDecoderTest, IndividualModeUsesSubblocksTablesAndFlip)
{
    const uint32_t c1[3] = {8, 8, 8}, c2[3] = {2, 2, 2};
    uint32_t indices[16];
    for (int i = 0; i < 16; ++i)
        indices[i] = uint32_t(i % 4); // by y: +a, +b, -a, -b
    for (bool flip : {false, true})
    {
        uint8_t block[8];
        StoreBigEndian(IndividualBlock(c1, c2, 1, 7, flip, indices), block);
        std::vector<uint8_t> rgba(64);
        DecompressETCRGBToRGBA32(block, rgba.data(), 4, 4, 4, 4);
        const int modifiers1[4] = {5, 17, -5, -17}, modifiers2[4] = {47, 183, -47, -183};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const bool second = flip ? y >= 2 : x >= 2;
                const int value = second ? 34 + modifiers2[y] : 136 + modifiers1[y];
                const uint8_t expected = uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
                EXPECT_EQ(expected, At(rgba, 4, x, y)[0]) << x << "," << y << " flip " << flip;
            }
    }
}

TEST(ETCDecoderTest, PlanarModeInterpolatesBetweenTheThreeColours)
{
    // Red rises from 0 at the origin to 255 at the horizontal colour; green and blue stay 0.
    const uint32_t o[3] = {0, 0, 0}, h[3] = {63, 0, 0}, v[3] = {0, 0, 0};
    uint8_t block[8];
    StoreBigEndian(PlanarBlock(o, h, v), block);
    std::vector<uint8_t> rgba(64);
    DecompressETCRGBToRGBA32(block, rgba.data(), 4, 4, 4, 4);
    const uint8_t red[4] = {0, 64, 128, 191};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ((RGBA{red[x], 0, 0, 255}), At(rgba, 4, x, y)) << x << "," << y;
}

TEST(ETCDecoderTest, HalfSizeDestinationsAverage2x2Pixels)
{
    for (const auto& [width, height] : {std::pair<int32_t, int32_t>{8, 8}, {6, 6}, {5, 9}})
    {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        const std::vector<uint8_t> blocks = RandomBlocks(47, width, height, 77);
        std::vector<uint8_t> full(size_t(width) * size_t(height) * 4);
        DecompressETC2RGBAToRGBA32(blocks.data(), full.data(), width, height, width, height);
        const int32_t halfW = width / 2, halfH = height / 2;
        std::vector<uint8_t> half(size_t(halfW) * size_t(halfH) * 4);
        DecompressETC2RGBAToRGBA32(blocks.data(), half.data(), width, height, halfW, halfH);
        for (int32_t y = 0; y < halfH; ++y)
            for (int32_t x = 0; x < halfW; ++x)
            {
                RGBA expected;
                for (int c = 0; c < 4; ++c)
                    expected[size_t(c)] = uint8_t((At(full, width, 2 * x, 2 * y)[size_t(c)] +
                                                   At(full, width, 2 * x + 1, 2 * y)[size_t(c)] +
                                                   At(full, width, 2 * x, 2 * y + 1)[size_t(c)] +
                                                   At(full, width, 2 * x + 1, 2 * y + 1)[size_t(c)]) >>
                                                  2);
                EXPECT_EQ(expected, At(half, halfW, x, y)) << x << "," << y;
            }
    }
}

TEST(ETCDecoderTest, PunchThroughTransparentPixelsAreAllZero)
{
    // Differential, not opaque: index 2 is transparent, index 0 has no modifier, index 1 the large one.
    uint64_t w = 0;
    PutBits(w, 63, 5, 16);
    PutBits(w, 55, 5, 8);
    PutBits(w, 47, 5, 4);
    PutBits(w, 39, 3, 0);
    PutBits(w, 36, 3, 0);
    PutBits(w, 33, 1, 0); // opaque bit
    for (int i = 0; i < 16; ++i)
        PutColorIndex(w, i / 4, i % 4, i % 2 == 0 ? 2 : (i % 4 == 1 ? 0 : 1));
    uint8_t block[8];
    StoreBigEndian(w, block);
    std::vector<uint8_t> rgba(64);
    std::vector<uint8_t> rgba4444(32, 0xFF);
    DecompressETC2PunchThroughToRGBA32(block, rgba.data(), 4, 4, 4, 4);
    DecompressETC2PunchThroughToRGBA4444(block, rgba4444.data(), 4, 4, 4, 4);
    const uint8_t r = uint8_t(16 << 3 | 16 >> 2), g = uint8_t(8 << 3 | 8 >> 2), b = uint8_t(4 << 3 | 4 >> 2);
    for (int i = 0; i < 16; ++i)
    {
        const int x = i / 4, y = i % 4;
        const uint16_t packed = imagetest::ReadU16(rgba4444.data() + 2 * (y * 4 + x));
        if (i % 2 == 0)
        {
            EXPECT_EQ((RGBA{0, 0, 0, 0}), At(rgba, 4, x, y)) << i;
            EXPECT_EQ(0x0000, packed) << i;
        }
        else
        {
            const int m = i % 4 == 1 ? 0 : 8;
            const RGBA expected{uint8_t(r + m), uint8_t(g + m), uint8_t(b + m), 255};
            EXPECT_EQ(expected, At(rgba, 4, x, y)) << i;
            EXPECT_EQ(uint16_t((expected[0] >> 4) << 12 | (expected[1] >> 4) << 8 | (expected[2] >> 4) << 4 | 0xF),
                      packed)
                << i;
        }
    }
}

TEST(ETCDecoderTest, ETC2RGBATakesAlphaFromTheEACHalf)
{
    uint32_t indices[16];
    for (int i = 0; i < 16; ++i)
        indices[i] = uint32_t(i % 8);
    uint8_t block[16];
    StoreBigEndian(EACBlock(128, 3, 5, indices), block);
    StoreBigEndian(SolidBlock(15, 0, 8), block + 8);
    std::vector<uint8_t> rgba(64), rgba4444(32);
    DecompressETC2RGBAToRGBA32(block, rgba.data(), 4, 4, 4, 4);
    DecompressETC2RGBAToRGBA4444(block, rgba4444.data(), 4, 4, 4, 4);
    const int modifiers[8] = {-3, -7, -9, -11, 2, 6, 8, 10};
    for (int n = 0; n < 16; ++n)
    {
        const int x = n / 4, y = n % 4;
        const uint8_t alpha = uint8_t(128 + 3 * modifiers[n % 8]);
        EXPECT_EQ((RGBA{255, 2, 138, alpha}), At(rgba, 4, x, y)) << n;
        EXPECT_EQ(uint16_t(0xF080 | 0x0 << 8 | alpha >> 4), imagetest::ReadU16(rgba4444.data() + 2 * (y * 4 + x))) << n;
    }
}

TEST(DecompressNativeTextureFormatTest, PicksTheDecoderBySourceAndDestination)
{
    const std::vector<uint8_t> blocks = RandomBlocks(45, 8, 8, 5);
    std::vector<uint8_t> expected(8 * 8 * 4), out(8 * 8 * 4, 0xCD);
    DecompressETCRGBToRGBA32(blocks.data(), expected.data(), 8, 8, 8, 8);
    EXPECT_TRUE(DecompressNativeTextureFormat(34, 4, 8, 8, blocks.data(), 8, 8, out.data()));
    EXPECT_EQ(expected, out);

    // Handled sources into a destination they do not write: true, nothing written.
    struct Untouched
    {
        TextureFormat source, destination;
        bool handled;
    } cases[] = {{34, 5, true},
                 {45, 13, true},
                 {46, 7, true},
                 {47, 5, true},
                 // EAC into pixels narrower than 4 bytes (but its own) would write past them.
                 {41, 7, true},
                 {43, 63, true},
                 {41, 62, true},
                 {41, 10, true},
                 // PVRTC into pixels narrower than 4 bytes.
                 {30, 7, true},
                 // Other sources are refused: the older ASTC numbering and signed EAC are not decoded.
                 {54, 4, false},
                 {60, 4, false},
                 {42, 4, false},
                 {44, 4, false},
                 {10, 4, false},
                 {4, 4, false},
                 {72, 4, false}};
    for (const Untouched& c : cases)
    {
        std::vector<uint8_t> untouched(8 * 8 * 4, 0xCD);
        EXPECT_EQ(c.handled,
                  DecompressNativeTextureFormat(c.source, c.destination, 8, 8, blocks.data(), 8, 8, untouched.data()))
            << c.source << " -> " << c.destination;
        EXPECT_EQ(std::vector<uint8_t>(8 * 8 * 4, 0xCD), untouched) << c.source << " -> " << c.destination;
    }

    // EAC into anything but its own destination writes the channels of 4-byte pixels.
    const std::vector<uint8_t> eac = RandomBlocks(41, 4, 4, 6);
    std::vector<uint8_t> r8(16), wide(64, 0x5A);
    EXPECT_TRUE(DecompressNativeTextureFormat(41, 63, 4, 4, eac.data(), 4, 4, r8.data()));
    EXPECT_TRUE(DecompressNativeTextureFormat(41, 5, 4, 4, eac.data(), 4, 4, wide.data()));
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_EQ(r8[size_t(i)], wide[size_t(4 * i)]);
        EXPECT_EQ(0x5A, wide[size_t(4 * i + 1)]);
    }
}

TEST(DecompressNativeTextureFormatTest, ImageConversionDecodesCompressedSources)
{
    // The graphics-format conversion hands a compressed level to the decompressor.
    const std::vector<uint8_t> blocks = RandomBlocks(47, 8, 4, 8);
    std::vector<uint8_t> expected(8 * 4 * 4), out(8 * 4 * 4);
    DecompressETC2RGBAToRGBA32(blocks.data(), expected.data(), 8, 4, 8, 4);
    EXPECT_TRUE(ConvertImages(kFormatRGBA_ETC2_UNorm, blocks.data(), kFormatRGBA8_UNorm, out.data(), 32, 8, 4, 1));
    EXPECT_EQ(expected, out);
    // A compressed format without a decoder converts to nothing.
    std::vector<uint8_t> untouched(8 * 4 * 4, 0xCD);
    EXPECT_FALSE(
        ConvertImages(kFormatRGBA_DXT5_UNorm, blocks.data(), kFormatRGBA8_UNorm, untouched.data(), 32, 8, 4, 1));
    EXPECT_EQ(std::vector<uint8_t>(8 * 4 * 4, 0xCD), untouched);
}
} // namespace

namespace
{
// One PVRTC block: 32 bits of modulation, then the colours (low colour with the mode bit, high colour).
void PutPVRTCBlock(std::vector<uint8_t>& blocks, size_t index, uint32_t modulation, uint32_t colours)
{
    std::memcpy(blocks.data() + index * 8, &modulation, 4);
    std::memcpy(blocks.data() + index * 8 + 4, &colours, 4);
}

// Opaque colours: red as the low colour, blue as the high one; the mode bit is bit 0.
const uint32_t kRedLowBlueHigh = 0x801Fu << 16 | 0xFC00u;
const uint32_t kGreenLowBlueHigh = 0x801Fu << 16 | 0x83E0u;
// A translucent low colour (alpha 7 of 3 bits, no red or green) with 3 bits of blue, blue high.
constexpr uint32_t TranslucentBlueLow(uint32_t blue3)
{
    return 0x801Fu << 16 | 0x7000u | blue3 << 1;
}

TEST(SoftwareDecompressionTest, FormatsNoDecoderReadsAreRefusedAndNothingIsWritten)
{
    const uint8_t blocks[64] = {1, 2, 3};
    for (uint32_t format : {29u, 35u, 40u, 42u, 44u, 54u, 60u, 65u, 72u})
    {
        std::vector<uint8_t> out(16 * 4, 0xAB);
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, 4, blocks, 4, 4, out.data())) << format;
        EXPECT_EQ(std::vector<uint8_t>(16 * 4, 0xAB), out) << format;
    }
}

TEST(SoftwareDecompressionTest, TheDecodableFormatsAreThoseTheDecompressorTakes)
{
    // Blocks enough for a 4 x 4 image of any format (ASTC 12 x 12 reads one 16-byte block).
    const std::vector<uint8_t> blocks(64, 0);
    std::vector<uint8_t> out(16 * 4 * 4, 0);
    for (uint32_t format = 0; format < 80; ++format)
        EXPECT_EQ(DecompressNativeTextureFormat(format, 4, 4, 4, blocks.data(), 4, 4, out.data()),
                  CanDecompressNativeTextureFormat(format))
            << format;
}

TEST(SoftwareDecompressionTest, PVRTCModulatesBetweenItsColoursAndBlendsNeighbouringBlocks)
{
    struct Case
    {
        const char* name;
        uint32_t modulation, colours;
        RGBA expected;
    };
    // A 4 x 4 texture at 4 bits a pixel takes a wrapped 2 x 2 grid of blocks; all four alike here.
    const Case cases[] = {
        {"weight 0: the low colour", 0x00000000u, kRedLowBlueHigh, {255, 0, 0, 255}},
        {"weight 8: the high colour", 0xFFFFFFFFu, kRedLowBlueHigh, {0, 0, 255, 255}},
        {"index 1: three eighths", 0x55555555u, kRedLowBlueHigh, {159, 0, 95, 255}},
        {"punch-through index 2: half, transparent", 0xAAAAAAAAu, kRedLowBlueHigh | 1u, {127, 0, 127, 0}},
        {"punch-through index 1: half, opaque", 0x55555555u, kRedLowBlueHigh | 1u, {127, 0, 127, 255}},
        // Translucent blue b2 b1 b0 widens to b2 b1 b0 b2 b1; alpha 7 is 14 of 4 bits.
        {"translucent blue 2", 0x00000000u, TranslucentBlueLow(2), {0, 0, 74, 238}},
        {"translucent blue 3", 0x00000000u, TranslucentBlueLow(3), {0, 0, 107, 238}},
        {"translucent blue 4", 0x00000000u, TranslucentBlueLow(4), {0, 0, 148, 238}},
        {"translucent blue 5", 0x00000000u, TranslucentBlueLow(5), {0, 0, 181, 238}},
        {"translucent blue 7", 0x00000000u, TranslucentBlueLow(7), {0, 0, 255, 238}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> blocks(GetPVRTCSourceSize(4, 4, false));
        ASSERT_EQ(32u, blocks.size());
        for (size_t b = 0; b < 4; ++b)
            PutPVRTCBlock(blocks, b, c.modulation, c.colours);
        std::vector<uint8_t> out(16 * 4, 0);
        ASSERT_TRUE(DecompressNativeTextureFormat(33, 4, 4, 4, blocks.data(), 4, 4, out.data())) << c.name;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                ASSERT_EQ(c.expected, At(out, 4, x, y)) << c.name << " at " << x << "," << y;
    }

    // An 8 x 8 texture: 2 x 2 blocks in twiddled order (x = 1, y = 0 is block 2), green low there, red low in
    // the others. A block's centre shows its own colour; half-way to the next, half of each.
    std::vector<uint8_t> blocks(GetPVRTCSourceSize(8, 8, false));
    for (size_t b = 0; b < 4; ++b)
        PutPVRTCBlock(blocks, b, 0, b == 2 ? kGreenLowBlueHigh : kRedLowBlueHigh);
    std::vector<uint8_t> out(64 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(32, 4, 8, 8, blocks.data(), 8, 8, out.data()));
    EXPECT_EQ((RGBA{255, 0, 0, 255}), At(out, 8, 2, 2));
    EXPECT_EQ((RGBA{0, 255, 0, 255}), At(out, 8, 6, 2));
    EXPECT_EQ((RGBA{127, 127, 0, 255}), At(out, 8, 4, 2));
    // A 12-pixel-wide image at 4 bits a pixel would be 3 blocks wide, which the twiddled order cannot address
    // inside the blocks: nothing is written.
    std::vector<uint8_t> odd(12 * 8 * 4, 0xCD);
    EXPECT_TRUE(DecompressNativeTextureFormat(32, 4, 12, 8, blocks.data(), 12, 8, odd.data()));
    EXPECT_EQ(std::vector<uint8_t>(12 * 8 * 4, 0xCD), odd);
    // A destination of narrower pixels takes nothing.
    std::vector<uint8_t> narrow(64 * 2, 0xCD);
    EXPECT_TRUE(DecompressNativeTextureFormat(32, 7, 8, 8, blocks.data(), 8, 8, narrow.data()));
    EXPECT_EQ(std::vector<uint8_t>(64 * 2, 0xCD), narrow);
}

TEST(SoftwareDecompressionTest, PVRTCTwoBitBlocksStoreOneBitAPixelOrInterpolate)
{
    // 16 x 8 at 2 bits a pixel: 2 x 2 blocks of 8 x 4. Direct mode: the first two rows' bits set.
    std::vector<uint8_t> blocks(GetPVRTCSourceSize(16, 8, true));
    ASSERT_EQ(32u, blocks.size());
    for (size_t b = 0; b < 4; ++b)
        PutPVRTCBlock(blocks, b, 0x0000FFFFu, kRedLowBlueHigh);
    std::vector<uint8_t> out(128 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(31, 4, 16, 8, blocks.data(), 16, 8, out.data()));
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(y % 4 < 2 ? (RGBA{0, 0, 255, 255}) : (RGBA{255, 0, 0, 255}), At(out, 16, 5, y)) << y;

    // Interpolated mode with bit 0 clear (all four neighbours; bit 1 stands in for bit 0): every stored value 3,
    // so the pixels between stored ones take the mean, 8 too. Bit 0 set with bit 20 clear: the horizontal pair,
    // every stored value 0, everything at the low colour.
    for (const auto& [modulation, expected] :
         {std::make_pair(0xFFFFFFFEu, RGBA{0, 0, 255, 255}), std::make_pair(0x00000001u, RGBA{255, 0, 0, 255})})
    {
        for (size_t b = 0; b < 4; ++b)
            PutPVRTCBlock(blocks, b, modulation, kRedLowBlueHigh | 1u);
        ASSERT_TRUE(DecompressNativeTextureFormat(30, 4, 16, 8, blocks.data(), 16, 8, out.data()));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(expected, At(out, 16, x, y)) << std::hex << modulation << std::dec << " at " << x << "," << y;
    }
}

// Blocks written by the ASTC command-line encoder (4 x 4, linear LDR) from known images.
// Four constant blocks of an 8 x 8 image: red, green, blue and white at alpha 128.
const uint8_t kASTCQuadrants[64] = {
    0xfc, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff,
    0xfc, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0xff, 0xff,
    0xfc, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff,
    0xfc, 0xfd, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x80, 0x80};
// One block of a 4 x 4 gradient, and the encoder's own decode of it, row by row.
const uint8_t kASTCGradient[16] = {0xbe, 0x07, 0x81, 0x07, 0x9d, 0x33, 0x21, 0xc2,
                                   0xc7, 0x63, 0xb8, 0x8d, 0x0e, 0x24, 0x38, 0x18};
const uint8_t kASTCGradientDecoded[64] = {
    0, 0,   231, 255, 77, 0,   190, 255, 147, 0,   153, 255, 224, 0,   111, 255,
    0, 75,  231, 255, 77, 86,  190, 255, 150, 86,  151, 255, 239, 75,  103, 255,
    4, 149, 229, 255, 81, 160, 188, 255, 158, 160, 146, 255, 247, 149, 99,  255,
    12, 239, 225, 255, 96, 239, 179, 255, 170, 239, 140, 255, 247, 239, 99, 255};

TEST(SoftwareDecompressionTest, ASTCBlocksDecodeToWhatTheEncoderMeantAndStayInsideTheDestination)
{
    std::vector<uint8_t> out(64 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(48, 4, 8, 8, kASTCQuadrants, 8, 8, out.data()));
    EXPECT_EQ((RGBA{255, 0, 0, 255}), At(out, 8, 1, 1));
    EXPECT_EQ((RGBA{0, 255, 0, 255}), At(out, 8, 6, 2));
    EXPECT_EQ((RGBA{0, 0, 255, 255}), At(out, 8, 2, 7));
    EXPECT_EQ((RGBA{255, 255, 255, 128}), At(out, 8, 7, 7));

    std::vector<uint8_t> gradient(16 * 4, 0);
    ASSERT_TRUE(DecompressNativeTextureFormat(48, 4, 4, 4, kASTCGradient, 4, 4, gradient.data()));
    for (size_t i = 0; i < gradient.size(); ++i)
        EXPECT_NEAR(int(kASTCGradientDecoded[i]), int(gradient[i]), 1) << "byte " << i;

    // A 6 x 6 image of 4 x 4 blocks is 2 x 2 blocks; the last writes 2 x 2 texels and nothing past the
    // destination's rows (a guard row follows them).
    std::vector<uint8_t> six((6 * 6 + 6) * 4, 0xEE);
    ASSERT_TRUE(DecompressNativeTextureFormat(48, 4, 6, 6, kASTCQuadrants, 6, 6, six.data()));
    EXPECT_EQ((RGBA{255, 255, 255, 128}), At(six, 6, 5, 5));
    EXPECT_EQ((RGBA{255, 0, 0, 255}), At(six, 6, 3, 3));
    for (size_t i = 6 * 6 * 4; i < six.size(); ++i)
        ASSERT_EQ(0xEE, six[i]) << "guard byte " << i;
}

TEST(SoftwareDecompressionTest, TwoThreadsDecodingASTCAtOnceBuildTheTablesOnce)
{
    std::vector<uint8_t> a(64 * 4), b(64 * 4);
    std::thread first([&] { DecompressNativeTextureFormat(48, 4, 8, 8, kASTCQuadrants, 8, 8, a.data()); });
    std::thread second([&] { DecompressNativeTextureFormat(48, 4, 8, 8, kASTCQuadrants, 8, 8, b.data()); });
    first.join();
    second.join();
    EXPECT_EQ(1, GetASTCTableBuildCount());
    EXPECT_EQ(a, b);
    EXPECT_EQ((RGBA{0, 255, 0, 255}), At(a, 8, 6, 2));
}
} // namespace
