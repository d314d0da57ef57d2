#pragma once
// Stand-ins for view controllers and the system's interface rotation. A controller manages one view (not
// owned), answers the orientations it supports and hears its view's life cycle. The interface orientation
// (the application's status-bar orientation) turns when the key window's root controller does not allow the
// current one, when attemptRotationToDeviceOrientation finds the device held in an allowed one, and when
// the device turns: the root controller hears the size transition with a coordinator that carries the
// rotation and runs the completions after the turn. The device orientation is injected by hosts and tests.
// Main thread only.

#include "Platform/iOS/AffineTransform.h"

#include <functional>
#include <vector>

namespace ios
{
class View;
class Window;

// Interface orientations: 1 portrait, 2 portrait upside down, 3 landscape right, 4 landscape left; the
// mask of orientation o is 1 << o.
enum : unsigned
{
    kInterfaceOrientationMaskAll = 30,
};

class TransitionCoordinator
{
public:
    explicit TransitionCoordinator(const AffineTransform& target) : m_Target(target) {}
    AffineTransform targetTransform() const { return m_Target; }
    // The animation runs along the turn, the completion after it.
    void animateAlongsideTransition(std::function<void()> animation, std::function<void()> completion);
    // The system's side: animations, then completions, each once.
    void RunAnimations();
    void Complete();

private:
    AffineTransform m_Target;
    std::vector<std::function<void()>> m_Animations;
    std::vector<std::function<void()>> m_Completions;
};

class ViewController
{
public:
    ViewController() = default;
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    View* view() const { return m_View; }
    // In a window the new view fills it in place of the old one.
    void setView(View* view);
    Window* window() const { return m_Window; }
    // The window's side of setRootViewController.
    void setWindow(Window* window) { m_Window = window; }

    virtual unsigned supportedInterfaceOrientations() const { return kInterfaceOrientationMaskAll; }
    virtual bool shouldAutorotate() const { return true; }
    virtual bool prefersStatusBarHidden() const { return false; }
    virtual int preferredStatusBarStyle() const { return 0; }
    virtual unsigned preferredScreenEdgesDeferringSystemGestures() const { return 0; }
    virtual bool prefersHomeIndicatorAutoHidden() const { return false; }

    virtual void viewWillTransitionToSize(double width, double height, TransitionCoordinator* coordinator);
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void viewWillAppear(bool) {}
    virtual void viewDidAppear(bool) {}
    virtual void viewWillDisappear(bool) {}
    virtual void viewDidDisappear(bool) {}
    // Will and did appear (disappear), once per showing.
    void appear();
    void disappear();

    // The system asks the controller again; counted for whoever checks.
    void setNeedsUpdateOfHomeIndicatorAutoHidden() { ++m_HomeIndicatorUpdates; }
    void setNeedsUpdateOfScreenEdgesDeferringSystemGestures() { ++m_SystemGestureUpdates; }
    int homeIndicatorUpdates() const { return m_HomeIndicatorUpdates; }
    int systemGestureUpdates() const { return m_SystemGestureUpdates; }

    // Not owned.
    ViewController* presentedViewController() const { return m_Presented; }
    ViewController* presentingViewController() const { return m_Presenting; }
    // Without animation: the change is done when the call returns.
    void presentViewController(ViewController* controller);
    void dismissViewController();
    // The presented side of both, for controllers that show their view over the presenter's window.
    virtual void didPresentOver(ViewController*) {}
    virtual void didDismiss() {}

    static void attemptRotationToDeviceOrientation();
    static int AttemptRotationCount();

private:
    View* m_View = nullptr;
    Window* m_Window = nullptr;
    ViewController* m_Presented = nullptr;
    ViewController* m_Presenting = nullptr;
    bool m_Appeared = false;
    int m_HomeIndicatorUpdates = 0;
    int m_SystemGestureUpdates = 0;
};

// The interface orientation (the shared application's status-bar orientation), 1 to 4.
int GetInterfaceOrientation();
void SetStatusBarOrientation(int orientation);
// The system turns the interface to `orientation` (nothing when it already shows it or it is not 1..4).
void RotateInterfaceTo(int orientation);
// When the key window's root controller does not allow the interface orientation: to the device
// orientation if allowed, else the first allowed one.
void RotateInterfaceToAllowedOrientation();

// The device's physical orientation, 1 to 4 (portrait by default); turning it lets the interface follow
// when the root controller allows.
int GetDeviceOrientation();
void SetDeviceOrientation(int orientation);
bool IsGeneratingDeviceOrientationNotifications();
void BeginGeneratingDeviceOrientationNotifications();
void EndGeneratingDeviceOrientationNotifications();
// Hosts and tests: portrait device and interface, notifications off, no rotation attempts counted.
void ResetInterfaceOrientation();

// CATransaction: changes between begin and commit show at once.
class Transaction
{
public:
    static void begin();
    static void commit();
    static int depth();
    static int commits();
};
} // namespace ios
