#include "Runtime/Camera/SceneCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/SceneNodeCulling.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobFenceArray.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Threads/Thread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <new>

namespace
{
ProfilerMarker s_SceneCullingMarker(kProfilerCategoryRender, "SceneCulling");

// What the jobs of one camera need of the occlusion module; null members without occlusion.
struct SceneOcclusionContext
{
    IUmbra* umbra = nullptr;
    const UmbraVisibility* visibility = nullptr;
    const void* buffer = nullptr;
};

struct SceneCullingJobData
{
    const CullingParameters* parameters;
    SceneOcclusionContext occlusionContext;
    SceneRange range;
    // Read when the job runs: the static occlusion completion may clear it.
    const bool* occlusionActive;
    int32_t rangeIndex;
    IndexList* visible;
    JobRange slices[kMaxJobRanges];
    // The time each slice took, for the range's cost estimate.
    int64_t sliceNanoseconds[kMaxJobRanges];
    int32_t sliceCount;
    size_t nodeCount;
    SceneCullingObserver observer;
};

// The last cull's cost of a node of each of the first ranges, in nanoseconds, from the slices' own times. A
// range whose whole cull costs less than a worker's wake-up and hand-over is culled by the scheduling thread
// itself: the results are the same, only the thread differs.
constexpr int32_t kEstimatedRanges = 8;
constexpr double kInlineCullNanoseconds = 30000.0;
constexpr float kMaxEstimateRise = 1.5f;
std::atomic<float> s_NodeCullNanoseconds[kEstimatedRanges];

int64_t NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void NoteCullCost(const SceneCullingJobData& data, size_t nodes)
{
    if (data.rangeIndex < 0 || data.rangeIndex >= kEstimatedRanges || nodes == 0)
        return;
    int64_t sum = 0;
    for (int32_t s = 0; s < data.sliceCount; ++s)
        sum += data.sliceNanoseconds[s];
    const float measured = float(double(sum) / double(nodes));
    // One dear cull (a slice preempted, or run on a worker whose caches are cold) raises the estimate by half at
    // most: a cheap range is not sent to the workers for it, and a range that really became dear reaches its
    // cost within a few culls.
    const float last = s_NodeCullNanoseconds[data.rangeIndex].load(std::memory_order_relaxed);
    const float kept = last > 0.0f && measured > kMaxEstimateRise * last ? kMaxEstimateRise * last : measured;
    s_NodeCullNanoseconds[data.rangeIndex].store(kept, std::memory_order_relaxed);
}

bool CullOnSchedulingThread(int32_t rangeIndex, size_t nodes)
{
    if (rangeIndex < 0 || rangeIndex >= kEstimatedRanges)
        return false;
    const float perNode = s_NodeCullNanoseconds[rangeIndex].load(std::memory_order_relaxed);
    // No estimate yet: the first cull is split and timed.
    return perNode > 0.0f && double(perNode) * double(nodes) < kInlineCullNanoseconds;
}

void ObserveSurvivors(const SceneCullingJobData& data, int32_t slice, const IndexList& survivors)
{
    if (data.observer.survivors != nullptr)
        data.observer.survivors(data.observer.userData, data.rangeIndex, slice, data.range.nodes, survivors);
}

void SceneCullingJob(void* userData, unsigned index)
{
    ProfilerMarkerScope scope(s_SceneCullingMarker);
    SceneCullingJobData& data = *static_cast<SceneCullingJobData*>(userData);
    const int64_t start = NowNanoseconds();
    JobRange& slice = data.slices[index];
    const CullingParameters& parameters = *data.parameters;
    const SceneOcclusionContext& occlusion = data.occlusionContext;
    const bool occluded = occlusion.umbra != nullptr && *data.occlusionActive;
    // The static range's one slice: the completion filters the module's list.
    if (occluded && data.rangeIndex == kSceneRangeStatic)
    {
        slice.count = 0;
        data.sliceNanoseconds[index] = 0;
        return;
    }
    IndexList part{data.visible->indices + slice.startIndex, 0, int32_t(slice.count)};
    const size_t end = slice.startIndex + slice.count;
    if (!occluded)
        CullVisibleNodesByPlanes(data.range.bounds, data.range.nodes, slice.startIndex, end, parameters, part);
    else if (data.rangeIndex == kSceneRangeDynamic)
    {
        // Renderers that are not dynamic occludees are only frustum-tested; the merged list stays ascending.
        BuildCandidateList(data.range.nodes, slice.startIndex, end, parameters, part);
        int32_t stackIndices[499];
        int32_t* otherIndices =
            part.size <= 499
                ? stackIndices
                : static_cast<int32_t*>(ZORVA_MALLOC(kMemTempJobAlloc, sizeof(int32_t) * size_t(part.size)));
        IndexList other{otherIndices, 0, part.size};
        SplitByDynamicOccludee(data.range.nodes, part, other);
        occlusion.umbra->CullBounds(data.range.bounds, occlusion.buffer, part);
        FilterByPlanes(data.range.bounds, parameters, other);
        std::memcpy(part.indices + part.size, other.indices, sizeof(int32_t) * size_t(other.size));
        part.size += other.size;
        std::sort(part.indices, part.indices + part.size);
        if (otherIndices != stackIndices)
            ZORVA_FREE(kMemTempJobAlloc, otherIndices);
        FilterByLayerCullDistance(data.range.bounds, data.range.nodes, parameters, part);
    }
    else
    {
        BuildCandidateList(data.range.nodes, slice.startIndex, end, parameters, part);
        occlusion.umbra->CullBounds(data.range.bounds, occlusion.buffer, part);
        FilterByLayerCullDistance(data.range.bounds, data.range.nodes, parameters, part);
    }
    if (parameters.nodeFilter != nullptr)
        parameters.nodeFilter(data.range.bounds, data.range.nodes, part, parameters.nodeFilterData);
    ObserveSurvivors(data, int32_t(index), part);
    slice.count = size_t(part.size);
    data.sliceNanoseconds[index] = NowNanoseconds() - start;
}

void SceneCullingCombine(void* userData)
{
    SceneCullingJobData* data = static_cast<SceneCullingJobData*>(userData);
    const SceneOcclusionContext& occlusion = data->occlusionContext;
    if (occlusion.umbra != nullptr && *data->occlusionActive && data->rangeIndex == kSceneRangeStatic)
    {
        // The module's seen objects are node indices of the static range; the list may share their storage.
        const IndexList& seen = *occlusion.visibility->objects;
        const CullingParameters& parameters = *data->parameters;
        int32_t* out = data->visible->indices;
        int32_t kept = 0;
        for (int32_t i = 0; i < seen.size && kept < data->visible->reservedSize; ++i)
        {
            const int32_t index = seen.indices[i];
            if (index < 0 || size_t(index) >= data->range.count)
                continue;
            const SceneNode& node = data->range.nodes[index];
            if (node.flags < 0xC0000000u && CullingNodePasses(node, parameters) &&
                PassesLayerCullDistance(data->range.bounds[index], node.layer, parameters))
                out[kept++] = index;
        }
        if (parameters.nodeFilter != nullptr)
        {
            IndexList filtered{out, kept, data->visible->reservedSize};
            parameters.nodeFilter(data->range.bounds, data->range.nodes, filtered, parameters.nodeFilterData);
            kept = filtered.size;
        }
        data->visible->size = kept;
        ObserveSurvivors(*data, 0, *data->visible);
        ZORVA_DELETE(data, kMemTempJobAlloc);
        return;
    }
    if (occlusion.umbra == nullptr)
        NoteCullCost(*data, data->nodeCount);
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

int SceneCullingSliceCount(size_t nodes)
{
    if (!JobQueueExists())
        return nodes != 0 ? 1 : 0;
    // Two slices per worker and two more, of at least the minimum nodes: few workers get few slices, and the
    // waiting thread that helps still finds slices left to take. Beyond four, one more slice per some thousand
    // nodes only: a node's tests take nanoseconds, so a smaller slice costs more to hand out and merge than
    // its tests, and the workers that join a short cull are few.
    const int slices = CalculateJobCount(nodes, kMinSceneNodesPerCullingJob);
    const int worthy = std::max(4, int(std::min<size_t>(nodes / kSceneNodesPerExtraCullingSlice, kMaxJobRanges)));
    return std::min(slices, worthy);
}

int32_t CountNonEmptyRanges(const SceneRange* ranges, int32_t count)
{
    int32_t nonEmpty = 0;
    for (int32_t i = 0; i < count; ++i)
        nonEmpty += ranges[i].count != 0 ? 1 : 0;
    return nonEmpty;
}

void ScheduleSceneCullingJobs(JobFence& fence, JobFence dependency, const CullingParameters& parameters,
                              CullingOutput& output, const SceneCullingObserver& observer)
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
    SceneOcclusionContext occlusion;
    IUmbra* umbra = GetIUmbra();
    if (output.useOcclusionCulling && output.occlusionVisibility != nullptr && umbra != nullptr)
    {
        occlusion.umbra = umbra;
        occlusion.visibility = static_cast<const UmbraVisibility*>(output.occlusionVisibility);
        occlusion.buffer = umbra->GetOcclusionBuffer(occlusion.visibility);
    }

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
            data->occlusionContext = occlusion;
            data->range = range;
            data->occlusionActive = &output.useOcclusionCulling;
            data->rangeIndex = i;
            data->visible = &visible;
            data->observer = observer;
            // The list has room for the whole range; never cull more nodes than it holds.
            const size_t count =
                range.count < size_t(visible.reservedSize) ? range.count : size_t(visible.reservedSize);
            if (occlusion.umbra != nullptr && i == kSceneRangeStatic)
            {
                data->slices[0] = JobRange{0, count, count};
                data->sliceCount = count != 0 ? 1 : 0;
            }
            else
                data->sliceCount = ConfigureJobRangesWithJobCount(data->slices, count, SceneCullingSliceCount(count));
            if (data->sliceCount == 0)
            {
                ZORVA_DELETE(data, kMemTempJobAlloc);
                continue;
            }
            data->nodeCount = count;
            const bool onThisThread = !jobs || (occlusion.umbra == nullptr && CullOnSchedulingThread(i, count) &&
                                           (dependency.IsEmpty() || IsFenceDone(dependency)));
            if (onThisThread)
            {
                if (jobs)
                    CompleteFence(dependency);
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

namespace
{
constexpr int32_t kMaxStaticOcclusionJobs = 16;

struct StaticOcclusionJobData
{
    IUmbra* umbra;
    CullingOutput* output;
    UmbraViewJobData view;
    UmbraVisibility* visibilities[kMaxStaticOcclusionJobs];
    uint8_t failed[kMaxStaticOcclusionJobs];
    int32_t count;
};

void StaticOcclusionJob(void* userData, unsigned index)
{
    StaticOcclusionJobData& data = *static_cast<StaticOcclusionJobData*>(userData);
    data.failed[index] = data.umbra->QueryView(data.view, int32_t(index), data.count) ? 1 : 0;
}

void StaticOcclusionCombine(void* userData)
{
    StaticOcclusionJobData* data = static_cast<StaticOcclusionJobData*>(userData);
    bool failed = false;
    for (int32_t i = 0; i < data->count; ++i)
        failed = failed || data->failed[i] != 0;
    if (failed)
        data->output->useOcclusionCulling = false;
    else if (data->count > 1)
        data->umbra->CombineVisibility(data->visibilities[0], data->view.tome, data->visibilities + 1, data->count - 1);
    for (int32_t i = 1; i < data->count; ++i)
        data->umbra->DestroyVisibility(data->visibilities[i], true, kMemTempJobAlloc);
    ZORVA_DELETE(data, kMemTempJobAlloc);
}
} // namespace

void ScheduleStaticOcclusionCulling(JobFence& fence, const CullingParameters& parameters, CullingOutput& output)
{
    fence.Clear();
    IUmbra* umbra = GetIUmbra();
    UmbraVisibility* visibility = static_cast<UmbraVisibility*>(output.occlusionVisibility);
    if (umbra == nullptr || parameters.occlusionData == nullptr || visibility == nullptr)
    {
        output.useOcclusionCulling = false;
        return;
    }
    const bool jobs = JobQueueExists();
    int32_t count = 1;
    if (jobs && GetJobQueueThreadCount() > 2 && parameters.occlusionRequestHandle == 0)
        count = std::clamp(parameters.occlusionJobCount, 1, kMaxStaticOcclusionJobs);

    StaticOcclusionJobData* data = ZORVA_NEW(StaticOcclusionJobData, kMemTempJobAlloc)();
    data->umbra = umbra;
    data->output = &output;
    data->count = count;
    data->view.tome = static_cast<const umbra::Tome*>(parameters.occlusionData);
    data->view.gateStates = GetRendererScene().GetGateStates();
    data->view.visibilities = data->visibilities;
    data->view.position = parameters.position;
    data->view.planeCount = std::min(parameters.cullingPlaneCount, 6);
    for (int32_t p = 0; p < data->view.planeCount; ++p)
        data->view.planes[p] = parameters.cullingPlanes[p];
    data->view.requestValue = parameters.occlusionRequestValue;
    data->visibilities[0] = visibility;
    for (int32_t i = 1; i < count; ++i)
        data->visibilities[i] = umbra->CreateVisibility(data->view.tome, nullptr, kMemTempJobAlloc);
    if (!jobs)
    {
        for (int32_t i = 0; i < count; ++i)
            StaticOcclusionJob(data, unsigned(i));
        StaticOcclusionCombine(data);
        return;
    }
    ScheduleJobForEach(fence, &StaticOcclusionJob, data, unsigned(count), &StaticOcclusionCombine);
}
