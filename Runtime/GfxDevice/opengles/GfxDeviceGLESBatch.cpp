// The OpenGL ES device's batched, indirect and procedural draws. A batch uploads the constants of all its
// items and all their instance data with one mapped write each, then binds sub-ranges per item; instance
// data is cut into chunks that fit one uniform block and the per-batch instance limit.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Gives the GL data buffer behind a device buffer, or null for a null buffer. The result can be
// null for a non-null buffer too, so callers test the result and not only the argument. The cast
// is unchecked: each buffer passed in must be a BufferGLES.
DataBufferGLES* DataOf(const GfxBuffer* buffer)
{
    return buffer != nullptr ? static_cast<const BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
}

void MarkUsedIfAny(const GfxBuffer* buffer)
{
    if (DataBufferGLES* data = DataOf(buffer))
        data->MarkUsed();
}

// Works for any alignment of at least 1, not only powers of two; 0 would divide by zero, which is
// why the batch clamps the device's value to 1. With alignment 256, 100 gives 355 / 256 * 256 =
// 256, 256 stays 256 and 0 stays 0.
uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// Drops one reference; null entries are allowed. fetch_sub returns the count before the
// subtraction, so exactly one caller sees 1 and destroys the data.
void ReleaseInstanceData(GfxDrawBatchInstanceData* data)
{
    if (data != nullptr && data->referenceCount.fetch_sub(1) == 1)
    {
        // The label lives inside the object, so it is copied out before the destructor runs and
        // then names the allocator for the free.
        const MemLabelId label = data->label;
        data->~GfxDrawBatchInstanceData();
        ZORVA_FREE(label, data);
    }
}

// What the batch's caller promised: a geometry record for the first item, index and stream buffers in every
// record, and instance data of 1 to maxUniformBlockSize bytes per instance. Null when kept, else the fault.
const char* FindBatchFault(const GfxDrawBatch& batch, int32_t maxBlock)
{
    if (batch.itemCount <= 0 || batch.items == nullptr)
        return "no items";
    // The draw loop starts with a null geometry pointer and dereferences it for every item, so
    // item 0 has to select a record. Later items without the flag keep the record of the item
    // before.
    if ((batch.items[0].flags & kGfxBatchItemNextGeometry) == 0 || batch.geometry == nullptr)
        return "the first item has no geometry";
    // Walks the records as the draw loop does: one step for each flagged item, none for the
    // others.
    int geometry = 0;
    for (int32_t i = 0; i < batch.itemCount; ++i)
    {
        if (batch.items[i].flags & kGfxBatchItemNextGeometry)
        {
            const GfxDrawBatchGeometry& g = batch.geometry[geometry++];
            if (DataOf(g.indexBuffer) == nullptr || g.declaration == nullptr || g.streamCount > kGfxBatchMaxStreams)
                return "a geometry record without index buffer or layout";
            for (uint32_t s = 0; s < g.streamCount; ++s)
            {
                if (g.streams[s] == nullptr)
                    return "a geometry record without a stream buffer";
            }
        }
        // At least one range is needed because an instanced item reads its first range without
        // looking at the count.
        if (batch.items[i].rangeCount == 0 || batch.ranges == nullptr)
            return "an item without draw ranges";
        const GfxDrawBatchInstanceData* data = batch.instanceData != nullptr ? batch.instanceData[i] : nullptr;
        // The size limits keep the chunking sound: 0 bytes would divide by zero, and more than one
        // block would give 0 instances per chunk, so its loop would never advance. Without an
        // instance binding the data is never read and is not checked. A null entry is valid and
        // means the item is drawn with its own ranges.
        if (data != nullptr && IsBatchBindingUsed(batch.instanceBinding) &&
            (data->bytesPerInstance < 1 || data->bytesPerInstance > maxBlock || data->instanceCount < 0 ||
             (data->instanceCount > 0 && data->data == nullptr)))
            return "instance data of 0 or more than the uniform block size bytes per instance";
    }
    if (batch.constantSize > 0 && batch.constants == nullptr)
        return "no per-item constants";
    return nullptr;
}

// Maps the whole buffer for writing, lets fill write into it and unmaps; without mapping the bytes go up in
// one upload.
template <class Fill> void WriteWhole(DataBufferGLES& buffer, uint64_t size, Fill fill)
{
    // Invalidation discards the old contents and the unsynchronized flag makes GL skip waiting for
    // earlier commands, so fill must write every byte that a shader will read, and the GPU must
    // not still be using the buffer. Padding that fill skips is undefined here, but zero in the
    // staging path below.
    void* mapped = buffer.Map(0, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT | GL_MAP_UNSYNCHRONIZED_BIT);
    if (mapped != nullptr)
    {
        fill(static_cast<uint8_t*>(mapped));
        buffer.Unmap();
        return;
    }
    std::vector<uint8_t> staging(size_t(size), 0);
    fill(staging.data());
    buffer.Upload(0, size, staging.data());
}

// One instanced draw's share of the instance buffer: its byte offset there, a multiple of the
// uniform-buffer offset alignment, and how many instances it holds.
struct InstanceChunk
{
    uint64_t offset;
    int32_t instances;
};
} // namespace

// Takes over the item array and one reference on each non-null instance data entry, whether or not
// anything is drawn. Every exit must therefore run finish exactly once, and only after the last
// read of the items and their data.
void GfxDeviceGLES::DrawBuffersBatch(const GfxDrawBatch& batch)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // 16384 bytes is the smallest uniform block limit OpenGL ES 3.0 permits, so it is used when
    // the caps hold no value.
    const int32_t maxBlock = gles.maxUniformBlockSize > 0 ? gles.maxUniformBlockSize : 16384;
    const char* fault = FindBatchFault(batch, maxBlock);
    const bool instanced = IsBatchBindingUsed(batch.instanceBinding) && batch.instanceData != nullptr;
    auto finish = [&]()
    {
        // The tests for null arrays matter because finish also runs for refused batches, which may
        // lack either one.
        for (int32_t i = 0; batch.instanceData != nullptr && i < batch.itemCount; ++i)
            ReleaseInstanceData(batch.instanceData[i]);
        if (batch.items != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, batch.items);
    };
    if (fault != nullptr)
    {
        ErrorStringMsg("Batched draw refused: %s; nothing drawn", fault);
        finish();
        return;
    }
    // A draw without a program draws nothing and counts nothing.
    if (m_Program == nullptr)
    {
        finish();
        return;
    }

    // 1. Per-item constants, one block per item at the uniform-buffer offset alignment.
    const uint64_t align = uint64_t(std::max(1, gles.uniformBufferOffsetAlignment));
    const uint64_t stride = RoundUp(batch.constantSize, align);
    // The last block carries no padding. With 80 bytes of constants, alignment 256 and 3 items,
    // the stride is 256 and the total 256 * 2 + 80 = 592. Without constants the total is 0 and no
    // buffer is acquired.
    const uint64_t constantTotal =
        batch.constantSize > 0 ? stride * uint64_t(batch.itemCount - 1) + batch.constantSize : 0;
    BufferManagerGLES& pool = GetBufferManagerGLES();
    DataBufferGLES* constants = nullptr;
    if (constantTotal > 0)
    {
        constants = pool.AcquireBuffer(constantTotal, kDataBufferDynamicConstant, false);
        WriteWhole(*constants, constantTotal,
                   [&](uint8_t* out)
                   {
                       // When the size is already a multiple of the alignment, the source and the
                       // buffer have the same layout and one copy covers all items.
                       if (stride == batch.constantSize)
                           std::memcpy(out, batch.constants, size_t(batch.constantSize) * size_t(batch.itemCount));
                       else
                           for (int32_t i = 0; i < batch.itemCount; ++i)
                               std::memcpy(out + stride * uint64_t(i), batch.constants + size_t(batch.constantSize) * i,
                                           batch.constantSize);
                   });
    }

    // 2. Instance data in chunks that fit one block and the per-batch instance limit.
    std::vector<std::vector<InstanceChunk>> chunks(size_t(batch.itemCount));
    DataBufferGLES* instances = nullptr;
    if (instanced)
    {
        uint64_t total = 0;
        for (int32_t i = 0; i < batch.itemCount; ++i)
        {
            const GfxDrawBatchInstanceData* data = batch.instanceData[i];
            if (data == nullptr)
                continue;
            // At least 1, since FindBatchFault has bounded the instance size. With a 16384-byte
            // block and 128 bytes per instance, 300 instances split into 128, 128 and 44; a lower
            // per-batch limit makes the chunks smaller.
            int32_t perChunk = maxBlock / data->bytesPerInstance;
            if (gles.maxInstancesPerBatch > 0)
                perChunk = std::min(perChunk, gles.maxInstancesPerBatch);
            for (int32_t first = 0; first < data->instanceCount; first += perChunk)
            {
                const int32_t count = std::min(perChunk, data->instanceCount - first);
                chunks[size_t(i)].push_back(InstanceChunk{total, count});
                // Each chunk is padded so that the next one starts at an offset GL accepts for a
                // uniform buffer range. At alignment 256, the three chunks of that example start
                // at 0, 16384 and 32768.
                total += RoundUp(uint64_t(count) * uint64_t(data->bytesPerInstance), align);
            }
        }
        // If every item has null data or 0 instances, the buffer stays null. No chunk exists then
        // either, so the draw loop never touches it.
        if (total > 0)
        {
            instances = pool.AcquireBuffer(total, kDataBufferDynamicConstant, false);
            WriteWhole(*instances, total,
                       [&](uint8_t* out)
                       {
                           for (int32_t i = 0; i < batch.itemCount; ++i)
                           {
                               const GfxDrawBatchInstanceData* data = batch.instanceData[i];
                               const uint8_t* source =
                                   data != nullptr ? static_cast<const uint8_t*>(data->data) : nullptr;
                               // An item with null data has no chunks, so neither data nor source
                               // is used for it. The source is tightly packed and advances by the
                               // plain byte count, while the destination follows the aligned
                               // offsets.
                               for (const InstanceChunk& chunk : chunks[size_t(i)])
                               {
                                   const size_t bytes = size_t(chunk.instances) * size_t(data->bytesPerInstance);
                                   std::memcpy(out + chunk.offset, source, bytes);
                                   source += bytes;
                               }
                           }
                       });
        }
    }

    // 3.-4.
    BeforeDrawCall();
    // Textures, ranges, geometry records and constants are flat arrays shared by the whole batch,
    // and the cursors below consume them in item order. Skipping an item without advancing its
    // cursors would give all later items the wrong data.
    const GfxTextureBinding* textures = batch.textures;
    const DrawRange* ranges = batch.ranges;
    const GfxDrawBatchGeometry* geometry = nullptr;
    int geometryCursor = 0;
    uint64_t constantOffset = 0;
    bool backface = false;
    for (int32_t i = 0; i < batch.itemCount; ++i)
    {
        const GfxDrawBatchItem& item = batch.items[i];
        const bool itemBackface = (item.flags & kGfxBatchItemBackface) != 0;
        // The first item sets the mode in any case, because the state left by earlier draws is not
        // known here; after that only a change does.
        if (i == 0 || itemBackface != backface)
            SetBackfaceMode(itemBackface);
        backface = itemBackface;
        // Stage 2 textures come before the stage 1 textures of the same item in the shared array,
        // and they are bound whether or not the item has the bind-resources flag.
        if (item.stage2TextureCount != 0)
        {
            SetTextures(2, item.stage2TextureCount, textures);
            textures += item.stage2TextureCount;
        }
        const DrawRange* itemRanges = ranges;
        // Advances past all of the item's ranges, even when the instanced path draws only the
        // first.
        ranges += item.rangeCount;
        if (item.flags & kGfxBatchItemNextGeometry)
            geometry = &batch.geometry[geometryCursor++];
        const StereoDrawArguments arguments = {geometry->indexBuffer,
                                               geometry->indexBuffer->GetStride() == 4 ? 4u : 2u,
                                               geometry->streams,
                                               geometry->strides,
                                               int32_t(geometry->streamCount),
                                               itemRanges,
                                               item.rangeCount,
                                               geometry->declaration};
        // With base-vertex draws, one binding from vertex 0 serves all ranges of the item, so the
        // streams are bound once, with the largest vertex count among the ranges: 24 and 100 give
        // 100.
        if (gles.hasBaseVertex)
        {
            uint32_t maxVertex = 0;
            for (int r = 0; r < item.rangeCount; ++r)
                maxVertex = std::max(maxVertex, itemRanges[r].vertexCount);
            BindDrawInputs(arguments, 0, int(maxVertex));
        }
        if (IsBatchBindingUsed(batch.constantBinding) && constants != nullptr)
        {
            // Binds only the constants and not the padding after them. The offset grows by the
            // same stride used to fill the buffer, so item i reads from i * stride.
            m_Api.BindUniformBufferRange(BatchBindingPoint(batch.constantBinding), constants->GetName(), constantOffset,
                                         batch.constantSize);
            constantOffset += stride;
        }
        // Items without this flag keep what an earlier item bound. Their stage 1 texture count is
        // ignored and does not move the texture cursor.
        if (item.flags & kGfxBatchItemBindResources)
        {
            if (IsBatchBindingUsed(batch.itemBufferBinding) && DataOf(item.buffer) != nullptr)
                m_Api.BindUniformBuffer(BatchBindingPoint(batch.itemBufferBinding), DataOf(item.buffer)->GetName());
            if (item.stage1TextureCount != 0)
            {
                SetTextures(1, item.stage1TextureCount, textures);
                textures += item.stage1TextureCount;
            }
        }
        const GfxDrawBatchInstanceData* data = instanced ? batch.instanceData[i] : nullptr;
        if (data != nullptr)
        {
            // The instance index in the shader restarts at 0 with each draw, so the block is
            // rebound at the chunk's offset before each one. An item with 0 instances has no
            // chunks and draws nothing.
            for (const InstanceChunk& chunk : chunks[size_t(i)])
            {
                m_Api.BindUniformBufferRange(BatchBindingPoint(batch.instanceBinding), instances->GetName(),
                                             chunk.offset,
                                             uint64_t(chunk.instances) * uint64_t(data->bytesPerInstance));
                // Works on copies, so the caller's range and the shared arguments keep their
                // values. Only the item's first range is drawn, with its instance count replaced
                // by the chunk's.
                DrawRange range = itemRanges[0];
                range.instanceCount = uint32_t(chunk.instances);
                StereoDrawArguments one = arguments;
                one.ranges = &range;
                one.rangeCount = 1;
                m_StereoSupport.Draw(one);
            }
        }
        else
            m_StereoSupport.Draw(arguments);
        MarkUsedIfAny(geometry->indexBuffer);
        m_ConstantBuffers.MarkUsed();
        for (uint32_t s = 0; s < geometry->streamCount; ++s)
            MarkUsedIfAny(geometry->streams[s]);
    }

    // 5.
    AfterDrawCall();
    // Either temporary may be null. Use is recorded before the release, because after it the
    // buffer belongs to the pool again.
    for (DataBufferGLES* temporary : {constants, instances})
    {
        if (temporary == nullptr)
            continue;
        temporary->MarkUsed();
        pool.ReleaseBuffer(temporary);
    }
    finish();
}

// The GPU reads the vertex or index counts from the argument buffer, so the inputs are described
// without ranges and with a vertex count of 0. A null index buffer selects the non-indexed draw.
void GfxDeviceGLES::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxBuffer* const* vertexBuffers,
                                        const uint32_t* strides, int32_t streamCount,
                                        const GfxIndirectDrawArgs& arguments, VertexDeclaration* declaration)
{
    DataBufferGLES* argumentData = DataOf(arguments.arguments);
    if (declaration == nullptr || argumentData == nullptr || m_Program == nullptr)
        return;
    // This is the usual mask plus 0x40, the command barrier, so that arguments written by a shader
    // are visible when the GPU fetches them. It must be set before the draw's barriers are issued;
    // issuing them restores the mask without that bit.
    m_Barriers.mask = 0x3C6F;
    const StereoDrawArguments inputs = {indexBuffer, 0, vertexBuffers, strides, streamCount, nullptr, 0, declaration};
    BindDrawInputs(inputs, 0, 0);
    BeforeDrawCall();
    CheckGeometryTopology(uint32_t(arguments.topology));
    if (DataBufferGLES* indices = DataOf(indexBuffer))
    {
        m_State.BindElementArrayBuffer(indices->GetName());
        m_Api.DrawElementsIndirect(uint32_t(arguments.topology), argumentData->GetName(), arguments.offset,
                                   indexBuffer->GetStride() == 4 ? 4 : 2);
        indices->MarkUsed();
    }
    else
        m_Api.DrawArraysIndirect(uint32_t(arguments.topology), argumentData->GetName(), arguments.offset);
    m_ConstantBuffers.MarkUsed();
    for (int32_t i = 0; i < streamCount; ++i)
        MarkUsedIfAny(vertexBuffers[i]);
    AfterDrawCall();
}

// Procedural draws read no vertex streams; they count no statistics and skip the after-draw hook.

void GfxDeviceGLES::DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    // Without a program nothing is drawn, and the before-draw work is skipped as well.
    if (m_Program == nullptr)
        return;
    BeforeDrawCall();
    m_Api.DrawArrays(uint32_t(topology), 0, vertexCount, instanceCount);
}

// The draw's counts come from the argument buffer, starting at the given byte offset.
void GfxDeviceGLES::DrawProceduralIndirect(int32_t topology, GfxBuffer* arguments, uint32_t offset)
{
    DataBufferGLES* argumentData = DataOf(arguments);
    if (argumentData == nullptr || m_Program == nullptr)
        return;
    // Lets a pending command barrier out with this draw, as in DrawBuffersIndirect.
    m_Barriers.mask = 0x3C6F;
    BeforeDrawCall();
    m_Api.DrawArraysIndirect(uint32_t(topology), argumentData->GetName(), offset);
}

void GfxDeviceGLES::DrawProceduralIndexed(GfxBuffer* indexBuffer, int32_t topology, int32_t indexCount,
                                          int32_t instanceCount)
{
    DrawProceduralIndexedFrom(indexBuffer, topology, indexCount, instanceCount, 0);
}

void GfxDeviceGLES::DrawProceduralIndexedFrom(GfxBuffer* indexBuffer, int32_t topology, int32_t indexCount,
                                              int32_t instanceCount, int32_t firstIndex)
{
    DataBufferGLES* indices = DataOf(indexBuffer);
    if (indices == nullptr || m_Program == nullptr)
        return;
    BeforeDrawCall();
    const int32_t indexSize = indexBuffer->GetStride() == 4 ? 4 : 2;
    // The draw takes its indices from the current element array binding, so this is set after
    // BeforeDrawCall, directly before the draw.
    m_State.BindElementArrayBuffer(indices->GetName());
    // The first index becomes a byte offset: index 6 is byte 12 with 2-byte indices and byte 24
    // with 4-byte ones. Both factors are widened first, so a large product does not wrap at 32
    // bits.
    m_Api.DrawElements(uint32_t(topology), uint64_t(firstIndex) * uint64_t(indexSize), indexCount, 0, instanceCount,
                       indexSize);
}

void GfxDeviceGLES::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* arguments,
                                                  uint32_t offset)
{
    DataBufferGLES* argumentData = DataOf(arguments);
    DataBufferGLES* indices = DataOf(indexBuffer);
    // Both buffers are required here; unlike DrawBuffersIndirect, there is no fallback to a
    // non-indexed draw.
    if (argumentData == nullptr || indices == nullptr || m_Program == nullptr)
        return;
    m_Barriers.mask = 0x3C6F;
    BeforeDrawCall();
    m_State.BindElementArrayBuffer(indices->GetName());
    m_Api.DrawElementsIndirect(uint32_t(topology), argumentData->GetName(), offset,
                               indexBuffer->GetStride() == 4 ? 4 : 2);
}
