/*
 * Turns polled input into handler calls on objects, in a fixed order for each Process call: an
 * update event to the selected object, then touches or the mouse, then navigation. UpdateModule
 * has to run beforehand, since ShouldActivateModule judges mouse movement by the two positions it
 * stores. Pointer work is split into a press half, PressPointer, and a release half, ReleasePress,
 * which share state through the fields of one PointerEventData. m_InputPointerEvent remembers the
 * event last pressed or released, so that a drag still running when focus is lost can be ended.
 */
#include "packages/ui/EventSystem/InputModules/StandaloneInputModule.h"

#include "packages/ui/EventSystem/EventSystem.h"
#include "packages/ui/EventSystem/ExecuteEvents.h"
#include "packages/ui/EventSystem/InputModules/BaseInput.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Time.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
namespace
{
// Two presses on one object closer together than this are one multi-click.
constexpr float kMultiClickSeconds = 0.3f;
// Passed to GetAxisEventData when a move vector is turned into a direction; a direction of None
// sends no move event.
constexpr float kMoveDeadZone = 0.6f;

// Compares through the engine's own equality operator instead of comparing raw pointers. Callers
// may pass null on either side, for example when nothing lies under the pointer.
bool SameObject(ZorvaEngine::Object* a, ZorvaEngine::Object* b)
{
    return ZorvaEngine::Object::op_Equality(a, b);
}

// Up, then click or drop, then end-drag: what every pointer release sends.
void ReleasePress(PointerEventData* pointerEvent, GameObject* currentOverGo)
{
    // The up event goes to the object that took the press, even if the pointer has since moved off
    // it.
    ExecuteEvents::Execute<IPointerUpHandler>(pointerEvent->get_pointerPress(), pointerEvent,
                                              ExecuteEvents::get_pointerUpHandler());
    // A click needs the handler found from the object now under the pointer to be the pressed one.
    // Press on A and release over B gives no click; if a drag is running, B or a parent of it gets
    // the drop instead. A release that counts as a click sends no drop, even while dragging.
    GameObject* pointerUpHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);
    if (SameObject(pointerEvent->get_pointerPress(), pointerUpHandler) && pointerEvent->eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(pointerEvent->get_pointerPress(), pointerEvent,
                                                     ExecuteEvents::get_pointerClickHandler());
    else if (pointerEvent->pointerDrag != nullptr && pointerEvent->dragging)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(currentOverGo, pointerEvent, ExecuteEvents::get_dropHandler());

    // The press fields are cleared after the click or drop, whose handlers may read them, but
    // before the end-drag, whose handler therefore sees no pressed object.
    pointerEvent->eligibleForClick = false;
    pointerEvent->set_pointerPress(nullptr);
    pointerEvent->rawPointerPress = nullptr;
    // Ending the drag comes after the drop, so the drop target acts while the dragged object still
    // counts as being dragged.
    if (pointerEvent->pointerDrag != nullptr && pointerEvent->dragging)
        ExecuteEvents::Execute<IEndDragHandler>(pointerEvent->pointerDrag, pointerEvent,
                                                ExecuteEvents::get_endDragHandler());
    // The drag fields are cleared last because the end-drag call above still needs its target and
    // the dragging flag.
    pointerEvent->dragging = false;
    pointerEvent->pointerDrag = nullptr;
}
} // namespace

// Sets just the four input names; the other members get their starting values in the class. These
// names are what the axis and button queries on BaseInput receive, and the setters can replace
// them at run time.
StandaloneInputModule::StandaloneInputModule()
    : m_HorizontalAxis(Tarvik::String::New("Horizontal")), m_VerticalAxis(Tarvik::String::New("Vertical")),
      m_SubmitButton(Tarvik::String::New("Submit")), m_CancelButton(Tarvik::String::New("Cancel"))
{
}

bool StandaloneInputModule::ShouldIgnoreEventsOnNoFocus()
{
    // These three family values make loss of focus stop input. With another value, Unfocused
    // returns false and an application without focus goes on handling input.
    const int32_t family = SystemInfo::get_operatingSystemFamily();
    return family == 1 || family == 2 || family == 3;
}

// Guards UpdateModule, ActivateModule and Process, so all three agree on when input is suspended.
bool StandaloneInputModule::Unfocused()
{
    return !Tarvik::Ref<EventSystem>(m_EventSystem)->get_isFocused() && ShouldIgnoreEventsOnNoFocus();
}

void StandaloneInputModule::UpdateModule()
{
    // While unfocused, a running drag is released over the object last found under its pointer, so
    // its handlers get the up and end-drag events without waiting for a real button release.
    if (Unfocused())
    {
        if (m_InputPointerEvent != nullptr && m_InputPointerEvent->pointerDrag != nullptr &&
            m_InputPointerEvent->dragging)
            ReleaseMouse(m_InputPointerEvent, m_InputPointerEvent->pointerCurrentRaycast.m_GameObject);
        // Must follow ReleaseMouse, which stores the event in this field again. With it null,
        // later unfocused updates do not release the same drag a second time.
        m_InputPointerEvent = nullptr;
        // The stored positions stay as they were while unfocused, so the next focused update
        // measures movement from the position before the gap.
        return;
    }
    // The old position is saved before the new one is read; the difference between the two is what
    // ShouldActivateModule takes as mouse movement.
    m_LastMousePosition = m_MousePosition;
    m_MousePosition = get_input()->get_mousePosition();
}

bool StandaloneInputModule::IsModuleSupported()
{
    // The force flag comes first and skips the device checks. Otherwise a mouse or touch support
    // is enough; keyboards and controllers are not asked about.
    return m_ForceModuleActive || get_input()->get_mousePresent() || get_input()->get_touchSupported();
}

bool StandaloneInputModule::ShouldActivateModule()
{
    // A refusal by the base class is final, even when the module is forced active.
    if (!BaseInputModule::ShouldActivateModule())
        return false;
    BaseInput* source = get_input();
    // Every query is made, so that each source sees the same calls whatever answers first.
    bool shouldActivate = m_ForceModuleActive;
    shouldActivate |= source->GetButtonDown(m_SubmitButton);
    shouldActivate |= source->GetButtonDown(m_CancelButton);
    shouldActivate |= !Mathf::Approximately(source->GetAxisRaw(m_HorizontalAxis), 0.0f);
    shouldActivate |= !Mathf::Approximately(source->GetAxisRaw(m_VerticalAxis), 0.0f);
    // Compares squared length with zero, which detects movement of whatever size without needing a
    // square root.
    shouldActivate |= (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
    shouldActivate |= source->GetMouseButtonDown(0);
    shouldActivate |= source->get_touchCount() > 0;
    return shouldActivate;
}

void StandaloneInputModule::ActivateModule()
{
    // Returns before the base call, so activating without focus changes neither the selection nor
    // the stored positions.
    if (Unfocused())
        return;
    BaseInputModule::ActivateModule();
    // Both positions start equal, so the pointer's place at activation is not mistaken for
    // movement.
    m_MousePosition = get_input()->get_mousePosition();
    m_LastMousePosition = m_MousePosition;
    EventSystem* system = Tarvik::Ref<EventSystem>(m_EventSystem).operator->();
    // An existing selection is kept; the event system's first selected object is used only when
    // there is none. Both may be null, and that null is then passed on as the selection.
    GameObject* toSelect = system->get_currentSelectedGameObject();
    if (toSelect == nullptr)
        toSelect = system->get_firstSelectedGameObject();
    system->SetSelectedGameObject(toSelect, GetBaseEventData());
}

void StandaloneInputModule::DeactivateModule()
{
    BaseInputModule::DeactivateModule();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    if (Unfocused())
        return;
    // Runs before the pointers and navigation. If the selected object uses this event, move and
    // submit are skipped for this call, but touches and the mouse are still processed.
    bool usedEvent = SendUpdateEventToSelectedObject();
    // Touches take precedence: the mouse is read only when ProcessTouchEvents returns false and a
    // mouse is present, which keeps one action from being handled as both.
    if (!ProcessTouchEvents() && get_input()->get_mousePresent())
        ProcessMouseEvent(0);
    if (Tarvik::Ref<EventSystem>(m_EventSystem)->get_sendNavigationEvents())
    {
        // A used move event also holds back submit and cancel, so the selected object gets at most
        // one kind of navigation input that it consumes per call.
        if (!usedEvent)
            usedEvent = SendMoveEventToSelectedObject();
        if (!usedEvent)
            SendSubmitEventToSelectedObject();
    }
}

bool StandaloneInputModule::ProcessTouchEvents()
{
    return ProcessTouchesOf(this);
}

// Resets the event for a new press, sends the down event, counts the click and picks the drag
// target. It is static and takes the module as an argument so that TouchInputModule can call it
// without deriving from this class.
void StandaloneInputModule::PressPointer(PointerInputModule* module, PointerEventData* pointerEvent, bool touch)
{
    GameObject* currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    pointerEvent->eligibleForClick = true;
    pointerEvent->delta = Vector2(0, 0);
    pointerEvent->dragging = false;
    pointerEvent->useDragThreshold = true;
    // Position and raycast are copied at the moment of the press, because the current ones go on
    // changing while the pointer moves.
    pointerEvent->pressPosition = pointerEvent->position;
    pointerEvent->pointerPressRaycast = pointerEvent->pointerCurrentRaycast;
    // Comes before the down event, so a selection made by a down handler is not undone by this
    // call.
    module->DeselectIfSelectionChanged(currentOverGo, pointerEvent);
    // A touch has no hover before it lands, so the enter events are sent here, ahead of the down
    // event. The mouse gets its hover from ProcessMove instead.
    if (touch && !SameObject(pointerEvent->pointerEnter, currentOverGo))
    {
        module->HandlePointerExitAndEnter(pointerEvent, currentOverGo);
        pointerEvent->pointerEnter = currentOverGo;
    }

    GameObject* newPressed = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
        currentOverGo, pointerEvent, ExecuteEvents::get_pointerDownHandler());
    // An object that handles only the click still becomes the pressed one.
    if (newPressed == nullptr)
        newPressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(currentOverGo);

    // Unscaled time keeps multi-clicks working when the game is slowed or paused through the time
    // scale.
    const float time = Time::get_unscaledTime();
    if (SameObject(newPressed, pointerEvent->lastPress))
    {
        // Time is measured from the previous press, not from the first of the series. Presses at
        // 1.0, 1.2 and 1.4 seconds on one object count 1, 2 and 3; another at 1.9 comes 0.5
        // seconds later and starts again at 1.
        const float diffTime = time - pointerEvent->clickTime;
        pointerEvent->clickCount = diffTime < kMultiClickSeconds ? pointerEvent->clickCount + 1 : 1;
        pointerEvent->clickTime = time;
    }
    else
        pointerEvent->clickCount = 1;

    pointerEvent->set_pointerPress(newPressed);
    // The raw object is the one actually hit, while the pressed object may be a parent of it that
    // handles the event.
    pointerEvent->rawPointerPress = currentOverGo;
    // Set for a press on a new object too, so that a second press there has a time to be measured
    // against.
    pointerEvent->clickTime = time;
    // The drag target is chosen at the press but dragging stays false here; the handler is only
    // told that a drag may follow.
    pointerEvent->pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(currentOverGo);
    if (pointerEvent->pointerDrag != nullptr)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(pointerEvent->pointerDrag, pointerEvent,
                                                                ExecuteEvents::get_initializePotentialDrag());
}

void StandaloneInputModule::ReleaseTouch(PointerEventData* pointerEvent)
{
    // Release events come before the exit, so the up and click handlers run while the object still
    // counts as entered.
    ReleasePress(pointerEvent, pointerEvent->pointerCurrentRaycast.m_GameObject);
    ExecuteEvents::ExecuteHierarchy<IPointerExitHandler>(pointerEvent->pointerEnter, pointerEvent,
                                                         ExecuteEvents::get_pointerExitHandler());
    // Forgetting the entered object makes the next touch on the same object send its enter events
    // again.
    pointerEvent->pointerEnter = nullptr;
}

// Both flags may be true in one call for a quick tap; pressing first lets the release find the
// pressed object that PressPointer has just set.
void StandaloneInputModule::ProcessTouchPress(PointerEventData* pointerEvent, bool pressed, bool released)
{
    if (pressed)
    {
        PressPointer(this, pointerEvent, true);
        m_InputPointerEvent = pointerEvent;
    }
    if (released)
    {
        ReleaseTouch(pointerEvent);
        m_InputPointerEvent = pointerEvent;
    }
}

void StandaloneInputModule::ReleaseMouse(PointerEventData* pointerEvent, GameObject* currentOverGo)
{
    ReleasePress(pointerEvent, currentOverGo);
    // The pointer may have ended over an object it never entered. Passing null first leaves the
    // old hover completely, then the second call enters the object now under the pointer.
    if (!SameObject(currentOverGo, pointerEvent->pointerEnter))
    {
        HandlePointerExitAndEnter(pointerEvent, nullptr);
        HandlePointerExitAndEnter(pointerEvent, currentOverGo);
    }
    m_InputPointerEvent = pointerEvent;
}

void StandaloneInputModule::ProcessMouseEvent(int32_t id)
{
    MouseState* mouseData = GetMousePointerEventData(id);
    MouseButtonEventData* leftButtonData = mouseData->GetButtonState(InputButton::Left)->m_EventData;
    // Stored before the handlers run, so code called from them already gets this frame's object
    // from GetCurrentFocusedGameObject.
    m_CurrentFocusedGameObject = leftButtonData->buttonData->pointerCurrentRaycast.m_GameObject;

    // Only the left button drives hover.
    ProcessMousePress(leftButtonData);
    // Move and drag follow the press step because they work on the state it leaves: after a
    // release, pointerDrag is already null when ProcessDrag is called.
    ProcessMove(leftButtonData->buttonData);
    ProcessDrag(leftButtonData->buttonData);
    for (InputButton button : {InputButton::Right, InputButton::Middle})
    {
        MouseButtonEventData* buttonData = mouseData->GetButtonState(button)->m_EventData;
        ProcessMousePress(buttonData);
        ProcessDrag(buttonData->buttonData);
    }

    PointerEventData* left = leftButtonData->buttonData;
    // Scrolling is read from the left button's event. A delta of about zero is skipped, so a
    // resting wheel sends nothing.
    if (!Mathf::Approximately(left->scrollDelta.get_sqrMagnitude(), 0.0f))
    {
        GameObject* scrollHandler =
            ExecuteEvents::GetEventHandler<IScrollHandler>(left->pointerCurrentRaycast.m_GameObject);
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(scrollHandler, left, ExecuteEvents::get_scrollHandler());
    }
}

void StandaloneInputModule::ProcessMousePress(MouseButtonEventData* data)
{
    PointerEventData* pointerEvent = data->buttonData;
    // Taken before the press handlers run, so a press and release in the same frame both refer to
    // the object hit by this frame's raycast.
    GameObject* currentOverGo = pointerEvent->pointerCurrentRaycast.m_GameObject;
    if (data->PressedThisFrame())
    {
        PressPointer(this, pointerEvent, false);
        m_InputPointerEvent = pointerEvent;
    }
    if (data->ReleasedThisFrame())
        ReleaseMouse(pointerEvent, currentOverGo);
}

Vector2 StandaloneInputModule::GetRawMoveVector()
{
    BaseInput* source = get_input();
    // The raw axes can hold partial values. If the horizontal axis reads 0.2 and its button went
    // down this frame, x becomes 1; without a new button press it stays 0.2. An axis at exactly 0
    // stays 0 either way.
    Vector2 move(source->GetAxisRaw(m_HorizontalAxis), source->GetAxisRaw(m_VerticalAxis));
    // A press of the axis's button moves a whole step at once.
    if (source->GetButtonDown(m_HorizontalAxis))
        move.x = move.x < 0 ? -1.0f : (move.x > 0 ? 1.0f : 0.0f);
    if (source->GetButtonDown(m_VerticalAxis))
        move.y = move.y < 0 ? -1.0f : (move.y > 0 ? 1.0f : 0.0f);
    return move;
}

// Sends moves at a limited rate, and returns whether the selected object used the event. Process
// calls it with nothing pressed as well, and that call is what resets the repeat count.
bool StandaloneInputModule::SendMoveEventToSelectedObject()
{
    const float time = Time::get_unscaledTime();
    const Vector2 movement = GetRawMoveVector();
    if (Mathf::Approximately(movement.x, 0.0f) && Mathf::Approximately(movement.y, 0.0f))
    {
        m_ConsecutiveMoveCount = 0;
        return false;
    }
    // Less than 90 degrees from the last sent move counts as the same direction; a right-angle
    // turn gives a dot product of 0 and counts as new.
    const bool similarDir = Vector2::Dot(movement, m_LastMoveVector) > 0;
    // The longer delay applies only between the first and second move in one direction. With the
    // defaults of 0.5 seconds and 10 actions per second, a direction held from 2.0 moves at once,
    // again just after 2.5, and then about every 0.1 seconds.
    const float wait = similarDir && m_ConsecutiveMoveCount == 1 ? m_RepeatDelay : 1.0f / m_InputActionsPerSecond;
    if (time <= m_PrevActionTime + wait)
        return false;

    AxisEventData* axisEventData = GetAxisEventData(movement.x, movement.y, kMoveDeadZone);
    if (axisEventData->get_moveDir() != MoveDirection::None)
    {
        ExecuteEvents::Execute<IMoveHandler>(Tarvik::Ref<EventSystem>(m_EventSystem)->get_currentSelectedGameObject(),
                                             axisEventData, ExecuteEvents::get_moveHandler());
        // A new direction restarts the count, which becomes 1 below, so the long delay applies
        // again before the new direction repeats.
        if (!similarDir)
            m_ConsecutiveMoveCount = 0;
        ++m_ConsecutiveMoveCount;
        // Time and direction are recorded only for a move that was sent, so vectors without a
        // direction do not push back the next move.
        m_PrevActionTime = time;
        m_LastMoveVector = movement;
    }
    else
        m_ConsecutiveMoveCount = 0;
    return axisEventData->get_used();
}

// Submit and cancel react to the frame in which the button goes down, so holding a button does not
// repeat them. Both can be sent in one call with the same event data, and the result tells whether
// it was used.
bool StandaloneInputModule::SendSubmitEventToSelectedObject()
{
    GameObject* selected = Tarvik::Ref<EventSystem>(m_EventSystem)->get_currentSelectedGameObject();
    if (selected == nullptr)
        return false;
    BaseEventData* data = GetBaseEventData();
    if (get_input()->GetButtonDown(m_SubmitButton))
        ExecuteEvents::Execute<ISubmitHandler>(selected, data, ExecuteEvents::get_submitHandler());
    if (get_input()->GetButtonDown(m_CancelButton))
        ExecuteEvents::Execute<ICancelHandler>(selected, data, ExecuteEvents::get_cancelHandler());
    return data->get_used();
}

// Gives the selected object a call on each focused Process, whether or not there is input. The
// result lets an object keep move and submit input to itself by using the event.
bool StandaloneInputModule::SendUpdateEventToSelectedObject()
{
    GameObject* selected = Tarvik::Ref<EventSystem>(m_EventSystem)->get_currentSelectedGameObject();
    if (selected == nullptr)
        return false;
    BaseEventData* data = GetBaseEventData();
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, ExecuteEvents::get_updateSelectedHandler());
    return data->get_used();
}
} // namespace ZorvaEngine::UI

namespace
{
constexpr char kModeObsolete[] =
    "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.";

// Builds the attribute that ties m_ForceModuleActive to an earlier serialized name. The
// registration receives this function's address instead of a finished object.
Tarvik::Object* FormerlyAllowActivationOnMobileDevice()
{
    return Tarvik::New<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(
        Tarvik::String::New("m_AllowActivationOnMobileDevice"));
}
Tarvik::Object* ModeObsolete()
{
    return Tarvik::New<Tarvik::ObsoleteAttribute>(Tarvik::String::New(kModeObsolete));
}
} // namespace

// Binds the names used by reflection and serialization to the C++ members; the strings are
// separate from the identifiers, so renaming a member does not rename its entry.
TARVIK_REGISTER(ZorvaEngine::UI::StandaloneInputModule, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "StandaloneInputModule")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::StandaloneInputModule;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    // The fields flagged private here hold running state. They are public in the C++ class, so the
    // restriction exists only in the registered description.
    r.Field("m_PrevActionTime", &StandaloneInputModule::m_PrevActionTime).Flags(kPrivate);
    r.Field("m_LastMoveVector", &StandaloneInputModule::m_LastMoveVector).Flags(kPrivate);
    r.Field("m_ConsecutiveMoveCount", &StandaloneInputModule::m_ConsecutiveMoveCount).Flags(kPrivate);
    r.Field("m_LastMousePosition", &StandaloneInputModule::m_LastMousePosition).Flags(kPrivate);
    r.Field("m_MousePosition", &StandaloneInputModule::m_MousePosition).Flags(kPrivate);
    r.Field("m_CurrentFocusedGameObject", &StandaloneInputModule::m_CurrentFocusedGameObject).Flags(kPrivate);
    r.Field("m_InputPointerEvent", &StandaloneInputModule::m_InputPointerEvent).Flags(kPrivate);
    // From here on the fields are settings, marked so that their values are stored with the
    // component.
    r.Field("m_HorizontalAxis", &StandaloneInputModule::m_HorizontalAxis).Attribute<SerializeField>();
    r.Field("m_VerticalAxis", &StandaloneInputModule::m_VerticalAxis).Attribute<SerializeField>();
    r.Field("m_SubmitButton", &StandaloneInputModule::m_SubmitButton).Attribute<SerializeField>();
    r.Field("m_CancelButton", &StandaloneInputModule::m_CancelButton).Attribute<SerializeField>();
    r.Field("m_InputActionsPerSecond", &StandaloneInputModule::m_InputActionsPerSecond).Attribute<SerializeField>();
    r.Field("m_RepeatDelay", &StandaloneInputModule::m_RepeatDelay).Attribute<SerializeField>();
    r.Field("m_ForceModuleActive", &StandaloneInputModule::m_ForceModuleActive)
        .Attribute<SerializeField>()
        .Attribute<ZorvaEngine::Serialization::FormerlySerializedAsAttribute>(&FormerlyAllowActivationOnMobileDevice);
    r.Method("get_inputMode", &StandaloneInputModule::get_inputMode)
        .Attribute<Tarvik::ObsoleteAttribute>(&ModeObsolete);
    // This pair and the forceModuleActive pair below read and write the same field, so setting
    // either one changes both.
    r.Method("get_allowActivationOnMobileDevice", &StandaloneInputModule::get_allowActivationOnMobileDevice);
    r.Method("set_allowActivationOnMobileDevice", &StandaloneInputModule::set_allowActivationOnMobileDevice);
    r.Method("get_forceModuleActive", &StandaloneInputModule::get_forceModuleActive);
    r.Method("set_forceModuleActive", &StandaloneInputModule::set_forceModuleActive);
    r.Method("get_inputActionsPerSecond", &StandaloneInputModule::get_inputActionsPerSecond);
    r.Method("set_inputActionsPerSecond", &StandaloneInputModule::set_inputActionsPerSecond);
    r.Method("get_repeatDelay", &StandaloneInputModule::get_repeatDelay);
    r.Method("set_repeatDelay", &StandaloneInputModule::set_repeatDelay);
    r.Method("get_horizontalAxis", &StandaloneInputModule::get_horizontalAxis);
    r.Method("set_horizontalAxis", &StandaloneInputModule::set_horizontalAxis);
    r.Method("get_verticalAxis", &StandaloneInputModule::get_verticalAxis);
    r.Method("set_verticalAxis", &StandaloneInputModule::set_verticalAxis);
    r.Method("get_submitButton", &StandaloneInputModule::get_submitButton);
    r.Method("set_submitButton", &StandaloneInputModule::set_submitButton);
    r.Method("get_cancelButton", &StandaloneInputModule::get_cancelButton);
    r.Method("set_cancelButton", &StandaloneInputModule::set_cancelButton);
    r.Method("UpdateModule", &StandaloneInputModule::UpdateModule);
    r.Method("IsModuleSupported", &StandaloneInputModule::IsModuleSupported);
    r.Method("ShouldActivateModule", &StandaloneInputModule::ShouldActivateModule);
    r.Method("ActivateModule", &StandaloneInputModule::ActivateModule);
    r.Method("DeactivateModule", &StandaloneInputModule::DeactivateModule);
    r.Method("Process", &StandaloneInputModule::Process);
    r.Method("ProcessTouchEvents", &StandaloneInputModule::ProcessTouchEvents);
    r.Method("ProcessTouchPress", &StandaloneInputModule::ProcessTouchPress);
    r.Method("ReleaseMouse", &StandaloneInputModule::ReleaseMouse);
    // The name has two overloads, so a cast is needed to choose each one. The version without
    // arguments forwards to the other with id 0.
    r.Method("ProcessMouseEvent",
             static_cast<void (StandaloneInputModule::*)()>(&StandaloneInputModule::ProcessMouseEvent));
    r.Method("ProcessMouseEvent",
             static_cast<void (StandaloneInputModule::*)(int32_t)>(&StandaloneInputModule::ProcessMouseEvent));
    r.Method("ProcessMousePress", &StandaloneInputModule::ProcessMousePress);
    r.Method("GetRawMoveVector", &StandaloneInputModule::GetRawMoveVector);
    r.Method("SendMoveEventToSelectedObject", &StandaloneInputModule::SendMoveEventToSelectedObject);
    r.Method("SendSubmitEventToSelectedObject", &StandaloneInputModule::SendSubmitEventToSelectedObject);
    r.Method("SendUpdateEventToSelectedObject", &StandaloneInputModule::SendUpdateEventToSelectedObject);
    r.Method("GetCurrentFocusedGameObject", &StandaloneInputModule::GetCurrentFocusedGameObject);
}
