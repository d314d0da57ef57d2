#pragma once
// ZorvaEngine.UI.LayoutElement: sizes set by hand for the layout groups above, overriding what other elements
// on the object report when its priority is higher. A negative value leaves that size to the others; the
// ignore flag takes the object out of its parent group's layout.

#include "packages/ui/Layout/LayoutInterfaces.h"

#include <cstdint>

namespace ZorvaEngine::UI
{
class LayoutElement : public UIBehaviour, public ILayoutElement, public ILayoutIgnorer
{
    TARVIK_CLASS(LayoutElement, UIBehaviour)

public:
    LayoutElement() = default;

    bool get_ignoreLayout() override { return m_IgnoreLayout; }
    virtual void set_ignoreLayout(bool value);
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return m_MinWidth; }
    virtual void set_minWidth(float value);
    float get_minHeight() override { return m_MinHeight; }
    virtual void set_minHeight(float value);
    float get_preferredWidth() override { return m_PreferredWidth; }
    virtual void set_preferredWidth(float value);
    float get_preferredHeight() override { return m_PreferredHeight; }
    virtual void set_preferredHeight(float value);
    float get_flexibleWidth() override { return m_FlexibleWidth; }
    virtual void set_flexibleWidth(float value);
    float get_flexibleHeight() override { return m_FlexibleHeight; }
    virtual void set_flexibleHeight(float value);
    int32_t get_layoutPriority() override { return m_LayoutPriority; }
    virtual void set_layoutPriority(int32_t value);

    void OnEnable() override;
    void OnTransformParentChanged() override { SetDirty(); }
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { SetDirty(); }
    void OnBeforeTransformParentChanged() override { SetDirty(); }

    bool m_IgnoreLayout = false;
    float m_MinWidth = -1;
    float m_MinHeight = -1;
    float m_PreferredWidth = -1;
    float m_PreferredHeight = -1;
    float m_FlexibleWidth = -1;
    float m_FlexibleHeight = -1;
    int32_t m_LayoutPriority = 1;

protected:
    void SetDirty();
};
} // namespace ZorvaEngine::UI
