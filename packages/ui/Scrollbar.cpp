/*
 * Turns drags, held presses and move keys into a scroll value and shows that value by anchoring
 * the handle inside its parent. Drags and moves end in Set, which stores the raw value, compares,
 * redraws and then notifies. UpdateVisuals derives the handle's anchors from value, size and
 * direction, and does nothing until UpdateCachedReferences has found the parent rect, so that call
 * comes first. A press starts a coroutine that pages towards the pointer until a release or a drag
 * clears their shared flag. The closing blocks register the types, fields and methods by name.
 */
#include "packages/ui/Scrollbar.h"

#include "packages/ui/EventSystem/EventData.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
namespace
{
float& OnAxis(Vector2& v, int32_t axis)
{
    // Returns a reference so that callers can write the component; any axis other than 0 means y.
    return axis == 0 ? v.x : v.y;
}
} // namespace

// The event exists from the start because Set invokes it without a null check.
Scrollbar::Scrollbar() : m_OnValueChanged(Tarvik::New<ScrollEvent>()) {}

void Scrollbar::set_handleRect(RectTransform* value)
{
    if (m_HandleRect == value)
        return;
    m_HandleRect = value;
    // Must precede the redraw, and drags measure against this parent too; a stale one would give
    // wrong positions. A null handle yields a null container, and UpdateVisuals then returns
    // early.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Scrollbar::set_direction(Direction value)
{
    if (m_Direction == value)
        return;
    m_Direction = value;
    UpdateVisuals();
}

void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Both are read before the direction changes, since they are compared with the new answers
    // below. LeftToRight to RightToLeft keeps the axis and only mirrors; LeftToRight to
    // BottomToTop only swaps the axes.
    const int32_t oldAxis = Axis();
    const bool oldReverse = ReverseValue();
    set_direction(direction);
    // Without the layouts only the handle is re-anchored, and the bar's own rect keeps its shape.
    if (!includeRectLayouts)
        return;
    auto* own = Tarvik::As<RectTransform>(get_transform());
    if (Axis() != oldAxis)
        RectTransformUtility::SwapLayoutAxes(own, true, true);
    // Runs after the swap and uses the new axis, so a change of both axis and sense mirrors along
    // the direction the bar now has.
    if (ReverseValue() != oldReverse)
        RectTransformUtility::MirrorLayoutOnAxis(own, Axis(), true, true);
}

float Scrollbar::get_value()
{
    // N steps leave N - 1 gaps. With 5 steps a raw 0.3 becomes 1.2, rounds to 1 and gives 0.25.
    // One step or none means no stepping, which also keeps the divisor from being zero.
    if (m_NumberOfSteps > 1)
        return Mathf::Round(m_Value * float(m_NumberOfSteps - 1)) / float(m_NumberOfSteps - 1);
    return m_Value;
}

void Scrollbar::set_size(float value)
{
    // Clamped before the comparison, so passing 1.5 to a bar already at 1 counts as no change.
    const float clamped = Mathf::Clamp01(value);
    if (m_Size == clamped)
        return;
    m_Size = clamped;
    UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (m_NumberOfSteps == value)
        return;
    m_NumberOfSteps = value;
    // Feeds the raw value back in so that it is judged under the new steps; listeners hear of it
    // if the stepped result differs from the raw value.
    Set(m_Value, true);
    // Needed because Set may return early. A raw 0.25 shows as 1/3 with 4 steps; with 5 steps it
    // is exactly 0.25, equal to the raw value, so Set stops and the handle would stay at 1/3.
    UpdateVisuals();
}

void Scrollbar::Set(float input, bool sendCallback)
{
    const float currentValue = m_Value;
    // Raw values are kept; only the stepped value decides whether anything changed.
    m_Value = input;
    // The old raw value is compared with the new stepped one. With 5 steps, going from 0.25 to 0.3
    // still reads 0.25, so nothing is redrawn or sent, though 0.3 is now stored.
    if (currentValue == get_value())
        return;
    // The handle is placed before listeners run, so they find value and picture in agreement.
    UpdateVisuals();
    if (sendCallback)
    {
        UISystemProfilerApi::AddMarker(Tarvik::String::New("Scrollbar.value"), this);
        m_OnValueChanged->Invoke(get_value());
    }
}

void Scrollbar::UpdateCachedReferences()
{
    // A parent without a RectTransform also leaves this null, which turns off redrawing and
    // dragging.
    m_ContainerRect = Object::op_Implicit(m_HandleRect) && m_HandleRect->get_parent() != nullptr
                          ? m_HandleRect->get_parent()->GetComponent<RectTransform>()
                          : nullptr;
}

void Scrollbar::UpdateVisuals()
{
    if (m_ContainerRect == nullptr || !Object::op_Implicit(m_HandleRect))
        return;
    // Full span on both axes to begin with; only the bar's own axis is narrowed below, so the
    // handle fills the track crosswise.
    Vector2 anchorMin(0, 0);
    Vector2 anchorMax(1, 1);
    // The handle can travel only the part of the track it does not cover. Value 0.25 and size 0.2
    // give 0.2, hence anchors 0.2 to 0.4, or 0.6 to 0.8 when reversed. The clamp keeps the handle
    // on the track even if the raw value lies outside 0 to 1.
    const float movement = Mathf::Clamp01(get_value()) * (1.0f - m_Size);
    const int32_t axis = Axis();
    if (ReverseValue())
    {
        OnAxis(anchorMin, axis) = 1.0f - movement - m_Size;
        OnAxis(anchorMax, axis) = 1.0f - movement;
    }
    else
    {
        OnAxis(anchorMin, axis) = movement;
        OnAxis(anchorMax, axis) = movement + m_Size;
    }
    // Only anchors are written. The handle's sizeDelta stays as set, and UpdateDrag takes it off
    // again when it measures.
    m_HandleRect->set_anchorMin(anchorMin);
    m_HandleRect->set_anchorMax(anchorMax);
}

bool Scrollbar::MayDrag(PointerEventData* eventData)
{
    return IsActive() && IsInteractable() && eventData->get_button() == InputButton::Left;
}

void Scrollbar::OnBeginDrag(PointerEventData* eventData)
{
    // Cleared before the checks, so paging by ClickRepeat ends even when this drag is refused.
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || m_ContainerRect == nullptr)
        return;
    // Zero means the handle centres itself on the pointer. If the handle itself was grabbed, the
    // distance from its centre is kept instead, so it does not jump on the first move.
    m_Offset = Vector2(0, 0);
    Vector2 local;
    if (RectTransformUtility::ContainsScreenPoint(m_HandleRect, eventData->get_position(),
                                                  eventData->get_enterEventCamera()) &&
        RectTransformUtility::ScreenPointToRectLocal(m_HandleRect, eventData->get_position(),
                                                     eventData->get_pressEventCamera(), local))
        m_Offset = local - m_HandleRect->get_rect().get_center();
}

void Scrollbar::OnDrag(PointerEventData* eventData)
{
    if (!MayDrag(eventData) || m_ContainerRect == nullptr)
        return;
    UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(PointerEventData* eventData)
{
    Vector2 local;
    // A pointer that cannot be mapped onto the container's plane leaves the value as it is.
    if (!RectTransformUtility::ScreenPointToRectLocal(m_ContainerRect, eventData->get_position(),
                                                      eventData->get_pressEventCamera(), local))
        return;
    // Rect size less sizeDelta is the size the anchors alone give, which matches the share of the
    // track used by m_Size.
    const Vector2 handleSize = m_HandleRect->get_rect().get_size() - m_HandleRect->get_sizeDelta();
    // The pointer less the grab offset is the wanted handle centre; taking off the container's
    // corner and half the handle gives the handle's wanted lower corner. On a 200 wide track with
    // size 0.2, a pointer 100 from the left gives 100 - 20 = 80, and 80 / 160 is a value of 0.5.
    const Vector2 corner = local - m_Offset - m_ContainerRect->get_rect().get_position() - handleSize * 0.5f;
    const Vector2 track = m_ContainerRect->get_rect().get_size();
    const float remaining = (Axis() == 0 ? track.x : track.y) * (1.0f - m_Size);
    // A handle as long as the track has nowhere to go, and the divisions below would be by zero.
    if (remaining <= 0.0f)
        return;
    switch (m_Direction)
    {
    case Direction::LeftToRight:
        Set(Mathf::Clamp01(corner.x / remaining), true);
        break;
    case Direction::RightToLeft:
        // Reversed bars count from the far end: a corner a quarter of the way along gives 0.75.
        // The clamp pins the value at an end when the pointer runs past it.
        Set(Mathf::Clamp01(1.0f - corner.x / remaining), true);
        break;
    case Direction::BottomToTop:
        Set(Mathf::Clamp01(corner.y / remaining), true);
        break;
    case Direction::TopToBottom:
        Set(Mathf::Clamp01(1.0f - corner.y / remaining), true);
        break;
    }
}

void Scrollbar::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Set before the coroutine starts, because ClickRepeat loops only while it is true and would
    // otherwise finish at once.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(static_cast<Tarvik::IEnumerator*>(ClickRepeat(eventData)));
}

// Moves the value by one handle length per frame towards a held pointer, and pauses while the
// pointer is over the handle. The position is read anew on each pass.
Tarvik::Enumerator Scrollbar::ClickRepeat(PointerEventData* eventData)
{
    while (isPointerDownAndNotDragging)
    {
        Vector2 local;
        if (!RectTransformUtility::ContainsScreenPoint(m_HandleRect, eventData->get_position(),
                                                       eventData->get_enterEventCamera()) &&
            RectTransformUtility::ScreenPointToRectLocal(m_HandleRect, eventData->get_position(),
                                                         eventData->get_pressEventCamera(), local))
        {
            const float along = Axis() == 0 ? local.x : local.y;
            // The point is in the handle's own space, so a negative number lies before its pivot.
            // For LeftToRight at 0.5 with size 0.2, a press on the left gives change 0.2 and value
            // 0.3, one on the right gives 0.7; a reversed bar swaps the two.
            const float change = along < 0.0f ? m_Size : -m_Size;
            set_value(get_value() + (ReverseValue() ? change : -change));
        }
        // Hands control back until the frame ends; without it the loop would hold the main thread
        // and the release could never arrive.
        co_yield Tarvik::New<WaitForEndOfFrame>();
    }
    StopCoroutine(m_PointerDownRepeat);
}

void Scrollbar::OnPointerUp(PointerEventData* eventData)
{
    Selectable::OnPointerUp(eventData);
    // Not gated by MayDrag, so paging also ends if the bar was disabled during the press.
    isPointerDownAndNotDragging = false;
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData* eventData)
{
    // Lets the handle follow from the first movement instead of waiting for the usual drag
    // distance.
    eventData->useDragThreshold = false;
}

void Scrollbar::OnMove(AxisEventData* eventData)
{
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    const bool horizontal = Axis() == 0;
    const float step = get_stepSize();
    switch (eventData->get_moveDir())
    {
    // The value changes only if no neighbour lies that way; otherwise the move goes on to
    // navigation. The sign follows the picture: on a RightToLeft bar at 0.5, a step of 0.1 to the
    // left gives 0.6, which moves the handle left.
    case MoveDirection::Left:
        if (horizontal && FindSelectableOnLeft() == nullptr)
            Set(Mathf::Clamp01(ReverseValue() ? get_value() + step : get_value() - step), true);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Right:
        if (horizontal && FindSelectableOnRight() == nullptr)
            Set(Mathf::Clamp01(ReverseValue() ? get_value() - step : get_value() + step), true);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Up:
        if (!horizontal && FindSelectableOnUp() == nullptr)
            Set(Mathf::Clamp01(ReverseValue() ? get_value() - step : get_value() + step), true);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Down:
        if (!horizontal && FindSelectableOnDown() == nullptr)
            Set(Mathf::Clamp01(ReverseValue() ? get_value() + step : get_value() - step), true);
        else
            Selectable::OnMove(eventData);
        break;
    // A move without one of the four directions is dropped here and not passed to the base.
    default:
        break;
    }
}

Selectable* Scrollbar::FindSelectableOnLeft()
{
    // Automatic navigation along the bar's own axis reports no neighbour, which is what lets
    // OnMove use the key for scrolling. Other modes, and moves across the bar, still ask the base.
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 0)
        return nullptr;
    return Selectable::FindSelectableOnLeft();
}

Selectable* Scrollbar::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 0)
        return nullptr;
    return Selectable::FindSelectableOnRight();
}

Selectable* Scrollbar::FindSelectableOnUp()
{
    // The same rule for a vertical bar, where up and down scroll while left and right may leave
    // it.
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 1)
        return nullptr;
    return Selectable::FindSelectableOnUp();
}

Selectable* Scrollbar::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 1)
        return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    // The container is not a serialized field, so it has to be found again here before anything is
    // drawn.
    UpdateCachedReferences();
    // Sends no callback, so enabling the bar does not look like a user's scroll. The redraw after
    // it is still needed, since Set returns early when the value is unchanged.
    Set(m_Value, false);
    UpdateVisuals();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // An inactive bar is skipped; OnEnable redraws it later.
    if (IsActive())
        UpdateVisuals();
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::Scrollbar::Direction, ZorvaEngine::UI::Scrollbar,
                            ZorvaEngine::UI::kUIImage, "Scrollbar/Direction");

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::Scrollbar::ScrollEvent, ZorvaEngine::UI::Scrollbar, ZorvaEngine::UI::kUIImage,
                       "Scrollbar/ScrollEvent")
{
    // Marks the event as serializable, in keeping with the SerializeField on m_OnValueChanged
    // below.
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

TARVIK_REGISTER(ZorvaEngine::UI::Scrollbar, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Scrollbar")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Scrollbar;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IBeginDragHandler>();
    r.Implements<ZorvaEngine::UI::IDragHandler>();
    r.Implements<ZorvaEngine::UI::IInitializePotentialDragHandler>();
    // These six fields are the saved state. Their names are the keys for stored data, so renaming
    // one cuts it off from values saved before.
    r.Field("m_HandleRect", &Scrollbar::m_HandleRect).Attribute<SerializeField>();
    r.Field("m_Direction", &Scrollbar::m_Direction).Attribute<SerializeField>();
    r.Field("m_Value", &Scrollbar::m_Value).Attribute<SerializeField>();
    r.Field("m_Size", &Scrollbar::m_Size).Attribute<SerializeField>();
    r.Field("m_NumberOfSteps", &Scrollbar::m_NumberOfSteps).Attribute<SerializeField>();
    r.Field("m_OnValueChanged", &Scrollbar::m_OnValueChanged).Attribute<SerializeField>();
    // Working state from here on, not saved: OnEnable, OnBeginDrag and OnPointerDown fill it
    // again.
    r.Field("m_ContainerRect", &Scrollbar::m_ContainerRect).Flags(kPrivate);
    r.Field("m_Offset", &Scrollbar::m_Offset).Flags(kPrivate);
    r.Field("m_PointerDownRepeat", &Scrollbar::m_PointerDownRepeat).Flags(kPrivate);
    r.Field("isPointerDownAndNotDragging", &Scrollbar::isPointerDownAndNotDragging).Flags(kPrivate);
    // Callers by name depend on these strings. Inner helpers such as UpdateVisuals and UpdateDrag
    // are left out and so cannot be found this way.
    r.Method("get_handleRect", &Scrollbar::get_handleRect);
    r.Method("set_handleRect", &Scrollbar::set_handleRect);
    r.Method("get_direction", &Scrollbar::get_direction);
    r.Method("set_direction", &Scrollbar::set_direction);
    r.Method("SetDirection", &Scrollbar::SetDirection);
    r.Method("get_value", &Scrollbar::get_value);
    r.Method("set_value", &Scrollbar::set_value);
    r.Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify);
    r.Method("get_size", &Scrollbar::get_size);
    r.Method("set_size", &Scrollbar::set_size);
    r.Method("get_numberOfSteps", &Scrollbar::get_numberOfSteps);
    r.Method("set_numberOfSteps", &Scrollbar::set_numberOfSteps);
    r.Method("get_onValueChanged", &Scrollbar::get_onValueChanged);
    r.Method("set_onValueChanged", &Scrollbar::set_onValueChanged);
    r.Method("get_stepSize", &Scrollbar::get_stepSize);
    r.Method("Set", &Scrollbar::Set);
    r.Method("OnBeginDrag", &Scrollbar::OnBeginDrag);
    r.Method("OnDrag", &Scrollbar::OnDrag);
    r.Method("OnPointerDown", &Scrollbar::OnPointerDown);
    r.Method("OnPointerUp", &Scrollbar::OnPointerUp);
    r.Method("OnInitializePotentialDrag", &Scrollbar::OnInitializePotentialDrag);
    r.Method("OnMove", &Scrollbar::OnMove);
    r.Method("FindSelectableOnLeft", &Scrollbar::FindSelectableOnLeft);
    r.Method("FindSelectableOnRight", &Scrollbar::FindSelectableOnRight);
    r.Method("FindSelectableOnUp", &Scrollbar::FindSelectableOnUp);
    r.Method("FindSelectableOnDown", &Scrollbar::FindSelectableOnDown);
    r.Method("OnEnable", &Scrollbar::OnEnable);
    r.Method("OnRectTransformDimensionsChange", &Scrollbar::OnRectTransformDimensionsChange);
    r.Method("ClickRepeat", &Scrollbar::ClickRepeat);
}
