/*
 * Implements the parts of the event data that need the full EventSystem and BaseRaycaster types,
 * and registers the event data classes and enums for scripts by name. Selection is not stored in
 * the data: reads and writes go to the event system it was built with. The cameras are likewise
 * not stored but asked from the raycaster of the current or the press hit on each call. The
 * pressed object has a setter of its own, which keeps the previous one in lastPress.
 */
#include "packages/ui/EventSystem/EventData.h"

#include "packages/ui/EventSystem/BaseRaycaster.h"
#include "packages/ui/EventSystem/EventSystem.h"

#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::UI
{
namespace
{
// Gives "null" both for an object that fails the engine's object test and for one whose name is
// null, so ToString can print any of the object fields, set or not.
std::string NameOf(GameObject* gameObject)
{
    if (!ZorvaEngine::Object::op_Implicit(gameObject))
        return "null";
    Tarvik::String* name = gameObject->get_name();
    return name != nullptr ? name->ToUtf8() : std::string("null");
}
// std::to_string prints a float with six decimals, so (1.5, 2) becomes "(1.500000, 2.000000)".
std::string TextOf(Vector2 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}
// The module is tested before it is asked for its camera, so a hit without a raycaster gives null.
// A raycaster that has no camera gives null as well, and callers can't tell the two cases apart.
Camera* CameraOf(const RaycastResult& result)
{
    return ZorvaEngine::Object::op_Implicit(result.module) ? result.module->get_eventCamera() : nullptr;
}
} // namespace

GameObject* BaseEventData::get_selectedObject()
{
    return Tarvik::Ref<EventSystem>(m_EventSystem)->get_currentSelectedGameObject();
}

void BaseEventData::set_selectedObject(GameObject* value)
{
    // Passing this makes the current object the data that the deselect and select handlers
    // receive, so a handler's Use() shows up in the caller's own event data.
    Tarvik::Ref<EventSystem>(m_EventSystem)->SetSelectedGameObject(value, this);
}

void PointerEventData::set_pointerPress(GameObject* value)
{
    // Without this early return, setting the same object twice would copy it into lastPress and
    // lose the one pressed before it.
    if (ZorvaEngine::Object::op_Equality(m_PointerPress, value))
        return;
    // The old value must be saved before it is overwritten. Setting A, then B, then null leaves
    // lastPress at A after the second call and at B after the third, with m_PointerPress null.
    lastPress = m_PointerPress;
    m_PointerPress = value;
}

Camera* PointerEventData::get_enterEventCamera()
{
    // Uses the hit under the pointer now, so the answer can change whenever pointerCurrentRaycast
    // is replaced.
    return CameraOf(pointerCurrentRaycast);
}

Camera* PointerEventData::get_pressEventCamera()
{
    // Uses the hit stored for the press, so it does not follow the pointer to another raycaster's
    // area.
    return CameraOf(pointerPressRaycast);
}

Tarvik::String* PointerEventData::ToString()
{
    Tarvik::String* current = pointerCurrentRaycast.ToString();
    Tarvik::String* press = pointerPressRaycast.ToString();
    const std::string text = "Position: " + TextOf(position) + "\nDelta: " + TextOf(delta) +
                             "\neligibleForClick: " + (eligibleForClick ? "True" : "False") +
                             "\npointerEnter: " + NameOf(pointerEnter) + "\npointerPress: " + NameOf(m_PointerPress) +
                             "\nlastPointerPress: " + NameOf(lastPress) + "\npointerDrag: " + NameOf(pointerDrag) +
                             "\nUse Drag Threshold: " + (useDragThreshold ? "True" : "False") + "\nCurrent Raycast:\n" +
                             current->ToUtf8() + "\nPress Raycast:\n" + press->ToUtf8();
    return Tarvik::String::New(text);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_ENUM(ZorvaEngine::UI::MoveDirection, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "MoveDirection");
TARVIK_REGISTER_ENUM(ZorvaEngine::UI::InputButton, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "InputButton");

TARVIK_REGISTER(ZorvaEngine::UI::AbstractEventData, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "AbstractEventData")
{
    using ZorvaEngine::UI::AbstractEventData;
    // The member is public in C++, which lets this code take its address, while scripts see it as
    // private.
    r.Field("m_Used", &AbstractEventData::m_Used).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Reset", &AbstractEventData::Reset);
    r.Method("Use", &AbstractEventData::Use);
    r.Method("get_used", &AbstractEventData::get_used);
}

TARVIK_REGISTER(ZorvaEngine::UI::BaseEventData, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "BaseEventData")
{
    using ZorvaEngine::UI::BaseEventData;
    r.Constructor<ZorvaEngine::UI::EventSystem*>();
    r.Field("m_EventSystem", &BaseEventData::m_EventSystem).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_selectedObject", &BaseEventData::get_selectedObject);
    r.Method("set_selectedObject", &BaseEventData::set_selectedObject);
}

TARVIK_REGISTER(ZorvaEngine::UI::AxisEventData, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "AxisEventData")
{
    using ZorvaEngine::UI::AxisEventData;
    r.Constructor<ZorvaEngine::UI::EventSystem*>();
    // The registered name differs from the C++ member name, so a lookup by name has to use the
    // text given here.
    r.Field("<moveVector>k__BackingField", &AxisEventData::m_MoveVector).Flags(Tarvik::FieldAttributes::Private);
    r.Field("<moveDir>k__BackingField", &AxisEventData::m_MoveDir).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_moveVector", &AxisEventData::get_moveVector);
    r.Method("set_moveVector", &AxisEventData::set_moveVector);
    r.Method("get_moveDir", &AxisEventData::get_moveDir);
    r.Method("set_moveDir", &AxisEventData::set_moveDir);
}

TARVIK_REGISTER(ZorvaEngine::UI::PointerEventData, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "PointerEventData")
{
    using ZorvaEngine::UI::PointerEventData;
    r.Constructor<ZorvaEngine::UI::EventSystem*>();
    r.Field("pointerEnter", &PointerEventData::pointerEnter);
    r.Field("m_PointerPress", &PointerEventData::m_PointerPress).Flags(Tarvik::FieldAttributes::Private);
    r.Field("lastPress", &PointerEventData::lastPress);
    r.Field("rawPointerPress", &PointerEventData::rawPointerPress);
    r.Field("pointerDrag", &PointerEventData::pointerDrag);
    r.Field("pointerCurrentRaycast", &PointerEventData::pointerCurrentRaycast);
    r.Field("pointerPressRaycast", &PointerEventData::pointerPressRaycast);
    // This list is registered as a field alone: it is not in ZORVA_UI_POINTER_FIELDS, so it gets
    // no get_ and set_ methods.
    r.Field("hovered", &PointerEventData::hovered);
    r.Field("eligibleForClick", &PointerEventData::eligibleForClick);
    r.Field("pointerId", &PointerEventData::pointerId);
    r.Field("position", &PointerEventData::position);
    r.Field("delta", &PointerEventData::delta);
    r.Field("pressPosition", &PointerEventData::pressPosition);
    r.Field("clickTime", &PointerEventData::clickTime);
    r.Field("clickCount", &PointerEventData::clickCount);
    r.Field("scrollDelta", &PointerEventData::scrollDelta);
    r.Field("useDragThreshold", &PointerEventData::useDragThreshold);
    r.Field("dragging", &PointerEventData::dragging);
    r.Field("button", &PointerEventData::button);
// Turns one entry of the field list into two registrations. The # operator makes the name a string
// that joins the prefix, so pointerId becomes "get_pointerId" and "set_pointerId". Type is unused
// here but must stay, as the list passes two arguments.
#define ZORVA_UI_REGISTER_POINTER_ACCESSORS(Type, name)                                                                \
    r.Method("get_" #name, &PointerEventData::get_##name);                                                             \
    r.Method("set_" #name, &PointerEventData::set_##name);
    ZORVA_UI_POINTER_FIELDS(ZORVA_UI_REGISTER_POINTER_ACCESSORS)
#undef ZORVA_UI_REGISTER_POINTER_ACCESSORS
    r.Method("get_pointerPress", &PointerEventData::get_pointerPress);
    // Registered by hand, since pointerPress is not in the field list: its setter also updates
    // lastPress.
    r.Method("set_pointerPress", &PointerEventData::set_pointerPress);
    r.Method("IsPointerMoving", &PointerEventData::IsPointerMoving);
    r.Method("IsScrolling", &PointerEventData::IsScrolling);
    r.Method("get_enterEventCamera", &PointerEventData::get_enterEventCamera);
    r.Method("get_pressEventCamera", &PointerEventData::get_pressEventCamera);
    r.Method("ToString", &PointerEventData::ToString);
}
