#pragma once
// Stand-ins for views and windows, headless: a view has bounds in points, a centre in its superview, a
// transform, a content scale, a layer with the same bounds, safe-area insets and subviews; a window is the
// root view shown on one screen, with its root view controller. Layout is deferred as on the platform: a
// view marked with setNeedsLayout is laid out on a later turn of the main run loop (or at once through
// layoutIfNeeded). Main thread only.

#include "Platform/iOS/AffineTransform.h"

#include <memory>
#include <vector>

class CAMetalLayer;

namespace ios
{
class Screen;
class View;
class ViewController;
class Window;
class GestureRecognizer;
struct TouchSet;
struct Event;
struct KeyCommand;

struct Rect
{
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

struct Point
{
    double x = 0.0, y = 0.0;
};

struct EdgeInsets
{
    double top = 0.0, left = 0.0, bottom = 0.0, right = 0.0;
};

// The layer behind a view: bounds in points, the scale its drawable takes, and what the drawable looks like.
struct Layer
{
    Rect bounds;
    double contentsScale = 1.0;
    bool opaque = true;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool retainedBacking = false;
    // The view the layer backs.
    View* owner = nullptr;
    // A view whose layer class is the Metal layer: the layer object, retained by the view.
    CAMetalLayer* metalLayer = nullptr;
};

enum AutoresizingMask : unsigned
{
    kAutoresizingFlexibleWidth = 2,
    kAutoresizingFlexibleHeight = 16,
};

class View
{
public:
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect bounds() const { return m_Layer.bounds; }
    // A new size resizes the subviews that follow it and asks for layout.
    void setBounds(const Rect& bounds);
    Point center() const { return m_Center; }
    void setCenter(const Point& center) { m_Center = center; }
    const AffineTransform& transform() const { return m_Transform; }
    void setTransform(const AffineTransform& transform) { m_Transform = transform; }
    double contentScaleFactor() const { return m_Layer.contentsScale; }
    void setContentScaleFactor(double scale) { m_Layer.contentsScale = scale; }
    Layer& layer() { return m_Layer; }
    const Layer& layer() const { return m_Layer; }
    // The view takes a reference on the Metal layer (null: none) and lets go of the one it had.
    void setMetalLayer(CAMetalLayer* layer);
    bool isHidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }
    unsigned autoresizingMask() const { return m_AutoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_AutoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_AutoresizesSubviews; }
    void setAutoresizesSubviews(bool autoresizes) { m_AutoresizesSubviews = autoresizes; }

    // Touch and accessibility switches, kept for whoever asks.
    bool multipleTouchEnabled = false;
    bool exclusiveTouch = false;
    bool isAccessibilityElement = false;
    unsigned accessibilityTraits = 0;

    // The superview does not own its subviews.
    void addSubview(View* view);
    void removeFromSuperview();
    void bringSubviewToFront(View* view);
    View* superview() const { return m_Superview; }
    const std::vector<View*>& subviews() const { return m_Subviews; }
    // The window the view is in, or null.
    Window* window();
    // The controller whose view this is, or null.
    ViewController* viewController() const { return m_ViewController; }
    void setViewController(ViewController* controller) { m_ViewController = controller; }

    // Safe-area insets as the system reports them (hosts and tests set them); a change is announced.
    EdgeInsets safeAreaInsets() const { return m_SafeAreaInsets; }
    void setSafeAreaInsets(const EdgeInsets& insets);
    virtual void safeAreaInsetsDidChange() {}

    void setNeedsLayout();
    bool needsLayout() const { return m_NeedsLayout; }
    // Lays this view out when it is marked, then its subviews.
    void layoutIfNeeded();
    virtual void layoutSubviews() {}

    // Touch callbacks: the changed touches and the event holding every touch on the screen.
    virtual void touchesBegan(const TouchSet&, const Event&) {}
    virtual void touchesMoved(const TouchSet&, const Event&) {}
    virtual void touchesEnded(const TouchSet&, const Event&) {}
    virtual void touchesCancelled(const TouchSet&, const Event&) {}
    // The deepest visible view of this tree under a point in this view's coordinates, or null.
    View* hitTest(const Point& point);
    // Not owned; a recogniser belongs to one view at a time.
    void addGestureRecognizer(GestureRecognizer* recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    const std::vector<GestureRecognizer*>& gestureRecognizers() const { return m_GestureRecognizers; }
    // The key commands the view offers a hardware keyboard (null for none) and the press of one of them.
    virtual const std::vector<KeyCommand>* keyCommands() { return nullptr; }
    virtual void handleKeyCommand(const KeyCommand&) {}

    // A plain view of the same bounds standing for the picture of this one; the caller owns it.
    View* snapshotViewAfterScreenUpdates(bool afterUpdates);

    // UIView's animation switch, process-wide.
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();

private:
    Layer m_Layer;
    Point m_Center;
    AffineTransform m_Transform;
    bool m_Hidden = false;
    bool m_NeedsLayout = false;
    bool m_AutoresizesSubviews = true;
    unsigned m_AutoresizingMask = 0;
    EdgeInsets m_SafeAreaInsets;
    View* m_Superview = nullptr;
    ViewController* m_ViewController = nullptr;
    std::vector<View*> m_Subviews;
    std::vector<GestureRecognizer*> m_GestureRecognizers;
};

// Lays out every view marked since the last pass (the run loop's turn does this by itself).
void LayoutPendingViews();

class Window : public View
{
public:
    // Hidden until shown; on the main screen.
    explicit Window(const Rect& frame);
    ~Window() override;

    Screen* screen() const { return m_Screen; }
    void setScreen(Screen* screen) { m_Screen = screen; }
    ViewController* rootViewController() const { return m_RootViewController; }
    // The controller's view fills the window; the interface turns to an orientation the controller allows.
    void setRootViewController(ViewController* controller);
    void makeKeyAndVisible();
    bool isKeyWindow() const;

private:
    Screen* m_Screen;
    ViewController* m_RootViewController = nullptr;
};

// The window made key last, or null.
Window* GetKeyWindow();
} // namespace ios
