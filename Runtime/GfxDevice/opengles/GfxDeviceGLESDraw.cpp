// The OpenGL ES device's render state, programs, buffers and the draw path.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"

#include <algorithm>
#include <cstring>

namespace
{
// The barrier kind of vertex attributes read from buffers shaders wrote.
constexpr int kBarrierKindVertexAttributes = 0;

// Counted for every drawn range: inline.
[[gnu::always_inline]] inline uint32_t PrimitiveCount(uint32_t topology, uint32_t n)
{
    // Turns an index or vertex count into primitives for the draw statistics, dropping incomplete
    // ones: 7 entries of topology 0 make 2 triangles. An unknown topology counts as 0. The result
    // does not affect what is drawn.
    switch (topology)
    {
    case 0:
        return n / 3;
    case 1:
        // The test keeps the unsigned subtraction from wrapping: 1 - 2 would give 4294967295
        // primitives.
        return n >= 2 ? n - 2 : 0;
    case 2:
        // Four vertices count as two triangles. Clearing the low bit drops an unfinished group: 10
        // vertices give 5, then 4, which is two full groups.
        return (n / 2) & ~1u;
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

// Returns 0, GL's name for no buffer, for a null buffer and for one without a data buffer yet, so
// callers can bind the result directly.
uint32_t BufferName(const GfxBuffer* buffer)
{
    const DataBufferGLES* data = buffer ? static_cast<const BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    return data != nullptr ? data->GetName() : 0;
}

// Records that a draw uses the buffer's storage. DrawBuffers calls it for the index buffer and for
// each stream once the draw has been issued.
void MarkBufferUsed(const GfxBuffer* buffer)
{
    DataBufferGLES* data = buffer ? static_cast<const BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    if (data != nullptr)
        data->MarkUsed();
}
} // namespace

// Render state.

DeviceBlendState* GfxDeviceGLES::CreateBlendState(const GfxBlendState& state)
{
    // The cast only fits the device interface's return type. The state comes from m_State as const
    // and should not be changed through this pointer. The other three state creators follow the
    // same pattern.
    return const_cast<DeviceBlendStateGLES*>(m_State.CreateBlendState(state));
}

DeviceDepthState* GfxDeviceGLES::CreateDepthState(const GfxDepthState& state)
{
    return const_cast<DeviceDepthStateGLES*>(m_State.CreateDepthState(state));
}

DeviceStencilState* GfxDeviceGLES::CreateStencilState(const GfxStencilState& state)
{
    return const_cast<DeviceStencilStateGLES*>(m_State.CreateStencilState(state));
}

DeviceRasterState* GfxDeviceGLES::CreateRasterState(const GfxRasterState& state)
{
    return const_cast<DeviceRasterStateGLES*>(m_State.CreateRasterState(state));
}

// Describes a blend state that leaves the colour as it is. SetBlendState also substitutes it where
// a driver does not respect a zero write mask.
GfxBlendState GfxDeviceGLES::DefaultBlendDescription()
{
    GfxBlendState blend;
    std::memset(&blend, 0, sizeof(blend));
    // Either way colour stays untouched; some drivers ignore a zero write mask.
    const bool zeroMaskUnreliable = GetGraphicsCaps().gles.unreliableZeroWriteMask;
    // With the workaround the mask is 0xF, but the source counts 0 times and the target once, so a
    // stored 0.3 is written back as 0.3. Otherwise the mask alone blocks the write.
    for (GfxBlendTargetState& target : blend.targets)
        target =
            zeroMaskUnreliable ? GfxBlendTargetState{0xF, 0, 1, 0, 1, 0, 0} : GfxBlendTargetState{0, 1, 0, 1, 0, 0, 0};
    return blend;
}

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    const DeviceBlendStateGLES* blend = static_cast<const DeviceBlendStateGLES*>(state);
    if (blend == nullptr)
        return;
    // The pending setup is looked at, because the targets chosen last may not be applied to GL
    // until BeforeDraw.
    const FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    const RenderSurfaceBase* color0 = frameBuffer != nullptr ? frameBuffer->GetPendingSetup().color[0] : nullptr;
    if (color0 != nullptr && (color0->flags & kSurfaceNoStorage) != 0)
    {
        // Nothing to write colour into: the same state with every write mask 0.
        GfxBlendState masked = blend->sourceState;
        // Remembers whether a mask was really cleared, so a state that already writes nothing is
        // used as it is and no second one is requested.
        bool changed = false;
        for (GfxBlendTargetState& target : masked.targets)
        {
            changed |= target.writeMask != 0;
            target.writeMask = 0;
        }
        if (changed)
            blend = m_State.CreateBlendState(masked);
    }
    else if (blend->sourceState.targets[0].writeMask == 0 && GetGraphicsCaps().gles.unreliableZeroWriteMask)
    {
        // The driver writes despite a zero mask: blend factors that keep the target as it is.
        blend = m_State.CreateBlendState(DefaultBlendDescription());
    }
    // Without a frame buffer, one colour target is assumed.
    m_State.ApplyBlendState(blend, frameBuffer ? frameBuffer->GetPendingSetup().colorCount : 1);
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    // Kept so that SetForceCullMode can apply the same state again when only the cull override
    // changes.
    m_Raster = static_cast<const DeviceRasterStateGLES*>(state);
    m_State.ApplyRasterState(m_Raster, m_DepthBias, m_DepthSlope, m_BuiltinParamValues.forceCullMode);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    const FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    const RenderSurfaceBase* depth = frameBuffer != nullptr ? frameBuffer->GetPendingSetup().depth : nullptr;
    // Without depth storage nothing is tested or written.
    if (depth != nullptr && (depth->flags & kSurfaceNoStorage) != 0)
        state = m_DefaultDepth;
    m_State.ApplyDepthState(static_cast<const DeviceDepthStateGLES*>(state));
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    // Compares the pointer and not the contents, so two different objects with equal settings are
    // applied again. It relies on stencil changes going through this method, as ClearBuffers does.
    if (state == m_Stencil && stencilRef == m_StencilRef)
        return;
    m_Stencil = static_cast<const DeviceStencilStateGLES*>(state);
    m_StencilRef = stencilRef;
    m_State.ApplyStencilState(m_Stencil, stencilRef);
}

// Brings GL's sRGB write switch in line with the request and the current target. m_SRGBApplied
// remembers the last outcome so that GL is called only on a change.
void GfxDeviceGLES::ApplySRGBRule()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasSRGBReadWrite)
        return;
    // A device that restricts sRGB writes gets them only while m_TargetNotBackBuffer is 0. With
    // the restriction and a value of 1, a request for sRGB still ends up off.
    const bool want = m_SRGBWrite && !(caps.gles.restrictSRGBWrite && m_TargetNotBackBuffer != 0);
    if (want == m_SRGBApplied)
        return;
    if (caps.gles.hasSRGBWriteControl)
    {
        if (want)
            m_Api.Enable(kCapFramebufferSRGB);
        else
            m_Api.Disable(kCapFramebufferSRGB);
    }
    // Recorded even when the device has no switch to flip, so that the comparison above still ends
    // repeated calls early.
    m_SRGBApplied = want;
}

void GfxDeviceGLES::SetSRGBWrite(bool enable)
{
    m_SRGBWrite = enable;
    ApplySRGBRule();
}

bool GfxDeviceGLES::GetSRGBWrite()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Reports the request and not the applied state: it can be true while the restriction in
    // ApplySRGBRule keeps the switch off. Without a switch it is false whatever was asked.
    return caps.hasSRGBReadWrite && caps.gles.hasSRGBWriteControl && m_SRGBWrite;
}

void GfxDeviceGLES::ApplyFrontFace()
{
    // The two flags cancel each other. With both off or both on, clockwise is the front; with
    // exactly one on, it is counter-clockwise.
    m_Api.gl.glFrontFace(m_Backface == m_UserBackfaceMode ? GL_CW : GL_CCW);
}

void GfxDeviceGLES::SetUserBackfaceMode(bool enable)
{
    if (enable == m_UserBackfaceMode)
        return;
    m_UserBackfaceMode = enable;
    // The user mode also counts as built-in shader state, so it is flagged as changed.
    // SetBackfaceMode touches only the winding.
    m_BuiltinParamValues.stateDirty = true;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetBackfaceMode(bool backface)
{
    if (backface == m_Backface)
        return;
    m_Backface = backface;
    ApplyFrontFace();
}

void GfxDeviceGLES::SetForceCullMode(int32_t mode)
{
    if (mode == m_BuiltinParamValues.forceCullMode)
        return;
    m_BuiltinParamValues.forceCullMode = mode;
    m_BuiltinParamValues.stateDirty = true;
    // Before the first SetRasterState there is nothing to apply again. The stored mode is not
    // lost, since SetRasterState reads it from the same field.
    if (m_Raster != nullptr)
        SetRasterState(m_Raster);
}

// OpenGL ES has no polygon mode to draw lines with, so the request is dropped and GetWireframe
// reports false.
void GfxDeviceGLES::SetWireframe(bool) {}

bool GfxDeviceGLES::GetWireframe()
{
    return false;
}

void GfxDeviceGLES::SetInvertProjectionMatrix(bool) {}

// Matrices, viewport and scissor.

void GfxDeviceGLES::SetWorldMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetWorldMatrix(matrix);
    // Makes BeforeDraw upload the world matrix at the next draw. View and projection changes are
    // followed through m_MatrixChangeBits instead.
    m_WorldDirty = true;
}

void GfxDeviceGLES::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    // The stereo block is told after the base class has stored the matrix, so it finds the new
    // value if it reads it back. The projection setter keeps the same order.
    m_StereoSupport.OnViewMatrixSet();
}

void GfxDeviceGLES::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    m_StereoSupport.OnProjectionMatrixSet();
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    // Stored before the early return, so GetViewport reports the rectangle even in side-by-side
    // stereo, where it is not passed to the frame buffer here.
    m_Viewport = rect;
    if (GetSinglePassStereo() == kSinglePassStereoSideBySide)
        return;
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
    {
        const int32_t values[4] = {rect.x, rect.y, rect.width, rect.height};
        frameBuffer->SetViewport(values);
    }
}

RectInt GfxDeviceGLES::GetViewport()
{
    return m_Viewport;
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    // Setting a rectangle also turns the scissor test on. The flag spares GL the repeated enable.
    if (!m_ScissorEnabled)
    {
        m_Api.Enable(kCapScissorTest);
        m_ScissorEnabled = true;
    }
    m_Scissor = rect;
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
    {
        const int32_t values[4] = {rect.x, rect.y, rect.width, rect.height};
        frameBuffer->SetScissor(values);
    }
}

void GfxDeviceGLES::DisableScissor()
{
    if (!m_ScissorEnabled)
        return;
    m_Api.Disable(kCapScissorTest);
    // The rectangle stays in m_Scissor, so GetScissorRect still returns the last one set, and
    // IsScissorEnabled has to be asked whether it applies.
    m_ScissorEnabled = false;
}

bool GfxDeviceGLES::IsScissorEnabled()
{
    return m_ScissorEnabled;
}

RectInt GfxDeviceGLES::GetScissorRect()
{
    return m_Scissor;
}

// Textures, programs and constants.

void GfxDeviceGLES::SetTextures(int32_t, int32_t count, const GfxTextureBinding* bindings)
{
    // Each binding names its own texture unit, so the unnamed first parameter is not needed.
    for (int32_t i = 0; i < count; ++i)
    {
        const GLESTexture* texture = m_Textures.Get(bindings[i].texture);
        // An id without a GL texture clears the unit. Left alone, the unit would go on showing the
        // texture of an earlier draw.
        if (texture == nullptr || texture->texture == 0)
            m_State.SetTexture(bindings[i].textureIndex, 0, GL_TEXTURE_2D, -1);
        else
        {
            // A texture a shader wrote is sampled only after a texture-fetch barrier.
            RequireBarrier(3, texture->imageWriteStamp);
            m_State.SetTexture(bindings[i].textureIndex, texture->texture, texture->target, -1);
        }
    }
}

void GfxDeviceGLES::SetTextureParams(TextureID id, int32_t dimension, int32_t filter, int32_t wrapU, int32_t wrapV,
                                     int32_t wrapW, int32_t anisoLevel, float mipBias)
{
    // Only dimensions 2 to 6 are accepted. Others return before a texture entry is created for the
    // id.
    if (dimension < 2 || dimension > 6)
        return;
    GLESTexture* texture = m_Textures.GetOrCreate(id);
    if (texture == nullptr)
        return;
    // Sampling settings may arrive before the texture has a GL object. The name is generated here
    // and its target fixed from the dimension, so the settings have something to be stored on.
    if (texture->texture == 0)
    {
        texture->texture = m_Api.GenTexture();
        texture->target = TargetOfTextureDimension(dimension);
    }
    // GL changes the parameters of the texture that is bound, so it is put on unit 0 first,
    // replacing what was there. Going through m_State keeps the tracked binding right.
    m_State.SetTexture(0, texture->texture, texture->target, -1);
    SamplerSettingsGLES settings = {};
    settings.filter = filter;
    settings.wrap[0] = wrapU;
    settings.wrap[1] = wrapV;
    settings.wrap[2] = wrapW;
    settings.anisoLevel = anisoLevel;
    settings.mipBias = mipBias;
    settings.hasMipmaps = texture->mipCount > 1;
    // Left as the texture has it: a shadow map keeps the compare mode its creation gave it.
    settings.compareMode = -1;
    m_Api.ApplySamplerSettings(texture->format, texture->target, settings, 1);
}

// Makes the program in slot 1 current together with its parameters; the other slots are not read.
// A missing program, another backend type or missing parameters leave the device without a
// program, and DrawBuffers then draws nothing.
void GfxDeviceGLES::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                         const uint8_t* const* stageData)
{
    GpuProgram* program = programs[1];
    if (program != nullptr && program->GetBackendType() == 6 && parameters[1] != nullptr)
    {
        m_Program = static_cast<GlslGpuProgramGLES*>(program);
        m_Parameters = parameters[1];
        // Constant buffer bindings left by the previous program are dropped before this one's
        // parameters are applied.
        m_ConstantBuffers.ResetBindings();
        m_Program->ApplyParameters(m_ApplyStamp, *m_Parameters, stageData[1], true);
        m_Program->RequestRebind();
        // Each application of parameters takes the current stamp and then advances it. That is why
        // BeforeDraw passes m_ApplyStamp - 1 to name the latest one.
        ++m_ApplyStamp;
        // Loose uniforms belong to a program in GL, so this one may still hold an old world
        // matrix. The flag has the next draw upload it again.
        m_WorldDirty = true;
    }
    else
    {
        m_Program = nullptr;
        m_Parameters = nullptr;
    }
}

void GfxDeviceGLES::SetShaderPropertiesShared(const ShaderPropertySheet* properties)
{
    // Needs the program and parameters that SetShadersThreadable set. Without them, or with an
    // empty sheet, nothing is applied and the stamp does not move.
    if (properties == nullptr || properties->GetPropertyCount() == 0 || m_Program == nullptr || m_Parameters == nullptr)
        return;
    // The scratch array is shared with BeforeDraw. Its contents are valid only until the next use,
    // so they are applied at once.
    m_PropertyScratch.clear();
    m_Parameters->PrepareValuesFromSheet(*properties, m_PropertyScratch);
    m_Program->ApplyParameters(m_ApplyStamp, *m_Parameters, m_PropertyScratch.data(), false);
    ++m_ApplyStamp;
    // Storage buffers the program reads (instance data of procedural instancing), named by buffer id.
    if (properties->GetTypeEnd(kShaderPropBuffer) == properties->GetTypeBegin(kShaderPropBuffer))
        return;
    for (const BufferParameter& parameter : m_Parameters->GetBuffers())
    {
        if (parameter.name == -1 || parameter.index < 0)
            continue;
        const int32_t offset = properties->FindPropertyOffset(parameter.name, kShaderPropBuffer);
        // The sheet does not name this buffer, so its binding is left alone.
        if (offset < 0)
            continue;
        uint32_t id = 0;
        // The sheet stores values as raw bytes. Copying the id out avoids assuming anything about
        // their alignment.
        std::memcpy(&id, properties->GetValueBytes() + offset, sizeof(id));
        BindProgramBuffer(parameter, id);
    }
    // Sends out the barriers that the buffers bound above may have asked for, so that the next
    // draw reads what earlier shaders wrote.
    IssuePendingBarriers();
}

void GfxDeviceGLES::BindProgramBuffer(const BufferParameter& parameter, uint32_t id)
{
    if (parameter.index < 0)
        return;
    // Index in the low half, offset in the high half: index 2 with offset 4 gives
    // 0x0000000400000002. Going through uint32_t first keeps an index of -1 from spreading its
    // sign into the offset's half.
    const int64_t counter =
        int64_t((uint64_t(uint32_t(parameter.counterOffset)) << 32) | uint32_t(parameter.counterIndex));
    BindComputeBuffer(FindComputeBuffer(id), parameter.index, counter, true, false);
}

bool GfxDeviceGLES::IsShaderActive(int32_t stage)
{
    if (m_Program == nullptr)
        return false;
    // Engine stages: 1 vertex, 2 fragment, 3 hull, 4 domain, 5 geometry.
    static const int32_t kGlslStage[6] = {
        0, kGlslStageVertex, kGlslStageFragment, kGlslStageHull, kGlslStageDomain, kGlslStageGeometry};
    // The range is tested before the table is indexed. Stages outside 1 to 5 report inactive.
    return stage >= 1 && stage <= 5 && m_Program->HasStage(kGlslStage[stage]);
}

void GfxDeviceGLES::DestroyGpuProgramParameters(GpuProgramParameters* parameters)
{
    // Program and parameters are dropped together, since the draw path uses them as a pair. A draw
    // after this is skipped until SetShadersThreadable sets a new pair.
    if (parameters == m_Parameters)
    {
        m_Program = nullptr;
        m_Parameters = nullptr;
    }
    delete parameters;
}

void GfxDeviceGLES::DestroyGpuProgram(GpuProgram* program)
{
    if (program == m_Program)
    {
        m_Program = nullptr;
        m_Parameters = nullptr;
    }
    delete program;
}

void GfxDeviceGLES::UpdateConstantBuffer(int32_t bufferID, const void* data, uint32_t size)
{
    // The key joins size and id, so one id with two sizes means two buffers. UploadBuiltinMatrix
    // builds its key the same way, and the two must stay alike for the matrix to find its buffer.
    m_ConstantBuffers.FindOrAdd(ConstantBufferListGLES::MakeKey(size, uint32_t(bufferID)), data, size);
}

// Buffers.

void GfxDeviceGLES::CountUpload(const GfxBuffer& buffer, uint64_t bytes)
{
    GfxDrawStats& stats = m_Stats.GetDrawStats();
    // The target is a set of flags: a buffer that serves as both vertex and index buffer is
    // counted under both.
    if (buffer.GetTarget() & kGfxBufferTargetVertex)
    {
        ++stats.vertexUploads;
        stats.vertexUploadBytes += int64_t(bytes);
    }
    if (buffer.GetTarget() & kGfxBufferTargetIndex)
    {
        ++stats.indexUploads;
        stats.indexUploadBytes += int64_t(bytes);
    }
}

// Compute buffers carry the id their owner took from the device; dispatches find them by it.
GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc)
{
    BufferGLES* buffer = ZORVA_NEW(BufferGLES, kMemGfxDevice)(desc);
    // Registered only if the description has an id and the buffer got a compute binding.
    // DeleteBuffer has to undo this, because the map holds a plain pointer.
    if (desc.fenceID != 0 && buffer->GetComputeBinding() != nullptr)
        m_ComputeBuffers[desc.fenceID] = buffer;
    GetFrameStats().ChangeBufferBytes(int64_t(desc.size));
    return buffer;
}

void GfxDeviceGLES::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    static_cast<BufferGLES*>(buffer)->Initialize(data);
    // Without data there is storage but no upload to count.
    if (data != nullptr)
        CountUpload(*buffer, buffer->GetSize());
}

void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    static_cast<BufferGLES*>(buffer)->Update(data);
    // The whole buffer size is counted; the size argument is not used.
    CountUpload(*buffer, buffer->GetSize());
}

void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    return static_cast<BufferGLES*>(buffer)->BeginWrite(offset, size);
}

void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    static_cast<BufferGLES*>(buffer)->EndWrite(bytesWritten);
    // Counts the bytes actually written, which may be fewer than BeginBufferWrite was asked for.
    CountUpload(*buffer, bytesWritten);
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    // Read while the buffer still exists. It takes back the bytes CreateBuffer added, so both
    // sides have to use the same size.
    GetFrameStats().ChangeBufferBytes(-int64_t(buffer->GetSize()));
    if (BufferGLES::ComputeBinding* record = gles->GetComputeBinding())
    {
        auto found = m_ComputeBuffers.find(buffer->GetDesc().fenceID);
        // The entry is erased only if it still points to this buffer. If another buffer was
        // registered under the id since, that one stays reachable.
        if (found != m_ComputeBuffers.end() && found->second == gles)
            m_ComputeBuffers.erase(found);
        // A negative slot means the buffer has no shared counter. As with the id map, a slot that
        // now belongs to another buffer is not cleared.
        if (record->sharedSlot >= 0 && m_CounterSlots[record->sharedSlot] == gles)
            m_CounterSlots[record->sharedSlot] = nullptr;
        if (record->textureView != 0)
        {
            // The GL texture behind the view is deleted before its id is freed, because the id is
            // what finds it.
            DeleteTexture(record->textureView);
            FreeTextureID(record->textureView);
        }
    }
    // A target that goes is no longer bound for draws.
    for (GfxBuffer*& target : m_RandomWriteBuffers)
        if (target == buffer)
            target = nullptr;
    ZORVA_DELETE(gles, kMemGfxDevice);
}

VertexDeclaration* GfxDeviceGLES::CreateVertexDeclaration(const VertexChannelsInfo& channels)
{
    return m_VertexDeclarations.GetVertexDeclaration(channels);
}

// Draws.

void GfxDeviceGLES::UploadBuiltinMatrix(int slot, const Matrix4x4f& matrix)
{
    const int32_t location = m_Program->GetBuiltinMatrixLocation(slot, *m_Parameters);
    // The program does not read this matrix, so there is nothing to send.
    if (location < 0)
        return;
    const BuiltinMatrixParameter& builtin = m_Parameters->GetBuiltinMatrix(slot);
    // The matrix lives in a constant buffer, where the location is a byte offset and 64 bytes are
    // the sixteen floats. The write goes into the device's copy and reaches GL when the buffers
    // are applied later in BeforeDraw. If the buffer does not exist yet, the matrix is dropped.
    if (builtin.bufferIndex >= 0)
    {
        const int index = m_ConstantBuffers.Find(
            ConstantBufferListGLES::MakeKey(uint32_t(builtin.bufferSize), uint32_t(builtin.bufferName)));
        if (index >= 0)
            m_ConstantBuffers.Write(index, uint64_t(location), matrix.GetPtr(), 64);
        return;
    }
    // The flag marks a matrix the shader holds as four vec4 values, which GL sets as a vector
    // array. Both calls act on the program current in GL, so the device's program has to be in use
    // by now.
    if (builtin.flags & 1)
        m_Api.gl.glUniform4fv(location, 4, matrix.GetPtr());
    else
        m_Api.gl.glUniformMatrix4fv(location, 1, GL_FALSE, matrix.GetPtr());
}

// Brings GL up to date for the next draw: render targets, changed built-in values, matrices, then
// constant buffers and random-write targets. The matrices must come before the constant buffers
// are applied, since some are written into those buffers.
void GfxDeviceGLES::BeforeDraw(const GraphicsCaps& caps)
{
    FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    if (frameBuffer != nullptr && !frameBuffer->IsPendingApplied())
        frameBuffer->ApplyPendingRenderTargets();
    // The world-view matrix is made when asked for (GetWorldViewMatrix): no program reads it from here.
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    if (m_Program != nullptr && m_Parameters != nullptr)
    {
        // A pass stays applied across draws whose per-object built-ins differ: what changed since the stream
        // was made goes in again (the program keeps values that are the same from reaching the driver). Built-ins
        // and camera matrices change once for many draws: their code is laid out away from the draw's.
        if (values.dirty != 0 && m_Parameters->ReadsBuiltinValues()) [[unlikely]]
        {
            // The scratch still holds the values of an earlier application and would otherwise mix
            // them into this one.
            m_PropertyScratch.clear();
            m_Parameters->PrepareBuiltinValues(values, m_PropertyScratch);
            m_Program->ApplyParameters(m_ApplyStamp, *m_Parameters, m_PropertyScratch.data(), false);
            ++m_ApplyStamp;
        }
        values.dirty = 0;
        // The program counts what it uploaded by the stamp of the last application.
        m_Program->PrepareDraw(m_ApplyStamp - 1, *m_Parameters, m_InstancingArraySize);
        // The world matrix goes up after a change and also when vertex input was marked dirty.
        // Draws that share one matrix and one input state skip it.
        if (m_WorldDirty || m_State.IsVertexInputDirty())
        {
            UploadBuiltinMatrix(kBuiltinObjectToWorld, values.world);
            // The inverse only for a program that reads it.
            if (m_Program->GetBuiltinMatrixLocation(kBuiltinWorldToObject, *m_Parameters) >= 0)
            {
                Matrix4x4f inverse;
                // InvertAffine expects a world matrix without a projective part. The inverse is
                // made only here, so programs that do not read it never pay for it.
                values.world.InvertAffine(inverse);
                UploadBuiltinMatrix(kBuiltinWorldToObject, inverse);
            }
        }
        if (m_MatrixChangeBits != 0) [[unlikely]]
        {
            if (m_MatrixChangeBits & kGfxViewMatrixChanged)
            {
                UploadBuiltinMatrix(kBuiltinMatrixV, values.matrices[kBuiltinMatrixView]);
                UploadBuiltinMatrix(kBuiltinMatrixInvV, values.matrices[kBuiltinMatrixInverseView]);
            }
            if (m_MatrixChangeBits & kGfxProjectionMatrixChanged)
                UploadBuiltinMatrix(kBuiltinProjection, values.matrices[kBuiltinMatrixProjection]);
            // View-projection depends on both matrices, so it is sent when either bit is set.
            UploadBuiltinMatrix(kBuiltinMatrixVP, values.matrices[kBuiltinMatrixViewProjection]);
            m_MatrixChangeBits = 0;
        }
        // The constant buffers are uploaded and bound by the stereo hook below, for the eye being drawn (the
        // combined records outside stereo): applying them here too repeated every bind.
    }
    // Cleared even without a program. SetShadersThreadable raises the flag again for the program
    // that comes next.
    m_WorldDirty = false;
    m_State.ClearVertexInputDirty();
    // Outside single-pass stereo the stereo hook only applies the current eye's constant buffers: that is done
    // here, without its two virtual hops on every draw.
    if (GetSinglePassStereo() == kSinglePassStereoNone)
        m_ConstantBuffers.Apply(m_StereoSupport.GetCurrentEye(), false);
    else
        m_StereoSupport.BeforeDraw();
    // Without random-write support no barrier is issued before draws.
    if (caps.shaderCaps & kShaderRequireRandomWrite)
        BindRandomWriteTargets();
}

void GfxDeviceGLES::BeforeDrawCall()
{
    BeforeDraw(GetGraphicsCaps());
}

void GfxDeviceGLES::AfterDrawCall()
{
    // The stereo hook after a draw restores what a single-pass stereo draw changed; outside it there is none.
    if (GetSinglePassStereo() != kSinglePassStereoNone)
        m_StereoSupport.AfterDraw();
}

namespace
{
// Channel words and streams of one draw, in the form the attribute binder reads. Only the draw's streams are
// filled: the binder reads no stream past the count.
struct DrawInputsGLES
{
    uint32_t words[kVertexChannelCount];
    VertexStreamGLES streams[kMaxVertexStreams];
    int streamCount = 0;

    DrawInputsGLES(const StereoDrawArguments& arguments)
    {
        // The declaration is used unchecked, so it must not be null. BindChangedDrawInputs returns
        // early in that case.
        const VertexChannelsInfo& channels = static_cast<const VertexDeclarationGLES*>(arguments.declaration)->channels;
        std::memcpy(words, channels.channels, sizeof(words));
        // Clamped to the array's bounds: a negative count becomes 0 and a larger one
        // kMaxVertexStreams.
        streamCount = std::max(0, std::min<int>(arguments.streamCount, kMaxVertexStreams));
        for (int i = 0; i < streamCount; ++i)
            streams[i] = VertexStreamGLES{arguments.vertexBuffers[i], arguments.strides[i]};
    }
};
} // namespace

// Compares the draw's vertex inputs with those bound last and rebinds only on a difference. In a
// run of draws from the same buffers and layout, the later ones make no attribute calls. Barriers
// for buffers written by shaders are issued here even when nothing is rebound.
void GfxDeviceGLES::BindChangedDrawInputs(const StereoDrawArguments& arguments, int baseVertex, int vertexCount)
{
    if (m_Program == nullptr || arguments.declaration == nullptr)
        return;
    // The layout's channels as the binder's words, byte for byte.
    const ChannelInfo* channels = static_cast<const VertexDeclarationGLES*>(arguments.declaration)->channels.channels;
    static_assert(sizeof(ChannelInfo) * kVertexChannelCount == sizeof(BoundDrawInputsGLES::words));
    const int streamCount = std::max(0, std::min<int>(arguments.streamCount, kMaxVertexStreams));
    // Only the draw's streams are filled and read.
    uint32_t names[kMaxVertexStreams];
    for (int i = 0; i < streamCount; ++i)
    {
        // Stays 0 for an empty stream or one without storage, so the comparison below always has a
        // defined name.
        names[i] = 0;
        const auto* buffer = static_cast<const BufferGLES*>(arguments.vertexBuffers[i]);
        if (buffer == nullptr)
            continue;
        // Vertices a compute program wrote (skinning) are read as attributes only after their barrier.
        if (m_Barriers.last[kBarrierKindVertexAttributes] < buffer->GetWriteStamp())
            IssueBarrierNow(kBarrierKindVertexAttributes, buffer->GetWriteStamp());
        // The GL name is compared as well as the pointer: a buffer object can take new storage,
        // and the attributes would then still point at the old one.
        if (const DataBufferGLES* data = buffer->GetDataBuffer())
            names[i] = data->GetName();
    }
    const uint32_t sourceMap = uint32_t(m_Program->GetSourceMap());
    BoundDrawInputsGLES& bound = m_BoundInputs;
    const uint32_t stamp = m_Api.VertexInputStamp();
    // The stamp shows whether the vertex input was changed elsewhere since the last bind. A stored
    // 0 never matches and forces a rebind. The cheap comparisons run first, the layout's bytes
    // after them and the streams last.
    bool same = stamp != 0 && stamp == bound.stamp && sourceMap == bound.sourceMap && baseVertex == bound.firstVertex &&
                streamCount == bound.streamCount && std::memcmp(channels, bound.words, sizeof(bound.words)) == 0;
    for (int i = 0; same && i < streamCount; ++i)
        same = arguments.vertexBuffers[i] == bound.streams[i].buffer &&
               arguments.strides[i] == bound.streams[i].stride && names[i] == bound.names[i];
    if (!same)
        BindDrawInputsNow(arguments, sourceMap, names, baseVertex, vertexCount);
}

void GfxDeviceGLES::BindDrawInputs(const StereoDrawArguments& arguments, int baseVertex, int vertexCount)
{
    BindChangedDrawInputs(arguments, baseVertex, vertexCount);
}

// Out of the line of draws that bind nothing new.
void GfxDeviceGLES::BindDrawInputsNow(const StereoDrawArguments& arguments, uint32_t sourceMap, const uint32_t* names,
                                      int baseVertex, int vertexCount)
{
    // The caller left the vertex count open to cover all its ranges. The largest one is used:
    // ranges of 36, 120 and 60 vertices give 120. It is worked out only here, so draws that change
    // nothing do not walk their ranges.
    if (vertexCount == kAllRangesVertexCount)
    {
        uint32_t maxVertex = 0;
        for (int32_t i = 0; i < arguments.rangeCount; ++i)
            maxVertex = std::max(maxVertex, arguments.ranges[i].vertexCount);
        vertexCount = int(maxVertex);
    }
    const DrawInputsGLES inputs(arguments);
    const bool complete = BindVertexAttributesGLES(m_Api, sourceMap, inputs.words, inputs.streams, inputs.streamCount,
                                                   baseVertex, vertexCount);
    // A bind that refused an attribute warns again at the next draw: it is not kept.
    BoundDrawInputsGLES& bound = m_BoundInputs;
    // Read again after binding, because the bind itself can move the stamp; the value from before
    // could then never match at the next draw.
    bound.stamp = complete ? m_Api.VertexInputStamp() : 0;
    bound.sourceMap = sourceMap;
    bound.firstVertex = baseVertex;
    bound.streamCount = inputs.streamCount;
    std::memcpy(bound.words, inputs.words, sizeof(bound.words));
    for (int i = 0; i < inputs.streamCount; ++i)
    {
        bound.streams[i] = inputs.streams[i];
        bound.names[i] = names[i];
    }
}

// Only warns about a mismatch, and the draw goes ahead. Programs without a geometry stage are not
// checked.
void GfxDeviceGLES::CheckGeometryTopology(uint32_t topology)
{
    if (m_Program != nullptr && m_Program->HasStage(kGlslStageGeometry) &&
        uint32_t(m_Program->GetGeometryInputTopology()) != topology)
        LogStringOnce("The given primitive topology does not match with the topology expected by the geometry shader",
                      256);
}

// Issues one GL draw for each range and counts it. A single-pass stereo caller sets
// doubleInstances to draw each instance twice.
void GfxDeviceGLES::DrawRanges(const StereoDrawArguments& arguments, bool doubleInstances, const GraphicsCaps& caps)
{
    const bool baseVertex = caps.gles.hasBaseVertex;
    // Stands for no base bound yet. Ranges in a row with the same base then bind once: bases 0, 0
    // and 100 make two passes through the bind.
    int64_t lastBase = -1;
    GfxDrawStats& stats = m_Stats.GetDrawStats();
    for (int32_t r = 0; r < arguments.rangeCount; ++r)
    {
        const DrawRange& range = arguments.ranges[r];
        int32_t instances = int32_t(range.instanceCount);
        // An instanceCount of 0 means a plain draw, which has to become 2 here, since doubling 0
        // would stay 0. An instanced draw of 3 becomes 6.
        if (doubleInstances)
            instances = instances == 0 ? 2 : instances * 2;
        if (!baseVertex && int64_t(range.baseVertex) != lastBase && m_Program != nullptr)
        {
            // Without base vertex draws, the offset goes into the attribute bindings instead, and
            // DrawElements below is given 0. Adding it in both places would shift the vertices
            // twice.
            BindChangedDrawInputs(arguments, int(range.baseVertex), int(range.vertexCount));
            lastBase = range.baseVertex;
        }
        CheckGeometryTopology(range.topology);
        uint32_t n;
        if (arguments.indexBuffer != nullptr)
        {
            m_State.BindElementArrayBuffer(BufferName(arguments.indexBuffer));
            m_Api.DrawElements(caps, range.topology, range.firstIndexByte, int32_t(range.indexCount),
                               baseVertex ? int32_t(range.baseVertex) : 0, instances, int32_t(arguments.indexSize));
            n = range.indexCount;
        }
        else
        {
            m_Api.DrawArrays(range.topology, int32_t(range.firstVertex), int32_t(range.vertexCount), instances);
            n = range.vertexCount;
        }
        // Taken from the range and not from the doubled count, so the statistics do not show the
        // extra stereo instances. A plain draw counts as one instance.
        const int32_t counted = range.instanceCount == 0 ? 1 : int32_t(range.instanceCount);
        const int32_t primitives = counted * int32_t(PrimitiveCount(range.topology, n));
        ++stats.drawCalls;
        stats.primitives += primitives;
        stats.batchedPrimitives += primitives;
        stats.vertices += counted * int32_t(range.vertexCount);
        // A call is one batch however many ranges it has: three ranges add 3 draw calls and 1
        // batch.
        if (r == 0)
            ++stats.batches;
    }
}

void GfxDeviceGLES::DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, GfxBuffer* const* vertexBuffers,
                                const uint32_t* strides, int32_t streamCount, const DrawRange* ranges,
                                int32_t rangeCount, VertexDeclaration* declaration)
{
    // A draw without a layout or without a program draws nothing and counts nothing.
    if (declaration == nullptr || m_Program == nullptr)
        return;
    const StereoDrawArguments arguments = {indexBuffer, indexSize, vertexBuffers, strides,
                                           streamCount, ranges,    rangeCount,    declaration};
    const GraphicsCaps& caps = GetGraphicsCaps();
    // With base vertex draws, one binding at base 0 serves all ranges. Otherwise DrawRanges binds
    // for each new base itself.
    if (caps.gles.hasBaseVertex)
        BindChangedDrawInputs(arguments, 0, kAllRangesVertexCount);
    BeforeDraw(caps);
    // Outside single-pass stereo the stereo block draws the ranges once as they are: called directly.
    if (GetSinglePassStereo() == kSinglePassStereoNone)
        DrawRanges(arguments, false, caps);
    else
        m_StereoSupport.Draw(arguments);
    // The buffers are marked once the draw is issued, so later writes can tell that the GPU may
    // still be reading them.
    MarkBufferUsed(indexBuffer);
    m_ConstantBuffers.MarkUsed();
    for (int32_t i = 0; i < streamCount; ++i)
        MarkBufferUsed(vertexBuffers[i]);
    AfterDrawCall();
}

void GfxDeviceGLES::DrawRangesSinglePass(const StereoDrawArguments& arguments, bool doubleInstances)
{
    // For callers without the caps at hand; DrawBuffers passes its own straight to DrawRanges.
    DrawRanges(arguments, doubleInstances, GetGraphicsCaps());
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // With no current frame buffer the clear is dropped.
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
    {
        const float values[4] = {color.r, color.g, color.b, color.a};
        frameBuffer->Clear(clearFlags, values, depth, int32_t(stencil));
    }
}

// Clears the chosen parts of the bound target. GL clears respect the write masks, so a state that
// writes is applied first for each part. These states stay applied afterwards, and nothing here
// puts the earlier ones back.
void GfxDeviceGLES::ClearBuffers(bool color, bool depth, bool stencil, const float colorValue[4], int32_t stencilValue,
                                 int32_t colorCount, float depthValue)
{
    uint32_t bits = 0;
    if (color)
    {
        GfxBlendState blend;
        std::memset(&blend, 0, sizeof(blend));
        for (GfxBlendTargetState& target : blend.targets)
            target = GfxBlendTargetState{0xF, 1, 0, 1, 0, 0, 0};
        // At least one target is set up, even if colorCount is 0.
        m_State.ApplyBlendState(m_State.CreateBlendState(blend), std::max(colorCount, 1));
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth)
    {
        // The state has depth writes on. With them masked, GL would leave the depth buffer as it
        // is.
        const GfxDepthState writing = {1, 8};
        m_State.ApplyDepthState(m_State.CreateDepthState(writing));
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil)
    {
        const GfxStencilState writing = {0, 0xFF, 0xFF, 0, 8, 0, 0, 0, 8, 0, 0, 0};
        // Goes through SetStencilState so that m_Stencil matches what GL has, and a later request
        // for the earlier state is not taken for a repeat. The reference is kept, with a negative
        // one replaced by 0. The clear value is passed separately below.
        SetStencilState(m_State.CreateStencilState(writing), m_StencilRef < 0 ? 0 : m_StencilRef);
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    // One call clears the collected parts together. With no part chosen, GL is not called.
    if (bits != 0)
        m_Api.Clear(bits, colorValue, false, stencilValue, depthValue);
}
