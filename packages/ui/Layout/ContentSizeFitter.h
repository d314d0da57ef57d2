#pragma once
// ZorvaEngine.UI.ContentSizeFitter: sizes its own rect to the minimum or preferred size its layout content
// reports. It only marks the layout dirty; the size is set when the rebuilder runs it in the layout phase.

#include "packages/ui/Layout/LayoutInterfaces.h"

#include "ScriptAPI/Core/RectTransform.h"

namespace ZorvaEngine::UI
{
class ContentSizeFitter : public UIBehaviour, public ILayoutSelfController
{
    TARVIK_CLASS(ContentSizeFitter, UIBehaviour)

public:
    enum class FitMode : int32_t
    {
        Unconstrained = 0,
        MinSize = 1,
        PreferredSize = 2,
    };

    ContentSizeFitter() = default;

    FitMode get_horizontalFit() { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode get_verticalFit() { return m_VerticalFit; }
    void set_verticalFit(FitMode value);
    RectTransform* get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { SetDirty(); }
    void SetLayoutHorizontal() override { HandleSelfFittingAlongAxis(0); }
    void SetLayoutVertical() override { HandleSelfFittingAlongAxis(1); }
    void SetDirty();

    FitMode m_HorizontalFit = FitMode::Unconstrained;
    FitMode m_VerticalFit = FitMode::Unconstrained;
    RectTransform* m_Rect = nullptr;

private:
    void HandleSelfFittingAlongAxis(int32_t axis);
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::ContentSizeFitter::FitMode)
