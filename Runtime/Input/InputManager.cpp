/*
 * Turns key, mouse, touch and joystick state into the values of named axes and buttons. The
 * feeding calls write into bit sets and arrays held by the manager; UpdateInputAxes folds that
 * state into each axis, and the queries by name combine the axes that share the name. Pressed and
 * released bits last until ClearPerFrameState, which therefore has to come after the frame's
 * evaluation and queries. Touches also move the emulated mouse and append events to the GUI queue.
 * The axes come from the default table or from serialized settings, where buttons are stored as
 * key names.
 */
#include "Runtime/Input/InputManager.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Containers/CommonStringTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(InputManager, 13, kTypeNoFlags, &InputManager::InitializeClass, nullptr,
                                      &InputManager::CleanupClass)

namespace
{
// One row of the default table. The buttons are key names, which MakeAxis turns into codes, and an
// empty name stands for an unused button.
struct DefaultAxis
{
    const char* name;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int32_t type;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

// Keyboard, mouse and joystick axes; the last three are the UI axes.
const DefaultAxis kDefaultAxes[] = {
    {"Horizontal", "right", "left", "d", "a", 0, 0, 3, 0.001f, 3, true, false},
    {"Vertical", "up", "down", "w", "s", 0, 0, 3, 0.001f, 3, true, false},
    {"Fire1", "left ctrl", "", "mouse 0", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Fire2", "left alt", "", "mouse 1", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Fire3", "left shift", "", "mouse 2", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Jump", "space", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Mouse X", "", "", "", "", 1, 0, 0, 0, 0.1f, false, false},
    {"Mouse Y", "", "", "", "", 1, 1, 0, 0, 0.1f, false, false},
    {"Mouse ScrollWheel", "", "", "", "", 1, 2, 0, 0, 0.1f, false, false},
    {"Horizontal", "", "", "", "", 2, 0, 0, 0.19f, 1, false, false},
    {"Vertical", "", "", "", "", 2, 1, 0, 0.19f, 1, false, true},
    {"Fire1", "joystick button 0", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Fire2", "joystick button 1", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Fire3", "joystick button 2", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Jump", "joystick button 3", "", "", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Submit", "return", "", "joystick button 0", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Submit", "enter", "", "space", "", 0, 0, 1000, 0.001f, 1000, false, false},
    {"Cancel", "escape", "", "joystick button 1", "", 0, 0, 1000, 0.001f, 1000, false, false},
};
const size_t kDefaultAxisCount = sizeof(kDefaultAxes) / sizeof(kDefaultAxes[0]);
// Index 15 of the 18 rows. AddDefaultUIAxes copies from here to the end, so the UI rows must stay
// last and this 3 must follow their number.
const size_t kFirstUIAxis = kDefaultAxisCount - 3;

InputAxis MakeAxis(const DefaultAxis& d)
{
    InputAxis axis(d.name);
    axis.positiveButton = StringToKey(d.positive);
    axis.negativeButton = StringToKey(d.negative);
    axis.altPositiveButton = StringToKey(d.altPositive);
    axis.altNegativeButton = StringToKey(d.altNegative);
    axis.type = d.type;
    axis.axis = d.axis;
    axis.gravity = d.gravity;
    axis.dead = d.dead;
    axis.sensitivity = d.sensitivity;
    axis.snap = d.snap;
    axis.invert = d.invert;
    return axis;
}

// Must hash the same bytes as ForEachNamed, without the terminator, or lookups by name find
// nothing.
uint32_t HashName(const core::string& name)
{
    return HashFNV1a32(name.c_str(), name.size());
}

// Stored as a key name: a field the data lacks keeps the code.
template <class TransferFunction> void TransferButton(TransferFunction& transfer, int32_t& code, const char* field)
{
    core::string name(KeyToString(code));
    transfer.Transfer(name, field);
    // A write leaves the code untouched; a read turns the name back into a code.
    if (transfer.IsReading())
        code = StringToKey(name);
}

float Magnitude(float v)
{
    return std::fabs(v);
}
} // namespace

// Axes ---------------------------------------------------------------------------------------------------------

InputAxis::InputAxis()
    : nameHash(HashFNV1a32("", 0)), positiveButton(0), negativeButton(0), altPositiveButton(0), altNegativeButton(0),
      joyNum(0), type(kKeyOrMouseButton), value(0), rawValue(0), axis(0), gravity(0), dead(0.001f), sensitivity(0.1f),
      snap(false), invert(false)
{
}

// Delegates first, so the axis has its default dead zone and sensitivity before the name is set.
InputAxis::InputAxis(const char* name) : InputAxis()
{
    SetName(name);
}

// Sets name and hash together. Writing m_Name directly would leave the old hash, and the queries
// would no longer find the axis.
void InputAxis::SetName(const char* name)
{
    m_Name = name;
    nameHash = HashName(m_Name);
}

template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferButton(transfer, negativeButton, "negativeButton");
    TransferButton(transfer, positiveButton, "positiveButton");
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    // Aligns after the two bools, before the four-byte type.
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
    // The hash is not part of the data, so it is rebuilt from the name just read. The current
    // value and rawValue are not transferred either.
    if (transfer.IsReading())
        nameHash = HashName(m_Name);
}

// Manager ------------------------------------------------------------------------------------------------------

InputManager& GetInputManager()
{
    return *static_cast<InputManager*>(GetManagerBySlot(ManagerContext::kInputManager));
}

// Returns the context's pointer as it is, for callers that test it; GetInputManager dereferences
// its own at once.
InputManager* GetInputManagerPtr()
{
    return static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
}

// Builds the key name map that CleanupClass frees.
void InputManager::InitializeClass()
{
    BuildKeyNameMap();
}

void InputManager::CleanupClass()
{
    FreeKeyNameMap();
}

InputManager::InputManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Axes(label), m_KeyDown{}, m_KeyPressed{}, m_KeyReleased{}, m_MouseDelta(0, 0),
      m_MouseScrollDelta(0, 0), m_MousePosition(0, 0), m_JoystickAxes{}, m_CompositionCursorPos(0, 0),
      m_TextFieldInput(false), m_IMECompositionMode(0), m_ShouldShutdown(false), m_ShouldQuit(false), m_ExitCode(0),
      m_SimulateMouseWithTouches(true), m_LastTouchCount(0)
{
    // Gives a new manager the default axes even when no settings are read later.
    Reset();
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes");
    // Settings from before the UI axes existed gain them.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        AddDefaultUIAxes();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(InputManager)

void InputManager::Reset()
{
    Super::Reset();
    m_Axes.clear();
    for (size_t i = 0; i < kDefaultAxisCount; ++i)
        m_Axes.push_back(MakeAxis(kDefaultAxes[i]));
}

// Appends without looking for axes of the same name, so a second call adds the three rows again.
void InputManager::AddDefaultUIAxes()
{
    for (size_t i = kFirstUIAxis; i < kDefaultAxisCount; ++i)
        m_Axes.push_back(MakeAxis(kDefaultAxes[i]));
}

// Queries ------------------------------------------------------------------------------------------------------

namespace
{
// Calls f(axis) for every axis with this name, hash first.
template <class F> void ForEachNamed(const dynamic_array<InputAxis>& axes, const char* name, F f)
{
    // A null name matches no axis, so the queries answer 0 or false.
    if (name == nullptr)
        return;
    const size_t length = std::strlen(name);
    const uint32_t hash = HashFNV1a32(name, length);
    // The hash rejects most axes cheaply; length and bytes then rule out a collision. The loop
    // goes on after a match because names repeat: the defaults have "Horizontal" once for keys and
    // once for a joystick.
    for (const InputAxis& axis : axes)
        if (axis.nameHash == hash && axis.m_Name.size() == length &&
            std::memcmp(axis.m_Name.c_str(), name, length) == 0)
            f(axis);
}
} // namespace

// The value furthest from zero wins and keeps its sign: 0.4 from the keys and -0.7 from the stick
// give -0.7. On a tie the earlier axis stays, and an unknown name gives 0.
float InputManager::GetAxis(const char* name) const
{
    float best = 0;
    ForEachNamed(m_Axes, name,
                 [&](const InputAxis& axis)
                 {
                     if (Magnitude(axis.value) > Magnitude(best))
                         best = axis.value;
                 });
    return best;
}

float InputManager::GetAxisRaw(const char* name) const
{
    float best = 0;
    ForEachNamed(m_Axes, name,
                 [&](const InputAxis& axis)
                 {
                     // Key axes answer with the unsmoothed -1, 0 or 1. Mouse and joystick axes
                     // answer with the processed value, sensitivity and dead zone included.
                     const float v = axis.type == InputAxis::kKeyOrMouseButton ? axis.rawValue : axis.value;
                     if (Magnitude(v) > Magnitude(best))
                         best = v;
                 });
    return best;
}

// True while one of the four buttons of a matching axis is held or was pressed this frame, so a
// tap that began and ended within the frame still counts. The axis type is not looked at here,
// unlike in GetButtonDown and GetButtonUp.
bool InputManager::GetButton(const char* name) const
{
    bool any = false;
    ForEachNamed(m_Axes, name,
                 [&](const InputAxis& axis)
                 {
                     any = any || IsKeyHeldOrPressed(axis.positiveButton) || IsKeyHeldOrPressed(axis.negativeButton) ||
                           IsKeyHeldOrPressed(axis.altPositiveButton) || IsKeyHeldOrPressed(axis.altNegativeButton);
                 });
    return any;
}

// Reads the pressed bits, so it stays true from the press until ClearPerFrameState, even if the
// key is already up again.
bool InputManager::GetButtonDown(const char* name) const
{
    bool any = false;
    ForEachNamed(m_Axes, name,
                 [&](const InputAxis& axis)
                 {
                     if (axis.type == InputAxis::kKeyOrMouseButton)
                         any = any || GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) ||
                               GetKeyDown(axis.altPositiveButton) || GetKeyDown(axis.altNegativeButton);
                 });
    return any;
}

bool InputManager::GetButtonUp(const char* name) const
{
    bool any = false;
    ForEachNamed(m_Axes, name,
                 [&](const InputAxis& axis)
                 {
                     if (axis.type == InputAxis::kKeyOrMouseButton)
                         any = any || GetKeyUp(axis.positiveButton) || GetKeyUp(axis.negativeButton) ||
                               GetKeyUp(axis.altPositiveButton) || GetKeyUp(axis.altNegativeButton);
                 });
    return any;
}

// State --------------------------------------------------------------------------------------------------------

void InputManager::SetKey(KeySet& set, int32_t code, bool on)
{
    // Codes outside the key range are ignored, which keeps the word index below inside the array.
    if (code < 0 || code >= kKeyCodeCount)
        return;
    // The low five bits select the bit and the rest the word: code 70 is bit 6 of word 2.
    const uint32_t bit = 1u << (code & 31);
    set[code >> 5] = on ? (set[code >> 5] | bit) : (set[code >> 5] & ~bit);
}

// Records a transition only when the held state changes, so a repeated down report is not a new
// press. Each branch has to test GetKey before it updates m_KeyDown. A press and release in one
// frame leave both transition bits set and the key up.
void InputManager::SetKeyState(int32_t code, bool down)
{
    if (down)
    {
        if (!GetKey(code))
            SetKey(m_KeyPressed, code, true);
        SetKey(m_KeyDown, code, true);
    }
    else
    {
        if (GetKey(code))
            SetKey(m_KeyReleased, code, true);
        SetKey(m_KeyDown, code, false);
    }
}

// Row 0 is rebuilt by UpdateInputAxes from the other rows, so a value stored there lasts only
// until the next evaluation.
void InputManager::SetJoystickAxis(int32_t row, int32_t axis, float value)
{
    if (row >= 0 && row < kJoystickRowCount && axis >= 0 && axis < kJoystickAxisCount)
        m_JoystickAxes[row][axis] = value;
}

float InputManager::GetJoystickAxis(int32_t row, int32_t axis) const
{
    // The row can come from an axis's serialized joyNum, so it is checked here; anything out of
    // range reads as 0.
    if (row >= 0 && row < kJoystickRowCount && axis >= 0 && axis < kJoystickAxisCount)
        return m_JoystickAxes[row][axis];
    return 0;
}

float InputManager::GetDeltaTime()
{
    const TimeManager* time = GetTimeManagerPtr();
    // With no time manager the step is 0: key axes stop ramping, while their raw values and the
    // mouse and joystick axes still update.
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}

// Drops what belongs to one frame. Held keys, joystick values and the mouse position carry over to
// the next.
void InputManager::ClearPerFrameState()
{
    std::memset(m_KeyPressed, 0, sizeof(m_KeyPressed));
    std::memset(m_KeyReleased, 0, sizeof(m_KeyReleased));
    m_MouseDelta = Vector2f(0, 0);
    m_MouseScrollDelta = Vector2f(0, 0);
    m_InputString.clear();
}

// Clears held keys and joystick values too. No release is recorded for a key that was down, and
// the next down report for it counts as a new press. The mouse position and the typed text stay.
void InputManager::ResetInputAxes()
{
    for (InputAxis& axis : m_Axes)
        axis.value = axis.rawValue = 0;
    std::memset(m_KeyDown, 0, sizeof(m_KeyDown));
    std::memset(m_KeyPressed, 0, sizeof(m_KeyPressed));
    std::memset(m_KeyReleased, 0, sizeof(m_KeyReleased));
    std::memset(m_JoystickAxes, 0, sizeof(m_JoystickAxes));
    m_MouseDelta = Vector2f(0, 0);
    m_MouseScrollDelta = Vector2f(0, 0);
}

// Axis evaluation ----------------------------------------------------------------------------------------------

void InputManager::UpdateInputAxes(float deltaTime)
{
    // Row 0 answers for any joystick: the strongest value of each axis.
    float* any = m_JoystickAxes[0];
    // Has to run before the axes are evaluated, since an axis with joyNum 0 reads row 0. The sign
    // is kept: 0.3 in row 1 and -0.8 in row 2 give -0.8.
    for (int a = 0; a < kJoystickAxisCount; ++a)
    {
        any[a] = 0;
        for (int row = 1; row < kJoystickRowCount; ++row)
            if (Magnitude(m_JoystickAxes[row][a]) > Magnitude(any[a]))
                any[a] = m_JoystickAxes[row][a];
    }
    for (InputAxis& axis : m_Axes)
        EvaluateAxis(axis, deltaTime);
}

void InputManager::EvaluateAxis(InputAxis& axis, float dt)
{
    // The stored value of an inverted axis is the inverted one.
    if (axis.invert)
        axis.value = -axis.value;
    // From here to the end of the switch the value is in its uninverted sense. Without the flip
    // above, an inverted key axis would change sign every frame while it ramps.
    switch (axis.type)
    {
    case InputAxis::kKeyOrMouseButton:
    {
        const bool positive = IsKeyHeldOrPressed(axis.positiveButton) || IsKeyHeldOrPressed(axis.altPositiveButton);
        const bool negative = IsKeyHeldOrPressed(axis.negativeButton) || IsKeyHeldOrPressed(axis.altNegativeButton);
        axis.rawValue = 0;
        // Opposite buttons cancel: the raw value is 0 and the smoothed value stays where it was.
        // The break leaves only the switch, so the inversion at the end still runs.
        if (positive && negative)
            break;
        if (positive)
        {
            // Snapping uses up this frame: from -0.7 the value goes to 0, and climbs from the next
            // frame on.
            if (axis.snap && axis.value < 0)
                axis.value = 0;
            else
            {
                // Without snap, gravity helps while the value is still on the other side. With
                // sensitivity and gravity 3 and a step of 0.1 s, -0.5 becomes -0.2, which is still
                // negative, and then 0.1.
                axis.value += dt * axis.sensitivity;
                if (axis.value < 0)
                    axis.value += dt * axis.gravity;
            }
            // The limit is what makes the default buttons act like switches: sensitivity 1000 over
            // 0.02 s adds 20, cut to 1 in the first frame.
            axis.value = std::min(axis.value, 1.0f);
            axis.rawValue = 1;
        }
        else if (negative)
        {
            // Mirror image of the positive branch, limited at -1.
            if (axis.snap && axis.value > 0)
                axis.value = 0;
            else
            {
                axis.value -= dt * axis.sensitivity;
                if (axis.value > 0)
                    axis.value -= dt * axis.gravity;
            }
            axis.value = std::max(axis.value, -1.0f);
            axis.rawValue = -1;
        }
        else if (axis.gravity != 0)
        {
            // With no button down the value falls back to 0, and max and min keep it from crossing
            // over: 0.05 with a step of 0.06 ends at 0. An axis with gravity 0 skips this and
            // holds its value.
            const float step = dt * axis.gravity;
            if (axis.value > 0)
                axis.value = std::max(axis.value - step, 0.0f);
            else if (axis.value < 0)
                axis.value = std::min(axis.value + step, 0.0f);
        }
        break;
    }
    case InputAxis::kMouseMovement:
    {
        // Axis 3 is the horizontal scroll; every number other than 0, 1 and 3 reads the vertical
        // one, including the 2 of the default "Mouse ScrollWheel".
        switch (axis.axis)
        {
        case 0:
            axis.rawValue = m_MouseDelta.x;
            break;
        case 1:
            axis.rawValue = m_MouseDelta.y;
            break;
        case 3:
            axis.rawValue = m_MouseScrollDelta.x;
            break;
        default:
            axis.rawValue = m_MouseScrollDelta.y;
            break;
        }
        // The delta is already a distance per frame, so the time step is not applied, and there is
        // no limit to 1: a delta of 12 at sensitivity 0.1 gives 1.2.
        axis.value = axis.sensitivity * axis.rawValue;
        break;
    }
    case InputAxis::kJoystickAxis:
    {
        const float v = GetJoystickAxis(axis.joyNum, axis.axis);
        axis.rawValue = v;
        // Sensitivity applies before the dead zone, while the raw value stays as the joystick gave
        // it.
        const float s = v * axis.sensitivity;
        if (s > 1)
            axis.value = 1;
        else if (s < -1)
            axis.value = -1;
        else if (-axis.dead < s && s < axis.dead)
            axis.value = 0;
        else
            axis.value = (s < 0 ? -1.0f : 1.0f) * (Magnitude(s) - axis.dead) / (1 - axis.dead);
        break;
    }
    default:
        break;
    }
    // Flips back to the stored sense, the raw value included: a default joystick "Vertical" pushed
    // to 1 reads -1.
    if (axis.invert)
    {
        axis.value = -axis.value;
        axis.rawValue = -axis.rawValue;
    }
}

// Mouse from touches -------------------------------------------------------------------------------------------

void InputManager::QueueMouseEvent(int32_t type, int32_t button, const Vector2f& position, int32_t clickCount,
                                   int32_t displayIndex)
{
    // The delta is taken from m_MouseDelta, so the caller must have updated that first. The
    // position is a parameter because the second release event uses one that differs from the real
    // mouse.
    EventRecord event(displayIndex);
    event.type = type;
    event.button = button;
    event.mousePosition = position;
    event.delta = m_MouseDelta;
    event.pressure = 1.0f;
    event.clickCount = clickCount;
    GetEventQueue().QueueEvent(event);
}

// Treats the touches as a mouse in three steps: key bits, then position and delta, then GUI
// events. Switching the simulation off skips the key bits only; the mouse still moves and the
// events are still queued.
void InputManager::UpdateMouseFromTouches(const TouchForMouse* touches, int count, int32_t displayIndex)
{
    // A null list counts as no touches, which releases the buttons of the previous call.
    if (touches == nullptr || count < 0)
        count = 0;
    // Kept before the member is overwritten; both loops over the buttons compare the old count
    // with the new one.
    const int lastCount = m_LastTouchCount;
    m_LastTouchCount = count;

    if (m_SimulateMouseWithTouches)
        for (int button = 0; button < kMouseButtonCount; ++button)
        {
            // Button n is down while there are more than n touches: going from one touch to two
            // presses the second button, and a fourth touch presses none.
            const int32_t code = kFirstMouseButtonKey + button;
            const bool pressed = button < count;
            if (pressed && !GetKey(code))
            {
                SetKey(m_KeyPressed, code, true);
                SetKey(m_KeyDown, code, true);
            }
            else if (!pressed && button < lastCount)
            {
                SetKey(m_KeyReleased, code, true);
                SetKey(m_KeyDown, code, false);
            }
        }

    const Vector2f previous = m_MousePosition;
    int32_t clickCount = 1;
    if (count > 0)
    {
        Vector2f sum(0, 0);
        bool canceled = false;
        for (int i = 0; i < count; ++i)
        {
            // Comes before the cancel test so that the highest tap count covers the whole list,
            // which is also why a cancel does not end the loop.
            clickCount = std::max(clickCount, touches[i].tapCount);
            if (canceled)
                continue;
            if (touches[i].phase == TouchForMouse::kCanceled)
            {
                sum = Vector2f(FLT_MAX, FLT_MAX);
                canceled = true;
            }
            else if (touches[i].kind != TouchForMouse::kIndirect)
                sum = sum + touches[i].position;
        }
        // A cancelled touch puts the mouse out of every window.
        m_MousePosition = canceled ? sum : sum * (1.0f / static_cast<float>(count));
    }
    // With no touches the position has not changed, so the delta is 0 and no motion event follows.
    m_MouseDelta = m_MousePosition - previous;
    m_MouseScrollDelta = Vector2f(0, 0);

    const ScreenManager* screen = GetScreenManagerPtr();
    const float screenHeight = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    // Events measure y from the top, the mouse position from the bottom: on a screen 1080 high, y
    // 300 becomes 780.
    const Vector2f eventPosition(m_MousePosition.x, screenHeight - m_MousePosition.y);
    const float moved = m_MouseDelta.x * m_MouseDelta.x + m_MouseDelta.y * m_MouseDelta.y +
                        m_MouseScrollDelta.x * m_MouseScrollDelta.x + m_MouseScrollDelta.y * m_MouseScrollDelta.y;
    // Compares the squared length, so motion of up to about 0.001 pixels queues nothing.
    if (moved > 0.000001f)
    {
        // Reads the key bits set above. When both buttons are held the drag is reported for button
        // 1.
        const bool held0 = GetKey(kFirstMouseButtonKey);
        const bool held1 = GetKey(kFirstMouseButtonKey + 1);
        if (held0 || held1)
            QueueMouseEvent(EventRecord::kMouseDrag, held1 ? 1 : 0, eventPosition, clickCount, displayIndex);
        else
            QueueMouseEvent(EventRecord::kMouseMove, 0, eventPosition, clickCount, displayIndex);
    }
    // Events cover two buttons only; a third touch shows in the key bits alone.
    for (int button = 0; button < 2; ++button)
    {
        const bool pressed = button < count;
        // Queues only changes: from one touch to two, button 0 is skipped and button 1 goes down.
        if (pressed == (button < lastCount))
            continue;
        QueueMouseEvent(pressed ? EventRecord::kMouseDown : EventRecord::kMouseUp, button, eventPosition, clickCount,
                        displayIndex);
        // The GUI forgets the hover position after a release.
        if (!pressed)
            QueueMouseEvent(EventRecord::kMouseUp, button, Vector2f(FLT_MAX, FLT_MAX), clickCount, displayIndex);
    }
}
