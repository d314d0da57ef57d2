/*
 * Checks pixel conversion byte by byte. A table of single-pixel cases goes through BlitConvertRows
 * and fixes the channel rules: which bits survive, how missing channels are filled, where floats
 * clamp or round. Further tests look at the chain GetConversion picks, at rows with differing
 * strides and sizes, at pairs that have no converter, at the luminance table, at shared-exponent
 * packing and at whole image arrays. Buffers are filled with marker values beforehand where a test
 * must show that bytes were left alone.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"
#include "Runtime/Graphics/BlitOperations/PixelLayout.h"
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>
#include <vector>

namespace
{
std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> b)
{
    return std::vector<uint8_t>(b);
}

std::vector<uint8_t> U16(uint16_t v)
{
    // Low byte first, so a 16-bit case such as 0x11AA is compared as the bytes AA 11.
    return {uint8_t(v), uint8_t(v >> 8)};
}

std::vector<uint8_t> Floats(std::initializer_list<float> f)
{
    std::vector<uint8_t> out(f.size() * 4);
    std::memcpy(out.data(), f.begin(), out.size());
    return out;
}

std::vector<uint8_t> ConvertOnePixel(uint32_t from, uint32_t to, const std::vector<uint8_t>& src)
{
    // The 0xCD fill makes a byte that the converter fails to write show up as a mismatch.
    std::vector<uint8_t> dst(GetPixelLayout(to).bytesPerPixel, 0xCD);
    // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
    // returns a value. With a single row, the stride is just the pixel's size.
    EXPECT_TRUE(
        BlitConvertRows(src.data(), int64_t(src.size()), from, 1, 1, dst.data(), int64_t(dst.size()), to, 1, 1));
    return dst;
}

// One pixel in, one pixel out, both as bytes in memory order. For example 12 34 56 to 5-6-5 keeps
// 0x12 >> 3 = 2, 0x34 >> 2 = 13 and 0x56 >> 3 = 10, which pack to 0x11AA. Float alpha 2.0 to 16
// bits gives 2 * 65535 = 0x1FFFE, whose low 16 bits are 0xFFFE.
struct RemapCase
{
    const char* what;
    uint32_t from;
    // For source format 22 the test loop supplies these bytes, since that pixel is a packed word.
    std::vector<uint8_t> src;
    uint32_t to;
    // For destination format 22 the test loop replaces this with a packed value.
    std::vector<uint8_t> expected;
};

// Format 5 stores A, R, G, B; format 4 stores R, G, B, A.
const RemapCase kRemapCases[] = {
    {"ARGB to 5-6-5 keeps the top bits", 5, Bytes({0x80, 0x12, 0x34, 0x56}), 7, U16(0x11AA)},
    {"ARGB to 1-5-5-5 takes alpha's top bit", 5, Bytes({0x80, 0x12, 0x34, 0x56}), kTexFormatARGB1555, U16(0x88CA)},
    {"ARGB to 4-4-4-4", 5, Bytes({0x80, 0x12, 0x34, 0x56}), 2, U16(0x8135)},
    {"white to luminance", 5, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), kTexFormatLuminance8, Bytes({254})},
    {"5-6-5 red widens to 255", 7, U16(0xF800), 5, Bytes({255, 255, 0, 0})},
    {"6-bit green 32 widens to 130", 7, U16(0x0400), 5, Bytes({255, 0, 130, 0})},
    {"4-4-4-4 widens by 17", 2, U16(0xF0A5), 5, Bytes({255, 0, 170, 85})},
    {"float red above one clamps", 18, Floats({1.5f}), 5, Bytes({255, 255, 255, 255})},
    {"float red below zero is zero", 18, Floats({-0.2f}), 5, Bytes({255, 0, 255, 255})},
    {"float red one half rounds up", 18, Floats({0.5f}), 5, Bytes({255, 128, 255, 255})},
    {"16-bit red keeps the high byte", 9, U16(0x1234), 5, Bytes({255, 0x12, 255, 255})},
    {"8-bit red to 16-bit replicates (two steps)", 63, Bytes({0x12}), 9, U16(0x1212)},
    {"alpha to ARGB is black with alpha", 1, Bytes({0x7F}), 5, Bytes({0x7F, 0, 0, 0})},
    {"alpha to RGBA32 goes through ARGB", 1, Bytes({0x7F}), 4, Bytes({0, 0, 0, 0x7F})},
    {"luminance fills colour, alpha at maximum", kTexFormatLuminance8, Bytes({0x40}), 5,
     Bytes({255, 0x40, 0x40, 0x40})},
    {"RG fills blue and alpha", 62, Bytes({0x11, 0x22}), 5, Bytes({255, 0x11, 0x22, 255})},
    {"RGBA32 to ABGR32", 4, Bytes({1, 2, 3, 4}), kTexFormatABGR32, Bytes({4, 3, 2, 1})},
    {"BGR24 to ARGB", 8, Bytes({3, 2, 1}), 5, Bytes({255, 1, 2, 3})},
    {"16-bit red to float ARGB fills all four", 9, U16(0xFFFF), 6, Floats({1.0f, 1.0f, 1.0f, 1.0f})},
    {"float ARGB alpha to 16 bits, unclamped low bits", 6, Floats({2.0f, 0, 0, 0}), 9, U16(0xFFFE)},
    {"float ARGB alpha one half truncates", 6, Floats({0.5f, 9, 9, 9}), 9, U16(32767)},
    {"16-bit red to float red passes through 8 bits", 9, U16(0x12FF), 18, Floats({float(0x12) * 0.003921569f})},
    {"float red to float ARGB fills with one", 18, Floats({0.25f}), 6, Floats({1.0f, 0.25f, 1.0f, 1.0f})},
    {"half red to half RGBA fills with half one", 15, U16(0x3800), 17,
     Bytes({0x00, 0x38, 0x00, 0x3C, 0x00, 0x3C, 0x00, 0x3C})},
    {"half red to shared exponent stays in float", 15, U16(0x3800), 22, U16(0)},
    {"ARGB to half RGBA", 5, Bytes({255, 0, 255, 0}), 17, Bytes({0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00, 0x3C})},
    {"shared exponent to ARGB sets alpha", 22, {}, 5, Bytes({255, 255, 128, 0})},
};
} // namespace

TEST(BlitterRemap, ConvertsEachCaseByTheChannelRules)
{
    for (const RemapCase& c : kRemapCases)
    {
        std::vector<uint8_t> src = c.src;
        if (c.from == 22) // (1, 0.5, 0): mantissas 256 and 128, exponent 16
        {
            // Assembled by hand, so reading this format is checked without relying on PackRGB9E5.
            // At exponent 16 the scale is 2^-8: 256 gives 1.0 and 128 gives 0.5, which the ARGB
            // case expects as 255 and 128.
            const uint32_t packed = 256u | (128u << 9) | (16u << 27);
            src.resize(4);
            std::memcpy(src.data(), &packed, 4);
        }
        std::vector<uint8_t> expected = c.expected;
        if (c.to == 22) // half 0.5 red, missing green and blue at 1.0
        {
            // The half 0x3800 is 0.5, a value that 8 bits cannot hold exactly. Mantissa 128 at
            // exponent 16 therefore comes out only if the chain stays in float.
            const uint32_t packed = PackRGB9E5(0.5f, 1.0f, 1.0f);
            expected.resize(4);
            std::memcpy(expected.data(), &packed, 4);
        }
        EXPECT_EQ(ConvertOnePixel(c.from, c.to, src), expected) << c.what;
    }
}

TEST(BlitterRemap, PairWithoutConverterReportsAndWritesNothing)
{
    LogCapture log;
    uint8_t src[4] = {1, 2, 3, 4};
    uint8_t dst[4] = {9, 9, 9, 9};
    // The source is one row of two 2-byte pixels, the destination a single 4-byte pixel. The call
    // has to fail before it touches the destination and must log once, not once per row or pixel.
    EXPECT_FALSE(BlitConvertRows(src, 4, 21, 2, 1, dst, 4, 5, 1, 1));
    EXPECT_EQ(log.Count("Remapping between formats 21 -> 5 is not supported"), 1);
    EXPECT_EQ(dst[0], 9);
    // The reverse direction has no converter either. An absent pair is reported through
    // IsComplete, so callers need to ask before running a chain.
    EXPECT_FALSE(GetConversion(5, 21).IsComplete());
    EXPECT_FALSE(GetConversion(34, 4).IsComplete()); // block-compressed codes have no cells
}

TEST(BlitterRemap, ChainChoosesDirectOrTheRightIntermediate)
{
    EXPECT_FALSE(GetConversion(5, 7).twoStep);
    // Half red to shared exponent passes through four 32-bit floats, hence 16 bytes per
    // intermediate pixel.
    RemapChain viaFloat = GetConversion(15, 22);
    EXPECT_TRUE(viaFloat.twoStep && viaFloat.IsComplete());
    EXPECT_EQ(viaFloat.intermediateBytesPerPixel, 16); // format 20
    // Alpha to RGBA32 has an integer intermediate of 4 bytes, the ARGB step named in the case
    // table.
    RemapChain viaArgb = GetConversion(1, 4);
    EXPECT_TRUE(viaArgb.twoStep && viaArgb.IsComplete());
    EXPECT_EQ(viaArgb.intermediateBytesPerPixel, 4);
}

TEST(BlitterRemap, RowsUseTheOverlapAndEachSideItsOwnStride)
{
    // 3x2 RGBA32 source with 4 bytes of padding per row into a 2x3 ARGB destination (8 bytes per row + 4):
    // only the 2x2 top-left overlap is converted, through a two-step chain reused row after row.
    uint8_t src[2][16] = {};
    // Each byte gets a different value, from 0 to 27, so a wrong row, column or channel cannot
    // pass unnoticed.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c)
                src[y][x * 4 + c] = uint8_t(16 * y + 4 * x + c);
    uint8_t dst[3][12];
    std::memset(dst, 0xEE, sizeof(dst));
    ASSERT_TRUE(BlitConvertRows(&src[0][0], 16, 4, 3, 2, &dst[0][0], 12, kTexFormatABGR32, 2, 3));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(dst[y][x * 4 + c], src[y][x * 4 + 3 - c]) << y << "," << x << "," << c;
    // Byte 8 is the first padding byte after two 4-byte pixels, and row 2 lies below the two
    // source rows. Both must keep the marker.
    EXPECT_EQ(dst[0][8], 0xEE);
    EXPECT_EQ(dst[2][0], 0xEE);
}

TEST(BlitterRemap, LuminanceTableTruncatesEachProduct)
{
    const auto& t = GetLuminanceTable();
    // White gives 76.245, 149.685 and 29.07, cut to 76, 149 and 29. The sum is 254, which is why
    // the white-to-luminance case above does not expect 255.
    EXPECT_EQ(t[255][0] + t[255][1] + t[255][2], 254);
    EXPECT_EQ(t[100][0], 29); // 29.9
    EXPECT_EQ(t[100][1], 58); // 58.7
    EXPECT_EQ(t[100][2], 11); // 11.4
}

// The clamped case ends at exponent 31 with scale 1/128, so 65408 becomes mantissa 511. Zero skips
// the logarithm and packs to 0.
TEST(SharedExponent, PacksWithRoundingAndClamping)
{
    struct
    {
        float r, g, b;
        uint32_t expected;
    } cases[] = {
        {1.0f, 0.5f, 0.0f, 256u | (128u << 9) | (16u << 27)},
        {0.9995f, 0.0f, 0.0f, 256u | (16u << 27)}, // rounded maximum reaches 512: exponent up
        {1e9f, -3.0f, 0.0f, 511u | (31u << 27)},   // clamped to 65408, negatives to 0
        {0.0f, 0.0f, 0.0f, 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackRGB9E5(c.r, c.g, c.b), c.expected) << c.r;
    float out[4];
    // Exponent 31 means a factor of 2^7 = 128: 511 * 128 = 65408 and 3 * 128 = 384.
    UnpackRGB9E5(511u | (3u << 9) | (31u << 27), out);
    EXPECT_FLOAT_EQ(out[0], 65408.0f);
    EXPECT_FLOAT_EQ(out[1], 384.0f);
    EXPECT_FLOAT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
}

TEST(ConvertImages, ConvertsEveryUncompressedImageAndRefusesCompressedOnes)
{
    // Two 2x1 RGBA8 images into BGRA8.
    const uint8_t src[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t dst[16];
    std::memset(dst, 0, sizeof(dst));
    ASSERT_TRUE(ConvertImages(kFormatRGBA8_UNorm, src, kFormatBGRA8_UNorm, dst, 8, 2, 1, 2));
    // Red and blue trade places while green and alpha stay. The second image starts at byte 8, so
    // 9 10 11 12 becomes 11 10 9 12.
    const uint8_t expected[16] = {3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 16};
    EXPECT_EQ(0, std::memcmp(dst, expected, 16));

    uint8_t untouched[16] = {};
    // A compressed source is refused before anything is written, so all sixteen bytes stay zero.
    EXPECT_FALSE(ConvertImages(kFormatRGBA_DXT5_UNorm, src, kFormatRGBA8_UNorm, untouched, 16, 4, 4, 1));
    for (uint8_t b : untouched)
        EXPECT_EQ(b, 0);
}
