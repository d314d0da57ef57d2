#pragma once
// The camera's view as culling, LOD selection, light and shadow culling read it, filled from the camera's
// current state once per culling: planes, matrices and their inverses, the camera frame, the culling
// view-projection (rebuilt from the camera's parameters when its projection strays far from them), the
// shadow range and the per-layer distances.

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Camera;

enum CameraCullingFlags : uint32_t
{
    kCameraCullLights = 1u << 2,
    kCameraCullReflectionProbes = 1u << 3,
    kCameraCullStereo = 1u << 4,
    kCameraCullShadows = 1u << 6,
};

struct CameraCullingParameters
{
    // The occlusion query's settings.
    float occlusionThreshold = 0.0f;
    int32_t occlusionJobCount = 0;
    Plane cullingPlanes[6] = {};
    float farClip = 0.0f;
    uint32_t counter = 0;
    uint32_t flags = 0;
    uint32_t cullingMask = 0;
    int32_t cameraInstanceID = 0;
    Rectf pixelViewport;
    Vector3f viewDirection = Vector3f(0, 0, 0);
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
    float fieldOfView = 0.0f;
    float aspect = 0.0f;
    float orthographicSize = 0.0f;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Matrix4x4f projection = Matrix4x4f::identity;
    Matrix4x4f viewProjection = Matrix4x4f::identity;
    Matrix4x4f inverseWorldToCamera = Matrix4x4f::identity;
    Matrix4x4f inverseProjection = Matrix4x4f::identity;
    Matrix4x4f inverseViewProjection = Matrix4x4f::identity;
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f up = Vector3f(0, 0, 0);
    Vector3f forward = Vector3f(0, 0, 0);
    Vector3f right = Vector3f(0, 0, 0);
    Vector3f eulerAngles = Vector3f(0, 0, 0);
    Matrix4x4f cullingViewProjection = Matrix4x4f::identity;
    Matrix4x4f inverseCullingViewProjection = Matrix4x4f::identity;
    Matrix4x4f rebuiltProjection = Matrix4x4f::identity;
    bool oblique = false;
    float shadowDistance = 0.0f;
    Plane shadowCullPlanes[6] = {};
    float shadowFarPlaneDistance = 0.0f;
    Plane secondCullingPlanes[6] = {};
    float layerCullDistances[kLayerCount] = {};
    bool layerCullSpherical = false;
};

// The camera-space distances of the near and far planes of a projection matrix (clip depth -1 and 1).
void GetProjectionNearFar(const Matrix4x4f& projection, float& nearPlane, float& farPlane);

// False, leaving the parameters untouched, when the camera's normalized viewport is at most 1e-5 wide or
// high. The stereo option changes nothing: a combined stereo cull sets the XR device's culling view and
// projection as the camera's matrices first.
bool GetCameraCullingParameters(const Camera& camera, bool stereo, CameraCullingParameters& out);
