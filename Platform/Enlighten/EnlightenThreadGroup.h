#pragma once
// How the kit's update thread spreads a solve over worker threads its user owns. The kit cuts each parallel phase
// of a solve into tasks behind one executor and hands the thread group one task record per worker; the group runs
// the kit's task step on each record's worker until the step answers false, and returns only when every worker has
// finished. The kit creates the group's threads when its update thread starts and stops them when it ends.

#include "Platform/Enlighten/GeoBase.h"

#include <cstdint>

namespace Enlighten
{
// Hands out the tasks of one phase; any worker may ask at any time.
class ITaskExecutor
{
public:
    // Runs one task on the worker; false once no task is left.
    virtual bool ExecuteTask(int32_t workerIndex) = 0;

protected:
    ~ITaskExecutor() = default;
};

// Asked between tasks: true ends the worker's loop early.
class ITaskCancel
{
public:
    virtual bool IsStopRequested() const = 0;

protected:
    ~ITaskCancel() = default;
};

struct TaskRecord
{
    ITaskExecutor* executor;
    // Null: the phase cannot be cancelled.
    const ITaskCancel* cancel;
    int32_t workerIndex;
};
static_assert(sizeof(TaskRecord) == 24, "a task record is 24 bytes: records are handed out as an array");

// The kit's task loop over one record: what each worker runs.
inline void RunTaskLoop(const TaskRecord& record)
{
    while (record.executor->ExecuteTask(record.workerIndex) &&
           (record.cancel == nullptr || !record.cancel->IsStopRequested()))
    {
    }
}

class IThreadGroup : public Geo::IGeoReleasable
{
public:
    virtual void CreateThreads() = 0;
    virtual void StopThreads() = 0;
    virtual int32_t GetThreadCount() const = 0;
    // records[0 .. GetThreadCount()), one per worker; `phase` names the phase and nothing depends on it.
    virtual void Run(TaskRecord* records, const char* phase) = 0;

protected:
    ~IThreadGroup() override = default;
};
} // namespace Enlighten
