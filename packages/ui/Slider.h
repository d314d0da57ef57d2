#pragma once
// ZorvaEngine.UI.Slider: a selectable showing a value between a minimum and a maximum (optionally whole
// numbers) by the anchors of a fill rect (or the fill amount of a filled image) and of a handle. A press outside
// the handle jumps to the pointer, a drag follows it, and moves along the slider's axis step the value.

#include "packages/ui/Selectable.h"

#include "ScriptAPI/Core/ZorvaEvent.h"

namespace ZorvaEngine::UI
{
class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler
{
    TARVIK_CLASS(Slider, Selectable)

public:
    enum class Direction : int32_t
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BottomToTop = 2,
        TopToBottom = 3,
    };
    class SliderEvent final : public Events::ZorvaEventOf<float>
    {
        TARVIK_CLASS(SliderEvent, Events::ZorvaEventOf<float>)

    public:
        SliderEvent() = default;
    };

    Slider();

    RectTransform* get_fillRect() { return m_FillRect; }
    void set_fillRect(RectTransform* value);
    RectTransform* get_handleRect() { return m_HandleRect; }
    void set_handleRect(RectTransform* value);
    Direction get_direction() { return m_Direction; }
    void set_direction(Direction value);
    float get_minValue() { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    virtual float get_value();
    virtual void set_value(float value) { Set(value, true); }
    void SetValueWithoutNotify(float input) { Set(input, false); }
    float get_normalizedValue();
    void set_normalizedValue(float value);
    SliderEvent* get_onValueChanged() { return m_OnValueChanged; }
    void set_onValueChanged(SliderEvent* value) { m_OnValueChanged = value; }
    float get_stepSize() { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }
    virtual void Set(float input, bool sendCallback);
    // With includeRectLayouts the control's own rect tree turns or mirrors with it.
    void SetDirection(Direction direction, bool includeRectLayouts);

    void OnPointerDown(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;
    void OnInitializePotentialDrag(PointerEventData* eventData) override;
    void OnMove(AxisEventData* eventData) override;
    Selectable* FindSelectableOnLeft() override;
    Selectable* FindSelectableOnRight() override;
    Selectable* FindSelectableOnUp() override;
    Selectable* FindSelectableOnDown() override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;

    RectTransform* m_FillRect = nullptr;
    RectTransform* m_HandleRect = nullptr;
    Direction m_Direction = Direction::LeftToRight;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 0.0f;
    SliderEvent* m_OnValueChanged;
    Image* m_FillImage = nullptr;
    Transform* m_FillTransform = nullptr;
    RectTransform* m_FillContainerRect = nullptr;
    Transform* m_HandleTransform = nullptr;
    RectTransform* m_HandleContainerRect = nullptr;
    Vector2 m_Offset = Vector2(0, 0);

private:
    int32_t Axis() { return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? 0 : 1; }
    bool ReverseValue() { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
    bool MayDrag(PointerEventData* eventData);
    float ClampValue(float input);
    void UpdateCachedReferences();
    void UpdateVisuals();
    void UpdateDrag(PointerEventData* eventData, Camera* cam);
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::Slider::Direction)
