/*
 * Splits the nodes into ranges, tests them against the culled probes in jobs, and joins the
 * results into one index list with an offset per node. A job writes to its own list and its own
 * nodes' offset words, so the jobs need no lock. The combine step runs after them, shifts the
 * offsets to where each list lands in the joined one and frees the job data. Nodes, probes and
 * output are held by pointer and must stay in place until the probe fence completes.
 */
#include "Runtime/Camera/Culling/PerObjectReflectionProbeCulling.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/ReflectionProbeCulling.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"

#include <algorithm>

namespace
{
namespace per_object_probes
{
constexpr size_t kProbePairsPerJob = 2000;
constexpr size_t kReservedProbesPerNode = 2;

struct PerObjectProbeJobData
{
    const RenderNode* nodes = nullptr;
    const CulledReflectionProbe* probes = nullptr;
    int32_t probeCount = 0;
    PerObjectCullingData* out = nullptr;
    JobRange ranges[kMaxJobRanges];
    int32_t rangeCount = 0;
    dynamic_array<int32_t> lists[kMaxJobRanges];
    dynamic_array<uint32_t> scratchOffsets{kMemTempJobAlloc};
};

// On every axis neither box lies wholly beyond the other: touching boxes count.
bool BoxesMeet(const AABB& a, const AABB& b)
{
    const Vector3f aMin = a.GetMin(), aMax = a.GetMax(), bMin = b.GetMin(), bMax = b.GetMax();
    return aMin.x <= bMax.x && bMin.x <= aMax.x && aMin.y <= bMax.y && bMin.y <= aMax.y && aMin.z <= bMax.z &&
           bMin.z <= aMax.z;
}

void PerObjectReflectionProbeCullingJob(void* userData, unsigned job)
{
    PerObjectProbeJobData& d = *static_cast<PerObjectProbeJobData*>(userData);
    const JobRange& range = d.ranges[job];
    dynamic_array<int32_t>& list = d.lists[job];
    for (size_t n = range.startIndex; n < range.startIndex + range.count; ++n)
    {
        // Written before any early exit, so a node without probes still gets an offset and ends up
        // with an empty range. The value counts from the start of this job's list until the
        // combine step rebases it.
        d.scratchOffsets[n] = uint32_t(list.size());
        const RenderNode& node = d.nodes[n];
        if ((node.rendererData.flags & kRendererReflectionProbeUsageMask) == 0)
            continue;
        if (node.reflectionProbeIndex != -1)
        {
            bool found = false;
            for (int32_t p = 0; p < d.probeCount && !found; ++p)
                if (d.probes[p].index == uint64_t(uint16_t(node.reflectionProbeIndex)))
                {
                    list.push_back(p);
                    found = true;
                }
            if (found)
                continue;
        }
        // Also reached when the node names a probe that the camera did not keep: the node then
        // falls back to the box test.
        for (int32_t p = 0; p < d.probeCount; ++p)
            if (BoxesMeet(d.probes[p].box, node.probeBounds))
                list.push_back(p);
    }
}

void CombinePerObjectReflectionProbes(void* userData)
{
    PerObjectProbeJobData* d = static_cast<PerObjectProbeJobData*>(userData);
    PerObjectCullingData& out = *d->out;
    size_t total = 0;
    for (int32_t j = 0; j < d->rangeCount; ++j)
        total += d->lists[j].size();
    const size_t nodeCount = d->scratchOffsets.size();
    out.probeIndices.reserve(out.probeIndices.size() + total);
    out.probeOffsets.resize_uninitialized(nodeCount + 1);
    for (int32_t j = 0; j < d->rangeCount; ++j)
    {
        const JobRange& range = d->ranges[j];
        // Lists are joined in range order, so node order is kept. If the first list holds 3
        // entries, the second range has base 3 and its local offset 1 becomes 4.
        const uint32_t base = uint32_t(out.probeIndices.size());
        for (size_t n = range.startIndex; n < range.startIndex + range.count; ++n)
            out.probeOffsets[n] = d->scratchOffsets[n] + base;
        for (const int32_t probe : d->lists[j])
            out.probeIndices.push_back(probe);
    }
    // The extra word closes the last node's range, so a lookup can subtract neighbouring offsets
    // without a special case.
    out.probeOffsets[nodeCount] = uint32_t(out.probeIndices.size());
    ZORVA_DELETE(d, kMemTempJobAlloc);
}
} // namespace per_object_probes
} // namespace

void CullPerObjectReflectionProbes(const RenderNodeQueue& queue, const CulledReflectionProbe* probes,
                                   int32_t probeCount, PerObjectCullingData& out)
{
    CullPerObjectReflectionProbes(queue.GetNodes(), queue.GetNodeCount(), probes, probeCount, out);
}

void CullPerObjectReflectionProbes(const RenderNode* nodes, int32_t nodeCount, const CulledReflectionProbe* probes,
                                   int32_t probeCount, PerObjectCullingData& out)
{
    using namespace per_object_probes;
    if (nodeCount <= 0 || probeCount <= 0)
        return;
    PerObjectProbeJobData* d = ZORVA_NEW(PerObjectProbeJobData, kMemTempJobAlloc)();
    d->nodes = nodes;
    d->probes = probes;
    d->probeCount = probeCount;
    d->out = &out;
    const size_t pairs = size_t(nodeCount) * size_t(probeCount);
    const size_t jobsWanted = (pairs + kProbePairsPerJob - 1) / kProbePairsPerJob;
    // 500 nodes and 10 probes make 5000 pairs, so 3 jobs are wanted with at least 166 nodes each.
    // With more jobs wanted than nodes the division gives 0, which is raised to 1.
    const size_t minimumPerJob = std::max<size_t>(size_t(nodeCount) / jobsWanted, 1);
    d->rangeCount = ConfigureJobRanges(d->ranges, size_t(nodeCount), minimumPerJob);
    for (int32_t j = 0; j < d->rangeCount; ++j)
    {
        d->lists[j].set_memory_label(kMemDynamicArray);
        d->lists[j].reserve(d->ranges[j].count * kReservedProbesPerNode);
    }
    d->scratchOffsets.resize_uninitialized(size_t(nodeCount));
    if (!JobQueueExists())
    {
        // Without a job queue the same two steps run here in the same order, and the probe fence
        // is not touched.
        for (int32_t j = 0; j < d->rangeCount; ++j)
            PerObjectReflectionProbeCullingJob(d, unsigned(j));
        CombinePerObjectReflectionProbes(d);
        return;
    }
    JobKickBatch kick;
    // The combine step deletes the job data, so nothing here may use it once the jobs are
    // scheduled.
    kick.ScheduleJobForEachDepends(out.probeFence, &PerObjectReflectionProbeCullingJob, d, unsigned(d->rangeCount),
                                   &CombinePerObjectReflectionProbes, JobFence());
}

const int32_t* GetNodeReflectionProbes(const PerObjectCullingData& data, uint32_t nodeIndex, int32_t& count)
{
    count = 0;
    // Widened before adding 1, so that the largest node index does not wrap to 0. Offsets that
    // were never filled also end here, with count 0.
    if (size_t(nodeIndex) + 1 >= data.probeOffsets.size())
        return nullptr;
    const uint32_t begin = data.probeOffsets[nodeIndex];
    count = int32_t(data.probeOffsets[nodeIndex + 1] - begin);
    return count > 0 ? data.probeIndices.data() + begin : nullptr;
}
