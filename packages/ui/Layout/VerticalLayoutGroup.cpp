/*
 * Registers the vertical group with the script runtime and exposes its four layout passes by name;
 * the passes themselves are the overrides in the header, which forward to the base class.
 */
#include "packages/ui/Layout/VerticalLayoutGroup.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::UI::VerticalLayoutGroup, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "VerticalLayoutGroup")
{
    using ZorvaEngine::UI::VerticalLayoutGroup;
    r.Method("CalculateLayoutInputHorizontal", &VerticalLayoutGroup::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &VerticalLayoutGroup::CalculateLayoutInputVertical);
    r.Method("SetLayoutHorizontal", &VerticalLayoutGroup::SetLayoutHorizontal);
    r.Method("SetLayoutVertical", &VerticalLayoutGroup::SetLayoutVertical);
}
