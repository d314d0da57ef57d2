#include "packages/ui/Layout/LayoutUtility.h"

#include "packages/ui/Core/ListPool.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <algorithm>
#include <climits>

namespace ZorvaEngine::UI
{
namespace
{
float MinWidthOf(ILayoutElement* e)
{
    return e->get_minWidth();
}
float PreferredWidthOf(ILayoutElement* e)
{
    return e->get_preferredWidth();
}
float FlexibleWidthOf(ILayoutElement* e)
{
    return e->get_flexibleWidth();
}
float MinHeightOf(ILayoutElement* e)
{
    return e->get_minHeight();
}
float PreferredHeightOf(ILayoutElement* e)
{
    return e->get_preferredHeight();
}
float FlexibleHeightOf(ILayoutElement* e)
{
    return e->get_flexibleHeight();
}

// The one walk behind both forms; `read` is a function pointer or a delegate.
template <class Read>
float ReadLayoutProperty(RectTransform* rect, Read read, float defaultValue, ILayoutElement*& source)
{
    source = nullptr;
    if (!ZorvaEngine::Object::op_Implicit(rect))
        return 0;
    float min = defaultValue;
    int32_t maxPriority = INT32_MIN;
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    rect->GetComponents(Tarvik::TypeOf<ILayoutElement>(), components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Component* component = (*components)[i];
        auto* layoutComp = Tarvik::As<ILayoutElement>(static_cast<Tarvik::Object*>(component));
        if (layoutComp == nullptr)
            continue;
        auto* behaviour = Tarvik::As<Behaviour>(component);
        if (behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
            continue;
        const int32_t priority = layoutComp->get_layoutPriority();
        if (priority < maxPriority)
            continue;
        const float prop = read(layoutComp);
        // Negative means the element leaves this property unset.
        if (prop < 0)
            continue;
        if (priority > maxPriority)
        {
            min = prop;
            maxPriority = priority;
            source = layoutComp;
        }
        else if (prop > min)
        {
            min = prop;
            source = layoutComp;
        }
    }
    ListPool<Component*>::Release(components);
    return min;
}
} // namespace

float LayoutUtility::GetLayoutProperty(RectTransform* rect, Property property, float defaultValue,
                                       ILayoutElement*& source)
{
    return ReadLayoutProperty(rect, property, defaultValue, source);
}

float LayoutUtility::GetLayoutPropertyOf(RectTransform* rect, PropertyFunc* property, float defaultValue,
                                         ILayoutElement*& source)
{
    if (property == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(Tarvik::String::New("property"));
    return ReadLayoutProperty(
        rect, [property](ILayoutElement* e) { return property->Invoke(e); }, defaultValue, source);
}

float LayoutUtility::GetMinWidth(RectTransform* rect)
{
    return GetLayoutProperty(rect, &MinWidthOf, 0);
}

float LayoutUtility::GetPreferredWidth(RectTransform* rect)
{
    return std::max(GetLayoutProperty(rect, &MinWidthOf, 0), GetLayoutProperty(rect, &PreferredWidthOf, 0));
}

float LayoutUtility::GetFlexibleWidth(RectTransform* rect)
{
    return GetLayoutProperty(rect, &FlexibleWidthOf, 0);
}

float LayoutUtility::GetMinHeight(RectTransform* rect)
{
    return GetLayoutProperty(rect, &MinHeightOf, 0);
}

float LayoutUtility::GetPreferredHeight(RectTransform* rect)
{
    return std::max(GetLayoutProperty(rect, &MinHeightOf, 0), GetLayoutProperty(rect, &PreferredHeightOf, 0));
}

float LayoutUtility::GetFlexibleHeight(RectTransform* rect)
{
    return GetLayoutProperty(rect, &FlexibleHeightOf, 0);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::LayoutUtility, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "LayoutUtility")
{
    using ZorvaEngine::UI::LayoutUtility;
    r.Method("GetMinSize", &LayoutUtility::GetMinSize);
    r.Method("GetPreferredSize", &LayoutUtility::GetPreferredSize);
    r.Method("GetFlexibleSize", &LayoutUtility::GetFlexibleSize);
    r.Method("GetMinWidth", &LayoutUtility::GetMinWidth);
    r.Method("GetPreferredWidth", &LayoutUtility::GetPreferredWidth);
    r.Method("GetFlexibleWidth", &LayoutUtility::GetFlexibleWidth);
    r.Method("GetMinHeight", &LayoutUtility::GetMinHeight);
    r.Method("GetPreferredHeight", &LayoutUtility::GetPreferredHeight);
    r.Method("GetFlexibleHeight", &LayoutUtility::GetFlexibleHeight);
    r.Method(
        "GetLayoutProperty",
        +[](ZorvaEngine::RectTransform* rect, LayoutUtility::PropertyFunc* property, float defaultValue) -> float
        {
            ZorvaEngine::UI::ILayoutElement* source = nullptr;
            return LayoutUtility::GetLayoutPropertyOf(rect, property, defaultValue, source);
        });
    r.Method("GetLayoutProperty", &LayoutUtility::GetLayoutPropertyOf).Out(3);
}
