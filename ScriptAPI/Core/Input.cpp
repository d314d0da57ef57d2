/*
 * Answers script queries about keys, axes, buttons, mouse, touches and text composition by
 * forwarding each to an internal call. No input state is kept here, so a result is what the engine
 * reports at the moment of the call. Strings cross as scripting handles, enums as int32_t, and
 * vectors and touches by address, with the engine writing straight into script structs whose
 * layout is checked at compile time. Some getters come in two forms: one returns a value, the
 * other has an _Injected suffix and fills the caller's struct.
 */
#include "ScriptAPI/Core/Input.h"

#include "Runtime/Export/Input/InputBindings.h"
#include "Runtime/Input/TouchRecord.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstddef>
#include <cstring>

namespace ZorvaEngine
{
// The engine fills a script Touch through a TouchRecord pointer, so fields must sit at the same
// offsets even where their names differ: locationInView is rawPosition in the record, and
// positionDelta is deltaPosition. A field added or resized on one side that shifts any of these
// offsets stops the build instead of scrambling touches at run time.
static_assert(offsetof(Touch, position) == offsetof(TouchRecord, position) &&
                  offsetof(Touch, locationInView) == offsetof(TouchRecord, rawPosition) &&
                  offsetof(Touch, positionDelta) == offsetof(TouchRecord, deltaPosition) &&
                  offsetof(Touch, phase) == offsetof(TouchRecord, phase) &&
                  offsetof(Touch, azimuthAngle) == offsetof(TouchRecord, azimuthAngle),
              "the script touch is the engine's record in place");
// The vector getters and setters below reinterpret one type as the other, which would read or
// write past the end if the sizes differed.
static_assert(sizeof(Vector3) == sizeof(Vector3f) && sizeof(Vector2) == sizeof(Vector2f),
              "the script vectors are the engine's");

namespace
{
using Tarvik::InternalCall;
// Each of these handles pairs a C++ function type with the signature text that names the engine
// function. The compiler cannot compare the two, so a change to the parameters has to be made in
// both.
InternalCall<Input_GetKeyInt_Function> s_GetKeyInt("ZorvaEngine.Input::GetKeyInt(ZorvaEngine.KeyCode)");
InternalCall<Input_GetKeyUpInt_Function> s_GetKeyUpInt("ZorvaEngine.Input::GetKeyUpInt(ZorvaEngine.KeyCode)");
InternalCall<Input_GetKeyDownInt_Function> s_GetKeyDownInt("ZorvaEngine.Input::GetKeyDownInt(ZorvaEngine.KeyCode)");
InternalCall<Input_GetAxis_Function> s_GetAxis("ZorvaEngine.Input::GetAxis(System.String)");
InternalCall<Input_GetAxisRaw_Function> s_GetAxisRaw("ZorvaEngine.Input::GetAxisRaw(System.String)");
InternalCall<Input_GetButton_Function> s_GetButton("ZorvaEngine.Input::GetButton(System.String)");
InternalCall<Input_GetButtonDown_Function> s_GetButtonDown("ZorvaEngine.Input::GetButtonDown(System.String)");
InternalCall<Input_GetButtonUp_Function> s_GetButtonUp("ZorvaEngine.Input::GetButtonUp(System.String)");
InternalCall<Input_GetMouseButton_Function> s_GetMouseButton("ZorvaEngine.Input::GetMouseButton(System.Int32)");
InternalCall<Input_GetMouseButtonDown_Function>
    s_GetMouseButtonDown("ZorvaEngine.Input::GetMouseButtonDown(System.Int32)");
InternalCall<Input_GetMouseButtonUp_Function> s_GetMouseButtonUp("ZorvaEngine.Input::GetMouseButtonUp(System.Int32)");
InternalCall<Input_GetTouch_Injected_Function>
    s_GetTouch("ZorvaEngine.Input::GetTouch_Injected(System.Int32,ZorvaEngine.Touch&)");
InternalCall<Input_set_simulateMouseWithTouches_Function>
    s_SetSimulateMouseWithTouches("ZorvaEngine.Input::set_simulateMouseWithTouches(System.Boolean)");
InternalCall<Input_get_mousePosition_Injected_Function>
    s_GetMousePosition("ZorvaEngine.Input::get_mousePosition_Injected(ZorvaEngine.Vector3&)");
InternalCall<Input_get_mouseScrollDelta_Injected_Function>
    s_GetMouseScrollDelta("ZorvaEngine.Input::get_mouseScrollDelta_Injected(ZorvaEngine.Vector2&)");
InternalCall<Input_get_imeCompositionMode_Function>
    s_GetImeCompositionMode("ZorvaEngine.Input::get_imeCompositionMode()");
InternalCall<Input_set_imeCompositionMode_Function>
    s_SetImeCompositionMode("ZorvaEngine.Input::set_imeCompositionMode(ZorvaEngine.IMECompositionMode)");
InternalCall<Input_get_compositionString_Function> s_GetCompositionString("ZorvaEngine.Input::get_compositionString()");
InternalCall<Input_get_compositionCursorPos_Injected_Function>
    s_GetCompositionCursorPos("ZorvaEngine.Input::get_compositionCursorPos_Injected(ZorvaEngine.Vector2&)");
InternalCall<Input_set_compositionCursorPos_Injected_Function>
    s_SetCompositionCursorPos("ZorvaEngine.Input::set_compositionCursorPos_Injected(ZorvaEngine.Vector2&)");
InternalCall<Input_get_mousePresent_Function> s_GetMousePresent("ZorvaEngine.Input::get_mousePresent()");
InternalCall<Input_get_touchCount_Function> s_GetTouchCount("ZorvaEngine.Input::get_touchCount()");
InternalCall<Input_get_touchSupported_Function> s_GetTouchSupported("ZorvaEngine.Input::get_touchSupported()");

// Shared by the axis and button queries, which identify their target by string.
ScriptingStringPtr H(Tarvik::String* text)
{
    return ToScriptingObject(text);
}

int32_t Code(KeyCode key)
{
    return static_cast<int32_t>(key);
}

// A view of the same memory, not a copy: what the engine writes through the pointer lands in the
// script touch. It relies on the offset assertions above.
TouchRecord* Record(Touch& touch)
{
    return reinterpret_cast<TouchRecord*>(&touch);
}
} // namespace

// Makes the same engine call as GetKeyInt, so the two give the same answer. GetKeyDown and
// GetKeyUp are paired with GetKeyDownInt and GetKeyUpInt in the same way.
bool Input::GetKey(KeyCode key)
{
    return s_GetKeyInt(Code(key));
}

bool Input::GetKeyDown(KeyCode key)
{
    return s_GetKeyDownInt(Code(key));
}

bool Input::GetKeyUp(KeyCode key)
{
    return s_GetKeyUpInt(Code(key));
}

// Registered under its own name beside GetKey, so a change to how one of them asks the engine
// belongs in the other too.
bool Input::GetKeyInt(KeyCode key)
{
    return s_GetKeyInt(Code(key));
}

bool Input::GetKeyDownInt(KeyCode key)
{
    return s_GetKeyDownInt(Code(key));
}

bool Input::GetKeyUpInt(KeyCode key)
{
    return s_GetKeyUpInt(Code(key));
}

float Input::GetAxis(Tarvik::String* axisName)
{
    return s_GetAxis(H(axisName));
}

float Input::GetAxisRaw(Tarvik::String* axisName)
{
    return s_GetAxisRaw(H(axisName));
}

bool Input::GetButton(Tarvik::String* buttonName)
{
    return s_GetButton(H(buttonName));
}

bool Input::GetButtonDown(Tarvik::String* buttonName)
{
    return s_GetButtonDown(H(buttonName));
}

bool Input::GetButtonUp(Tarvik::String* buttonName)
{
    return s_GetButtonUp(H(buttonName));
}

bool Input::GetMouseButton(int32_t button)
{
    return s_GetMouseButton(button);
}

bool Input::GetMouseButtonDown(int32_t button)
{
    return s_GetMouseButtonDown(button);
}

bool Input::GetMouseButtonUp(int32_t button)
{
    return s_GetMouseButtonUp(button);
}

Touch Input::GetTouch(int32_t index)
{
    Touch touch;
    // A local Touch may start with indeterminate contents. Clearing all its bytes first means that
    // anything the engine leaves unwritten reads as zero; if it wrote nothing at all for an index,
    // the caller would get an all-zero touch.
    std::memset(&touch, 0, sizeof(touch));
    s_GetTouch(index, Record(touch));
    return touch;
}

// Does not clear the struct first, unlike GetTouch, so anything the engine leaves unwritten keeps
// the caller's value.
void Input::GetTouch_Injected(int32_t index, Touch& result)
{
    s_GetTouch(index, Record(result));
}

// Touches change only between frames, so the count read once and the records agree.
Tarvik::Array<Touch>* Input::get_touches()
{
    const int32_t count = s_GetTouchCount();
    // The array gets its final length before the loop. With a count of 2 it receives touches 0 and
    // 1 in engine order; with a count of 0 the loop is skipped and the new zero-length array is
    // returned.
    auto* touches = Tarvik::Array<Touch>::New(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Touch touch;
        // Cleared again on each pass, so nothing from the previous touch can carry over into this
        // one.
        std::memset(&touch, 0, sizeof(touch));
        s_GetTouch(i, Record(touch));
        (*touches)[i] = touch;
    }
    return touches;
}

int32_t Input::get_touchCount()
{
    return s_GetTouchCount();
}

bool Input::get_touchSupported()
{
    return s_GetTouchSupported();
}

bool Input::get_mousePresent()
{
    return s_GetMousePresent();
}

void Input::set_simulateMouseWithTouches(bool value)
{
    s_SetSimulateMouseWithTouches(value);
}

Vector3 Input::get_mousePosition()
{
    // Starting from zero keeps the returned value defined even if the engine writes nothing. The
    // scroll delta and composition cursor getters do the same.
    Vector3 result(0, 0, 0);
    s_GetMousePosition(reinterpret_cast<Vector3f*>(&result));
    return result;
}

// Writes straight into the caller's vector with no reset beforehand, as the other _Injected
// getters do.
void Input::get_mousePosition_Injected(Vector3& result)
{
    s_GetMousePosition(reinterpret_cast<Vector3f*>(&result));
}

Vector2 Input::get_mouseScrollDelta()
{
    Vector2 result(0, 0);
    s_GetMouseScrollDelta(reinterpret_cast<Vector2f*>(&result));
    return result;
}

void Input::get_mouseScrollDelta_Injected(Vector2& result)
{
    s_GetMouseScrollDelta(reinterpret_cast<Vector2f*>(&result));
}

IMECompositionMode Input::get_imeCompositionMode()
{
    // The cast does not check the number, so a value outside the enumerators would reach the
    // caller unchanged.
    return static_cast<IMECompositionMode>(s_GetImeCompositionMode());
}

void Input::set_imeCompositionMode(IMECompositionMode value)
{
    s_SetImeCompositionMode(static_cast<int32_t>(value));
}

Tarvik::String* Input::get_compositionString()
{
    return FromScriptingObject<Tarvik::String>(s_GetCompositionString());
}

Vector2 Input::get_compositionCursorPos()
{
    Vector2 result(0, 0);
    s_GetCompositionCursorPos(reinterpret_cast<Vector2f*>(&result));
    return result;
}

void Input::set_compositionCursorPos(Vector2 value)
{
    // The address is that of this method's own copy of the argument, so the pointer is valid only
    // until the method returns.
    s_SetCompositionCursorPos(reinterpret_cast<const Vector2f*>(&value));
}

void Input::get_compositionCursorPos_Injected(Vector2& result)
{
    s_GetCompositionCursorPos(reinterpret_cast<Vector2f*>(&result));
}

// Takes a non-const reference to match its by-reference script signature, but hands the engine a
// const pointer, so the vector serves as input only.
void Input::set_compositionCursorPos_Injected(Vector2& value)
{
    s_SetCompositionCursorPos(reinterpret_cast<const Vector2f*>(&value));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::KeyCode, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "KeyCode");
TARVIK_REGISTER_ENUM(ZorvaEngine::IMECompositionMode, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "IMECompositionMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::TouchPhase, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "TouchPhase");
TARVIK_REGISTER_ENUM(ZorvaEngine::TouchType, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "TouchType");

TARVIK_REGISTER(ZorvaEngine::Touch, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Touch")
{
    using ZorvaEngine::Touch;
    r.Field("touchId", &Touch::touchId);
    r.Field("position", &Touch::position);
    r.Field("locationInView", &Touch::locationInView);
    r.Field("positionDelta", &Touch::positionDelta);
    r.Field("timeDelta", &Touch::timeDelta);
    r.Field("tapCount", &Touch::tapCount);
    r.Field("phase", &Touch::phase);
    r.Field("type", &Touch::type);
    r.Field("force", &Touch::force);
    r.Field("maximumPossibleForce", &Touch::maximumPossibleForce);
    r.Field("majorRadius", &Touch::majorRadius);
    r.Field("majorRadiusTolerance", &Touch::majorRadiusTolerance);
    r.Field("altitudeAngle", &Touch::altitudeAngle);
    r.Field("azimuthAngle", &Touch::azimuthAngle);
    // Only these four getters are registered; the other touch values are registered as fields
    // alone.
    r.Method("get_touchId", &Touch::get_touchId);
    r.Method("get_position", &Touch::get_position);
    r.Method("get_phase", &Touch::get_phase);
    r.Method("get_type", &Touch::get_type);
}

TARVIK_REGISTER(ZorvaEngine::Input, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Input")
{
    using ZorvaEngine::Input;
    // Name and member pointer are matched by hand. Pairing "GetKeyDown" with &Input::GetKeyUp
    // would still compile, since both have the same signature, and would give wrong answers at run
    // time.
    r.Method("GetKey", &Input::GetKey);
    r.Method("GetKeyDown", &Input::GetKeyDown);
    r.Method("GetKeyUp", &Input::GetKeyUp);
    r.Method("GetKeyInt", &Input::GetKeyInt);
    r.Method("GetKeyDownInt", &Input::GetKeyDownInt);
    r.Method("GetKeyUpInt", &Input::GetKeyUpInt);
    r.Method("GetAxis", &Input::GetAxis);
    r.Method("GetAxisRaw", &Input::GetAxisRaw);
    r.Method("GetButton", &Input::GetButton);
    r.Method("GetButtonDown", &Input::GetButtonDown);
    r.Method("GetButtonUp", &Input::GetButtonUp);
    r.Method("GetMouseButton", &Input::GetMouseButton);
    r.Method("GetMouseButtonDown", &Input::GetMouseButtonDown);
    r.Method("GetMouseButtonUp", &Input::GetMouseButtonUp);
    // Both the value form and the _Injected form are registered, so a lookup by either name ends
    // in the same engine call.
    r.Method("GetTouch", &Input::GetTouch);
    r.Method("GetTouch_Injected", &Input::GetTouch_Injected);
    r.Method("get_touches", &Input::get_touches);
    r.Method("get_touchCount", &Input::get_touchCount);
    r.Method("get_touchSupported", &Input::get_touchSupported);
    r.Method("get_mousePresent", &Input::get_mousePresent);
    r.Method("set_simulateMouseWithTouches", &Input::set_simulateMouseWithTouches);
    r.Method("get_mousePosition", &Input::get_mousePosition);
    r.Method("get_mousePosition_Injected", &Input::get_mousePosition_Injected);
    r.Method("get_mouseScrollDelta", &Input::get_mouseScrollDelta);
    r.Method("get_mouseScrollDelta_Injected", &Input::get_mouseScrollDelta_Injected);
    r.Method("get_imeCompositionMode", &Input::get_imeCompositionMode);
    r.Method("set_imeCompositionMode", &Input::set_imeCompositionMode);
    r.Method("get_compositionString", &Input::get_compositionString);
    r.Method("get_compositionCursorPos", &Input::get_compositionCursorPos);
    r.Method("set_compositionCursorPos", &Input::set_compositionCursorPos);
    r.Method("get_compositionCursorPos_Injected", &Input::get_compositionCursorPos_Injected);
    r.Method("set_compositionCursorPos_Injected", &Input::set_compositionCursorPos_Injected);
}
