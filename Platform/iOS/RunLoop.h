#pragma once
// Stand-in for the main run loop and the main dispatch queue. One turn runs the blocks queued on the main
// queue, then the timers and display links that are due. Time is the run loop's clock: CLOCK_MONOTONIC,
// unless a test installs a clock of its own together with the way to wait on it (which then steps the
// clock instead of sleeping). Main thread only, but for DispatchAsync, which any thread may call (as with the
// platform's main queue).

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace ios
{
class DisplayLink;

// Seconds on CLOCK_MONOTONIC.
double MonotonicSeconds();

class RunLoop
{
public:
    typedef double (*Clock)();
    typedef void (*Sleeper)(double seconds);

    static RunLoop& Main();

    // Null restores the monotonic clock and nanosleep.
    void SetClock(Clock clock, Sleeper sleeper);
    double Now() const { return m_Clock(); }

    // A timer fires once `delay` seconds from now, then every `interval` seconds while interval > 0.
    uint64_t AddTimer(double delay, double interval, std::function<void()> fire);
    void CancelTimer(uint64_t timer);
    // performSelector:withObject:afterDelay: runs on a later turn even with delay 0.
    void PerformAfterDelay(double delay, std::function<void()> work) { AddTimer(delay, 0.0, std::move(work)); }
    // dispatch_async to the main queue, from any thread: blocks run in order at the start of the next turn.
    void DispatchAsync(std::function<void()> work);

    void AddDisplayLink(DisplayLink* link);
    void RemoveDisplayLink(DisplayLink* link);

    // runMode:beforeDate:: one turn; when nothing is due it waits until something is or `limitDate` passes
    // (a limit in the past never waits). Answers whether anything ran.
    bool RunOnce(double limitDate);
    // Turns until Stop (or Wake with a stop request).
    void Run();
    void Stop() { m_Stopped = true; }
    bool IsStopped() const { return m_Stopped; }

    // Forgets every timer, block and display link (tests, shutdown); the input source stays.
    void Reset();
    // An event source polled at the start of every turn (the host window's events); null removes it.
    void SetInputSource(std::function<void()> poll) { m_InputSource = std::move(poll); }

private:
    struct Timer
    {
        uint64_t id;
        double fireAt;
        double interval;
        std::function<void()> fire;
    };
    double NextDueTime() const;

    Clock m_Clock = &MonotonicSeconds;
    Sleeper m_Sleeper = nullptr;
    std::vector<Timer> m_Timers;
    mutable std::mutex m_MainQueueLock;
    std::vector<std::function<void()>> m_MainQueue;
    std::vector<DisplayLink*> m_DisplayLinks;
    std::function<void()> m_InputSource;
    uint64_t m_NextTimer = 1;
    bool m_Stopped = false;
};
} // namespace ios
