/*
 * Runs the controllers' appearance and presentation callbacks and keeps the process-wide
 * orientation of interface and device. Device turns, rotation attempts and window changes check
 * what the key window's root controller allows, then go through RotateInterfaceTo, which tells the
 * controller, resizes the window and runs the coordinator's callbacks. Transactions are only
 * counted. The shared state has no lock, so callers must stay on one thread.
 */
#include "Platform/iOS/ViewController.h"

#include "Platform/iOS/Screen.h"
#include "Platform/iOS/View.h"

#include <cmath>

namespace ios
{
namespace
{
// Orientations run from 1 to 4: 1 and 2 are the portrait pair, 3 and 4 the landscape pair, and
// RotateInterfaceTo relies on that split.
int s_InterfaceOrientation = 1;
int s_DeviceOrientation = 1;
bool s_GeneratingOrientationNotifications = false;
int s_AttemptRotations = 0;
int s_TransactionDepth = 0;
int s_TransactionCommits = 0;

// The turn the interface makes from portrait to show an orientation.
AffineTransform TurnOf(int orientation)
{
    switch (orientation)
    {
    case 2:
        return AffineTransform::Rotation(M_PI);
    case 3:
        return AffineTransform::Rotation(M_PI / 2.0);
    case 4:
        return AffineTransform::Rotation(-M_PI / 2.0);
    default:
        return AffineTransform::Identity();
    }
}

bool Allows(const ViewController* controller, int orientation)
{
    // Bit n of the mask stands for orientation n, so bit 0 is not used: a mask of 24 (8 + 16)
    // allows 3 and 4 only. The controller must not be null.
    return (controller->supportedInterfaceOrientations() & (1u << orientation)) != 0;
}

ViewController* RootController()
{
    Window* window = GetKeyWindow();
    return window != nullptr ? window->rootViewController() : nullptr;
}

// A view that fills its window follows the window's bounds.
void FillWindow(Window* window, View* view)
{
    const Rect bounds = window->bounds();
    view->setBounds(Rect{0.0, 0.0, bounds.width, bounds.height});
    view->setCenter(Point{bounds.width / 2.0, bounds.height / 2.0});
}
} // namespace

void TransitionCoordinator::animateAlongsideTransition(std::function<void()> animation,
                                                       std::function<void()> completion)
{
    // Empty functions are dropped here, so the run loops can call each entry unchecked.
    if (animation)
        m_Animations.push_back(std::move(animation));
    if (completion)
        m_Completions.push_back(std::move(completion));
}

void TransitionCoordinator::RunAnimations()
{
    std::vector<std::function<void()>> animations;
    // Swapped out first, so an animation may register more callbacks without disturbing this loop.
    // A completion it adds still runs, as Complete comes later.
    animations.swap(m_Animations);
    for (auto& animation : animations)
        animation();
}

void TransitionCoordinator::Complete()
{
    std::vector<std::function<void()>> completions;
    completions.swap(m_Completions);
    for (auto& completion : completions)
        completion();
}

ViewController::~ViewController()
{
    // The window calls back into setWindow and disappear from here, so this has to happen while
    // the controller's members still exist. The identity checks leave alone a window or view that
    // now belongs to another controller.
    if (m_Window != nullptr && m_Window->rootViewController() == this)
        m_Window->setRootViewController(nullptr);
    if (m_View != nullptr && m_View->viewController() == this)
        m_View->setViewController(nullptr);
    // A presentation never outlives either side.
    if (m_Presenting != nullptr && m_Presenting->m_Presented == this)
        m_Presenting->m_Presented = nullptr;
    if (m_Presented != nullptr && m_Presented->m_Presenting == this)
        m_Presented->m_Presenting = nullptr;
}

void ViewController::presentViewController(ViewController* controller)
{
    // One presentation at a time: the earlier one is fully dismissed before the new link is made.
    // Passing null therefore just dismisses.
    if (m_Presented != nullptr)
        dismissViewController();
    m_Presented = controller;
    if (controller == nullptr)
        return;
    controller->m_Presenting = this;
    controller->didPresentOver(this);
}

void ViewController::dismissViewController()
{
    ViewController* presented = m_Presented;
    // Both links are cleared before didDismiss, so that callback may present something else.
    m_Presented = nullptr;
    if (presented == nullptr)
        return;
    presented->m_Presenting = nullptr;
    presented->didDismiss();
}

void ViewController::setView(View* view)
{
    if (view == m_View)
        return;
    if (m_View != nullptr)
    {
        if (m_Window != nullptr && m_View->superview() == m_Window)
            m_View->removeFromSuperview();
        if (m_View->viewController() == this)
            m_View->setViewController(nullptr);
    }
    m_View = view;
    if (view == nullptr)
        return;
    view->setViewController(this);
    // With a window already known, the view joins it at once, without waiting for appear(), which
    // then finds it in place.
    if (m_Window != nullptr)
    {
        m_Window->addSubview(view);
        FillWindow(m_Window, view);
    }
}

void ViewController::viewWillTransitionToSize(double, double, TransitionCoordinator*) {}

void ViewController::appear()
{
    if (m_Appeared)
        return;
    // Set before the callbacks, so a nested appear() does nothing. The view is attached and sized
    // first, so viewWillAppear sees its final bounds.
    m_Appeared = true;
    if (m_Window != nullptr && m_View != nullptr && m_View->superview() != m_Window)
    {
        m_Window->addSubview(m_View);
        FillWindow(m_Window, m_View);
    }
    viewWillAppear(false);
    viewDidAppear(false);
}

void ViewController::disappear()
{
    if (!m_Appeared)
        return;
    viewWillDisappear(false);
    // Still set during viewWillDisappear and cleared by the time viewDidDisappear runs.
    m_Appeared = false;
    viewDidDisappear(false);
}

void ViewController::attemptRotationToDeviceOrientation()
{
    // Counts attempts, including those that turn nothing.
    ++s_AttemptRotations;
    ViewController* root = RootController();
    if (root != nullptr && root->shouldAutorotate() && Allows(root, s_DeviceOrientation))
        RotateInterfaceTo(s_DeviceOrientation);
}

int ViewController::AttemptRotationCount()
{
    return s_AttemptRotations;
}

int GetInterfaceOrientation()
{
    return s_InterfaceOrientation;
}

void SetStatusBarOrientation(int orientation)
{
    // Only the recorded value changes: no window is resized and no controller is told or asked.
    // Values outside 1 to 4 are ignored.
    if (orientation >= 1 && orientation <= 4)
        s_InterfaceOrientation = orientation;
}

void RotateInterfaceTo(int to)
{
    const int from = s_InterfaceOrientation;
    if (to == from || to < 1 || to > 4)
        return;
    Window* window = GetKeyWindow();
    ViewController* root = window != nullptr ? window->rootViewController() : nullptr;
    // Undoes the old turn and applies the new one, leaving the turn between them: from 3 (a
    // quarter) to 2 (a half) is one more quarter. The coordinator lives on this stack, so a
    // controller must not keep the pointer.
    TransitionCoordinator coordinator(TurnOf(from).Inverted().Concat(TurnOf(to)));
    // The screen's bounds follow the interface: landscape swaps them.
    const bool swaps = (from <= 2) != (to <= 2);
    // Read before the orientation changes, because the bounds follow it. Going from 1 to 3, a
    // screen of 400 by 800 gives 800 by 400; going from 1 to 2 keeps the size.
    const ScreenSize size = Screen::mainScreen()->bounds();
    const double width = swaps ? size.height : size.width;
    const double height = swaps ? size.width : size.height;
    if (root != nullptr)
        root->viewWillTransitionToSize(width, height, &coordinator);
    // The controller has heard the coming size while the old orientation was still reported;
    // animations and completions run with the new one and the new bounds. Without a key window the
    // orientation changes all the same.
    s_InterfaceOrientation = to;
    if (window != nullptr)
    {
        window->setBounds(Rect{0.0, 0.0, width, height});
        // Fits the root view exactly, whatever its autoresizing mask did in the resize above.
        if (root != nullptr && root->view() != nullptr)
            FillWindow(window, root->view());
    }
    coordinator.RunAnimations();
    coordinator.Complete();
}

void RotateInterfaceToAllowedOrientation()
{
    ViewController* root = RootController();
    if (root == nullptr || Allows(root, s_InterfaceOrientation))
        return;
    // The device's orientation is preferred, then the lowest allowed number: with a mask of 24 and
    // both orientations at 1, the interface turns to 3. If nothing is allowed, it stays as it is.
    // Unlike a device turn, this does not ask shouldAutorotate.
    if (Allows(root, s_DeviceOrientation))
    {
        RotateInterfaceTo(s_DeviceOrientation);
        return;
    }
    for (int orientation = 1; orientation <= 4; ++orientation)
    {
        if (Allows(root, orientation))
        {
            RotateInterfaceTo(orientation);
            return;
        }
    }
}

int GetDeviceOrientation()
{
    return s_DeviceOrientation;
}

void SetDeviceOrientation(int orientation)
{
    if (orientation < 1 || orientation > 4)
        return;
    // Kept even when the interface may not follow, so a later attempt can still turn to it.
    s_DeviceOrientation = orientation;
    ViewController* root = RootController();
    if (root != nullptr && root->shouldAutorotate() && Allows(root, orientation))
        RotateInterfaceTo(orientation);
}

bool IsGeneratingDeviceOrientationNotifications()
{
    return s_GeneratingOrientationNotifications;
}

void BeginGeneratingDeviceOrientationNotifications()
{
    s_GeneratingOrientationNotifications = true;
}

void EndGeneratingDeviceOrientationNotifications()
{
    s_GeneratingOrientationNotifications = false;
}

void ResetInterfaceOrientation()
{
    // Written directly, so no window is resized and no callbacks run; the transaction counters
    // keep their values.
    s_InterfaceOrientation = 1;
    s_DeviceOrientation = 1;
    s_GeneratingOrientationNotifications = false;
    s_AttemptRotations = 0;
}

void Transaction::begin()
{
    ++s_TransactionDepth;
}

void Transaction::commit()
{
    // A commit without a begin leaves the depth at 0 but is still counted.
    if (s_TransactionDepth > 0)
        --s_TransactionDepth;
    ++s_TransactionCommits;
}

int Transaction::depth()
{
    return s_TransactionDepth;
}

int Transaction::commits()
{
    return s_TransactionCommits;
}
} // namespace ios
