#pragma once
// Stand-in for the dispatch library: global concurrent queues by priority, each served by worker threads of
// its own (started on first use, kept for the process), timer sources that submit their handler to a queue,
// and the main queue, which is the run loop's (RunLoop::DispatchAsync).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ios
{
enum class DispatchPriority
{
    kHigh = 2,
    kDefault = 0,
    kLow = -2,
    kBackground = -3
};

class DispatchQueue
{
public:
    static DispatchQueue& Global(DispatchPriority priority);

    void Async(std::function<void()> work);
    // Waits until every block queued before the call has run, blocks they queued included (tests).
    void WaitUntilIdle();
    DispatchPriority GetPriority() const { return m_Priority; }

private:
    DispatchQueue(DispatchPriority priority, int workers);
    void WorkerLoop();

    DispatchPriority m_Priority;
    std::mutex m_Lock;
    std::condition_variable m_Wake;
    std::condition_variable m_Idle;
    std::deque<std::function<void()>> m_Pending;
    std::vector<std::thread> m_Workers;
    int m_Running = 0;
};

// dispatch_async to the main queue.
void DispatchAsyncMain(std::function<void()> work);

// A timer source: after Resume its handler is submitted to the queue at the start time and then every
// interval (on the monotonic clock), one at a time: a tick due while the previous handler runs is merged.
// Cancel stops further ticks; a handler already running finishes, and destruction waits for it (unless the
// handler itself destroys its source).
class DispatchTimerSource
{
public:
    DispatchTimerSource(DispatchQueue& queue, std::function<void()> handler);
    ~DispatchTimerSource();
    DispatchTimerSource(const DispatchTimerSource&) = delete;
    DispatchTimerSource& operator=(const DispatchTimerSource&) = delete;

    // Start: seconds from now.
    void SetTimer(double start, double interval, double leeway);
    void Resume();
    void Cancel();
    bool IsCancelled() const;

private:
    struct State;
    std::shared_ptr<State> m_State;
};
} // namespace ios
