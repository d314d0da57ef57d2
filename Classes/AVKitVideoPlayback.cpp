/*
 * Plays one full-screen movie over a paused engine and restores everything when it ends. Control
 * starts in initAndPlay, moves to actuallyStartTheMovie on a later run loop turn, then to
 * onPlayerReady once the player has loaded, and ends in finishLocked, whichever way the movie
 * stops. s_Current is the shared state: it keeps the running playback alive, answers the static
 * queries and feeds the replaced controller methods.
 */
#include "Classes/AVKitVideoPlayback.h"

#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "iOS/RunLoop.h"

using namespace ios;

namespace shell
{
namespace
{
std::shared_ptr<AVKitVideoPlayback> s_Current;

// Null until the application controller exists, so callers need a fallback.
ViewController* RootViewController()
{
    ZorvaAppController* app = GetAppController();
    return app != nullptr ? app->rootViewController() : nullptr;
}
} // namespace

// The replacements apply to the whole controller class, not to one instance, so one installation
// serves all later playbacks. For the same reason the lambdas capture nothing and look up the
// current state at each call.
void AVKitVideoPlayback::InstallControllerMethods()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The movie turns like the game, and shows the status bar exactly when it shows its controls.
    AVPlayerViewController::ReplaceSupportedInterfaceOrientations(
        [](const AVPlayerViewController&)
        {
            ViewController* root = RootViewController();
            // With no root controller the mask is 0, meaning no orientation at all.
            return root != nullptr ? root->supportedInterfaceOrientations() : 0u;
        });
    AVPlayerViewController::ReplacePrefersStatusBarHidden(
        [](const AVPlayerViewController&)
        {
            // The controller is still null between initAndPlay and the deferred start; in that gap
            // the root controller's answer is used.
            if (s_Current != nullptr && s_Current->m_VideoViewController != nullptr)
                return !s_Current->m_VideoViewController->showsPlaybackControls();
            ViewController* root = RootViewController();
            return root != nullptr && root->prefersStatusBarHidden();
        });
}

std::shared_ptr<AVKitVideoPlayback> AVKitVideoPlayback::initAndPlay(const URLValue& url, MovieColor bgColor,
                                                                    bool showControls, const std::string& videoGravity,
                                                                    bool cancelOnTouch)
{
    InstallControllerMethods();
    // The constructor is private, which std::make_shared cannot reach, hence the plain new.
    std::shared_ptr<AVKitVideoPlayback> playback(new AVKitVideoPlayback());
    ZorvaPause(1);
    playback->m_BgColor = bgColor;
    playback->m_VideoGravity = videoGravity;
    playback->m_ShowControls = showControls;
    playback->m_CancelOnTouch = cancelOnTouch;
    // This reference keeps the playback alive even if the caller drops the returned pointer.
    s_Current = playback;
    // The weak pointer lets a playback destroyed before the next turn stay unstarted; a strong one
    // would hold it until then.
    std::weak_ptr<AVKitVideoPlayback> weak = playback;
    RunLoop::Main().PerformAfterDelay(0.0,
                                      [weak, url]
                                      {
                                          if (std::shared_ptr<AVKitVideoPlayback> self = weak.lock())
                                              self->actuallyStartTheMovie(url);
                                      });
    return playback;
}

AVKitVideoPlayback::~AVKitVideoPlayback()
{
    finishLocked();
}

// Builds the controller first and the player last, because onPlayerReady needs both. Nothing is
// presented here; that waits for the player.
void AVKitVideoPlayback::actuallyStartTheMovie(const URLValue& url)
{
    m_VideoViewController.reset(new AVPlayerViewController());
    m_VideoViewController->setShowsPlaybackControls(m_ShowControls);
    float* background = m_VideoViewController->view()->layer().backgroundColor;
    background[0] = m_BgColor.r;
    background[1] = m_BgColor.g;
    background[2] = m_BgColor.b;
    background[3] = m_BgColor.a;
    m_VideoViewController->setVideoGravity(m_VideoGravity);
    // Being the transitioning delegate is how a dismissal made by the controller itself reaches
    // animationControllerForDismissedController.
    m_VideoViewController->setTransitioningDelegate(this);
    m_VideoViewController->setAllowsPictureInPicturePlayback(false);
    if (m_CancelOnTouch)
    {
        // The playback owns the recogniser, so a strong capture in its action would form a cycle
        // and neither would be freed.
        std::weak_ptr<AVKitVideoPlayback> weak = weak_from_this();
        m_CancelRecognizer.reset(new UICancelGestureRecognizer(
            [weak](GestureRecognizer& recognizer)
            {
                if (std::shared_ptr<AVKitVideoPlayback> self = weak.lock())
                    self->handleTap(recognizer);
            }));
        m_CancelRecognizer->setDelegate(this);
        m_VideoViewController->view()->addGestureRecognizer(m_CancelRecognizer.get());
    }
    m_VideoPlayer = VideoPlayer::Create();
    // Set before loading, so that no callback of the load can come without a delegate.
    m_VideoPlayer->setDelegate(this);
    m_VideoPlayer->loadVideo(url);
}

void AVKitVideoPlayback::onPlayerReady()
{
    // After finishLocked both are null, so a late ready callback does nothing.
    if (m_VideoViewController == nullptr || m_VideoPlayer == nullptr)
        return;
    m_VideoViewController->setPlayer(m_VideoPlayer->player());
    ZorvaAppController* app = GetAppController();
    // The size check below can only turn aspect-fit into aspect-fill; any other gravity the caller
    // chose stays as it is.
    const View* rootView = app != nullptr ? app->rootView() : nullptr;
    if (rootView != nullptr &&
        VideoPlayer::CheckScalingModeAspectFill(m_VideoPlayer->videoSize(),
                                                VideoSize{rootView->bounds().width, rootView->bounds().height}) &&
        m_VideoViewController->videoGravity() == AVLayerVideoGravityResizeAspect)
        m_VideoViewController->setVideoGravity(AVLayerVideoGravityResizeAspectFill);
    m_VideoPlayer->playVideoPlayer();
    ViewController* top = app != nullptr ? app->topMostController() : nullptr;
    // A controller already on top or on its way there is not presented a second time.
    if (top != nullptr && top != m_VideoViewController.get() && !m_VideoViewController->isBeingPresented())
        top->presentViewController(m_VideoViewController.get());
}

void AVKitVideoPlayback::onPlayerTryResume()
{
    if (m_VideoPlayer != nullptr && !m_VideoPlayer->isPlaying())
        m_VideoPlayer->resume();
}

// The recogniser sets the ended state in touchesBegan, so the movie stops as the finger lands, not
// when it lifts.
void AVKitVideoPlayback::handleTap(GestureRecognizer& recognizer)
{
    if (m_CancelOnTouch && recognizer.state() == kGestureRecognizerStateEnded)
        finish();
}

// Used as a dismissal hook only: the null result leaves the platform's standard animation in
// place.
void* AVKitVideoPlayback::animationControllerForDismissedController(ViewController* dismissed)
{
    if (dismissed != nullptr && dismissed == m_VideoViewController.get())
        finish();
    return nullptr;
}

void AVKitVideoPlayback::finish()
{
    // The current reference may be the last one.
    std::shared_ptr<AVKitVideoPlayback> keep = shared_from_this();
    // Without `keep`, clearing s_Current inside could destroy this object while its own mutex is
    // still locked.
    finishLocked();
}

// Shared by finish and the destructor, which cannot go through finish because shared_from_this
// throws once no owner is left. The mutex is recursive, so a callback that re-enters on the same
// thread does not deadlock.
void AVKitVideoPlayback::finishLocked()
{
    std::lock_guard<std::recursive_mutex> lock(m_Monitor);
    ZorvaAppController* app = GetAppController();
    AVPlayerViewController* controller = m_VideoViewController.get();
    if (controller != nullptr && app != nullptr && app->topMostController() == controller &&
        !controller->isBeingDismissed() && controller->presentingViewController() != nullptr)
        controller->presentingViewController()->dismissViewController();
    if (m_VideoPlayer != nullptr)
    {
        m_VideoPlayer->unloadPlayer();
        // The player is shared and may outlive this playback, so it must not keep a pointer to it.
        m_VideoPlayer->setDelegate(nullptr);
    }
    m_VideoPlayer = nullptr;
    if (m_VideoViewController != nullptr || m_CancelRecognizer != nullptr)
    {
        // The recogniser's action or the controller's own dismissal may be what called us: they go once
        // the call has returned.
        std::shared_ptr<AVPlayerViewController> retired(m_VideoViewController.release());
        std::shared_ptr<UICancelGestureRecognizer> recognizer(m_CancelRecognizer.release());
        if (retired != nullptr)
            retired->setTransitioningDelegate(nullptr);
        // The empty block exists for its captures: they hold both objects until the main loop runs
        // it.
        RunLoop::Main().DispatchAsync([retired, recognizer] {});
    }
    // A playback that is no longer the current one leaves its successor registered.
    if (s_Current.get() == this)
        s_Current = nullptr;
    if (ZorvaIsPausedState())
        ZorvaPause(0);
}

bool AVKitVideoPlayback::IsFullScreenMoviePlaying()
{
    // True from initAndPlay on, even before a controller or player exists.
    return s_Current != nullptr;
}

void AVKitVideoPlayback::TryResumeFullScreenMovie()
{
    if (s_Current != nullptr)
        s_Current->onPlayerTryResume();
}

std::shared_ptr<AVKitVideoPlayback> AVKitVideoPlayback::CurrentFullScreenMovie()
{
    return s_Current;
}
} // namespace shell
