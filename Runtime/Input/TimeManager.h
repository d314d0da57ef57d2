#pragma once
// The engine's clocks: the frame (dynamic) time advanced once per frame, the fixed time advanced in fixed
// steps during the FixedUpdate phase, the current time that scripts and systems read (the frame time, or
// the fixed time during a fixed step), unscaled times, the smoothed delta and the frame counters.

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"

class TimeManager : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(TimeManager, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    struct TimeHolder
    {
        double curFrameTime;
        double lastFrameTime;
        double realtimeStartOfFrame;
        float deltaTime;
        float unscaledDeltaTime;
        float smoothDeltaTime;
        float smoothingWeight;
        float invDeltaTime;
    };

    // Real time in seconds; the monotonic clock by default, replaceable in tests.
    typedef double (*RealTimeSource)();
    // Told how many nanoseconds of idle time remain in the frame (an incremental collector's budget).
    typedef void (*IdleTimeHandler)(uint64_t nanoseconds);

    static constexpr float kDefaultStep = 0.02f;
    static constexpr int kFrameStartRing = 100;

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    static void SetRealTimeSource(RealTimeSource source);
    // The real time: the source's, or the stepped clock's under a fixed frame step. Any thread.
    static double GetRealTime();
    static void SetIdleTimeHandler(IdleTimeHandler handler);

    // A fixed frame step in seconds (0, the default: the real clock). Under it the real time is a stepped
    // clock that only BeginSteppedFrame moves, and every frame's time moves on by exactly the step (times the
    // scale), with no default step after a load or pause and no cap, so that a scripted run shows the same
    // frames on a busy machine as on an idle one. Set it before the engine starts.
    static void SetFrameStep(double seconds);
    static double GetFrameStep();
    // The shell calls this as each of its frames begins: the stepped clock stands at 0 for the first and moves
    // on by one step for each later one; then the handler runs (the script runtime's delays fall due there).
    // Does nothing without a fixed step.
    static void BeginSteppedFrame();
    typedef void (*SteppedFrameHandler)();
    static void SetSteppedFrameHandler(SteppedFrameHandler handler);

    // The frames that took input, from 1: the shell counts each game frame after the splash screen as it begins,
    // before its player loop, and not the frames the first scene runs under the splash screen's fade. The player's
    // frame limit, its input scripts and the scripts' Time.frameCount all read this count. Main thread.
    static void CountInputFrame();
    static int64_t GetInputFrameCount();
    static void ResetInputFrameCount();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    // Once per frame, from the player loop's time update.
    virtual void Update();
    void ResetTime(bool initialStep);
    // The FixedUpdate phase repeats while this returns true.
    bool StepFixedTime();
    bool IsFixedStepPending() const;
    void Sync(int point);
    void OnPauseOrFocusChange() { m_UseDefaultStep = true; }
    void DidLoadScene()
    {
        m_FirstFrame = true;
        m_UseDefaultStep = true;
        m_SceneLoadOffset = -m_DynamicTime.curFrameTime;
    }
    // Minus the frame time at the end of the last scene load (0 before any load and after a reset): the current
    // time plus it is the time since the last scene load.
    double GetSceneLoadOffset() const { return m_SceneLoadOffset; }

    // Logs and keeps the old scale for a value below 0 or NaN.
    void SetTimeScale(float scale);
    float GetTimeScale() const { return m_TimeScale; }
    double GetRealtimeSinceStartup() const { return GetRealTime() - m_RealZeroTime; }

    // What scripts read.
    double GetCurTime() const { return m_ActiveTime.curFrameTime; }
    float GetDeltaTime() const { return m_ActiveTime.deltaTime; }
    double GetUnscaledTime() const { return m_ActiveTime.realtimeStartOfFrame; }
    float GetUnscaledDeltaTime() const { return m_ActiveTime.unscaledDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveTime.smoothDeltaTime; }
    float GetInvDeltaTime() const { return m_ActiveTime.invDeltaTime; }

    double GetFixedTime() const { return m_FixedTime.curFrameTime; }
    double GetFrameTime() const { return m_DynamicTime.curFrameTime; }
    const TimeHolder& GetFixedHolder() const { return m_FixedTime; }
    const TimeHolder& GetFrameHolder() const { return m_DynamicTime; }
    bool IsInFixedStep() const { return m_InFixedStep; }
    int GetFrameCount() const { return m_FrameCount; }
    int GetRenderFrameCount() const { return m_RenderFrameCount; }

    float GetFixedDeltaTime() const { return m_FixedTime.deltaTime; }
    void SetFixedDeltaTime(float step) { m_FixedTime.deltaTime = step; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    void SetMaximumDeltaTime(float step) { m_MaximumTimestep = step; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleTimestep; }
    void SetMaximumParticleDeltaTime(float step) { m_MaximumParticleTimestep = step; }

private:
    // The frame's clocks once its time is known.
    void SetFrameTime(double last, double next, float delta, double now);

    TimeHolder m_FixedTime;
    TimeHolder m_DynamicTime;
    TimeHolder m_ActiveTime;
    bool m_FirstFrame;
    bool m_UseDefaultStep;
    bool m_FirstFixedFrame;
    int m_FrameCount;
    int m_RenderFrameCount;
    double m_ZeroTime;
    double m_RealZeroTime;
    bool m_InFixedStep;
    float m_TimeScale;
    float m_MaximumTimestep;
    float m_MaximumParticleTimestep;
    double m_FrameStart;
    double m_FrameStartRing[kFrameStartRing];
    double m_SceneLoadOffset = 0.0;
};

TimeManager& GetTimeManager();
TimeManager* GetTimeManagerPtr();
