#include "Runtime/Camera/SceneCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/SceneNodeCulling.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobFenceArray.h"
#include "Runtime/Profiler/ProfilerMarker.h"

#include <cstring>
#include <new>

namespace
{
ProfilerMarker s_SceneCullingMarker(kProfilerCategoryRender, "SceneCulling");

struct SceneCullingJobData
{
    const CullingParameters* parameters;
    void* occlusionContext;
    SceneRange range;
    // Read when the job runs: the static occlusion completion may clear it.
    const bool* occlusionActive;
    int32_t rangeIndex;
    IndexList* visible;
    JobRange slices[kMaxJobRanges];
    int32_t sliceCount;
};

void SceneCullingJob(void* userData, unsigned index)
{
    ProfilerMarkerScope scope(s_SceneCullingMarker);
    SceneCullingJobData& data = *static_cast<SceneCullingJobData*>(userData);
    JobRange& slice = data.slices[index];
    const CullingParameters& parameters = *data.parameters;
    IndexList part{data.visible->indices + slice.startIndex, 0, int32_t(slice.count)};
    // Occlusion is never active without the occlusion module: every range takes the frustum test.
    CullVisibleNodesByPlanes(data.range.bounds, data.range.nodes, slice.startIndex, slice.startIndex + slice.count,
                             parameters, part);
    if (parameters.nodeFilter != nullptr)
        parameters.nodeFilter(data.range.bounds, data.range.nodes, part, parameters.nodeFilterData);
    slice.count = size_t(part.size);
}

void SceneCullingCombine(void* userData)
{
    SceneCullingJobData* data = static_cast<SceneCullingJobData*>(userData);
    int32_t* indices = data->visible->indices;
    // Slices keep their order: each moves down behind the one before it.
    size_t size = data->sliceCount > 0 ? data->slices[0].count : 0;
    for (int32_t s = 1; s < data->sliceCount; ++s)
    {
        const JobRange& slice = data->slices[s];
        if (slice.count != 0 && slice.startIndex != size)
            std::memmove(indices + size, indices + slice.startIndex, slice.count * sizeof(int32_t));
        size += slice.count;
    }
    data->visible->size = int32_t(size);
    ZORVA_DELETE(data, kMemTempJobAlloc);
}
} // namespace

int32_t CountNonEmptyRanges(const SceneRange* ranges, int32_t count)
{
    int32_t nonEmpty = 0;
    for (int32_t i = 0; i < count; ++i)
        nonEmpty += ranges[i].count != 0 ? 1 : 0;
    return nonEmpty;
}

void ScheduleSceneCullingJobs(JobFence& fence, JobFence dependency, const CullingParameters& parameters,
                              CullingOutput& output)
{
    fence.Clear();
    const int32_t rangeCount = parameters.sceneRangeCount < output.totalVisibleListsCount
                                   ? parameters.sceneRangeCount
                                   : output.totalVisibleListsCount;
    if (parameters.sceneRanges == nullptr || output.visible == nullptr || rangeCount <= 0)
        return;
    const bool jobs = JobQueueExists();
    if (!jobs)
        CompleteFence(dependency);

    JobFenceArray fences(rangeCount);
    unsigned fenceCount = 0;
    {
        JobKickBatch kick;
        for (int32_t i = 0; i < rangeCount; ++i)
        {
            const SceneRange& range = parameters.sceneRanges[i];
            IndexList& visible = output.visible[i];
            visible.size = 0;
            if (range.count == 0 || visible.indices == nullptr)
                continue;
            SceneCullingJobData* data = ZORVA_NEW(SceneCullingJobData, kMemTempJobAlloc)();
            data->parameters = &parameters;
            data->occlusionContext = nullptr;
            data->range = range;
            data->occlusionActive = &output.useOcclusionCulling;
            data->rangeIndex = i;
            data->visible = &visible;
            // The list has room for the whole range; never cull more nodes than it holds.
            const size_t count =
                range.count < size_t(visible.reservedSize) ? range.count : size_t(visible.reservedSize);
            data->sliceCount = ConfigureJobRanges(data->slices, count, kMinSceneNodesPerCullingJob);
            if (data->sliceCount == 0)
            {
                ZORVA_DELETE(data, kMemTempJobAlloc);
                continue;
            }
            if (!jobs)
            {
                for (int32_t s = 0; s < data->sliceCount; ++s)
                    SceneCullingJob(data, unsigned(s));
                SceneCullingCombine(data);
                continue;
            }
            kick.ScheduleJobForEachDepends(fences[fenceCount], &SceneCullingJob, data, unsigned(data->sliceCount),
                                           &SceneCullingCombine, dependency);
            ++fenceCount;
        }
        if (fenceCount != 0)
            fence = kick.CombineFences(fences.data(), fenceCount, kMemTempJobAlloc);
    }
}

void ScheduleStaticOcclusionCulling(JobFence& fence, const CullingParameters& parameters, CullingOutput& output)
{
    fence.Clear();
    // No occlusion module exists in this build (GetIUmbra answers null), so nothing can query the data: the
    // static range is culled with the frustum planes, as after a failed query.
    (void)parameters;
    output.useOcclusionCulling = false;
}
