#pragma once
// An operation of the preload manager: Perform runs on the loading thread, then the main thread integrates
// it: IntegrateTimeSliced again and again within each frame's budget, IntegrateMainThread once at the end.
// The state moves 0 (queued or performing) -> 1 (performed) -> 2 (integrated); each store is published
// with a full barrier so the other thread reads it without a lock.

#include <atomic>
#include <cstdint>

#include "Runtime/Misc/AsyncOperation.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum State : int32_t
    {
        kQueued = 0,
        kPerformed = 1,
        kDone = 2,
    };

    explicit PreloadManagerOperation(MemLabelId label) : AsyncOperation(label) {}

    bool IsDone() override { return GetState() == kDone; }
    float GetProgress() override
    {
        float progress;
        __atomic_load(&m_Progress, &progress, __ATOMIC_RELAXED);
        return progress;
    }
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    virtual void ReportTimings(float backgroundMs, float integrateMs, float timeSlicedIntegrateMs, float totalMs)
    {
        (void)backgroundMs, (void)integrateMs, (void)timeSlicedIntegrateMs, (void)totalMs;
    }
    // Loading thread.
    virtual void Perform() = 0;
    // Main thread; true when all time-sliced work is finished.
    virtual bool IntegrateTimeSliced(int budgetMs)
    {
        (void)budgetMs;
        return true;
    }
    virtual void IntegrateMainThread() {}
    // True makes the next frame finish every queued operation.
    virtual bool MustCompleteNextFrame() { return false; }
    // False keeps the loading thread from starting the next operation before this one is integrated.
    virtual bool AllowParallelExecution() { return true; }
    virtual const char* GetDebugName() { return ""; }

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    void SetState(int32_t state)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_State.store(state, std::memory_order_release);
    }
    // Loading routines write progress through this pointer (atomic stores); the main thread polls it.
    float* GetProgressOut() { return &m_Progress; }
    void SetProgress(float progress) { __atomic_store(&m_Progress, &progress, __ATOMIC_RELAXED); }

    uint64_t m_StartTime = 0;
    uint64_t m_TimeSlicedIntegrationTime = 0;
    uint64_t m_PerformTime = 0;

private:
    std::atomic<int32_t> m_State{kQueued};
    std::atomic<int32_t> m_Priority{0};
    float m_Progress = 0.0f;
};
