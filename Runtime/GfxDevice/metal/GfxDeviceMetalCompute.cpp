// Compute programs of the Metal device: made from Metal source whose blob ends in the threadgroup size, their
// pipeline states kept in the device's compute pipeline cache, and dispatched on compute encoders of the current
// command buffer, each dispatch ending its encoder.

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/GraphicsCapsMetal.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kShaderCapsCompute = 1u << 14;
constexpr size_t kThreadgroupSizeBytes = 12;
} // namespace

GfxDeviceMetalBase::MetalComputePipelineKey GfxDeviceMetalBase::MakeKernelPipelineKey(uint64_t serial)
{
    MetalComputePipelineKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.program = serial;
    return key;
}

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
    const uint64_t serial = NewMetalProgramSerial();
    MTLDevice* device = m_MTLDevice.get();
    MTLFunction* kernel = function.get();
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
    program->state = state;
    program->serial = serial;
    program->threadsX = threads[0];
    program->threadsY = threads[1];
    program->threadsZ = threads[2];
    const uint64_t total = uint64_t(threads[0]) * threads[1] * threads[2];
    if (total > state->maxTotalThreadsPerThreadgroup())
        PrintConsole("Metal: Compute shader (%s) has %d threads in a threadgroup which is more than the supported max "
                     "of %d in this device\n",
                     "computeMain", int32_t(total), int32_t(state->maxTotalThreadsPerThreadgroup()));
    return program;
}

void GfxDeviceMetal::DestroyComputeProgram(void*& handle)
{
    ComputeProgramMetal* program = static_cast<ComputeProgramMetal*>(handle);
    if (program == nullptr)
        return;
    MTLComputePipelineState* removed = nullptr;
    if (m_ComputePipelines->Erase(MakeKernelPipelineKey(program->serial), &removed))
        Release(removed);
    if (m_Context.GetState().computeProgram == program)
        m_Context.GetState().computeProgram = nullptr;
    ZORVA_DELETE(program, kMemGfxDevice);
    handle = nullptr;
}

void GfxDeviceMetal::SetComputeProgram(void* handle)
{
    if (handle == nullptr)
        return;
    m_Context.EndCurrentRenderPass(true);
    m_Context.EndComputeEncoder();
    m_Context.OpenComputeEncoder();
    MetalCommandContext::State& state = m_Context.GetState();
    state.computeProgram = handle;
    state.lastComputePipeline = nullptr;
}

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
    m_Context.EndComputeEncoder();
}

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
    if (metal == nullptr || data == nullptr || size == 0 || offset >= buffer->GetSize())
        return;
    size = std::min(size, size_t(buffer->GetSize()) - offset);
    metal->WaitForWriter();
    void* destination = metal->BeginWrite(offset + metal->GetDataOffset(), size, false);
    if (destination == nullptr)
        return;
    std::memcpy(destination, data, size);
    metal->EndWrite(size);
}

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
        metal->SetLastWriter(m_Context.GetCommandBuffer(true));
        bytes = scratch.cpu + scratch.offset;
    }
    metal->WaitForWriter();
    if (bytes == nullptr)
        bytes = metal->GetCPUAddress() + metal->GetDataOffset() + offset;
    std::memcpy(destination, bytes, size);
}

void GfxDeviceMetal::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    BufferMetal* metal = static_cast<BufferMetal*>(buffer);
    if (metal == nullptr || !metal->HasCounter())
        return;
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
    if (from == nullptr || to == nullptr || !from->HasCounter() || from->GetMTLBuffer() == nullptr ||
        to->GetMTLBuffer() == nullptr || uint64_t(offset) + 4 > destination->GetSize())
        return;
    m_Context.EndCurrentRenderPass(true);
    MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder();
    if (blit == nullptr)
        return;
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
    if (size == 0)
        return;
    m_Context.EndCurrentRenderPass(true);
    MTLBlitCommandEncoder* blit = m_Context.OpenBlitEncoder();
    if (blit == nullptr)
        return;
    blit->copyFromBuffer(from->GetMTLBuffer(), from->GetOffset() + from->GetDataOffset(), to->GetMTLBuffer(),
                         to->GetOffset() + to->GetDataOffset(), size);
    m_Context.EndBlitEncoder();
    to->SetLastWriter(m_Context.GetCommandBuffer(true));
}
