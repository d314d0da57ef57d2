/*
 * Resizes its own rect so that width divided by height equals m_AspectRatio, working from one of
 * its own sides or from the parent's size. UpdateRect computes the size from the current mode; the
 * setters and OnEnable call SetDirty once the new state is in place.
 */
#include "packages/ui/Layout/AspectRatioFitter.h"

#include "packages/ui/Layout/LayoutRebuilder.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (m_AspectMode == value)
        return;
    m_AspectMode = value;
    SetDirty();
}

// Zero, a negative number or NaN is stored and marked dirty too; UpdateRect then leaves the rect
// at its current size.
void AspectRatioFitter::set_aspectRatio(float value)
{
    if (m_AspectRatio == value)
        return;
    m_AspectRatio = value;
    SetDirty();
}

RectTransform* AspectRatioFitter::get_rectTransform()
{
    if (!ZorvaEngine::Object::op_Implicit(m_Rect))
        m_Rect = Tarvik::As<RectTransform>(get_transform());
    return m_Rect;
}

void AspectRatioFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

// The rebuild is requested before the base class handles the disable. No size, anchor or position
// is put back here.
void AspectRatioFitter::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void AspectRatioFitter::UpdateRect()
{
    if (!IsActive())
        return;
    // Every mode divides by the ratio or scales by it: no ratio at or below 0 gives a size.
    if (!(m_AspectRatio > 0))
        return;
    RectTransform* rect = get_rectTransform();
    switch (m_AspectMode)
    {
    case AspectMode::WidthControlsHeight:
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, rect->get_rect().get_width() / m_AspectRatio);
        break;
    case AspectMode::HeightControlsWidth:
        rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, rect->get_rect().get_height() * m_AspectRatio);
        break;
    case AspectMode::FitInParent:
    case AspectMode::EnvelopeParent:
    {
        // Anchors go first: GetSizeDeltaToProduceSize reads them back, and with this full stretch
        // a size delta of 0 means the parent's full size.
        rect->set_anchorMin(Vector2(0, 0));
        rect->set_anchorMax(Vector2(1, 1));
        rect->set_anchoredPosition(Vector2(0, 0));
        Vector2 sizeDelta(0, 0);
        // Parent 400 by 300, ratio 2: 300 * 2 is not below 400, so FitInParent sets y = 400 / 2 -
        // 300 = -100, a 400 by 200 rect inside the parent. EnvelopeParent sets x = 600 - 400 =
        // 200, a 600 by 300 rect that covers it.
        const Vector2 parentSize = GetParentSize();
        // Full width with the height from it, or full height with the width from it.
        if ((parentSize.y * m_AspectRatio < parentSize.x) ^ (m_AspectMode == AspectMode::FitInParent))
            sizeDelta.y = GetSizeDeltaToProduceSize(parentSize.x / m_AspectRatio, 1);
        else
            sizeDelta.x = GetSizeDeltaToProduceSize(parentSize.y * m_AspectRatio, 0);
        rect->set_sizeDelta(sizeDelta);
        break;
    }
    default:
        break;
    }
}

// A rect's size is its size delta plus the parent's size times the anchor span, solved here for
// the delta. Size 300 in a parent of 400 with anchors 0.25 and 0.75 gives 300 - 200 = 100.
float AspectRatioFitter::GetSizeDeltaToProduceSize(float size, int32_t axis)
{
    RectTransform* rect = get_rectTransform();
    return size - GetParentSize().get_Item(axis) *
                      (rect->get_anchorMax().get_Item(axis) - rect->get_anchorMin().get_Item(axis));
}

// Without a RectTransform parent the answer is (0, 0), and both parent-driven modes end with a
// size delta of 0.
Vector2 AspectRatioFitter::GetParentSize()
{
    auto* parent = Tarvik::As<RectTransform>(get_rectTransform()->get_parent());
    if (!ZorvaEngine::Object::op_Implicit(parent))
        return Vector2(0, 0);
    return parent->get_rect().get_size();
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::AspectRatioFitter::AspectMode, ZorvaEngine::UI::AspectRatioFitter,
                            ZorvaEngine::UI::kUIImage, "AspectRatioFitter/AspectMode");

TARVIK_REGISTER(ZorvaEngine::UI::AspectRatioFitter, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "AspectRatioFitter")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::AspectRatioFitter;
    r.Implements<ZorvaEngine::UI::ILayoutSelfController>();
    r.Implements<ZorvaEngine::UI::ILayoutController>();
    r.Field("m_AspectMode", &AspectRatioFitter::m_AspectMode).Attribute<SerializeField>();
    r.Field("m_AspectRatio", &AspectRatioFitter::m_AspectRatio).Attribute<SerializeField>();
    // Has no SerializeField, unlike the two settings above: get_rectTransform finds it at run
    // time.
    r.Field("m_Rect", &AspectRatioFitter::m_Rect).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_aspectMode", &AspectRatioFitter::get_aspectMode);
    r.Method("set_aspectMode", &AspectRatioFitter::set_aspectMode);
    r.Method("get_aspectRatio", &AspectRatioFitter::get_aspectRatio);
    r.Method("set_aspectRatio", &AspectRatioFitter::set_aspectRatio);
    r.Method("SetLayoutHorizontal", &AspectRatioFitter::SetLayoutHorizontal);
    r.Method("SetLayoutVertical", &AspectRatioFitter::SetLayoutVertical);
    r.Method("SetDirty", &AspectRatioFitter::SetDirty);
}
