/*
 * Turns touches and the mouse into per-pointer event data and drives hover and drags from it. The
 * data stays in m_PointerData between frames, because deltas, hover and drag state are worked out
 * against what the previous frame left there. In a frame the data is fetched or made, updated and
 * raycast first; ProcessMove and ProcessDrag then act on the result. A touch's entry is removed on
 * release, whereas the three mouse entries stay until ClearSelection empties the dictionary. Mouse
 * button changes travel beside the data in the single m_MouseState object, which is overwritten on
 * each call.
 */
#include "packages/ui/EventSystem/InputModules/PointerInputModule.h"

#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"

#include "ScriptAPI/Core/Screen.h"

#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::UI
{
namespace
{
constexpr int32_t kCursorLocked = 1;

// Only lock state 1 counts as locked; with other states the mouse position, hover and drags work
// as usual.
bool CursorLocked()
{
    return Cursor::get_lockState() == kCursorLocked;
}
} // namespace

// A button that went down and up within one frame counts here and in AnyReleasesThisFrame too.
bool PointerInputModule::MouseState::AnyPressesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->m_EventData->PressedThisFrame())
            return true;
    return false;
}

bool PointerInputModule::MouseState::AnyReleasesThisFrame()
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->m_EventData->ReleasedThisFrame())
            return true;
    return false;
}

// A linear search is enough for the few buttons tracked. A new entry starts with the state Pressed
// and null data, so it means nothing until SetButtonState has filled it.
PointerInputModule::ButtonState* PointerInputModule::MouseState::GetButtonState(InputButton button)
{
    for (int32_t i = 0; i < m_TrackedButtons->Count(); ++i)
        if ((*m_TrackedButtons)[i]->m_Button == button)
            return (*m_TrackedButtons)[i];
    auto* tracked = Tarvik::New<ButtonState>();
    tracked->m_Button = button;
    tracked->m_EventData = Tarvik::New<MouseButtonEventData>();
    m_TrackedButtons->Add(tracked);
    return tracked;
}

// Overwrites the button's existing entry, so MouseButtonEventData objects are reused from frame to
// frame.
void PointerInputModule::MouseState::SetButtonState(InputButton button, FramePressState stateForMouseButton,
                                                    PointerEventData* data)
{
    MouseButtonEventData* eventData = GetButtonState(button)->m_EventData;
    eventData->buttonState = stateForMouseButton;
    eventData->buttonData = data;
}

// This and InputTouch keep the calls on BaseInput out of the header, where the class is only
// forward declared and the ProcessTouchesOf template could not call its methods.
int32_t PointerInputModule::InputTouchCount(BaseInput* source)
{
    return source->get_touchCount();
}

Touch PointerInputModule::InputTouch(BaseInput* source, int32_t index)
{
    return source->GetTouch(index);
}

PointerInputModule::PointerInputModule()
    : m_PointerData(Tarvik::New<Tarvik::Dictionary<int32_t, PointerEventData*>>()),
      m_MouseState(Tarvik::New<MouseState>())
{
}

// The result tells whether data was made, not whether it was found: an existing entry returns
// false with data set. Callers use true to recognise a pointer's first frame.
bool PointerInputModule::GetPointerData(int32_t id, PointerEventData*& data, bool create)
{
    if (!m_PointerData->TryGetValue(id, data) && create)
    {
        data = Tarvik::New<PointerEventData>(m_EventSystem);
        data->pointerId = id;
        m_PointerData->Add(id, data);
        return true;
    }
    return false;
}

// Goes by the id stored in the data, so pointerId must still be the key it was added under. After
// removal, the next touch with that finger id gets new data and counts as pressed.
void PointerInputModule::RemovePointerData(PointerEventData* data)
{
    m_PointerData->Remove(data->pointerId);
}

// Clearing the shared cache last is fine because FindFirstRaycast returns its result by value. The
// next raycast then starts from an empty list.
void PointerInputModule::RaycastInto(PointerEventData* data)
{
    Tarvik::Ref<EventSystem>(m_EventSystem)->RaycastAll(data, m_RaycastResultCache);
    data->pointerCurrentRaycast = FindFirstRaycast(m_RaycastResultCache);
    m_RaycastResultCache->Clear();
}

// Takes a finger seen for the first time as pressed even when its phase is not Began, so a touch
// whose start was not observed still gets a press. A touch can be pressed and released in the same
// call.
PointerEventData* PointerInputModule::GetTouchPointerEventData(Touch input, bool& pressed, bool& released)
{
    PointerEventData* pointerData = nullptr;
    const bool created = GetPointerData(input.touchId, pointerData, true);
    pointerData->Reset();
    pressed = created || input.phase == TouchPhase::Began;
    released = input.phase == TouchPhase::Canceled || input.phase == TouchPhase::Ended;
    if (created)
        pointerData->position = input.position;
    // Has to come before the position is overwritten. From (100, 50) to (104, 47) the delta is (4,
    // -3); on a press it is zero, since there is no earlier position to compare with.
    pointerData->delta = pressed ? Vector2(0, 0) : input.position - pointerData->position;
    pointerData->position = input.position;
    pointerData->button = InputButton::Left;
    // A cancelled touch is not raycast, so its release finds no object under the pointer.
    if (input.phase == TouchPhase::Canceled)
        pointerData->pointerCurrentRaycast = RaycastResult{};
    else
        RaycastInto(pointerData);
    return pointerData;
}

// Copies only what the mouse buttons share: place, movement, scroll, raycast and hover target.
// Press and drag fields are left alone, since each button keeps its own.
void PointerInputModule::CopyFromTo(PointerEventData* from, PointerEventData* to)
{
    to->position = from->position;
    to->delta = from->delta;
    to->scrollDelta = from->scrollDelta;
    to->pointerCurrentRaycast = from->pointerCurrentRaycast;
    to->pointerEnter = from->pointerEnter;
}

// Reports changes, not whether the button is held: a button held down without change gives
// NotChanged, the same as one left alone. The combined case is tested first, or a quick click
// would lose its release.
FramePressState PointerInputModule::StateForMouseButton(int32_t buttonId)
{
    BaseInput* source = get_input();
    const bool pressed = source->GetMouseButtonDown(buttonId);
    const bool released = source->GetMouseButtonUp(buttonId);
    if (pressed && released)
        return FramePressState::PressedAndReleased;
    if (pressed)
        return FramePressState::Pressed;
    if (released)
        return FramePressState::Released;
    return FramePressState::NotChanged;
}

PointerInputModule::MouseState* PointerInputModule::GetMousePointerEventData(int32_t)
{
    BaseInput* source = get_input();
    PointerEventData* leftData = nullptr;
    // Left is the leading pointer: it alone is moved and raycast, and right and middle take over
    // its values. On its first frame the position is set beforehand, which makes the first delta
    // zero instead of a jump from the default position.
    const bool created = GetPointerData(kMouseLeftId, leftData, true);
    leftData->Reset();
    if (created)
        leftData->position = source->get_mousePosition();

    const Vector2 pos = source->get_mousePosition();
    if (CursorLocked())
    {
        // A locked cursor has no meaningful position; hover and drags are turned off by it.
        leftData->position = Vector2(-1.0f, -1.0f);
        leftData->delta = Vector2(0, 0);
    }
    else
    {
        leftData->delta = pos - leftData->position;
        leftData->position = pos;
    }
    leftData->scrollDelta = source->get_mouseScrollDelta();
    leftData->button = InputButton::Left;
    RaycastInto(leftData);

    PointerEventData* rightData = nullptr;
    GetPointerData(kMouseRightId, rightData, true);
    // Done after the raycast, so that one raycast serves all three buttons. The button field is
    // not part of the copy and is set separately.
    CopyFromTo(leftData, rightData);
    rightData->button = InputButton::Right;

    PointerEventData* middleData = nullptr;
    GetPointerData(kMouseMiddleId, middleData, true);
    CopyFromTo(leftData, middleData);
    middleData->button = InputButton::Middle;

    // The numbers 0, 1 and 2 are the device buttons asked of the input source; the dictionary ids
    // are -1, -2 and -3.
    m_MouseState->SetButtonState(InputButton::Left, StateForMouseButton(0), leftData);
    m_MouseState->SetButtonState(InputButton::Right, StateForMouseButton(1), rightData);
    m_MouseState->SetButtonState(InputButton::Middle, StateForMouseButton(2), middleData);
    return m_MouseState;
}

// Leaves the dictionary unchanged, so asking about an unknown pointer does not make it look known
// to a later GetPointerData.
PointerEventData* PointerInputModule::GetLastPointerEventData(int32_t id)
{
    PointerEventData* data = nullptr;
    GetPointerData(id, data, false);
    return data;
}

// Compares squared distances, and reaching the threshold is enough. With a threshold of 10, a move
// from (100, 100) to (106, 108) gives 36 + 64 = 100 and starts the drag.
bool PointerInputModule::ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold)
{
    if (!useDragThreshold)
        return true;
    return (pressPos - currentPos).get_sqrMagnitude() >= threshold * threshold;
}

// A locked cursor is treated as being over nothing, which sends exits to everything hovered.
// Depends on the raycast already stored in the data for this frame.
void PointerInputModule::ProcessMove(PointerEventData* pointerEvent)
{
    GameObject* targetGO = CursorLocked() ? nullptr : pointerEvent->pointerCurrentRaycast.m_GameObject;
    HandlePointerExitAndEnter(pointerEvent, targetGO);
}

// Does nothing in a frame without movement, so drag handlers are not called while the pointer
// rests. The events come in a fixed order: begin drag once, pointer up if the press is given up,
// then drag.
void PointerInputModule::ProcessDrag(PointerEventData* pointerEvent)
{
    if (!pointerEvent->IsPointerMoving() || CursorLocked() || pointerEvent->pointerDrag == nullptr)
        return;
    if (!pointerEvent->dragging)
    {
        const float threshold = static_cast<float>(Tarvik::Ref<EventSystem>(m_EventSystem)->get_pixelDragThreshold());
        if (!ShouldStartDrag(pointerEvent->pressPosition, pointerEvent->position, threshold,
                             pointerEvent->useDragThreshold))
            return;
        ExecuteEvents::Execute<IBeginDragHandler>(pointerEvent->pointerDrag, pointerEvent,
                                                  ExecuteEvents::get_beginDragHandler());
        // Stays set across frames, so the threshold is tested only until the drag has begun;
        // moving back near the press point does not stop it.
        pointerEvent->dragging = true;
    }
    // A drag of another object than the pressed one ends the press: no click comes of it.
    if (!ZorvaEngine::Object::op_Equality(pointerEvent->get_pointerPress(), pointerEvent->pointerDrag))
    {
        // Sent before the press fields are cleared, because the handler's target is read from
        // them.
        ExecuteEvents::Execute<IPointerUpHandler>(pointerEvent->get_pointerPress(), pointerEvent,
                                                  ExecuteEvents::get_pointerUpHandler());
        pointerEvent->eligibleForClick = false;
        pointerEvent->set_pointerPress(nullptr);
        pointerEvent->rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute<IDragHandler>(pointerEvent->pointerDrag, pointerEvent, ExecuteEvents::get_dragHandler());
}

// Answers from the hover target stored in the pointer's data, without a new raycast. An id with no
// data, such as a touch already released, gives false.
bool PointerInputModule::IsPointerOverGameObject(int32_t pointerId)
{
    PointerEventData* lastPointer = GetLastPointerEventData(pointerId);
    return lastPointer != nullptr && lastPointer->pointerEnter != nullptr;
}

// Passing a null target sends exits to all that each pointer hovers, which must happen before the
// dictionary is emptied, as the hovered lists are held in its values. Pointers seen afterwards
// start with new data.
void PointerInputModule::ClearSelection()
{
    BaseEventData* baseEventData = GetBaseEventData();
    for (auto& entry : *m_PointerData)
        HandlePointerExitAndEnter(entry.value, nullptr);
    m_PointerData->Clear();
    Tarvik::Ref<EventSystem>(m_EventSystem)->SetSelectedGameObject(nullptr, baseEventData);
}

// Compares the object that handles selection for the one under the pointer, not that object
// itself, so pressing a child of the selected control can leave the selection in place. It only
// clears; selecting the new object is left to others.
void PointerInputModule::DeselectIfSelectionChanged(GameObject* currentOverGo, BaseEventData* pointerEvent)
{
    GameObject* selectHandlerGO = ExecuteEvents::GetEventHandler<ISelectHandler>(currentOverGo);
    EventSystem* system = Tarvik::Ref<EventSystem>(m_EventSystem).operator->();
    if (!ZorvaEngine::Object::op_Equality(selectHandlerGO, system->get_currentSelectedGameObject()))
        system->SetSelectedGameObject(nullptr, pointerEvent);
}

// Lists each tracked pointer under its id, for example "Pointer -1:" for the left mouse button.
// Entries without data are skipped, and a null description becomes an empty text.
Tarvik::String* PointerInputModule::ToString()
{
    std::string text = "Input module " + std::string(GetClass()->FullName()) + "\n\n";
    for (auto& entry : *m_PointerData)
    {
        if (entry.value == nullptr)
            continue;
        Tarvik::String* description = entry.value->ToString();
        text += "Pointer " + std::to_string(entry.key) + ":\n" +
                (description != nullptr ? description->ToUtf8() : std::string()) + "\n";
    }
    return Tarvik::String::New(text);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_ENUM(ZorvaEngine::UI::FramePressState, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "FramePressState");

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::PointerInputModule::MouseButtonEventData, ZorvaEngine::UI::PointerInputModule,
                       ZorvaEngine::UI::kUIImage, "PointerInputModule/MouseButtonEventData")
{
    using Data = ZorvaEngine::UI::PointerInputModule::MouseButtonEventData;
    r.Field("buttonState", &Data::buttonState);
    r.Field("buttonData", &Data::buttonData);
    r.Method("PressedThisFrame", &Data::PressedThisFrame);
    r.Method("ReleasedThisFrame", &Data::ReleasedThisFrame);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::PointerInputModule::ButtonState, ZorvaEngine::UI::PointerInputModule,
                       ZorvaEngine::UI::kUIImage, "PointerInputModule/ButtonState")
{
    using State = ZorvaEngine::UI::PointerInputModule::ButtonState;
    // The fields are registered next to their get and set methods; both lead to the same public
    // C++ members.
    r.Field("m_Button", &State::m_Button).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_EventData", &State::m_EventData).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_eventData", &State::get_eventData);
    r.Method("set_eventData", &State::set_eventData);
    r.Method("get_button", &State::get_button);
    r.Method("set_button", &State::set_button);
}

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::PointerInputModule::MouseState, ZorvaEngine::UI::PointerInputModule,
                       ZorvaEngine::UI::kUIImage, "PointerInputModule/MouseState")
{
    using State = ZorvaEngine::UI::PointerInputModule::MouseState;
    r.Field("m_TrackedButtons", &State::m_TrackedButtons).Flags(Tarvik::FieldAttributes::Private);
    r.Method("AnyPressesThisFrame", &State::AnyPressesThisFrame);
    r.Method("AnyReleasesThisFrame", &State::AnyReleasesThisFrame);
    r.Method("GetButtonState", &State::GetButtonState);
    r.Method("SetButtonState", &State::SetButtonState);
}

TARVIK_REGISTER(ZorvaEngine::UI::PointerInputModule, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "PointerInputModule")
{
    using ZorvaEngine::UI::PointerInputModule;
    // Matches the C++ class, which inherits the pure virtual Process without defining it and so
    // cannot be created by itself.
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("m_PointerData", &PointerInputModule::m_PointerData).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_MouseState", &PointerInputModule::m_MouseState).Flags(Tarvik::FieldAttributes::Private);
    // The cast picks the overload without a parameter, which calls the other one with id 0.
    r.Method("GetMousePointerEventData", static_cast<PointerInputModule::MouseState* (PointerInputModule::*)()>(
                                             &PointerInputModule::GetMousePointerEventData));
    r.Method("GetMousePointerEventData", static_cast<PointerInputModule::MouseState* (PointerInputModule::*)(int32_t)>(
                                             &PointerInputModule::GetMousePointerEventData));
    r.Method("ProcessMove", &PointerInputModule::ProcessMove);
    r.Method("ProcessDrag", &PointerInputModule::ProcessDrag);
    r.Method("GetPointerData", &PointerInputModule::GetPointerData);
    r.Method("RemovePointerData", &PointerInputModule::RemovePointerData);
    r.Method("GetTouchPointerEventData", &PointerInputModule::GetTouchPointerEventData);
    r.Method("CopyFromTo", &PointerInputModule::CopyFromTo);
    r.Method("StateForMouseButton", &PointerInputModule::StateForMouseButton);
    r.Method("GetLastPointerEventData", &PointerInputModule::GetLastPointerEventData);
    r.Method("ShouldStartDrag", &PointerInputModule::ShouldStartDrag);
    r.Method("IsPointerOverGameObject", &PointerInputModule::IsPointerOverGameObject);
    r.Method("ClearSelection", &PointerInputModule::ClearSelection);
    r.Method("DeselectIfSelectionChanged", &PointerInputModule::DeselectIfSelectionChanged);
    r.Method("ToString", &PointerInputModule::ToString);
}
