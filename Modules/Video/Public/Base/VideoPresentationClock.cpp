/*
 * Turns readings of a running clock into video time as speed * (now - origin), so nothing
 * accumulates per frame; resuming, seeking and rate changes move the origin instead. The base
 * clock does this against the optional time record, the clip clock against its source clock.
 * Start, Pause, Stop and OnSpeedChanged update the base state first and then call a hook in which
 * the derived clock does its own part. GetDrift compares the two results. At speed 0 no origin can
 * express a time, so a held value stands in.
 */
#include "Modules/Video/Public/Base/VideoPresentationClock.h"

#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>

double VideoRealtimeSourceClock::GetClockTime() const
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
}

VideoRealtimeSourceClock& VideoRealtimeSourceClock::Shared()
{
    static VideoRealtimeSourceClock clock;
    return clock;
}

// ---- base clock

void VideoPresentationClock::Start()
{
    const int32_t previous = m_State;
    m_State = kVideoClockPlaying;
    m_Correcting = false;
    m_SeekPending = false;
    if (m_TimeSource != nullptr)
    {
        // Resuming moves the origin by the length of the pause: origin 10, paused at 14, resumed
        // at 20 gives 16, and the time is still 4. Starting while already playing leaves the
        // origin alone.
        if (previous == kVideoClockStopped)
            m_Origin = SourceNow();
        else if (previous == kVideoClockPaused)
            m_Origin += SourceNow() - m_PauseTime;
    }
    OnStart(previous);
}

void VideoPresentationClock::Pause()
{
    const int32_t previous = m_State;
    // A repeated pause keeps the first pause time, otherwise the paused video time would creep
    // forward.
    if (previous != kVideoClockPaused)
        m_PauseTime = SourceNow();
    m_State = kVideoClockPaused;
    OnPause(previous);
}

void VideoPresentationClock::Stop()
{
    const int32_t previous = m_State;
    m_State = kVideoClockStopped;
    OnStop(previous);
}

void VideoPresentationClock::SetTime(double time)
{
    m_SeekPending = false;
    const double speed = GetPresentationSpeed();
    if (speed < 0.0)
        return;
    // While correcting, the origin stays put, so the expected time is unchanged and just the
    // presentation moves. Otherwise, with source time 20, speed 2 and time 6, the origin becomes
    // 17, and (20 - 17) * 2 gives 6 again.
    if (speed == 0.0)
        m_HeldTime = time;
    else if (!m_Correcting)
    {
        const double reference = m_State == kVideoClockPaused ? m_PauseTime : SourceNow();
        m_Origin = reference - time / speed;
    }
    SetPresentationTime(time);
}

void VideoPresentationClock::OnSpeedChanged(double oldSpeed, double newSpeed)
{
    if (oldSpeed != 0.0 && newSpeed == 0.0)
    {
        if (m_State == kVideoClockPaused)
            m_HeldTime = oldSpeed * (m_PauseTime - m_Origin);
        else if (m_TimeSource != nullptr)
            m_HeldTime = oldSpeed * (SourceNow() - m_Origin);
        else
            m_HeldTime = 0.0;
    }
    else if (oldSpeed == 0.0 && newSpeed != 0.0)
    {
        if (m_TimeSource != nullptr)
        {
            m_Origin = SourceNow() - m_HeldTime / newSpeed;
            // Equals the current source time, so the paused clock still reads m_HeldTime at the
            // new speed.
            if (m_State == kVideoClockPaused)
                m_PauseTime = m_Origin + m_HeldTime / newSpeed;
        }
        // Negative means no held time; GetDrift refuses to answer while the value is zero or more.
        m_HeldTime = -1.0;
    }
    OnSpeedChangedHook(oldSpeed, newSpeed);
}

void VideoPresentationClock::SetTimeSource(const VideoTimeRecord* source)
{
    m_TimeSource = source;
    // Passing the paused state as the previous one tells the hook that nothing changed, so the
    // pause time is kept. Start on a playing clock clears the correcting and seek flags without
    // moving the origin.
    if (m_State == kVideoClockPaused)
        OnPause(kVideoClockPaused);
    else if (m_State == kVideoClockPlaying)
        Start();
}

double VideoPresentationClock::GetSourceTime() const
{
    const double speed = GetPresentationSpeed();
    if (speed == 0.0)
        return m_HeldTime;
    if (m_State == kVideoClockPaused)
        return speed * (m_PauseTime - m_Origin);
    if (m_TimeSource != nullptr)
        return speed * (SourceNow() - m_Origin);
    return 0.0;
}

bool VideoPresentationClock::GetDrift(bool loop, double& drift, double duration) const
{
    if (m_Correcting || m_SeekPending || m_TimeSource == nullptr || m_HeldTime >= 0.0)
        return false;
    double expected = GetSourceTime();
    expected = loop ? std::fmod(expected, duration) : std::min(expected, duration);
    const double actual = GetPresentationTime();
    // When looping, this raw difference can be the long way round. With duration 10, expected 9.8
    // and actual 0.3 it is 9.5, and the code below turns it into 9.8 - 10.3 = -0.5: the video is
    // half a second ahead.
    drift = expected - actual;
    if (!loop)
        return true;
    // Near the loop point the two times sit on either side of it: the short way round is the drift.
    if (expected > actual && expected + drift > duration && actual - drift < 0.0)
        drift = expected - (actual + duration);
    else if (actual > expected && actual - drift > duration && expected + drift < 0.0)
        drift = (expected + duration) - actual;
    return true;
}

// ---- clip clock

double VideoClipPresentationClock::PresentationTimeAt(double speed) const
{
    if (m_SourceClock == nullptr)
        return 0.0;
    if (speed == 0.0)
        return m_Held;
    switch (GetState())
    {
        case kVideoClockPaused:
            return (m_Pause - m_Start) * speed;
        case kVideoClockPlaying:
            return (Now() - m_Start) * speed;
        default:
            return 0.0;
    }
}

void VideoClipPresentationClock::SetSourceClock(const VideoSourceClock* clock)
{
    m_SourceClock = clock;
    SetPresentationTime(GetPresentationTime());
}

void VideoClipPresentationClock::OnStart(int32_t previous)
{
    if (previous == kVideoClockStopped)
        m_Start = Now();
    else if (previous == kVideoClockPaused)
        m_Start += Now() - m_Pause;
}

void VideoClipPresentationClock::OnPause(int32_t previous)
{
    if (m_SourceClock == nullptr)
        return;
    if (previous != kVideoClockPaused)
        m_Pause = Now();
    // Pausing a stopped clock begins it here, so it reads about 0 instead of the time since an old
    // start.
    if (previous == kVideoClockStopped)
        m_Start = Now();
}

void VideoClipPresentationClock::SetPresentationTime(double time)
{
    if (m_SourceClock == nullptr)
        return;
    if (m_Speed == 0.0)
        m_Held = time;
    else
        m_Start = (GetState() == kVideoClockPaused ? m_Pause : Now()) - time / m_Speed;
}

void VideoClipPresentationClock::OnSpeedChangedHook(double oldSpeed, double newSpeed)
{
    // Read at the old speed, before any origin moves. The last branch rebases through m_Speed, so
    // m_Speed must already hold the new speed when this hook runs: time 6 going to speed 2 at
    // clock 20 gives a start of 17.
    const double time = PresentationTimeAt(oldSpeed);
    if (oldSpeed != 0.0 && newSpeed == 0.0)
        m_Held = time;
    else if (oldSpeed == 0.0 && newSpeed != 0.0)
    {
        if (m_SourceClock != nullptr)
        {
            m_Start = Now() - m_Held / newSpeed;
            if (GetState() == kVideoClockPaused)
                m_Pause = m_Start + m_Held / newSpeed;
        }
    }
    else
        SetPresentationTime(time);
}
