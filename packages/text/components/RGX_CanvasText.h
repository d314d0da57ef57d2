#pragma once
// A text inside a UI canvas. Its mesh goes to the canvas renderer on its object and every further material
// (fallback fonts, sprite sheets) to a child sub-mesh object with a canvas renderer of its own. It rebuilds
// through the UI package's canvas update registry, is masked by stencil and clipped by rectangle masks like any
// maskable graphic, and answers layout groups with the preferred sizes the text base measures.

#include "packages/text/components/RGX_TextBase.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Layout/LayoutInterfaces.h"

#include "Tarvik/ClassOf.h"

namespace ZorvaEngine
{
class Canvas;
class CanvasRenderer;
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_CanvasSubMesh;

class RGX_CanvasText final : public RGX_TextBase, public ZorvaEngine::UI::ILayoutElement
{
    TARVIK_CLASS(RGX_CanvasText, RGX_TextBase)

public:
    using Rect = ZorvaEngine::Rect;

    RGX_CanvasText();

    // Accessors.
    Material* get_materialForRendering() override;
    bool get_autoSizeTextContainer() override { return m_autoSizeTextContainer; }
    void set_autoSizeTextContainer(bool value) override;
    ZorvaEngine::Mesh* get_mesh() override { return m_mesh; }
    ZorvaEngine::CanvasRenderer* get_canvasRenderer();
    ZorvaEngine::Vector4 get_maskOffset() const { return m_maskOffset; }
    void set_maskOffset(ZorvaEngine::Vector4 value);
    ZorvaEngine::Texture* get_mainTexture() override;

    // Dirty marking and the registry's rebuild.
    void SetAllDirty() override;
    void SetLayoutDirty() override;
    void SetVerticesDirty() override;
    void SetMaterialDirty() override;
    void Rebuild(ZorvaEngine::UI::CanvasUpdate update) override;

    // Masking and clipping.
    Material* GetModifiedMaterial(Material* baseMaterial) override { return StencilledMaterial(baseMaterial); }
    Material* StencilledMaterial(Material* material);
    void RecalculateMasking() override;
    void Cull(Rect clipRect, bool validRect) override;
    void RefreshMask();
    void EnableMask();
    void DisableMask() override;

    // Layout inputs.
    void CalculateLayoutInputHorizontal() override;
    void CalculateLayoutInputVertical() override;
    float get_minWidth() override { return m_minWidth; }
    float get_preferredWidth() override { return RGX_TextBase::get_preferredWidth(); }
    float get_flexibleWidth() override { return m_flexibleWidth; }
    float get_minHeight() override { return m_minHeight; }
    float get_preferredHeight() override { return RGX_TextBase::get_preferredHeight(); }
    float get_flexibleHeight() override { return m_flexibleHeight; }
    int32_t get_layoutPriority() override { return m_layoutPriority; }

    // Operations the canvas text does its own way.
    Material* InstanceMaterial(Material* material) override;
    void ApplyFaceColor(Color32 color) override;
    void ApplyOutlineColor(Color32 color) override;
    void ApplyOutlineWidth(float width) override;
    void ApplyDepthTest() override;
    void FadeColor(Color color, float duration, bool ignoreTimeScale, bool useAlpha) override;
    void FadeAlpha(float alpha, float duration, bool ignoreTimeScale) override;
    int32_t PrepareCharacters(Tarvik::Array<RGX_UnicodeChar>* parseBuffer) override;
    void GenerateMesh() override;
    // Every canvas renderer of the text without a mesh.
    void ClearGeometry() override;
    // Buffer 0 resized to room for one character (or none) and given to the canvas renderer.
    void ClearGeometry(bool oneCharacter) override;
    void SyncSubObjectPivots();
    void UpdateFontAsset() { ResolveFontAsset(); }

    // Engine messages.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCanvasHierarchyChanged() override;
    void OnTransformParentChanged() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;
    // The first active and enabled canvas on the object or its parents.
    ZorvaEngine::Canvas* FindEnabledCanvas();

    // Hooks of the shared operations and the mesh generation.
    SubObjectEntry SubObjectAt(int32_t index) override;
    bool FindOutput() override;
    void PresentMesh(ZorvaEngine::Mesh* mesh, int32_t materialIndex) override;
    void ChooseFontMaterial() override;
    void FinishFontAsset() override;
    Material* CullingMaterial() override { return get_materialForRendering(); }
    float GlyphScaleFactor(float lossyScaleY) override;
    void BeforeMeshUpload() override;
    void AfterMainMeshUpload() override;
    void AfterSubMeshUpload(int32_t materialIndex) override;

    static constexpr int32_t kInitialSubMeshSlots = 8;
    // The warning of Awake when no font asset is found, after the object's name.
    static constexpr const char* kNoFontAssetOnAwake =
        " has a canvas text without a font asset, and the text settings name no default one: it stays inert.";

    // Made by the constructor: entry 0 stays empty, entry i draws material i.
    Tarvik::Array<RGX_CanvasSubMesh*>* m_subTextObjects = nullptr;
    ZorvaEngine::Canvas* m_canvas = nullptr;
    int32_t m_unicodeBufferInitialSize = 8;
    Material* m_baseMaterial = nullptr;
    int32_t m_stencilID = 0;
    ZorvaEngine::Vector4 m_maskOffset{0, 0, 0, 0};

    // Values read once a mesh generation for the glyph scale.
    bool m_canvasHasCamera = false;
    int32_t m_canvasRenderMode = 0;
    float m_canvasScaleFactor = 1.0f;

protected:
    void UpdateMaterial() override;
    // The colour property on the instance material, made from the shared one when there is none.
    void SetInstanceColor(int32_t property, Color32 color);
    void UpdateGeometry() override {}
};
} // namespace Zorva::Text
