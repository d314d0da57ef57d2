#pragma once
// A test's time manager in the engine's slot, on an injected clock. Fixed steps are 1/64 s and the clock moves
// in multiples of 1/64 s, so the step arithmetic is exact: a frame that moves the clock by k/64 s covers exactly
// k fixed steps (at time scale 1).

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Input/TimeManager.h"

class InjectedClockTime
{
public:
    static constexpr double kFixedStep = 1.0 / 64.0;

    // Past the start-up time steps and the fixed steps they covered: from then on the clock decides.
    TimeManager* Install()
    {
        TimeManager::SetRealTimeSource(&Now);
        m_Time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
        m_Time->SetFixedDeltaTime(static_cast<float>(kFixedStep));
        m_Time->ResetTime(true);
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->Update();
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
        }
        return m_Time;
    }
    void Remove()
    {
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        m_Time = nullptr;
        TimeManager::SetRealTimeSource(nullptr);
    }
    static void Advance(int fixedSteps) { s_Now += fixedSteps * kFixedStep; }

private:
    static double Now() { return s_Now; }
    static inline double s_Now = 1000.0;
    TimeManager* m_Time = nullptr;
};
