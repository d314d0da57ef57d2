#pragma once
// A movie played full screen over the engine's view in the platform's player view controller, with or
// without controls and optionally ended by a touch. The engine is paused from creation until the movie ends,
// fails, is touched away or dismissed; then the controller goes and the engine resumes. The shell keeps one
// current full-screen playback, which the application controller asks about on activation. Main thread only.

#include "Classes/VideoPlayer.h"
#include "iOS/AVKit.h"
#include "iOS/GestureRecognizer.h"

#include <memory>
#include <mutex>
#include <string>

namespace shell
{
// Recognised on the first touch that begins on its view.
class UICancelGestureRecognizer : public ios::TapGestureRecognizer
{
public:
    using ios::TapGestureRecognizer::TapGestureRecognizer;
    void touchesBegan(const ios::TouchSet&, const ios::Event&) override { setState(ios::kGestureRecognizerStateEnded); }
};

struct MovieColor
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;
};

class AVKitVideoPlayback : public VideoPlayerDelegate,
                           public ios::ViewControllerTransitioningDelegate,
                           public ios::GestureRecognizerDelegate,
                           public std::enable_shared_from_this<AVKitVideoPlayback>
{
public:
    // Pauses the engine, becomes the current full-screen playback and starts the movie on the next turn of
    // the main run loop.
    static std::shared_ptr<AVKitVideoPlayback> initAndPlay(const ios::URLValue& url, MovieColor bgColor,
                                                           bool showControls, const std::string& videoGravity,
                                                           bool cancelOnTouch);
    ~AVKitVideoPlayback() override;
    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    // Dismisses the controller, unloads the player and resumes a paused engine; safe to call again.
    void finish();

    static bool IsFullScreenMoviePlaying();
    static void TryResumeFullScreenMovie();
    static std::shared_ptr<AVKitVideoPlayback> CurrentFullScreenMovie();

    ios::AVPlayerViewController* videoViewController() const { return m_VideoViewController.get(); }
    VideoPlayer* videoPlayer() const { return m_VideoPlayer.get(); }

    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override { finish(); }
    void onPlayerError(const ios::Error*) override { finish(); }
    void onPlayerTryResume();
    void handleTap(ios::GestureRecognizer& recognizer);
    void* animationControllerForDismissedController(ios::ViewController* dismissed) override;

private:
    AVKitVideoPlayback() = default;
    static void InstallControllerMethods();
    void actuallyStartTheMovie(const ios::URLValue& url);
    void finishLocked();

    std::unique_ptr<ios::AVPlayerViewController> m_VideoViewController;
    std::shared_ptr<VideoPlayer> m_VideoPlayer;
    std::unique_ptr<UICancelGestureRecognizer> m_CancelRecognizer;
    MovieColor m_BgColor;
    std::string m_VideoGravity;
    bool m_ShowControls = false;
    bool m_CancelOnTouch = false;
    std::recursive_mutex m_Monitor;
};
} // namespace shell
