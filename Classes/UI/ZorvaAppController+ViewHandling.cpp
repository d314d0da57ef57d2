// The view side of the application controller: the window's content is built at launch behind the splash
// screen, swapped for the game when the engine has started, and the root view controller follows the
// orientation rules the game sets (automatic rotation within the allowed orientations, or one fixed
// orientation); every rotation keeps the main view's content orientation in step.

#include "Classes/AppDelegateListener.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/ZorvaView.h"
#include "Classes/UI/ZorvaViewControllerBase+iOS.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Bundle.h"
#include "iOS/Screen.h"
#include "iOS/View.h"
#include "iOS/ViewController.h"

#include <cstdio>

// Stores the root and passes it on with this object in one step, so the two records stay in
// agreement. createUI and transitionToViewController both change the root through here.
void ZorvaAppController::setRootController(ios::ViewController* controller)
{
    m_RootController = controller;
    ZorvaSetAppControllerObjects(this, controller);
}

ZorvaView* ZorvaAppController::createZorvaView()
{
    return ZorvaView::initFromMainScreen();
}

ios::ViewController* ZorvaAppController::createZorvaViewControllerDefault()
{
    return new ZorvaDefaultViewController();
}

// The caller owns the returned controller; createRootViewControllerForOrientation keeps it in its
// slot. A value outside 1 to 4 asserts and gives null.
ios::ViewController* ZorvaAppController::createZorvaViewControllerForOrientation(int64_t orientation)
{
    switch (orientation)
    {
    case 1:
        return new ZorvaPortraitOnlyViewController();
    case 2:
        return new ZorvaPortraitUpsideDownOnlyViewController();
    case 3:
        return new ZorvaLandscapeRightOnlyViewController();
    case 4:
        return new ZorvaLandscapeLeftOnlyViewController();
    default:
        AssertMsg(false, "bad UIInterfaceOrientation provided");
        return nullptr;
    }
}

// Makes the controller for a fixed orientation on first use and returns the same one afterwards.
// The orientation is the index into the slots, hence the range check before the access. Slot 0
// belongs to the autorotating controller: asking for 0 asserts and never creates one here.
ios::ViewController* ZorvaAppController::createRootViewControllerForOrientation(int64_t orientation)
{
    AssertMsg(orientation != 0, "Bad UIInterfaceOrientation provided");
    if (orientation < 0 || orientation > 4)
        return nullptr;
    std::unique_ptr<ios::ViewController>& slot = m_ViewControllerForOrientation[orientation];
    if (slot == nullptr)
        slot.reset(orientation != 0 ? createZorvaViewControllerForOrientation(orientation) : nullptr);
    return slot.get();
}

ios::ViewController* ZorvaAppController::createRootViewController()
{
    if (ZorvaIsAutorotationRequested())
    {
        if (m_ViewControllerForOrientation[0] == nullptr)
            m_ViewControllerForOrientation[0].reset(createZorvaViewControllerDefault());
        return m_ViewControllerForOrientation[0].get();
    }
    return createRootViewControllerForOrientation(SanitizeOrientation(ZorvaGetScreenOrientation()));
}

// Follows the chain of presented controllers from the window's root to the one that presents
// nothing further. Null when there is no window or it has no root.
ios::ViewController* ZorvaAppController::topMostController() const
{
    ios::ViewController* top = m_Window != nullptr ? m_Window->rootViewController() : nullptr;
    while (top != nullptr && top->presentedViewController() != nullptr)
        top = top->presentedViewController();
    return top;
}

// Makes the main view the root view as well, which createUI asserts right after this call. A null
// controller is tolerated: the view is still set up, only not attached.
void ZorvaAppController::willStartWithViewController(ios::ViewController* controller)
{
    m_ZorvaView->setContentScaleFactor(ZorvaScreenScale(ios::Screen::mainScreen()));
    m_ZorvaView->setAutoresizingMask(ios::kAutoresizingFlexibleWidth | ios::kAutoresizingFlexibleHeight);
    m_RootView = m_ZorvaView;
    if (controller != nullptr)
        controller->setView(m_RootView);
}

// Turns the view from the orientation its content has now to the one the new controller stands
// for, then records that as current. The view is asked for its old orientation rather than
// m_CurOrientation, because orientInterface has already overwritten that field by the time this
// runs.
void ZorvaAppController::didTransitionToViewController(ios::ViewController* controller, ios::ViewController*)
{
    m_ZorvaView->willRotateToOrientation(ContentOrientationOfViewController(controller),
                                         SanitizeOrientation(m_ZorvaView->contentOrientation()));
    m_ZorvaView->didRotate();
    m_CurOrientation = ContentOrientationOfViewController(controller);
}

// Records the orientation even before the main view exists. With a view, it runs a whole rotation
// at once, giving 0 as the orientation it comes from.
void ZorvaAppController::updateAppOrientation(int64_t orientation)
{
    m_CurOrientation = orientation;
    if (m_ZorvaView == nullptr)
        return;
    m_ZorvaView->willRotateToOrientation(static_cast<int32_t>(orientation), 0);
    m_ZorvaView->didRotate();
}

// First half of a rotation; interfaceDidChangeOrientationFrom is the second and must follow, since
// didRotate is called only there. The old value is read before the field is overwritten: going
// from 1 to 3, the view is told 3 and 1.
void ZorvaAppController::interfaceWillChangeOrientationTo(int64_t orientation)
{
    const int64_t old = m_CurOrientation;
    m_CurOrientation = orientation;
    if (m_ZorvaView != nullptr)
        m_ZorvaView->willRotateToOrientation(static_cast<int32_t>(orientation), static_cast<int32_t>(old));
}

void ZorvaAppController::interfaceDidChangeOrientationFrom(int64_t)
{
    if (m_ZorvaView != nullptr)
        m_ZorvaView->didRotate();
}

ios::View* ZorvaAppController::createSnapshotView()
{
    return m_RootView != nullptr ? m_RootView->snapshotViewAfterScreenUpdates(true) : nullptr;
}

// Needs the window and the main view to exist already. The root controller is chosen and given its
// view here, but it is showGameUI that installs it in the window, after the splash screen is gone.
void ZorvaAppController::createUI()
{
    AssertMsg(m_ZorvaView != nullptr, "_zorvaView should be inited at this point");
    AssertMsg(m_Window != nullptr, "_window should be inited at this point");
    setRootController(createRootViewController());
    willStartWithViewController(m_RootController);
    AssertMsg(m_RootView != nullptr, "_rootView  should be inited at this point");
    AssertMsg(m_RootController != nullptr, "_rootController should be inited at this point");
    m_Window->makeKeyAndVisible();
    // Animations stay off until the end of showGameUI, so neither the splash screen nor the swap
    // to the game is animated.
    ios::View::setAnimationsEnabled(false);
    ShowSplashScreen(m_Window);
    // The window's own root decides the orientation at this point, which need not be
    // m_RootController yet.
    updateAppOrientation(ViewControllerOrientation(m_Window->rootViewController()));
    ios::Bundle& bundle = ios::Bundle::Main();
    const ios::PropertyValue* style = bundle.objectForInfoDictionaryKey("Zorva_LoadingActivityIndicatorStyle");
    // A missing entry, or one that is not an integer, is passed on as -1.
    ShowActivityIndicator(SplashScreen::Instance(), style != nullptr && style->kind == ios::PropertyValue::kInteger
                                                        ? static_cast<int>(style->integer)
                                                        : -1);
    const ios::PropertyValue* appearance =
        bundle.objectForInfoDictionaryKey("UIViewControllerBasedStatusBarAppearance");
    if (appearance != nullptr && appearance->kind == ios::PropertyValue::kBoolean && !appearance->boolean)
    {
        std::printf("\nSetting UIViewControllerBasedStatusBarAppearance to NO is no longer supported.\n"
                    "Apple actively discourages that, and all application-wide methods of changing status bar "
                    "appearance are deprecated\n");
        std::fflush(stdout);
    }
}

void ZorvaAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    // This may replace m_RootController, so it has to run before the controller is installed in
    // the window below.
    checkOrientationRequest();
    m_ZorvaView->recreateRenderingSurface();
    m_Window->addSubview(m_RootView);
    m_Window->setRootViewController(m_RootController);
    m_Window->bringSubviewToFront(m_RootView);
    updateAppOrientation(ViewControllerOrientation(m_RootController));
    ZorvaShellFlags& flags = GetShellFlags();
    flags.engineStarted = true;
    // The flag is up only around this first frame, which is skipped when the player is paused;
    // repaint runs either way, after the flag is down again.
    flags.presentSuppressed = true;
    if (!ZorvaIsPausedState())
        ZorvaRenderFrame();
    flags.presentSuppressed = false;
    repaint();
    ios::View::setAnimationsEnabled(true);
}

// Hands the one root view from the old controller to the new one and makes the new one the
// window's root. The controller must not be null. Passing the current root also works, because its
// view is taken away first and given back further down.
void ZorvaAppController::transitionToViewController(ios::ViewController* controller)
{
    willTransitionToViewController(controller, m_RootController);
    m_Window->setHidden(true);
    m_Window->setHidden(false);
    if (m_RootController != nullptr)
        m_RootController->setView(nullptr);
    m_Window->setRootViewController(nullptr);
    m_Window->setRootViewController(controller);
    // Kept for didTransitionToViewController, as setRootController overwrites the field.
    ios::ViewController* from = m_RootController;
    setRootController(controller);
    controller->setView(m_RootView);
    // Window and view are both sized to the screen as it is now, and the view is centred: a 480 by
    // 320 screen gives a centre of 240, 160.
    const ios::ScreenSize screen = ios::Screen::mainScreen()->bounds();
    m_Window->setBounds(ios::Rect{0.0, 0.0, screen.width, screen.height});
    m_RootView->setBounds(m_Window->bounds());
    m_RootView->setCenter(ios::Point{screen.width / 2.0, screen.height / 2.0});
    m_Window->makeKeyAndVisible();
    m_Window->layoutIfNeeded();
    didTransitionToViewController(controller, from);
}

// Applies the game's orientation rules, either by a transition or by asking the system to rotate.
// Most paths end by clearing the request; leaving it uncleared means that the work is tried again
// on a later call.
void ZorvaAppController::checkOrientationRequest()
{
    // A host without the launch's window and view has nothing to turn.
    if (m_Window == nullptr || m_ZorvaView == nullptr)
        return;
    const bool changed = ZorvaHaveAllowedOrientationsChanged();
    if (!ZorvaIsOrientationRequestPending() && !changed)
        return;
    const bool autoRotation = ZorvaIsAutorotationRequested();
    const bool pending = ZorvaIsOrientationRequestPending();
    std::unique_ptr<ios::ViewController>& defaultSlot = m_ViewControllerForOrientation[0];
    if (changed && autoRotation)
    {
        // When the autorotating controller is already the root and its present orientation is
        // still allowed, it can stay. The mask has one bit per orientation, so orientation 3 is
        // tested with 1 << 3, which is 8.
        if (m_RootController != nullptr && m_RootController == defaultSlot.get() &&
            (DefaultOrientationMask() & (1u << ContentOrientationOfViewController(m_RootController))) != 0)
        {
            // Not committed: the same check runs again next frame.
            ios::ViewController::attemptRotationToDeviceOrientation();
            return;
        }
        // The old controller may still be the window's root.
        if (defaultSlot != nullptr)
            m_RetiredControllers.push_back(std::move(defaultSlot));
        // The retired controller is still alive, so the new one has a different address. That
        // makes the comparison with m_RootController below fail and start a transition.
        defaultSlot.reset(createZorvaViewControllerDefault());
    }
    else if (!pending)
    {
        // Here only the allowed set has changed while a fixed orientation is in force, so there is
        // nothing to turn and the change is just acknowledged.
        ZorvaClearOrientationRequest();
        return;
    }
    if (m_ZorvaView != nullptr)
        m_ZorvaView->setNeedsLayout();
    if (!autoRotation)
    {
        orientInterface(SanitizeOrientation(ZorvaGetScreenOrientation()));
        ZorvaClearOrientationRequest();
        return;
    }
    if (defaultSlot == nullptr)
        defaultSlot.reset(createZorvaViewControllerDefault());
    // If the autorotating controller is already the root, only the rotation attempt below is
    // needed.
    if (m_RootController != defaultSlot.get())
        transitionToViewController(defaultSlot.get());
    ios::ViewController::attemptRotationToDeviceOrientation();
    ZorvaClearOrientationRequest();
}

// Switches to a fixed orientation. The steps nest: rendering is finished first, then the
// keyboard's reorientation encloses the transaction, which encloses the two halves of the rotation
// and the controller change. The transition rotates the view by itself too, through
// didTransitionToViewController.
void ZorvaAppController::orientInterface(int64_t orientation)
{
    if (GetShellFlags().engineStarted)
        ZorvaFinishRendering();
    KeyboardDelegate::StartReorientation();
    ios::Transaction::begin();
    const int64_t old = m_CurOrientation;
    interfaceWillChangeOrientationTo(orientation);
    transitionToViewController(createRootViewControllerForOrientation(orientation));
    interfaceDidChangeOrientationFrom(old);
    ios::SetStatusBarOrientation(static_cast<int>(orientation));
    ios::Transaction::commit();
    KeyboardDelegate::FinishReorientation();
}

// Visits the controllers held in the slots, not just the current root, and skips slots not yet
// filled. Retired controllers are kept in another list and are not visited.
void ZorvaAppController::executeForEveryViewController(const std::function<void(ios::ViewController*)>& block) const
{
    for (const std::unique_ptr<ios::ViewController>& slot : m_ViewControllerForOrientation)
        if (slot != nullptr)
            block(slot.get());
}

void ZorvaAppController::notifyHideHomeButtonChange()
{
    if (ZorvaOSVersionAtLeast11_0())
        executeForEveryViewController([](ios::ViewController* c) { c->setNeedsUpdateOfHomeIndicatorAutoHidden(); });
}

void ZorvaAppController::notifyDeferSystemGesturesChange()
{
    if (ZorvaOSVersionAtLeast11_0())
        executeForEveryViewController([](ios::ViewController* c)
                                      { c->setNeedsUpdateOfScreenEdgesDeferringSystemGestures(); });
}

// Does nothing when there is no application controller.
void ZorvaNotifyHideHomeButtonChange()
{
    if (ZorvaAppController* controller = GetAppController())
        controller->notifyHideHomeButtonChange();
}

void ZorvaNotifyDeferSystemGesturesChange()
{
    if (ZorvaAppController* controller = GetAppController())
        controller->notifyDeferSystemGesturesChange();
}
