#pragma once
// One further material of a canvas text: a maskable graphic on a child object that draws the characters of a
// fallback font, a sprite asset or a material chosen by markup through its own canvas renderer. The owning text
// writes the geometry into the canvas renderer; this object only keeps its material state, takes part in stencil
// masking (the package's shared stencil copies) and rect clipping, and passes dirty requests to the owner.

#include "packages/text/core/TextImage.h"
#include "packages/text/materials/MaterialReference.h"
#include "packages/ui/Core/MaskableGraphic.h"

#include "Tarvik/ClassOf.h"

namespace Zorva::Text
{
class RGX_FontAsset;
class RGX_SpriteAsset;
class RGX_TextBase;

class RGX_CanvasSubMesh final : public ZorvaEngine::UI::MaskableGraphic
{
    TARVIK_CLASS(RGX_CanvasSubMesh, ZorvaEngine::UI::MaskableGraphic)

public:
    using Material = ZorvaEngine::Material;

    // The child drawing the reference's material, stretched over the owner's rect with the owner's pivot.
    static RGX_CanvasSubMesh* AddSubTextObject(RGX_TextBase* owner, MaterialReference materialReference);
    static Material* CreateMaterialInstance(Material* source);

    RGX_FontAsset* get_fontAsset() const { return m_fontAsset; }
    void set_fontAsset(RGX_FontAsset* value) { m_fontAsset = value; }
    RGX_SpriteAsset* get_spriteAsset() const { return m_spriteAsset; }
    void set_spriteAsset(RGX_SpriteAsset* value) { m_spriteAsset = value; }
    Material* get_fallbackSourceMaterial() const { return m_fallbackSourceMaterial; }
    void set_fallbackSourceMaterial(Material* value) { m_fallbackSourceMaterial = value; }
    bool get_isDefaultMaterial() const { return m_isDefaultMaterial; }
    void set_isDefaultMaterial(bool value) { m_isDefaultMaterial = value; }
    float get_padding() const { return m_padding; }
    void set_padding(float value) { m_padding = value; }
    int32_t get_materialReferenceIndex() const { return m_materialReferenceIndex; }

    Material* get_sharedMaterial() const { return m_sharedMaterial; }
    Material* get_baseMaterial() const { return m_sharedMaterial; }
    void set_sharedMaterial(Material* value) { SetSharedMaterial(value); }
    void SetSharedMaterial(Material* material);
    // An instance of the shared material, made when the source changed.
    Material* get_material() override { return GetMaterial(m_sharedMaterial); }
    // System.NullReferenceException for a null material while one is set.
    void set_material(Material* value) override;
    Material* get_fallbackMaterial() const { return m_fallbackMaterial; }
    void set_fallbackMaterial(Material* value);

    ZorvaEngine::Mesh* get_mesh();
    void set_mesh(ZorvaEngine::Mesh* value) { m_mesh = value; }
    RGX_TextBase* get_textComponent() const { return m_textComponent; }

    // Graphic: the atlas of the shared material, drawn through the material modifiers of this object.
    ZorvaEngine::Texture* get_mainTexture() override;
    Material* get_materialForRendering() override;
    Material* GetModifiedMaterial(Material* baseMaterial) override;

    float GetPaddingForMaterial() { return GetPaddingForMaterial(m_sharedMaterial); }
    float GetPaddingForMaterial(Material* material);
    void UpdateMeshPadding(bool extraPadding, bool isUsingBold);
    void SetAllDirty() override {}
    void SetLayoutDirty() override {}
    void SetVerticesDirty() override;
    void SetMaterialDirty() override;
    void SetPivotDirty();
    void Cull(ZorvaEngine::Rect clipRect, bool validRect) override;
    void Rebuild(ZorvaEngine::UI::CanvasUpdate update) override;
    void RecalculateMasking() override;
    void RefreshMaterial() { UpdateMaterial(); }
    Material* GetRendererMaterial();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

    RGX_FontAsset* m_fontAsset = nullptr;
    RGX_SpriteAsset* m_spriteAsset = nullptr;
    Material* m_material = nullptr;
    Material* m_sharedMaterial = nullptr;
    Material* m_fallbackMaterial = nullptr;
    Material* m_fallbackSourceMaterial = nullptr;
    bool m_isDefaultMaterial = false;
    float m_padding = 0.0f;
    ZorvaEngine::Mesh* m_mesh = nullptr;
    RGX_TextBase* m_textComponent = nullptr;
    bool m_isRegisteredForEvents = false;
    bool m_materialDirty = false;
    int32_t m_materialReferenceIndex = 0;

    static constexpr const char* kGeometryLogLine = "A text sub-mesh's geometry is written by its text.";

protected:
    void UpdateMaterial() override;
    void UpdateGeometry() override;

private:
    Material* GetMaterial(Material* source);
};
} // namespace Zorva::Text
