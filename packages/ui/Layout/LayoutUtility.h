#pragma once
// ZorvaEngine.UI.LayoutUtility: the minimum, preferred and flexible sizes of a rect transform on an axis, as
// its layout elements report them. Per property the element of the highest priority that sets the value (not
// negative) wins; among equal priorities the largest value. A rect without elements reports 0.

#include "packages/ui/Layout/LayoutInterfaces.h"

#include "ScriptAPI/Core/RectTransform.h"

#include "Tarvik/Delegate.h"

namespace ZorvaEngine::UI
{
class LayoutUtility final : public Tarvik::Object
{
    TARVIK_CLASS(LayoutUtility, Tarvik::Object)

public:
    using Property = float (*)(ILayoutElement*);
    using PropertyFunc = Tarvik::Func<float, ILayoutElement*>;

    static float GetMinSize(RectTransform* rect, int32_t axis)
    {
        return axis == 0 ? GetMinWidth(rect) : GetMinHeight(rect);
    }
    static float GetPreferredSize(RectTransform* rect, int32_t axis)
    {
        return axis == 0 ? GetPreferredWidth(rect) : GetPreferredHeight(rect);
    }
    static float GetFlexibleSize(RectTransform* rect, int32_t axis)
    {
        return axis == 0 ? GetFlexibleWidth(rect) : GetFlexibleHeight(rect);
    }
    static float GetMinWidth(RectTransform* rect);
    // Never below the minimum.
    static float GetPreferredWidth(RectTransform* rect);
    static float GetFlexibleWidth(RectTransform* rect);
    static float GetMinHeight(RectTransform* rect);
    static float GetPreferredHeight(RectTransform* rect);
    static float GetFlexibleHeight(RectTransform* rect);

    // GetMinSize, GetPreferredSize and GetFlexibleSize of one axis from one walk over the components.
    static void GetSizes(RectTransform* rect, int32_t axis, float& min, float& preferred, float& flexible);

    // A null or destroyed rect reads 0, not the default.
    static float GetLayoutProperty(RectTransform* rect, Property property, float defaultValue, ILayoutElement*& source);
    static float GetLayoutProperty(RectTransform* rect, Property property, float defaultValue)
    {
        ILayoutElement* source = nullptr;
        return GetLayoutProperty(rect, property, defaultValue, source);
    }
    // The forms scripts call, with the property as a delegate.
    static float GetLayoutPropertyOf(RectTransform* rect, PropertyFunc* property, float defaultValue,
                                     ILayoutElement*& source);
};
} // namespace ZorvaEngine::UI
