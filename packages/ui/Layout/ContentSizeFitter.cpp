/*
 * Resizes the object's own rect on each axis where a fit mode other than Unconstrained is chosen.
 * Setters, enabling and dimension changes only queue a rebuild through LayoutRebuilder; the layout
 * pass then calls SetLayoutHorizontal and SetLayoutVertical, which both end in
 * HandleSelfFittingAlongAxis. That method asks LayoutUtility for the size of this same rect and
 * writes it back, one axis per call.
 */
#include "packages/ui/Layout/ContentSizeFitter.h"

#include "packages/ui/Layout/LayoutRebuilder.h"
#include "packages/ui/Layout/LayoutUtility.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    if (m_HorizontalFit == value)
        return;
    m_HorizontalFit = value;
    SetDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (m_VerticalFit == value)
        return;
    m_VerticalFit = value;
    SetDirty();
}

RectTransform* ContentSizeFitter::get_rectTransform()
{
    // The transform is looked up on first use and kept in m_Rect; it is fetched again if the
    // object test ever fails for the cached pointer.
    if (!ZorvaEngine::Object::op_Implicit(m_Rect))
        m_Rect = Tarvik::As<RectTransform>(get_transform());
    return m_Rect;
}

void ContentSizeFitter::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void ContentSizeFitter::OnDisable()
{
    // Marks directly rather than through SetDirty, whose IsActive test could drop the request
    // while the component is being turned off.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void ContentSizeFitter::SetDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void ContentSizeFitter::HandleSelfFittingAlongAxis(int32_t axis)
{
    const FitMode fitting = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (fitting == FitMode::Unconstrained)
        return;
    RectTransform* rect = get_rectTransform();
    // Any mode left at this point that is not MinSize is treated as PreferredSize.
    const float size = fitting == FitMode::MinSize ? LayoutUtility::GetMinSize(rect, axis)
                                                   : LayoutUtility::GetPreferredSize(rect, axis);
    rect->SetSizeWithCurrentAnchors(static_cast<RectTransform::Axis>(axis), size);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER_NESTED_ENUM(ZorvaEngine::UI::ContentSizeFitter::FitMode, ZorvaEngine::UI::ContentSizeFitter,
                            ZorvaEngine::UI::kUIImage, "ContentSizeFitter/FitMode");

TARVIK_REGISTER(ZorvaEngine::UI::ContentSizeFitter, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ContentSizeFitter")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::ContentSizeFitter;
    r.Implements<ZorvaEngine::UI::ILayoutSelfController>();
    r.Implements<ZorvaEngine::UI::ILayoutController>();
    r.Field("m_HorizontalFit", &ContentSizeFitter::m_HorizontalFit).Attribute<SerializeField>();
    r.Field("m_VerticalFit", &ContentSizeFitter::m_VerticalFit).Attribute<SerializeField>();
    // Registered without SerializeField because it is only a cache that get_rectTransform can
    // refill.
    r.Field("m_Rect", &ContentSizeFitter::m_Rect).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_horizontalFit", &ContentSizeFitter::get_horizontalFit);
    r.Method("set_horizontalFit", &ContentSizeFitter::set_horizontalFit);
    r.Method("get_verticalFit", &ContentSizeFitter::get_verticalFit);
    r.Method("set_verticalFit", &ContentSizeFitter::set_verticalFit);
    r.Method("SetLayoutHorizontal", &ContentSizeFitter::SetLayoutHorizontal);
    r.Method("SetLayoutVertical", &ContentSizeFitter::SetLayoutVertical);
    r.Method("SetDirty", &ContentSizeFitter::SetDirty);
}
