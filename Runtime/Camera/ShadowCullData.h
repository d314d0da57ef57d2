#pragma once
// The camera's side of shadow-caster culling and the culling jobs of each shadowed light. The record is filled
// once per camera culling from the camera's view; each shadowed light then gets its caster-culling planes and
// one job batch per scene range that keeps the renderers able to throw a shadow into the view, with the union
// of their bounds. Directional lights are scheduled right after the directional lights are known, spot and
// point lights once light culling has found them on screen.

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class BaseRenderer;
class CullResults;
class Shader;
struct CameraCullingParameters;
struct VisibleLight;

constexpr int kMaxShadowCullSplits = 6;
constexpr int kMaxShadowCullSplitPlanes = 16;

struct ShadowCullSplit
{
    int32_t planeCount = 0;
    Plane planes[kMaxShadowCullSplitPlanes];
};

struct ShadowCullData
{
    Matrix4x4f cameraToWorld;
    // Clip to world, and world to clip.
    Matrix4x4f inverseCullingMatrix;
    Matrix4x4f cullingMatrix;
    Matrix4x4f projection;
    // The projection stable fit slices in camera space.
    Matrix4x4f cameraProjection;
    Matrix4x4f viewMatrix;
    uint32_t cullingMask = 0;
    Vector3f cameraPosition{0, 0, 0};
    Vector3f viewDirection{0, 0, 0};
    float viewportWidth = 0, viewportHeight = 0;
    bool stereo = false;
    bool orthographic = false;
    // Planar layer culling: a layer's distance plus this is the layer plane's distance term along the view.
    float layerCullPlaneOffset = 0;
    // Left, right, bottom, top, near, far; the shadow planes end at the shadow distance.
    Plane cameraCullingPlanes[6];
    Plane shadowCullingPlanes[6];
    Vector3f fadeSphereCentre{0, 0, 0};
    float fadeSphereRadius = 1e15f;
    float fadeSphereRadiusSqr = 1e30f;
    bool useFadeSphere = false;
    float shadowDistance = 0;
    float nearPlane = 0, farPlane = 0;
    float fieldOfView = 0, aspect = 0;
    float shadowDistanceOverFar = 0;
    float layerCullDistances[kLayerCount] = {};
    bool layerCullSpherical = false;
    // Split 0 of a light's copy holds its caster-culling planes; cascades and cube faces fill the others.
    ShadowCullSplit splits[kMaxShadowCullSplits];
    Shader* replacementShader = nullptr;
    const SceneRange* sceneRanges = nullptr;
    int32_t sceneRangeCount = 0;
    const LODDataArray* lodData = nullptr;
    int32_t lodDataCount = 0;
};

// One shadowed light's caster culling: its planes and masks, its casters per scene range and their bounds.
// Made per light in temporary job memory (the jobs hold its address), read after `fence`.
struct ShadowedLight
{
    int32_t lightIndex = -1;
    CullingParameters cullingParameters;
    // Spot lights and lights with a culling matrix of their own also test their six view planes.
    Plane lightPlanes[6];
    bool useLightPlanes = false;
    IndexList* visible = nullptr;
    int32_t visibleCount = 0;
    MinMaxAABB* rangeBounds = nullptr;
    MinMaxAABB casterBounds;
    // The light's occlusion: a directional light of a camera that culls with occlusion gets a shadow culler
    // filled from the camera's visibility; its casters are tested against it while the camera's view query
    // stands. Freed with the record.
    void* occlusionShadowCuller = nullptr;
    const bool* occlusionActive = nullptr;
    JobFence fence;
};

// Fills the record from the camera's view. shadowProjection 1 (stable fit) centres a fade sphere in the view.
void SetupShadowCullData(const CameraCullingParameters& camera, Shader* replacementShader,
                         const CullingParameters& sceneParameters, int32_t shadowProjection, ShadowCullData& out);
// The light's caster-culling planes (split 0) and culling parameters.
void PrepareLightShadowCulling(const VisibleLight& light, const ShadowCullData& cullData,
                               const CullingParameters& sceneParameters, ShadowedLight& out);
// Shadowed-light records for the visible lights first..end-1 that cast shadows; the lights keep their
// records' indices (shadowSlot), the others -1. Returns the index of the first new record.
int32_t CreateShadowCasterCullingRecords(CullResults& results, int32_t first, int32_t end);
// Schedule (or, without a job system, run) the caster culling of the records first..end-1.
void CullDirectionalShadowCasters(CullResults& results, int32_t firstRecord, int32_t endRecord);
void CullLocalLightShadowCasters(CullResults& results, int32_t firstRecord, int32_t endRecord);
// Waits for and frees every record of the results.
void DestroyShadowCasterCullingRecords(CullResults& results);

// What a renderer type's shadow-caster callback gets with its visible casters of one light.
struct ShadowCasterCallbackContext
{
    const ShadowCullData* cullData;
    const VisibleLight* light;
};
typedef void (*ShadowCasterTypeCallback)(BaseRenderer* const* renderers, size_t count,
                                         const ShadowCasterCallbackContext& context);
// A renderer type that must prepare its casters before a shadow map is drawn (types 0 to 15); false when the
// type's slots are full.
bool RegisterShadowCasterTypeCallback(uint32_t rendererType, ShadowCasterTypeCallback callback);
void UnregisterShadowCasterTypeCallback(uint32_t rendererType, ShadowCasterTypeCallback callback);
// Each type with callbacks gets the light's visible casters of that type; terrains draw themselves and never
// come.
void DispatchShadowCasterTypeCallbacks(const CullingOutput& visible, const ShadowCullData& cullData,
                                       const VisibleLight& light);

// The light's record, once its casters are culled, or null.
ShadowedLight* GetShadowedLight(CullResults& results, const VisibleLight& light);
