/*
 * Registers the layout interfaces with the runtime, so that components can be looked up by them,
 * as the rebuilder does for elements and controllers. The bodies hold no logic.
 */
#include "packages/ui/Layout/LayoutInterfaces.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::UI::ILayoutElement, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ILayoutElement")
{
    using ZorvaEngine::UI::ILayoutElement;
    // The rebuilder calls the horizontal calculation, places widths, and only then calls the
    // vertical one, so an implementation may use its final width for its height.
    r.Method("CalculateLayoutInputHorizontal", &ILayoutElement::CalculateLayoutInputHorizontal);
    r.Method("CalculateLayoutInputVertical", &ILayoutElement::CalculateLayoutInputVertical);
    r.Method("get_minWidth", &ILayoutElement::get_minWidth);
    r.Method("get_preferredWidth", &ILayoutElement::get_preferredWidth);
    r.Method("get_flexibleWidth", &ILayoutElement::get_flexibleWidth);
    r.Method("get_minHeight", &ILayoutElement::get_minHeight);
    r.Method("get_preferredHeight", &ILayoutElement::get_preferredHeight);
    r.Method("get_flexibleHeight", &ILayoutElement::get_flexibleHeight);
    r.Method("get_layoutPriority", &ILayoutElement::get_layoutPriority);
}

TARVIK_REGISTER(ZorvaEngine::UI::ILayoutController, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ILayoutController")
{
    r.Method("SetLayoutHorizontal", &ZorvaEngine::UI::ILayoutController::SetLayoutHorizontal);
    r.Method("SetLayoutVertical", &ZorvaEngine::UI::ILayoutController::SetLayoutVertical);
}

TARVIK_REGISTER(ZorvaEngine::UI::ILayoutGroup, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ILayoutGroup")
{
    // Adds no methods of its own. A query for ILayoutController finds groups and self controllers
    // alike, and a cast to the narrower interface tells them apart.
    r.Implements<ZorvaEngine::UI::ILayoutController>();
}

TARVIK_REGISTER(ZorvaEngine::UI::ILayoutSelfController, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "ILayoutSelfController")
{
    r.Implements<ZorvaEngine::UI::ILayoutController>();
}

TARVIK_REGISTER(ZorvaEngine::UI::ILayoutIgnorer, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "ILayoutIgnorer")
{
    r.Method("get_ignoreLayout", &ZorvaEngine::UI::ILayoutIgnorer::get_ignoreLayout);
}
