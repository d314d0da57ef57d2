/*
 * Tests scaling, clearing, flipping and offset copies on small images whose results can be worked
 * out by hand. Scaling positions and weights are 16-bit fractions and integer results are
 * truncated, so many expected values sit one below the rounded figure. Where a blit also converts,
 * the reference is built from separate convert and scale calls, so those tests depend on the plain
 * copy and same-format scaling being right. Refused operations are checked twice: one log message,
 * and a destination that has not changed.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/BlitOperations/BlitterClear.h"
#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"
#include "Runtime/Graphics/BlitOperations/BlitterScaleBilinear.h"
#include "Runtime/Graphics/BlitOperations/PixelLayout.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Tests/ImageTestSupport.h"
#include "Runtime/Math/Half.h"
#include "Tests/Support/LogCapture.h"

#include <cstring>
#include <vector>

namespace
{
using imagetest::FillImage;
using imagetest::PixelBytes;
using imagetest::SamePixels;

typedef std::vector<uint8_t> Px;

// The column offset is counted in units of bytes.size(), so the vector must hold exactly one pixel
// of the image's format. With four bytes, x = 1 writes at offset 4.
void SetPixel(ImageReference& image, int32_t x, int32_t y, const Px& bytes)
{
    std::memcpy(image.GetRowPtr(y) + size_t(x) * bytes.size(), bytes.data(), bytes.size());
}

TEST(BlitterScaleTest, PointScalingRepeatsEachPixel)
{
    Image source(2, 1, 5), result(4, 1, 5);
    SetPixel(source, 0, 0, {10, 20, 30, 40});
    SetPixel(source, 1, 0, {200, 150, 100, 50});
    // Enlarging 2 to 4, destination pixels 0 and 1 take source pixel 0, and 2 and 3 take source
    // pixel 1. Nothing is blended.
    Blit(source, result, kBlitPoint);
    EXPECT_EQ((Px{10, 20, 30, 40}), PixelBytes(result, 0, 0));
    EXPECT_EQ((Px{10, 20, 30, 40}), PixelBytes(result, 1, 0));
    EXPECT_EQ((Px{200, 150, 100, 50}), PixelBytes(result, 2, 0));
    EXPECT_EQ((Px{200, 150, 100, 50}), PixelBytes(result, 3, 0));
}

TEST(BlitterScaleTest, BilinearEnlargementSamplesAtThirdsOfTheSpan)
{
    // 2 -> 4 samples at 0, 0x5555, 0xAAAA and 0xFFFF: fractions 0, 85, 170 and 255 of 256.
    EXPECT_EQ(0u, GetBlitScaleAxis(2, 4, 2).start);
    // The span between the first and last source pixel is divided over the three gaps between four
    // destination pixels: 0xFFFF / 3 = 0x5555.
    EXPECT_EQ(0x5555u, GetBlitScaleAxis(2, 4, 2).step);
    Image source(2, 1, 5), result(4, 1, 5);
    const Px a = {10, 20, 30, 40}, b = {200, 150, 100, 50};
    SetPixel(source, 0, 0, a);
    SetPixel(source, 1, 0, b);
    Blit(source, result, kBlitBilinear);
    // These are the top eight bits of the 16-bit positions, for example 0x5555 >> 8 = 85.
    const uint32_t fractions[4] = {0, 85, 170, 255};
    for (int x = 0; x < 4; ++x)
    {
        // For x = 1 the first channel is (10 * 171 + 200 * 85) >> 8 = 18710 >> 8 = 73.
        Px expected(4);
        for (int c = 0; c < 4; ++c)
            expected[size_t(c)] = uint8_t((a[size_t(c)] * (256 - fractions[x]) + b[size_t(c)] * fractions[x]) >> 8);
        EXPECT_EQ(expected, PixelBytes(result, x, 0)) << x;
    }
    // The last pixel is (a + 255 b) >> 8, not source pixel 1.
    EXPECT_EQ((10 + 255 * 200) >> 8, PixelBytes(result, 3, 0)[0]);
    // The value is 51010 >> 8 = 199. The last position stops at 0xFFFF, so the right-hand pixel
    // never gets its full weight.
    EXPECT_NE(200, PixelBytes(result, 3, 0)[0]);
}

TEST(BlitterScaleTest, TwoToOneReductionAveragesPairsThenPairs)
{
    Image source(2, 2, 5), result(1, 1, 5);
    SetPixel(source, 0, 0, {1, 0, 255, 9});
    SetPixel(source, 1, 0, {2, 0, 254, 9});
    SetPixel(source, 0, 1, {3, 1, 250, 9});
    SetPixel(source, 1, 1, {6, 0, 251, 8});
    // The rows are halved first, then the two results. Averaging the first channel in one step
    // would give (1 + 2 + 3 + 6) / 4 = 3 instead of 2, and the last channel goes 9 and 8, then 17
    // >> 1 = 8.
    Blit(source, result, kBlitBilinear);
    // Truncation at each stage: ((1 + 2) >> 1 + (3 + 6) >> 1) >> 1 = (1 + 4) >> 1 = 2.
    EXPECT_EQ((Px{2, 0, 252, 8}), PixelBytes(result, 0, 0));
}

TEST(BlitterScaleTest, AOnePixelWideSourceInterpolatesOnlyVertically)
{
    // A single column has no right-hand neighbour to blend with, so the row code must not depend
    // on one. Vertically the weights are those of the 2 to 4 case.
    Image source(1, 2, 63), result(1, 4, 63);
    source.GetRowPtr(0)[0] = 0;
    source.GetRowPtr(1)[0] = 200;
    Blit(source, result, kBlitBilinear);
    // The values come to 0, 66, 132 and 199.
    const uint8_t expected[4] = {0, (200 * 85) >> 8, (200 * 170) >> 8, (200 * 255) >> 8};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(expected[y], result.GetRowPtr(y)[0]) << y;
}

// The vector rows of the four-byte layouts give the per-pixel rows' bytes, for reductions, enlargements, odd
// and even counts, one-pixel sources and every vertical weight class.
TEST(BlitterScaleTest, VectorBilinearRowsEqualTheScalarRows)
{
    imagetest::Bytes bytes(11);
    for (TextureFormat format : {5u, 14u, 4u, uint32_t(kTexFormatABGR32)})
    {
        const BlitRowFunc vector = GetBilinearScaleRowFunction(format);
        const BlitRowFunc scalar = GetScalarBilinearScaleRowFunction(format);
        // Both functions must exist for these formats, since they are called directly below
        // without going through Blit.
        ASSERT_NE(nullptr, vector);
        ASSERT_NE(nullptr, scalar);
        for (uint32_t sourceWidth : {1u, 2u, 3u, 7u, 16u, 37u})
            for (uint32_t destinationWidth : {1u, 2u, 5u, 8u, 19u, 64u})
                for (uint32_t weight : {0u, 0x80u, 0x7FFFu, 0x8000u, 0xFFFFu})
                {
                    const std::vector<uint8_t> upper = bytes.Take(sourceWidth * 4), lower = bytes.Take(sourceWidth * 4);
                    const BlitScaleAxis axis = GetBlitScaleAxis(sourceWidth, destinationWidth, kBlitBilinear);
                    // Eight marker bytes follow the row. The whole buffers are compared, so a
                    // vector step that writes past the last pixel is caught too.
                    std::vector<uint8_t> fromVector(destinationWidth * 4 + 8, 0xEE), fromScalar = fromVector;
                    BlitRow row = {};
                    row.src = upper.data();
                    // The second source row is the one below; weight is the 16-bit fraction that
                    // blends towards it. Together they stand in for the vertical part of a blit.
                    row.src2 = lower.data();
                    row.dstBytesPerPixel = row.srcBytesPerPixel = 4;
                    row.count = destinationWidth;
                    row.srcWidth = sourceWidth;
                    row.start = axis.start;
                    row.step = axis.step;
                    // The same weight goes to both functions, from 0 (upper row alone) to 0xFFFF
                    // (almost entirely the lower row).
                    row.weight = weight;
                    row.dst = fromVector.data();
                    vector(row);
                    row.dst = fromScalar.data();
                    scalar(row);
                    // Stops at the first difference and names the format, widths and weight that
                    // produced it.
                    ASSERT_EQ(fromScalar, fromVector) << "format " << format << ", " << sourceWidth << " -> "
                                                      << destinationWidth << ", weight " << weight;
                }
    }
}

struct PackedCase
{
    TextureFormat format;
    // Reducing 2 to 1 weighs a and b equally, field by field. 0xF0A5 and 0x1F5A sum to 16, 15, 15
    // and 15, halved to 0x8777. Averaging them as whole words would give 0x87FF, with carries
    // leaking between fields.
    uint16_t a, b, expected; // 2 -> 1 reduction of one row holding a and b
};

TEST(BlitterScaleTest, PackedFieldsInterpolateWithTheirOwnWeights)
{
    const PackedCase cases[] = {
        // 5-6-5 with 5-bit weights (16 of 32 each): red (31 + 0) >> 1, green (63 + 1) >> 1, blue (1 + 2) >> 1.
        {7, uint16_t(31 << 11 | 63 << 5 | 1), uint16_t(0 << 11 | 1 << 5 | 2), uint16_t(15 << 11 | 32 << 5 | 1)},
        // 4-4-4-4 with 4-bit weights.
        {2, 0xF0A5, 0x1F5A, uint16_t(8 << 12 | 7 << 8 | 7 << 4 | 7)},
        // 16-bit red with 16-bit weights.
        {9, 0xFFFF, 0x0001, 0x8000},
    };
    for (const PackedCase& c : cases)
    {
        Image source(2, 1, c.format), result(1, 1, c.format);
        imagetest::WriteU16(source.GetRowPtr(0), c.a);
        // The second pixel starts two bytes in, as these formats take 16 bits per pixel.
        imagetest::WriteU16(source.GetRowPtr(0) + 2, c.b);
        Blit(source, result, kBlitBilinear);
        EXPECT_EQ(c.expected, imagetest::ReadU16(result.GetRowPtr(0))) << c.format;
    }
}

// The scaling path's conversions give what converting first (or after) and scaling in one format gives: the
// two-row cache converts the right rows, reductions and enlargements alike.
TEST(BlitterScaleTest, ConversionsAroundScalingEqualConvertingSeparately)
{
    // Source and destination sizes differ in both directions, so the cached rows are reused when
    // enlarging and skipped over when reducing.
    const struct
    {
        TextureFormat from, to;
        int32_t mode;
        int32_t sw, sh, dw, dh;
    } cases[] = {
        {4, 5, kBlitBilinear, 13, 11, 7, 17}, // pre-conversion into 5, enlarging rows
        {4, 5, kBlitBilinear, 13, 11, 5, 4},  // reducing rows
        {5, 4, kBlitBilinear, 9, 9, 20, 3},   // post-conversion from 5
        {4, 5, kBlitPoint, 13, 11, 5, 30},    // point: the narrower destination scales in the source's format
        {4, 5, kBlitPoint, 5, 11, 13, 30},    // the wider destination's format
        {62, 63, kBlitBilinear, 6, 5, 11, 9}, // 62 is near the list's end, 63 not in it
        {8, 1000, kBlitBilinear, 7, 3, 3, 7}, // 1000 comes first in the list
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " mode " << c.mode << " " << c.sw << "x" << c.sh
                                        << " -> " << c.dw << "x" << c.dh);
        Image source(c.sw, c.sh, c.from);
        FillImage(source, uint32_t(c.sw * 31 + c.dh));
        Image result(c.dw, c.dh, c.to);
        Blit(source, result, c.mode);

        // The working format, by the rules.
        TextureFormat work = c.from;
        // Point mode looks at the widths alone. 13 to 5 scales in the source's format and converts
        // 5 pixels per row; 5 to 13 converts first. Equal widths would pick the destination's
        // format.
        if (c.mode == kBlitPoint)
            work = c.dw < c.sw ? c.from : c.to;
        else
            for (TextureFormat f : {5u, 1000u, 14u, 4u, 3u, 8u, 7u, 2u, 13u, 1u, 62u, 1001u})
                if (f == c.from || f == c.to)
                {
                    // The first match in the list wins, so the break matters. For 5 to 4 the
                    // working format is 5; without the break the later entry 4 would replace it.
                    work = f;
                    break;
                }
        // The reference takes three separate blits: convert at the source's size, scale within one
        // format, convert at the destination's size. One of the two conversions is then a plain
        // copy, because the working format equals one end.
        Image converted(c.sw, c.sh, work), scaled(c.dw, c.dh, work), expected(c.dw, c.dh, c.to);
        Blit(source, converted, kBlitCopy);
        Blit(converted, scaled, c.mode);
        Blit(scaled, expected, kBlitCopy);
        EXPECT_TRUE(SamePixels(expected, result));
    }
}

TEST(BlitterScaleTest, ScalingWithoutAConverterReportsAndWritesNothing)
{
    Image yuv(4, 4, 21), argb(2, 2, 5);
    FillImage(yuv, 1);
    // A known colour goes in and is copied to a second image, so a partly written destination
    // would be noticed.
    argb.ClearImage(ColorRGBA32(1, 2, 3, 4));
    Image before(2, 2, 5);
    Blit(argb, before, kBlitCopy);
    LogCapture log;
    Blit(yuv, argb, kBlitBilinear);
    EXPECT_EQ(1, log.Count("Remapping between formats 21 -> 5 is not supported"));
    EXPECT_TRUE(SamePixels(before, argb));
    // The other direction fails as well, in point mode and with its own message.
    Blit(argb, yuv, kBlitPoint);
    EXPECT_EQ(1, log.Count("Remapping between formats 5 -> 21 is not supported"));
    // The same format scales without converting.
    Image yuvSmall(2, 2, 21);
    Blit(yuv, yuvSmall, kBlitPoint);
    // Still the two messages from above: scaling within format 21 needs no converter and logs
    // nothing.
    EXPECT_EQ(2u, log.Entries().size());
}

TEST(BlitterScaleTest, FloatingPointFormatsScaleBilinearlyEvenInPointMode)
{
    Image source(2, 1, 15), result(3, 1, 15);
    imagetest::WriteU16(source.GetRowPtr(0), FloatToHalf(1.0f));
    imagetest::WriteU16(source.GetRowPtr(0) + 2, FloatToHalf(3.0f));
    Blit(source, result, kBlitPoint);
    // 2 -> 3 samples at 0, 0.5 and 1 (0xFFFF / 65536).
    EXPECT_EQ(1.0f, HalfToFloat(imagetest::ReadU16(result.GetRowPtr(0))));
    // The middle sample is halfway between 1 and 3. Point sampling would have returned one of the
    // two, so 2 proves that the values were blended.
    EXPECT_EQ(2.0f, HalfToFloat(imagetest::ReadU16(result.GetRowPtr(0) + 2)));
    // The last position falls just short of the end: 1 + 2 * 65535 / 65536 is about 2.99997, hence
    // the tolerance.
    EXPECT_NEAR(3.0f, HalfToFloat(imagetest::ReadU16(result.GetRowPtr(0) + 4)), 1e-3f);

    // A float source into an integer destination scales in float, then converts.
    Image floats(2, 1, 18), bytes(3, 1, 63);
    const float values[2] = {0.0f, 1.0f};
    std::memcpy(floats.GetRowPtr(0), values, 8);
    Blit(floats, bytes, kBlitBilinear);
    EXPECT_EQ(0, bytes.GetRowPtr(0)[0]);
    // 0.5 converts to 128 by rounding up. Converting to bytes first and blending them would give
    // (255 * 128) >> 8 = 127, so this value fixes the order of the two steps.
    EXPECT_EQ(128, bytes.GetRowPtr(0)[1]);
    // An integer source into a float destination converts, then scales.
    Image into(3, 1, 18);
    Image r8(2, 1, 63);
    r8.GetRowPtr(0)[0] = 0;
    r8.GetRowPtr(0)[1] = 255;
    Blit(r8, into, kBlitBilinear);
    float out[3];
    std::memcpy(out, into.GetRowPtr(0), 12);
    // Blending the bytes first would give 127 / 255, about 0.498, which is far outside this
    // tolerance.
    EXPECT_NEAR(0.5f, out[1], 1e-6f);
}

TEST(BlitterScaleTest, ScalingBetweenTwoFloatFormatsIsRefused)
{
    Image source(4, 4, 15), result(2, 2, 20);
    FillImage(source, 2);
    // Format 20 takes 16 bytes per pixel, so 64 bytes cover the whole 2x2 destination.
    std::memset(result.GetImageData(), 0x7F, 64);
    LogCapture log;
    Blit(source, result, kBlitBilinear);
    EXPECT_EQ(1, log.Count("Bilinear floating-point blitter is not supported for different pixel formats"));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(0x7F, result.GetImageData()[i]);
    // The same sizes convert instead.
    Image same(4, 4, 20);
    // Equal sizes need no scaling, so the bilinear mode does not matter here and the log still
    // holds the single earlier message.
    Blit(source, same, kBlitBilinear);
    EXPECT_EQ(1u, log.Entries().size());
}

struct ClearCase
{
    TextureFormat format;
    // Mode 1 writes the colour channels, 2 writes alpha and 3 writes both.
    int32_t mode;
    // Pixel values read as little-endian integers. Formats narrower than four bytes use the low
    // bytes.
    uint32_t before, expected;
};

TEST(BlitterClearTest, ChannelsTakeTheTopBitsOfTheColour)
{
    const ColorRGBA32 color(0x12, 0x34, 0x56, 0x78);
    // Each field keeps the top bits of its channel. For 4-4-4-4 alpha 0x78, red 0x12, green 0x34
    // and blue 0x56 give 0x7135, while format 13 has alpha last and gives 0x1357. In 1-5-5-5
    // alpha's top bit is 0, so 0x08CA. A format that has no channel for the mode keeps its old
    // value, as format 1 does in mode 1, and format 21 is left alone even in mode 3.
    const ClearCase cases[] = {
        {7, 3, 0, 0x11AA},
        {2, 3, 0, 0x7135},
        {9, 3, 0, 0x1200},
        {13, 3, 0, 0x1357},
        {4, 3, 0, 0x78563412},
        {5, 3, 0, 0x56341278},
        {4, 1, 0xAA000000, 0xAA563412}, // colour only: alpha kept
        {4, 2, 0x00FFFFFF, 0x78FFFFFF}, // alpha only
        {kTexFormatARGB1555, 3, 0, 0x08CA},
        {63, 3, 0, 0x12},
        {1, 3, 0, 0x78},
        {1, 1, 0x33, 0x33},
        {3, 3, 0, 0x563412},
        {62, 3, 0, 0x3412},
        {21, 3, 0x1234, 0x1234},
    };
    for (const ClearCase& c : cases)
    {
        Image image(3, 2, c.format);
        const uint32_t bpp = GetBytesFromTextureFormat(c.format);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                std::memcpy(image.GetRowPtr(y) + x * bpp, &c.before, bpp);
        ClearPixels(image, color, c.mode);
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
            {
                // Starts at zero because the copy fills just bpp bytes; the rest must not disturb
                // the comparison.
                uint32_t value = 0;
                std::memcpy(&value, image.GetRowPtr(y) + x * bpp, bpp);
                EXPECT_EQ(c.expected, value) << "format " << c.format << " mode " << c.mode << " at " << x << "," << y;
            }
    }
}

TEST(BlitterClearTest, FloatImagesAreNotCleared)
{
    Image image(2, 2, 17);
    // Four pixels of 8 bytes each make 32, so the pattern covers the whole image.
    std::memset(image.GetImageData(), 0x3C, 32);
    LogCapture log;
    ClearPixels(image, ColorRGBA32(1, 2, 3, 4), 3);
    EXPECT_EQ(1, log.Count("Clearing float images not supported in player"));
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(0x3C, image.GetImageData()[i]);
}

TEST(BlitterClearTest, FlipRowsSwapsRowsAroundTheMiddle)
{
    Image three(5, 3, 3), original(5, 3, 3);
    FillImage(three, 8);
    Blit(three, original, kBlitCopy);
    // With three rows the outer two trade places and the middle one stays. Rows are compared over
    // 5 * 3 = 15 bytes, leaving any padding out.
    FlipRows(three);
    EXPECT_EQ(0, std::memcmp(three.GetRowPtr(0), original.GetRowPtr(2), 15));
    EXPECT_EQ(0, std::memcmp(three.GetRowPtr(1), original.GetRowPtr(1), 15));
    EXPECT_EQ(0, std::memcmp(three.GetRowPtr(2), original.GetRowPtr(0), 15));

    Image one(4, 1, 20), oneBefore(4, 1, 20);
    FillImage(one, 9);
    Blit(one, oneBefore, kBlitCopy);
    // A single row has no partner, so flipping must leave it as it was.
    FlipRows(one);
    EXPECT_TRUE(SamePixels(one, oneBefore));

    // Only width x bytes per pixel of each row move: the pitch padding stays.
    std::vector<uint8_t> padded = {1, 2, 0xAA, 3, 4, 0xBB};
    // The view works directly on the vector's memory, two pixels per row with a pitch of three
    // bytes, so the flip can be read back from padded.
    ImageReference view(2, 2, 3, 63, padded.data());
    FlipRows(view);
    EXPECT_EQ((std::vector<uint8_t>{3, 4, 0xAA, 1, 2, 0xBB}), padded);
}

TEST(BlitterAtTest, ANegativeOffsetCopiesFromTheSourceColumnsPastIt)
{
    Image source(4, 2, 63), destination(4, 2, 63);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x)
            source.GetRowPtr(y)[x] = uint8_t(10 * y + x);
    // Format 63 stores one byte, taken from red, so 0xEE marks pixels that were not copied to.
    destination.ClearImage(ColorRGBA32(0xEE, 0, 0, 0));
    // With offset -2, source column 2 lands in destination column 0. Two columns remain, and
    // destination columns 2 and 3 keep the marker.
    BlitAt(source, destination, -2, 0);
    for (int32_t y = 0; y < 2; ++y)
        EXPECT_EQ((std::vector<uint8_t>{uint8_t(10 * y + 2), uint8_t(10 * y + 3), 0xEE, 0xEE}),
                  std::vector<uint8_t>(destination.GetRowPtr(y), destination.GetRowPtr(y) + 4))
            << y;

    // Placed at (1, 1) and flipped: the source's last row lands first; the rest is clipped.
    destination.ClearImage(ColorRGBA32(0xEE, 0, 0, 0));
    // Source row 1 (10 to 13) goes to destination row 1. Column 3 of the source would fall at x =
    // 4 and is cut off; without the flip the row would hold 0, 1, 2.
    BlitAtFlipped(source, destination, 1, 1);
    EXPECT_EQ((std::vector<uint8_t>{0xEE, 10, 11, 12}),
              std::vector<uint8_t>(destination.GetRowPtr(1), destination.GetRowPtr(1) + 4));
    EXPECT_EQ(0xEE, destination.GetRowPtr(0)[1]);
    // Entirely outside: nothing.
    BlitAt(source, destination, 4, 0);
    BlitAt(source, destination, -4, 0);
    // Adding the image's width to this offset would overflow a signed 32-bit integer, so clipping
    // has to cope with extreme offsets as well.
    BlitAt(source, destination, 0x7FFFFFFF, 0x7FFFFFFF);
    // Row 0 has held the marker since the last clear, so a write by one of these three calls to
    // its first pixel would show.
    EXPECT_EQ(0xEE, destination.GetRowPtr(0)[0]);
}

TEST(BlitterAtTest, AFlippedBlitReadsTheSourceBottomUp)
{
    Image source(3, 4, 4), flipped(3, 4, 5), expected(3, 4, 5);
    FillImage(source, 10);
    BlitFlipped(source, flipped, kBlitCopy);
    // The unflipped blit makes the same 4 to 5 conversion, so the comparison tests row order
    // alone: row y must equal row 3 - y over 3 * 4 = 12 bytes.
    Blit(source, expected, kBlitCopy);
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(flipped.GetRowPtr(y), expected.GetRowPtr(3 - y), 12)) << y;
}
} // namespace
