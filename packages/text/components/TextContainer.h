#pragma once
// The older layout component of the text package: a rectangle size, a pivot with its nine-way anchor and four
// margins, kept in step with the object's rectangle transform and pushed into the text on the same object.
// The text components no longer read it; objects that still carry it keep working. Marked obsolete.

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Core/UIBehaviour.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class RectTransform;
}

namespace Zorva::Text
{
class RGX_TextBase;

class TextContainer final : public ZorvaEngine::UI::UIBehaviour
{
    TARVIK_CLASS(TextContainer, ZorvaEngine::UI::UIBehaviour)

public:
    using Vector2 = ZorvaEngine::Vector2;
    using Vector3 = ZorvaEngine::Vector3;
    using Vector4 = ZorvaEngine::Vector4;
    using Rect = ZorvaEngine::Rect;

    static constexpr const char* kObsoleteNotice = "The TextContainer is now obsolete. Use the RectTransform instead.";
    // Anchor 9: the pivot is none of the nine.
    static constexpr int32_t kNoAnchor = 9;

    TextContainer() = default;

    bool get_hasChanged() const { return m_hasChanged; }
    void set_hasChanged(bool value) { m_hasChanged = value; }
    Vector2 get_pivot() const { return m_pivot; }
    void set_pivot(Vector2 value);
    int32_t get_anchorPosition() const { return m_anchorPosition; }
    void set_anchorPosition(int32_t value);
    Rect get_rect() const { return m_rect; }
    void set_rect(Rect value);
    Vector2 get_size() const { return Vector2(m_rect.m_Width, m_rect.m_Height); }
    void set_size(Vector2 value);
    float get_width() const { return m_rect.m_Width; }
    void set_width(float value);
    float get_height() const { return m_rect.m_Height; }
    void set_height(float value);
    bool get_isDefaultWidth() const { return m_isDefaultWidth; }
    bool get_isDefaultHeight() const { return m_isDefaultHeight; }
    bool get_isAutoFitting() const { return m_isAutoFitting; }
    void set_isAutoFitting(bool value) { m_isAutoFitting = value; }
    Tarvik::Array<Vector3>* get_corners() const { return m_corners; }
    Tarvik::Array<Vector3>* get_worldCorners() const { return m_worldCorners; }
    Vector4 get_margins() const { return m_margins; }
    void set_margins(Vector4 value);
    ZorvaEngine::RectTransform* get_rectTransform();
    RGX_TextBase* get_textComponent();

    void Awake() override;
    void OnEnable() override { ContainerChanged(); }
    void OnDisable() override {}
    void OnRectTransformDimensionsChange() override;

    // The nine anchors and their pivots; a pivot off the nine is anchor 9, an anchor off 0..8 the pivot (0, 0).
    static int32_t AnchorFromPivot(Vector2 pivot);
    static Vector2 PivotFromAnchor(int32_t anchor);

    static Vector2 s_defaultSize;

    bool m_hasChanged = false;
    Vector2 m_pivot{0, 0};
    int32_t m_anchorPosition = 4;
    Rect m_rect{};
    bool m_isDefaultWidth = false;
    bool m_isDefaultHeight = false;
    bool m_isAutoFitting = false;
    Tarvik::Array<Vector3>* m_corners = Tarvik::Array<Vector3>::New(4);
    Tarvik::Array<Vector3>* m_worldCorners = Tarvik::Array<Vector3>::New(4);
    Vector4 m_margins{0, 0, 0, 0};
    ZorvaEngine::RectTransform* m_rectTransform = nullptr;
    RGX_TextBase* m_textComponent = nullptr;

private:
    void ContainerChanged();
    void UpdateCorners();
    void SetRectSize(float width, float height);
};
} // namespace Zorva::Text
