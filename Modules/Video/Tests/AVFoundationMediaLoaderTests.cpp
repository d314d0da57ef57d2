// The platform media loader on the framework stand-in: readiness and early play, the time-compressed
// composition behind rates far from 1, the retries of a key that never loads, the streaming watchdog, looping,
// and the errors and warnings of failing items, stalls and odd URLs.

#include "Modules/Video/Tests/AVFoundationTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include "iOS/Dispatch.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using avf_test::LoaderRig;
using ios::CMTime;
using ios::CMTimeGetSeconds;

// Each test gets a fresh media clock scope and log capture. Media time is moved with
// m_Clock.Advance, while pumping a rig lets pending loads, seeks and callbacks finish, so most
// tests alternate the two.
class AVFoundationLoaderTest : public video_test::VideoFileTest
{
protected:
    const avf_test::StoredClip& Clip()
    {
        // The static is initialised on the first call only, so the tests of one process share a
        // single stored file and must not alter it.
        static const avf_test::StoredClip clip = avf_test::StoreClip("avf-sample.bin", video_test::SampleClip());
        return clip;
    }
    bool OpenClip(LoaderRig& rig)
    {
        const avf_test::StoredClip& clip = Clip();
        return rig.loader->OpenWithFile(core::string(clip.path.c_str()), clip.offset, clip.size);
    }
    // This is the form in which the loader names the clip in its error texts: the custom scheme
    // and the percent-escaped path, without offset or size. Tests compare whole messages against
    // it.
    std::string ClipURL() { return "zorvavideo://" + ios::AddPercentEscapes(Clip().path); }

    avf_test::MediaClockScope m_Clock;
    LogCapture m_Log;
};

// IsPlaying is already true while the play is merely requested; the play state tells the two
// apart, moving from kPlayRequested to kPlaying without a second Play call.
TEST_F(AVFoundationLoaderTest, PlayBeforeReadyIsRememberedAndStartsOnceTheOutputIsConfigured)
{
    LoaderRig rig;
    ASSERT_TRUE(OpenClip(rig));
    EXPECT_FALSE(rig.loader->IsReady());
    rig.loader->Play();
    EXPECT_TRUE(rig.loader->IsPlaying());
    EXPECT_EQ(AVFoundationMediaLoader::kPlayRequested, rig.loader->GetPlayState());
    EXPECT_EQ(0u, rig.loader->GetWidth()) << "nothing is known before the tracks are read";
    // Before the tracks are read the loader answers with this fallback scale, so a seek time made
    // early still has a valid scale.
    EXPECT_EQ(1000000000, rig.loader->GetTimeScale());

    ASSERT_TRUE(rig.WaitReady()) << (rig.errors.empty() ? "" : rig.errors.front());
    EXPECT_EQ(1, rig.readyCalls);
    EXPECT_EQ(AVFoundationMediaLoader::kPlaying, rig.loader->GetPlayState());
    EXPECT_EQ(1.0f, rig.loader->GetPlayer()->GetRate());
    EXPECT_EQ(64u, rig.loader->GetWidth());
    EXPECT_EQ(64u, rig.loader->GetHeight());
    EXPECT_NEAR(30.0, rig.loader->GetFrameRate(), 1.0);
    EXPECT_EQ(1, rig.loader->GetCompositionRateMultiplier());
    EXPECT_TRUE(rig.errors.empty());
}

// The player's own rate is the requested rate divided by the multiplier, so 3.0 with a multiplier
// of 4 runs the player at 0.75 over a composition a quarter as long.
TEST_F(AVFoundationLoaderTest, RatesFarFromOneCompressTheCompositionAndSeekWithTolerances)
{
    LoaderRig rig;
    ASSERT_TRUE(OpenClip(rig));
    ASSERT_TRUE(rig.WaitReady());
    rig.loader->Play();
    // Play may start a seek of its own. It has to land first, or it could be mixed up with the
    // seeks the rate changes make below.
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));

    struct Case
    {
        float rate;
        int32_t multiplier;
        float playerRate;
    };
    // In order: each change starts from the multiplier the previous one left.
    const Case cases[] = {{3.0f, 4, 0.75f}, {0.4f, 1, 0.4f}, {1.4f, 1, 1.4f}, {-3.0f, 4, -0.75f},
                          {8.0f, 4, 2.0f}, {9.0f, 8, 1.125f}};
    // The order matters at the upper end: coming from 4, a rate of 8 keeps the multiplier and
    // plays at 8 / 4 = 2.0, but 9 would need 2.25, so the multiplier moves to 8 and the player
    // runs at 1.125.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        rig.loader->SetPlaybackRate(c.rate);
        EXPECT_EQ(c.multiplier, rig.loader->GetCompositionRateMultiplier());
        ios::CMTime before, after;
        // Read without pumping, because SetPlaybackRate issues its seek before it returns. A seek
        // is made even if the multiplier stays: from 0.4 to 1.4 it remains 1, yet the tolerance
        // goes from 0.2 to 0.7.
        rig.loader->GetPlayer()->GetLastSeekTolerances(before, after);
        // Half the player's rate, in seconds: 3.0 with multiplier 4 gives 3 / 8 = 0.375. It is
        // granted only on the side playback is heading for, after the target when forward and
        // before it when backward; the other side stays 0.
        const double tolerance = std::fabs(c.rate) / (2.0 * c.multiplier);
        // In the track's time scale (milliseconds).
        EXPECT_NEAR(c.rate > 0 ? 0.0 : tolerance, CMTimeGetSeconds(before), 1e-3);
        EXPECT_NEAR(c.rate < 0 ? 0.0 : tolerance, CMTimeGetSeconds(after), 1e-3);
        ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
        EXPECT_FLOAT_EQ(c.playerRate, rig.loader->GetPlayer()->GetRate());
        // Only the composition shrinks. The loader's own duration stays in media time, so callers
        // don't see the multiplier.
        EXPECT_NEAR(rig.loader->GetDuration() / c.multiplier,
                    CMTimeGetSeconds(rig.loader->GetComposition()->GetDuration()), 1e-3);
    }
}

TEST_F(AVFoundationLoaderTest, TheCurrentTimeDuringAMultiplierChangeIsThePendingSeekTime)
{
    LoaderRig rig;
    ASSERT_TRUE(OpenClip(rig));
    ASSERT_TRUE(rig.WaitReady());
    rig.loader->Play();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
    m_Clock.Advance(0.5);
    EXPECT_NEAR(0.5, CMTimeGetSeconds(rig.loader->GetCurrentTime()), 1e-3);

    rig.loader->SetPlaybackRate(3.0f);
    // The flag is set within the SetPlaybackRate call and holds until the seek's completion has
    // run, which nothing here has pumped yet.
    ASSERT_TRUE(rig.loader->IsChangingCompositionRateMultiplier());
    // The seek has landed on the framework's side and the item plays on, but until its completion has run on
    // the main thread the loader answers where it is going.
    ios::DispatchQueue::Global(ios::DispatchPriority::kDefault).WaitUntilIdle();
    m_Clock.Advance(0.1);
    // Item time is compressed time: the seek lands at 0.5 / 4 = 0.125, then 0.1 s at player rate
    // 0.75 adds 0.075. That makes 0.2, or 0.8 in media time.
    EXPECT_NEAR(0.8, CMTimeGetSeconds(rig.loader->GetPlayerItem()->GetCurrentTime()) * 4, 2e-3);
    EXPECT_NEAR(0.5, CMTimeGetSeconds(rig.loader->GetCurrentTime()), 1e-3);
    EXPECT_EQ(0, ios::CMTimeCompare(rig.loader->GetPendingSeekTime(), rig.loader->GetCurrentTime()));

    // Flushing runs the waiting completion on this thread. The pending time is then dropped and
    // the answer jumps from 0.5 to the item's real position.
    rig.loader->UpdateQueueFlush();
    ASSERT_TRUE(rig.SeekSettled());
    EXPECT_NEAR(0.8, CMTimeGetSeconds(rig.loader->GetCurrentTime()), 2e-3) << "media time runs three times as fast";
}

TEST_F(AVFoundationLoaderTest, ATracksKeyThatNeverLoadsIsRetriedFourTimesThenReportedOnce)
{
    ios::avtest::SetFailingKeys({"tracks"});
    LoaderRig rig;
    // The counter is shared by all loaders, so only the difference from this starting value
    // belongs to the open below.
    const uint64_t loadsBefore = ios::avtest::GetKeyLoadCount();
    ASSERT_TRUE(OpenClip(rig));
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.errors.empty(); }));
    // Keeps pumping after the first error so that a second report or a further retry would have
    // time to show up in the counts below.
    rig.PumpFor(0.2);
    ASSERT_EQ(1u, rig.errors.size());
    EXPECT_EQ("Player failed to load \"" + ClipURL() + "\"", rig.errors.front());
    EXPECT_EQ(2, rig.loader->GetStatus());
    EXPECT_EQ(5u, ios::avtest::GetKeyLoadCount() - loadsBefore) << "the first load and four retries";
    EXPECT_FALSE(rig.loader->IsReady());

    // Another key is not retried.
    ios::avtest::SetFailingKeys({"duration"});
    LoaderRig other;
    const uint64_t otherBefore = ios::avtest::GetKeyLoadCount();
    ASSERT_TRUE(OpenClip(other));
    ASSERT_TRUE(other.PumpUntil([&] { return !other.errors.empty(); }));
    EXPECT_EQ(1u, ios::avtest::GetKeyLoadCount() - otherBefore);
}

// The expected size is bitsPerSecond / frameRate moved to the nearest power of two, then held
// between 131,072 and 16,777,216. The cases of 300,000 and 400,000 lie on either side of 393,216,
// the midpoint between 262,144 and 524,288. A rate of zero, in either argument, gives the lower
// bound.
TEST(AVFoundationLoaderReadChunk, IsAboutOneFrameOfDataAsAPowerOfTwoWithinItsBounds)
{
    struct Case
    {
        double bitsPerSecond;
        double frameRate;
        uint64_t chunk;
    };
    const Case cases[] = {
        {2000000.0, 25.0, 131072},      // 80,000 per frame: 65,536 is nearer, raised to the floor
        {0.0, 25.0, 131072},            // no rate known
        {300000.0 * 30, 30.0, 262144},   // 300,000 per frame: 262,144 is nearer than 524,288
        {400000.0 * 30, 30.0, 524288},   // 400,000 per frame: 524,288 is nearer
        {1600000.0 * 25, 25.0, 2097152}, // 1,600,000 per frame: 2,097,152 is nearer
        {100000000.0, 1.0, 16777216},    // cut to 16 MiB
        {1000000.0, 0.0, 131072},            // no frame rate
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.chunk, AVFoundationMediaLoader::ReadChunkSizeForDataRate(c.bitsPerSecond, c.frameRate))
            << c.bitsPerSecond << " bits/s at " << c.frameRate;
}

TEST_F(AVFoundationLoaderTest, SetLoopBeforeReadyIsIgnoredAndTheEndWhileLoopingSeeksToZero)
{
    LoaderRig rig;
    ASSERT_TRUE(OpenClip(rig));
    rig.loader->SetLoop(true);
    // The early request is dropped, not remembered as an early Play is, so a caller has to set
    // looping again once the loader is ready.
    EXPECT_FALSE(rig.loader->GetLoop());
    ASSERT_TRUE(rig.WaitReady());
    rig.loader->SetLoop(true);
    EXPECT_TRUE(rig.loader->GetLoop());
    // With kNone the player neither pauses nor advances by itself at the end, which leaves the
    // loader free to seek back to zero.
    EXPECT_EQ(ios::AVPlayerActionAtItemEnd::kNone, rig.loader->GetPlayer()->GetActionAtItemEnd());
    rig.loader->Play();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));

    // Goes past the end of the clip, whose last frame starts at 29 * 33 = 957 ms. The render pass
    // and the pumping then let the end be noticed and the seek back be completed.
    m_Clock.Advance(1.2);
    rig.Render();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.endCalls == 1 && rig.SeekSettled(); }));
    EXPECT_TRUE(rig.loader->IsPlaying());
    EXPECT_LT(CMTimeGetSeconds(rig.loader->GetCurrentTime()), 0.1) << "back at the start";
    m_Clock.Advance(0.3);
    EXPECT_NEAR(0.3, CMTimeGetSeconds(rig.loader->GetCurrentTime()), 0.01) << "and playing on";

    // Without looping the end pauses.
    rig.loader->SetLoop(false);
    // Playback stood near 0.3, so this passes the end again. The end callback counts this one too,
    // looping or not.
    m_Clock.Advance(1.0);
    rig.Render();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.endCalls == 2; }));
    EXPECT_FALSE(rig.loader->IsPlaying());
    EXPECT_EQ(0.0f, rig.loader->GetPlayer()->GetRate());
}

TEST_F(AVFoundationLoaderTest, FailingItemsAndUnsupportedContentAreReportedThroughTheErrorCallback)
{
    {
        ios::avtest::SetItemFailure("The decoder is out of order");
        LoaderRig rig;
        ASSERT_TRUE(OpenClip(rig));
        ASSERT_TRUE(rig.PumpUntil([&] { return !rig.errors.empty(); }));
        EXPECT_EQ("Error decoding " + ClipURL() + "\nThe decoder is out of order", rig.errors.front());
        EXPECT_FALSE(rig.loader->IsReady());
        ios::avtest::SetItemFailure("");
    }
    {
        // Bytes that are no WebM: the asset loads but is not playable.
        const std::string path = video_test::WriteBytes("avf-noise.bin", std::vector<uint8_t>(5000, 0x33));
        LoaderRig rig;
        ASSERT_TRUE(rig.loader->OpenWithFile(core::string(path.c_str()), 0, 5000));
        ASSERT_TRUE(rig.PumpUntil([&] { return !rig.errors.empty(); }));
        EXPECT_EQ(1, m_Log.Count("Video unsupported by hardware: may not play smoothly or play at all."));
        // Finding the text at position 0 checks only how the message begins, leaving the
        // framework's reason after it open.
        EXPECT_EQ(0u, rig.errors.front().find("Error decoding zorvavideo://")) << rig.errors.front();
    }
    {
        LoaderRig rig;
        // A file that cannot be opened is refused at once through the return value, unlike the
        // failures above, which arrive later through the error callback.
        EXPECT_FALSE(rig.loader->OpenWithFile(core::string("/no/such/clip.bin"), 0, 100));
        EXPECT_EQ(2, rig.loader->GetStatus());
        EXPECT_FALSE(rig.loader->OpenWithURL(core::string("")));
        EXPECT_EQ(2, rig.loader->GetStatus());
    }
}

TEST_F(AVFoundationLoaderTest, ABackslashInAURLIsWarnedAboutAndReplaced)
{
    LoaderRig rig;
    const std::string folder = Clip().path.substr(0, Clip().path.rfind('/'));
    const std::string text = folder + "\\clips\\missing.mp4";
    EXPECT_TRUE(rig.loader->OpenWithURL(core::string(text.c_str())));
    EXPECT_EQ(1, m_Log.Count("URL passed to VideoPlayer contains '\\' which is explicitly forbidden by RFC 2396. They "
                             "were changed to '/'.\n" + text + "\n"));
    ASSERT_TRUE(rig.PumpUntil([&] { return !rig.errors.empty(); }));
    EXPECT_EQ("Player failed to load \"file://" + ios::AddPercentEscapes(folder + "/clips/missing.mp4") + "\"",
              rig.errors.front());
}

TEST_F(AVFoundationLoaderTest, AStallIsLoggedAndPlaybackResumesWithASeekAndARouteChangeRestarts)
{
    LoaderRig rig;
    ASSERT_TRUE(OpenClip(rig));
    ASSERT_TRUE(rig.WaitReady());
    rig.loader->Play();
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
    m_Clock.Advance(0.25);
    rig.loader->GetPlayerItem()->PostStall();
    // Waits for the start of the message only, so that a wrong remainder fails in the exact
    // comparison below and not as a timeout.
    ASSERT_TRUE(rig.PumpUntil([&] { return m_Log.Count("Video playback stalled at") > 0; }));
    EXPECT_EQ(1, m_Log.Count("Video playback stalled at 0.25s. Forcing resume.\n\nUnable to maintain real-time "
                             "playback of clip."));
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
    // The media clock has not moved since the stall, so the resuming seek must return to the same
    // 0.25 s.
    EXPECT_NEAR(0.25, CMTimeGetSeconds(rig.loader->GetCurrentTime()), 0.01);

    ios::PostAudioSessionRouteChange(1);
    // Something that must not happen gives no condition to wait for, so the loader gets a fixed
    // time in which to react.
    rig.PumpFor(0.1);
    EXPECT_EQ(0, m_Log.Count("Restarting video playback after audio device change")) << "only for a lost device";
    ios::PostAudioSessionRouteChange(ios::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
    ASSERT_TRUE(rig.PumpUntil([&] { return m_Log.Count("Restarting video playback after audio device change") == 1; }));
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled() && rig.loader->GetPlayer()->GetRate() == 1.0f; }));
    // Pausing before the second lost-device notice must keep the count at 1: a restart here would
    // set a clip playing that the user had paused.
    rig.loader->Pause();
    ios::PostAudioSessionRouteChange(ios::AVAudioSessionRouteChangeReasonOldDeviceUnavailable);
    rig.PumpFor(0.1);
    EXPECT_EQ(1, m_Log.Count("Restarting video playback after audio device change")) << "not while paused";
    EXPECT_TRUE(rig.errors.empty());
}

TEST_F(AVFoundationLoaderTest, PixelBuffersHoldTheFramesDueAtTheMediaTimesAskedFor)
{
    LoaderRig rig;
    ASSERT_TRUE(OpenClip(rig));
    ASSERT_TRUE(rig.WaitReady());
    // A failed ASSERT leaves only this lambda, so the remaining times are still checked.
    auto check = [&](double seconds) {
        SCOPED_TRACE(seconds);
        // Frames start every 33 ms: 0.5 s gives 500 / 33 = 15.15, so frame 15. The small addition
        // keeps a time exactly on a frame start from falling to the frame before through rounding,
        // and 29 is the last of the 30 frames.
        const int frame = std::min(29, int(std::floor(seconds * 1000.0 / 33.0 + 1e-9)));
        ios::CVPixelBufferRef buffer = rig.loader->CopyPixelBufferForItemTime(ios::CMTimeMakeWithSeconds(seconds, 600000));
        ASSERT_NE(nullptr, buffer);
        ASSERT_EQ(64u, buffer->width);
        ASSERT_EQ(64u, buffer->height);
        EXPECT_EQ(ios::kCVPixelFormatType_32BGRA, buffer->pixelFormat);
        const webm_clip::Colour colour = webm_clip::FrameColour(frame);
        // Keeps the largest difference of any channel over the whole picture, with bytes in the
        // order blue, green, red, alpha. One limit of 8 then covers every pixel.
        int worst = 0;
        for (size_t i = 0; i < buffer->pixels.size(); i += 4)
        {
            worst = std::max(worst, std::abs(int(buffer->pixels[i + 0]) - colour.b));
            worst = std::max(worst, std::abs(int(buffer->pixels[i + 1]) - colour.g));
            worst = std::max(worst, std::abs(int(buffer->pixels[i + 2]) - colour.r));
            worst = std::max(worst, std::abs(int(buffer->pixels[i + 3]) - 255));
        }
        EXPECT_LE(worst, 8) << "frame " << frame;
    };
    // These times fall on frames 0, 3, 15, 21 and 29. They must all differ, because a frame that
    // was just copied gives null when asked for again.
    for (double seconds : {0.0, 0.1, 0.5, 0.7, 0.98})
        check(seconds);
    EXPECT_EQ(nullptr, rig.loader->CopyPixelBufferForItemTime(ios::CMTimeMakeWithSeconds(0.98, 600000)))
        << "no new buffer for the frame already copied";

    // Compressed four times, the same media times give the same frames.
    rig.loader->Play();
    rig.loader->SetPlaybackRate(3.0f);
    ASSERT_TRUE(rig.PumpUntil([&] { return rig.SeekSettled(); }));
    ASSERT_EQ(4, rig.loader->GetCompositionRateMultiplier());
    // The loader takes media time here and maps it itself: 0.2 s lies at 0.05 s in the composition
    // but must still give frame 6, and 0.6 s frame 18.
    for (double seconds : {0.2, 0.6})
        check(seconds);
}
} // namespace
