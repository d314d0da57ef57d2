#pragma once
// Stand-ins for the platform's player view controller and player layer. The controller owns a view that,
// once presented, fills the presenter's window on top of everything else (so touches reach it); a user's
// dismissal first asks the transitioning delegate for the dismissal animation, as the system does.
// Presentation and dismissal take no time. Two of the controller's answers can be replaced process-wide,
// as a class's methods are. While presented with the host window open, the controller draws its player's
// frame of the moment into that window on every display refresh, placed by its video gravity over the view's
// background colour. Main thread only.

#include "Platform/iOS/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ios
{
class AVPlayer;
class AVPlayerItem;
class AVPlayerItemVideoOutput;
class View;

extern const char* const AVLayerVideoGravityResize;
extern const char* const AVLayerVideoGravityResizeAspect;
extern const char* const AVLayerVideoGravityResizeAspectFill;

class AVPlayerLayer
{
public:
    const std::shared_ptr<AVPlayer>& player() const { return m_Player; }
    void setPlayer(std::shared_ptr<AVPlayer> player) { m_Player = std::move(player); }
    const std::string& videoGravity() const { return m_Gravity; }
    void setVideoGravity(const std::string& gravity) { m_Gravity = gravity; }

private:
    std::shared_ptr<AVPlayer> m_Player;
    std::string m_Gravity = AVLayerVideoGravityResizeAspect;
};

class ViewControllerTransitioningDelegate
{
public:
    virtual ~ViewControllerTransitioningDelegate() = default;
    // Null: the system's own animation.
    virtual void* animationControllerForDismissedController(ViewController* dismissed) = 0;
};

class AVPlayerViewController : public ViewController
{
public:
    AVPlayerViewController();
    ~AVPlayerViewController() override;

    const std::shared_ptr<AVPlayer>& player() const { return m_Layer.player(); }
    void setPlayer(std::shared_ptr<AVPlayer> player) { m_Layer.setPlayer(std::move(player)); }
    const AVPlayerLayer& playerLayer() const { return m_Layer; }
    bool showsPlaybackControls() const { return m_ShowsControls; }
    void setShowsPlaybackControls(bool shows) { m_ShowsControls = shows; }
    const std::string& videoGravity() const { return m_Layer.videoGravity(); }
    void setVideoGravity(const std::string& gravity) { m_Layer.setVideoGravity(gravity); }
    ViewControllerTransitioningDelegate* transitioningDelegate() const { return m_TransitioningDelegate; }
    void setTransitioningDelegate(ViewControllerTransitioningDelegate* delegate) { m_TransitioningDelegate = delegate; }
    bool allowsPictureInPicturePlayback() const { return m_AllowsPictureInPicture; }
    void setAllowsPictureInPicturePlayback(bool allows) { m_AllowsPictureInPicture = allows; }
    // Transitions take no time here.
    bool isBeingPresented() const { return false; }
    bool isBeingDismissed() const { return false; }

    unsigned supportedInterfaceOrientations() const override;
    bool prefersStatusBarHidden() const override;
    void didPresentOver(ViewController* presenter) override;
    void didDismiss() override;

    // The user closes the movie (the Done button or a swipe): the delegate is asked, then the presenter
    // dismisses the controller. Nothing when it is not presented.
    void userDismiss();

    // Replacements of the two answers for every player view controller; null restores the platform's.
    typedef std::function<unsigned(const AVPlayerViewController&)> OrientationsMethod;
    typedef std::function<bool(const AVPlayerViewController&)> StatusBarMethod;
    static void ReplaceSupportedInterfaceOrientations(OrientationsMethod method);
    static void ReplacePrefersStatusBarHidden(StatusBarMethod method);

    // Frames drawn into the host window since the presentation (tests).
    uint64_t windowFramesDrawn() const { return m_WindowFrames; }

private:
    void StartWindowFrames();
    void StopWindowFrames();
    void DrawWindowFrame();

    std::unique_ptr<View> m_OwnView;
    AVPlayerLayer m_Layer;
    bool m_ShowsControls = true;
    bool m_AllowsPictureInPicture = true;
    ViewControllerTransitioningDelegate* m_TransitioningDelegate = nullptr;
    // The host window's side: the item its output is attached to and the refresh timer.
    std::shared_ptr<AVPlayerItem> m_WindowItem;
    std::shared_ptr<AVPlayerItemVideoOutput> m_WindowOutput;
    uint64_t m_WindowTimer = 0;
    uint64_t m_WindowFrames = 0;
};
} // namespace ios
