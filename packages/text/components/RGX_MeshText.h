#pragma once
// The 3D text: a text drawn as a mesh in the scene through its object's mesh renderer and mesh filter, with one
// child sub-mesh object for every further material (fallback fonts, sprites). It rebuilds through the text
// package's rebuild manager, never through a canvas: marking it dirty queues it there, and the manager's pass
// runs its pre-render rebuild. Masking is three shader keywords on its material and a clip rectangle the caller
// gives; sorting is its renderer's.

#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Core/Vector4.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Layout/LayoutInterfaces.h"

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
class MeshFilter;
class Renderer;
class Transform;
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_SubMesh;
class TextContainer;

class RGX_MeshText final : public RGX_TextBase, public ZorvaEngine::UI::ILayoutElement
{
    TARVIK_CLASS(RGX_MeshText, RGX_TextBase)

public:
    using Vector3 = ZorvaEngine::Vector3;
    using Vector4 = ZorvaEngine::Vector4;

    RGX_MeshText();

    // Sorting is the renderer's; sub-mesh objects copy it when they are made.
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    void set_autoSizeTextContainer(bool value) override;
    // The older container component is no longer reached from a text.
    TextContainer* get_textContainer() { return nullptr; }
    ZorvaEngine::Renderer* get_meshRenderer();
    ZorvaEngine::MeshFilter* get_meshFilter();
    // Made on first use (hidden, not saved) and given to the mesh filter.
    ZorvaEngine::Mesh* get_mesh() override;
    int32_t get_maskType() const { return m_maskType; }
    void set_maskType(int32_t value);
    void SetMask(int32_t type, Vector4 maskRect);
    void SetMask(int32_t type, Vector4 maskRect, float softnessX, float softnessY);

    // Dirty marking: through the rebuild manager, materials at once.
    void SetAllDirty() override;
    void SetLayoutDirty() override;
    void SetVerticesDirty() override;
    void SetMaterialDirty() override { UpdateMaterial(); }
    void Rebuild(ZorvaEngine::UI::CanvasUpdate update) override;
    // The shared material onto the renderer when it holds another.
    void UpdateMaterial() override;
    void UpdateFontAsset() { ResolveFontAsset(); }

    // Engine messages.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;

    // Layout-element inputs: the mesh generation run over an unbounded area, writing no mesh.
    void ComputeHorizontalLayoutInput();
    void ComputeVerticalLayoutInput();
    void CalculateLayoutInputHorizontal() override { ComputeHorizontalLayoutInput(); }
    void CalculateLayoutInputVertical() override { ComputeVerticalLayoutInput(); }
    float get_minWidth() override { return m_minWidth; }
    float get_preferredWidth() override { return RGX_TextBase::get_preferredWidth(); }
    float get_flexibleWidth() override { return m_flexibleWidth; }
    float get_minHeight() override { return m_minHeight; }
    float get_preferredHeight() override { return RGX_TextBase::get_preferredHeight(); }
    float get_flexibleHeight() override { return m_flexibleHeight; }
    int32_t get_layoutPriority() override { return m_layoutPriority; }

    // Masking by keyword.
    void EnableMask();
    void DisableMask() override;
    void RefreshMask();
    void CreateMaskingInstance();

    // Sub-mesh objects, from index 1 up to the first empty entry.
    void SetSubMeshFiltersAttached(bool attached);
    void DestroySubObjects();
    SubObjectEntry SubObjectAt(int32_t index) override;

    // Where the shared operations differ for the 3D text: the renderer's material and its shadows, the render
    // queue, every buffer rescaled, a pending mask refreshed before a rebuild.
    void TakeDefaultFontMaterial() override;
    void ChooseFontMaterial() override;
    void ApplyFaceColor(Color32 color) override;
    void ApplyOutlineColor(Color32 color) override;
    void ApplyOutlineWidth(float width) override;
    void ApplyDepthTest() override;
    Material* CullingMaterial() override;
    int32_t RescaledBufferCount() override;
    void BeforeRebuild() override;

    // The set-up, layout and vertex passes as the 3D text runs them.
    int32_t PrepareCharacters(Tarvik::Array<RGX_UnicodeChar>* parseBuffer) override;
    void GenerateMesh() override;
    void ClearLayoutGeometry(LayoutClear cause) override;
    float FontScaleFactor() override { return m_orthographicMode ? 1.0f : 0.1f; }
    int32_t DecorationVerticesPerCharacter() override { return m_isVolumetricText ? 8 : 4; }
    void CopyGlyphToBuffers(int32_t index) override { WriteCharacterQuad(index, m_isVolumetricText); }

    bool m_savedAutoSizing = false;
    ZorvaEngine::Renderer* m_meshRenderer = nullptr;
    ZorvaEngine::MeshFilter* m_meshFilter = nullptr;
    int32_t m_unicodeBufferInitialSize = 8;
    Tarvik::Array<RGX_SubMesh*>* m_subMeshObjects = Tarvik::Array<RGX_SubMesh*>::New(8);
    bool m_maskUpdatePending = false;
    int32_t m_maskType = 0;

private:
    void ApplyMaskKeywords(int32_t type);
    // The sub-mesh object at i, or none past the table or at an empty entry.
    RGX_SubMesh* SubObject(int32_t i) const;
    // The renderer's own material copy, adopted as the instance and the shared material.
    Material* AdoptRendererMaterial();
    void SwitchShadowsOff();
};
} // namespace Zorva::Text
