/*
 * Gathers producer-made shape segments into one mesh with a sub-mesh per sprite, then draws it
 * through render nodes. Control starts in PrepareForRendering: on the main thread it waits for the
 * input fence, rebuilds or uploads as m_RebuildState asks and applies the bounds, while a job can
 * only pass along renderers that are already up to date. Nodes then take a reference on the
 * reference-counted output together with copies of the colour and mask mode, so a later rebuild
 * does not disturb a queued draw. Each node gives its reference back in its cleanup callback.
 * Losing the graphics device drops every renderer's output, and its return wakes the renderers so
 * that they ask for a rebuild.
 */
#include "Modules/SpriteShape/Private/SpriteShapeRenderer.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/Allocator/PageAllocator.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>
#include <new>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(SpriteShapeRenderer, 1971053207, kTypeNoFlags,
                                      &SpriteShapeRenderer::InitializeClass, nullptr,
                                      &SpriteShapeRenderer::CleanupClass)

void RegisterSpriteShapeClasses()
{
    RegisterClass_SpriteShapeRenderer("SpriteShape");
}

namespace
{
namespace sprite_shape
{
// One entry per mask-interaction mode 0 to 2. They are null until OnGfxDeviceInitialized fills
// them and again after a device clean-up, so a draw checks for null before it uses one.
const DeviceStencilState* s_MaskStencilStates[3] = {};

// 16-bit output indices reach this many vertices.
constexpr uint64_t kMaxOutputVertices = 0x10000;

// A table record with the input positions it had in table order. They are running sums over the
// earlier records, so they must be taken before the sort by sprite: index counts 6, 3, 9 give
// index starts 0, 6, 9 whatever the later order.
struct WorkSegment
{
    SpriteShapeSegment segment;
    uint64_t indexStart;
    uint64_t vertexStart;
};

// Counts whole indices, so an odd last byte is ignored: 7 bytes give 3. Any format other than
// 16-bit counts as no indices, which makes every segment that has indices fail SegmentFits.
uint32_t InputIndexCount(const SharedMeshData& input)
{
    return input.m_IndexFormat == kMeshIndexFormat16 ? uint32_t(input.m_IndexBuffer.size() / 2) : 0;
}

// The position counts indices, not bytes. Copying the two bytes avoids reading the byte buffer
// through a pointer of another type.
uint16_t ReadIndex(const uint8_t* bytes, uint64_t position)
{
    uint16_t value;
    std::memcpy(&value, bytes + position * 2, 2);
    return value;
}

// Whether a segment's vertices and indices lie inside the input, its indices inside its own vertices and its
// vertices inside what 16-bit output indices reach from `outputBase`.
bool SegmentFits(const WorkSegment& work, const SharedMeshData& input, uint32_t inputVertices, uint64_t outputBase)
{
    const SpriteShapeSegment& s = work.segment;
    // The vertex count is tested for its sign first, because a negative value cast to 64 bits
    // would become huge. The last test keeps the output in 16-bit reach: from base 65530, 6
    // vertices fit with 65535 as the highest index, and 7 do not.
    if (s.vertexCount <= 0 || work.vertexStart + uint64_t(s.vertexCount) > inputVertices ||
        work.indexStart + uint64_t(s.indexCount) > InputIndexCount(input) ||
        outputBase + uint64_t(s.vertexCount) > kMaxOutputVertices)
        return false;
    const uint8_t* indices = input.m_IndexBuffer.data();
    // Indices are read only after the range tests above have placed them inside the buffer. An
    // index equal to the vertex count is already outside: with 4 vertices, 3 is the last one
    // allowed.
    for (int32_t i = 0; i < s.indexCount; ++i)
        if (ReadIndex(indices, work.indexStart + uint64_t(i)) >= uint32_t(s.vertexCount))
            return false;
    return true;
}

SharedMeshData* CreateEmptyGeometry(MemLabelId label)
{
    return SharedMeshData::Create(label);
}

// Only forgets the pointers; GetMaskInteractionStencilState answers null until the device is
// initialised again.
void ReleaseShapeStates()
{
    for (const DeviceStencilState*& state : s_MaskStencilStates)
        state = nullptr;
}
} // namespace sprite_shape
} // namespace

using namespace sprite_shape;

// ---- Records

SpriteShapeInput::SpriteShapeInput(MemLabelId label)
    : ThreadSharedObject<SpriteShapeInput>(label), geometry(CreateEmptyGeometry(label)), segments(label)
{
}

SpriteShapeInput::~SpriteShapeInput()
{
    if (geometry != nullptr)
        geometry->Release();
}

SpriteShapeRenderData::SpriteShapeRenderData(MemLabelId label)
    : ThreadSharedObject<SpriteShapeRenderData>(label), buffers(MeshBuffers::Create(label)),
      geometry(CreateEmptyGeometry(label)), textures(label), bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

SpriteShapeRenderData::~SpriteShapeRenderData()
{
    // The last holder (a renderer or a node of the frame) frees the device copy with the record.
    if (buffers != nullptr)
    {
        // The device copy must go while this record still holds its reference on the buffers
        // object, since the object may be gone after the release.
        DeleteSpriteMeshBuffers(*buffers);
        buffers->Release();
    }
    if (geometry != nullptr)
        geometry->Release();
}

// ---- Class

SpriteShapeRenderer::SpriteShapeRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(kRendererSpriteShape, label, mode), m_Sprites(kMemSprites)
{
    m_Input = SharedObjectFactory<SpriteShapeInput>::Create(kMemSprites);
    m_RenderData = SharedObjectFactory<SpriteShapeRenderData>::Create(kMemSprites);
    m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

SpriteShapeRenderer::~SpriteShapeRenderer()
{
    // Pre-destroy normally released both; an object destroyed without it must not leak them.
    if (m_RenderData != nullptr)
        m_RenderData->Release();
    if (m_Input != nullptr)
        m_Input->Release();
}

void SpriteShapeRenderer::InitializeClass()
{
    ComponentRendererUpdate<SpriteShapeRenderer>::Register(kRendererSpriteShape, 0);
    // The main-thread fill is the first callback and the job fill the second. CleanupClass
    // registers null in the same places.
    RegisterRenderNodePrepareCallbacks(kRendererSpriteShape, &PrepareSpriteShapeNodesMainThread,
                                       &PrepareSpriteShapeNodesJob, nullptr, nullptr, nullptr);
    RegisterMessageCallback<&SpriteShapeRenderer::OnWillRenderObject>(kOnWillRenderObject);
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    // CleanupClass must name the same two functions to take these registrations back.
    callbacks.initializedEngineGraphics.Register(&SpriteShapeRenderer::OnGfxDeviceInitialized);
    callbacks.cleanupEngineGraphics.Register(&SpriteShapeRenderer::OnGfxDeviceCleanup);
}

void SpriteShapeRenderer::CleanupClass()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.initializedEngineGraphics.Unregister(&SpriteShapeRenderer::OnGfxDeviceInitialized);
    callbacks.cleanupEngineGraphics.Unregister(&SpriteShapeRenderer::OnGfxDeviceCleanup);
    RegisterRenderNodePrepareCallbacks(kRendererSpriteShape, nullptr, nullptr, nullptr, nullptr, nullptr);
    ReleaseShapeStates();
}

// Only the settings are stored. The input, the output and the rebuild state are not, so a loaded
// renderer has no geometry until a producer fills the input and asks for a rebuild. The names and
// the order of the calls belong to the stored form.
template <class TransferFunction> void SpriteShapeRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    transfer.Transfer(m_ShapeTexture, "m_ShapeTexture", MetaHideInEditor | MetaReferenceMember);
    transfer.Transfer(m_Sprites, "m_Sprites", MetaHideInEditor | MetaReferenceMember);
    transfer.Align();
    transfer.Transfer(m_LocalAABB, "m_LocalAABB", MetaHideInEditor | MetaReferenceMember);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SpriteShapeRenderer)

// ---- Lifecycle

void SpriteShapeRenderer::MainThreadCleanup()
{
    Renderer::MainThreadCleanup();
    // The producer's job may still be writing into the input, so its fence has to complete before
    // the input is released below.
    if (!m_InputFence.IsEmpty())
        CompleteFence(m_InputFence);
    m_InputFence.Clear();
    // Only the renderer's own reference goes here; nodes that still hold the output keep it alive.
    // Both pointers end up null, which the destructor and RebuildGeometry check for.
    if (m_RenderData != nullptr)
        m_RenderData->Release();
    m_RenderData = nullptr;
    if (m_Input != nullptr)
        m_Input->Release();
    m_Input = nullptr;
}

void SpriteShapeRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Renderer::AwakeFromLoad(mode);
    // A mode with any of these bits applies the bounds at once: 0x5 does, 0x2 does not. Otherwise
    // they wait for OnWillRenderObject or the next preparation.
    if ((mode & (0x1 | 0x4 | 0x8)) != 0)
        ApplyPendingBounds();
    // A device clean-up took the output: it is made again from the input before the next draw.
    if (m_RenderData == nullptr && m_Input != nullptr)
        m_RebuildState = kRebuildGeometry;
}

// Resets the material, the colour and the mask mode. The shape texture, sprites, bounds, input and
// output stay as they are.
void SpriteShapeRenderer::Reset()
{
    Renderer::Reset();
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    SetMaterial(settings != nullptr ? settings->GetDefault2DMaterial() : kInstanceIDNone, 0);
    m_Color = ColorRGBAf(1, 1, 1, 1);
    m_MaskInteraction = 0;
}

uint32_t SpriteShapeRenderer::GetSupportedMessages()
{
    // The message's bit exists only for identifiers 0 to 31, as a shift outside that range is
    // undefined. Identifier 5 adds 0x20, and one that does not fit adds nothing.
    const int32_t id = kOnWillRenderObject.messageID;
    return Renderer::GetSupportedMessages() | (id >= 0 && id < 32 ? 1u << id : 0u);
}

// Marks the transform dirty because the world box is derived from the local one in
// UpdateTransformData. m_PendingBounds is left alone, so after a call from elsewhere
// OnWillRenderObject may apply the same bounds once more.
void SpriteShapeRenderer::ApplyPendingBounds()
{
    m_TransformInfo.localAABB = m_LocalAABB;
    SetTransformDirty();
}

// Lets SetLocalAABB take effect without a rebuild: the flag it sets is consumed here.
void SpriteShapeRenderer::OnWillRenderObject()
{
    if (!m_PendingBounds)
        return;
    m_PendingBounds = false;
    ApplyPendingBounds();
}

void SpriteShapeRenderer::UpdateTransformData(const Matrix4x4f& world, uint8_t transformType, int32_t frame, uint64_t,
                                              uint64_t)
{
    // The odd-negative-scale bit is masked off, so a mirrored transform is stored with the same
    // type as an unmirrored one.
    StoreRendererMatrices(m_TransformInfo, m_LastUpdateFrame, world,
                          uint8_t(transformType & ~kOddNegativeScaleTransform), frame);
    m_TransformInfo.worldAABB = TransformAABB(m_TransformInfo.localAABB, world);
}

// ---- Geometry

SpriteShapeRenderData* SpriteShapeRenderer::AcquireWritableRenderData(bool keepGeometry)
{
    // A count of 1 means that only this renderer holds the record, so it can be written in place.
    // With any other holder a new record takes over and the old one lives until its last node lets
    // go.
    if (m_RenderData == nullptr || m_RenderData->GetRefCount() != 1)
    {
        SpriteShapeRenderData* fresh = SharedObjectFactory<SpriteShapeRenderData>::Create(kMemSprites);
        if (keepGeometry && m_RenderData != nullptr)
        {
            // Nodes of this frame still draw the old record: its geometry goes on in a copy.
            fresh->geometry->Release();
            // The empty geometry from the constructor was released just above, so overwriting the
            // pointer leaks nothing. The device buffers are not carried over: the new record
            // starts with its own, which UploadGeometry fills.
            fresh->geometry = SharedMeshData::Create(kMemSprites, *m_RenderData->geometry);
            fresh->textures = m_RenderData->textures;
            fresh->bounds = m_RenderData->bounds;
        }
        if (m_RenderData != nullptr)
            m_RenderData->Release();
        m_RenderData = fresh;
    }
    // The caller gets its own reference and must release it before anyone asks again. While it is
    // held the count is at least 2, and a second call would take the record for shared and replace
    // it.
    m_RenderData->AddRef();
    return m_RenderData;
}

// Takes a snapshot at rebuild time, so a later change of m_ShapeTexture or m_Sprites shows only
// after the next rebuild.
SpriteShapeTextureRecord SpriteShapeRenderer::MakeTextureRecord(int32_t spriteIndex) const
{
    const Texture2D* texture = nullptr;
    if (spriteIndex == -1)
        texture = m_ShapeTexture.Dereference();
    else if (spriteIndex >= 0 && size_t(spriteIndex) < m_Sprites.size())
        if (Sprite* sprite = m_Sprites[size_t(spriteIndex)].Dereference())
            texture = sprite->GetRenderData().texture.Dereference();
    // Reached for an unset texture, a sprite that does not resolve, an index past m_Sprites or one
    // below -1. The sub-mesh still gets a record, which keeps the two lists parallel.
    if (texture == nullptr)
        return SpriteShapeTextureRecord{0, 0, 0, 0, 0};
    return SpriteShapeTextureRecord{texture->GetTextureID(), texture->GetTexelSizeX(), texture->GetTexelSizeY(),
                                    float(texture->GetDataWidth()), float(texture->GetDataHeight())};
}

// Measures the table, sizes the output, sorts the segments by sprite and copies those that fit
// back to back, closing a sub-mesh whenever the sprite changes. The caller must have completed the
// input fence, since the input is read here without waiting.
void SpriteShapeRenderer::RebuildGeometry()
{
    // Without an input record (after pre-destroy) there is nothing to copy.
    const SharedMeshData* input = m_Input != nullptr ? m_Input->geometry : nullptr;
    const VertexData* inputVertices = input != nullptr ? &input->m_VertexData : nullptr;
    // Positions and texture coordinates as three and two floats, or no vertices at all.
    const bool hasVertices =
        inputVertices != nullptr && inputVertices->GetData() != nullptr && HasSpriteChannelFormats(*inputVertices);
    // Missing data or other channel formats give a count of 0, which leads to the empty output
    // below.
    const uint32_t inputVertexCount = hasVertices ? inputVertices->GetVertexCount() : 0;
    const VertexChannelPointer inPosition =
        hasVertices ? inputVertices->GetChannelPointer(kVertexChannelPosition) : VertexChannelPointer{nullptr, 0};
    const VertexChannelPointer inUV =
        hasVertices ? inputVertices->GetChannelPointer(kVertexChannelTexCoord0) : VertexChannelPointer{nullptr, 0};

    const SpriteShapeSegment* table = m_Input != nullptr ? m_Input->segments.data() : nullptr;
    const size_t tableSize = m_Input != nullptr ? m_Input->segments.size() : 0;
    // Negative counts count as none, so that segment ranges never overlap.
    uint64_t totalIndices = 0, totalVertices = 0;
    // One past the last record that has vertices, so a tail of empty records is dropped. Vertex
    // counts 4, 0, 8, 0, 0 give 3; the gap in the middle stays and is skipped when copying.
    size_t active = 0;
    for (size_t i = 0; i < tableSize; ++i)
    {
        totalIndices += uint64_t(std::max(table[i].indexCount, 0));
        totalVertices += uint64_t(std::max(table[i].vertexCount, 0));
        if (table[i].vertexCount > 0)
            active = i + 1;
    }
    // What lies past the input is never copied: the output needs no room for it.
    totalIndices = std::min<uint64_t>(totalIndices, input != nullptr ? InputIndexCount(*input) : 0);
    // These are upper limits. Accepted segments lie in separate ranges of the input, so together
    // they exceed neither the table's sums nor the input's size, and the copies below stay inside
    // the output arrays. Skipped segments leave an unused tail that no sub-mesh covers.
    totalVertices = std::min<uint64_t>(totalVertices, inputVertexCount);

    // Everything is written anew, so a shared record's geometry need not be copied.
    SpriteShapeRenderData* output = AcquireWritableRenderData(false);
    SharedMeshData& geometry = *output->geometry;
    // A record reused in place still carries the sub-meshes and textures of the previous build;
    // emit only appends.
    geometry.m_SubMeshes.clear_dealloc();
    output->textures.clear_dealloc();
    output->bounds = m_LocalAABB;
    // Leaves a valid but empty output: without sub-meshes DrawSpriteShapeNode returns before it
    // touches the buffers.
    if (active == 0 || totalVertices == 0)
    {
        ResizeSpriteGeometryIndices(geometry, 0);
        ResizeSpriteGeometryVertices(geometry, 0);
        output->Release();
        return;
    }
    ResizeSpriteGeometryIndices(geometry, uint32_t(totalIndices));
    ResizeSpriteGeometryVertices(geometry, uint32_t(totalVertices));
    // Pointers into the output are taken after both resizes, as a resize may move the storage.
    const VertexChannelPointer outPosition = geometry.m_VertexData.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer outUV = geometry.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    uint8_t* outIndices = geometry.m_IndexBuffer.data();
    // The input cannot be null here, because a total above zero needs input vertices.
    const uint8_t* inIndices = input->m_IndexBuffer.data();

    dynamic_array<WorkSegment> work(kMemTempAlloc);
    work.reserve(active);
    uint64_t indexStart = 0, vertexStart = 0;
    for (size_t i = 0; i < active; ++i)
    {
        // The starts advance for every record, even one that is skipped later, so that the ones
        // after it still find their data. A negative count adds nothing: vertex counts 4, -2, 3
        // give starts 0, 4, 4.
        work.push_back(WorkSegment{table[i], indexStart, vertexStart});
        indexStart += uint64_t(std::max(table[i].indexCount, 0));
        vertexStart += uint64_t(std::max(table[i].vertexCount, 0));
    }
    // Equal sprite indices keep their table order.
    std::stable_sort(work.begin(), work.end(),
                     [](const WorkSegment& a, const WorkSegment& b)
                     { return a.segment.spriteIndex < b.segment.spriteIndex; });

    // An index count of zero means that no group is open; the first accepted segment then sets the
    // group's sprite.
    uint32_t groupIndices = 0, groupVertices = 0, groupFirstIndex = 0;
    int32_t groupSprite = 0;
    uint32_t vertexBase = 0, indexTotal = 0;
    // Closes the open group. Sub-mesh and texture record are appended together, so position i in
    // one list belongs to position i in the other. It must run before the next segment is added to
    // indexTotal, which at that moment is where the next group begins.
    auto emit = [&]()
    {
        SubMesh subMesh;
        // The offset is in bytes at two per index: a group that starts at index 18 starts at byte
        // 36.
        subMesh.firstByte = 2 * groupFirstIndex;
        subMesh.indexCount = groupIndices;
        subMesh.topology = kPrimitiveTriangles;
        subMesh.vertexCount = groupVertices;
        geometry.m_SubMeshes.push_back(subMesh);
        output->textures.push_back(MakeTextureRecord(groupSprite));
        groupIndices = groupVertices = 0;
        groupFirstIndex = indexTotal;
    };
    for (const WorkSegment& record : work)
    {
        const SpriteShapeSegment& s = record.segment;
        // A skipped segment moves neither vertexBase nor indexTotal, so the output has no gaps
        // between accepted segments.
        if (s.indexCount <= 0 || !SegmentFits(record, *input, inputVertexCount, vertexBase))
            continue;
        // The sort has put equal sprites side by side, so a change means that the old group is
        // complete. Sprite indices -1, -1, 0, 2 give three sub-meshes.
        if (groupIndices != 0 && s.spriteIndex != groupSprite)
            emit();
        if (groupIndices == 0)
            groupSprite = s.spriteIndex;
        for (int32_t v = 0; v < s.vertexCount; ++v)
        {
            const uint64_t from = record.vertexStart + uint64_t(v), to = uint64_t(vertexBase) + uint64_t(v);
            // Copies 12 bytes for three position floats and 8 for two texture coordinate floats.
            // Source and target each use their own stride, so their layouts may differ.
            std::memcpy(outPosition.data + to * outPosition.stride, inPosition.data + from * inPosition.stride, 12);
            std::memcpy(outUV.data + to * outUV.stride, inUV.data + from * inUV.stride, 8);
        }
        for (int32_t i = 0; i < s.indexCount; ++i)
        {
            // Segment-relative indices become positions in the whole output: index 2 with a base
            // of 4 becomes 6. SegmentFits has limited base plus count to 65536, so the narrowing
            // cannot wrap.
            const uint16_t index = uint16_t(ReadIndex(inIndices, record.indexStart + uint64_t(i)) + vertexBase);
            std::memcpy(outIndices + (uint64_t(indexTotal) + uint64_t(i)) * 2, &index, 2);
        }
        groupIndices += uint32_t(s.indexCount);
        groupVertices += uint32_t(s.vertexCount);
        vertexBase += uint32_t(s.vertexCount);
        indexTotal += uint32_t(s.indexCount);
    }
    // The last group has no following segment to close it. When every segment was skipped nothing
    // is emitted.
    if (groupIndices != 0 && groupVertices != 0)
        emit();
    output->Release();
}

void SpriteShapeRenderer::UploadGeometry()
{
    // With kUploadGeometry the rebuild is left out and the existing geometry is uploaded again.
    if (m_RebuildState == kRebuildGeometry)
        RebuildGeometry();
    // After a rebuild the record is normally unshared and reused. For an upload alone it may still
    // be held by nodes; the copy then keeps the buffers they draw from being deleted below.
    SpriteShapeRenderData* output = AcquireWritableRenderData(true);
    DeleteSpriteMeshBuffers(*output->buffers);
    UploadSpriteMeshBuffers(*output->geometry, *output->buffers);
    // Changes nothing after a rebuild, which stored these same bounds. After an upload alone it
    // brings back the bounds the geometry was built with.
    m_LocalAABB = output->bounds;
    output->Release();
}

bool SpriteShapeRenderer::PrepareForRendering(bool inJob)
{
    // The only path on which a job gets true; it changes nothing in the renderer.
    if (m_RebuildState == kUpToDate)
        return true;
    if (inJob)
        return false;
    // The input may be read only once the producer's job is done. The fence is then cleared, so
    // that it is not waited for again.
    if (!m_InputFence.IsEmpty())
        CompleteFence(m_InputFence);
    m_InputFence.Clear();
    UploadGeometry();
    m_RebuildState = kUpToDate;
    // Comes after the upload because UploadGeometry may have set m_LocalAABB.
    ApplyPendingBounds();
    return true;
}

// ---- Render nodes

namespace
{
namespace sprite_shape
{
// The per-type part of a node whose common data is flattened: false (and the node's references released)
// when the page block has no room.
bool AttachNodeData(RenderNode& node, PageAllocatorBlock& allocator, SpriteShapeRenderData& output,
                    const ColorRGBAf& color, int32_t maskInteraction)
{
    const uint32_t count = uint32_t(output.textures.size());
    // Header and texture records share one allocation, with the records directly behind the header
    // where GetTextures looks for them. The whole array is copied, so the node does not depend on
    // the output's list.
    void* memory = allocator.Allocate(uint32_t(sizeof(SpriteShapeNodeData) + count * sizeof(SpriteShapeTextureRecord)));
    if (memory == nullptr)
    {
        // The common part already took references, and a caller that gets false will not run the
        // node's cleanup.
        ReleaseRenderNodeReferences(node);
        return false;
    }
    // Taken only once memory is certain; ReleaseSpriteShapeNodeData gives it back.
    output.AddRef();
    // Built in place inside the page block, so it is never deleted on its own. Colour and mask
    // mode are copied, and later setter calls do not reach this node.
    SpriteShapeNodeData* data = new (memory) SpriteShapeNodeData{&output, color, count, maskInteraction};
    if (count != 0)
        std::memcpy(data->GetTextures(), output.textures.data(), count * sizeof(SpriteShapeTextureRecord));
    node.perTypeData = data;
    node.draw = &DrawSpriteShapeNode;
    node.cleanup = &ReleaseSpriteShapeNodeData;
    node.secondDraw = nullptr;
    node.batchDraw = nullptr;
    node.batchFlags = 0;
    node.batchParameter = 0;
    return true;
}
} // namespace sprite_shape
} // namespace

bool SpriteShapeRenderer::FillNode(RenderNode& node, PageAllocatorBlock& allocator, float lodFade, bool inJob)
{
    // The output is tested first: failing after the common part was flattened would mean releasing
    // its references again.
    if (m_RenderData == nullptr || !FlattenCommonNodeData(node, allocator, lodFade, inJob))
        return false;
    return AttachNodeData(node, allocator, *m_RenderData, m_Color, m_MaskInteraction);
}

uint32_t SpriteShapeRenderer::AddAsRenderNode(RenderNodeQueue& queue, const RenderNodePrepareInfo& info)
{
    const uint32_t index = Renderer::AddAsRenderNode(queue, info);
    if (index == kRenderNodeNone)
        return index;
    RenderNode& node = queue.GetNode(index);
    // Outside a job this always answers true, so the result is ignored and only the output pointer
    // is tested.
    PrepareForRendering(false);
    if (m_RenderData == nullptr)
    {
        // The base class has already filled the node, so its references must be dropped before the
        // node is given up.
        ReleaseRenderNodeReferences(node);
        return kRenderNodeNone;
    }
    return AttachNodeData(node, *info.allocator, *m_RenderData, m_Color, m_MaskInteraction) ? index : kRenderNodeNone;
}

namespace
{
namespace sprite_shape
{
// Shared by the job and main-thread fills. It stops at the first scene node of another renderer
// type and leaves the position there. The position moves for every scene node but nodeIndex only
// for filled ones: of five, with one pending removal and one deferred, three slots are used.
void PrepareShapeNodes(RenderNodeQueuePrepareContext& context, bool inJob)
{
    for (; context.position < context.end && context.GetRendererType(context.position) == kRendererSpriteShape;
         ++context.position)
    {
        const SceneNode& sceneNode = context.GetSceneNode(context.position);
        if (sceneNode.renderer == nullptr || sceneNode.IsPendingRemoval())
            continue;
        SpriteShapeRenderer& renderer = *static_cast<SpriteShapeRenderer*>(static_cast<Renderer*>(sceneNode.renderer));
        if (inJob && (!renderer.PrepareForRendering(true) || !BaseRenderer::AreMaterialsReady(renderer)))
        {
            // The job neither waits nor rebuilds; it hands the renderer over to the main thread
            // and goes on.
            context.AppendPendingRenderer();
            continue;
        }
        if (!inJob && !renderer.PrepareForRendering(false))
            continue;
        // The slot is consumed only on success, so after a failure the next renderer fills the
        // same slot.
        if (renderer.FillNode(context.nodes[context.nodeIndex], context.allocator, context.GetLODFade(sceneNode),
                              inJob))
            ++context.nodeIndex;
    }
}
} // namespace sprite_shape
} // namespace

void PrepareSpriteShapeNodesJob(RenderNodeQueuePrepareContext& context)
{
    PrepareShapeNodes(context, true);
}

void PrepareSpriteShapeNodesMainThread(RenderNodeQueuePrepareContext& context)
{
    PrepareShapeNodes(context, false);
}

void FillSpriteShapeDrawProperties(ShaderPropertySheet& sheet, const SpriteShapeTextureRecord& texture,
                                   const float color[4], int32_t maskInteraction)
{
    // The identifiers are looked up by name on the first call and kept for later draws.
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kRendererColor = GetPropertyID("_RendererColor");
    static const int32_t kTexelSize = GetPropertyID("_MainTex_TexelSize");
    static const int32_t kMaskEnabled = GetPropertyID("_MaskInteractionEnabled");
    sheet.ReserveProperties(4);
    sheet.SetTextureWithID(kMainTex, texture.texture, kTexDim2D, 0);
    sheet.SetVector(kRendererColor, color);
    const float texelSize[4] = {texture.texelSizeX, texture.texelSizeY, texture.width, texture.height};
    sheet.SetVector(kTexelSize, texelSize);
    // The shader learns only whether masking is on; the particular mode acts through the stencil
    // state set in DrawSpriteShapeNode.
    sheet.SetFloat(kMaskEnabled, maskInteraction != kMaskInteractionNone ? 1.0f : 0.0f);
}

void DrawSpriteShapeNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const SpriteShapeNodeData* data = static_cast<const SpriteShapeNodeData*>(node.perTypeData);
    if (data == nullptr || data->renderData == nullptr)
        return;
    const SpriteShapeRenderData& output = *data->renderData;
    const SharedMeshData& geometry = *output.geometry;
    if (geometry.m_SubMeshes.empty())
        return;
    MeshDrawBuffers draw;
    MeshDrawRange range;
    if (!GetSpriteMeshDrawBuffers(geometry, *output.buffers, channels, draw, range, false))
        return;
    GfxDevice& device = GetGfxDevice();
    DrawUtil::ApplyRenderNodeCustomProperties(device, node, subMeshIndex);
    // Without a state for this mode, as before device initialisation, the stencil setup is left
    // untouched and the shape is still drawn.
    if (data->maskInteraction != kMaskInteractionNone)
        if (const DeviceStencilState* state =
                SpriteShapeRenderer::GetMaskInteractionStencilState(data->maskInteraction))
            SetSpriteMaskInteractionStencilState(device, state);
    // The shader sees the colour quantised to 8 bits, as the sprite renderers' vertices carry it.
    const ColorRGBA32 packed = RendererColorToRGBA32(data->color);
    // Brings the bytes back to the range 0 to 1: a byte of 128 becomes about 0.502.
    const float color[4] = {packed.r / 255.0f, packed.g / 255.0f, packed.b / 255.0f, packed.a / 255.0f};
    // The smaller of the main-memory and device sizes is the limit, so a range must lie inside
    // both.
    const uint64_t indexBytes = std::min<uint64_t>(geometry.m_IndexBuffer.size(), draw.indexBuffer->GetDesc().size);
    // The two lists normally match; the smaller count keeps both lookups inside their arrays.
    const size_t count = std::min<size_t>(geometry.m_SubMeshes.size(), data->textureCount);
    for (size_t i = 0; i < count; ++i)
    {
        const SubMesh& subMesh = geometry.m_SubMeshes[i];
        // Computed in 64 bits so that large values cannot wrap. A start byte of 36 with 12 indices
        // needs 60 bytes; a sub-mesh that reaches further is left out while the others are still
        // drawn.
        if (uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2 > indexBytes)
            continue;
        // Each sub-mesh has its own texture and so its own sheet. It is handed to the device by
        // address and stays alive until after the draw call.
        ShaderPropertySheet sheet(kMemTempAlloc);
        FillSpriteShapeDrawProperties(sheet, data->GetTextures()[i], color, data->maskInteraction);
        device.SetShaderPropertiesShared(&sheet);
        const DrawRange drawRange = {uint32_t(kPrimitiveTriangles),
                                     subMesh.firstByte,
                                     subMesh.indexCount,
                                     subMesh.baseVertex,
                                     subMesh.firstVertex,
                                     subMesh.vertexCount,
                                     0};
        device.DrawBuffersFromIndexBuffer(draw.indexBuffer, draw.streams, draw.strides, int32_t(draw.streamCount),
                                          &drawRange, 1, draw.declaration);
    }
}

void ReleaseSpriteShapeNodeData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    SpriteShapeNodeData* data = static_cast<SpriteShapeNodeData*>(node.perTypeData);
    if (data == nullptr)
        return;
    // This may be the last reference, in which case the record's destructor frees the device
    // buffers too. The node data's memory is left to its page block.
    if (data->renderData != nullptr)
        data->renderData->Release();
    data->renderData = nullptr;
    // With the pointer cleared, a second call returns early and cannot release twice.
    node.perTypeData = nullptr;
}

// ---- Class state

const DeviceStencilState* SpriteShapeRenderer::GetMaskInteractionStencilState(int32_t mode)
{
    // The range test makes any integer acceptable, including a stored mode outside 0 to 2.
    return mode >= 0 && mode < 3 ? s_MaskStencilStates[mode] : nullptr;
}

void SpriteShapeRenderer::OnGfxDeviceInitialized()
{
    // A player without graphics (batch mode) initialises its graphics with no device.
    if (GetUncheckedGfxDevice() == nullptr)
        return;
    // The states are created before any renderer is woken.
    for (int32_t mode = 0; mode < 3; ++mode)
        s_MaskStencilStates[mode] = CreateSpriteMaskInteractionStencilState(mode);
    dynamic_array<Object*> renderers(kMemTempAlloc);
    FindObjectsOfType(TypeOf<SpriteShapeRenderer>(), renderers, false);
    // AwakeFromLoad finds the output missing after a clean-up and asks for a rebuild, which
    // happens at the next main-thread preparation.
    for (Object* object : renderers)
        static_cast<SpriteShapeRenderer*>(object)->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void SpriteShapeRenderer::OnGfxDeviceCleanup()
{
    dynamic_array<Object*> renderers(kMemTempAlloc);
    FindObjectsOfType(TypeOf<SpriteShapeRenderer>(), renderers, false);
    for (Object* object : renderers)
    {
        SpriteShapeRenderer& renderer = *static_cast<SpriteShapeRenderer*>(object);
        if (renderer.m_RenderData == nullptr)
            continue;
        // Done even when nodes still share the record, because the device is about to go. The
        // record's destructor calls the same function again, so it must accept buffers that are
        // already emptied.
        DeleteSpriteMeshBuffers(*renderer.m_RenderData->buffers);
        renderer.m_RenderData->Release();
        // The null pointer is what AwakeFromLoad later recognises; the rebuild state itself is not
        // changed here. The input stays, so the geometry can be made again without the producer.
        renderer.m_RenderData = nullptr;
    }
    ReleaseShapeStates();
}
