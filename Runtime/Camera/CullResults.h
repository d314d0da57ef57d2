#pragma once
// Everything one camera's culling produces in a frame and the hand-over point to rendering: the fences of
// the culling jobs, the visible lists per scene range, the renderers that asked for "OnWillRenderObject" and
// the visible renderers by type, the culling parameters and LOD selection, the replacement shader, and the
// prepared render data (the render-node queue) built once when the camera renders.
//
// Made on the stack for one camera and one frame; its arrays and lists live in temporary job memory, and
// its destructor waits for every job that may still read them.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightProbeProxyVolumeRenderData.h"
#include "Runtime/Camera/ReflectionProbeCulling.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Shader;
struct ShadowCullData;
struct TerrainCullRecords;
struct ShadowedLight;
struct WillRenderCameraInfo;

// The bounds and sorting key that every node of a sorting group sorts by.
struct SortingGroupRecord
{
    AABB bounds;
    uint32_t sortingKey;
};

// What the render loops of one camera read; counted, so that it can outlive the results while render jobs
// hold it.
struct PreparedRenderData
{
    explicit PreparedRenderData(MemLabelId label) : memLabel(label), renderNodeQueue(label), shadowCasterQueue(label) {}
    PreparedRenderData(const PreparedRenderData&) = delete;
    PreparedRenderData& operator=(const PreparedRenderData&) = delete;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys and frees the record when the last reference goes.
    void Release();

    MemLabelId memLabel;
    std::atomic<uint32_t> refCount{1};
    RenderNodeQueue renderNodeQueue;
    RenderNodeQueue shadowCasterQueue;
    dynamic_array<SortingGroupRecord> sortingGroups{kMemTempJobAlloc};
    // The nodes' light and probe lists; they index the results' visible lights and probes.
    PerObjectCullingData perObjectCulling;
    // The reflection where no probe applies, as the probe manager had it.
    DefaultReflectionData defaultReflection[2];
};

class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Resets the light state. With occlusion data (and the occlusion module) list 0 gets room for the data's
    // static objects and the occlusion visibility lives on it; without, there is none.
    void InitCullingOutput(const void* occlusionData);
    void ReleaseOcclusionVisibility();
    // Frees the visible lists and makes `count` empty records.
    void ResetVisibleLists(int32_t count);
    // Lists of ranges 1 .. count-1 sized by their ranges, list 0 too while there is no occlusion visibility.
    void AllocateSceneVisibleLists(const SceneRange* ranges, int32_t count);
    static void SetCameraCullingData(CullingParameters& parameters, const LODParameters& lod, uint32_t cullingMask,
                                     uint64_t sceneCullingMask, const Plane* planes, int32_t planeCount);
    // Waits for and clears every culling fence.
    void ReleaseFrameData();
    // Builds the render-node queue once and schedules the nodes' light lists for the rendering path (0 vertex-lit,
    // 1 forward, 2 light pre-pass, 3 deferred); later calls return the same record.
    PreparedRenderData& PrepareForRendering(int32_t renderingPath = 1);
    // Takes the scene ranges, which the results then own.
    void SetSceneRanges(SceneRange* ranges, int32_t count);
    // Copies each manager's masks and fades in lodSelection into the results' own arrays and points the
    // selection at them: a manager frees or grows its per-camera arrays (purges, cameras destroyed, groups added
    // or a tree manager gone) while this camera's culling jobs and rendering still read its selection.
    void HoldLODSelection();

    JobFence staticOcclusionFence;
    JobFence sceneCullingFence;
    JobFence lightFinishFence;
    JobFence lightCullingFence;
    CullingOutput cullingOutput;
    void* batchRendererGroupCullingData = nullptr;
    // The visible renderers that callbacks wait for, sorted out by the scene culling jobs.
    dynamic_array<BaseRenderer*> willRenderObjectRenderers{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> visibleRenderersByType[kRendererTypeCount];
    // Light culling: the visible lights, and whether a main light and a directional light with shadows are among
    // them.
    VisibleLightSet visibleLights;
    // The proxy volumes of the camera's update, by volume index.
    dynamic_array<LightProbeProxyVolumeRenderData> lightProbeProxyVolumes{kMemTempJobAlloc};
    bool hasMainLight = false;
    bool hasShadowedLight = false;
    JobFence reflectionProbeFences[2];
    // Every candidate probe of the camera's scenes, with whether the camera's planes kept it.
    dynamic_array<CulledReflectionProbe> visibleReflectionProbes{kMemTempJobAlloc};
    CullingParameters parameters;
    // The camera's view for culling, LOD, light and shadow culling.
    CameraCullingParameters cameraCullingParameters;
    dynamic_array<LODDataArray> lodSelection{kMemTempJobAlloc};
    dynamic_array<ExtraRenderNodeSource*> extraNodeSources{kMemTempJobAlloc};
    // The camera's culled terrains; their instanced patches' sources are among the extra sources.
    TerrainCullRecords* terrainCullRecords = nullptr;
    // Shadow-caster culling: the camera's record (null when the camera culls no shadows) and one record per
    // shadowed light, indexed by the visible lights' shadow slots.
    ShadowCullData* shadowCullData = nullptr;
    dynamic_array<ShadowedLight*> shadowedLights{kMemTempJobAlloc};
    JobFence shadowCullingFence;
    Shader* replacementShader = nullptr;
    ShaderTagID replacementTag;
    dynamic_array<int32_t> lightIndexList{kMemTempJobAlloc};
    dynamic_array<int32_t> probeIndexList{kMemTempJobAlloc};
    bool culled = false;
    PreparedRenderData* preparedRenderData = nullptr;

private:
    void FreeVisibleLists();

    SceneRange* m_SceneRanges = nullptr;
    dynamic_array<uint8_t> m_LODMasks{kMemTempJobAlloc};
    dynamic_array<float> m_LODFades{kMemTempJobAlloc};
};

// Room for `capacity` indices, 16-byte aligned, in temporary job memory; size 0.
void AllocateVisibleList(IndexList& list, int32_t capacity);
// The output's list array (zeroed) and one list per range sized by the range.
void AllocateVisibleLists(const SceneRange* ranges, int32_t count, CullingOutput& output);
void FreeVisibleLists(CullingOutput& output);
// For each renderer type with visible renderers, its will-render callbacks with the list and the camera.
void InvokeWillRenderCallbacks(dynamic_array<BaseRenderer*> (&visibleByType)[kRendererTypeCount],
                               const WillRenderCameraInfo& camera);
