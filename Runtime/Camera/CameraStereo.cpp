// Stereo cameras: eye matrices from the XR device, the stereo render that culls once (combined) or per eye
// and draws the targeted eyes into the device's eye textures, and the graphics device's single-pass stereo
// mode around each draw.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace camera_stereo
{
// Null both when there is no device and when one exists but is not active, so callers need a
// single null test before any stereo work.
IVRDevice* ActiveXRDevice()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->IsActive() ? device : nullptr;
}

// The single-pass render flag of the device's stereo rendering modes 1 to 3; 0 for one render per eye.
uint32_t SinglePassFlag(int32_t mode)
{
    switch (mode)
    {
    case 1:
        return Camera::kRenderFlagStereoSideBySide;
    case 2:
        return Camera::kRenderFlagStereoInstancing;
    case 3:
        return Camera::kRenderFlagStereoMultiview;
    default:
        return 0;
    }
}

// Bit 0 of the mask is the left eye and bit 1 the right. With LastEye this bounds the eye loops:
// mask 3 gives 0 to 1, mask 2 gives 1 to 1, mask 1 gives 0 to 0, and mask 0 gives 1 to 0, which
// runs no pass.
int32_t FirstEye(int32_t targetEye)
{
    return (targetEye & 1) != 0 ? 0 : 1;
}

int32_t LastEye(int32_t targetEye)
{
    return (targetEye & 2) != 0 ? 1 : 0;
}

// The device's separation when it gives one, else the camera's own.
float DeviceSeparation(IVRDevice& device, float own)
{
    return device.ProvidesStereoSeparation() ? device.GetStereoSeparation() : own;
}

// Passes after the eyes last while the device has a texture for the next index; a device that never stops
// answering one is not followed further than this.
const int32_t kMaxExtraRenderPasses = 8;
} // namespace camera_stereo
} // namespace

// A camera counts as stereo only with an active device and a non-zero eye mask. The other stereo
// queries build on this test, and a true result also tells them that GetIVRDevice is not null.
bool Camera::IsStereoEnabled() const
{
    IVRDevice* device = camera_stereo::ActiveXRDevice();
    if (device == nullptr || m_TargetEye == 0)
        return false;
    // A scene-view camera outside play takes stereo whatever its target.
    if (m_CameraType == 8 && !IsWorldPlayingThisFrame())
        return true;
    // A camera with a target texture of its own is normally mono. RenderStereo raises the flag
    // while it draws the eyes, so that these queries keep answering stereo even then.
    return GetTargetTexture() == nullptr || m_RenderingStereoEyes;
}

// A camera is registered with the device exactly while its mask is non-zero. It is removed under
// the old mask and added under the new one, so a change from 3 to 1 registers it afresh. The
// device need not be active for this.
void Camera::SetTargetEye(int32_t eye)
{
    if (eye == m_TargetEye)
        return;
    IVRDevice* device = GetIVRDevice();
    if (device != nullptr && m_TargetEye != 0)
        device->RemoveStereoCamera(this);
    m_TargetEye = eye;
    if (device != nullptr && eye != 0)
        device->AddStereoCamera(this);
}

// View mode 1 keeps the camera's own separation even on a device that provides one; so does a
// camera that is not stereo at present.
float Camera::GetStereoSeparation() const
{
    float separation = m_StereoSeparation;
    if (IsStereoEnabled() && m_StereoViewMode != 1)
        separation = camera_stereo::DeviceSeparation(*GetIVRDevice(), separation);
    return separation;
}

// Decides whether one cull result can serve the eyes. Projections must come from the same source
// for both: with only one eye set explicitly the combined frustum from the device would not
// describe the pair, so each eye is culled alone.
bool Camera::UseCombinedStereoCulling() const
{
    if (!IsStereoEnabled() || m_StereoViewMode == 1)
        return false;
    const bool projectionsFromDevice = !m_StereoProjectionExplicit[0] && !m_StereoProjectionExplicit[1];
    const bool projectionsBothSet = m_StereoProjectionExplicit[0] && m_StereoProjectionExplicit[1];
    if (!projectionsFromDevice && !projectionsBothSet)
        return false;
    // One culling pass serves both eyes, or one eye of a texture that both eyes share.
    IVRDevice* device = GetIVRDevice();
    if (device->NeedsCullingPerEye())
        return false;
    return (m_TargetEye & 3) == 3 || device->UsesSharedEyeTexture();
}

// Tells whether explicitly set eye views are close enough to the device's head pose to be treated
// as its own. Both eyes are checked against the centre view (index 2), whatever the target mask:
// the rotation must agree per element and the eye may sit no further from the centre than half the
// separation.
bool Camera::EyeViewsMatchDevice() const
{
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr)
        return false;
    const Matrix4x4f centre = device->GetEyeViewMatrix(const_cast<Camera*>(this), 2);
    const float separation = camera_stereo::DeviceSeparation(*device, m_StereoSeparation);
    Vector3f scale(1, 1, 1);
    if (GameObject* go = m_GameObject)
        if (Transform* transform = go->GetTransformPtr())
            scale = transform->GetLossyScale();
    // A separation of 0.064 allows an offset of 0.033: half of it, plus a millesimal tolerance.
    const float limit = separation * 0.5f + 0.001f;
    for (int32_t eye = kEyeLeft; eye <= kEyeRight; ++eye)
    {
        const Matrix4x4f& view = m_StereoViewMatrices[eye];
        // The comparisons are written negated so that a NaN in either matrix fails the match
        // instead of slipping through.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (!(std::fabs(view.Get(row, column) - centre.Get(row, column)) < 0.001f))
                    return false;
        float squared = 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            // The offset is measured with the camera's scale divided out, axis by axis. A zero
            // scale counts as 1 to keep the division defined.
            const float s = scale[axis] != 0 ? scale[axis] : 1.0f;
            const float d = (view.Get(axis, 3) - centre.Get(axis, 3)) / s;
            squared += d * d;
        }
        if (!(squared <= limit * limit))
            return false;
    }
    return true;
}

// Overwrites the camera's ordinary view and projection, so the caller has to save them first;
// RenderStereo does so with SaveMatrices and puts them back at its end.
void Camera::SetEyeMatrices(int32_t eye)
{
    SetWorldToCameraMatrix(GetStereoViewMatrix(eye));
    SetProjectionMatrix(GetStereoProjectionMatrix(eye));
}

// The function-local static is built on the first call and shared from then on; it holds no
// per-camera state.
const Camera::DefaultPerformEyeRenderFunction& Camera::DefaultPerformEyeRenderFunction::Instance()
{
    static const DefaultPerformEyeRenderFunction s_Instance;
    return s_Instance;
}

// Hands the render the matrices the camera has at this moment, so the eye's matrices must have
// been set just before, as RenderStereo does through SetEyeMatrices.
void Camera::DefaultPerformEyeRenderFunction::Render(Camera* camera, CullResults* results, uint32_t renderFlags) const
{
    if (camera == nullptr || results == nullptr)
        return;
    Matrices matrices;
    matrices.worldToCamera = camera->GetWorldToCameraMatrix();
    matrices.projection = camera->GetProjectionMatrix();
    camera->Render(*results, GetCameraRenderPassContext(), &matrices, renderFlags,
                   DefaultPerformRenderFunction::Instance());
}

// Without an active device or a targeted eye it returns before touching any state. Otherwise it
// saves, culls, draws the eyes, runs the device's further passes and restores, in that order,
// because the culls and draws all work by overwriting the camera's own matrices, aspect and
// viewport.
void Camera::RenderStereo(uint32_t cullingFlags, const PerformEyeRenderFunction& perform)
{
    using namespace camera_stereo;
    IVRDevice* device = ActiveXRDevice();
    if (device == nullptr || m_TargetEye == 0)
        return;
    RenderManager& manager = GetRenderManager();
    CameraStackRenderingState* stack = manager.GetCurrentCameraStack();

    // 1.
    m_RenderingStereoEyes = true;
    // The implicit flag is kept beside the aspect value: step 9 needs it to tell an aspect that
    // was computed from one that was set.
    const SavedMatrices saved = SaveMatrices();
    const Rectf savedViewport = m_NormalizedViewPortRect;
    const float savedAspect = m_Aspect;
    const bool savedImplicitAspect = m_ImplicitAspect;
    // 2.
    if (m_StereoViewMode != 0 && EyeViewsMatchDevice())
        m_StereoViewMode = 2;
    // 3. The eyes render at the device's aspect.
    const int32_t first = FirstEye(m_TargetEye), last = LastEye(m_TargetEye);
    const int32_t mode = device->GetStereoRenderingMode();
    SetAspect(device->GetEyeAspectRatio(&savedViewport, first, mode));
    // 4.-5.
    const bool combined = UseCombinedStereoCulling();
    device->BeginCameraRender(this, combined);
    // Only one of the two is filled: the shared result for combined culling, or one result per
    // eye. Both live until the function ends, because drawing starts only after all culling is
    // done.
    CullResults shared;
    CullResults perEye[2];
    if (combined)
    {
        // Cull takes no matrices, so the device's combined view and projection are placed on the
        // camera before it runs.
        Matrix4x4f view, projection;
        float separation = GetStereoSeparation();
        device->GetStereoCullingMatrices(this, &view, &projection, &separation);
        SetWorldToCameraMatrix(view);
        SetProjectionMatrix(projection);
        if (GetEnabled())
            Cull(shared, cullingFlags | kCullFlagStereo);
    }
    else
    {
        for (int32_t eye = first; eye <= last; ++eye)
        {
            if ((m_TargetEye & (1 << eye)) == 0)
                continue;
            SetEyeMatrices(eye);
            // Enabled is asked again at each stage, so a camera switched off during one cull skips
            // the remaining culls and draws, while the restoring in step 9 still happens.
            if (GetEnabled())
                Cull(perEye[eye], cullingFlags);
        }
    }
    // 6.
    UpdateVelocity();

    // 7.
    GfxDevice* gfx = HasGfxDevice() ? &GetGfxDevice() : nullptr;
    // Both eyes in one render only when both are targeted; a single eye of a single-pass device renders alone.
    const bool singlePass = SinglePassFlag(mode) != 0 && combined && (m_TargetEye & 3) == 3;
    if (GetEnabled())
    {
        if (singlePass)
        {
            // One render stands for both eyes, so the stack's eye index stays at 0 and the
            // active-eye mask below is 3. The camera carries the left eye's matrices, and the
            // render flag is the one from which SetupStereo loads the matrices of both eyes.
            if (stack != nullptr)
                stack->SetEyeIndex(0);
            device->BeginEyeRender(this, 0, mode);
            if (gfx != nullptr)
                gfx->SetStereoActiveEye(uint32_t(m_TargetEye & 3));
            SetEyeMatrices(kEyeLeft);
            perform.Render(this, &shared, kRenderFlagSetRenderTarget | SinglePassFlag(mode));
            device->EndEyeRender(this, 0);
        }
        else
        {
            for (int32_t eye = first; eye <= last; ++eye)
            {
                if ((m_TargetEye & (1 << eye)) == 0)
                    continue;
                if (stack != nullptr)
                    stack->SetEyeIndex(uint32_t(eye));
                // The mask names the one eye, 1 for left and 2 for right, while the device begins
                // it, and goes back to 3 before the drawing.
                if (gfx != nullptr)
                    gfx->SetStereoActiveEye(1u << eye);
                device->BeginEyeRender(this, eye, 0);
                if (gfx != nullptr)
                    gfx->SetStereoActiveEye(3);
                SetEyeMatrices(eye);
                perform.Render(this, combined ? &shared : &perEye[eye], kRenderFlagSetRenderTarget);
                device->EndEyeRender(this, eye);
                m_NormalizedViewPortRect = savedViewport;
            }
        }
    }

    // 8. Further passes render each alone, outside the eye textures.
    m_RenderingStereoEyes = false;
    // Indices 0 and 1 are the eyes, so further passes start at 2 and reach 9 at most. Each one has
    // its own view and is culled by itself; the eye results do not cover it.
    if (device->HasExtraRenderPasses())
        for (int32_t index = 2;
             index < 2 + kMaxExtraRenderPasses && GetEnabled() && device->GetEyeTexture(index) != nullptr; ++index)
        {
            device->BeginEyeRender(this, index, 0);
            SetWorldToCameraMatrix(device->GetEyeViewMatrix(this, index));
            SetProjectionMatrix(device->GetEyeProjectionMatrix(this, index));
            CullResults results;
            Cull(results, cullingFlags);
            perform.Render(this, &results, kRenderFlagSetRenderTarget);
            device->EndEyeRender(this, index);
            m_NormalizedViewPortRect = savedViewport;
        }

    // 9.
    if (IntermediateRendererManager* intermediates = GetIntermediateRendererManagerPtr())
        intermediates->ClearList(GetInstanceID());
    // The eye and extra passes are over, so the camera's current target returns to its own
    // texture, which may be null.
    m_CurrentTargetTexture = GetTargetTexture();
    ClearPersistentShadowMaps(m_PersistentShadowMaps);
    m_NormalizedViewPortRect = savedViewport;
    RestoreMatrices(saved);
    // An aspect that was implicit is reset rather than set, since setting it would pin the old
    // number and the camera would stop following its viewport.
    if (savedImplicitAspect)
        ResetAspect();
    else
        SetAspect(savedAspect);
}

// Turns the single-pass flag into the device mode, the matching shader keyword and the matrices
// and viewport of each targeted eye. With none of the three flags it changes nothing. EndStereo
// must later get the same flags, as it picks the keyword to switch off from them.
void Camera::SetupStereo(ShaderPassContext& context, uint32_t renderFlags)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    int32_t mode = kSinglePassStereoNone;
    if ((renderFlags & (kRenderFlagStereoSideBySide | kRenderFlagStereoMultiview)) != 0)
    {
        const bool multiview = (renderFlags & kRenderFlagStereoMultiview) != 0;
        mode = multiview ? kSinglePassStereoMultiview : kSinglePassStereoSideBySide;
        context.m_Keywords.Enable(multiview ? kKeywordStereoMultiviewOn : kKeywordSinglePassStereo);
    }
    else if ((renderFlags & kRenderFlagStereoInstancing) != 0)
    {
        mode = kSinglePassStereoInstancing;
        context.m_Keywords.Enable(kKeywordStereoInstancingOn);
    }
    if (mode == kSinglePassStereoNone)
        return;
    device.SetSinglePassStereo(mode);
    IVRDevice* xr = camera_stereo::ActiveXRDevice();
    const bool eyeTexture = xr != nullptr && xr->GetEyeTexture(0) != nullptr;
    const RenderTextureDesc eyeDesc = eyeTexture ? xr->GetEyeTextureDescriptor() : RenderTextureDesc();
    // The eye viewport inside its texture, with the device's viewport scale in its size.
    const Rectf eyeViewport = eyeTexture ? xr->GetEyeViewport(false) : Rectf(0, 0, 1, 1);
    const int32_t first = camera_stereo::FirstEye(m_TargetEye), last = camera_stereo::LastEye(m_TargetEye);
    for (int32_t eye = first; eye <= last; ++eye)
    {
        const Matrix4x4f projection = GetStereoProjectionMatrix(eye);
        const Matrix4x4f view = GetStereoViewMatrix(eye);
        Matrix4x4f inverseProjection, inverseView;
        projection.InvertFull(inverseProjection);
        view.InvertFull(inverseView);
        // Negating the third row flips the sign of view-space z: a point the view puts at z -5
        // comes out at +5. This matrix and its inverse are uploaded beside the plain view, so both
        // sign conventions are available.
        Matrix4x4f worldToCamera = view;
        for (int column = 0; column < 4; ++column)
            worldToCamera.Get(2, column) = -worldToCamera.Get(2, column);
        Matrix4x4f cameraToWorld;
        worldToCamera.InvertFull(cameraToWorld);
        device.SetStereoMatrix(eye, kStereoMatrixProjection, projection);
        device.SetStereoMatrix(eye, kStereoMatrixView, view);
        device.SetStereoMatrix(eye, kStereoMatrix16, inverseProjection);
        device.SetStereoMatrix(eye, kStereoMatrix17, inverseView);
        device.SetStereoMatrix(eye, kStereoMatrix4, worldToCamera);
        device.SetStereoMatrix(eye, kStereoMatrixCameraToWorld, cameraToWorld);
        if (eyeTexture)
        {
            // On a false answer the rectangle is assigned again, so nothing depends on what the
            // call left in it.
            Rectf r = eyeViewport;
            if (!xr->GetDoubleWideEyeViewport(eye, mode, &eyeViewport, &r))
                r = eyeViewport;
            // The rectangle is normalised and becomes pixels here. Offsets are cut down and sizes
            // rounded up so that no edge column is lost: with width 1001, x 0.5 and width 0.5 give
            // offset 500 and size 501, which ends exactly at 1001.
            const float w = float(eyeDesc.width), h = float(eyeDesc.height);
            device.SetStereoViewport(eye, RectInt(int32_t(r.x * w), int32_t(r.y * h), int32_t(std::ceil(r.width * w)),
                                                  int32_t(std::ceil(r.height * h))));
        }
        else
            device.SetStereoViewport(eye, device.GetViewport());
    }
}

// The device's mode shows whether SetupStereo did anything, so this can be called after every
// draw. The mode is cleared first; the flags then select the one keyword to disable.
void Camera::EndStereo(ShaderPassContext& context, uint32_t renderFlags)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (device.GetSinglePassStereo() == kSinglePassStereoNone)
        return;
    device.SetSinglePassStereo(kSinglePassStereoNone);
    if ((renderFlags & kRenderFlagStereoInstancing) != 0)
        context.m_Keywords.Disable(kKeywordStereoInstancingOn);
    else if ((renderFlags & kRenderFlagStereoMultiview) != 0)
        context.m_Keywords.Disable(kKeywordStereoMultiviewOn);
    else
        context.m_Keywords.Disable(kKeywordSinglePassStereo);
}
