#pragma once
// Stand-ins for gesture recognisers: attached to a view, a recogniser hears the touches that go to that view
// or to a view inside it before the view itself does (Fingers hands them over). When its state becomes
// began, changed or ended it calls its action with itself; after an ended or failed gesture it is possible
// again for the next touches. Main thread only.

#include <functional>
#include <memory>

namespace ios
{
class View;
class Touch;
struct TouchSet;
struct Event;
class GestureRecognizer;

enum GestureRecognizerState
{
    kGestureRecognizerStatePossible = 0,
    kGestureRecognizerStateBegan = 1,
    kGestureRecognizerStateChanged = 2,
    kGestureRecognizerStateEnded = 3,
    kGestureRecognizerStateCancelled = 4,
    kGestureRecognizerStateFailed = 5,
};

class GestureRecognizerDelegate
{
public:
    virtual ~GestureRecognizerDelegate() = default;
    // False keeps the touch from the recogniser.
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, Touch&) { return true; }
};

class GestureRecognizer
{
public:
    typedef std::function<void(GestureRecognizer& recognizer)> Action;

    explicit GestureRecognizer(Action action) : m_Action(std::move(action)) {}
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    GestureRecognizerState state() const { return m_State; }
    // Began, changed and ended call the action.
    void setState(GestureRecognizerState state);
    GestureRecognizerDelegate* delegate() const { return m_Delegate; }
    void setDelegate(GestureRecognizerDelegate* delegate) { m_Delegate = delegate; }
    View* view() const { return m_View; }

    virtual void touchesBegan(const TouchSet&, const Event&) {}
    virtual void touchesMoved(const TouchSet&, const Event&) {}
    virtual void touchesEnded(const TouchSet&, const Event&) {}
    virtual void touchesCancelled(const TouchSet&, const Event&) {}

private:
    friend class View;
    Action m_Action;
    GestureRecognizerDelegate* m_Delegate = nullptr;
    View* m_View = nullptr;
    GestureRecognizerState m_State = kGestureRecognizerStatePossible;
    // The action may delete the recogniser.
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// One touch that goes down and comes up again is a tap.
class TapGestureRecognizer : public GestureRecognizer
{
public:
    using GestureRecognizer::GestureRecognizer;
    void touchesBegan(const TouchSet&, const Event&) override { m_Down = true; }
    void touchesEnded(const TouchSet&, const Event&) override;
    void touchesCancelled(const TouchSet&, const Event&) override;

private:
    bool m_Down = false;
};

// Hands a touch phase to the recognisers of `view` and of the views it is in, innermost first, as the
// system does before the view hears it.
void DeliverTouchesToRecognizers(View* view, int phase, const TouchSet& touches, const Event& event);
} // namespace ios
