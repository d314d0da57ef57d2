// The component playing an asset: seeds and restarts, the play event and prewarm, frames under pause, play rate,
// update mode and culling, the event queue taken whole, events by name, assets going away, and the transforms
// the expressions read.
#include "Modules/VFX/Tests/VisualEffectTestSupport.h"

#include "Runtime/Transform/Transform.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{
namespace visualeffecttests
{
using namespace vfxtest;

// The four words of a generator in order, so that two generators compare equal by their whole
// state and not just by their next draw.
std::vector<uint32_t> State(const RandomGenerator& random)
{
    return {random.x, random.y, random.z, random.w};
}

// Disabling and enabling is what counts as a new play here. With the reset off, the seed and the
// generator go back to the start seed each time; with it on, the seed comes from the module's
// shared generator.
TEST_F(VisualEffectTest, RestartsUseTheStartSeedUnlessTheSeedIsResetOnPlay)
{
    VisualEffectAsset& asset = PlayingAsset();
    VisualEffect& effect = Effect(&asset);
    effect.SetResetSeedOnPlay(false);
    effect.Restart(nullptr);
    EXPECT_EQ(0u, effect.GetCurrentSeed());
    // Each word is the one before it times 1812433253 plus 1, modulo 2 to the 32: seed 0 gives 1,
    // then 1812433254, then 1900727103.
    EXPECT_EQ((std::vector<uint32_t>{0u, 1u, 1812433254u, 1900727103u}), State(effect.GetRandom()));
    effect.SetStartSeed(77);
    for (int restart = 0; restart < 2; ++restart)
    {
        effect.SetEnabled(false);
        effect.SetEnabled(true);
        EXPECT_EQ(77u, effect.GetCurrentSeed()) << restart;
        EXPECT_EQ(State(RandomGenerator(77)), State(effect.GetRandom())) << restart;
    }
    EXPECT_EQ(77u, effect.GetValueContainer().GetWords()[35]) << "the seed the expressions read";

    // Reset on play: each enabling draws the next word of the module's generator.
    effect.SetResetSeedOnPlay(true);
    // Both generators start from 5, so the local one predicts the module's draws. One enabling
    // must take exactly one draw: a second would shift the seed expected in the next round.
    GetGlobalEffectRandom().InitState(5);
    RandomGenerator expected(5);
    for (int restart = 0; restart < 2; ++restart)
    {
        effect.SetEnabled(false);
        effect.SetEnabled(true);
        const uint32_t seed = expected.Next();
        EXPECT_EQ(seed, effect.GetCurrentSeed()) << restart;
        EXPECT_EQ(State(RandomGenerator(int32_t(seed))), State(effect.GetRandom())) << restart;
    }
}

// Enabling builds the systems and buffers and queues the play event, but leaves the event waiting
// for the first frame. Disabling unregisters the component and keeps what is queued, which the
// count of 2 at the end relies on: one event from each enabling.
TEST_F(VisualEffectTest, EnablingRebuildsEverythingAndQueuesThePlayEvent)
{
    VisualEffectAsset& asset = PlayingAsset();
    VisualEffect& effect = Effect(&asset);
    ASSERT_EQ(3u, effect.GetSystems().size());
    ASSERT_EQ(1u, effect.GetEventQueue().size()) << "no prewarm: only the play event";
    EXPECT_EQ(uint32_t(VFXEventQueueEntry::kEvent), effect.GetEventQueue()[0].kind);
    EXPECT_EQ(uint32_t(GetVFXOnPlayEventName().index), effect.GetEventQueue()[0].nameOrCount);
    EXPECT_EQ(1u, effect.GetCPUBuffers().size());
    EXPECT_EQ((std::vector<std::string>{"reset 0", "reset 1", "reset 2", "bounds 0", "bounds 1", "bounds 2"}),
              Record().Sequence())
        << "the first build's evaluation computes bounds and updates no system";

    Record().calls.clear();
    effect.SetEnabled(false);
    EXPECT_FALSE(effect.IsRegistered());
    // Both requests arrive while the component is disabled and must vanish: were they kept, the
    // queue would hold 3 entries.
    effect.SendEvent(FastPropertyName("Stop"), nullptr);
    effect.Simulate(3, 0.1f);
    EXPECT_EQ(1u, effect.GetEventQueue().size()) << "an inactive component takes no request";
    effect.SetEnabled(true);
    EXPECT_EQ(3u, effect.GetSystems().size());
    EXPECT_EQ(3u, Record().Count("reset"));
    EXPECT_EQ(2u, effect.GetEventQueue().size()) << "a fresh play event after the one still waiting";
}

TEST_F(VisualEffectTest, PrewarmRunsItsStepsInOneRequestAfterThePlayEvent)
{
    VisualEffectAsset& asset = PlayingAsset();
    asset.GetInfos().m_PreWarmStepCount = 3;
    asset.GetInfos().m_PreWarmDeltaTime = 0.25f;
    VisualEffect& effect = Effect(&asset);
    ASSERT_EQ(2u, effect.GetEventQueue().size());
    const VFXEventQueueEntry& request = effect.GetEventQueue()[1];
    EXPECT_EQ(uint32_t(VFXEventQueueEntry::kSimulation), request.kind);
    EXPECT_EQ(3u, request.nameOrCount);
    EXPECT_EQ(0.25f, request.stepDeltaTime);

    Record().calls.clear();
    effect.SetCulled(false);
    // The frame takes the first argument, the fixed 0.5, as its delta. The queue is worked through
    // first: the play event, then the request's three steps of 0.25.
    effect.Update(0.5f, 0.0f, m_Manager->GetFrameBatch());
    // 0.75 from the steps and 0.5 from the frame make 1.25. These values are exact in binary, so
    // equality can be tested without a tolerance.
    EXPECT_EQ(0.25f * 3 + 0.5f, effect.GetTotalTime());
    std::vector<std::string> sequence = Record().Sequence();
    ASSERT_GE(sequence.size(), 1u);
    EXPECT_EQ("play 0", sequence[0]);
    // Three steps of their own, then the frame: each updates every system once.
    std::vector<float> deltas, totals;
    for (const SystemCall& call : Record().calls)
        if (call.what == "update" && call.system == 0)
        {
            deltas.push_back(call.deltaTime);
            totals.push_back(call.totalTime);
        }
    EXPECT_EQ((std::vector<float>{0.25f, 0.25f, 0.25f, 0.5f}), deltas);
    // The frame's own context was filled before its event pass ran the steps.
    EXPECT_EQ((std::vector<float>{0.0f, 0.25f, 0.5f, 0.0f}), totals);
    EXPECT_EQ(12u, Record().Count("update"));
}

// One row of the frame table: the component's state and its asset's settings first, then what a
// single frame must have done.
struct FrameCase
{
    const char* name;
    bool culled;
    // Matters just while culled: 1 holds back events and system updates, 2 holds back the bounds,
    // and both together (3) stop the evaluation too. With 0 a culled component runs as if visible.
    int32_t cullingFlags;
    bool paused;
    bool stepRequested;
    float playRate;
    int32_t updateMode;
    float fixedDeltaTime;
    // What the frame should do.
    bool events;
    bool systems;
    bool evaluated;
    bool bounds;
    // The frame's delta after pause, threshold and play rate; it is the total time as well, since
    // the frame is the first.
    float delta;
};

void PrintTo(const FrameCase& c, std::ostream* out)
{
    *out << c.name;
}

class VisualEffectFrameTest : public VisualEffectTest, public ::testing::WithParamInterface<FrameCase>
{
};

TEST_P(VisualEffectFrameTest, RunsWhatItsStateAllows)
{
    const FrameCase& c = GetParam();
    VisualEffectAsset& asset = PlayingAsset();
    asset.GetInfos().m_CullingFlags = c.cullingFlags;
    asset.GetInfos().m_UpdateMode = c.updateMode;
    VisualEffect& effect = Effect(&asset);
    effect.SetCulled(c.culled);
    effect.SetPaused(c.paused);
    effect.SetPlayRate(c.playRate);
    if (c.stepRequested)
        effect.RequestStep();
    Record().calls.clear();
    // The total time is not negative in these rows, so -5 is still there after the frame only if
    // no expression was evaluated. A paused frame writes 0, which counts as evaluated.
    effect.GetValueContainer().SetFloat(0, -5.0f);
    effect.Update(c.fixedDeltaTime, 0.04f, m_Manager->GetFrameBatch());

    EXPECT_EQ(c.events ? 1u : 0u, Record().Count("play"));
    EXPECT_EQ(c.events ? 0u : 1u, effect.GetEventQueue().size()) << "a queued event waits";
    EXPECT_EQ(c.systems ? 3u : 0u, Record().Count("update"));
    EXPECT_EQ(c.bounds ? 3u : 0u, Record().Count("bounds"));
    EXPECT_EQ(c.evaluated, Word(effect, 0) != -5.0f);
    if (c.systems)
    {
        // A bounds record holds a delta of 0, so a match with 0.02 also shows that the updates
        // come after the bounds.
        EXPECT_EQ(c.delta, Record().calls.back().deltaTime);
    }
    EXPECT_EQ(c.delta, effect.GetTotalTime()) << "the total time runs on whatever ran";

    // A step request lasts one frame.
    Record().calls.clear();
    // In the row paused with a step, the first frame ran 0.02 and this one must run 0, as the
    // request is used up.
    effect.Update(c.fixedDeltaTime, 0.04f, m_Manager->GetFrameBatch());
    if (c.paused && c.systems)
    {
        EXPECT_EQ(0.0f, Record().calls.back().deltaTime);
    }
}

const FrameCase kFrameCases[] = {
    {"Visible", false, 3, false, false, 1.0f, 0, 0.02f, true, true, true, true, 0.02f},
    {"CulledWithBothFlagsDoesNothing", true, 3, false, false, 1.0f, 0, 0.02f, false, false, false, false, 0.02f},
    {"CulledFlag1EvaluatesAndBounds", true, 1, false, false, 1.0f, 0, 0.02f, false, false, true, true, 0.02f},
    {"CulledFlag2SimulatesWithoutBounds", true, 2, false, false, 1.0f, 0, 0.02f, true, true, true, false, 0.02f},
    {"CulledWithoutFlagsRunsAll", true, 0, false, false, 1.0f, 0, 0.02f, true, true, true, true, 0.02f},
    {"PausedRunsWithNoTime", false, 3, true, false, 1.0f, 0, 0.02f, true, true, true, true, 0.0f},
    {"PausedWithAStepRunsTheFullDelta", false, 3, true, true, 1.0f, 0, 0.02f, true, true, true, true, 0.02f},
    {"PlayRateZero", false, 3, false, false, 0.0f, 0, 0.02f, true, true, true, true, 0.0f},
    {"PlayRateScales", false, 3, false, false, 2.0f, 0, 0.02f, true, true, true, true, 0.04f},
    {"DeltaOfAtMostTheThresholdIsNone", false, 3, false, false, 1.0f, 0, 1e-6f, true, true, true, true, 0.0f},
    {"UpdateModeOneTakesTheVariableDelta", false, 3, false, false, 1.0f, 1, 0.02f, true, true, true, true, 0.04f},
    {"AnyOtherUpdateModeTakesTheFixedStep", false, 3, false, false, 1.0f, 7, 0.02f, true, true, true, true, 0.02f},
};
INSTANTIATE_TEST_SUITE_P(Table, VisualEffectFrameTest, ::testing::ValuesIn(kFrameCases),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

void SendSecond(VisualEffect& effect)
{
    effect.SendEvent(FastPropertyName("Second"), nullptr);
}

// What an event handler queues waits for the next pass: the frame's next one, or the nested pass of a step of a
// request still running.
TEST_F(VisualEffectTest, EntriesQueuedDuringAPassWaitForTheNextPass)
{
    Record().onFirstPlay = &SendSecond;
    VisualEffect& plain = Effect(&PlayingAsset());
    plain.SetCulled(false);
    // The pass has taken the queue as a whole, with just the play event in it. What the handler
    // sends lands in the emptied queue and stays for the next frame.
    plain.Update(0.02f, 0.02f, m_Manager->GetFrameBatch());
    EXPECT_EQ(1u, Record().Count("play"));
    ASSERT_EQ(1u, plain.GetEventQueue().size());
    EXPECT_EQ(uint32_t(FastPropertyName("Second").index), plain.GetEventQueue()[0].nameOrCount);
    plain.Update(0.02f, 0.02f, m_Manager->GetFrameBatch());
    EXPECT_EQ(2u, Record().Count("play"));
    EXPECT_TRUE(plain.GetEventQueue().empty());

    // Clearing the record makes the next play count as the first again; it also drops the handler,
    // which is therefore set once more.
    Record() = SystemRecord();
    Record().onFirstPlay = &SendSecond;
    VisualEffectAsset& prewarmed = PlayingAsset();
    prewarmed.GetInfos().m_PreWarmStepCount = 2;
    VisualEffect& effect = Effect(&prewarmed);
    effect.SetCulled(false);
    Record().calls.clear();
    // The pass holds the play event and the request for two steps. The play of 0 queues Second;
    // the first step runs a pass of its own before its updates and finds it there, so play 2
    // precedes update 0.
    effect.Update(0.02f, 0.02f, m_Manager->GetFrameBatch());
    std::vector<std::string> sequence = Record().Sequence();
    ASSERT_GE(sequence.size(), 3u);
    EXPECT_EQ("play 0", sequence[0]);
    EXPECT_EQ("play 2", sequence[1]) << "the first step's own pass";
    EXPECT_EQ("update 0", sequence[2]);
    EXPECT_TRUE(effect.GetEventQueue().empty());
}

// The asset gets two events named Stop: the original, which stops system 0, and a later one that
// plays system 1. Only the original acts.
TEST_F(VisualEffectTest, EventsActByTheFirstDescriptionOfTheirName)
{
    VisualEffectAsset& asset = PlayingAsset();
    VFXEventDesc shadow;
    shadow.name.Init("Stop");
    shadow.playSystems.push_back(1);
    asset.GetInfos().m_Events.push_back(shadow);
    VisualEffect& effect = Effect(&asset);
    effect.SetCulled(false);
    effect.SendEvent(FastPropertyName("Stop"), nullptr);
    effect.SendEvent(FastPropertyName("Nobody"), nullptr);
    Record().calls.clear();
    LogCapture log;
    effect.Update(0.02f, 0.02f, m_Manager->GetFrameBatch());
    EXPECT_EQ(1u, Record().Count("play")) << "OnPlay";
    ASSERT_EQ(1u, Record().Count("stop"));
    // Events run ahead of the evaluation and the updates, so the play is record 0 and the stop
    // record 1.
    EXPECT_EQ(0u, Record().calls[1].system);
    EXPECT_EQ(7u, Record().calls[1].word) << "an attribute at the asset's defaults";
    EXPECT_TRUE(effect.GetEventQueue().empty()) << "the unknown event is dropped";
    EXPECT_TRUE(log.Entries().empty()) << log.Console();
}

TEST_F(VisualEffectTest, SentAttributesAreCopiedAndTheCallerKeepsItsOwn)
{
    VisualEffectAsset& asset = PlayingAsset();
    VisualEffect& effect = Effect(&asset);
    effect.SetCulled(false);
    VFXEventAttribute* mine = VFXEventAttribute::Create(kMemVFX);
    mine->InitFromAsset(asset);
    mine->GetBuffer()->GetData()[0] = 99;
    effect.SendEvent(FastPropertyName("Stop"), mine);
    // Changed between the send and the pass: the stop must still see 99.
    mine->GetBuffer()->GetData()[0] = 5;
    effect.Update(0.02f, 0.02f, m_Manager->GetFrameBatch());
    ASSERT_EQ(1u, Record().Count("stop"));
    for (const SystemCall& call : Record().calls)
        if (call.what == "stop")
        {
            EXPECT_EQ(99u, call.word);
        }
    EXPECT_EQ(5u, mine->GetBuffer()->GetData()[0]);
    VFXEventAttribute::Destroy(mine, kMemVFX);
}

TEST_F(VisualEffectTest, EventsForSystemsNotCreatedAreSkipped)
{
    VisualEffectAsset& asset = PlayingAsset();
    asset.GetSystemDescs()[2].type = 3;
    // The play list becomes 0, 2, 1 and system 2 has no instance. System 1 behind it must still
    // play, so a missing system may not end the walk.
    asset.GetInfos().m_Events[0].playSystems.push_back(2);
    asset.GetInfos().m_Events[0].playSystems.push_back(1);
    LogCapture log;
    VisualEffect& effect = Effect(&asset);
    EXPECT_EQ(1, log.Count("Invalid system type: 3"));
    ASSERT_EQ(2u, effect.GetSystems().size());
    effect.SetCulled(false);
    Record().calls.clear();
    effect.Update(0.02f, 0.02f, m_Manager->GetFrameBatch());
    std::vector<uint32_t> played;
    for (const SystemCall& call : Record().calls)
        if (call.what == "play")
            played.push_back(call.system);
    EXPECT_EQ((std::vector<uint32_t>{0, 1}), played);
}

TEST_F(VisualEffectTest, ADestroyedAssetReleasesItsEffectsAndEnablingResolvesTheReferenceAgain)
{
    VisualEffectAsset& asset = PlayingAsset();
    asset.GetInfos().m_Buffers.emplace_back().size = 4;
    asset.GetInfos().m_Buffers.back().stride = 4;
    VisualEffect& effect = Effect(&asset);
    effect.SendEvent(FastPropertyName("Stop"), nullptr);
    ASSERT_EQ(1u, effect.GetGPUBuffers().size());
    // Called by hand, the asset itself stays alive; that is why the reference can resolve again
    // below.
    effect.OnAssetDestroyed();
    EXPECT_EQ(nullptr, effect.GetAsset());
    EXPECT_TRUE(effect.GetSystems().empty());
    EXPECT_TRUE(effect.GetGPUBuffers().empty());
    EXPECT_TRUE(effect.GetCPUBuffers().empty());
    EXPECT_TRUE(effect.GetEventQueue().empty());
    EXPECT_TRUE(effect.IsRegistered());
    Record().calls.clear();
    effect.PrepareUpdate();
    effect.Update(0.02f, 0.02f, m_Manager->GetFrameBatch());
    effect.SendEvent(GetVFXOnPlayEventName(), nullptr);
    EXPECT_TRUE(Record().calls.empty());
    EXPECT_TRUE(effect.GetEventQueue().empty());

    effect.SetEnabled(false);
    effect.SetEnabled(true);
    EXPECT_EQ(&asset, effect.GetAsset()) << "the reference still resolves";
    EXPECT_EQ(3u, effect.GetSystems().size());
}

// A transform scaled to nothing has no inverse: the expressions read the matrix of a single bottom-right 1.
TEST_F(VisualEffectTest, TheInverseOfADegenerateTransformIsTheBottomRightOne)
{
    VisualEffectAsset& asset = PlayingAsset();
    asset.GetInfos().m_Expressions.m_NeedsLocalToWorld = true;
    asset.GetInfos().m_Expressions.m_NeedsWorldToLocal = true;
    VisualEffect& effect = Effect(&asset);
    Transform& transform = *effect.GetGameObject().QueryComponent<Transform>();
    transform.SetLocalPosition(Vector3f(1, 2, 3));
    transform.SetLocalScale(Vector3f(2, 2, 2));
    effect.ProcessFrame(true, false, true, nullptr, 0.0f);
    // Matrices are stored by columns, so elements 12 to 14 are the translation: word 2 + 12 is x.
    EXPECT_EQ(1.0f, Word(effect, 2 + 12)) << "translation x";
    EXPECT_FLOAT_EQ(0.5f, Word(effect, 18)) << "the inverse's scale";
    // The inverse undoes the translation before the scale: -1 times 0.5.
    EXPECT_FLOAT_EQ(-0.5f, Word(effect, 18 + 12));

    transform.SetLocalScale(Vector3f(0, 0, 0));
    effect.ProcessFrame(true, false, true, nullptr, 0.0f);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(i == 15 ? 1.0f : 0.0f, Word(effect, 18 + i)) << i;

    // Without the world-to-local request only the forward matrix is written.
    asset.GetInfos().m_Expressions.m_NeedsWorldToLocal = false;
    transform.SetLocalScale(Vector3f(1, 1, 1));
    effect.ProcessFrame(true, false, true, nullptr, 0.0f);
    EXPECT_EQ(1.0f, Word(effect, 2)) << "the forward matrix";
    // Word 18 held 0 after the frame before, so 1 shows that this frame wrote it.
    EXPECT_EQ(1.0f, Word(effect, 18)) << "the context's identity";
}
} // namespace visualeffecttests
} // namespace
