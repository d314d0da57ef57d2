/*
 * Does the measuring and placing shared by row and column layouts, with isVertical saying which
 * way the children run. CalcAlongAxis adds up or compares the children's sizes and stores the
 * totals for one axis; SetChildrenAlongAxis later reads those totals back to share out the rect's
 * real size. Both get each child's figures from GetChildSizes, so measuring and placing agree as
 * long as the settings and children are unchanged between the two.
 */
#include "packages/ui/Layout/HorizontalOrVerticalLayoutGroup.h"

#include "packages/ui/Layout/LayoutUtility.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine::UI
{
namespace
{
// The lower bound is tested first: with bounds the wrong way round a value above both reads the upper one.
float ClampToRange(float value, float min, float max)
{
    // Defined even when min exceeds max, unlike std::clamp: a value of 5 with min 10 and max 8
    // gives 10.
    if (value < min)
        return min;
    return value > max ? max : value;
}
} // namespace

void HorizontalOrVerticalLayoutGroup::GetChildSizes(RectTransform* child, int32_t axis, bool controlSize,
                                                    bool childForceExpand, float& min, float& preferred,
                                                    float& flexible)
{
    // A child whose size is not controlled reports its present sizeDelta as both minimum and
    // preferred, so its share of the space cannot shrink below that.
    if (!controlSize)
    {
        min = child->get_sizeDelta().get_Item(axis);
        preferred = min;
        flexible = 0;
    }
    else
        LayoutUtility::GetSizes(child, axis, min, preferred, flexible);
    // Force expand also applies to uncontrolled children: their slot grows while the child keeps
    // its size and is aligned inside it. A larger flexible value, such as 3, is kept.
    if (childForceExpand)
        flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float combinedPadding =
        static_cast<float>(axis == 0 ? get_padding()->get_horizontal() : get_padding()->get_vertical());
    const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool useScale = axis == 0 ? m_ChildScaleWidth : m_ChildScaleHeight;
    const bool childForceExpandSize = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;

    float totalMin = combinedPadding;
    float totalPreferred = combinedPadding;
    float totalFlexible = 0;
    // True when the axis runs across the children: height for a row, width for a column.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const int32_t count = m_RectChildren->Count();
    for (int32_t i = 0; i < count; ++i)
    {
        RectTransform* child = (*m_RectChildren)[i];
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, childForceExpandSize, min, preferred, flexible);
        if (useScale)
        {
            const float scaleFactor = child->get_localScale().get_Item(axis);
            min *= scaleFactor;
            preferred *= scaleFactor;
            flexible *= scaleFactor;
        }
        if (alongOtherAxis)
        {
            // Across the line the largest child decides: padding 20 with children of 30 and 50
            // gives 70, not 100. Starting from the padding leaves an empty group at 20.
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    if (!alongOtherAxis && count > 0)
    {
        // The loop added a spacing after every child, so the last one comes off. Padding 20,
        // spacing 10 and minimums 30 and 50 give 120 - 10 = 110. An empty group added none and
        // must not lose one.
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    // Keeps the preferred total from falling below the minimum, so the range divided by in
    // SetChildrenAlongAxis is not negative.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = get_rectTransform()->get_rect().get_size().get_Item(axis);
    const bool controlSize = axis == 0 ? m_ChildControlWidth : m_ChildControlHeight;
    const bool useScale = axis == 0 ? m_ChildScaleWidth : m_ChildScaleHeight;
    const bool childForceExpandSize = axis == 0 ? m_ChildForceExpandWidth : m_ChildForceExpandHeight;
    const float alignmentOnAxis = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const int32_t count = m_RectChildren->Count();
    const float combinedPadding =
        static_cast<float>(axis == 0 ? get_padding()->get_horizontal() : get_padding()->get_vertical());
    if (alongOtherAxis)
    {
        const float innerSize = size - combinedPadding;
        for (int32_t i = 0; i < count; ++i)
        {
            RectTransform* child = (*m_RectChildren)[i];
            float min, preferred, flexible;
            GetChildSizes(child, axis, controlSize, childForceExpandSize, min, preferred, flexible);
            const float scaleFactor = useScale ? child->get_localScale().get_Item(axis) : 1.0f;
            // A flexible child may fill the inner space, others stop at their preferred size. With
            // inner space 100, minimum 20 and preferred 60 the result is 60, or 100 if flexible;
            // with inner space 10 it is 20 and the child overflows.
            const float requiredSpace = ClampToRange(innerSize, min, flexible > 0 ? size : preferred);
            const float startOffset = GetStartOffset(axis, requiredSpace * scaleFactor, size);
            if (controlSize)
                SetChildAlongAxisWithScale(child, axis, startOffset, requiredSpace, scaleFactor);
            else
            {
                // Places the unchanged child within its slot: a slot of 100, a child of 60 and an
                // alignment of 0.5 shift it by 20.
                const float offsetInCell = (requiredSpace - child->get_sizeDelta().get_Item(axis)) * alignmentOnAxis;
                SetChildAlongAxisWithScale(child, axis, startOffset + offsetInCell, scaleFactor);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? get_padding()->get_left() : get_padding()->get_top());
    float itemFlexibleMultiplier = 0;
    const float surplusSpace = size - GetTotalPreferredSize(axis);
    if (surplusSpace > 0)
    {
        // With nobody to take the surplus, the children are aligned as one block. The stored total
        // includes padding, so it is taken off before the offset is worked out. Otherwise the
        // surplus is split by weight: 60 spare over a flexible total of 3 gives 20 per unit.
        if (GetTotalFlexibleSize(axis) == 0)
            pos = GetStartOffset(axis, GetTotalPreferredSize(axis) - combinedPadding, size);
        else if (GetTotalFlexibleSize(axis) > 0)
            itemFlexibleMultiplier = surplusSpace / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0;
    // Says how far the rect lies between the two totals: minimum 100, preferred 300 and size 150
    // give 0.25. Sizes outside the range are held at 0 or 1. Equal totals would divide by zero, so
    // the factor then stays 0 and children start from their minimum.
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = std::clamp((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)),
                                0.0f, 1.0f);
    for (int32_t i = 0; i < count; ++i)
    {
        RectTransform* child = (*m_RectChildren)[i];
        float min, preferred, flexible;
        GetChildSizes(child, axis, controlSize, childForceExpandSize, min, preferred, flexible);
        const float scaleFactor = useScale ? child->get_localScale().get_Item(axis) : 1.0f;
        // At a factor of 0.25 a child with minimum 20 and preferred 60 gets 30. The flexible share
        // is added only when there is surplus, as the multiplier is 0 otherwise.
        float childSize = min + (preferred - min) * minMaxLerp;
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize)
            SetChildAlongAxisWithScale(child, axis, pos, childSize, scaleFactor);
        else
        {
            const float offsetInCell = (childSize - child->get_sizeDelta().get_Item(axis)) * alignmentOnAxis;
            SetChildAlongAxisWithScale(child, axis, pos + offsetInCell, scaleFactor);
        }
        // The step uses the scaled size to match the totals, which were summed from scaled values
        // when useScale is on; an unscaled step would leave gaps or overlaps.
        pos += childSize * scaleFactor + m_Spacing;
    }
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::HorizontalOrVerticalLayoutGroup, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI",
                "HorizontalOrVerticalLayoutGroup")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::HorizontalOrVerticalLayoutGroup;
    // The spacing and the six switches are saved with the component; row and column layouts share
    // them.
    r.Field("m_Spacing", &HorizontalOrVerticalLayoutGroup::m_Spacing).Attribute<SerializeField>();
    r.Field("m_ChildForceExpandWidth", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandWidth)
        .Attribute<SerializeField>();
    r.Field("m_ChildForceExpandHeight", &HorizontalOrVerticalLayoutGroup::m_ChildForceExpandHeight)
        .Attribute<SerializeField>();
    r.Field("m_ChildControlWidth", &HorizontalOrVerticalLayoutGroup::m_ChildControlWidth).Attribute<SerializeField>();
    r.Field("m_ChildControlHeight", &HorizontalOrVerticalLayoutGroup::m_ChildControlHeight).Attribute<SerializeField>();
    r.Field("m_ChildScaleWidth", &HorizontalOrVerticalLayoutGroup::m_ChildScaleWidth).Attribute<SerializeField>();
    r.Field("m_ChildScaleHeight", &HorizontalOrVerticalLayoutGroup::m_ChildScaleHeight).Attribute<SerializeField>();
    r.Method("get_spacing", &HorizontalOrVerticalLayoutGroup::get_spacing);
    r.Method("set_spacing", &HorizontalOrVerticalLayoutGroup::set_spacing);
    r.Method("get_childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::get_childForceExpandWidth);
    r.Method("set_childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::set_childForceExpandWidth);
    r.Method("get_childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::get_childForceExpandHeight);
    r.Method("set_childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::set_childForceExpandHeight);
    r.Method("get_childControlWidth", &HorizontalOrVerticalLayoutGroup::get_childControlWidth);
    r.Method("set_childControlWidth", &HorizontalOrVerticalLayoutGroup::set_childControlWidth);
    r.Method("get_childControlHeight", &HorizontalOrVerticalLayoutGroup::get_childControlHeight);
    r.Method("set_childControlHeight", &HorizontalOrVerticalLayoutGroup::set_childControlHeight);
    r.Method("get_childScaleWidth", &HorizontalOrVerticalLayoutGroup::get_childScaleWidth);
    r.Method("set_childScaleWidth", &HorizontalOrVerticalLayoutGroup::set_childScaleWidth);
    r.Method("get_childScaleHeight", &HorizontalOrVerticalLayoutGroup::get_childScaleHeight);
    r.Method("set_childScaleHeight", &HorizontalOrVerticalLayoutGroup::set_childScaleHeight);
    // Both shared passes are registered along with the accessors, while GetChildSizes stays
    // internal to the C++ side.
    r.Method("CalcAlongAxis", &HorizontalOrVerticalLayoutGroup::CalcAlongAxis);
    r.Method("SetChildrenAlongAxis", &HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis);
}
