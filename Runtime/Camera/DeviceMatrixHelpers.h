#pragma once
// Helpers around the graphics device's matrix state that every rendering path uses: orthographic projections
// for full-screen and pixel-space drawing, scopes that save and restore the device matrices, integer
// viewports from float rectangles, projection of points between world and screen, the frustum planes of a
// matrix, and the device's frustum-plane constants kept in step with its matrices.

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class GfxDevice;

// Projection over 0..1 in x and y with the given near and far (callers pass -1 and 100); identity view.
void LoadFullScreenOrthoMatrix(GfxDevice& device, float nearPlane = -1.0f, float farPlane = 100.0f);
// The same for both eyes' stereo matrices; identity world.
void LoadFullScreenOrthoMatrixStereo(GfxDevice& device, float nearPlane = -1.0f, float farPlane = 100.0f);
// Projection over the rectangle in pixels (near -1, far 100); identity view when asked.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView);
// LoadPixelMatrix over the main screen's rectangle, rounded as a viewport, with the view reset.
void LoadScreenPixelMatrix(GfxDevice& device);

// x and y rounded to the nearest integer (floor of + 0.5), the far edges truncated after + 0.5.
RectInt RectToViewport(const Rectf& rect);
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);

// Screen x and y in the viewport and the depth along the camera's forward axis. False, with (0, 0, 0), for a
// point on the camera plane (|w| <= 1e-7).
bool WorldToScreenPoint(const Vector3f& point, const Vector3f& cameraPosition, const Vector3f& cameraForward,
                        const Matrix4x4f& worldToClip, const RectInt& viewport, Vector3f& screen);
// The world point at the screen position whose z is the depth along the camera's forward axis.
bool ScreenToWorldPoint(const Vector3f& screen, const Vector3f& cameraPosition, const Vector3f& cameraForward,
                        const Matrix4x4f& clipToWorld, const RectInt& viewport, Vector3f& world);

// Left, right, bottom, top, near, far; each plane normalised.
void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6]);
// The same, leaving a far plane whose normal is too short to normalise (an infinite far plane) as it is.
void ExtractProjectionPlanesSafe(const Matrix4x4f& matrix, Plane planes[6]);
// The planes of the device's projection times view into its built-in "zorva_CameraWorldClipPlanes" values.
void UpdateDeviceFrustumPlanes(GfxDevice& device);

// Saves the world, view and projection matrices; restores projection, view and world (in that order) and
// the frustum planes at the end of the scope.
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(GfxDevice& device);
    ~DeviceMatrixScope();
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_World;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// The same for view and projection alone.
class DeviceViewMatrixScope
{
public:
    explicit DeviceViewMatrixScope(GfxDevice& device);
    ~DeviceViewMatrixScope();
    DeviceViewMatrixScope(const DeviceViewMatrixScope&) = delete;
    DeviceViewMatrixScope& operator=(const DeviceViewMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_Projection;
};

// Keeps the stereo matrices of a device that renders in stereo across the scope; nothing otherwise.
class StereoMatrixScope
{
public:
    explicit StereoMatrixScope(GfxDevice& device);
    ~StereoMatrixScope();
    StereoMatrixScope(const StereoMatrixScope&) = delete;
    StereoMatrixScope& operator=(const StereoMatrixScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Pushed;
};
