#pragma once
// ZorvaEngine.ZorvaSynchronizationContext: the main thread's synchronization context. Any thread hands work
// to it; the engine drains the handed-over work once a frame on the main thread (ExecuteTasks). Copies
// share one pending queue, so work posted through any copy reaches the same drain.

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
    // A copy: its own current-frame list, the given pending queue.
    ZorvaSynchronizationContext(Tarvik::List<WorkRequest>* queue, int32_t mainThreadID);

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

    // The count of posts (to any context) this context's last drain under the lock had seen: while no post
    // came since, the queue holds nothing to run. Read and written by the draining thread only.
    uint64_t m_postsSeenAtDrain = ~uint64_t{0};
};
} // namespace ZorvaEngine
