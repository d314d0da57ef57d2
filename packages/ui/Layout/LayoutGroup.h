#pragma once
// ZorvaEngine.UI.LayoutGroup: the base of the groups that place their child rect transforms. A group is a
// layout element (its totals are the sizes it reports to its own parent) and a controller of its children.
// The base collects the children that take part, keeps the totals per axis, and places one child on one
// axis: anchored to the upper left corner, so positions run right and down from there.

#include "packages/ui/Layout/LayoutInterfaces.h"

#include "ScriptAPI/Core/RectOffset.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/TextRendering/TextLayoutSettings.h"

#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class LayoutGroup : public UIBehaviour, public ILayoutElement, public ILayoutGroup
{
    TARVIK_CLASS(LayoutGroup, UIBehaviour)

public:
    LayoutGroup() = default;

    // Made on first use: an object built without its constructor (loaded, or probed by the runtime) has none.
    RectOffset* get_padding()
    {
        if (m_Padding == nullptr)
            m_Padding = Tarvik::New<RectOffset>();
        return m_Padding;
    }
    void set_padding(RectOffset* value);
    TextAnchor get_childAlignment() { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value) { SetProperty(m_ChildAlignment, value); }
    RectTransform* get_rectTransform();
    Tarvik::List<RectTransform*>* get_rectChildren() { return m_RectChildren; }

    // Collects the children that take part; the groups then compute their horizontal sizes.
    void CalculateLayoutInputHorizontal() override;
    float get_minWidth() override { return GetTotalMinSize(0); }
    float get_preferredWidth() override { return GetTotalPreferredSize(0); }
    float get_flexibleWidth() override { return GetTotalFlexibleSize(0); }
    float get_minHeight() override { return GetTotalMinSize(1); }
    float get_preferredHeight() override { return GetTotalPreferredSize(1); }
    float get_flexibleHeight() override { return GetTotalFlexibleSize(1); }
    int32_t get_layoutPriority() override { return 0; }

    float GetTotalMinSize(int32_t axis) { return m_TotalMinSize.get_Item(axis); }
    float GetTotalPreferredSize(int32_t axis) { return m_TotalPreferredSize.get_Item(axis); }
    float GetTotalFlexibleSize(int32_t axis) { return m_TotalFlexibleSize.get_Item(axis); }
    // Where a run of the given length starts: the padding plus the alignment's share of the surplus.
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding);
    // The same with the rect's size on the axis already read: a placement loop reads it once.
    float GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding, float availableSpace);
    // 0, 0.5 or 1: the column (axis 0) or row (axis 1) of the child alignment.
    float GetAlignmentOnAxis(int32_t axis);
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis);
    void SetChildAlongAxis(RectTransform* rect, int32_t axis, float pos)
    {
        SetChildAlongAxisWithScale(rect, axis, pos, 1.0f);
    }
    void SetChildAlongAxis(RectTransform* rect, int32_t axis, float pos, float size)
    {
        SetChildAlongAxisWithScale(rect, axis, pos, size, 1.0f);
    }
    void SetChildAlongAxisWithScale(RectTransform* rect, int32_t axis, float pos, float scaleFactor);
    void SetChildAlongAxisWithScale(RectTransform* rect, int32_t axis, float pos, float size, float scaleFactor);
    // No parent, or a parent without a layout group.
    bool get_isRootLayoutGroup();

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    void OnRectTransformDimensionsChange() override;
    virtual void OnTransformChildrenChanged() { SetDirty(); }

    // Stores a changed value and dirties the layout; an equal value changes nothing.
    template <class T> void SetProperty(T& currentValue, T newValue)
    {
        if constexpr (requires { currentValue.Equals(newValue); })
        {
            if (currentValue.Equals(newValue))
                return;
        }
        else if (currentValue == newValue)
            return;
        currentValue = newValue;
        SetDirty();
    }
    // Marks the layout now; while the layout pass runs, one frame later.
    void SetDirty();
    static Tarvik::Enumerator DelayedSetDirty(RectTransform* rectTransform);

    RectOffset* m_Padding = nullptr;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    RectTransform* m_Rect = nullptr;
    Vector2 m_TotalMinSize = Vector2(0, 0);
    Vector2 m_TotalPreferredSize = Vector2(0, 0);
    Vector2 m_TotalFlexibleSize = Vector2(0, 0);
    Tarvik::List<RectTransform*>* m_RectChildren = Tarvik::New<Tarvik::List<RectTransform*>>();
};
} // namespace ZorvaEngine::UI
