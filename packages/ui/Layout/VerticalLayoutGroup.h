/*
 * Turns the shared layout code into a column by passing true in each pass, with axis 0 for widths
 * and 1 for heights.
 */
#pragma once
// ZorvaEngine.UI.VerticalLayoutGroup: the children in a column, top to bottom.

#include "packages/ui/Layout/HorizontalOrVerticalLayoutGroup.h"

namespace ZorvaEngine::UI
{
class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup
{
    TARVIK_CLASS(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup)

public:
    VerticalLayoutGroup() = default;

    void CalculateLayoutInputHorizontal() override
    {
        // Only this pass calls the base calculation, so it has to run before the vertical one.
        HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal();
        CalcAlongAxis(0, true);
    }
    void CalculateLayoutInputVertical() override { CalcAlongAxis(1, true); }
    void SetLayoutHorizontal() override { SetChildrenAlongAxis(0, true); }
    void SetLayoutVertical() override { SetChildrenAlongAxis(1, true); }
};
} // namespace ZorvaEngine::UI
