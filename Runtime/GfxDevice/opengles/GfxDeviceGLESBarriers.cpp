// The OpenGL ES device's memory barriers and random-write targets, constant-buffer remapping, the stereo
// back-buffer side, depth-stencil invalidation, blend barriers and frame fences.
//
// Barriers are lazy: a resource written by a shader carries the stamp of that write; a use that reads it
// marks its barrier kind pending when the kind's last barrier is older, and the next issue point sends all
// pending kinds its mask allows in one glMemoryBarrier.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
// GL bit of each barrier kind.
constexpr uint32_t kBarrierBits[13] = {0x1,   0x2,   0x4,   0x8,   0x20,   0x40,  0x80,
                                       0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000};
constexpr int kBarrierTextureFetch = 3;
constexpr int kBarrierImageAccess = 4;
constexpr int kBarrierStorage = 12;
constexpr uint32_t kBarrierMaskAfterIssue = 0x3C2F;

constexpr uint32_t kGlTextureBackLeft = 0x0402;
constexpr uint32_t kGlTextureBackRight = 0x0403;
} // namespace

// The stamp moves at every issue point, also when nothing is pending: a resource written by the draw or
// dispatch that follows carries this point's next stamp, and only a barrier issued after it may cover it.
void GfxDeviceGLES::IssuePendingBarriers()
{
    const uint32_t bits = m_Barriers.pending & m_Barriers.mask;
    if (bits != 0 && m_Api.gl.glMemoryBarrier != nullptr)
        m_Api.gl.glMemoryBarrier(bits);
    for (int kind = 0; kind < 13; ++kind)
    {
        if (bits & kBarrierBits[kind])
        {
            m_Barriers.last[kind] = m_Barriers.counter;
            m_Barriers.pending &= ~kBarrierBits[kind];
        }
    }
    ++m_Barriers.counter;
    m_Barriers.mask = kBarrierMaskAfterIssue;
}

void GfxDeviceGLES::IssueBarrierNow(int kind, uint64_t stamp)
{
    if (kind < 0 || kind >= 13 || m_Barriers.last[kind] >= stamp)
        return;
    if (m_Api.gl.glMemoryBarrier != nullptr)
        m_Api.gl.glMemoryBarrier(kBarrierBits[kind]);
    m_Barriers.last[kind] = m_Barriers.counter++;
    m_Barriers.pending &= ~kBarrierBits[kind];
}

void GfxDeviceGLES::RequireBarrier(int kind, uint64_t stamp)
{
    if (kind >= 0 && kind < 13 && m_Barriers.last[kind] < stamp)
        m_Barriers.pending |= kBarrierBits[kind];
}

// Random-write targets.

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    if (index < 0 || index > 7)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_RandomWriteHighest = std::max(m_RandomWriteHighest, index);
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = nullptr;
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, GfxBuffer* buffer)
{
    if (index < 0 || index > 7)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_RandomWriteHighest = std::max(m_RandomWriteHighest, index);
    m_RandomWriteBuffers[index] = buffer;
    m_RandomWriteTextures[index] = 0;
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int32_t i = 0; i <= m_RandomWriteHighest; ++i)
    {
        m_RandomWriteTextures[i] = 0;
        m_RandomWriteBuffers[i] = nullptr;
    }
    m_RandomWriteHighest = -1;
}

bool GfxDeviceGLES::HasActiveRandomWriteTargets()
{
    return m_RandomWriteHighest != -1;
}

// Images and compute buffers bound for a draw or a dispatch. Each marks the barriers its reads need and
// stamps what the coming work writes.

void GfxDeviceGLES::BindTextureAsImage(TextureID id, int32_t unit, int32_t mip)
{
    if (id == 0 || id >= 0x100000 || unit < 0 || m_Api.gl.glBindImageTexture == nullptr)
        return;
    GLESTexture* texture = m_Textures.Get(id);
    if (texture == nullptr || texture->texture == 0)
        return;
    uint32_t format = m_Api.GetFormatDesc(texture->format).internalFormat;
    uint32_t name = texture->texture;
    if (format == 0)
        return;
    // Images cannot be sRGB: they are written through a linear view, made once; without views nothing is
    // bound.
    if (format == GL_SRGB8 || format == GL_SRGB8_ALPHA8)
    {
        format = format == GL_SRGB8 ? GL_RGB8 : GL_RGBA8;
        if (texture->linearView == 0)
        {
            if (!GetGraphicsCaps().gles.hasTextureView || m_Api.gl.glTextureView == nullptr)
                return;
            texture->linearView = m_Api.GenTexture();
            m_Api.gl.glTextureView(texture->linearView, texture->target, texture->texture, format, GLuint(mip), 1, 0,
                                   GLuint(std::max(1, texture->depth)));
        }
        name = texture->linearView;
    }
    RequireBarrier(kBarrierImageAccess, texture->imageWriteStamp);
    texture->imageWriteStamp = m_Barriers.counter + 1;
    m_Api.gl.glBindImageTexture(GLuint(unit), name, GLint(mip), GL_TRUE, 0, GL_WRITE_ONLY, format);
}

namespace
{
constexpr int kBarrierCommand = 5;
constexpr int kBarrierBufferUpdate = 8;
constexpr int kBarrierAtomicCounter = 11;
constexpr uint32_t kNoBinding = 0x7FFFFFFF;
constexpr uint32_t kBufferAsTexture = 0x80000000u;
constexpr uint32_t kBufferAsImage = 0x40000000u;
// Graphics format of a texture-buffer view: one 32-bit float.
constexpr uint32_t kTextureBufferFormat = 49;
} // namespace

void GfxDeviceGLES::BindComputeBuffer(BufferGLES* buffer, int32_t binding, int64_t counter, bool markUsed,
                                      bool markWritten)
{
    BufferGLES::ComputeBinding* record = buffer != nullptr ? buffer->GetComputeBinding() : nullptr;
    if (record == nullptr)
        return;
    DataBufferGLES* data = buffer->EnsureStorage();
    const uint32_t bits = uint32_t(binding);
    if (bits == kNoBinding)
    {
    }
    else if ((bits & (kBufferAsTexture | kBufferAsImage)) != 0)
    {
        // A typed view of the buffer, read as a texture or read and written as an image.
        if (!GetGraphicsCaps().gles.hasTextureBuffer)
            return;
        if (record->textureView == 0)
        {
            record->textureView = CreateTextureID();
            GLESTexture* view = m_Textures.GetOrCreate(record->textureView);
            if (view == nullptr)
                return;
            view->texture = m_Api.GenTexture();
            view->target = GL_TEXTURE_BUFFER;
            view->format = kTextureBufferFormat;
            m_Api.SetTextureBuffer(view->texture, kTextureBufferFormat, data->GetName());
        }
        const GLESTexture* view = m_Textures.Get(record->textureView);
        if (view == nullptr)
            return;
        if ((bits & kBufferAsTexture) != 0)
        {
            RequireBarrier(kBarrierTextureFetch, buffer->GetWriteStamp());
            m_State.SetTexture(int(bits & 0xFFFF), view->texture, GL_TEXTURE_BUFFER, -1);
        }
        else
            BindTextureAsImage(record->textureView, int32_t(bits & 0x3FFFFFFF), 0);
    }
    else if (binding >= 0 && binding < ApiGLES::kMaxStorageBuffers)
        m_Api.BindStorageBuffer(binding, data->GetName());
    if (markUsed)
        data->MarkUsed();
    RequireBarrier(kBarrierStorage, buffer->GetWriteStamp());
    if (buffer->HasCounter())
        RequireBarrier(kBarrierCommand, buffer->GetWriteStamp());
    if (markWritten)
    {
        buffer->SetWriteStamp(m_Barriers.counter + 1);
        data->MarkWritten();
    }

    const int32_t counterBinding = int32_t(uint64_t(counter) & 0xFFFFFFFFu);
    const int32_t counterOffset = int32_t(uint64_t(counter) >> 32);
    DataBufferGLES* own = buffer->GetCounterBuffer();
    if (counterBinding < 0 || counterOffset < 0 || own == nullptr)
        return;
    // The shared buffer holds 256 counters: an offset past it would write outside the table and the buffer.
    if (counterOffset >= kCounterSlots * 4 || counterBinding >= ApiGLES::kMaxAtomicCounterBuffers)
    {
        ErrorStringMsg("Compute buffer counter at offset %d (binding %d) lies outside the shared counter buffer; "
                       "it is not bound",
                       int(counterOffset), int(counterBinding));
        return;
    }
    record->counterBinding = counterBinding;
    record->counterOffset = counterOffset;
    if (m_SharedCounters == nullptr)
        m_SharedCounters = GetBufferManagerGLES().AcquireBuffer(uint64_t(kCounterSlots) * 4, kDataBufferInternal, true);
    const int32_t slot = counterOffset / 4;
    const uint64_t at = uint64_t(slot) * 4;
    // Another buffer's counter goes back to its own buffer first.
    BufferGLES* other = m_CounterSlots[slot];
    if (other != nullptr && other != buffer)
    {
        BufferGLES::ComputeBinding* otherRecord = other->GetComputeBinding();
        IssueBarrierNow(kBarrierAtomicCounter, otherRecord->counterStamp);
        if (DataBufferGLES* otherOwn = other->GetCounterBuffer())
            otherOwn->CopyFrom(*m_SharedCounters, at, 0, 4);
        otherRecord->sharedSlot = -1;
        m_CounterSlots[slot] = nullptr;
    }
    const int32_t previous = record->sharedSlot;
    if (m_CounterSlots[slot] != buffer)
    {
        IssueBarrierNow(kBarrierAtomicCounter, record->counterStamp);
        if (previous >= 0 && m_CounterSlots[previous] == buffer)
            m_SharedCounters->CopyFrom(*m_SharedCounters, uint64_t(previous) * 4, at, 4);
        else
            m_SharedCounters->CopyFrom(*own, 0, at, 4);
    }
    else
        RequireBarrier(kBarrierAtomicCounter, record->counterStamp);
    record->counterStamp = m_Barriers.counter;
    if (previous >= 0 && previous != slot && m_CounterSlots[previous] == buffer)
        m_CounterSlots[previous] = nullptr;
    m_CounterSlots[slot] = buffer;
    record->sharedSlot = slot;
    m_Api.BindAtomicCounterBuffer(counterBinding, m_SharedCounters->GetName());
}

// Before a draw: every target up to the highest index is bound for writing (a texture as an image, a buffer
// as a storage buffer where the program has that binding), then the pending barriers go out.
void GfxDeviceGLES::BindRandomWriteTargets()
{
    const dynamic_array<BufferParameter>* parameters = m_Parameters != nullptr ? &m_Parameters->GetBuffers() : nullptr;
    const int32_t bufferBindings = parameters != nullptr ? int32_t(parameters->size()) : 0;
    for (int32_t i = 0; i <= m_RandomWriteHighest; ++i)
    {
        if (m_RandomWriteTextures[i] != 0)
            BindTextureAsImage(m_RandomWriteTextures[i], i, 0);
        else if (m_RandomWriteBuffers[i] != nullptr && i < bufferBindings)
        {
            const BufferParameter& parameter = (*parameters)[size_t(i)];
            const int64_t counter =
                int64_t((uint64_t(uint32_t(parameter.counterOffset)) << 32) | uint32_t(parameter.counterIndex));
            BindComputeBuffer(static_cast<BufferGLES*>(m_RandomWriteBuffers[i]), i, counter, false, true);
        }
    }
    IssuePendingBarriers();
}

// Compute buffers: data in and out, counters and copies. Each first issues the barrier that makes earlier
// shader writes visible to it.

void GfxDeviceGLES::SetComputeBufferData(GfxBuffer* target, const void* data, size_t size, size_t offset)
{
    BufferGLES* buffer = static_cast<BufferGLES*>(target);
    if (buffer == nullptr || buffer->GetComputeBinding() == nullptr || data == nullptr)
        return;
    const size_t total = buffer->GetSize();
    if (size == 0)
        size = total;
    if (offset > total || size > total - offset)
        return;
    IssueBarrierNow(kBarrierBufferUpdate, buffer->GetWriteStamp());
    buffer->EnsureStorage()->Upload(offset, size, data);
    buffer->SetWriteStamp(m_Barriers.counter);
    RequireBarrier(kBarrierBufferUpdate, buffer->GetWriteStamp());
}

void GfxDeviceGLES::GetComputeBufferData(GfxBuffer* source, void* destination, size_t size, size_t offset)
{
    BufferGLES* buffer = static_cast<BufferGLES*>(source);
    if (buffer == nullptr || buffer->GetComputeBinding() == nullptr || destination == nullptr)
        return;
    const size_t total = buffer->GetSize();
    if (offset > total || size > total - offset || size == 0)
        return;
    IssueBarrierNow(kBarrierBufferUpdate, buffer->GetWriteStamp());
    DataBufferGLES* data = buffer->EnsureStorage();
    const void* mapped = data->Map(offset, size, GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, size);
    data->Unmap();
}

void GfxDeviceGLES::SetComputeBufferCounterValue(GfxBuffer* target, uint32_t value)
{
    BufferGLES* buffer = static_cast<BufferGLES*>(target);
    BufferGLES::ComputeBinding* record = buffer != nullptr ? buffer->GetComputeBinding() : nullptr;
    if (record == nullptr || buffer->GetCounterBuffer() == nullptr)
        return;
    buffer->GetCounterBuffer()->Upload(0, 4, &value);
    if (record->sharedSlot >= 0 && m_CounterSlots[record->sharedSlot] == buffer && m_SharedCounters != nullptr)
        m_SharedCounters->Upload(uint64_t(record->sharedSlot) * 4, 4, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(GfxBuffer* from, GfxBuffer* to, uint32_t offset)
{
    BufferGLES* source = static_cast<BufferGLES*>(from);
    BufferGLES* destination = static_cast<BufferGLES*>(to);
    BufferGLES::ComputeBinding* record = source != nullptr ? source->GetComputeBinding() : nullptr;
    if (record == nullptr || destination == nullptr || destination->GetComputeBinding() == nullptr ||
        record->counterBinding < 0 || m_SharedCounters == nullptr)
        return;
    if (uint64_t(offset) + 4 > destination->GetSize())
        return;
    IssueBarrierNow(kBarrierBufferUpdate, source->GetWriteStamp());
    IssueBarrierNow(kBarrierAtomicCounter, source->GetWriteStamp());
    IssueBarrierNow(kBarrierBufferUpdate, destination->GetWriteStamp());
    DataBufferGLES* target = destination->EnsureStorage();
    if (record->sharedSlot >= 0 && m_CounterSlots[record->sharedSlot] == source)
        target->CopyFrom(*m_SharedCounters, uint64_t(record->counterOffset), offset, 4);
    else if (source->GetCounterBuffer() != nullptr)
        target->CopyFrom(*source->GetCounterBuffer(), 0, offset, 4);
}

void GfxDeviceGLES::CopyBuffer(GfxBuffer* from, GfxBuffer* to)
{
    BufferGLES* source = static_cast<BufferGLES*>(from);
    BufferGLES* destination = static_cast<BufferGLES*>(to);
    if (source == nullptr || destination == nullptr || source->GetSize() != destination->GetSize() ||
        source->GetDataBuffer() == nullptr || !source->GetDataBuffer()->HasStorage())
        return;
    destination->EnsureStorage()->CopyFrom(*source->GetDataBuffer(), 0, 0, source->GetSize());
}

// Constants.

namespace
{
// The entry of a buffer name: the one holding a binding slot when several sizes exist, else the first; -1.
int FindConstantBufferByName(const ConstantBufferListGLES& list, uint32_t name)
{
    int first = -1;
    for (int i = 0; i < int(list.Count()); ++i)
    {
        if (uint32_t(list.GetKey(i)) != name)
            continue;
        if (list.GetBindingSlot(i) >= 0)
            return i;
        if (first < 0)
            first = i;
    }
    return first;
}
} // namespace

void GfxDeviceGLES::RemapConstantBuffers(const int32_t* oldIDs, const int32_t* newIDs, int32_t count, uint32_t flags)
{
    for (int32_t i = 0; i < count; ++i)
    {
        if (oldIDs[i] == newIDs[i])
            continue;
        const int from = FindConstantBufferByName(m_ConstantBuffers, uint32_t(oldIDs[i]));
        if (from < 0)
            continue;
        int to = FindConstantBufferByName(m_ConstantBuffers, uint32_t(newIDs[i]));
        // A buffer not seen yet is registered, without data, with the size of the one it replaces.
        if (to < 0)
            to = m_ConstantBuffers.FindOrAdd(
                ConstantBufferListGLES::MakeKey(uint32_t(m_ConstantBuffers.GetKey(from) >> 32), uint32_t(newIDs[i])),
                nullptr, 0);
        m_ConstantBuffers.MoveBinding(from, to);
    }
    // The size of the instancing arrays selects the program variant at the next draw.
    m_InstancingArraySize = int32_t(flags);
}

// Stereo back buffer, depth-stencil invalidation and blend barriers.

void GfxDeviceGLES::SetStereoTarget(bool right)
{
    const uint32_t buffer = right ? kGlTextureBackRight : kGlTextureBackLeft;
    m_Api.DrawBuffers(1, &buffer);
}

void GfxDeviceGLES::InvalidateDepthStencil()
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        return;
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
        frameBuffer->InvalidateAttachments(nullptr, true, false);
}

void GfxDeviceGLES::SetDisplayTarget(void*, bool right)
{
    SetStereoTarget(right);
}

void GfxDeviceGLES::RestoreDisplayTarget(void*)
{
    InvalidateDepthStencil();
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasAdvancedBlend && !caps.hasAdvancedBlendCoherent && m_Api.gl.glBlendBarrier != nullptr)
        m_Api.gl.glBlendBarrier();
}

// Frame fences: a fence is passed once the buffer pool has seen its frame complete. A number the pool never
// gave out counts as passed, so a stale or foreign number cannot hold its waiter forever.

void GfxDeviceGLES::InsertGPUFence(GPUFence* fence, int32_t)
{
    if (fence != nullptr)
        fence->handle = GetBufferManagerGLES().GetFrame();
}

bool GfxDeviceGLES::HasGPUFencePassed(uint64_t sequence)
{
    const BufferManagerGLES& pool = GetBufferManagerGLES();
    return pool.GetCompletedFrame() >= sequence || sequence > pool.GetFrame();
}
