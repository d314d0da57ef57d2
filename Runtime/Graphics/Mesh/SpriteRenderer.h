#pragma once
// The renderer of one sprite in its single material slot. Simple mode draws the sprite's own mesh; sliced
// and tiled modes draw, at the explicit size "m_Size", geometry the sprite-tiling generator lays out on the
// main thread and fills in a job, held in a render data object the renderer owns and lists engine-wide (so
// that a device clean-up can mark them all for re-upload). Colour, flips and mask interaction travel with the
// render node; the sprite's texture, texel size, secondary textures and the mask switch are per-renderer
// material properties. A size change tells the game object through "OnSpriteTilingPropertyChange".

#include "Runtime/2D/Common/SpriteUser.h"
#include "Runtime/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class MeshBuffers;
class SharedMeshData;
class Sprite;
class SpriteRenderData;
struct DeviceStencilState;

extern MessageIdentifier kSpriteTilingPropertyChange;

// The per-type data of a sprite node; the node's clean-up drops its three references.
struct SpriteNodeData
{
    MeshBuffers* buffers;
    SharedMeshData* geometry;
    // The renderer's deformed vertices, drawn instead of the geometry's; null for none.
    const uint8_t* deformedVertices;
    ColorRGBAf color;
    uint8_t flipX;
    uint8_t flipY;
    int32_t maskInteraction;
    ShaderPropertySheet* secondaryTextures;
};

class SpriteRenderer : public Renderer, public SpriteUser
{
    ZORVA_DECLARE_OBJECT(SpriteRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    SpriteRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SpriteRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // Creation defaults and the renderer reset: one slot with the default sprite material, simple mode.
    void Reset() override;
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    // A sprite renderer draws one material; with more it gets no node (the warning only on the main thread).
    bool CheckSingleMaterial(bool warn) const;

    // SpriteUser.
    void NotifySpriteDestroyed() override { ForgetSprite(); }
    void NotifySpriteChanged() override { OnSpriteChanged(); }
    Sprite* ResolveSprite() override;

    void ForgetSprite();
    void OnSpriteChanged();
    void RefreshSpriteBinding(bool updateBounds);

    InstanceID GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    Sprite* GetSprite() const;
    void SetSprite(InstanceID sprite);
    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    void SetFlipY(bool flip) { m_FlipY = flip; }
    int32_t GetDrawMode() const { return m_DrawMode; }
    void SetDrawMode(int32_t mode);
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(int32_t mode);
    int32_t GetSpriteTileMode() const { return m_SpriteTileMode; }
    void SetSpriteTileMode(int32_t mode) { m_SpriteTileMode = mode; }
    float GetAdaptiveModeThreshold() const { return m_AdaptiveModeThreshold; }
    void SetAdaptiveModeThreshold(float threshold) { m_AdaptiveModeThreshold = threshold; }
    // 0 the bounds' centre, 1 the sprite's pivot.
    int32_t GetSpriteSortPoint() const { return m_SpriteSortPoint; }
    void SetSpriteSortPoint(int32_t point) { m_SpriteSortPoint = point; }
    bool GetWasSpriteAssigned() const { return m_WasSpriteAssigned; }

    AABB ComputeLocalBounds(int32_t drawMode) const;
    void GetSpriteTilingProperty(SpriteTilingProperty& out) const;
    void KeepWorldSize();
    void RegenerateTiling();
    void UpdateMaterialProperties(bool maskOnly);
    // A property block replaces the renderer's sheet: the sprite's texture, texel size and mask switch go back in.
    void SetCustomProperties(ShaderPropertySheet* sheet) override;
    // The work before a node can be filled. Job-safe: only answers whether everything is ready (the binding,
    // the sprite's texture coordinates and buffers, the tiled geometry). Otherwise binds the sprite, prepares
    // its data, completes the tiling and uploads; false when there is nothing to draw.
    bool PrepareRenderData(bool jobSafe);
    // Null without a sprite; the tiled data only when it holds a single non-empty sub-mesh.
    SpriteRenderData* GetRenderDataToDraw();
    SpriteRenderData& GetTiledRenderData() { return *m_TiledRenderData; }
    ShaderPropertySheet* GetSecondaryTextures() const { return m_SecondaryTextures; }
    // Vertices that replace those of the geometry the renderer draws: laid out as its vertex stream 0 (the same
    // stride, channels and vertex count), kept alive by the caller while frames draw them; null draws the
    // geometry's own. A node with deformed vertices batches by geometry alone, never instanced. A device
    // clean-up clears every renderer's.
    const uint8_t* GetDeformedVertices() const { return m_DeformedVertices; }
    void SetDeformedVertices(const uint8_t* vertices) { m_DeformedVertices = vertices; }

    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed,
                             uint64_t systemBit);

    // Every renderer's tiled render data.
    static const dynamic_array<SpriteRenderData*>& GetTiledRenderDataList();
    // The stencil state of a mask-interaction value (null before the device is initialised and for 0).
    static const DeviceStencilState* GetMaskInteractionStencilState(int32_t mode);
    // The device's initialised and clean-up lists.
    static void OnGfxDeviceInitialized();
    static void OnGfxDeviceCleanup();

    // Sends the tiling property to the game object (nothing in sliced or tiled mode without a sprite).
    void SendTilingPropertyChange();

private:
    const uint8_t* m_DeformedVertices = nullptr;
    void ReplaceTiledRenderData();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    bool m_FlipX = false;
    bool m_FlipY = false;
    int32_t m_DrawMode = 0;
    Vector2f m_Size = Vector2f(1, 1);
    float m_AdaptiveModeThreshold = 0.5f;
    int32_t m_SpriteTileMode = 0;
    bool m_WasSpriteAssigned = false;
    int32_t m_MaskInteraction = 0;
    int32_t m_SpriteSortPoint = 0;

    ShaderPropertySheet* m_SecondaryTextures = nullptr;
    SpriteRenderData* m_TiledRenderData = nullptr;
    SpriteTilingData m_TilingCache;
    JobFence m_TilingFence;
    bool m_TilingPending = false;
    int32_t m_PreviousDrawMode = 0;
};
