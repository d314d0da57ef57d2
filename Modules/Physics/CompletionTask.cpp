#include "Modules/Physics/CompletionTask.h"

#include "PhysX/PxPhysics.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Threads/Thread.h"

void CompletionTask::run()
{
    m_Completed.store(true, std::memory_order_release);
}

void CompletionTask::release()
{
    PxLightCpuTask::release();
    m_Released.store(true, std::memory_order_release);
}

void CompletionTask::Prepare(physx::PxScene& scene)
{
    mTm = scene.getTaskManager();
    mRefCount.store(1, std::memory_order_relaxed);
    mCont = nullptr;
    m_Completed.store(false, std::memory_order_relaxed);
    m_Released.store(false, std::memory_order_relaxed);
}

bool CompletionTask::Wait()
{
    while (!IsCompleted())
        if (!ExecuteOneJobQueueJob())
            Thread::YieldProcessor();
    // Only a task whose last reference went through the task manager was handed to the dispatcher.
    if (mTm && getReference() == 0)
        while (!m_Released.load(std::memory_order_acquire))
            Thread::YieldProcessor();
    return true;
}
