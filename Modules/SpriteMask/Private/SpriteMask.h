#pragma once
// A renderer that draws nothing visible: it raises the stencil by one over its sprite's shape at the back
// end of its sorting range and lowers it again at the front end, so 2D renderers sorted in between and set
// to show inside or outside masks are clipped. Each mask gives every camera two nodes (entry 0 the back,
// incrementing node, entry 1 the front, decrementing one), each with its own sorting word.

#include "Runtime/2D/Common/SpriteUser.h"
#include "Runtime/Graphics/Renderer.h"

class MeshBuffers;
class SharedMeshData;
class Sprite;
struct DeviceStencilState;
struct RenderNodeQueuePrepareContext;

// What a mask node holds for its draw: references on the sprite's geometry and buffers.
struct SpriteMaskNodeData
{
    MeshBuffers* buffers;
    SharedMeshData* geometry;
    bool increment;
};

class SpriteMask : public Renderer, public SpriteUser
{
    ZORVA_DECLARE_OBJECT(SpriteMask, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    static constexpr int32_t kBackNode = 0;
    static constexpr int32_t kFrontNode = 1;

    SpriteMask(MemLabelId label, ObjectCreationMode mode);
    ~SpriteMask() override;

    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Keeps the cut-off within 0..1 and the back end of the range at or below the front end.
    void CheckConsistency() override;
    void Reset() override;
    // Alone a mask yields only its front (decrementing) node; -1 without a sprite.
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;
    void UpdateSortingOrderAndGroup() override;

    int32_t GetSortingEntryCount() const override { return 2; }
    uint32_t GetSortingGroupID(int32_t entry) const override;
    void SetSortingGroupID(uint32_t id, int32_t entry) override;
    uint32_t GetSortingGroupOrder(int32_t entry) const override;
    void SetSortingGroupOrder(uint32_t order, int32_t entry) override;
    uint64_t GetSortingData(int32_t entry) const override;
    void SetSortingData(uint64_t data, int32_t entry) override;

    // SpriteUser.
    void NotifySpriteDestroyed() override { SetUserSprite(nullptr); }
    void NotifySpriteChanged() override;
    Sprite* ResolveSprite() override { return ResolveSprite(true); }
    Sprite* ResolveSprite(bool updateBounds);

    Sprite* GetSprite() const;
    InstanceID GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    void SetSprite(InstanceID sprite);
    float GetAlphaCutoff() const { return m_MaskAlphaCutoff; }
    void SetAlphaCutoff(float cutoff);
    bool IsCustomRangeActive() const { return m_IsCustomRangeActive; }
    void SetCustomRangeActive(bool active);
    // 0 sorts the nodes by the bounds' centre, 1 by the sprite's pivot.
    int32_t GetSpriteSortPoint() const { return m_SpriteSortPoint; }
    void SetSpriteSortPoint(int32_t point) { m_SpriteSortPoint = point; }
    // node: kFrontNode or kBackNode. Layers are sorting-layer values, set through their unique IDs.
    int16_t GetRangeLayer(int32_t node) const { return node == kFrontNode ? m_FrontSortingLayer : m_BackSortingLayer; }
    int16_t GetRangeOrder(int32_t node) const { return node == kFrontNode ? m_FrontSortingOrder : m_BackSortingOrder; }
    void SetSortingLayerByID(int32_t node, int32_t uniqueID);
    void SetSortingOrder(int32_t node, int16_t order);

    // The sprite's texture and the cut-off in the renderer's own properties; nothing without a sprite.
    void ApplyMaskProperties();
    // Fills one node of a mask whose sprite data is current; false (and nothing held) when it gets none.
    bool FillNode(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, int32_t entry);

    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed,
                             uint64_t systemBit);

    // The increment (back node) or decrement (front node) state; null before the device made them.
    static const DeviceStencilState* GetStencilState(bool increment);
    // Each state only while it is missing.
    static void CreateStencilStates();
    static InstanceID GetSharedMaterialID();
    static void OnGfxDeviceInitialized();
    static void OnGfxDeviceCleanup();

private:
    void RestoreRangeInvariant();

    PPtr<Sprite> m_Sprite;
    float m_MaskAlphaCutoff = 0.2f;
    bool m_IsCustomRangeActive = false;
    int32_t m_SpriteSortPoint = 0;
    int16_t m_FrontSortingOrder = 0;
    int16_t m_FrontSortingLayer = 0;
    int16_t m_BackSortingOrder = 0;
    int16_t m_BackSortingLayer = 0;
    uint64_t m_SortingWords[2] = {0xFFFFF00080008000ull, 0xFFFFF00080008000ull};
};

// The fills of renderer type 9: jobs leave every mask to the main thread, which adds two nodes per mask.
void PrepareSpriteMaskNodesJob(RenderNodeQueuePrepareContext& context);
void PrepareSpriteMaskNodesMainThread(RenderNodeQueuePrepareContext& context);
void DrawSpriteMaskNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
void ReleaseSpriteMaskNodeData(RenderNodeQueue& queue, uint32_t nodeIndex);
