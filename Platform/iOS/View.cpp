/*
 * Keeps the view tree and its geometry, runs deferred layout, and ties windows to their root
 * controllers. Views, superviews, controllers and recognisers point at each other without owning,
 * so each destructor has to clear the pointers that lead back to it. Marking a view puts it in a
 * shared pending list and posts a run loop task, which drains that list through layoutIfNeeded. A
 * window passes appearance on to its root controller and, when it is the key window, asks for an
 * orientation that controller allows.
 */
#include "Platform/iOS/View.h"

#include "Platform/iOS/GestureRecognizer.h"
#include "Platform/iOS/MetalLayer.h"
#include "Platform/iOS/RunLoop.h"
#include "Platform/iOS/Screen.h"
#include "Platform/iOS/ViewController.h"

#include <algorithm>

namespace ios
{
namespace
{
bool s_AnimationsEnabled = true;
// Holds a view exactly while its m_NeedsLayout is set, in the order of marking.
std::vector<View*> s_PendingLayout;
Window* s_KeyWindow = nullptr;

void ForgetPending(View* view)
{
    s_PendingLayout.erase(std::remove(s_PendingLayout.begin(), s_PendingLayout.end(), view), s_PendingLayout.end());
}
} // namespace

View::View(const Rect& frame)
{
    // The layer's bounds start at zero, so the frame's position survives only in the centre: a
    // frame at (10, 20) sized 100 by 50 gives the centre (60, 45).
    m_Layer.owner = this;
    m_Layer.bounds = Rect{0.0, 0.0, frame.width, frame.height};
    m_Center = Point{frame.x + frame.width / 2.0, frame.y + frame.height / 2.0};
}

View::~View()
{
    setMetalLayer(nullptr);
    // Without this the next layout pass would call into a destroyed view.
    ForgetPending(this);
    if (m_ViewController != nullptr && m_ViewController->view() == this)
        m_ViewController->setView(nullptr);
    removeFromSuperview();
    for (View* child : m_Subviews)
        child->m_Superview = nullptr;
    for (GestureRecognizer* recognizer : m_GestureRecognizers)
        recognizer->m_View = nullptr;
}

void View::setMetalLayer(CAMetalLayer* layer)
{
    // Retained before the old one is released, so setting the same layer again cannot drop its
    // last reference.
    Retain(layer);
    if (m_Layer.metalLayer != nullptr)
        m_Layer.metalLayer->SetHostLayer(nullptr);
    Release(m_Layer.metalLayer);
    m_Layer.metalLayer = layer;
    if (layer != nullptr)
        layer->SetHostLayer(&m_Layer);
}

void View::addGestureRecognizer(GestureRecognizer* recognizer)
{
    // Adding a recogniser again to the same view also passes here, so it moves to the end of the
    // list and is not listed twice.
    if (recognizer->m_View != nullptr)
        recognizer->m_View->removeGestureRecognizer(recognizer);
    recognizer->m_View = this;
    m_GestureRecognizers.push_back(recognizer);
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    const auto found = std::find(m_GestureRecognizers.begin(), m_GestureRecognizers.end(), recognizer);
    if (found == m_GestureRecognizers.end())
        return;
    m_GestureRecognizers.erase(found);
    recognizer->m_View = nullptr;
}

// Only a change of size reaches the subviews and asks for layout; a moved origin is just stored. A
// flexible child takes the whole difference and its centre moves by half, which keeps its left and
// top edges still. If the parent grows from 100 to 140 wide, a flexible child 50 wide centred at
// 35 becomes 90 wide centred at 55, with its left edge still at 10.
void View::setBounds(const Rect& bounds)
{
    const double dw = bounds.width - m_Layer.bounds.width;
    const double dh = bounds.height - m_Layer.bounds.height;
    m_Layer.bounds = bounds;
    if (dw == 0.0 && dh == 0.0)
        return;
    if (m_AutoresizesSubviews)
    {
        for (View* child : m_Subviews)
        {
            Rect b = child->bounds();
            const bool flexW = (child->m_AutoresizingMask & kAutoresizingFlexibleWidth) != 0;
            const bool flexH = (child->m_AutoresizingMask & kAutoresizingFlexibleHeight) != 0;
            if (!flexW && !flexH)
                continue;
            b.width += flexW ? dw : 0.0;
            b.height += flexH ? dh : 0.0;
            child->setBounds(b);
            child->m_Center =
                Point{child->m_Center.x + (flexW ? dw / 2.0 : 0.0), child->m_Center.y + (flexH ? dh / 2.0 : 0.0)};
        }
    }
    setNeedsLayout();
}

void View::addSubview(View* view)
{
    if (view == nullptr || view == this)
        return;
    // Also takes the view out of this parent when it is already here, so adding it again brings it
    // to the front.
    view->removeFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void View::removeFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    auto& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void View::bringSubviewToFront(View* view)
{
    auto it = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (it == m_Subviews.end())
        return;
    m_Subviews.erase(it);
    m_Subviews.push_back(view);
}

Window* View::window()
{
    View* top = this;
    while (top->m_Superview != nullptr)
        top = top->m_Superview;
    // Null when the topmost view is not a window; a window without a superview answers itself.
    return dynamic_cast<Window*>(top);
}

View* View::hitTest(const Point& point)
{
    const Rect b = bounds();
    // The right and bottom edges are outside: a width of 100 takes x from 0 up to, but not
    // including, 100. Subviews are not asked once this fails, so parts of them beyond their parent
    // cannot be hit.
    if (m_Hidden || point.x < 0.0 || point.y < 0.0 || point.x >= b.width || point.y >= b.height)
        return nullptr;
    // The front-most subview first.
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        const View* sub = *it;
        // Centre less half the size is the subview's corner. With the centre (60, 45) and size 100
        // by 50 the corner is (10, 20), so the point (15, 25) becomes (5, 5). Transforms play no
        // part.
        const Point inSub{point.x - (sub->m_Center.x - sub->bounds().width / 2.0),
                          point.y - (sub->m_Center.y - sub->bounds().height / 2.0)};
        if (View* hit = (*it)->hitTest(inSub))
            return hit;
    }
    return this;
}

void View::setSafeAreaInsets(const EdgeInsets& insets)
{
    const bool changed = insets.top != m_SafeAreaInsets.top || insets.left != m_SafeAreaInsets.left ||
                         insets.bottom != m_SafeAreaInsets.bottom || insets.right != m_SafeAreaInsets.right;
    // Stored before the announcement, so an override reads the new insets.
    m_SafeAreaInsets = insets;
    if (changed)
        safeAreaInsetsDidChange();
}

void View::setNeedsLayout()
{
    if (m_NeedsLayout)
        return;
    m_NeedsLayout = true;
    // The posted task names no view, so this one may be destroyed before the task runs.
    s_PendingLayout.push_back(this);
    // The platform lays out at the end of the run loop's turn; a pass with nothing marked does nothing.
    RunLoop::Main().DispatchAsync([] { LayoutPendingViews(); });
}

void View::layoutIfNeeded()
{
    if (m_NeedsLayout)
    {
        // Unmarked before the callbacks, so a mark made during layout queues the view afresh. An
        // override that marks its own view on every pass would keep LayoutPendingViews from
        // ending.
        m_NeedsLayout = false;
        ForgetPending(this);
        if (m_ViewController != nullptr)
            m_ViewController->viewWillLayoutSubviews();
        layoutSubviews();
        if (m_ViewController != nullptr)
            m_ViewController->viewDidLayoutSubviews();
    }
    // A subview may go while its siblings lay out.
    const std::vector<View*> children = m_Subviews;
    // The search compares pointers without following them, so a child destroyed meanwhile is
    // skipped. Unmarked children are still visited, since a marked view may lie below them.
    for (View* child : children)
        if (std::find(m_Subviews.begin(), m_Subviews.end(), child) != m_Subviews.end())
            child->layoutIfNeeded();
}

View* View::snapshotViewAfterScreenUpdates(bool)
{
    View* snapshot = new View(Rect{0.0, 0.0, m_Layer.bounds.width, m_Layer.bounds.height});
    snapshot->setContentScaleFactor(contentScaleFactor());
    return snapshot;
}

void View::setAnimationsEnabled(bool enabled)
{
    s_AnimationsEnabled = enabled;
}

bool View::areAnimationsEnabled()
{
    return s_AnimationsEnabled;
}

void LayoutPendingViews()
{
    // Takes the front anew each time because layout itself adds and removes entries;
    // layoutIfNeeded removes the one it handles.
    while (!s_PendingLayout.empty())
        s_PendingLayout.front()->layoutIfNeeded();
}

Window::Window(const Rect& frame) : View(frame), m_Screen(Screen::mainScreen())
{
    setHidden(true);
}

Window::~Window()
{
    if (m_RootViewController != nullptr)
        m_RootViewController->setWindow(nullptr);
    if (s_KeyWindow == this)
        s_KeyWindow = nullptr;
}

void Window::setRootViewController(ViewController* controller)
{
    if (controller == m_RootViewController)
        return;
    ViewController* old = m_RootViewController;
    if (old != nullptr)
    {
        // The old view leaves the window before the old controller hears that it disappears.
        if (old->view() != nullptr && old->view()->superview() == this)
            old->view()->removeFromSuperview();
        old->setWindow(nullptr);
        old->disappear();
    }
    m_RootViewController = controller;
    if (controller == nullptr)
        return;
    // Must come before appear(), which attaches the view to the controller's window. While the
    // window is hidden, appear() waits for makeKeyAndVisible.
    controller->setWindow(this);
    if (!isHidden())
        controller->appear();
    if (s_KeyWindow == this)
        RotateInterfaceToAllowedOrientation();
}

void Window::makeKeyAndVisible()
{
    const bool wasHidden = isHidden();
    setHidden(false);
    // Set before appear(), so the controller's callbacks already find this window as the key one.
    s_KeyWindow = this;
    if (wasHidden && m_RootViewController != nullptr)
        m_RootViewController->appear();
    RotateInterfaceToAllowedOrientation();
}

bool Window::isKeyWindow() const
{
    return s_KeyWindow == this;
}

Window* GetKeyWindow()
{
    return s_KeyWindow;
}
} // namespace ios
