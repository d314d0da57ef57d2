/*
 * Sets up, saves and restores the graphics device's matrices and does the arithmetic that links
 * them to pixels and planes. The screen's pixel projection goes through RectToViewport, so it
 * covers the same whole pixels as a viewport made from that rectangle. The Load functions change
 * matrices but do not refresh the frustum-plane constants themselves; UpdateDeviceFrustumPlanes
 * does, and the two matrix scopes call it after restoring.
 */
#include "Runtime/Camera/DeviceMatrixHelpers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"

#include <cmath>

namespace
{
// Vector index of "zorva_CameraWorldClipPlanes0".
constexpr int32_t kBuiltinVectorCameraWorldClipPlanes = 90;

Matrix4x4f Ortho(float left, float right, float bottom, float top, float nearPlane, float farPlane)
{
    Matrix4x4f m;
    m.SetOrtho(left, right, bottom, top, nearPlane, farPlane);
    return m;
}

struct Row
{
    float x, y, z, w;
};
Row MatrixRow(const Matrix4x4f& m, int r)
{
    return Row{m.Get(r, 0), m.Get(r, 1), m.Get(r, 2), m.Get(r, 3)};
}
Plane Combine(const Row& a, const Row& b, float sign)
{
    return Plane(a.x + sign * b.x, a.y + sign * b.y, a.z + sign * b.z, a.w + sign * b.w);
}
// The distance is divided by the same length as the normal, so the plane stays in place and its
// value at a point becomes a true distance. The normal must not be zero.
void NormalizePlane(Plane& p)
{
    const float length = Magnitude(p.normal);
    p.normal /= length;
    p.distance /= length;
}
// A point is inside when -w <= x <= w in clip space, and likewise for y and z, so the last row
// plus or minus an axis row gives that axis's two planes. An orthographic projection over 0..1 has
// x row (2, 0, 0, -1) and last row (0, 0, 0, 1): left is (2, 0, 0, 0), so x >= 0, and right is
// (-2, 0, 0, 2), so x <= 1.
void ExtractUnnormalized(const Matrix4x4f& m, Plane planes[6])
{
    const Row r3 = MatrixRow(m, 3);
    for (int axis = 0; axis < 3; ++axis)
    {
        const Row r = MatrixRow(m, axis);
        planes[2 * axis] = Combine(r3, r, 1.0f);
        planes[2 * axis + 1] = Combine(r3, r, -1.0f);
    }
}
} // namespace

void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane, float farPlane)
{
    // The projection first: the view-projection is formed when the view is set.
    device.SetProjectionMatrix(Ortho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane));
    device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadFullScreenOrthoMatrixStereo(GfxDevice& device, float nearPlane, float farPlane)
{
    device.SetWorldMatrix(Matrix4x4f::identity);
    const Matrix4x4f projection = Ortho(0.0f, 1.0f, 0.0f, 1.0f, nearPlane, farPlane);
    for (int32_t eye = kStereoscopicEyeLeft; eye <= kStereoscopicEyeRight; ++eye)
    {
        device.SetStereoMatrix(eye, kStereoMatrixProjection, projection);
        device.SetStereoMatrix(eye, kStereoMatrixView, Matrix4x4f::identity);
    }
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView)
{
    device.SetProjectionMatrix(Ortho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f));
    if (resetView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadScreenPixelMatrix(GfxDevice& device)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const Rectf size(0.0f, 0.0f, screen != nullptr ? float(screen->GetWidth()) : 0.0f,
                     screen != nullptr ? float(screen->GetHeight()) : 0.0f);
    const RectInt viewport = RectToViewport(size);
    LoadPixelMatrix(Rectf(float(viewport.x), float(viewport.y), float(viewport.width), float(viewport.height)), device,
                    true);
}

RectInt RectToViewport(const Rectf& rect)
{
    const int32_t x = int32_t(std::floor(rect.x + 0.5f));
    const int32_t y = int32_t(std::floor(rect.y + 0.5f));
    // The size is the difference of the rounded edges, not the rounded size: x 10.4 and width 5.3
    // give edges 10 and 16, so width 6. Rectangles that share an edge at or above zero therefore
    // meet without a gap.
    const int32_t right = int32_t(rect.x + rect.width + 0.5f);
    const int32_t top = int32_t(rect.y + rect.height + 0.5f);
    return RectInt(x, y, right - x, top - y);
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(RectToViewport(rect));
}

bool WorldToScreenPoint(const Vector3f& point, const Vector3f& cameraPosition, const Vector3f& cameraForward,
                        const Matrix4x4f& worldToClip, const RectInt& viewport, Vector3f& screen)
{
    const Row r0 = MatrixRow(worldToClip, 0), r1 = MatrixRow(worldToClip, 1), r3 = MatrixRow(worldToClip, 3);
    const float w = r3.x * point.x + r3.y * point.y + r3.z * point.z + r3.w;
    if (std::fabs(w) <= 1e-7f)
    {
        screen = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float cx = (r0.x * point.x + r0.y * point.y + r0.z * point.z + r0.w) / w;
    const float cy = (r1.x * point.x + r1.y * point.y + r1.z * point.z + r1.w) / w;
    // Maps -1..1 onto the viewport: cx 0.5 in a viewport 800 wide starting at 100 gives 1.5 * 800
    // * 0.5 + 100 = 700.
    screen.x = (cx + 1.0f) * float(viewport.width) * 0.5f + float(viewport.x);
    screen.y = (cy + 1.0f) * float(viewport.height) * 0.5f + float(viewport.y);
    // Depth is measured in world units along the forward axis, which must have unit length; a
    // negative value marks a point behind the camera.
    screen.z = Dot(point - cameraPosition, cameraForward);
    return true;
}

bool ScreenToWorldPoint(const Vector3f& screen, const Vector3f& cameraPosition, const Vector3f& cameraForward,
                        const Matrix4x4f& clipToWorld, const RectInt& viewport, Vector3f& world)
{
    world = Vector3f(0.0f, 0.0f, 0.0f);
    const float nx = 2.0f * (screen.x - float(viewport.x)) / float(viewport.width) - 1.0f;
    const float ny = 2.0f * (screen.y - float(viewport.y)) / float(viewport.height) - 1.0f;
    // The clip depth merely picks a point on the line of sight; both branches below then move it
    // to the depth in screen.z.
    const Vector3f clip(nx, ny, 0.95f);
    const Row r3 = MatrixRow(clipToWorld, 3);
    const float w = r3.x * clip.x + r3.y * clip.y + r3.z * clip.z + r3.w;
    if (std::fabs(w) <= 1e-7f)
        return false;
    const Vector3f unprojected = clipToWorld.MultiplyPoint3(clip) / w;
    if (!clipToWorld.IsOrthographic())
    {
        // On the line from the camera through the un-projected point, at the requested depth.
        const Vector3f direction = unprojected - cameraPosition;
        const float depth = Dot(direction, cameraForward);
        if (std::fabs(depth) < 1e-6f)
            return false;
        // A point at depth 2 with depth 10 requested scales the direction by 5. A depth near zero
        // has no such scale and was turned away above.
        world = cameraPosition + direction * (screen.z / depth);
        return true;
    }
    // Orthographic sight lines run parallel to the forward axis, so the point slides along it by
    // the missing depth: from 3 to 10 is 7.
    world = unprojected + cameraForward * (screen.z - Dot(unprojected - cameraPosition, cameraForward));
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    ExtractUnnormalized(matrix, planes);
    for (int i = 0; i < 6; ++i)
        NormalizePlane(planes[i]);
}

void ExtractProjectionPlanesSafe(const Matrix4x4f& matrix, Plane planes[6])
{
    ExtractUnnormalized(matrix, planes);
    for (int i = 0; i < 5; ++i)
        NormalizePlane(planes[i]);
    // With an infinite far plane the z row and the last row share their x, y and z, so the
    // difference has a zero normal and dividing by its length would ruin the plane.
    if (Magnitude(planes[5].normal) > 1e-16f)
        NormalizePlane(planes[5]);
}

void UpdateDeviceFrustumPlanes(GfxDevice& device)
{
    // The engine's own projection: clip depth -1 to 1, which the plane extraction assumes.
    Matrix4x4f viewProjection = device.GetProjectionMatrix();
    // Projection times view maps world space to clip space, so the extracted planes are in world
    // space.
    viewProjection *= device.GetViewMatrix();
    Plane planes[6];
    ExtractProjectionPlanes(viewProjection, planes);
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.SetVector(kBuiltinVectorCameraWorldClipPlanes + i, planes[i].normal.x, planes[i].normal.y,
                         planes[i].normal.z, planes[i].distance);
    values.dirty = 1;
}

DeviceMatrixScope::DeviceMatrixScope(GfxDevice& device)
    : m_Device(device), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

DeviceMatrixScope::~DeviceMatrixScope()
{
    // The projection goes back before the view because setting the view forms the view-projection;
    // the other order would combine the old view with the scope's projection.
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    m_Device.SetWorldMatrix(m_World);
    UpdateDeviceFrustumPlanes(m_Device);
}

DeviceViewMatrixScope::DeviceViewMatrixScope(GfxDevice& device)
    : m_Device(device), m_View(device.GetViewMatrix()), m_Projection(device.GetProjectionMatrix())
{
}

DeviceViewMatrixScope::~DeviceViewMatrixScope()
{
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    UpdateDeviceFrustumPlanes(m_Device);
}

// The flag keeps the answer from the start of the scope, so the pop matches the push even if the
// device's stereo state changes in between.
StereoMatrixScope::StereoMatrixScope(GfxDevice& device) : m_Device(device), m_Pushed(device.IsStereoActive())
{
    if (m_Pushed)
        m_Device.PushStereoMatrices();
}

StereoMatrixScope::~StereoMatrixScope()
{
    if (m_Pushed)
        m_Device.PopStereoMatrices();
}
