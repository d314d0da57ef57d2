/*
 * Replays dynamic-geometry commands from the command stream on the real device. The caller passes
 * in the command id; the matching case reads that command's record, then any data that follows it,
 * and makes the device call. Reads must mirror the order and sizes the writer used, because the
 * next command is looked for where this one's reading stops. Chunk handles in the records are
 * resolved to the render thread's buffers just before use. An id with no case here returns false
 * with nothing read.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxCommandDescription.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>

namespace
{
namespace workerdynamic_detail
{
// Compares raw bytes, so a single non-zero byte anywhere in the handle makes it count as present.
bool IsAllZero(const DynamicBufferHandle& handle)
{
    static const DynamicBufferHandle kZero = {};
    return std::memcmp(&handle, &kZero, sizeof(handle)) == 0;
}

// A chunk recorded on the main thread, as the render thread's own buffer (absent when all zero).
DynamicBufferHandle* ResolveRecordedChunk(const DynamicBufferHandle& recorded, DynamicBufferHandle& resolved)
{
    // The null return leaves `resolved` untouched. Otherwise the returned pointer is to the
    // caller's own variable and is good only while that variable lives.
    if (IsAllZero(recorded))
        return nullptr;
    resolved = ResolveDynamicBufferHandle(recorded);
    return &resolved;
}
} // namespace workerdynamic_detail
} // namespace

using namespace workerdynamic_detail;

bool GfxDeviceWorker::RunDynamicGeometryCommand(int32_t command, ThreadedStreamBuffer& reader)
{
    GfxThreadableDevice& device = *m_Device;
    switch (command)
    {
    case kGfxCmdDrawDynamicGeometry:
    {
        auto [vertices, declaration, indices, stride, topology, count, fence] =
            GfxReadRecord<kGfxCmdDrawDynamicGeometry>(reader);
        // The number of ranges comes from the record, so the record has to be read first.
        const DrawRange* ranges = GfxReadArray<DrawRange>(reader, (uint32_t)count);
        // The draw takes handles rather than pointers, so the resolver's return value is ignored:
        // an absent chunk stays the zeroed handle it starts as.
        DynamicBufferHandle vertexChunk = {}, indexChunk = {};
        ResolveRecordedChunk(vertices, vertexChunk);
        ResolveRecordedChunk(indices, indexChunk);
        device.DrawDynamicGeometry(vertexChunk, (uint32_t)stride, indexChunk, topology, (uint32_t)fence, ranges,
                                   (int32_t)count, declaration);
        return true;
    }
    case kGfxCmdScheduleGeometryJobs:
    {
        auto [function, count] = GfxReadRecord<kGfxCmdScheduleGeometryJobs>(reader);
        const GeometryJobInstruction* jobs = GfxReadArray<GeometryJobInstruction>(reader, (uint32_t)count);
        device.ScheduleGeometryJobs(function, jobs, count);
        return true;
    }
    case kGfxCmdScheduleDynamicVBOGeometryJobs:
    {
        auto [fence, function, completion, post, jobs, count, vertices, indices] =
            GfxReadRecord<kGfxCmdScheduleDynamicVBOGeometryJobs>(reader);
        // These locals back the pointers passed below and must outlive the call; an absent chunk
        // is passed as null.
        DynamicBufferHandle vertexChunk = {}, indexChunk = {};
        device.ScheduleDynamicVBOGeometryJobs(fence, function, completion, post, jobs, count,
                                              ResolveRecordedChunk(vertices, vertexChunk),
                                              ResolveRecordedChunk(indices, indexChunk));
        reader.ReadReleaseData();
        return true;
    }
    case kGfxCmdDynamicVBOReleaseChunk:
    {
        auto [record] = GfxReadRecord<kGfxCmdDynamicVBOReleaseChunk>(reader);
        DynamicVBO* vbo = device.GetDynamicVBO();
        void* vertexTarget = nullptr;
        void* indexTarget = nullptr;
        // The tests run left to right, so GetChunk is not reached without a VBO and a valid
        // device. With 4 vertices of stride 24 and 6 indices of size 2, 96 and then 12 bytes
        // follow the record, whether or not a chunk was obtained.
        const bool obtained = vbo != nullptr && device.IsValidState() &&
                              vbo->GetChunk(record.stride, record.vertexCount, record.indexSize, record.indexCount,
                                            record.mode, &vertexTarget, &indexTarget);
        // Without a chunk the bytes are consumed and dropped.
        reader.ReadStreamingData(obtained ? vertexTarget : nullptr, record.vertexCount * record.stride);
        // Whether an index block follows depends on the record alone, not on having a chunk.
        if (record.indexCount != 0)
            reader.ReadStreamingData(obtained ? indexTarget : nullptr, record.indexCount * record.indexSize);
        if (obtained)
            vbo->ReleaseChunk(record.vertexCount, record.indexCount);
        return true;
    }
    case kGfxCmdDynamicVBODrawChunk:
    {
        auto [params] = GfxReadRecord<kGfxCmdDynamicVBODrawChunk>(reader);
        // The record is already read at this point, so a skipped draw still leaves the stream at
        // the next command.
        if (params != nullptr && device.IsValidState())
            device.GetDynamicVBO()->DrawChunk(*params);
        return true;
    }
    case kGfxCmdDynamicVBOReleaseAllThreadBuffers:
        device.GetDynamicVBO()->ReleaseAllThreadBuffers();
        return true;
    default:
        return false;
    }
}
