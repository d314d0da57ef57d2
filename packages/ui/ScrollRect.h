/*
 * Declares a scrolling view whose content can be moved by drag handlers, by the wheel, by a bar's
 * listener and by setting a normalized position from code. Plain settings such as elasticity are
 * only stored by their setters, for the motion code to read later. Layout is answered in two
 * halves: the size queries give constant values and do no work, while Rebuild and the SetLayout
 * pair are the hooks for real work. Current bounds and position are held beside a set of previous
 * ones, and the rects of the bars are cached next to the bars themselves.
 */
#pragma once
// ZorvaEngine.UI.ScrollRect: moves a content rect inside a viewport by dragging and by the scroll wheel. At
// the edges the content either moves freely, springs back (elastic) or stops (clamped); after a release it
// keeps its speed and slows down (inertia). Two optional scrollbars follow the content and drive it back, and
// may hide themselves and let the viewport take their room. The motion runs in late update; bounds and the
// bars' sizes are settled after the layout pass. Main thread only.

#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/EventSystem/EventInterfaces.h"
#include "packages/ui/Layout/LayoutInterfaces.h"

#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/ZorvaEvent.h"

#include "Tarvik/Array.h"

namespace ZorvaEngine
{
// Only pointers to this type and to Scrollbar occur below, so the names are enough; code that
// calls into either must include its header.
class RectTransform;
}

namespace ZorvaEngine::UI
{
class Scrollbar;

class ScrollRect : public UIBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public ICanvasElement,
                   public ILayoutElement,
                   public ILayoutGroup
{
    TARVIK_CLASS(ScrollRect, UIBehaviour)

public:
    // The numbers are written out so that reordering or inserting a name does not shift values
    // already held as int32_t.
    enum class MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };
    // Each bar has its own setting of this type, so one may stay permanent while the other hides.
    enum class ScrollbarVisibility : int32_t
    {
        Permanent = 0,
        AutoHide = 1,
        AutoHideAndExpandViewport = 2,
    };
    // Sends both axes in one Vector2, whereas a bar's PositionCallback receives a single float;
    // that is why there is a separate listener for each axis.
    class ScrollRectEvent final : public Events::ZorvaEventOf<Vector2>
    {
        TARVIK_CLASS(ScrollRectEvent, Events::ZorvaEventOf<Vector2>)

    public:
        ScrollRectEvent() = default;
    };
    using PositionCallback = Events::ZorvaEventOf<float>::Callback;

    ScrollRect();

    RectTransform* get_content() { return m_Content; }
    // Stores the pointer alone: velocity, cached bounds and the drag start stay as they were for
    // the former content.
    void set_content(RectTransform* value) { m_Content = value; }
    bool get_horizontal() { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    MovementType get_movementType() { return m_MovementType; }
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() { return m_Elasticity; }
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() { return m_Inertia; }
    // Switching inertia off does not clear m_Velocity; call StopMovement as well if the speed must
    // go at once.
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    RectTransform* get_viewport() { return m_Viewport; }
    void set_viewport(RectTransform* value);
    Scrollbar* get_horizontalScrollbar() { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(Scrollbar* value);
    Scrollbar* get_verticalScrollbar() { return m_VerticalScrollbar; }
    void set_verticalScrollbar(Scrollbar* value);
    ScrollbarVisibility get_horizontalScrollbarVisibility() { return m_HorizontalScrollbarVisibility; }
    void set_horizontalScrollbarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility get_verticalScrollbarVisibility() { return m_VerticalScrollbarVisibility; }
    void set_verticalScrollbarVisibility(ScrollbarVisibility value);
    float get_horizontalScrollbarSpacing() { return m_HorizontalScrollbarSpacing; }
    void set_horizontalScrollbarSpacing(float value);
    float get_verticalScrollbarSpacing() { return m_VerticalScrollbarSpacing; }
    void set_verticalScrollbarSpacing(float value);
    ScrollRectEvent* get_onValueChanged() { return m_OnValueChanged; }
    // Replaces the whole event object, so listeners added to the former one stay with that one and
    // are not carried over.
    void set_onValueChanged(ScrollRectEvent* value) { m_OnValueChanged = value; }
    Vector2 get_velocity() { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }
    // Clears the speed only. m_Dragging and m_Scrolling are untouched, so this does not end a drag
    // in progress.
    void StopMovement() { m_Velocity = Vector2(0, 0); }

    Vector2 get_normalizedPosition();
    void set_normalizedPosition(Vector2 value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    virtual void SetContentAnchoredPosition(Vector2 position);
    // The axis is 0 for horizontal and 1 for vertical. The four single-axis setters above all come
    // through here, so an override changes every one of them.
    virtual void SetNormalizedPosition(float value, int32_t axis);
    bool IsActive() override;

    void OnInitializePotentialDrag(PointerEventData* eventData) override;
    void OnBeginDrag(PointerEventData* eventData) override;
    void OnDrag(PointerEventData* eventData) override;
    void OnEndDrag(PointerEventData* eventData) override;
    void OnScroll(PointerEventData* eventData) override;
    void LateUpdate();

    void Rebuild(CanvasUpdate executing) override;
    // Both completion calls are empty: work tied to the canvas update belongs in Rebuild, which is
    // told the current stage.
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    // The base is named in full because an unqualified call would land in this override again and
    // recurse without end; the same holds for IsDestroyed below.
    Transform* get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    // No size of its own: the content's size is its children's business.
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    // A negative size stands for having no wish at all. Returning 0 instead would be a real
    // request for zero size.
    float get_minWidth() override { return -1.0f; }
    float get_preferredWidth() override { return -1.0f; }
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return -1.0f; }
    float get_preferredHeight() override { return -1.0f; }
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return -1; }
    void SetLayoutHorizontal() override;
    void SetLayoutVertical() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }

    // (|over| x 0.55 / viewSize + 1) reciprocal: the farther past the edge, the less the content follows.
    static float RubberDelta(float overStretching, float viewSize);

    // May be null: it starts so, and set_content takes any pointer without a check, so code that
    // uses it has to test it first.
    RectTransform* m_Content = nullptr;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    RectTransform* m_Viewport = nullptr;
    Scrollbar* m_HorizontalScrollbar = nullptr;
    Scrollbar* m_VerticalScrollbar = nullptr;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float m_HorizontalScrollbarSpacing = 0.0f;
    float m_VerticalScrollbarSpacing = 0.0f;
    // Has no default here, unlike the pointers around it, so the constructor must supply the event
    // before anyone asks for it.
    ScrollRectEvent* m_OnValueChanged;

    Vector2 m_PointerStartLocalCursor = Vector2(0, 0);
    Vector2 m_ContentStartPosition = Vector2(0, 0);
    RectTransform* m_ViewRect = nullptr;
    // Both boxes start with zero size, so a ratio taken against them before they are measured
    // would divide by zero.
    Bounds m_ContentBounds = Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
    Bounds m_ViewBounds = Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
    Vector2 m_Velocity = Vector2(0, 0);
    bool m_Dragging = false;
    bool m_Scrolling = false;
    // This and the two bounds below form one snapshot of earlier values. Replace them together, or
    // a comparison would mix two different moments.
    Vector2 m_PrevPosition = Vector2(0, 0);
    Bounds m_PrevContentBounds = Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
    Bounds m_PrevViewBounds = Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
    bool m_HasRebuiltLayout = false;
    bool m_HSliderExpand = false;
    bool m_VSliderExpand = false;
    float m_HSliderHeight = 0.0f;
    float m_VSliderWidth = 0.0f;
    RectTransform* m_Rect = nullptr;
    // Follows m_HorizontalScrollbar, as the next field follows the vertical bar. Whoever changes a
    // bar must refresh its rect too, or the two point at different objects.
    RectTransform* m_HorizontalScrollbarRect = nullptr;
    RectTransform* m_VerticalScrollbarRect = nullptr;
    // Also without a default, like the two listeners after it; the constructor has to fill all
    // three.
    Tarvik::Array<Vector3>* m_Corners;
    // Made once, so that the very listeners added to a bar can be taken off it again.
    PositionCallback* m_HorizontalListener;
    PositionCallback* m_VerticalListener;

    RectTransform* get_viewRect();
    RectTransform* get_rectTransform();
    bool hScrollingNeeded();
    bool vScrollingNeeded();
    void UpdateBounds();
    Bounds GetBounds();
    Vector2 CalculateOffset(Vector2 delta);
    void UpdateScrollbars(Vector2 offset);
    void UpdatePrevData();
    void UpdateScrollbarVisibility();
    void UpdateScrollbarLayout();
    void EnsureLayoutHasRebuilt();
    void SetDirty();
    void SetDirtyCaching();

private:
    void UpdateCachedData();
    void ListenTo(Scrollbar* bar, PositionCallback* listener, bool listen);
    float NormalizedPosition(int32_t axis);
    // The last two arguments are references and may be changed in place, so pass copies if the
    // originals are still needed. Being static, it sees nothing but its arguments.
    static void AdjustBounds(const Bounds& viewBounds, Vector2 contentPivot, Vector3& contentSize, Vector3& contentPos);
    // Takes the need, the switch, the mode and the bar of one axis as arguments, so the same rule
    // can serve both bars.
    static void UpdateOneScrollbarVisibility(bool xScrollingNeeded, bool xAxisEnabled,
                                             ScrollbarVisibility scrollbarVisibility, Scrollbar* scrollbar);
};
} // namespace ZorvaEngine::UI

// Stands after the class and outside the namespaces, because a nested enum can be named from
// outside only once its class is complete.
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::ScrollRect::MovementType)
TARVIK_DECLARE_ENUM(ZorvaEngine::UI::ScrollRect::ScrollbarVisibility)
