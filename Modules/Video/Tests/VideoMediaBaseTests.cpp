// Media attributes, the clip media's timing rules, the 4:2:0 converter and the clip-media factory.

#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"
#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/Media/VP8/VP8MediaAttributes.h"
#include "Modules/Video/Public/Media/VP8/VP8VideoMedia.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Checks media attributes, the conversion between frames and times, the YUV to RGBA converter and
// the clip-media factory, all without a video file. TimingMedia supplies little more than
// attributes and a frame count, so the timing results come from its base class VideoMedia. The
// converter works on small hand-written planes whose expected values can be worked out by hand.
// Objects made by Clone or by the factory belong to the test, which releases them.
TEST(VideoMediaAttributes, DefaultsCopiesAndTrackAccessOutOfRange)
{
    SimpleMediaAttributes attributes;
    int32_t x, y, w, h, num, den;
    // Until a size is set, -1 in all four values marks the crop as unset.
    attributes.GetCrop(x, y, w, h);
    EXPECT_EQ(-1, x);
    EXPECT_EQ(-1, y);
    EXPECT_EQ(-1, w);
    EXPECT_EQ(-1, h);
    attributes.GetPixelAspectRatio(num, den);
    EXPECT_EQ(1, num);
    EXPECT_EQ(1, den);
    EXPECT_EQ(0, attributes.GetAudioTrackCount());
    EXPECT_EQ(7, attributes.GetMediaType());
    // With no tracks at all, index 0 is already out of range and reads as 0.
    EXPECT_EQ(0, attributes.GetAudioChannelCount(0));

    // SetSize sets the crop with it; a clone copies the tracks but keeps its own media type.
    attributes.SetSize(320, 200);
    attributes.GetCrop(x, y, w, h);
    EXPECT_EQ(0, x);
    EXPECT_EQ(200, h);
    // The count must come before the per-track setters, which ignore an index beyond it, as with
    // track 5 below. Track 0 is left unset and keeps 0 channels.
    attributes.SetAudioTrackCount(2);
    attributes.SetAudioChannelCount(1, 2);
    attributes.SetAudioSampleRate(1, 44100);
    attributes.SetAudioLanguage(1, "fra");
    attributes.SetAudioLanguage(5, "ignored");
    VP8MediaAttributes vp8;
    vp8.CopyFrom(attributes);
    EXPECT_EQ(4, vp8.GetMediaType());
    MediaAttributes* clone = vp8.Clone(kMemVideo);
    EXPECT_EQ(4, clone->GetMediaType());
    EXPECT_EQ(2, clone->GetAudioTrackCount());
    EXPECT_EQ(0, clone->GetAudioChannelCount(0));
    EXPECT_EQ(2, clone->GetAudioChannelCount(1));
    EXPECT_EQ(44100u, clone->GetAudioSampleRate(1));
    EXPECT_STREQ("fra", clone->GetAudioLanguage(1).c_str());
    EXPECT_STREQ("", clone->GetAudioLanguage(5).c_str());
    // The clone belongs to the caller and is released under the label it was made with.
    ZORVA_DELETE(clone, kMemVideo);
}

// A media with only attributes, for the base's timing rules.
class TimingMedia : public VideoMedia
{
public:
    SimpleMediaAttributes attributes;
    // Returned by GetFrameCount and divided by the rate for the duration: 90 frames at 30 give 3
    // seconds.
    uint64_t frames = 0;
    const MediaAttributes& GetAttributes() const override { return attributes; }
    void SetAudioTrackEnabled(uint16_t, bool) override {}
    bool ReadFrame(ImageReference*) override { return false; }
    bool ReadAudioSamples(uint16_t, dynamic_array<float>&) override { return false; }
    bool Seek(double, double) override { return false; }
    bool SeekToFrame(int64_t) override { return false; }
    bool SeekToFrameAndRead(int64_t, ImageReference*) override { return false; }
    bool SeekAndRead(double, ImageReference*) override { return false; }
    uint64_t GetFrameCount() const override { return frames; }
    void GetFrameRange(int64_t& first, int64_t& last) const override { first = last = 0; }
    core::string GetPath() const override { return core::string(); }
};

TEST(VideoMediaTiming, FramesRoundTripAtEveryRateAndRateZeroHasNoDuration)
{
    TimingMedia media;
    media.frames = 90;
    // Rates such as 23.976 have no exact binary form, so a computed time can land just below its
    // frame's boundary. The round trip must still give n and not n - 1.
    for (float rate : {1.0f, 23.976f, 24.0f, 29.97f, 30.0f, 59.94f, 60.0f, 119.88f, 0.5f})
    {
        media.attributes.SetFrameRate(rate);
        for (int64_t n = 0; n < 2000; n += 7)
            ASSERT_EQ(n, media.TimeToFrame(media.FrameToTime(n))) << "rate " << rate << " frame " << n;
    }
    media.attributes.SetFrameRate(30.0f);
    EXPECT_DOUBLE_EQ(3.0, media.GetDuration());
    // The 90 frames are still there, but dividing them by a rate of 0 would give infinity; the
    // duration must be 0 instead.
    media.attributes.SetFrameRate(0.0f);
    EXPECT_EQ(0.0, media.GetDuration());
}

struct ConvertCase
{
    uint8_t y, cb, cr;
    uint8_t r, g, b;
};

TEST(VideoYUVConvert, FixedPointColoursClampingOddWidthsAndAlphaBesideLuma)
{
    // Red follows (74 * y + 102 * cr - 14240) >> 6. Luma 16 with neutral chroma gives 0, and 235
    // gives 16206 >> 6 = 253. The last case gives 30640 >> 6 = 478, which is clamped to 255.
    const ConvertCase cases[] = {
        {16, 128, 128, 0, 0, 0},
        {235, 128, 128, 253, 253, 253},
        {255, 128, 255, 255, 173, 255},
    };
    for (const ConvertCase& c : cases)
    {
        // Two luma samples share one chroma sample, so both pixels must come out identical, as the
        // memcmp checks.
        uint8_t luma[2] = {c.y, c.y}, cb = c.cb, cr = c.cr;
        uint8_t out[8] = {};
        ImageReference target(2, 1, 8, 4, out);
        VideoYUVPlanes planes;
        planes.y = luma;
        planes.u = &cb;
        planes.v = &cr;
        ConvertYUV420ToRGBA32(planes, target);
        EXPECT_EQ(c.r, out[0]) << int(c.y);
        EXPECT_EQ(c.g, out[1]) << int(c.y);
        EXPECT_EQ(c.b, out[2]) << int(c.y);
        EXPECT_EQ(255, out[3]);
        EXPECT_EQ(0, std::memcmp(out, out + 4, 4));
    }

    // Width 5: columns 0-3 in pairs, column 4 alone with the chroma of columns 4-5; 2 rows share a chroma row.
    uint8_t luma[2 * 5] = {100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    uint8_t cb[3] = {128, 128, 128}, cr[3] = {90, 160, 230};
    uint8_t out[2 * 5 * 4] = {};
    ImageReference wide(5, 2, 20, 4, out);
    VideoYUVPlanes planes;
    planes.y = luma;
    planes.u = cb;
    planes.v = cr;
    // The second luma row starts 5 bytes on. The chroma strides are not set, because both image
    // rows use the same single chroma row.
    planes.yStride = 5;
    ConvertYUV420ToRGBA32(planes, wide);
    // Red does not depend on cb. For luma 100 the three cr values give 36, 148 and, clamped from
    // 259, 255. Column 4 therefore shows whether the last pixel takes its own chroma sample or
    // that of the pair before it.
    const auto red = [](int y, int v) { return std::min(255, std::max(0, (74 * y + 102 * v - 14240) >> 6)); };
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(red(100, cr[x / 2]), out[row * 20 + x * 4]) << "column " << x;

    // Alpha beside the luma: a 4-pixel image reads alpha from luma bytes 4-7 of each row.
    uint8_t split[2 * 8] = {16, 16, 16, 16, 10, 20, 30, 40, 16, 16, 16, 16, 50, 60, 70, 80};
    uint8_t splitOut[2 * 4 * 4] = {};
    ImageReference four(4, 2, 16, 4, splitOut);
    VideoYUVPlanes sideBySide;
    sideBySide.y = split;
    // Twice the image width, since each row holds 4 luma bytes and then 4 alpha bytes.
    sideBySide.yStride = 8;
    sideBySide.u = cb;
    sideBySide.v = cb;
    sideBySide.alphaBesideLuma = true;
    ConvertYUV420ToRGBA32(sideBySide, four);
    // Row by row: entry 4 is the first pixel of the second row, read from split[12].
    const uint8_t alphas[] = {10, 20, 30, 40, 50, 60, 70, 80};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(alphas[i], splitOut[i * 4 + 3]) << i;
}

TEST(VideoClipMediaFactory, OnlyTypeFourHasASoftwareMedia)
{
    EXPECT_EQ(nullptr, CreateVideoClipMedia(0));
    EXPECT_EQ(nullptr, CreateVideoClipMedia(3));
    VideoClipMedia* media = CreateVideoClipMedia(4);
    ASSERT_NE(nullptr, media);
    // The factory returns the base type, so the cast is what shows which class was made.
    EXPECT_NE(nullptr, dynamic_cast<VP8VideoMedia*>(media));
    EXPECT_EQ(4, media->GetAttributes().GetMediaType());
    DestroyVideoClipMedia(media);
    // Null is accepted, so a caller may pass on the factory's result for a type it does not
    // support.
    DestroyVideoClipMedia(nullptr);
}
} // namespace
