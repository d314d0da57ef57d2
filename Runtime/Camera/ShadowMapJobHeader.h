#pragma once
// Everything one shadowed light's map is prepared and drawn with, for one camera and frame: its size and
// format, the cascade layout, the caster render nodes and their shadow-caster passes, and what the preparation
// job fits from them (cascade views, world-to-shadow matrices, which caster each split sees).
//
// The render loop calls PrepareShadowMap right after culling; the preparation job fills the rest on a worker
// and the map is drawn once its fence is done. Counted: the caller's reference and one across the job.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/ShadowCascades.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceAsyncCommand.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;
class Shader;
struct SharedLightData;
class SharedMaterialData;
struct VisibleLight;

struct ShadowCasterRange
{
    int32_t nodeIndex;
    int32_t firstPass;
    int32_t endPass;
};

struct ShadowCasterPass
{
    int32_t subMeshIndex;
    int32_t subShaderIndex;
    Shader* shader;
    const SharedMaterialData* material;
};

class ShadowMapJobHeader : public GfxDeviceAsyncCommand::Arg
{
public:
    // Takes a reference on the light.
    ShadowMapJobHeader(MemLabelId label, SharedLightData& light);
    ~ShadowMapJobHeader() override;

    SharedLightData* light;
    MinMaxAABB casterBounds;
    int32_t shadowProjection = 0;
    int32_t width = 0, height = 0;
    bool isCube = false;
    int32_t resolutionShift = 0;
    int32_t customResolution = -1;
    float nearPlaneOffset = 0;
    int32_t format = 0;
    int32_t depthFormat = 1;
    Matrix4x4f cameraProjection;
    Matrix4x4f cameraToWorld;
    ShadowCullData cullData;
    dynamic_array<ShadowCasterRange> casterRanges{kMemTempJobAlloc};
    // Bit i: the caster range is seen by split i.
    dynamic_array<uint8_t> casterSplitMasks{kMemTempJobAlloc};
    dynamic_array<ShadowCasterPass> casterPasses{kMemTempJobAlloc};
    int32_t lightType = 0;
    float range = 0;
    int32_t shadowType = 0;
    float bias = 0, normalBias = 0, nearPlane = 0;
    Vector3f lightPosition{0, 0, 0};
    Vector3f lightDirection{0, 0, 1};
    RenderNodeQueue renderNodeQueue{kMemTempJobAlloc};
    // World to the map's texture space per cascade (index 0 for a spot light).
    Matrix4x4f worldToShadow[4];
    JobFence prepareFence;
    // The job that drops the preparation's reference.
    JobFence releaseFence;
    ShadowCascadeInfo cascades[4];
    Vector4f splitSpheres[4];
    float splitDistances[5] = {};
    float splitFractions[5] = {};
    int32_t gridColumns = 1, gridRows = 1, tileWidth = 0, tileHeight = 0;
    int32_t cascadesUsed = 0;
    int32_t cascadeCount = 1;
    // A point light's cube faces.
    Matrix4x4f faceView[6];
    Matrix4x4f faceProjection[6];
    Vector3f faceDirection[6];
    // `_LightProjectionParams` of a point light: x, y turn a receiver's depth along the face's axis into the
    // depth the device stores (depth = -x + y / d), then the bias and the 0.97 of the soft lookups.
    Vector4f lightProjectionParams{0, 0, 0, 0};
    Matrix4x4f spotView;
    Matrix4x4f spotProjection;
    bool useCascadedShadowMaps = false;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool reversedZ = false;
    int32_t qualityShadows = 0;
    float qualityShadowDistance = 0;
};

// Main thread, right after culling, for a visible light with a shadow slot. casterBounds: where the map must
// hold shadows (the forward loop's receivers); null takes the culled casters' bounds. Null (no map this frame)
// when those bounds are empty, the light has no casters or no format can hold its map. The caller owns one
// reference of the result.
ShadowMapJobHeader* PrepareShadowMap(CullResults& results, const VisibleLight& light,
                                     const MinMaxAABB* casterBounds = nullptr);
// Drops the caller's reference once the preparation's is gone, so that the header dies on this thread.
void ReleaseShadowMapJobHeader(ShadowMapJobHeader*& header);
// The job the preparation runs on a worker: the light's values, the caster passes and boxes, and the cascade
// fit (directional) or cone matrices (spot).
void ShadowMapPrepareJob(void* header);
// Appends the node's shadow-caster passes; true when it has one.
bool AddShadowCasterPasses(dynamic_array<ShadowCasterRange>& ranges, dynamic_array<ShadowCasterPass>& passes,
                           const RenderNode& node, int32_t nodeIndex);
