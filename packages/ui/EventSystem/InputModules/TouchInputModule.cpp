/*
 * Sends pointer events for touches, or for the left mouse button where touch is unsupported;
 * UseFakeInput makes that choice afresh on each call. Presses and releases go through the static
 * halves of StandaloneInputModule, so both modules count clicks and pick drag targets alike.
 * UpdateModule stores the mouse positions that ShouldActivateModule compares, and ends a running
 * drag when focus is lost, using the event that ProcessTouchPress remembered.
 */
#include "packages/ui/EventSystem/InputModules/TouchInputModule.h"

#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"
#include "packages/ui/EventSystem/InputModules/StandaloneInputModule.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::UI
{
void TouchInputModule::UpdateModule()
{
    // Loss of focus counts on all platforms here, with no check of the system family. The drag
    // gets its end-drag event alone: no up, click or drop is sent.
    if (!Tarvik::Ref<EventSystem>(m_EventSystem)->get_isFocused())
    {
        if (m_InputPointerEvent != nullptr && m_InputPointerEvent->pointerDrag != nullptr &&
            m_InputPointerEvent->dragging)
            ExecuteEvents::Execute<IEndDragHandler>(m_InputPointerEvent->pointerDrag, m_InputPointerEvent,
                                                    ExecuteEvents::get_endDragHandler());
        // Clearing the event keeps the end-drag from being sent again on the next update without
        // focus.
        m_InputPointerEvent = nullptr;
    }
    // Unlike the standalone module, this one goes on tracking the position without focus, so
    // movement made during that time is not seen as one jump afterwards.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = get_input()->get_mousePosition();
}

bool TouchInputModule::IsModuleSupported()
{
    return m_ForceModuleActive || get_input()->get_touchSupported();
}

bool TouchInputModule::ShouldActivateModule()
{
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    // Forcing overrides the input checks below, but not a refusal by the base class above.
    if (m_ForceModuleActive)
        return true;
    // With faked touches, a left press or mouse movement since the last update activates the
    // module. With real touch, at least one finger must be down.
    if (UseFakeInput())
        return get_input()->GetMouseButtonDown(0) || (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
    return get_input()->get_touchCount() > 0;
}

// Asks the input source each time and stores nothing, so a replaced source takes effect at the
// next call.
bool TouchInputModule::UseFakeInput()
{
    return !get_input()->get_touchSupported();
}

void TouchInputModule::Process()
{
    if (UseFakeInput())
        FakeTouches();
    else
        ProcessTouchEvents();
}

void TouchInputModule::FakeTouches()
{
    MouseState* pointerData = GetMousePointerEventData(0);
    MouseButtonEventData* leftPressData = pointerData->GetButtonState(InputButton::Left)->m_EventData;
    // A fresh press starts with no movement, so motion made before the button went down is not
    // taken as part of the touch.
    if (leftPressData->PressedThisFrame())
        leftPressData->buttonData->delta = Vector2(0, 0);
    // Called on each pass; when the button neither went down nor up, both flags are false and the
    // call does nothing.
    ProcessTouchPress(leftPressData->buttonData, leftPressData->PressedThisFrame(), leftPressData->ReleasedThisFrame());
    // Without touch, the pointer moves and drags only while the button is held.
    if (get_input()->GetMouseButton(0))
    {
        ProcessMove(leftPressData->buttonData);
        ProcessDrag(leftPressData->buttonData);
    }
}

void TouchInputModule::ProcessTouchEvents()
{
    ProcessTouchesOf(this);
}

// The press is handled before the release, so a tap that begins and ends in one call still sends
// down, up and click in order. The event is remembered in either case for UpdateModule.
void TouchInputModule::ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released)
{
    if (pressed)
        StandaloneInputModule::PressPointer(this, pointerEvent, true);
    if (released)
        StandaloneInputModule::ReleaseTouch(pointerEvent);
    if (pressed || released)
        m_InputPointerEvent = pointerEvent;
}

// Describes the module's current pointers as text, one headline followed by the pointer
// descriptions.
Tarvik::String* TouchInputModule::ToString()
{
    std::string text = UseFakeInput() ? "Touches faked from the mouse" : "Touches from the device";
    if (UseFakeInput())
    {
        // Before the mouse has produced an event there may be none to describe; the headline then
        // stands alone.
        PointerEventData* pointerData = GetLastPointerEventData(kMouseLeftId);
        if (pointerData != nullptr)
        {
            Tarvik::String* description = pointerData->ToString();
            text += "\n" + (description != nullptr ? description->ToUtf8() : std::string());
        }
    }
    else
    {
        for (auto& entry : *m_PointerData)
        {
            // An entry without an event or without a description still adds its line break, so the
            // number of lines follows the number of stored pointers.
            Tarvik::String* description = entry.value != nullptr ? entry.value->ToString() : nullptr;
            text += "\n" + (description != nullptr ? description->ToUtf8() : std::string());
        }
    }
    return Tarvik::String::New(text);
}
} // namespace ZorvaEngine::UI

namespace
{
// Attached to the class as a whole in the registration below, so the notice covers the type and
// not a single member.
Tarvik::Object* TouchModuleObsolete()
{
    return Tarvik::New<Tarvik::ObsoleteAttribute>(Tarvik::String::New(
        "TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule."));
}
// Links m_ForceModuleActive to an earlier serialized name, one that differs from the standalone
// module's although the field is called the same in both.
Tarvik::Object* FormerlyAllowActivationOnStandalone()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(
        Tarvik::String::New("m_AllowActivationOnStandalone"));
}
} // namespace

TARVIK_REGISTER(ZorvaEngine::UI::TouchInputModule, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "TouchInputModule")
{
    using ZorvaEngine::UI::TouchInputModule;
    // Marks the running state as private in the registered description, though the C++ members are
    // public; m_ForceModuleActive is the one field marked as serialized.
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Attribute<Tarvik::ObsoleteAttribute>(&TouchModuleObsolete);
    r.Field("m_LastMousePosition", &TouchInputModule::m_LastMousePosition).Flags(kPrivate);
    r.Field("m_MousePosition", &TouchInputModule::m_MousePosition).Flags(kPrivate);
    r.Field("m_InputPointerEvent", &TouchInputModule::m_InputPointerEvent).Flags(kPrivate);
    r.Field("m_ForceModuleActive", &TouchInputModule::m_ForceModuleActive)
        .Attribute<ZorvaEngine::SerializeField>()
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyAllowActivationOnStandalone);
    // Both accessor pairs share m_ForceModuleActive, so a change made through one shows through
    // the other.
    r.Method("get_allowActivationOnStandalone", &TouchInputModule::get_allowActivationOnStandalone);
    r.Method("set_allowActivationOnStandalone", &TouchInputModule::set_allowActivationOnStandalone);
    r.Method("get_forceModuleActive", &TouchInputModule::get_forceModuleActive);
    r.Method("set_forceModuleActive", &TouchInputModule::set_forceModuleActive);
    r.Method("UpdateModule", &TouchInputModule::UpdateModule);
    r.Method("IsModuleSupported", &TouchInputModule::IsModuleSupported);
    r.Method("ShouldActivateModule", &TouchInputModule::ShouldActivateModule);
    r.Method("DeactivateModule", &TouchInputModule::DeactivateModule);
    r.Method("Process", &TouchInputModule::Process);
    r.Method("UseFakeInput", &TouchInputModule::UseFakeInput);
    r.Method("FakeTouches", &TouchInputModule::FakeTouches);
    r.Method("ProcessTouchEvents", &TouchInputModule::ProcessTouchEvents);
    r.Method("ProcessTouchPress", &TouchInputModule::ProcessTouchPress);
    r.Method("ToString", &TouchInputModule::ToString);
}
