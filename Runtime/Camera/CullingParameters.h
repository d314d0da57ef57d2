#pragma once
// What a camera asks scene culling for: the LOD inputs, up to ten culling planes, the layer masks and
// per-layer distances, the scene ranges to test with their LOD selection, and the switches of the light,
// probe, shadow and occlusion work that follows. Kept inside the camera's CullResults for one frame.

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct IndexList;

// Bits of a culling request.
enum CullingFlags : uint32_t
{
    // Culling goes on even when "OnPreCull" disabled the camera.
    kCullFlagForceEvenIfCameraIsNotActive = 1u << 0,
    kCullFlagOcclusionCull = 1u << 1,
    kCullFlagNeedsLighting = 1u << 2,
    kCullFlagNeedsReflectionProbes = 1u << 3,
    kCullFlagStereo = 1u << 4,
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

constexpr int kMaxCullingPlanes = 10;
constexpr int kLayerCount = 32;
// Indices of the frustum planes a camera gives.
constexpr int kCullingPlaneNear = 4;
constexpr int kCullingPlaneFar = 5;

struct LODParameters
{
    uint32_t orthographic = 0;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    float fieldOfView = 0.0f;
    float orthoSize = 0.0f;
    int32_t cameraPixelHeight = 0;
};

// Runs last on each culling job's visible list with the range's bounds and nodes.
typedef void (*SceneNodeFilterFunction)(const AABB* bounds, const SceneNode* nodes, IndexList& visible, void* data);

struct CullingParameters
{
    LODParameters lodParameters;
    Plane cullingPlanes[kMaxCullingPlanes] = {};
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    uint64_t sceneCullingMask = 0;
    // Planar mode: per layer the far plane's distance term; spherical mode: per layer the radius (0 = none).
    float layerCullDistances[kLayerCount] = {};
    int32_t layerCull = kLayerCullNone;
    Matrix4x4f cullingMatrix = Matrix4x4f::identity;
    Vector3f position = Vector3f(0, 0, 0);
    const SceneRange* sceneRanges = nullptr;
    int32_t sceneRangeCount = 0;
    // One record per LOD-group manager.
    const LODDataArray* lodData = nullptr;
    int32_t lodDataCount = 0;
    bool shadowLightmap = false;
    bool cullLights = false;
    bool cullReflectionProbes = false;
    bool stereo = false;
    bool shadowOption = false;
    bool perObjectLightsAndProbes = true;
    bool shadowSlotsForLights = true;
    int32_t renderingPath = 1;
    CullingOutput* visibilityOutput = nullptr;
    const void* occlusionData = nullptr;
    uint64_t staticRendererCount = 0;
    // A non-zero handle forces a single occlusion job.
    uint64_t occlusionRequestHandle = 0;
    int32_t occlusionRequestValue = 0;
    int32_t occlusionJobCount = 6;
    SceneNodeFilterFunction nodeFilter = nullptr;
    void* nodeFilterData = nullptr;
};
