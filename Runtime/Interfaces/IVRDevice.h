#pragma once
// The VR device's services to the player, reached through GetIVRDevice (null while no VR device module is
// active).

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

#include <cstdint>

class Camera;
class RenderTexture;
class StereoRenderTexture;
struct RenderSurfaceBase;
struct RenderTextureDesc;

class IVRDevice
{
public:
    virtual ~IVRDevice() = default;
    // Offered before the player's pause state changes (player pause states); false refuses the change.
    virtual bool OfferPauseChange(int32_t currentState, int32_t newState) = 0;
    // Told once the player is paused or running again.
    virtual void SetPaused(bool paused) = 0;
    // Events the graphics device forwards (SendVRDeviceEvent).
    virtual void OnGfxDeviceEvent(int32_t eventCode, void* data)
    {
        (void)eventCode;
        (void)data;
    }
    // Eye textures of surfaces the VR device makes or owns: true when the device took care of the surface's
    // texture (the graphics back end then makes or deletes none of its own).
    virtual bool CreateEyeTextureResources(RenderSurfaceBase& surface)
    {
        (void)surface;
        return false;
    }
    virtual bool DestroyEyeTextureResources(RenderSurfaceBase& surface)
    {
        (void)surface;
        return false;
    }
    // The headset's refresh rate; false when the device does not say.
    virtual bool GetRefreshRate(float& rate)
    {
        (void)rate;
        return false;
    }
    // The normalized rectangle of eye 0 or 1 for a normalized reference viewport; false when the device gives
    // none.
    virtual bool GetEyeViewport(int32_t eye, const Rectf& reference, Rectf& rect)
    {
        (void)eye;
        (void)reference;
        (void)rect;
        return false;
    }
    // ---- Eyes of stereo cameras. Eye 0 left, 1 right, 2 the centre view between them.
    // Whether the device renders now; a device that is not active is treated as absent by the cameras.
    virtual bool IsActive() const { return false; }
    // Whether the device drives the cameras' field of view, and its value.
    virtual bool DrivesFieldOfView() const { return false; }
    virtual float GetFieldOfView() const { return 60.0f; }
    // The eye textures' descriptor (dimension 5 when both eyes are slices of one array texture) and each
    // eye's texture; null when the device keeps no eye textures.
    virtual bool GetEyeTextureDesc(RenderTextureDesc& desc) const
    {
        (void)desc;
        return false;
    }
    virtual RenderTexture* GetEyeTexture(int32_t eye) const
    {
        (void)eye;
        return nullptr;
    }
    // The eye's normalized rectangle in its eye texture; the aspect (width / height) the eye renders at.
    virtual Rectf GetEyeRect(int32_t eye) const
    {
        (void)eye;
        return Rectf(0, 0, 1, 1);
    }
    virtual float GetEyeAspect(int32_t eye) const
    {
        (void)eye;
        return 1.0f;
    }
    // The world-to-eye view of the camera and an eye's projection.
    virtual Matrix4x4f GetEyeViewMatrix(const Camera& camera, int32_t eye) const
    {
        (void)camera;
        (void)eye;
        return Matrix4x4f::identity;
    }
    virtual Matrix4x4f GetEyeProjectionMatrix(const Camera& camera, int32_t eye) const
    {
        (void)camera;
        (void)eye;
        return Matrix4x4f::identity;
    }
    // Combined culling: one view and projection that cover both eyes. `ForbidsCombinedCulling` vetoes it;
    // `SupportsCombinedCulling(true)` says whether one targeted eye may still use it.
    virtual bool ForbidsCombinedCulling() const { return false; }
    virtual bool SupportsCombinedCulling(bool singleEye) const { return !singleEye; }
    virtual void SetUsesCombinedCulling(bool combined) { (void)combined; }
    virtual void GetCullingViewAndProjection(const Camera& camera, Matrix4x4f& view, Matrix4x4f& projection) const
    {
        view = GetEyeViewMatrix(camera, 2);
        projection = GetEyeProjectionMatrix(camera, 0);
    }
    // 0 one render per eye; 1, 2 and 3 both eyes in one render (side by side, instanced, multiview).
    virtual int32_t GetStereoRenderingMode(const Camera& camera) const
    {
        (void)camera;
        return 0;
    }
    virtual bool SupportsSingleEyeInSinglePass() const { return false; }
    // Around the render of one eye (eye mask 3 for both eyes in one single-pass render).
    virtual void BeginEye(Camera& camera, int32_t eye, uint32_t eyeMask)
    {
        (void)camera;
        (void)eye;
        (void)eyeMask;
    }
    virtual void EndEye(Camera& camera, int32_t eye)
    {
        (void)camera;
        (void)eye;
    }
    // Views beyond the two eyes (mirrors, extra views), rendered each alone after the eyes.
    virtual int32_t GetFurtherViewCount(const Camera& camera) const
    {
        (void)camera;
        return 0;
    }
    // Dynamic scale of the eye viewports, and whether it applies; the eye separation when the device gives one.
    virtual bool GetDynamicScale(float& scale) const
    {
        (void)scale;
        return false;
    }
    virtual bool GetSeparation(float& separation) const
    {
        (void)separation;
        return false;
    }
    // A camera's target eye changed, or the camera starts or stops rendering stereo.
    virtual void AddCamera(Camera& camera) { (void)camera; }
    virtual void RemoveCamera(Camera& camera) { (void)camera; }
    // The end of a stereo camera stack: the stack's own per-eye target (resolved into the eye textures when
    // `resolve`), the check of the camera against the eye textures, then their output.
    virtual void HandOverStereoTarget(const StereoRenderTexture& target, bool resolve)
    {
        (void)target;
        (void)resolve;
    }
    virtual void CheckCameraAgainstEyeTextures(const Camera& camera) { (void)camera; }
    virtual void OutputEyeTextures() {}

    // True when the device shows its own start-up splash instead of the engine's.
    virtual bool UpdateSplashScreen() { return false; }
    // Whether a clear of the active target covers all of it, when the device decides that for its eye
    // targets; false leaves the decision to the viewport.
    virtual bool IsFullTargetClear(bool& whole)
    {
        (void)whole;
        return false;
    }
};
