#pragma once
// What code that schedules or waits for jobs holds: the fence of a scheduled job group and the job
// function types. Light enough for headers of data that carries a fence.

#include <cstdint>

struct JobGroup;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, unsigned index);

// A scheduled group and its version (the group's tag at scheduling + 2). The group's tag reads version - 2
// while not started, version - 1 while running and anything else once done, including later reuses.
struct JobFence
{
    JobGroup* group = nullptr;
    uint32_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
    void Clear()
    {
        group = nullptr;
        version = 0;
    }
    bool operator==(const JobFence& other) const { return group == other.group && version == other.version; }
};

// Scheduling flags: bit 0 kicks the group on the calling thread, bit 1 drops the queue's default dependency,
// bit 2 keeps a for-each group to the kick's one wake however long its jobs ran before: more workers join only
// while the threads on it stay busy (for loops whose jobs run slower on cores that did not write their data).
enum JobBatchFlags
{
    kJobQueueKickToWorkers = 0,
    kJobQueueKickNow = 1,
    kJobQueueNoDefaultDependency = 2,
    kJobQueueNoEagerWake = 4,
};
