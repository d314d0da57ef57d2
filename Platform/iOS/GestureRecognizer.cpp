/*
 * Offers touches to the recognisers on a view and its superviews, and turns a recogniser's state
 * changes into calls of its action. The delivery function calls the virtual touch handlers, the
 * tap's handler calls setState, and setState runs the action. That action may delete its
 * recogniser, so setState checks the shared alive flag before using members again.
 */
#include "Platform/iOS/GestureRecognizer.h"

#include "Platform/iOS/Touch.h"
#include "Platform/iOS/View.h"

#include <vector>

namespace ios
{
GestureRecognizer::~GestureRecognizer()
{
    *m_Alive = false;
    if (m_View != nullptr)
        m_View->removeGestureRecognizer(this);
}

void GestureRecognizer::setState(GestureRecognizerState state)
{
    // Stored before the action runs, so the action of a tap reads ended from state(); possible
    // returns only afterwards.
    m_State = state;
    // This copy outlives the object: the destructor writes false through it, and then no member
    // may be read.
    const std::shared_ptr<bool> alive = m_Alive;
    if (state == kGestureRecognizerStateBegan || state == kGestureRecognizerStateChanged ||
        state == kGestureRecognizerStateEnded)
        if (m_Action)
            m_Action(*this);
    if (!*alive)
        return;
    // A finished gesture starts over with the next touches.
    if (m_State == kGestureRecognizerStateEnded || m_State == kGestureRecognizerStateFailed ||
        m_State == kGestureRecognizerStateCancelled)
        m_State = kGestureRecognizerStatePossible;
}

void TapGestureRecognizer::touchesEnded(const TouchSet&, const Event&)
{
    if (!m_Down)
        return;
    // Cleared before setState, whose action may delete this object.
    m_Down = false;
    setState(kGestureRecognizerStateEnded);
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event&)
{
    m_Down = false;
}

void DeliverTouchesToRecognizers(View* view, int phase, const TouchSet& touches, const Event& event)
{
    // Collected first, so that an action which changes a view's recognisers does not disturb the
    // walk over the views.
    std::vector<GestureRecognizer*> recognizers;
    for (View* at = view; at != nullptr; at = at->superview())
        recognizers.insert(recognizers.end(), at->gestureRecognizers().begin(), at->gestureRecognizers().end());
    for (GestureRecognizer* recognizer : recognizers)
    {
        // One refused touch withholds the whole set: of two touches with one refused, neither
        // arrives.
        bool wanted = true;
        if (recognizer->delegate() != nullptr)
            for (Touch* touch : touches)
                wanted = wanted && recognizer->delegate()->gestureRecognizerShouldReceiveTouch(*recognizer, *touch);
        if (!wanted)
            continue;
        switch (phase)
        {
        case kTouchPhaseBegan:
            recognizer->touchesBegan(touches, event);
            break;
        case kTouchPhaseMoved:
        case kTouchPhaseStationary:
            recognizer->touchesMoved(touches, event);
            break;
        case kTouchPhaseEnded:
            recognizer->touchesEnded(touches, event);
            break;
        case kTouchPhaseCancelled:
            recognizer->touchesCancelled(touches, event);
            break;
        }
    }
}
} // namespace ios
