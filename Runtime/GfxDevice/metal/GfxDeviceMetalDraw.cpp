// The Metal device's programs and draws: programs made from their blobs, set with their parameter blocks
// converted into the constant buffers, and every kind of draw prepared (pipeline state by key, depth-stencil and
// raster state when they changed) and encoded with the bindings that changed.

#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDrawBatch.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/DepthStencilStateCache.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/GfxDevice/metal/MetalFormats.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationCacheMetal.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
MTLPrimitiveType MetalPrimitiveType(uint32_t topology)
{
    static const MTLPrimitiveType kTypes[6] = {MTLPrimitiveTypeTriangle,  MTLPrimitiveTypeTriangleStrip,
                                               MTLPrimitiveTypeTriangle,  MTLPrimitiveTypeLine,
                                               MTLPrimitiveTypeLineStrip, MTLPrimitiveTypePoint};
    return topology < 6 ? kTypes[topology] : MTLPrimitiveTypeTriangle;
}

uint32_t PrimitivesOf(uint32_t topology, uint32_t n)
{
    switch (topology)
    {
    case 0:
        return n / 3;
    case 1:
        return n >= 2 ? n - 2 : 0;
    case 2:
        return n / 4 * 2;
    case 3:
        return n / 2;
    case 4:
        return n > 0 ? n - 1 : 0;
    case 5:
        return n;
    default:
        return 0;
    }
}

// The buffer stage a program stage binds at: 1 vertex, 2 fragment, 0 (compute) for any other.
int32_t BindingStage(int32_t programStage)
{
    return programStage == 1 || programStage == 2 ? programStage : 0;
}

// A value list ends with this word (the records' words are 32 bits wide in the stream both back ends read).
constexpr uint32_t kValueListEnd = 0xFFFFu;

struct ValueRecord
{
    uint16_t parameter;
    uint16_t elements;
};

// Element bytes of a value in a parameter block: 4 one-component, 64 matrices, 16 the rest.
uint32_t ElementBytes(const ValueParameter& p)
{
    return p.IsMatrix() ? 64u : (p.columnCount == 1 ? 4u : 16u);
}

uint32_t ValueCount(const ValueParameter& p, uint32_t elements)
{
    if (p.IsMatrix())
        return elements * 16;
    if (p.columnCount <= 1)
        return elements;
    return p.columnCount == 2 ? elements * 2 : elements * 4;
}

// Skips one list of value records; null when the block ends inside it.
const uint8_t* SkipValueRecords(const uint8_t* at, const dynamic_array<ValueParameter>& values)
{
    for (;;)
    {
        uint32_t word;
        std::memcpy(&word, at, 4);
        if (word == kValueListEnd)
            return at + 4;
        ValueRecord record;
        std::memcpy(&record, at, 4);
        if (record.parameter >= values.size())
            return nullptr;
        at += 4 + size_t(record.elements) * ElementBytes(values[record.parameter]);
    }
}
} // namespace

// ---- Constant conversion

void WriteConstantValues(MetalConstantBufferState& state, int32_t entry, int32_t type, uint32_t offset,
                         const float* values, uint32_t count)
{
    if (entry < 0 || count == 0)
        return;
    if (type == kShaderParamFloat)
    {
        state.WriteConstants(entry, offset, values, count * 4);
        return;
    }
    const uint32_t width = type == kShaderParamBool ? 1 : (type == kShaderParamHalf || type == 4) ? 2 : 4;
    const size_t bytes = size_t(count) * width;
    uint8_t stack[2000];
    dynamic_array<uint8_t> heap(kMemTempAlloc);
    uint8_t* out = stack;
    if (bytes > sizeof(stack))
    {
        heap.resize_uninitialized(bytes);
        out = heap.data();
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        const float value = values[i];
        if (type == kShaderParamBool)
            out[i] = value != 0.0f ? 1 : 0;
        else if (type == kShaderParamHalf)
        {
            const uint16_t half = FloatToHalf(value);
            std::memcpy(out + i * 2, &half, 2);
        }
        else
        {
            // Truncated toward zero; floats outside the 32-bit range saturate instead of being undefined.
            const int32_t whole = value != value            ? 0
                                  : value >= 2147483647.0f  ? INT32_MAX
                                  : value <= -2147483648.0f ? INT32_MIN
                                                            : int32_t(value);
            if (type == 4)
            {
                const uint16_t low = uint16_t(uint32_t(whole) & 0xFFFFu);
                std::memcpy(out + i * 2, &low, 2);
            }
            else
                std::memcpy(out + i * 4, &whole, 4);
        }
    }
    state.WriteConstants(entry, offset, out, uint32_t(bytes));
}

void GpuProgramMetal::ApplyParameters(GfxDeviceMetalBase& device, const GpuProgramParameters& layout,
                                      const uint8_t* block)
{
    MetalConstantBufferState& state = device.GetCommandContext().GetConstantBuffers();
    // Loose values have nowhere to go on Metal: they are only skipped.
    const uint8_t* at = SkipValueRecords(block, layout.GetValues());
    const dynamic_array<ConstantBuffer>& buffers = layout.GetConstantBuffers();
    for (size_t b = 0; at != nullptr && b < buffers.size(); ++b)
    {
        const ConstantBuffer& cb = buffers[b];
        const int32_t entry =
            state.FindConstantBuffer(MetalConstantBufferState::MakeKey(uint32_t(cb.name), uint32_t(cb.size)));
        for (;;)
        {
            uint32_t word;
            std::memcpy(&word, at, 4);
            if (word == kValueListEnd)
            {
                at += 4;
                break;
            }
            ValueRecord record;
            std::memcpy(&record, at, 4);
            if (record.parameter >= cb.values.size())
            {
                at = nullptr;
                break;
            }
            const ValueParameter& p = cb.values[record.parameter];
            const uint32_t elements = std::min<uint32_t>(record.elements, uint32_t(p.ElementCount()));
            const float* values = reinterpret_cast<const float*>(at + 4);
            if (p.index >= 0)
                WriteConstantValues(state, entry, p.type, uint32_t(p.index), values, ValueCount(p, elements));
            at += 4 + size_t(record.elements) * ElementBytes(p);
        }
    }
    if (at == nullptr)
    {
        ErrorString("Metal: a parameter block does not match its program's parameters");
        return;
    }
    uint32_t textureCount;
    std::memcpy(&textureCount, at, 4);
    if (textureCount != 0)
        device.SetTextures(m_Stage, int32_t(textureCount), reinterpret_cast<const GfxTextureBinding*>(at + 4));
    at += 4 + size_t(textureCount) * sizeof(GfxTextureBinding);
    const dynamic_array<BufferParameter>& bufferParams = layout.GetBuffers();
    for (;;)
    {
        int32_t pair[2];
        std::memcpy(pair, at, 8);
        if (pair[0] == -1)
        {
            at += 4;
            break;
        }
        at += 8;
        if (pair[1] != 0 && pair[0] >= 0 && size_t(pair[0]) < bufferParams.size())
            device.BindBufferById(uint32_t(pair[1]), bufferParams[size_t(pair[0])].index, m_Stage, false);
    }
    uint32_t samplerCount;
    std::memcpy(&samplerCount, at, 4);
    at += 4 + size_t(samplerCount) * 8;
    uint32_t bindingCount;
    std::memcpy(&bindingCount, at, 4);
    at += 4;
    for (uint32_t i = 0; i < bindingCount; ++i, at += 16)
    {
        uint32_t record[4];
        std::memcpy(record, at, 16);
        if (record[1] == 0)
            continue;
        BufferMetal* buffer = static_cast<BufferMetal*>(device.GetBuffersByID().GetResource(record[1]));
        if (buffer == nullptr)
            continue;
        buffer->StampUse();
        const int32_t stage = BindingStage(m_Stage);
        if (state.SetBuffer(stage, int32_t(record[0]), buffer->GetMTLBuffer(), buffer->GetOffset() + record[2], false))
            state.UnbindConstantBufferIndex(int32_t(record[0]), m_Stage);
    }
}

// ---- Programs

GpuProgram* GfxDeviceMetalBase::CreateGpuProgram(int32_t programType, const uint8_t* source, size_t sourceSize,
                                                 GpuProgramCreationParameters& parameters)
{
    if (programType != kGpuProgramMetalVS && programType != kGpuProgramMetalFS)
        return nullptr;
    GpuProgram* program = nullptr;
    if (programType == kGpuProgramMetalVS && sourceSize == 0)
        program = new GpuProgramDummyMetal();
    else
        program = CreateGpuProgramMetal(programType, source, sourceSize);
    program->SetChannels(parameters.sourceMap, parameters.channelBindings);
    return program;
}

void GfxDeviceMetalBase::DestroyGpuProgram(GpuProgram* program)
{
    for (int32_t stage = 1; stage <= 2; ++stage)
        if (m_Context.GetProgram(stage) == program)
            m_Context.SetProgram(stage, nullptr, nullptr);
    delete program;
}

void GfxDeviceMetalBase::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (GpuProgramMetal* metal = dynamic_cast<GpuProgramMetal*>(program))
        metal->SetName(name);
}

void GfxDeviceMetalBase::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    for (int32_t stage = 1; stage <= 5; ++stage)
        if (m_Context.GetParameters(stage) == parameters)
            m_Context.SetProgram(stage, m_Context.GetProgram(stage), nullptr);
    delete parameters;
}

void GfxDeviceMetalBase::SetShadersThreadable(GpuProgram* const* programs,
                                              const GpuProgramParameters* const* parameters,
                                              const uint8_t* const* stageData)
{
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    state.ResetProgramConstantBuffers();
    for (int32_t stage = 1; stage <= 2; ++stage)
    {
        GpuProgramMetal* program = dynamic_cast<GpuProgramMetal*>(programs[stage]);
        const GpuProgramParameters* layout = parameters[stage];
        m_Context.SetProgram(stage, program, layout);
        if (program == nullptr || layout == nullptr)
            continue;
        for (const ConstantBuffer& cb : layout->GetConstantBuffers())
            state.AddConstantBuffer(MetalConstantBufferState::MakeKey(uint32_t(cb.name), uint32_t(cb.size)),
                                    uint32_t(cb.size), cb.kind == kConstantBufferInstancing, stage, cb.bindIndex);
    }
    for (int32_t stage = 3; stage <= 5; ++stage)
        m_Context.SetProgram(stage, nullptr, parameters[stage]);
    for (int32_t stage = 1; stage <= 2; ++stage)
    {
        GpuProgramMetal* program = m_Context.GetProgram(stage);
        const GpuProgramParameters* layout = m_Context.GetParameters(stage);
        if (program != nullptr && layout != nullptr && stageData[stage] != nullptr)
            program->ApplyParameters(*this, *layout, stageData[stage]);
    }
    for (int32_t slot = 0; slot < 6; ++slot)
    {
        MetalCommandContext::BuiltinMatrixLocation& location = m_Context.GetBuiltinMatrix(slot);
        location = MetalCommandContext::BuiltinMatrixLocation();
        for (int32_t stage = 1; stage <= 5; ++stage)
        {
            const GpuProgramParameters* layout = m_Context.GetParameters(stage);
            if (layout == nullptr)
                continue;
            const BuiltinMatrixParameter& record = layout->GetBuiltinMatrix(slot);
            location.record[stage] = &record;
            if (record.index >= 0)
            {
                location.stageMask |= uint8_t(1u << (stage - 1));
                location.entry[stage] = state.FindConstantBuffer(
                    MetalConstantBufferState::MakeKey(uint32_t(record.bufferName), uint32_t(record.bufferSize)));
            }
        }
    }
}

void GfxDeviceMetalBase::SetShaderPropertiesShared(const ShaderPropertySheet* properties)
{
    if (properties == nullptr || properties->GetPropertyCount() == 0)
        return;
    for (int32_t stage = 1; stage <= 2; ++stage)
    {
        GpuProgramMetal* program = m_Context.GetProgram(stage);
        const GpuProgramParameters* layout = m_Context.GetParameters(stage);
        if (program == nullptr || layout == nullptr)
            continue;
        dynamic_array<uint8_t> block(kMemTempAlloc);
        layout->PrepareValuesFromSheet(*properties, block);
        program->ApplyParameters(*this, *layout, block.data());
    }
}

bool GfxDeviceMetalBase::IsShaderActive(int32_t stage)
{
    if (stage == 3 || stage == 4)
    {
        const GpuProgramMetal* vertex = m_Context.GetProgram(1);
        return vertex != nullptr && vertex->patchType != 0;
    }
    return stage >= 1 && stage <= 2 && m_Context.GetProgram(stage) != nullptr;
}

void GfxDeviceMetalBase::UpdateConstantBuffer(int32_t bufferID, const void* data, uint32_t size)
{
    if (data == nullptr)
        return;
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    const int32_t entry = state.FindConstantBuffer(MetalConstantBufferState::MakeKey(uint32_t(bufferID), size));
    state.WriteConstants(entry, 0, data, size);
}

void GfxDeviceMetalBase::BindBufferById(uint32_t id, int32_t index, int32_t stage, bool rememberWriter)
{
    BufferMetal* buffer = static_cast<BufferMetal*>(m_BuffersByID.GetResource(id));
    if (buffer == nullptr)
        return;
    buffer->StampUse();
    m_Context.GetConstantBuffers().SetBuffer(BindingStage(stage), index, buffer->GetMTLBuffer(), buffer->GetOffset(),
                                             false);
    if (rememberWriter)
    {
        MTLCommandBuffer* commandBuffer = m_Context.GetCommandBuffer(true);
        buffer->SetLastWriter(commandBuffer);
        if (buffer->HasCounter())
            buffer->SetLastCounterUser(commandBuffer);
    }
}

// ---- Random-write targets

void GfxDeviceMetalBase::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    if (index < 0 || index > 7)
    {
        ErrorString("Random write target index out of bounds");
        return;
    }
    m_Context.randomWriteTextures[index] = texture;
    m_Context.randomWriteBuffers[index] = 0;
    m_Context.randomWriteHighest = std::max(m_Context.randomWriteHighest, index);
}

void GfxDeviceMetalBase::SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer)
{
    if (index < 0 || index > 7)
    {
        ErrorString("Random write target index out of bounds");
        return;
    }
    const BufferMetal* metal = static_cast<const BufferMetal*>(buffer);
    m_Context.randomWriteBuffers[index] = metal != nullptr ? metal->GetID() : 0;
    m_Context.randomWriteTextures[index] = 0;
    m_Context.randomWriteHighest = std::max(m_Context.randomWriteHighest, index);
}

void GfxDeviceMetalBase::ClearRandomWriteTargets()
{
    std::fill(std::begin(m_Context.randomWriteTextures), std::end(m_Context.randomWriteTextures), TextureID(0));
    std::fill(std::begin(m_Context.randomWriteBuffers), std::end(m_Context.randomWriteBuffers), 0u);
    m_Context.randomWriteHighest = -1;
}

bool GfxDeviceMetalBase::HasActiveRandomWriteTargets()
{
    return m_Context.randomWriteHighest != -1;
}

// ---- Per draw

void GfxDeviceMetalBase::WriteBuiltinMatrix(int32_t slot, const Matrix4x4f& matrix)
{
    MetalCommandContext::BuiltinMatrixLocation& location = m_Context.GetBuiltinMatrix(slot);
    if (location.stageMask == 0)
        return;
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    for (int32_t stage = 1; stage <= 5; ++stage)
        if ((location.stageMask & (1u << (stage - 1))) != 0 && location.record[stage] != nullptr)
            state.WriteConstants(location.entry[stage], uint32_t(location.record[stage]->index), matrix.m_Data, 64);
}

void GfxDeviceMetalBase::BeforeDrawCall()
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Matrix4x4f world = values.world;
    GetWorldViewMatrix();
    m_Context.EnsureRenderEncoder();
    WriteBuiltinMatrix(kBuiltinObjectToWorld, world);
    if (m_Context.GetBuiltinMatrix(kBuiltinWorldToObject).stageMask != 0)
    {
        Matrix4x4f inverse;
        world.InvertAffine(inverse);
        WriteBuiltinMatrix(kBuiltinWorldToObject, inverse);
    }
    const uint32_t changed = m_MatrixChangeBits;
    if (changed & kGfxViewMatrixChanged)
    {
        WriteBuiltinMatrix(kBuiltinMatrixV, values.matrices[kBuiltinMatrixView]);
        WriteBuiltinMatrix(kBuiltinMatrixInvV, values.matrices[kBuiltinMatrixInverseView]);
    }
    if (changed & kGfxProjectionMatrixChanged)
        WriteBuiltinMatrix(kBuiltinProjection, values.matrices[kBuiltinMatrixProjection]);
    if (changed & (kGfxViewMatrixChanged | kGfxProjectionMatrixChanged))
        WriteBuiltinMatrix(kBuiltinMatrixVP, values.matrices[kBuiltinMatrixViewProjection]);
    m_MatrixChangeBits = 0;
    // The stereo block's per-draw step ends in the stereo constants, which bind the constant buffers.
    m_StereoSupport.BeforeDraw();
    for (int32_t slot = 0; slot <= m_Context.randomWriteHighest && slot < 8; ++slot)
    {
        if (m_Context.randomWriteTextures[slot] != 0)
        {
            GfxTextureBinding binding = {slot, -1, 0, m_Context.randomWriteTextures[slot]};
            SetTextures(2, 1, &binding);
        }
        else if (m_Context.randomWriteBuffers[slot] != 0)
            BindBufferById(m_Context.randomWriteBuffers[slot], slot, 2, true);
    }
    FlushDrawBindings();
}

void GfxDeviceMetalBase::FlushDrawBindings()
{
    m_Context.GetConstantBuffers().FlushBufferBindings(0, 1, 2);
    if (MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder())
        m_Textures.BindRenderStages(encoder, false);
}

void GfxDeviceMetalBase::AfterDrawCall()
{
    m_StereoSupport.AfterDraw();
}

void GfxDeviceMetalBase::SetStereoEye(int eye, bool indexOnly)
{
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    if (state.GetEyeIndexEntry() >= 0)
    {
        const int32_t value = eye == 2 ? 0 : eye;
        state.WriteConstants(state.GetEyeIndexEntry(), 0, &value, 4);
    }
    if (indexOnly)
    {
        state.BindDrawCallInfo();
        return;
    }
    if (state.GetStereoGlobalsEntry() >= 0)
        state.WriteConstants(state.GetStereoGlobalsEntry(), 0, m_StereoSupport.GetGlobals(1), sizeof(StereoGlobals));
    state.BindConstantBuffers();
}

void GfxDeviceMetalBase::WriteDrawCallInfo(uint32_t value, uint32_t instances)
{
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    if (state.GetDrawCallInfoEntry() >= 0)
    {
        const uint32_t info[4] = {value, std::max(instances, 1u), 0, 0};
        state.WriteConstants(state.GetDrawCallInfoEntry(), 0, info, sizeof(info));
    }
    state.BindDrawCallInfo();
}

// ---- Draws

VertexDeclaration* GfxDeviceMetalBase::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations->GetVertexDeclaration(channels);
}

bool GfxDeviceMetalBase::PrepareDraw(VertexDeclaration* declaration, const uint32_t* strides, int32_t streamCount,
                                     bool beforeDrawCall, metal::PipeKey& key)
{
    GpuProgramMetal* vertex = m_Context.GetProgram(1);
    GpuProgramMetal* fragment = m_Context.GetProgram(2);
    MetalCommandContext::State& state = m_Context.GetState();
    key = metal::PipeKey::Make();
    key.vertexProgram = vertex != nullptr ? vertex->GetSerial() : 0;
    key.fragmentProgram = fragment != nullptr ? fragment->GetSerial() : 0;
    key.declaration = static_cast<const VertexDeclarationMetal*>(declaration);
    key.blend = state.blend;
    key.remap = (uint64_t(m_Context.GetColorOutputMap()) << 32) | m_Context.GetInputMap();
    m_Context.RecomputeFormatSetIndex();
    key.formatSetIndex = m_Context.GetFormatSetIndex();
    if (const GpuProgramParameters* layout = m_Context.GetParameters(1))
        key.firstVertexBuffer = uint16_t(layout->GetBuffers().size() + layout->GetConstantBuffers().size());
    key.flags = vertex != nullptr && vertex->patchType != 0 ? 1 : 0;
    for (int32_t stream = 0; stream < 4; ++stream)
        key.strides[stream] = stream < streamCount && strides != nullptr ? uint8_t(strides[stream]) : 0xFF;
    MTLRenderPipelineState* pipeline = vertex != nullptr ? vertex->GetPipelineState(key, fragment) : nullptr;
    if (pipeline == nullptr)
        return false;
    if (beforeDrawCall)
        BeforeDrawCall();
    else
        m_Context.EnsureRenderEncoder();
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (encoder == nullptr)
        return false;
    if (state.lastPipeline != pipeline)
    {
        encoder->setRenderPipelineState(pipeline);
        state.lastPipeline = pipeline;
    }
    if (state.depthDirty)
    {
        // A depth surface flagged as having no depth counts as none.
        const MTLPixelFormat depthFormat = RenderSurfaceMetalOps::GetPixelFormat(m_Context.GetSetup().depth);
        const bool hasDepth = depthFormat != MTLPixelFormatInvalid;
        const bool hasStencil = hasDepth && HasStencil(depthFormat);
        if (state.depth != nullptr)
        {
            const DepthStencilKey dsKey = DepthStencilKey::Make(
                state.depth, state.stencil, m_BuiltinParamValues.projectionInverted, hasDepth, hasStencil);
            MTLDepthStencilState* depthStencil = m_DepthStencilStates->GetDepthStencilState(dsKey);
            if (hasDepth && depthStencil != nullptr)
                encoder->setDepthStencilState(depthStencil);
        }
        encoder->setStencilReferenceValue(uint32_t(state.stencilRef));
        state.depthDirty = false;
    }
    if (state.rasterDirty && state.raster != nullptr)
    {
        const RasterStateDesc& raster = *state.raster;
        const int32_t forced = m_BuiltinParamValues.forceCullMode;
        const int32_t cull = forced != -1 ? forced : raster.cullMode;
        encoder->setCullMode(cull == 1 ? MTLCullModeFront : cull == 2 ? MTLCullModeBack : MTLCullModeNone);
        const bool flipped = state.backface != m_BuiltinParamValues.projectionInverted;
        encoder->setFrontFacingWinding(flipped != m_UserBackfaceMode ? MTLWindingCounterClockwise
                                                                     : MTLWindingClockwise);
        encoder->setDepthBias(-(m_BuiltinParamValues.depthBias + float(raster.depthBias)),
                              -(raster.slopeScaledDepthBias + m_BuiltinParamValues.slopeDepthBias), 0.0f);
        if (GetGraphicsCaps().metal.hasDepthClipMode)
            encoder->setDepthClipMode(raster.depthClip ? MTLDepthClipModeClip : MTLDepthClipModeClamp);
        encoder->setTriangleFillMode(state.wireframe ? MTLTriangleFillModeLines : MTLTriangleFillModeFill);
        state.rasterDirty = false;
    }
    return true;
}

void GfxDeviceMetalBase::CountDraw(uint32_t topology, uint32_t elements, uint32_t vertexCount, uint32_t instances,
                                   bool firstOfCall)
{
    GfxDrawStats& stats = m_Stats.GetDrawStats();
    const int32_t primitives = int32_t(instances * PrimitivesOf(topology, elements));
    ++stats.drawCalls;
    if (firstOfCall)
        ++stats.batches;
    stats.primitives += primitives;
    stats.batchedPrimitives += primitives;
    stats.vertices += int32_t(instances * vertexCount);
}

void GfxDeviceMetalBase::DrawRecords(const metal::PipeKey& key, GfxBuffer* indexBuffer, uint32_t indexSize,
                                     GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                     const DrawRange* ranges, int32_t rangeCount, uint32_t instanceShift)
{
    if ((key.flags & 1) != 0)
    {
        DrawTessellated(key, indexBuffer, indexSize, vertexBuffers, strides, streamCount, ranges, rangeCount);
        return;
    }
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawRange& range = ranges[r];
        WriteDrawCallInfo(0, range.instanceCount);
        for (int32_t stream = 0; stream < streamCount; ++stream)
        {
            BufferMetal* buffer = static_cast<BufferMetal*>(vertexBuffers[stream]);
            if (buffer == nullptr)
                continue;
            buffer->StampUse();
            state.SetBuffer(1, key.firstVertexBuffer + stream, buffer->GetMTLBuffer(),
                            buffer->GetOffset() + NSUInteger(range.baseVertex) * strides[stream], false);
        }
        FlushDrawBindings();
        MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
        if (encoder == nullptr)
            return;
        const uint32_t instances = std::max(range.instanceCount, 1u) << instanceShift;
        uint32_t elements;
        if (indices != nullptr)
        {
            indices->StampUse();
            encoder->drawIndexedPrimitives(MetalPrimitiveType(range.topology), range.indexCount,
                                           indexSize == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16,
                                           indices->GetMTLBuffer(), indices->GetOffset() + range.firstIndexByte,
                                           instances);
            elements = range.indexCount;
        }
        else
        {
            encoder->drawPrimitives(MetalPrimitiveType(range.topology), range.firstVertex, range.vertexCount,
                                    instances);
            elements = range.vertexCount;
        }
        CountDraw(range.topology, elements, range.vertexCount, instances, r == 0);
    }
}

void GfxDeviceMetalBase::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, GfxBuffer* const* vertexBuffers,
                                     const uint32_t* strides, int32_t streamCount, const DrawRange* ranges,
                                     int32_t rangeCount, VertexDeclaration* declaration)
{
    if (declaration == nullptr)
        return;
    const StereoDrawArguments arguments = {indexBuffer, indexSize, vertexBuffers, strides,
                                           streamCount, ranges,    rangeCount,    declaration};
    m_StereoSupport.Draw(arguments);
    AfterDrawCall();
}

void GfxDeviceMetalBase::DrawStereo(const StereoDrawArguments& arguments, bool doubleInstances)
{
    DrawBuffersStereoInstanced(arguments, doubleInstances ? 1 : 0);
}

void GfxDeviceMetalBase::DrawBuffersStereoInstanced(const StereoDrawArguments& arguments, uint32_t instanceShift)
{
    metal::PipeKey key;
    if (!PrepareDraw(arguments.declaration, arguments.strides, arguments.streamCount, true, key))
        return;
    DrawRecords(key, arguments.indexBuffer, arguments.indexSize, arguments.vertexBuffers, arguments.strides,
                arguments.streamCount, arguments.ranges, arguments.rangeCount, instanceShift);
}

bool GfxDeviceMetalBase::ReadIndirectArguments(BufferMetal* arguments, uint32_t offset, uint32_t words[3]) const
{
    // The arguments are read on the CPU: they must lie inside the buffer's bytes.
    const uint8_t* cpu = arguments->GetCPUAddress();
    const uint64_t end = uint64_t(arguments->GetDataOffset()) + offset + 12;
    if (cpu == nullptr || end > arguments->GetLength())
        return false;
    std::memcpy(words, cpu + arguments->GetDataOffset() + offset, 12);
    return true;
}

void GfxDeviceMetalBase::DrawIndirectArguments(int32_t topology, BufferMetal* indices, uint32_t indexSize,
                                               BufferMetal* arguments, uint32_t offset)
{
    MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
    if (encoder == nullptr)
        return;
    const MTLIndexType indexType = indexSize == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16;
    if (GetGraphicsCaps().metal.hasIndirectDraws)
    {
        const NSUInteger at = arguments->GetOffset() + arguments->GetDataOffset() + offset;
        if (indices != nullptr)
            encoder->drawIndexedPrimitivesIndirect(MetalPrimitiveType(uint32_t(topology)), indexType,
                                                   indices->GetMTLBuffer(), indices->GetOffset(),
                                                   arguments->GetMTLBuffer(), at);
        else
            encoder->drawPrimitivesIndirect(MetalPrimitiveType(uint32_t(topology)), arguments->GetMTLBuffer(), at);
        return;
    }
    uint32_t words[3];
    if (!ReadIndirectArguments(arguments, offset, words))
        return;
    if (indices != nullptr)
        encoder->drawIndexedPrimitives(MetalPrimitiveType(uint32_t(topology)), words[0], indexType,
                                       indices->GetMTLBuffer(), indices->GetOffset(), words[1]);
    else
        encoder->drawPrimitives(MetalPrimitiveType(uint32_t(topology)), words[2], words[0], words[1]);
}

void GfxDeviceMetalBase::DrawBuffersIndirect(GfxBuffer* indexBuffer, GfxBuffer* const* vertexBuffers,
                                             const uint32_t* strides, int32_t streamCount,
                                             const GfxIndirectDrawArgs& arguments, VertexDeclaration* declaration)
{
    BufferMetal* argumentBuffer = static_cast<BufferMetal*>(arguments.arguments);
    if (argumentBuffer == nullptr || argumentBuffer->GetMTLBuffer() == nullptr)
        return;
    metal::PipeKey key;
    if (!PrepareDraw(declaration, strides, streamCount, true, key))
        return;
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    for (int32_t stream = 0; stream < streamCount; ++stream)
        if (BufferMetal* buffer = static_cast<BufferMetal*>(vertexBuffers[stream]))
        {
            buffer->StampUse();
            state.SetBuffer(1, key.firstVertexBuffer + stream, buffer->GetMTLBuffer(), buffer->GetOffset(), false);
        }
    WriteDrawCallInfo(0, 1);
    FlushDrawBindings();
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    if (indices != nullptr)
        indices->StampUse();
    argumentBuffer->StampUse();
    const uint32_t indexSize = indices != nullptr && indices->GetDesc().stride == 4 ? 4 : 2;
    const int32_t mode = GetSinglePassStereo();
    if (mode == kSinglePassStereoNone || mode == kSinglePassStereoMultiview)
        DrawIndirectArguments(arguments.topology, indices, indexSize, argumentBuffer, arguments.offset);
    else
    {
        const uint32_t mask = GetStereoActiveEye();
        const int32_t eye = m_StereoSupport.GetCurrentEye();
        const uint32_t first = eye == kStereoscopicEyeLeft ? 1u : 2u;
        if (mask & first)
            DrawIndirectArguments(arguments.topology, indices, indexSize, argumentBuffer, arguments.offset);
        if (mask & (first ^ 3u))
        {
            m_StereoSupport.NextEye();
            FlushDrawBindings();
            DrawIndirectArguments(arguments.topology, indices, indexSize, argumentBuffer, arguments.offset);
        }
    }
    AfterDrawCall();
}

void GfxDeviceMetalBase::DrawProceduralPasses(int32_t topology, uint32_t count, uint32_t instanceCount,
                                              BufferMetal* indices, uint32_t firstIndexByte, uint32_t indexSize)
{
    const int32_t mode = GetSinglePassStereo();
    uint32_t instances = std::max(instanceCount, 1u);
    if (mode == kSinglePassStereoInstancing)
        instances *= 2;
    const auto draw = [&](bool first)
    {
        MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
        if (encoder == nullptr)
            return;
        if (indices != nullptr)
            encoder->drawIndexedPrimitives(MetalPrimitiveType(uint32_t(topology)), count,
                                           indexSize == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16,
                                           indices->GetMTLBuffer(), indices->GetOffset() + firstIndexByte, instances);
        else
            encoder->drawPrimitives(MetalPrimitiveType(uint32_t(topology)), 0, count, instances);
        CountDraw(uint32_t(topology), count, count, instances, first);
    };
    if (mode != kSinglePassStereoSideBySide)
    {
        draw(true);
        return;
    }
    const uint32_t mask = GetStereoActiveEye();
    const uint32_t first = m_StereoSupport.GetCurrentEye() == kStereoscopicEyeLeft ? 1u : 2u;
    if (mask & first)
        draw(true);
    if (mask & (first ^ 3u))
    {
        m_StereoSupport.NextEye();
        FlushDrawBindings();
        draw((mask & first) == 0);
    }
}

void GfxDeviceMetalBase::DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    metal::PipeKey key;
    if (vertexCount < 0 || !PrepareDraw(nullptr, nullptr, 0, true, key))
        return;
    if ((key.flags & 1) != 0)
    {
        const DrawRange range = {uint32_t(topology), 0, 0, 0, 0, uint32_t(vertexCount), uint32_t(instanceCount)};
        DrawTessellated(key, nullptr, 2, nullptr, nullptr, 0, &range, 1);
    }
    else
    {
        WriteDrawCallInfo(0, uint32_t(std::max(instanceCount, 1)));
        FlushDrawBindings();
        DrawProceduralPasses(topology, uint32_t(vertexCount), uint32_t(std::max(instanceCount, 1)), nullptr, 0, 2);
    }
    AfterDrawCall();
}

void GfxDeviceMetalBase::DrawProceduralIndexed(GfxBuffer* indexBuffer, int32_t topology, int32_t indexCount,
                                               int32_t instanceCount)
{
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    metal::PipeKey key;
    if (indices == nullptr || indexCount < 0 || !PrepareDraw(nullptr, nullptr, 0, true, key))
        return;
    if ((key.flags & 1) == 0)
    {
        indices->StampUse();
        WriteDrawCallInfo(0, uint32_t(std::max(instanceCount, 1)));
        FlushDrawBindings();
        const uint32_t indexSize = indices->GetDesc().stride == 4 ? 4 : 2;
        DrawProceduralPasses(topology, uint32_t(indexCount), uint32_t(std::max(instanceCount, 1)), indices, 0,
                             indexSize);
    }
    AfterDrawCall();
}

void GfxDeviceMetalBase::DrawProceduralIndirect(int32_t topology, GfxBuffer* arguments, uint32_t offset)
{
    BufferMetal* argumentBuffer = static_cast<BufferMetal*>(arguments);
    metal::PipeKey key;
    if (argumentBuffer == nullptr || argumentBuffer->GetMTLBuffer() == nullptr ||
        !PrepareDraw(nullptr, nullptr, 0, true, key))
        return;
    argumentBuffer->StampUse();
    WriteDrawCallInfo(0, 1);
    FlushDrawBindings();
    DrawIndirectArguments(topology, nullptr, 2, argumentBuffer, offset);
    AfterDrawCall();
}

void GfxDeviceMetalBase::DrawProceduralIndexedIndirect(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* arguments,
                                                       uint32_t offset)
{
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    BufferMetal* argumentBuffer = static_cast<BufferMetal*>(arguments);
    metal::PipeKey key;
    if (indices == nullptr || argumentBuffer == nullptr || argumentBuffer->GetMTLBuffer() == nullptr ||
        !PrepareDraw(nullptr, nullptr, 0, true, key))
        return;
    indices->StampUse();
    argumentBuffer->StampUse();
    WriteDrawCallInfo(0, 1);
    FlushDrawBindings();
    if (MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder())
        encoder->drawIndexedPrimitivesIndirect(MetalPrimitiveType(uint32_t(topology)),
                                               indices->GetDesc().stride == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16,
                                               indices->GetMTLBuffer(), indices->GetOffset(),
                                               argumentBuffer->GetMTLBuffer(),
                                               argumentBuffer->GetOffset() + argumentBuffer->GetDataOffset() + offset);
    AfterDrawCall();
}

// ---- Batched draws

namespace
{
// The buffer stages a batch binding word selects (bit 24 + k: program stage k, bind index in the nibble at 4k),
// as (binding stage, index) pairs.
int32_t BatchBindings(uint32_t word, int32_t stages[3], int32_t indices[3])
{
    int32_t count = 0;
    for (int32_t k = 0; k < 3; ++k)
        if ((word & (1u << (24 + k))) != 0)
        {
            stages[count] = k;
            indices[count] = int32_t((word >> (4 * k)) & 0xF);
            ++count;
        }
    return count;
}

void ReleaseBatchInstanceData(GfxDrawBatchInstanceData* data)
{
    if (data != nullptr && data->referenceCount.fetch_sub(1) == 1)
    {
        const MemLabelId label = data->label;
        data->~GfxDrawBatchInstanceData();
        ZORVA_FREE(label, data);
    }
}

// What the caller promised (a geometry record for the first item, buffers in every record, ranges for every
// item, constants when they have a size); null when kept, else the fault.
const char* FindMetalBatchFault(const GfxDrawBatch& batch)
{
    if (batch.itemCount <= 0 || batch.items == nullptr)
        return "no items";
    if ((batch.items[0].flags & kGfxBatchItemNextGeometry) == 0 || batch.geometry == nullptr)
        return "the first item has no geometry";
    int32_t geometry = 0;
    for (int32_t i = 0; i < batch.itemCount; ++i)
    {
        const GfxDrawBatchItem& item = batch.items[i];
        if (item.flags & kGfxBatchItemNextGeometry)
        {
            const GfxDrawBatchGeometry& g = batch.geometry[geometry++];
            if (g.indexBuffer == nullptr || g.declaration == nullptr || g.streamCount > kGfxBatchMaxStreams)
                return "a geometry record without index buffer or layout";
            for (uint32_t s = 0; s < g.streamCount; ++s)
                if (g.streams[s] == nullptr)
                    return "a geometry record without a stream buffer";
        }
        if (item.rangeCount == 0 || batch.ranges == nullptr)
            return "an item without draw ranges";
        if ((item.stage1TextureCount != 0 || item.stage2TextureCount != 0) && batch.textures == nullptr)
            return "an item without its textures";
    }
    if (batch.constantSize > 0 && batch.constants == nullptr)
        return "no per-item constants";
    return nullptr;
}
} // namespace

void GfxDeviceMetalBase::DrawBuffersBatch(const GfxDrawBatch& batch)
{
    const auto finish = [&]()
    {
        for (int32_t i = 0; batch.instanceData != nullptr && i < batch.itemCount; ++i)
            ReleaseBatchInstanceData(batch.instanceData[i]);
        if (batch.items != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, batch.items);
    };
    if (const char* fault = FindMetalBatchFault(batch))
    {
        ErrorStringMsg("Batched draw refused: %s; nothing drawn", fault);
        finish();
        return;
    }
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    // Per-item constants go to scratch memory, each item's at a 64-byte stride.
    const uint32_t stride = (batch.constantSize + 63u) & ~63u;
    ScratchAllocation constants;
    if (batch.constantSize != 0)
    {
        uint8_t* at =
            static_cast<uint8_t*>(GetMainScratchBuffer()->Allocate(uint32_t(batch.itemCount) * stride, &constants, 64));
        if (at == nullptr)
        {
            ErrorString("Batched draw refused: no memory for its constants; nothing drawn");
            finish();
            return;
        }
        for (int32_t i = 0; i < batch.itemCount; ++i)
            std::memcpy(at + size_t(i) * stride, batch.constants + size_t(i) * batch.constantSize, batch.constantSize);
    }
    SetInvertProjectionMatrix(m_BuiltinParamValues.projectionInverted);
    BeforeDrawCall();
    int32_t constantStages[3], constantIndices[3], itemStages[3], itemIndices[3], instanceStages[3], instanceIndices[3];
    const int32_t constantBindings = BatchBindings(batch.constantBinding, constantStages, constantIndices);
    const int32_t itemBindings = BatchBindings(batch.itemBufferBinding, itemStages, itemIndices);
    const int32_t instanceBindings = BatchBindings(batch.instanceBinding, instanceStages, instanceIndices);
    const DrawRange* ranges = batch.ranges;
    const GfxTextureBinding* textures = batch.textures;
    const GfxDrawBatchGeometry* geometry = nullptr;
    int32_t nextGeometry = 0;
    for (int32_t i = 0; i < batch.itemCount; ++i)
    {
        const GfxDrawBatchItem& item = batch.items[i];
        const DrawRange* itemRanges = ranges;
        ranges += item.rangeCount;
        if (item.flags & kGfxBatchItemNextGeometry)
            geometry = &batch.geometry[nextGeometry++];
        SetBackfaceMode((item.flags & kGfxBatchItemBackface) != 0);
        const GfxTextureBinding* fragmentTextures = textures;
        textures += item.stage2TextureCount;
        const GfxTextureBinding* vertexTextures = nullptr;
        if (item.flags & kGfxBatchItemBindResources)
        {
            vertexTextures = textures;
            textures += item.stage1TextureCount;
        }
        if (item.stage2TextureCount != 0)
            SetTextures(2, item.stage2TextureCount, fragmentTextures);
        metal::PipeKey key;
        if (!PrepareDraw(geometry->declaration, geometry->strides, int32_t(geometry->streamCount), false, key))
            continue;
        if (batch.constantSize != 0)
            for (int32_t b = 0; b < constantBindings; ++b)
                state.SetBuffer(constantStages[b], constantIndices[b], constants.buffer.get(),
                                constants.offset + uint32_t(i) * stride, false);
        if ((item.flags & kGfxBatchItemBindResources) != 0)
        {
            if (BufferMetal* buffer = static_cast<BufferMetal*>(item.buffer))
            {
                buffer->StampUse();
                for (int32_t b = 0; b < itemBindings; ++b)
                    state.SetBuffer(itemStages[b], itemIndices[b], buffer->GetMTLBuffer(), buffer->GetOffset(), false);
            }
            if (item.stage1TextureCount != 0)
                SetTextures(1, item.stage1TextureCount, vertexTextures);
        }
        const GfxDrawBatchInstanceData* instances = batch.instanceData != nullptr ? batch.instanceData[i] : nullptr;
        const uint32_t indexSize = geometry->indexBuffer->GetStride() == 4 ? 4 : 2;
        if (instances != nullptr && instanceBindings != 0 && instances->instanceCount > 0 &&
            instances->data != nullptr && instances->bytesPerInstance > 0)
        {
            const uint64_t bytes = uint64_t(instances->instanceCount) * uint64_t(instances->bytesPerInstance);
            ScratchAllocation block;
            void* at = bytes <= UINT32_MAX ? GetMainScratchBuffer()->Allocate(uint32_t(bytes), &block, 64) : nullptr;
            if (at == nullptr)
                continue;
            std::memcpy(at, instances->data, size_t(bytes));
            for (int32_t b = 0; b < instanceBindings; ++b)
                state.SetBuffer(instanceStages[b], instanceIndices[b], block.buffer.get(), block.offset, false);
            std::vector<DrawRange> instanced(itemRanges, itemRanges + item.rangeCount);
            for (DrawRange& range : instanced)
                range.instanceCount = uint32_t(instances->instanceCount);
            DrawRecords(key, geometry->indexBuffer, indexSize, geometry->streams, geometry->strides,
                        int32_t(geometry->streamCount), instanced.data(), item.rangeCount, 0);
        }
        else
            DrawRecords(key, geometry->indexBuffer, indexSize, geometry->streams, geometry->strides,
                        int32_t(geometry->streamCount), itemRanges, item.rangeCount, 0);
    }
    finish();
    AfterDrawCall();
}

// ---- Tessellated draws

namespace
{
// A patch kernel's buffers from its base: control-point outputs, per-patch data, factors and the patch info
// (those the program has), then the streams and the index buffer.
constexpr NSUInteger kPatchKernelStreamOffset = 4;
} // namespace

MTLComputePipelineState* GfxDeviceMetalBase::GetPatchKernelPipeline(GpuProgramMetal& program,
                                                                    const VertexDeclarationMetal* declaration,
                                                                    const uint32_t* strides, int32_t streamCount,
                                                                    uint32_t indexSize)
{
    MetalComputePipelineKey key;
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    key.program = program.GetSerial();
    key.declaration = declaration;
    key.indexSize = indexSize;
    for (int32_t stream = 0; stream < 4; ++stream)
        key.strides[stream] = stream < streamCount && strides != nullptr ? uint8_t(strides[stream]) : 0xFF;
    GpuProgramMetal* made = &program;
    MTLDevice* device = m_MTLDevice.get();
    return m_ComputePipelines->Get(
        key,
        [made, device, declaration, strides, streamCount, indexSize](const MetalComputePipelineKey&)
        {
            MTLFunction* kernel = made->GetPatchKernel();
            if (kernel == nullptr)
                return static_cast<MTLComputePipelineState*>(nullptr);
            const MetalClassTable& classes = GetMetalClassTable();
            StrongRef<MTLComputePipelineDescriptor> descriptor = StrongRef<MTLComputePipelineDescriptor>::Adopt(
                MetalNew<MTLComputePipelineDescriptor>(classes.computePipelineDescriptor));
            if (!descriptor)
                return static_cast<MTLComputePipelineState*>(nullptr);
            // The streams follow the kernel's own buffers; the control points are read as the stage input.
            MTLStageInputOutputDescriptor* stageInput = MTLStageInputOutputDescriptor::stageInputOutputDescriptor();
            const NSUInteger first = made->patchKernelBufferBase + kPatchKernelStreamOffset;
            const int32_t* attributes = made->GetChannelBindings();
            const uint32_t mask = uint32_t(made->GetSourceMap());
            for (int32_t channel = 0; declaration != nullptr && channel < kVertexChannelCount; ++channel)
            {
                const ChannelInfo& record = declaration->channels.channels[channel];
                if ((mask & (1u << channel)) == 0 || attributes[channel] < 0 || record.stream >= streamCount)
                    continue;
                MTLAttributeDescriptor* attribute =
                    stageInput->attributes()->objectAtIndexedSubscript(NSUInteger(attributes[channel]));
                if (attribute == nullptr)
                    continue;
                attribute->setFormat(GetMetalVertexFormat(record.format, record.GetDimension()));
                attribute->setOffset(record.offset);
                attribute->setBufferIndex(first + record.stream);
            }
            for (int32_t stream = 0; stream < streamCount; ++stream)
            {
                MTLBufferLayoutDescriptor* layout = stageInput->layouts()->objectAtIndexedSubscript(first + stream);
                layout->setStride(strides[stream]);
                layout->setStepFunction(MTLStepFunctionThreadPositionInGridX);
            }
            stageInput->setIndexType(indexSize == 4 ? MTLIndexTypeUInt32 : MTLIndexTypeUInt16);
            stageInput->setIndexBufferIndex(first + NSUInteger(streamCount));
            descriptor->setComputeFunction(kernel);
            descriptor->setStageInputDescriptor(stageInput);
            NSError* error = nullptr;
            MTLComputePipelineState* state =
                device->newComputePipelineStateWithDescriptor(descriptor.get(), MTLPipelineOptionNone, nullptr, &error);
            if (error != nullptr)
                PrintConsole("Metal: Error creating compute pipeline state: %s\n",
                             error->localizedDescription().c_str());
            return state;
        });
}

void GfxDeviceMetalBase::DrawTessellated(const metal::PipeKey& key, GfxBuffer* indexBuffer, uint32_t indexSize,
                                         GfxBuffer* const* vertexBuffers, const uint32_t* strides, int32_t streamCount,
                                         const DrawRange* ranges, int32_t rangeCount)
{
    DrawTessellatedPatches(key, indexBuffer, indexSize, vertexBuffers, strides, streamCount, ranges, rangeCount);
}

void GfxDeviceMetalBase::DrawTessellatedPatches(const metal::PipeKey& key, GfxBuffer* indexBuffer, uint32_t indexSize,
                                                GfxBuffer* const* vertexBuffers, const uint32_t* strides,
                                                int32_t streamCount, const DrawRange* ranges, int32_t rangeCount)
{
    GpuProgramMetal* program = m_Context.GetProgram(1);
    if (program == nullptr || program->GetPatchKernel() == nullptr || program->patchControlPointCount <= 0)
        return;
    MTLComputePipelineState* pipeline =
        GetPatchKernelPipeline(*program, key.declaration, strides, streamCount, indexSize);
    if (pipeline == nullptr)
        return;
    const uint32_t controlPoints = uint32_t(program->patchControlPointCount);
    const uint32_t perGroup = std::max(program->patchesPerThreadgroup, 1u);
    MetalConstantBufferState& state = m_Context.GetConstantBuffers();
    BufferMetal* indices = static_cast<BufferMetal*>(indexBuffer);
    for (int32_t r = 0; r < rangeCount; ++r)
    {
        const DrawRange& range = ranges[r];
        const uint32_t elements =
            indices != nullptr ? range.indexCount
                               : (range.vertexCount > range.firstVertex ? range.vertexCount - range.firstVertex : 0);
        const uint32_t patches = elements / controlPoints;
        const uint32_t instances = std::max(range.instanceCount, 1u);
        if (patches == 0)
            continue;
        // The kernel writes the control points (at the stride the pipeline laid them out with), the per-patch
        // data and the factors (8 bytes a patch) into GPU memory; the patch count and control points go in a
        // small block it reads.
        const uint64_t drawn = uint64_t(patches) * instances;
        const uint64_t outputBytes = (drawn * controlPoints * program->controlPointStride + 63) & ~uint64_t(63);
        const uint64_t constantBytes = (drawn * program->patchDataStride + 63) & ~uint64_t(63);
        const uint64_t factorBytes = (drawn * 8 + 63) & ~uint64_t(63);
        if (outputBytes > UINT32_MAX || constantBytes > UINT32_MAX || factorBytes > UINT32_MAX)
            continue;
        ScratchAllocation outputs, constants, factors, info;
        if (outputBytes != 0)
            GetGPUScratchBuffer()->Allocate(uint32_t(outputBytes), &outputs, 64);
        if (constantBytes != 0)
            GetGPUScratchBuffer()->Allocate(uint32_t(constantBytes), &constants, 64);
        GetGPUScratchBuffer()->Allocate(uint32_t(factorBytes), &factors, 64);
        uint8_t* infoBytes = static_cast<uint8_t*>(GetMainScratchBuffer()->Allocate(64, &info, 64));
        if (!factors.buffer || infoBytes == nullptr || (outputBytes != 0 && !outputs.buffer) ||
            (constantBytes != 0 && !constants.buffer))
            continue;
        std::memset(infoBytes, 0, 64);
        const uint16_t points16 = uint16_t(controlPoints);
        std::memcpy(infoBytes, &patches, 4);
        std::memcpy(infoBytes + 4, &points16, 2);

        MTLComputeCommandEncoder* compute = m_Context.OpenEarlyComputeEncoder();
        if (compute == nullptr)
            return;
        compute->setComputePipelineState(pipeline);
        NSUInteger index = program->patchKernelBufferBase;
        if (outputs.buffer)
            compute->setBuffer(outputs.buffer.get(), outputs.offset, index++);
        if (constants.buffer)
            compute->setBuffer(constants.buffer.get(), constants.offset, index++);
        compute->setBuffer(factors.buffer.get(), factors.offset, index++);
        compute->setBuffer(info.buffer.get(), info.offset, index++);
        const NSUInteger streamBase = program->patchKernelBufferBase + kPatchKernelStreamOffset;
        for (int32_t stream = 0; stream < streamCount; ++stream)
            if (BufferMetal* buffer = static_cast<BufferMetal*>(vertexBuffers[stream]))
            {
                buffer->StampUse();
                compute->setBuffer(buffer->GetMTLBuffer(),
                                   buffer->GetOffset() + NSUInteger(range.baseVertex) * strides[stream],
                                   streamBase + NSUInteger(stream));
            }
        if (indices != nullptr)
        {
            indices->StampUse();
            compute->setBuffer(indices->GetMTLBuffer(), indices->GetOffset() + range.firstIndexByte,
                               streamBase + NSUInteger(streamCount));
        }
        compute->setStageInRegion(MTLRegionMake2D(0, 0, patches * controlPoints, instances));
        compute->dispatchThreadgroups(MTLSizeMake((patches + perGroup - 1) / perGroup, instances, 1),
                                      MTLSizeMake(perGroup * controlPoints, 1, 1));
        m_Context.EndComputeEncoder();

        // The post-tessellation vertex function reads what the kernel wrote.
        if (outputs.buffer)
            state.SetBuffer(1, key.firstVertexBuffer, outputs.buffer.get(), outputs.offset, false);
        if (constants.buffer)
            state.SetBuffer(1, key.firstVertexBuffer + 1, constants.buffer.get(), constants.offset, false);
        MTLRenderCommandEncoder* encoder = m_Context.GetRenderEncoder();
        if (encoder == nullptr)
            return;
        encoder->setTessellationFactorBuffer(factors.buffer.get(), factors.offset, 0);
        state.FlushBufferBindings(0, 0, 2);
        encoder->setTessellationFactorScale(1.0f);
        encoder->drawPatches(controlPoints, 0, patches * instances, nullptr, 0, 1, 0);
        CountDraw(range.topology, elements, range.vertexCount, instances, r == 0);
    }
}
