// The full-screen movie: the engine paused from creation to the end, the player's controller presented once
// the video is ready, and every way a movie ends (its end, an error, a touch, a dismissal).

#include "Classes/AVKitVideoPlayback.h"
#include "Classes/Tests/MovieTestSupport.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Tests/Support/EngineTestHarness.h"
#include "iOS/AVKit.h"
#include "iOS/Fingers.h"
#include "iOS/HostWindow.h"
#include "iOS/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace
{
using namespace movie_test;
using shell::AVKitVideoPlayback;

// Holds what a movie needs around it: a 1920 x 1080 app, a clock that moves only when told to, and
// build settings. Tests begin a movie with Start and may leave it running, since TearDown finishes
// it.
class FullScreenMovieTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The standard defaults are kept in a file in this test's own temporary folder, so no
        // setting passes from one test to the next.
        ios::UserDefaults::SetStandardPath(m_Folder.Path("player.prefs"));
        // The engine pauses only while build settings exist.
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        SetPlayerPauseState(kPlayerRunning);
    }
    void TearDown() override
    {
        // The movie ends first and the queued work is drained while app, clock and settings are
        // all still there. The slot is emptied before the settings object is deleted, so the
        // manager table never points at a deleted object.
        if (m_Playback != nullptr)
            m_Playback->finish();
        m_Playback = nullptr;
        Drain();
        SetPlayerPauseState(kPlayerRunning);
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        EngineTest::TearDown();
    }
    // The background colour has three different channels, so a swapped channel shows up. Tests
    // find it again as 0.2 in the layer's green and as the bytes 26, 51, 77 in the window.
    void Start(const ios::URLValue& url, bool showControls, const std::string& gravity, bool cancelOnTouch)
    {
        m_Playback = AVKitVideoPlayback::initAndPlay(url, shell::MovieColor{0.1f, 0.2f, 0.3f, 1.0f}, showControls,
                                                     gravity, cancelOnTouch);
    }
    bool Presented()
    {
        // The null test matters: before the controller is built and while nothing is presented,
        // both sides of the comparison are null and would count as equal.
        return m_Playback->videoViewController() != nullptr &&
               m_App.root().presentedViewController() == m_Playback->videoViewController();
    }
    bool WaitPresented()
    {
        return PumpUntil([this] { return Presented(); });
    }

    TemporaryFolder m_Folder;
    BuildSettings* m_Build = nullptr;
    MediaClockScope m_Clock;
    MovieAppController m_App{1920.0, 1080.0};
    // Declared last and so destroyed first, before the app and the clock that the movie works
    // with.
    std::shared_ptr<AVKitVideoPlayback> m_Playback;
};

TEST_F(FullScreenMovieTest, TheEnginePausesUntilTheMovieEndsAndTheControllerShowsOnceReady)
{
    // The second round also shows that a new movie can start, pause the engine and be presented
    // after an earlier one has ended.
    for (const bool showControls : {true, false})
    {
        SCOPED_TRACE(showControls ? "controls" : "no controls");
        Start(ClipURL(32, 18, 10), showControls, ios::AVLayerVideoGravityResizeAspect, false);
        // These checks come before anything is pumped, so they see the state that initAndPlay
        // itself leaves: engine paused, movie counted as playing, no controller yet.
        EXPECT_TRUE(ZorvaIsPausedState()) << "paused at creation";
        EXPECT_TRUE(AVKitVideoPlayback::IsFullScreenMoviePlaying());
        EXPECT_EQ(nullptr, m_Playback->videoViewController()) << "built on the next turn";
        ASSERT_TRUE(WaitPresented());
        ios::AVPlayerViewController* controller = m_Playback->videoViewController();
        EXPECT_EQ(showControls, controller->showsPlaybackControls());
        EXPECT_FALSE(controller->allowsPictureInPicturePlayback());
        EXPECT_FLOAT_EQ(0.2f, controller->view()->layer().backgroundColor[1]);
        EXPECT_EQ(m_Playback->videoPlayer()->player(), controller->player());
        EXPECT_TRUE(m_Playback->videoPlayer()->isPlaying());
        EXPECT_EQ(&m_App.hostWindow(), controller->view()->superview()) << "over the whole window";
        // The status bar follows the controls: it is hidden when they are hidden and visible when
        // they show.
        EXPECT_EQ(!showControls, controller->prefersStatusBarHidden());
        EXPECT_TRUE(ZorvaIsPausedState());

        // The load's seek to zero may still be on its way: landing after the clock moved, it would take the
        // movie back to its start for good, as the test's clock moves no more.
        ASSERT_TRUE(LandPendingSeeks(*m_Playback->videoPlayer()->player()));
        // One second is enough to carry the clock past the end of the ten-frame clip; the end is
        // then noticed while pumping.
        m_Clock.Advance(1.0);
        ASSERT_TRUE(PumpUntil([] { return !AVKitVideoPlayback::IsFullScreenMoviePlaying(); }));
        EXPECT_EQ(nullptr, m_App.root().presentedViewController());
        // The playback object is still held here, so the player is released by the end of the
        // movie and not by the object's destruction.
        EXPECT_EQ(nullptr, m_Playback->videoPlayer());
        EXPECT_FALSE(ZorvaIsPausedState()) << "resumed at the end";
        m_Playback = nullptr;
    }
}

TEST_F(FullScreenMovieTest, ErrorsTouchesAndDismissalEndTheMovie)
{
    enum Way
    {
        kError,
        kTouch,
        kDismiss
    };
    // All three ways must leave the same state: no movie playing, no controller presented and the
    // engine running. The checks after the branches are therefore shared.
    for (const Way way : {kError, kTouch, kDismiss})
    {
        SCOPED_TRACE(way);
        // The failure has to be in place before Start, because the item may begin to load as soon
        // as the movie is created.
        if (way == kError)
            ios::avtest::SetItemFailure("The decoder gave up");
        Start(ClipURL(32, 18, 10), true, ios::AVLayerVideoGravityResizeAspect, true);
        if (way == kError)
        {
            // Capturing begins after Start because the message is printed while pumping. The
            // comparison is exact, so any other line printed to stdout in that time would fail the
            // test.
            testing::internal::CaptureStdout();
            ASSERT_TRUE(PumpUntil([] { return !AVKitVideoPlayback::IsFullScreenMoviePlaying(); }));
            EXPECT_EQ("[prepareAsset]Error: The decoder gave up\n", testing::internal::GetCapturedStdout());
            ios::avtest::SetItemFailure("");
        }
        else
        {
            ASSERT_TRUE(WaitPresented());
            // Without this, finding the engine running at the end would prove nothing, as it might
            // never have been paused.
            ASSERT_TRUE(ZorvaIsPausedState());
            if (way == kTouch)
            {
                // The first touch-down ends it, before the finger comes up.
                ASSERT_TRUE(ios::Fingers::Down(1, ios::Point{100.0, 100.0}, 0.0));
                // Checked without pumping, so the movie has to end inside the touch-down call
                // itself.
                EXPECT_FALSE(AVKitVideoPlayback::IsFullScreenMoviePlaying());
                // The finger is lifted so that the next round does not begin with a touch still
                // down.
                ios::Fingers::Up(1, ios::kTouchPhaseEnded, 0.1);
            }
            else
                m_Playback->videoViewController()->userDismiss();
        }
        EXPECT_FALSE(AVKitVideoPlayback::IsFullScreenMoviePlaying());
        EXPECT_EQ(nullptr, m_App.root().presentedViewController());
        EXPECT_FALSE(ZorvaIsPausedState());
        m_Playback = nullptr;
        Drain();
    }
}

TEST_F(FullScreenMovieTest, WithoutCancelOnTouchTapsDoNothing)
{
    Start(ClipURL(32, 18, 10), false, ios::AVLayerVideoGravityResizeAspect, false);
    ASSERT_TRUE(WaitPresented());
    ASSERT_TRUE(ios::Fingers::Down(1, ios::Point{100.0, 100.0}, 0.0));
    ASSERT_TRUE(ios::Fingers::Up(1, ios::kTouchPhaseEnded, 0.1));
    // Gives anything the tap may have queued a chance to run before the checks; otherwise a late
    // dismissal would go unnoticed.
    Drain();
    EXPECT_TRUE(AVKitVideoPlayback::IsFullScreenMoviePlaying());
    EXPECT_TRUE(Presented());
    EXPECT_TRUE(ZorvaIsPausedState());
}

TEST_F(FullScreenMovieTest, ASecondFinishDismissesNothingAndResumesOnlyAPausedEngine)
{
    Start(ClipURL(32, 18, 10), true, ios::AVLayerVideoGravityResizeAspect, false);
    ASSERT_TRUE(WaitPresented());
    m_Playback->finish();
    EXPECT_FALSE(ZorvaIsPausedState());

    // Something else shows a controller and pauses the engine: a second finish leaves the one and resumes.
    ios::ViewController other;
    m_App.root().presentViewController(&other);
    ZorvaPause(1);
    // finish() dismisses only the movie's own controller, and that is no longer the one on screen.
    // The pause is lifted all the same, whoever asked for it.
    m_Playback->finish();
    EXPECT_EQ(&other, m_App.root().presentedViewController());
    EXPECT_FALSE(ZorvaIsPausedState());
    // And one that is not paused is not sent a resume again.
    m_Playback->finish();
    EXPECT_FALSE(ZorvaIsPausedState());
    m_App.root().dismissViewController();
}

TEST_F(FullScreenMovieTest, AspectGravityFillsWhenTheVideoHasTheScreensShape)
{
    struct Case
    {
        int width, height;
        const char* asked;
        const char* shown;
    };
    // 32 x 18 and the 1920 x 1080 app are both 16:9, so fitting and filling show the same picture
    // and aspect turns into aspect fill. 32 x 24 is 4:3, where filling would crop, so aspect
    // stays. A plain resize is left alone even when the shapes match.
    const Case cases[] = {
        {32, 18, ios::AVLayerVideoGravityResizeAspect, ios::AVLayerVideoGravityResizeAspectFill},
        {32, 18, ios::AVLayerVideoGravityResize, ios::AVLayerVideoGravityResize},
        {32, 24, ios::AVLayerVideoGravityResizeAspect, ios::AVLayerVideoGravityResizeAspect},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.asked);
        Start(ClipURL(c.width, c.height, 10), true, c.asked, false);
        ASSERT_TRUE(WaitPresented());
        EXPECT_EQ(c.shown, m_Playback->videoViewController()->videoGravity());
        m_Playback->finish();
        m_Playback = nullptr;
        Drain();
    }
}

TEST_F(FullScreenMovieTest, TheControllerTurnsLikeTheGameAndResumesOnActivation)
{
    // A mask with a single bit set, so the controller's equal answer has to come from the root
    // controller.
    m_App.root().orientations = 1u << 3;
    // The root hides its status bar, so the controller's answer below, not hidden, must be its
    // own. After the movie has finished, a new controller falls back to this value.
    m_App.root().statusBarHidden = true;
    Start(ClipURL(32, 18, 10), true, ios::AVLayerVideoGravityResizeAspect, false);
    ASSERT_TRUE(WaitPresented());
    ios::AVPlayerViewController* controller = m_Playback->videoViewController();
    EXPECT_EQ(1u << 3, controller->supportedInterfaceOrientations());
    EXPECT_FALSE(controller->prefersStatusBarHidden()) << "the controls show, so does the status bar";

    // An activation resumes the movie only when the engine was paused at resignation.
    for (const bool pausedAtResignation : {false, true})
    {
        SCOPED_TRACE(pausedAtResignation ? "paused at resignation" : "paused by the shell");
        // The player is stopped by hand, so whether it plays after the activation depends on the
        // activation alone.
        m_Playback->videoPlayer()->pause();
        ASSERT_FALSE(m_Playback->videoPlayer()->isPlaying());
        // The shell flags are one shared object. They are cleared before each round and again
        // after it, so that neither the next round nor a later test sees these values.
        GetShellFlags() = {};
        GetShellFlags().engineStarted = true;
        GetShellFlags().pausedAtResignation = pausedAtResignation;
        // Whatever the activation prints is captured and dropped, which keeps it out of the test's
        // output.
        testing::internal::CaptureStdout();
        m_App.applicationDidBecomeActive();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(pausedAtResignation, m_Playback->videoPlayer()->isPlaying());
        GetShellFlags() = {};
    }

    m_Playback->finish();
    ios::AVPlayerViewController later;
    EXPECT_TRUE(later.prefersStatusBarHidden()) << "without a movie the root controller answers";
}

TEST_F(FullScreenMovieTest, WithTheHostWindowTheMoviesFramesShowInItPlacedByTheGravity)
{
    // SDL reads the driver's name when its video part starts, so the variable has to be set before
    // the window opens. The offscreen driver needs no display.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(ios::HostWindow::Open("Zorva movie test"));
    int width = 0, height = 0;
    ios::HostWindow::GetSize(width, height);
    // A 4:3 clip on the tall window: fitted, the rows above and below show the background.
    for (const bool fitted : {true, false})
    {
        SCOPED_TRACE(fitted ? "aspect" : "resize");
        uint64_t drawn = ios::HostWindow::PresentedCount();
        Start(ClipURL(32, 24, 10, 100), false,
              fitted ? ios::AVLayerVideoGravityResizeAspect : ios::AVLayerVideoGravityResize, false);
        ASSERT_TRUE(WaitPresented());
        ASSERT_TRUE(LandPendingSeeks(*m_Playback->videoPlayer()->player()));
        const ios::AVPlayerViewController* controller = m_Playback->videoViewController();
        for (const int frame : {0, 2})
        {
            // The clip's frames last 100 ms, so 0.25 s falls in the middle of frame 2, which runs
            // from 0.2 to 0.3 s, well away from a frame change on either side.
            m_Clock.Advance(frame == 0 ? 0.0 : 0.25);
            // Waits for a present newer than the last one counted. A pixel read earlier could
            // still belong to the previous frame or the previous movie.
            ASSERT_TRUE(PumpUntil([drawn] { return ios::HostWindow::PresentedCount() > drawn; }));
            drawn = ios::HostWindow::PresentedCount();
            uint8_t middle[4] = {}, top[4] = {};
            ASSERT_TRUE(ios::HostWindow::ReadPixel(width / 2, height / 2, middle));
            ASSERT_TRUE(ios::HostWindow::ReadPixel(width / 2, 20, top));
            const webm_clip::Colour colour = webm_clip::FrameColour(frame);
            EXPECT_NEAR(colour.r, middle[0], 8) << "frame " << frame;
            EXPECT_NEAR(colour.g, middle[1], 8) << "frame " << frame;
            EXPECT_NEAR(colour.b, middle[2], 8) << "frame " << frame;
            // The background never passes through the video, so it is compared exactly: 0.1, 0.2
            // and 0.3 of 255 are 25.5, 51 and 76.5, rounded to 26, 51 and 77. Decoded frame
            // colours get a tolerance of 8.
            if (fitted)
                EXPECT_EQ((std::vector<int>{26, 51, 77}), (std::vector<int>{top[0], top[1], top[2]}))
                    << "the background colour";
            else
                EXPECT_NEAR(colour.g, top[1], 8) << "stretched over the whole window";
        }
        EXPECT_GE(controller->windowFramesDrawn(), 2u);
        m_Playback->finish();
        m_Playback = nullptr;
        Drain();
        // The count is taken after a first drain, which lets a present already on its way land.
        // From then on it must not move.
        const uint64_t after = ios::HostWindow::PresentedCount();
        Drain();
        EXPECT_EQ(after, ios::HostWindow::PresentedCount()) << "nothing drawn once dismissed";
    }
    ios::HostWindow::Close();
}
} // namespace
