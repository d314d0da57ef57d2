/*
 * Stores layout sizes set by hand and asks for a new layout when one of them really changes. Each
 * setter writes through SetPropertyUtility::SetStruct and calls SetDirty only when that reports a
 * change; enabling and disabling mark the layout too. SetDirty hands this object's rect to
 * LayoutRebuilder, which finds the root to lay out, so nothing is computed here. The block at the
 * end registers the fields and methods under their runtime names.
 */
#include "packages/ui/Layout/LayoutElement.h"

#include "packages/ui/Core/PropertySetters.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
void LayoutElement::set_ignoreLayout(bool value)
{
    if (SetPropertyUtility::SetStruct(m_IgnoreLayout, value))
        SetDirty();
}
// Going from the default -1 to 40 marks the layout; setting 40 again marks nothing, so repeated
// assignments of one value cost no rebuild. The five size setters below work alike.
void LayoutElement::set_minWidth(float value)
{
    if (SetPropertyUtility::SetStruct(m_MinWidth, value))
        SetDirty();
}
void LayoutElement::set_minHeight(float value)
{
    if (SetPropertyUtility::SetStruct(m_MinHeight, value))
        SetDirty();
}
void LayoutElement::set_preferredWidth(float value)
{
    if (SetPropertyUtility::SetStruct(m_PreferredWidth, value))
        SetDirty();
}
void LayoutElement::set_preferredHeight(float value)
{
    if (SetPropertyUtility::SetStruct(m_PreferredHeight, value))
        SetDirty();
}
void LayoutElement::set_flexibleWidth(float value)
{
    if (SetPropertyUtility::SetStruct(m_FlexibleWidth, value))
        SetDirty();
}
void LayoutElement::set_flexibleHeight(float value)
{
    if (SetPropertyUtility::SetStruct(m_FlexibleHeight, value))
        SetDirty();
}
// The default of 1 sits above the 0 that LayoutGroup reports, so on a shared object this element's
// non-negative sizes win until the priority is lowered.
void LayoutElement::set_layoutPriority(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_LayoutPriority, value))
        SetDirty();
}

void LayoutElement::OnEnable()
{
    UIBehaviour::OnEnable();
    // Earlier passes left this component's sizes out while it was off, so the layout has to run
    // again.
    SetDirty();
}

void LayoutElement::OnDisable()
{
    // The groups above must lay out again without these sizes, as the calculation pass drops
    // disabled behaviours.
    SetDirty();
    UIBehaviour::OnDisable();
}

void LayoutElement::SetDirty()
{
    // Changes on an inactive element are only stored; OnEnable marks the layout when it comes
    // back.
    if (!IsActive())
        return;
    // A transform that is no RectTransform becomes null here, which the rebuilder ignores.
    LayoutRebuilder::MarkLayoutForRebuild(Tarvik::As<RectTransform>(get_transform()));
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::LayoutElement, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "LayoutElement")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::LayoutElement;
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    r.Implements<ZorvaEngine::UI::ILayoutIgnorer>();
    r.Field("m_IgnoreLayout", &LayoutElement::m_IgnoreLayout).Attribute<SerializeField>();
    r.Field("m_MinWidth", &LayoutElement::m_MinWidth).Attribute<SerializeField>();
    r.Field("m_MinHeight", &LayoutElement::m_MinHeight).Attribute<SerializeField>();
    r.Field("m_PreferredWidth", &LayoutElement::m_PreferredWidth).Attribute<SerializeField>();
    r.Field("m_PreferredHeight", &LayoutElement::m_PreferredHeight).Attribute<SerializeField>();
    r.Field("m_FlexibleWidth", &LayoutElement::m_FlexibleWidth).Attribute<SerializeField>();
    r.Field("m_FlexibleHeight", &LayoutElement::m_FlexibleHeight).Attribute<SerializeField>();
    r.Field("m_LayoutPriority", &LayoutElement::m_LayoutPriority).Attribute<SerializeField>();
    r.Method("get_ignoreLayout", &LayoutElement::get_ignoreLayout);
    r.Method("set_ignoreLayout", &LayoutElement::set_ignoreLayout);
    // Both calculation methods are empty: the sizes are stored values, with nothing to work out
    // before they are read.
    r.Method("CalculateLayoutInputHorizontal", &LayoutElement::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &LayoutElement::CalculateLayoutInputVertical);
    r.Method("get_minWidth", &LayoutElement::get_minWidth);
    r.Method("set_minWidth", &LayoutElement::set_minWidth);
    r.Method("get_minHeight", &LayoutElement::get_minHeight);
    r.Method("set_minHeight", &LayoutElement::set_minHeight);
    r.Method("get_preferredWidth", &LayoutElement::get_preferredWidth);
    r.Method("set_preferredWidth", &LayoutElement::set_preferredWidth);
    r.Method("get_preferredHeight", &LayoutElement::get_preferredHeight);
    r.Method("set_preferredHeight", &LayoutElement::set_preferredHeight);
    r.Method("get_flexibleWidth", &LayoutElement::get_flexibleWidth);
    r.Method("set_flexibleWidth", &LayoutElement::set_flexibleWidth);
    r.Method("get_flexibleHeight", &LayoutElement::get_flexibleHeight);
    r.Method("set_flexibleHeight", &LayoutElement::set_flexibleHeight);
    r.Method("get_layoutPriority", &LayoutElement::get_layoutPriority);
    r.Method("set_layoutPriority", &LayoutElement::set_layoutPriority);
}
