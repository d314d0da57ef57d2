#pragma once
// The component every visible UI element carries. The UI package fills it (mesh, materials, textures,
// colour, clip rectangle, cull flag); its only product is one or two render instructions in its canvas's
// list. Setters never touch the list: they store, raise dirty bits and register with the canvas manager;
// once per frame, after the canvas's jobs of the previous frame completed, SyncDirtyElements copies the
// changes in a fixed order.

#include <cstdint>

#include "Modules/UI/UIStructs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Material;
class Mesh;
class Texture;
class Transform;

namespace UI
{
class Canvas;

class CanvasRenderer : public Component
{
    ZORVA_DECLARE_OBJECT(CanvasRenderer, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum DirtyBits : uint16_t
    {
        kDirtyCanvasBounds = 0x001,
        kDirtyTransform = 0x002,
        kDirtyLocalBounds = 0x004,
        kDirtyMaterials = 0x008,
        kDirtyClipRect = 0x010,
        kDirtyMesh = 0x020,
        kDirtyColor = 0x040,
        kDirtyAlpha = 0x080,
        kDirtyIndex = 0x100,
        kDirtyCull = 0x200,
        kSyncWhileInactive = 0x400,
        kInvalidatesBatches = 0x800,
    };

    CanvasRenderer(MemLabelId label, ObjectCreationMode mode);
    ~CanvasRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void PrepareDestroy() override;
    void Deactivate(int operation) override;

    // The natives of the script-side canvas renderer.
    void SetMesh(Mesh* mesh);
    void Clear();
    int32_t GetMaterialCount() const { return int32_t(m_Materials.size()); }
    void SetMaterialCount(int32_t count);
    int32_t GetPopMaterialCount() const { return int32_t(m_PopMaterials.size()); }
    void SetPopMaterialCount(int32_t count);
    void SetMaterial(Material* material, int32_t index);
    Material* GetMaterial(int32_t index) const;
    void SetPopMaterial(Material* material, int32_t index);
    Material* GetPopMaterial(int32_t index) const;
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    bool GetCullTransparentMesh() const { return m_CullTransparentMesh; }
    void EnableRectClipping(const Rectf& rect);
    void DisableRectClipping();
    bool GetHasPopInstruction() const { return m_HasPopInstruction; }
    void SetHasPopInstruction(bool pop);
    int32_t GetAbsoluteDepth() const { return m_MainHandle.list != nullptr ? m_MainHandle.absoluteDepth : -1; }
    bool HasMoved();

    // The canvas's collection and the manager.
    void SyncDirtyElements();
    void AttachToCanvas(Canvas* canvas, bool pop);
    void SetCanvas(Canvas* canvas);
    Canvas* GetCanvas() const { return m_Canvas; }
    uint16_t GetDirtyBits() const { return m_DirtyBits; }
    const RenderInstructionHandle& GetMainHandle() const { return m_MainHandle; }
    const RenderInstructionHandle& GetPopHandle() const { return m_PopHandle; }
    // Recomputes the vertex and index counts this renderer adds to its canvas's totals.
    void UpdateVertexCounts();

    // Transform change reactions.
    void OnTransformChanged(bool pixelPerfect);
    void UpdateCanvasFromHierarchy();
    // Polls the two transform change systems of canvas renderers.
    static void ProcessTransformChanges();

    void OnCanvasGroupChanged();
    void OnCanvasHierarchyChanged();

private:
    // The canvas while it is alive, else null (and forgotten).
    Canvas* LiveCanvas();
    void MarkDirty(uint16_t bits);
    void SetMaterialIn(dynamic_array<int32_t>& slots, Material* material, int32_t index);
    void ResizeSlots(dynamic_array<int32_t>& slots, int32_t count);
    void RegisterTransform();
    void UnregisterTransform();
    void ReleaseMeshSnapshot();
    // Raises "collect again" on the canvas and each ancestor canvas, stopping after the first non-empty one.
    static void MarkCanvasAndAncestorsForCollection(Canvas* canvas);

    ColorRGBAf m_Color;
    SharedMeshData* m_Mesh;
    CanvasBounds m_LocalBounds;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_PopMaterials;
    int32_t m_TextureID;
    int32_t m_AlphaTextureID;
    float m_TexelSize[2];
    float m_TextureSize[2];
    bool m_AlphaOnlyTexture;
    uint16_t m_DirtyBits;
    bool m_Cull;
    bool m_CullTransparentMesh;
    bool m_RectClipping;
    Rectf m_ClipRect;
    bool m_HasPopInstruction;
    Canvas* m_Canvas;
    InstanceID m_CanvasID;
    uint32_t m_VerticesCounted;
    uint32_t m_IndicesCounted;
    bool m_Registered;
    RenderInstructionHandle m_MainHandle;
    RenderInstructionHandle m_PopHandle;
};

// The owning canvas of a game object: the nearest canvas on it or an ancestor.
Canvas* FindCanvasInParents(Transform* transform);
} // namespace UI
