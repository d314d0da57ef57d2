#pragma once
// Scene culling of one camera: for every scene range with nodes, jobs of at least 256 nodes (at most 16)
// test the nodes against the layer mask, the LOD selection, the frustum planes and the per-layer distances,
// each writing the survivors of its slice into its part of the range's pre-sized visible list; a combine step
// per range closes the gaps between the slices. With occlusion the static range is the module's seen list,
// filtered, and the other ranges test against its occlusion buffer. Also the static occlusion query that must
// finish first.

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Jobs/JobTypes.h"

#include <cstddef>
#include <cstdint>

struct CullingParameters;
struct SceneNode;

constexpr size_t kMinSceneNodesPerCullingJob = 256;
constexpr size_t kSceneNodesPerExtraCullingSlice = 2048;

// Looks at each slice's survivors in the job that found them, while their nodes are still in its cache: called
// once per slice (range index, slice index in range order) on whichever thread runs the slice.
struct SceneCullingObserver
{
    void (*survivors)(void* userData, int32_t rangeIndex, int32_t sliceIndex, const SceneNode* nodes,
                      const IndexList& survivors) = nullptr;
    void* userData = nullptr;
};

// Schedules the jobs of every non-empty range, each depending on `dependency`, and combines their fences into
// `fence`. Without a job system the work is done before it returns; so is the cull of a range without
// occlusion whose last cull took its slices less time together than waking a worker and handing it slices
// would save (about 30 microseconds), once the dependency is done.
void ScheduleSceneCullingJobs(JobFence& fence, JobFence dependency, const CullingParameters& parameters,
                              CullingOutput& output, const SceneCullingObserver& observer = SceneCullingObserver());
// The occlusion query of the static scene through the occlusion module, in parts over jobs (one part with two
// workers or fewer, or a request handle); a part without an answer turns occlusion off for the camera, whose
// static range is then culled by the frustum planes. Without the module or data there is no query.
void ScheduleStaticOcclusionCulling(JobFence& fence, const CullingParameters& parameters, CullingOutput& output);
int32_t CountNonEmptyRanges(const SceneRange* ranges, int32_t count);
// The slices of a range of that many nodes: one without a job system, else one per 256 nodes, at most two per
// worker and two more, and 16.
int SceneCullingSliceCount(size_t nodes);
