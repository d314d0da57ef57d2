/*
 * Copies a camera's settings, matrices and frame into one plain structure and derives from them
 * the inverses, the shadow planes and the matrix culling works with. GetCameraCullingParameters
 * turns down a nearly empty viewport first, then goes from matrices to frame to shadow range, and
 * later steps read fields that earlier ones set. Two caches in a thread-local record save matrix
 * inversions when the inputs have the same bits as in the thread's previous call. One remembers
 * whether the projection differs noticeably from the one the camera's parameters give, the other
 * holds the four inverses.
 */
#include "Runtime/Camera/CameraCullingParameters.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <cstring>

namespace
{
// The inverses of the last parameters' matrices: a camera that neither moved nor changed its projection asks
// for the same four inversions every frame. Keyed on the matrices' bits, so a reuse gives what inverting again
// would.
struct InverseMatrices
{
    Matrix4x4f worldToCamera, projection, cullingViewProjection;
    Matrix4x4f inverseWorldToCamera, inverseProjection, inverseViewProjection, inverseCullingViewProjection;
    // False until the thread's first fill, so that the matrices' initial contents are not taken
    // for a cached answer.
    bool filled = false;
    // The last answer of ProjectionStrays and the two projections it compared (two more inversions).
    Matrix4x4f strayActual, strayRebuilt;
    bool strays = false;
    bool strayFilled = false;
};
// One entry per thread needs no lock. Two cameras culled in turn on the same thread replace each
// other's entry and invert again.
thread_local InverseMatrices t_LastInverses;

bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // A bitwise test is stricter than comparing floats: 0.0 and -0.0 count as different, which
    // costs a recomputation but does not change the result.
    return std::memcmp(&a, &b, sizeof(Matrix4x4f)) == 0;
}

Vector3f NormalizedOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    // Vectors of length 1e-5 or less become zero instead of being divided by a tiny length.
    return length > 1e-5f ? v / length : Vector3f(0, 0, 0);
}

// The direction from the eye to a corner of the far plane; false when the corner does not unproject.
bool FarCorner(const Matrix4x4f& inverseProjection, float x, float y, Vector3f& corner)
{
    // The homogeneous w of the point (x, y, 1): with z = 1 the third column enters unscaled, next
    // to the constant term.
    const float w = inverseProjection.Get(3, 0) * x + inverseProjection.Get(3, 1) * y + inverseProjection.Get(3, 2) +
                    inverseProjection.Get(3, 3);
    if (!std::isfinite(w) || std::fabs(w) < 1e-12f)
        return false;
    corner = inverseProjection.MultiplyPoint3(Vector3f(x, y, 1.0f)) / w;
    return std::isfinite(corner.x) && std::isfinite(corner.y) && std::isfinite(corner.z);
}

// Whether a corner edge of the actual projection strays from the rebuilt one by more than a tenth of its
// length.
bool ProjectionStrays(const Matrix4x4f& actual, const Matrix4x4f& rebuilt)
{
    Matrix4x4f inverseActual, inverseRebuilt;
    // A projection that cannot be inverted has no corners to compare, so it counts as straying.
    if (!actual.InvertFull(inverseActual) || !rebuilt.InvertFull(inverseRebuilt))
        return true;
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (const auto& c : kCorners)
    {
        Vector3f a, b;
        if (!FarCorner(inverseActual, c[0], c[1], a) || !FarCorner(inverseRebuilt, c[0], c[1], b))
            return true;
        // Squared lengths avoid the roots, so a tenth becomes 0.01. For a rebuilt corner 100 units
        // away the limit is 0.01 x 10000 = 100, a gap of 10 units.
        if (SqrMagnitude(a - b) > 0.01f * SqrMagnitude(b))
            return true;
    }
    return false;
}
} // namespace

void GetProjectionNearFar(const Matrix4x4f& projection, float& nearPlane, float& farPlane)
{
    // Both cases solve the depth row for clip depth -1 and 1. Perspective with near 1 and far 3
    // has a = -2 and b = -3, giving -3 / -3 = 1 and -3 / -1 = 3. Orthographic with the same planes
    // has a = -1 and b = -2, giving -1 / -1 = 1 and -3 / -1 = 3.
    const float a = projection.Get(2, 2), b = projection.Get(2, 3);
    if (projection.IsOrthographic())
    {
        nearPlane = (b + 1.0f) / a;
        farPlane = (b - 1.0f) / a;
    }
    else
    {
        nearPlane = b / (a - 1.0f);
        farPlane = b / (a + 1.0f);
    }
}

bool GetCameraCullingParameters(const Camera& camera, bool stereo, CameraCullingParameters& out)
{
    (void)stereo;
    const Rectf& viewport = camera.GetNormalizedViewportRect();
    if (viewport.width <= 1e-5f || viewport.height <= 1e-5f)
        return false;
    out.occlusionThreshold = -1.0f;
    out.occlusionJobCount = 6;

    ExtractProjectionPlanes(camera.GetCullingMatrix(), out.cullingPlanes);
    out.farClip = camera.GetFar();
    out.counter = 0;
    out.flags = kCameraCullLights | kCameraCullReflectionProbes;
    out.cullingMask = camera.GetCullingMask();
    out.cameraInstanceID = camera.GetInstanceID();
    out.pixelViewport = camera.GetScreenViewportRect();

    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    // The camera looks down its negative z axis, so the view matrix's third row, negated, is the
    // view direction in world space.
    out.viewDirection =
        NormalizedOrZero(-Vector3f(worldToCamera.Get(2, 0), worldToCamera.Get(2, 1), worldToCamera.Get(2, 2)));

    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    // An implicit projection is built from the clip distances, so they are taken directly.
    // Otherwise the matrix may disagree with them and is read back.
    if (camera.GetProjectionMatrixMode() == Camera::kProjectionImplicit)
    {
        out.nearPlane = camera.GetNear();
        out.farPlane = camera.GetFar();
    }
    else
        GetProjectionNearFar(projection, out.nearPlane, out.farPlane);
    out.fieldOfView = camera.GetFieldOfView();
    out.aspect = camera.GetAspect();
    out.orthographicSize = camera.GetOrthographicSize();

    out.worldToCamera = worldToCamera;
    out.projection = projection;
    // The product is made in place, so it starts as the projection and takes the view matrix on
    // its right.
    out.viewProjection = projection;
    MultiplyMatrices4x4InPlace(out.viewProjection, worldToCamera);

    if (Transform* transform =
            camera.GetGameObjectPtr() != nullptr ? camera.GetGameObjectPtr()->GetTransformPtr() : nullptr)
    {
        // Without a transform these five fields keep the values the caller passed in.
        out.position = transform->GetPosition();
        out.up = NormalizedOrZero(transform->TransformDirection(Vector3f(0, 1, 0)));
        out.forward = NormalizedOrZero(transform->TransformDirection(Vector3f(0, 0, 1)));
        // Up cross forward gives +x for up +y and forward +z, so the order of the operands
        // matters.
        out.right = NormalizedOrZero(Cross(out.up, out.forward));
        out.eulerAngles = QuaternionToEuler(transform->GetRotation(), 4);
    }

    out.rebuiltProjection =
        camera.CalculateProjection(camera.GetNear(), camera.GetFar(), camera.GetFieldOfView(), camera.GetAspect());
    out.cullingViewProjection = out.viewProjection;
    InverseMatrices& last = t_LastInverses;
    // The verdict is keyed on both projections, because a change in the camera's parameters alters
    // the rebuilt one even when the actual one stays.
    if (!last.strayFilled || !SameBits(last.strayActual, projection) || !SameBits(last.strayRebuilt, out.rebuiltProjection))
    {
        last.strayActual = projection;
        last.strayRebuilt = out.rebuiltProjection;
        last.strays = ProjectionStrays(projection, out.rebuiltProjection);
        last.strayFilled = true;
    }
    if (last.strays)
    {
        out.cullingViewProjection = out.rebuiltProjection;
        MultiplyMatrices4x4InPlace(out.cullingViewProjection, worldToCamera);
    }
    // The view-projection is the product of the other two, so those key its inverse as well.
    if (!last.filled || !SameBits(last.worldToCamera, out.worldToCamera) || !SameBits(last.projection, out.projection) ||
        !SameBits(last.cullingViewProjection, out.cullingViewProjection))
    {
        last.worldToCamera = out.worldToCamera;
        last.projection = out.projection;
        last.cullingViewProjection = out.cullingViewProjection;
        out.worldToCamera.InvertFull(last.inverseWorldToCamera);
        out.projection.InvertFull(last.inverseProjection);
        out.viewProjection.InvertFull(last.inverseViewProjection);
        out.cullingViewProjection.InvertFull(last.inverseCullingViewProjection);
        last.filled = true;
    }
    // Copied from the cache on a hit and on a miss alike, as a miss has just refilled it.
    out.inverseWorldToCamera = last.inverseWorldToCamera;
    out.inverseProjection = last.inverseProjection;
    out.inverseViewProjection = last.inverseViewProjection;
    out.inverseCullingViewProjection = last.inverseCullingViewProjection;
    out.oblique = Camera::IsObliqueProjection(projection);

    // No render pipeline asset exists: shadows follow the quality level.
    const QualitySettings* quality = GetQualitySettingsPtr();
    const bool shadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    if (shadows)
        out.flags |= kCameraCullShadows;
    // The shadow range does not reach past the far clip distance.
    out.shadowDistance = quality != nullptr ? std::fmin(out.farClip, quality->GetShadowDistance()) : out.farClip;
    for (int i = 0; i < 6; ++i)
        out.shadowCullPlanes[i] = out.cullingPlanes[i];
    // The far plane moved to the shadow distance along the view direction.
    out.shadowFarPlaneDistance = Dot(out.forward, out.position) + out.shadowDistance;
    // A point is inside while its depth along forward is at most this distance. A camera at z = 10
    // looking along +z with a shadow distance of 50 puts the plane at z = 60.
    out.shadowCullPlanes[kCullingPlaneFar] = Plane(-out.forward, out.shadowFarPlaneDistance);

    for (int i = 0; i < 6; ++i)
        out.secondCullingPlanes[i] = out.cullingPlanes[i];
    for (int i = 0; i < kLayerCount; ++i)
        out.layerCullDistances[i] = camera.GetLayerCullDistances()[i];
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    return true;
}
