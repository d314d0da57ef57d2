/*
 * Collects a group's children, keeps its size totals and places children one axis at a time. A
 * layout pass starts with CalculateLayoutInputHorizontal, which fills m_RectChildren; the list
 * stays as it is until the next horizontal calculation, so vertical steps rely on that one having
 * run. Totals go in through SetLayoutInputForAxis and come out through the size getters. Changes
 * end in SetDirty, which asks LayoutRebuilder for a new pass, at once or a frame later when a pass
 * is running.
 */
#include "packages/ui/Layout/LayoutGroup.h"

#include "packages/ui/Core/CanvasUpdateRegistry.h"
#include "packages/ui/Core/ListPool.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "ScriptAPI/Core/SerializationAttributes.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace ZorvaEngine::UI
{
// An equal RectOffset is not taken over: the old object stays. Null is accepted, and get_padding
// makes a fresh one on the next read. Edits made directly on the stored object do not pass through
// here, so this setter cannot mark the layout for them.
void LayoutGroup::set_padding(RectOffset* value)
{
    // Both null, or the old one's value equal to the new.
    if (m_Padding == value || (m_Padding != nullptr && value != nullptr && get_padding()->Equals(value)))
        return;
    m_Padding = value;
    SetDirty();
}

RectTransform* LayoutGroup::get_rectTransform()
{
    // op_Implicit is also false for a cached object the engine has destroyed, which a plain null
    // test would let through.
    if (!ZorvaEngine::Object::op_Implicit(m_Rect))
        m_Rect = Tarvik::As<RectTransform>(get_transform());
    return m_Rect;
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    m_RectChildren->Clear();
    Tarvik::List<Component*>* toIgnoreList = ListPool<Component*>::Get();
    RectTransform* self = get_rectTransform();
    const int32_t childCount = self->get_childCount();
    for (int32_t i = 0; i < childCount; ++i)
    {
        auto* rect = Tarvik::As<RectTransform>(self->GetChild(i));
        if (rect == nullptr || !rect->get_gameObject()->get_activeInHierarchy())
            continue;
        rect->GetComponents(Tarvik::TypeOf<ILayoutIgnorer>(), toIgnoreList);
        // Left out only when every ignorer on the child asks for it.
        bool takesPart = toIgnoreList->Count() == 0;
        // The loop ends at the first ignorer that answers false: true then false keeps the child,
        // a single true drops it.
        for (int32_t j = 0; j < toIgnoreList->Count() && !takesPart; ++j)
            takesPart =
                !Tarvik::As<ILayoutIgnorer>(static_cast<Tarvik::Object*>((*toIgnoreList)[j]))->get_ignoreLayout();
        if (takesPart)
            m_RectChildren->Add(rect);
    }
    ListPool<Component*>::Release(toIgnoreList);
}

float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    return GetStartOffset(axis, requiredSpaceWithoutPadding, get_rectTransform()->get_rect().get_size().get_Item(axis));
}

float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding, float availableSpace)
{
    const float requiredSpace =
        requiredSpaceWithoutPadding +
        static_cast<float>(axis == 0 ? get_padding()->get_horizontal() : get_padding()->get_vertical());
    // With 200 available, 100 needed and 10 of padding on each side, the surplus is 80 and a
    // centred run starts at 10 + 80 * 0.5 = 50. The surplus may be negative: with 100 available it
    // is -20, and the centred start moves back to 0, so both sides share the overflow.
    const float surplusSpace = availableSpace - requiredSpace;
    const float alignmentOnAxis = GetAlignmentOnAxis(axis);
    return static_cast<float>(axis == 0 ? get_padding()->get_left() : get_padding()->get_top()) +
           surplusSpace * alignmentOnAxis;
}

float LayoutGroup::GetAlignmentOnAxis(int32_t axis)
{
    // TextAnchor counts row by row from UpperLeft at 0, so MiddleRight is 5: 5 % 3 = 2 gives 1
    // across, and 5 / 3 = 1 gives 0.5 down. The division must stay in integers.
    const auto alignment = static_cast<int32_t>(m_ChildAlignment);
    if (axis == 0)
        return static_cast<float>(alignment % 3) * 0.5f;
    return static_cast<float>(alignment / 3) * 0.5f;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    m_TotalMinSize.set_Item(axis, totalMin);
    m_TotalPreferredSize.set_Item(axis, totalPreferred);
    m_TotalFlexibleSize.set_Item(axis, totalFlexible);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int32_t axis, float pos, float scaleFactor)
{
    if (rect == nullptr)
        return;
    // sizeDelta is the child's size only when both anchors share a point, as the overload below
    // sets them.
    SetChildAlongAxisWithScale(rect, axis, pos, rect->get_sizeDelta().get_Item(axis), scaleFactor);
}

void LayoutGroup::SetChildAlongAxisWithScale(RectTransform* rect, int32_t axis, float pos, float size,
                                             float scaleFactor)
{
    if (rect == nullptr)
        return;
    // With both anchors on the upper left corner, sizeDelta is the full size and anchoredPosition
    // the pivot's offset from that corner, whatever anchors the child had before.
    rect->set_anchorMin(Vector2(0, 1));
    rect->set_anchorMax(Vector2(0, 1));
    Vector2 sizeDelta = rect->get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    rect->set_sizeDelta(sizeDelta);
    Vector2 anchoredPosition = rect->get_anchoredPosition();
    // Across, pos 10, size 100 and pivot 0.5 give 60; down, pos 10, size 40 and pivot 0.5 give -10
    // - 20 = -30, where 1 - pivot is the part above the pivot. The scale enters the offset alone:
    // at 2 the first becomes 10 + 100 * 0.5 * 2 = 110, while sizeDelta stays unscaled.
    const float pivot = rect->get_pivot().get_Item(axis);
    // Rows run downward from the top edge, where the anchors are.
    anchoredPosition.set_Item(axis, axis == 0 ? pos + size * pivot * scaleFactor
                                              : -pos - size * (1.0f - pivot) * scaleFactor);
    rect->set_anchoredPosition(anchoredPosition);
}

bool LayoutGroup::get_isRootLayoutGroup()
{
    // Only the direct parent counts; a group further up, beyond a plain object, does not.
    Transform* parent = get_transform()->get_parent();
    if (!ZorvaEngine::Object::op_Implicit(parent))
        return true;
    return parent->GetComponent(Tarvik::TypeOf<ILayoutGroup>()) == nullptr;
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    // Calls the rebuilder directly instead of SetDirty, so neither the IsActive test nor the
    // coroutine stands between switching a group off and the groups above being laid out again.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    // A nested group is sized by the group above, which dirties the layout itself.
    if (get_isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    // A request made during the pass goes through a coroutine, so the new rebuild is not queued
    // while the registry is still working on the current one.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    else
        StartCoroutine(static_cast<Tarvik::IEnumerator*>(DelayedSetDirty(get_rectTransform())));
}

Tarvik::Enumerator LayoutGroup::DelayedSetDirty(RectTransform* rectTransform)
{
    co_yield nullptr;
    // The rect may have been destroyed during the wait; the rebuilder checks for that and returns.
    LayoutRebuilder::MarkLayoutForRebuild(rectTransform);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::LayoutGroup, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "LayoutGroup")
{
    using ZorvaEngine::SerializeField;
    using ZorvaEngine::UI::LayoutGroup;
    r.Implements<ZorvaEngine::UI::ILayoutElement>();
    r.Implements<ZorvaEngine::UI::ILayoutGroup>();
    r.Implements<ZorvaEngine::UI::ILayoutController>();
    r.Field("m_Padding", &LayoutGroup::m_Padding).Attribute<SerializeField>();
    r.Field("m_ChildAlignment", &LayoutGroup::m_ChildAlignment).Attribute<SerializeField>();
    // This field, the totals and the child list carry no SerializeField: they are working state,
    // filled again by use and by the layout pass.
    r.Field("m_Rect", &LayoutGroup::m_Rect).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_TotalMinSize", &LayoutGroup::m_TotalMinSize).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_TotalPreferredSize", &LayoutGroup::m_TotalPreferredSize).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_TotalFlexibleSize", &LayoutGroup::m_TotalFlexibleSize).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_RectChildren", &LayoutGroup::m_RectChildren).Flags(Tarvik::FieldAttributes::Private);
    r.Method("get_padding", &LayoutGroup::get_padding);
    r.Method("set_padding", &LayoutGroup::set_padding);
    r.Method("get_childAlignment", &LayoutGroup::get_childAlignment);
    r.Method("set_childAlignment", &LayoutGroup::set_childAlignment);
    r.Method("get_rectTransform", &LayoutGroup::get_rectTransform);
    r.Method("get_rectChildren", &LayoutGroup::get_rectChildren);
    r.Method("CalculateLayoutInputHorizontal", &LayoutGroup::CalculateLayoutInputHorizontal);
    r.Method("get_minWidth", &LayoutGroup::get_minWidth);
    r.Method("get_preferredWidth", &LayoutGroup::get_preferredWidth);
    r.Method("get_flexibleWidth", &LayoutGroup::get_flexibleWidth);
    r.Method("get_minHeight", &LayoutGroup::get_minHeight);
    r.Method("get_preferredHeight", &LayoutGroup::get_preferredHeight);
    r.Method("get_flexibleHeight", &LayoutGroup::get_flexibleHeight);
    r.Method("get_layoutPriority", &LayoutGroup::get_layoutPriority);
    r.Method("GetTotalMinSize", &LayoutGroup::GetTotalMinSize);
    r.Method("GetTotalPreferredSize", &LayoutGroup::GetTotalPreferredSize);
    r.Method("GetTotalFlexibleSize", &LayoutGroup::GetTotalFlexibleSize);
    // The cast picks one of two overloads; the form that takes availableSpace is not registered.
    r.Method("GetStartOffset", static_cast<float (LayoutGroup::*)(int32_t, float)>(&LayoutGroup::GetStartOffset));
    r.Method("GetAlignmentOnAxis", &LayoutGroup::GetAlignmentOnAxis);
    r.Method("SetLayoutInputForAxis", &LayoutGroup::SetLayoutInputForAxis);
    r.Method("SetChildAlongAxis", static_cast<void (LayoutGroup::*)(ZorvaEngine::RectTransform*, int32_t, float)>(
                                      &LayoutGroup::SetChildAlongAxis));
    r.Method("SetChildAlongAxis",
             static_cast<void (LayoutGroup::*)(ZorvaEngine::RectTransform*, int32_t, float, float)>(
                 &LayoutGroup::SetChildAlongAxis));
    r.Method("SetChildAlongAxisWithScale",
             static_cast<void (LayoutGroup::*)(ZorvaEngine::RectTransform*, int32_t, float, float)>(
                 &LayoutGroup::SetChildAlongAxisWithScale));
    r.Method("SetChildAlongAxisWithScale",
             static_cast<void (LayoutGroup::*)(ZorvaEngine::RectTransform*, int32_t, float, float, float)>(
                 &LayoutGroup::SetChildAlongAxisWithScale));
    r.Method("get_isRootLayoutGroup", &LayoutGroup::get_isRootLayoutGroup);
    r.Method("OnTransformChildrenChanged", &LayoutGroup::OnTransformChildrenChanged);
    r.Method("SetDirty", &LayoutGroup::SetDirty);
    r.Method("DelayedSetDirty", &LayoutGroup::DelayedSetDirty);
}
