// The base device's shared draw helpers: dynamic batching (small meshes transformed on the CPU into one chunk
// of the dynamic vertex buffer and drawn with one call), the default-value vertex streams, the shared quad
// index buffers and the draw of geometry in the per-thread dynamic buffers.

#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/BatchRenderingHelpers.h"
#include "Runtime/GfxDevice/DrawImmediate.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/utilities/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace dynamicbatching_detail
{
// A 16-bit index can name vertices 0 to 65535, and at four vertices a quad that is 16384 quads:
// the last one, quad 16383, uses vertices 65532 to 65535. One more quad would wrap its indices.
constexpr uint32_t kQuads16 = 16384;
// Temporary arrays below this size live on the stack.
constexpr size_t kStackBytes = 2000;

// A temporary block: on the stack when small, else from the temporary allocator.
class TempBlock
{
public:
    // The choice is made once, from the size: 1999 bytes stay in the object, 2000 go to the
    // allocator. The contents are not cleared in either case, so the user has to write the block
    // before reading it.
    explicit TempBlock(size_t size)
        : m_Heap(size >= kStackBytes ? ZORVA_MALLOC_ALIGNED(kMemTempAlloc, size, 16) : nullptr), m_Size(size)
    {
    }
    ~TempBlock()
    {
        // A null m_Heap means the stack array was used, which needs no release.
        if (m_Heap != nullptr)
            ZORVA_FREE(kMemTempAlloc, m_Heap);
    }
    // The destructor frees m_Heap, so a copy would free the same block twice.
    TempBlock(const TempBlock&) = delete;
    TempBlock& operator=(const TempBlock&) = delete;
    // The pointer is good only while this object lives, whichever of the two places it points to.
    void* Data() { return m_Heap != nullptr ? m_Heap : m_Stack; }
    size_t Size() const { return m_Size; }

private:
    // Aligned to 16 like the heap block, so code that fills the block can rely on the same
    // alignment for small and large sizes.
    alignas(16) uint8_t m_Stack[kStackBytes];
    void* m_Heap;
    // The size asked for, not the capacity: a small block still reports its own size although the
    // array behind it is larger.
    size_t m_Size;
};

// The constant vertex of each kind: kind 0 bytes, kind 1 a float normal and tangent.
constexpr uint8_t kDefaultVertexBytes[20] = {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00,
                                             0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00};
// Seven floats make 28 bytes, the stride DefaultStride gives for this kind. The two have to change
// together.
constexpr float kDefaultVertexFloats[7] = {0, 0, -1, 1, 0, 0, -1};

// The stride is also the number of bytes copied from the constant arrays above for each vertex, so
// it has to equal the size of the array of that kind: 7 floats give 28, the byte array gives 20.
uint32_t DefaultStride(int32_t kind)
{
    return kind == kDefaultVertexStreamFloatNormals ? 28 : 20;
}

// Creates a static buffer and fills it from the block at once. The block must already hold the
// whole content, with size bytes of it written; both creators below pass the exact size of the
// block they filled. The result is null when the device cannot create the buffer, and the callers
// store that null, so a later request tries again.
GfxBuffer* CreateFilledBuffer(GfxDevice& device, uint32_t size, uint32_t target, uint32_t stride, TempBlock& block)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    desc.usage = kGfxBufferUsageStatic;
    desc.stride = stride;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    // There is nothing to fill when creation failed; the null goes on to the caller.
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, block.Data(), 0);
    return buffer;
}

// Repeats the constant vertex of the kind once per vertex. The byte size passed on is a 32-bit
// product, so the caller has to make sure that vertices times the stride fits 32 bits;
// GetDefaultVertexBuffer checks this before it calls for more than one vertex.
GfxBuffer* CreateDefaultVertexBuffer(GfxDevice& device, int32_t kind, uint32_t vertices)
{
    const uint32_t stride = DefaultStride(kind);
    // Widened before the multiplication, so the block's size is computed in size_t.
    TempBlock block(size_t(vertices) * stride);
    uint8_t* bytes = static_cast<uint8_t*>(block.Data());
    for (uint32_t v = 0; v < vertices; ++v, bytes += stride)
    {
        if (kind == kDefaultVertexStreamFloatNormals)
            std::memcpy(bytes, kDefaultVertexFloats, stride);
        else
            std::memcpy(bytes, kDefaultVertexBytes, stride);
    }
    return CreateFilledBuffer(device, vertices * stride, kGfxBufferTargetVertex, stride, block);
}

// Writes two triangles for each quad, (0, 1, 2) and (0, 2, 3) counted from the quad's first
// vertex. Quad 1 starts at vertex 4 and gives 4, 5, 6, 4, 6, 7. Index must be wide enough for
// vertex 4 * quads - 1, because the casts cut off higher bits without notice.
template <class Index> GfxBuffer* CreateQuadIndexBuffer(GfxDevice& device, uint32_t quads)
{
    TempBlock block(size_t(quads) * 6 * sizeof(Index));
    Index* out = static_cast<Index*>(block.Data());
    for (uint32_t q = 0; q < quads; ++q, out += 6)
    {
        const uint32_t v = 4 * q;
        out[0] = Index(v), out[1] = Index(v + 1), out[2] = Index(v + 2);
        out[3] = Index(v), out[4] = Index(v + 2), out[5] = Index(v + 3);
    }
    // The narrowing to 32 bits holds for both uses: 16384 quads of 16-bit indices take 196608
    // bytes, and GetQuadIndexBuffer turns away 32-bit counts whose 24 bytes a quad would pass the
    // limit.
    return CreateFilledBuffer(device, uint32_t(block.Size()), kGfxBufferTargetIndex, sizeof(Index), block);
}

// Rounds up to a power of two: 0 and 1 give 1, 5 gives 8, 8 stays 8. A value above 0x80000000
// gives 0x80000000, which is smaller than the value, so callers have to stay at or below that.
uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t result = 1;
    // The second condition ends the loop at the highest bit. Without it the next shift would give
    // 0, which stays below value, and the loop would never end.
    while (result < value && result < 0x80000000u)
        result <<= 1;
    return result;
}
} // namespace dynamicbatching_detail
} // namespace

using namespace dynamicbatching_detail;

// ---- Default vertex streams and quad index buffers

GfxBuffer* GfxDevice::GetDefaultVertexBuffer(int32_t kind, int32_t vertexCount, uint32_t* stride)
{
    // Any kind other than the float one is taken as the byte kind, so the array below is indexed
    // with just these two values.
    kind = kind == kDefaultVertexStreamFloatNormals ? kind : kDefaultVertexStreamBytes;
    // A reference to the cached slot, so each assignment to buffer below updates the device's
    // cache.
    GfxBuffer*& buffer = m_DefaultVertexBuffers[kind];
    // With a stride of zero each vertex reads the same bytes, so a buffer of one vertex serves a
    // draw of any size and vertexCount does not matter. This buffer is created once and is not
    // replaced here.
    if (GetGraphicsCaps().hasZeroStrideVertexStreams)
    {
        if (buffer == nullptr)
            buffer = CreateDefaultVertexBuffer(*this, kind, 1);
        if (stride != nullptr)
            *stride = 0;
        return buffer;
    }
    // A count of zero or below is taken as one, so a buffer of zero bytes is never asked for. The
    // byte count that follows is 64-bit because a large count times the stride can pass 32 bits.
    const uint32_t vertices = uint32_t(std::max(vertexCount, 1));
    const uint64_t needed = uint64_t(vertices) * DefaultStride(kind);
    // Written before the buffer is looked up, so the caller gets the stride even when the result
    // is null.
    if (stride != nullptr)
        *stride = DefaultStride(kind);
    // A buffer that is large enough is kept, so the size does not shrink when a smaller count
    // follows a larger one.
    if (buffer != nullptr && buffer->GetSize() >= needed)
        return buffer;
    // The old buffer is deleted before its replacement is made. A pointer returned by an earlier
    // call must therefore not be kept across a call that may need more vertices. The slot is
    // assigned again right below, with null if there is no replacement.
    if (buffer != nullptr)
        DeleteBuffer(buffer);
    // Growing in powers of two keeps slowly rising counts from creating a buffer each time. With
    // the byte kind, 100 vertices create 128, or 2560 bytes; a request for 120 then needs 2400
    // bytes and reuses them, while 200 needs 4000 and creates 256.
    const uint32_t capacity = NextPowerOfTwo(vertices);
    // The rounded capacity is checked, not the requested count, because it is what gets allocated.
    // At either stride 134217728 vertices still fit, and the next power of two gives null.
    buffer = uint64_t(capacity) * DefaultStride(kind) <= 0xFFFFFFFFull
                 ? CreateDefaultVertexBuffer(*this, kind, capacity)
                 : nullptr;
    return buffer;
}

// Creates both kinds ahead of their first use. Where zero strides are supported these are the
// final buffers; elsewhere they hold one vertex and are replaced when a draw needs more.
void GfxDevice::CreateDefaultVertexBuffers()
{
    for (int32_t kind : {kDefaultVertexStreamBytes, kDefaultVertexStreamFloatNormals})
        GetDefaultVertexBuffer(kind, 1, nullptr);
}

// Up to 16384 quads the indices are 16-bit, above that 32-bit. The index size is not returned, so
// the caller has to derive it from the same limit. The result can be null, for too many quads, for
// a device without 32-bit indices or after a failed creation.
GfxBuffer* GfxDevice::GetQuadIndexBuffer(uint32_t quads)
{
    if (quads <= kQuads16)
    {
        // Made at its full size the first time, whatever the count, so it never has to grow and
        // the pointer stays the same for all smaller requests.
        if (m_QuadIndexBuffer == nullptr)
            m_QuadIndexBuffer = CreateQuadIndexBuffer<uint16_t>(*this, kQuads16);
        return m_QuadIndexBuffer;
    }
    // 24 bytes a quad: larger counts do not fit a buffer.
    if (!GetGraphicsCaps().has32BitIndexBuffer || quads > 0xFFFFFFFFu / 24)
        return nullptr;
    // The capacity is the exact count of the largest request so far, without rounding. A request
    // for 20000 quads creates 20000; one for 18000 then reuses that buffer, and one for 20001
    // replaces it, after which the earlier pointer is no longer valid.
    if (m_LargeQuadCapacity < quads)
    {
        if (m_LargeQuadIndexBuffer != nullptr)
            DeleteBuffer(m_LargeQuadIndexBuffer);
        m_LargeQuadIndexBuffer = CreateQuadIndexBuffer<uint32_t>(*this, quads);
        // A failed creation leaves a capacity of 0, so the next large request tries again instead
        // of returning the null as if it were big enough.
        m_LargeQuadCapacity = m_LargeQuadIndexBuffer != nullptr ? quads : 0;
    }
    return m_LargeQuadIndexBuffer;
}

// ---- Geometry in the dynamic buffers

void GfxDevice::DrawDynamicGeometry(const DynamicBufferHandle& vertices, uint32_t stride,
                                    const DynamicBufferHandle& indices, int32_t topology, uint32_t fenceNumber,
                                    const DrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    (void)topology;
    // The job behind the fence is completed before anything else, even if the checks below then
    // find nothing to draw. The fence number is passed by reference, but to this function's own
    // copy, so the caller's number does not change.
    CompleteGeometryJob(fenceNumber);
    if (vertices.buffer == nullptr || ranges == nullptr || rangeCount <= 0)
        return;
    // Stream 0 is the dynamic geometry. Stream 1 is filled in and counted only when the
    // declaration reads from it; without a declaration a single stream is bound.
    GfxBuffer* streams[2] = {vertices.buffer, nullptr};
    uint32_t strides[2] = {stride, 0};
    int32_t streamCount = 1;
    if (declaration != nullptr && declaration->streamUsed[1])
    {
        uint32_t highest = 0;
        for (int32_t i = 0; i < rangeCount; ++i)
            highest = std::max(highest, ranges[i].baseVertex + ranges[i].firstVertex + ranges[i].vertexCount);
        streams[1] = GetDefaultVertexBuffer(kDefaultVertexStreamBytes, int32_t(highest), &strides[1]);
        streamCount = 2;
    }
    GfxBuffer* indexBuffer = indices.buffer;
    // An offset is asked for only when there is an index buffer. Drawing without indices leaves it
    // at 0, so adding it to the ranges below changes nothing.
    const uint64_t indexOffset = indexBuffer != nullptr ? GetDynamicBufferOffset(indices) : 0;
    const uint64_t vertexOffset = GetDynamicBufferOffset(vertices);
    // With both pieces at the start of their buffers the caller's ranges are already right and go
    // on without a copy.
    if (indexOffset == 0 && vertexOffset == 0)
    {
        DrawBuffers(indexBuffer, 2, streams, strides, streamCount, ranges, rangeCount, declaration);
        return;
    }
    // The ranges belong to the caller and are const, so the offsets are added to a temporary copy,
    // which lives until the draw call below returns.
    TempBlock block(size_t(rangeCount) * sizeof(DrawRange));
    DrawRange* shifted = static_cast<DrawRange*>(block.Data());
    // Turns the byte offset into a count of vertices: an offset of 640 with a stride of 32 gives
    // 20. The chunk has to start at a multiple of the stride, since the division drops a
    // remainder. A stride of 0 is replaced by 1 to avoid dividing by zero.
    const uint32_t vertexShift = uint32_t(vertexOffset / (stride != 0 ? stride : 1));
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        shifted[i] = ranges[i];
        // Index positions in a range are in bytes, so the byte offset is added as it is, unlike
        // the vertex offset.
        shifted[i].firstIndexByte += uint32_t(indexOffset);
        // An indexed draw adds the base vertex to each index it reads, so moving that moves all
        // its vertices. A draw without indices starts at firstVertex, which is moved instead.
        if (indexBuffer != nullptr)
            shifted[i].baseVertex += vertexShift;
        else
            shifted[i].firstVertex += vertexShift;
    }
    DrawBuffers(indexBuffer, 2, streams, strides, streamCount, shifted, rangeCount, declaration);
}

// ---- Dynamic batching

void GfxDevice::BeginDynamicBatching(uint32_t shaderChannels, uint32_t availableChannels, uint32_t stride,
                                     VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                     int32_t topology)
{
    DynamicBatchState& batch = m_DynamicBatch;
    // Everything left from the previous batch is dropped first, so the counts start at zero and no
    // old write pointer stays in use.
    batch = DynamicBatchState();
    // Taken before the chunk is requested, so the batching time that EndDynamicBatching reports
    // includes getting the chunk.
    batch.startTicks = ReadTimerTicks();
    batch.shaderChannels = shaderChannels;
    batch.availableChannels = availableChannels;
    batch.maxVertices = maxVertices;
    // Quads are drawn as two triangles, so every 4 indices need room for 6: 400 indices ask for
    // 600. An incomplete quad at the end is dropped by the division. The result is 64-bit because
    // it can be larger than the 32-bit input.
    batch.maxIndices = topology == kDynamicVBOQuads ? uint64_t(maxIndices) / 4 * 6 : maxIndices;
    // The original topology is kept, although the chunk of a quad batch is requested as triangles,
    // because DynamicBatchMesh has to know that its input needs expanding.
    batch.topology = topology;
    batch.stride = stride;
    batch.declaration = declaration;
    DynamicVBO* vbo = GetDynamicVBO();
    void* vertexPointer = nullptr;
    void* indexPointer = nullptr;
    const int32_t mode = topology == kDynamicVBOQuads ? int32_t(kDynamicVBOTriangles) : topology;
    // The conditions are tested in order, so the chunk is requested only if there is a dynamic
    // buffer and the index count survives the cast to 32 bits. When any of them fails,
    // chunkAcquired is false, and both DynamicBatchMesh and EndDynamicBatching return without
    // doing anything. Callers need no check of their own, but nothing is drawn.
    batch.chunkAcquired = vbo != nullptr && batch.maxIndices <= 0xFFFFFFFFull &&
                          vbo->GetChunkWith16BitIndices(stride, maxVertices, uint32_t(batch.maxIndices), mode,
                                                        &vertexPointer, &indexPointer);
    batch.vertexWrite = static_cast<uint8_t*>(vertexPointer);
    batch.indexWrite = static_cast<uint16_t*>(indexPointer);
}

// Appends one mesh to the open chunk: vertices first, then indices, and the write pointers and
// counts move only after both are done. A mesh that is turned down on the way therefore leaves the
// batch as it was. There is no return value, so the caller is not told about a mesh left out.
void GfxDevice::DynamicBatchMesh(const void* vertexData, uint32_t channels, uint32_t firstVertex, uint32_t vertexCount,
                                 const uint16_t* indices, uint32_t indexCount, const Matrix4x4f& transform)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.chunkAcquired || vertexData == nullptr)
        return;
    // The pointer leads to a VertexData object that describes the mesh's streams, not to raw
    // vertex bytes.
    const VertexData& data = *static_cast<const VertexData*>(vertexData);
    const bool quads = batch.topology == kDynamicVBOQuads;
    const bool strip = batch.topology == kDynamicVBOTriangleStrip;
    // A strip takes its join to the batch and the repeat of an odd last index besides its own.
    const uint64_t newIndices =
        quads ? uint64_t(indexCount) / 4 * 6
              : uint64_t(indexCount) + (strip ? (batch.vertices != 0 ? 2u : 0u) + (indexCount & 1u) : 0u);
    // A mesh that does not fit what the chunk was asked for is left out rather than written past it; one without
    // indices draws nothing, and leaving it out keeps every strip join after an index.
    if (batch.vertices + uint64_t(vertexCount) > batch.maxVertices || batch.indices + newIndices > batch.maxIndices ||
        indexCount == 0 || indices == nullptr)
        return;
    // A layout the batch cannot take writes no vertices; its indices would name vertices never written.
    const uint32_t vertices =
        TransformBatchVertices(batch.vertexWrite, batch.stride, data, channels, firstVertex, vertexCount, transform);
    // Nothing has been advanced yet, so whatever was written lies beyond the batch's counted
    // vertices, and the next mesh starts at the same place.
    if (vertices != vertexCount)
        return;
    uint32_t written = 0;
    if (quads)
    {
        // The triangles are built in a temporary block first, since the copy into the chunk also
        // takes the mesh's first vertex and its place in the batch. Six indices for every whole
        // quad is the same size that was counted in newIndices.
        TempBlock block(size_t(indexCount) / 4 * 6 * sizeof(uint16_t));
        const uint32_t triangles = QuadIndicesToTriangles(static_cast<uint16_t*>(block.Data()), indices, indexCount);
        // The batch's vertex count is passed before this mesh is added to it, so it is still the
        // chunk position of the mesh's first vertex. The strip flag is false because the expanded
        // quads are a plain triangle list.
        written = CopyBatchIndices(batch.indexWrite, static_cast<const uint16_t*>(block.Data()), triangles, firstVertex,
                                   batch.vertices, false);
    }
    else
        written = CopyBatchIndices(batch.indexWrite, indices, indexCount, firstVertex, batch.vertices, strip);
    // Moved by the number of indices the copy reports rather than by the input count, because a
    // strip can write more than it was given: 5 indices joined to a batch that has vertices are
    // budgeted as 2 + 5 + 1 = 8.
    batch.indexWrite += written;
    // The vertex pointer counts bytes, so it moves by whole strides; the index pointer above
    // counts indices.
    batch.vertexWrite += size_t(vertices) * batch.stride;
    batch.indices += written;
    batch.vertices += vertices;
    ++batch.meshes;
}

// Closes the batch in a fixed order: release the chunk with what was really written, set the world
// matrix, draw, then count. An open batch for which no mesh was accepted goes the same way with
// counts of zero, so its chunk is released too.
void GfxDevice::EndDynamicBatching(uint32_t transformType)
{
    DynamicBatchState& batch = m_DynamicBatch;
    // Without a chunk there is nothing to release, and the statistics stay untouched, the elapsed
    // time included.
    if (!batch.chunkAcquired)
        return;
    DynamicVBO* vbo = GetDynamicVBO();
    // The counts are those of the meshes accepted, which can be well below the maximum the chunk
    // was requested with. The chunk is released before DrawChunk uses it.
    vbo->ReleaseChunk(batch.vertices, batch.indices);
    // The vertices were already transformed on the CPU by each mesh's own matrix. Any other world
    // matrix would transform them a second time.
    Matrix4x4f identity;
    identity.SetIdentity();
    SetWorldMatrixAndType(identity, transformType);
    batch.drawParams = DynamicVBOChunkDrawParams{batch.declaration, batch.shaderChannels, batch.availableChannels};
    // A device whose draw counts its own primitives and vertices would count the batch twice: the batch's
    // figures below stand for the chunk.
    GfxDrawStats& stats = m_Stats.GetDrawStats();
    // Only these two figures are saved and put back. Other counters that the draw changes keep
    // their new values.
    const int32_t primitivesBefore = stats.primitives, verticesBefore = stats.vertices;
    vbo->DrawChunk(batch.drawParams);
    // With 1000 vertices counted before and 300 in the batch, a device that counts its own draw
    // arrives at 1300. This puts back 1000, and the 300 added below give 1300 again. A device that
    // does not count arrives at the same figure.
    stats.primitives = primitivesBefore;
    stats.vertices = verticesBefore;
    ++stats.dynamicBatches;
    stats.dynamicBatchedMeshes += int32_t(batch.meshes);
    // Covers the time from BeginDynamicBatching to here, so it includes the transforms, whatever
    // the caller did between the calls, and the draw itself.
    stats.dynamicBatchingTicks += int64_t(ReadTimerTicks() - batch.startTicks);
    stats.vertices += int32_t(batch.vertices);
    // The indices of a quad batch were written as triangles, so they are counted as triangles: one
    // quad has 6 indices and makes two primitives.
    const int32_t topology = batch.topology == kDynamicVBOQuads ? int32_t(kDynamicVBOTriangles) : batch.topology;
    // Points count one per index: the batch draws its indices.
    stats.primitives += int32_t(GetTopologyPrimitiveCount(topology, batch.indices));
    // Closes the batch: a second EndDynamicBatching, or a DynamicBatchMesh without a new begin,
    // returns early. The write pointers are cleared as well, because the chunk they point into has
    // been released.
    batch.chunkAcquired = false;
    batch.vertexWrite = nullptr;
    batch.indexWrite = nullptr;
}
