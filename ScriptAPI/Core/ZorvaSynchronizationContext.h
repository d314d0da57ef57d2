#pragma once
// ZorvaEngine.ZorvaSynchronizationContext: the main thread's synchronization context. Any thread hands work
// to it; the engine drains the handed-over work once a frame on the main thread (ExecuteTasks). Copies
// share one pending queue, so work posted through any copy reaches the same drain. Work the main thread posts
// to itself (every resumed await) is kept apart, without a lock; a drain runs it and the work of other threads
// in the one order the posts were made in.

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Threading.h"

#include <cstdint>

namespace ZorvaEngine
{
class ZorvaSynchronizationContext final : public Tarvik::SynchronizationContext
{
    TARVIK_CLASS(ZorvaSynchronizationContext, Tarvik::SynchronizationContext)

public:
    // One piece of handed-over work; a Send from another thread waits on the handle.
    struct WorkRequest
    {
        TARVIK_STRUCT(WorkRequest)
        Tarvik::SendOrPostCallback* m_DelegateCallback;
        Tarvik::Object* m_DelegateState;
        Tarvik::ManualResetEvent* m_WaitHandle;

        // Runs the callback; a script exception is logged, and the waiting sender is released either way.
        void Invoke();
    };

    explicit ZorvaSynchronizationContext(int32_t mainThreadID);
    // A copy (CreateCopy): its own current-frame list, the original's pending work (the queue and the main
    // thread's work kept apart, so that a drain through any copy runs all of it).
    explicit ZorvaSynchronizationContext(ZorvaSynchronizationContext* original);

    void Send(Tarvik::SendOrPostCallback* callback, Tarvik::Object* state) override;
    void Post(Tarvik::SendOrPostCallback* callback, Tarvik::Object* state) override;
    Tarvik::SynchronizationContext* CreateCopy() override;
    // Runs the work pending at the call, in order; work posted meanwhile waits for the next call.
    void Exec();

    // Installs a context for the calling thread when it has none.
    static void InitializeSynchronizationContext();
    // Drains the calling thread's context when it is exactly of this class.
    static void ExecuteTasks();
    // As ExecuteTasks; the number of pieces of work run (a host draining until nothing is left stops at 0).
    static int32_t ExecuteTasksCounted();

    Tarvik::List<WorkRequest>* m_AsyncWorkQueue = nullptr;
    Tarvik::List<WorkRequest>* m_CurrentFrameWork = nullptr;
    int32_t m_MainThreadID = 0;

    static constexpr int32_t kInitialCapacity = 20;

private:
    int32_t ExecCounted();
    // Moves the pending work into the current frame's list, in the order it was posted.
    void TakePending(bool ownThread);

    // The context whose pending work this one shares (itself unless it is a copy); the fields below are used
    // on that one only.
    ZorvaSynchronizationContext* m_Origin = nullptr;
    // Work the main thread posted since its last drain, and the number of posts from other threads made before
    // each: in runs, a pair (first post of the run, that number) wherever the number changed. Touched by the
    // main thread only.
    Tarvik::List<WorkRequest>* m_MainThreadWork = nullptr;
    Tarvik::List<int64_t>* m_MainThreadWorkOrder = nullptr;
    // The number of the last pair noted, -1 while none is: a post compares it without reading the list.
    int64_t m_LastNotedQueued = -1;
    // Posts other threads made to the queue (counted under its lock, after the work is in) and those drains
    // took out of it (under the lock). While the two are equal the queue holds nothing, and a drain skips the lock.
    uint64_t m_QueuedPosts = 0;
    uint64_t m_QueuedTaken = 0;
};
} // namespace ZorvaEngine
