/*
 * Culls the spheres of all listed groups for one camera, in parallel where there are workers, and
 * then lets that camera's groups report. ScheduleCulling copies each group's settings into work
 * items, cuts the spheres into sub-ranges, packs these into jobs and hands everything to
 * CullingGroupJob, which writes the groups' state bytes in place. CullAndSendEvents waits for the
 * jobs before it calls a script. Each camera's cull rewrites the same state bytes, so a camera's
 * events have to go out before the next camera is culled.
 */
#include "Runtime/Camera/Culling/CullingGroupManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Culling/CullingGroup.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>

namespace
{
CullingGroupManager* s_CullingGroupManager = nullptr;

void CreateCullingGroupManager(void*)
{
    if (s_CullingGroupManager == nullptr)
        s_CullingGroupManager = ZORVA_NEW(CullingGroupManager, kMemCulling)();
}

void DestroyCullingGroupManager(void*)
{
    ZORVA_DELETE(s_CullingGroupManager, kMemCulling);
    // Cleared so that a group destroyed after shutdown gets null from GetCullingGroupManagerPtr
    // and skips its removal.
    s_CullingGroupManager = nullptr;
}

RuntimeInitCallbackRegistration s_CullingGroupManagerRegistration(&CreateCullingGroupManager,
                                                                  &DestroyCullingGroupManager, 0);

// What a sphere range gets, by whether the camera is the group's target and whether it has bands.
enum CullingGroupPassKind : int32_t
{
    kCullingGroupClearVisible = 0,
    kCullingGroupVisibility = 1,
    kCullingGroupBands = 2,
    kCullingGroupBandsAndVisibility = 3,
};

// The jobs read this copy instead of the group itself. Its pointers still lead to the sphere array
// and the group's own arrays, so none of these may be resized or freed until the jobs are done.
struct CullingGroupWorkItem
{
    const Sphere* spheres = nullptr;
    Vector3f referencePoint = Vector3f(0, 0, 0);
    const Vector4f* thresholds = nullptr;
    int32_t thresholdCount = 0;
    int32_t kind = kCullingGroupClearVisible;
    bool clipBeyondLastBand = false;
    uint8_t* states = nullptr;
};

// A run of spheres within one group. Runs never overlap, which lets jobs write state bytes without
// a lock.
struct CullingGroupSubRange
{
    int32_t start = 0;
    int32_t count = 0;
    int32_t item = 0;
};

struct CullingGroupJobRange
{
    int32_t firstSubRange = 0;
    int32_t subRangeCount = 0;
};

struct CullingGroupJobData
{
    CullingGroupJobData() : items(kMemTempJobAlloc), subRanges(kMemTempJobAlloc), jobs(kMemTempJobAlloc) {}
    OptimizedPlanes planes[(kMaxCullingPlanes + 3) / 4] = {};
    int32_t planeCount = 0;
    IUmbra* umbra = nullptr;
    const void* occlusionBuffer = nullptr;
    // Read when the jobs run: a view query that failed leaves the camera to its planes.
    const bool* occlusionActive = nullptr;
    dynamic_array<CullingGroupWorkItem> items;
    dynamic_array<CullingGroupSubRange> subRanges;
    dynamic_array<CullingGroupJobRange> jobs;
};

void CullSphereVisibility(const CullingGroupJobData& data, const Sphere* spheres, uint8_t* states, int32_t count)
{
    if (data.occlusionBuffer != nullptr && *data.occlusionActive)
    {
        data.umbra->CullSpheresToFlags(spheres, data.occlusionBuffer, 0, count, states, kCullingGroupVisibleBit, true);
        return;
    }
    // The bit is written both ways because the byte may still hold the result of an earlier cull;
    // the band bits stay.
    for (int32_t i = 0; i < count; ++i)
    {
        const bool visible = IntersectSphereOptimizedPlanes(spheres[i], data.planes, data.planeCount);
        states[i] = visible ? uint8_t(states[i] | kCullingGroupVisibleBit) : uint8_t(states[i] & kCullingGroupBandMask);
    }
}

// The band is the number of thresholds the sphere lies beyond. A centre 10 away with radius 6
// gives 100 - 36 = 64; against squared thresholds 25 and 100 that is band 1. A reference point
// inside the sphere gives a negative value and so band 0.
void CullSphereBands(const CullingGroupWorkItem& item, const Sphere* spheres, uint8_t* states, int32_t count)
{
    const Vector3f reference = item.referencePoint;
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector3f d = spheres[i].center - reference;
        const float v = Dot(d, d) - spheres[i].radius * spheres[i].radius;
        int32_t band = 0;
        for (int32_t t = 0; t < item.thresholdCount; ++t)
            band += v > item.thresholds[t].x ? 1 : 0;
        // Replaces the whole byte, visible bit included; the cap at 127 keeps the band out of bit
        // 7.
        states[i] = uint8_t(std::min(band, int32_t(kCullingGroupBandMask)));
    }
}

void CullingGroupJob(void* userData, unsigned jobIndex)
{
    const CullingGroupJobData& data = *static_cast<const CullingGroupJobData*>(userData);
    const CullingGroupJobRange& job = data.jobs[jobIndex];
    for (int32_t r = job.firstSubRange; r < job.firstSubRange + job.subRangeCount; ++r)
    {
        const CullingGroupSubRange& range = data.subRanges[size_t(r)];
        const CullingGroupWorkItem& item = data.items[size_t(range.item)];
        const Sphere* spheres = item.spheres + range.start;
        uint8_t* states = item.states + range.start;
        switch (item.kind)
        {
        case kCullingGroupClearVisible:
            for (int32_t i = 0; i < range.count; ++i)
                states[i] &= kCullingGroupBandMask;
            break;
        case kCullingGroupVisibility:
            CullSphereVisibility(data, spheres, states, range.count);
            break;
        case kCullingGroupBands:
            CullSphereBands(item, spheres, states, range.count);
            break;
        default:
            // Bands go first: they overwrite the byte, and would erase a visible bit set before
            // them.
            CullSphereBands(item, spheres, states, range.count);
            CullSphereVisibility(data, spheres, states, range.count);
            break;
        }
        // A band equal to the threshold count lies past the last threshold. With 2 thresholds,
        // 0x82 becomes 0x02: the band stays, the visibility goes. Groups without thresholds leave
        // the flag false, otherwise their band 0 would count as beyond.
        if (item.clipBeyondLastBand)
            for (int32_t i = 0; i < range.count; ++i)
                if ((states[i] & kCullingGroupBandMask) >= item.thresholdCount)
                    states[i] &= kCullingGroupBandMask;
    }
}

void CullingGroupJobComplete(void* userData)
{
    ZORVA_DELETE(static_cast<CullingGroupJobData*>(userData), kMemTempJobAlloc);
}
} // namespace

CullingGroupManager* GetCullingGroupManagerPtr()
{
    return s_CullingGroupManager;
}

CullingGroupManager& GetCullingGroupManager()
{
    return *s_CullingGroupManager;
}

CullingGroupManager::CullingGroupManager() : m_Groups(kMemDynamicArray) {}

void CullingGroupManager::AddGroup(CullingGroup& group)
{
    if (group.GetIndex() >= 0)
        return;
    group.SetIndex(int32_t(m_Groups.size()));
    m_Groups.push_back(&group);
}

void CullingGroupManager::RemoveGroup(CullingGroup& group)
{
    const int32_t index = group.GetIndex();
    if (index < 0 || size_t(index) >= m_Groups.size() || m_Groups[size_t(index)] != &group)
        return;
    // With A, B, C listed, removing A gives C, B, and C gets index 0. If the group is itself the
    // last, it briefly gets its own index back, so the -1 has to come at the end.
    CullingGroup* last = m_Groups.back();
    m_Groups[size_t(index)] = last;
    last->SetIndex(index);
    m_Groups.pop_back();
    group.SetIndex(-1);
}

int32_t CullingGroupManager::JobCountFor(int32_t total, int32_t workerThreads)
{
    if (total <= 0)
        return 0;
    if (workerThreads <= 0)
        return 1;
    // 600 spheres round up to 3 jobs; 10000 make 40, which 3 workers limit to 8.
    const int32_t bySize = (total + kCullingGroupSpheresPerJob - 1) / kCullingGroupSpheresPerJob;
    return std::min({workerThreads * 2 + 2, bySize, kCullingGroupMaxJobs});
}

void CullingGroupManager::ScheduleCulling(JobFence& fence, const CullingParameters& parameters, InstanceID camera,
                                          const CullingOutput* occlusion, JobFence dependency)
{
    // The early returns below leave this fence empty, so the caller then has nothing to wait for.
    fence.Clear();
    m_LastJobCount = 0;
    m_LastSubRangeCount = 0;
    if (m_Groups.empty())
        return;
    CullingGroupJobData* data = ZORVA_NEW(CullingGroupJobData, kMemTempJobAlloc)();
    data->planeCount = PrepareOptimizedPlanes(parameters.cullingPlanes,
                                              std::min(parameters.cullingPlaneCount, kMaxCullingPlanes), data->planes);
    IUmbra* umbra = GetIUmbra();
    if (occlusion != nullptr && occlusion->occlusionVisibility != nullptr && umbra != nullptr)
    {
        data->umbra = umbra;
        data->occlusionBuffer =
            umbra->GetOcclusionBuffer(static_cast<const UmbraVisibility*>(occlusion->occlusionVisibility));
        // The address is kept, not the value, so the culling output must outlive the jobs.
        data->occlusionActive = &occlusion->useOcclusionCulling;
    }
    // One item per group, empty ones too, so that a sub-range can use the group's list index as
    // its item index.
    data->items.resize_initialized(m_Groups.size());
    int32_t total = 0;
    for (size_t g = 0; g < m_Groups.size(); ++g)
    {
        CullingGroup& group = *m_Groups[g];
        CullingGroupWorkItem& item = data->items[g];
        const bool target = group.GetTargetCamera() == camera;
        const bool bands = !group.GetThresholds().empty();
        item.kind = bands ? (target ? kCullingGroupBandsAndVisibility : kCullingGroupBands)
                          : (target ? kCullingGroupVisibility : kCullingGroupClearVisible);
        item.spheres = group.GetSpheres();
        item.states = group.GetStates();
        if (bands)
        {
            item.referencePoint = group.GetReferencePosition();
            item.thresholds = group.GetThresholds().data();
            item.thresholdCount = int32_t(group.GetThresholds().size());
            item.clipBeyondLastBand = !group.GetKeepBeyondLastBand();
        }
        total += group.GetCulledCount();
    }
    if (total == 0)
    {
        ZORVA_DELETE(data, kMemTempJobAlloc);
        return;
    }

    const bool jobs = JobQueueExists();
    const int32_t jobCount = JobCountFor(total, jobs ? GetJobQueueThreadCount() : 0);
    // The total is above 0 here, so there is at least one job to divide by. For groups of 150 and
    // 450 spheres in 3 jobs, each takes 200: the first job gets all 150 and 50 of the second
    // group, the others 200 each.
    const int32_t perJob = (total + jobCount - 1) / jobCount;
    // Groups after one another, cut where a job is full: a job may serve pieces of several groups.
    int32_t room = perJob;
    data->jobs.push_back(CullingGroupJobRange{0, 0});
    for (size_t g = 0; g < m_Groups.size(); ++g)
    {
        const int32_t count = m_Groups[g]->GetCulledCount();
        int32_t start = 0;
        while (start < count)
        {
            // Opened only when another piece is waiting, so no job stays empty.
            if (room == 0)
            {
                data->jobs.push_back(CullingGroupJobRange{int32_t(data->subRanges.size()), 0});
                room = perJob;
            }
            const int32_t piece = std::min(room, count - start);
            data->subRanges.push_back(CullingGroupSubRange{start, piece, int32_t(g)});
            ++data->jobs.back().subRangeCount;
            start += piece;
            room -= piece;
        }
    }
    m_LastJobCount = int32_t(data->jobs.size());
    m_LastSubRangeCount = int32_t(data->subRanges.size());
    if (!jobs)
    {
        // Inline work has no scheduler to honour the dependency, so it is waited for here; the
        // caller's fence stays empty.
        CompleteFence(dependency);
        for (size_t j = 0; j < data->jobs.size(); ++j)
            CullingGroupJob(data, unsigned(j));
        CullingGroupJobComplete(data);
        return;
    }
    ScheduleJobForEachDepends(fence, &CullingGroupJob, data, unsigned(data->jobs.size()), dependency,
                              &CullingGroupJobComplete);
}

void CullingGroupManager::CullAndSendEvents(const CullingParameters& parameters, InstanceID camera,
                                            const CullingOutput* occlusion, JobFence dependency)
{
    if (m_Groups.empty())
        return;
    JobFence fence;
    ScheduleCulling(fence, parameters, camera, occlusion, dependency);
    // Handlers may change or dispose groups, so no job may still be using them.
    CompleteFence(fence);
    // A script handler may dispose groups: walk by index and re-read the list's size.
    for (size_t g = 0; g < m_Groups.size(); ++g)
    {
        CullingGroup* group = m_Groups[g];
        if (group->GetTargetCamera() != camera)
            continue;
        group->SendVisibleChanges();
        // The first call may have removed the group, and another may now hold its slot; comparing
        // pointers avoids a call on a disposed group.
        if (g < m_Groups.size() && m_Groups[g] == group)
            group->SendAllChanges();
    }
}
