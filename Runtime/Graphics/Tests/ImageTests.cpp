/*
 * Exercises image storage, blitting, resizing, mip generation and texture decode values. Results
 * are compared with numbers worked out by hand, with a small reference resampler, or with a second
 * route through the same API, such as a plain copy or a bilinear blit. Source pixels come from
 * seeded fills or simple formulas, so a failing pixel shows up again on the next run. Mip chains
 * end in a guard value, which catches a write past the last level. The tests share no state, so
 * their order doesn't matter.
 */
#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageResize.h"
#include "Runtime/Graphics/Tests/ImageTestSupport.h"
#include "Runtime/Math/Half.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using imagetest::FillImage;
using imagetest::PixelBytes;
using imagetest::SamePixels;

TEST(ImageTest, ValidImageFormatsAreTheUncompressedCodesTheBlitterAddresses)
{
    for (uint32_t code = 0; code <= 75; ++code)
    {
        // The gaps matter as much as the ranges: codes 10 to 12 and 24 to 61 must be refused. The
        // reformat test further down uses 10 for a shape that has no pixels.
        const bool valid = (code >= 1 && code <= 9) || (code >= 13 && code <= 23) || code == 62 || code == 63;
        EXPECT_EQ(valid, IsValidImageFormat(4, 4, code)) << code;
    }
    EXPECT_TRUE(IsValidImageFormat(4, 4, 1000));
    EXPECT_FALSE(IsValidImageFormat(4, 4, 1001));
    EXPECT_TRUE(IsValidImageFormat(4, 4, 1002));
    EXPECT_FALSE(IsValidImageFormat(0, 4, 4));
    EXPECT_FALSE(IsValidImageFormat(4, -1, 4));

    // A reference in a format that is not valid keeps no pixels, and nothing done to it touches them.
    uint8_t pixels[64] = {7};
    // The buffer pointer is passed in but must be dropped, since 1001 is refused above.
    ImageReference luminance(4, 4, 4, 1001, pixels);
    EXPECT_EQ(nullptr, luminance.GetImageData());
    EXPECT_FALSE(luminance.IsValid());
    luminance.ClearImage(ColorRGBA32(1, 2, 3, 4));
    // The initialiser sets byte 0 to 7 and the rest to zero. A clear that wrote through the
    // dropped pointer would have put 1 there.
    EXPECT_EQ(7, pixels[0]);
    // A bottom-up view (negative pitch) is a valid reference.
    ImageReference bottomUp(4, 4, -16, 4, pixels + 48);
    // Row 0 starts at byte 48 and each later row lies 16 bytes lower, so row 3 starts at byte 0
    // and the view stays inside the 64 bytes.
    EXPECT_TRUE(bottomUp.IsValid());
}

// One requested rectangle and the view it must give. The expected x and y are used only to work
// out the data address, so they go unchecked in rows where hasPixels is false.
struct SubImageCase
{
    int32_t x, y, width, height;
    int32_t expectedX, expectedY, expectedWidth, expectedHeight;
    bool hasPixels;
};

TEST(ImageTest, SubImagesAreClippedAndANegativeOffsetKeepsTheRequestedSize)
{
    Image image(10, 10, 4);
    // A negative offset moves to 0 without shrinking the request: x = -3 with width 5 still gives
    // 5 columns, not 2. Clipping to the image comes after that, so y = -20 with height 30 becomes
    // rows 0 to 9. At 8 with size 5 only 10 - 8 = 2 remain, and a negative size becomes 0.
    const SubImageCase cases[] = {
        {-3, 0, 5, 5, 0, 0, 5, 5, true},     {8, 8, 5, 5, 8, 8, 2, 2, true},     {10, 0, 1, 1, 10, 0, 0, 1, false},
        {2, 3, 4, 1, 2, 3, 4, 1, true},      {0, -20, 3, 30, 0, 0, 3, 10, true}, {4, 4, -2, 3, 4, 4, 0, 3, false},
        {20, 20, 5, 5, 10, 10, 0, 0, false},
    };
    for (const SubImageCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.width << "x" << c.height);
        const ImageReference sub = image.GetSubImage(c.x, c.y, c.width, c.height);
        EXPECT_EQ(c.expectedWidth, sub.GetWidth());
        EXPECT_EQ(c.expectedHeight, sub.GetHeight());
        // A view steps through its parent's rows, so it reports the parent's pitch of 40 bytes
        // whatever its own width, even when it is empty.
        EXPECT_EQ(image.GetRowBytes(), sub.GetRowBytes());
        EXPECT_EQ(4u, sub.GetFormat());
        // Ten pixels of 4 bytes make the pitch 40, so the view at 8,8 must start 8 * 40 + 8 * 4 =
        // 352 bytes in. A view with no area must give null rather than an address at or past the
        // edge.
        if (c.hasPixels)
            EXPECT_EQ(image.GetImageData() + c.expectedY * 40 + c.expectedX * 4, sub.GetImageData());
        else
            EXPECT_EQ(nullptr, sub.GetImageData());
    }
    // A default reference has no pixels to cut from, so the request is clipped to nothing.
    const ImageReference empty;
    const ImageReference none = empty.GetSubImage(0, 0, 2, 2);
    EXPECT_EQ(0, none.GetWidth());
    EXPECT_EQ(nullptr, none.GetImageData());
}

TEST(ImageTest, CopyModeWritesOnlyTheOverlappingTopLeftRegion)
{
    Image small(4, 4, 4), large(8, 8, 4);
    FillImage(small, 1);
    // The constant 9 marks the pixels that the smaller copy must leave alone.
    large.ClearImage(ColorRGBA32(9, 9, 9, 9));
    large.BlitImage(small, kBlitCopy);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            const std::vector<uint8_t> expected =
                x < 4 && y < 4 ? PixelBytes(small, x, y) : std::vector<uint8_t>{9, 9, 9, 9};
            EXPECT_EQ(expected, PixelBytes(large, x, y)) << x << "," << y;
        }
    // The other way round copies the top-left 4 x 4 of the larger image.
    Image back(4, 4, 4);
    back.BlitImage(large, kBlitCopy);
    // The corner of the large image still holds the small one, so the round trip must give back
    // the same bytes.
    EXPECT_TRUE(SamePixels(back, small));
}

TEST(ImageTest, HighQualityBetweenEqualSizesOnlyConverts)
{
    Image source(5, 3, 4), viaHighQuality(5, 3, 5), viaCopy(5, 3, 5);
    FillImage(source, 2);
    // Formats 4 and 5 order their bytes differently, so this blit must convert. With equal sizes
    // it must not filter as well, or the random pixels would be smoothed and differ from the copy.
    viaHighQuality.BlitImage(source, kBlitHighQuality);
    viaCopy.BlitImage(source, kBlitCopy);
    EXPECT_TRUE(SamePixels(viaHighQuality, viaCopy));
}

// What the high-quality path must equal: convert into the work format, resize there, convert back.
void ExpectHighQualityWorksIn(TextureFormat from, TextureFormat to, TextureFormat work)
{
    SCOPED_TRACE(testing::Message() << from << " -> " << to << " in " << work);
    Image source(9, 7, from);
    FillImage(source, 3);
    Image result(4, 5, to);
    result.BlitImage(source, kBlitHighQuality);

    // The same three steps done by hand. The resize runs between two images of the work format, so
    // a different choice of work format inside the blit would normally round differently and show
    // up here.
    Image converted(9, 7, work), resized(4, 5, work), expected(4, 5, to);
    converted.BlitImage(source, kBlitCopy);
    // A failed ASSERT returns from this helper only; the calling test goes on with its next pair.
    ASSERT_TRUE(ResizeImageHighQuality(converted, resized, false));
    expected.BlitImage(resized, kBlitCopy);
    EXPECT_TRUE(SamePixels(expected, result));
    // The resize did something a bilinear blit does not.
    Image bilinear(4, 5, to);
    bilinear.BlitImage(source, kBlitBilinear);
    // Without this check, a blit that quietly fell back to bilinear could go unnoticed if the two
    // paths happened to agree.
    EXPECT_FALSE(SamePixels(bilinear, result));
}

TEST(ImageTest, HighQualityResizesInTheWorkFormatOfThePair)
{
    ExpectHighQualityWorksIn(7, 7, 3);  // 5-6-5 through 24-bit RGB
    ExpectHighQualityWorksIn(2, 2, 5);  // 4-4-4-4 through 8-bit ARGB
    ExpectHighQualityWorksIn(13, 7, 4); // RGBA 4-4-4-4 through RGBA8
    ExpectHighQualityWorksIn(1, 1, 1);  // 8-bit alpha on its one channel
    ExpectHighQualityWorksIn(4, 3, 4);  // the alpha source keeps its own format
    ExpectHighQualityWorksIn(3, 4, 3);  // RGB source, the first entry of the list
    ExpectHighQualityWorksIn(62, 5, 5); // no entry for the source: the destination's
}

TEST(ImageTest, HighQualityWithoutAWorkFormatScalesBilinearly)
{
    // Format 15 holds one 16-bit half per pixel, hence the 2-byte steps below. The fill is a
    // smooth ramp: x = 1, y = 2 stores (4 + 2) * 0.25 = 1.5.
    Image source(8, 4, 15), result(3, 2, 15), bilinear(3, 2, 15);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            imagetest::WriteU16(source.GetRowPtr(y) + 2 * x, FloatToHalf(float(x * 4 + y) * 0.25f));
    result.BlitImage(source, kBlitHighQuality);
    bilinear.BlitImage(source, kBlitBilinear);
    EXPECT_TRUE(SamePixels(bilinear, result));
    // Byte 4 of row 1 is the last pixel, x = 2. A nonzero value there shows that the comparison
    // above didn't pass on two blank images.
    EXPECT_NE(0, imagetest::ReadU16(result.GetRowPtr(1) + 4));
}

TEST(ImageTest, HighQualityWithFlipResizesThenFlips)
{
    Image source(8, 8, 5), flipped(4, 4, 5), straight(4, 4, 5);
    FillImage(source, 4);
    // The flipped blit goes through the free function, since BlitImage is called here with only a
    // source and a mode.
    BlitImageInternal(flipped, 0, 0, source, false, kBlitHighQuality, true);
    straight.BlitImage(source, kBlitHighQuality);
    // Row 0 must equal row 3 of the straight result, row 1 row 2, and so on. A row is 4 pixels of
    // 4 bytes, hence 16.
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_EQ(0, std::memcmp(flipped.GetRowPtr(y), straight.GetRowPtr(3 - y), 16)) << y;
}

// A reference polyphase reduction along x with edge clamping and per-pixel normalised weights.
std::vector<float> ReferenceReduce(const std::vector<float>& in, int32_t outWidth)
{
    const int32_t n = int32_t(in.size());
    // Output size over input size, so 16 to 4 gives 0.25 and one input pixel covers a quarter of
    // an output pixel.
    const float scale = float(outWidth) / float(n);
    std::vector<float> out(static_cast<size_t>(outWidth));
    for (int32_t i = 0; i < outWidth; ++i)
    {
        double sum = 0, total = 0;
        // The range runs far past both ends so that edge pixels, repeated by the clamp below, get
        // their full weight. The kernel is zero from a distance of 2, which at scale 0.25 is 8
        // input pixels, so the loop covers every tap that counts.
        for (int32_t j = -3 * n; j < 4 * n; ++j)
        {
            // The distance between pixel centres is measured in output pixels. For output 1 and
            // input 7 it is 1.5 - 7.5 * 0.25 = -0.375.
            const float w = NonNegativeMitchellKernel((float(i) + 0.5f) - (float(j) + 0.5f) * scale) * scale;
            sum += double(w) * in[size_t(std::min(std::max(j, 0), n - 1))];
            total += w;
        }
        // Dividing by the summed weights keeps a constant input constant, whatever the kernel's
        // sampled total is.
        out[size_t(i)] = float(sum / total);
    }
    return out;
}

TEST(ImageTest, HDRReductionUsesTheNonNegativeMitchellKernel)
{
    // The kernel never goes below zero, is zero from |x| = 2 and integrates to one.
    double integral = 0;
    // A step of 1/256 is exact in binary, so x lands exactly on -2 and 2 and the zero check covers
    // the boundary itself.
    for (float x = -3.0f; x <= 3.0f; x += 1.0f / 256.0f)
    {
        EXPECT_GE(NonNegativeMitchellKernel(x), 0.0f) << x;
        if (std::fabs(x) >= 2.0f)
        {
            EXPECT_EQ(0.0f, NonNegativeMitchellKernel(x)) << x;
        }
        integral += NonNegativeMitchellKernel(x) / 256.0;
    }
    EXPECT_NEAR(1.0, integral, 1e-3);
    // The centre value is 26/35, about 0.743: the plain Mitchell weight 16/18 plus 2/27, scaled by
    // 27/35.
    EXPECT_NEAR((16.0f / 18.0f + 2.0f / 27.0f) * 27.0f / 35.0f, NonNegativeMitchellKernel(0.0f), 1e-6f);

    // A bright spike reduced 4:1 in float RGBA: no negative lobes, the reference's values.
    std::vector<float> red(16, 0.0f);
    // Next to a value this large, a kernel with negative lobes would push neighbouring results
    // below zero. The 3 at index 12 adds a small signal that the spike must not swamp.
    red[7] = 1000.0f;
    red[12] = 3.0f;
    Image source(16, 1, 20), result(4, 1, 20);
    for (int32_t x = 0; x < 16; ++x)
    {
        // Green and alpha are constant, so they must come out unchanged. That tests the weights'
        // normalisation apart from the kernel's shape.
        const float px[4] = {red[size_t(x)], 0.5f, 0.0f, 1.0f};
        std::memcpy(source.GetRowPtr(0) + 16 * x, px, 16);
    }
    result.BlitImage(source, kBlitHighQuality);
    const std::vector<float> expected = ReferenceReduce(red, 4);
    for (int32_t i = 0; i < 4; ++i)
    {
        float px[4];
        std::memcpy(px, result.GetRowPtr(0) + 16 * i, 16);
        EXPECT_GE(px[0], 0.0f) << i;
        // The tolerance is absolute: a thousandth of the spike, which is 1.0.
        EXPECT_NEAR(expected[size_t(i)], px[0], 1e-3f * 1000.0f) << i;
        EXPECT_NEAR(0.5f, px[1], 1e-5f) << i;
        EXPECT_NEAR(1.0f, px[3], 1e-5f) << i;
    }
}

TEST(ImageTest, ReformatConvertsInPlaceAndKeepsAnUnchangedShape)
{
    Image image(3, 2, 5);
    // Format 5 stores alpha first, so this pixel has alpha 0x80 and colour 0x12, 0x34, 0x56.
    const uint8_t argb[4] = {0x80, 0x12, 0x34, 0x56};
    for (int32_t i = 0; i < 6; ++i)
        std::memcpy(image.GetImageData() + 4 * i, argb, 4);
    uint8_t* before = image.GetImageData();
    image.Reformat(3, 2, 5, kBlitBilinear);
    // Asking for the current shape and format must not reallocate, so pointers taken earlier stay
    // valid.
    EXPECT_EQ(before, image.GetImageData());

    image.Reformat(3, 2, 4, kBlitBilinear);
    EXPECT_EQ(4u, image.GetFormat());
    EXPECT_EQ(12, image.GetRowBytes());
    // Alpha has moved from the first byte to the last. Checking all six pixels by column and row
    // also covers the new pitch of 3 * 4 = 12.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ((std::vector<uint8_t>{0x12, 0x34, 0x56, 0x80}), PixelBytes(image, i % 3, i / 3)) << i;

    // Into a shape without pixels: no buffer, the shape is adopted.
    image.Reformat(3, 2, 10, kBlitBilinear);
    EXPECT_EQ(nullptr, image.GetImageData());
    EXPECT_EQ(10u, image.GetFormat());
}

TEST(ImageTest, ReinitializeKeepsABufferThatIsLargeEnough)
{
    Image image(4, 4, 4);
    image.ClearImage(ColorRGBA32(1, 2, 3, 4));
    uint8_t* buffer = image.GetImageData();
    // The new shape needs 16 bytes and the buffer has 64, so only the shape and the pitch change.
    image.Reinitialize(2, 2, 4);
    EXPECT_EQ(buffer, image.GetImageData());
    EXPECT_EQ(8, image.GetRowBytes());
    EXPECT_EQ(1, image.GetImageData()[0]); // old contents stay
    // With the exact size only an equal byte size is kept: the byte size of the current shape (2 x 2), not of
    // the buffer first made.
    image.Reinitialize(4, 1, 4, true);
    // 4 x 1 and 2 x 2 pixels both take 16 bytes, so even the exact-size request keeps the buffer.
    EXPECT_EQ(buffer, image.GetImageData());
    image.Reinitialize(2, 2, 4, true);
    EXPECT_NE(nullptr, image.GetImageData());
    EXPECT_EQ(16, image.GetRowBytes() * image.GetHeight());
    // Larger: a new buffer.
    image.Reinitialize(16, 16, 4);
    EXPECT_EQ(64, image.GetRowBytes());
    image.ClearImage(ColorRGBA32(5, 6, 7, 8));
    // Byte 63 of row 15 is the very last one. The alpha value 8 there shows that the clear reached
    // the end of the new buffer.
    EXPECT_EQ(8, image.GetRowPtr(15)[63]);
    // Format 0 or a compressed format: no pixels.
    image.Reinitialize(2, 2, 0);
    EXPECT_EQ(nullptr, image.GetImageData());

    Image source(3, 5, 63), copy;
    FillImage(source, 9);
    copy.CopyFrom(source);
    EXPECT_TRUE(SamePixels(source, copy));
    // Copying an image onto itself must not release or overwrite the pixels before they are read.
    copy.CopyFrom(copy);
    EXPECT_TRUE(SamePixels(source, copy));
}

TEST(ImageTest, InitializeHonoursAMinimumRowSize)
{
    Image image;
    image.Initialize(3, 2, 64, 4);
    // Three pixels need only 12 bytes, so the minimum of 64 wins. Thirty pixels need 120, and
    // there the minimum has no effect.
    EXPECT_EQ(64, image.GetRowBytes());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(image.GetImageData()) % 16);
    image.Initialize(30, 2, 64, 4);
    EXPECT_EQ(120, image.GetRowBytes());
    // A pitch past 32 bits is refused instead of wrapping.
    image.Initialize(0x40000000, 1, 0, 20);
    // At 16 bytes a pixel the pitch would be 2 to the power 34, whose low 32 bits are all zero. A
    // wrapped product would look like a row of no bytes.
    EXPECT_EQ(nullptr, image.GetImageData());
}

TEST(ImageTest, MipLevelsOfA5x3ImageAre2x1And1x1)
{
    // R8 level 0, then 2 x 1 and 1 x 1, then a guard byte.
    std::vector<uint8_t> chain(15 + 2 + 1 + 1, 0xEE);
    const uint8_t level0[15] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
    std::memcpy(chain.data(), level0, 15);
    // Each size is halved and rounded down but not below 1, so 5 x 3 goes to 2 x 1 and then 1 x 1.
    GenerateMipLevels(chain.data(), 5, 3, 1, 63);
    // 5 -> 2 samples x = 0.75 and 3.25; 3 -> 1 takes row 1 whole.
    EXPECT_EQ((60 * 64 + 70 * 192) >> 8, chain[15]);
    // The shift drops the fraction: row 1 gives 17280 >> 8 = 67 and 23680 >> 8 = 92. The last
    // level is made from those two results, (67 + 92) >> 1 = 79, not from level 0.
    EXPECT_EQ((90 * 192 + 100 * 64) >> 8, chain[16]);
    EXPECT_EQ((chain[15] + chain[16]) >> 1, chain[17]);
    EXPECT_EQ(0xEE, chain[18]);

    // A single pixel has no levels to fill.
    uint8_t one[2] = {5, 0xEE};
    GenerateMipLevels(one, 1, 1, 1, 63);
    EXPECT_EQ(0xEE, one[1]);
}

TEST(ImageTest, MipLevelsOfAVolumeAverageSlicepairs)
{
    // 4 x 4 x 3 R8: slices of 10, 30 and 200; then 2 x 2 x 1 and 1 x 1 x 1.
    std::vector<uint8_t> chain(48 + 4 + 1 + 1, 0xEE);
    std::memset(chain.data(), 10, 16);
    std::memset(chain.data() + 16, 30, 16);
    std::memset(chain.data() + 32, 200, 16);
    // Depth 3 halves to 1, so one output slice is made from slices 0 and 1: (10 + 30) / 2 = 20.
    GenerateMipLevels(chain.data(), 4, 4, 3, 63);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(20, chain[48 + i]) << i; // the third slice is not used
    EXPECT_EQ(20, chain[52]);
    EXPECT_EQ(0xEE, chain[53]);

    // Half floats average as floats.
    std::vector<uint16_t> halves(2 * 2 * 2 + 1 + 1, 0);
    for (int i = 0; i < 4; ++i)
    {
        halves[size_t(i)] = FloatToHalf(1.0f);
        halves[size_t(4 + i)] = FloatToHalf(2.0f);
    }
    halves[9] = 0xBEEF;
    GenerateMipLevels(reinterpret_cast<uint8_t*>(halves.data()), 2, 2, 2, 15);
    // 1.5 can be held exactly by a half, so the mean of 1.0 and 2.0 is compared without a
    // tolerance.
    EXPECT_EQ(1.5f, HalfToFloat(halves[8]));
    EXPECT_EQ(0xBEEF, halves[9]);
}

TEST(ImageTest, MipLevelsOfAnEmptyImageWarn)
{
    LogCapture log;
    uint8_t pixels[4] = {};
    GenerateMipLevels(pixels, 0, 4, 1, 4);
    // ASSERT rather than EXPECT, because the next line reads the first log entry and needs it to
    // exist.
    ASSERT_EQ(1, log.Count("Invalid width (0) or height (4) used for creating mipmaps."));
    EXPECT_EQ(kLogTypeWarning, log.Entries()[0].type);
}

struct DecodeCase
{
    int32_t usage;
    bool gamma;
    float expected[4];
};

TEST(ImageTest, DecodeValuesByUsageMode)
{
    // The flag changes only some modes. Usage 2 goes from 5 to 5^2.2 = 34.49 and usage 7 gives
    // 2^2.2 = 4.59, while usage 4 is the same either way. An unknown usage such as 42 gets the
    // neutral 1, 1, 0, 0 of usage 0.
    const DecodeCase cases[] = {
        {9, true, {34.493244f, 2.2f, 0, 1}},
        {9, false, {5, 1, 0, 1}},
        {2, true, {34.493244f, 2.2f, 0, 1}},
        {5, false, {5, 1, 0, 1}},
        {1, false, {2, 1, 0, 0}},
        {7, true, {4.5947938f, 1, 0, 0}},
        {4, true, {2, 1, -1, 0}},
        {4, false, {2, 1, -1, 0}},
        {3, false, {1, 1, 0, 0}},
        {0, true, {1, 1, 0, 0}},
        {42, true, {1, 1, 0, 0}},
    };
    for (const DecodeCase& c : cases)
    {
        float out[4];
        GetTextureDecodeValues(c.usage, c.gamma, out);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.expected[i], out[i]) << "usage " << c.usage << " gamma " << c.gamma << " [" << i << "]";
    }
}

TEST(ImageTest, DecodeValuesWithIntensityScaleByTheIntensity)
{
    // The sRGB curve takes 0.5 to about 0.214.
    const float g05 = std::pow((0.5f + 0.055f) / 1.055f, 2.4f); // 0.5 from gamma to linear
    struct Case
    {
        int32_t usage;
        bool gamma;
        int32_t space;
        float intensity;
        float expected[4];
    } cases[] = {
        {0, false, 1, 0.5f, {g05, 1, 0, 0}},
        {0, true, 0, 0.5f, {0.5f, 1, 0, 0}},
        {1, false, 1, 0.5f, {1.0f, 1, 0, 0}},                // 2I, the colour space aside
        {1, true, 0, 2.0f, {std::pow(4.0f, 2.2f), 1, 0, 0}}, // G(2I) above one
        {2, false, 1, 0.5f, {5 * g05, 1, 0, 1}},
        {2, true, 0, 0.5f, {g05 * 34.493244f, 2.2f, 0, 1}},
        {4, true, 1, 0.5f, {2, 1, -1, 0}},
        {6, false, 0, 3.0f, {1, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float out[4];
        GetTextureDecodeValuesWithIntensity(c.usage, c.gamma, c.space, c.intensity, out);
        // The tolerance grows with the expected value, and the small constant leaves room where
        // zero is expected.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(c.expected[i], out[i], 1e-4f * std::fabs(c.expected[i]) + 1e-6f)
                << "usage " << c.usage << " [" << i << "]";
    }
}
} // namespace
