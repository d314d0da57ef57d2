// Touches as 'TOUC' state events of the touchscreen. Every touch gets an id of its own from its first event to
// its end; ids count up and never repeat while one is in use (0 is never handed out). Unlike the legacy path,
// touches on views that the legacy input ignores are reported too.

#include "Classes/UI/ZorvaView.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Interfaces/IInput.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Touch.h"

namespace
{
// These are the event's own phase numbers, not the platform's. They start at 1, so the initial 0
// in SendTouchesToNewInput is not a phase.
enum TouchEventPhase : uint8_t
{
    kTouchEventBegan = 1,
    kTouchEventMoved = 2,
    kTouchEventEnded = 3,
    kTouchEventCancelled = 4,
};
} // namespace

// Used for fingers and the pen alike. On a 750 x 1334 screen with a 375 x 667 view, the point (10,
// 10) becomes (20, 1314): scaled by 2, with y counted from the bottom.
void ConvertTouchToScreen(const ios::Touch& touch, float out[2])
{
    const ios::View* mainView = ZorvaGetMainView();
    const ios::Point location = touch.locationInView(nullptr);
    // The touch's own view is used only while there is no main view.
    ConvertViewPointToScreen(location.x, location.y, mainView != nullptr ? mainView : touch.view(), out);
}

// Returns 0 for a touch that already has an id, and the caller then queues nothing for it.
int32_t NewInputBackend::AllocateTouchId(ios::Touch* touch)
{
    if (m_TouchIds.contains(touch))
    {
        ErrorString("Touch was already allocated");
        return 0;
    }
    // Counts through the negative ids after the largest one; -1 is followed by 1.
    int32_t id = int32_t(uint32_t(m_LastTouchId) + 1u);
    // The addition is done unsigned, so passing the largest id wraps without signed overflow.
    if (id == 0)
        id = 1;
    m_LastTouchId = id;
    m_TouchIds.insert(touch, id);
    return id;
}

int32_t NewInputBackend::FindTouchId(ios::Touch* touch) const
{
    const auto found = m_TouchIds.find(touch);
    return found != m_TouchIds.end() ? found->second : 0;
}

// Sets id only on success. The caller still needs the number for the final event after the entry
// is gone.
bool NewInputBackend::ReleaseTouchId(ios::Touch* touch, int32_t& id)
{
    const auto found = m_TouchIds.find(touch);
    if (found == m_TouchIds.end())
    {
        ErrorString("Touch was already deallocated");
        return false;
    }
    id = found->second;
    // Without this, a later touch at the same object address would be refused as already
    // allocated.
    m_TouchIds.erase(found);
    return true;
}

void NewInputBackend::SendTouchesToNewInput(const ios::TouchSet& touches)
{
    IInput* input = GetIInput();
    for (ios::Touch* touch : touches)
    {
        // Pencil touches leave here and never take a touch id.
        if (touch->type == ios::kTouchTypeStylus)
        {
            SendStylusTouch(*touch);
            continue;
        }
        int32_t id = 0;
        uint8_t phase = 0;
        switch (touch->phase())
        {
        case ios::kTouchPhaseBegan:
            id = AllocateTouchId(touch);
            phase = kTouchEventBegan;
            break;
        case ios::kTouchPhaseMoved:
        case ios::kTouchPhaseStationary:
            id = FindTouchId(touch);
            phase = kTouchEventMoved;
            // A touch first seen while moving is reported as began, so that readers get a start
            // for every id.
            if (id == 0)
            {
                id = AllocateTouchId(touch);
                phase = kTouchEventBegan;
            }
            break;
        case ios::kTouchPhaseEnded:
        case ios::kTouchPhaseCancelled:
            // An end without a known start is logged and dropped.
            if (!ReleaseTouchId(touch, id))
                continue;
            phase = touch->phase() == ios::kTouchPhaseEnded ? kTouchEventEnded : kTouchEventCancelled;
            break;
        default:
            ErrorStringMsg("Unknown touch event: %d", int(touch->phase()));
            continue;
        }
        // Reached when AllocateTouchId refused a repeated began.
        if (id == 0)
            continue;

        TouchStateEvent event = {};
        event.header.type = kInputEventState;
        event.header.sizeInBytes = sizeof(TouchStateEvent);
        event.header.deviceId = uint16_t(m_TouchscreenDeviceId);
        event.header.time = ConvertTimestampToInputTime(touch->timestamp());
        event.format = kTouchStateFormat;
        event.touchId = id;
        ConvertTouchToScreen(*touch, event.position);
        // Without force touch a contact counts as full pressure, 1.
        event.pressure = IsForceTouchAvailable() ? float(touch->force) : 1.0f;
        // The platform gives one radius, which serves for both axes.
        event.radius[0] = event.radius[1] = float(touch->majorRadius);
        event.phase = phase;
        event.flags = touch->type == ios::kTouchTypeIndirect ? 1 : 0;
        // Checked only here, so ids are still given out and released while there is no module.
        if (input != nullptr)
            input->QueueEvent(&event.header);
    }
}
