// Pixel access on one level: the per-format reads and writes, addressing, bilinear sampling, the rectangle
// checks with their messages, and compressed levels decoded only where the request lies.

#include "Runtime/Graphics/ImagePixelAccess.h"
#include "Runtime/Graphics/Tests/ETCBlockSupport.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The tolerance is absolute for each channel. The default is far below one 8-bit step (about
// 0.0039), so a value off by one step fails, and 0 demands equality.
void ExpectColor(const ColorRGBAf& expected, const ColorRGBAf& actual, float tolerance = 1e-5f)
{
    for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(expected[c], actual[c], tolerance) << "channel " << c;
}

// One pixel as it lies in memory, with the results expected from the byte read and from the float
// read.
struct ReadCase
{
    TextureFormat format;
    std::vector<uint8_t> pixel;
    ColorRGBA32 bytes;
    ColorRGBAf floats;
};

TEST(ImagePixelAccess, SinglePixelsReadByTheirFormatsRules)
{
    // Two rules run through the table. Channels that a format lacks read as one, or 255, and
    // 16-bit pixels are stored low byte first. In format 2, red 2 of 15 widens to 2 * 17 = 34.
    const ReadCase cases[] = {
        {1, {128}, ColorRGBA32(255, 255, 255, 128), ColorRGBAf(1, 1, 1, 128 / 255.0f)},
        {63, {51}, ColorRGBA32(51, 255, 255, 255), ColorRGBAf(0.2f, 1, 1, 1)},
        {62, {51, 102}, ColorRGBA32(51, 102, 255, 255), ColorRGBAf(0.2f, 0.4f, 1, 1)},
        {3, {10, 20, 30}, ColorRGBA32(10, 20, 30, 255), ColorRGBAf(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1)},
        // Blue, green, red in memory.
        {8, {30, 20, 10}, ColorRGBA32(10, 20, 30, 255), ColorRGBAf(10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1)},
        {5, {40, 10, 20, 30}, ColorRGBA32(10, 20, 30, 40), ColorRGBAf(10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f)},
        {14, {30, 20, 10, 40}, ColorRGBA32(10, 20, 30, 40), ColorRGBAf(10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f)},
        {1000,
         {40, 30, 20, 10},
         ColorRGBA32(10, 20, 30, 40),
         ColorRGBAf(10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f)},
        // 5-6-5: red 31, green 0, blue 1 widens by bit replication.
        {7, {0x01, 0xF8}, ColorRGBA32(255, 0, 8, 255), ColorRGBAf(1, 0, 1 / 31.0f, 1)},
        // A 4-4-4-4 of 0x1234: alpha 1, red 2, green 3, blue 4 (format 2); red 1 ... alpha 4 (format 13).
        {2, {0x34, 0x12}, ColorRGBA32(34, 51, 68, 17), ColorRGBAf(2 / 15.f, 3 / 15.f, 4 / 15.f, 1 / 15.f)},
        {13, {0x34, 0x12}, ColorRGBA32(17, 34, 51, 68), ColorRGBAf(1 / 15.f, 2 / 15.f, 3 / 15.f, 4 / 15.f)},
        {9, {0x00, 0xFF}, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(65280 / 65535.0f, 1, 1, 1)},
        // 1-5-5-5 with the alpha bit clear.
        {1002, {0x1F, 0x00}, ColorRGBA32(0, 0, 255, 0), ColorRGBAf(0, 0, 1, 0)},
    };
    for (const ReadCase& c : cases)
    {
        SCOPED_TRACE(c.format);
        // The two reads are checked separately because they can differ in precision. For format 9
        // the bytes 00 FF make 65280: the byte read gives a full 255, the float read 65280 /
        // 65535, just under 1.
        EXPECT_EQ(c.bytes, PixelToColor32(c.pixel.data(), c.format));
        ExpectColor(c.floats, PixelToColor(c.pixel.data(), c.format));
    }
}

TEST(ImagePixelAccess, FloatFormatsRoundTripAndMissingComponentsReadOne)
{
    const ColorRGBAf color(0.1f, 0.2f, 0.3f, 0.4f);
    struct Case
    {
        TextureFormat format;
        ColorRGBAf expected;
        // 0 where the format gives back the very same float; the others round when they store and
        // need some room.
        float tolerance;
    };
    const Case cases[] = {
        // Stored as a, r, g, b.
        {6, color, 0.0f},
        {20, color, 0.0f},
        {23, ColorRGBAf(0.1f, 0.2f, 0.3f, 1), 0.0f},
        {19, ColorRGBAf(0.1f, 0.2f, 1, 1), 0.0f},
        {18, ColorRGBAf(0.1f, 1, 1, 1), 0.0f},
        {17, color, 1e-3f},
        {16, ColorRGBAf(0.1f, 0.2f, 1, 1), 1e-3f},
        {15, ColorRGBAf(0.1f, 1, 1, 1), 1e-3f},
        {22, ColorRGBAf(0.1f, 0.2f, 0.3f, 1), 2e-3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // 16 bytes hold the largest pixel here, four 32-bit floats.
        uint8_t pixel[16] = {};
        ColorToPixel(pixel, color, c.format);
        ExpectColor(c.expected, PixelToColor(pixel, c.format), c.tolerance);
    }
    uint8_t stored[16];
    ColorToPixel(stored, color, 6);
    float first;
    // The raw bytes are checked as well, because a round trip also succeeds when write and read
    // share the same wrong channel order.
    std::memcpy(&first, stored, 4);
    EXPECT_EQ(0.4f, first) << "alpha is stored first";
}

TEST(ImagePixelAccess, ByteWritesPackTheirFields)
{
    struct Case
    {
        TextureFormat format;
        ColorRGBA32 color;
        std::vector<uint8_t> expected;
    };
    // First row traced: 200, 100 and 50 shift down by 3 to 25, 12 and 6, which pack as 25 << 10 |
    // 12 << 5 | 6 = 0x6586. Alpha 128 has its top bit set and adds 0x8000, giving 0xE586, or 86 E5
    // in memory. Alpha 127 does not, so the second row stays at 0x6586.
    const Case cases[] = {
        // The alpha bit of 1-5-5-5 is the top bit of the alpha byte.
        {1002, ColorRGBA32(200, 100, 50, 128), {0x86, 0xE5}},
        {1002, ColorRGBA32(200, 100, 50, 127), {0x86, 0x65}},
        {7, ColorRGBA32(255, 0, 8, 0), {0x01, 0xF8}},
        {2, ColorRGBA32(0x20, 0x30, 0x40, 0x10), {0x34, 0x12}},
        {13, ColorRGBA32(0x10, 0x20, 0x30, 0x40), {0x34, 0x12}},
        {9, ColorRGBA32(0xAB, 0, 0, 0), {0x00, 0xAB}},
        {1, ColorRGBA32(1, 2, 3, 99), {99}},
        {5, ColorRGBA32(1, 2, 3, 4), {4, 1, 2, 3}},
        // Luminance truncates its weighted sum.
        {1001, ColorRGBA32(10, 20, 30, 0), {18}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Prefilled with a value that no case expects, so a byte the write leaves out fails the
        // comparison.
        std::vector<uint8_t> pixel(c.expected.size(), 0xEE);
        Color32ToPixel(pixel.data(), c.color, c.format);
        EXPECT_EQ(c.expected, pixel);
    }
}

TEST(ImagePixelAccess, UnknownFormatsPostTheirMessageAndReadWhite)
{
    LogCapture log;
    const uint8_t pixel[16] = {1, 2, 3, 4};
    for (TextureFormat format : {21u, 35u, 40u, 54u, 61u})
    {
        SCOPED_TRACE(format);
        // The counts below are per format, so messages from the one before must go first.
        log.Clear();
        ExpectColor(ColorRGBAf(1, 1, 1, 1), GetPixel(pixel, 1, 1, format, true, true, 0, 0));
        ExpectColor(ColorRGBAf(1, 1, 1, 1), GetPixelBilinear(pixel, 1, 1, format, true, true, 0.5f, 0.5f));
        // One message comes from each of the two reads. The bilinear read blends several pixels
        // but still reports only once.
        EXPECT_EQ(2, log.Count("Unsupported TextureFormat(" + std::to_string(format) + ") for GetPixel operations."));
        uint8_t written[16] = {};
        ColorToPixel(written, ColorRGBAf(1, 1, 1, 1), format);
        EXPECT_EQ(1, log.Count("for SetPixel operations."));
        // The buffer starts zeroed and the colour is all ones, so a 0 here shows that the rejected
        // write left the first byte alone.
        EXPECT_EQ(0, written[0]);
    }
}

TEST(ImagePixelAccess, CoordinatesRepeatOrClamp)
{
    struct Case
    {
        int32_t coordinate;
        int32_t size;
        bool clamp;
        int32_t expected;
    };
    // Repeating gives a result from 0 to size - 1 for negative input as well: -5 in 4 gives 3, and
    // INT32_MIN in 3 gives 1, where a plain % would give -2. A size of 0 answers 0 and must not
    // divide.
    const Case cases[] = {{-1, 4, false, 3}, {-1, 4, true, 0},  {4, 4, false, 0},
                          {9, 4, true, 3},   {-4, 4, false, 0}, {-5, 4, false, 3},
                          {3, 0, false, 0},  {3, 0, true, 0},   {INT32_MIN, 3, false, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AddressPixelCoordinate(c.coordinate, c.size, c.clamp))
            << c.coordinate << " in " << c.size << (c.clamp ? " clamped" : " repeated");

    // A row of four 8-bit alpha pixels read at x = -1.
    const uint8_t row[4] = {10, 20, 30, 40};
    // Repeating turns x = -1 into pixel 3, with value 40; clamping turns it into pixel 0, with
    // value 10.
    EXPECT_NEAR(40 / 255.0f, GetPixel(row, 4, 1, 1, false, false, -1, 0).a, 1e-6f);
    EXPECT_NEAR(10 / 255.0f, GetPixel(row, 4, 1, 1, true, true, -1, 0).a, 1e-6f);
}

TEST(ImagePixelAccess, BilinearSamplesHaveNoHalfPixelOffset)
{
    // Two RGBA pixels side by side. The sample position is u times the width, so u = 0.25 lands at
    // 0.5, midway between them, and u = 0.75 at 1.5, midway between pixel 1 and its right
    // neighbour.
    const uint8_t pixels[2 * 4] = {0, 0, 0, 0, 200, 100, 50, 250};
    const ColorRGBAf first = PixelToColor(pixels, 4), second = PixelToColor(pixels + 4, 4);
    // u = 0 lies on pixel 0's sample point.
    ExpectColor(first, GetPixelBilinear(pixels, 2, 1, 4, true, true, 0.0f, 0.0f));
    // Half a pixel over: the two blend equally.
    ExpectColor((first + second) * 0.5f, GetPixelBilinear(pixels, 2, 1, 4, true, true, 0.5f / 2, 0.0f));
    // Past the right edge, repeat wraps back to pixel 0.
    ExpectColor((first + second) * 0.5f, GetPixelBilinear(pixels, 2, 1, 4, false, true, 1.5f / 2, 0.0f));
    // Clamped, the right neighbour of pixel 1 is pixel 1 again, so the blend is that pixel
    // unchanged.
    ExpectColor(second, GetPixelBilinear(pixels, 2, 1, 4, true, true, 1.5f / 2, 0.0f));
    // NaN and huge coordinates stay inside the level.
    ExpectColor(first, GetPixelBilinear(pixels, 2, 1, 4, true, true, std::nanf(""), 0.0f));
    // 1e30 is beyond the range of an integer, so it has to be limited before any conversion to a
    // pixel index. It ends on the last pixel, while NaN ends on the first.
    ExpectColor(second, GetPixelBilinear(pixels, 2, 1, 4, true, true, 1e30f, 0.0f));
}

TEST(ImagePixelAccess, RectangleReadsReportTheLastFailingCheck)
{
    LogCapture log;
    std::vector<uint8_t> level(4 * 4 * 4, 7);
    std::vector<ColorRGBAf> out(64);
    struct Case
    {
        int32_t x, y, w, h;
        const char* message;
    };
    // A rectangle can fail several checks but reports one: with x = -1 and width 6, both x < 0 and
    // 5 > 4 hold, and the text is that of the right edge. The INT32_MAX case needs a sum wider
    // than 32 bits, since a wrapped one would be negative and pass.
    const Case cases[] = {
        {0, 0, 0, 1, "Width and height must be positive"},
        {-1, 0, 2, 1, "Texture rectangle is out of bounds (-1 < 0)"},
        // x < 0 and x + w > W: only the later text.
        {-1, 0, 6, 1, "Texture rectangle is out of bounds (-1 + 6 > 4)"},
        {0, 2, 1, 3, "Texture rectangle is out of bounds (2 + 3 > 4)"},
        {INT32_MAX, 0, 2, 1, "Texture rectangle is out of bounds (2147483647 + 2 > 4)"},
    };
    for (const Case& c : cases)
    {
        log.Clear();
        EXPECT_FALSE(GetPixels(level.data(), 4, 4, 4, c.x, c.y, c.w, c.h, out.data()));
        // Exactly one entry is required, and the ASSERT also protects the reads of entry 0 that
        // follow.
        ASSERT_EQ(1u, log.Entries().size()) << c.message;
        EXPECT_EQ(c.message, log.Entries()[0].message);
        EXPECT_EQ(kLogModeError, log.Entries()[0].mode);
    }
    // Formats a single pixel reads but rectangles do not.
    for (TextureFormat format : {13u, 8u})
    {
        log.Clear();
        EXPECT_FALSE(GetPixels(level.data(), 4, 4, format, 0, 0, 1, 1, out.data()));
        EXPECT_EQ(1, log.Count("Unsupported TextureFormat(" + std::to_string(format) + ") for GetPixel operations."));
        log.Clear();
        // The colour is of no interest here; the point is that the single-pixel read logs nothing
        // for a format the rectangle read has just refused.
        GetPixel(level.data(), 4, 4, format, true, true, 0, 0);
        EXPECT_EQ(0u, log.Entries().size());
    }
    // Not decodable in parts.
    log.Clear();
    EXPECT_FALSE(GetPixels(level.data(), 4, 4, 10, 0, 0, 1, 1, out.data()));
    EXPECT_EQ(1, log.Count("Cannot access pixel data of compressed texture formats which cannot be partially "
                           "decompressed (such as Crunch)."));
}

TEST(ImagePixelAccess, RectangleWritesCheckInOrderAndConvertPerFormat)
{
    LogCapture log;
    std::vector<uint8_t> level(4 * 4 * 4, 0);
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    // One colour short and out of bounds: the array size is checked first.
    EXPECT_FALSE(SetPixels(level.data(), 4, 4, 4, 3, 3, 2, 2, 3, colors.data()));
    // A 2 x 2 rectangle needs 4 colours and got 3. It also reaches 3 + 2 = 5 in a level of 4, but
    // that text must not appear, because the first failed check ends the call.
    EXPECT_EQ(1, log.Count("Array size must be at least width*height"));
    EXPECT_EQ(0, log.Count("Texture rectangle is out of bounds"));
    log.Clear();
    EXPECT_FALSE(SetPixels(level.data(), 4, 4, 4, 3, 3, 2, 2, 4, colors.data()));
    EXPECT_EQ(1, log.Count("Texture rectangle is out of bounds"));
    log.Clear();
    // Format 34 can be read, as the compressed test below shows, but not written.
    EXPECT_FALSE(SetPixels(level.data(), 4, 4, 34, 0, 0, 1, 1, 1, colors.data()));
    EXPECT_EQ(1, log.Count("Unsupported TextureFormat(34) for SetPixel operations."));
    EXPECT_FALSE(SetPixels(level.data(), 4, 4, 14, 0, 0, 1, 1, 1, colors.data()));
    EXPECT_EQ(1, log.Count("Unsupported TextureFormat(14) for SetPixel operations."));
    // Checked once for all the refused writes above: each has to fail before it touches the level.
    EXPECT_TRUE(std::all_of(level.begin(), level.end(), [](uint8_t b) { return b == 0; })) << "nothing written";

    // A 2 x 2 block at (1, 1) of an RGBA32 level; the rest stays.
    EXPECT_TRUE(SetPixels(level.data(), 4, 4, 4, 1, 1, 2, 2, 4, colors.data()));
    std::vector<ColorRGBA32> read(16);
    EXPECT_TRUE(GetPixels32(level.data(), 4, 4, 4, 0, 0, 4, 4, read.data()));
    for (int32_t i = 0; i < 16; ++i)
    {
        // The block covers indices 5, 6, 9 and 10. Its values are rounded to the nearest byte: 0.1
        // * 255 = 25.5 becomes 26 and 0.3 * 255 = 76.5 becomes 77.
        const bool inside = i % 4 >= 1 && i % 4 <= 2 && i / 4 >= 1 && i / 4 <= 2;
        EXPECT_EQ(inside ? ColorRGBA32(26, 51, 77, 102) : ColorRGBA32(0, 0, 0, 0), read[i]) << i;
    }
    // Float levels keep values beyond 1.
    std::vector<uint8_t> floats(16 * 4, 0);
    // One value above 1 and one below 0, so limiting at either end would show.
    const ColorRGBAf bright(2.5f, -1.0f, 0.5f, 1.0f);
    EXPECT_TRUE(SetPixels(floats.data(), 1, 1, 20, 0, 0, 1, 1, 1, &bright));
    ColorRGBAf back;
    EXPECT_TRUE(GetPixels(floats.data(), 1, 1, 20, 0, 0, 1, 1, &back));
    ExpectColor(bright, back);
}

TEST(ImagePixelAccess, CompressedRectanglesDecodeOnlyTheCoveringBlocks)
{
    const std::vector<uint8_t> level = etctest::RandomBlocks(34, 16, 16, 97);
    std::vector<uint8_t> whole(16 * 16 * 4);
    // Decoding the whole level directly gives the reference that every partial read below is
    // compared with.
    ASSERT_TRUE(DecompressTextureBlocks(34, 4, 16, 16, level.data(), 16, 16, whole.data()));
    // A 4 x 4 request at (3, 3) lies in the blocks of the 8 x 8 region at (0, 0).
    DecodedRegion region = DecompressRegion(level.data(), 16, 16, 34, 3, 3, 4, 4);
    // Pixels 3 to 6 touch blocks 0 and 1 in both directions (3 / 4 = 0, 6 / 4 = 1), so the region
    // is two blocks of 4, or 8 pixels, a side. Its rows are 8 pixels apart, not 16 as in the whole
    // level.
    ASSERT_NE(nullptr, region.data);
    EXPECT_EQ(4, region.blockEdge);
    EXPECT_EQ(8, region.rowLength);
    EXPECT_EQ(8, region.height);
    EXPECT_FALSE(region.isFloat);
    for (int32_t y = 0; y < 8; ++y)
        EXPECT_EQ(0, std::memcmp(&whole[size_t(y) * 16 * 4], region.data + size_t(y) * 8 * 4, 8 * 4)) << "row " << y;
    // The caller owns the decoded pixels and gives them back here, so nothing may read region.data
    // after this line.
    FreeDecodedRegion(region);

    // The same rectangle through GetPixels32 and GetPixel: the pixels of the whole decode.
    std::vector<ColorRGBA32> block(16);
    ASSERT_TRUE(GetPixels32(level.data(), 16, 16, 34, 3, 3, 4, 4, block.data()));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
        {
            // The request starts at (3, 3), so its pixel (0, 0) is pixel 3 * 16 + 3 = 51 of the
            // whole decode.
            const uint8_t* expected = &whole[(size_t(3 + y) * 16 + size_t(3 + x)) * 4];
            EXPECT_EQ(ColorRGBA32(expected[0], expected[1], expected[2], expected[3]), block[size_t(y * 4 + x)]);
        }
    // Column 9 of row 13 lies in block column 2 and block row 3, away from the first blocks, so a
    // read that always decodes from the start of the level would fail.
    const uint8_t* pixel = &whole[(size_t(13) * 16 + 9) * 4];
    ExpectColor(ColorRGBAf(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f, pixel[3] / 255.0f),
                GetPixel(level.data(), 16, 16, 34, true, true, 9, 13));
}

TEST(ImagePixelAccess, BlocksWithoutADecoderFailInsteadOfReadingUndefinedPixels)
{
    LogCapture log;
    // The content does not matter, since these formats must be refused without decoding anything.
    std::vector<uint8_t> level(16 * 16, 0x5A);
    std::vector<ColorRGBAf> out(4);
    // The older ASTC numbering and signed EAC decode nowhere here.
    for (TextureFormat format : {54u, 42u})
    {
        log.Clear();
        EXPECT_FALSE(GetPixels(level.data(), 8, 8, format, 0, 0, 2, 2, out.data()));
        ExpectColor(ColorRGBAf(1, 1, 1, 1), GetPixel(level.data(), 8, 8, format, true, true, 1, 1));
        // One message comes from the rectangle read, which fails, and one from the single read,
        // which has no way to report failure except the message and answers white.
        EXPECT_EQ(2, log.Count("Unsupported TextureFormat(" + std::to_string(format) + ") for GetPixel operations."));
    }
}
} // namespace
