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
