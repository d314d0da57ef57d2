// Render textures as render targets: activation of a texture (or the back buffer) at a mip, cube face and
// slice, with the pending load and store actions of its surfaces, the resolve of anti-aliased targets that are
// switched away from, the viewport and the projection inversion; and what acts on a target's surfaces: resolves,
// grabs of the current target, discards, mip generation, clearing and the texel-height sign.
#include "Runtime/Graphics/RenderTexture.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/DynamicScaleManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
namespace rendertexture_activation
{
ProfilerMarker s_SetActiveMarker(kProfilerCategoryRender, "RenderTexture.SetActive");
ProfilerMarker s_ResolveMarker(kProfilerCategoryRender, "RenderTexture.ResolveAA");
ProfilerMarker s_GrabPixelsMarker(kProfilerCategoryRender, "RenderTexture.GrabPixels");

// GrabPixelsIntoSurface tests this bit in a surface's flags to refuse surfaces whose contents are
// not kept in memory.
constexpr uint32_t kSurfaceMemoryless = kSurfaceCreateStoreNotNeeded;

// Counts the levels down to 1x1 from the larger edge: 256x64 halves eight times and gives 9,
// 100x30 gives 7. Sizes of 1 or less give 1, so the result minus one is always a valid upper bound
// for a clamp.
int32_t FullMipCount(int32_t width, int32_t height)
{
    int32_t largest = std::max(width, height), count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}

// Each edge at the floor of its value plus one half.
RectInt ToPixels(const Rectf& rect)
{
    // The edges are rounded, not the size, so that rectangles sharing an edge still share it in
    // pixels. With x 0.3 and width 1.4 the edges 0.3 and 1.7 become 0 and 2, a width of 2, while
    // rounding the width alone would give 1.
    const int32_t x0 = int32_t(std::floor(rect.x + 0.5f)), y0 = int32_t(std::floor(rect.y + 0.5f));
    const int32_t x1 = int32_t(std::floor(rect.x + rect.width + 0.5f));
    const int32_t y1 = int32_t(std::floor(rect.y + rect.height + 0.5f));
    return RectInt(x0, y0, x1 - x0, y1 - y0);
}

// Halves go towards positive infinity: 2.5 gives 3 and -0.5 gives 0, where std::round would give
// -1.
int32_t RoundHalfUp(float value)
{
    return int32_t(std::floor(value + 0.5f));
}

// Takes the surface's pending actions into the setup; flag bits may still refuse the load.
void ConsumePendingActions(RenderSurfaceBase& surface, bool dontLoad, uint8_t& load, uint8_t& store)
{
    // The refusal below comes after this call, so the load action handed back here cannot
    // overwrite it. The store action stays as the call left it.
    GraphicsHelper::TakePendingActions(surface, load, store);
    if (dontLoad)
        load = kLoadActionDontCare;
}

// True for a texture whose samples have to be copied into its single-sample surface before it can
// be read. Null is accepted, since GetActive returns it for a target that belongs to no render
// texture.
bool NeedsResolveOnSwitch(const RenderTexture* texture)
{
    return texture != nullptr && texture->GetAntiAliasing() >= 2 && !texture->GetBindTextureMS() &&
           (texture->GetRenderTextureDesc().flags & kRenderTextureNoResolvedColorSurface) == 0;
}
} // namespace rendertexture_activation
} // namespace

// Binds one texture by handing its own colour and depth surfaces to the overload below; null
// selects the back buffer.
bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t face, int32_t slice, uint32_t flags)
{
    if (!HasGfxDevice())
        return false;
    ProfilerMarkerScope scope(rendertexture_activation::s_SetActiveMarker);
    if (texture != nullptr)
    {
        // A texture may be made active before it was ever created. If creation fails, the back
        // buffer is bound in its place and the result can still be true, so true does not prove
        // that this texture is the target.
        texture->Create();
        if (!texture->IsCreated())
            texture = nullptr;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    if (texture != nullptr)
    {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        // Without mip maps only level 0 exists, whatever the caller asks for. The upper bound is
        // the texture's own mip count, which the overload below cannot know; it clamps to the full
        // chain of the surface size.
        mipLevel = texture->HasMipMap() ? std::clamp(mipLevel, 0, texture->CountMipmaps() - 1) : 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActive(1, &color, depth, texture, mipLevel, face, slice, flags);
}

// Works on bare surfaces; texture is their owner, or null when there is none, and serves the
// viewport and the projection only. The order matters: the old targets must be resolved while they
// are still bound, and the viewport is set after the switch.
bool RenderTexture::SetActive(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                              RenderTexture* texture, int32_t mipLevel, int32_t face, int32_t slice, uint32_t flags)
{
    using namespace rendertexture_activation;
    if (!HasGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const GraphicsCaps& caps = GetGraphicsCaps();
    count = std::clamp(count, 1, int32_t(kMaxColorRenderTargets));

    // 2. The setup, with the surfaces' pending actions.
    RenderTargetSetup setup;
    // Colour slots from count upwards stay null, with load and store actions of 0.
    std::memset(&setup, 0, sizeof(setup));
    for (int32_t i = 0; i < count; ++i)
    {
        // A null entry stands for the back buffer's colour surface. A null depth, in contrast,
        // stays null.
        RenderSurfaceBase* surface = colors[i] != nullptr ? colors[i] : device.GetBackBufferColorSurface();
        setup.color[i] = surface;
        if (surface != nullptr)
            ConsumePendingActions(*surface, (flags & kSetActiveDontLoadColor) != 0, setup.colorLoadAction[i],
                                  setup.colorStoreAction[i]);
    }
    setup.colorCount = count;
    setup.depth = depth;
    if (depth != nullptr)
        ConsumePendingActions(*depth, (flags & kSetActiveDontLoadDepth) != 0, setup.depthLoadAction,
                              setup.depthStoreAction);
    RenderSurfaceBase* first = setup.color[0];
    // The null test has to come first, because the mip clamp in the next line reads the surface's
    // size for anything that is not the back buffer.
    const bool backBuffer = first == nullptr || first->backBuffer != 0;
    setup.mipLevel = backBuffer ? 0 : std::clamp(mipLevel, 0, FullMipCount(first->width, first->height) - 1);
    setup.cubemapFace = face;
    setup.depthSlice = slice;
    // The resolve request is translated from one flag set to the other, but the skip flag passes
    // through unchanged. The test of kSetupSkipResolve below therefore relies on both constants
    // having the same bit.
    setup.flags = ((flags & kSetActiveResolveBoundTargets) ? uint32_t(kSetupResolveBoundTargets) : 0u) |
                  (flags & (kSetActiveDeviceFlag | kSetActiveSkipResolve));

    // 3. Memoryless surfaces neither load nor store.
    GraphicsHelper::ValidateMemorylessActions(setup);

    // 4. Anti-aliased targets switched away from (or kept, when asked) are resolved first.
    if ((setup.flags & kSetupSkipResolve) == 0)
    {
        const int32_t active = device.GetActiveRenderTargetCount();
        for (int32_t i = 0; i < active; ++i)
        {
            RenderSurfaceBase* bound = device.GetActiveRenderColorSurface(i);
            if (bound == nullptr)
                continue;
            // With A and B bound and only A in the new setup, B is resolved and A is left alone,
            // as it is still being rendered into. With kSetupResolveBoundTargets A is resolved as
            // well.
            const bool kept = std::find(setup.color, setup.color + count, bound) != setup.color + count;
            if (kept && (setup.flags & kSetupResolveBoundTargets) == 0)
                continue;
            // GetActive asks the device for its current targets, so this loop gives the right
            // owners only before the new setup is applied.
            RenderTexture* previous = GetActive(i);
            if (NeedsResolveOnSwitch(previous))
                previous->ResolveAntiAliasedSurface();
        }
    }

    // 5.
    device.SetRenderTargetsValidated(setup);

    // 6. The target's size at the mip.
    int32_t width = 1, height = 1;
    if (first != nullptr)
    {
        // The shorter edge reaches zero first: 1024x256 at mip 9 would be 2x0, and the lower bound
        // makes it 2x1.
        width = std::max(1, int32_t(first->width) >> setup.mipLevel);
        height = std::max(1, int32_t(first->height) >> setup.mipLevel);
        if ((first->flags & kSurfaceCreateDynamicScale) != 0)
        {
            const DynamicScaleManager& scale = GetDynamicScaleManager();
            // Scaled sizes are rounded up, so a partly covered last pixel still belongs to the
            // target: 101 at a scale of 0.5 gives 51.
            width = int32_t(std::ceil(float(width) * scale.GetWidthScale()));
            height = int32_t(std::ceil(float(height) * scale.GetHeightScale()));
        }
    }

    // 7. The viewport.
    const int32_t stereoMode = GetCurrentCameraStereoMode();
    if ((flags & kSetActiveKeepViewport) == 0)
    {
        // The whole mip is the default. Only the back buffer and stereo rendering ask the camera
        // for a viewport, so an ordinary texture gets its full area even while a camera is
        // rendering.
        Rectf viewport(0, 0, float(width), float(height));
        if (backBuffer || stereoMode != 0)
        {
            // The back buffer is asked for as non-stereo even when the camera renders in stereo.
            const bool stereo = !backBuffer && stereoMode != 0;
            if (!GetRenderingCameraViewport(texture, stereo, width, height, viewport))
            {
                if (stereo && texture != nullptr)
                    viewport = Rectf(0, 0, float(texture->GetWidth()), float(texture->GetHeight()));
                else if (const ScreenManager* screen = GetScreenManagerPtr())
                    viewport = Rectf(0, 0, float(screen->GetWidth()), float(screen->GetHeight()));
            }
        }
        device.SetViewport(ToPixels(viewport));
    }

    // 8. The eyes' viewports of single-pass stereo.
    if (device.GetSinglePassStereo() != 0)
    {
        // The eye rectangles are worked out relative to this one, the full unit square unless a
        // stereo camera supplies its own normalised viewport.
        Rectf reference(0, 0, 1, 1);
        Rectf cameraViewport;
        if (stereoMode != 0 && GetCurrentCameraNormalizedViewport(cameraViewport))
            reference = cameraViewport;
        if (IVRDevice* vr = GetIVRDevice())
            for (int32_t eye = 0; eye < 2; ++eye)
            {
                Rectf eyeRect;
                if (!vr->GetDoubleWideEyeViewport(eye, device.GetSinglePassStereo(), &reference, &eyeRect))
                    continue;
                // The eye rectangle is a fraction of the target: (0.5, 0, 0.5, 1) in a 2000x1000
                // target becomes (1000, 0, 1000, 1000). Position and size are rounded separately
                // here, unlike in ToPixels.
                device.SetStereoViewport(eye, RectInt(RoundHalfUp(eyeRect.x * width), RoundHalfUp(eyeRect.y * height),
                                                      RoundHalfUp(eyeRect.width * width),
                                                      RoundHalfUp(eyeRect.height * height)));
            }
    }

    // 9. Projection inversion.
    const bool invert = texture != nullptr && !backBuffer &&
                        (texture->m_Desc.flags & kRenderTextureAllowVerticalFlip) != 0 && !caps.hasNoProjectionFlip;
    // Set on every switch, also to false, or the inversion of the previous target would carry over
    // to this one.
    device.SetInvertProjectionMatrix(invert);
    // Remembers which way up the contents are about to be drawn; resolving into another texture
    // passes this on.
    if (texture != nullptr)
        texture->m_Upright = !invert;
    return true;
}

// Finds the owner of a bound surface through the map that creation fills. When the slot has no
// colour surface the depth surface is looked up instead, so any empty slot can answer with the
// depth surface's owner. Null means no device, no map or nothing bound.
RenderTexture* RenderTexture::GetActive(int32_t index)
{
    const RenderTextureMap* map = GetRenderTextureMap();
    if (map == nullptr || !HasGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(index);
    if (surface == nullptr)
        surface = device.GetActiveRenderDepthSurface();
    return surface != nullptr ? map->Find(surface) : nullptr;
}

// The same test that SetActive makes for the projection, without its check for the back buffer, so
// a caller can ask before the texture is bound.
bool RenderTexture::NeedsProjectionInversion(const RenderTexture* texture)
{
    return texture != nullptr && (texture->m_Desc.flags & kRenderTextureAllowVerticalFlip) != 0 &&
           !GetGraphicsCaps().hasNoProjectionFlip;
}

// Copies the samples into the texture's own single-sample surface. Textures without one, such as
// those with a single sample or those sampled directly, return without doing anything.
void RenderTexture::ResolveAntiAliasedSurface()
{
    if (m_ResolvedColorSurface == nullptr || m_ColorSurface == nullptr || !HasGfxDevice())
        return;
    using rendertexture_activation::s_ResolveMarker;
    ProfilerMarkerScope scope(s_ResolveMarker);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(&s_ResolveMarker);
    device.ResolveColorSurface(m_ColorSurface, m_ResolvedColorSurface);
    device.EndProfileEvent(&s_ResolveMarker);
}

void RenderTexture::ResolveAntiAliasedSurface(RenderTexture& target)
{
    if (target.m_ColorSurface == nullptr || m_ColorSurface == nullptr || !HasGfxDevice())
        return;
    using rendertexture_activation::s_ResolveMarker;
    ProfilerMarkerScope scope(s_ResolveMarker);
    GfxDevice& device = GetGfxDevice();
    device.BeginProfileEvent(&s_ResolveMarker);
    device.ResolveColorSurface(m_ColorSurface, target.m_ColorSurface);
    device.EndProfileEvent(&s_ResolveMarker);
    // The resolve copies the pixels as they lie, so the target takes over the orientation of the
    // source.
    target.m_Upright = m_Upright;
}

// Cuts off what lies left of or below zero and shrinks the size by the same amount: x -10 with
// width 100 becomes x 0 with width 90. The size is then limited to the texture's, which receives
// the pixels; x and y are not limited upwards.
void RenderTexture::ClampGrabRect(int32_t textureWidth, int32_t textureHeight, int32_t& x, int32_t& y, int32_t& width,
                                  int32_t& height)
{
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, textureWidth);
    height = std::min(height, textureHeight);
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height)
{
    ProfilerMarkerScope scope(rendertexture_activation::s_GrabPixelsMarker);
    // Create returns true at once for an existing texture, so the grab also works on one that was
    // never rendered into.
    if (!Create())
        return;
    ClampGrabRect(m_Desc.width, m_Desc.height, x, y, width, height);
    GrabPixelsIntoSurface(x, y, width, height);
}

void RenderTexture::GrabPixelsIntoSurface(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // With anti-aliasing the single-sample copy is the surface that holds the texture ID, so the
    // grabbed pixels have to go there to be seen by shaders.
    RenderSurfaceBase* surface =
        m_Desc.antiAliasing > 1 && m_ResolvedColorSurface != nullptr ? m_ResolvedColorSurface : m_ColorSurface;
    if (surface == nullptr || !HasGfxDevice())
        return;
    if ((surface->flags & rendertexture_activation::kSurfaceMemoryless) != 0)
    {
        ErrorStringObject(
            "Cannot grab pixels into RenderTexture from memoryless texture. Remove memoryless flag from Texture.",
            GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(surface, RectInt(x, y, width, height));
    ++device.GetFrameStats().GetDrawStats().grabIntoRenderTextures;
}

// A null texture means the back buffer. A texture that is not created has nothing to discard and
// is not created for it.
void RenderTexture::DiscardSurfaceContents(RenderTexture* texture, bool color, bool depth)
{
    if (!HasGfxDevice() || (texture != nullptr && !texture->IsCreated()))
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* colorSurface = texture != nullptr ? texture->m_ColorSurface : device.GetBackBufferColorSurface();
    RenderSurfaceBase* resolved = texture != nullptr ? texture->m_ResolvedColorSurface : nullptr;
    RenderSurfaceBase* depthSurface = texture != nullptr ? texture->m_DepthSurface : device.GetBackBufferDepthSurface();
    if (color)
    {
        if (colorSurface != nullptr)
            device.DiscardContents(colorSurface);
        // The multisampled surface and its resolved copy are separate surfaces, so discarding
        // colour has to name both.
        if (resolved != nullptr)
            device.DiscardContents(resolved);
    }
    if (depth && depthSurface != nullptr)
        device.DiscardContents(depthSurface);
}

// Each precondition has its own message and only the first one that fails is reported. A texture
// with automatic mips is refused, as an explicit call is meant for the manual mode only.
void RenderTexture::GenerateMips()
{
    if (m_ColorSurface == nullptr)
    {
        ErrorStringObject(
            "RenderTexture.GenerateMips failed: render texture is not rendered into yet, or does not have "
            "a color surface.",
            GetInstanceID());
        return;
    }
    if (!GetMipMap())
    {
        ErrorStringObject("RenderTexture.GenerateMips failed: render texture does not have mip maps (set useMipMap to "
                          "true).",
                          GetInstanceID());
        return;
    }
    if (GetAutoGenerateMips())
    {
        ErrorStringObject("RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated "
                          "automatically (set autoGenerateMips to false to disable that behavior).",
                          GetInstanceID());
        return;
    }
    if (HasGfxDevice())
        GetGfxDevice().GenerateMips(m_ColorSurface);
}

// Clears colour to transparent black and depth to 1. If the texture is not bound, it is bound for
// the clear and the previous surfaces are put back.
void RenderTexture::ClearAll()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const ColorRGBAf clearColor(0, 0, 0, 0);
    const int32_t active = device.GetActiveRenderTargetCount();
    for (int32_t i = 0; i < active; ++i)
        if (GetActive(i) == this)
        {
            device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
            return;
        }
    RenderSurfaceBase* savedColors[kMaxColorRenderTargets] = {};
    const int32_t savedCount = std::clamp(active, 0, int32_t(kMaxColorRenderTargets));
    for (int32_t i = 0; i < savedCount; ++i)
        savedColors[i] = device.GetActiveRenderColorSurface(i);
    RenderSurfaceBase* savedDepth = device.GetActiveRenderDepthSurface();
    // Everything about the current target has to be read before the switch below replaces it; the
    // face comes from the device's built-in parameters.
    const int32_t savedFace = device.GetBuiltinParamValues().renderTargetWords[1];
    const RectInt savedViewport = device.GetViewport();
    SetActive(this, 0, -1, m_Desc.dimension == kTexDim2DArray ? -1 : 0, 0);
    device.Clear(kGfxClearAll, clearColor, 1.0f, 0);
    if (savedCount > 0)
    {
        const bool arrayTarget = savedColors[0] != nullptr && savedColors[0]->dim == uint32_t(kTexDim2DArray);
        // The surfaces are restored without an owning texture. Null entries in savedColors come
        // back as the back buffer's colour surface.
        SetActive(savedCount, savedColors, savedDepth, nullptr, 0, savedFace, arrayTarget ? -1 : 0, 0);
    }
    // Has to come last: both SetActive calls pass no kSetActiveKeepViewport and so set a viewport
    // of their own.
    device.SetViewport(savedViewport);
    ++m_UpdateCount;
}

void RenderTexture::SetTexelHeightSign(bool upright)
{
    if (GetGraphicsCaps().hasNoProjectionFlip)
        return;
    // Starting from the absolute value makes repeated calls harmless: 0.01 becomes -0.01 when not
    // upright and stays there, instead of changing sign with each call.
    const float magnitude = std::fabs(m_TexelSizeY);
    m_TexelSizeY = upright ? magnitude : -magnitude;
}

// Passes the hint to each surface that exists. A texture that is not created is left alone rather
// than created.
void RenderTexture::SetSurfacesUsedHint(bool used)
{
    if (!IsCreated() || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (RenderSurfaceBase* surface : {m_ColorSurface, m_ResolvedColorSurface})
        if (surface != nullptr)
            device.NotifyColorSurfaceReleased(surface, used);
    if (m_DepthSurface != nullptr)
        device.NotifyDepthSurfaceReleased(m_DepthSurface, used);
}

// The mask selects the surfaces: 2 the colour surface, 4 its resolved copy, 8 and 16 the depth
// surface, once with false and once with true. Bits can be combined, so 24 notifies the depth
// surface twice.
void RenderTexture::SetSurfacesActionHint(uint32_t mask, uint32_t first, uint32_t second, bool flag, float value)
{
    if (!IsCreated() || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if ((mask & 2) != 0 && m_ColorSurface != nullptr)
        device.NotifyColorSurfaceAcquired(m_ColorSurface, first, second, flag, value);
    if ((mask & 4) != 0 && m_ResolvedColorSurface != nullptr)
        device.NotifyColorSurfaceAcquired(m_ResolvedColorSurface, first, second, flag, value);
    if ((mask & 8) != 0 && m_DepthSurface != nullptr)
        device.NotifyDepthSurfaceAcquired(m_DepthSurface, false, first, second, flag, value);
    if ((mask & 16) != 0 && m_DepthSurface != nullptr)
        device.NotifyDepthSurfaceAcquired(m_DepthSurface, true, first, second, flag, value);
}
