#pragma once
// The window's view controllers: a base that answers the status bar, home indicator and deferred
// screen-edge gestures from the settings, follows rotations within what the controller supports and posts
// its view's life cycle; the default controller that rotates within the engine's allowed orientations; and
// four controllers each locked to one orientation, which report it to the application controller when they
// appear.

#include "iOS/ViewController.h"

#include <cstdint>

class ZorvaViewControllerBase : public ios::ViewController
{
public:
    bool shouldAutorotate() const override { return true; }
    // "UIStatusBarHidden" of the information property list (hidden when absent), read once.
    bool prefersStatusBarHidden() const override;
    // 1 (light content) for "UIStatusBarStyleLightContent", else 0; read once.
    int preferredStatusBarStyle() const override;
    unsigned preferredScreenEdgesDeferringSystemGestures() const override;
    bool prefersHomeIndicatorAutoHidden() const override;
    void viewWillTransitionToSize(double width, double height, ios::TransitionCoordinator* coordinator) override;
    void viewWillLayoutSubviews() override;
    void viewDidLayoutSubviews() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
};

// The status-bar answers are read again at their next use (hosts, tests).
void ZorvaForgetStatusBarSettings();

class ZorvaDefaultViewController : public ZorvaViewControllerBase
{
public:
    unsigned supportedInterfaceOrientations() const override;
};

// One controller per orientation 1 to 4.
template <int32_t Orientation> class ZorvaOrientationLockedViewController : public ZorvaViewControllerBase
{
public:
    unsigned supportedInterfaceOrientations() const override { return 1u << Orientation; }
    void viewWillAppear(bool animated) override;
};

typedef ZorvaOrientationLockedViewController<1> ZorvaPortraitOnlyViewController;
typedef ZorvaOrientationLockedViewController<2> ZorvaPortraitUpsideDownOnlyViewController;
typedef ZorvaOrientationLockedViewController<3> ZorvaLandscapeRightOnlyViewController;
typedef ZorvaOrientationLockedViewController<4> ZorvaLandscapeLeftOnlyViewController;
