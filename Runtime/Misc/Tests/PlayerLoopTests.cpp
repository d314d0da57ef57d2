/*
 * Checks the player loop by putting a recorder in every system slot, running steps on an injected
 * clock and comparing the recorded indices with an order worked out from the system table. The
 * fixture saves the callback table, fills it with recorders and installs the clock; teardown
 * undoes this in reverse. The recorders, the log and its count are shared statics, so a case
 * resets the count before each step it measures. Other cases cover nested steps, memory use, empty
 * slots, the switch at shutdown and a missing time manager.
 */
#include "Runtime/Misc/PlayerLoop.h"

#include <cstring>
#include <utility>

#include <gtest/gtest.h>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Every system's slot holds a recorder that appends the system's index to a fixed log.
const int kMaxRecords = 4096;
// A fixed array, so that recording allocates nothing and cannot disturb the memory case.
int s_Records[kMaxRecords];
int s_RecordCount = 0;
// The index of the system that starts a nested step; -1 matches no system.
int s_NestAtSystem = -1;

// A slot's function receives no argument that could tell it which system it stands for, so each
// index gets its own instantiation with the number built in.
template <int N> void Record()
{
    // Records past the end are dropped. The longest step here, with three fixed steps, makes 135,
    // so a count reset before each step stays far below the limit.
    if (s_RecordCount < kMaxRecords)
        s_Records[s_RecordCount++] = N;
    // The recorder stands in for the core's time update as well.
    if (N == kPlayerLoop_Initialization_PlayerUpdateTime)
        if (TimeManager* time = GetTimeManagerPtr())
            time->Update();
    // Calls the loop while the outer step is still inside this system, which is the case the
    // recursion guard has to catch.
    if (N == s_NestAtSystem)
        PlayerLoop();
}

// The pack runs from 0 to the system count less one, and the comma fold assigns one slot for each
// index.
template <int... N> void FillRecorders(PlayerLoopCallbacks& callbacks, std::integer_sequence<int, N...>)
{
    ((callbacks.systems[N] = &Record<N>), ...);
}

const double kFixedStep = InjectedClockTime::kFixedStep;
struct AllocationCounters
{
    size_t used = 0;
    uint64_t live = 0;
};
// Takes a snapshot of the bytes in use and of the allocation counts summed over all allocators; an
// index without an allocator is skipped.
AllocationCounters ReadAllocationCounters()
{
    AllocationCounters counters;
    MemoryManager& manager = GetMemoryManager();
    counters.used = manager.GetTotalUsedBytes();
    for (int i = 0; i < manager.GetAllocatorCount(); ++i)
        if (BaseAllocator* allocator = manager.GetAllocatorByIndex(i))
            counters.live += allocator->GetAllocationCount();
    return counters;
}

class PlayerLoopTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The copy has to come before the memset, as teardown puts these bytes back.
        std::memcpy(&m_Saved, &GetPlayerLoopCallbacks(), sizeof(m_Saved));
        std::memset(&GetPlayerLoopCallbacks(), 0, sizeof(PlayerLoopCallbacks));
        FillRecorders(GetPlayerLoopCallbacks(), std::make_integer_sequence<int, kPlayerLoopSystemCount>());
        s_NestAtSystem = -1;

        m_Time = m_Clock.Install();
        s_RecordCount = 0;
    }
    void TearDown() override
    {
        // The built loop's nodes point into the callback table, so the loop goes first, while the
        // recorders are still in place, and the saved slots return afterwards.
        CleanupPlayerLoop();
        m_Clock.Remove();
        std::memcpy(&GetPlayerLoopCallbacks(), &m_Saved, sizeof(m_Saved));
        EngineTest::TearDown();
    }

    // One step whose frame covers `fixedSteps` fixed steps.
    // A time scale of 0 stops the frame time, so a step of 0 covers no fixed step.
    void Step(int fixedSteps)
    {
        // Set on every call, because a scale of 0 left by an earlier step would keep later frames
        // from covering any fixed step.
        m_Time->SetTimeScale(fixedSteps == 0 ? 0.0f : 1.0f);
        InjectedClockTime::Advance(fixedSteps);
        PlayerLoop();
    }

    // The systems one step must visit, in table order, with the FixedUpdate block `fixedSteps` times.
    static int ExpectedStep(int fixedSteps, int* out)
    {
        int count = 0;
        for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
        {
            const int repeats = phase == kPlayerLoopPhaseFixedUpdate ? fixedSteps : 1;
            // The repeat encloses the walk over the systems, so the phase recurs as a whole block:
            // systems a, b with two fixed steps give a, b, a, b and not a, a, b, b.
            for (int r = 0; r < repeats; ++r)
                for (int system = 0; system < kPlayerLoopSystemCount; ++system)
                    if (GetPlayerLoopSystemInfo(system).phase == phase)
                        out[count++] = system;
        }
        return count;
    }

    PlayerLoopCallbacks m_Saved;
    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
};

TEST_F(PlayerLoopTest, DefaultLoopHasSevenPhasesOf111SystemsInPreOrder)
{
    // The default loop is built by the first step, so one has to run before the loop is examined.
    Step(1);
    const NativePlayerLoop& loop = GetDefaultPlayerLoop();
    // One root, 7 phase nodes and 111 systems make 119 nodes; the root counts all its descendants,
    // hence 118.
    ASSERT_EQ(119u, loop.size());
    EXPECT_EQ(118u, loop[0].numSubSystems);
    EXPECT_EQ(nullptr, loop[0].updateFunction);

    // In pre-order each phase node follows the last system of the phase before: 1 + 5 + 1 = 7,
    // then 7 + 32 + 1 = 40, and so on to 78, whose 40 systems end at index 118.
    const int phaseNodes[] = {1, 7, 40, 53, 63, 68, 78};
    const uint64_t phaseSizes[] = {5, 32, 12, 9, 4, 9, 40};
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        SCOPED_TRACE(GetPlayerLoopPhaseName(phase));
        EXPECT_EQ(phaseNodes[phase], GetDefaultPlayerLoopPhaseNodeIndex(phase));
        const NativePlayerLoopSystem& node = loop[phaseNodes[phase]];
        EXPECT_EQ(phaseSizes[phase], node.numSubSystems);
        EXPECT_EQ(nullptr, node.updateFunction);
        // Only the FixedUpdate node carries a condition, which lets its block run any number of
        // times in a step.
        EXPECT_EQ(phase == kPlayerLoopPhaseFixedUpdate, node.loopConditionFunction != nullptr);
    }
    // Every system node points at its own slot; repeated names have slots of their own.
    int system = 0;
    // Phase nodes have no update function and are passed over, so the counter advances only on
    // systems and matches the slot index.
    for (size_t i = 1; i < loop.size(); ++i)
        if (loop[i].updateFunction != nullptr)
        {
            EXPECT_EQ(&GetPlayerLoopCallbacks().systems[system], loop[i].updateFunction) << i;
            EXPECT_EQ(0u, loop[i].numSubSystems);
            ++system;
        }
    EXPECT_EQ(kPlayerLoopSystemCount, system);
    EXPECT_STREQ("EarlyUpdate/UpdatePreloading",
                 GetPlayerLoopSystemInfo(kPlayerLoop_EarlyUpdate_UpdatePreloading).name);
    EXPECT_STREQ("PostLateUpdate/ScriptRunDelayedDynamicFrameRate",
                 GetPlayerLoopSystemInfo(kPlayerLoop_PostLateUpdate_ScriptRunDelayedDynamicFrameRate).name);
}

TEST_F(PlayerLoopTest, HundredStepsVisitEverySystemInTableOrderWithFixedRepeats)
{
    static int expected[kMaxRecords];
    for (int fixedSteps : {0, 1, 3})
    {
        SCOPED_TRACE(fixedSteps);
        const int perStep = ExpectedStep(fixedSteps, expected);
        // The FixedUpdate block holds 12 systems, so 0, 1 and 3 fixed steps give 99, 111 and 135
        // visits.
        EXPECT_EQ(111 + 12 * (fixedSteps - 1), perStep);
        for (int step = 0; step < 100; ++step)
        {
            s_RecordCount = 0;
            Step(fixedSteps);
            // Stops the case on a wrong count, so the loop below reads only entries written by
            // this step.
            ASSERT_EQ(perStep, s_RecordCount) << "step " << step;
            for (int i = 0; i < perStep; ++i)
                ASSERT_EQ(expected[i], s_Records[i])
                    << "step " << step << " position " << i << ": " << GetPlayerLoopSystemInfo(s_Records[i]).name;
        }
    }
    // The three rounds make 300 steps, and the expected frame count is two above that.
    EXPECT_EQ(302, m_Time->GetFrameCount());
}

TEST_F(PlayerLoopTest, NestedStepLogsTheRecursionAndRunsNothing)
{
    static int expected[kMaxRecords];
    const int perStep = ExpectedStep(1, expected);
    s_NestAtSystem = kPlayerLoop_Update_ScriptRunBehaviourUpdate;

    LogCapture log;
    Step(1);
    EXPECT_EQ(1, log.Count("the PlayerLoop internal function has been called recursively"));
    // The nested call adds no records, and the outer step still carries on through the systems
    // after it.
    ASSERT_EQ(perStep, s_RecordCount);
    for (int i = 0; i < perStep; ++i)
        EXPECT_EQ(expected[i], s_Records[i]) << i;
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_EQ("./Runtime/Misc/PlayerLoop", log.Entries()[0].file);

    // The guard is cleared again: the next step runs normally.
    s_NestAtSystem = -1;
    s_RecordCount = 0;
    Step(1);
    EXPECT_EQ(perStep, s_RecordCount);
    // Still one message in total, so the second step logged nothing new.
    EXPECT_EQ(1, log.Count("called recursively"));
}

TEST_F(PlayerLoopTest, StepAllocatesNothing)
{
    Step(3); // the first step builds the default loop
    // Read after the warm-up step, so that building the loop falls outside the measurement.
    const AllocationCounters before = ReadAllocationCounters();
    for (int step = 0; step < 100; ++step)
    {
        s_RecordCount = 0;
        Step(3);
    }
    const AllocationCounters after = ReadAllocationCounters();
    EXPECT_EQ(before.used, after.used);
    EXPECT_EQ(before.live, after.live);
}

TEST_F(PlayerLoopTest, EmptySlotsAreSkippedAndRefilledSlotsTakeEffect)
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // This also removes the recorder that updates the time, so nothing at all is left to run or
    // record.
    std::memset(callbacks.systems, 0, sizeof(callbacks.systems));
    Step(1);
    EXPECT_EQ(0, s_RecordCount);

    // A module registering after the loop was built still reaches it through its slot.
    callbacks.systems[kPlayerLoop_PreUpdate_AIUpdate] = &Record<kPlayerLoop_PreUpdate_AIUpdate>;
    Step(1);
    ASSERT_EQ(1, s_RecordCount);
    EXPECT_EQ(kPlayerLoop_PreUpdate_AIUpdate, s_Records[0]);
}

TEST_F(PlayerLoopTest, BeforeQuitCallbacksSwitchBackToTheDefaultLoopAtTheNextStep)
{
    Step(0);
    // Kept so that the root can be compared by address after the shutdown callbacks have run.
    const NativePlayerLoopSystem* defaultRoot = GetDefaultPlayerLoop().data();
    EXPECT_EQ(defaultRoot, GetCurrentPlayerLoop());
    GetModuleCallbackRecord().playerShutdown.Invoke();
    // Modules that end with the player clear their own slots; the loop's switch is what this looks at.
    FillRecorders(GetPlayerLoopCallbacks(), std::make_integer_sequence<int, kPlayerLoopSystemCount>());
    s_RecordCount = 0;
    Step(0);
    EXPECT_EQ(defaultRoot, GetCurrentPlayerLoop());
    // A step of 0 leaves out the 12 FixedUpdate systems, so 99 records remain.
    EXPECT_EQ(111 - 12, s_RecordCount);

    // Teardown calls this again, so cleaning up has to accept a loop that is already gone. It also
    // has to withdraw the shutdown callback, which the last check confirms.
    CleanupPlayerLoop();
    EXPECT_EQ(nullptr, GetCurrentPlayerLoop());
    EXPECT_EQ(0u, GetDefaultPlayerLoop().size());
    EXPECT_FALSE(GetModuleCallbackRecord().playerShutdown.IsRegistered(&ResetToDefaultPlayerLoop));
}

TEST_F(PlayerLoopTest, WithoutTimeManagerFixedUpdateDoesNotRun)
{
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    // Time for three fixed steps is on offer, so the absence of FixedUpdate comes from the missing
    // manager and not from a lack of elapsed time.
    InjectedClockTime::Advance(3);
    PlayerLoop();
    for (int i = 0; i < s_RecordCount; ++i)
        EXPECT_NE(kPlayerLoopPhaseFixedUpdate, GetPlayerLoopSystemInfo(s_Records[i]).phase);
    EXPECT_EQ(111 - 12, s_RecordCount);
}
} // namespace
