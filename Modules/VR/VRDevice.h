/*
 * Answers the engine's stereo rendering, tracking and pause questions for one headset, mixing
 * plug-in data with state of its own. Short inline getters read one of three sources: the constant
 * definition, the block the plug-in fills, or the members at the end of the class. Answers about
 * rendering are often gated on m_Active, and the mirror blit mode on m_Present, so one block value
 * can be reported or hidden depending on device state. Several calls merely set a flag and return,
 * leaving the work to a later step. Eye texture setup passes its choices along: the stereo mode
 * feeds the layout, and the layout feeds the sample count.
 */
#pragma once
// One plug-in VR device behind the engine's IVRDevice: the definition the plug-in registered and the block it
// fills at initialisation. The device turns rendering to the headset on and off, follows the headset's presence,
// arbitrates pauses between the application and the device, picks the headset's audio devices and runs its steps
// from the XR hub's frame lists. Main thread only, except the render-thread events the graphics device delivers.
//
// Stereo cameras render into eye textures of the device's VREyeTextureManager, and the device answers their
// per-eye viewports, view, projection and culling matrices; its input tracker gives node poses, controllers,
// haptics and the head tracking of cameras, and its compositor layers reach the plug-in. Still to come, called
// where its step stands: the splash screen.

#include "Modules/VR/VRDeviceBlock.h"
#include "Modules/VR/VRDeviceDefinition.h"
#include "Modules/VR/XRCompositorLayerManager.h"
#include "Runtime/Interfaces/IVRDevice.h"

#include "Runtime/Core/Containers/hash_map.h"

#include <cstdint>

// Forward declarations are enough here because these types appear only as pointers or references.
// Code that calls into them must include their own headers.
class VRInput;
class Transform;
class VRSplashScreen;
class VREyeTextureManager;
class VRDevice;

// A plain function pointer, so it carries no captured state. Whatever the factory needs has to be
// reached through the device it is handed.
typedef VRSplashScreen* (*VRSplashScreenFactory)(VRDevice* device);

class VRDevice : public IVRDevice
{
public:
    // Explicit, so a definition pointer never turns into a device by implicit conversion.
    explicit VRDevice(const VRDeviceDefinition* definition);
    // The override ties this to a virtual destructor in IVRDevice, so deleting through the
    // interface pointer runs the full teardown.
    ~VRDevice() override;
    // Copying is deleted: the block lives inside the object and GetBlock hands out references to
    // it, and a member-wise copy would also share the raw pointers below.
    VRDevice(const VRDevice&) = delete;
    VRDevice& operator=(const VRDevice&) = delete;

    bool Initialize(bool enable);
    void StartRendering();
    void CheckForDevice();
    void UpdatePauseRequest();
    // True asks the application to quit.
    bool PollDevice();
    void SetupAudioDevices();
    bool AudioDevicesChanged() const;
    void RefreshInput();
    // Records the request and sends nothing by itself. Several requests before the flag is
    // consumed count as one.
    void RequestRenderThreadStart() { m_RenderThreadStartPending = true; }
    // Replaces the stored pointer only; a splash screen that already exists is not touched by this
    // call.
    void SetSplashScreenFactory(VRSplashScreenFactory factory) { m_SplashFactory = factory; }
    VRDevice* GetTrackingDevice();
    void Recenter();
    // The member holds the opposite sense. SetPositionalTrackingDisabled(true) stores false, and
    // this then returns true; a new device starts with positional tracking on.
    bool IsPositionalTrackingDisabled() const { return !m_PositionalTracking; }
    void SetPositionalTrackingDisabled(bool disabled) { m_PositionalTracking = !disabled; }
    // Null while there is no tracker, the same condition HasInputTracker tests, so check before
    // use.
    VRInput* GetInputTracker() const { return m_Input; }
    void WaitForGPU();

    const VRDeviceDefinition& GetDefinition() const { return *m_Definition; }
    // A live, writable reference. The inline getters read the block on each call, so a change made
    // through it shows in their next answer.
    VRDeviceBlock& GetBlock() { return m_Block; }
    int32_t GetApplicationPauseState() const { return m_ApplicationPauseState; }
    VREyeTextureManager* GetEyeTextureManager() const { return m_EyeTextureManager; }
    uint32_t GetEyeTextureLayout() const { return m_EyeTextureLayout; }

    // IVRDevice
    void Shutdown() override;
    bool IsActive() override { return m_Active; }
    intptr_t QueryGraphicsAdapter(intptr_t adapter) override;
    // Definition flags are integers compared with zero, so any nonzero value counts as set. They
    // are answered whether or not the device is active.
    bool GetDefinitionFlag3() override { return m_Definition->flag3 != 0; }
    bool GetDefinitionFlag1() override { return m_Definition->flag1 != 0; }
    int32_t GetEyeDepthFormat() override;
    bool GetUsesPerEyeFramebuffers() override { return m_Definition->perEyeFramebuffers != 0; }
    void StopRendering() override;
    // Leaves the current textures alone and only marks them, so callers may ask repeatedly without
    // cost.
    void RequestEyeTextureRecreation() override { m_RecreateEyeTextures = true; }
    bool GetDefinitionFlag4() override { return m_Definition->flag4 != 0; }
    intptr_t InvokeDefinitionHook1(intptr_t a, intptr_t b) override;
    intptr_t InvokeDefinitionHook2(intptr_t a, intptr_t b) override;
    void BeginFrame() override;
    void Update() override;
    void FixedUpdate() override;
    void EndFrame() override;
    void PostPresent() override;
    void OnPlayerPauseChanged(bool paused) override;
    void BeginCameraRender(Camera* camera, bool singleCullingPass) override;
    bool HasEyeTextures() override { return m_EyeTexturesAvailable; }
    bool IsPacingFrames() override;
    bool IsPresentingFrames() override { return m_Active && m_Block.presentsFrames; }
    // Inverts the block's flag and adds the active test. False therefore has two meanings: the
    // device is inactive, or its skybox lies inside the far plane.
    bool UsesSkyboxStereoProjection() override { return m_Active && !m_Block.skyboxInsideFarPlane; }
    bool ProvidesFieldOfView() override { return m_Active && m_Block.providesFieldOfView; }
    // Not gated like ProvidesFieldOfView. Ask that one first, since this returns whatever the
    // block holds even while the device is inactive.
    float GetFieldOfView() override { return m_Block.fieldOfView; }
    bool ProvidesStereoSeparation() override { return m_Active && m_Block.providesStereoSeparation; }
    float GetRenderViewportScale() override { return m_RenderViewportScale; }
    void SetRenderViewportScale(float scale) override;
    float GetOcclusionMaskScale() override { return m_OcclusionMaskScale; }
    void SetOcclusionMaskScale(float scale) override;
    void SetRenderViewportScaleSupported(bool supported) override;
    bool GetRenderViewportScaleSupported() override { return m_ViewportScaleSupported; }
    bool GetOcclusionMeshEnabled() override { return m_OcclusionMeshEnabled; }
    void SetOcclusionMeshEnabled(bool enabled) override { m_OcclusionMeshEnabled = enabled; }
    void OnRenderThreadEvent(int32_t eventCode, intptr_t data) override;
    bool HasSplashScreen() override;
    void CreateSplashScreen() override;
    void UpdateSplashScreen() override;
    VRSplashScreen* GetSplashScreen() const { return m_SplashScreen; }
    bool ShouldApplyPauseState(int32_t currentState, int32_t requestedState) override;
    bool IsControllingPause() override { return m_Active && m_Block.controlsPause; }
    bool IsRequestingPause() override;
    intptr_t ShowDeviceSplash(intptr_t a, intptr_t b, intptr_t c) override;
    intptr_t HideDeviceSplash() override;
    intptr_t DeviceHookD() override;
    core::string GetDeviceName() override;
    core::string GetDeviceModel() override;
    int32_t GetStereoRenderingMode() override { return m_StereoRenderingMode; }
    // Zero while inactive, so a caller that derives a frame time must test before dividing. At 90
    // the frame lasts about 11.1 ms; at 0 there is no valid result.
    float GetRefreshRate() override { return m_Active ? m_Block.refreshRate : 0.0f; }
    float GetAspectRatio() override { return m_Block.aspectRatio; }
    // Keeps the zoom at 1 or above: 2.5 is stored as is, 0.5 becomes 1. The comparison is also
    // false for NaN, which therefore becomes 1 as well.
    void SetFieldOfViewZoom(float zoom) override { m_FieldOfViewZoom = zoom > 1.0f ? zoom : 1.0f; }
    float GetFieldOfViewZoom() override { return m_FieldOfViewZoom; }
    void SetDeviceMatrix(const Matrix4x4f* matrix) override;
    Vector3f GetPlayAreaDimensions() override;
    Vector3f GetTrackedAreaDimensions() override;
    void GetPlayAreaGeometry(dynamic_array<Vector3f>* points) override;
    void GetTrackedAreaGeometry(dynamic_array<Vector3f>* points) override;
    float GetRenderScale() override { return m_RenderScale; }
    void SetRenderScale(float scale) override;
    bool HasInputTracker() override { return m_Input != nullptr; }
    Vector3f GetNodePosition(int32_t node) override;
    Quaternionf GetNodeRotation(int32_t node) override;
    // Compares with the -1 sentinel instead of testing for nonzero, so eye 0 counts as being
    // rendered.
    bool IsRenderingEye() override { return m_CurrentEye != -1; }
    bool GetShowDeviceView() override { return m_ShowDeviceView; }
    void SetShowDeviceView(bool show) override;
    // Stores the bare pointer without taking a reference here, so the target must be replaced or
    // cleared with null before it goes away.
    void SetMirrorTarget(RenderTexture* target) override { m_MirrorTarget = target; }
    // Tests one bit of the flags: 0x13 contains 16 and gives true, 0x0F does not and gives false.
    // Activity is not considered.
    bool ShouldSubmitDepth() override { return (m_Block.eyeTextureFlags & 16u) != 0; }
    bool HasUpdatedThisFrame() override { return m_UpdatedThisFrame; }
    void GetCompositorLayerLimits(int32_t* limits) override { m_CompositorLayers.GetLimits(limits); }
    intptr_t RegisterCompositorLayers(const CompositorLayerRegistration* layers, int32_t count) override;
    void UpdateCompositorLayer(int32_t index, const CompositorLayerUpdate* layer) override;
    RenderTexture* GetCompositorLayerTexture(int32_t index) override;
    XRCompositorLayerManager& GetCompositorLayers() { return m_CompositorLayers; }
    bool CanCaptureEyeTextures() override { return m_Active && m_Definition->captureForbidden == 0; }
    void* GetNativePointer() override { return m_Block.nativePointer; }
    void* GetSecondaryNativePointer() override { return m_Block.secondaryNativePointer; }
    // Requires every bit of the mask, not just one. With bits 0110, mask 0010 passes, while mask
    // 0011 leaves 0010 after the AND and fails. An empty mask always passes.
    bool HasCapabilities(uint32_t mask) override { return (m_CapabilityBits & mask) == mask; }
    bool GetEnabled() override { return m_Enabled; }
    void SetEnabled(bool enabled) override;
    bool CannotBeUnloaded() override { return m_Block.cannotBeUnloaded; }
    // Depends on presence, not on rendering being active. Without a present device the answer is
    // 1, whatever the block says.
    int32_t GetMirrorBlitMode() override { return m_Present ? m_Block.mirrorBlitMode : 1; }
    bool SetMirrorBlitMode(int32_t mode) override;
    bool IsDevicePresent() override { return m_Present; }
    int32_t GetUserPresence() override { return m_UserPresence; }
    void DeviceHookA() override;
    int32_t DeviceHookB(int32_t value) override;
    void SetAutoCameraTrackingDisabled(Camera* camera, bool disabled) override;
    bool TryGetGPULastFrameTime(float* seconds) override;
    bool TryGetDroppedFrameCount(int32_t* count) override;
    bool TryGetFramePresentCount(int32_t* count) override;
    bool TryGetBoundaryDimensions(Vector3f* dimensions, int32_t kind) override;
    bool TryGetBoundaryGeometry(dynamic_array<Vector3f>* points, int32_t kind) override;
    bool GetBoundaryConfigured() override;
    void SetBoundaryVisible(bool visible) override;
    bool GetBoundaryVisible() override;
    int32_t DeviceHookC() override;
    int32_t GetStereoRenderingPath() override;

    // Stereo cameras.
    void BeginEyeRender(Camera* camera, int32_t eye, int32_t stereoMode) override;
    void EndEyeRender(Camera* camera, int32_t eye) override;
    Matrix4x4f GetEyeViewMatrix(Camera* camera, int32_t eye) override;
    Matrix4x4f GetEyeProjectionMatrix(Camera* camera, int32_t eye) override;
    void GetStereoCullingMatrices(Camera* camera, Matrix4x4f* view, Matrix4x4f* projection,
                                  float* separation) override;
    bool GetDoubleWideEyeViewport(int32_t eye, int32_t stereoMode, const Rectf* in, Rectf* out) override;
    float GetEyeAspectRatio(const Rectf* cameraRect, int32_t eye, int32_t stereoMode) override;
    float GetStereoSeparation() override;
    float GetEyeDistance() override;
    float GetEffectiveViewportScale() override;
    Rectf GetEyeViewport(bool zeroOffset) override;
    bool IsEyeViewportFull() override;
    int32_t GetEyeTextureWidth() override;
    int32_t GetEyeTextureHeight() override;
    bool UsesSharedEyeTexture() override;
    RenderTextureDesc GetEyeTextureDescriptor() override;
    RenderTexture* GetEyeTexture(int32_t eye) override;
    RenderTexture* GetDeviceEyeTexture(int32_t eye) override;
    int32_t GetEyeTextureDimension() override;
    Rectf ComputeEyeViewport(const Rectf& cameraRect, int32_t eye, int32_t passMode, int32_t layout);
    Matrix4x4f CalculateEyeProjection(Camera* camera, int32_t eye, float nearAdd, float farAdd);
    // Static, so it cannot read m_FieldOfViewZoom; the caller passes the zoom to apply.
    static Matrix4x4f ApplyFieldOfViewZoom(const Matrix4x4f& projection, float zoom);
    void MirrorToGameView() override;
    void DrawOcclusionMesh(const Rectf* cameraViewport) override;
    void ResolveIntoEyeTextures(const StereoRenderTexture* target, bool resolveAntiAliasing) override;
    void CheckEyeTextureAntiAliasing(Camera* camera) override;
    intptr_t OnEyeSurfaceCreated(void* nativeDevice, RenderSurfaceBase* surface, bool* renderDirectly,
                                 void* nativeResourceSlot) override;
    bool OnEyeSurfaceDestroyed(void* ignored, RenderSurfaceBase* surface) override;
    void CreateCaptureTexture(int32_t width, int32_t height, int32_t mirrorMode) override;
    // An Image (memory label "Image") the caller deletes; null without a capture texture.
    ImageReference* CaptureEyeTexturesToImage() override;
    RenderTexture* GetCaptureTexture() const;
    bool GetMirrorEyeRects(Rectf* left, Rectf* right);

    // Cameras whose head tracking SetAutoCameraTrackingDisabled turned off, by instance ID.
    bool IsCameraTrackingDisabled(int32_t instanceID) const;

private:
    void SendEvent(int32_t eventCode, intptr_t data);
    void SendRenderThreadEvent(int32_t eventCode, intptr_t data);
    void StopRenderingNow();
    void UpdatePresence();
    bool CreateEyeTextures();
    void DestroyEyeTextures();
    void ReleaseEyeTextureManager();
    // The three choosers are const and return their pick, so the caller has to store it. Their
    // parameters fix the order: mode first, then the layout for that mode, then the samples for
    // that layout.
    int32_t ChooseStereoRenderingMode() const;
    uint32_t ChooseEyeTextureLayout(int32_t mode) const;
    int32_t ChooseEyeTextureSamples(uint32_t layout) const;
    void UpdateCameraTracking();
    void ApplyTrackingToCamera(Camera& camera, Transform& transform);
    void ClearBackBuffer();
    void SetRequestedOrientation(int32_t orientation);
    // The device's mirror rectangles when it gives them and they are allowed, else the eye viewports.
    void MirrorEyeRects(Rectf* left, Rectf* right, bool allowDeviceRects);
    void RenderCapture();
    // Eye views and the separation come from the input tracker's eye records.
    bool UsesTrackedEyePoses() const;
    void DestroyCaptureTexture();

    const VRDeviceDefinition* m_Definition;
    VRDeviceBlock m_Block;
    VRInput* m_Input = nullptr;
    VRSplashScreen* m_SplashScreen = nullptr;
    VREyeTextureManager* m_EyeTextureManager = nullptr;
    bool m_UpdatedThisFrame = false;
    int32_t m_SavedOrientation = 0;
    // Enabled, present and active are separate states, each with its own getter, and all start
    // false. Do not infer one from another.
    bool m_Enabled = false;
    bool m_Present = false;
    int32_t m_UserPresence = -1;
    bool m_ReloadPending = false;
    bool m_Active = false;
    bool m_EyeTexturesAvailable = true;
    bool m_ClearPending = false;
    bool m_ShowDeviceView = true;
    bool m_RecreateEyeTextures = false;
    RenderTexture* m_MirrorTarget = nullptr;
    float m_RenderScale = 1.0f;
    float m_RenderViewportScale = 1.0f;
    float m_OcclusionMaskScale = 1.0f;
    // Index of the eye being rendered, or -1 for none.
    int32_t m_CurrentEye = -1;
    uint32_t m_CPUFence = 0;
    bool m_DeviceInitiatedPause = false;
    int32_t m_DevicePauseState = 0;
    int32_t m_ApplicationPauseState = 0;
    bool m_AdapterQueryFailed = false;
    // Starts true, so a device that has not begun a frame counts as being between frames.
    bool m_BetweenFrames = true;
    bool m_ViewportScaleSupported = true;
    bool m_OcclusionMeshEnabled = true;
    bool m_PositionalTracking = true;
    bool m_RenderThreadStartPending = false;
    uint32_t m_EyeTextureLayout = 0;
    int32_t m_StereoRenderingMode = 0;
    // Fixed 16-byte identifiers, not strings: there is no terminator, so copy and compare them by
    // size.
    uint8_t m_AudioOutputId[16] = {};
    uint8_t m_AudioInputId[16] = {};
    // Never below 1, given this start value and the clamp in SetFieldOfViewZoom.
    float m_FieldOfViewZoom = 1.0f;
    VRSplashScreenFactory m_SplashFactory = nullptr;
    // Keyed by instance ID instead of Camera pointer, so an entry that outlives its camera cannot
    // dangle. The braces pass the memory label to the map's constructor.
    core::hash_map<int32_t, int32_t> m_TrackingExcludedCameras{kMemHashMap};
    // An integer, whereas GetCaptureTexture returns a pointer, so the texture has to be looked up
    // from it.
    int32_t m_CaptureTexture = 0;
    int32_t m_CaptureMirrorMode = 0;
    uint32_t m_CapabilityBits = 0;
    bool m_FrameStepsRegistered = false;
    // The device's own copy: the registry's array moves its entries when a plug-in registers later.
    VRDeviceDefinition m_DefinitionCopy;
    // Declared last and so destroyed first, while the block and the definition copy still exist.
    // Keep that order if members are added.
    XRCompositorLayerManager m_CompositorLayers;
};

// The VRDevice behind the engine's device interface, looking through the XR device shim; null when none.
VRDevice* GetLegacyVRDevice();
