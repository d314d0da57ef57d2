#pragma once
// The behaviour that defines a view of the scene: where it looks from (its transform), how it projects
// (perspective, orthographic, a physical lens or an explicit matrix), which part of which target it covers and
// how that target starts each frame. It registers with the render manager while enabled and converts points
// between world, screen and viewport space.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/CommandBuffer/RenderingEvents.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class CullResults;
class Material;
class PersistentShadowMaps;
class RenderTexture;
class Shader;
class ShaderPassContext;
class Texture;
struct RenderSurfaceBase;

class Camera : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Camera, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum ClearFlags : uint32_t
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4,
    };
    enum ProjectionMode : int32_t
    {
        kProjectionExplicit = 0,
        kProjectionImplicit = 1,
        kProjectionPhysical = 2,
    };
    enum GateFitMode : int32_t
    {
        kGateFitNone = 0,
        kGateFitVertical = 1,
        kGateFitHorizontal = 2,
        kGateFitFill = 3,
        kGateFitOverscan = 4,
    };
    enum Eye
    {
        kEyeLeft = 0,
        kEyeRight = 1,
        kEyeMono = 2,
    };
    static constexpr int kMaxColorBuffers = 8;

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    // Plain fields.
    float GetNear() const { return m_NearClip; }
    float GetFar() const { return m_FarClip; }
    float GetAspect() const { return m_Aspect; }
    float GetFocalLength() const { return m_FocalLength; }
    float GetDepth() const { return m_Depth; }
    float GetOrthographicSize() const { return m_OrthographicSize; }
    bool GetOrthographic() const { return m_Orthographic; }
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    uint32_t GetCullingMask() const { return m_CullingMask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    int32_t GetTargetDisplay() const { return m_TargetDisplay; }
    int32_t GetTargetEye() const { return m_TargetEye; }
    int32_t GetProjectionMatrixMode() const { return m_ProjectionMatrixMode; }
    int32_t GetGateFitMode() const { return m_GateFitMode; }
    const Vector2f& GetSensorSize() const { return m_SensorSize; }
    const Vector2f& GetLensShift() const { return m_LensShift; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    bool GetHDR() const { return m_HDR; }
    bool GetAllowMSAA() const { return m_AllowMSAA; }
    bool GetAllowDynamicResolution() const { return m_AllowDynamicResolution; }
    bool GetForceIntoRT() const { return m_ForceIntoRT; }
    int32_t GetRenderingPathSetting() const { return m_RenderingPath; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    bool GetImplicitAspect() const { return m_ImplicitAspect; }
    bool GetNonJitteredImplicit() const { return m_NonJitteredImplicit; }
    RenderTexture* GetTargetTexture() const;
    RenderSurfaceBase* GetTargetColorBuffer(int index) const { return m_TargetColorBuffers[index]; }
    int32_t GetTargetColorBufferCount() const { return m_TargetColorBufferCount; }
    RenderSurfaceBase* GetTargetDepthBuffer() const { return m_TargetDepthBuffer; }
    const Vector3f& GetVelocity() const { return m_Velocity; }

    void SetNear(float value);
    void SetFar(float value);
    void SetOrthographicSize(float value);
    void SetOrthographic(bool value);
    void SetFieldOfView(float value);
    // While the XR device drives the field of view, its value, which then replaces the stored one (the camera's
    // own is kept for RestoreAfterVR); once it no longer drives it, the camera's own again.
    float GetFieldOfView() const;
    // After stereo rendering stopped: the camera's own field of view back where the device replaced it, its
    // aspect from its viewport and its projection computed again.
    void RestoreAfterVR();
    void SetFocalLength(float value);
    void SetSensorSize(const Vector2f& value);
    void SetLensShift(const Vector2f& value);
    void SetGateFitMode(int32_t value);
    void SetProjectionMatrixMode(int32_t value);
    void SetAspect(float value);
    void ResetAspect();
    void SetDepth(float value) { m_Depth = value; }
    void SetNormalizedViewportRect(const Rectf& rect);
    void SetScreenViewportRect(const Rectf& pixels);
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    void SetCullingMask(uint32_t mask) { m_CullingMask = mask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    // The XR device hears of a camera that starts or stops targeting eyes.
    void SetTargetEye(int32_t eye);
    void SetHDR(bool value) { m_HDR = value; }
    void SetAllowMSAA(bool value) { m_AllowMSAA = value; }
    void SetAllowDynamicResolution(bool value) { m_AllowDynamicResolution = value; }
    void SetForceIntoRT(bool value) { m_ForceIntoRT = value; }
    void SetRenderingPath(int32_t path) { m_RenderingPath = path; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    // 0 default, 1 perspective, 2 orthographic, 3 along the axis; taken from the graphics settings.
    int32_t GetTransparencySortMode() const { return m_TransparencySortMode; }
    const Vector3f& GetTransparencySortAxis() const { return m_TransparencySortAxis; }
    void SetTransparencySortMode(int32_t mode) { m_TransparencySortMode = mode; }
    void SetTransparencySortAxis(const Vector3f& axis) { m_TransparencySortAxis = axis; }

    // The matrices a temporary change replaces, with their implicit flags and the projection mode.
    struct SavedMatrices
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
        Matrix4x4f nonJitteredProjection;
        bool worldToCameraImplicit;
        int32_t projectionMatrixMode;
        bool nonJitteredImplicit;
    };

    // Matrices.
    SavedMatrices SaveMatrices() const;
    // Puts saved matrices back; both projections are computed again where implicit.
    void RestoreMatrices(const SavedMatrices& saved);
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix() { m_WorldToCameraImplicit = true; }
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetNonJitteredProjectionMatrix() const;
    Matrix4x4f GetWorldToClipMatrix() const;
    // Eye matrices: set explicitly; else, while the camera renders stereo, the XR device's; else the mono ones.
    Matrix4x4f GetStereoViewMatrix(int32_t eye) const;
    Matrix4x4f GetStereoProjectionMatrix(int32_t eye) const;
    Matrix4x4f GetStereoWorldToClipMatrix(int32_t eye) const;
    void SetStereoViewMatrix(int32_t eye, const Matrix4x4f& matrix);
    void ResetStereoViewMatrices() { m_StereoViewMode = 0; }
    void SetStereoProjectionMatrix(int32_t eye, const Matrix4x4f& matrix);
    void ResetStereoProjectionMatrices();
    int32_t GetStereoViewMode() const { return m_StereoViewMode; }
    // The XR device's separation while the eye views are not set explicitly, else the camera's.
    float GetStereoSeparation() const;
    float GetStereoConvergence() const { return m_StereoConvergence; }
    void SetStereoSeparation(float value) { m_StereoSeparation = value; }
    void SetStereoConvergence(float value) { m_StereoConvergence = value; }
    // Motion vectors: the view-projection of the previous frame, and the current non-jittered one that
    // becomes it when the render manager steps the frame.
    const Matrix4x4f& GetPreviousViewProjectionMatrix(int32_t eye = kEyeMono) const;
    void SetNonJitteredViewProjection(const Matrix4x4f& matrix, int32_t eye = kEyeMono);
    // Previous and current are the device projection times the view, per eye for a stereo camera.
    void ResetPreviousViewProjectionMatrix();
    // Previous = current.
    void UpdatePreviousViewProjectionMatrix();
    // The orthographic projection from the size and aspect when orthographic, else the perspective one.
    Matrix4x4f CalculateProjection(float nearPlane, float farPlane, float fieldOfView, float aspect) const;
    static bool IsObliqueProjection(const Matrix4x4f& matrix);
    Vector3f GetPhysicalLensOffset() const;
    float GetGateFittedFieldOfView() const { return m_GateFittedFieldOfView; }

    // Target.
    void SetTargetTexture(RenderTexture* texture);
    void SetTargetBuffers(RenderTexture* texture, RenderSurfaceBase* const* colorBuffers, int32_t colorCount,
                          RenderSurfaceBase* depthBuffer);
    // The render texture the camera renders into this frame (null for the back buffer).
    RenderTexture* GetCurrentTargetTexture() const { return m_CurrentTargetTexture; }
    void SetCurrentTargetTexture(RenderTexture* texture) { m_CurrentTargetTexture = texture; }

    // Viewports.
    Vector2f GetRenderTargetSize() const;
    Rectf GetScreenViewportRect() const;
    RectInt GetScreenViewportRectInt() const;
    Rectf GetCameraRect() const;

    // Conversions.
    // Conversions of one eye (kEyeMono: the camera's own matrices; an eye: its view and projection).
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* canProject = nullptr, int32_t eye = kEyeMono) const;
    Vector3f WorldToViewportPoint(const Vector3f& point, int32_t eye = kEyeMono) const;
    Vector3f ScreenToWorldPoint(const Vector3f& point, int32_t eye = kEyeMono) const;
    Vector3f ViewportToWorldPoint(const Vector3f& point, int32_t eye = kEyeMono) const;
    Vector3f ScreenToViewportPoint(const Vector3f& point) const;
    Ray ScreenPointToRay(const Vector2f& point, int32_t eye = kEyeMono) const;
    Vector2f GetFrustumSizeAtDistance(float distance) const;
    // The four corners of the viewport rectangle (0..1) in camera space at distance z, in the order bottom
    // left, top left, top right, bottom right.
    void CalculateFrustumCorners(const Rectf& viewport, float z, int32_t eye, Vector3f corners[4]) const;
    // A viewport point with a depth into camera space, through the eye's projection (mono for 2).
    Vector3f ViewportToCameraPoint(const Vector3f& point, int32_t eye = kEyeMono) const;

    // Image effects of script components on the camera's game object.
    void AddImageFilter(const ImageFilter& filter) { m_ImageFilters.AddImageFilter(filter); }
    void RemoveImageFilter(const Object* target, ImageFilterCallback callback)
    {
        m_ImageFilters.RemoveImageFilter(target, callback);
    }
    const ImageFilters& GetImageFilters() const { return m_ImageFilters; }
    RenderLoopHolder& GetRenderLoopHolder() { return m_RenderLoopHolder; }
    // The command buffers at the camera's events (CameraEvent).
    RenderingEvents& GetRenderingEvents() { return m_RenderEvents; }
    const RenderingEvents& GetRenderingEvents() const { return m_RenderEvents; }
    // Runs the buffers at the event, with draws into a render-node queue of their own.
    void ExecuteEventCommandBuffers(int32_t event);

    bool IsValidToRender() const;
    // With an active XR device and a target eye (a camera with a target texture only while it renders its
    // eyes).
    bool IsStereoEnabled() const;
    // True while the stereo render draws the eyes into the XR device's eye textures.
    bool IsRenderingStereoEyes() const { return m_RenderingStereoEyes; }
    // The resolved path: the tier value for -1, forward in place of a deferred path the camera cannot take.
    int32_t GetRenderingPath() const;
    void UpdateVelocity();
    bool IsRegistered() const { return m_IsRegistered; }
    bool IsRendering() const { return m_IsRendering; }
    void SetIsRendering(bool value) { m_IsRendering = value; }
    // The GI system texture preview draws over this camera after each render, not only after explicit ones.
    bool GetDrawsGIPreview() const { return m_DrawsGIPreview; }
    void SetDrawsGIPreview(bool value) { m_DrawsGIPreview = value; }

    // ---- Culling and rendering (CameraRendering.cpp)
    enum RenderFlags : uint32_t
    {
        // Render even when the camera is disabled.
        kRenderFlagExplicitlyRendered = 1u << 0,
        kRenderFlagSetRenderTarget = 1u << 2,
        kRenderFlagDontRestoreRenderState = 1u << 4,
        // No "OnPreRender" and "OnPostRender" (replacement-shader renders).
        kRenderFlagDontSendMessages = 1u << 6,
        // Both eyes in one render: side by side in one target, instanced, multiview.
        kRenderFlagStereoSideBySide = 1u << 1,
        kRenderFlagStereoInstancing = 1u << 8,
        kRenderFlagStereoMultiview = 1u << 9,
    };
    struct CullingRequest
    {
        Camera* camera = nullptr;
        uint32_t flags = 0;
        Shader* replacementShader = nullptr;
        const char* replacementTag = nullptr;
        uint64_t occlusionRequestHandle = 0;
        int32_t occlusionRequestValue = 0;
    };
    // The matrices a render sets up in place of the camera's own.
    struct Matrices
    {
        Matrix4x4f worldToCamera;
        Matrix4x4f projection;
    };
    // What draws the culled camera: the built-in render loop by default.
    class PerformRenderFunction
    {
    public:
        virtual ~PerformRenderFunction() = default;
        virtual void Render(Camera* camera, int32_t renderingPath, CullResults* results) const = 0;
    };
    class DefaultPerformRenderFunction : public PerformRenderFunction
    {
    public:
        static const DefaultPerformRenderFunction& Instance();
        void Render(Camera* camera, int32_t renderingPath, CullResults* results) const override;
    };
    typedef void (*RenderHook)(Camera& camera);
    // What draws one eye (or both, single-pass) of a stereo camera with its culling results.
    class PerformEyeRenderFunction
    {
    public:
        virtual ~PerformEyeRenderFunction() = default;
        virtual void Render(Camera* camera, CullResults* results, uint32_t renderFlags) const = 0;
    };
    // `Camera::Render` with the camera's current matrices and the default perform-render function.
    class DefaultPerformEyeRenderFunction : public PerformEyeRenderFunction
    {
    public:
        static const DefaultPerformEyeRenderFunction& Instance();
        void Render(Camera* camera, CullResults* results, uint32_t renderFlags) const override;
    };

    // Culls with flags 12 | extra (+2 with occlusion culling) and script messages.
    void Cull(CullResults& results, uint32_t extraCullingFlags = 0);
    static void CullWithParameters(Camera& camera, const CullingRequest& request, CullResults& results,
                                   bool sendMessages);
    void PrepareSceneCullingParameters(const CullingRequest& request, int32_t renderingPath, CullResults& results);
    void ScheduleSceneCulling(CullResults& results);
    void Render(CullResults& results, ShaderPassContext& context, const Matrices* matrices, uint32_t renderFlags,
                const PerformRenderFunction& perform, RenderHook preFlare = nullptr, RenderHook postDraw = nullptr);
    void StandaloneRender(uint32_t renderFlags, Shader* replacementShader, const char* replacementTag,
                          const PerformRenderFunction& perform);
    void StandaloneRenderDefault(uint32_t renderFlags, Shader* replacementShader, const char* replacementTag);
    void SetupRender(ShaderPassContext& context, const Matrices* matrices, uint32_t renderFlags);
    // The GUI layer on the camera's game object draws its elements over the camera's pixel rectangle.
    void RenderGUILayer();
    // A standalone render with a scriptable pipeline: the camera alone goes to the pipeline.
    void StandaloneRenderThroughPipeline();
    void SetupRenderAsCurrent();
    void SetCameraShaderParameters(ShaderPassContext& context, const Matrices& matrices);
    // Clears the active target over `viewport` by the clear flags: SolidColor colour, depth and stencil;
    // DepthOnly depth and stencil; Nothing nothing; Skybox depth and stencil under a skybox, else everything.
    void Clear(uint32_t clearFlags, const ColorRGBAf& color, bool hasSkybox, bool colorOnly, const Rectf& viewport);
    void ClearWithSkybox(bool colorOnly);
    // The enabled Skybox component's material, else the render settings' skybox.
    Material* GetSkyboxMaterial() const;
    // With clear flags Skybox and a skybox material: the skybox behind everything drawn so far.
    void RenderSkybox(ShaderPassContext& context);
    void UpdateDepthTextures(CullResults& results, uint32_t renderFlags);
    void RenderDepthTexture(CullResults& results);
    // Only with the graphics settings' depth-normals shader.
    void RenderDepthNormalsTexture(CullResults& results);
    void RenderWithReplacementIntoTarget(CullResults& results, Shader* shader, RenderTexture* target,
                                         const char* globalName, const char* lastGlobalName,
                                         const ColorRGBAf& clearColor, int32_t beforeEvent, int32_t afterEvent);
    // The colour format of intermediate targets.
    static uint32_t GetDefaultHDRFormat(bool hdr, bool msaa, bool option);
    // 2 the current target, 3 the depth texture, 4 the depth-normals texture; others from the camera stack.
    RenderTexture* GetBuiltinRenderTarget(int32_t type) const;
    // Releases the depth textures of the last render.
    void ReleaseTemporaryTextures();

    const Matrix4x4f& GetCullingMatrix() const;
    void SetCullingMatrix(const Matrix4x4f& matrix);
    void ResetCullingMatrix() { m_CullingMatrixImplicit = true; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool value) { m_LayerCullSpherical = value; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    void SetOcclusionCulling(bool value) { m_OcclusionCulling = value; }
    uint64_t GetOverrideSceneCullingMask() const { return m_OverrideSceneCullingMask; }
    void SetOverrideSceneCullingMask(uint64_t mask) { m_OverrideSceneCullingMask = mask; }
    int32_t GetCameraType() const { return m_CameraType; }
    // 1 game, 16 the reflection-probe capture camera.
    void SetCameraType(int32_t type) { m_CameraType = type; }
    float GetFarPlaneWidth() const;
    bool IsCulling() const { return m_IsCulling; }
    bool IsStandaloneRendering() const { return m_IsStandaloneRender; }
    RenderTexture* GetDepthTexture() const { return m_DepthTexture; }
    // The shadow maps this camera's loops drew in the current render, by light.
    PersistentShadowMaps* GetPersistentShadowMaps() const { return m_PersistentShadowMaps; }

    // ---- Stereo (CameraStereo.cpp)
    // Culls (once with combined culling, else per eye) and renders the targeted eyes through the XR device;
    // every camera field it changes is put back.
    void RenderStereo(uint32_t cullingFlags, const PerformEyeRenderFunction& perform);
    bool UseCombinedStereoCulling() const;
    // Around every draw: the graphics device's single-pass stereo mode for render flags 2, 0x100 or 0x200,
    // with both eyes' matrices and viewports; off again after.
    void SetupStereo(ShaderPassContext& context, uint32_t renderFlags);
    void EndStereo(ShaderPassContext& context, uint32_t renderFlags);

    // ---- Cube captures (CubemapRendering.cpp)
    // Renders the faces of the mask around the camera into a readable Cubemap or a cube render texture, each
    // face supersampling times as wide; eye 0 or 1 for a 360 stereo capture, kEyeMono else. False, with a
    // message, for a target it cannot take; every camera field it changes is put back.
    bool RenderToCubemap(Texture* target, uint32_t faceMask, int32_t supersampling = 1, int32_t eye = kEyeMono);
    // The world position of every pixel the 360 capture draws, bound as "_CameraODSWorldTexture"; made by
    // `Render` while the pass context's 360 keyword is on, released with the depth textures.
    void UpdateODSWorldTexture(CullResults& results);
    RenderTexture* GetODSWorldTexture() const { return m_ODSWorldTexture; }

    // Release checks of the render-texture code.
    void OnRenderTextureReleased(RenderTexture& texture);
    void OnRenderSurfaceReleased(RenderSurfaceBase* surface);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void SetDirty()
    {
        m_ProjectionDirty = true;
        m_NonJitteredDirty = true;
    }
    void ComputeProjection(Matrix4x4f& out) const;
    void UpdateGateFittedValues();
    void FieldOfViewFromFocalLength();
    // The XR device drives the field of view: it provides one, the camera renders stereo and is a scene-view
    // camera or a game camera while the world plays.
    bool XRControlsFieldOfView() const;
    // Remove and add again so that the camera moves between lists and takes its depth anew.
    void Reregister();
    bool ScreenToWorldInternal(const Vector3f& point, int32_t eye, Vector3f& out) const;
    Matrix4x4f GetEyeWorldToClipMatrix(int32_t eye) const;
    Vector3f GetPosition() const;
    Vector3f GetForward() const;
    // The position and forward axis of an eye's view (the camera's own for kEyeMono).
    Vector3f GetEyePosition(int32_t eye) const;
    Vector3f GetEyeForward(int32_t eye) const;
    // Both eyes' explicit views match the XR device's centre view within half the separation.
    bool EyeViewsMatchDevice() const;
    // The eye's view and projection become the camera's (explicit) matrices.
    void SetEyeMatrices(int32_t eye);

    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    int32_t m_ProjectionMatrixMode;
    int32_t m_GateFitMode;
    Vector2f m_SensorSize;
    Vector2f m_LensShift;
    float m_FocalLength;
    Rectf m_NormalizedViewPortRect;
    float m_NearClip;
    float m_FarClip;
    // Replaced by the XR device's value while the device drives it (see GetFieldOfView).
    mutable float m_FieldOfView;
    // The camera's own field of view while the XR device's replaces it; 0 when none is kept.
    mutable float m_RequestedFieldOfView = 0.0f;
    bool m_Orthographic;
    float m_OrthographicSize;
    float m_Depth;
    uint32_t m_CullingMask;
    uint32_t m_EventMask;
    int32_t m_RenderingPath;
    PPtr<RenderTexture> m_TargetTexture;
    int32_t m_TargetDisplay;
    int32_t m_TargetEye;
    bool m_HDR;
    bool m_AllowMSAA;
    bool m_AllowDynamicResolution;
    bool m_ForceIntoRT;
    bool m_OcclusionCulling;
    float m_StereoConvergence;
    float m_StereoSeparation;

    float m_Aspect;
    uint32_t m_DepthTextureMode;
    bool m_ImplicitAspect;
    bool m_WorldToCameraImplicit;
    bool m_NonJitteredImplicit;
    mutable bool m_ProjectionDirty;
    mutable bool m_NonJitteredDirty;
    bool m_IsRegistered;
    bool m_IsRendering;
    bool m_DrawsGIPreview = false;
    float m_GateFittedFieldOfView;
    Vector2f m_GateFittedLensShift;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_NonJitteredProjectionMatrix;

    RenderSurfaceBase* m_TargetColorBuffers[kMaxColorBuffers];
    int32_t m_TargetColorBufferCount;
    RenderSurfaceBase* m_TargetDepthBuffer;
    RenderTexture* m_CurrentTargetTexture;
    ImageFilters m_ImageFilters;
    RenderLoopHolder m_RenderLoopHolder;
    RenderingEvents m_RenderEvents{kCameraEventCount};

    int32_t m_TransparencySortMode = 0;
    Vector3f m_TransparencySortAxis = Vector3f(0, 0, 1);
    int32_t m_StereoViewMode = 0;
    bool m_RenderingStereoEyes = false;
    bool m_StereoProjectionExplicit[2] = {false, false};
    Matrix4x4f m_StereoViewMatrices[2];
    Matrix4x4f m_StereoProjectionMatrices[2];
    // Indexed by eye: left, right, mono.
    Matrix4x4f m_PreviousViewProjection[3];
    Matrix4x4f m_NonJitteredViewProjection[3];

    // Culling and rendering.
    mutable Matrix4x4f m_CullingMatrix = Matrix4x4f::identity;
    float m_LayerCullDistances[32] = {};
    uint64_t m_OverrideSceneCullingMask = 0;
    RenderTexture* m_DepthTexture = nullptr;
    RenderTexture* m_DepthNormalsTexture = nullptr;
    RenderTexture* m_ODSWorldTexture = nullptr;
    PPtr<Shader> m_ODSWorldShader;
    bool m_ODSWorldShaderSearched = false;
    PersistentShadowMaps* m_PersistentShadowMaps = nullptr;
    int32_t m_CameraType = 1;
    bool m_CullingMatrixImplicit = true;
    bool m_LayerCullSpherical = false;
    bool m_IsCulling = false;
    bool m_IsStandaloneRender = false;
};
