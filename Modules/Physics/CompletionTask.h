#pragma once
// The task a kit step releases when it is done: one object serves every step of its stepper, whose thread
// waits for it while it helps to run queued engine jobs.

#include "PhysX/PxTask.h"

#include <atomic>

namespace physx
{
class PxScene;
}

class CompletionTask : public physx::PxLightCpuTask
{
public:
    void run() override;
    const char* getName() const override { return "Completion Task"; }
    // The kit base's release, then a mark that the dispatcher is done with the object.
    void release() override;

    // Resets the task for a new step of the kit scene, whatever the last step left.
    void Prepare(physx::PxScene& scene);
    // Returns once the task has run; meanwhile runs queued jobs on this thread or spins with pause hints. A task
    // the task manager handed to the dispatcher is also waited for until the dispatcher has released it, so the
    // next Prepare (or the object's end) never meets the worker still inside it.
    bool Wait();
    bool IsCompleted() const { return m_Completed.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_Completed{false};
    std::atomic<bool> m_Released{false};
};
