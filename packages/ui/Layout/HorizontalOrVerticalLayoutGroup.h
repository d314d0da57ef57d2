#pragma once
// ZorvaEngine.UI.HorizontalOrVerticalLayoutGroup: the row and the column. Along the main axis the children
// follow each other with spacing, growing from their minimum toward their preferred size as the rect allows
// and sharing any surplus by their flexible sizes; across it each child fills the inner height (or width) up
// to its own limits. Uncontrolled children keep their sizes and are only moved.

#include "packages/ui/Layout/LayoutGroup.h"

namespace ZorvaEngine::UI
{
class HorizontalOrVerticalLayoutGroup : public LayoutGroup
{
    TARVIK_CLASS(HorizontalOrVerticalLayoutGroup, LayoutGroup)

public:
    HorizontalOrVerticalLayoutGroup() = default;

    float get_spacing() { return m_Spacing; }
    void set_spacing(float value) { SetProperty(m_Spacing, value); }
    bool get_childForceExpandWidth() { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetProperty(m_ChildForceExpandWidth, value); }
    bool get_childForceExpandHeight() { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetProperty(m_ChildForceExpandHeight, value); }
    bool get_childControlWidth() { return m_ChildControlWidth; }
    void set_childControlWidth(bool value) { SetProperty(m_ChildControlWidth, value); }
    bool get_childControlHeight() { return m_ChildControlHeight; }
    void set_childControlHeight(bool value) { SetProperty(m_ChildControlHeight, value); }
    bool get_childScaleWidth() { return m_ChildScaleWidth; }
    void set_childScaleWidth(bool value) { SetProperty(m_ChildScaleWidth, value); }
    bool get_childScaleHeight() { return m_ChildScaleHeight; }
    void set_childScaleHeight(bool value) { SetProperty(m_ChildScaleHeight, value); }

    // The group's totals on an axis from its collected children.
    void CalcAlongAxis(int32_t axis, bool isVertical);
    void SetChildrenAlongAxis(int32_t axis, bool isVertical);

    float m_Spacing = 0;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;
    bool m_ChildControlWidth = true;
    bool m_ChildControlHeight = true;
    bool m_ChildScaleWidth = false;
    bool m_ChildScaleHeight = false;

private:
    void GetChildSizes(RectTransform* child, int32_t axis, bool controlSize, bool childForceExpand, float& min,
                       float& preferred, float& flexible);
};
} // namespace ZorvaEngine::UI
