/*
 * Turns visible sprite renderers into render nodes and draws those nodes singly, in merged batches
 * or by instancing. Preparation in jobs leaves a renderer with pending work to the main-thread
 * pass; both end in FillSpriteRenderNode, which packs counted references to geometry, device
 * buffers and secondary textures into the node. The draw functions read only that node data, until
 * the cleanup callback gives the references back. Single draws write local-space vertices and
 * merged batches world-space ones through geometry jobs. Both take size, flags and channel offsets
 * from ComputeSpriteVertexLayout, so transform, buffer and declaration agree.
 */
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>

namespace
{
constexpr uint32_t kBit(int channel)
{
    return 1u << channel;
}
// Batching limits: small sprites only, one draw of at most 65535 vertices and 32000 indices.
constexpr uint32_t kMaxBatchedSpriteVertices = 300;
// Vertices times the attributes between the lowest and highest requested colour or UV channel.
// With 2 attributes the limit of 300 vertices decides, since 600 is under 900; with 4 attributes a
// sprite may have at most 225 vertices.
constexpr uint32_t kMaxBatchedSpriteAttributes = 900;
constexpr uint32_t kMaxBatchVertices = 65535;
constexpr uint32_t kMaxBatchIndices = 32000;
constexpr size_t kMaxJobsPerBatchDraw = 88;
constexpr uint32_t kMaxNodesPerBatchJob = 64;

uint32_t GeometryIndexCount(const SharedMeshData& data)
{
    // The index buffer is held as bytes, two for each index: a quad's 12 bytes give 6 indices.
    return uint32_t(data.m_IndexBuffer.size() / 2);
}

// A sprite geometry this code can write: 16-bit indices inside its vertices, one sub-mesh.
bool IsDrawableGeometry(const SharedMeshData* data)
{
    // The pointer test guards the rest. The single and merged draws skip a node that fails here,
    // so the code that copies indices as uint16_t does not meet null geometry or wider indices.
    return data != nullptr && data->GetIndexSize() == 2 && data->m_SubMeshes.size() == 1 &&
           data->GetVertexCount() != 0 && GeometryIndexCount(*data) != 0 && IsSpriteGeometryComplete(*data);
}

uint32_t PackedColor(const ColorRGBAf& color)
{
    const ColorRGBA32 packed = RendererColorToRGBA32(color);
    uint32_t word;
    static_assert(sizeof(packed) == 4, "four 8-bit channels");
    std::memcpy(&word, &packed, 4);
    return word;
}

uint64_t NodeFlags(const SpriteVertexLayout& layout, const SpriteNodeData& data)
{
    // Adds what differs from node to node, the mirroring and the colour, to the flags the layout
    // fixes for a whole batch. Sprites with different flips or colours can therefore share one
    // draw.
    uint64_t flags = layout.flags | kTransformSpriteOrientation;
    if (data.flipX != 0)
        flags |= kTransformMirrorX;
    if (data.flipY != 0)
        flags |= kTransformMirrorY;
    if (flags & kTransformWriteColor)
        flags |= TransformColorFlags(PackedColor(data.color));
    return flags;
}

void WriteVertices(uint8_t* out, const Matrix4x4f& matrix, const uint8_t* source, uint32_t sourceStride, uint32_t count,
                   const SpriteVertexLayout& layout, uint64_t flags)
{
    // Positions and the copied block are read from the same interleaved vertices, hence one source
    // stride for both. Deformed vertices passed as `source` must have the layout of the geometry's
    // stream 0.
    TransformVerticesStrided(out, matrix, count, source, sourceStride,
                             layout.extraSize != 0 ? source + layout.extraOffset : nullptr, sourceStride,
                             layout.extraSize, flags);
}

const uint8_t* FirstVertex(const VertexData& vertices)
{
    return vertices.GetData() + vertices.GetStream(0).offset;
}

// The neutral values of the two per-renderer properties: the colour and flips are in the vertices already.
void SetNeutralRendererProperties(GfxDevice& device)
{
    static const int32_t rendererColor = GetPropertyID("_RendererColor");
    static const int32_t flip = GetPropertyID("_Flip");
    ShaderPropertySheet sheet(kMemTempAlloc);
    const float white[4] = {1, 1, 1, 1};
    const float noFlip[4] = {1, 1, 0, 0};
    sheet.SetVector(rendererColor, white);
    sheet.SetVector(flip, noFlip);
    device.SetShaderPropertiesShared(&sheet);
}

void ApplyNodeProperties(GfxDevice& device, const RenderNode& node, const SpriteNodeData& data, uint32_t subMesh)
{
    if (data.secondaryTextures != nullptr)
        device.SetShaderPropertiesCopied(data.secondaryTextures);
    DrawUtil::ApplyRenderNodeCustomProperties(device, node, subMesh);
}

void ApplyMaskInteraction(GfxDevice& device, int32_t maskInteraction)
{
    if (maskInteraction != 0)
        SetSpriteMaskInteractionStencilState(device, SpriteRenderer::GetMaskInteractionStencilState(maskInteraction));
}

VertexDeclaration* DeclarationOf(GfxDevice& device, const VertexData& vertices, const SpriteVertexLayout& layout,
                                 uint32_t required)
{
    // Channels are placed in the order position, normal, tangent, generated colour, copied block,
    // zero padding. Order and sizes must match ComputeSpriteVertexLayout, or the device would read
    // attributes at the wrong bytes. For a source of position and UV with colour requested, the
    // offsets are position 0, colour 12 and UV 16.
    VertexChannelsInfo channels = {};
    uint32_t offset = 0;
    auto place = [&](int channel, uint8_t format, uint8_t dimension)
    {
        channels.channels[channel] = ChannelInfo{0, uint8_t(offset), format, dimension};
        offset += uint32_t(dimension) * GetVertexFormatSize(format);
    };
    place(kVertexChannelPosition, kVertexFormatFloat32, 3);
    if (layout.channelMask & kBit(kVertexChannelNormal))
        place(kVertexChannelNormal, kVertexFormatFloat32, 3);
    if (layout.channelMask & kBit(kVertexChannelTangent))
        place(kVertexChannelTangent, kVertexFormatFloat32, 4);
    if (layout.flags & kTransformWriteColor)
        place(kVertexChannelColor, kVertexFormatUNorm8, 4);
    // The copied block keeps its channels' formats and relative offsets.
    const uint32_t blockStart = offset;
    for (int channel = kVertexChannelColor; channel < kVertexChannelBlendWeights; ++channel)
    {
        const ChannelInfo& source = vertices.GetChannel(channel);
        if (!vertices.HasChannel(channel))
            continue;
        // Moves the channel along with its block. A UV at source offset 12, with extraOffset 12
        // and blockStart 16, lands at 16 + 12 - 12 = 16.
        channels.channels[channel] =
            ChannelInfo{0, uint8_t(blockStart + source.offset - layout.extraOffset), source.format, source.dimension};
    }
    offset = blockStart + layout.extraSize;
    if (layout.flags & kTransformZeroPad)
        place(kVertexChannelTexCoord0, kVertexFormatFloat32, 2);
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(channels);
    return format != nullptr ? format->GetVertexDeclaration(device, required) : nullptr;
}
} // namespace

// Accepts only vertices that lie wholly in stream 0, in the order position, normal, tangent, rest,
// and derives the size of the rewritten vertex. Position and UV at stride 20 with colour requested
// give extraOffset 12, extraSize 8 and stride 12 + 4 + 8 = 24. On false `out` may be partly filled
// and must not be used.
bool ComputeSpriteVertexLayout(const VertexData& vertices, uint32_t required, SpriteVertexLayout& out)
{
    out = SpriteVertexLayout{};
    const VertexStream& stream = vertices.GetStream(0);
    const uint32_t sourceMask = vertices.GetChannelMask();
    const ChannelInfo& position = vertices.GetChannel(kVertexChannelPosition);
    // A channel in another stream makes the two masks differ; the transform has one source pointer
    // and stride and could not reach it.
    if (vertices.GetData() == nullptr || stream.channelMask != sourceMask || !vertices.HasChannel(0) ||
        position.offset != 0 || position.format != kVertexFormatFloat32 || position.GetDimension() != 3)
        return false;
    uint32_t sourceOffset = 12, destination = 12;
    const bool hasNormal = vertices.HasChannel(kVertexChannelNormal);
    const bool hasTangent = vertices.HasChannel(kVertexChannelTangent);
    // Normals and tangents found in the source are kept even when the pass does not ask for them;
    // missing ones are generated only on request. They must follow the position without a gap: a
    // tangent has to start at 24 behind a normal, and at 12 without one.
    if (hasNormal)
    {
        const ChannelInfo& normal = vertices.GetChannel(kVertexChannelNormal);
        if (normal.offset != 12 || normal.format != kVertexFormatFloat32 || normal.GetDimension() != 3)
            return false;
        out.flags |= kTransformSourceNormal;
        sourceOffset += 12;
    }
    else if (required & kBit(kVertexChannelNormal))
        out.flags |= kTransformGenerateNormal;
    if (hasTangent)
    {
        const ChannelInfo& tangent = vertices.GetChannel(kVertexChannelTangent);
        if (tangent.offset != sourceOffset || tangent.format != kVertexFormatFloat32 || tangent.GetDimension() != 4)
            return false;
        out.flags |= kTransformSourceTangent;
        sourceOffset += 16;
    }
    else if (required & kBit(kVertexChannelTangent))
        out.flags |= kTransformGenerateTangent;
    if (out.flags & (kTransformSourceNormal | kTransformGenerateNormal))
        destination += 12;
    if (out.flags & (kTransformSourceTangent | kTransformGenerateTangent))
        destination += 16;
    if (!vertices.HasChannel(kVertexChannelColor) && (required & kBit(kVertexChannelColor)))
    {
        out.flags |= kTransformWriteColor;
        destination += 4;
    }
    // The copied block ends before the skinning channels, which sprites do not draw with.
    uint32_t blockEnd = stream.stride;
    for (int channel : {kVertexChannelBlendWeights, kVertexChannelBlendIndices})
        if (vertices.HasChannel(channel))
            blockEnd = std::min<uint32_t>(blockEnd, vertices.GetChannel(channel).offset);
    // The block is copied as one run from sourceOffset to blockEnd. A colour or UV channel that
    // lies behind the skinning data, or overlaps the normal or tangent, would be cut off, so the
    // layout is refused.
    for (int channel = kVertexChannelColor; channel < kVertexChannelBlendWeights; ++channel)
        if (vertices.HasChannel(channel))
        {
            const ChannelInfo& info = vertices.GetChannel(channel);
            if (info.offset < sourceOffset || info.offset + info.GetSize() > blockEnd)
                return false;
        }
    // The order is tested first because the unsigned difference, also used for extraSize below,
    // would wrap to a huge value if blockEnd were the smaller one.
    if (blockEnd < sourceOffset || (blockEnd - sourceOffset) % 4 != 0)
        return false;
    out.extraOffset = sourceOffset;
    out.extraSize = blockEnd - sourceOffset;
    destination += out.extraSize;
    if (!vertices.HasChannel(kVertexChannelTexCoord0) && (required & kBit(kVertexChannelTexCoord0)))
    {
        out.flags |= kTransformZeroPad;
        destination += 8;
    }
    out.stride = destination;
    // Describes the written vertex, not the source: skinning channels drop out and generated ones
    // join. DrawSpriteNode passes this mask to the chunk draw beside the channels the pass
    // requested.
    out.channelMask = (sourceMask & ~kVertexChannelMaskSkin) | kBit(kVertexChannelPosition);
    if (out.flags & kTransformGenerateNormal)
        out.channelMask |= kBit(kVertexChannelNormal);
    if (out.flags & kTransformGenerateTangent)
        out.channelMask |= kBit(kVertexChannelTangent);
    if (out.flags & kTransformWriteColor)
        out.channelMask |= kBit(kVertexChannelColor);
    if (out.flags & kTransformZeroPad)
        out.channelMask |= kBit(kVertexChannelTexCoord0);
    // Compares the size summed here with the one the transform code derives from the same flags.
    // If they differed, vertices would overlap or leave gaps in the buffer, so such a layout
    // counts as failed.
    return GetTransformedVertexSize(out.flags, out.extraSize) == out.stride;
}

// ---- Node preparation

namespace
{
// Geometry the fill would warn about goes to the main thread, which posts the warning: log handlers may
// reach scripts.
bool IsWellFormedGeometry(SpriteRenderer& renderer)
{
    const SpriteRenderData* data = renderer.GetRenderDataToDraw();
    const SharedMeshData* geometry = data != nullptr ? data->GetSharedData() : nullptr;
    return geometry == nullptr || (geometry->m_SubMeshes.size() == 1 && !geometry->m_IndexBuffer.empty());
}

void PrepareSpriteNodes(RenderNodeQueuePrepareContext& context, bool inJob)
{
    const ProbeSamplingContext* lighting = context.batch->GetLighting();
    // The records are grouped by type: the first of another type ends this walk.
    for (; context.position < context.end && context.GetRendererType(context.position) == kRendererSprite;
         ++context.position)
    {
        const SceneNode& sceneNode = context.GetSceneNode(context.position);
        if (sceneNode.renderer == nullptr || sceneNode.IsPendingRemoval())
            continue;
        SpriteRenderer& renderer = *static_cast<SpriteRenderer*>(static_cast<Renderer*>(sceneNode.renderer));
        if (inJob)
        {
            // Jobs write nothing of the renderer or its sprite: all the pending work is the main thread's.
            if (!renderer.CheckSingleMaterial(false) || !renderer.PrepareRenderData(true) ||
                !BaseRenderer::AreMaterialsReady(renderer) || !IsWellFormedGeometry(renderer))
            {
                // A renderer with a sprite is handed to the main-thread pass, which repeats the
                // checks and may do the pending work. One without a sprite ID is simply dropped.
                if (renderer.GetSpriteID() != kInstanceIDNone)
                    context.AppendPendingRenderer();
                continue;
            }
        }
        else if (!renderer.CheckSingleMaterial(true) || !renderer.PrepareRenderData(false))
            continue;
        // The slot index moves on only after a successful fill, so a refused renderer leaves no
        // gap: the next one reuses its slot. A failed fill must therefore leave no references
        // behind in the node.
        if (FillSpriteRenderNode(renderer, context.nodes[context.nodeIndex], context.allocator,
                                 context.GetLODFade(sceneNode), lighting, inJob, true))
            ++context.nodeIndex;
    }
}
} // namespace

void RegisterSpriteRenderNodeCallbacks(bool registered)
{
    if (registered)
        RegisterRenderNodePrepareCallbacks(kRendererSprite, &PrepareSpriteRenderNodesMainThread,
                                           &PrepareSpriteRenderNodesJob, nullptr, nullptr, nullptr);
    else
        RegisterRenderNodePrepareCallbacks(kRendererSprite, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void PrepareSpriteRenderNodesJob(RenderNodeQueuePrepareContext& context)
{
    PrepareSpriteNodes(context, true);
}

void PrepareSpriteRenderNodesMainThread(RenderNodeQueuePrepareContext& context)
{
    PrepareSpriteNodes(context, false);
}

// Recentres the box on the pivot and grows it until it covers the original again. With centre 0,
// extent 1 and pivot x 0, the centre moves to -1 and the extent becomes 2 * (0.5 + 0.5) = 2, so x
// runs from -3 to 1 and contains -1 to 1. A pivot of 0.5 changes nothing. Flipping mirrors the
// pivot, 0.25 becoming 0.75; z stays as it is.
AABB ComputeSpritePivotBounds(const AABB& box, const Vector2f& pivot, bool flipX, bool flipY)
{
    const float px = flipX ? 1.0f - pivot.x : pivot.x, py = flipY ? 1.0f - pivot.y : pivot.y;
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    return AABB(Vector3f(c.x + (2.0f * px - 1.0f) * e.x, c.y + (2.0f * py - 1.0f) * e.y, c.z),
                Vector3f(2.0f * e.x * (std::fabs(px - 0.5f) + 0.5f), 2.0f * e.y * (std::fabs(py - 0.5f) + 0.5f), e.z));
}

// Returns false when the renderer has nothing to draw, and each early return gives back what was
// taken so far: the geometry after AcquireSharedData, and the node's own references once
// FlattenCommonNodeData has succeeded. Device buffers and the secondary-texture sheet are
// referenced after the last point of failure, so they need no undoing. A new failure path must
// keep to this order.
bool FillSpriteRenderNode(SpriteRenderer& renderer, RenderNode& node, PageAllocatorBlock& allocator, float lodFade,
                          const ProbeSamplingContext* lighting, bool inJob, bool sortPointBounds)
{
    Sprite* sprite = renderer.GetUserSprite();
    SpriteRenderData* data = renderer.GetRenderDataToDraw();
    if (sprite == nullptr || data == nullptr)
        return false;
    SharedMeshData* geometry = data->AcquireSharedData();
    if (geometry == nullptr)
        return false;
    if (!CheckSpriteNodeGeometry(*geometry, renderer.GetInstanceID()) ||
        !renderer.FlattenCommonNodeData(node, allocator, lodFade, inJob))
    {
        geometry->Release();
        return false;
    }
    // Has to come after FlattenCommonNodeData, as it reads the node's world matrix and replaces
    // its boxes. With draw mode 0 the sprite computes the box for its pivot; in other modes the
    // box starts from the renderer's local bounds.
    if (sortPointBounds && renderer.GetSpriteSortPoint() == 1)
    {
        AABB box;
        if (renderer.GetDrawMode() != 0)
            box = ComputeSpritePivotBounds(renderer.ComputeLocalBounds(renderer.GetDrawMode()), sprite->GetPivot(),
                                           renderer.GetFlipX(), renderer.GetFlipY());
        else
            sprite->CalculateBounds(renderer.GetFlipX(), renderer.GetFlipY(), true, box.m_Center, box.m_Extent);
        node.transformInfo.localAABB = box;
        node.transformInfo.worldAABB = TransformAABB(box, node.transformInfo.worldMatrix);
    }
    if (lighting != nullptr)
        BaseRenderer::FlattenProbeData(renderer.GetProbeAnchor(), renderer.GetLightProbeLookupHint(), -1, lighting,
                                       node);
    // The memory belongs to the page allocator and is not freed on its own; the cleanup callback
    // only releases the references stored in it.
    void* memory = allocator.Allocate(sizeof(SpriteNodeData));
    if (memory == nullptr)
    {
        geometry->Release();
        ReleaseRenderNodeReferences(node);
        return false;
    }
    MeshBuffers* buffers = data->GetGPUBuffers();
    if (buffers != nullptr)
        buffers->AddRef();
    ShaderPropertySheet* sheet = renderer.GetSecondaryTextures();
    if (sheet != nullptr && sheet->GetPropertyCount() == 0)
        sheet = nullptr;
    if (sheet != nullptr)
        sheet->AddRef();
    // Stored as a bare pointer, unlike the counted members, so the deformed vertices must stay
    // valid until the draws, including a batch's geometry jobs, have read them.
    const uint8_t* deformed = renderer.GetDeformedVertices();
    node.perTypeData = new (memory) SpriteNodeData{buffers,
                                                   geometry,
                                                   deformed,
                                                   renderer.GetColor(),
                                                   uint8_t(renderer.GetFlipX() ? 1 : 0),
                                                   uint8_t(renderer.GetFlipY() ? 1 : 0),
                                                   renderer.GetMaskInteraction(),
                                                   sheet};
    node.geometryID = sprite->GetSpriteID();
    node.draw = &DrawSpriteNode;
    node.secondDraw = nullptr;
    node.batchDraw = &DrawSpriteNodesBatched;
    node.cleanup = &ReleaseSpriteRenderNodeData;
    // Deformed vertices batch by geometry alone and never instance.
    node.batchFlags = deformed != nullptr ? kRenderNodeBatchable : kRenderNodeBatchable | kRenderNodeInstancing;
    // Lets the queue tell sprites with different secondary textures apart, which matters because
    // merged nodes draw with those of the first node. Without a sheet the value is 0.
    node.batchParameter = deformed == nullptr && sheet != nullptr ? sheet->GetHash() : 0;
    return true;
}

void ReleaseSpriteRenderNodeData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.GetNode(nodeIndex);
    SpriteNodeData* data = static_cast<SpriteNodeData*>(node.perTypeData);
    if (data == nullptr)
        return;
    if (data->buffers != nullptr)
        data->buffers->Release();
    if (data->geometry != nullptr)
        data->geometry->Release();
    if (data->secondaryTextures != nullptr)
        data->secondaryTextures->Release();
    // Makes a second cleanup do nothing, and the draw functions skip a node without data.
    node.perTypeData = nullptr;
}

bool CheckSpriteNodeGeometry(const SharedMeshData& geometry, int32_t rendererID)
{
    // Only a wrong sub-mesh count or missing indices produce the warning. Geometry without
    // vertices is refused silently, which is why IsWellFormedGeometry tests just these two
    // conditions and lets jobs handle the silent case. Keep both tests in step, or a job could
    // post the warning.
    if (geometry.m_SubMeshes.size() != 1 || geometry.m_IndexBuffer.empty())
    {
        WarningStringObject("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.", rendererID);
        return false;
    }
    return geometry.GetVertexCount() != 0;
}

uint32_t GetSpriteBatchIndexBudget(int32_t workerCount)
{
    return GetDynamicBatchIndexThreshold(workerCount);
}

// Splits a run into draws and each draw into jobs. A job closes at the index budget or at 64
// nodes, a draw at the index limit or at 88 jobs. 200 quads of 4 vertices and 6 indices under a
// large budget give one draw with jobs of 64, 64, 64 and 8 nodes, whose first vertices are 0, 256,
// 512 and 768. With a budget of 6 each quad fills a job, so 100 quads give one draw of 88 jobs and
// one of 12.
void PlanSpriteBatchDraws(const uint32_t* vertexCounts, const uint32_t* indexCounts, size_t count, uint32_t indexBudget,
                          dynamic_array<SpriteBatchDrawPlan>& draws, dynamic_array<SpriteBatchJobPlan>& jobs)
{
    size_t node = 0;
    while (node < count)
    {
        // A draw accepts its first node whatever the index count, because the limit is tested only
        // once nodeCount is above 0. Each round of the outer loop thus consumes at least one node
        // and the loop ends.
        SpriteBatchDrawPlan draw = {uint32_t(node), 0, uint32_t(jobs.size()), 0, 0, 0};
        const size_t jobLimit = std::min<size_t>(count - node, kMaxJobsPerBatchDraw);
        bool open = false;
        SpriteBatchJobPlan job = {};
        while (node < count)
        {
            // A node that would take the draw to the index limit starts the next draw.
            if (draw.nodeCount != 0 && draw.indexTotal + indexCounts[node] >= kMaxBatchIndices)
                break;
            if (!open)
            {
                // firstNode counts from the start of the run, but firstVertex from the start of
                // the draw, because each draw gets a vertex chunk of its own.
                job = SpriteBatchJobPlan{uint32_t(node), 0, draw.vertexTotal, 0, 0};
                open = true;
            }
            ++job.nodeCount;
            job.vertexCount += vertexCounts[node];
            job.indexCount += indexCounts[node];
            draw.vertexTotal += vertexCounts[node];
            draw.indexTotal += indexCounts[node];
            ++draw.nodeCount;
            ++node;
            // Tested after the node is added, so a job may exceed the budget by part of one
            // sprite; a sprite is not split between jobs.
            if (job.indexCount >= indexBudget || job.nodeCount == kMaxNodesPerBatchJob)
            {
                jobs.push_back(job);
                open = false;
                if (jobs.size() - draw.firstJob == jobLimit)
                    break;
            }
        }
        // Stores the partly filled last job, whether the nodes ran out or the index limit ended
        // the draw.
        if (open)
            jobs.push_back(job);
        draw.jobCount = uint32_t(jobs.size()) - draw.firstJob;
        draws.push_back(draw);
    }
}

void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.perTypeData);
    if (data == nullptr || !IsDrawableGeometry(data->geometry))
        return;
    const SharedMeshData& geometry = *data->geometry;
    SpriteVertexLayout layout;
    if (!ComputeSpriteVertexLayout(geometry.m_VertexData, channels, layout))
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    VertexDeclaration* declaration = DeclarationOf(device, geometry.m_VertexData, layout, channels);
    const uint32_t vertexCount = geometry.GetVertexCount(), indexCount = GeometryIndexCount(geometry);
    void* vertices = nullptr;
    void* indices = nullptr;
    if (vbo == nullptr || declaration == nullptr ||
        !vbo->GetChunkWith16BitIndices(layout.stride, vertexCount, indexCount, kDynamicVBOTriangles, &vertices,
                                       &indices))
        return;
    // The chunk holds this one sprite, so its indices already count from the chunk's first vertex
    // and are copied unchanged; a batch has to rebase them.
    std::memcpy(indices, geometry.m_IndexBuffer.data(), size_t(indexCount) * 2);
    Matrix4x4f identity;
    identity.SetIdentity();
    // Local space: the loop has set the node's world matrix.
    const VertexData& source = geometry.m_VertexData;
    WriteVertices(static_cast<uint8_t*>(vertices), identity,
                  data->deformedVertices != nullptr ? data->deformedVertices : FirstVertex(source),
                  source.GetStream(0).stride, vertexCount, layout, NodeFlags(layout, *data));
    vbo->ReleaseChunk(vertexCount, indexCount);
    ApplyNodeProperties(device, node, *data, subMeshIndex);
    ApplyMaskInteraction(device, data->maskInteraction);
    // Comes after the node's own properties, so that these neutral values are the ones in force at
    // the draw. A tint or flip left there could be applied on top of the one already in the
    // vertices.
    SetNeutralRendererProperties(device);
    vbo->DrawChunk(DynamicVBOChunkDrawParams{declaration, channels, layout.channelMask});
}

namespace
{
struct BatchEntry
{
    const RenderNode* node;
    const SpriteNodeData* data;
};

// One node of a batch job: its geometry written in world space.
struct SpriteBatchNode
{
    Matrix4x4f world;
    uint64_t flags;
    const uint8_t* vertices;
    const uint16_t* indices;
    uint32_t vertexCount;
    uint32_t indexCount;
};

struct SpriteBatchJob
{
    uint32_t firstNode;
    uint32_t nodeCount;
    // The job's first vertex in the draw.
    uint32_t firstVertex;
};

// One block per draw: header, the device's job records, the jobs and their nodes. The jobs get the record
// array; the header sits a fixed distance before it.
struct SpriteBatchHeader
{
    SpriteVertexLayout layout;
    uint32_t sourceStride;
    uint32_t jobCount;
    SpriteBatchJob* jobs;
    SpriteBatchNode* nodes;
};
// Rounded up to a multiple of 64: a header of 65 bytes would take 128. The block layout and
// HeaderOf both rely on this constant, so the records must start exactly here.
constexpr size_t kBatchHeaderSize = (sizeof(SpriteBatchHeader) + 63) / 64 * 64;
static_assert(sizeof(DynamicVBOGeometryJobRecord) % alignof(SpriteBatchNode) == 0, "nodes follow the records");

SpriteBatchHeader* HeaderOf(void* records)
{
    return reinterpret_cast<SpriteBatchHeader*>(static_cast<uint8_t*>(records) - kBatchHeaderSize);
}

// Writes one job's share of a draw. Each record has its own output pointers and the header is only
// read, so the jobs of a draw can run side by side. The pointers are null when the records are
// built and are expected from the device; if either is still null, nothing is written.
void SpriteBatchGeometryJob(void* records, unsigned index)
{
    const SpriteBatchHeader& header = *HeaderOf(records);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    const SpriteBatchJob& job = header.jobs[index];
    if (record.vertexData == nullptr || record.indexData == nullptr || job.nodeCount == 0)
        return;
    uint8_t* vertexOut = static_cast<uint8_t*>(record.vertexData);
    uint16_t* indexOut = static_cast<uint16_t*>(record.indexData);
    // Indices count over the whole draw, while the output pointers start at the job's own part. If
    // three jobs of 256 vertices come before this one, base is 768: index 2 of the first quad
    // becomes 770 and that of the next quad 774. The caller's limit of 65535 vertices keeps the
    // sum within 16 bits.
    uint32_t base = job.firstVertex;
    const SpriteVertexLayout& layout = header.layout;
    for (uint32_t n = 0; n < job.nodeCount; ++n)
    {
        const SpriteBatchNode& node = header.nodes[job.firstNode + n];
        for (uint32_t k = 0; k < node.indexCount; ++k)
            indexOut[k] = uint16_t(node.indices[k] + base);
        WriteVertices(vertexOut, node.world, node.vertices, header.sourceStride, node.vertexCount, layout, node.flags);
        vertexOut += size_t(node.vertexCount) * layout.stride;
        indexOut += node.indexCount;
        base += node.vertexCount;
    }
}

void FreeSpriteBatchJobData(void* records)
{
    // The allocation starts at the header, not at the records passed in, so the header's address
    // is the one to free, under the label it was allocated with.
    ZORVA_FREE(kMemTempJobAlloc, HeaderOf(records));
}

// Writes the run in world space through geometry jobs and draws it with the identity world matrix.
void DrawSpriteBatch(GfxDevice& device, const BatchEntry* entries, size_t count, uint32_t channels)
{
    // Layout, declaration and source stride of the first node serve the whole run; the caller has
    // checked the others against it with SameBatchLayout.
    const SharedMeshData& first = *entries[0].data->geometry;
    SpriteVertexLayout layout;
    if (!ComputeSpriteVertexLayout(first.m_VertexData, channels, layout))
        return;
    VertexDeclaration* declaration = DeclarationOf(device, first.m_VertexData, layout, channels);
    // The device's dynamic buffer owns the thread buffers reserved below and releases them with the device.
    if (declaration == nullptr || device.GetDynamicVBO() == nullptr)
        return;
    dynamic_array<uint32_t> counts(kMemTempAlloc);
    counts.resize_uninitialized(count * 2);
    for (size_t i = 0; i < count; ++i)
    {
        counts[i] = entries[i].data->geometry->GetVertexCount();
        counts[count + i] = GeometryIndexCount(*entries[i].data->geometry);
    }
    dynamic_array<SpriteBatchDrawPlan> draws(kMemTempAlloc);
    dynamic_array<SpriteBatchJobPlan> plannedJobs(kMemTempAlloc);
    JobQueue* queue = GetJobQueue();
    PlanSpriteBatchDraws(counts.data(), counts.data() + count, count,
                         GetSpriteBatchIndexBudget(queue != nullptr ? queue->GetWorkerCount() : 1), draws, plannedJobs);
    // The node keeps its own reference; these last until the jobs no longer read the geometry.
    for (size_t i = 0; i < count; ++i)
        entries[i].data->geometry->AddRef();
    for (const SpriteBatchDrawPlan& draw : draws)
    {
        const size_t jobCount = draw.jobCount;
        // One block holds the header, records, nodes and jobs of a draw, so the free callback has
        // a single allocation to give back. It is not freed here because the jobs may still run
        // after this function returns.
        const size_t bytes = kBatchHeaderSize +
                             jobCount * (sizeof(DynamicVBOGeometryJobRecord) + sizeof(SpriteBatchJob)) +
                             draw.nodeCount * sizeof(SpriteBatchNode);
        uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempJobAlloc, bytes));
        SpriteBatchHeader* header = reinterpret_cast<SpriteBatchHeader*>(block);
        DynamicVBOGeometryJobRecord* records = reinterpret_cast<DynamicVBOGeometryJobRecord*>(block + kBatchHeaderSize);
        header->layout = layout;
        header->sourceStride = first.m_VertexData.GetStream(0).stride;
        header->jobCount = uint32_t(jobCount);
        // Nodes right after the 32-byte records keep their alignment; the jobs follow them.
        header->nodes = reinterpret_cast<SpriteBatchNode*>(records + jobCount);
        header->jobs = reinterpret_cast<SpriteBatchJob*>(header->nodes + draw.nodeCount);
        for (uint32_t n = 0; n < draw.nodeCount; ++n)
        {
            const BatchEntry& entry = entries[draw.firstNode + n];
            const SharedMeshData& geometry = *entry.data->geometry;
            const VertexData& vertices = geometry.m_VertexData;
            header->nodes[n] = SpriteBatchNode{entry.node->transformInfo.worldMatrix,
                                               NodeFlags(layout, *entry.data),
                                               entry.data->deformedVertices != nullptr ? entry.data->deformedVertices
                                                                                       : FirstVertex(vertices),
                                               reinterpret_cast<const uint16_t*>(geometry.m_IndexBuffer.data()),
                                               geometry.GetVertexCount(),
                                               GeometryIndexCount(geometry)};
        }
        for (size_t j = 0; j < jobCount; ++j)
        {
            const SpriteBatchJobPlan& job = plannedJobs[draw.firstJob + j];
            // Turns the run-wide node index into one within this draw: in a draw that starts at
            // node 5333, a job with firstNode 5397 gets 64.
            header->jobs[j] = SpriteBatchJob{job.firstNode - draw.firstNode, job.nodeCount, job.firstVertex};
            records[j] = DynamicVBOGeometryJobRecord{
                nullptr, nullptr, int32_t(job.vertexCount), int32_t(job.indexCount), int32_t(layout.stride), 2};
        }
        DynamicBufferHandle vertexChunk =
            BeginDynamicBufferWrite(device, kDynamicBufferVertex, draw.vertexTotal, layout.stride);
        DynamicBufferHandle indexChunk = BeginDynamicBufferWrite(device, kDynamicBufferIndex, draw.indexTotal, 2);
        // The same fence number goes to the scheduling and to the draw, which ties the draw to the
        // jobs that fill its chunks.
        const uint32_t fence = AllocateGeometryJobFenceNumber();
        device.ScheduleDynamicVBOGeometryJobs(fence, &SpriteBatchGeometryJob, &FreeSpriteBatchJobData, nullptr, records,
                                              int32_t(jobCount), &vertexChunk, &indexChunk);
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrixAndType(identity, 0);
        const DrawRange range = {uint32_t(kPrimitiveTriangles), 0, draw.indexTotal, 0, 0, draw.vertexTotal, 0};
        device.DrawDynamicGeometry(vertexChunk, layout.stride, indexChunk, int32_t(kPrimitiveTriangles), fence, &range,
                                   1, declaration);
    }
    // Balances the AddRef calls above, one for one. It goes through the device instead of calling
    // Release directly, because the scheduled jobs may still be reading the geometry.
    for (size_t i = 0; i < count; ++i)
        device.ReleaseSharedMeshData(entries[i].data->geometry);
}

// Same formats and dimensions for the channels the batch writes from the source.
bool SameBatchLayout(const VertexData& a, const VertexData& b, uint32_t batchChannels)
{
    if ((a.GetChannelMask() & batchChannels) != (b.GetChannelMask() & batchChannels) ||
        (a.GetChannelMask() & ~kVertexChannelMaskSkin) != (b.GetChannelMask() & ~kVertexChannelMaskSkin))
        return false;
    // The masks agree apart from skinning, so testing the channels of `a` is enough. Offsets count
    // as well as formats, since each node is read with the layout computed from the first.
    for (int channel = 0; channel < kVertexChannelBlendWeights; ++channel)
        if (a.HasChannel(channel))
        {
            const ChannelInfo& x = a.GetChannel(channel);
            const ChannelInfo& y = b.GetChannel(channel);
            if (x.offset != y.offset || x.format != y.format || x.GetDimension() != y.GetDimension())
                return false;
        }
    return a.GetStream(0).stride == b.GetStream(0).stride;
}
} // namespace

namespace
{
// An instanced run: the first node's sprite geometry from its own device buffers, drawn as many times as the run
// is long; each instance's matrix, colour and flips come from the instancing buffers.
struct SpriteInstancedRun
{
    GfxDevice* device;
    const RenderNodeQueue* queue;
    uint32_t channels;
    // Buffers and range are empty until SpriteInstancedNodeSetup fills them from the run's first
    // node; DrawSpriteInstances reads both and so must be called after it.
    MeshDrawBuffers buffers;
    MeshDrawRange range;
};

bool SpriteInstancedNodeSetup(void* userData, const BatchInstanceData& first)
{
    SpriteInstancedRun& run = *static_cast<SpriteInstancedRun*>(userData);
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(run.queue->GetNode(first.nodeIndex).perTypeData);
    return data != nullptr && data->geometry != nullptr && data->buffers != nullptr &&
           GetSpriteMeshDrawBuffers(*data->geometry, *data->buffers, run.channels, run.buffers, run.range, false);
}

void DrawSpriteInstances(void* userData, uint32_t instanceCount)
{
    const SpriteInstancedRun& run = *static_cast<const SpriteInstancedRun*>(userData);
    DrawMeshRangeInstanced(*run.device, run.buffers, run.range, instanceCount);
}

const SpriteNodeData* NodeDataOf(const RenderNodeQueue& queue, const BatchInstanceData& entry)
{
    return static_cast<const SpriteNodeData*>(queue.GetNode(entry.nodeIndex).perTypeData);
}

// The instancing batcher splits its runs by the nodes' sprite IDs. The pieces handed to it here also share a mask
// interaction (one stencil state), and neighbours of one sprite ID share their geometry: a sliced or tiled
// renderer draws geometry of its own under its sprite's ID.
void DrawSpriteNodesInstanced(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeBatch& batch,
                              uint32_t channels)
{
    const RenderNodeBatchInfo& info = *batch.info;
    // Each instance's node record may be followed by the per-instance vectors the layout reads.
    uint32_t per = 1, probes = 0, occlusion = 0, lightmap = 0;
    const size_t count = info.instancing->GetInstanceCount(uint32_t(batch.count), per, probes, occlusion, lightmap);
    const auto record = [&](size_t instance) -> const BatchInstanceData& { return batch.instances[instance * per]; };
    size_t head = 0;
    while (head < count)
    {
        const SpriteNodeData* data = NodeDataOf(queue, record(head));
        size_t end = head + 1;
        // A piece grows while its neighbours fit. A node without data breaks the loop at once,
        // forms a piece of its own and is passed over below.
        for (const SpriteNodeData* previous = data; end < count; ++end)
        {
            const SpriteNodeData* other = NodeDataOf(queue, record(end));
            if (data == nullptr || other == nullptr || other->maskInteraction != data->maskInteraction)
                break;
            // Compares direct neighbours, not the head. With sprite IDs 7, 7, 7 and geometries a,
            // a, b the piece ends before the third node. With IDs 7, 8 and geometries a, b it goes
            // on, since the batcher splits by ID itself.
            if (other->geometry != previous->geometry &&
                queue.GetNode(record(end).nodeIndex).geometryID == queue.GetNode(record(end - 1).nodeIndex).geometryID)
                break;
            previous = other;
        }
        if (data != nullptr)
        {
            ApplyMaskInteraction(device, data->maskInteraction);
            SpriteInstancedRun run = {&device, &queue, channels, {}, {}};
            // Passes records, not instances: with `per` 2, head 3 and end 5 it starts at record 6
            // and hands over 4 records.
            info.instancing->RenderNodes(device, queue, &record(head), uint32_t((end - head) * per), info.material,
                                         &SpriteInstancedNodeSetup, &DrawSpriteInstances, &run);
        }
        head = end;
    }
}
} // namespace

void DrawSpriteNodesBatched(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    if (batch.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    if (batch.info != nullptr && batch.info->instancing != nullptr)
    {
        const RenderNode& first = queue.GetNode(batch.instances[0].nodeIndex);
        if (const SpriteNodeData* data = static_cast<const SpriteNodeData*>(first.perTypeData))
            ApplyNodeProperties(device, first, *data, batch.instances[0].subMeshIndex);
        // The neutral colour and flip values are not set on this path: the sprite's own device
        // buffers are drawn, and colour and flips arrive per instance.
        DrawSpriteNodesInstanced(device, queue, batch, channels);
        return;
    }
    {
        const RenderNode& first = queue.GetNode(batch.instances[0].nodeIndex);
        if (const SpriteNodeData* data = static_cast<const SpriteNodeData*>(first.perTypeData))
            ApplyNodeProperties(device, first, *data, batch.instances[0].subMeshIndex);
        SetNeutralRendererProperties(device);
    }
    // Colour and texture coordinates from the lowest to the highest the pass asks for.
    const uint32_t colourAndUV = channels & (((1u << 12) - 1) & ~((1u << 3) - 1));
    // The range counts with its gaps. Channels 3 and 5 give low 3 and high 5, so span is 63 & ~7 =
    // 56, bits 3 to 5, and attributes becomes 3. With no such channel span stays 0; the guard is
    // needed because high would be -1 and the shift undefined.
    uint32_t span = 0;
    if (colourAndUV != 0)
    {
        const int low = std::countr_zero(colourAndUV), high = 31 - std::countl_zero(colourAndUV);
        span = ((2u << high) - 1) & ~((1u << low) - 1);
    }
    const uint32_t attributes = uint32_t(std::popcount(span));
    dynamic_array<BatchEntry> group(kMemTempAlloc);
    size_t i = 0;
    while (i < batch.count)
    {
        const RenderNode& node = queue.GetNode(batch.instances[i].nodeIndex);
        const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.perTypeData);
        if (data == nullptr || !IsDrawableGeometry(data->geometry))
        {
            ++i;
            continue;
        }
        const uint32_t vertices = data->geometry->GetVertexCount(), indices = GeometryIndexCount(*data->geometry);
        const bool batchable = vertices <= kMaxBatchedSpriteVertices &&
                               uint64_t(vertices) * attributes <= kMaxBatchedSpriteAttributes &&
                               indices < kMaxBatchIndices;
        if (!batchable)
        {
            // DrawSpriteNode writes local-space vertices and relies on the node's matrix being
            // set; an earlier batch in this loop may have left the identity on the device.
            device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
            DrawSpriteNode(queue, batch.instances[i].nodeIndex, channels, batch.instances[i].subMeshIndex);
            ++i;
            continue;
        }
        group.clear();
        group.push_back(BatchEntry{&node, data});
        uint32_t vertexTotal = vertices, indexTotal = indices;
        size_t next = i + 1;
        // Only direct neighbours are merged and the first one that does not fit ends the group, so
        // the queue's order is kept. PlanSpriteBatchDraws may still split the group into several
        // draws.
        for (; next < batch.count; ++next)
        {
            const RenderNode& other = queue.GetNode(batch.instances[next].nodeIndex);
            const SpriteNodeData* otherData = static_cast<const SpriteNodeData*>(other.perTypeData);
            if (otherData == nullptr || !IsDrawableGeometry(otherData->geometry) ||
                otherData->maskInteraction != data->maskInteraction)
                break;
            const uint32_t v = otherData->geometry->GetVertexCount(), n = GeometryIndexCount(*otherData->geometry);
            if (v > kMaxBatchedSpriteVertices || uint64_t(v) * attributes > kMaxBatchedSpriteAttributes ||
                vertexTotal + v > kMaxBatchVertices || indexTotal + n > kMaxBatchIndices ||
                !SameBatchLayout(data->geometry->m_VertexData, otherData->geometry->m_VertexData, span))
                break;
            group.push_back(BatchEntry{&other, otherData});
            vertexTotal += v;
            indexTotal += n;
        }
        ApplyMaskInteraction(device, data->maskInteraction);
        DrawSpriteBatch(device, group.data(), group.size(), channels);
        i = next;
    }
}
