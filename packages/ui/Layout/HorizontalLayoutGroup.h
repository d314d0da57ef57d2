/*
 * Binds the shared layout code to a row by passing isVertical as false in all four passes, with
 * axis 0 for width and 1 for height.
 */
#pragma once
// ZorvaEngine.UI.HorizontalLayoutGroup: the children in a row, left to right.

#include "packages/ui/Layout/HorizontalOrVerticalLayoutGroup.h"

namespace ZorvaEngine::UI
{
class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
    TARVIK_CLASS(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    HorizontalLayoutGroup() = default;

    void CalculateLayoutInputHorizontal() override
    {
        // Runs before m_RectChildren is first read; the vertical pass does not repeat it.
        HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, false);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, false); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, false); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, false); }
};
} // namespace ZorvaEngine::UI
