#pragma once
// The process-wide list of culling groups. Each camera's culling runs every group's spheres through jobs of
// about 256 spheres (at most 16 jobs, small groups packed into one job), waits for them and then sends the
// target groups' changes to their scripts. Groups join and leave on the main thread, outside culling.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullingGroup;
struct CullingOutput;
struct CullingParameters;

constexpr int32_t kCullingGroupSpheresPerJob = 256;
constexpr int32_t kCullingGroupMaxJobs = 16;

class CullingGroupManager
{
public:
    CullingGroupManager();

    void AddGroup(CullingGroup& group);
    // The last group takes the removed one's place and index.
    void RemoveGroup(CullingGroup& group);
    const dynamic_array<CullingGroup*>& GetGroups() const { return m_Groups; }

    // Culls every group for the camera, waits, then sends the changes of the camera's target groups in list
    // order. With the camera's culling output, spheres are tested against its occlusion buffer while its view
    // query stands (the output's occlusion flag when the jobs run), else against the culling planes.
    void CullAndSendEvents(const CullingParameters& parameters, InstanceID camera, const CullingOutput* occlusion,
                           JobFence dependency);
    // Nothing is scheduled when no group holds spheres.
    void ScheduleCulling(JobFence& fence, const CullingParameters& parameters, InstanceID camera,
                         const CullingOutput* occlusion, JobFence dependency);

    // The cut of `total` spheres: min(workers x 2 + 2, ceil(total / 256), 16) jobs, or one without workers.
    static int32_t JobCountFor(int32_t total, int32_t workerThreads);
    // Sizes of the last schedule, for tests.
    int32_t GetLastJobCount() const { return m_LastJobCount; }
    int32_t GetLastSubRangeCount() const { return m_LastSubRangeCount; }

private:
    dynamic_array<CullingGroup*> m_Groups;
    int32_t m_LastJobCount = 0;
    int32_t m_LastSubRangeCount = 0;
};

// Created at start-up and destroyed at shutdown; null outside.
CullingGroupManager* GetCullingGroupManagerPtr();
CullingGroupManager& GetCullingGroupManager();
