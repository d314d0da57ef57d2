/*
 * Runs timers, queued blocks and display links turn by turn on one thread. RunOnce asks
 * NextDueTime how long it may wait, then polls the input source, runs the queued blocks, fires due
 * timers and finally due display links. Callbacks may change these lists while they run, so each
 * stage works from a snapshot taken beforehand. Only the block queue sits behind a mutex, since
 * DispatchAsync is the one entry point meant for other threads.
 */
#include "Platform/iOS/RunLoop.h"

#include "Platform/iOS/DisplayLink.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

namespace ios
{
namespace
{
void SleepSeconds(double seconds)
{
    // Written as a negated comparison so that NaN returns here too instead of reaching the integer
    // conversion below.
    if (!(seconds > 0.0))
        return;
    timespec wait;
    wait.tv_sec = static_cast<time_t>(seconds);
    // The fraction left after the whole seconds: 2.25 gives tv_sec 2 and tv_nsec 250000000.
    wait.tv_nsec = static_cast<long>((seconds - static_cast<double>(wait.tv_sec)) * 1e9);
    // A signal cuts the wait short on purpose: the turn that follows sees what the handler asked for.
    nanosleep(&wait, nullptr);
}
} // namespace

double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

RunLoop& RunLoop::Main()
{
    static RunLoop s_Main;
    return s_Main;
}

void RunLoop::SetClock(Clock clock, Sleeper sleeper)
{
    m_Clock = clock != nullptr ? clock : &MonotonicSeconds;
    // A sleeper only makes sense with its own clock, so a null clock drops it as well; RunOnce
    // then falls back to SleepSeconds.
    m_Sleeper = clock != nullptr ? sleeper : nullptr;
}

uint64_t RunLoop::AddTimer(double delay, double interval, std::function<void()> fire)
{
    const uint64_t id = m_NextTimer++;
    // A negative delay counts as zero, which makes the timer due at once.
    m_Timers.push_back(Timer{id, Now() + std::max(0.0, delay), interval, std::move(fire)});
    return id;
}

void RunLoop::CancelTimer(uint64_t timer)
{
    m_Timers.erase(std::remove_if(m_Timers.begin(), m_Timers.end(), [timer](const Timer& t) { return t.id == timer; }),
                   m_Timers.end());
}

void RunLoop::DispatchAsync(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_MainQueueLock);
    m_MainQueue.push_back(std::move(work));
}

void RunLoop::AddDisplayLink(DisplayLink* link)
{
    if (std::find(m_DisplayLinks.begin(), m_DisplayLinks.end(), link) == m_DisplayLinks.end())
        m_DisplayLinks.push_back(link);
}

void RunLoop::RemoveDisplayLink(DisplayLink* link)
{
    m_DisplayLinks.erase(std::remove(m_DisplayLinks.begin(), m_DisplayLinks.end(), link), m_DisplayLinks.end());
}

double RunLoop::NextDueTime() const
{
    // Plus infinity stands for nothing scheduled, while a queued block answers minus infinity so
    // that the turn does not wait at all.
    double due = HUGE_VAL;
    {
        std::lock_guard<std::mutex> lock(m_MainQueueLock);
        if (!m_MainQueue.empty())
            return -HUGE_VAL;
    }
    for (const Timer& timer : m_Timers)
        due = std::min(due, timer.fireAt);
    for (const DisplayLink* link : m_DisplayLinks)
        if (!link->isPaused())
            due = std::min(due, link->NextFireTime());
    return due;
}

bool RunLoop::RunOnce(double limitDate)
{
    const double due = NextDueTime();
    const double now = Now();
    if (due > now)
    {
        // Nothing scheduled: wait a while, so that a stop asked for meanwhile is seen.
        const double until = std::min(std::min(due, limitDate), now + 0.1);
        // With nothing scheduled and no limit, now = 5 waits until 5.1; a limit of 4 gives until =
        // 4 and no wait.
        if (until > now)
        {
            if (m_Sleeper != nullptr)
                m_Sleeper(until - now);
            else
                SleepSeconds(until - now);
        }
    }
    bool ran = false;
    if (m_InputSource)
        m_InputSource();
    // Blocks queued while these run wait for the next turn.
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard<std::mutex> lock(m_MainQueueLock);
        // The swap lets the blocks run with the lock released; a block that calls DispatchAsync
        // would otherwise lock the same mutex twice.
        blocks.swap(m_MainQueue);
    }
    for (std::function<void()>& block : blocks)
    {
        block();
        ran = true;
    }
    // Timers due now, in the order they were added; a callback may add or cancel others.
    const double time = Now();
    // Ids are collected rather than iterators, because a callback that adds or cancels a timer
    // invalidates iterators into the vector.
    std::vector<uint64_t> dueTimers;
    for (const Timer& timer : m_Timers)
        if (timer.fireAt <= time)
            dueTimers.push_back(timer.id);
    for (uint64_t id : dueTimers)
    {
        auto it = std::find_if(m_Timers.begin(), m_Timers.end(), [id](const Timer& t) { return t.id == id; });
        if (it == m_Timers.end())
            continue;
        // Copied because the entry may be erased, or moved by a growing vector, while the callback
        // runs.
        std::function<void()> fire = it->fire;
        // Missed periods collapse into one call: fireAt 10, interval 1 and time 12.5 step by 3 to
        // 13. The minimum of 1 moves a timer fired exactly on time from 10 to 11.
        if (it->interval > 0.0)
            it->fireAt += it->interval * std::max(1.0, std::ceil((time - it->fireAt) / it->interval));
        else
            m_Timers.erase(it);
        fire();
        ran = true;
    }
    // A display link's callback may remove links: walk a copy and check each is still there.
    const std::vector<DisplayLink*> links = m_DisplayLinks;
    for (DisplayLink* link : links)
    {
        if (std::find(m_DisplayLinks.begin(), m_DisplayLinks.end(), link) == m_DisplayLinks.end())
            continue;
        if (!link->isPaused() && link->NextFireTime() <= Now())
        {
            link->Fire(Now());
            ran = true;
        }
    }
    return ran;
}

void RunLoop::Run()
{
    // A stop requested before Run does not carry over; one requested during a turn takes effect
    // when that turn ends.
    m_Stopped = false;
    while (!m_Stopped)
        RunOnce(HUGE_VAL);
}

void RunLoop::Reset()
{
    // m_NextTimer keeps counting, so an id from before the reset cannot cancel a newer timer.
    m_Timers.clear();
    {
        std::lock_guard<std::mutex> lock(m_MainQueueLock);
        m_MainQueue.clear();
    }
    m_DisplayLinks.clear();
    m_Stopped = false;
}
} // namespace ios
