/*
 * Answers what size a rect wants by polling the layout elements on it. Every query goes through
 * ForEachLayoutElement, which feeds the enabled elements to a PropertyChoice, and the choice keeps
 * the winning value together with the element that gave it. The single-property getters make one
 * walk per property, while GetSizes fills three choices in one walk. No state is kept between
 * calls, so each answer reflects the components as they are at that moment. The registration at
 * the end exposes the queries to scripts, apart from GetSizes.
 */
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
// These small readers give each getter a plain function address that fits LayoutUtility::Property.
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

// One property's choice among the elements of a rect: the highest priority that sets it (not negative), the
// largest value among equal priorities; the first such element stays the source on a tie.
struct PropertyChoice
{
    float best;
    // Starts at the lowest possible priority, so the first element with a value of zero or more is
    // accepted whatever its priority, negative ones included.
    int32_t maxPriority = INT32_MIN;
    ILayoutElement* source = nullptr;

    // Offers of 50 and then 80 at priority 1 leave 80; a later 30 at priority 2 replaces it
    // although it is smaller. A value of -1 at priority 3 is dropped without raising maxPriority,
    // so an element that leaves a property unset does not hide the ones below it.
    void Offer(ILayoutElement* element, int32_t priority, float value)
    {
        if (priority < maxPriority || value < 0)
            return;
        if (priority > maxPriority)
        {
            best = value;
            maxPriority = priority;
            source = element;
        }
        else if (value > best)
        {
            best = value;
            source = element;
        }
    }
};

// The walk behind every query: each enabled element of the rect, in component order, with its priority.
template <class Visit> bool ForEachLayoutElement(RectTransform* rect, Visit visit)
{
    // False means only that the rect is null or destroyed. A live rect without elements returns
    // true, and the caller then keeps its default.
    if (!ZorvaEngine::Object::op_Implicit(rect))
        return false;
    // The list stays out of the pool until the last visit is done, because an element's getter may
    // itself ask for sizes and needs a list of its own.
    Tarvik::List<Component*>* components = ListPool<Component*>::Get();
    rect->GetComponents(Tarvik::TypeOf<ILayoutElement>(), components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        Component* component = (*components)[i];
        auto* layoutComp = Tarvik::As<ILayoutElement>(static_cast<Tarvik::Object*>(component));
        if (layoutComp == nullptr)
            continue;
        auto* behaviour = Tarvik::As<Behaviour>(component);
        // Only behaviours can be switched off; an element that is not a Behaviour counts
        // regardless.
        if (behaviour != nullptr && !behaviour->get_isActiveAndEnabled())
            continue;
        visit(layoutComp, layoutComp->get_layoutPriority());
    }
    ListPool<Component*>::Release(components);
    return true;
}

// Shared by the function-pointer and the delegate form; Read is whatever can be called with an
// element to give a float.
template <class Read>
float ReadLayoutProperty(RectTransform* rect, Read read, float defaultValue, ILayoutElement*& source)
{
    PropertyChoice choice{defaultValue};
    // The priority is asked before the value, and a lower priority is not asked for its value at all.
    const bool present = ForEachLayoutElement(rect,
                                              [&](ILayoutElement* element, int32_t priority)
                                              {
                                                  if (priority >= choice.maxPriority)
                                                      choice.Offer(element, priority, read(element));
                                              });
    // Stays null when the rect is missing or no element set the property, so callers can tell a
    // default from a reported value.
    source = choice.source;
    return present ? choice.best : 0;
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
    // Checked before the walk, so a null delegate throws even for a rect that has no elements.
    if (property == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(Tarvik::String::New("property"));
    return ReadLayoutProperty(
        rect, [property](ILayoutElement* e) { return property->Invoke(e); }, defaultValue, source);
}

void LayoutUtility::GetSizes(RectTransform* rect, int32_t axis, float& min, float& preferred, float& flexible)
{
    // One choice per property, because the winners may differ: one element can supply the minimum
    // while another of lower priority supplies the preferred size.
    PropertyChoice minChoice{0};
    PropertyChoice preferredChoice{0};
    PropertyChoice flexibleChoice{0};
    const bool horizontal = axis == 0;
    const bool present = ForEachLayoutElement(
        rect,
        [&](ILayoutElement* element, int32_t priority)
        {
            if (priority >= minChoice.maxPriority)
                minChoice.Offer(element, priority, horizontal ? element->get_minWidth() : element->get_minHeight());
            if (priority >= preferredChoice.maxPriority)
                preferredChoice.Offer(element, priority,
                                      horizontal ? element->get_preferredWidth() : element->get_preferredHeight());
            if (priority >= flexibleChoice.maxPriority)
                flexibleChoice.Offer(element, priority,
                                     horizontal ? element->get_flexibleWidth() : element->get_flexibleHeight());
        });
    min = present ? minChoice.best : 0;
    // Raised to the minimum as in GetPreferredWidth and GetPreferredHeight: a minimum of 100 with
    // a preferred size of 60 gives 100.
    preferred = present ? std::max(minChoice.best, preferredChoice.best) : 0;
    flexible = present ? flexibleChoice.best : 0;
}

float LayoutUtility::GetMinWidth(RectTransform* rect)
{
    return GetLayoutProperty(rect, &MinWidthOf, 0);
}

float LayoutUtility::GetPreferredWidth(RectTransform* rect)
{
    // Two separate walks, since the minimum and the preferred width may come from different
    // elements.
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
    // The overload without the source parameter; the element found is discarded.
    r.Method(
        "GetLayoutProperty",
        +[](ZorvaEngine::RectTransform* rect, LayoutUtility::PropertyFunc* property, float defaultValue) -> float
        {
            ZorvaEngine::UI::ILayoutElement* source = nullptr;
            return LayoutUtility::GetLayoutPropertyOf(rect, property, defaultValue, source);
        });
    // Index 3, counted from zero, is the source parameter, which scripts receive as an out
    // argument.
    r.Method("GetLayoutProperty", &LayoutUtility::GetLayoutPropertyOf).Out(3);
}
