#pragma once
// ZorvaEngine.UI.RawImage: a maskable graphic that stretches any texture over its rect, showing the part of
// it that its uv rectangle selects.

#include "packages/ui/Core/MaskableGraphic.h"

namespace ZorvaEngine::UI
{
class RawImage : public MaskableGraphic
{
    TARVIK_CLASS(RawImage, MaskableGraphic)

public:
    RawImage();

    // The texture; else the material's main texture; else the white texture.
    Texture* get_mainTexture() override;
    Texture* get_texture() { return m_Texture; }
    void set_texture(Texture* value);
    Rect get_uvRect() { return m_UVRect; }
    void set_uvRect(Rect value);
    void SetNativeSize() override;

    Texture* m_Texture = nullptr;
    Rect m_UVRect = Rect(0.0f, 0.0f, 1.0f, 1.0f);

protected:
    void OnPopulateMesh(Mesh* m) override { MaskableGraphic::OnPopulateMesh(m); }
    void OnPopulateMesh(VertexHelper* vh) override;
};
} // namespace ZorvaEngine::UI
