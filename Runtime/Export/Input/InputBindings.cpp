/*
 * Answers script input queries. Key and mouse-button queries pass through a range check and meet
 * in TestKey, which asks the input manager about one key code; named axes and buttons go straight
 * to the manager as UTF-8 text. Touches take another path: the count and the records come from the
 * shell, and an index is valid only below the count read during that same call. The checked calls
 * run inside RunInternalCall, where the body stores an exception in the slot it is given and
 * returns normally. The remaining calls have no such slot and simply forward values.
 */
#include "Runtime/Export/Input/InputBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchRecord.h"
#include "Runtime/Misc/PlatformShell.h"

#include <cstring>

namespace
{
// Which question is asked about a key. Keyboard keys and mouse buttons share it, so both kinds of
// query end in the same switch.
enum class KeyQuery
{
    // Backs GetKey and GetMouseButton; also true when the manager reports only the press.
    kHeldOrPressed,
    kPressed,
    kReleased,
};

// Expects a code the caller has already range-checked, since nothing here tests it again before
// the manager is asked.
bool TestKey(int32_t code, KeyQuery query)
{
    const InputManager& input = GetInputManager();
    switch (query)
    {
    case KeyQuery::kHeldOrPressed:
        // Both states are asked, so a key with a recorded press still reads true when the manager
        // no longer reports it as held.
        return input.GetKey(code) || input.GetKeyDown(code);
    case KeyQuery::kPressed:
        return input.GetKeyDown(code);
    case KeyQuery::kReleased:
        return input.GetKeyUp(code);
    }
    // Reached only by a value outside the three enumerators; it gives that path a defined result.
    return false;
}

// Code 0 is no key and reads false; a negative code or one above the last joystick button is refused.
bool QueryKey(int32_t code, KeyQuery query)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // One unsigned comparison covers both ends. Code 1 becomes 0 and passes, and
            // kKeyCodeCount - 1 becomes kKeyCodeCount - 2, the largest value that passes. Code 0
            // wraps to 4294967295 and code -1 to 4294967294, so both enter the branch.
            if (static_cast<uint32_t>(code) - 1u > static_cast<uint32_t>(kKeyCodeCount - 2))
            {
                // Zero lands in this branch as well, but it returns false without an exception.
                if (code != 0)
                    exception = CreateArgumentException("Invalid KeyCode enum.");
                return false;
            }
            return TestKey(code, query);
        });
}

// Mouse buttons are looked up as keys, so a button index is first checked on its own and then
// moved into the key code range.
bool QueryMouseButton(int32_t button, KeyQuery query)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // Indices 0 to 6 pass. The cast turns -1 into 4294967295, so negative indices fail the
            // same test.
            if (static_cast<uint32_t>(button) > 6u)
            {
                exception = CreateArgumentException("Invalid mouse button index.");
                return false;
            }
            // The mouse codes are consecutive: button 2 is tested as kFirstMouseButtonKey + 2.
            return TestKey(kFirstMouseButtonKey + button, query);
        });
}
} // namespace

bool Input_CUSTOM_GetKeyInt(int32_t key)
{
    return QueryKey(key, KeyQuery::kHeldOrPressed);
}

bool Input_CUSTOM_GetKeyUpInt(int32_t key)
{
    return QueryKey(key, KeyQuery::kReleased);
}

bool Input_CUSTOM_GetKeyDownInt(int32_t key)
{
    return QueryKey(key, KeyQuery::kPressed);
}

// A null name converts to the empty one, which names no axis.
float Input_CUSTOM_GetAxis(ScriptingStringPtr axisName_)
{
    // The converted name is used within a single expression, so the character pointer stays valid
    // until GetAxis returns. Splitting the line and keeping only the pointer could leave it
    // dangling.
    ScriptingStringArgument axisName(axisName_);
    return GetInputManager().GetAxis(axisName.ToUtf8().c_str());
}

float Input_CUSTOM_GetAxisRaw(ScriptingStringPtr axisName_)
{
    ScriptingStringArgument axisName(axisName_);
    return GetInputManager().GetAxisRaw(axisName.ToUtf8().c_str());
}

bool Input_CUSTOM_GetButton(ScriptingStringPtr buttonName_)
{
    ScriptingStringArgument buttonName(buttonName_);
    return GetInputManager().GetButton(buttonName.ToUtf8().c_str());
}

bool Input_CUSTOM_GetButtonDown(ScriptingStringPtr buttonName_)
{
    ScriptingStringArgument buttonName(buttonName_);
    return GetInputManager().GetButtonDown(buttonName.ToUtf8().c_str());
}

bool Input_CUSTOM_GetButtonUp(ScriptingStringPtr buttonName_)
{
    ScriptingStringArgument buttonName(buttonName_);
    return GetInputManager().GetButtonUp(buttonName.ToUtf8().c_str());
}

bool Input_CUSTOM_GetMouseButton(int32_t button)
{
    return QueryMouseButton(button, KeyQuery::kHeldOrPressed);
}

bool Input_CUSTOM_GetMouseButtonDown(int32_t button)
{
    return QueryMouseButton(button, KeyQuery::kPressed);
}

bool Input_CUSTOM_GetMouseButtonUp(int32_t button)
{
    return QueryMouseButton(button, KeyQuery::kReleased);
}

// A refused index never reaches the shell's table, and a failing call leaves the caller's record zeroed
// rather than holding whatever the native side had.
void Input_CUSTOM_GetTouch_Injected(int32_t index, TouchRecord* result)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // The sign is tested before the cast. With two touches, 0 and 1 pass and 2 is refused;
            // with none, every index is refused.
            if (index < 0 || static_cast<uint32_t>(index) >= ShellTouchCount())
                exception = CreateArgumentException("Index out of bounds.");
            else if (!ShellFetchTouch(static_cast<uint32_t>(index), *result))
                exception = CreateArgumentException("Internal error.");
            // The fetch writes straight into the caller's record, so the clearing has to come
            // after it and cover both failures.
            if (exception != nullptr)
                std::memset(result, 0, sizeof(*result));
        });
}

void Input_CUSTOM_set_simulateMouseWithTouches(bool value)
{
    GetInputManager().SetSimulateMouseWithTouches(value);
}

void Input_CUSTOM_get_mousePosition_Injected(Vector3f* result)
{
    // The manager keeps a two-component position; the script type has three, so z is always 0.
    const Vector2f& position = GetInputManager().GetMousePosition();
    *result = Vector3f(position.x, position.y, 0.0f);
}

void Input_CUSTOM_get_mouseScrollDelta_Injected(Vector2f* result)
{
    *result = GetInputManager().GetMouseScrollDelta();
}

int32_t Input_CUSTOM_get_imeCompositionMode()
{
    return GetInputManager().GetIMECompositionMode();
}

void Input_CUSTOM_set_imeCompositionMode(int32_t mode)
{
    GetInputManager().SetIMECompositionMode(mode);
}

ScriptingStringPtr Input_CUSTOM_get_compositionString()
{
    return ScriptingStringResult(GetInputManager().GetCompositionString());
}

void Input_CUSTOM_get_compositionCursorPos_Injected(Vector2f* result)
{
    *result = GetInputManager().GetCompositionCursorPos();
}

void Input_CUSTOM_set_compositionCursorPos_Injected(const Vector2f* value)
{
    GetInputManager().SetCompositionCursorPos(*value);
}

// This platform reports touches and presents them as the mouse; it has no mouse of its own.
bool Input_CUSTOM_get_mousePresent()
{
    return false;
}

int32_t Input_CUSTOM_get_touchCount()
{
    // This is the same count that bounds GetTouch, so a script can walk from 0 to the count minus
    // one.
    return static_cast<int32_t>(ShellTouchCount());
}

bool Input_CUSTOM_get_touchSupported()
{
    return true;
}

// Each line names one call by class and method, matching an Input_CUSTOM_ function above and a
// Register_ZorvaEngine_Input_ function declared in the header. A new call needs all three.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetKeyInt)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetKeyUpInt)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetKeyDownInt)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetAxis)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetAxisRaw)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetButton)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetButtonDown)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetButtonUp)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetMouseButton)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetMouseButtonDown)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetMouseButtonUp)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, GetTouch_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, set_simulateMouseWithTouches)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, get_mousePosition_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, get_mouseScrollDelta_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, get_imeCompositionMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, set_imeCompositionMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, get_compositionString)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, get_compositionCursorPos_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, set_compositionCursorPos_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, get_mousePresent)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, get_touchCount)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Input, get_touchSupported)
