/*
 * Splits a camera list into runs of neighbouring cameras that share a target, and decides for each
 * run which texture its cameras draw into. BuildCameraStacks makes the runs; a
 * CameraStackRenderingState then takes one through BeginStack, or a lone camera through
 * BeginSingleCamera, and reduces its needs to a target type that the later target queries switch
 * on. The intermediate target is allocated by the first query that needs it, so the needs must be
 * settled before that. It and the pooled temporaries live until ReleaseTemporaries.
 * CameraStackScope wraps this for one camera and restores the render manager's previous camera and
 * stack when it ends.
 */
#include "Runtime/Camera/CameraStack.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
// The active tier's HDR switch; on while no graphics settings are loaded (tests that make none).
bool TierAllowsHDR()
{
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    return tier == nullptr || tier->useHDR;
}

bool IsActiveAndEnabledCamera(const Camera* camera)
{
    return camera != nullptr && camera->IsActiveAndEnabled();
}

bool HasImageFilters(const Camera& camera)
{
    return camera.GetImageFilters().HasImageFilters();
}

// The VR device scales its eye viewports only while the stack renders with the forward path.
void AllowRenderViewportScale(bool deferred)
{
    IVRDevice* device = GetIVRDevice();
    if (device != nullptr && device->IsActive())
        device->SetRenderViewportScaleSupported(!deferred);
}
} // namespace

// Half floats are the fallback and are returned without a support check. With hdrMode 2 on a
// device that can't render into the packed format, the preferred branch falls through to them.
uint32_t GetCameraTargetFormat(bool hdr)
{
    if (!hdr)
        return kFormatRGBA8_UNorm;
    // The tier may prefer a format: 1 half floats, 2 the packed small floats, each when it can be rendered into.
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    if (tier != nullptr && tier->useHDR && (tier->hdrMode == 1 || tier->hdrMode == 2))
    {
        const uint32_t preferred = tier->hdrMode == 2 ? kFormatRG11B10_UFloat : kFormatRGBA16_SFloat;
        if (GetGraphicsCaps().IsFormatSupported(preferred, kUsageRender, kFormatSupportExact))
            return preferred;
    }
    return kFormatRGBA16_SFloat;
}

// Captures where the camera draws, so that two cameras can be compared by value without going back
// to either of them.
CameraStackTargetKey CameraStackTargetKey::Of(const Camera& camera)
{
    CameraStackTargetKey key;
    key.viewport = camera.GetNormalizedViewportRect();
    key.targetTexture = camera.GetTargetTexture();
    // With no device this is null, and then every color buffer that is set counts as offscreen.
    RenderSurfaceBase* backBuffer = HasGfxDevice() ? GetGfxDevice().GetBackBufferColorSurface() : nullptr;
    for (int i = 0; i < 8; ++i)
    {
        key.colorBuffers[i] = camera.GetTargetColorBuffer(i);
        // A camera pointed explicitly at the back buffer is still an onscreen camera, so that
        // surface stays out of the count that ComputeTargetType and FeedsOnlyBackBuffer test.
        if (key.colorBuffers[i] != nullptr && key.colorBuffers[i] != backBuffer)
            ++key.offscreenColorBufferCount;
    }
    key.depthBuffer = camera.GetTargetDepthBuffer();
    key.targetDisplay = 0;
    key.stereoEnabled = camera.IsStereoEnabled();
    return key;
}

// The viewport is compared exactly, so a tiny difference already splits two cameras into separate
// stacks. The offscreen count is left out because it is derived from the color buffers compared
// here.
bool CameraStackTargetKey::operator==(const CameraStackTargetKey& other) const
{
    if (targetDisplay != other.targetDisplay || stereoEnabled != other.stereoEnabled)
        return false;
    if (!(viewport.x == other.viewport.x && viewport.y == other.viewport.y && viewport.width == other.viewport.width &&
          viewport.height == other.viewport.height))
        return false;
    if (targetTexture != other.targetTexture || depthBuffer != other.depthBuffer)
        return false;
    return std::equal(colorBuffers, colorBuffers + 8, other.colorBuffers);
}

// The result lies between 1 and 8. A quality setting of 0 becomes 1, so callers can test for "no
// multisampling" with a plain comparison against 1.
int32_t GetCameraMSAASamples()
{
    if (!GetGraphicsCaps().hasMultiSample)
        return 1;
    QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t samples = quality != nullptr ? quality->GetCurrent().antiAliasing : 1;
    return std::clamp(samples, 1, 8);
}

// List order is kept and only neighbours merge: targets A, A, B, A give three stacks, not two. A
// skipped camera doesn't end a run, so A, a disabled B, A give one stack.
void BuildCameraStacks(const dynamic_array<InstanceID>& cameraList, dynamic_array<CameraStack>& stacks)
{
    stacks.clear();
    CameraStackTargetKey previous;
    for (InstanceID id : cameraList)
    {
        Camera* camera = PPtr<Camera>::FromInstanceID(id);
        if (!IsActiveAndEnabledCamera(camera))
            continue;
        const CameraStackTargetKey key = CameraStackTargetKey::Of(*camera);
        // The empty test has to come first: the first camera's key may equal the default key in
        // previous, and stacks.back() below needs an element.
        if (stacks.empty() || key != previous)
            stacks.emplace_back();
        previous = key;
        CameraStack& stack = stacks.back();
        stack.cameras.push_back(PPtr<Camera>(camera));
        // Needs are ORed over the run, because its cameras share one target: a single camera with
        // image filters moves the whole stack to an intermediate target.
        stack.needsIntermediate |= HasImageFilters(*camera) || camera->GetForceIntoRT();
        stack.hasCommandBufferEffects |= camera->GetImageFilters().GetCommandBufferFilterCount() > 0;
        stack.hdr |= camera->GetHDR();
        const int32_t path = camera->GetRenderingPath();
        stack.deferred |= path == 2 || path == 3;
        stack.msaa |= camera->GetAllowMSAA();
        stack.dynamicResolution |= camera->GetAllowDynamicResolution() && GetGraphicsCaps().hasDynamicResolution;
        stack.key = key;
    }
    // These limits wait until all cameras are in, since a later camera can turn a stack deferred
    // after an earlier one has already asked for MSAA.
    const int32_t samples = GetCameraMSAASamples();
    for (CameraStack& stack : stacks)
    {
        if (stack.deferred || samples <= 1)
            stack.msaa = false;
        stack.hdr = stack.hdr && TierAllowsHDR();
    }
}

// Hands back the textures before forgetting the cameras and the key, leaving the state as if no
// stack had begun.
void CameraStackRenderingState::Reset()
{
    ReleaseTemporaries();
    m_TargetType = kStackTargetIntermediate;
    m_CurrentCamera = m_FirstCamera = m_LastCamera = m_LeftEyeCamera = m_RightEyeCamera = nullptr;
    m_Key = CameraStackTargetKey();
    m_NeedsIntermediate = m_HasCommandBufferEffects = m_Hdr = m_Deferred = m_Msaa = m_DynamicResolution = false;
    m_FirstStack = m_HasCommandBuffers = false;
    m_EyeIndex = 0;
}

// Copies the stack's needs and picks its target type. It neither sets the current camera nor
// releases a target that is already allocated, and GetCurrentTarget would go on returning that
// one, so call ReleaseTemporaries between stacks.
void CameraStackRenderingState::BeginStack(const CameraStack& stack, bool isFirstStack)
{
    m_NeedsIntermediate = stack.needsIntermediate;
    m_HasCommandBufferEffects = stack.hasCommandBufferEffects;
    m_Hdr = stack.hdr;
    m_Deferred = stack.deferred;
    m_Msaa = stack.msaa;
    m_DynamicResolution = stack.dynamicResolution;
    m_HasCommandBuffers = stack.hasCommandBuffers;
    m_Key = stack.key;
    m_FirstStack = isFirstStack;
    AllowRenderViewportScale(m_Deferred);
    m_FirstCamera = stack.cameras.empty() ? nullptr : static_cast<Camera*>(stack.cameras.front());
    m_LastCamera = stack.cameras.empty() ? nullptr : static_cast<Camera*>(stack.cameras.back());
    // A last camera of one eye pairs with a stereo camera before it, which then draws the other eye.
    m_LeftEyeCamera = m_RightEyeCamera = nullptr;
    if (m_LastCamera != nullptr)
    {
        // Target eye 2 is the right eye and 1 the left. For a stereo camera followed by a camera
        // with target eye 2, the last becomes the right eye's camera and the one before it the
        // left eye's.
        if (m_LastCamera->GetTargetEye() == 2)
            m_RightEyeCamera = m_LastCamera;
        else if (m_LastCamera->GetTargetEye() == 1)
            m_LeftEyeCamera = m_LastCamera;
        Camera* before =
            stack.cameras.size() >= 2 ? static_cast<Camera*>(stack.cameras[stack.cameras.size() - 2]) : nullptr;
        // If the last camera isn't bound to one eye, both eye cameras are still null here, neither
        // test below matches, and no pair is made.
        if (before != nullptr && before->IsStereoEnabled())
        {
            if (m_LeftEyeCamera == m_LastCamera)
                m_RightEyeCamera = before;
            else if (m_RightEyeCamera == m_LastCamera)
                m_LeftEyeCamera = before;
        }
    }
    // Has to come last, as it reads the key and the flags set above.
    m_TargetType = ComputeTargetType();
}

// Treats the camera as a first stack of one, with the same HDR and MSAA limits that
// BuildCameraStacks applies. The target is fetched at once and also stored on the camera.
RenderTexture* CameraStackRenderingState::BeginSingleCamera(Camera& camera)
{
    m_FirstStack = true;
    m_NeedsIntermediate = HasImageFilters(camera) || camera.GetForceIntoRT();
    const int32_t path = camera.GetRenderingPath();
    m_Deferred = path == 2 || path == 3;
    AllowRenderViewportScale(m_Deferred);
    m_Hdr = camera.GetHDR() && TierAllowsHDR();
    m_Msaa = !m_Deferred && camera.GetAllowMSAA() && GetCameraMSAASamples() > 1;
    m_DynamicResolution = camera.GetAllowDynamicResolution() && GetGraphicsCaps().hasDynamicResolution;
    m_Key = CameraStackTargetKey::Of(camera);
    // Set before the target is fetched: allocating it asks FirstCameraKeepsPreviousContents, which
    // compares the current camera with the first one.
    m_CurrentCamera = m_FirstCamera = m_LastCamera = &camera;
    m_LeftEyeCamera = m_RightEyeCamera = nullptr;
    m_TargetType = ComputeTargetType();
    RenderTexture* target = GetCurrentTarget();
    camera.SetCurrentTargetTexture(target);
    return target;
}

// Drawing straight into the eye texture is the exception. It takes a full viewport, a forward
// non-HDR first stack, and no filters or command buffers; all else goes through an intermediate
// target.
CameraStackTargetType CameraStackRenderingState::ComputeStereoTargetType() const
{
    const Rectf& v = m_Key.viewport;
    const bool full = std::fabs(v.x) <= 1e-6f && std::fabs(v.y) <= 1e-6f && std::fabs(v.width - 1) <= 1e-6f &&
                      std::fabs(v.height - 1) <= 1e-6f;
    IVRDevice* device = GetIVRDevice();
    if (!full || device == nullptr || device->GetEyeTexture(0) == nullptr || m_NeedsIntermediate || m_Hdr ||
        m_Deferred || m_HasCommandBuffers || !m_FirstStack)
        return kStackTargetStereoIntermediate;
    // The eye texture can take multisampled drawing directly only if the device resolves it by
    // itself, and array textures depend on a capability of their own. Otherwise the stack draws
    // into its own target, which EndStereo resolves.
    if (m_Msaa)
    {
        const bool array = device->GetEyeTextureDimension() == kTexDim2DArray;
        const GraphicsCaps& caps = GetGraphicsCaps();
        if (array ? !caps.hasMultiviewMultiSampleAutoResolve : !caps.hasMultiSampleAutoResolve)
            return kStackTargetStereoResolve;
    }
    return kStackTargetStereoEye;
}

// The order of the tests matters: stereo comes first, then a target texture, then explicit color
// buffers, and only then the choice between back buffer and intermediate target.
CameraStackTargetType CameraStackRenderingState::ComputeTargetType() const
{
    if (m_Key.stereoEnabled)
        return ComputeStereoTargetType();
    if (RenderTexture* texture = m_Key.targetTexture)
    {
        if (m_HasCommandBufferEffects)
            return kStackTargetIntermediate;
        // A normalized format would clip HDR values above 1, so they are kept in a float target
        // first. Depth formats are exempt, as they hold no color.
        if (m_Hdr && !IsFloatFormat(texture->GetColorFormat()) && !IsDepthFormat(texture->GetColorFormat()))
            return kStackTargetIntermediate;
        if (!m_Deferred)
            return kStackTargetCamera;
        // Deferred rendering here has no MSAA, so a multisampled texture is reached through a
        // single-sampled intermediate.
        return texture->GetAntiAliasing() > 1 ? kStackTargetIntermediate : kStackTargetCamera;
    }
    // Forward cameras draw straight into their own buffers, even with filters or HDR. A deferred
    // one falls through to the intermediate target below.
    if (!m_Deferred && m_Key.offscreenColorBufferCount > 0)
        return kStackTargetCamera;
    if (m_NeedsIntermediate || m_Hdr || m_Deferred || m_DynamicResolution)
        return kStackTargetIntermediate;
    // With 4 quality samples and a stack that doesn't want MSAA, this fails and the stack gets an
    // intermediate target, which is then allocated with 1 sample.
    if (m_Msaa || GetCameraMSAASamples() == 1)
        return kStackTargetBackBuffer;
    return kStackTargetIntermediate;
}

bool CameraStackRenderingState::FeedsOnlyBackBuffer() const
{
    // Command buffers and image effects may copy the target elsewhere, and a first camera that keeps the
    // previous contents reads what an earlier frame left.
    return m_TargetType == kStackTargetIntermediate && m_Key.targetTexture == nullptr &&
           m_Key.offscreenColorBufferCount == 0 && m_Key.colorBuffers[0] == nullptr && m_Key.depthBuffer == nullptr &&
           !m_Key.stereoEnabled && !m_NeedsIntermediate && !m_HasCommandBuffers && !m_HasCommandBufferEffects &&
           !FirstCameraKeepsPreviousContents();
}

// Sets or clears just this one bit on the target's surfaces. Texture 0 is enough, since the bit is
// only set for targets that aren't stereo.
void CameraStackRenderingState::MarkTargetFeedsOnlyBackBuffer(bool feeds)
{
    RenderTexture* texture = m_StereoTarget.GetTexture(0);
    if (texture == nullptr)
        return;
    for (RenderSurfaceBase* surface :
         {texture->GetColorSurface(), texture->GetResolvedColorSurface(), texture->GetDepthSurface()})
        if (surface != nullptr)
            surface->flags = feeds ? (surface->flags | kSurfaceFeedsOnlyBackBuffer)
                                   : (surface->flags & ~uint32_t(kSurfaceFeedsOnlyBackBuffer));
}

// Allocates the stack's own target on first use and returns the same one afterwards, so a flag
// changed after the first call no longer affects its size, format or samples.
RenderTexture* CameraStackRenderingState::GetCurrentTarget()
{
    switch (m_TargetType)
    {
    // This is null when the camera draws into explicit color buffers, so a null result doesn't by
    // itself mean the back buffer.
    case kStackTargetCamera:
        return m_Key.targetTexture;
    case kStackTargetBackBuffer:
        return nullptr;
    case kStackTargetStereoEye:
        return GetEyeTexture();
    default:
        break;
    }
    if (!m_StereoTarget.IsAllocated())
    {
        RenderTextureDesc desc;
        desc.width = -1;
        desc.height = -1;
        IVRDevice* device = GetIVRDevice();
        // A stereo type without a device or eye texture falls back to a plain 2D target.
        const bool stereo =
            m_TargetType != kStackTargetIntermediate && device != nullptr && device->GetEyeTexture(0) != nullptr;
        if (stereo)
        {
            const RenderTextureDesc eye = device->GetEyeTextureDescriptor();
            // Per eye, the key's viewport of the eye texture.
            desc = eye;
            // Rounds to the nearest pixel: an eye width of 1001 with a viewport width of 0.5 gives
            // 500.5, which becomes 501.
            desc.width = int32_t(std::floor(float(eye.width) * m_Key.viewport.width + 0.5f));
            desc.height = int32_t(std::floor(float(eye.height) * m_Key.viewport.height + 0.5f));
        }
        desc.antiAliasing = m_Msaa ? GetCameraMSAASamples() : 1;
        desc.colorFormat = GetCameraTargetFormat(m_Hdr);
        desc.depthFormat = kDepthFormat24Stencil;
        // In stereo the dimension copied from the eye descriptor stays, so array eye textures get
        // an array target.
        if (!stereo)
            desc.dimension = kTexDim2D;
        uint32_t flags = 0x86u;
        if (stereo && m_TargetType == kStackTargetStereoResolve)
            flags = GetGraphicsCaps().hasNoProjectionFlip ? 0x106u : 0x186u;
        // A device that takes the eyes' depth copies it out of these targets.
        if (stereo && device->ShouldSubmitDepth())
            flags |= kRenderTextureSampleableDepth;
        desc.flags = IsDynamicallyScaled() ? (flags | 0x400u) : flags;
        m_StereoTarget.Allocate(desc);
        MarkTargetFeedsOnlyBackBuffer(!stereo && FeedsOnlyBackBuffer());
    }
    return m_StereoTarget.GetTexture(int32_t(m_EyeIndex));
}

// Pass true for the target to work in, false for the one where the current camera's result should
// end up. The two differ only for cameras that finish a stack or an eye.
RenderTexture* CameraStackRenderingState::GetTargetTexture(bool intermediate)
{
    switch (m_TargetType)
    {
    case kStackTargetBackBuffer:
        return nullptr;
    case kStackTargetCamera:
        return m_Key.targetTexture;
    case kStackTargetIntermediate:
        // The last camera's output leaves the stack's target for the camera's own one, where null
        // is the back buffer.
        if (!intermediate && IsLastCamera())
            return m_CurrentCamera != nullptr ? m_CurrentCamera->GetTargetTexture() : nullptr;
        return GetCurrentTarget();
    case kStackTargetStereoEye:
        return GetEyeTexture();
    case kStackTargetStereoIntermediate:
        // The eye cameras and the last one end in the eye texture; the others stay in the stack's target.
        if (!intermediate && (m_CurrentCamera == m_LeftEyeCamera || m_CurrentCamera == m_RightEyeCamera ||
                              m_CurrentCamera == m_LastCamera))
            return GetEyeTexture();
        return GetCurrentTarget();
    // With the resolve type every camera stays in the stack's target, because EndStereo moves the
    // result to the eyes.
    default:
        return GetCurrentTarget();
    }
}

RenderTexture* CameraStackRenderingState::GetLastEffectTarget() const
{
    if (m_TargetType == kStackTargetBackBuffer)
        return nullptr;
    // Relies on the enum order: each type from kStackTargetStereoIntermediate upward counts as
    // stereo. EndStereo makes the same assumption.
    if (m_TargetType >= kStackTargetStereoIntermediate)
        return GetEyeTexture();
    return m_CurrentCamera != nullptr ? m_CurrentCamera->GetTargetTexture() : nullptr;
}

RenderTexture* CameraStackRenderingState::GetEyeTexture() const
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr ? device->GetEyeTexture(int32_t(m_EyeIndex)) : nullptr;
}

// Call it before ReleaseTemporaries, which gives up the target that is resolved here. The mirror
// step comes last so that it follows the resolve.
void CameraStackRenderingState::EndStereo()
{
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr || m_TargetType < kStackTargetStereoIntermediate)
        return;
    device->ResolveIntoEyeTextures(&m_StereoTarget, m_TargetType == kStackTargetStereoResolve);
    if (m_CurrentCamera != nullptr)
        device->CheckEyeTextureAntiAliasing(m_CurrentCamera);
    device->MirrorToGameView();
}

// True only while the first camera is current and its clear flags leave old color in the stack's
// own target. Direct camera and back buffer targets are excluded.
bool CameraStackRenderingState::FirstCameraKeepsPreviousContents() const
{
    if (m_TargetType == kStackTargetCamera || m_TargetType == kStackTargetBackBuffer)
        return false;
    return m_CurrentCamera != nullptr && m_CurrentCamera == m_FirstCamera &&
           (m_CurrentCamera->GetClearFlags() == Camera::kDepthOnly ||
            m_CurrentCamera->GetClearFlags() == Camera::kDontClear);
}

RenderTexture* CameraStackRenderingState::GetTemporary(int type) const
{
    if (type == kStackTemporaryActive)
        return RenderTexture::GetActive(0);
    if (type < 0 || type >= kStackTemporaryCount)
        return nullptr;
    return m_Temporaries[type];
}

// Each slot holds one texture until ReleaseTemporaries. Once it is filled the other arguments are
// ignored: asking for 256x256 and then 512x512 under one type returns the 256x256 texture both
// times.
RenderTexture* CameraStackRenderingState::GetOrCreateTemporary(int type, int32_t width, int32_t height,
                                                               int32_t depthFormat, uint32_t colorFormat,
                                                               uint32_t flags, int32_t samples, uint32_t memoryless)
{
    if (type == kStackTemporaryActive)
        return RenderTexture::GetActive(0);
    if (type < 0 || type >= kStackTemporaryCount)
        return nullptr;
    if (m_Temporaries[type] != nullptr)
        return m_Temporaries[type];
    // Temporaries follow the target's dynamic scaling, so that both scale alike.
    if (IsDynamicallyScaled())
        flags |= kRenderBufferDynamicScale;
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, colorFormat, flags,
                                                                   samples, memoryless & 0xFFFFu)
                                             : nullptr;
    if (texture == nullptr)
        ErrorStringMsg("Failed to create temporary builtin render texture (type %i size %ix%i color format %i depth "
                       "format %i)",
                       type, width, height, int(colorFormat), depthFormat);
    // After a failure the slot stays null, so the next request tries the pool again.
    m_Temporaries[type] = texture;
    return texture;
}

// An explicit target decides for itself, in the order texture, first color buffer, depth buffer.
// The cameras' own setting counts only when none of them is set.
bool CameraStackRenderingState::IsDynamicallyScaled() const
{
    if (RenderTexture* texture = m_Key.targetTexture)
        return texture->GetUseDynamicScale() && GetGraphicsCaps().hasDynamicResolution;
    if (m_Key.colorBuffers[0] != nullptr)
        return (m_Key.colorBuffers[0]->flags & kSurfaceCreateDynamicScale) != 0;
    if (m_Key.depthBuffer != nullptr)
        return (m_Key.depthBuffer->flags & kSurfaceCreateDynamicScale) != 0;
    return m_DynamicResolution;
}

// Slots are cleared even when the pool is gone, so no stale pointer remains, and a second call
// finds nothing to release.
void CameraStackRenderingState::ReleaseTemporaries()
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    for (RenderTexture*& texture : m_Temporaries)
    {
        if (texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(texture);
        texture = nullptr;
    }
    if (m_StereoTarget.IsAllocated())
    {
        // The pool hands the texture to others next.
        MarkTargetFeedsOnlyBackBuffer(false);
        m_StereoTarget.Release();
    }
}

// Remembers the manager's current camera and stack so that scopes can nest, and installs its own
// state before the camera begins. Without a manager the camera still gets its target.
CameraStackScope::CameraStackScope(Camera& camera)
{
    RenderManager* manager = GetRenderManagerPtr();
    m_SavedCamera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    m_SavedState = manager != nullptr ? manager->GetCurrentCameraStack() : nullptr;
    if (manager != nullptr)
    {
        manager->SetCurrentCamera(&camera);
        manager->SetCurrentCameraStack(&m_State);
    }
    m_State.BeginSingleCamera(camera);
}

// Looks the manager up again instead of keeping a pointer, since it may no longer exist. Nested
// scopes must end in reverse order for the saved values to fit.
CameraStackScope::~CameraStackScope()
{
    m_State.ReleaseTemporaries();
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->SetCurrentCamera(m_SavedCamera);
        manager->SetCurrentCameraStack(m_SavedState);
    }
}
