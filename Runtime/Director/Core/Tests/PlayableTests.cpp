// Playables, outputs and graphs driven by the director manager without the player loop: ports, time,
// handles, the graph's passes and the manager's command points and rows.

#include <gtest/gtest.h>

#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Tests/Support/EngineTestHarness.h"

// The rows write the fields directly and make one AdvanceTime call, so the expected time and flag
// come from that single step.
TEST(PlayableTime, AdvanceUnderEachWrapMode)
{
    struct Case
    {
        uint32_t wrap;
        double duration, time, delta, expected;
        uint32_t flag;
    };
    // A loop of 2.5 takes 2.0 + 1.0 = 3.0 back to 0.5, and a zero-length loop gives 0 instead of a
    // remainder by zero. Hold and none both stop 1.3 at the duration of 1.0 and differ only in the
    // flag expected.
    const Case cases[] = {
        {kPlayableWrapLoop, 2.5, 2.0, 1.0, 0.5, kPlayableWrapped},
        {kPlayableWrapLoop, 0.0, 2.0, 1.0, 0.0, kPlayableWrapped},
        {kPlayableWrapHold, 1.0, 0.8, 0.5, 1.0, kPlayableHeld},
        {kPlayableWrapNone, 1.0, 0.8, 0.5, 1.0, kPlayableDone},
    };
    for (const Case& c : cases)
    {
        // Every row gets a new graph and playable, so a flag raised by one row cannot satisfy the
        // check of the next.
        PlayableGraph* graph = GetDirectorManager().CreateGraph("time");
        Playable* p = graph->CreatePlayable(kPlayableDataScript);
        p->m_WrapMode = c.wrap;
        p->m_Duration = c.duration;
        // SetTime is avoided because it makes the next AdvanceTime keep the time unchanged.
        p->m_Time = c.time;
        p->AdvanceTime(c.delta);
        EXPECT_DOUBLE_EQ(c.expected, p->m_Time) << c.wrap;
        EXPECT_TRUE(p->m_Flags & c.flag) << c.wrap;
        if (c.wrap == kPlayableWrapNone)
        {
            // The step from 0.2 to 0.3 stays well inside the duration of 1.0, so a done bit seen
            // afterwards can only be left over from the earlier step.
            p->m_Time = 0.2;
            p->AdvanceTime(0.1);
            EXPECT_TRUE(p->m_Flags & kPlayableDone) << "the done bit stays";
        }
        GetDirectorManager().DestroyGraph(graph->GetHandle());
        GetDirectorManager().ProcessCommands();
    }
}

// The first advance after SetTime(3) leaves the time at 3 and the normal-step flag clear, so the
// set time is seen for one step. The second advance adds its 0.5 and raises the flag.
TEST(PlayableTime, ExplicitSetTimeHoldsOneAdvance)
{
    PlayableGraph* graph = GetDirectorManager().CreateGraph("time");
    Playable* p = graph->CreatePlayable(kPlayableDataScript);
    p->SetTime(3);
    p->AdvanceTime(0.5);
    EXPECT_DOUBLE_EQ(3, p->m_Time);
    EXPECT_FALSE(p->m_Flags & kPlayableNormalStep);
    p->AdvanceTime(0.5);
    EXPECT_DOUBLE_EQ(3.5, p->m_Time);
    EXPECT_TRUE(p->m_Flags & kPlayableNormalStep);
    GetDirectorManager().DestroyGraph(graph->GetHandle());
    GetDirectorManager().ProcessCommands();
}

// Counts its preparation steps.
struct CountingPlayable : Playable
{
    CountingPlayable() : Playable(kPlayableDataScript) {}
    void PrepareFrame(const PlayableTraverseData&) override { ++prepared; }
    int prepared = 0;
};

// Gives each test a graph made after the engine's set-up and destroyed before its tear-down. The
// manager owns the graph, so tests use m_Graph without deleting it.
class PlayableGraphTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Graph = GetDirectorManager().CreateGraph("test");
    }
    void TearDown() override
    {
        // The command point runs while the engine is still up, so nothing queued for this graph
        // outlives the base tear-down.
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().ProcessCommands();
        EngineTest::TearDown();
    }
    PlayableGraph* m_Graph = nullptr;
};

TEST_F(PlayableGraphTest, PortsKeepWeightsAndRefuseBadIndices)
{
    Playable* mixer = m_Graph->CreatePlayable(kPlayableDataScript);
    Playable* a = m_Graph->CreatePlayable(kPlayableDataScript);
    Playable* b = m_Graph->CreatePlayable(kPlayableDataScript);
    // Destination index -1 appends an input, and an appended input starts at weight 1.
    ASSERT_TRUE(m_Graph->Connect(a, 0, mixer, -1));
    EXPECT_FLOAT_EQ(1.0f, mixer->GetInputWeight(0));
    mixer->SetInputWeight(0, 0.25f);
    // A negative weight is ignored, which leaves the 0.25 in place.
    mixer->SetInputWeight(0, -0.5f);
    EXPECT_FLOAT_EQ(0.25f, mixer->GetInputWeight(0));
    a->DisconnectOutput(0);
    ASSERT_TRUE(m_Graph->Connect(b, 0, mixer, 0));
    EXPECT_FLOAT_EQ(0.25f, mixer->GetInputWeight(0)) << "an existing index keeps its weight";
    // Inputs added by raising the count start at weight 0, unlike connected ones. Index 3 is one
    // past the end of three inputs, and the getter answers -1 for it.
    mixer->SetInputCount(3);
    EXPECT_FLOAT_EQ(0.0f, mixer->GetInputWeight(2));
    EXPECT_FLOAT_EQ(-1.0f, mixer->GetInputWeight(3));

    EXPECT_FALSE(mixer->ConnectInput(a, -2, 0)) << "below -1 changes nothing";
    EXPECT_EQ(3, mixer->GetInputCount());

    EXPECT_FALSE(m_Graph->Connect(a, 0, mixer, 7));
    EXPECT_EQ(nullptr, a->GetOutput(0)) << "a refused destination leaves the source's port free";

    // SetOutput does not add ports: b has only port 0, which its connection to the mixer occupies.
    EXPECT_FALSE(b->SetOutput(1, mixer));
    EXPECT_FALSE(b->SetOutput(0, a)) << "port 0 is taken by the mixer";

    // Null sources still append inputs: 3 + 40 makes 43, and the next 30 make 73. The size class
    // stays at 4 throughout the second loop, so further growth shows only in the capacity.
    for (int i = 0; i < 40; ++i)
        m_Graph->Connect(nullptr, 0, mixer, -1);
    EXPECT_EQ(4, mixer->GetPorts().sizeClass);
    for (int i = 0; i < 30; ++i)
        m_Graph->Connect(nullptr, 0, mixer, -1);
    EXPECT_EQ(4, mixer->GetPorts().sizeClass);
    EXPECT_GE(mixer->GetPorts().inputs.capacity(), 128u) << "a class-4 record doubles";
}

TEST_F(PlayableGraphTest, HandlesGoInvalidAtDestroyAndNodesAreReused)
{
    Playable* p = m_Graph->CreatePlayable(kPlayableDataScript);
    HPlayable handle = p->GetHandle();
    HPlayable odd = handle;
    // The lowest version bit takes no part in matching, so the altered handle behaves like the
    // original both before and after the destroy.
    odd.version |= 1;
    EXPECT_EQ(p, odd.Resolve());
    m_Graph->DestroyPlayable(handle);
    GetDirectorManager().ProcessCommands();
    EXPECT_EQ(nullptr, handle.Resolve());
    EXPECT_EQ(nullptr, odd.Resolve());
    Playable* q = m_Graph->CreatePlayable(kPlayableDataScript);
    EXPECT_EQ(q, q->GetHandle().Resolve());
}

TEST_F(PlayableGraphTest, OutputAcceptsItsKindAndScriptKind)
{
    struct AnimationKindOutput final : PlayableOutput
    {
        explicit AnimationKindOutput(PlayableGraph* g) : PlayableOutput("out", g, kPlayableDataAnimation) {}
        void CollectPhaseCallbacks(std::vector<PhaseCallbackRequest>&) override {}
        void OnTopologyChanged() override {}
    };
    AnimationKindOutput* output = m_Graph->CreateOutput<AnimationKindOutput>(m_Graph);
    // A refused source leaves the output without one, while the script kind is accepted even by an
    // animation output.
    EXPECT_FALSE(output->SetSourcePlayable(m_Graph->CreatePlayable(kPlayableDataAudio)));
    EXPECT_EQ(nullptr, output->GetSourcePlayable());
    EXPECT_TRUE(output->SetSourcePlayable(m_Graph->CreatePlayable(kPlayableDataAnimation)));
    EXPECT_TRUE(output->SetSourcePlayable(m_Graph->CreatePlayable(kPlayableDataScript)));
}

TEST_F(PlayableGraphTest, DelayRunsOutBeforeTimeAdvances)
{
    Playable* p = m_Graph->CreatePlayable(kPlayableDataScript);
    m_Graph->CreateScriptOutput("out")->SetSourcePlayable(p);
    Playable* root = p;
    Playable* child = m_Graph->CreatePlayable(kPlayableDataScript);
    // The child is reached only through the root, which is the output's source.
    m_Graph->Connect(child, 0, root, -1);
    child->m_Delay = 0.5;
    m_Graph->Evaluate(0.2, 0, 0);
    EXPECT_NEAR(0.3, child->m_Delay, 1e-9);
    EXPECT_DOUBLE_EQ(0, child->m_Time);
    // The delay falls from 0.5 to 0.3 and then 0.1. The third step of 0.2 spends 0.1 on the
    // remaining delay and passes the other 0.1 on to the time.
    m_Graph->Evaluate(0.2, 0, 0);
    m_Graph->Evaluate(0.2, 0, 0);
    EXPECT_DOUBLE_EQ(0, child->m_Delay);
    EXPECT_NEAR(0.1, child->m_Time, 1e-9);
    EXPECT_EQ(kPlayStatePlaying, child->GetPlayState());
}

TEST_F(PlayableGraphTest, SharedPlayableIsPreparedOncePerPass)
{
    CountingPlayable* shared = m_Graph->CreatePlayable<CountingPlayable>();
    Playable* left = m_Graph->CreatePlayable(kPlayableDataScript);
    Playable* right = m_Graph->CreatePlayable(kPlayableDataScript);
    left->ConnectInput(shared, -1, 0);
    right->ConnectInput(shared, -1, 0);
    m_Graph->CreateScriptOutput("a")->SetSourcePlayable(left);
    m_Graph->CreateScriptOutput("b")->SetSourcePlayable(right);
    // Two outputs lead to the shared node by separate parents, so a pass without a visited check
    // would count 2.
    m_Graph->Evaluate(0.1, 0, 0);
    EXPECT_EQ(1, shared->prepared);
}

TEST_F(PlayableGraphTest, ManualGraphIsNeverEvaluatedByTheManager)
{
    CountingPlayable* p = m_Graph->CreatePlayable<CountingPlayable>();
    m_Graph->CreateScriptOutput("out")->SetSourcePlayable(p);
    m_Graph->SetTimeUpdateMode(kTimeUpdateManual);
    m_Graph->Play();
    // This rules out a stopped graph as the reason for the zero count below.
    EXPECT_TRUE(m_Graph->IsPlaying());
    GetDirectorManager().EvaluatePhase(2);
    EXPECT_EQ(0, p->prepared);
}

TEST_F(PlayableGraphTest, RowTwoGraphStartsAndEvaluatesInTheSamePhase)
{
    CountingPlayable* p = m_Graph->CreatePlayable<CountingPlayable>();
    m_Graph->CreateScriptOutput("out")->SetSourcePlayable(p);
    m_Graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    m_Graph->Play();
    // No command point is run between Play and this call, so the phase itself has to start the
    // graph before evaluating it.
    GetDirectorManager().EvaluatePhase(2);
    EXPECT_EQ(1, p->prepared);
    m_Graph->Stop();
    GetDirectorManager().ProcessCommands();
}
