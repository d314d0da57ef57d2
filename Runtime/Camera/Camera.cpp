/*
 * Keeps a camera's settings, derives its matrices from them and converts between world, viewport
 * and screen space. Setters mark state dirty, and the matrix getters recompute lazily unless a
 * matrix was set explicitly. The current target gives the pixel viewport, which gives the implicit
 * aspect ratio, which feeds the projection, so a target or viewport change must reach ResetAspect.
 * XR can take over the field of view and the eye matrices, with the camera's own values as the
 * fallback. While registered, the camera is known to the render manager and is registered anew
 * when its target changes.
 */
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraAnimationBinding.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/PersistentShadowMaps.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/DynamicScaleManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Camera, 20, kTypeNoFlags, &Camera::InitializeClass, nullptr,
                                      &UnregisterCameraAnimationBinding)

namespace
{
// Converts a half angle in radians to a full angle in degrees, 2 * 180 / pi, as the atan calls
// below need.
constexpr float kRadToDegTimesTwo = 114.59156f;
constexpr float kMinFieldOfView = 0.00001f;
constexpr float kMaxFieldOfView = 179.0f;

float ClampFieldOfView(float value)
{
    // A non-finite value stays as it is so that the camera refuses to render with it.
    if (!std::isfinite(value))
        return value;
    return std::clamp(value, kMinFieldOfView, kMaxFieldOfView);
}
} // namespace

// The strings are the names under which the values are stored, spaces and odd capitals included,
// so changing one loses that value from existing data. The aligns after the narrow fields are part
// of the layout. Aspect, event mask and depth texture mode are not stored; they come from Reset or
// are derived after loading.
template <class TransferFunction> void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags");
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor");
    transfer.Transfer(m_ProjectionMatrixMode, "m_projectionMatrixMode");
    transfer.Transfer(m_GateFitMode, "m_GateFitMode");
    transfer.Align();
    transfer.Transfer(m_SensorSize, "m_SensorSize");
    transfer.Transfer(m_LensShift, "m_LensShift");
    transfer.Transfer(m_FocalLength, "m_FocalLength");
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view");
    TransferStoredBool(transfer, m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.TransferWithTypeString(m_CullingMask, "m_CullingMask", "BitField");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
    transfer.Transfer(m_TargetEye, "m_TargetEye");
    TransferStoredBool(transfer, m_HDR, "m_HDR");
    TransferStoredBool(transfer, m_AllowMSAA, "m_AllowMSAA");
    TransferStoredBool(transfer, m_AllowDynamicResolution, "m_AllowDynamicResolution");
    TransferStoredBool(transfer, m_ForceIntoRT, "m_ForceIntoRT");
    TransferStoredBool(transfer, m_OcclusionCulling, "m_OcclusionCulling");
    transfer.Align();
    transfer.Transfer(m_StereoConvergence, "m_StereoConvergence");
    transfer.Transfer(m_StereoSeparation, "m_StereoSeparation");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Camera)

Camera::Camera(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_NonJitteredProjectionMatrix.SetIdentity();
    m_IsRegistered = false;
    m_IsRendering = false;
    m_CurrentTargetTexture = nullptr;
    m_Velocity = Vector3f(0, 0, 0);
    m_LastPosition = Vector3f(0, 0, 0);
    // Reset supplies the defaults that loading or setters then overwrite; the registration and
    // rendering flags are set separately above because Reset leaves them alone.
    Reset();
    m_PersistentShadowMaps = CreatePersistentShadowMaps();
    RegisterCameraInAllCameras(this);
}

Camera::~Camera()
{
    // Leaves the global camera list first, so that nobody iterating it finds a half-destroyed
    // camera. The LOD manager keeps per-camera data under the instance ID, and may itself be gone
    // at shutdown.
    UnregisterCameraFromAllCameras(this);
    DestroyPersistentShadowMaps(m_PersistentShadowMaps);
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
        lods->RemoveCameraData(GetInstanceID());
}

void Camera::InitializeClass()
{
    // Lets data stored under the older spelling load into the current field.
    RegisterAllowNameConversion(GetClassStringStatic(), "is ortho graphic", "orthographic");
    RegisterCameraAnimationBinding();
}

void Camera::Reset()
{
    Super::Reset();
    if (const GraphicsSettings* settings = GetGraphicsSettingsPtr())
    {
        m_TransparencySortMode = settings->GetTransparencySortMode();
        m_TransparencySortAxis = settings->GetTransparencySortAxis();
    }
    m_SensorSize = Vector2f(36.0f, 24.0f);
    m_LensShift = Vector2f(0.0f, 0.0f);
    m_FocalLength = 50.0f;
    m_GateFitMode = kGateFitHorizontal;
    m_FieldOfView = 60.0f;
    m_TargetTexture = PPtr<RenderTexture>();
    for (RenderSurfaceBase*& buffer : m_TargetColorBuffers)
        buffer = nullptr;
    // One colour buffer that is null stands for no buffers set; SetTargetTexture and the release
    // of a surface return to this same state.
    m_TargetColorBufferCount = 1;
    m_TargetDepthBuffer = nullptr;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_ClearFlags = kSkybox;
    m_BackGroundColor = ColorRGBAf(0.19215687f, 0.3019608f, 0.4745098f, 0.0f);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_CullingMask = 0xFFFFFFFFu;
    m_EventMask = 0xFFFFFFFFu;
    m_Depth = 0.0f;
    m_OrthographicSize = 5.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Aspect = 1.0f;
    m_DepthTextureMode = 0;
    // In this mode the field of view drives the projection, so the sensor and focal length
    // defaults above have no effect on it until the mode becomes physical.
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_ImplicitAspect = true;
    m_WorldToCameraImplicit = true;
    m_NonJitteredImplicit = true;
    m_Orthographic = false;
    m_OcclusionCulling = true;
    m_HDR = true;
    m_AllowMSAA = true;
    m_AllowDynamicResolution = false;
    m_ForceIntoRT = false;
    m_StereoSeparation = 0.022f;
    m_StereoConvergence = 10.0f;
    m_GateFittedFieldOfView = 60.0f;
    m_GateFittedLensShift = Vector2f(0, 0);
    SetDirty();
}

// Brings loaded or edited values back into the ranges the matrix code relies on. The order
// matters: near is fixed before far, and the orthographic check may leave physical mode before the
// physical values are handled.
void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    // An orthographic camera may have a near plane at or behind its position, so the limit is for
    // perspective alone. A perspective camera loaded with near 0 and far 0 ends with 0.01 and
    // 0.02.
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
    if (m_Orthographic)
    {
        m_ProjectionMatrixMode = kProjectionImplicit;
        m_NonJitteredImplicit = true;
    }
    if (m_ProjectionMatrixMode == kProjectionPhysical)
    {
        // The sensor sizes are divided by and divided into, so they are kept above zero before the
        // aspect and field of view are derived from them.
        m_SensorSize.x = std::max(m_SensorSize.x, 0.1f);
        m_SensorSize.y = std::max(m_SensorSize.y, 0.1f);
        if (m_ImplicitAspect)
            ResetAspect();
        FieldOfViewFromFocalLength();
    }
    // Unless the projection was set explicitly, the non-jittered matrix follows the camera's
    // settings again.
    if (m_ProjectionMatrixMode != kProjectionExplicit)
        m_NonJitteredImplicit = true;
    m_FieldOfView = ClampFieldOfView(m_FieldOfView);
    SetDirty();
}

// An already registered camera is registered again so the manager takes in the loaded values. The
// aspect is not stored, so an implicit one is worked out here.
void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & 1) == 0 && m_IsRegistered)
        Reregister();
    // A camera added to a game object whose script components are already running takes their effects.
    if ((mode & 4) != 0 && m_GameObject != nullptr)
        for (int i = 0; i < m_GameObject->GetComponentCount(); ++i)
            if (MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&m_GameObject->GetComponentAtIndex(i)))
                if (behaviour->IsAddedToManager())
                    behaviour->AddImageEffectToCamera();
    if (IVRDevice* xr = GetIVRDevice(); xr != nullptr && IsStereoEnabled())
        xr->AddStereoCamera(this);
    SetDirty();
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::PrepareDestroy()
{
    // The camera lets go of its target; the texture itself stays.
    m_TargetTexture = PPtr<RenderTexture>();
    m_CurrentTargetTexture = nullptr;
    // Intermediate renderers queued for this camera are kept under its instance ID and would
    // otherwise outlive it.
    if (IntermediateRendererManager* manager = GetIntermediateRendererManagerPtr())
        manager->RemoveList(GetInstanceID());
    Super::PrepareDestroy();
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    m_IsRegistered = true;
    if (m_ImplicitAspect)
        ResetAspect();
    // Starting from the current position keeps the first UpdateVelocity from reporting a jump from
    // the origin. Previous and current view-projection are made equal for the same reason, so the
    // first frame shows no camera motion.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0, 0, 0);
    ResetPreviousViewProjectionMatrix();
}

void Camera::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
    m_IsRegistered = false;
}

// Removing and adding again makes the manager place the camera by its present state;
// m_IsRegistered stays unchanged, so callers check it first.
void Camera::Reregister()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
}

RenderTexture* Camera::GetTargetTexture() const
{
    return m_TargetTexture;
}

void Camera::SetNear(float value)
{
    m_NearClip = value;
    SetDirty();
}

void Camera::SetFar(float value)
{
    m_FarClip = value;
    SetDirty();
}

void Camera::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    SetDirty();
}

void Camera::SetOrthographic(bool value)
{
    // Setting the same value keeps an explicit or physical projection; a real switch drops it and
    // goes back to the implicit one.
    if (value == m_Orthographic)
        return;
    m_ProjectionMatrixMode = kProjectionImplicit;
    m_Orthographic = value;
    SetDirty();
}

bool Camera::XRControlsFieldOfView() const
{
    IVRDevice* xr = GetIVRDevice();
    return xr != nullptr && xr->ProvidesFieldOfView() && IsStereoEnabled() &&
           (m_CameraType == 8 || (m_CameraType == 1 && IsWorldPlaying()));
}

// Although const, this synchronises the cached value with the XR device. While the device drives
// it, the camera's own value waits in m_RequestedFieldOfView, where 0 means none is kept. With an
// own value of 60 and a device at 90, it returns 90 and keeps 60, then gives 60 back once the
// device lets go.
float Camera::GetFieldOfView() const
{
    if (XRControlsFieldOfView())
    {
        const float device = GetIVRDevice()->GetFieldOfView();
        if (device != m_FieldOfView)
        {
            // The camera's own value is kept once: a device value that changes again does not replace it.
            if (!(std::fabs(m_RequestedFieldOfView) > 0.000001f))
                m_RequestedFieldOfView = m_FieldOfView;
            m_FieldOfView = device;
            // Both cached matrices depend on the field of view, so both are marked for
            // recomputation when it changes here.
            m_ProjectionDirty = true;
            m_NonJitteredDirty = true;
        }
        return m_FieldOfView;
    }
    if (std::fabs(m_RequestedFieldOfView) > 0.000001f)
    {
        // The device no longer drives it: the camera's own value comes back as its setter would store it (the
        // focal length of a physical camera was never replaced).
        m_FieldOfView = ClampFieldOfView(m_RequestedFieldOfView);
        m_RequestedFieldOfView = 0.0f;
        m_ProjectionDirty = true;
        m_NonJitteredDirty = true;
    }
    return m_FieldOfView;
}

void Camera::RestoreAfterVR()
{
    // To be called once the device has stopped driving the field of view, because SetFieldOfView
    // refuses a value while it still does.
    if (std::fabs(m_RequestedFieldOfView) > 0.000001f)
        SetFieldOfView(m_RequestedFieldOfView);
    m_RequestedFieldOfView = 0.0f;
    ResetAspect();
    SetDirty();
}

void Camera::SetFieldOfView(float value)
{
    if (XRControlsFieldOfView())
    {
        ErrorStringObject(
            Format("Cannot set field of view on camera with name '%s' while VR is enabled.", GetName()).c_str(),
            GetInstanceID());
        return;
    }
    // A value set now is the camera's own; none kept from the device's time is given back over it.
    m_RequestedFieldOfView = 0.0f;
    m_FieldOfView = ClampFieldOfView(value);
    SetDirty();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
    {
        // The focal length is the stored quantity of a physical camera, so it is rederived: a 24
        // high sensor at 60 degrees gives 12 / tan(30) = 20.78. Without this, the next derivation
        // from the focal length would undo the new angle.
        m_FocalLength = m_SensorSize.y * 0.5f / std::tan(m_FieldOfView * 0.017453292f * 0.5f);
        UpdateGateFittedValues();
    }
}

void Camera::SetFocalLength(float value)
{
    m_FocalLength = value;
    // Outside physical mode the focal length is just stored and the field of view stays as it is;
    // SetProjectionMatrixMode applies it on entering that mode.
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        FieldOfViewFromFocalLength();
}

void Camera::SetSensorSize(const Vector2f& value)
{
    m_SensorSize = value;
    SetDirty();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        FieldOfViewFromFocalLength();
}

void Camera::SetLensShift(const Vector2f& value)
{
    m_LensShift = value;
    SetDirty();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdateGateFittedValues();
}

void Camera::SetGateFitMode(int32_t value)
{
    m_GateFitMode = value;
    SetDirty();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdateGateFittedValues();
}

void Camera::SetProjectionMatrixMode(int32_t value)
{
    m_ProjectionMatrixMode = value;
    SetDirty();
    if (value == kProjectionPhysical)
        FieldOfViewFromFocalLength();
}

// The vertical angle is 2 * atan(half sensor height / focal length): height 24 and focal length 50
// give about 27 degrees. It uses the full sensor height, while the effect of gate fitting is kept
// apart in the gate-fitted values.
void Camera::FieldOfViewFromFocalLength()
{
    const float h = m_SensorSize.y;
    // These bounds on the focal length keep the resulting angle between 0.00001 and 179 degrees,
    // and keep the division away from zero.
    m_FocalLength = std::clamp(m_FocalLength, h / 2.0f / 114.58831f, h / 2.0f / 0.00000008726646f);
    m_FieldOfView = std::atan((h / 2.0f) / m_FocalLength) * kRadToDegTimesTwo;
    SetDirty();
    UpdateGateFittedValues();
}

// Caches the vertical field of view and lens shift after fitting the sensor to the view. r
// compares the two aspects: a 36 by 24 sensor with a 16:9 view gives r = 1.185. Has to run again
// whenever sensor, focal length, shift, fit mode or aspect changes.
void Camera::UpdateGateFittedValues()
{
    const float w = m_SensorSize.x, h = m_SensorSize.y, f = m_FocalLength, a = m_Aspect;
    m_GateFittedLensShift = m_LensShift;
    const float r = a * h / w;
    if ((m_GateFitMode == kGateFitFill && r > 1.0f) || m_GateFitMode == kGateFitHorizontal ||
        (m_GateFitMode == kGateFitOverscan && r < 1.0f))
    {
        // Keeps the sensor's full width and derives the height from the view aspect. In the 16:9
        // example the height becomes 20.25, so focal length 50 gives about 22.9 degrees instead of
        // 27. The vertical shift is a fraction of the height, which got smaller, so it is scaled
        // up by r.
        m_GateFittedFieldOfView = std::atan(w / a * 0.5f / f) * kRadToDegTimesTwo;
        m_GateFittedLensShift.y = m_LensShift.y * r;
    }
    else
    {
        m_GateFittedLensShift.x = m_LensShift.x / r;
        m_GateFittedFieldOfView = std::atan(h * 0.5f / f) * kRadToDegTimesTwo;
    }
    m_NonJitteredDirty = true;
}

void Camera::SetAspect(float value)
{
    m_Aspect = value;
    SetDirty();
    // From now on target and viewport changes leave the aspect alone, until ResetAspect makes it
    // implicit again.
    m_ImplicitAspect = false;
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdateGateFittedValues();
}

void Camera::ResetAspect()
{
    const Rectf viewport = GetScreenViewportRect();
    // An empty viewport, for instance when no target size is known, gives 1 rather than a division
    // by zero.
    m_Aspect = viewport.height == 0.0f ? 1.0f : viewport.width / viewport.height;
    m_ImplicitAspect = true;
    SetDirty();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        UpdateGateFittedValues();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    // Must follow the assignment, since the implicit aspect is read from the new rect.
    if (m_ImplicitAspect)
        ResetAspect();
    if (m_ProjectionMatrixMode == kProjectionPhysical)
        FieldOfViewFromFocalLength();
}

void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    const Vector2f size = GetRenderTargetSize();
    // Without a target size there is nothing to divide by; the empty rect stored instead makes
    // IsValidToRender refuse the camera.
    if (size.x <= 0.0f || size.y <= 0.0f)
    {
        SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
        return;
    }
    SetNormalizedViewportRect(
        Rectf(pixels.x / size.x, pixels.y / size.y, pixels.width / size.x, pixels.height / size.y));
}

bool Camera::IsObliqueProjection(const Matrix4x4f& matrix)
{
    // Tests the first two terms of the depth row, which are zero in the matrices
    // CalculateProjection builds. Non-zero terms mean that clip depth varies with x or y, as with
    // a tilted near plane.
    return matrix.Get(2, 0) != 0.0f || matrix.Get(2, 1) != 0.0f;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ProjectionMatrixMode = kProjectionExplicit;
    m_ProjectionDirty = false;
    // An oblique matrix does not touch the non-jittered state; a plain one replaces it as well and
    // holds until the projection is reset or recomputed from the settings.
    if (!IsObliqueProjection(matrix))
    {
        m_NonJitteredProjectionMatrix = matrix;
        m_NonJitteredImplicit = false;
        m_NonJitteredDirty = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    // A physical camera becomes implicit too; its previous mode is not remembered.
    m_ProjectionMatrixMode = kProjectionImplicit;
    SetDirty();
    m_NonJitteredImplicit = true;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_WorldToCameraImplicit = false;
}

// While implicit, the matrix is rebuilt from the transform on every call, so it needs no dirty
// flag. The result is a reference to the cached member and changes with later calls; copy it to
// keep a particular moment.
const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_WorldToCameraImplicit)
    {
        Matrix4x4f flip;
        // The camera looks along +z in its transform but down -z in camera space, hence the z flip
        // applied after world to local. Without a transform the flip alone remains.
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
        if (transform != nullptr)
        {
            Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrixNoScale();
            MultiplyMatrices4x4InPlace(flip, worldToLocal);
        }
        m_WorldToCameraMatrix = flip;
    }
    return m_WorldToCameraMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f inverse;
    GetWorldToCameraMatrix().InvertFull(inverse);
    return inverse;
}

Matrix4x4f Camera::CalculateProjection(float nearPlane, float farPlane, float fieldOfView, float aspect) const
{
    Matrix4x4f out;
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize, m_OrthographicSize,
                     nearPlane, farPlane);
    else
        out.SetPerspective(fieldOfView, aspect, nearPlane, farPlane);
    return out;
}

// Orthographic cameras take the simple path even in physical mode. Otherwise the fitting chooses
// which sensor side is kept whole, and the lens shift is added to the finished perspective matrix.
void Camera::ComputeProjection(Matrix4x4f& out) const
{
    if (m_ProjectionMatrixMode != kProjectionPhysical || m_Orthographic)
    {
        out = CalculateProjection(m_NearClip, m_FarClip, GetFieldOfView(), m_Aspect);
        return;
    }
    const float w = m_SensorSize.x, h = m_SensorSize.y, f = m_FocalLength, a = m_Aspect;
    float sx = m_LensShift.x, sy = m_LensShift.y;
    const float g = h * a / w;
    // When sensor and view have the same aspect, no fitting is needed, and the unfitted branch
    // gives an equal result since w / h is then the view aspect.
    int32_t fit = g == 1.0f ? kGateFitNone : m_GateFitMode;
    bool horizontal = fit == kGateFitHorizontal;
    // Fill picks the side that keeps the view inside the sensor, and overscan the one that keeps
    // the sensor inside the view. With g = 1.185, fill keeps the full width and overscan the full
    // height.
    if ((fit == kGateFitFill && g > 1.0f) || (fit == kGateFitOverscan && g < 1.0f))
        horizontal = true;
    const bool vertical =
        fit == kGateFitVertical || (fit == kGateFitFill && g < 1.0f) || (fit == kGateFitOverscan && g > 1.0f);
    float fov;
    float aspect = a;
    if (horizontal)
    {
        fov = std::atan(w / a * 0.5f / f) * kRadToDegTimesTwo;
        sy = sy * g;
    }
    else if (vertical)
    {
        fov = std::atan(h * 0.5f / f) * kRadToDegTimesTwo;
        sx = sx / g;
    }
    else
    {
        fov = std::atan(h * 0.5f / f) * kRadToDegTimesTwo;
        // Without fitting, the sensor's own aspect is used, so the picture is stretched if the
        // view's differs.
        aspect = w / h;
    }
    out.SetPerspective(fov, aspect, m_NearClip, m_FarClip);
    // Shift is a fraction of the frame, while clip space is 2 units wide, hence the factor. A
    // shift of 0.5 moves the frame by half its width, which puts the camera axis on the frame's
    // left edge.
    out.Get(0, 2) = 2.0f * sx;
    out.Get(1, 2) = 2.0f * sy;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ProjectionDirty && m_ProjectionMatrixMode != kProjectionExplicit)
        ComputeProjection(m_ProjectionMatrix);
    // Cleared after the computation, because GetFieldOfView inside it may raise the flag again
    // when the XR value has changed. An explicit matrix is returned as it was set.
    m_ProjectionDirty = false;
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetNonJitteredProjectionMatrix() const
{
    if (!m_NonJitteredImplicit)
        return m_NonJitteredProjectionMatrix;
    // This cache has its own flag, so reading one projection does not hide a change from the
    // other. In explicit mode it takes the explicit matrix over.
    if (m_NonJitteredDirty)
    {
        if (m_ProjectionMatrixMode == kProjectionExplicit)
            m_NonJitteredProjectionMatrix = m_ProjectionMatrix;
        else
            ComputeProjection(m_NonJitteredProjectionMatrix);
        m_NonJitteredDirty = false;
    }
    return m_NonJitteredProjectionMatrix;
}

Matrix4x4f Camera::GetWorldToClipMatrix() const
{
    Matrix4x4f clip = GetProjectionMatrix();
    MultiplyMatrices4x4InPlace(clip, GetWorldToCameraMatrix());
    return clip;
}

// Copies the members as they stand, without refreshing them, together with the modes that say
// which were set explicitly.
Camera::SavedMatrices Camera::SaveMatrices() const
{
    SavedMatrices saved;
    saved.worldToCamera = m_WorldToCameraMatrix;
    saved.projection = m_ProjectionMatrix;
    saved.nonJitteredProjection = m_NonJitteredProjectionMatrix;
    saved.worldToCameraImplicit = m_WorldToCameraImplicit;
    saved.projectionMatrixMode = m_ProjectionMatrixMode;
    saved.nonJitteredImplicit = m_NonJitteredImplicit;
    return saved;
}

void Camera::RestoreMatrices(const SavedMatrices& saved)
{
    m_WorldToCameraMatrix = saved.worldToCamera;
    m_ProjectionMatrix = saved.projection;
    m_NonJitteredProjectionMatrix = saved.nonJitteredProjection;
    m_WorldToCameraImplicit = saved.worldToCameraImplicit;
    m_ProjectionMatrixMode = saved.projectionMatrixMode;
    m_NonJitteredImplicit = saved.nonJitteredImplicit;
    // Implicit matrices may be stale by now and are to be rebuilt; explicit ones are unaffected
    // because their modes, restored above, keep the getters from recomputing.
    SetDirty();
}

// A matrix set by the user comes first, then the XR device's, then the camera's mono view. An eye
// other than left or right gets the mono view.
Matrix4x4f Camera::GetStereoViewMatrix(int32_t eye) const
{
    if (eye != kEyeLeft && eye != kEyeRight)
        return GetWorldToCameraMatrix();
    if (m_StereoViewMode != 0)
        return m_StereoViewMatrices[eye];
    if (IsStereoEnabled())
        return GetIVRDevice()->GetEyeViewMatrix(const_cast<Camera*>(this), eye);
    return GetWorldToCameraMatrix();
}

Matrix4x4f Camera::GetStereoProjectionMatrix(int32_t eye) const
{
    if (eye != kEyeLeft && eye != kEyeRight)
        return GetProjectionMatrix();
    if (m_StereoProjectionExplicit[eye])
        return m_StereoProjectionMatrices[eye];
    if (IsStereoEnabled())
        return GetIVRDevice()->GetEyeProjectionMatrix(const_cast<Camera*>(this), eye);
    return GetProjectionMatrix();
}

Matrix4x4f Camera::GetStereoWorldToClipMatrix(int32_t eye) const
{
    Matrix4x4f clip = GetStereoProjectionMatrix(eye);
    MultiplyMatrices4x4InPlace(clip, GetStereoViewMatrix(eye));
    return clip;
}

void Camera::SetStereoViewMatrix(int32_t eye, const Matrix4x4f& matrix)
{
    if (eye != kEyeLeft && eye != kEyeRight)
        return;
    // One mode covers both eyes, so the first call seeds both with the current mono view;
    // otherwise the eye not set would return an unset matrix. That seeded eye then stays fixed
    // when the camera moves.
    if (m_StereoViewMode == 0)
        m_StereoViewMatrices[0] = m_StereoViewMatrices[1] = GetWorldToCameraMatrix();
    m_StereoViewMatrices[eye] = matrix;
    m_StereoViewMode = 1;
}

void Camera::SetStereoProjectionMatrix(int32_t eye, const Matrix4x4f& matrix)
{
    if (eye != kEyeLeft && eye != kEyeRight)
        return;
    m_StereoProjectionMatrices[eye] = matrix;
    // Projections have a flag per eye, so the other eye keeps following the device or the mono
    // projection.
    m_StereoProjectionExplicit[eye] = true;
}

void Camera::ResetStereoProjectionMatrices()
{
    m_StereoProjectionExplicit[0] = m_StereoProjectionExplicit[1] = false;
}

const Matrix4x4f& Camera::GetPreviousViewProjectionMatrix(int32_t eye) const
{
    return m_PreviousViewProjection[std::clamp(eye, 0, 2)];
}

void Camera::SetNonJitteredViewProjection(const Matrix4x4f& matrix, int32_t eye)
{
    m_NonJitteredViewProjection[std::clamp(eye, 0, 2)] = matrix;
}

// Makes the previous and the current view-projection equal, so a pass comparing them sees no
// camera motion. Used when there is no earlier frame to compare with.
void Camera::ResetPreviousViewProjectionMatrix()
{
    // The projection as the device clips it: its depth range and the current target's orientation.
    auto viewProjection = [](Matrix4x4f projection, const Matrix4x4f& view)
    {
        if (HasGfxDevice())
        {
            GfxDevice& device = GetGfxDevice();
            device.CalculateDeviceProjectionMatrix(projection, GetGraphicsCaps().usesMinusOneToOneClipDepth,
                                                   device.IsInvertProjectionMatrix());
        }
        MultiplyMatrices4x4InPlace(projection, view);
        return projection;
    };
    m_PreviousViewProjection[kEyeMono] = viewProjection(GetProjectionMatrix(), GetWorldToCameraMatrix());
    m_NonJitteredViewProjection[kEyeMono] = m_PreviousViewProjection[kEyeMono];
    if (!IsStereoEnabled())
        return;
    for (int32_t eye = kEyeLeft; eye <= kEyeRight; ++eye)
    {
        m_PreviousViewProjection[eye] = viewProjection(GetStereoProjectionMatrix(eye), GetStereoViewMatrix(eye));
        m_NonJitteredViewProjection[eye] = m_PreviousViewProjection[eye];
    }
}

// Moves this frame's matrices into the previous slots. It has to run before
// SetNonJitteredViewProjection stores the next frame's, or both slots would describe the same
// frame.
void Camera::UpdatePreviousViewProjectionMatrix()
{
    m_PreviousViewProjection[kEyeMono] = m_NonJitteredViewProjection[kEyeMono];
    if (IsStereoEnabled())
        for (int32_t eye = kEyeLeft; eye <= kEyeRight; ++eye)
            m_PreviousViewProjection[eye] = m_NonJitteredViewProjection[eye];
}

Vector3f Camera::GetPhysicalLensOffset() const
{
    if (m_ProjectionMatrixMode != kProjectionPhysical)
        return Vector3f(0, 0, 1);
    // t is the frame's height at distance 1, so the result is the shifted frame centre on that
    // plane. At 90 degrees t is 2, and a vertical shift of 0.25 gives an offset of 0.5.
    const float t = 2.0f * std::tan(m_GateFittedFieldOfView * 0.017453292f * 0.5f);
    return Vector3f(t * m_GateFittedLensShift.x * m_Aspect, t * m_GateFittedLensShift.y, 1.0f);
}

void Camera::SetTargetTexture(RenderTexture* texture)
{
    // A null texture does not return early, since colour or depth buffers may still be set and
    // have to be cleared; SetTargetBuffers decides whether anything changes.
    if (texture != nullptr && texture == GetTargetTexture())
        return;
    RenderSurfaceBase* none[1] = {nullptr};
    SetTargetBuffers(texture, none, 1, nullptr);
}

// Stores the new target set and, when registered, passes the change on. The count is limited to
// the array size and unused slots are nulled, so no old pointer remains behind a smaller set.
void Camera::SetTargetBuffers(RenderTexture* texture, RenderSurfaceBase* const* colorBuffers, int32_t colorCount,
                              RenderSurfaceBase* depthBuffer)
{
    colorCount = std::clamp(colorCount, 0, int32_t(kMaxColorBuffers));
    bool same =
        texture == GetTargetTexture() && colorCount == m_TargetColorBufferCount && depthBuffer == m_TargetDepthBuffer;
    for (int32_t i = 0; same && i < colorCount; ++i)
        same = colorBuffers[i] == m_TargetColorBuffers[i];
    if (same)
        return;
    // Must be read before the fields are overwritten, as it describes the target being replaced.
    const bool hadTarget = GetTargetTexture() != nullptr || m_TargetColorBuffers[0] != nullptr;
    m_TargetTexture = PPtr<RenderTexture>(texture);
    for (int32_t i = 0; i < kMaxColorBuffers; ++i)
        m_TargetColorBuffers[i] = i < colorCount ? colorBuffers[i] : nullptr;
    m_TargetColorBufferCount = colorCount;
    m_TargetDepthBuffer = depthBuffer;
    m_CurrentTargetTexture = texture;
    // Comes after the new targets are stored, because the aspect is measured from them.
    if (m_ImplicitAspect)
        ResetAspect();
    if (!m_IsRegistered)
        return;
    RenderManager* manager = GetRenderManagerPtr();
    const bool hasTarget = texture != nullptr || m_TargetColorBuffers[0] != nullptr;
    // During this camera's own rendering, the running stack is redirected to the new texture and
    // the manager's registration is left alone; at other times the camera is registered again.
    if (manager != nullptr && m_IsRendering && (hadTarget || hasTarget) && manager->GetCurrentCameraStack() != nullptr)
        manager->GetCurrentCameraStack()->SetTargetTexture(texture);
    else
        Reregister();
}

// Takes the first target that exists: texture, first colour buffer, XR eye texture, then screen.
// With none of them the size is 0 by 0, which callers must expect.
Vector2f Camera::GetRenderTargetSize() const
{
    // Sizes as rendered: dynamically scaled targets at the current scale, rounded up.
    if (RenderTexture* texture = GetTargetTexture())
        return Vector2f(float(texture->GetScaledWidth()), float(texture->GetScaledHeight()));
    if (const RenderSurfaceBase* buffer = m_TargetColorBuffers[0])
    {
        if (buffer->backBuffer == 0 && (buffer->flags & kSurfaceCreateDynamicScale) != 0 &&
            GetGraphicsCaps().hasDynamicResolution)
        {
            const DynamicScaleManager& scale = GetDynamicScaleManager();
            // Rounding up matters for odd sizes: width 1001 at scale 0.5 gives 501.
            return Vector2f(std::ceil(float(buffer->width) * scale.GetWidthScale()),
                            std::ceil(float(buffer->height) * scale.GetHeightScale()));
        }
        return Vector2f(float(buffer->width), float(buffer->height));
    }
    if (IsStereoEnabled() && GetIVRDevice()->GetEyeTexture(0) != nullptr)
    {
        const RenderTextureDesc eye = GetIVRDevice()->GetEyeTextureDescriptor();
        return Vector2f(float(eye.width), float(eye.height));
    }
    if (ScreenManager* screen = GetScreenManagerPtr())
        return Vector2f(float(screen->GetWidth()), float(screen->GetHeight()));
    return Vector2f(0, 0);
}

Rectf Camera::GetScreenViewportRect() const
{
    const Vector2f size = GetRenderTargetSize();
    const Rectf& r = m_NormalizedViewPortRect;
    float x = size.x * r.x, y = size.y * r.y, w = size.x * r.width, h = size.y * r.height;
    // Clamp to the target (0, 0, size); a value that is not a number (from data) clamps to 0, so that the rect
    // always converts to pixels.
    const auto clampTo = [](float value, float side) { return value > 0.0f ? std::min(value, side) : 0.0f; };
    // The far edges are computed from the unclamped origin. On a 100 wide target, x = -0.25 with
    // width 0.5 runs from -25 to 25 and leaves 25 visible pixels; clamping x first would give 50.
    const float x1 = clampTo(x + w, size.x), y1 = clampTo(y + h, size.y);
    x = clampTo(x, size.x);
    y = clampTo(y, size.y);
    return Rectf(x, y, std::max(x1 - x, 0.0f), std::max(y1 - y, 0.0f));
}

RectInt Camera::GetScreenViewportRectInt() const
{
    const Rectf r = GetScreenViewportRect();
    const int32_t x0 = int32_t(std::floor(r.x + 0.5f)), y0 = int32_t(std::floor(r.y + 0.5f));
    // Edges are rounded, not sizes, so neighbouring viewports meet without a gap or overlap. On a
    // 101 wide target, two halves become 0 to 51 and 51 to 101. The cast can stand in for floor
    // because the clamped edges are not negative.
    return RectInt(x0, y0, int32_t(r.x + r.width + 0.5f) - x0, int32_t(r.y + r.height + 0.5f) - y0);
}

Rectf Camera::GetCameraRect() const
{
    RenderTexture* current = m_CurrentTargetTexture;
    // While rendering goes to a texture other than the camera's own target, the normalized
    // viewport does not apply and the whole texture is used.
    if (current != nullptr && current != GetTargetTexture())
        return Rectf(0, 0, float(current->GetWidth()), float(current->GetHeight()));
    return GetScreenViewportRect();
}

Vector3f Camera::GetPosition() const
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Vector3f Camera::GetForward() const
{
    Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
    return transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
}

Matrix4x4f Camera::GetEyeWorldToClipMatrix(int32_t eye) const
{
    return eye == kEyeLeft || eye == kEyeRight ? GetStereoWorldToClipMatrix(eye) : GetWorldToClipMatrix();
}

Vector3f Camera::GetEyePosition(int32_t eye) const
{
    if (eye != kEyeLeft && eye != kEyeRight)
        return GetPosition();
    // An eye's position is the translation of its inverted view matrix, so device and user-set eye
    // views are both respected.
    Matrix4x4f cameraToWorld;
    GetStereoViewMatrix(eye).InvertFull(cameraToWorld);
    return cameraToWorld.GetPosition();
}

Vector3f Camera::GetEyeForward(int32_t eye) const
{
    if (eye != kEyeLeft && eye != kEyeRight)
        return GetForward();
    // Camera space looks down -z.
    Matrix4x4f cameraToWorld;
    GetStereoViewMatrix(eye).InvertFull(cameraToWorld);
    return Normalize(cameraToWorld.MultiplyVector3(Vector3f(0, 0, -1)));
}

// Returns pixels in x and y and, in z, the distance along the eye's forward axis, not a
// depth-buffer value. Points behind the eye are still projected and have a negative z, so callers
// should check it.
Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* canProject, int32_t eye) const
{
    const Matrix4x4f clip = GetEyeWorldToClipMatrix(eye);
    const float cx = clip[0] * point.x + clip[4] * point.y + clip[8] * point.z + clip[12];
    const float cy = clip[1] * point.x + clip[5] * point.y + clip[9] * point.z + clip[13];
    const float cw = clip[3] * point.x + clip[7] * point.y + clip[11] * point.z + clip[15];
    if (canProject != nullptr)
        *canProject = std::fabs(cw) > 0.0000001f;
    // A point in the eye's own plane has no projection, so the division is avoided and zero is
    // returned; canProject tells this apart from a real result.
    if (std::fabs(cw) <= 0.0000001f)
        return Vector3f(0, 0, 0);
    const Rectf viewport = GetScreenViewportRect();
    return Vector3f((cx / cw + 1.0f) * viewport.width * 0.5f + viewport.x,
                    (cy / cw + 1.0f) * viewport.height * 0.5f + viewport.y,
                    Dot(point - GetEyePosition(eye), GetEyeForward(eye)));
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point, int32_t eye) const
{
    const Vector3f screen = WorldToScreenPoint(point, nullptr, eye);
    const Rectf viewport = GetScreenViewportRect();
    // Undoes the viewport scaling of the screen result; an empty viewport gives 0 instead of
    // dividing by zero.
    return Vector3f(viewport.width != 0.0f ? (screen.x - viewport.x) / viewport.width : 0.0f,
                    viewport.height != 0.0f ? (screen.y - viewport.y) / viewport.height : 0.0f, screen.z);
}

// Unprojects the pixel at one fixed clip depth to find some point on its line of sight, then moves
// that point to point.z units along the forward axis. Returns false, leaving out unwritten, for an
// empty viewport, a matrix without an inverse or a sample not in front of the eye.
bool Camera::ScreenToWorldInternal(const Vector3f& point, int32_t eye, Vector3f& out) const
{
    const RectInt viewport = GetScreenViewportRectInt();
    if (viewport.width <= 0 || viewport.height <= 0)
        return false;
    const float nx = 2.0f * (point.x - float(viewport.x)) / float(viewport.width) - 1.0f;
    const float ny = 2.0f * (point.y - float(viewport.y)) / float(viewport.height) - 1.0f;
    Matrix4x4f inverse;
    if (!GetEyeWorldToClipMatrix(eye).InvertFull(inverse))
        return false;
    // The value just selects a sample between the planes; its effect is removed below by using the
    // sample's measured distance.
    const float nz = 0.95f;
    const float wx = inverse[0] * nx + inverse[4] * ny + inverse[8] * nz + inverse[12];
    const float wy = inverse[1] * nx + inverse[5] * ny + inverse[9] * nz + inverse[13];
    const float wz = inverse[2] * nx + inverse[6] * ny + inverse[10] * nz + inverse[14];
    const float ww = inverse[3] * nx + inverse[7] * ny + inverse[11] * nz + inverse[15];
    if (!(std::fabs(ww) > 0.0000001f))
        return false;
    const Vector3f unprojected(wx / ww, wy / ww, wz / ww);
    const Vector3f position = GetEyePosition(eye);
    const Vector3f forward = GetEyeForward(eye);
    const float distance = Dot(unprojected - position, forward);
    // Written negated so that NaN fails as well, and so that the division by distance below cannot
    // meet zero.
    if (!(distance >= 0.000001f))
        return false;
    // Orthographic lines of sight are parallel, so the sample slides along forward. In perspective
    // they meet at the eye, so the offset is scaled: a sample at distance 5 with z 10 goes twice
    // as far.
    if (m_Orthographic)
        out = unprojected + forward * (point.z - distance);
    else
        out = position + (unprojected - position) * (point.z / distance);
    return true;
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, int32_t eye) const
{
    Vector3f out;
    if (ScreenToWorldInternal(point, eye, out))
        return out;
    // Failure is reported with the pixel rect and gives the world origin, so the return value
    // alone does not show it.
    const RectInt r = GetScreenViewportRectInt();
    ErrorStringMsg("Screen position out of view frustum (screen pos %f, %f, %f) (Camera rect %d %d %d %d)", point.x,
                   point.y, point.z, r.x, r.y, r.width, r.height);
    return Vector3f(0, 0, 0);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point, int32_t eye) const
{
    const Rectf viewport = GetScreenViewportRect();
    return ScreenToWorldPoint(
        Vector3f(viewport.x + point.x * viewport.width, viewport.y + point.y * viewport.height, point.z), eye);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf viewport = GetScreenViewportRect();
    return Vector3f(viewport.width != 0.0f ? (point.x - viewport.x) / viewport.width : 0.0f,
                    viewport.height != 0.0f ? (point.y - viewport.y) / viewport.height : 0.0f, point.z);
}

// The ray starts on the near plane, not at the camera. Orthographic rays share the forward
// direction; a perspective one aims at a second point on the same line of sight, 1000 units
// further.
Ray Camera::ScreenPointToRay(const Vector2f& point, int32_t eye) const
{
    Vector3f nearPoint, farPoint;
    bool ok = ScreenToWorldInternal(Vector3f(point.x, point.y, m_NearClip), eye, nearPoint);
    if (ok && m_Orthographic)
        return Ray(nearPoint, GetEyeForward(eye));
    ok = ok && ScreenToWorldInternal(Vector3f(point.x, point.y, m_NearClip + 1000.0f), eye, farPoint);
    if (ok)
        return Ray(nearPoint, Normalize(farPoint - nearPoint));
    const RectInt r = GetScreenViewportRectInt();
    // A camera whose viewport is empty at the origin fails silently. In both cases the ray starts
    // at the camera and points along world +z.
    if (r.x > 0 || r.y > 0 || r.width > 0 || r.height > 0)
        ErrorStringMsg("Screen position out of view frustum (screen pos %f, %f) (Camera rect %d %d %d %d)", point.x,
                       point.y, r.x, r.y, r.width, r.height);
    return Ray(GetPosition(), Vector3f(0, 0, 1));
}

Vector2f Camera::GetFrustumSizeAtDistance(float distance) const
{
    if (m_ProjectionMatrixMode == kProjectionExplicit)
    {
        const Matrix4x4f& p = GetProjectionMatrix();
        // The matrix's y scale is 1 / tan(half angle), so the size follows without knowing the
        // angle: a scale of 1 at distance 10 gives height 20. The width reduces to 2 * distance /
        // x scale.
        const float height = 2.0f * distance / p.Get(1, 1);
        return Vector2f(height * p.Get(1, 1) / p.Get(0, 0), height);
    }
    if (m_Orthographic)
        return Vector2f(2.0f * m_OrthographicSize * m_Aspect, 2.0f * m_OrthographicSize);
    if (m_ProjectionMatrixMode == kProjectionPhysical)
    {
        // Uses the gate-fitted angle, so the size matches what ComputeProjection shows after
        // fitting rather than the bare sensor.
        const float height = 2.0f * distance * std::tan(m_GateFittedFieldOfView * 0.017453292f * 0.5f);
        const float aspect = m_GateFitMode == kGateFitNone ? m_SensorSize.x / m_SensorSize.y : m_Aspect;
        return Vector2f(height * aspect, height);
    }
    const float height = 2.0f * distance * std::tan(m_FieldOfView * 0.017453292f * 0.5f);
    return Vector2f(height * m_Aspect, height);
}

// Gives the corners in camera space with z counted positive forward, in the order bottom left, top
// left, top right, bottom right. The viewport is normalized: x from 0 to 1 maps to clip -1 to 1. A
// corner that cannot be unprojected becomes zero.
void Camera::CalculateFrustumCorners(const Rectf& viewport, float z, int32_t eye, Vector3f corners[4]) const
{
    Matrix4x4f inverse;
    const Matrix4x4f projection = eye == kEyeMono ? GetProjectionMatrix() : GetStereoProjectionMatrix(eye);
    const bool invertible = projection.InvertFull(inverse);
    const float xs[4] = {viewport.x, viewport.x, viewport.x + viewport.width, viewport.x + viewport.width};
    const float ys[4] = {viewport.y, viewport.y + viewport.height, viewport.y + viewport.height, viewport.y};
    for (int i = 0; i < 4; ++i)
    {
        const float nx = 2.0f * xs[i] - 1.0f, ny = 2.0f * ys[i] - 1.0f, nz = 0.95f;
        const float w = inverse[3] * nx + inverse[7] * ny + inverse[11] * nz + inverse[15];
        if (!invertible || !(std::fabs(w) > 0.0000001f))
        {
            corners[i] = Vector3f(0, 0, 0);
            continue;
        }
        Vector3f corner((inverse[0] * nx + inverse[4] * ny + inverse[8] * nz + inverse[12]) / w,
                        (inverse[1] * nx + inverse[5] * ny + inverse[9] * nz + inverse[13]) / w,
                        -(inverse[2] * nx + inverse[6] * ny + inverse[10] * nz + inverse[14]) / w);
        // Scaled along its ray (perspective) or moved along the axis (orthographic) to the distance.
        if (m_Orthographic)
            corner.z = z;
        else if (corner.z != 0.0f)
            corner = corner * (z / corner.z);
        corners[i] = corner;
    }
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& point, int32_t eye) const
{
    const Matrix4x4f projection = eye == kEyeMono ? GetProjectionMatrix() : GetStereoProjectionMatrix(eye);
    Matrix4x4f inverse;
    const float nx = 2.0f * point.x - 1.0f, ny = 2.0f * point.y - 1.0f;
    const float nz = 2.0f * ((point.z - m_NearClip) / m_FarClip) - 1.0f;
    // Without a usable inverse the result lies on the camera axis at the requested depth.
    if (!projection.InvertFull(inverse))
        return Vector3f(0, 0, point.z);
    const float w = inverse[3] * nx + inverse[7] * ny + inverse[11] * nz + inverse[15];
    if (!(std::fabs(w) > 0.0000001f))
        return Vector3f(0, 0, point.z);
    return Vector3f((inverse[0] * nx + inverse[4] * ny + inverse[8] * nz + inverse[12]) / w,
                    (inverse[1] * nx + inverse[5] * ny + inverse[9] * nz + inverse[13]) / w, point.z);
}

bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    // Written so that a NaN anywhere fails a test.
    if (!(r.width > 0.00001f) || !(r.height > 0.00001f))
        return false;
    // The rect has to overlap the unit square: x = -0.5 with width 0.4 ends at -0.1 and is
    // refused.
    if (!(r.x < 1.0f) || !(r.x + r.width > 0.0f) || !(r.y < 1.0f) || !(r.y + r.height > 0.0f))
        return false;
    if (!std::isfinite(m_NearClip) || !std::isfinite(m_FarClip) || !(m_FarClip > m_NearClip))
        return false;
    if (m_Orthographic)
        return std::isfinite(m_OrthographicSize) && std::fabs(m_OrthographicSize) >= 0.000001f;
    // Perspective needs a near plane in front of the eye; an orthographic camera has returned
    // above and may have it at zero or behind.
    return m_NearClip > 0.0f && std::isfinite(m_FieldOfView) && std::fabs(m_FieldOfView) >= 0.000001f;
}

// Resolves the camera's setting, with -1 meaning the tier's, and then falls back to path 1 when
// the projection or the hardware rules out paths 2 and 3. The result may therefore differ from the
// stored value.
int32_t Camera::GetRenderingPath() const
{
    // The active tier's path; forward while no graphics settings are loaded.
    const TierGraphicsSettings* tier = GetActiveTierGraphicsSettings();
    int32_t path = m_RenderingPath != -1 ? m_RenderingPath : tier != nullptr ? tier->renderingPath : 1;
    if ((path == 2 || path == 3) && (m_Orthographic || IsObliqueProjection(GetProjectionMatrix())))
        path = 1;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((path == 2 && !caps.supportsDeferredLighting) || (path == 3 && !caps.supportsDeferredShading))
        path = 1;
    return path;
}

void Camera::UpdateVelocity()
{
    const Vector3f position = GetPosition();
    // Without a time manager the factor is 0 and so is the velocity. Moving 0.5 units in a frame
    // with inverse delta 60 gives 30 units per second. Call it once per frame, as it also resets
    // the reference position.
    const float inverseDelta = GetTimeManagerPtr() != nullptr ? GetTimeManagerPtr()->GetInvDeltaTime() : 0.0f;
    m_Velocity = (position - m_LastPosition) * inverseDelta;
    m_LastPosition = position;
}

void Camera::OnRenderTextureReleased(RenderTexture& texture)
{
    // By ID: a texture being destroyed no longer resolves.
    if (m_TargetTexture.GetInstanceID() != texture.GetInstanceID() || m_TargetTexture.IsNull())
        return;
    // Cleared before the camera is registered again below, so that the manager does not pick up
    // the released texture.
    m_TargetTexture = PPtr<RenderTexture>();
    if (m_CurrentTargetTexture == &texture)
        m_CurrentTargetTexture = nullptr;
    if (GetEnabled())
        ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", GetInstanceID());
    if (m_IsRegistered)
        Reregister();
}

void Camera::OnRenderSurfaceReleased(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    bool holds = m_TargetDepthBuffer == surface;
    for (RenderSurfaceBase* buffer : m_TargetColorBuffers)
        holds = holds || buffer == surface;
    if (!holds)
        return;
    // The buffers form one set, so losing one clears them all and returns to the state without
    // buffers. The message is left out when a target texture still serves as the target or the
    // camera is disabled.
    for (RenderSurfaceBase*& buffer : m_TargetColorBuffers)
        buffer = nullptr;
    m_TargetColorBufferCount = 1;
    m_TargetDepthBuffer = nullptr;
    if (GetTargetTexture() == nullptr && GetEnabled())
        ErrorStringObject(Format("Releasing a render texture which is being used as a camera target (via "
                                 "Camera.SetTargetBuffers) for camera with name '%s'.",
                                 GetName())
                              .c_str(),
                          GetInstanceID());
}
