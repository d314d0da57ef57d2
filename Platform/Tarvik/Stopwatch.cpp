/*
 * Elapsed time is a banked total plus, while running, the distance from the last start reading to
 * now. Start takes that reading, Stop banks the interval, and the getter adds the open interval
 * without changing any state. All readings go through one process-wide function pointer, so
 * replacing the source also affects watches that are already running.
 */
#include "Tarvik/Stopwatch.h"

#include "Tarvik/Registration.h"

#include <atomic>
#include <ctime>

namespace Tarvik
{

namespace
{
int64_t MonotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before the multiplication: 2 s and 5 ns give 2000000005.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::atomic<int64_t (*)()> g_source{&MonotonicNanoseconds};
} // namespace

int64_t Stopwatch::GetTimestamp()
{
    return g_source.load(std::memory_order_relaxed)();
}

void Stopwatch::SetTimestampSource(int64_t (*source)())
{
    g_source.store(source != nullptr ? source : &MonotonicNanoseconds);
}

Stopwatch* Stopwatch::StartNew()
{
    Stopwatch* watch = New<Stopwatch>();
    watch->Start();
    return watch;
}

void Stopwatch::Start()
{
    // Reading the clock again here would lose the time since the first Start.
    if (m_isRunning)
        return;
    m_startTimeStamp = GetTimestamp();
    m_isRunning = true;
}

void Stopwatch::Stop()
{
    if (!m_isRunning)
        return;
    // Intervals add up: running from 100 to 350 and again from 1000 to 1100 leaves 250 + 100 =
    // 350.
    m_elapsed += GetTimestamp() - m_startTimeStamp;
    m_isRunning = false;
    // A clock that went back must not leave a negative time.
    if (m_elapsed < 0)
        m_elapsed = 0;
}

void Stopwatch::Reset()
{
    m_elapsed = 0;
    m_isRunning = false;
    m_startTimeStamp = 0;
}

void Stopwatch::Restart()
{
    // No Stop is needed first: overwriting the total and the start reading drops an open interval.
    m_elapsed = 0;
    m_startTimeStamp = GetTimestamp();
    m_isRunning = true;
}

int64_t Stopwatch::get_ElapsedTicks() const
{
    int64_t elapsed = m_elapsed;
    if (m_isRunning)
        elapsed += GetTimestamp() - m_startTimeStamp;
    return elapsed;
}

} // namespace Tarvik

TARVIK_REGISTER(Tarvik::Stopwatch, "System.dll", "System.Diagnostics", "Stopwatch")
{
    using Tarvik::Stopwatch;
    r.Field("_elapsed", &Stopwatch::m_elapsed).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_startTimeStamp", &Stopwatch::m_startTimeStamp).Flags(Tarvik::FieldAttributes::Private);
    r.Field("_isRunning", &Stopwatch::m_isRunning).Flags(Tarvik::FieldAttributes::Private);
    r.Method("StartNew", &Stopwatch::StartNew);
    r.Method("Start", &Stopwatch::Start);
    r.Method("Stop", &Stopwatch::Stop);
    r.Method("Reset", &Stopwatch::Reset);
    r.Method("Restart", &Stopwatch::Restart);
    r.Method("get_IsRunning", &Stopwatch::get_IsRunning);
    r.Method("get_ElapsedTicks", &Stopwatch::get_ElapsedTicks);
    r.Method("get_Elapsed", &Stopwatch::get_Elapsed);
    r.Method("get_ElapsedMilliseconds", &Stopwatch::get_ElapsedMilliseconds);
    r.Method("GetTimestamp", &Stopwatch::GetTimestamp);
}
