#pragma once
// Mesh modifiers that edit the mesh of the graphic on their object after it was built and before its
// renderer gets it: ZorvaEngine.UI.BaseMeshEffect, their base; ZorvaEngine.UI.Shadow (a tinted copy behind
// at an offset), ZorvaEngine.UI.Outline (four copies at the diagonal offsets) and
// ZorvaEngine.UI.PositionAsUV1 (each vertex's position into its second texture coordinate).

#include "packages/ui/Core/Graphic.h"

namespace ZorvaEngine::UI
{
class BaseMeshEffect : public UIBehaviour, public IMeshModifier
{
    TARVIK_CLASS(BaseMeshEffect, UIBehaviour)

public:
    BaseMeshEffect() = default;

    Graphic* get_graphic();
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    // Wraps the mesh in a vertex helper for the helper form and writes the result back.
    void ModifyMesh(Mesh* mesh) override;
    void ModifyMesh(VertexHelper* vh) override = 0;

    Graphic* m_Graphic = nullptr;
};

class Shadow : public BaseMeshEffect
{
    TARVIK_CLASS(Shadow, BaseMeshEffect)

public:
    Shadow() = default;

    static constexpr float kMaxEffectDistance = 600.0f;

    Color get_effectColor() { return m_EffectColor; }
    void set_effectColor(Color value);
    Vector2 get_effectDistance() { return m_EffectDistance; }
    // Each component clamped to -600 ... 600.
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    // The records in [start, end) become the shadow copy; the untouched ones are appended after all others.
    void ApplyShadowZeroAlloc(Tarvik::List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x,
                              float y);
    void ApplyShadow(Tarvik::List<UIVertex>* verts, Color32 color, int32_t start, int32_t end, float x, float y)
    {
        ApplyShadowZeroAlloc(verts, color, start, end, x, y);
    }
    void ModifyMesh(Mesh* mesh) override { BaseMeshEffect::ModifyMesh(mesh); }
    void ModifyMesh(VertexHelper* vh) override;

    Color m_EffectColor = Color(0.0f, 0.0f, 0.0f, 0.5f);
    Vector2 m_EffectDistance = Vector2(1.0f, -1.0f);
    bool m_UseGraphicAlpha = true;
};

class Outline final : public Shadow
{
    TARVIK_CLASS(Outline, Shadow)

public:
    Outline() = default;

    void ModifyMesh(Mesh* mesh) override { BaseMeshEffect::ModifyMesh(mesh); }
    void ModifyMesh(VertexHelper* vh) override;
};

class PositionAsUV1 final : public BaseMeshEffect
{
    TARVIK_CLASS(PositionAsUV1, BaseMeshEffect)

public:
    PositionAsUV1() = default;

    void ModifyMesh(Mesh* mesh) override { BaseMeshEffect::ModifyMesh(mesh); }
    // Runs whether the component is enabled or not.
    void ModifyMesh(VertexHelper* vh) override;
};
} // namespace ZorvaEngine::UI
