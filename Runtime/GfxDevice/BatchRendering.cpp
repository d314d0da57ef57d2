/*
 * Draws the mesh render nodes of one batch with as few device calls as their data allows. An
 * instanced batch goes whole to its batcher; otherwise the loop walks the entries in order and
 * grows a run from the first undrawn one for as long as the neighbours stay compatible. Runs of a
 * static batch become merged index ranges over one shared index buffer, while runs of small meshes
 * are copied into dynamic buffers by geometry jobs, and a lone entry uses its node's own draw. The
 * size tests made while a dynamic run grows and the index counts reserved for its chunks must
 * agree with what the copy helpers write, because the jobs fill buffers sized beforehand.
 */
#include "Runtime/GfxDevice/BatchRendering.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BatchRenderingHelpers.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace
{
namespace batchrendering_detail
{
constexpr int32_t kHullStage = 3;
constexpr int32_t kDomainStage = 4;
constexpr uint32_t kMirrorTransform = 1u << 2;
constexpr uint32_t kMaxStaticBatchIndices = 393216;
constexpr uint32_t kMaxDynamicBatchIndices = 32000;
// Batched indices are 16-bit, so a dynamic run has to stay below this many vertices for each one
// to be addressable.
constexpr uint32_t kMaxDynamicBatchVertices = 65536;
constexpr uint32_t kMaxDynamicBatchMeshVertices = 300;
constexpr uint32_t kMaxDynamicBatchVertexChannels = 900;
constexpr uint32_t kBlockChannels = 0xFF8u; // colour and texture coordinates 0-7

// What an entry draws: its node's mesh references and clamped sub-mesh, and the mesh's draw buffers.
struct EntryMesh
{
    const RenderNode* node = nullptr;
    const MeshDataRefs* refs = nullptr;
    const SubMesh* subMesh = nullptr;
    MeshDrawBuffers buffers;
    bool prepared = false;
};

// Fills `out` in stages: node and refs come first, the sub-mesh once the mesh is known to have
// one, the buffers last. On false, a non-null `subMesh` therefore means that only the buffers
// failed, which the static run test relies on. A sub-mesh index past the end is clamped to the
// last one: index 5 in a mesh of 3 sub-meshes picks 2.
bool PrepareEntry(const RenderNodeQueue& queue, const BatchInstanceData& entry, uint32_t channels, EntryMesh& out)
{
    out.node = &queue.GetNode(entry.nodeIndex);
    out.refs = static_cast<const MeshDataRefs*>(out.node->perTypeData);
    if (out.refs == nullptr || out.refs->sharedData == nullptr || out.refs->sharedData->m_SubMeshes.empty())
        return false;
    const dynamic_array<SubMesh>& subMeshes = out.refs->sharedData->m_SubMeshes;
    out.subMesh = &subMeshes[std::min<size_t>(entry.subMeshIndex, subMeshes.size() - 1)];
    out.prepared = Mesh::FillDrawBuffersFromRefs(out.buffers, *out.refs, channels, false, false);
    return out.prepared;
}

// The most indices a strip can gain when copied into a batch: two degenerate ones to join it and
// one to make an odd count even. Run tests use this upper bound; DynamicBatchIndices has the exact
// number.
uint32_t StripExtra(const SubMesh& subMesh)
{
    return subMesh.topology == kPrimitiveTriangleStrip ? 3u : 0u;
}

bool IsStaticBatched(const RenderNode& node)
{
    return node.rendererData.staticBatchInfo.subMeshCount != 0;
}

// Compares formats and dimensions only for the requested channels from colour to the last texture
// coordinate. Whether both meshes have the same channels at all is a separate mask test at the
// caller.
bool SameBlockFormats(const VertexData& a, const VertexData& b, uint32_t channels)
{
    for (uint32_t channel = 3; channel <= 11; ++channel)
    {
        if ((channels & (1u << channel)) == 0)
            continue;
        const ChannelInfo& x = a.GetChannels().channels[channel];
        const ChannelInfo& y = b.GetChannels().channels[channel];
        if (x.format != y.format || x.GetDimension() != y.GetDimension())
            return false;
    }
    return true;
}

// Sets the node's own matrix first, since an earlier batch may have left the identity or another
// node's matrix on the device. A node without a draw function draws nothing.
void DrawAlone(GfxDevice& device, const RenderNodeQueue& queue, const BatchInstanceData& entry, uint32_t channels)
{
    const RenderNode& node = queue.GetNode(entry.nodeIndex);
    device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
    if (node.draw != nullptr)
        node.draw(queue, entry.nodeIndex, channels, entry.subMeshIndex);
}

// ---- Dynamic batches written by geometry jobs

// One mesh of a batch job, moved to world space.
struct DynamicBatchNode
{
    // The vertex and index pointers refer to the mesh's CPU copy and own nothing; the reference
    // taken in ScheduleDynamicBatches keeps that copy alive while jobs run.
    Matrix4x4f world;
    const VertexData* vertices;
    const uint16_t* indices;
    uint32_t firstVertex;
    uint32_t vertexCount;
    uint32_t indexCount;
};

// A run of consecutive nodes in the header's node array, written by one job on its own.
struct DynamicBatchJob
{
    uint32_t firstNode;
    uint32_t nodeCount;
    // The job's first vertex in the chunk.
    uint32_t firstVertex;
};

// One block per chunk: this header, the device's job records, the nodes, the jobs. The jobs get the records;
// the header sits a fixed distance before them.
struct DynamicBatchHeader
{
    uint32_t channels;
    uint32_t stride;
    int32_t topology;
    // Both arrays lie in the same block as the header, so freeing the block frees them too.
    DynamicBatchJob* jobs;
    DynamicBatchNode* nodes;
};
// Rounded up to a multiple of 64, so a 32-byte header takes 64 bytes and the records start at that
// offset.
constexpr size_t kDynamicBatchHeaderSize = (sizeof(DynamicBatchHeader) + 63) / 64 * 64;
// With 64 nodes per job, one chunk holds at most 88 * 64 = 5632 meshes.
constexpr size_t kMaxDynamicBatchJobs = 88;
constexpr uint32_t kMaxDynamicBatchJobNodes = 64;
static_assert(sizeof(DynamicVBOGeometryJobRecord) % alignof(DynamicBatchNode) == 0, "nodes follow the records");

// Works only for a records pointer that ScheduleDynamicBatches laid out, with the header directly
// in front of it.
DynamicBatchHeader* DynamicBatchHeaderOf(void* records)
{
    return reinterpret_cast<DynamicBatchHeader*>(static_cast<uint8_t*>(records) - kDynamicBatchHeaderSize);
}

// Writes the meshes of one job one after another into the memory its record points to. Jobs share
// the header read-only and each has its own output, so they can run in any order; a record without
// memory is skipped.
void DynamicBatchGeometryJob(void* records, unsigned index)
{
    const DynamicBatchHeader& header = *DynamicBatchHeaderOf(records);
    const DynamicVBOGeometryJobRecord& record = static_cast<DynamicVBOGeometryJobRecord*>(records)[index];
    const DynamicBatchJob& job = header.jobs[index];
    if (record.vertexData == nullptr || record.indexData == nullptr || job.nodeCount == 0)
        return;
    uint8_t* vertexOut = static_cast<uint8_t*>(record.vertexData);
    uint16_t* indexOut = static_cast<uint16_t*>(record.indexData);
    // Vertex numbers count from the start of the chunk, not of the job, because the whole chunk is
    // drawn with one range and base vertex 0.
    uint32_t base = job.firstVertex;
    const bool quads = header.topology == kPrimitiveQuads;
    const bool strip = header.topology == kPrimitiveTriangleStrip;
    for (uint32_t n = 0; n < job.nodeCount; ++n)
    {
        const DynamicBatchNode& node = header.nodes[job.firstNode + n];
        uint32_t indices = 0;
        if (quads)
        {
            // Two bytes per index: 8 quad indices are 2 quads, which become 12 triangle indices or
            // 24 bytes. The extra 2 bytes keep the request above zero.
            uint16_t* triangles =
                static_cast<uint16_t*>(ZORVA_MALLOC(kMemTempJobAlloc, size_t(node.indexCount) / 4 * 6 * 2 + 2));
            const uint32_t count = QuadIndicesToTriangles(triangles, node.indices, node.indexCount);
            // Indices are shifted by base - firstVertex in 16-bit wrapping arithmetic. With
            // firstVertex 100 and base 40, source index 105 becomes 45.
            indices = CopyBatchIndices(indexOut, triangles, count, node.firstVertex, base, false);
            ZORVA_FREE(kMemTempJobAlloc, triangles);
        }
        else
            indices = CopyBatchIndices(indexOut, node.indices, node.indexCount, node.firstVertex, base, strip);
        // The layout was checked when the group was built; a node that still writes no vertices keeps its room.
        TransformBatchVertices(vertexOut, header.stride, *node.vertices, header.channels, node.firstVertex,
                               node.vertexCount, node.world);
        // All three advance by exactly what the node was counted for when the chunk was sized; the
        // vertex pointer and the base must move together or later indices would point at the wrong
        // mesh.
        vertexOut += size_t(node.vertexCount) * header.stride;
        indexOut += indices;
        base += node.vertexCount;
    }
}

// The allocation starts at the header, not at the records the device passes around, so the pointer
// is moved back before the free.
void FreeDynamicBatchJobData(void* records)
{
    ZORVA_FREE(kMemTempJobAlloc, DynamicBatchHeaderOf(records));
}

// The indices a node adds to a chunk (what CopyBatchIndices writes): quads as triangles; a strip rounded up to
// even, and joined by two degenerate ones after the chunk's first vertex.
uint32_t DynamicBatchIndices(const SubMesh& subMesh, uint32_t chunkVertices)
{
    // Leftover indices that form no full quad are dropped: 10 indices give 2 quads and 12 indices.
    if (subMesh.topology == kPrimitiveQuads)
        return subMesh.indexCount / 4 * 6;
    // A strip of 5 indices takes 6 as the first in a chunk and 8 after another mesh. The result
    // sizes the index chunk, so it has to change together with CopyBatchIndices.
    if (subMesh.topology == kPrimitiveTriangleStrip && subMesh.indexCount != 0)
        return (subMesh.indexCount + 1) / 2 * 2 + (chunkVertices != 0 ? 2 : 0);
    return subMesh.indexCount;
}

// Transforms the group's meshes into the shared dynamic buffers with geometry jobs (at most 64 meshes and the
// thread-dependent index threshold per job, one job per chunk for strips, whose joins read the indices before
// them) and draws each chunk with one call after its jobs.
void ScheduleDynamicBatches(GfxDevice& device, const RenderNodeQueue& queue, const BatchInstanceData* entries,
                            uint32_t count, uint32_t channels)
{
    const RenderNode& firstNode = queue.GetNode(entries[0].nodeIndex);
    const SharedMeshData& firstData = *static_cast<const MeshDataRefs*>(firstNode.perTypeData)->sharedData;
    const int32_t topology =
        firstData.m_SubMeshes[std::min<size_t>(entries[0].subMeshIndex, firstData.m_SubMeshes.size() - 1)].topology;
    // One packed stream of the requested channels the first mesh has; every mesh of the group has the same.
    VertexChannelsInfo layout;
    // The stride of this layout is also the output stride handed to TransformBatchVertices, which
    // writes nothing when a mesh's packed size differs from it.
    const uint32_t stride = BuildDynamicBatchVertexLayout(firstData.m_VertexData, channels, layout);
    VertexDeclaration* declaration = device.GetVertexDeclaration(layout, 0);
    // The device's dynamic buffer owns the thread buffers reserved below and releases them with the device.
    if (declaration == nullptr || device.GetDynamicVBO() == nullptr)
        return;
    JobQueue* jobs = GetJobQueue();
    const uint32_t threshold = GetDynamicBatchIndexThreshold(jobs != nullptr ? jobs->GetWorkerCount() : 1);
    // The jobs read the meshes' CPU copies: each is kept until the device no longer needs it.
    dynamic_array<SharedMeshData*> kept(kMemTempAlloc);
    // Only neighbours are compared, so a mesh that returns after another one is referenced again.
    // Each entry of `kept` stands for one reference and is released once at the end.
    for (uint32_t i = 0; i < count; ++i)
    {
        SharedMeshData* data =
            static_cast<const MeshDataRefs*>(queue.GetNode(entries[i].nodeIndex).perTypeData)->sharedData;
        if (kept.empty() || kept.back() != data)
        {
            data->AddRef();
            kept.push_back(data);
        }
    }
    const bool strips = topology == kPrimitiveTriangleStrip;
    // Each pass fills one chunk. `node` is moved on by the inner loop, which either accepts or
    // skips at least one entry, so the outer loop always ends.
    for (uint32_t node = 0; node < count;)
    {
        // The limits are upper bounds taken from the entries left; they size the arrays before it
        // is known how many jobs and nodes the chunk will really use.
        const size_t jobLimit = strips ? 1 : std::min<size_t>(count - node, kMaxDynamicBatchJobs);
        const size_t nodeLimit = std::min<size_t>(count - node, jobLimit * kMaxDynamicBatchJobNodes);
        const size_t bytes = kDynamicBatchHeaderSize +
                             jobLimit * (sizeof(DynamicVBOGeometryJobRecord) + sizeof(DynamicBatchJob)) +
                             nodeLimit * sizeof(DynamicBatchNode);
        // The block belongs to this function until the jobs are scheduled; from then on
        // FreeDynamicBatchJobData releases it.
        uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempJobAlloc, bytes));
        DynamicBatchHeader* header = reinterpret_cast<DynamicBatchHeader*>(block);
        DynamicVBOGeometryJobRecord* records =
            reinterpret_cast<DynamicVBOGeometryJobRecord*>(block + kDynamicBatchHeaderSize);
        *header = DynamicBatchHeader{channels, stride, topology, nullptr, nullptr};
        header->nodes = reinterpret_cast<DynamicBatchNode*>(records + jobLimit);
        header->jobs = reinterpret_cast<DynamicBatchJob*>(header->nodes + nodeLimit);
        uint32_t jobCount = 0, placed = 0, chunkVertices = 0, chunkIndices = 0, jobVertices = 0, jobIndices = 0;
        bool open = false;
        // Turns the counts gathered since the job was opened into its record. The output pointers
        // start as null, and the job does nothing if they still are when it runs.
        const auto closeJob = [&]()
        {
            records[jobCount] = DynamicVBOGeometryJobRecord{
                nullptr, nullptr, int32_t(jobVertices), int32_t(jobIndices), int32_t(stride), 2};
            ++jobCount;
            open = false;
        };
        for (; node < count && placed < nodeLimit; ++node)
        {
            const RenderNode& current = queue.GetNode(entries[node].nodeIndex);
            const SharedMeshData& data = *static_cast<const MeshDataRefs*>(current.perTypeData)->sharedData;
            const SubMesh& subMesh =
                data.m_SubMeshes[std::min<size_t>(entries[node].subMeshIndex, data.m_SubMeshes.size() - 1)];
            // Computed in 64 bits so that a large offset plus size cannot wrap around and pass the
            // bounds test.
            const uint64_t end = uint64_t(subMesh.firstByte) + uint64_t(subMesh.indexCount) * 2;
            const uint32_t added = DynamicBatchIndices(subMesh, chunkVertices);
            // Indices outside the CPU copy leave the mesh out of the batch.
            if (subMesh.vertexCount == 0 || added == 0 || end > data.m_IndexBuffer.size())
                continue;
            // A mesh that would take the chunk to the index limit starts the next chunk.
            if (chunkIndices != 0 && chunkIndices + added >= kMaxDynamicBatchIndices)
                break;
            // A job is opened only once a mesh has been accepted, so skipped meshes never leave an
            // empty job behind. An entry that ended the previous chunk is measured again here, now
            // as the first mesh and without strip joins.
            if (!open)
            {
                header->jobs[jobCount] = DynamicBatchJob{placed, 0, chunkVertices};
                jobVertices = jobIndices = 0;
                open = true;
            }
            header->nodes[placed++] =
                DynamicBatchNode{current.transformInfo.worldMatrix,
                                 &data.m_VertexData,
                                 reinterpret_cast<const uint16_t*>(data.m_IndexBuffer.data() + subMesh.firstByte),
                                 subMesh.firstVertex,
                                 subMesh.vertexCount,
                                 subMesh.indexCount};
            ++header->jobs[jobCount].nodeCount;
            // No vertex limit is tested here: RenderMeshNodesBatched already keeps the whole run
            // below 65536 vertices.
            chunkVertices += subMesh.vertexCount;
            chunkIndices += added;
            jobVertices += subMesh.vertexCount;
            jobIndices += added;
            // The threshold is tested after adding, so a job may exceed it by part of one mesh.
            // With a threshold of 8000, a job at 7900 that takes 300 more closes at 8200.
            if (jobIndices >= threshold || header->jobs[jobCount].nodeCount == kMaxDynamicBatchJobNodes)
            {
                closeJob();
                if (jobCount == jobLimit)
                {
                    // The break skips the loop's own increment; without this one the mesh just
                    // placed would be drawn again in the next chunk.
                    ++node;
                    break;
                }
            }
        }
        if (open)
            closeJob();
        // Every remaining entry was skipped, so nothing was scheduled that could free the block,
        // and it is freed here.
        if (jobCount == 0)
        {
            ZORVA_FREE(kMemTempJobAlloc, block);
            continue;
        }
        // Sizes are exact by now, since the loop above has counted every mesh of the chunk.
        DynamicBufferHandle vertexChunk = BeginDynamicBufferWrite(device, kDynamicBufferVertex, chunkVertices, stride);
        DynamicBufferHandle indexChunk = BeginDynamicBufferWrite(device, kDynamicBufferIndex, chunkIndices, 2);
        // The same number goes to the jobs and to the draw, which ties the draw to the jobs that
        // fill its buffers.
        const uint32_t fence = AllocateGeometryJobFenceNumber();
        device.ScheduleDynamicVBOGeometryJobs(fence, &DynamicBatchGeometryJob, &FreeDynamicBatchJobData, nullptr,
                                              records, int32_t(jobCount), &vertexChunk, &indexChunk);
        // The jobs have already moved the vertices to world space, so a node's matrix here would
        // transform them twice.
        Matrix4x4f identity;
        identity.SetIdentity();
        device.SetWorldMatrixAndType(identity, 0);
        // Quads were written as triangle indices, so the draw has to name triangles; other
        // topologies are kept.
        const uint32_t drawTopology = topology == kPrimitiveQuads ? uint32_t(kPrimitiveTriangles) : uint32_t(topology);
        const DrawRange range = {drawTopology, 0, chunkIndices, 0, 0, chunkVertices, 0};
        device.DrawDynamicGeometry(vertexChunk, stride, indexChunk, int32_t(drawTopology), fence, &range, 1,
                                   declaration);
        GfxDrawStats& stats = device.GetFrameStats().GetDrawStats();
        ++stats.dynamicBatches;
        stats.dynamicBatchedMeshes += int32_t(placed);
    }
    // Done only after all chunks are scheduled and drawn. The references go back through the
    // device rather than being dropped directly, because jobs may still be reading the meshes.
    for (SharedMeshData* data : kept)
        device.ReleaseSharedMeshData(data);
}
// The instanced draw of one run: the sub-mesh of its first node, drawn as many times as the run is long.
struct InstancedMeshRun
{
    GfxDevice* device;
    const RenderNodeQueue* queue;
    uint32_t channels;
    MeshDrawBuffers buffers;
    MeshDrawRange range;
};

// Fills the buffers and range that DrawInstancedSubMesh reads from the same run, so it has to
// succeed before that is called. False means the first node has no mesh data or its sub-mesh
// cannot be prepared.
bool PrepareInstancedSubMeshDraw(void* userData, const BatchInstanceData& first)
{
    InstancedMeshRun& run = *static_cast<InstancedMeshRun*>(userData);
    const MeshDataRefs* refs = static_cast<const MeshDataRefs*>(run.queue->GetNode(first.nodeIndex).perTypeData);
    return refs != nullptr && Mesh::PrepareSubMeshDraw(run.buffers, run.range, *run.device, *refs, run.channels,
                                                       int(first.subMeshIndex), false, false);
}

void DrawInstancedSubMesh(void* userData, uint32_t instanceCount)
{
    const InstancedMeshRun& run = *static_cast<const InstancedMeshRun*>(userData);
    DrawMeshRangeInstanced(*run.device, run.buffers, run.range, instanceCount);
}
} // namespace batchrendering_detail
} // namespace

using namespace batchrendering_detail;

void DrawMeshRangeInstanced(GfxDevice& device, const MeshDrawBuffers& buffers, const MeshDrawRange& range,
                            uint32_t instanceCount)
{
    const DrawRange drawRange = {uint32_t(range.topology), range.firstByte,   range.indexCount, range.baseVertex,
                                 range.firstVertex,        range.vertexCount, instanceCount};
    device.DrawBuffersFromIndexBuffer(buffers.indexBuffer, buffers.streams, buffers.strides,
                                      int32_t(buffers.streamCount), &drawRange, 1, buffers.declaration);
}

uint32_t GetDynamicBatchIndexThreshold(int32_t workerCount)
{
    // With 4 workers the result is 8000; with 16 the share of 2000 is raised to 4000. The inner
    // maximum keeps a count of zero or less from dividing by zero.
    return std::max<uint32_t>(kMaxDynamicBatchIndices / uint32_t(std::max(workerCount, 1)), 4000);
}

uint32_t WidenBatchChannels(uint32_t channels)
{
    const uint32_t block = channels & kBlockChannels;
    // Without this return the leading-zero count would be 32 and the shift below would be out of
    // range.
    if (block == 0)
        return channels;
    const uint32_t low = uint32_t(std::countr_zero(block));
    const uint32_t high = 31u - uint32_t(std::countl_zero(block));
    // Bits 4 and 6 give low 4 and high 6, and 127 without its lowest four bits is 0x70, so bit 5
    // is added. A mesh that has the channel in between can then copy its block in one piece; with
    // a gap GetBatchVertexSize would return 0.
    const uint32_t filled = ((2u << high) - 1u) & ~((1u << low) - 1u);
    return channels | filled;
}

bool CanDynamicBatchMesh(const SharedMeshData& data, uint32_t channels, uint32_t vertexCount, uint32_t baseVertex)
{
    // The product counts requested channels, not those the mesh has: 3 channels allow 300
    // vertices, 5 only 180. The CPU index copy must exist and be 16-bit because the jobs read it
    // directly, and the base vertex must be 0 because they shift indices by the first vertex
    // alone.
    return vertexCount <= kMaxDynamicBatchMeshVertices && !data.m_IndexBuffer.empty() &&
           vertexCount * uint32_t(std::popcount(channels)) <= kMaxDynamicBatchVertexChannels &&
           data.m_VertexData.IsStandardLayout() && data.m_IndexFormat == kMeshIndexFormat16 && baseVertex == 0;
}

void DrawStaticBatch(GfxDevice& device, const Matrix4x4f& world, const SubMesh* subMeshes, uint32_t subMeshCount,
                     const MeshDrawBuffers& buffers, const BatchInstanceData* entries, uint32_t count)
{
    if (subMeshCount == 0 || count == 0)
        return;
    // One matrix serves all entries, so the caller passes only nodes whose vertices share one
    // space.
    device.SetWorldMatrixAndType(world, 0);
    const bool tessellated = device.IsShaderActive(kHullStage) || device.IsShaderActive(kDomainStage);
    dynamic_array<DrawRange> ranges(kMemTempAlloc);
    ranges.reserve(count);
    const SubMesh* previous = nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        // Clamped as in PrepareEntry, so the range drawn is that of the sub-mesh the run was
        // checked with.
        const SubMesh& subMesh = subMeshes[std::min(entries[i].subMeshIndex, subMeshCount - 1)];
        // With tessellation active, quads stay quads and can be joined like triangles. Strips are
        // never joined, since appending their indices would create triangles between them.
        const int32_t joinable = tessellated ? kPrimitiveQuads : kPrimitiveTriangles;
        // Joins only when this sub-mesh starts at the byte where the previous one ended: 30
        // two-byte indices from byte 600 must be followed by byte 660. The order of the entries
        // therefore decides how many ranges remain.
        if (previous != nullptr && subMesh.topology == previous->topology &&
            (subMesh.topology == kPrimitiveTriangles || subMesh.topology == joinable) &&
            uint64_t(subMesh.firstByte) == uint64_t(previous->firstByte) + 2ull * previous->indexCount)
        {
            DrawRange& last = ranges.back();
            // The vertex window grows to cover both parts, and its end is taken before firstVertex
            // changes. Vertices 100 to 149 joined with 40 to 99 give end 150, first 40 and count
            // 110.
            const uint32_t end =
                std::max(last.firstVertex + last.vertexCount, subMesh.firstVertex + subMesh.vertexCount);
            last.indexCount += subMesh.indexCount;
            last.firstVertex = std::min(last.firstVertex, subMesh.firstVertex);
            last.vertexCount = end - last.firstVertex;
        }
        else
        {
            DrawRange range = {uint32_t(subMesh.topology),
                               subMesh.firstByte,
                               subMesh.indexCount,
                               subMesh.baseVertex,
                               subMesh.firstVertex,
                               subMesh.vertexCount,
                               0};
            // These use the sub-mesh's separate triangle list. Such a range is never extended
            // afterwards, because the test above looks at the sub-mesh's own topology, which is
            // not a joinable one here.
            const bool asTriangles =
                tessellated ? subMesh.topology == kPrimitiveTriangleStrip : subMesh.topology == kPrimitiveQuads;
            if (asTriangles)
            {
                range.topology = kPrimitiveTriangles;
                range.firstIndexByte = subMesh.triangleFirstByte;
                range.indexCount = subMesh.triangleIndexCount;
            }
            ranges.push_back(range);
        }
        previous = &subMesh;
    }
    device.DrawBuffersFromIndexBuffer(buffers.indexBuffer, buffers.streams, buffers.strides,
                                      int32_t(buffers.streamCount), ranges.data(), int32_t(ranges.size()),
                                      buffers.declaration);
}

void RenderMeshNodesBatched(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    if (batch.count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Applied once from the first entry and valid for the whole batch, so entries must not differ
    // in their custom properties.
    DrawUtil::ApplyRenderNodeCustomProperties(device, queue.GetNode(batch.instances[0].nodeIndex),
                                              batch.instances[0].subMeshIndex);
    if (batch.info != nullptr && batch.info->instancing != nullptr)
    {
        InstancedMeshRun run = {&device, &queue, channels, {}, {}};
        batch.info->instancing->RenderNodes(device, queue, batch.instances, uint32_t(batch.count), batch.info->material,
                                            &PrepareInstancedSubMeshDraw, &DrawInstancedSubMesh, &run);
        return;
    }
    // Only the dynamic path uses the widened mask; static and single draws keep the requested one.
    const uint32_t widened = WidenBatchChannels(channels);
    const bool dynamicBatching = batch.info != nullptr && batch.info->dynamicBatching;
    const BatchInstanceData* entries = batch.instances;
    const size_t count = batch.count;
    size_t head = 0;
    while (head < count)
    {
        EntryMesh first;
        // An entry that cannot be prepared is passed over without a draw.
        if (!PrepareEntry(queue, entries[head], channels, first))
        {
            ++head;
            continue;
        }
        const SubMesh& firstSub = *first.subMesh;
        const SharedMeshData& firstData = *first.refs->sharedData;
        const uint32_t firstIndices = firstSub.indexCount + (firstSub.topology == kPrimitiveTriangleStrip ? 1u : 0u);
        size_t end = head + 1;

        if (IsStaticBatched(*first.node))
        {
            uint32_t total = firstIndices;
            while (end < count)
            {
                EntryMesh next;
                const RenderNode& nextNode = queue.GetNode(entries[end].nodeIndex);
                if (!IsStaticBatched(nextNode) || nextNode.geometryID != first.node->geometryID)
                    break;
                // PrepareEntry sets the sub-mesh before it fills the buffers, so an entry whose
                // buffers failed still goes through the checks below.
                if (PrepareEntry(queue, entries[end], channels, next) || next.subMesh != nullptr)
                {
                    const uint32_t added = next.subMesh->indexCount + StripExtra(*next.subMesh);
                    // The run becomes one device call with the first entry's buffers and
                    // declaration, so index buffer and available channels must match. The index
                    // total may reach the limit but not pass it.
                    if (next.subMesh->topology != firstSub.topology ||
                        next.buffers.indexBuffer != first.buffers.indexBuffer ||
                        (next.refs->sharedData->m_VertexData.GetChannelMask() & channels) !=
                            (firstData.m_VertexData.GetChannelMask() & channels) ||
                        total + added > kMaxStaticBatchIndices)
                        break;
                    total += added;
                }
                ++end;
            }
            DrawStaticBatch(device, first.node->transformInfo.worldMatrix, firstData.m_SubMeshes.data(),
                            uint32_t(firstData.m_SubMeshes.size()), first.buffers, entries + head,
                            uint32_t(end - head));
            head = end;
            continue;
        }

        // The batch is drawn with the identity and transform type 0, so a node with the mirror
        // bit, whose triangle winding would flip, cannot take part. Meshes with additional data
        // and line strips are left out as well.
        const bool startsDynamic = first.refs->additionalSharedData == nullptr &&
                                   firstSub.topology != kPrimitiveLineStrip && firstIndices < kMaxDynamicBatchIndices &&
                                   dynamicBatching &&
                                   (first.node->transformInfo.transformType & kMirrorTransform) == 0 &&
                                   CanDynamicBatchMesh(firstData, widened, firstSub.vertexCount, firstSub.baseVertex);
        // Zero also covers a layout that cannot be packed into one block; the entry then falls
        // through to its own draw.
        const uint32_t firstSize = startsDynamic ? GetBatchVertexSize(firstData.m_VertexData, widened) : 0;
        if (firstSize != 0)
        {
            uint32_t vertices = firstSub.vertexCount;
            uint32_t indices = firstSub.indexCount + StripExtra(firstSub);
            while (end < count)
            {
                EntryMesh next;
                const RenderNode& nextNode = queue.GetNode(entries[end].nodeIndex);
                // The tests run from left to right: PrepareEntry must succeed before `next.refs`
                // is read, here and in the checks below.
                if (IsStaticBatched(nextNode) || (nextNode.transformInfo.transformType & kMirrorTransform) != 0 ||
                    !PrepareEntry(queue, entries[end], channels, next) || next.refs->additionalSharedData != nullptr)
                    break;
                const SubMesh& sub = *next.subMesh;
                const SharedMeshData& data = *next.refs->sharedData;
                const uint32_t addedIndices = sub.indexCount + StripExtra(sub);
                // Vertices stop at 65535 in total. Quads are counted before conversion, so 24000
                // quad indices pass here but become 36000 in the buffers; ScheduleDynamicBatches
                // splits such a run into several chunks.
                if (sub.topology != firstSub.topology ||
                    !CanDynamicBatchMesh(data, widened, sub.vertexCount, sub.baseVertex) ||
                    vertices + sub.vertexCount >= kMaxDynamicBatchVertices ||
                    indices + addedIndices > kMaxDynamicBatchIndices ||
                    !SameBlockFormats(data.m_VertexData, firstData.m_VertexData, widened) ||
                    (data.m_VertexData.GetChannelMask() & widened) !=
                        (firstData.m_VertexData.GetChannelMask() & widened) ||
                    GetBatchVertexSize(data.m_VertexData, widened) != firstSize)
                    break;
                vertices += sub.vertexCount;
                indices += addedIndices;
                ++end;
            }
            // A run with nothing to draw is dropped whole, even when it holds a single entry.
            if (vertices == 0 || indices == 0)
            {
                head = end;
                continue;
            }
            if (end - head >= 2)
            {
                ScheduleDynamicBatches(device, queue, entries + head, uint32_t(end - head), widened);
                head = end;
                continue;
            }
        }
        // Just one entry gets here: either no dynamic run was tried or it found no partner, so
        // `end` is still head + 1.
        DrawAlone(device, queue, entries[head], channels);
        head = end;
    }
}
