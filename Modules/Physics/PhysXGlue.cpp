/*
 * Connects the kit's callbacks to engine memory, logging and jobs. A shared gate decides which
 * errors are logged, and the dispatcher runs tasks on workers or, without a job queue, inside the
 * submitting call.
 */
#include "Modules/Physics/PhysXGlue.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdio>

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    // The kit requires memory aligned to 16 bytes.
    return AllocateWithLabel(size, 16, kMemPhysics, 0, __FILE__, __LINE__);
}

void NovodexAllocator::deallocate(void* ptr)
{
    if (ptr)
        FreeWithLabel(ptr, kMemPhysics);
}

PhysicsKitErrorGate& GetPhysicsKitErrorGate()
{
    static PhysicsKitErrorGate gate;
    return gate;
}

void ErrorStream::reportError(physx::PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == physx::PxErrorCode::eDEBUG_WARNING || code == physx::PxErrorCode::ePERF_WARNING)
        return;
    const PhysicsKitErrorGate& gate = GetPhysicsKitErrorGate();
    // Before the module has started, errors always pass; afterwards only while reporting is on.
    if (gate.moduleStarted.load(std::memory_order_relaxed) && !gate.reportKitErrors.load(std::memory_order_relaxed))
        return;
    char buffer[kBufferSize];
    // Longer messages are cut to fit the buffer, and a null message becomes empty text.
    snprintf(buffer, sizeof(buffer), "[Physics.PhysX] %s", message ? message : "");
    if (code == physx::PxErrorCode::eDEBUG_INFO)
        DebugStringToFile(buffer, __FILE__, __LINE__, kLogModeLog);
    else
        DebugStringToFile(buffer, file ? file : "", line, kLogModeError);
}

namespace
{
void RunKitTask(void* userData)
{
    physx::PxBaseTask* task = static_cast<physx::PxBaseTask*>(userData);
    // Release must come last: it tells the kit the task is finished, which may let dependent tasks
    // start.
    task->run();
    task->release();
}
} // namespace

void PhysxJobDispatcher::submitTask(physx::PxBaseTask& task)
{
    // Programs without job workers (tools, some tests) run the kit's tasks where they are submitted.
    if (!JobQueueExists())
    {
        RunKitTask(&task);
        return;
    }
    GetJobQueue()->ScheduleJob(RunKitTask, &task, JobFence(), kJobQueueKickToWorkers);
}

physx::PxU32 PhysxJobDispatcher::getWorkerCount() const
{
    // One more than the queue's threads: 7 threads report 8.
    return physx::PxU32(GetJobQueueThreadCount() + 1);
}
