// The OpenGL ES device's resolves, copies of the current target into render textures and pixel readback.
// Pixels stay on the GPU wherever a GPU path exists (resolve, copy, blit, or a draw with the blit program);
// the CPU round trip is the last resort. Every operation leaves the draw and read framebuffer bindings and
// the render-target setups as it found them, and releases its temporary surface before it returns.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GfxAsyncReadbackData.h"

#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Resolves multisampled targets, copies the current target into render textures and reads pixels
// back to the CPU. Most paths first apply the pending render targets, because the source is
// whatever framebuffer is then bound for drawing. Reads and grabs ask NeedsResolve whether the
// source can be used directly; if not, ResolveColorInto fills either the destination or a
// temporary surface that the caller releases. The framebuffer bindings are the shared state: index
// 0 is the draw binding, index 1 the read binding, and helpers pass results through them. The
// blit-program draw also disturbs device state, which it puts back itself.
const char* const kReadbackSource = "Runtime/GfxDevice/opengles/GfxDeviceGLES";

// Unchecked downcast that also dereferences, so the caller must have ruled out null and must pass
// a surface of this device.
RenderSurfaceGLES& AsReadbackSurfaceGLES(RenderSurfaceBase* surface)
{
    return *static_cast<RenderSurfaceGLES*>(surface);
}

// The format a surface holds: the default colour format for the back buffer.
uint32_t EffectiveFormat(const RenderSurfaceGLES& surface)
{
    return surface.backBuffer ? GetGraphicsCaps().GetDefaultFormat(kDefaultFormatLDR) : surface.format;
}

// Describes a framebuffer with at most one colour and one depth surface, used to look up
// framebuffers through GetFramebuffer. With a null colour the count is 0, giving a depth-only
// setup. Everything not set here is zero, except cubemapFace, which must be set explicitly because
// zeroing would leave it at 0.
RenderTargetSetup OneSurfaceSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderTargetSetup setup;
    std::memset(&setup, 0, sizeof(setup));
    setup.color[0] = color;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.depth = depth;
    setup.cubemapFace = -1;
    return setup;
}

// True when the source has at least as many colour and alpha components as the destination. Three
// colours plus alpha cover three colours without alpha; the reverse fails, because 0 alpha
// components are fewer than 1.
bool ComponentsCover(uint32_t source, uint32_t destination)
{
    return GetColorComponentCount(source) >= GetColorComponentCount(destination) &&
           GetAlphaComponentCount(source) >= GetAlphaComponentCount(destination);
}

// Needed beside ComponentsCover, which accepts a pair of formats without components, since 0 >= 0
// holds for both counts.
bool HasNoComponents(uint32_t format)
{
    return GetColorComponentCount(format) == 0 && GetAlphaComponentCount(format) == 0;
}
} // namespace

// Resolves.

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    // Null arguments return silently; the two checks below log a warning because they concern
    // surfaces that exist but cannot be resolved.
    if (frameBuffer == nullptr || source == nullptr || destination == nullptr)
        return;
    if (!source->colorSurface || !destination->colorSurface)
    {
        DebugStringToFile("RenderTexture: Resolving non-color surfaces.", kReadbackSource, __LINE__,
                          kLogModeScriptingWarning);
        return;
    }
    const GLESTexture* texture = m_Textures.Get(destination->textureID);
    if (texture == nullptr || texture->texture == 0)
    {
        DebugStringToFile("RenderTexture: Resolving NULL buffers.", kReadbackSource, __LINE__,
                          kLogModeScriptingWarning);
        return;
    }
    // The barrier orders earlier shader image writes to the destination before the framebuffer
    // work that overwrites it.
    IssueBarrierNow(kBarrierKindFramebuffer, texture->imageWriteStamp);
    // ResolveColorInto reads the current setup and the draw binding, so pending targets have to be
    // applied before the call, or it would resolve from the previous framebuffer.
    frameBuffer->ApplyPendingRenderTargets();
    ResolveColorInto(*frameBuffer, AsReadbackSurfaceGLES(destination), AsReadbackSurfaceGLES(source));
}

// Copies depth from the framebuffer bound for drawing into the given depth surface. The first
// parameter is unnamed and plays no part. Without framebuffer blit support the method returns
// after applying the pending targets, and the surface keeps its contents.
void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase*, RenderSurfaceBase* depth)
{
    FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    if (frameBuffer == nullptr || depth == nullptr)
        return;
    if (const GLESTexture* texture = m_Textures.Get(depth->textureID))
        IssueBarrierNow(kBarrierKindFramebuffer, texture->imageWriteStamp);
    frameBuffer->ApplyPendingRenderTargets();
    if (!GetGraphicsCaps().gles.hasFramebufferBlit)
        return;
    // A setup with no colour surface yields a framebuffer that has only the depth surface
    // attached, which is all the depth blit writes.
    const FramebufferHandle destination = frameBuffer->GetFramebuffer(OneSurfaceSetup(nullptr, depth));
    m_Api.BlitFramebufferWhole(m_Api.GetFramebufferBinding(0), 1, destination, depth->width, depth->height, 1);
}

// Tells whether the source must go through a resolve before its pixels can be copied or read. Pass
// a null destination when only the sample count matters, as ReadbackImage does.
bool GfxDeviceGLES::NeedsResolve(const RenderSurfaceGLES& source, const RenderSurfaceGLES* destination)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // With automatic resolve, or with no multisampling at all, an explicit resolve is not asked
    // for. ResolveColorInto begins with the same test, so the two must stay in step.
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return false;
    // A float source and a non-float destination, or the reverse, count as needing a resolve even
    // at one sample, provided the blit exists. A half-float source with samples == 1 going into an
    // RGBA8 destination returns true here.
    if (destination != nullptr && caps.gles.hasFramebufferBlit &&
        IsFloatFormat(EffectiveFormat(source)) != IsFloatFormat(EffectiveFormat(*destination)))
        return true;
    // GL_SAMPLES describes the framebuffer that is bound, not the surface passed in, so the answer
    // for the back buffer holds only while that buffer is bound for drawing.
    if (source.backBuffer)
        return m_Api.GetInteger(GL_SAMPLES) > 0;
    return source.samples > 1;
}

// Returns null when the source can be read as it is. Otherwise it returns a single-sampled copy of
// the same size and format and leaves that copy's framebuffer on the read binding, so the caller
// can read at once. The caller owns the surface, must hand it to ReleaseResolveSurface, and must
// restore the read binding.
RenderSurfaceGLES* GfxDeviceGLES::MakeResolveSurface(FrameBufferGLES& frameBuffer, RenderSurfaceGLES& source,
                                                     const RenderSurfaceGLES* destination)
{
    if (!NeedsResolve(source, destination))
        return nullptr;
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    surface->textureID = CreateTextureID();
    surface->width = surface->scaledWidth = source.width;
    surface->height = surface->scaledHeight = source.height;
    // A depth of 1 keeps ResolveColorInto off its layered path, which needs a destination deeper
    // than 1.
    surface->depth = 1;
    surface->samples = 1;
    surface->dim = 2;
    CreateColorRenderSurfacePlatform(surface, EffectiveFormat(source));
    RenderSurfaceGLES& resolved = AsReadbackSurfaceGLES(surface);
    ResolveColorInto(frameBuffer, resolved, source);
    // Bound after the resolve, since ResolveColorInto may change the read binding itself.
    m_Api.BindFramebuffer(1, frameBuffer.GetFramebuffer(OneSurfaceSetup(surface, nullptr)));
    return &resolved;
}

// Accepts null, so callers can pass the result of MakeResolveSurface without checking it.
void GfxDeviceGLES::ReleaseResolveSurface(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    // The ID is read first because the surface is torn down and deallocated below; the ID itself
    // is freed only after the platform objects that use it are destroyed.
    const TextureID id = surface->textureID;
    DestroyRenderSurfacePlatform(surface);
    FreeTextureID(id);
    DeallocRenderSurface(surface);
}

// Resolves one colour attachment of the current draw framebuffer into the destination by one of
// three routes: the Apple ES 2.0 extension, a blit per slice, or one whole blit. The source should
// be among the current colour targets, since the pixels come from the bound framebuffer and the
// source only selects the attachment. Afterwards, attachments whose store action is DontCare are
// invalidated, so their contents must not be read again.
void GfxDeviceGLES::ResolveColorInto(FrameBufferGLES& frameBuffer, RenderSurfaceGLES& destination,
                                     RenderSurfaceGLES& source)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
        return;
    // What it would resolve reaches only the back buffer, whose drawing is discarded.
    if (m_Api.IsBackBufferDrawingDiscarded() && (source.flags & kSurfaceFeedsOnlyBackBuffer) != 0)
        return;
    const RenderTargetSetup& current = frameBuffer.GetCurrentSetup();
    const bool depthDiscarded = current.depth != nullptr && current.depthStoreAction == kStoreActionDontCare;
    // Depth is not needed for a colour resolve, so it can be given up beforehand. Colours have to
    // wait until the resolve has read them.
    if (depthDiscarded)
    {
        const bool none[kMaxColorRenderTargets] = {};
        frameBuffer.InvalidateAttachments(none, true, false);
    }
    const FramebufferHandle draw = m_Api.GetFramebufferBinding(0);
    // Finds which attachment holds the source. A colour backed by a renderbuffer is matched by
    // that name, any other by texture ID. The blit selector is 3 plus the index, so a source found
    // at index 1 is passed as 4.
    int32_t attachment = current.colorCount;
    for (int32_t i = 0; i < current.colorCount; ++i)
    {
        const RenderSurfaceGLES* color = static_cast<const RenderSurfaceGLES*>(current.color[i]);
        if (color != nullptr && (color->renderbuffer != 0 ? color->renderbuffer == source.renderbuffer
                                                          : color->textureID == source.textureID))
        {
            attachment = i;
            break;
        }
    }
    const GLESTexture* layers = source.textureID != 0 ? m_Textures.Get(source.textureID) : nullptr;
    const FramebufferHandle scratch = frameBuffer.GetScratchHandle();
    if (caps.gles.level == kContextLevelES20 && source.samples > 1 &&
        m_Api.gl.glResolveMultisampleFramebufferAPPLE != nullptr)
    {
        // The extension call takes no arguments: it resolves from the read binding to the draw
        // binding. The multisampled framebuffer therefore moves to read and the destination to
        // draw, and both bindings are put back afterwards.
        const FramebufferHandle target = frameBuffer.GetFramebuffer(OneSurfaceSetup(&destination, nullptr));
        const FramebufferHandle read = m_Api.GetFramebufferBinding(1);
        m_Api.BindFramebuffer(1, draw);
        m_Api.BindFramebuffer(0, target);
        m_Api.gl.glResolveMultisampleFramebufferAPPLE();
        m_Api.BindFramebuffer(1, read);
        m_Api.BindFramebuffer(0, draw);
    }
    else if (destination.depth > 1 && layers != nullptr && layers->texture != 0 && scratch.name != 0xFFFFFFFFu)
    {
        // A layered destination: each slice of the source, attached alone to the scratch framebuffer, into
        // the destination's framebuffer of the same slice.
        const int32_t slices = std::min<int32_t>(destination.depth, source.depth);
        // Only slices present on both sides are copied: with 6 in the destination and 4 in the
        // source, slices 0 to 3 are written and 4 and 5 keep their contents.
        for (int32_t slice = 0; slice < slices; ++slice)
        {
            // glFramebufferTextureLayer changes whichever framebuffer is bound for reading, so the
            // scratch one is bound again on each pass before its attachment is swapped. Otherwise
            // the attachment of another framebuffer could be replaced.
            m_Api.BindFramebuffer(1, scratch);
            m_Api.gl.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, layers->texture, 0, slice);
            RenderTargetSetup setup = OneSurfaceSetup(&destination, nullptr);
            setup.depthSlice = slice;
            m_Api.BlitFramebufferWhole(scratch, 3, frameBuffer.GetFramebuffer(setup), destination.width,
                                       destination.height, 0);
        }
        // The scratch framebuffer keeps no hold on the source.
        m_Api.BindFramebuffer(1, scratch);
        m_Api.gl.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0, 0);
        m_Api.BindFramebuffer(1, draw);
    }
    else
    {
        const FramebufferHandle target = frameBuffer.GetFramebuffer(OneSurfaceSetup(&destination, nullptr));
        m_Api.BlitFramebufferWhole(draw, 3 + attachment, target, destination.width, destination.height, 0);
    }
    // The resolve has consumed the colours, so those marked DontCare can now be dropped. The bound
    // on kMaxColorRenderTargets keeps the index within the array.
    bool colors[kMaxColorRenderTargets] = {};
    bool any = false;
    for (int32_t i = 0; i < current.colorCount && i < kMaxColorRenderTargets; ++i)
        any |= colors[i] = current.colorStoreAction[i] == kStoreActionDontCare;
    const bool depth = current.depth != nullptr && current.depthStoreAction == kStoreActionDontCare;
    if (any || depth)
        frameBuffer.InvalidateAttachments(colors, depth, false);
}

// Copies.

void GfxDeviceGLES::DrawWithBlitProgram(int32_t sourceWidth, int32_t sourceHeight, TextureID source,
                                        const RectInt& region, const RectInt& viewport)
{
    // Draws the region of the source texture, stretched to the viewport, into the framebuffer the
    // caller has bound for drawing. It returns nothing, so a failed program creation or a missing
    // texture simply leaves that framebuffer untouched.
    if (!BlitProgramGLES::Create(m_BlitProgram, kBlitOutputColorAndAlpha, false))
        return;
    const GLESTexture* texture = m_Textures.Get(source);
    if (texture == nullptr || texture->texture == 0)
        return;
    // 1.
    const bool scissor = m_ScissorEnabled;
    // Copied by value because the calls below change the device's viewport and scissor, and these
    // copies are what step 5 restores. A scissor left enabled would clip the draw.
    const RectInt scissorRect = m_Scissor;
    const RectInt previousViewport = m_Viewport;
    SetViewport(viewport);
    DisableScissor();
    // 2.-3.
    const float uv[4] = {float(region.x) / float(sourceWidth), float(region.y) / float(sourceHeight),
                         float(region.width) / float(sourceWidth), float(region.height) / float(sourceHeight)};
    m_State.SetProgram(m_BlitProgram.program, false, 0, 0);
    m_Api.SetVertexAttrib(0, m_BlitProgram.vertexBuffer, 0, 4, 16, 0);
    m_State.BindElementArrayBuffer(m_BlitProgram.indexBuffer);
    m_State.SetTexture(0, texture->texture, texture->target, -1);
    // A non-zero sampler object overrides the texture's own filtering and wrapping on unit 0. It
    // is unbound after the draw so that it does not affect later textures on that unit.
    if (m_BlitProgram.sampler != 0)
        m_Api.BindSampler(0, m_BlitProgram.sampler);
    m_Api.gl.glUniform1i(m_BlitProgram.texLocation, 0);
    // Offset and scale are the region as fractions of the source. For a 1920x1080 source and the
    // region 480, 270, 960x540 they are 0.25, 0.25, 0.5, 0.5. The source size must not be zero.
    m_Api.gl.glUniform4fv(m_BlitProgram.uvOffsetAndScaleLocation, 1, uv);
    m_State.ApplyBlendState(m_BlitProgram.blendState, 1);
    m_State.ApplyDepthState(m_BlitProgram.depthState);
    m_State.ApplyStencilState(m_BlitProgram.stencilState, 0);
    m_State.ApplyRasterState(m_BlitProgram.rasterState, 0.0f, 0.0f, 0);
    // 4.
    m_Api.gl.glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
    m_State.BindElementArrayBuffer(0);
    if (m_BlitProgram.sampler != 0)
        m_Api.BindSampler(0, 0);
    // The device's own program and states go back before its next draw.
    if (m_Program != nullptr)
        m_Program->RequestRebind();
    // The draw applied the blit program's stencil state, so the recorded state and reference no
    // longer describe what GL holds and are cleared.
    m_Stencil = nullptr;
    m_StencilRef = -1;
    if (m_Raster != nullptr)
        m_State.ApplyRasterState(m_Raster, m_DepthBias, m_DepthSlope, m_BuiltinParamValues.forceCullMode);
    // 5.
    SetViewport(previousViewport);
    if (scissor)
        SetScissorRect(scissorRect);
}

// Copies a region of the first current colour target to the origin of the destination texture. The
// region's x and y apply to the source only. The route depends on whether the source needs a
// resolve, has a texture, and has a format compatible with the destination.
void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* base, const RectInt& region)
{
    FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    if (frameBuffer == nullptr || base == nullptr || base->backBuffer)
        return;
    frameBuffer->ApplyPendingRenderTargets();
    RenderSurfaceGLES& destination = AsReadbackSurfaceGLES(base);
    const GLESTexture* target = m_Textures.Get(destination.textureID);
    if (target == nullptr || target->texture == 0 || frameBuffer->GetCurrentSetup().color[0] == nullptr)
        return;
    const int32_t x = region.x, y = region.y, width = region.width, height = region.height;
    // 1.
    const FramebufferHandle draw = m_Api.GetFramebufferBinding(0);
    const FramebufferHandle read = m_Api.GetFramebufferBinding(1);
    // Reading starts from the framebuffer being drawn to; both original bindings are kept for the
    // end.
    m_Api.BindFramebuffer(1, draw);
    RenderSurfaceGLES* source = &AsReadbackSurfaceGLES(frameBuffer->GetCurrentSetup().color[0]);
    FramebufferHandle sourceFramebuffer = draw;
    RenderSurfaceGLES* resolved = nullptr;
    // 2.
    if (NeedsResolve(*source, &destination))
    {
        IssueBarrierNow(kBarrierKindFramebuffer, target->imageWriteStamp);
        // A direct resolve into the destination is possible only for the whole source, because
        // ResolveColorInto takes no rectangle. Grabbing 512x512 out of a 1024x1024 source goes
        // through a temporary surface, from which the later steps cut the region.
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        const uint32_t from = EffectiveFormat(*source), to = EffectiveFormat(destination);
        if (whole && (from == to || ComponentsCover(from, to)))
        {
            ResolveColorInto(*frameBuffer, destination, *source);
            // This early exit has to restore the bindings itself; there is no temporary surface to
            // release yet.
            m_Api.BindFramebuffer(1, read);
            m_Api.BindFramebuffer(0, draw);
            return;
        }
        resolved = MakeResolveSurface(*frameBuffer, *source, &destination);
        if (resolved != nullptr)
        {
            // From here on the source is the resolved copy. Its framebuffer is taken from the read
            // binding, where MakeResolveSurface left it.
            source = resolved;
            sourceFramebuffer = m_Api.GetFramebufferBinding(1);
        }
    }
    // 3.
    m_State.SetTexture(0, target->texture, target->target, -1);
    // A texture-update barrier, unlike the framebuffer barrier above, because the copy and the
    // upload below write the texture directly and not as an attachment.
    IssueBarrierNow(kBarrierKindTextureUpdate, target->imageWriteStamp);
    // 4.
    const uint32_t S = EffectiveFormat(*source), D = EffectiveFormat(destination);
    const GLESTexture* sourceTexture = source->textureID != 0 ? m_Textures.Get(source->textureID) : nullptr;
    // Integer and non-integer formats do not convert into each other through a copy or blit, so
    // both routes require the same kind.
    const bool sameKind = IsIntegerFormat(S) == IsIntegerFormat(D);
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const bool desktop = gles.level >= kContextLevelDesktopFirst;
    // Desktop GL converts between formats of the same kind during the copy. On ES the source must
    // supply every component the destination has: RGBA8 into RGB fits, while RGB into RGBA fails
    // on alpha and moves on to the blit.
    const bool copyFits =
        sameKind &&
        (desktop || (!IsFloatFormat(S) && ComponentsCover(S, D) && !HasNoComponents(S) && !HasNoComponents(D)));
    // Preferred whenever the source is a texture that is not integer: sampling it handles the
    // format conversion. This draw replaces the texture bound on unit 0, which matters to the copy
    // branch but not here.
    if (sourceTexture != nullptr && sourceTexture->texture != 0 && !IsIntegerFormat(S))
    {
        const FramebufferHandle target = frameBuffer->GetFramebuffer(OneSurfaceSetup(&destination, nullptr));
        m_Api.BindFramebuffer(0, target);
        m_Api.BindFramebuffer(1, target);
        DrawWithBlitProgram(source->width, source->height, source->textureID, region, RectInt(0, 0, width, height));
        m_Api.BindFramebuffer(0, draw);
    }
    else if (S == D || copyFits)
    {
        // The destination is on unit 0 since step 3.
        m_Api.BindFramebuffer(1, sourceFramebuffer);
        m_Api.gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    }
    else if (gles.hasFramebufferBlit && sameKind)
    {
        const FramebufferHandle target = frameBuffer->GetFramebuffer(OneSurfaceSetup(&destination, nullptr));
        // Source and destination rectangles have the same size, so nothing is scaled; only the
        // origin moves from x, y to 0, 0.
        m_Api.BlitFramebuffer(sourceFramebuffer, 3, target, {0, kAnyNativeContext}, x, y, width, height, 0, 0, width,
                              height, 0);
    }
    else
    {
        IssueBarrierNow(kBarrierKindPixelBuffer, GetBarrierStamp());
        // Four bytes per pixel with no row padding: 256x128 needs 131072 bytes. The upload
        // declares the same RGBA8 layout.
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        m_Api.BindFramebuffer(1, sourceFramebuffer);
        m_Api.gl.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        m_Api.UploadTextureLevel(target->texture, target->target, 0, kFormatRGBA8_UNorm, 0, width, height, 1,
                                 int64_t(pixels.size()), pixels.data());
    }
    // 5.
    m_Api.BindFramebuffer(1, read);
    m_Api.BindFramebuffer(0, draw);
    ReleaseResolveSurface(resolved);
}

// Readback.

bool GfxDeviceGLES::CaptureScreenshot(const RectInt& region, uint8_t* pixels)
{
    const TextureFormat kRGBA32 = 4;
    // The image describes the caller's memory, which must hold region.height rows of the computed
    // row size.
    ImageReference image(region.width, region.height, int32_t(GetRowBytesFromWidthAndFormat(region.width, kRGBA32)),
                         kRGBA32, pixels);
    return ReadbackImage(image, region, 0, 0);
}

// Reads a region of the first current colour target into the image at the given position, directly
// when GL can produce the image's format and pitch, otherwise through a staging buffer and a CPU
// conversion. The rectangle must fit in the image, since nothing here clips it. False means a
// missing target or image data, an integer source, or a refused conversion.
bool GfxDeviceGLES::ReadbackImage(ImageReference& image, const RectInt& region, int32_t destinationX,
                                  int32_t destinationY)
{
    FrameBufferGLES* frameBuffer = GetCurrentFrameBuffer();
    if (frameBuffer == nullptr || image.GetImageData() == nullptr || frameBuffer->GetCurrentSetup().color[0] == nullptr)
        return false;
    frameBuffer->ApplyPendingRenderTargets();
    const int32_t x = region.x, y = region.y, width = region.width, height = region.height;
    // 1.
    const FramebufferHandle draw = m_Api.GetFramebufferBinding(0);
    const FramebufferHandle previousRead = m_Api.GetFramebufferBinding(1);
    m_Api.BindFramebuffer(1, draw);
    RenderSurfaceGLES& source = AsReadbackSurfaceGLES(frameBuffer->GetCurrentSetup().color[0]);
    if (m_Api.IsBackBufferDrawingDiscarded() && (source.backBuffer || (source.flags & kSurfaceFeedsOnlyBackBuffer) != 0))
        m_DiscardedBackBufferRead = true;
    // A surface without a recorded format is given RGBA8, and keeps it, so that the format choices
    // below have something to work from.
    if (!source.backBuffer && source.format == kFormatNone)
        source.format = kFormatRGBA8_UNorm;
    const uint32_t L = EffectiveFormat(source);
    // An integer surface reads only as integers, which no CPU image format holds: GL would refuse the read
    // and leave nothing to convert.
    if (IsIntegerFormat(L))
    {
        DebugStringToFilePrintf(kReadbackSource, __LINE__, kLogModeError,
                                "ReadPixels: integer surfaces (%s) cannot be read back into an image",
                                GetFormatString(L).c_str());
        // The read binding was changed in step 1, so this exit must restore it as well.
        m_Api.BindFramebuffer(1, previousRead);
        return false;
    }
    // If a copy is made, the read binding now points at it; if not, it still points at the draw
    // framebuffer. Either way the glReadPixels calls below read single-sampled pixels without
    // knowing which case applied.
    RenderSurfaceGLES* resolved = MakeResolveSurface(*frameBuffer, source, nullptr);
    // 2.
    const TextureFormat imageFormat = image.GetFormat();
    const uint32_t D = TextureFormatToGraphicsFormat(imageFormat, false);
    const uint32_t bytesPerPixel = GetBytesFromTextureFormat(imageFormat);
    // Address of the first pixel to write: with 64-byte rows and 4 bytes per pixel, destination 2,
    // 3 lies at 3 * 64 + 2 * 4 = 200 bytes.
    uint8_t* address =
        image.GetImageData() + int64_t(destinationY) * image.GetRowBytes() + int64_t(destinationX) * bytesPerPixel;
    // 3.
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // The component count limits the direct read: up to ES 3.2 only four-component formats
    // qualify, desktop levels also allow one component, and the levels between them impose no
    // limit here.
    const uint32_t components = GetColorComponentCount(D) + GetAlphaComponentCount(D);
    const bool levelAllows = gles.level <= kContextLevelES32           ? components == 4
                             : gles.level >= kContextLevelDesktopFirst ? components == 4 || components == 1
                                                                       : true;
    // GL widens half channels into floats in their own order: an image that orders its channels otherwise (alpha
    // first) takes the converting path.
    const bool halfIntoFloat = IsFloat32Format(D) && IsHalfFormat(L) &&
                               std::memcmp(GetDesc(D).swizzle, GetDesc(L).swizzle, sizeof(GetDesc(D).swizzle)) == 0;
    // A row pitch wider than the rectangle is kept by the pack row length from ES 3 on; ES 2.0 has none, and
    // a pitch that is no whole number of pixels has none either: those take the converting path.
    const int32_t packedRow = width * int32_t(bytesPerPixel);
    // With 10 pixels of 4 bytes a packed row is 40 bytes; a 48-byte pitch divides evenly and gives
    // a row length of 12. With 5 pixels of 3 bytes, a 16-byte pitch leaves a remainder and is
    // converted instead.
    const bool pitched = image.GetRowBytes() != packedRow;
    const bool pitchReadable = !pitched || (gles.level >= kContextLevelES30 && bytesPerPixel != 0 &&
                                            image.GetRowBytes() % int32_t(bytesPerPixel) == 0);
    const FormatDescGLES& sourceRow = m_Api.GetFormatDesc(L);
    bool filled = true;
    if (D != kFormatNone && levelAllows && (D == L || halfIntoFloat) && pitchReadable)
    {
        if (pitched)
            m_Api.gl.glPixelStorei(GL_PACK_ROW_LENGTH, image.GetRowBytes() / int32_t(bytesPerPixel));
        m_Api.gl.glReadPixels(x, y, width, height, sourceRow.format, halfIntoFloat ? GL_FLOAT : sourceRow.type,
                              address);
        // The pack row length is context state that affects later reads too. The staging read
        // below and RequestAsyncReadback rely on it being 0, which means rows as wide as the
        // rectangle.
        if (pitched)
            m_Api.gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    else
    {
        // 4.
        const uint32_t staging = IsFloatFormat(L) ? kFormatRGBA32_SFloat : kFormatRGBA8_UNorm;
        const FormatDescGLES& row = m_Api.GetFormatDesc(staging);
        const int32_t stagingRow = GetRowSize(width, staging);
        // A negative height is taken as 0, so the buffer size cannot wrap around to a huge
        // unsigned value through the height.
        std::vector<uint8_t> pixels(size_t(stagingRow) * size_t(std::max(height, 0)));
        m_Api.gl.glReadPixels(x, y, width, height, row.format, row.type, pixels.data());
        // A refused conversion (its error posted) leaves the image untouched, and the read failed.
        filled = BlitConvertRows(pixels.data(), stagingRow, GetTextureFormatFromGraphicsFormat(staging),
                                 uint32_t(width), uint32_t(height), address, image.GetRowBytes(), imageFormat,
                                 uint32_t(width), uint32_t(height));
    }
    // 5.
    m_Api.BindFramebuffer(0, draw);
    ReleaseResolveSurface(resolved);
    // Goes back last, once nothing reads from the resolved copy any more.
    m_Api.BindFramebuffer(1, previousRead);
    return filled;
}

// Registers an existing GL texture under the given ID and draws it stretched over the given
// framebuffer: a 1280x720 texture fills a 1920x1080 framebuffer completely. The record keeps
// pointing at that texture after the call. The result is false when no record can be had or the
// blit program cannot be created.
bool GfxDeviceGLES::BlitShellTexture(TextureID id, uint32_t texture, int32_t width, int32_t height,
                                     uint32_t framebuffer, int32_t framebufferWidth, int32_t framebufferHeight)
{
    GLESTexture* record = m_Textures.GetOrCreate(id);
    if (record == nullptr)
        return false;
    record->texture = texture;
    record->target = GL_TEXTURE_2D;
    record->width = width;
    record->height = height;
    record->mipCount = 1;
    const FramebufferHandle previous = m_Api.GetFramebufferBinding(0);
    m_Api.BindFramebuffer(0, FramebufferHandle{framebuffer, GetCurrentNativeContext()});
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // The clear to transparent black happens before the program is checked, so a failed creation
    // leaves a cleared framebuffer, not old contents.
    m_Api.Clear(GL_COLOR_BUFFER_BIT, zero, false, 0, 1.0f);
    // DrawWithBlitProgram creates the program too but reports nothing, so it is created here to
    // obtain the return value.
    const bool made = BlitProgramGLES::Create(m_BlitProgram, kBlitOutputColorAndAlpha, false);
    if (made)
        DrawWithBlitProgram(width, height, id, RectInt(0, 0, width, height),
                            RectInt(0, 0, framebufferWidth, framebufferHeight));
    m_Api.BindFramebuffer(0, previous);
    return made;
}

// The copy is made now, after the barrier that makes shader writes visible to it; the status says whether
// it could be made.
void GfxDeviceGLES::RequestAsyncReadback(GfxAsyncReadbackData* data, const GfxAsyncReadbackRequest& request)
{
    if (data == nullptr)
        return;
    AsyncReadbackDescription d;
    // Takes sizeof(d) bytes from the request, so both types must keep the same layout; changing
    // one means changing the other.
    std::memcpy(&d, &request, sizeof(d));
    // Set before any check, so that each early return below reports that no copy was made.
    data->SetStatus(GfxAsyncReadbackData::kStatusNone);
    // Format 0 with dimension 0 selects a buffer. The region is then linear: width is the amount
    // to read and x the offset, checked against the buffer size with the other extents at 1.
    if (d.format == 0 && d.dimension == 0)
    {
        BufferGLES* buffer = FindComputeBuffer(uint32_t(d.source));
        if (buffer == nullptr || !IsValidReadbackRegion(d, buffer->GetSize(), 1, 1, 1))
            return;
        GetComputeBufferData(buffer, d.destination, d.width, d.x);
        data->SetStatus(GfxAsyncReadbackData::kStatusDone);
        return;
    }
    // Two-dimensional RGBA8 levels only: one layer, read through a framebuffer of their own.
    const bool rgba8 = d.format == kFormatRGBA8_UNorm || d.format == kFormatRGBA8_SRGB;
    // A source of 0x100000 or above is not looked up as a texture; the null result makes the check
    // below return with the status still None.
    const GLESTexture* texture = d.source < 0x100000 ? m_Textures.Get(TextureID(d.source)) : nullptr;
    if (!rgba8 || d.dimension != 1 || d.depth != 1 || texture == nullptr || texture->texture == 0 ||
        texture->target != GL_TEXTURE_2D ||
        !IsValidReadbackRegion(d, uint32_t(texture->width), uint32_t(texture->height), 1,
                               uint32_t(std::max(texture->mipCount, 1))))
        return;
    IssueBarrierNow(kBarrierKindFramebuffer, texture->imageWriteStamp);
    const FramebufferHandle previous = m_Api.GetFramebufferBinding(1);
    // A framebuffer made for this read alone leaves the attachments of existing framebuffers
    // untouched.
    FramebufferHandle framebuffer = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(1, framebuffer);
    m_Api.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->texture,
                                    GLint(d.mip));
    // The destination must hold width * height * 4 bytes; 64x32 pixels take 8192. The sRGB format
    // is read the same way, as plain RGBA bytes.
    m_Api.gl.glReadPixels(GLint(d.x), GLint(d.y), GLsizei(d.width), GLsizei(d.height), GL_RGBA, GL_UNSIGNED_BYTE,
                          d.destination);
    // The earlier read binding returns before the framebuffer is deleted, so the deleted one is no
    // longer in use.
    m_Api.BindFramebuffer(1, previous);
    m_Api.DeleteFramebuffer(framebuffer, previous);
    data->SetStatus(GfxAsyncReadbackData::kStatusDone);
}
