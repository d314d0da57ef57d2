/*
 * Declares a control whose two public value writers both funnel into the virtual Set and differ
 * only in whether they ask for the callback. Pointer, drag and move handlers override the base
 * control's input hooks. The four directions reduce to two questions, answered by Axis and
 * ReverseValue.
 */
#pragma once
// ZorvaEngine.UI.Scrollbar: a selectable showing a value in 0..1 by a handle whose length is a fraction of the
// track, optionally snapped to steps. Dragging the handle sets the value; holding the pointer on the track
// outside the handle pages the value by the handle's size once per frame.

#include "packages/ui/Selectable.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Enumerator.h"

namespace ZorvaEngine::UI
{
class Scrollbar : public Selectable,
                  public IBeginDragHandler,
                  public IDragHandler,
                  public IInitializePotentialDragHandler
{
    TARVIK_CLASS(Scrollbar, Selectable)

public:
    // The numbers are written out, so reordering the names is harmless, but changing a number
    // would alter the meaning of any integer already stored for a direction.
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    class ScrollEvent final : public Events::ZorvaEventOf<float>
    {
        TARVIK_CLASS(ScrollEvent, Events::ZorvaEventOf<float>)

    public:
        ScrollEvent() = default;
    };

    Scrollbar();

    RectTransform* get_handleRect() { return m_HandleRect; }
    void set_handleRect(RectTransform* value);
    Direction get_direction() { return m_Direction; }
    void set_direction(Direction value);
    virtual float get_value();
    virtual void set_value(float value) { Set(value, true); }
    void SetValueWithoutNotify(float input) { Set(input, false); }
    float get_size() { return m_Size; }
    void set_size(float value);
    int32_t get_numberOfSteps() { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    // Hands out the event object itself, so listeners added through it go onto the live event. The
    // setter swaps that object whole, and listeners on the old one do not carry over.
    ScrollEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(ScrollEvent* value) { m_OnValueChanged = value; }
    // Steps include both ends of the range, so n steps leave n - 1 gaps: 5 steps give 1 / 4 =
    // 0.25. With 0 or 1 steps there is no gap to measure, and 1 would divide by zero, so a fixed
    // 0.1 is used.
    float get_stepSize() { return m_NumberOfSteps > 1 ? 1.0f / float(m_NumberOfSteps - 1) : 0.1f; }
    virtual void Set(float input, bool sendCallback);
    // With includeRectLayouts the control's own rect tree turns or mirrors with it.
    void SetDirection(Direction direction, bool includeRectLayouts);

    void OnBeginDrag(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;
    void OnPointerDown(PointerEventData* eventData) override;
    void OnPointerUp(PointerEventData* eventData) override;
    void OnInitializePotentialDrag(PointerEventData* eventData) override;
    void OnMove(AxisEventData* eventData) override;
    Selectable* FindSelectableOnLeft() override;
    Selectable* FindSelectableOnRight() override;
    Selectable* FindSelectableOnUp() override;
    Selectable* FindSelectableOnDown() override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;
    Tarvik::Enumerator ClickRepeat(PointerEventData* eventData);

    RectTransform* m_HandleRect = nullptr;
    Direction m_Direction = Direction::LeftToRight;
    float m_Value = 0.0f;
    float m_Size = 0.2f;
    int32_t m_NumberOfSteps = 0;
    ScrollEvent* m_OnValueChanged;
    RectTransform* m_ContainerRect = nullptr;
    Vector2 m_Offset = Vector2(0, 0);
    Coroutine* m_PointerDownRepeat = nullptr;
    bool isPointerDownAndNotDragging = false;

    // Gives 0 for the horizontal directions and 1 for the vertical ones. Together with
    // ReverseValue it identifies each direction: TopToBottom is axis 1 reversed, BottomToTop is
    // axis 1 not reversed.
    int32_t Axis() { return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1; }
    bool ReverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }

private:
    bool MayDrag(PointerEventData* eventData);
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(PointerEventData* eventData);
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::Scrollbar::Direction)
