// The shell's video player on the platform player: readiness in either order, seeking by whole seconds,
// the duration's answers, the volume mix, the aspect-fill check and how errors are printed and reported.

#include "Classes/Tests/MovieTestSupport.h"
#include "Classes/VideoPlayer.h"
#include "iOS/AVFoundation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace movie_test;
using shell::VideoPlayer;

// Drives one player with a hand-moved media clock and a delegate that records its calls. The
// player is declared last and so is destroyed first, before the delegate it reports to and the
// clock.
class ShellVideoPlayerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Draining after the unload lets reports that are already queued run while the delegate
        // still exists. Some tests have unloaded the player by then, so a second unload must be
        // harmless.
        m_Player->unloadPlayer();
        Drain();
    }
    bool LoadAndWait(const ios::URLValue& url)
    {
        m_Player->setDelegate(&m_Delegate);
        // The order of the conditions matters: player() is dereferenced only after readiness has
        // been seen. Waiting for pending seeks as well means a test starts with none outstanding.
        return m_Player->loadVideo(url) && PumpUntil([this] { return m_Player->readyToPlay(); }) &&
               LandPendingSeeks(*m_Player->player());
    }

    MediaClockScope m_Clock;
    RecordingPlayerDelegate m_Delegate;
    std::shared_ptr<VideoPlayer> m_Player = VideoPlayer::Create();
};

TEST_F(ShellVideoPlayerTest, ReadyOnlyOnceBothTheItemAndItsStatusAreReportedInEitherOrder)
{
    for (const bool statusFirst : {true, false})
    {
        SCOPED_TRACE(statusFirst ? "status first" : "current item first");
        // The keys are loaded before the player sees the asset, so prepareAsset can create the
        // item at once and the test can then feed in the reports by hand.
        std::shared_ptr<ios::AVURLAsset> asset = ios::AVURLAsset::Create(ClipURL(32, 18, 10), false);
        // Set on a framework thread.
        std::atomic<bool> loaded{false};
        asset->LoadValuesAsynchronously({"tracks", "playable"}, [&loaded] { loaded.store(true); });
        ASSERT_TRUE(PumpUntil([&loaded] { return loaded.load(); }));
        m_Player->setDelegate(&m_Delegate);
        // The records start afresh in each turn, so one readiness is expected per order rather
        // than a running total.
        m_Delegate = RecordingPlayerDelegate();
        // The framework's own reports wait on the main queue, which is not turned here.
        m_Player->prepareAsset(asset, {"tracks", "playable"});
        const ios::AVPlayerItem* item = m_Player->playerItem().get();
        ASSERT_NE(nullptr, item);
        if (statusFirst)
            m_Player->observeItemStatus(item, ios::AVPlayerItemStatus::kReadyToPlay, ios::Error());
        else
            m_Player->observeCurrentItem(true);
        EXPECT_EQ(0, m_Delegate.ready);
        EXPECT_FALSE(m_Player->readyToPlay());
        // A report of no current item must not complete readiness, nor does it withdraw an earlier
        // one. In the second turn true came before this false, and the status alone then makes the
        // player ready.
        m_Player->observeCurrentItem(false);
        EXPECT_EQ(0, m_Delegate.ready) << "no current item is no readiness";
        if (statusFirst)
            m_Player->observeCurrentItem(true);
        else
            m_Player->observeItemStatus(item, ios::AVPlayerItemStatus::kReadyToPlay, ios::Error());
        EXPECT_EQ(1, m_Delegate.ready);
        EXPECT_TRUE(m_Player->readyToPlay());
        EXPECT_EQ(32.0, m_Player->videoSize().width);
        EXPECT_EQ(18.0, m_Player->videoSize().height);
        m_Player->unloadPlayer();
        // The framework's own reports have waited on the main queue until now. They run here,
        // after the unload, and must not raise the count above 1.
        Drain();
        EXPECT_EQ(1, m_Delegate.ready) << "reports of an unloaded player are dropped";
    }
}

TEST_F(ShellVideoPlayerTest, SeeksByWholeSecondsAndAnswersTheDurationOnlyWhileReady)
{
    EXPECT_EQ(0.0, m_Player->durationSeconds());
    ASSERT_TRUE(LoadAndWait(ClipURL(16, 16, 100)));
    EXPECT_NEAR(4.0, m_Player->durationSeconds(), 0.05);
    EXPECT_FALSE(m_Player->isPlaying());

    // 2.7 is rounded to 3, where truncation would give 2. The wait below only asks for a time
    // above 0, so a wrong target shows up in the comparison rather than as a timeout.
    m_Player->seekTo(2.7f);
    // The seek lands on a framework thread.
    ASSERT_TRUE(PumpUntil([this] { return ios::CMTimeGetSeconds(m_Player->player()->GetCurrentTime()) > 0.0; }));
    EXPECT_EQ(3.0, ios::CMTimeGetSeconds(m_Player->player()->GetCurrentTime()))
        << "the nearest whole second, never 2.7";
    // Both tolerances must be zero; with any slack the platform may land on a nearby time instead
    // of the exact second.
    ios::CMTime before, after;
    m_Player->player()->GetLastSeekTolerances(before, after);
    EXPECT_EQ(0, ios::CMTimeCompare(ios::kCMTimeZero, before));
    EXPECT_EQ(0, ios::CMTimeCompare(ios::kCMTimeZero, after));

    ASSERT_TRUE(m_Player->playVideoPlayer());
    EXPECT_TRUE(m_Player->isPlaying());
    m_Player->pause();
    EXPECT_FALSE(m_Player->isPlaying());
    m_Player->resume();
    EXPECT_TRUE(m_Player->isPlaying());

    m_Player->unloadPlayer();
    EXPECT_EQ(0.0, m_Player->durationSeconds());
    EXPECT_FALSE(m_Player->readyToPlay());
    EXPECT_FALSE(m_Player->playVideoPlayer()) << "nothing plays once unloaded";
    EXPECT_EQ(0.0, m_Player->videoSize().width);

    // Readiness must still be reached when the duration is unknown. duration() then hands on the
    // invalid time, while durationSeconds() turns it into 0.
    ios::avtest::SetUnknownDurations(true);
    ASSERT_TRUE(LoadAndWait(ClipURL(16, 16, 100)));
    EXPECT_FALSE(ios::CMTimeIsValid(m_Player->duration()));
    EXPECT_EQ(0.0, m_Player->durationSeconds()) << "a duration without its valid flag";
}

TEST_F(ShellVideoPlayerTest, TheEndIsReportedAndASecondLoadReusesThePlayer)
{
    ASSERT_TRUE(LoadAndWait(ClipURL(16, 16, 10)));
    shell::VideoPlayerView view(ios::Rect{0.0, 0.0, 64.0, 64.0});
    ASSERT_TRUE(m_Player->playToView(&view));
    EXPECT_EQ(m_Player->player(), view.player());
    // A clip made with 100 lasts 4 seconds above, so this one with 10 lasts about 0.4, and
    // advancing by 1 second passes its end.
    m_Clock.Advance(1.0);
    ASSERT_TRUE(PumpUntil([this] { return m_Delegate.finished == 1; }));

    // Holding a reference keeps the first player alive, so a new player could not appear at the
    // same address and pass for it.
    const std::shared_ptr<ios::AVPlayer> first = m_Player->player();
    const ios::AVPlayerItem* firstItem = m_Player->playerItem().get();
    ASSERT_TRUE(m_Player->loadVideo(ClipURL(32, 18, 10)));
    // The new item arrives after loadVideo has returned, so the test waits for the item to change
    // before comparing players.
    ASSERT_TRUE(PumpUntil([this, firstItem] { return m_Player->playerItem().get() != firstItem; }));
    EXPECT_EQ(first, m_Player->player());
    EXPECT_EQ(m_Player->playerItem(), first->GetCurrentItem());
}

TEST_F(ShellVideoPlayerTest, TheVolumeIsMixedIntoEveryAudioTrackOnceReady)
{
    // Without a loaded item there is nothing to put a mix on, so the call reports false.
    EXPECT_FALSE(m_Player->setAudioVolume(0.5f));
    ASSERT_TRUE(LoadAndWait(ClipURL(16, 16, 10, 40, 2)));
    ASSERT_TRUE(m_Player->setAudioVolume(0.25f));
    const ios::AVAudioMixRef mix = m_Player->playerItem()->GetAudioMix();
    ASSERT_NE(nullptr, mix);
    ASSERT_EQ(2u, mix->inputParameters.size());
    for (const ios::AVAudioMixInputParametersRef& parameters : mix->inputParameters)
    {
        EXPECT_TRUE(parameters->hasVolume);
        EXPECT_EQ(0.25f, parameters->volume);
    }
    // Two entries for one track would pass the count and volume checks; differing IDs show that
    // each track has its own.
    EXPECT_NE(mix->inputParameters[0]->trackID, mix->inputParameters[1]->trackID);
}

TEST(ShellVideoPlayerAspect, FillsOnlyWhenTheShapesMatchToThePixel)
{
    struct Case
    {
        double w, h, sw, sh;
        bool fill;
    };
    // 1280x720 scales by 1.5 both ways to 1920x1080 and fills. 1920x1080 scaled to a height of
    // 1125 is 2000 wide, short of 2436, and 1440 is short of 1920 at equal height, so neither
    // fills.
    const Case cases[] = {
        {1920, 1080, 1920, 1080, true},
        {1920, 1080, 2436, 1125, false},
        {1280, 720, 1920, 1080, true},
        {1440, 1080, 1920, 1080, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.fill, VideoPlayer::CheckScalingModeAspectFill({c.w, c.h}, {c.sw, c.sh}))
            << c.w << "x" << c.h << " on " << c.sw << "x" << c.sh;
    // Both URLs end in .webm, so it is the local file against the remote address that decides, not
    // the extension.
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(ios::URLValue::FileURLWithPath("/tmp/a.webm")));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(ios::URLValue::FromString("https://example.invalid/a.webm")));
}

TEST_F(ShellVideoPlayerTest, ErrorsPrintTheirCategoryAndReachTheDelegate)
{
    m_Player->setDelegate(&m_Delegate);
    struct Case
    {
        ios::Error error;
        const char* printed;
    };
    // A failure reason gets a line of its own after the description; when it is empty, no blank
    // line is printed.
    const Case cases[] = {
        {ios::Error{-1, "Cannot open", ""}, "[prepareAsset]Error: Cannot open\n"},
        {ios::Error{-2, "Cannot decode", "The file is damaged"},
         "[prepareAsset]Error: Cannot decode\nThe file is damaged\n"},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout();
        m_Player->reportError(c.error, "prepareAsset");
        EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout());
    }
    testing::internal::CaptureStdout();
    m_Player->reportErrorWithString("canAddOutput returned false", "prepareReader");
    EXPECT_EQ("[prepareReader]Error: canAddOutput returned false\n", testing::internal::GetCapturedStdout());
    // The string form reaches the delegate with an empty description: its message is only printed.
    EXPECT_EQ((std::vector<std::string>{"Cannot open", "Cannot decode", ""}), m_Delegate.errors);

    // A key that fails to load ends the preparation.
    ios::avtest::SetFailingKeys({"playable"});
    m_Delegate.errors.clear();
    testing::internal::CaptureStdout();
    // Loading is accepted here because the key fails later; the error arrives while the queue is
    // pumped.
    ASSERT_TRUE(m_Player->loadVideo(ClipURL(16, 16, 10)));
    const bool reported = PumpUntil([this] { return !m_Delegate.errors.empty(); });
    // The capture is ended before the assertion, which could otherwise leave the test with
    // standard output still redirected.
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(reported);
    EXPECT_EQ(0u, printed.find("[prepareAsset]Error: ")) << printed;
    EXPECT_EQ(nullptr, m_Player->player());
    EXPECT_FALSE(m_Player->loadVideo(ios::URLValue())) << "no asset for a null URL";
}
} // namespace
