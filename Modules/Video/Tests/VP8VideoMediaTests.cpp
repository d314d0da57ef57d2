// The WebM/VP8 media over clips of known frame colours: open errors, the rate estimate, alpha, seeking, the
// end of the stream and frames that do not fit what the file stated.

#include "Modules/Video/Public/Base/SimpleMediaAttributes.h"
#include "Modules/Video/Public/Media/VP8/VP8VideoMedia.h"
#include "Modules/Video/Tests/VideoTestClips.h"
#include "Runtime/Graphics/Image.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
using webm_clip::AlphaLayout;
using webm_clip::ClipDescription;
using webm_clip::Colour;

// One media object is opened several times within a test, so the tests also cover what an open
// must clear from the clip before.
class VP8VideoMediaTest : public video_test::VideoFileTest
{
protected:
    VP8VideoMedia media;

    // The media's files close before the file system goes.
    void TearDown() override
    {
        media.Close();
        VideoFileTest::TearDown();
    }

    // The pixel at the picture's centre.
    static const uint8_t* Centre(const Image& image)
    {
        // Four bytes a pixel: for a 64 by 64 picture this is row 32, byte 128. The pointer is into
        // the image and follows its next read.
        return image.GetRowPtr(image.GetHeight() / 2) + (image.GetWidth() / 2) * 4;
    }
    // VP8 is lossy and the colours pass through YUV, so each channel may be off by 8. Alpha is
    // left to the callers.
    static void ExpectColour(Colour expected, const uint8_t* pixel, int frame)
    {
        EXPECT_NEAR(expected.r, pixel[0], 8) << "frame " << frame;
        EXPECT_NEAR(expected.g, pixel[1], 8) << "frame " << frame;
        EXPECT_NEAR(expected.b, pixel[2], 8) << "frame " << frame;
    }
};

struct OpenErrorCase
{
    const char* name;
    std::string message; // the message's text before the path
    bool opens;
};

TEST_F(VP8VideoMediaTest, OpenErrorsAreLoggedOnceWithThePath)
{
    const std::string notEbml = video_test::WriteBytes("text.webm", {'n', 'o', 't', ' ', 'w', 'e', 'b', 'm'});
    // The second file has an audio track and no video; the third and fourth name codecs the media
    // does not play, one for video and one for sound.
    ClipDescription audioOnly;
    audioOnly.writeVideoTrack = false;
    audioOnly.audio.push_back({});
    ClipDescription vp9;
    vp9.videoCodecId = "V_VP9";
    vp9.frameCount = 2;
    ClipDescription opus;
    opus.frameCount = 2;
    webm_clip::AudioTrack opusTrack;
    opusTrack.codecId = "A_OPUS";
    opusTrack.codecPrivate = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd'};
    opus.audio.push_back(opusTrack);

    const std::string paths[] = {notEbml, video_test::ClipPath("audio-only.webm", audioOnly),
                                 video_test::ClipPath("vp9.webm", vp9), video_test::ClipPath("opus.webm", opus)};
    const std::string messages[] = {"Error: Unable to read movie header for " + paths[0] +
                                        "\n\nmkvparser::EBMLHeader::Parse() failed",
                                    "Error: No video tracks were found in " + paths[1],
                                    "Error: Unsupported video codec 'VP9' found in " + paths[2],
                                    "Error: Unsupported codec 'OPUS' found in audio track 0 of " + paths[3]};
    // Only the last file opens: a video codec that cannot be decoded refuses the clip, while an
    // audio codec costs its track and still logs an error.
    for (int i = 0; i < 4; ++i)
    {
        LogCapture log;
        const bool opened = media.Open(paths[i].c_str(), 0, 0, 'r', nullptr);
        EXPECT_EQ(i == 3, opened) << messages[i];
        EXPECT_EQ(1, log.Count(messages[i])) << messages[i];
        EXPECT_EQ(1, log.Count("Error:")) << messages[i];
        media.Close();
    }
    // The Opus track is played without: no channels, no rate.
    ASSERT_TRUE(media.Open(paths[3].c_str(), 0, 0, 'r', nullptr));
    EXPECT_EQ(1, media.GetAttributes().GetAudioTrackCount());
    EXPECT_EQ(0, media.GetAttributes().GetAudioChannelCount(0));
    EXPECT_EQ(0u, media.GetAttributes().GetAudioSampleRate(0));
    Image frame(64, 64, 4);
    EXPECT_TRUE(media.ReadFrameRGBA(&frame, nullptr));
    dynamic_array<float> samples(kMemTempAlloc);
    EXPECT_FALSE(media.ReadAudioSamples(0, samples));
    // Only reading is supported.
    EXPECT_FALSE(media.Open(paths[3].c_str(), 0, 0, 'w', nullptr));
}

TEST_F(VP8VideoMediaTest, RateComesFromTheFirstSecondOfBlockTimesWhenTheTrackStatesNone)
{
    ClipDescription clip;
    // No stated rate leaves the block times: one frame every 40 ms makes 1000 / 40 = 25 a second.
    // The 40 frames last 1.6 s, more than the second that is looked at, and 1.6 s at 25 is again
    // 40 frames.
    clip.frameRate = 0.0;
    clip.frameTimeMs = 40;
    clip.frameCount = 40;
    ASSERT_TRUE(media.Open(video_test::ClipPath("every-40ms.webm", clip).c_str(), 0, 0, 'r', nullptr));
    EXPECT_FLOAT_EQ(25.0f, media.GetAttributes().GetFrameRate());
    EXPECT_EQ(40u, media.GetFrameCount());
    // The estimate rewound the stream: the first frame read is frame 0.
    Image frame(64, 64, 4);
    VideoFrameInfo info;
    ASSERT_TRUE(media.ReadFrameRGBA(&frame, &info));
    EXPECT_EQ(0u, info.frameIndex);
    ExpectColour(webm_clip::FrameColour(0), Centre(frame), 0);

    // One frame gives no two times: the playback's own rate.
    ClipDescription single;
    single.frameRate = 0.0;
    single.frameCount = 1;
    ASSERT_TRUE(media.Open(video_test::ClipPath("single.webm", single).c_str(), 0, 0, 'r', nullptr));
    EXPECT_FLOAT_EQ(30.0f, media.GetAttributes().GetFrameRate());
    // A default duration gives the rate.
    ClipDescription stated;
    stated.frameRate = 0.0;
    // 20,000,000 ns is 20 ms a frame, and 1000 / 20 gives 50.
    stated.defaultDurationNs = 20000000;
    stated.frameCount = 2;
    ASSERT_TRUE(media.Open(video_test::ClipPath("default-duration.webm", stated).c_str(), 0, 0, 'r', nullptr));
    EXPECT_FLOAT_EQ(50.0f, media.GetAttributes().GetFrameRate());
}

TEST_F(VP8VideoMediaTest, FramesDecodeToTheirColoursAsRGBAAndAsPlanesAndTheEndFixesTheCount)
{
    ClipDescription clip = video_test::SampleClip();
    clip.durationMs = 2000.0; // states more frames than there are
    const std::string path = video_test::ClipPath("long-stated.webm", clip);
    ASSERT_TRUE(media.Open(path.c_str(), 0, 0, 'r', nullptr));
    int32_t width, height;
    media.GetAttributes().GetSize(width, height);
    EXPECT_EQ(64, width);
    EXPECT_EQ(64, height);
    // The count is first the stated 2 s at 30 frames a second, twice what the file holds.
    EXPECT_EQ(60u, media.GetFrameCount());
    Image frame(64, 64, 4);
    VideoFrameInfo info;
    for (int n = 0; n < 30; ++n)
    {
        ASSERT_TRUE(media.ReadFrameRGBA(&frame, &info)) << n;
        EXPECT_EQ(uint64_t(n), info.frameIndex);
        ExpectColour(webm_clip::FrameColour(n), Centre(frame), n);
        EXPECT_EQ(255, Centre(frame)[3]);
    }
    // The failed read finds the end and corrects the count to the 30 frames that were there. It
    // leaves info alone, so that still names frame 29.
    EXPECT_FALSE(media.ReadFrameRGBA(&frame, &info));
    EXPECT_EQ(30u, media.GetFrameCount());
    EXPECT_EQ(29u, info.frameIndex);

    ASSERT_TRUE(media.Rewind());
    // Chroma planes are half the size each way, so [16] in them and [32] in Y are the same point
    // of the picture.
    Image y(64, 64, 1), u(32, 32, 1), v(32, 32, 1);
    for (int n = 0; n < 3; ++n)
    {
        ASSERT_TRUE(media.ReadFrameYUV(&y, &u, &v, &info));
        const Colour c = webm_clip::FrameColour(n);
        // The usual integer form of RGB to video-range BT.601: black gives Y 16, and white 16 +
        // ((220 * 255 + 128) >> 8) = 235. For any grey the chroma weights cancel to 0, which
        // leaves 128.
        const int ey = 16 + ((66 * c.r + 129 * c.g + 25 * c.b + 128) >> 8);
        const int eu = 128 + ((-38 * c.r - 74 * c.g + 112 * c.b + 128) >> 8);
        const int ev = 128 + ((112 * c.r - 94 * c.g - 18 * c.b + 128) >> 8);
        EXPECT_NEAR(ey, y.GetRowPtr(32)[32], 4) << n;
        EXPECT_NEAR(eu, u.GetRowPtr(16)[16], 4) << n;
        EXPECT_NEAR(ev, v.GetRowPtr(16)[16], 4) << n;
    }
}

TEST_F(VP8VideoMediaTest, AlphaReadsBackFromBlockAdditionsAndFromTheRightHalf)
{
    ClipDescription additions;
    additions.frameCount = 4;
    additions.alpha = AlphaLayout::BlockAdditions;
    // No attributes are passed: alpha in block additions is found from the file itself.
    ASSERT_TRUE(media.Open(video_test::ClipPath("alpha-additions.webm", additions).c_str(), 0, 0, 'r', nullptr));
    EXPECT_EQ(kVideoAlphaInStream, media.GetAttributes().GetAlphaMode());
    Image frame(64, 64, 4);
    for (int n = 0; n < 4; ++n)
    {
        ASSERT_TRUE(media.ReadFrameRGBA(&frame, nullptr)) << n;
        ExpectColour(webm_clip::FrameColour(n), Centre(frame), n);
        EXPECT_NEAR(255 - n * 8, Centre(frame)[3], 8) << n;
    }

    ClipDescription split;
    split.width = 256;
    split.height = 256;
    split.frameCount = 2;
    split.alpha = AlphaLayout::SideBySide;
    // The values are far apart against the tolerance of 8, so alpha kept from the first frame
    // would show in the second.
    split.alphaValue = [](int n) { return uint8_t(n == 0 ? 64 : 192); };
    SimpleMediaAttributes desired;
    // The open is told of the split, since here half of the picture is alpha; the size it then
    // reports is that of the colour half, 256 and not 512.
    desired.SetAlphaMode(kVideoAlphaSplit);
    desired.SetAlphaLayout(1);
    ASSERT_TRUE(media.Open(video_test::ClipPath("split-512.webm", split).c_str(), 0, 0, 'r', &desired));
    int32_t width, height;
    media.GetAttributes().GetSize(width, height);
    EXPECT_EQ(256, width);
    EXPECT_EQ(256, height);
    EXPECT_EQ(kVideoAlphaSplit, media.GetAttributes().GetAlphaMode());
    Image half(256, 256, 4);
    for (int n = 0; n < 2; ++n)
    {
        ASSERT_TRUE(media.ReadFrameRGBA(&half, nullptr));
        ExpectColour(webm_clip::FrameColour(n), Centre(half), n);
        EXPECT_NEAR(n == 0 ? 64 : 192, Centre(half)[3], 8) << n;
    }
}

TEST_F(VP8VideoMediaTest, BackwardSeekRestartsAtTheEarlierCueAndDecodesUpToTheTime)
{
    const std::string path = video_test::ClipPath("sample.webm", video_test::SampleClip());
    ASSERT_TRUE(media.Open(path.c_str(), 0, 0, 'r', nullptr));
    Image frame(64, 64, 4);
    VideoFrameInfo info;
    // Reads frames 0 to 24, so frame 15 lies behind and the seek has to go back.
    for (int n = 0; n < 25; ++n)
        ASSERT_TRUE(media.ReadFrameRGBA(&frame, &info));
    ASSERT_TRUE(media.SeekToFrame(15));
    ASSERT_TRUE(media.ReadFrameRGBA(&frame, &info));
    EXPECT_EQ(15u, info.frameIndex);
    // A VP8 frame that is not a key frame builds on earlier ones, so the right colour here means
    // decoding restarted early enough and ran through the frames between.
    ExpectColour(webm_clip::FrameColour(15), Centre(frame), 15);
    // Back to the first cue, then forward again.
    ASSERT_TRUE(media.SeekToFrameAndRead(1, &frame));
    ExpectColour(webm_clip::FrameColour(1), Centre(frame), 1);
    // The last frame is 29; an index equal to the count is refused, as is a negative time.
    EXPECT_FALSE(media.SeekToFrame(30));
    EXPECT_FALSE(media.Seek(-1.0, 0.0));

    // Without cues there is no seeking.
    ClipDescription noCues = video_test::SampleClip();
    noCues.writeCues = false;
    ASSERT_TRUE(media.Open(video_test::ClipPath("no-cues.webm", noCues).c_str(), 0, 0, 'r', nullptr));
    ASSERT_TRUE(media.ReadFrameRGBA(&frame, nullptr));
    // Frame 20 lies ahead and could be reached by reading on, yet without cues even that seek is
    // refused.
    EXPECT_FALSE(media.SeekToFrame(20));
}

TEST_F(VP8VideoMediaTest, AFileCutShortFailsItsReadOnceAndStaysFailed)
{
    // The frames before the cut play; the next read fails with an error naming the clip and the frame, and every
    // read after it (a rewind's included) fails. The media logs nothing: its playback reports the error when it
    // reaches it.
    const std::vector<uint8_t> whole = webm_clip::WriteClip(video_test::SampleClip());
    Image frame(64, 64, 4);
    // For the first two cuts the first unreadable frame is known and compared. The third, at two
    // thirds of the file, has -1 for unknown, so only the bounds below apply: at least one frame
    // and fewer than 30.
    const video_test::CutSample cases[] = {
        video_test::kCutSamples[0], video_test::kCutSamples[1], {whole.size() * 2 / 3, -1}};
    for (const video_test::CutSample& c : cases)
    {
        const std::string path = video_test::CutSamplePath("cut-" + std::to_string(c.size) + ".webm", c.size);
        LogCapture log;
        ASSERT_TRUE(media.Open(path.c_str(), 0, 0, 'r', nullptr)) << c.size;
        int read = 0;
        VideoFrameInfo info;
        // The limit of 40 ends the loop should the failure never come. Afterwards read is the
        // number of good frames and, counting from 0, the index of the frame that failed.
        while (read < 40 && media.ReadFrameRGBA(&frame, &info))
            ExpectColour(webm_clip::FrameColour(read), Centre(frame), read), ++read;
        if (c.firstUnreadable >= 0)
        {
            EXPECT_EQ(c.firstUnreadable, read) << c.size;
        }
        EXPECT_GT(read, 0) << c.size;
        EXPECT_LT(read, 30) << c.size;
        EXPECT_EQ(2, media.GetError()) << c.size;
        // At a regular end the count would have dropped to the frames read; a failure leaves the
        // stated 30.
        EXPECT_EQ(30u, media.GetFrameCount()) << "an unreadable stream has not ended";
        EXPECT_EQ(uint64_t(read - 1), info.frameIndex) << "no frame after the cut";
        EXPECT_FALSE(media.ReadFrameRGBA(&frame, nullptr));
        // Frame 0 lies before the cut and was read earlier, but the rewind does not lift the
        // failure.
        EXPECT_TRUE(media.Rewind());
        EXPECT_FALSE(media.ReadFrameRGBA(&frame, nullptr));
        // Still the first frame that failed, after two more failed reads.
        EXPECT_EQ("Error: Unable to read frame " + std::to_string(read) + " of " + path,
                  std::string(media.GetErrorMessage().c_str()))
            << c.size;
        EXPECT_EQ(0, log.Count("Error:")) << c.size;
    }

    // Named by the clip's own name when the playback gives one; an open starts without the error.
    const std::string path = video_test::CutSamplePath("cut-6500.webm", 6500);
    {
        LogCapture log;
        // The second argument replaces the path in the message; the file is still opened by the
        // path.
        ASSERT_TRUE(media.OpenRequest(path.c_str(), "Assets/Video/Cut.webm", 0, 0, 'r', nullptr));
        EXPECT_EQ(0, media.GetError());
        EXPECT_TRUE(media.GetErrorMessage().empty());
        while (media.ReadFrameRGBA(&frame, nullptr))
        {
        }
        EXPECT_EQ("Error: Unable to read frame 15 of Assets/Video/Cut.webm",
                  std::string(media.GetErrorMessage().c_str()));
        // Opened again on the same object without a Close between, to show the error of the last
        // clip is gone.
        ASSERT_TRUE(media.OpenRequest(path.c_str(), "Assets/Video/Cut.webm", 0, 0, 'r', nullptr));
        EXPECT_EQ(0, media.GetError());
        EXPECT_TRUE(media.GetErrorMessage().empty());
        EXPECT_EQ(0, log.Count("Error:"));
    }

    // Bytes after a whole segment are not the stream's: it plays to its end.
    std::vector<uint8_t> trailed = whole;
    trailed.insert(trailed.end(), 16, 0);
    {
        LogCapture log;
        ASSERT_TRUE(media.Open(video_test::WriteBytes("trailed.webm", trailed).c_str(), 0, 0, 'r', nullptr));
        int read = 0;
        while (read < 40 && media.ReadFrameRGBA(&frame, nullptr))
            ++read;
        EXPECT_EQ(30, read);
        EXPECT_EQ(0, media.GetError());
        EXPECT_EQ(0, log.Count("Error:"));
    }
}

TEST_F(VP8VideoMediaTest, DataTheFileMisstatesEndsTheStreamOrRefusesTheFrame)
{
    const std::vector<uint8_t> whole = webm_clip::WriteClip(video_test::SampleClip());
    Image frame(64, 64, 4);

    // The same bytes as a window inside a larger file.
    std::vector<uint8_t> padded(1000, 0xAB);
    padded.insert(padded.end(), whole.begin(), whole.end());
    // Offset and size pick the clip out of the file; the 0, 0 of the other opens means the whole
    // file. The 1000 bytes before it are no header, so reading from 0 would fail to open.
    ASSERT_TRUE(media.Open(video_test::WriteBytes("padded.resource", padded).c_str(), 1000, whole.size(), 'r',
                           nullptr));
    ASSERT_TRUE(media.ReadFrameRGBA(&frame, nullptr));
    ExpectColour(webm_clip::FrameColour(0), Centre(frame), 0);

    // A duration no frame index holds: the count is held to the 64-bit range and seeking there finds nothing.
    ClipDescription endless = video_test::SampleClip();
    endless.durationMs = 1e300;
    ASSERT_TRUE(media.Open(video_test::ClipPath("endless.webm", endless).c_str(), 0, 0, 'r', nullptr));
    // The count is unsigned but frame indices are signed, so INT64_MAX is the largest count whose
    // indices all fit.
    EXPECT_EQ(uint64_t(INT64_MAX), media.GetFrameCount());
    // Half the count is a valid index by the stated length, so the seek itself succeeds, unlike
    // one at the count or past it.
    EXPECT_TRUE(media.SeekToFrame(int64_t(media.GetFrameCount() / 2)));
    EXPECT_FALSE(media.ReadFrameRGBA(&frame, nullptr));

    // A frame of another size than the file stated is refused, and the next read goes on.
    ClipDescription resized;
    resized.frameCount = 5;
    // Frames 0 to 2 fit the stated size; frame 3 is the first that does not.
    resized.resizeFromFrame = 3;
    ASSERT_TRUE(media.Open(video_test::ClipPath("resized.webm", resized).c_str(), 0, 0, 'r', nullptr));
    for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(media.ReadFrameRGBA(&frame, nullptr)) << n;
    EXPECT_FALSE(media.ReadFrameRGBA(&frame, nullptr));
    EXPECT_EQ(0, media.GetError()) << "a frame the decoder refuses is skipped, the stream stays readable";
}
} // namespace
