/*
 * Puts virtual methods of a component in front of the engine's static Input calls, so that a
 * module's source can be swapped object by object. It declares no fields of its own; modules reach
 * it through BaseInputModule::get_input and read it while they build their pointer data.
 */
#pragma once
// ZorvaEngine.UI.BaseInput: the input source of the input modules. Every answer is the engine's input state
// unchanged; a derived source put in as a module's input override answers in its place (tests, replays).

#include "packages/ui/Core/UIBehaviour.h"

#include "ScriptAPI/Core/Input.h"
#include "ScriptAPI/Core/Touch.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
// A derived source has to go in through set_inputOverride, because get_input takes only a
// component of exactly this class as the default.
class BaseInput : public UIBehaviour
{
    TARVIK_CLASS(BaseInput, UIBehaviour)

public:
    BaseInput() = default;

    virtual Tarvik::String* get_compositionString() { return Input::get_compositionString(); }
    virtual IMECompositionMode get_imeCompositionMode() { return Input::get_imeCompositionMode(); }
    virtual void set_imeCompositionMode(IMECompositionMode value) { Input::set_imeCompositionMode(value); }
    virtual Vector2 get_compositionCursorPos() { return Input::get_compositionCursorPos(); }
    virtual void set_compositionCursorPos(Vector2 value) { Input::set_compositionCursorPos(value); }
    virtual bool get_mousePresent() { return Input::get_mousePresent(); }
    // GetMousePointerEventData asks for buttons 0, 1 and 2 as left, right and middle. Down and up
    // may both be true in one frame.
    virtual bool GetMouseButtonDown(int32_t button) { return Input::GetMouseButtonDown(button); }
    virtual bool GetMouseButtonUp(int32_t button) { return Input::GetMouseButtonUp(button); }
    virtual bool GetMouseButton(int32_t button) { return Input::GetMouseButton(button); }
    virtual Vector2 get_mousePosition();
    virtual Vector2 get_mouseScrollDelta() { return Input::get_mouseScrollDelta(); }
    virtual bool get_touchSupported() { return Input::get_touchSupported(); }
    virtual int32_t get_touchCount() { return Input::get_touchCount(); }
    // The index runs from 0 to the touch count less one; it is not the finger id, which is
    // Touch::touchId.
    virtual Touch GetTouch(int32_t index) { return Input::GetTouch(index); }
    virtual float GetAxisRaw(Tarvik::String* axisName) { return Input::GetAxisRaw(axisName); }
    virtual bool GetButtonDown(Tarvik::String* buttonName) { return Input::GetButtonDown(buttonName); }
};
} // namespace ZorvaEngine::UI
