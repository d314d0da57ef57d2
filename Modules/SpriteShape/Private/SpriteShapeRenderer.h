#pragma once
// A renderer of free-form 2D shapes whose geometry is made outside it: a producer fills the input record
// (positions, first texture coordinates, 16-bit indices relative to each segment's first vertex, and a table
// of segments naming the sprite whose texture each uses), may register the fence of the job that fills it,
// and asks for a rebuild. The renderer then gathers all segments of one sprite into one sub-mesh with that
// sprite's texture ("m_ShapeTexture" for sprite index -1), uploads it on the main thread and draws every
// sub-mesh with its own texture, the renderer colour and the mask interaction. The output is shared with the
// render nodes of every camera; a rebuild replaces it rather than writing into what a node still holds.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/SharedObject.h"

class MeshBuffers;
class SharedMeshData;
class Sprite;
class Texture2D;
struct DeviceStencilState;
struct RenderNodeQueuePrepareContext;

// One record of the segment table: its indices and vertices follow those of the records before it.
struct SpriteShapeSegment
{
    int32_t reserved;
    int32_t indexCount;
    int32_t vertexCount;
    // -1: "m_ShapeTexture"; otherwise a position in "m_Sprites".
    int32_t spriteIndex;
};
static_assert(sizeof(SpriteShapeSegment) == 16, "segment records are four 32-bit integers");

// What the producer fills: positions (channel 0, three floats) and first texture coordinates (channel 4, two
// floats) in `geometry`'s vertex data, 16-bit indices in its index buffer, one entry per segment in `segments`.
class SpriteShapeInput : public ThreadSharedObject<SpriteShapeInput>
{
public:
    explicit SpriteShapeInput(MemLabelId label);
    ~SpriteShapeInput() override;

    SharedMeshData* geometry;
    dynamic_array<SpriteShapeSegment> segments;
};

// The texture of one output sub-mesh; all zero without a texture.
struct SpriteShapeTextureRecord
{
    TextureID texture;
    float texelSizeX;
    float texelSizeY;
    float width;
    float height;
};

// The drawable output: geometry with one sub-mesh per sprite, its device buffers, one texture record per
// sub-mesh and the bounds it was made with.
class SpriteShapeRenderData : public ThreadSharedObject<SpriteShapeRenderData>
{
public:
    explicit SpriteShapeRenderData(MemLabelId label);
    ~SpriteShapeRenderData() override;

    MeshBuffers* buffers;
    SharedMeshData* geometry;
    dynamic_array<SpriteShapeTextureRecord> textures;
    AABB bounds;
};

// What a sprite shape node holds for its draw: a reference on the output and copies of the per-renderer
// values; `textureCount` texture records follow it in the same block.
struct SpriteShapeNodeData
{
    SpriteShapeRenderData* renderData;
    ColorRGBAf color;
    uint32_t textureCount;
    int32_t maskInteraction;

    SpriteShapeTextureRecord* GetTextures() { return reinterpret_cast<SpriteShapeTextureRecord*>(this + 1); }
    const SpriteShapeTextureRecord* GetTextures() const
    {
        return reinterpret_cast<const SpriteShapeTextureRecord*>(this + 1);
    }
};

class SpriteShapeRenderer : public Renderer
{
    ZORVA_DECLARE_OBJECT(SpriteShapeRenderer, Renderer)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // The rebuild state: up to date, or what PrepareForRendering must do first.
    enum RebuildState : int32_t
    {
        kUpToDate = 0,
        kUploadGeometry = 1,
        kRebuildGeometry = 2,
    };

    SpriteShapeRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SpriteShapeRenderer() override;

    static void InitializeClass();
    static void CleanupClass();

    void MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // One slot with the default 2D material, white, no mask interaction.
    void Reset() override;
    uint32_t GetSupportedMessages() override;
    uint32_t AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info) override;

    // Whether the renderer can be drawn now. A job cannot rebuild or upload: it answers false and leaves the
    // renderer to the main thread, which waits for the producer's fence, uploads and applies the bounds.
    bool PrepareForRendering(bool inJob);
    // Rebuilds first when asked to; then the output's device buffers are made anew.
    void UploadGeometry();
    // The output made again from the input, one sub-mesh per sprite index. A segment that does not fit the
    // input's vertices or indices is skipped.
    void RebuildGeometry();
    // One node: the common renderer data, the node data from the page block, the callbacks. False (and
    // nothing held) without an output.
    bool FillNode(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, bool inJob);

    // ---- The producer's side
    SpriteShapeInput* GetInput() const { return m_Input; }
    // The fence of the work filling the input; the main thread completes it before a rebuild.
    void SetInputFence(const JobFence& fence) { m_InputFence = fence; }
    int32_t GetRebuildState() const { return m_RebuildState; }
    void SetRebuildState(int32_t state) { m_RebuildState = state; }

    // ---- Settings
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(int32_t mode) { m_MaskInteraction = mode; }
    InstanceID GetShapeTextureID() const { return m_ShapeTexture.GetInstanceID(); }
    void SetShapeTexture(InstanceID texture) { m_ShapeTexture.SetInstanceID(texture); }
    const dynamic_array<PPtr<Sprite>>& GetSprites() const { return m_Sprites; }
    void SetSprites(const dynamic_array<PPtr<Sprite>>& sprites) { m_Sprites = sprites; }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    // Becomes the renderer's bounds at the next preparation.
    void SetLocalAABB(const AABB& bounds)
    {
        m_LocalAABB = bounds;
        m_PendingBounds = true;
    }
    // Null after a device clean-up until the next rebuild.
    SpriteShapeRenderData* GetRenderData() const { return m_RenderData; }

    void UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t changed,
                             uint64_t systemBit);

    // The stencil state of a mask-interaction mode; null outside 0..2 or before the device made them.
    static const DeviceStencilState* GetMaskInteractionStencilState(int32_t mode);
    static void OnGfxDeviceInitialized();
    static void OnGfxDeviceCleanup();

private:
    void ApplyPendingBounds();
    void OnWillRenderObject();
    // A holder no node shares, for the caller to write; `keepGeometry` copies a shared one's geometry.
    SpriteShapeRenderData* AcquireWritableRenderData(bool keepGeometry);
    SpriteShapeTextureRecord MakeTextureRecord(int32_t spriteIndex) const;

    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    int32_t m_MaskInteraction = 0;
    PPtr<Texture2D> m_ShapeTexture;
    dynamic_array<PPtr<Sprite>> m_Sprites;
    AABB m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    JobFence m_InputFence;
    SpriteShapeInput* m_Input = nullptr;
    SpriteShapeRenderData* m_RenderData = nullptr;
    int32_t m_RebuildState = kUpToDate;
    bool m_PendingBounds = true;
};

// The fills of renderer type 10: jobs fill up-to-date renderers whose materials are ready, the main thread the
// rest after preparing them.
void PrepareSpriteShapeNodesJob(RenderNodeQueuePrepareContext& context);
void PrepareSpriteShapeNodesMainThread(RenderNodeQueuePrepareContext& context);
// The four properties of one sub-mesh's draw: its texture and texel size, the colour, the mask switch.
void FillSpriteShapeDrawProperties(ShaderPropertySheet& sheet, const SpriteShapeTextureRecord& texture,
                                   const float color[4], int32_t maskInteraction);
void DrawSpriteShapeNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex);
void ReleaseSpriteShapeNodeData(RenderNodeQueue& queue, uint32_t nodeIndex);
