/*
 * Exposes input queries (text composition, mouse, touch, axes and buttons) as methods of an
 * object, registered by name for the runtime. The mouse position is converted here from the
 * three-part value that Input returns.
 */
#include "packages/ui/EventSystem/InputModules/BaseInput.h"

#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
Vector2 BaseInput::get_mousePosition()
{
    // Read once, so x and y come from the same sample. The z part is dropped: (120, 45, 0) becomes
    // (120, 45).
    const Vector3 position = Input::get_mousePosition();
    return Vector2(position.x, position.y);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::BaseInput, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "BaseInput")
{
    using ZorvaEngine::UI::BaseInput;
    // Each string is the name by which the method is looked up, so renaming a C++ method must
    // leave its string unchanged.
    r.Method("get_compositionString", &BaseInput::get_compositionString);
    r.Method("get_imeCompositionMode", &BaseInput::get_imeCompositionMode);
    r.Method("set_imeCompositionMode", &BaseInput::set_imeCompositionMode);
    r.Method("get_compositionCursorPos", &BaseInput::get_compositionCursorPos);
    r.Method("set_compositionCursorPos", &BaseInput::set_compositionCursorPos);
    r.Method("get_mousePresent", &BaseInput::get_mousePresent);
    r.Method("GetMouseButtonDown", &BaseInput::GetMouseButtonDown);
    r.Method("GetMouseButtonUp", &BaseInput::GetMouseButtonUp);
    r.Method("GetMouseButton", &BaseInput::GetMouseButton);
    r.Method("get_mousePosition", &BaseInput::get_mousePosition);
    r.Method("get_mouseScrollDelta", &BaseInput::get_mouseScrollDelta);
    r.Method("get_touchSupported", &BaseInput::get_touchSupported);
    r.Method("get_touchCount", &BaseInput::get_touchCount);
    r.Method("GetTouch", &BaseInput::GetTouch);
    r.Method("GetAxisRaw", &BaseInput::GetAxisRaw);
    r.Method("GetButtonDown", &BaseInput::GetButtonDown);
}
