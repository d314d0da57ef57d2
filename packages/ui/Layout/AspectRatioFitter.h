#pragma once
// ZorvaEngine.UI.AspectRatioFitter: keeps its rect at a width-to-height ratio, driven by one of its own sides
// or by fitting inside or around its parent. It applies the size at once whenever it is dirtied. A ratio of 0
// or below has no size to give and leaves the rect as it is.

#include "packages/ui/Layout/LayoutInterfaces.h"

#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"

namespace ZorvaEngine::UI
{
class AspectRatioFitter : public UIBehaviour, public ILayoutSelfController
{
    TARVIK_CLASS(AspectRatioFitter, UIBehaviour)

public:
    enum class AspectMode : int32_t
    {
        None = 0,
        WidthControlsHeight = 1,
        HeightControlsWidth = 2,
        FitInParent = 3,
        EnvelopeParent = 4,
    };

    AspectRatioFitter() = default;

    AspectMode get_aspectMode() { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    float get_aspectRatio() { return m_AspectRatio; }
    void set_aspectRatio(float value);
    RectTransform* get_rectTransform();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { UpdateRect(); }
    void SetLayoutHorizontal() override {}
    void SetLayoutVertical() override {}
    void SetDirty() { UpdateRect(); }

    AspectMode m_AspectMode = AspectMode::None;
    float m_AspectRatio = 1;
    RectTransform* m_Rect = nullptr;

private:
    void UpdateRect();
    float GetSizeDeltaToProduceSize(float size, int32_t axis);
    Vector2 GetParentSize();
};
} // namespace ZorvaEngine::UI

TARVIK_DECLARE_ENUM(ZorvaEngine::UI::AspectRatioFitter::AspectMode)
