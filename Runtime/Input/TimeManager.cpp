#include "Runtime/Input/TimeManager.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

ZORVA_IMPLEMENT_OBJECT(TimeManager, 5, kTypeNoFlags)

namespace
{
double MonotonicSeconds()
{
    return TicksToSeconds(ReadTimerTicks());
}

TimeManager::RealTimeSource s_RealTime = &MonotonicSeconds;
TimeManager::IdleTimeHandler s_IdleTimeHandler = nullptr;

// The fixed frame step and the frames begun under it. Atomic: the script runtime's delays read the clock on
// whatever thread starts them.
std::atomic<double> s_FrameStep{0.0};
std::atomic<int64_t> s_SteppedFrames{0};
TimeManager::SteppedFrameHandler s_SteppedFrameHandler = nullptr;
int64_t s_InputFrames = 0;

const float kMinimumStep = 0.00001f;
} // namespace

void TimeManager::SetRealTimeSource(RealTimeSource source)
{
    s_RealTime = source != nullptr ? source : &MonotonicSeconds;
}

double TimeManager::GetRealTime()
{
    const double step = s_FrameStep.load(std::memory_order_relaxed);
    if (step <= 0.0)
        return s_RealTime();
    // A product, not a running sum: frame k's clock is the same however it was reached.
    const int64_t frames = s_SteppedFrames.load(std::memory_order_relaxed);
    return static_cast<double>(frames > 0 ? frames - 1 : 0) * step;
}

void TimeManager::SetFrameStep(double seconds)
{
    // NaN and infinite steps stay off: no frame time could follow them.
    s_FrameStep.store(std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0, std::memory_order_relaxed);
    s_SteppedFrames.store(0, std::memory_order_relaxed);
}

double TimeManager::GetFrameStep()
{
    return s_FrameStep.load(std::memory_order_relaxed);
}

void TimeManager::CountInputFrame()
{
    ++s_InputFrames;
}

int64_t TimeManager::GetInputFrameCount()
{
    return s_InputFrames;
}

void TimeManager::ResetInputFrameCount()
{
    s_InputFrames = 0;
}

void TimeManager::BeginSteppedFrame()
{
    if (GetFrameStep() <= 0.0)
        return;
    s_SteppedFrames.fetch_add(1, std::memory_order_relaxed);
    if (s_SteppedFrameHandler != nullptr)
        s_SteppedFrameHandler();
}

void TimeManager::SetSteppedFrameHandler(SteppedFrameHandler handler)
{
    s_SteppedFrameHandler = handler;
}

void TimeManager::SetIdleTimeHandler(IdleTimeHandler handler)
{
    s_IdleTimeHandler = handler;
}

TimeManager& GetTimeManager()
{
    return *static_cast<TimeManager*>(GetManagerBySlot(ManagerContext::kTimeManager));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GetManagerBySlot(ManagerContext::kTimeManager));
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_FixedTime(), m_DynamicTime(), m_ActiveTime(), m_FirstFrame(true),
      m_UseDefaultStep(true), m_FirstFixedFrame(true), m_FrameCount(0), m_RenderFrameCount(0), m_ZeroTime(0),
      m_RealZeroTime(0), m_InFixedStep(false), m_TimeScale(1.0f), m_MaximumTimestep(1.0f / 3.0f),
      m_MaximumParticleTimestep(0.03f), m_FrameStart(0), m_FrameStartRing{}
{
    m_FixedTime.deltaTime = kDefaultStep;
    ResetTime(IsWorldPlaying());
}

// The four settings of the global settings file, in every transfer pass, after the manager's own fields.
template <class TransferFunction> void TimeManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FixedTime.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TimeManager)

void TimeManager::Reset()
{
    Super::Reset();
    m_FixedTime.deltaTime = kDefaultStep;
    m_MaximumTimestep = 1.0f / 3.0f;
    m_TimeScale = 1.0f;
    m_MaximumParticleTimestep = 0.03f;
}

void TimeManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;
    m_FixedTime.smoothDeltaTime = m_FixedTime.deltaTime;
}

void TimeManager::CheckConsistency()
{
    Super::CheckConsistency();
    float& step = m_FixedTime.deltaTime;
    // Also catches a NaN step, which no comparison below would.
    if (!(step >= 0.0001f))
        step = 0.0001f;
    if (step > 10.0f)
        step = 10.0f;
    if (m_MaximumTimestep < step)
        m_MaximumTimestep = step;
    if (m_MaximumParticleTimestep < step)
        m_MaximumParticleTimestep = step;
}

void TimeManager::ResetTime(bool initialStep)
{
    TimeHolder& frame = m_DynamicTime;
    frame.curFrameTime = frame.lastFrameTime = frame.realtimeStartOfFrame = 0;
    if (initialStep)
    {
        frame.deltaTime = frame.unscaledDeltaTime = kDefaultStep;
        frame.invDeltaTime = 1.0f / kDefaultStep;
    }
    else
    {
        frame.deltaTime = 0;
        frame.invDeltaTime = 0;
    }
    frame.smoothDeltaTime = 0;
    frame.smoothingWeight = 0;

    m_FixedTime.curFrameTime = m_FixedTime.lastFrameTime = m_FixedTime.realtimeStartOfFrame = 0;
    m_FixedTime.unscaledDeltaTime = m_FixedTime.deltaTime;
    m_FixedTime.invDeltaTime = 1.0f / m_FixedTime.deltaTime;

    m_ActiveTime = frame;
    m_FirstFrame = m_UseDefaultStep = m_FirstFixedFrame = true;
    m_FrameCount = m_RenderFrameCount = 0;
    m_ZeroTime = m_RealZeroTime = GetRealTime();
    m_SceneLoadOffset = 0.0;

    GetModuleCallbackRecord().didResetTime.Invoke();
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderFrameCount;

    const double now = GetRealTime();
    TimeHolder& frame = m_DynamicTime;
    const double unscaled = now - m_RealZeroTime;
    frame.unscaledDeltaTime = static_cast<float>(unscaled - frame.realtimeStartOfFrame);
    frame.realtimeStartOfFrame = unscaled;

    const double last = frame.curFrameTime;
    if (const double step = GetFrameStep(); step > 0.0)
    {
        // The first frame after a reset stands at 0, as on the real clock; every later one moves on by the step,
        // after a scene load or a pause too, where the real clock would take the default step. A step above the
        // cap moves game time on by the cap, as a hitch of the real clock does, so that the fixed steps and every
        // system that splits a frame's time never take more than the cap in one frame; the real time still moves
        // on by the whole step.
        const bool first = m_FrameCount == 1;
        m_FirstFrame = m_UseDefaultStep = false;
        const double advance = (step > m_MaximumTimestep ? m_MaximumTimestep : step) * m_TimeScale;
        SetFrameTime(last, first ? last : last + advance, static_cast<float>(advance), now);
        return;
    }

    if (m_FirstFrame)
    {
        m_FirstFrame = false;
        return;
    }

    double next;
    const bool usedDefaultStep = m_UseDefaultStep;
    if (m_UseDefaultStep)
        next = last + kDefaultStep * m_TimeScale;
    else
    {
        const double elapsed = (now - m_ZeroTime) - last;
        if (elapsed > m_MaximumTimestep)
            next = last + m_MaximumTimestep * m_TimeScale;
        else if (elapsed < kMinimumStep)
            next = last + kMinimumStep * m_TimeScale;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            next = now - m_ZeroTime;
        else
            next = last + m_TimeScale * static_cast<float>(elapsed);
    }
    SetFrameTime(last, next, static_cast<float>(next - last), now);

    if (usedDefaultStep)
    {
        m_UseDefaultStep = false;
        frame.smoothingWeight = 0;
    }
}

void TimeManager::SetFrameTime(double last, double next, float delta, double now)
{
    TimeHolder& frame = m_DynamicTime;
    frame.curFrameTime = next;
    frame.lastFrameTime = last;
    frame.deltaTime = delta;
    frame.invDeltaTime = frame.deltaTime > kMinimumStep ? 1.0f / frame.deltaTime : 1.0f;

    frame.smoothingWeight = frame.smoothingWeight * 0.8f + 0.2f;
    const float a = 0.2f / frame.smoothingWeight;
    frame.smoothDeltaTime = a * frame.deltaTime + (1.0f - a) * frame.smoothDeltaTime;

    m_ActiveTime = frame;
    // Re-based every frame: time lost to the clamp is never caught up.
    m_ZeroTime = now - next;
}

bool TimeManager::IsFixedStepPending() const
{
    return m_FixedTime.curFrameTime + m_FixedTime.deltaTime <= m_DynamicTime.curFrameTime || m_FirstFixedFrame;
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedTime.curFrameTime + m_FixedTime.deltaTime;
    if (next > m_DynamicTime.curFrameTime && !m_FirstFixedFrame)
    {
        m_ActiveTime = m_DynamicTime;
        m_InFixedStep = false;
        return false;
    }
    m_FixedTime.lastFrameTime = m_FixedTime.curFrameTime;
    if (!m_FirstFixedFrame)
        m_FixedTime.curFrameTime = next;
    if (m_TimeScale != 0.0f)
    {
        const double unscaled =
            m_DynamicTime.realtimeStartOfFrame + (m_FixedTime.curFrameTime - m_DynamicTime.curFrameTime) / m_TimeScale;
        m_FixedTime.unscaledDeltaTime = static_cast<float>(unscaled - m_FixedTime.realtimeStartOfFrame);
        m_FixedTime.realtimeStartOfFrame = unscaled;
    }
    m_ActiveTime = m_FixedTime;
    m_InFixedStep = true;
    m_FirstFixedFrame = false;
    return true;
}

void TimeManager::Sync(int point)
{
    if (point == 0)
    {
        m_FrameStart = GetRealTime();
        m_FrameStartRing[m_FrameCount % kFrameStartRing] = m_FrameStart;
    }
    else if (point == 1)
    {
        // The shortest recent frame, leaving out the pair from the newest entry back to the oldest.
        const int newest = m_FrameCount % kFrameStartRing;
        double shortest = 0;
        bool first = true;
        for (int i = 0; i + 1 < kFrameStartRing; ++i)
        {
            if (i == newest)
                continue;
            const double d = m_FrameStartRing[i + 1] - m_FrameStartRing[i];
            if (first || d < shortest)
                shortest = d;
            first = false;
        }
        if (shortest > 0 && s_IdleTimeHandler != nullptr)
        {
            const double remaining = shortest - (GetRealTime() - m_FrameStart);
            const double budget = remaining - 0.001 > 0.001 ? remaining - 0.001 : 0.001;
            s_IdleTimeHandler(static_cast<uint64_t>(budget * 1e9));
        }
    }
}

void TimeManager::SetTimeScale(float scale)
{
    // NaN is refused like a negative scale: stored, it would turn every later frame time into NaN.
    if (!(scale >= 0.0f))
    {
        DebugStringToFilePrintf("./Runtime/Input/TimeManager", 598, kLogModeError,
                                "Time.timeScale is out of range. The value cannot be less than %.1f", 0.0);
        return;
    }
    m_TimeScale = scale;
}
