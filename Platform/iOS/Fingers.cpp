/*
 * Turns raw finger events into touches and delivers them to gesture recognizers and views. Down
 * picks the view by a hit test and records the touch; Move and Up find it again by finger id, and
 * each change goes through Dispatch. The list of fingers has no lock, so all calls must come from
 * one thread at a time.
 */
#include "Platform/iOS/Fingers.h"

#include "Platform/iOS/GestureRecognizer.h"

#include <utility>
#include <vector>

namespace ios
{
namespace
{
std::vector<std::pair<int64_t, Touch*>> s_Fingers;

// Hands one changed touch to its view with every touch on the window.
void Dispatch(Touch* touch)
{
    std::vector<Touch*> all;
    all.reserve(s_Fingers.size());
    for (const auto& entry : s_Fingers)
        all.push_back(entry.second);
    Touch* const changed[1] = {touch};
    const TouchSet set{changed, 1};
    const Event event{TouchSet{all.data(), all.size()}};
    View* view = touch->view();
    if (view == nullptr)
        return;
    // Recognizers see the change before the view does.
    DeliverTouchesToRecognizers(view, touch->phase(), set, event);
    switch (touch->phase())
    {
    case kTouchPhaseBegan:
        view->touchesBegan(set, event);
        break;
    case kTouchPhaseMoved:
    case kTouchPhaseStationary:
        view->touchesMoved(set, event);
        break;
    case kTouchPhaseEnded:
        view->touchesEnded(set, event);
        break;
    case kTouchPhaseCancelled:
        view->touchesCancelled(set, event);
        break;
    }
}

Touch* Find(int64_t finger)
{
    for (const auto& entry : s_Fingers)
        if (entry.first == finger)
            return entry.second;
    return nullptr;
}
} // namespace

namespace Fingers
{
bool Down(int64_t finger, const Point& point, double timestamp)
{
    Window* window = GetKeyWindow();
    // A finger that is already down is refused, so an id has at most one touch.
    View* view = window != nullptr && Find(finger) == nullptr ? window->hitTest(point) : nullptr;
    if (view == nullptr)
        return false;
    Touch* touch = new Touch(view, ConvertPoint(point, window, view), timestamp);
    // Listed before the dispatch, so that the event includes the new touch.
    s_Fingers.emplace_back(finger, touch);
    Dispatch(touch);
    return true;
}

bool Move(int64_t finger, const Point& point, double timestamp)
{
    Touch* touch = Find(finger);
    Window* window = GetKeyWindow();
    if (touch == nullptr || window == nullptr)
        return false;
    // There is no new hit test: the touch stays with its view even when the finger leaves it.
    touch->moveTo(ConvertPoint(point, window, touch->view()), timestamp);
    Dispatch(touch);
    return true;
}

bool Up(int64_t finger, TouchPhase phase, double timestamp)
{
    Touch* touch = Find(finger);
    if (touch == nullptr)
        return false;
    touch->finish(phase, timestamp);
    // Dispatched before the entry is erased, so the last event still lists this touch.
    Dispatch(touch);
    for (auto it = s_Fingers.begin(); it != s_Fingers.end(); ++it)
        if (it->first == finger)
        {
            s_Fingers.erase(it);
            break;
        }
    touch->release();
    return true;
}

bool IsDown(int64_t finger)
{
    return Find(finger) != nullptr;
}

void CancelAll(double timestamp)
{
    // Each Up removes its entry, which ends the loop. Fingers put down as 1, 2, 3 are cancelled as
    // 3, 2, 1.
    while (!s_Fingers.empty())
        Up(s_Fingers.back().first, kTouchPhaseCancelled, timestamp);
}
} // namespace Fingers
} // namespace ios
