// The director manager in the player loop (only its own systems filled, on an injected clock), and the
// messages graphs and playables log.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
// Notes its preparation steps, the deltas it was given and the play states reported to it.
struct NotingPlayable : Playable
{
    NotingPlayable() : Playable(kPlayableDataScript) {}
    void PrepareFrame(const PlayableTraverseData& data) override
    {
        ++prepared;
        deltas.push_back(data.deltaTime);
        frameIds.push_back(data.frame->frameId);
        // Called last, after the counters have moved, so an evaluation started from the hook would
        // show up as a second preparation.
        if (onPrepare)
            onPrepare();
    }
    void OnPlayStateChanged(int state) override { states.push_back(state); }
    int prepared = 0;
    std::vector<double> deltas;
    std::vector<uint64_t> frameIds;
    std::vector<int> states;
    std::function<void()> onPrepare;
};

// An output whose row-2 phase callback counts its calls.
int s_PhaseCalls = 0;
struct CountingOutput final : PlayableOutput
{
    explicit CountingOutput(PlayableGraph* g) : PlayableOutput("out", g, kPlayableDataScript) {}
    void CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>& list) override
    {
        // Row 2 is the row the log tests evaluate by hand with EvaluatePhase(2).
        list.push_back(PhaseCallbackRequest{&Count, 2});
    }
    void OnTopologyChanged() override {}
    // Adds the number of outputs passed, not one per call; with a single output in the test the
    // two are equal.
    static void Count(const dynamic_array<PlayableOutput*>& outputs) { s_PhaseCalls += static_cast<int>(outputs.size()); }
};

const double kFixedStep = InjectedClockTime::kFixedStep;
std::function<void()> s_OnScriptUpdate;
void UpdateTime()
{
    GetTimeManager().Update();
}
void ScriptUpdate()
{
    if (s_OnScriptUpdate)
        s_OnScriptUpdate();
}

// Runs real player loop frames with a reduced table of systems, so a test decides when time passes
// and what scripts do. The table is global, hence the saving and restoring around each test.
class DirectorLoopTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Fetched before the table is saved, because the Director entries put back below are read
        // from that saved copy.
        GetDirectorManager();
        PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
        std::memcpy(&m_Saved, &callbacks, sizeof(m_Saved));
        std::memset(&callbacks, 0, sizeof(PlayerLoopCallbacks));
        // Comparing the match position with the start of the name makes this a prefix test:
        // "DirectorUpdate" is kept, a name with "Director" further in is not.
        for (int s = 0; s < kPlayerLoopSystemCount; ++s)
            if (std::strstr(GetPlayerLoopSystemInfo(s).baseName, "Director") == GetPlayerLoopSystemInfo(s).baseName)
                callbacks.systems[s] = m_Saved.systems[s];
        callbacks.systems[kPlayerLoop_Initialization_PlayerUpdateTime] = &UpdateTime;
        callbacks.systems[kPlayerLoop_Update_ScriptRunBehaviourUpdate] = &ScriptUpdate;

        m_Time = m_Clock.Install();
        m_Graph = GetDirectorManager().CreateGraph("loop");
        m_Graph->SetTimeUpdateMode(kTimeUpdateGameTime);
        m_Root = m_Graph->CreatePlayable<NotingPlayable>();
        m_Graph->CreateScriptOutput("out")->SetSourcePlayable(m_Root);
        // Applies whatever the setup queued, so the first Step of a test starts with no leftover
        // commands.
        GetDirectorManager().ProcessCommands();
    }
    void TearDown() override
    {
        // The hook is a global that usually captures the fixture, so it must not outlive the test.
        s_OnScriptUpdate = nullptr;
        SetIsBatchmode(false);
        // The graph is destroyed and the queue drained while the test's own table and clock are
        // still installed; both are put back only afterwards.
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().ProcessCommands();
        CleanupPlayerLoop();
        std::memcpy(&GetPlayerLoopCallbacks(), &m_Saved, sizeof(m_Saved));
        m_Clock.Remove();
        EngineTest::TearDown();
    }
    // One call is one rendered or unrendered frame, whatever the argument: Step(0) runs a frame in
    // which no fixed step falls due, Step(3) a frame with three.
    void Step(int fixedSteps)
    {
        InjectedClockTime::Advance(fixedSteps);
        PlayerLoop();
    }

    PlayerLoopCallbacks m_Saved;
    InjectedClockTime m_Clock;
    TimeManager* m_Time = nullptr;
    PlayableGraph* m_Graph = nullptr;
    NotingPlayable* m_Root = nullptr;
};

TEST_F(DirectorLoopTest, GraphPlayedFromScriptUpdateIsEvaluatedInTheSameFrame)
{
    // A frame with the graph not yet played; the count of 1 checked after the next frame therefore
    // comes from that frame alone.
    Step(1);
    s_OnScriptUpdate = [this] { m_Graph->Play(); };
    Step(1);
    EXPECT_EQ(1, m_Root->prepared) << "started at the command point opening DirectorUpdate";
    s_OnScriptUpdate = nullptr;
    Step(1);
    EXPECT_EQ(2, m_Root->prepared);
}

TEST_F(DirectorLoopTest, RowZeroGraphIsEvaluatedOncePerFixedStep)
{
    m_Graph->SetUpdatePhase(0);
    m_Graph->Play();
    // One frame each with three, no and one fixed step must add 3, 0 and 1 preparations. The
    // difference from the count before is compared, as the counter is never reset.
    for (int steps : {3, 0, 1})
    {
        const int before = m_Root->prepared;
        Step(steps);
        EXPECT_EQ(steps, m_Root->prepared - before) << steps << " fixed steps";
    }
}

TEST_F(DirectorLoopTest, FrameIdAdvancesOncePerFrameOrFixedStepOfTheRowOnlyWhilePlaying)
{
    m_Graph->Play();
    for (int frame = 0; frame < 3; ++frame)
        Step(1);
    // Ids are compared with their neighbours, not with fixed numbers, so the test does not depend
    // on where the graph starts counting.
    ASSERT_EQ(3u, m_Root->frameIds.size());
    EXPECT_EQ(m_Root->frameIds[0] + 1, m_Root->frameIds[1]);
    EXPECT_EQ(m_Root->frameIds[1] + 1, m_Root->frameIds[2]);

    // The frames a graph spends stopped do not count: the gap over a pause is the same however long it lasts.
    std::vector<uint64_t> gaps;
    // Pauses of one and of four frames must leave the same gap; if stopped frames counted, the
    // second gap would be three larger.
    for (int stoppedFrames : {1, 4})
    {
        const uint64_t before = m_Root->frameIds.back();
        m_Graph->Stop();
        for (int frame = 0; frame < stoppedFrames; ++frame)
            Step(1);
        m_Graph->Play();
        Step(1);
        gaps.push_back(m_Root->frameIds.back() - before);
    }
    EXPECT_EQ(gaps[0], gaps[1]);

    // Moved to a fixed row, the graph advances once per fixed step and no longer with the frame.
    m_Graph->Stop();
    // Lets the stop take effect in a frame of its own before the graph changes rows.
    Step(1);
    m_Graph->SetUpdatePhase(0);
    m_Graph->Play();
    // A frame without a fixed step applies the queued start, so the ids recorded from index first
    // on belong to the three steps that follow.
    Step(0);
    const size_t first = m_Root->frameIds.size();
    Step(3);
    ASSERT_EQ(first + 3, m_Root->frameIds.size());
    EXPECT_EQ(m_Root->frameIds[first] + 1, m_Root->frameIds[first + 1]);
    EXPECT_EQ(m_Root->frameIds[first + 1] + 1, m_Root->frameIds[first + 2]);
    // The empty frame between must leave no trace: the id after it is just one above the last.
    Step(0);
    Step(1);
    EXPECT_EQ(m_Root->frameIds[first + 2] + 1, m_Root->frameIds.back()) << "frames without a fixed step do not count";

    // A manual evaluation advances the id before its pass.
    const uint64_t beforeManual = m_Root->frameIds.back();
    // Called directly, outside the player loop, with a delta of zero; the id still has to move by
    // one.
    m_Graph->Evaluate(0.0, 0, 0);
    EXPECT_EQ(beforeManual + 1, m_Root->frameIds.back());
}

TEST_F(DirectorLoopTest, PlayThenStopInOneFrameApplyInThatOrder)
{
    // Both commands are queued in the same script update, ahead of the point where the director
    // applies them, so the graph goes through start and stop without a pass in between.
    s_OnScriptUpdate = [this]
    {
        m_Graph->Play();
        m_Graph->Stop();
    };
    Step(1);
    EXPECT_FALSE(m_Graph->IsPlaying());
    EXPECT_EQ(0, m_Root->prepared) << "stopped before the row was evaluated";
    // The start pass reported playing, the stop pass paused after it.
    EXPECT_EQ((std::vector<int>{kPlayStatePlaying, kPlayStatePaused}), m_Root->states);
    s_OnScriptUpdate = nullptr;
    Step(1);
    EXPECT_EQ(0, m_Root->prepared);
}

TEST_F(DirectorLoopTest, TimeResetGivesDynamicRowsDeltaZeroAndKeepsTheFixedDelta)
{
    // A second graph in row 0 runs beside the fixture's graph, so one reset can be checked against
    // a fixed and a dynamic row in the same frames.
    PlayableGraph* fixed = GetDirectorManager().CreateGraph("fixed");
    fixed->SetTimeUpdateMode(kTimeUpdateGameTime);
    fixed->SetUpdatePhase(0);
    NotingPlayable* fixedRoot = fixed->CreatePlayable<NotingPlayable>();
    fixed->CreateScriptOutput("out")->SetSourcePlayable(fixedRoot);
    fixed->Play();
    m_Graph->Play();
    // Two frames bring the dynamic delta to its regular value, which proves that the zero seen
    // later comes from the reset.
    Step(1);
    Step(1);
    ASSERT_FALSE(m_Root->deltas.empty());
    EXPECT_NEAR(kFixedStep, m_Root->deltas.back(), 1e-6);

    m_Time->ResetTime(false);
    // Both lists are emptied after the reset, so all deltas checked from here on belong to later
    // frames.
    m_Root->deltas.clear();
    fixedRoot->deltas.clear();
    Step(1);
    ASSERT_EQ(1u, m_Root->deltas.size());
    EXPECT_EQ(0.0, m_Root->deltas[0]);
    Step(1);
    EXPECT_GT(m_Root->deltas.back(), 0.0) << "only the one frame";
    // Without this check the loop below would pass on an empty list.
    ASSERT_FALSE(fixedRoot->deltas.empty());
    for (double delta : fixedRoot->deltas)
        EXPECT_NEAR(kFixedStep, delta, 1e-6);
    // TearDown destroys only the fixture's graph, but its ProcessCommands call also covers what
    // this one queues.
    GetDirectorManager().DestroyGraph(fixed->GetHandle());
}

// A back end that keeps frame state of its own and is not inside a frame.
struct OutsideFrameDevice final : RecordingGfxDevice
{
    bool IsInsideFrame() const override { return false; }
};

// Counts over the whole recording, so the calls have to be cleared before each case for the number
// to mean one frame.
int BeginFrameCalls(const RecordingGfxDevice& device)
{
    int calls = 0;
    for (const RecordingGfxDevice::Call& call : device.GetCalls())
        calls += call.operation == kGfxOpBeginFrame ? 1 : 0;
    return calls;
}

// The player's own systems run with the director's, in the player loop's order: the device frame is begun
// only in "PostLateUpdate/FinishFrameRendering", after "PostLateUpdate/DirectorRenderImage".
TEST_F(DirectorLoopTest, RenderImageRowIsEvaluatedOnlyOnRenderingFrames)
{
    // Fills the table again with the player's own systems, replacing the reduced one from SetUp;
    // TearDown restores the saved table.
    InitPlayerLoopCallbacks();
    RecordingGfxDevice device;
    OutsideFrameDevice outside;
    GfxDevice* previous = GetUncheckedGfxDevice();
    m_Graph->SetUpdatePhase(6);
    m_Graph->Play();
    struct Case
    {
        const char* name;
        RecordingGfxDevice* device;
        bool batchmode;
        int rendering;
        int evaluated;
        int framesBegun;
    };
    // The columns vary one condition at a time. The last row separates the two results: the device
    // frame is still begun, but the row is not evaluated because the device reports being outside
    // a frame.
    const Case cases[] = {
        {"a rendered frame", &device, false, 1, 1, 1},
        {"a -batchmode frame", &device, true, 1, 0, 0},
        {"a frame run without rendering", &device, false, 0, 0, 0},
        {"a rendered frame on a device outside its frame", &outside, false, 1, 0, 1},
    };
    for (const Case& c : cases)
    {
        SetGfxDevice(c.device);
        c.device->ClearCalls();
        SetIsBatchmode(c.batchmode);
        SetPlayerLoopRenderingEnabled(c.rendering);
        // Stays at -1 unless the row is evaluated, so 0 later means that the hook ran and found no
        // frame begun.
        int begunBeforeRow = -1;
        // The hook refers to locals of this loop round, so it is replaced in every round and
        // cleared after the last.
        m_Root->onPrepare = [&] { begunBeforeRow = BeginFrameCalls(*c.device); };
        const int before = m_Root->prepared;
        Step(1);
        EXPECT_EQ(c.evaluated, m_Root->prepared - before) << c.name;
        EXPECT_EQ(c.framesBegun, BeginFrameCalls(*c.device)) << c.name;
        if (c.evaluated != 0)
        {
            EXPECT_EQ(0, begunBeforeRow) << c.name << ": the row runs before the frame is begun";
        }
    }
    m_Root->onPrepare = nullptr;
    SetPlayerLoopRenderingEnabled(1);
    // Both recording devices live on this stack frame, so the global pointer must be set back
    // before the test returns.
    SetGfxDevice(previous);
}

// The job ranges of a pass run once each, whoever takes them, and are all done when the call returns: without
// a job system, on one worker and on four, for no range, fewer ranges than homes, as many, and more.
TEST(DirectorJobRangesTest, EveryRangeRunsOnceBeforeTheCallReturns)
{
    struct Runs
    {
        std::atomic<int> counts[40];
    };
    // Has no capture, so the test state travels through userData. Relaxed increments are still
    // atomic, so two threads hitting the same counter lose no count.
    const auto count = [](void* userData, unsigned index)
    { static_cast<Runs*>(userData)->counts[index].fetch_add(1, std::memory_order_relaxed); };
    // With 0 workers no queue scope is created, which is the case without a job system.
    for (int workers : {0, 1, 4})
    {
        std::unique_ptr<GlobalJobQueueScope> queue;
        if (workers > 0)
            queue = std::make_unique<GlobalJobQueueScope>(workers);
        for (unsigned ranges : {0u, 1u, 7u, 16u, 40u})
            for (int pass = 0; pass < 3; ++pass)
            {
                Runs runs;
                for (std::atomic<int>& c : runs.counts)
                    c.store(0);
                RunDirectorJobRanges(count, &runs, ranges);
                // Counters beyond the range count are checked too: for 7 ranges, 0 to 6 must read
                // 1 and 7 to 39 must stay 0. Hence 40 counters, as many as the largest case.
                for (unsigned k = 0; k < 40; ++k)
                    EXPECT_EQ(k < ranges ? 1 : 0, runs.counts[k].load())
                        << workers << " workers, " << ranges << " ranges, range " << k;
            }
    }
}

// Ranges cut into pieces that threads share: every item runs once, inside its own range's piece, and all are
// done when the call returns; without a job system the ranges run whole and in order. Ranges of unequal
// lengths (an empty one among them), pieces of one item, of a few and longer than a range, fewer ranges than
// homes and more.
TEST(DirectorJobRangesTest, SharedRangesRunEveryItemOnceInsideItsRange)
{
    // Equals the largest layout, 40 ranges of 15 items. The uneven layout adds up to 400, so its
    // items 400 to 599 must stay untouched.
    constexpr size_t kItems = 600;
    struct Runs
    {
        const JobRange* ranges;
        unsigned rangeCount;
        std::atomic<int> counts[kItems];
        std::atomic<int> strayPieces;
        std::vector<std::pair<size_t, size_t>> serialCalls;
        bool serial;
    };
    const auto run = [](void* userData, size_t begin, size_t end)
    {
        Runs& runs = *static_cast<Runs*>(userData);
        bool inside = false;
        // A piece must lie within one range. With ranges meeting at item 100, a piece from 99 to
        // 102 fits neither and is counted as stray, as is an empty piece.
        for (unsigned r = 0; r < runs.rangeCount; ++r)
            inside = inside ||
                     (begin >= runs.ranges[r].startIndex && end <= runs.ranges[r].startIndex + runs.ranges[r].count);
        if (!inside || begin >= end)
            runs.strayPieces.fetch_add(1, std::memory_order_relaxed);
        // The vector is not synchronised, so it is written only in the case without workers, where
        // the calls are expected to come one after another.
        if (runs.serial)
            runs.serialCalls.emplace_back(begin, end);
        for (size_t i = begin; i < end; ++i)
        {
            // A little work per item, so that the threads meet inside ranges.
            volatile uint32_t spin = 0;
            for (int k = 0; k < 200; ++k)
                spin = spin + uint32_t(k);
            runs.counts[i].fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::vector<std::vector<size_t>> layouts = {{}, {37}, {100, 0, 150, 1, 149}, {}};
    layouts.back().assign(40, 15);
    for (int workers : {0, 1, 4})
    {
        std::unique_ptr<GlobalJobQueueScope> queue;
        if (workers > 0)
            queue = std::make_unique<GlobalJobQueueScope>(workers);
        for (const std::vector<size_t>& layout : layouts)
            for (size_t piece : {size_t(1), size_t(3), size_t(8), size_t(500)})
                for (int pass = 0; pass < 3; ++pass)
                {
                    // Consecutive ranges of the layout's lengths from item 0.
                    std::vector<JobRange> ranges;
                    // Ranges are laid end to end: lengths 100, 0, 150, 1, 149 start at 0, 100,
                    // 100, 250 and 251. Afterwards start holds the total, which the item check
                    // uses as its limit.
                    size_t start = 0;
                    for (size_t length : layout)
                    {
                        ranges.push_back(JobRange{start, length, layout.size()});
                        start += length;
                    }
                    Runs runs;
                    runs.ranges = ranges.data();
                    runs.rangeCount = unsigned(ranges.size());
                    runs.strayPieces.store(0);
                    runs.serial = workers == 0;
                    for (std::atomic<int>& c : runs.counts)
                        c.store(0);
                    RunSharedDirectorJobRanges(run, &runs, ranges.data(), unsigned(ranges.size()), piece);
                    const std::string where = std::to_string(workers) + " workers, " + std::to_string(ranges.size()) +
                                              " ranges, pieces of " + std::to_string(piece);
                    EXPECT_EQ(0, runs.strayPieces.load()) << where;
                    for (size_t i = 0; i < kItems; ++i)
                        ASSERT_EQ(i < start ? 1 : 0, runs.counts[i].load()) << where << ", item " << i;
                    if (workers == 0)
                    {
                        // Without workers the piece size must have no effect. The uneven layout
                        // gives 0-100, 100-250, 250-251 and 251-400 in that order, with no call
                        // for the empty range.
                        std::vector<std::pair<size_t, size_t>> whole;
                        for (const JobRange& range : ranges)
                            if (range.count != 0)
                                whole.emplace_back(range.startIndex, range.startIndex + range.count);
                        EXPECT_EQ(whole, runs.serialCalls) << where;
                    }
                }
    }
}

TEST_F(DirectorLoopTest, JobSafeGraphMeetingAnUnsafePlayableMovesToTheMainThread)
{
    GlobalJobQueueScope jobs(2);
    NotingPlayable* leaf = m_Graph->CreatePlayable<NotingPlayable>();
    // The leaf hangs below the root, so the walk reaches it through a playable that remains thread
    // safe; the root's count shows that the walk itself still ran.
    m_Graph->Connect(leaf, 0, m_Root, -1);
    m_Graph->Play();
    Step(1);
    // Precondition of the test: if the graph were not job safe to begin with, the steps below
    // would prove nothing.
    ASSERT_TRUE(m_Graph->m_Flags & kGraphJobSafe);
    EXPECT_EQ(1, leaf->prepared);

    // The playable turns unsafe without telling its graph.
    leaf->m_Flags &= ~kPlayableThreadSafe;
    Step(1);
    // The leaf loses this one frame. PlayableOutput::Evaluate queues the command that the graph is
    // not job safe, and the next frame runs with the graph's flag cleared.
    EXPECT_EQ(1, leaf->prepared) << "skipped inside the job";
    EXPECT_EQ(2, m_Root->prepared);
    Step(1);
    EXPECT_FALSE(m_Graph->m_Flags & kGraphJobSafe);
    EXPECT_EQ(2, leaf->prepared) << "evaluated on the main thread from the next frame";
}

// Works without the player loop: tests call ProcessCommands and EvaluatePhase themselves, so each
// warning can be tied to a known number of evaluations.
class PlayableGraphLogTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Graph = GetDirectorManager().CreateGraph("log");
        m_Graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    }
    void TearDown() override
    {
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().ProcessCommands();
        EngineTest::TearDown();
    }
    PlayableGraph* m_Graph = nullptr;
};

TEST_F(PlayableGraphLogTest, PortMisuseIsLogged)
{
    Playable* a = m_Graph->CreatePlayable(kPlayableDataScript);
    Playable* b = m_Graph->CreatePlayable(kPlayableDataScript);
    ASSERT_TRUE(m_Graph->Connect(a, 0, b, -1));
    // Capturing starts after the valid connection, so the counts cover only the three misuses.
    // Each must log once and leave the link from a to b's input 0 as it was.
    LogCapture log;
    EXPECT_FALSE(a->SetOutput(1, b));
    EXPECT_FALSE(a->SetOutput(0, b));
    b->DisconnectInput(-1);
    EXPECT_EQ(1, log.Count("attempting to explicitly set an output connection to a non-existing port"));
    EXPECT_EQ(1, log.Count("Cannot connect output 0, it is already connected, the tree topology will be invalid. "
                           "Disconnect it first"));
    EXPECT_EQ(1, log.Count("Attempt to disconnect invalid input (-1)"));
    EXPECT_EQ(a, b->GetInput(0).source) << "nothing changed";
}

TEST_F(PlayableGraphLogTest, GraphWithoutOutputsWarnsEveryFrame)
{
    m_Graph->CreatePlayable(kPlayableDataScript);
    m_Graph->Play();
    GetDirectorManager().ProcessCommands();
    LogCapture log;
    // The warning is not limited to the first time: three evaluations must give three messages.
    for (int i = 0; i < 3; ++i)
        GetDirectorManager().EvaluatePhase(2);
    EXPECT_EQ(3, log.Count("PlayableGraph being evaluated with no outputs. Playables will not be updated"));
    m_Graph->Stop();
}

TEST_F(PlayableGraphLogTest, RecursiveEvaluationIsRefused)
{
    NotingPlayable* p = m_Graph->CreatePlayable<NotingPlayable>();
    m_Graph->CreateScriptOutput("out")->SetSourcePlayable(p);
    // The hook evaluates the graph that is being evaluated. If the inner call were let through, it
    // would prepare the playable again and enter the hook once more; a count of 1 shows it was
    // turned away.
    p->onPrepare = [this] { m_Graph->Evaluate(0.1, 0, 0); };
    LogCapture log;
    m_Graph->Evaluate(0.1, 0, 0);
    EXPECT_EQ(1, log.Count("A PlayableGraph is being directly or indirectly evaluated recursively."));
    EXPECT_EQ(1, p->prepared);
}

TEST_F(PlayableGraphLogTest, CycleWarnsOnceAndStopsOutputCallbacksUntilRemoved)
{
    Playable* a = m_Graph->CreatePlayable(kPlayableDataScript);
    Playable* b = m_Graph->CreatePlayable(kPlayableDataScript);
    m_Graph->CreateOutput<CountingOutput>(m_Graph)->SetSourcePlayable(a);
    m_Graph->Connect(b, 0, a, -1);
    m_Graph->Play();
    // Evaluated once while the tree is still valid, so the start is over before the counter is
    // zeroed and the cycle is closed.
    GetDirectorManager().EvaluatePhase(2);
    s_PhaseCalls = 0;
    LogCapture log;
    // Closes the loop: b already feeds a, now a feeds b. The warning is expected once for three
    // evaluations, unlike the one for missing outputs, and the output callback in none of them.
    m_Graph->Connect(a, 0, b, -1);
    for (int i = 0; i < 3; ++i)
        GetDirectorManager().EvaluatePhase(2);
    EXPECT_EQ(1, log.Count("A cycle has been detected in an unnamed PlayableGraph; cycles are not supported."));
    EXPECT_EQ(0, s_PhaseCalls);
    b->DisconnectInput(0);
    // With the loop open again, two evaluations must bring two callbacks from the one output and
    // no further warning.
    GetDirectorManager().EvaluatePhase(2);
    GetDirectorManager().EvaluatePhase(2);
    EXPECT_EQ(1, log.Count("A cycle has been detected"));
    EXPECT_EQ(2, s_PhaseCalls);
    m_Graph->Stop();
}

TEST_F(PlayableGraphLogTest, StopReportsPausedAndStopsOnlyStartedPlayables)
{
    NotingPlayable* root = m_Graph->CreatePlayable<NotingPlayable>();
    NotingPlayable* paused = m_Graph->CreatePlayable<NotingPlayable>();
    m_Graph->CreateScriptOutput("out")->SetSourcePlayable(root);
    m_Graph->Connect(paused, 0, root, -1);
    // Paused before the graph is played, so it never reports playing, though the start pass still
    // handles it.
    paused->Pause();
    m_Graph->Play();
    GetDirectorManager().EvaluatePhase(2);
    // Joined after the start pass: reported playing, its start never handled.
    NotingPlayable* late = m_Graph->CreatePlayable<NotingPlayable>();
    m_Graph->Connect(late, 0, root, -1);
    GetDirectorManager().EvaluatePhase(2);
    // Forgets the states reported so far, so the checks below see only what the stop itself
    // reports.
    root->states.clear();
    paused->states.clear();
    late->states.clear();
    ASSERT_EQ(kPlayStatePlaying, late->GetPlayState());

    m_Graph->Stop();
    GetDirectorManager().ProcessCommands();
    // Reporting and stop handling follow different rules. The root gets both, the paused playable
    // only the stop flag, and the late one only the paused report, since no start was handled for
    // it.
    EXPECT_EQ(std::vector<int>{kPlayStatePaused}, root->states);
    EXPECT_EQ(std::vector<int>{kPlayStatePaused}, late->states);
    EXPECT_TRUE(paused->states.empty()) << "it never reported playing";
    EXPECT_TRUE(root->m_Flags & kPlayableGraphStopHandled);
    EXPECT_TRUE(paused->m_Flags & kPlayableGraphStopHandled);
    EXPECT_FALSE(late->m_Flags & kPlayableGraphStopHandled);
}
} // namespace
