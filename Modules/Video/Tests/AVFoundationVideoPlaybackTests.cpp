// The platform playback over the media loader: its time kept short of the end or wrapped when looping, and a
// playback without the decode passes refused before it opens anything.

#include "Modules/Video/Public/Base/MediaComponent.h"
#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"
#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationVideoPlayback.h"
#include "Modules/Video/Public/Media/AVFoundation/PlayerPriv.h"
#include "Modules/Video/Tests/AVFoundationTestSupport.h"
#include "Modules/Video/Tests/VideoPlaybackTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST(AVFoundationPlaybackTime, StaysShortOfTheEndOrWrapsWhenLooping)
{
    struct Case
    {
        double time, duration;
        bool loop;
        double expected;
    };
    // Times at or past the end without a loop give a moment just before it; with a loop the
    // remainder counts, so 12.5 of 5 is 2.5 and 5 of 5 is 0. A duration of 0 gives 0 either way.
    const Case cases[] = {
        {0.75, 0.75, false, 0.75 - 0x1p-52}, // exact below 1
        {9.0, 0.75, false, 0.75 - 0x1p-52},
        {12.5, 5.0, true, 2.5},
        {5.0, 5.0, true, 0.0},
        {1.25, 5.0, false, 1.25},
        {3.0, 0.0, false, 0.0},
        {3.0, 0.0, true, 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AVFoundationVideoPlayback::PlaybackTime(c.time, c.duration, c.loop))
            << c.time << " of " << c.duration << (c.loop ? " looping" : "");
    // Where d - 2^-52 rounds back to d, the time still lands below it.
    for (double duration : {2.0, 5.0, 3600.0})
    {
        const double time = AVFoundationVideoPlayback::PlaybackTime(duration + 1.0, duration, false);
        EXPECT_LT(time, duration);
        // The result is the nearest double below the end: 2 - 2^-52 for 2.0, but 5 - 2^-50 for
        // 5.0, where doubles lie wider apart. At 0.75 they lie closer, so there 2^-52 is two
        // steps.
        EXPECT_EQ(std::nextafter(duration, 0.0), time);
    }
}

TEST(AVFoundationPlaybackFactory, TakesOnlyPlatformFormatsWithTextureOutput)
{
    // Both conditions must hold: format 0 is refused once texture output is off, and formats 2 and
    // 4 are refused with it on.
    EXPECT_TRUE(AVFoundationPlaybackFactory::CanPlay(0, true));
    EXPECT_TRUE(AVFoundationPlaybackFactory::CanPlay(1, true));
    EXPECT_FALSE(AVFoundationPlaybackFactory::CanPlay(0, false));
    EXPECT_FALSE(AVFoundationPlaybackFactory::CanPlay(2, true));
    EXPECT_FALSE(AVFoundationPlaybackFactory::CanPlay(4, true));
}

class AVFoundationPlaybackTest : public video_test::VideoFileTest
{
protected:
    // The decode table is built once and kept: later tests with the shaders need it built again.
    void TearDown() override
    {
        ReleaseVideoDecodeMaterials();
        video_test::VideoFileTest::TearDown();
    }
    avf_test::MediaClockScope m_Clock;
    LogCapture m_Log;
};

TEST_F(AVFoundationPlaybackTest, WithoutTheDecodePassesTheStatusIsEightNothingOpensAndTheManagerDiscardsIt)
{
    // The case under test needs the decode passes to be absent, so their presence stops the test
    // here.
    ASSERT_FALSE(IsVideoDecodeAvailable());
    // A complete, playable clip, so the refusal below cannot come from the file.
    const avf_test::StoredClip clip = avf_test::StoreClip("avf-playback.bin", video_test::SampleClip());
    const VideoPlatformPlaybackArgs args{clip.path.c_str(), clip.offset, clip.size, 16, 0, true, false,
                                         nullptr, nullptr, nullptr, nullptr};
    {
        AVFoundationVideoPlayback playback(args);
        EXPECT_EQ(8, playback.GetStatus());
        // The loader itself exists, but it has no player item, so nothing was opened.
        EXPECT_EQ(nullptr, playback.GetPlayerPriv()->loader->GetPlayerItem());
        EXPECT_FALSE(playback.IsReady());
    }

    video_test::EnsureJobQueues();
    AVFoundationPlaybackFactory::Install();
    VideoPlaybackMgr manager;
    // The factory is installed before the manager is asked, so the manager makes the platform
    // playback and then throws it away: the caller gets null, not an object with status 8.
    EXPECT_EQ(nullptr, manager.CreatePlayback(clip.path.c_str(), clip.path.c_str(), clip.offset, clip.size, 0, true,
                                              false, nullptr, nullptr, nullptr, nullptr, false));
}
} // namespace
