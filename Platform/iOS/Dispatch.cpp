/*
 * Runs queued blocks on worker threads and turns timer ticks into such blocks. A block goes
 * through Async into the queue's list and is taken out in WorkerLoop, which also wakes
 * WaitUntilIdle when nothing is left. A timer's clock thread only keeps time: when a tick is due
 * it submits the handler to the queue, unless the previous submission has not finished. The clock
 * thread, the submitted block and the timer object share one State, which lives until the last of
 * them lets go.
 */
#include "iOS/Dispatch.h"

#include "iOS/RunLoop.h"

#include <chrono>
#include <map>

namespace ios
{
DispatchQueue::DispatchQueue(DispatchPriority priority, int workers) : m_Priority(priority)
{
    for (int i = 0; i < workers; ++i)
        m_Workers.emplace_back([this] { WorkerLoop(); });
    // Detached workers go on using this queue, so it must never be destroyed.
    for (std::thread& worker : m_Workers)
        worker.detach();
}

// The first call creates all four queues whatever priority it asks for, which starts 2 + 2 + 1 + 1
// = 6 threads.
DispatchQueue& DispatchQueue::Global(DispatchPriority priority)
{
    // Kept for the process, as the platform's are: blocks may still be queued at exit.
    static DispatchQueue* high = new DispatchQueue(DispatchPriority::kHigh, 2);
    static DispatchQueue* normal = new DispatchQueue(DispatchPriority::kDefault, 2);
    static DispatchQueue* low = new DispatchQueue(DispatchPriority::kLow, 1);
    static DispatchQueue* background = new DispatchQueue(DispatchPriority::kBackground, 1);
    switch (priority)
    {
        case DispatchPriority::kHigh: return *high;
        case DispatchPriority::kLow: return *low;
        case DispatchPriority::kBackground: return *background;
        default: return *normal;
    }
}

void DispatchQueue::Async(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Pending.push_back(std::move(work));
    }
    m_Wake.notify_one();
}

void DispatchQueue::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // A running block counts in m_Running, so a block that waits here on its own queue would wait
    // for itself.
    m_Idle.wait(lock, [this] { return m_Pending.empty() && m_Running == 0; });
}

void DispatchQueue::WorkerLoop()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    for (;;)
    {
        m_Wake.wait(lock, [this] { return !m_Pending.empty(); });
        std::function<void()> work = std::move(m_Pending.front());
        m_Pending.pop_front();
        ++m_Running;
        lock.unlock();
        work();
        // The block's captures are destroyed outside the lock, since their destructors may call
        // Async. The block still counts as running, so WaitUntilIdle covers this step too.
        work = nullptr;
        lock.lock();
        --m_Running;
        if (m_Pending.empty() && m_Running == 0)
            m_Idle.notify_all();
    }
}

void DispatchAsyncMain(std::function<void()> work)
{
    RunLoop::Main().DispatchAsync(std::move(work));
}

struct DispatchTimerSource::State
{
    DispatchQueue* queue;
    std::function<void()> handler;
    std::mutex lock;
    std::condition_variable wake;
    double start = 0.0;
    double interval = 0.0;
    bool resumed = false;
    bool cancelled = false;
    bool handlerQueued = false;
    // The thread inside the handler, or the empty id, which matches no thread; the destructor uses
    // it to notice that the handler is destroying its own source.
    std::thread::id runner;
    std::condition_variable handlerDone;
    std::thread clock;
};

DispatchTimerSource::DispatchTimerSource(DispatchQueue& queue, std::function<void()> handler)
    : m_State(std::make_shared<State>())
{
    m_State->queue = &queue;
    m_State->handler = std::move(handler);
}

DispatchTimerSource::~DispatchTimerSource()
{
    Cancel();
    // Joined before the lock is taken, because the clock thread needs that lock to leave its wait.
    if (m_State->clock.joinable())
        m_State->clock.join();
    // A handler on its way or running finishes first (unless this is it: it then ends on its own state).
    std::unique_lock<std::mutex> lock(m_State->lock);
    if (m_State->runner != std::this_thread::get_id())
        m_State->handlerDone.wait(lock, [this] { return !m_State->handlerQueued; });
}

void DispatchTimerSource::SetTimer(double start, double interval, double)
{
    std::lock_guard<std::mutex> lock(m_State->lock);
    m_State->start = start;
    m_State->interval = interval;
}

void DispatchTimerSource::Resume()
{
    std::lock_guard<std::mutex> lock(m_State->lock);
    if (m_State->resumed || m_State->cancelled)
        return;
    m_State->resumed = true;
    std::shared_ptr<State> state = m_State;
    m_State->clock = std::thread([state] {
        using Clock = std::chrono::steady_clock;
        std::unique_lock<std::mutex> lock(state->lock);
        Clock::time_point due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(state->start));
        while (!state->cancelled)
        {
            if (state->wake.wait_until(lock, due, [&] { return state->cancelled; }))
                break;
            // With start 0.5 and interval 0.25, a handler that runs from 0.5 to 1.1 swallows the
            // ticks at 0.75 and 1.0; the next submission is at 1.25.
            if (!state->handlerQueued)
            {
                state->handlerQueued = true;
                state->queue->Async([state] {
                    {
                        std::lock_guard<std::mutex> guard(state->lock);
                        // Cancelled between submission and run: the handler is skipped, but the
                        // flag must still be cleared or the destructor would wait for ever.
                        if (state->cancelled)
                        {
                            state->handlerQueued = false;
                            state->handlerDone.notify_all();
                            return;
                        }
                        state->runner = std::this_thread::get_id();
                    }
                    state->handler();
                    std::lock_guard<std::mutex> guard(state->lock);
                    state->runner = std::thread::id();
                    state->handlerQueued = false;
                    state->handlerDone.notify_all();
                });
            }
            if (state->interval <= 0.0)
                break;
            // Counted from the last due time and not from now, so that delays do not add up.
            due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(state->interval));
        }
    });
}

void DispatchTimerSource::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_State->lock);
        m_State->cancelled = true;
    }
    m_State->wake.notify_all();
}

bool DispatchTimerSource::IsCancelled() const
{
    std::lock_guard<std::mutex> lock(m_State->lock);
    return m_State->cancelled;
}
} // namespace ios
