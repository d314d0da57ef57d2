/*
 * Scrolls a content rect inside a view rect by drag, wheel, scrollbar or script, and fits the view
 * and its bars together. The input handlers move the content; LateUpdate then carries on inertia
 * and the elastic spring and reports changes to the bars and the value event. Nearly all of this
 * rests on m_ViewBounds and m_ContentBounds, both in the view's local space, which have to be
 * refreshed after a move and before they are read. Around a layout pass, Rebuild caches facts
 * about the bars beforehand and settles the bounds afterwards, while the SetLayout methods size
 * the view and bars in between.
 */
#include "packages/ui/ScrollRect.h"

#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/Layout/LayoutRebuilder.h"
#include "packages/ui/Scrollbar.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/Canvas.h"
#include "ScriptAPI/UI/RectTransformUtility.h"

#include "Tarvik/Registration.h"

#include <cmath>
#include <limits>

namespace ZorvaEngine::UI
{
namespace
{
// Returns a reference so that code looping over axes can write through it as well as read. Axis 0
// is x and any other value is y.
float& On(Vector2& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}
float& On(Vector3& v, int32_t axis)
{
    return axis == 0 ? v.x : v.y;
}
// Drops z, so bounds built from the view's rect lie flat in its plane.
Vector2 Flat(Vector3 v)
{
    return Vector2(v.x, v.y);
}
Vector2 Lerp(Vector2 a, Vector2 b, float t)
{
    return Vector2(Mathf::Lerp(a.x, b.x, t), Mathf::Lerp(a.y, b.y, t));
}
} // namespace

// The two listener delegates are made once and kept, so that the object handed to RemoveListener
// is the same one that AddListener received.
ScrollRect::ScrollRect()
    : m_OnValueChanged(Tarvik::New<ScrollRectEvent>()), m_Corners(Tarvik::Array<Vector3>::New(4)),
      m_HorizontalListener(
          PositionCallback::Create<PositionCallback>(this, &ScrollRect::SetHorizontalNormalizedPosition)),
      m_VerticalListener(PositionCallback::Create<PositionCallback>(this, &ScrollRect::SetVerticalNormalizedPosition))
{
}

void ScrollRect::set_viewport(RectTransform* value)
{
    m_Viewport = value;
    SetDirtyCaching();
}

void ScrollRect::set_horizontalScrollbar(Scrollbar* value)
{
    // The old bar is released before the field is overwritten; otherwise it would keep moving this
    // content with no reference left to detach it by.
    ListenTo(m_HorizontalScrollbar, m_HorizontalListener, false);
    m_HorizontalScrollbar = value;
    ListenTo(m_HorizontalScrollbar, m_HorizontalListener, true);
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbar(Scrollbar* value)
{
    ListenTo(m_VerticalScrollbar, m_VerticalListener, false);
    m_VerticalScrollbar = value;
    ListenTo(m_VerticalScrollbar, m_VerticalListener, true);
    SetDirtyCaching();
}

// A null or destroyed bar is skipped, so callers pass their field without testing it.
void ScrollRect::ListenTo(Scrollbar* bar, PositionCallback* listener, bool listen)
{
    if (!Object::op_Implicit(bar))
        return;
    if (listen)
        bar->get_onValueChanged()->AddListener(listener);
    else
        bar->get_onValueChanged()->RemoveListener(listener);
}

// Goes through SetDirtyCaching because the expand flags worked out in UpdateCachedData depend on
// the visibility mode.
void ScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility value)
{
    m_HorizontalScrollbarVisibility = value;
    SetDirtyCaching();
}

void ScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility value)
{
    m_VerticalScrollbarVisibility = value;
    SetDirtyCaching();
}

// The spacing is read directly during layout and is part of no cached value, so a plain SetDirty
// is enough.
void ScrollRect::set_horizontalScrollbarSpacing(float value)
{
    m_HorizontalScrollbarSpacing = value;
    SetDirty();
}

void ScrollRect::set_verticalScrollbarSpacing(float value)
{
    m_VerticalScrollbarSpacing = value;
    SetDirty();
}

RectTransform* ScrollRect::get_viewRect()
{
    // Filled once: a viewport set later is not picked up until the cache is cleared.
    if (m_ViewRect == nullptr)
        m_ViewRect = m_Viewport;
    // With no viewport assigned, the object's own rect serves as the view.
    if (m_ViewRect == nullptr)
        m_ViewRect = Tarvik::As<RectTransform>(Component::get_transform());
    return m_ViewRect;
}

RectTransform* ScrollRect::get_rectTransform()
{
    if (m_Rect == nullptr)
        m_Rect = Tarvik::As<RectTransform>(Component::get_transform());
    return m_Rect;
}

// Without content the component counts as inactive, which turns drags, wheel input and both
// SetDirty methods into no-ops.
bool ScrollRect::IsActive()
{
    return UIBehaviour::IsActive() && Object::op_Implicit(m_Content);
}

// Runs on both sides of the layout pass: the first half prepares what SetLayoutHorizontal and
// SetLayoutVertical read, the second takes in their result.
void ScrollRect::Rebuild(CanvasUpdate executing)
{
    if (executing == CanvasUpdate::BeforeLayout)
        UpdateCachedData();
    if (executing == CanvasUpdate::AfterLayout)
    {
        UpdateBounds();
        UpdateScrollbars(Vector2(0, 0));
        // Recording the new state as the previous one keeps the next LateUpdate from reporting the
        // layout change itself as a scroll.
        UpdatePrevData();
        // From here on EnsureLayoutHasRebuilt no longer forces a canvas update, until OnDisable
        // clears the flag.
        m_HasRebuiltLayout = true;
    }
}

// Caches the bars' rects, their thickness and whether the view may expand over them. It has to run
// before SetLayoutHorizontal, which works from these values alone and does not look at the
// hierarchy again.
void ScrollRect::UpdateCachedData()
{
    Transform* own = Component::get_transform();
    m_HorizontalScrollbarRect = Object::op_Implicit(m_HorizontalScrollbar)
                                    ? Tarvik::As<RectTransform>(m_HorizontalScrollbar->get_transform())
                                    : nullptr;
    m_VerticalScrollbarRect = Object::op_Implicit(m_VerticalScrollbar)
                                  ? Tarvik::As<RectTransform>(m_VerticalScrollbar->get_transform())
                                  : nullptr;
    // The viewport only grows into a bar's room when both are laid out in this object's rect.
    const bool viewIsChild = get_viewRect()->get_parent() == own;
    // A missing bar counts as a child, so having only one bar does not rule out expansion. When
    // the view is this object's own rect, viewIsChild is false and neither flag is set.
    const bool hBarIsChild = m_HorizontalScrollbarRect == nullptr || m_HorizontalScrollbarRect->get_parent() == own;
    const bool vBarIsChild = m_VerticalScrollbarRect == nullptr || m_VerticalScrollbarRect->get_parent() == own;
    const bool allAreChildren = viewIsChild && hBarIsChild && vBarIsChild;
    m_HSliderExpand = allAreChildren && m_HorizontalScrollbarRect != nullptr &&
                      m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_VSliderExpand = allAreChildren && m_VerticalScrollbarRect != nullptr &&
                      m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    // Each bar's thickness across its scrolling direction, which is the room it takes from the
    // view; 0 without a bar.
    m_HSliderHeight = m_HorizontalScrollbarRect != nullptr ? m_HorizontalScrollbarRect->get_rect().get_height() : 0.0f;
    m_VSliderWidth = m_VerticalScrollbarRect != nullptr ? m_VerticalScrollbarRect->get_rect().get_width() : 0.0f;
}

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    ListenTo(m_HorizontalScrollbar, m_HorizontalListener, true);
    ListenTo(m_VerticalScrollbar, m_VerticalListener, true);
    // Registered directly rather than through SetDirtyCaching, which does nothing without content.
    // Rebuild is therefore queued even if the content is assigned later.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    SetDirty();
}

// Undoes OnEnable and drops all motion, so that a later enable starts at rest and lays out afresh.
void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    ListenTo(m_HorizontalScrollbar, m_HorizontalListener, false);
    ListenTo(m_VerticalScrollbar, m_VerticalListener, false);
    m_Dragging = false;
    m_Scrolling = false;
    m_HasRebuiltLayout = false;
    m_Velocity = Vector2(0, 0);
    // Called directly because SetDirty is gated by IsActive, and the surrounding layout has to be
    // redone just when this component drops out.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

// Before the first layout the sizes are not settled, so a position read or set then would be
// worked out from stale bounds. During a layout rebuild nothing is forced, since that would start
// a canvas update from inside one.
void ScrollRect::EnsureLayoutHasRebuilt()
{
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::RefreshCanvasesNow();
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData* eventData)
{
    if (eventData->get_button() != InputButton::Left)
        return;
    // Pressing the left button stops coasting content at once, even if no drag follows.
    m_Velocity = Vector2(0, 0);
}

// Stores the cursor and the content position at the start of the drag; OnDrag measures from these
// two.
void ScrollRect::OnBeginDrag(PointerEventData* eventData)
{
    if (eventData->get_button() != InputButton::Left || !IsActive())
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2(0, 0);
    RectTransformUtility::ScreenPointToRectLocal(get_viewRect(), eventData->get_position(),
                                                 eventData->get_pressEventCamera(), m_PointerStartLocalCursor);
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

// The target is computed from the start of the drag, not added up from event to event, so rounding
// and the rubber band do not accumulate, and moving the pointer back retraces the same path.
void ScrollRect::OnDrag(PointerEventData* eventData)
{
    if (!m_Dragging || eventData->get_button() != InputButton::Left || !IsActive())
        return;
    Vector2 localCursor;
    // If the pointer cannot be mapped onto the view's plane, the content stays where it was.
    if (!RectTransformUtility::ScreenPointToRectLocal(get_viewRect(), eventData->get_position(),
                                                      eventData->get_pressEventCamera(), localCursor))
        return;
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
    // The bounds describe the content where it is now, so the planned move is passed as a delta
    // from the current position. The result is the correction that would bring the content back to
    // the edge.
    const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
    position = position + offset;
    // The position has just been brought back to the edge; elastic movement gives part of the
    // overshoot back. Clamped movement keeps the full correction, and unrestricted movement had an
    // offset of zero to begin with.
    if (m_MovementType == MovementType::Elastic)
    {
        const Vector3 viewSize = m_ViewBounds.get_size();
        if (offset.x != 0.0f)
            position.x -= RubberDelta(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y -= RubberDelta(offset.y, viewSize.y);
    }
    SetContentAnchoredPosition(position);
}

// Velocity is left as it is, so that LateUpdate can go on with inertia or spring the content back.
void ScrollRect::OnEndDrag(PointerEventData* eventData)
{
    if (eventData->get_button() != InputButton::Left)
        return;
    m_Dragging = false;
}

void ScrollRect::OnScroll(PointerEventData* eventData)
{
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = eventData->scrollDelta;
    // Wheels report down as positive; content moves up for it.
    delta.y *= -1.0f;
    // When only one axis scrolls, the stronger wheel component drives it. In a vertical view a
    // delta of (5, 2) becomes (0, 5), so a sideways wheel still scrolls.
    if (m_Vertical && !m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    // Stays set until the end of the next LateUpdate, where it softens the spring.
    if (eventData->IsScrolling())
        m_Scrolling = true;
    const Vector2 anchored = m_Content->get_anchoredPosition();
    Vector2 position = anchored + delta * m_ScrollSensitivity;
    // Only clamped movement is limited here. An elastic step may overshoot and is pulled back by
    // LateUpdate.
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - anchored);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

// The one place where drag, wheel and inertia write the position. A disabled axis keeps its
// current coordinate, so callers may pass a full position without masking it.
void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    const Vector2 anchored = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = anchored.x;
    if (!m_Vertical)
        position.y = anchored.y;
    if (position != anchored)
    {
        m_Content->set_anchoredPosition(position);
        // The bounds still describe the old place after the move and have to follow it before the
        // next offset is computed.
        UpdateBounds();
    }
}

// The per-frame step: refresh the bounds, move the content if it is free and either out of place
// or in motion, track the drag velocity, then report what changed.
void ScrollRect::LateUpdate()
{
    if (!Object::op_Implicit(m_Content))
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float deltaTime = Time::get_unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2(0, 0));
    // A held content follows the pointer alone; spring and inertia take over on release.
    if (!m_Dragging && (offset != Vector2(0, 0) || m_Velocity != Vector2(0, 0)))
    {
        Vector2 anchored = m_Content->get_anchoredPosition();
        Vector2 position = anchored;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            // The spring acts only on an axis that is out of range, so one axis can spring back
            // while the other still coasts.
            if (m_MovementType == MovementType::Elastic && On(offset, axis) != 0.0f)
            {
                float speed = On(m_Velocity, axis);
                // A wheel step springs back more gently, so that the next step is not fought.
                const float smoothTime = m_Scrolling ? m_Elasticity * 3.0f : m_Elasticity;
                // SmoothDamp eases toward the position that closes the gap and updates speed,
                // which carries over to the next frame through m_Velocity.
                On(position, axis) = Mathf::SmoothDamp(On(anchored, axis), On(anchored, axis) + On(offset, axis), speed,
                                                       smoothTime, std::numeric_limits<float>::infinity(), deltaTime);
                // Below one unit per second the motion is cut off; without this the velocity would
                // only approach zero and the content would keep creeping.
                if (std::fabs(speed) < 1.0f)
                    speed = 0.0f;
                On(m_Velocity, axis) = speed;
            }
            else if (m_Inertia)
            {
                // Raising the rate to the frame time makes the slowdown independent of the frame
                // rate. With a rate of 0.25 and a frame of 0.5 s the factor is 0.5, so a velocity
                // of 200 drops to 100 and the content moves by 50.
                On(m_Velocity, axis) *= std::pow(m_DecelerationRate, deltaTime);
                if (std::fabs(On(m_Velocity, axis)) < 1.0f)
                    On(m_Velocity, axis) = 0.0f;
                On(position, axis) += On(m_Velocity, axis) * deltaTime;
            }
            else
                On(m_Velocity, axis) = 0.0f;
        }
        // Inertia may have carried the content past an edge; the correction is applied before the
        // position is written, so no frame shows a gap.
        if (m_MovementType == MovementType::Clamped)
        {
            offset = CalculateOffset(position - anchored);
            position = position + offset;
        }
        SetContentAnchoredPosition(position);
    }
    if (m_Dragging && m_Inertia)
    {
        // m_PrevPosition still holds the position last recorded, so this must come before
        // UpdatePrevData below.
        const Vector2 newVelocity = (m_Content->get_anchoredPosition() - m_PrevPosition) / deltaTime;
        // Blends toward the newest speed instead of taking it over: at a frame time of 0.02 s the
        // velocity moves a fifth of the way, so one jerky frame before release has little effect
        // on the throw.
        m_Velocity = Lerp(m_Velocity, newVelocity, deltaTime * 10.0f);
    }
    // The bounds are compared along with the position, because a resized view or content changes
    // the normalized position even if the content has not moved.
    if (m_ViewBounds != m_PrevViewBounds || m_ContentBounds != m_PrevContentBounds ||
        m_Content->get_anchoredPosition() != m_PrevPosition)
    {
        // The bars are updated before the event is raised, so listeners find them at the new
        // position.
        UpdateScrollbars(offset);
        UISystemProfilerApi::AddMarker(Tarvik::String::New("ScrollRect.value"), this);
        m_OnValueChanged->Invoke(get_normalizedPosition());
        UpdatePrevData();
    }
    UpdateScrollbarVisibility();
    // Cleared last, after the spring above has used it; without another wheel event the next frame
    // uses the normal elasticity.
    m_Scrolling = false;
}

// Takes the snapshot that LateUpdate compares against and derives the drag velocity from. Missing
// content is recorded at zero.
void ScrollRect::UpdatePrevData()
{
    m_PrevPosition = Object::op_Implicit(m_Content) ? m_Content->get_anchoredPosition() : Vector2(0, 0);
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

// A handle's size is the visible share of the content, less any overstretch. A view of 200 over
// content of 800 gives 0.25; pulled 40 past the edge it gives (200 - 40) / 800 = 0.2. Content of
// zero size fills the whole bar.
void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    const Vector3 viewSize = m_ViewBounds.get_size();
    const Vector3 contentSize = m_ContentBounds.get_size();
    if (Object::op_Implicit(m_HorizontalScrollbar))
    {
        m_HorizontalScrollbar->set_size(
            contentSize.x > 0.0f ? Mathf::Clamp01((viewSize.x - std::fabs(offset.x)) / contentSize.x) : 1.0f);
        m_HorizontalScrollbar->set_value(get_horizontalNormalizedPosition());
    }
    if (Object::op_Implicit(m_VerticalScrollbar))
    {
        m_VerticalScrollbar->set_size(
            contentSize.y > 0.0f ? Mathf::Clamp01((viewSize.y - std::fabs(offset.y)) / contentSize.y) : 1.0f);
        m_VerticalScrollbar->set_value(get_verticalNormalizedPosition());
    }
}

Vector2 ScrollRect::get_normalizedPosition()
{
    // Each getter settles the bounds first.
    const float x = get_horizontalNormalizedPosition();
    return Vector2(x, get_verticalNormalizedPosition());
}

// Each axis is set by itself, and the second call starts from bounds that already include the
// first move.
void ScrollRect::set_normalizedPosition(Vector2 value)
{
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::get_horizontalNormalizedPosition()
{
    return NormalizedPosition(0);
}

float ScrollRect::get_verticalNormalizedPosition()
{
    return NormalizedPosition(1);
}

// Gives 0 when the content's left or bottom edge meets the view's, and 1 when the right or top
// edges meet. The result is not clamped, so overstretched content reads below 0 or above 1.
float ScrollRect::NormalizedPosition(int32_t axis)
{
    UpdateBounds();
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 viewSize = m_ViewBounds.get_size();
    Vector3 contentMin = m_ContentBounds.get_min();
    Vector3 viewMin = m_ViewBounds.get_min();
    // Can be zero or negative; it is used as a divisor only after the test below has ruled out
    // content no larger than the view.
    const float hidden = On(contentSize, axis) - On(viewSize, axis);
    // Nothing to scroll: the end the content sits at by its pivot.
    if (On(contentSize, axis) <= On(viewSize, axis) || Mathf::Approximately(On(viewSize, axis), On(contentSize, axis)))
        return On(viewMin, axis) > On(contentMin, axis) ? 1.0f : 0.0f;
    // With content of 300 starting at -150 and a view of 100 starting at -50, 200 is hidden and
    // the result is 100 / 200 = 0.5.
    return (On(viewMin, axis) - On(contentMin, axis)) / hidden;
}

// The inverse of NormalizedPosition. The value is not clamped, so one outside 0 to 1 places the
// content beyond its edge.
void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 viewSize = m_ViewBounds.get_size();
    Vector3 contentMin = m_ContentBounds.get_min();
    Vector3 viewMin = m_ViewBounds.get_min();
    const float hidden = On(contentSize, axis) - On(viewSize, axis);
    const float wantedContentMin = On(viewMin, axis) - value * hidden;
    Vector3 localPosition = m_Content->get_localPosition();
    // Shifts the content by the distance between its wanted and its present lower edge. With
    // content of 300 at -150 and a view of 100 at -50, a value of 1 wants the edge at -250, so the
    // local position moves by -100.
    const float newLocalPosition = On(localPosition, axis) + wantedContentMin - On(contentMin, axis);
    // Differences up to 0.01 are ignored, so writing back nearly the current value neither moves
    // the content nor stops its motion.
    if (std::fabs(On(localPosition, axis) - newLocalPosition) > 0.01f)
    {
        On(localPosition, axis) = newLocalPosition;
        m_Content->set_localPosition(localPosition);
        // Stops this axis, or leftover inertia would carry the content away from the position just
        // set.
        On(m_Velocity, axis) = 0.0f;
        UpdateBounds();
    }
}

// Turns an overshoot into the smaller distance actually shown, with the same sign. For 100 past
// the edge of a view of 200: 100 * 0.55 / 200 + 1 = 1.275, and (1 - 1 / 1.275) * 200 is about 43.
// The pull gets harder with distance, and the result stays below the view's size.
float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    const float sign = overStretching > 0.0f ? 1.0f : overStretching < 0.0f ? -1.0f : 0.0f;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

bool ScrollRect::hScrollingNeeded()
{
    // Outside play the bars are laid out as if they were needed, so that they can be edited.
    if (!Application::get_isPlaying())
        return true;
    // The margin of 0.01 keeps rounding from making a bar appear for content that just fits.
    return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
}

bool ScrollRect::vScrollingNeeded()
{
    if (!Application::get_isPlaying())
        return true;
    return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
}

// Settles the view's size when a bar may give up its room. It starts from the full area, then
// takes off the vertical bar's width and the horizontal bar's height if scrolling is needed,
// refreshing the bounds after each step because the next test reads them.
void ScrollRect::SetLayoutHorizontal()
{
    if (m_HSliderExpand || m_VSliderExpand)
    {
        RectTransform* view = get_viewRect();
        // With the anchors at the parent's corners, a size delta of zero makes the view exactly as
        // large as its parent; the negative deltas below then mean that much smaller.
        view->set_anchorMin(Vector2(0, 0));
        view->set_anchorMax(Vector2(1, 1));
        view->set_sizeDelta(Vector2(0, 0));
        view->set_anchoredPosition(Vector2(0, 0));
        // The content's size may depend on the viewport's: lay it out in the full view first.
        LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
        m_ViewBounds = Bounds(Flat(view->get_rect().get_center()), Flat(view->get_rect().get_size()));
        m_ContentBounds = GetBounds();
    }
    RectTransform* view = get_viewRect();
    if (m_VSliderExpand && vScrollingNeeded())
    {
        // A bar 20 wide with a spacing of -3 gives a delta of -17, so the view ends up 17 narrower
        // than its parent. The view's pivot decides on which side the room opens.
        view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
        // Content that adapts to the view's width may grow taller in the narrower view, so it is
        // laid out again before its bounds are read.
        LayoutRebuilder::ForceRebuildLayoutImmediate(m_Content);
        m_ViewBounds = Bounds(Flat(view->get_rect().get_center()), Flat(view->get_rect().get_size()));
        m_ContentBounds = GetBounds();
    }
    if (m_HSliderExpand && hScrollingNeeded())
    {
        // The width set in the previous step is kept. Since only the height shrinks, the bounds
        // are read again without another layout of the content.
        view->set_sizeDelta(Vector2(view->get_sizeDelta().x, -(m_HSliderHeight + m_HorizontalScrollbarSpacing)));
        m_ViewBounds = Bounds(Flat(view->get_rect().get_center()), Flat(view->get_rect().get_size()));
        m_ContentBounds = GetBounds();
    }
    // The horizontal bar may have taken room that makes vertical scrolling needed after all.
    if (m_VSliderExpand && vScrollingNeeded() && view->get_sizeDelta().x == 0.0f && view->get_sizeDelta().y < 0.0f)
        view->set_sizeDelta(Vector2(-(m_VSliderWidth + m_VerticalScrollbarSpacing), view->get_sizeDelta().y));
}

// The horizontal pass has fixed the view's size by now, so the bars can be fitted beside it and
// the bounds taken from the final rects.
void ScrollRect::SetLayoutVertical()
{
    UpdateScrollbarLayout();
    RectTransform* view = get_viewRect();
    m_ViewBounds = Bounds(Flat(view->get_rect().get_center()), Flat(view->get_rect().get_size()));
    m_ContentBounds = GetBounds();
}

void ScrollRect::UpdateScrollbarVisibility()
{
    UpdateOneScrollbarVisibility(vScrollingNeeded(), m_Vertical, m_VerticalScrollbarVisibility, m_VerticalScrollbar);
    UpdateOneScrollbarVisibility(hScrollingNeeded(), m_Horizontal, m_HorizontalScrollbarVisibility,
                                 m_HorizontalScrollbar);
}

// A permanent bar follows whether its axis is enabled; the other modes follow whether the content
// overflows. Outside play the overflow tests return true, so those bars are kept shown.
void ScrollRect::UpdateOneScrollbarVisibility(bool xScrollingNeeded, bool xAxisEnabled,
                                              ScrollbarVisibility scrollbarVisibility, Scrollbar* scrollbar)
{
    if (!Object::op_Implicit(scrollbar))
        return;
    const bool wanted = scrollbarVisibility == ScrollbarVisibility::Permanent ? xAxisEnabled : xScrollingNeeded;
    GameObject* go = scrollbar->get_gameObject();
    // The state is compared first, so that a call made every frame does not activate or deactivate
    // the object again without need.
    if (go->get_activeSelf() != wanted)
        go->SetActive(wanted);
}

// Lets each bar run the full length of its side, shortened where the other bar occupies the
// corner. That is why the horizontal bar is governed by the vertical bar's expand flag and the
// other way round.
void ScrollRect::UpdateScrollbarLayout()
{
    if (m_VSliderExpand && Object::op_Implicit(m_HorizontalScrollbar))
    {
        RectTransform* bar = m_HorizontalScrollbarRect;
        // Only the x components are replaced; the bar's y placement and thickness stay as they
        // were set up.
        bar->set_anchorMin(Vector2(0.0f, bar->get_anchorMin().y));
        bar->set_anchorMax(Vector2(1.0f, bar->get_anchorMax().y));
        bar->set_anchoredPosition(Vector2(0.0f, bar->get_anchoredPosition().y));
        // The room at the corner is given up only while the vertical bar is needed; otherwise the
        // bar spans the full width.
        bar->set_sizeDelta(Vector2(vScrollingNeeded() ? -(m_VSliderWidth + m_VerticalScrollbarSpacing) : 0.0f,
                                   bar->get_sizeDelta().y));
    }
    if (m_HSliderExpand && Object::op_Implicit(m_VerticalScrollbar))
    {
        RectTransform* bar = m_VerticalScrollbarRect;
        bar->set_anchorMin(Vector2(bar->get_anchorMin().x, 0.0f));
        bar->set_anchorMax(Vector2(bar->get_anchorMax().x, 1.0f));
        bar->set_anchoredPosition(Vector2(bar->get_anchoredPosition().x, 0.0f));
        bar->set_sizeDelta(Vector2(bar->get_sizeDelta().x,
                                   hScrollingNeeded() ? -(m_HSliderHeight + m_HorizontalScrollbarSpacing) : 0.0f));
    }
}

// Recomputes both boxes from the current rects. Without content the content box stays an empty one
// at the origin, and the adjustment, which needs a pivot, is skipped.
void ScrollRect::UpdateBounds()
{
    RectTransform* view = get_viewRect();
    m_ViewBounds = Bounds(Flat(view->get_rect().get_center()), Flat(view->get_rect().get_size()));
    m_ContentBounds = GetBounds();
    if (!Object::op_Implicit(m_Content))
        return;
    Vector3 contentSize = m_ContentBounds.get_size();
    Vector3 contentPos = m_ContentBounds.get_center();
    AdjustBounds(m_ViewBounds, m_Content->get_pivot(), contentSize, contentPos);
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.set_center(contentPos);
}

// The enlarged box grows away from the pivot. Content from 0 to 60 in a view of 100 has an excess
// of 40: with pivot 0 the centre moves from 30 to 50 and the box covers 0 to 100, with pivot 1 it
// moves to 10 and covers -40 to 60.
void ScrollRect::AdjustBounds(const Bounds& viewBounds, Vector2 contentPivot, Vector3& contentSize, Vector3& contentPos)
{
    // Content smaller than the view counts as view-sized, placed by its pivot.
    const Vector3 viewSize = viewBounds.get_size();
    const Vector3 excess = viewSize - contentSize;
    if (excess.x > 0.0f)
    {
        contentPos.x -= excess.x * (contentPivot.x - 0.5f);
        contentSize.x = viewSize.x;
    }
    if (excess.y > 0.0f)
    {
        contentPos.y -= excess.y * (contentPivot.y - 0.5f);
        contentSize.y = viewSize.y;
    }
}

// Measures the content in the view's local space. The corners go through world space, so scaling
// or rotation between the two is included, and rotated content gets the upright box around it.
Bounds ScrollRect::GetBounds()
{
    if (!Object::op_Implicit(m_Content))
        return Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
    m_Content->GetWorldCorners(m_Corners);
    const Matrix4x4 toLocal = get_viewRect()->get_worldToLocalMatrix();
    const float big = std::numeric_limits<float>::max();
    // The limits start inverted, so the first corner replaces both of them.
    Vector3 vMin(big, big, big);
    Vector3 vMax(-big, -big, -big);
    for (int32_t j = 0; j < 4; ++j)
    {
        const Vector3 v = toLocal.MultiplyPoint3x4((*m_Corners)[j]);
        vMin = Vector3::Min(v, vMin);
        vMax = Vector3::Max(v, vMax);
    }
    // An empty box at the lowest corner, then stretched to the highest, spans exactly the two.
    Bounds bounds(vMin, Vector3(0, 0, 0));
    bounds.Encapsulate(vMax);
    return bounds;
}

// Returns the shift that would close the gap between content and view once the content has moved
// by delta, or zero if the view stays covered. A view from 0 to 100 with content from 10 to 310
// gives -10; content from -250 to 50 gives 50.
Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    Vector2 offset(0, 0);
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 min = Flat(m_ContentBounds.get_min()) + delta;
    Vector2 max = Flat(m_ContentBounds.get_max()) + delta;
    const Vector2 viewMin = Flat(m_ViewBounds.get_min());
    const Vector2 viewMax = Flat(m_ViewBounds.get_max());
    // A locked axis reports no offset, so it is neither corrected nor sprung back.
    if (m_Horizontal)
    {
        const float minOffset = viewMin.x - min.x;
        const float maxOffset = viewMax.x - max.x;
        // The tolerance of 0.001 keeps rounding errors from counting as a gap. After UpdateBounds
        // the content box is at least as large as the view, so normally only one side can be open.
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (m_Vertical)
    {
        const float maxOffset = viewMax.y - max.y;
        const float minOffset = viewMin.y - min.y;
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// Enough when only sizes or spacings change. The queued entry runs the layout passes, while the
// data from UpdateCachedData stays as it is.
void ScrollRect::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

// Also registers this component itself, so that its Rebuild runs before layout and refreshes the
// cached bar data. To be used after a change of bar, viewport or visibility mode.
void ScrollRect::SetDirtyCaching()
{
    if (!IsActive())
        return;
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::ScrollRect::MovementType, ZorvaEngine::UI::ScrollRect,
                            ZorvaEngine::UI::kUIImage, "ScrollRect/MovementType");
TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::ScrollRect::ScrollbarVisibility, ZorvaEngine::UI::ScrollRect,
                            ZorvaEngine::UI::kUIImage, "ScrollRect/ScrollbarVisibility");

// Registered as a type nested in ScrollRect and marked serializable, as the m_OnValueChanged field
// that holds it is serialized too.
TARVIK_REGISTER_NESTED(ZorvaEngine::UI::ScrollRect::ScrollRectEvent, ZorvaEngine::UI::ScrollRect,
                       ZorvaEngine::UI::kUIImage, "ScrollRect/ScrollRectEvent")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
}

// Names are given as strings, so renaming a C++ member does not change what scripts see, and a new
// member stays unknown to them until it is listed here.
TARVIK_REGISTER(ZorvaEngine::UI::ScrollRect, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ScrollRect")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::ScrollRect;
    constexpr uint32_t kPrivate = Tarvik::FieldAttributes::Private;
    r.Constructor<>();
    r.Implements<ZorvaEngine::UI::IInitializePotentialDragHandler>();
    r.Implements<ZorvaEngine::UI::IBeginDragHandler>();
    r.Implements<ZorvaEngine::UI::IDragHandler>();
    r.Implements<ZorvaEngine::UI::IEndDragHandler>();
    r.Implements<ZorvaEngine::UI::IScrollHandler>();
    r.Implements<ZorvaEngine::UI::ICanvasElement>();
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    r.Implements<ZorvaEngine::UI::ILayoutGroup>();
    r.Implements<ZorvaEngine::UI::ILayoutController>();
    // The fields from here to m_OnValueChanged are the settings and carry SerializeField.
    r.Field("m_Content", &ScrollRect::m_Content).Attribute<SerializeField>();
    r.Field("m_Horizontal", &ScrollRect::m_Horizontal).Attribute<SerializeField>();
    r.Field("m_Vertical", &ScrollRect::m_Vertical).Attribute<SerializeField>();
    r.Field("m_MovementType", &ScrollRect::m_MovementType).Attribute<SerializeField>();
    r.Field("m_Elasticity", &ScrollRect::m_Elasticity).Attribute<SerializeField>();
    r.Field("m_Inertia", &ScrollRect::m_Inertia).Attribute<SerializeField>();
    r.Field("m_DecelerationRate", &ScrollRect::m_DecelerationRate).Attribute<SerializeField>();
    r.Field("m_ScrollSensitivity", &ScrollRect::m_ScrollSensitivity).Attribute<SerializeField>();
    r.Field("m_Viewport", &ScrollRect::m_Viewport).Attribute<SerializeField>();
    r.Field("m_HorizontalScrollbar", &ScrollRect::m_HorizontalScrollbar).Attribute<SerializeField>();
    r.Field("m_VerticalScrollbar", &ScrollRect::m_VerticalScrollbar).Attribute<SerializeField>();
    r.Field("m_HorizontalScrollbarVisibility", &ScrollRect::m_HorizontalScrollbarVisibility)
        .Attribute<SerializeField>();
    r.Field("m_VerticalScrollbarVisibility", &ScrollRect::m_VerticalScrollbarVisibility).Attribute<SerializeField>();
    r.Field("m_HorizontalScrollbarSpacing", &ScrollRect::m_HorizontalScrollbarSpacing).Attribute<SerializeField>();
    r.Field("m_VerticalScrollbarSpacing", &ScrollRect::m_VerticalScrollbarSpacing).Attribute<SerializeField>();
    r.Field("m_OnValueChanged", &ScrollRect::m_OnValueChanged).Attribute<SerializeField>();
    // From here on the fields are working state: registered as private and without SerializeField,
    // they are rebuilt at run time.
    r.Field("m_PointerStartLocalCursor", &ScrollRect::m_PointerStartLocalCursor).Flags(kPrivate);
    r.Field("m_ContentStartPosition", &ScrollRect::m_ContentStartPosition).Flags(kPrivate);
    r.Field("m_ViewRect", &ScrollRect::m_ViewRect).Flags(kPrivate);
    r.Field("m_ContentBounds", &ScrollRect::m_ContentBounds).Flags(kPrivate);
    r.Field("m_ViewBounds", &ScrollRect::m_ViewBounds).Flags(kPrivate);
    r.Field("m_Velocity", &ScrollRect::m_Velocity).Flags(kPrivate);
    r.Field("m_Dragging", &ScrollRect::m_Dragging).Flags(kPrivate);
    r.Field("m_Scrolling", &ScrollRect::m_Scrolling).Flags(kPrivate);
    r.Field("m_PrevPosition", &ScrollRect::m_PrevPosition).Flags(kPrivate);
    r.Field("m_PrevContentBounds", &ScrollRect::m_PrevContentBounds).Flags(kPrivate);
    r.Field("m_PrevViewBounds", &ScrollRect::m_PrevViewBounds).Flags(kPrivate);
    r.Field("m_HasRebuiltLayout", &ScrollRect::m_HasRebuiltLayout).Flags(kPrivate);
    r.Field("m_HSliderExpand", &ScrollRect::m_HSliderExpand).Flags(kPrivate);
    r.Field("m_VSliderExpand", &ScrollRect::m_VSliderExpand).Flags(kPrivate);
    r.Field("m_HSliderHeight", &ScrollRect::m_HSliderHeight).Flags(kPrivate);
    r.Field("m_VSliderWidth", &ScrollRect::m_VSliderWidth).Flags(kPrivate);
    r.Field("m_Rect", &ScrollRect::m_Rect).Flags(kPrivate);
    r.Field("m_HorizontalScrollbarRect", &ScrollRect::m_HorizontalScrollbarRect).Flags(kPrivate);
    r.Field("m_VerticalScrollbarRect", &ScrollRect::m_VerticalScrollbarRect).Flags(kPrivate);
    r.Field("m_Corners", &ScrollRect::m_Corners).Flags(kPrivate);
    r.Field("m_HorizontalListener", &ScrollRect::m_HorizontalListener).Flags(kPrivate);
    r.Field("m_VerticalListener", &ScrollRect::m_VerticalListener).Flags(kPrivate);
    r.Method("get_content", &ScrollRect::get_content);
    r.Method("set_content", &ScrollRect::set_content);
    r.Method("get_horizontal", &ScrollRect::get_horizontal);
    r.Method("set_horizontal", &ScrollRect::set_horizontal);
    r.Method("get_vertical", &ScrollRect::get_vertical);
    r.Method("set_vertical", &ScrollRect::set_vertical);
    r.Method("get_movementType", &ScrollRect::get_movementType);
    r.Method("set_movementType", &ScrollRect::set_movementType);
    r.Method("get_elasticity", &ScrollRect::get_elasticity);
    r.Method("set_elasticity", &ScrollRect::set_elasticity);
    r.Method("get_inertia", &ScrollRect::get_inertia);
    r.Method("set_inertia", &ScrollRect::set_inertia);
    r.Method("get_decelerationRate", &ScrollRect::get_decelerationRate);
    r.Method("set_decelerationRate", &ScrollRect::set_decelerationRate);
    r.Method("get_scrollSensitivity", &ScrollRect::get_scrollSensitivity);
    r.Method("set_scrollSensitivity", &ScrollRect::set_scrollSensitivity);
    r.Method("get_viewport", &ScrollRect::get_viewport);
    r.Method("set_viewport", &ScrollRect::set_viewport);
    r.Method("get_horizontalScrollbar", &ScrollRect::get_horizontalScrollbar);
    r.Method("set_horizontalScrollbar", &ScrollRect::set_horizontalScrollbar);
    r.Method("get_verticalScrollbar", &ScrollRect::get_verticalScrollbar);
    r.Method("set_verticalScrollbar", &ScrollRect::set_verticalScrollbar);
    r.Method("get_horizontalScrollbarVisibility", &ScrollRect::get_horizontalScrollbarVisibility);
    r.Method("set_horizontalScrollbarVisibility", &ScrollRect::set_horizontalScrollbarVisibility);
    r.Method("get_verticalScrollbarVisibility", &ScrollRect::get_verticalScrollbarVisibility);
    r.Method("set_verticalScrollbarVisibility", &ScrollRect::set_verticalScrollbarVisibility);
    r.Method("get_horizontalScrollbarSpacing", &ScrollRect::get_horizontalScrollbarSpacing);
    r.Method("set_horizontalScrollbarSpacing", &ScrollRect::set_horizontalScrollbarSpacing);
    r.Method("get_verticalScrollbarSpacing", &ScrollRect::get_verticalScrollbarSpacing);
    r.Method("set_verticalScrollbarSpacing", &ScrollRect::set_verticalScrollbarSpacing);
    r.Method("get_onValueChanged", &ScrollRect::get_onValueChanged);
    r.Method("set_onValueChanged", &ScrollRect::set_onValueChanged);
    r.Method("get_velocity", &ScrollRect::get_velocity);
    r.Method("set_velocity", &ScrollRect::set_velocity);
    r.Method("StopMovement", &ScrollRect::StopMovement);
    r.Method("get_normalizedPosition", &ScrollRect::get_normalizedPosition);
    r.Method("set_normalizedPosition", &ScrollRect::set_normalizedPosition);
    r.Method("get_horizontalNormalizedPosition", &ScrollRect::get_horizontalNormalizedPosition);
    r.Method("set_horizontalNormalizedPosition", &ScrollRect::set_horizontalNormalizedPosition);
    r.Method("get_verticalNormalizedPosition", &ScrollRect::get_verticalNormalizedPosition);
    r.Method("set_verticalNormalizedPosition", &ScrollRect::set_verticalNormalizedPosition);
    r.Method("SetHorizontalNormalizedPosition", &ScrollRect::SetHorizontalNormalizedPosition);
    r.Method("SetVerticalNormalizedPosition", &ScrollRect::SetVerticalNormalizedPosition);
    r.Method("SetContentAnchoredPosition", &ScrollRect::SetContentAnchoredPosition);
    r.Method("SetNormalizedPosition", &ScrollRect::SetNormalizedPosition);
    r.Method("IsActive", &ScrollRect::IsActive);
    r.Method("OnInitializePotentialDrag", &ScrollRect::OnInitializePotentialDrag);
    r.Method("OnBeginDrag", &ScrollRect::OnBeginDrag);
    r.Method("OnDrag", &ScrollRect::OnDrag);
    r.Method("OnEndDrag", &ScrollRect::OnEndDrag);
    r.Method("OnScroll", &ScrollRect::OnScroll);
    r.Method("LateUpdate", &ScrollRect::LateUpdate);
    // Rebuild and the methods down to SetLayoutVertical answer the canvas and layout interfaces
    // declared above.
    r.Method("Rebuild", &ScrollRect::Rebuild);
    r.Method("LayoutComplete", &ScrollRect::LayoutComplete);
    r.Method("GraphicUpdateComplete", &ScrollRect::GraphicUpdateComplete);
    r.Method("CalculateLayoutInputHorizontal", &ScrollRect::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &ScrollRect::CalculateLayoutInputVertical);
    r.Method("get_minWidth", &ScrollRect::get_minWidth);
    r.Method("get_preferredWidth", &ScrollRect::get_preferredWidth);
    r.Method("get_flexibleWidth", &ScrollRect::get_flexibleWidth);
    r.Method("get_minHeight", &ScrollRect::get_minHeight);
    r.Method("get_preferredHeight", &ScrollRect::get_preferredHeight);
    r.Method("get_flexibleHeight", &ScrollRect::get_flexibleHeight);
    r.Method("get_layoutPriority", &ScrollRect::get_layoutPriority);
    r.Method("SetLayoutHorizontal", &ScrollRect::SetLayoutHorizontal);
    r.Method("SetLayoutVertical", &ScrollRect::SetLayoutVertical);
    r.Method("OnEnable", &ScrollRect::OnEnable);
    r.Method("OnDisable", &ScrollRect::OnDisable);
    r.Method("OnRectTransformDimensionsChange", &ScrollRect::OnRectTransformDimensionsChange);
}
