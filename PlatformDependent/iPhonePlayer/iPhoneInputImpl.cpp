/*
 * Tracks the platform's touches in a fixed table and publishes one settled snapshot of them per
 * frame. UpdateTouchesFromEvent feeds s_Slots as events arrive; ProcessTouchFrameImpl settles the
 * phases, copies the table to s_Published and advances s_FrameCounter; GetTouch and the touch
 * counts read the snapshot. A slot's frameStamp, compared with the counter, tells whether its
 * touch has had an event in the current frame. InitializeInput decides whether the table runs at
 * all; without it, touches become mouse events. Key, joystick, acceleration and gyro input passes
 * through here too, acceleration under a lock of its own.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Classes/UI/ZorvaView.h"
#include "Classes/ZorvaAppController.h"
#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/NewInput/NewInputBackend.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Touch.h"
#include "iOS/ViewController.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
// A non-null touch in either array owns one retained reference, which DropTouch gives back. The
// snapshot holds references of its own, so a published touch stays valid after its slot has been
// freed.
TouchSlot s_Slots[kMaxTouchSlots];
TouchSlot s_Published[kMaxTouchSlots];
// Starts at 1, so that a slot stamped 0 by ResetTouches counts as having had no event in the
// current frame.
uint32_t s_FrameCounter = 1;
int s_UsedSlots = 0; // every live slot is below this
uint32_t s_PublishedCount = 0;
// False until InitializeInput has run, so touches that arrive earlier go out as mouse events.
bool s_LegacyInput = false;
bool s_StylusDetails = false;

// Few views ever register: a sorted array searched by halves.
constexpr int kMaxRegisteredViews = 16;
// Views are compared by address and not retained, so a view has to be unregistered before its
// address can pass to another one.
struct ViewSet
{
    ios::View* views[kMaxRegisteredViews];
    int count = 0;

    bool contains(const ios::View* view) const
    {
        return view != nullptr && std::binary_search(views, views + count, view);
    }
    void insert(ios::View* view)
    {
        // Once the array is full, a further view is left out without notice.
        if (contains(view) || count == kMaxRegisteredViews)
            return;
        ios::View** at = std::lower_bound(views, views + count, view);
        // Opens a gap that keeps the addresses sorted, as the binary search requires: inserting at
        // index 1 of 4 moves three pointers up.
        std::memmove(at + 1, at, static_cast<size_t>(views + count - at) * sizeof(ios::View*));
        *at = view;
        ++count;
    }
    void erase(const ios::View* view)
    {
        ios::View** at = std::lower_bound(views, views + count, view);
        if (at == views + count || *at != view)
            return;
        // Closes the gap: erasing index 1 of 4 moves two pointers down.
        std::memmove(at, at + 1, static_cast<size_t>(views + count - at - 1) * sizeof(ios::View*));
        --count;
    }
};
ViewSet s_IgnoredViews;
ViewSet s_EngineViews;

// Guards the acceleration events, their count, the current value, and the frame and timestamp of
// the last event.
std::mutex s_AccelerationLock;
AccelerationEvent s_AccelerationEvents[kMaxAccelerationEvents];
int s_AccelerationCount = 0;
float s_Acceleration[3] = {0.0f, 0.0f, 0.0f};
uint32_t s_AccelerationFrame = 0;
double s_LastAccelerationTimestamp = -1.0;

// At rest until the first values arrive, with the identity quaternion as attitude.
GyroState s_Gyro = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0, 1}};

bool IsEnd(int32_t phase)
{
    return phase == ios::kTouchPhaseEnded || phase == ios::kTouchPhaseCancelled;
}

// Without an event in this frame the pending phase alone decides; otherwise an end in either phase
// makes the slot dead. A touch object that comes back within the frame then gets a new slot from
// FindSlot, and the end still to be published is not overwritten.
bool IsLive(const TouchSlot& slot)
{
    if (slot.frameStamp < s_FrameCounter)
        return !IsEnd(slot.pendingPhase);
    return !IsEnd(slot.record.phase) && !IsEnd(slot.pendingPhase);
}

// Movement and time go back to zero because UpdateTouchesFromEvent sums them over the events of a
// frame. Position, finger ID and type stay, and pressure falls back to 1 for touches whose force
// is not read.
void ResetSlot(TouchSlot& slot, int32_t phase)
{
    TouchRecord& r = slot.record;
    r.deltaPosition[0] = r.deltaPosition[1] = 0.0f;
    r.deltaTime = 0.0f;
    r.tapCount = 0;
    r.phase = phase;
    slot.pendingPhase = 0;
    r.pressure = r.maximumPossiblePressure = 1.0f;
    r.altitudeAngle = r.azimuthAngle = 0.0f;
}

void DropTouch(TouchSlot& slot)
{
    if (slot.touch != nullptr)
        slot.touch->release();
    slot.touch = nullptr;
}

void ResetTouches()
{
    for (int i = 0; i < kMaxTouchSlots; ++i)
    {
        DropTouch(s_Slots[i]);
        DropTouch(s_Published[i]);
        // The finger ID is the slot's index. As FindSlot takes the lowest free slot, a new touch
        // gets the lowest free ID: with 0 and 2 held, the next one is 1.
        s_Slots[i].record.fingerId = i;
        s_Slots[i].frameStamp = 0;
        s_Slots[i].record.phase = ios::kTouchPhaseCancelled;
        s_Slots[i].pendingPhase = 0;
    }
    s_UsedSlots = 0;
    s_PublishedCount = 0;
}

// The slot of a touch that is still tracked, or a new one; null when all 128 are taken.
TouchSlot* FindSlot(ios::Touch* touch)
{
    for (int i = 0; i < s_UsedSlots; ++i)
        if (s_Slots[i].touch == touch && IsLive(s_Slots[i]))
            return &s_Slots[i];
    for (int i = 0; i < kMaxTouchSlots; ++i)
        if (s_Slots[i].touch == nullptr)
        {
            // Held for as long as the slot refers to it, so the address compared above cannot pass
            // to another touch.
            touch->retain();
            s_Slots[i].touch = touch;
            s_UsedSlots = std::max(s_UsedSlots, i + 1);
            return &s_Slots[i];
        }
    ErrorString("Out of free touches!");
    return nullptr;
}

// Merges the phase of one event into what the frame already holds. The first event of a frame
// starts the record afresh, later ones refine it, and a move after Began leaves Began standing. It
// has to run before the caller stamps the slot, since the old stamp is what marks a first event.
void SettlePhase(TouchSlot& slot, const ios::Touch& touch)
{
    const int32_t phase = touch.phase();
    if (phase == ios::kTouchPhaseBegan)
    {
        slot.lastTimestamp = touch.timestamp();
        ResetSlot(slot, phase);
    }
    else if (slot.frameStamp < s_FrameCounter)
        ResetSlot(slot, phase);
    else if (IsEnd(phase))
    {
        // A tap that begins and ends within one frame stays Began for that frame, and its end
        // waits in pendingPhase for the next one. Overwriting the phase would hide the beginning
        // from readers of the snapshot.
        if (slot.record.phase == ios::kTouchPhaseBegan)
            slot.pendingPhase = phase;
        else
            slot.record.phase = phase;
    }
    else if (phase == ios::kTouchPhaseMoved && slot.record.phase == ios::kTouchPhaseStationary)
        slot.record.phase = ios::kTouchPhaseMoved;
}

// Stands in for the touch table while legacy input is off: each touch that began, moved or ended
// queues one event for button 0, straight away and without waiting for the frame.
void SendTouchesAsMouseEvents(const ios::TouchSet& touches)
{
    const ios::View* mainView = ZorvaGetMainView();
    const ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    for (ios::Touch* touch : touches)
    {
        EventRecord event;
        switch (touch->phase())
        {
        case ios::kTouchPhaseBegan:
            event.type = EventRecord::kMouseDown;
            event.clickCount = 1;
            break;
        case ios::kTouchPhaseEnded:
        case ios::kTouchPhaseCancelled:
            event.type = EventRecord::kMouseUp;
            event.clickCount = 1;
            break;
        case ios::kTouchPhaseMoved:
            event.type = EventRecord::kMouseDrag;
            break;
        // Other phases, such as stationary, queue nothing; the loop goes on with the next touch.
        default:
            continue;
        }
        event.button = 0;
        event.delta = Vector2f(0.0f, 0.0f);
        event.pressure =
            touch->type == ios::kTouchTypeStylus || IsForceTouchAvailable() ? static_cast<float>(touch->force) : 1.0f;
        // The location in the touch's own view, scaled with the main view's bounds, in pixels from the top.
        const ios::Point location = touch->locationInView(nullptr);
        float position[2];
        ConvertViewPointToScreen(location.x, location.y, mainView != nullptr ? mainView : touch->view(), position);
        // ConvertViewPointToScreen counts y from the bottom, this event from the top: on a screen
        // 960 pixels high, 720 becomes 240.
        event.mousePosition = Vector2f(position[0], height - position[1]);
        GetEventQueue().QueueEvent(event);
    }
}

void CopyAxes(float to[3], float x, float y, float z)
{
    to[0] = x;
    to[1] = y;
    to[2] = z;
}
} // namespace

// Scales by the view's share of the screen and turns y over, so that it counts from the bottom. In
// a 320 by 480 view on a 640 by 960 screen, (80, 120) becomes (160, 720). A null view or one
// without size gives 0 instead of a division by zero.
void ConvertViewPointToScreen(double x, double y, const ios::View* view, float out[2])
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const float w = screen != nullptr ? static_cast<float>(screen->GetWidth()) : 0.0f;
    const float h = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    const ios::Rect bounds = view != nullptr ? view->bounds() : ios::Rect{};
    const float bw = static_cast<float>(bounds.width);
    const float bh = static_cast<float>(bounds.height);
    out[0] = bw > 0.0f ? static_cast<float>(x) / bw * w : 0.0f;
    out[1] = bh > 0.0f ? (1.0f - static_cast<float>(y) / bh) * h : 0.0f;
}

// Takes the changed touches of one platform event and may run several times in a frame. The new
// input backend, when there is one, gets them whether or not legacy input is on.
void UpdateTouchesFromEvent(const ios::TouchSet& changedTouches, const ios::Event& event)
{
    if (NewInputBackend* backend = GetNewInputBackend())
        backend->SendTouchesToNewInput(changedTouches);
    if (!s_LegacyInput)
    {
        SendTouchesAsMouseEvents(changedTouches);
        return;
    }
    const bool stylusDetails = s_StylusDetails && IsStylusSupported();
    const bool forceTouch = IsForceTouchAvailable();
    for (ios::Touch* touch : changedTouches)
    {
        // Touches of an ignored view get no slot, so they do not show up in the snapshot either.
        if (s_IgnoredViews.contains(touch->view()))
            continue;
        TouchSlot* slot = FindSlot(touch);
        if (slot == nullptr)
            continue;
        SettlePhase(*slot, *touch);
        TouchRecord& r = slot->record;
        // Touches in an engine view are measured in the main view; the others are measured in, and
        // scaled by, the view they belong to.
        const ios::View* reference = s_EngineViews.contains(touch->view()) ? ZorvaGetMainView() : touch->view();
        r.type = touch->type;
        ios::Point location, previous;
        if (stylusDetails && touch->type == ios::kTouchTypeStylus)
        {
            location = touch->preciseLocationInView(reference);
            previous = touch->precisePreviousLocationInView(reference);
            r.azimuthAngle = static_cast<float>(touch->azimuthAngleInView(reference));
            r.altitudeAngle = static_cast<float>(touch->altitudeAngle);
        }
        else
        {
            location = touch->locationInView(reference);
            previous = touch->previousLocationInView(reference);
        }
        float before[2];
        ConvertViewPointToScreen(location.x, location.y, reference, r.position);
        ConvertViewPointToScreen(previous.x, previous.y, reference, before);
        r.rawPosition[0] = static_cast<float>(location.x);
        r.rawPosition[1] = static_cast<float>(location.y);
        // Summed, because several events can fall into one frame: moves from 10 to 14 and from 14
        // to 21 give a delta of 11.
        r.deltaPosition[0] += r.position[0] - before[0];
        r.deltaPosition[1] += r.position[1] - before[1];
        r.radius = static_cast<float>(touch->majorRadius);
        r.radiusVariance = static_cast<float>(touch->majorRadiusTolerance);
        r.tapCount = touch->tapCount;
        // Needs the time of the previous event, so lastTimestamp is replaced afterwards. For a
        // touch that just began, SettlePhase has set it to this event's own time, and the step is
        // 0.
        r.deltaTime += static_cast<float>(std::max(0.0, touch->timestamp() - slot->lastTimestamp));
        slot->lastTimestamp = touch->timestamp();
        // Marks the slot as touched in this frame, so the next event adds to the record instead of
        // restarting it.
        slot->frameStamp = s_FrameCounter;
        if (touch->type == ios::kTouchTypeStylus || forceTouch)
        {
            r.pressure = static_cast<float>(touch->force);
            r.maximumPossiblePressure = static_cast<float>(touch->maximumPossibleForce);
        }
        if (r.deltaTime < 0.0f)
            r.deltaTime = 0.0f;
        if (slot->lastTimestamp < 0.0)
            slot->lastTimestamp = 0.0;
    }
    // A touch the platform no longer lists ended without telling us.
    for (int i = 0; i < s_UsedSlots; ++i)
    {
        // The stamp is left as it is: both settling passes in ProcessTouchFrameImpl skip a record
        // that has ended, so the cancellation is published unchanged and the slot is freed after
        // it.
        TouchSlot& slot = s_Slots[i];
        if (slot.touch != nullptr && !IsEnd(slot.record.phase) && !IsEnd(slot.pendingPhase) &&
            !event.allTouches.contains(slot.touch))
            slot.record.phase = ios::kTouchPhaseCancelled;
    }
}

void ZorvaSendTouchesBegin(const ios::TouchSet& touches, const ios::Event& event)
{
    UpdateTouchesFromEvent(touches, event);
}

void ZorvaSendTouchesMoved(const ios::TouchSet& touches, const ios::Event& event)
{
    UpdateTouchesFromEvent(touches, event);
}

void ZorvaSendTouchesEnded(const ios::TouchSet& touches, const ios::Event& event)
{
    UpdateTouchesFromEvent(touches, event);
}

void ZorvaSendTouchesCancelled(const ios::TouchSet& touches, const ios::Event& event)
{
    UpdateTouchesFromEvent(touches, event);
}

// Runs once per frame, after the frame's events. The order is fixed: settle phases, copy the
// snapshot, advance the counter, free ended slots, then derive the mouse from the snapshot.
void ProcessTouchFrameImpl()
{
    if (!s_LegacyInput)
        return;
    const uint32_t frame = s_FrameCounter;
    for (int i = 0; i < s_UsedSlots; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        // Releases an end held back by SettlePhase: a tap that falls within frame 7 is published
        // as Began in 7 and as Ended in 8. This pass has to come before the next one, which would
        // mark the touch stationary and stamp it, so that its end would not come out.
        if (slot.frameStamp < frame && slot.touch != nullptr && !IsEnd(slot.record.phase) && IsEnd(slot.pendingPhase))
        {
            slot.record.phase = slot.pendingPhase;
            slot.pendingPhase = 0;
            slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0.0f;
            slot.frameStamp = frame;
        }
    }
    for (int i = 0; i < s_UsedSlots; ++i)
    {
        TouchSlot& slot = s_Slots[i];
        // A finger that rests sends no events, so a touch without one in this frame is reported as
        // stationary and unmoved.
        if (slot.frameStamp < frame && slot.touch != nullptr && !IsEnd(slot.record.phase))
        {
            slot.record.phase = ios::kTouchPhaseStationary;
            slot.record.deltaPosition[0] = slot.record.deltaPosition[1] = 0.0f;
            slot.frameStamp = frame;
        }
    }
    uint32_t published = 0;
    for (int i = 0; i < s_UsedSlots; ++i)
        if (s_Slots[i].touch != nullptr)
        {
            // Packs the used slots without gaps. When the entry held another touch, the new one is
            // retained and the old one released before the copy; when it is the same touch, the
            // entry already owns its reference.
            TouchSlot& to = s_Published[published++];
            if (to.touch != s_Slots[i].touch)
            {
                s_Slots[i].touch->retain();
                DropTouch(to);
            }
            to = s_Slots[i];
        }
    // Releases what a longer previous snapshot left behind: going from 3 touches to 1 drops
    // entries 1 and 2.
    for (uint32_t i = published; i < s_PublishedCount; ++i)
        DropTouch(s_Published[i]);
    s_PublishedCount = published;
    // From here on, incoming events count towards the next frame.
    s_FrameCounter = frame + 1;
    int highest = -1;
    for (int i = 0; i < s_UsedSlots; ++i)
    {
        // Ended slots are freed after the copy, so that their last phase is seen for one frame.
        // The search bound then shrinks to the highest slot in use: with 0 and 3 left it becomes
        // 4.
        TouchSlot& slot = s_Slots[i];
        if (slot.frameStamp < frame + 1 && IsEnd(slot.record.phase))
            DropTouch(slot);
        if (slot.touch != nullptr)
            highest = i;
    }
    s_UsedSlots = highest + 1;

    // The mouse is fed from the snapshot, so it agrees with what GetTouch answers until the next
    // frame.
    if (InputManager* input = GetInputManagerPtr())
    {
        TouchForMouse touches[kMaxTouchSlots];
        for (uint32_t i = 0; i < s_PublishedCount; ++i)
        {
            const TouchRecord& r = s_Published[i].record;
            touches[i] = TouchForMouse{Vector2f(r.position[0], r.position[1]), r.phase, r.tapCount, r.type};
        }
        input->UpdateMouseFromTouches(touches, static_cast<int>(s_PublishedCount), 0);
    }
    ZorvaUpdateJoysticks();
}

void ZorvaSetViewTouchHandling(ios::View* view, int mode)
{
    RegisterViewTouchHandling(view, mode);
}

void RegisterViewTouchHandling(ios::View* view, int mode)
{
    // Removing the view first keeps it in at most one set. Mode 0 ignores its touches, mode 1
    // measures them in the main view, and any other number leaves the view in neither set.
    UnregisterViewTouchHandling(view);
    if (mode == 0)
        s_IgnoredViews.insert(view);
    else if (mode == 1)
        s_EngineViews.insert(view);
}

void UnregisterViewTouchHandling(ios::View* view)
{
    s_IgnoredViews.erase(view);
    s_EngineViews.erase(view);
}

void SetStylusSupportEnabled(bool enabled)
{
    s_StylusDetails = enabled;
}

void InitializeInput()
{
    JoystickNames::SetPlatformSource(&GetJoystickNames);
    // The two input systems are chosen separately, so both can run side by side; without settings
    // the legacy one runs alone.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem)
        CreateNewInputBackend(IsStylusSupported());
    if (settings == nullptr || !settings->disableOldInputManagerSupport)
    {
        s_LegacyInput = true;
        ResetTouchInputState();
    }
    else
        s_LegacyInput = false;
}

void ResetTouchInputState()
{
    // Goes back together with the slot stamps that ResetTouches clears; an old stamp of 500
    // against a counter of 1 would pass for an event in the current frame.
    s_FrameCounter = 1;
    ResetTouches();
    ClearAccelerationEvents();
}

void ShutdownInput()
{
    // The backend goes in either case; the rest of the shutdown belongs to legacy input.
    DestroyNewInputBackend();
    if (!s_LegacyInput)
        return;
    ResetTouches();
    ClearAccelerationEvents();
    if (ios::IsGeneratingDeviceOrientationNotifications())
        ios::EndGeneratingDeviceOrientationNotifications();
}

uint32_t GetTouchCount()
{
    return s_PublishedCount;
}

bool GetTouch(uint32_t index, TouchRecord& out)
{
    // The index is a position in the snapshot, not a finger ID. On false, out is left untouched.
    if (index >= s_PublishedCount)
        return false;
    std::memcpy(&out, &s_Published[index].record, sizeof(TouchRecord));
    return true;
}

// Can be smaller than GetTouchCount, because touches that ended or were cancelled stay in the
// snapshot for one frame and indirect touches are not counted here.
uint32_t GetActiveTouchCount()
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < s_PublishedCount; ++i)
    {
        const TouchSlot& slot = s_Published[i];
        if (slot.touch != nullptr && !IsEnd(slot.record.phase) && slot.record.type != ios::kTouchTypeIndirect)
            ++count;
    }
    return count;
}

bool IsForceTouchAvailable()
{
    // Asked on the first call and kept for the life of the process.
    static const bool s_Available = ios::MainScreenForceTouchCapability() == 2;
    return s_Available;
}

bool IsStylusSupported()
{
    static const bool s_Supported = ZorvaOSVersionAtLeast9_1() && ZorvaDeviceSupportsStylus();
    return s_Supported;
}

bool IsTouchPressureSupported()
{
    static const bool s_Supported = IsForceTouchAvailable() || IsStylusSupported();
    return s_Supported;
}

bool IsMultiTouchEnabled()
{
    const ios::View* view = ZorvaGetMainView();
    return view != nullptr && view->multipleTouchEnabled;
}

bool IsMousePresent()
{
    return false;
}

bool IsLegacyInputEnabled()
{
    return s_LegacyInput;
}

uint32_t GetTouchFrameCounter()
{
    return s_FrameCounter;
}

// One key change goes to the new backend, the legacy input manager and the event queue; the first
// two are passed over when they do not exist, the event is queued regardless.
void SetKeyState(int32_t keyCode, bool pressed)
{
    if (NewInputBackend* backend = GetNewInputBackend())
        backend->SendKeyboardKey(keyCode, pressed);
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetKeyState(keyCode, pressed);
    EventRecord event;
    event.type = pressed ? EventRecord::kKeyDown : EventRecord::kKeyUp;
    event.keyCode = static_cast<uint16_t>(keyCode);
    event.character = 0;
    if (keyCode >= 1 && keyCode <= 127)
    {
        const char* name = KeyToString(keyCode);
        // A key whose name is a single character gives that character, any other key in this range
        // gives its code. Outside 1 to 127 the character stays 0.
        event.character = static_cast<uint16_t>(std::strlen(name) == 1 ? static_cast<unsigned char>(name[0]) : keyCode);
        // A press adds to the input string and a release does not, so one keystroke types once.
        if (pressed && input != nullptr)
        {
            const char typed[2] = {static_cast<char>(keyCode & 0xff), '\0'};
            input->AppendInputString(typed);
        }
    }
    GetEventQueue().QueueEvent(event);
}

void SetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickAxis(joystick, axis, value);
}

void AddAccelerationEvent(float x, float y, float z, double timestamp)
{
    std::lock_guard<std::mutex> lock(s_AccelerationLock);
    // The first event of a new frame discards those of the earlier one. Until it arrives, readers
    // still get the older events.
    if (s_AccelerationFrame != s_FrameCounter)
    {
        s_AccelerationCount = 0;
        CopyAxes(s_Acceleration, 0.0f, 0.0f, 0.0f);
    }
    // The first event has no predecessor and gets a step of 0; after one at 10.00 seconds, an
    // event at 10.02 gets 0.02.
    const float dt =
        s_LastAccelerationTimestamp > 0.0 ? static_cast<float>(timestamp - s_LastAccelerationTimestamp) : 0.0f;
    // When the list is full the event is not stored, but the current acceleration and the
    // timestamp below still follow it.
    if (s_AccelerationCount < kMaxAccelerationEvents)
        s_AccelerationEvents[s_AccelerationCount++] = AccelerationEvent{{x, y, z}, dt};
    CopyAxes(s_Acceleration, x, y, z);
    s_LastAccelerationTimestamp = timestamp;
    s_AccelerationFrame = s_FrameCounter;
}

void ClearAccelerationEvents()
{
    std::lock_guard<std::mutex> lock(s_AccelerationLock);
    // Empties the list alone; the current value and the last timestamp stay, so the next event's
    // step spans the gap.
    s_AccelerationCount = 0;
}

int GetAccelerationEvents(AccelerationEvent* out, int capacity)
{
    std::lock_guard<std::mutex> lock(s_AccelerationLock);
    // The oldest events come first, and those beyond the capacity are left out; out needs room for
    // the number returned.
    const int count = std::min(capacity, s_AccelerationCount);
    std::copy(s_AccelerationEvents, s_AccelerationEvents + count, out);
    return count;
}

void GetCurrentAcceleration(float out[3])
{
    std::lock_guard<std::mutex> lock(s_AccelerationLock);
    CopyAxes(out, s_Acceleration[0], s_Acceleration[1], s_Acceleration[2]);
}

// Each gyro setter overwrites one part of s_Gyro, so a reader gets the latest values and no
// history.
void SetGyroRotationRate(float x, float y, float z)
{
    CopyAxes(s_Gyro.rotationRate, x, y, z);
}

void SetGyroRotationRateUnbiased(float x, float y, float z)
{
    CopyAxes(s_Gyro.rotationRateUnbiased, x, y, z);
}

void SetGyroGravity(float x, float y, float z)
{
    CopyAxes(s_Gyro.gravity, x, y, z);
}

void SetGyroUserAcceleration(float x, float y, float z)
{
    CopyAxes(s_Gyro.userAcceleration, x, y, z);
}

void SetGyroAttitude(float x, float y, float z, float w)
{
    s_Gyro.attitude[0] = x;
    s_Gyro.attitude[1] = y;
    s_Gyro.attitude[2] = z;
    s_Gyro.attitude[3] = w;
}

// Hands out a copy, which later setter calls do not change.
GyroState GetGyroState()
{
    return s_Gyro;
}
