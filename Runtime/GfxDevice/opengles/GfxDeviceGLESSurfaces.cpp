// The OpenGL ES device's render targets, render surfaces and the texture records behind them.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/GraphicsCaps.h"

#include <algorithm>
#include <atomic>

namespace
{
// The cast is unchecked: the pointer must be non-null and must point to a full RenderSurfaceGLES,
// so callers that can receive null test for it first.
RenderSurfaceGLES& AsSurfaceGLES(RenderSurfaceBase* surface)
{
    return *static_cast<RenderSurfaceGLES*>(surface);
}

// Picks the GL target from the surface's dimension code, with the 0x4000 flag selecting the
// multisampled variant for 2D surfaces and arrays. PrepareSurface stores the result in the texture
// record, and storage, sampling and mipmap calls then read it from there.
uint32_t SurfaceTarget(const RenderSurfaceBase& surface)
{
    const bool multisampled = (surface.flags & 0x4000u) != 0;
    switch (surface.dim)
    {
    case 3:
        return GL_TEXTURE_3D;
    case 4:
        return GL_TEXTURE_CUBE_MAP;
    case 5:
        // Multisampled views render into a multisampled array unless the driver resolves multiview itself.
        return multisampled || (surface.samples >= 2 && !GetGraphicsCaps().hasMultiviewMultiSampleAutoResolve)
                   ? GL_TEXTURE_2D_MULTISAMPLE_ARRAY
                   : GL_TEXTURE_2D_ARRAY;
    case 6:
        return GL_TEXTURE_CUBE_MAP_ARRAY;
    default:
        return multisampled ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
    }
}

// Counts the levels down to 1 by halving the largest side, rounding down. For 300x200x1 the size
// runs 300, 150, 75, 37, 18, 9, 4, 2, 1, which gives 9 levels. A size of 1 or less gives one
// level.
int32_t FullMipChain(int32_t width, int32_t height, int32_t depth)
{
    int32_t size = std::max(width, std::max(height, depth)), count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}
} // namespace

// Records the new targets as the frame buffer's pending setup and applies them at once only when
// flag 0x10 is set. The sRGB rule and the stereo mode depend on the targets, so both are refreshed
// after the change.
void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup)
{
    FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    if (frameBuffer == nullptr)
        return;
    const bool now = (setup.flags & 0x10u) != 0;
    // Compared with the pending setup, not with what GL has bound. An equal setup returns before
    // it is counted or the later steps run, while flag 0x10 forces the whole path even for an
    // equal one.
    if (!now && FramebufferKeyGLES::Of(setup) == FramebufferKeyGLES::Of(frameBuffer->GetPendingSetup()))
        return;
    ++m_Stats.GetDrawStats().renderTargetChanges;
    frameBuffer->SetRenderTargets(setup);
    if (now)
        frameBuffer->ApplyPendingRenderTargets();
    if (GetGraphicsCaps().gles.restrictSRGBWrite)
    {
        // sRGB writing stays on for the back buffer and for surfaces the VR device owns.
        bool vrStorage = false;
        for (int32_t i = 0; i < setup.colorCount; ++i)
            vrStorage |= setup.color[i] != nullptr && (setup.color[i]->flags & kSurfaceVRDeviceStorage) != 0;
        const RenderSurfaceBase* first = setup.color[0];
        // Ends up 0 when a colour surface has VR storage or the first one is the back buffer,
        // otherwise 1. A setup without a first colour surface counts as not being the back buffer.
        // It must be set before ApplySRGBRule runs below.
        m_TargetNotBackBuffer = vrStorage ? 0 : (first == nullptr || !first->backBuffer) ? 1 : 0;
    }
    ApplySRGBRule();
    // A new target takes the stereo viewports again.
    if (const int32_t mode = GetSinglePassStereo(); mode != 0)
        m_StereoSupport.SetMode(mode);
}

void GfxDeviceGLES::DiscardContents(RenderSurfaceBase* surface)
{
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer(); frameBuffer != nullptr && surface != nullptr)
        frameBuffer->DiscardContents(AsSurfaceGLES(surface));
}

// Answers from the pending setup, so a target shows up here as soon as SetRenderTargets has
// recorded it, even if GL has not bound it yet. An index outside the colour count gives null, as
// does a missing frame buffer.
RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int32_t index)
{
    const FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    if (frameBuffer == nullptr || index < 0 || index >= frameBuffer->GetPendingSetup().colorCount)
        return nullptr;
    return frameBuffer->GetPendingSetup().color[index];
}

void GfxDeviceGLES::SetBackBufferDrawingDiscarded(bool discarded)
{
    // Passes the default frame buffer's handle to have it discarded, and the unset handle to end
    // that. Without a current frame buffer the unset handle is used even when discarding is asked
    // for.
    const FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    m_Api.SetDiscardedFramebuffer(discarded && frameBuffer != nullptr ? frameBuffer->GetDefaultHandle()
                                                                      : kUnsetFramebufferHandle);
}

bool GfxDeviceGLES::IsActiveRenderSurfaceBackBuffer()
{
    const RenderSurfaceBase* color = GetActiveRenderColorSurface(0);
    return color != nullptr && color->backBuffer != 0;
}

int32_t GfxDeviceGLES::GetActiveRenderSurfaceWidth()
{
    // Depth-only targets have no colour surface, so the depth surface supplies the size; with
    // neither, the width is 0.
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    if (surface == nullptr)
        surface = GetActiveRenderDepthSurface();
    return surface != nullptr ? int32_t(surface->width) : 0;
}

int32_t GfxDeviceGLES::GetActiveRenderSurfaceHeight()
{
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    if (surface == nullptr)
        surface = GetActiveRenderDepthSurface();
    return surface != nullptr ? int32_t(surface->height) : 0;
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface()
{
    const FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    return frameBuffer != nullptr ? frameBuffer->GetPendingSetup().depth : nullptr;
}

int32_t GfxDeviceGLES::GetActiveRenderTargetCount()
{
    const FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    return frameBuffer != nullptr ? frameBuffer->GetPendingSetup().colorCount : 0;
}

// The size of the derived record, since the methods here cast every base surface to
// RenderSurfaceGLES and use its extra fields. The argument has no effect on the result.
uint32_t GfxDeviceGLES::GetRenderSurfaceRecordSize(bool)
{
    return sizeof(RenderSurfaceGLES);
}

namespace
{
// Reference count, sample clamp and the texture record of a new surface.
GLESTexture* PrepareSurface(RenderSurfaceGLES& surface, TextureIdMapGLES& textures, ApiGLES& api)
{
    // The count lives on the heap so that aliases of the surface can share it through the pointer;
    // DestroyRenderSurfacePlatform frees it with the last one.
    surface.referenceCount = new int32_t(1);
    const int32_t maxSamples = std::max(1, GetGraphicsCaps().gles.maxSamples);
    // The request is clamped to the device limit, which itself counts as at least 1. Asking for 8
    // samples where the limit is 4 gives 4. This comes before SurfaceTarget, which reads the
    // sample count.
    surface.samples = uint8_t(std::min<int32_t>(surface.samples, maxSamples));
    // A surface without a texture ID, or one that already has a renderbuffer, gets no new texture.
    // The result may then be null, which sends CreateSurfaceStorage down its renderbuffer path.
    if (surface.textureID == 0 || surface.renderbuffer != 0)
        return textures.Get(surface.textureID);
    GLESTexture* texture = textures.GetOrCreate(surface.textureID);
    // An existing GL name keeps its target; only a newly generated one takes the target derived
    // from the surface.
    if (texture != nullptr && texture->texture == 0)
    {
        texture->texture = api.GenTexture();
        texture->target = SurfaceTarget(surface);
    }
    if (texture != nullptr)
        texture->format = surface.format;
    return texture;
}

// Gives the surface its memory in one of two ways: texture storage when the record has a GL name,
// otherwise renderbuffers. On the texture path the record receives the final size and level count,
// which the copy methods later rely on.
void CreateSurfaceStorage(RenderSurfaceGLES& surface, GLESTexture* texture, ApiGLES& api)
{
    if (texture != nullptr && texture->texture != 0)
    {
        // The VR device may supply the eye texture itself; a name it replaced is ours to delete.
        if (surface.flags & kSurfaceVRDeviceCreates)
        {
            IVRDevice* vr = GetIVRDevice();
            // The name is saved before the call because the VR device can overwrite it in the
            // record. Comparing afterwards shows whether the generated name was replaced and would
            // otherwise leak. If the device reports nothing created, normal storage follows.
            uint32_t ours = texture->texture;
            const bool created = vr != nullptr && vr->OnEyeSurfaceCreated(nullptr, &surface, nullptr, texture) != 0;
            if (texture->texture != ours)
                api.DeleteTexture(ours);
            if (created)
                return;
        }
        // Only a volume's depth shrinks from mip to mip, so array layers must not lengthen the
        // chain. A 64x64 array of 128 layers gets 7 levels, while a 64x64x128 volume gets 8.
        const int32_t depth = surface.dim == 3 ? surface.depth : 1;
        const int32_t mips =
            (surface.flags & kSurfaceCreateMipmap) ? FullMipChain(surface.width, surface.height, depth) : 1;
        const int32_t layers =
            surface.dim == 5 || surface.dim == 6 || surface.dim == 3 ? std::max<int32_t>(1, surface.depth) : 1;
        // The level count is taken from the call's result, not from the number requested.
        texture->mipCount = api.CreateTextureStorage(texture->texture, texture->target, surface.format, mips,
                                                     surface.samples, surface.width, surface.height, layers);
        texture->width = surface.width;
        texture->height = surface.height;
        // A cube is created with a layer count of 1 but recorded with depth 6, so that CopyTexture
        // covers all its faces.
        texture->depth = surface.dim == 4 ? 6 : layers;
        return;
    }
    // Renderbuffers that already exist are kept; only missing ones are created.
    if (surface.renderbuffer == 0)
        surface.renderbuffer = api.CreateRenderbuffer(surface.samples, surface.format, surface.width, surface.height);
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // Without packed depth-stencil support the stencil needs a renderbuffer of its own. It takes
    // the same size and sample count as the main one, since attachments of one frame buffer have
    // to agree on samples.
    if (surface.stencilRenderbuffer == 0 && !gles.noStencilOnDepthAttachment && !gles.hasPackedDepthStencil &&
        (IsDepthFormat(surface.format) || IsStencilFormat(surface.format)))
        surface.stencilRenderbuffer =
            api.CreateRenderbuffer(surface.samples, kFormatS8_UInt, surface.width, surface.height);
}

// A 2D or cube render texture samples bilinear and clamped until its texture settings say otherwise; without
// this its single level would read as incomplete under the GL default mipmapped filter.
void ApplySurfaceSampling(const RenderSurfaceGLES& surface, const GLESTexture* texture, DeviceStateGLES& state,
                          ApiGLES& api)
{
    // Arrays and volumes are left out, and so are multisampled targets, which have no sampler
    // state in GL. Surfaces without storage are skipped too.
    if (texture == nullptr || texture->texture == 0 ||
        (texture->target != GL_TEXTURE_2D && texture->target != GL_TEXTURE_CUBE_MAP) ||
        (surface.flags & kSurfaceNoStorage) != 0)
        return;
    // Sampler parameters act on the bound texture, so it has to be bound before they are applied.
    state.SetTexture(0, texture->texture, texture->target, -1);
    SamplerSettingsGLES settings = {};
    settings.filter = 1;
    settings.wrap[0] = settings.wrap[1] = settings.wrap[2] = 1;
    settings.anisoLevel = 1;
    settings.compareMode = -1; // left as it is
    api.ApplySamplerSettings(texture->format, texture->target, settings, 1);
}
} // namespace

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* base, uint32_t format)
{
    // Must come first: PrepareSurface looks at the texture ID to choose between a texture and a
    // renderbuffer.
    EnsureSurfaceTextureID(base);
    RenderSurfaceGLES& surface = AsSurfaceGLES(base);
    surface.format = format;
    GLESTexture* texture = PrepareSurface(surface, m_Textures, m_Api);
    if ((surface.flags & kSurfaceNoStorage) == 0)
        CreateSurfaceStorage(surface, texture, m_Api);
    ApplySurfaceSampling(surface, texture, m_State, m_Api);
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* base, uint32_t depthFormat)
{
    EnsureSurfaceTextureID(base);
    RenderSurfaceGLES& surface = AsSurfaceGLES(base);
    // Depth-buffer codes: 0 none, 1 16-bit, otherwise 24-bit with stencil.
    surface.format = depthFormat == 0 ? kFormatNone : depthFormat == 1 ? kFormatD16_UNorm : kFormatD24_UNorm_S8_UInt;
    GLESTexture* texture = PrepareSurface(surface, m_Textures, m_Api);
    // Depth code 0 yields kFormatNone, for which no storage is made; the call still reports
    // success.
    if ((surface.flags & kSurfaceNoStorage) == 0 && surface.format != kFormatNone)
        CreateSurfaceStorage(surface, texture, m_Api);
    ApplySurfaceSampling(surface, texture, m_State, m_Api);
    // Shadow maps compare in the sampler.
    if (texture != nullptr && texture->texture != 0 && (surface.flags & kSurfaceShadowCompare) && surface.samples < 2)
    {
        // Bound again because glTexParameteri changes whatever is bound to the target. With
        // GL_LEQUAL a lookup passes when the reference depth is at most the stored depth.
        // Multisampled surfaces are excluded above because they take no sampler parameters.
        m_State.SetTexture(0, texture->texture, texture->target, -1);
        m_Api.gl.glTexParameteri(texture->target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        m_Api.gl.glTexParameteri(texture->target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

// Detaches the surface from the frame buffer, then drops one reference. GL objects are deleted
// only with the last reference, while each alias loses its own texture record.
void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* base)
{
    RenderSurfaceGLES& surface = AsSurfaceGLES(base);
    if (FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer())
        frameBuffer->ReleaseSurface(surface, *m_ContextManager);
    // No count means the surface was never prepared or its last reference is already gone, so a
    // repeated call ends here.
    if (surface.referenceCount == nullptr)
        return;
    // fetch_sub returns the value before the subtraction. With two aliases the first call sees 2
    // and computes 1, so the GL objects stay; the second sees 1, computes 0 and goes on to delete
    // them.
    if (reinterpret_cast<std::atomic<int32_t>*>(surface.referenceCount)->fetch_sub(1) - 1 > 0)
    {
        // Other aliases keep the GL objects; this alias's texture record goes.
        m_Textures.Remove(surface.textureID);
        return;
    }
    delete surface.referenceCount;
    surface.referenceCount = nullptr;
    IVRDevice* vr = (surface.flags & kSurfaceVRDeviceStorage) ? GetIVRDevice() : nullptr;
    // When the VR device reports that it handled the eye texture, only the record is removed,
    // since deleting the GL name would destroy a texture the engine doesn't own.
    if (vr != nullptr && vr->OnEyeSurfaceDestroyed(nullptr, &surface))
        m_Textures.Remove(surface.textureID); // the texture was the VR device's
    else if (surface.textureID != 0)
        DeleteTexture(surface.textureID);
    m_Api.DeleteRenderbuffer(surface.renderbuffer);
    m_Api.DeleteRenderbuffer(surface.stencilRenderbuffer);
}

// FrameBufferDeviceGLES.

void GfxDeviceGLES::QueueMipmapGeneration(TextureID texture)
{
    // Duplicates are not filtered, so a texture queued twice is generated twice by
    // DrainMipmapQueue.
    m_PendingMipmaps.push_back(texture);
}

void GfxDeviceGLES::DrainMipmapQueue()
{
    for (TextureID id : m_PendingMipmaps)
    {
        // The queue holds IDs, not GL names, so they are looked up here; a texture whose record
        // has gone since it was queued is skipped.
        const GLESTexture* texture = m_Textures.Get(id);
        if (texture != nullptr && texture->texture != 0)
            m_Api.GenerateMipmaps(texture->texture, texture->target);
    }
    m_PendingMipmaps.clear();
}

void GfxDeviceGLES::ForgetMipmapGeneration(TextureID texture)
{
    // Removes every entry for the texture, repeated ones included, and keeps the order of the
    // rest.
    m_PendingMipmaps.erase(std::remove(m_PendingMipmaps.begin(), m_PendingMipmaps.end(), texture),
                           m_PendingMipmaps.end());
}

uint32_t GfxDeviceGLES::GetTextureName(TextureID id, uint32_t& target, int32_t& mipCount)
{
    const GLESTexture* texture = id != 0 ? m_Textures.Get(id) : nullptr;
    // Failure is reported by name 0, and target and mipCount are then left untouched, so callers
    // must check the result before using them.
    if (texture == nullptr || texture->texture == 0)
        return 0;
    target = texture->target;
    mipCount = texture->mipCount;
    return texture->texture;
}
