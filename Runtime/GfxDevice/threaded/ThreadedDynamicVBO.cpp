/*
 * Lets the recording client fill, release and draw a dynamic vertex chunk, and record
 * dynamic-geometry draws and jobs, whether or not a stream is being written. GetChunk hands out
 * staging memory, ReleaseChunk clamps the counts and streams the bytes, and DrawChunk sends a
 * record only while the vertex count left by ReleaseChunk is not zero, so the three are called in
 * that order. The GfxDeviceClient methods at the end make the same choice per call: forward to the
 * real device, or write a record and finish it.
 */
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <algorithm>

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : DynamicVBO(client), m_Client(client), m_VertexStaging(kMemGfxDevice), m_IndexStaging(kMemGfxDevice)
{
}

ThreadedDynamicVBO::~ThreadedDynamicVBO() = default;

bool ThreadedDynamicVBO::Serializing() const
{
    // Both tests matter, because the serializing paths dereference the current stream without
    // checking it again.
    return m_Client.IsSerializing() && m_Client.GetCurrentStream() != nullptr;
}

DynamicVBO* ThreadedDynamicVBO::RealVBO() const
{
    // Null when there is no real device; GetChunk then reports failure and the other operations do
    // nothing.
    GfxDevice* real = m_Client.GetRealDevice();
    return real != nullptr ? real->GetDynamicVBO() : nullptr;
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexSize, uint32_t indexCount,
                                  int32_t mode, void** outVertices, void** outIndices)
{
    // Cleared before the paths split, so a missing real buffer also leaves the caller with null
    // pointers.
    if (outVertices != nullptr)
        *outVertices = nullptr;
    if (outIndices != nullptr)
        *outIndices = nullptr;
    if (!Serializing())
    {
        DynamicVBO* real = RealVBO();
        return real != nullptr &&
               real->GetChunk(stride, vertexCount, indexSize, indexCount, mode, outVertices, outIndices);
    }
    ResetChunk();
    // The count stays zero until ReleaseChunk sets it, so drawing a chunk that has not been
    // released yet sends nothing.
    m_VertexCount = m_IndexCount = 0;
    m_HasIndices = 0;
    m_Stride = stride;
    m_IndexSize = indexSize;
    m_Mode = mode;
    // Multiplied in 64 bits so that the limit below sees the true size: stride 65536 times 65536
    // vertices is 4294967296, which would wrap to 0 in 32 bits but here exceeds 0xFFFFFFFF and
    // fails.
    const uint64_t vertexBytes = uint64_t(stride) * vertexCount;
    const uint64_t indexBytes = uint64_t(indexSize) * indexCount;
    bool ok = vertexBytes <= 0xFFFFFFFFull && indexBytes <= 0xFFFFFFFFull;
    // A count of zero is not a failure: its out pointer stays null and the call can still return
    // true.
    if (ok && vertexCount != 0)
    {
        m_VertexStaging.resize_uninitialized(size_t(vertexBytes));
        if (outVertices != nullptr)
            *outVertices = m_VertexStaging.data();
        ok = m_VertexStaging.data() != nullptr;
    }
    if (ok && indexCount != 0)
    {
        m_IndexStaging.resize_uninitialized(size_t(indexBytes));
        if (outIndices != nullptr)
            *outIndices = m_IndexStaging.data();
        ok = m_IndexStaging.data() != nullptr;
    }
    // The vertex pointer may already have been handed out when the index part fails, so both
    // pointers are taken back. With both staging arrays empty, a later ReleaseChunk computes zero
    // counts and sends nothing.
    if (!ok)
    {
        ResetChunk();
        m_Mode = kDynamicVBONoChunk;
        m_VertexStaging.clear_dealloc();
        m_IndexStaging.clear_dealloc();
        if (outVertices != nullptr)
            *outVertices = nullptr;
        if (outIndices != nullptr)
            *outIndices = nullptr;
        return false;
    }
    return true;
}

void ThreadedDynamicVBO::ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices)
{
    if (!Serializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->ReleaseChunk(actualVertices, actualIndices);
        return;
    }
    // No more than was staged travels.
    const uint32_t stride = std::max<uint32_t>(m_Stride, 1);
    // At least 1, like the stride, so the divisions below cannot divide by zero.
    const uint32_t indexSize = std::max<uint32_t>(m_IndexSize, 1);
    // With stride 24 and 100 vertices staged, the array holds 2400 bytes; a caller that reports
    // 120 vertices gets 2400 / 24 = 100, and one that reports 60 sends 60.
    m_VertexCount = std::min<uint64_t>(actualVertices, m_VertexStaging.size() / stride);
    m_IndexCount = std::min<uint64_t>(actualIndices, m_IndexStaging.size() / indexSize);
    // An empty index array means the chunk was requested without indices, so vertices alone are
    // enough. If indices were staged but none were used, the chunk is dropped.
    const bool send = m_VertexCount != 0 && (m_IndexCount != 0 || m_IndexStaging.empty());
    if (send)
    {
        ThreadedStreamBuffer& stream = *m_Client.GetCurrentStream();
        GfxDynamicVBOChunkRecord record = {};
        record.stride = m_Stride;
        record.indexSize = m_IndexSize;
        record.vertexCount = m_VertexCount;
        record.indexCount = m_IndexCount;
        record.mode = m_Mode;
        // The record goes first because its counts and strides give the sizes of the data behind
        // it: vertex bytes, then index bytes only when the index count is not zero.
        GfxWriteRecord<kGfxCmdDynamicVBOReleaseChunk>(stream, record);
        GfxPublish(stream);
        // Always streamed: the render thread copies while the rest is still being written.
        stream.WriteStreamingData(m_VertexStaging.data(), m_VertexCount * m_Stride);
        if (m_IndexCount != 0)
            stream.WriteStreamingData(m_IndexStaging.data(), m_IndexCount * m_IndexSize);
        GfxPublish(stream);
    }
    else
        // Nothing was sent: nothing will be drawn either.
        m_VertexCount = 0;
    // Freed only after the streaming writes above, which read straight from these arrays.
    m_VertexStaging.clear_dealloc();
    m_IndexStaging.clear_dealloc();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkDrawParams& params)
{
    if (!Serializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->DrawChunk(params);
        return;
    }
    // Runs even when the chunk turns out to be empty and no draw is written.
    m_Client.BeforeDrawCall();
    // Drawing leaves the count alone, so a released chunk can be drawn several times until the
    // next GetChunk.
    if (m_VertexCount == 0)
        return;
    ThreadedStreamBuffer& stream = *m_Client.GetCurrentStream();
    GfxWriteRecord<kGfxCmdDynamicVBODrawChunk>(stream, &params);
    GfxPublish(stream);
    GfxWake(stream);
}

void ThreadedDynamicVBO::ReleaseAllThreadBuffers()
{
    if (!Serializing())
    {
        if (DynamicVBO* real = RealVBO())
            real->ReleaseAllThreadBuffers();
        return;
    }
    ThreadedStreamBuffer& stream = *m_Client.GetCurrentStream();
    GfxWriteRecord<kGfxCmdDynamicVBOReleaseAllThreadBuffers>(stream);
    GfxPublish(stream);
    GfxWake(stream);
}

// ---- The client's dynamic-geometry draws and jobs

namespace
{
namespace threadeddynamic_detail
{
bool IsAbsentChunk(const DynamicBufferHandle* handle)
{
    return handle == nullptr;
}
} // namespace threadeddynamic_detail
} // namespace

void GfxDeviceClient::DrawDynamicGeometry(const DynamicBufferHandle& vertices, uint32_t stride,
                                          const DynamicBufferHandle& indices, int32_t topology, uint32_t fenceNumber,
                                          const DrawRange* ranges, int32_t rangeCount, VertexDeclaration* declaration)
{
    // Comes before the choice of path, so a draw made directly on the real device is preceded by
    // it too.
    SendChangedBuiltinValues();
    if (!WritesForRenderThread())
        return m_RealDevice->DrawDynamicGeometry(vertices, stride, indices, topology, fenceNumber, ranges, rangeCount,
                                                 declaration);
    BeforeDrawCall();
    // Null ranges or a negative count become 0 before the count enters the record; a count of -1
    // cast to unsigned below would otherwise ask for 4294967295 ranges.
    rangeCount = ranges != nullptr ? std::max(rangeCount, 0) : 0;
    GfxWriteRecord<kGfxCmdDrawDynamicGeometry>(*m_CurrentStream, vertices, declaration, indices, stride, topology,
                                               rangeCount, fenceNumber);
    GfxWriteArray(*m_CurrentStream, ranges, (uint32_t)rangeCount);
    FinishRecord(kGfxCmdDrawDynamicGeometry);
}

void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc* function, const GeometryJobInstruction* jobs, int32_t count)
{
    if (!WritesForRenderThread())
        return m_RealDevice->ScheduleGeometryJobs(function, jobs, count);
    // Clamped as in DrawDynamicGeometry, so the count in the record matches the array written
    // behind it.
    count = jobs != nullptr ? std::max(count, 0) : 0;
    GfxWriteRecord<kGfxCmdScheduleGeometryJobs>(*m_CurrentStream, function, count);
    GfxWriteArray(*m_CurrentStream, jobs, (uint32_t)count);
    FinishRecord(kGfxCmdScheduleGeometryJobs);
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(uint32_t fenceNumber, GeometryJobForEachFunc* function,
                                                     GeometryJobFunc* completion, GeometryJobPostFunc* post,
                                                     DynamicVBOGeometryJobRecord* jobs, int32_t count,
                                                     DynamicBufferHandle* vertexChunk, DynamicBufferHandle* indexChunk)
{
    using namespace threadeddynamic_detail;
    // Chunks the device keeps mapped are written by the jobs directly; the others are mapped on the render
    // thread, where the chunk's buffer and offset are known.
    const bool needsRenderThread = (!IsAbsentChunk(vertexChunk) && vertexChunk->mapped == nullptr) ||
                                   (!IsAbsentChunk(indexChunk) && indexChunk->mapped == nullptr);
    // A mapped vertex chunk with no index chunk goes straight to the real device; an unmapped
    // index chunk beside it is enough to need a record, provided the client is threaded and
    // writing for the render thread.
    if (!(m_Threaded && needsRenderThread && WritesForRenderThread()))
        return m_RealDevice->ScheduleDynamicVBOGeometryJobs(fenceNumber, function, completion, post, jobs, count,
                                                            vertexChunk, indexChunk);
    // The record takes handles by value, so an absent chunk travels as a zero-filled handle.
    // Unlike in ScheduleGeometryJobs, no job array is written behind the record; only the pointer
    // and count are passed to it.
    const DynamicBufferHandle none = {};
    GfxWriteRecord<kGfxCmdScheduleDynamicVBOGeometryJobs>(*m_CurrentStream, fenceNumber, function, completion, post,
                                                          jobs, count, vertexChunk != nullptr ? *vertexChunk : none,
                                                          indexChunk != nullptr ? *indexChunk : none);
    FinishRecord(kGfxCmdScheduleDynamicVBOGeometryJobs);
}
