/*
 * Registers the row layout's four layout passes by name; it adds no fields, since the settings it
 * uses are registered with its base class HorizontalOrVerticalLayoutGroup.
 */
#include "packages/ui/Layout/HorizontalLayoutGroup.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::UI::HorizontalLayoutGroup, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "HorizontalLayoutGroup")
{
    using ZorvaEngine::UI::HorizontalLayoutGroup;
    r.Method("CalculateLayoutInputHorizontal", &HorizontalLayoutGroup::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &HorizontalLayoutGroup::CalculateLayoutInputVertical);
    r.Method("SetLayoutHorizontal", &HorizontalLayoutGroup::SetLayoutHorizontal);
    r.Method("SetLayoutVertical", &HorizontalLayoutGroup::SetLayoutVertical);
}
