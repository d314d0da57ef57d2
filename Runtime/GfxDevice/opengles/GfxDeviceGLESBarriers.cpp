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

// Before a draw: every target up to the highest index is bound for writing (a texture as an image, a buffer
// as a storage buffer where the program has that binding), then the pending barriers go out.
void GfxDeviceGLES::BindRandomWriteTargets()
{
    const int32_t bufferBindings = m_Parameters != nullptr ? int32_t(m_Parameters->GetBuffers().size()) : 0;
    for (int32_t i = 0; i <= m_RandomWriteHighest; ++i)
    {
        if (m_RandomWriteTextures[i] != 0)
        {
            GLESTexture* texture = m_Textures.Get(m_RandomWriteTextures[i]);
            if (texture == nullptr || texture->texture == 0 || m_Api.gl.glBindImageTexture == nullptr)
                continue;
            uint32_t format = m_Api.GetFormatDesc(texture->format).internalFormat;
            uint32_t name = texture->texture;
            if (format == 0)
                continue;
            // Images cannot be sRGB: they are written through a linear view, made once; without views nothing
            // is bound.
            if (format == GL_SRGB8 || format == GL_SRGB8_ALPHA8)
            {
                format = format == GL_SRGB8 ? GL_RGB8 : GL_RGBA8;
                if (texture->linearView == 0)
                {
                    if (!GetGraphicsCaps().gles.hasTextureView || m_Api.gl.glTextureView == nullptr)
                        continue;
                    texture->linearView = m_Api.GenTexture();
                    m_Api.gl.glTextureView(texture->linearView, texture->target, texture->texture, format, 0, 1, 0,
                                           GLuint(std::max(1, texture->depth)));
                }
                name = texture->linearView;
            }
            RequireBarrier(kBarrierImageAccess, texture->imageWriteStamp);
            texture->imageWriteStamp = m_Barriers.counter + 1;
            m_Api.gl.glBindImageTexture(GLuint(i), name, 0, GL_TRUE, 0, GL_WRITE_ONLY, format);
        }
        else if (m_RandomWriteBuffers[i] != nullptr && i < bufferBindings)
        {
            BufferGLES* buffer = static_cast<BufferGLES*>(m_RandomWriteBuffers[i]);
            DataBufferGLES* data = buffer->GetDataBuffer();
            if (data == nullptr)
                continue;
            m_Api.BindStorageBuffer(i, data->GetName());
            RequireBarrier(kBarrierStorage, buffer->GetWriteStamp());
            buffer->SetWriteStamp(m_Barriers.counter + 1);
            data->MarkWritten();
        }
    }
    IssuePendingBarriers();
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
