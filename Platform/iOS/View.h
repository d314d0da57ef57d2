#pragma once
// Stand-ins for views and windows, headless: a view has bounds in points, a content scale, a layer with
// the same bounds, and subviews; a window is the root view shown on one screen. Main thread only.

#include <memory>
#include <vector>

namespace ios
{
class Screen;

struct Rect
{
    double x = 0.0, y = 0.0, width = 0.0, height = 0.0;
};

// The layer behind a view: bounds in points, the scale its drawable takes, and what the drawable looks like.
struct Layer
{
    Rect bounds;
    double contentsScale = 1.0;
    bool opaque = true;
    float backgroundColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool retainedBacking = false;
};

class View
{
public:
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    Rect bounds() const { return m_Layer.bounds; }
    void setBounds(const Rect& bounds) { m_Layer.bounds = bounds; }
    double contentScaleFactor() const { return m_Layer.contentsScale; }
    void setContentScaleFactor(double scale) { m_Layer.contentsScale = scale; }
    Layer& layer() { return m_Layer; }
    bool isHidden() const { return m_Hidden; }
    void setHidden(bool hidden) { m_Hidden = hidden; }

    // The superview does not own its subviews.
    void addSubview(View* view);
    void removeFromSuperview();
    View* superview() const { return m_Superview; }
    const std::vector<View*>& subviews() const { return m_Subviews; }

private:
    Layer m_Layer;
    bool m_Hidden = false;
    View* m_Superview = nullptr;
    std::vector<View*> m_Subviews;
};

class Window : public View
{
public:
    // Hidden until shown; on the main screen.
    explicit Window(const Rect& frame);

    Screen* screen() const { return m_Screen; }
    void setScreen(Screen* screen) { m_Screen = screen; }
    // The root view controller is the view-controller layer's; here an opaque object.
    void* rootViewController() const { return m_RootViewController; }
    void setRootViewController(void* controller) { m_RootViewController = controller; }
    void makeKeyAndVisible() { setHidden(false); }

private:
    Screen* m_Screen;
    void* m_RootViewController = nullptr;
};
} // namespace ios
