#pragma once
// ZorvaEngine.Input: the legacy input for scripts: keys and mouse buttons (held, pressed and released this
// frame), named axes and buttons, the frame's touches (presented as the mouse as well) and the text
// composition state. Every member reaches the engine through its internal call, resolved once; refused key
// codes, button and touch indices raise System.ArgumentException.

#include "ScriptAPI/Core/KeyCode.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2,
};

class Input final : public Tarvik::Object
{
    TARVIK_CLASS(Input, Tarvik::Object)

public:
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool GetKeyInt(KeyCode key);
    static bool GetKeyDownInt(KeyCode key);
    static bool GetKeyUpInt(KeyCode key);

    // A name that names no axis reads 0 (false); a null name names none.
    static float GetAxis(Tarvik::String* axisName);
    static float GetAxisRaw(Tarvik::String* axisName);
    static bool GetButton(Tarvik::String* buttonName);
    static bool GetButtonDown(Tarvik::String* buttonName);
    static bool GetButtonUp(Tarvik::String* buttonName);

    // Buttons 0 to 6 (key codes 323 to 329).
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);

    static Touch GetTouch(int32_t index);
    static void GetTouch_Injected(int32_t index, Touch& result);
    // Every touch of the frame, in the engine's order; empty without touches.
    static Tarvik::Array<Touch>* get_touches();
    static int32_t get_touchCount();
    static bool get_touchSupported();
    static bool get_mousePresent();
    static void set_simulateMouseWithTouches(bool value);

    // Pixels, bottom-left origin; z is always 0.
    static Vector3 get_mousePosition();
    static void get_mousePosition_Injected(Vector3& result);
    static Vector2 get_mouseScrollDelta();
    static void get_mouseScrollDelta_Injected(Vector2& result);

    static IMECompositionMode get_imeCompositionMode();
    static void set_imeCompositionMode(IMECompositionMode value);
    static Tarvik::String* get_compositionString();
    static Vector2 get_compositionCursorPos();
    static void set_compositionCursorPos(Vector2 value);
    static void get_compositionCursorPos_Injected(Vector2& result);
    static void set_compositionCursorPos_Injected(Vector2& value);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::IMECompositionMode)
