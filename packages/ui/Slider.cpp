/*
 * Turns pointer drags, directional moves and property changes into one clamped value and draws it
 * through anchors. Changes funnel into Set, which clamps, stores, redraws and then notifies; only
 * an animation writes the value behind its back, and OnDidApplyAnimationProperties settles that
 * case. Drawing and dragging both depend on the container rects cached by UpdateCachedReferences,
 * so the cache has to be refreshed before UpdateVisuals whenever the fill or handle changes.
 * Direction is reduced to an axis (0 for x, 1 for y) and a reverse flag. The registrations at the
 * end expose the class to the runtime by name.
 */
#include "packages/ui/Slider.h"

#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/Image.h"

#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
namespace
{
// Returns a reference, so the result can be assigned to as well as read. It binds only to a named,
// non-const vector, which is why callers copy a rect's size or anchors into a local first.
float& On(Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}
} // namespace

// Set invokes the event without a null check, so each slider is built with one.
Slider::Slider() : m_OnValueChanged(Tarvik::New<SliderEvent>()) {}

void Slider::set_fillRect(RectTransform* value)
{
    if (m_FillRect == value)
        return;
    m_FillRect = value;
    // The cache comes first because UpdateVisuals draws through the container found there. It may
    // also put m_FillRect back to null, when the slider's own rect was passed in.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_handleRect(RectTransform* value)
{
    if (m_HandleRect == value)
        return;
    m_HandleRect = value;
    UpdateCachedReferences();
    UpdateVisuals();
}

// The value stays as it is and only its drawing changes: at 0.25 of the range a left-to-right fill
// ends at anchorMax.x 0.25, and right-to-left it starts at anchorMin.x 0.75.
void Slider::set_direction(Direction value)
{
    if (m_Direction == value)
        return;
    m_Direction = value;
    UpdateVisuals();
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Both must be read before set_direction overwrites m_Direction, or the comparisons below
    // would find no difference.
    const int32_t oldAxis = Axis();
    const bool oldReverse = ReverseValue();
    set_direction(direction);
    if (!includeRectLayouts)
        return;
    auto* own = Tarvik::As<RectTransform>(get_transform());
    if (Axis() != oldAxis)
        RectTransformUtility::SwapLayoutAxes(own, true, true);
    // Axis() already gives the new axis here. From LeftToRight to TopToBottom the layout is first
    // swapped and then mirrored on y; to BottomToTop it is only swapped.
    if (ReverseValue() != oldReverse)
        RectTransformUtility::MirrorLayoutOnAxis(own, Axis(), true, true);
}

void Slider::set_minValue(float value)
{
    if (m_MinValue == value)
        return;
    m_MinValue = value;
    // Set redraws only if the value moves, but a new bound shifts the proportion anyway, hence the
    // extra UpdateVisuals. With value 5 in 0 to 10, a minimum of 4 keeps 5 and moves the fill from
    // 0.5 to about 0.17; a minimum of 6 raises the value to 6 and notifies.
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::set_maxValue(float value)
{
    if (m_MaxValue == value)
        return;
    m_MaxValue = value;
    // Same pattern as the minimum: with value 5, going from 0..10 to 0..20 notifies nobody, yet
    // the fill drops from 0.5 to 0.25.
    Set(m_Value, true);
    UpdateVisuals();
}

void Slider::set_wholeNumbers(bool value)
{
    if (m_WholeNumbers == value)
        return;
    m_WholeNumbers = value;
    // Switching on turns a stored 2.6 into 3 and notifies. Switching off leaves the 3, as the lost
    // fraction is not kept.
    Set(m_Value, true);
    UpdateVisuals();
}

float Slider::get_value()
{
    // Rounds on reading too, because m_Value can be filled by serialization or an animation
    // without passing through ClampValue.
    return m_WholeNumbers ? Mathf::Round(m_Value) : m_Value;
}

float Slider::get_normalizedValue()
{
    // An empty range has no proportion to compute, so the slider is drawn at its start.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}

void Slider::set_normalizedValue(float value)
{
    // Goes through set_value, so the result is clamped, rounded and notified like any other: 0.26
    // on a whole-number range of 0 to 10 gives 2.6 and is stored as 3.
    set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value));
}

float Slider::ClampValue(float input)
{
    const float clamped = Mathf::Clamp(input, m_MinValue, m_MaxValue);
    return m_WholeNumbers ? Mathf::Round(clamped) : clamped;
}

void Slider::Set(float input, bool sendCallback)
{
    const float newValue = ClampValue(input);
    // The clamped value is compared, so pushing further against a bound neither redraws nor
    // notifies. It also ends the recursion when a listener sets the same value again.
    if (m_Value == newValue)
        return;
    // Stored and drawn before the event, so a listener that reads the slider sees the new state.
    m_Value = newValue;
    UpdateVisuals();
    if (sendCallback)
    {
        UISystemProfilerApi::AddMarker(Tarvik::String::New("Slider.value"), this);
        m_OnValueChanged->Invoke(newValue);
    }
}

void Slider::UpdateCachedReferences()
{
    auto* own = Tarvik::As<RectTransform>(get_transform());
    // The slider's own rect is refused, since writing anchors to it would move the whole control.
    // A refused or missing rect also clears its container, which switches that part off in
    // UpdateVisuals and UpdateDrag.
    if (Object::op_Implicit(m_FillRect) && m_FillRect != own)
    {
        m_FillTransform = m_FillRect->get_transform();
        m_FillImage = m_FillRect->GetComponent<Image>();
        // Anchors are fractions of the parent's rect, so the parent is the area the fill can
        // cover.
        if (m_FillTransform->get_parent() != nullptr)
            m_FillContainerRect = m_FillTransform->get_parent()->GetComponent<RectTransform>();
    }
    else
    {
        m_FillRect = nullptr;
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (Object::op_Implicit(m_HandleRect) && m_HandleRect != own)
    {
        m_HandleTransform = m_HandleRect->get_transform();
        if (m_HandleTransform->get_parent() != nullptr)
            m_HandleContainerRect = m_HandleTransform->get_parent()->GetComponent<RectTransform>();
    }
    else
    {
        m_HandleRect = nullptr;
        m_HandleContainerRect = nullptr;
    }
}

void Slider::UpdateVisuals()
{
    const int32_t axis = Axis();
    const float normalized = get_normalizedValue();
    if (m_FillContainerRect != nullptr && m_FillRect != nullptr)
    {
        // Start from the full container; only the slider's axis is narrowed below, so the fill
        // keeps its full extent across it.
        Vector2 anchorMin(0, 0);
        Vector2 anchorMax(1, 1);
        // A filled image shows the value by its fill amount and keeps the full anchors; narrowing
        // those as well would shrink it twice.
        if (m_FillImage != nullptr && m_FillImage->get_type() == Image::Type::Filled)
            m_FillImage->set_fillAmount(normalized);
        else if (ReverseValue())
            On(anchorMin, axis) = 1.0f - normalized;
        else
            On(anchorMax, axis) = normalized;
        m_FillRect->set_anchorMin(anchorMin);
        m_FillRect->set_anchorMax(anchorMax);
    }
    if (m_HandleContainerRect != nullptr && m_HandleRect != nullptr)
    {
        Vector2 anchorMin(0, 0);
        Vector2 anchorMax(1, 1);
        // Equal anchors on the axis pin the handle to one point: 0.25 reversed puts both at 0.75.
        On(anchorMin, axis) = On(anchorMax, axis) = ReverseValue() ? 1.0f - normalized : normalized;
        m_HandleRect->set_anchorMin(anchorMin);
        m_HandleRect->set_anchorMax(anchorMax);
    }
}

bool Slider::MayDrag(PointerEventData* eventData)
{
    // Asked again on each drag event, so a slider disabled in mid-drag stops following the
    // pointer.
    return IsActive() && IsInteractable() && eventData->get_button() == InputButton::Left;
}

void Slider::UpdateDrag(PointerEventData* eventData, Camera* cam)
{
    // The handle's container is preferred because the pointer should track the handle; the fill's
    // container serves sliders without one.
    RectTransform* clickRect = m_HandleContainerRect != nullptr ? m_HandleContainerRect : m_FillContainerRect;
    if (clickRect == nullptr)
        return;
    const int32_t axis = Axis();
    Vector2 size = clickRect->get_rect().get_size();
    // The size is a divisor below, so a collapsed rect leaves the value alone.
    if (On(size, axis) <= 0.0f)
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToRectLocal(clickRect, eventData->get_position(), cam, local))
        return;
    // Measures from the rect's corner instead of its pivot. In a 200 wide rect with a centred
    // pivot, local x -50 minus position -100 gives 50, so with no offset v is 0.25.
    local = local - clickRect->get_rect().get_position();
    Vector2 offsetLocal = local - m_Offset;
    const float v = Mathf::Clamp01(On(offsetLocal, axis) / On(size, axis));
    set_normalizedValue(ReverseValue() ? 1.0f - v : v);
}

void Slider::OnPointerDown(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Cleared on each press, so a jump to the pointer does not reuse the grab point of an earlier
    // drag.
    m_Offset = Vector2(0, 0);
    if (m_HandleContainerRect != nullptr &&
        RectTransformUtility::ContainsScreenPoint(m_HandleRect, eventData->get_position(),
                                                  eventData->get_enterEventCamera()))
    {
        // A press on the handle only remembers where it was grabbed. UpdateDrag subtracts that
        // offset, so the handle does not snap its pivot to the pointer.
        Vector2 local;
        if (RectTransformUtility::ScreenPointToRectLocal(m_HandleRect, eventData->get_position(),
                                                         eventData->get_pressEventCamera(), local))
            m_Offset = local;
        return;
    }
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

void Slider::OnDrag(PointerEventData* eventData)
{
    if (!MayDrag(eventData))
        return;
    UpdateDrag(eventData, eventData->get_pressEventCamera());
}

void Slider::OnInitializePotentialDrag(PointerEventData* eventData)
{
    // Lets the drag begin without the event system's movement threshold, so small adjustments are
    // not swallowed.
    eventData->useDragThreshold = false;
}

void Slider::OnMove(AxisEventData* eventData)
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
    case MoveDirection::Left:
        // Steps only if there is no neighbour that way; otherwise the base handles the move. On a
        // reversed slider the minimum lies to the right, so left adds: with range 0 to 10 the step
        // is 1, and 4 becomes 5.
        if (horizontal && FindSelectableOnLeft() == nullptr)
            Set(ReverseValue() ? get_value() + step : get_value() - step, true);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Right:
        if (horizontal && FindSelectableOnRight() == nullptr)
            Set(ReverseValue() ? get_value() - step : get_value() + step, true);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Up:
        if (!horizontal && FindSelectableOnUp() == nullptr)
            Set(ReverseValue() ? get_value() - step : get_value() + step, true);
        else
            Selectable::OnMove(eventData);
        break;
    case MoveDirection::Down:
        if (!horizontal && FindSelectableOnDown() == nullptr)
            Set(ReverseValue() ? get_value() + step : get_value() - step, true);
        else
            Selectable::OnMove(eventData);
        break;
    default:
        break;
    }
}

Selectable* Slider::FindSelectableOnLeft()
{
    // Null tells OnMove to step the value. Other modes ask the base, so an explicit neighbour
    // takes precedence over stepping.
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 0)
        return nullptr;
    return Selectable::FindSelectableOnLeft();
}

Selectable* Slider::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 0)
        return nullptr;
    return Selectable::FindSelectableOnRight();
}

Selectable* Slider::FindSelectableOnUp()
{
    // The vertical finders test for axis 1, so a horizontal slider still navigates up and down.
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 1)
        return nullptr;
    return Selectable::FindSelectableOnUp();
}

Selectable* Slider::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == Navigation::Mode::Automatic && Axis() == 1)
        return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Needs the references refreshed just before, as Set may redraw. Bringing a loaded value into
    // range is not a user change, so nobody is notified; the UpdateVisuals after it covers a value
    // that was already valid.
    Set(m_Value, false);
    UpdateVisuals();
}

void Slider::OnDidApplyAnimationProperties()
{
    // An animation may have written the value or the visuals directly: settle the value, then tell the
    // listeners when what was shown differs from what the value says.
    m_Value = ClampValue(m_Value);
    const int32_t axis = Axis();
    // Without a fill or handle this stays equal to the current proportion, so no event is sent.
    float oldNormalizedValue = get_normalizedValue();
    if (m_FillContainerRect != nullptr)
    {
        if (m_FillImage != nullptr && m_FillImage->get_type() == Image::Type::Filled)
            oldNormalizedValue = m_FillImage->get_fillAmount();
        else
        {
            Vector2 anchorMin = m_FillRect->get_anchorMin();
            Vector2 anchorMax = m_FillRect->get_anchorMax();
            // Reads the anchor that UpdateVisuals writes and undoes the reversal: anchorMin 0.75
            // on a reversed slider means 0.25 was shown. It must happen before the redraw
            // overwrites it.
            oldNormalizedValue = ReverseValue() ? 1.0f - On(anchorMin, axis) : On(anchorMax, axis);
        }
    }
    else if (m_HandleContainerRect != nullptr)
    {
        Vector2 anchorMin = m_HandleRect->get_anchorMin();
        oldNormalizedValue = ReverseValue() ? 1.0f - On(anchorMin, axis) : On(anchorMin, axis);
    }
    UpdateVisuals();
    if (oldNormalizedValue != get_normalizedValue())
    {
        UISystemProfilerApi::AddMarker(Tarvik::String::New("Slider.value"), this);
        m_OnValueChanged->Invoke(m_Value);
    }
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActive())
        UpdateVisuals();
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::Slider::Direction, ZorvaEngine::UI::Slider, ZorvaEngine::UI::kUIImage,
                            "Slider/Direction");

TARVIK_REGISTER_NESTED(ZorvaEngine::UI::Slider::SliderEvent, ZorvaEngine::UI::Slider, ZorvaEngine::UI::kUIImage,
                       "Slider/SliderEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

TARVIK_REGISTER(ZorvaEngine::UI::Slider, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "Slider")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::Slider;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Constructor<>();
    // Only the interfaces Slider adds are listed; the move, pointer and selection handlers come
    // with Selectable.
    r.Implements<ZorvaEngine::UI::IDragHandler>();
    r.Implements<ZorvaEngine::UI::IInitializePotentialDragHandler>();
    r.Field("m_FillRect", &Slider::m_FillRect).Attribute<SerializeField>();
    r.Field("m_HandleRect", &Slider::m_HandleRect).Attribute<SerializeField>();
    r.Field("m_Direction", &Slider::m_Direction).Attribute<SerializeField>();
    r.Field("m_MinValue", &Slider::m_MinValue).Attribute<SerializeField>();
    r.Field("m_MaxValue", &Slider::m_MaxValue).Attribute<SerializeField>();
    r.Field("m_WholeNumbers", &Slider::m_WholeNumbers).Attribute<SerializeField>();
    r.Field("m_Value", &Slider::m_Value).Attribute<SerializeField>();
    r.Field("m_OnValueChanged", &Slider::m_OnValueChanged).Attribute<SerializeField>();
    // From here on the fields are working state without SerializeField: OnEnable refreshes the
    // references, and a press sets the offset.
    r.Field("m_FillImage", &Slider::m_FillImage).Flags(kPrivate);
    r.Field("m_FillTransform", &Slider::m_FillTransform).Flags(kPrivate);
    r.Field("m_FillContainerRect", &Slider::m_FillContainerRect).Flags(kPrivate);
    r.Field("m_HandleTransform", &Slider::m_HandleTransform).Flags(kPrivate);
    r.Field("m_HandleContainerRect", &Slider::m_HandleContainerRect).Flags(kPrivate);
    r.Field("m_Offset", &Slider::m_Offset).Flags(kPrivate);
    r.Method("get_fillRect", &Slider::get_fillRect);
    r.Method("set_fillRect", &Slider::set_fillRect);
    r.Method("get_handleRect", &Slider::get_handleRect);
    r.Method("set_handleRect", &Slider::set_handleRect);
    r.Method("get_direction", &Slider::get_direction);
    r.Method("set_direction", &Slider::set_direction);
    r.Method("SetDirection", &Slider::SetDirection);
    r.Method("get_minValue", &Slider::get_minValue);
    r.Method("set_minValue", &Slider::set_minValue);
    r.Method("get_maxValue", &Slider::get_maxValue);
    r.Method("set_maxValue", &Slider::set_maxValue);
    r.Method("get_wholeNumbers", &Slider::get_wholeNumbers);
    r.Method("set_wholeNumbers", &Slider::set_wholeNumbers);
    r.Method("get_value", &Slider::get_value);
    r.Method("set_value", &Slider::set_value);
    r.Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
    r.Method("get_normalizedValue", &Slider::get_normalizedValue);
    r.Method("set_normalizedValue", &Slider::set_normalizedValue);
    r.Method("get_onValueChanged", &Slider::get_onValueChanged);
    r.Method("set_onValueChanged", &Slider::set_onValueChanged);
    r.Method("get_stepSize", &Slider::get_stepSize);
    r.Method("Set", &Slider::Set);
    r.Method("OnPointerDown", &Slider::OnPointerDown);
    r.Method("OnDrag", &Slider::OnDrag);
    r.Method("OnInitializePotentialDrag", &Slider::OnInitializePotentialDrag);
    r.Method("OnMove", &Slider::OnMove);
    r.Method("FindSelectableOnLeft", &Slider::FindSelectableOnLeft);
    r.Method("FindSelectableOnRight", &Slider::FindSelectableOnRight);
    r.Method("FindSelectableOnUp", &Slider::FindSelectableOnUp);
    r.Method("FindSelectableOnDown", &Slider::FindSelectableOnDown);
    r.Method("OnEnable", &Slider::OnEnable);
    r.Method("OnRectTransformDimensionsChange", &Slider::OnRectTransformDimensionsChange);
    r.Method("OnDidApplyAnimationProperties", &Slider::OnDidApplyAnimationProperties);
}
