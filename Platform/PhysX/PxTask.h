#pragma once
// The kit's tasks: a kit step runs as tasks that the host's CPU dispatcher runs, and ends by releasing the
// continuation the caller handed in. References count down through the task manager, which submits a task
// to the dispatcher when its count reaches 0.

#include "PhysX/PxFoundation.h"

#include <atomic>

namespace physx
{
class PxTaskManager;

class PxBaseTask
{
public:
    PxBaseTask() = default;
    virtual ~PxBaseTask() {}
    PxBaseTask(const PxBaseTask&) = delete;
    PxBaseTask& operator=(const PxBaseTask&) = delete;

    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual PxI32 getReference() const = 0;
    // Called by the dispatcher's runner after run.
    virtual void release() = 0;

    PxTaskManager* getTaskManager() const { return mTm; }
    PxU64 getContextId() const { return mContextID; }

protected:
    PxU64 mContextID = 0;
    PxTaskManager* mTm = nullptr;
};

// Its virtuals are defined in this header: the engine's tasks derive from it and the kit's library is not linked
// to the programs, so the class's virtual table and type are emitted with every program that uses it.
class PxLightCpuTask : public PxBaseTask
{
public:
    PxLightCpuTask() = default;
    ~PxLightCpuTask() override { mTm = nullptr; }

    // Ready for one run: the count is 1 (the caller's), the continuation (if any) gains a reference.
    void setContinuation(PxTaskManager& taskManager, PxBaseTask* continuation);
    PxBaseTask* getContinuation() const { return mCont; }

    inline void addReference() override;
    inline void removeReference() override;
    PxI32 getReference() const override { return mRefCount.load(std::memory_order_acquire); }
    void release() override
    {
        if (mCont)
            mCont->removeReference();
    }

protected:
    PxBaseTask* mCont = nullptr;
    std::atomic<PxI32> mRefCount{0};

    friend class PxTaskManager;
};

// Runs kit tasks for the kit: submitTask may run the task at once or later on any thread, then releases it.
class PxCpuDispatcher
{
public:
    virtual void submitTask(PxBaseTask& task) = 0;
    virtual PxU32 getWorkerCount() const = 0;
    virtual ~PxCpuDispatcher() {}
};

class PxTaskManager
{
public:
    explicit PxTaskManager(PxCpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    PxTaskManager(const PxTaskManager&) = delete;
    PxTaskManager& operator=(const PxTaskManager&) = delete;

    PxCpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }
    void addReference(PxLightCpuTask& task);
    // The last reference submits the task to the dispatcher, or runs and releases it here without one.
    void decrReference(PxLightCpuTask& task);

private:
    PxCpuDispatcher* m_Dispatcher;
};

void PxLightCpuTask::addReference()
{
    if (mTm)
        mTm->addReference(*this);
    else
        mRefCount.fetch_add(1, std::memory_order_acq_rel);
}

void PxLightCpuTask::removeReference()
{
    if (mTm)
        mTm->decrReference(*this);
    else
        mRefCount.fetch_sub(1, std::memory_order_acq_rel);
}

} // namespace physx
