// Compute programs of the Metal device: made from Metal source whose blob ends in the threadgroup size, their
// pipeline states kept in the device's compute pipeline cache, and dispatched on compute encoders of the current
// command buffer, each dispatch ending its encoder.

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <sched.h>

namespace
{
constexpr uint32_t kShaderCapsCompute = 1u << 14;
// Three 32-bit counts, for x, y and z, make up these 12 bytes.
constexpr size_t kThreadgroupSizeBytes = 12;
} // namespace

// The key is cleared as a whole before the serial is set, so that two keys made from the same
// serial have the same bytes. Creating and destroying a program both go through here, which lets
// the second find what the first stored.
GfxDeviceMetalBase::MetalComputePipelineKey GfxDeviceMetalBase::MakeKernelPipelineKey(uint64_t serial)
{
    MetalComputePipelineKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.program = serial;
    return key;
}

// Turns a blob into a program handle, or returns null when compute is unsupported, the blob is too
// short, or the library, entry point or pipeline cannot be made. The handle must later go to
// DestroyComputeProgram, which also removes its pipeline from the cache.
void* GfxDeviceMetal::CreateComputeProgram(const uint8_t* data, size_t size)
{
    if ((GetGraphicsCaps().shaderCaps & kShaderCapsCompute) == 0 || data == nullptr)
        return nullptr;
    // The threadgroup size closes the blob; a blob shorter than it holds no program.
    if (size < kThreadgroupSizeBytes)
    {
        ErrorString("Metal: compute program blob is shorter than its threadgroup size");
        return nullptr;
    }
    // A blob of 1000 bytes holds 988 bytes of source, followed by the three counts. They are
    // copied out with memcpy because the source can have any length, so the counts may not be
    // aligned for direct reads.
    const size_t sourceSize = size - kThreadgroupSizeBytes;
    uint32_t threads[3];
    std::memcpy(threads, data + sourceSize, sizeof(threads));
    StrongRef<MTLLibrary> library = StrongRef<MTLLibrary>::Adopt(
        CreateMetalLibrary(reinterpret_cast<const char*>(data), sourceSize, kMetalNoRemapKey));
    if (!library)
    {
        PrintConsole("Metal: Failed to create compute library\n");
        return nullptr;
    }
    StrongRef<MTLFunction> function = StrongRef<MTLFunction>::Adopt(library->newFunctionWithName("computeMain"));
    if (!function)
    {
        PrintConsole("Metal: Failed to get shader entry point\n");
        return nullptr;
    }
    // The serial is the only part of the key that is set, so it alone ties the cached pipeline to
    // this program.
    const uint64_t serial = NewMetalProgramSerial();
    MTLDevice* device = m_MTLDevice.get();
    MTLFunction* kernel = function.get();
    // The cache calls the function below when it has to make the pipeline. The function captures
    // raw pointers, which is fine for a call made during Get, as the device and the kernel
    // function both outlive it.
    MTLComputePipelineState* state = m_ComputePipelines->Get(
        MakeKernelPipelineKey(serial),
        [device, kernel](const MetalComputePipelineKey&)
        {
            NSError* error = nullptr;
            MTLComputePipelineState* made = device->newComputePipelineStateWithFunction(kernel, &error);
            if (made == nullptr && error != nullptr)
                PrintConsole("Metal: Error creating compute pipeline state: %s\n%s\n",
                             error->localizedDescription().c_str(), error->localizedFailureReason().c_str());
            return made;
        });
    if (state == nullptr)
        return nullptr;
    ComputeProgramMetal* program = ZORVA_NEW(ComputeProgramMetal, kMemGfxDevice)();
    // The program stores the pipeline pointer without taking a reference. The cache entry has to
    // stay for as long as the program does.
    program->state = state;
    program->serial = serial;
    program->threadsX = threads[0];
    program->threadsY = threads[1];
    program->threadsZ = threads[2];
    // The product is formed in 64 bits: 65536 x 65536 x 1 would wrap to 0 in 32 bits and pass the
    // check. Going over the device's limit is only logged, and the program is still returned.
    const uint64_t total = uint64_t(threads[0]) * threads[1] * threads[2];
    if (total > state->maxTotalThreadsPerThreadgroup())
        PrintConsole("Metal: Compute shader (%s) has %d threads in a threadgroup which is more than the supported max "
                     "of %d in this device\n",
                     "computeMain", int32_t(total), int32_t(state->maxTotalThreadsPerThreadgroup()));
    return program;
}

size_t GfxDeviceMetalBase::GetComputePipelineCount() const
{
    return m_ComputePipelines != nullptr ? m_ComputePipelines->size() : 0;
}

// Takes the handle by reference so that the caller's copy becomes null, which makes a second call
// with it harmless.
void GfxDeviceMetal::DestroyComputeProgram(void*& handle)
{
    ComputeProgramMetal* program = static_cast<ComputeProgramMetal*>(handle);
    if (program == nullptr)
        return;
    // The cache entry is removed first, while the serial can still be read from the program. Erase
    // hands back the pipeline, and its reference is released here.
    MTLComputePipelineState* removed = nullptr;
    if (m_ComputePipelines->Erase(MakeKernelPipelineKey(program->serial), &removed))
        Release(removed);
    // UpdateComputeResources reads the current program from this field, so it must not keep
    // pointing at freed memory.
    if (m_Context.GetState().computeProgram == program)
        m_Context.GetState().computeProgram = nullptr;
    ZORVA_DELETE(program, kMemGfxDevice);
    handle = nullptr;
}

// Starts a compute pass for a program. It has to come before UpdateComputeResources, which needs
// both the open encoder and the stored program. A null handle changes nothing.
void GfxDeviceMetal::SetComputeProgram(void* handle)
{
    if (handle == nullptr)
        return;
    m_Context.EndCurrentRenderPass(true);
    m_Context.EndComputeEncoder();
    m_Context.OpenComputeEncoder();
    MetalCommandContext::State& state = m_Context.GetState();
    state.computeProgram = handle;
    // A new encoder has no pipeline set, so the remembered one is forgotten. Otherwise the
    // comparison in PrepareDispatch could match and skip setting it.
    state.lastComputePipeline = nullptr;
}

// Returns an encoder that has the program's pipeline set, or null if none can be opened. An
// encoder that is already open is kept, because it carries the resources bound since
// SetComputeProgram.
MTLComputeCommandEncoder* GfxDeviceMetal::PrepareDispatch(ComputeProgramMetal* program)
{
    MTLComputeCommandEncoder* encoder = m_Context.GetComputeEncoder();
    if (encoder == nullptr)
    {
        m_Context.EndCurrentRenderPass(true);
        encoder = m_Context.OpenComputeEncoder();
    }
    if (encoder == nullptr)
        return nullptr;
    MetalCommandContext::State& state = m_Context.GetState();
    // The pipeline is sent only when it differs from the last one, so nothing is repeated if
    // UpdateComputeResources has already set it.
    if (state.lastComputePipeline != program->state)
    {
        encoder->setComputePipelineState(program->state);
        state.lastComputePipeline = program->state;
    }
    return encoder;
}

void GfxDeviceMetal::DispatchComputeProgram(void* handle, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    ComputeProgramMetal* program = static_cast<ComputeProgramMetal*>(handle);
    if (program == nullptr)
        return;
    if (MTLComputeCommandEncoder* encoder = PrepareDispatch(program))
        encoder->dispatchThreadgroups(MTLSize{groupsX, groupsY, groupsZ},
                                      MTLSize{program->threadsX, program->threadsY, program->threadsZ});
    // Ending the encoder drops its bindings along with it. Another dispatch that needs resources
    // has to start again with SetComputeProgram.
    m_Context.EndComputeEncoder();
}

// Takes the group counts from a buffer. Where the device supports it the GPU reads them itself;
// otherwise they are read on the CPU and passed to an ordinary dispatch. Every path ends the
// encoder, including the one for null arguments.
void GfxDeviceMetal::DispatchComputeProgramIndirect(void* handle, GfxBuffer* arguments, uint32_t offset)
{
    ComputeProgramMetal* program = static_cast<ComputeProgramMetal*>(handle);
    BufferMetal* buffer = static_cast<BufferMetal*>(arguments);
    if (program == nullptr || buffer == nullptr)
    {
        m_Context.EndComputeEncoder();
        return;
    }
    MTLComputeCommandEncoder* encoder = PrepareDispatch(program);
    const MTLSize threads{program->threadsX, program->threadsY, program->threadsZ};
    // The position adds up the start of the buffer inside its Metal buffer, the space kept before
    // its data, and the caller's offset. With 256, 16 and 12 the counts are read at byte 284.
    if (encoder != nullptr && GetGraphicsCaps().metal.hasIndirectDraws)
        encoder->dispatchThreadgroupsWithIndirectBuffer(
            buffer->GetMTLBuffer(), buffer->GetOffset() + buffer->GetDataOffset() + offset, threads);
    else if (encoder != nullptr)
    {
        // Counts read on the CPU must lie inside the buffer; all zero dispatches nothing.
        uint32_t words[3];
        if (ReadIndirectArguments(buffer, offset, words) && (words[0] | words[1] | words[2]) != 0)
            encoder->dispatchThreadgroups(MTLSize{words[0], words[1], words[2]}, threads);
    }
    m_Context.EndComputeEncoder();
}

// ---- Compute-buffer data

void GfxDeviceMetal::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    // Rejecting an offset at or past the end keeps the subtraction below from wrapping around. A
    // write of 50 bytes at offset 80 of a 100-byte buffer is then cut to 20.
    if (metal == nullptr || data == nullptr || size == 0 || offset >= buffer->GetSize())
        return;
    size = std::min(size, size_t(buffer->GetSize()) - offset);
    // GPU work that still writes this buffer has to finish first, or it could overwrite the new
    // data. Adding the data offset keeps the write clear of the counter at the start of the
    // buffer.
    metal->WaitForWriter();
    void* destination = metal->BeginWrite(offset + metal->GetDataOffset(), size, false);
    if (destination == nullptr)
        return;
    std::memcpy(destination, data, size);
    metal->EndWrite(size);
}

// Blocks until the contents are available and copies them out. Memory the CPU can see is read
// directly; otherwise the GPU first copies the range into scratch memory. On an early return the
// destination is left untouched.
void GfxDeviceMetal::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr || destination == nullptr || size == 0 || offset >= buffer->GetSize() ||
        metal->GetMTLBuffer() == nullptr)
        return;
    size = std::min(size, size_t(buffer->GetSize()) - offset);
    const uint8_t* bytes = nullptr;
    ScratchAllocation scratch;
    if (metal->GetStorageMode() == MTLStorageModePrivate || metal->GetCPUAddress() == nullptr)
    {
        // Private storage is copied on the GPU into this frame's scratch memory, which the CPU then reads.
        m_Context.EndCurrentRenderPass(true);
        if (GetMainScratchBuffer()->Allocate(uint32_t(size), &scratch, 16) == nullptr || scratch.cpu == nullptr)
            return;
        MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder();
        if (blit == nullptr)
            return;
        blit->copyFromBuffer(metal->GetMTLBuffer(), metal->GetOffset() + metal->GetDataOffset() + offset,
                             scratch.buffer.get(), scratch.offset, size);
        m_Context.EndBlitEncoder();
        // The command buffer holding the copy is recorded as the last writer, so the wait below
        // covers the copy too. Without this the CPU could read the scratch memory before the GPU
        // has filled it.
        metal->SetLastWriter(m_Context.GetCommandBuffer(true));
        bytes = scratch.cpu + scratch.offset;
    }
    metal->WaitForWriter();
    // A null pointer here means that no scratch copy was made and the buffer's own memory can be
    // read. The wait comes first in both cases, so earlier GPU writes are included.
    if (bytes == nullptr)
        bytes = metal->GetCPUAddress() + metal->GetDataOffset() + offset;
    std::memcpy(destination, bytes, size);
}

void GfxDeviceMetal::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr || !metal->HasCounter())
        return;
    // The counter lies at byte 0 of the buffer, before the data, so no data offset is added here.
    // The wait is for users of the counter, which must not see it change in the middle of their
    // work.
    metal->WaitForCounterUser();
    if (void* counter = metal->BeginWrite(0, sizeof(value), false))
    {
        std::memcpy(counter, &value, sizeof(value));
        metal->EndWrite(sizeof(value));
    }
}

void GfxDeviceMetal::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset)
{
    BufferMetal* from = static_cast<BufferMetal*>(source);
    BufferMetal* to = static_cast<BufferMetal*>(destination);
    // The sum is taken in 64 bits, since an offset of 0xFFFFFFFC plus 4 would wrap to 0 in 32 bits
    // and pass the test.
    if (from == nullptr || to == nullptr || !from->HasCounter() || from->GetMTLBuffer() == nullptr ||
        to->GetMTLBuffer() == nullptr || uint64_t(offset) + 4 > destination->GetSize())
        return;
    m_Context.EndCurrentRenderPass(true);
    MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder();
    if (blit == nullptr)
        return;
    // The source position leaves out the data offset because the counter sits in front of the
    // data. The destination position includes it, as the count is written into ordinary buffer
    // contents.
    blit->copyFromBuffer(from->GetMTLBuffer(), from->GetOffset(), to->GetMTLBuffer(),
                         to->GetOffset() + to->GetDataOffset() + offset, 4);
    m_Context.EndBlitEncoder();
    to->SetLastWriter(m_Context.GetCommandBuffer(true));
}

void GfxDeviceMetal::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    BufferMetal* from = static_cast<BufferMetal*>(source);
    BufferMetal* to = static_cast<BufferMetal*>(destination);
    if (from == nullptr || to == nullptr || from->GetMTLBuffer() == nullptr || to->GetMTLBuffer() == nullptr)
        return;
    // The whole source, where the destination holds it.
    const size_t size = std::min<size_t>(source->GetSize(), destination->GetSize());
    // Both positions below start at the data, so a counter in either buffer is neither copied nor
    // overwritten. A smaller destination receives only the beginning of the source.
    if (size == 0)
        return;
    m_Context.EndCurrentRenderPass(true);
    MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder();
    if (blit == nullptr)
        return;
    blit->copyFromBuffer(from->GetMTLBuffer(), from->GetOffset() + from->GetDataOffset(), to->GetMTLBuffer(),
                         to->GetOffset() + to->GetDataOffset(), size);
    m_Context.EndBlitEncoder();
    // Recording the writer makes a later CPU access to the destination wait for this copy.
    to->SetLastWriter(m_Context.GetCommandBuffer(true));
}

// ---- Asynchronous readback

void GfxDeviceMetal::RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request)
{
    if (data == nullptr)
        return;
    AsyncReadbackDescription d;
    std::memcpy(&d, &request, sizeof(d));
    m_Context.EndCurrentRenderPass(true);
    // A format and dimension that are both zero select a buffer. The source is then a buffer id, x
    // the first byte and width the number of bytes.
    if (d.format == 0 && d.dimension == 0)
    {
        BufferMetal* buffer = static_cast<BufferMetal*>(m_BuffersByID.GetResource(uint32_t(d.source)));
        if (buffer == nullptr)
            return;
        buffer->StampUse();
        if (buffer->GetMTLBuffer() == nullptr || !IsValidReadbackRegion(d, buffer->GetSize(), 1, 1, 1))
            return;
        // The staging buffer uses shared storage so that the CPU can read it after the copy. The
        // handler captures a strong reference, which keeps it alive after this function returns.
        StrongRef<MTLBuffer> staging =
            StrongRef<MTLBuffer>::Adopt(NewMetalBuffer(d.width, MTLResourceStorageModeShared, nullptr));
        MTLBlitCommandEncoder* blit = staging ? m_Context.OpenBlitEncoder() : nullptr;
        if (blit == nullptr)
            return;
        blit->copyFromBuffer(buffer->GetMTLBuffer(), buffer->GetOffset() + buffer->GetDataOffset() + d.x,
                             staging.get(), 0, d.width);
        m_Context.EndBlitEncoder();
        void* destination = d.destination;
        const uint32_t size = d.width;
        m_Context.GetCommandBuffer(true)->addCompletedHandler(
            [staging, destination, size, data](MTLCommandBuffer*)
            {
                std::memcpy(destination, staging->contents(), size);
                // The status changes only after the bytes are in place, because a waiting thread
                // takes it as the sign that they can be read.
                data->SetStatus(GfxAsyncReadbackData::kStatusDone);
            });
        // The status has to be set before the commit. The handler runs on another thread and may
        // finish very soon; setting it afterwards could replace done with in flight, and a waiting
        // caller would then spin forever.
        data->SetStatus(GfxAsyncReadbackData::kStatusInFlight);
        m_Context.CommitCommandBuffer(MetalCommandContext::kWaitNone);
        return;
    }
    // A dimension outside 1 to 5, or a source id of 0x100000 or more, is turned away before the
    // texture table is consulted.
    if (d.dimension < 1 || d.dimension > 5 || d.source >= 0x100000)
    {
        data->SetStatus(GfxAsyncReadbackData::kStatusNone);
        return;
    }
    const MetalTextureEntry* entry = m_Textures.GetEntry(TextureID(d.source));
    MTLTexture* texture = entry != nullptr ? entry->texture : nullptr;
    if (texture == nullptr)
        return;
    // A volume is checked against its depth and copied in one call, with z as part of the origin.
    // For other textures z is the first slice, and each slice needs a copy of its own.
    const bool volume = d.dimension == 2;
    const uint32_t layers = volume ? uint32_t(texture->depth() * texture->arrayLength())
                                   : uint32_t(GetMetalTextureSliceCount(texture));
    if (!IsValidReadbackRegion(d, uint32_t(texture->width()), uint32_t(texture->height()),
                               volume ? uint32_t(texture->depth()) : layers, uint32_t(texture->mipmapLevelCount())))
        return;
    const TextureFormat sourceFormat = GetReadbackTextureFormat(texture->pixelFormat());
    const TextureFormat destinationFormat = TextureFormat(GetTextureFormatFromGraphicsFormat(d.format));
    const uint32_t pixelBytes = GetMetalPixelFormatBytesPerPixel(texture->pixelFormat());
    // A zero from any of the three lookups means that the pixels cannot be described for the
    // conversion, so nothing is copied.
    if (sourceFormat == 0 || destinationFormat == 0 || pixelBytes == 0)
        return;
    // Rows and images are packed without gaps. A region of 100 x 50 pixels at 4 bytes each has
    // rows of 400 bytes and images of 20000, so three slices need a staging buffer of 60000 bytes.
    const uint32_t rowBytes = pixelBytes * d.width;
    const uint32_t imageBytes = rowBytes * d.height;
    const uint32_t slices = d.depth;
    StrongRef<MTLBuffer> staging =
        StrongRef<MTLBuffer>::Adopt(NewMetalBuffer(NSUInteger(imageBytes) * slices, MTLResourceStorageModeShared, nullptr));
    MTLBlitCommandEncoder* blit = staging ? m_Context.OpenBlitEncoder() : nullptr;
    if (blit == nullptr)
        return;
    if (volume)
        blit->copyFromTexture(texture, 0, d.mip, MTLOrigin{d.x, d.y, d.z}, MTLSize{d.width, d.height, d.depth},
                              staging.get(), 0, rowBytes, imageBytes);
    else
        for (uint32_t slice = 0; slice < slices; ++slice)
            blit->copyFromTexture(texture, d.z + slice, d.mip, MTLOrigin{d.x, d.y, 0}, MTLSize{d.width, d.height, 1},
                                  staging.get(), NSUInteger(slice) * imageBytes, rowBytes, imageBytes);
    m_Context.EndBlitEncoder();
    const uint32_t width = d.width, height = d.height;
    uint8_t* destination = static_cast<uint8_t*>(d.destination);
    m_Context.GetCommandBuffer(true)->addCompletedHandler(
        [staging, destination, width, height, slices, rowBytes, imageBytes, sourceFormat, destinationFormat,
         data](MTLCommandBuffer*)
        {
            // The destination has its own row size because its format may differ from the
            // texture's. The conversion happens here on the CPU, one slice at a time, once the GPU
            // copy is complete.
            const int32_t destinationRow = int32_t(GetRowBytesFromWidthAndFormat(int32_t(width), destinationFormat));
            const size_t destinationImage = size_t(destinationRow) * height;
            uint8_t* from = static_cast<uint8_t*>(staging->contents());
            for (uint32_t slice = 0; slice < slices; ++slice)
            {
                ImageReference source(int32_t(width), int32_t(height), int32_t(rowBytes), sourceFormat,
                                      from + size_t(slice) * imageBytes);
                ImageReference target(int32_t(width), int32_t(height), destinationRow, destinationFormat,
                                      destination + slice * destinationImage);
                target.BlitImage(source);
            }
            data->SetStatus(GfxAsyncReadbackData::kStatusDone);
        });
    // As with buffers, the status is set before the commit so that it cannot overwrite the
    // handler's result.
    data->SetStatus(GfxAsyncReadbackData::kStatusInFlight);
    m_Context.CommitCommandBuffer(MetalCommandContext::kWaitNone);
}

// Without the wait flag there is nothing to do, since the completion handler finishes the request
// by itself. Waiting gives up the processor repeatedly until the handler, on its own thread,
// changes the status.
void GfxDeviceMetal::UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait)
{
    if (data == nullptr || !wait)
        return;
    while (data->GetStatus() == GfxAsyncReadbackData::kStatusInFlight)
        sched_yield();
}

// ---- Compute bindings

void GfxDeviceMetal::SetComputeResourceBindings(int32_t count, const GfxComputeResourceBinding* bindings,
                                                int32_t dirtyMask, uint32_t dataSize, const void* data)
{
    (void)dirtyMask;
    if (count <= 0 || bindings == nullptr)
        return;
    MetalConstantBufferState& constants = m_Context.GetConstantBuffers();
    bool reset = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t bindIndex = bindings[i].values[0];
        if (bindIndex == -1)
            continue;
        // The old blocks are dropped once, at the first binding in use. If all bindings are -1,
        // the previous constants stay registered.
        if (!reset)
        {
            constants.ResetProgramConstantBuffers();
            reset = true;
        }
        // The key combines the binding's position with its size, and the second pass has to build
        // it from the same two values to find the block again.
        if (bindIndex >= 0)
            constants.AddConstantBuffer(ComputeConstantBufferKey(i, bindings[i].values[1]),
                                        uint32_t(std::max(bindings[i].values[1], 0)), false, 0, bindIndex);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t bindIndex = bindings[i].values[0];
        if (bindIndex == -1)
            continue;
        const int32_t size = bindings[i].values[1];
        // Any other negative index marks an outside buffer, with the slot in the low 31 bits:
        // 0x80000002 means slot 2. The value -1 also has its top bit set, which is why it is
        // tested first.
        if (bindIndex < 0)
        {
            // A buffer bound from outside: its id, the range start folded into the third value.
            const uint32_t id = uint32_t(reinterpret_cast<uintptr_t>(bindings[i].handle));
            BufferMetal* buffer = static_cast<BufferMetal*>(m_BuffersByID.GetResource(id));
            // A range start n is stored as -1 - n, so -1 gives offset 0 and -257 gives 256. A
            // third value of zero or more carries no start and counts as 0.
            const int64_t offset = bindings[i].values[2] < 0 ? -1 - int64_t(bindings[i].values[2]) : 0;
            if (buffer == nullptr || buffer->GetMTLBuffer() == nullptr || offset >= int64_t(buffer->GetSize()))
                continue;
            buffer->StampUse();
            constants.SetBuffer(0, bindIndex & 0x7FFFFFFF, buffer->GetMTLBuffer(),
                                buffer->GetOffset() + buffer->GetDataOffset() + NSUInteger(offset), true);
            continue;
        }
        const int32_t offset = bindings[i].values[2];
        // Offsets and sizes come from shader data: only a block inside the data is written.
        if (data == nullptr || size <= 0 || offset < 0 || uint64_t(offset) + uint64_t(size) > dataSize)
            continue;
        const int32_t entry = constants.FindConstantBuffer(ComputeConstantBufferKey(i, size));
        constants.WriteConstants(entry, 0, static_cast<const uint8_t*>(data) + offset, uint32_t(size));
    }
    // Binding comes after all writes, when each block holds its data for the coming dispatch.
    constants.BindConstantBuffers();
}

// Binds a kernel's textures, samplers and buffers on the open compute encoder. It does nothing
// unless SetComputeProgram has opened one and stored a program, and a dispatch ends that encoder
// again.
void GfxDeviceMetal::UpdateComputeResources(const void* resources)
{
    if (resources == nullptr)
        return;
    const ComputeKernelBindings& b = *static_cast<const ComputeKernelBindings*>(resources);
    MTLComputeCommandEncoder* encoder = m_Context.GetComputeEncoder();
    MetalCommandContext::State& state = m_Context.GetState();
    ComputeProgramMetal* program = static_cast<ComputeProgramMetal*>(state.computeProgram);
    if (encoder == nullptr || program == nullptr)
        return;
    if (state.lastComputePipeline != program->state && program->state != nullptr)
    {
        encoder->setComputePipelineState(program->state);
        state.lastComputePipeline = program->state;
    }
    // Textures left from an earlier kernel are dropped first, so that slots this kernel does not
    // use stay empty.
    m_Textures.ResetStages(TexturesMetal::kEncoderCompute, TexturesMetal::kEncoderCompute);
    // The loops stop at the array sizes even if a count is larger. An id of 0 or a negative bind
    // point marks an unused entry.
    for (int32_t i = 0; i < b.textureCount && i < kMaxComputeTextures; ++i)
        if (b.textureIDs[i] != 0 && b.textureBindPoints[i] >= 0)
            m_Textures.SetTexture(TexturesMetal::kEncoderCompute, b.textureBindPoints[i], b.samplerBindPoints[i], -1,
                                  b.textureIDs[i]);
    // Random-write entries hold textures and buffers in one list, told apart by a bit in the bind
    // point. This pass takes the textures, masks the top bit off to get the slot, and passes the
    // chosen mip level, where sampled textures pass -1.
    for (int32_t i = 0; i < b.randomWriteCount && i < kMaxComputeRandomWrites; ++i)
        if ((b.randomWriteBindPoints[i] & kComputeBindTextureBit) != 0 && b.randomWriteTextures[i] != 0)
            m_Textures.SetTexture(TexturesMetal::kEncoderCompute, int32_t(b.randomWriteBindPoints[i] & 0x7FFFFFFF),
                                  -1, b.randomWriteMips[i], b.randomWriteTextures[i]);
    // Both kinds of texture have been collected by now, so a single call can send them to the
    // encoder.
    m_Textures.BindStage(TexturesMetal::kEncoderCompute, TexturesMetal::kEncoderCompute, encoder, true);
    for (int32_t i = 0; i < b.bufferCount && i < kMaxComputeBuffers; ++i)
        if (b.buffers[i] != 0 && b.bufferBindPoints[i] >= 0)
            BindBufferById(b.buffers[i], b.bufferBindPoints[i], 0, false);
    // The second pass over the same list takes the entries without the texture bit. Their bind
    // point is used as the slot directly, and the last argument marks them as written, unlike the
    // read-only buffers above.
    for (int32_t i = 0; i < b.randomWriteCount && i < kMaxComputeRandomWrites; ++i)
        if ((b.randomWriteBindPoints[i] & kComputeBindTextureBit) == 0 && b.randomWriteBuffers[i] != 0)
            BindBufferById(b.randomWriteBuffers[i], int32_t(b.randomWriteBindPoints[i]), 0, true);
    // This comes last so that it covers all the buffers bound above.
    m_Context.GetConstantBuffers().FlushBufferBindings(0, 0, 0);
}
