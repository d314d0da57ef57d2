#pragma once
// Game scripts stepped frame by frame on the persistent data path of a temporary folder: the engine's frame
// time on a fake clock, the delayed calls that run start messages and routines, and the game's wall clock
// (TimeSource) set by hand. Each Frame moves the engine clock on and runs the frame's phases in player-loop
// order, ending with the end-of-frame destruction.

#include "game/Tests/GameFilesFixture.h"
#include "game/meta/GameTime.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/GC.h"

namespace gametest
{
// The game's wall clock, moved by the test, and the device's reachability (off unless a test turns it on; while
// off and unsynchronised, GameTime.Now is this clock).
class ManualTimeSource final : public Game::TimeSource
{
public:
    Tarvik::DateTime UtcNow() override { return now; }
    Tarvik::DateTime LocalNow() override { return now; }
    float RealtimeSinceStartup() override { return 0.0f; }
    float DeltaTime() override { return 0.0f; }
    bool IsInternetReachable() override { return reachable; }

    void AdvanceSeconds(int64_t seconds) { now = now.AddTicks(seconds * Tarvik::DateTime::kTicksPerSecond); }

    Tarvik::DateTime now = Tarvik::DateTime::FromParts(2031, 3, 4, 5, 6, 7, Tarvik::DateTime::kUtc);
    bool reachable = false;
};

class FramesTest : public GameFilesTest
{
protected:
    static double& EngineNow()
    {
        static double s_Now = 100.0;
        return s_Now;
    }
    static double FakeNow() { return EngineNow(); }

    void SetUp() override
    {
        GameFilesTest::SetUp();
        Game::TimeSource::Set(&m_Clock);
        EngineNow() = 100.0;
        TimeManager::SetRealTimeSource(&FakeNow);
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Calls = CreateObjectFromCode<DelayedCallManager>();
        SetManagerInSlot(ManagerContext::kDelayedCallManager, m_Calls);
        m_Time->ResetTime(true);
        // Past the reset's held frame: frame times follow the clock from here.
        AdvanceEngine(0.1);
        AdvanceEngine(0.1);
    }
    void TearDown() override
    {
        TriggerEndOfFrameCallbacks();
        // The engine's record of a finished routine goes back when its script handle is finalized.
        for (int i = 0; i < 2; ++i)
        {
            Tarvik::GC::Collect();
            Tarvik::GC::RunPendingFinalizers();
        }
        SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectAndUnregister(m_Calls);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        Game::TimeSource::Set(nullptr);
        GameFilesTest::TearDown();
    }

    void AdvanceEngine(double seconds)
    {
        EngineNow() += seconds;
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
        }
    }
    // The phases of one frame that run scripts: start messages and routines, then the end of the frame.
    void RunPhases()
    {
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
        TriggerEndOfFrameCallbacks();
    }
    void Frame(double seconds = 0.1)
    {
        AdvanceEngine(seconds);
        RunPhases();
    }
    void Frames(int count, double seconds = 0.1)
    {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }

    ManualTimeSource m_Clock;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
};
} // namespace gametest
