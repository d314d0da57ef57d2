#pragma once
// Which video time is due now. The base clock keeps the play state and maps an external time record (the
// manager's game time or a player's own) to expected video time, for drift correction; the clip clock maps a
// source clock (real time by default, replaceable in tests) to the time a clip playback presents at its speed.

#include <cstdint>

// A time that a presentation clock can follow; its owner advances it.
struct VideoTimeRecord
{
    enum : int32_t
    {
        kPaused = 1,
        kRunning = 2
    };
    int32_t state = kRunning;
    double time = 0.0;

    void Advance(double seconds)
    {
        if (state != kPaused)
            time += seconds;
    }
    void Resume() { state = kRunning; }
};

class VideoSourceClock
{
public:
    virtual ~VideoSourceClock() = default;
    virtual double GetClockTime() const = 0;
};

// The engine's real time since start-up; 0 without a time manager.
class VideoRealtimeSourceClock : public VideoSourceClock
{
public:
    double GetClockTime() const override;
    // The default source clock of every clip clock.
    static VideoRealtimeSourceClock& Shared();
};

enum VideoClockState : int32_t
{
    kVideoClockStopped = 0,
    kVideoClockPaused = 1,
    kVideoClockPlaying = 2,
};

class VideoPresentationClock
{
public:
    virtual ~VideoPresentationClock() = default;
    virtual bool IsSourceDriven() const { return false; }
    virtual void SetSourceClock(const VideoSourceClock*) {}
    virtual double GetPresentationTime() const = 0;
    virtual double GetPresentationSpeed() const = 0;
    virtual void OnStart(int32_t) {}
    virtual void OnPause(int32_t) {}
    virtual void OnStop(int32_t) {}
    virtual void SetPresentationTime(double) {}
    virtual void OnSpeedChangedHook(double, double) {}

    void Start();
    void Pause();
    void Stop();
    // Rebases so that the video time is `time` from now on; clears a pending seek.
    void SetTime(double time);
    void OnSpeedChanged(double oldSpeed, double newSpeed);
    // Null for none. A new source's different time shows up as drift: the origin is kept.
    void SetTimeSource(const VideoTimeRecord* source);
    const VideoTimeRecord* GetTimeSource() const { return m_TimeSource; }
    // The video time that the time source expects.
    double GetSourceTime() const;
    // Expected minus actual video time; false while correcting, seeking, without a source or at speed 0.
    bool GetDrift(bool loop, double& drift, double duration) const;

    int32_t GetState() const { return m_State; }
    bool IsCorrecting() const { return m_Correcting; }
    void SetCorrecting(bool correcting) { m_Correcting = correcting; }
    bool IsSeekPending() const { return m_SeekPending; }
    void SetSeekPending(bool pending) { m_SeekPending = pending; }

private:
    double SourceNow() const { return m_TimeSource != nullptr ? m_TimeSource->time : 0.0; }

    int32_t m_State = kVideoClockStopped;
    const VideoTimeRecord* m_TimeSource = nullptr;
    double m_Origin = 0.0;
    double m_PauseTime = 0.0;
    double m_HeldTime = -1.0;
    bool m_Correcting = false;
    bool m_SeekPending = false;
};

class VideoClipPresentationClock : public VideoPresentationClock
{
public:
    explicit VideoClipPresentationClock(double speed = 1.0) : m_Speed(speed) {}

    bool IsSourceDriven() const override { return true; }
    void SetSourceClock(const VideoSourceClock* clock) override;
    double GetPresentationTime() const override { return PresentationTimeAt(m_Speed); }
    double GetPresentationSpeed() const override { return m_Speed; }
    void OnStart(int32_t previous) override;
    void OnPause(int32_t previous) override;
    void SetPresentationTime(double time) override;
    void OnSpeedChangedHook(double oldSpeed, double newSpeed) override;

    // Written directly by the clip playback when its rate changes.
    void SetSpeed(double speed) { m_Speed = speed; }
    const VideoSourceClock* GetSourceClock() const { return m_SourceClock; }

private:
    double PresentationTimeAt(double speed) const;
    double Now() const { return m_SourceClock != nullptr ? m_SourceClock->GetClockTime() : 0.0; }

    const VideoSourceClock* m_SourceClock = &VideoRealtimeSourceClock::Shared();
    double m_Start = 0.0;
    double m_Pause = 0.0;
    double m_Held = 0.0;
    double m_Speed;
};
