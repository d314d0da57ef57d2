// The controller playable: the tree it builds, layer weights and synchronized layers, parameters and their
// status codes, parameters driven by clip curves, triggers, the layer, state and clip queries, clip events by
// layer, invalid controllers, and the memory packed and restored.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
namespace controllerplayabletests
{
using namespace controllerplayabletest;
using namespace controllerwriter;

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class AnimatorControllerPlayableTest : public ControllerPlayableTest
{
};

// Walks the tree from the root down: the controller playable, its layer mixer, one state machine
// mixer, then two blend trees and a pose. No frame is run, so everything checked here was built by
// SetController.
TEST_F(AnimatorControllerPlayableTest, OneLayerAndOneStateMakeTheFixedTree)
{
    // A 1D blend of two clips: each blend tree gets two clip inputs and its pose input.
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 2, 0, 0);
    MotionDescription blend;
    blend.kind = MotionDescription::kBlend1d;
    blend.parameter = "Blend";
    blend.thresholds = {0.0f, 1.0f};
    blend.children = {ClipMotion(0), ClipMotion(1)};
    // The parameter starts at 0.25 between the thresholds 0 and 1, which gives the first clip 0.75
    // and the second 0.25.
    AnimatorControllerPlayable* playable =
        NewPlayable(NewController({StateOf("Idle", blend)}, {{"Blend", 1, 0.25f}}, {a, b}));

    ASSERT_TRUE(playable->IsValid());
    ASSERT_EQ(1, playable->GetInputCount());
    AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
    ASSERT_EQ(layers, playable->GetInput(0).source);
    ASSERT_EQ(1, layers->GetInputCount());
    EXPECT_EQ(1.0f, layers->GetInputWeight(0));
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0);
    ASSERT_EQ(mixer, layers->GetInput(0).source);
    ASSERT_EQ(3, mixer->GetInputCount());
    // Only the current slot weighs until a transition begins.
    EXPECT_EQ(1.0f, mixer->GetInputWeight(0));
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1));
    EXPECT_EQ(0.0f, mixer->GetInputWeight(2));
    EXPECT_NE(nullptr, dynamic_cast<AnimationPosePlayable*>(mixer->GetSlot(2)));
    for (int slot = 0; slot < 2; ++slot)
    {
        AnimationBlendTreePlayable* tree = Slot(*mixer, slot);
        ASSERT_NE(nullptr, tree) << slot;
        // Both trees have room for the blend's two clips, including the one without a state yet,
        // since either slot may have to play any state later.
        EXPECT_EQ(2, tree->ClipInputCount()) << slot;
        EXPECT_NE(nullptr, tree->GetPoseInput()) << slot;
        EXPECT_EQ(7u, tree->m_KindWord) << slot;
        EXPECT_EQ(7u, tree->GetClipInput(1)->m_KindWord) << slot;
    }
    EXPECT_EQ(7u, layers->m_KindWord);
    EXPECT_FALSE(mixer->m_TopologyChanged);
    // The start put the default state on the current slot with its blend weights.
    AnimationBlendTreePlayable* current = Slot(*mixer, 0);
    EXPECT_EQ(a, current->GetClipInput(0)->GetClip());
    EXPECT_EQ(b, current->GetClipInput(1)->GetClip());
    EXPECT_NEAR(0.75f, current->GetInputWeight(0), 1e-5f);
    EXPECT_NEAR(0.25f, current->GetInputWeight(1), 1e-5f);
    // The next slot stays empty until a transition gives it a state.
    EXPECT_EQ(nullptr, Slot(*mixer, 1)->GetClipInput(0)->GetClip());
}

// Runs the same two-layer controller twice. Only the synchronized layer's influence on timing
// differs, and only its motion set weight may change with it.
TEST_F(AnimatorControllerPlayableTest, LayerWeightsFollowTheMemoryExceptLayerZeroAndSynchronizedTiming)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 2, 0, 0);
    struct Case
    {
        bool affectsTiming;
        float expectedMotionSetWeight;
    };
    for (const Case& c : {Case{false, 0.0f}, Case{true, 0.5f}})
    {
        ControllerDescription description;
        LayerDescription base;
        base.name = "Base";
        base.states = {StateOf("Idle", ClipMotion(0))};
        LayerDescription synced;
        synced.name = "Synced";
        // The layer takes its states from "Base" and supplies its own motion for each state by
        // name, so "Idle" plays clip 1 here.
        synced.synchronizedWith = "Base";
        synced.synchronizedMotions = {{"Idle", ClipMotion(1)}};
        synced.synchronizedLayerAffectsTiming = c.affectsTiming;
        synced.blendingMode = kestrane::kLayerBlendingAdditive;
        synced.defaultWeight = 0.5f;
        description.layers = {base, synced};
        AnimatorControllerPlayable* playable = NewPlayable(NewController(description, {a, b}));
        ASSERT_TRUE(playable->IsValid());
        // An odd value for layer 0, written so that the checks below can tell that it is ignored.
        playable->GetControllerMemory()->m_LayerWeights[0] = 0.25f;

        Frame(*playable, 0.1);
        AnimationLayerMixerPlayable* layers = playable->GetLayerMixer();
        ASSERT_EQ(2, layers->GetInputCount());
        EXPECT_EQ(1.0f, layers->GetInputWeight(0)) << "whatever entry 0 holds";
        EXPECT_EQ(1.0f, layers->GetLayer(0).weight);
        // The synchronized layer's state has a clip that weighs: its auto weight is 1.
        EXPECT_NEAR(0.5f, layers->GetInputWeight(1), 1e-6f);
        EXPECT_NEAR(0.5f, layers->GetLayer(1).weight, 1e-6f);
        // The blending mode reaches the layer mixer for each layer separately.
        EXPECT_TRUE(layers->GetLayer(1).additive);
        EXPECT_FALSE(layers->GetLayer(0).additive);
        const kestrane::ControllerWorkspace& workspace = *playable->GetMemory().workspace;
        ASSERT_EQ(2u, workspace.motionSetWeightCount);
        EXPECT_EQ(1.0f, workspace.motionSetWeights[0]);
        // The timing weight follows the layer weight of 0.5 when the layer affects timing, and is
        // 0 when it doesn't. The visible layer weight is 0.5 in both cases.
        EXPECT_EQ(c.expectedMotionSetWeight, workspace.motionSetWeights[1]) << c.affectsTiming;
        // The synchronized layer plays the machine of layer 0 through a mixer of its own.
        EXPECT_NE(playable->GetStateMachineMixer(0), playable->GetStateMachineMixer(1));
        // Entry 0 of the clips went to the base layer, so b here shows that the second mixer got
        // the synchronized motion.
        EXPECT_EQ(b, Slot(*playable->GetStateMachineMixer(1), 0)->GetClipInput(0)->GetClip());
    }
}

// Status 1 means done, 2 a parameter of another type, 4 an unknown parameter and 8 an invalid
// playable. Invalidity is reported before the name is looked up, as the row with both faults
// shows.
TEST_F(AnimatorControllerPlayableTest, ParameterAccessAnswersItsStatusCodesInTheirOrder)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    // The parameter kinds are 1 for float, 3 for integer, 4 for bool and 9 for trigger, as the
    // accessors below confirm.
    AnimatorControllerPlayable* playable = NewPlayable(NewController(
        {StateOf("Idle", ClipMotion(0))}, {{"Speed", 1, 1.5f}, {"Count", 3, 4}, {"Armed", 4, 1}, {"Jump", 9, 0}}, {a}));
    AnimatorControllerPlayable* empty = NewPlayable(nullptr);
    ASSERT_TRUE(playable->IsValid());
    ASSERT_FALSE(empty->IsValid());

    float f = 7.0f;
    int32_t i = 7;
    bool b = true;
    struct Case
    {
        const char* what;
        int32_t got;
        int32_t expected;
    };
    // The calls run in the order written, because a braced list evaluates its entries from left to
    // right. The setters therefore follow the getters, and the values they leave are read back
    // after the loop. A trigger accepts SetBool, since it is read and written like a bool.
    const Case cases[] = {
        {"float", playable->GetFloat(Hash("Speed"), f), 1},
        {"int", playable->GetInteger(Hash("Count"), i), 1},
        {"bool", playable->GetBool(Hash("Armed"), b), 1},
        {"set float", playable->SetFloat(Hash("Speed"), 2.5f), 1},
        {"set int", playable->SetInteger(Hash("Count"), 9), 1},
        {"set bool on a trigger", playable->SetBool(Hash("Jump"), true), 1},
        {"set trigger", playable->SetTrigger(Hash("Jump")), 1},
        {"int of a float", playable->GetInteger(Hash("Speed"), i), 2},
        {"float of a bool", playable->SetFloat(Hash("Armed"), 1.0f), 2},
        {"bool of an int", playable->SetBool(Hash("Count"), true), 2},
        {"unknown getter", playable->GetFloat(Hash("Nothing"), f), 4},
        {"unknown setter", playable->SetTrigger(Hash("Nothing")), 4},
        {"invalid before unknown", empty->SetFloat(Hash("Nothing"), 1.0f), 8},
        {"invalid trigger", empty->ResetTrigger(Hash("Jump")), 8},
    };
    // The row's text is in the failure message because all rows share one line.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;

    float value = 0.0f;
    int32_t count = 0;
    bool jump = false;
    // Speed and Count hold the values set in the table: 2.5 and 9. The refused SetBool on Count
    // left its 9 alone.
    EXPECT_EQ(1, playable->GetFloat(Hash("Speed"), value));
    EXPECT_EQ(2.5f, value);
    EXPECT_EQ(1, playable->GetInteger(Hash("Count"), count));
    EXPECT_EQ(9, count);
    EXPECT_EQ(1, playable->GetBool(Hash("Jump"), jump));
    EXPECT_TRUE(jump);
    EXPECT_EQ(1, playable->ResetTrigger(Hash("Jump")));
    EXPECT_EQ(1, playable->GetBool(Hash("Jump"), jump));
    EXPECT_FALSE(jump);

    // An invalid playable's getters write 0.
    f = 7.0f, i = 7, b = true;
    // The variables were set to non-zero values just before, so the zeros below must have been
    // written by the failing getters. Callers can't rely on their old value surviving an error.
    EXPECT_EQ(8, empty->GetFloat(Hash("Speed"), f));
    EXPECT_EQ(8, empty->GetInteger(Hash("Count"), i));
    EXPECT_EQ(8, empty->GetBool(Hash("Armed"), b));
    EXPECT_EQ(0.0f, f);
    EXPECT_EQ(0, i);
    EXPECT_FALSE(b);
}

// A parameter with the same name as an animated Animator property belongs to the clip. Scripts can
// read it but not set it.
TEST_F(AnimatorControllerPlayableTest, AParameterAClipCurveDrivesRefusesSettersAndReadsTheCurve)
{
    // "Speed" rises from 2 to 4 over the clip; "Lean" is only a parameter.
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    // The empty path and the Animator type tie the curve to the parameter by name alone.
    a->AddFloatCurve(animationplayabletest::StraightFloat(1, 2, 4), "", TypeOf<Animator>(), "Speed");
    AnimatorControllerPlayable* playable =
        NewPlayable(NewController({StateOf("Idle", ClipMotion(0))}, {{"Speed", 1, 0.0f}, {"Lean", 1, 0.0f}}, {a}));
    BindToController(*playable);
    // The map says which parameters are driven by curves. "Lean" has no curve, which is why its
    // setter succeeds further down.
    ASSERT_FALSE(playable->GetParameterCurveMap().empty());

    // The first frame enters the state at time 0, and the second brings it to 0.5 s.
    Frame(*playable, 0.0);
    Frame(*playable, 0.5);
    EvalOutput& output = NewOutput();
    // Frames alone don't move the parameter: the curve's value is written when the tree is
    // evaluated. At 0.5 s it is 2 + 0.5 * 2 = 3.
    Evaluate(*playable, output);
    float speed = 0.0f;
    EXPECT_EQ(1, playable->GetFloat(Hash("Speed"), speed));
    EXPECT_NEAR(3.0f, speed, 1e-4f) << "the curve at 0.5 s";

    // The setter refuses before it checks the type, and the value stays.
    EXPECT_EQ(16, playable->SetFloat(Hash("Speed"), 10.0f));
    // An integer setter on a float parameter would give 2, so 16 shows that the curve check comes
    // first.
    EXPECT_EQ(16, playable->SetInteger(Hash("Speed"), 10));
    EXPECT_EQ(1, playable->GetFloat(Hash("Speed"), speed));
    EXPECT_NEAR(3.0f, speed, 1e-4f);
    EXPECT_EQ(1, playable->SetFloat(Hash("Lean"), 0.5f));

    // The clip is now at 0.75 s, so the curve gives 2 + 0.75 * 2 = 3.5.
    Frame(*playable, 0.25);
    Evaluate(*playable, NewOutput());
    EXPECT_EQ(1, playable->GetFloat(Hash("Speed"), speed));
    EXPECT_NEAR(3.5f, speed, 1e-4f);
}

// Two triggers are set and only one has a transition that uses it. Consumption is therefore per
// trigger, not a reset of all triggers after each frame.
TEST_F(AnimatorControllerPlayableTest, ATriggerATransitionConsumedReadsFalseAfterTheUpdate)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 2, 0, 0);
    StateDescription idle = StateOf("Idle", ClipMotion(0));
    idle.transitions = {TransitionTo("Run", "Go", 0.5f)};
    AnimatorControllerPlayable* playable =
        NewPlayable(NewController({idle, StateOf("Run", ClipMotion(1))}, {{"Go", 9, 0}, {"Held", 9, 0}}, {a, b}));
    Frame(*playable, 0.1);
    EXPECT_EQ(1, playable->SetTrigger(Hash("Go")));
    // Set through SetBool, which leaves a trigger pending just as SetTrigger does.
    EXPECT_EQ(1, playable->SetBool(Hash("Held"), true));
    Frame(*playable, 0.1);
    EXPECT_TRUE(playable->IsInTransition(0));
    // Each variable starts at the opposite of the expected value, so a getter that wrote nothing
    // would fail the test.
    bool go = true, held = false;
    EXPECT_EQ(1, playable->GetBool(Hash("Go"), go));
    EXPECT_FALSE(go) << "consumed";
    EXPECT_EQ(1, playable->GetBool(Hash("Held"), held));
    EXPECT_TRUE(held) << "no transition reads it";
}

// A target matched in a state holds while the state plays; the frame a transition leaves it, the motion pass
// ends the matching for the passes after it.
TEST_F(AnimatorControllerPlayableTest, ATransitionThatStartsCancelsTargetMatching)
{
    // Both clips and the 0.5 s transition are plain; what matters is that the transition is still
    // running in the third pass below.
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 2, 0, 0);
    StateDescription idle = StateOf("Idle", ClipMotion(0));
    idle.transitions = {TransitionTo("Run", "Go", 0.5f)};
    AnimatorControllerPlayable* playable =
        NewPlayable(NewController({idle, StateOf("Run", ClipMotion(1))}, {{"Go", 9, 0}}, {a, b}));
    BindToController(*playable);
    // Each pass works on a fresh copy of m_Input with target 2. MotionPass gets the copy by
    // reference and may reset the index to -1, which the lambda returns.
    const auto pass = [&](double deltaTime) {
        Frame(*playable, deltaTime);
        EvalInput input = m_Input;
        input.rootMotionWanted = true;
        input.targetIndex = 2;
        playable->MotionPass(m_Constant, input, NewOutput());
        return input.targetIndex;
    };
    EXPECT_EQ(2, pass(0.1)) << "the state plays on";
    ASSERT_EQ(1, playable->SetTrigger(Hash("Go")));
    EXPECT_EQ(-1, pass(0.1)) << "the transition starts";
    ASSERT_TRUE(playable->IsInTransition(0));
    // The 0.5 s transition is still running after 0.1 s more, but the frame didn't start it, so
    // the target stays. Matching can thus go on inside a transition.
    EXPECT_EQ(2, pass(0.1)) << "a running transition starts nothing";
}

// Queries the same controller at rest and during a transition. State queries are answered with
// name hashes, while clip queries take their weights from the tree.
TEST_F(AnimatorControllerPlayableTest, StateAndClipQueriesReadTheMemoryAndTheTree)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 2, 0, 2, 0, 0);
    AnimationClip* c = NewClip("c", 1, 0, 3, 0, 0);
    MotionDescription blend;
    blend.kind = MotionDescription::kBlend1d;
    blend.parameter = "Blend";
    blend.thresholds = {0.0f, 1.0f};
    blend.children = {ClipMotion(0), ClipMotion(1)};
    StateDescription idle = StateOf("Idle", blend);
    idle.tag = "Calm";
    idle.loop = true;
    idle.transitions = {TransitionTo("Run", "Go", 1.0f)};
    AnimatorControllerPlayable* playable = NewPlayable(
        NewController({idle, StateOf("Run", ClipMotion(2))}, {{"Blend", 1, 0.25f}, {"Go", 4, 0}}, {a, b, c}));
    // A zero frame enters the state before time is added.
    Frame(*playable, 0.0);
    Frame(*playable, 0.1);

    EXPECT_EQ(1, playable->GetLayerCount());
    AnimatorStateInfo info;
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, 0, info));
    // The info stores hashes as signed integers, hence the casts. The full path joins the layer
    // and state names with a dot.
    EXPECT_EQ((int32_t)Hash("Idle"), info.m_Name);
    EXPECT_EQ((int32_t)Hash("Base.Idle"), info.m_FullPath);
    EXPECT_EQ((int32_t)Hash("Calm"), info.m_Tag);
    EXPECT_EQ(1, info.m_Loop);
    EXPECT_FALSE(playable->GetAnimatorStateInfo(0, 1, info)) << "no transition runs";
    // 0 asks for the current state and 1 for the next one; an unknown selector such as 4 fails
    // rather than falling back to the current state.
    EXPECT_FALSE(playable->GetAnimatorStateInfo(0, 4, info));
    // Both clips of the blend count for the current state, and without a transition there is no
    // next state to count.
    EXPECT_EQ(2, playable->GetClipCount(0, true));
    EXPECT_EQ(0, playable->GetClipCount(0, false));

    playable->SetBool(Hash("Go"), true);
    // Starts the transition without spending time, so the 0.25 s that follow all count towards it.
    Frame(*playable, 0.0);
    playable->SetBool(Hash("Go"), false);
    Frame(*playable, 0.25);
    ASSERT_TRUE(playable->IsInTransition(0));
    ASSERT_TRUE(playable->GetAnimatorStateInfo(0, 1, info));
    EXPECT_EQ((int32_t)Hash("Run"), info.m_Name);
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0);
    // The current slot's share of the cross-fade. The bounds below make sure both sides have
    // weight, without which the products would prove nothing.
    const float share = mixer->GetInputWeight(0);
    ASSERT_GT(share, 0.0f);
    ASSERT_LT(share, 1.0f);

    dynamic_array<AnimatorClipInfo> clips(kMemDynamicArray);
    ASSERT_TRUE(playable->GetAnimatorClipInfo(0, true, clips));
    ASSERT_EQ(2u, clips.size());
    EXPECT_EQ(a->GetInstanceID(), clips[0].clipInstanceID);
    // A clip's weight is its blend weight times its state's share. With a share of 0.75, clip a
    // gets 0.75 * 0.75 = 0.5625 and clip b 0.25 * 0.75 = 0.1875.
    EXPECT_NEAR(0.75f * share, clips[0].weight, 1e-5f);
    EXPECT_EQ(b->GetInstanceID(), clips[1].clipInstanceID);
    EXPECT_NEAR(0.25f * share, clips[1].weight, 1e-5f);
    // Emptied so that the size below counts the next state's clips alone.
    clips.clear();
    ASSERT_TRUE(playable->GetAnimatorClipInfo(0, false, clips));
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(c->GetInstanceID(), clips[0].clipInstanceID);
    // The next state has a single clip, so it gets the whole of the remaining share.
    EXPECT_NEAR(1.0f - share, clips[0].weight, 1e-5f);
    EXPECT_EQ(1, playable->GetClipCount(0, false));
}

TEST_F(AnimatorControllerPlayableTest, BadLayerIndicesAndInvalidPlayablesFailTheirQueries)
{
    AnimatorControllerPlayable* empty = NewPlayable(nullptr);
    LogCapture log;
    // Layer 0 has weight 1 even without a controller, and asking for it logs nothing. Any other
    // layer is an invalid index, as the next query shows.
    EXPECT_EQ(1.0f, empty->GetLayerWeight(0));
    EXPECT_EQ(0, log.Count("Invalid Layer Index '1'"));
    EXPECT_EQ(0.0f, empty->GetLayerWeight(1));
    EXPECT_EQ(1, log.Count("Invalid Layer Index '1'"));
    EXPECT_EQ(0, empty->GetLayerCount());

    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimatorControllerPlayable* playable = NewPlayable(NewController({StateOf("Idle", ClipMotion(0))}, {}, {a}));
    // Drops the message from the empty playable, so the counts below belong to the valid one.
    log.Clear();
    AnimatorStateInfo info;
    dynamic_array<AnimatorClipInfo> clips(kMemDynamicArray);
    EXPECT_FALSE(playable->GetAnimatorStateInfo(1, 0, info));
    EXPECT_FALSE(playable->IsInTransition(-1));
    EXPECT_EQ(0, playable->GetClipCount(3, true));
    EXPECT_FALSE(playable->GetAnimatorClipInfo(1, true, clips));
    EXPECT_EQ(0.0f, playable->GetLayerWeight(1));
    // Three of the queries use index 1: the state info, the clip info and the layer weight. The
    // transition query uses -1 and the clip count uses 3, which accounts for one message each.
    EXPECT_EQ(3, log.Count("Invalid Layer Index '1'"));
    EXPECT_EQ(1, log.Count("Invalid Layer Index '-1'"));
    EXPECT_EQ(1, log.Count("Invalid Layer Index '3'"));
    // Each message names the controller as its object, so a user can find the asset from the log.
    for (const LogCapture::Entry& entry : log.Entries())
        EXPECT_EQ(playable->GetController()->GetInstanceID(), entry.instanceID);
}

// Covers two ways to have no data block: an override controller with nothing underneath, and a
// plain controller whose data was never set. Both are reported once, when the playable gets the
// controller.
TEST_F(AnimatorControllerPlayableTest, AControllerWithoutADataBlockIsReportedAndRefusesEverySetter)
{
    AnimatorOverrideController* orphan = CreateObjectFromCode<AnimatorOverrideController>();
    orphan->SetName("Orphan");
    {
        // Captures the log for this block only, ahead of the second capture further down.
        LogCapture quiet;
        AnimatorControllerPlayable* over = NewPlayable(orphan);
        EXPECT_FALSE(over->IsThreadSafe()) << "an override without a controller has no state machines for jobs";
        EXPECT_EQ(1, quiet.Count("The Animator Controller (Orphan) you have used is not valid"));
        // The order matters: the playable is destroyed and the command processed before the
        // controller it uses goes. Taking it off the list keeps TearDown from destroying it again.
        m_Graph->DestroyPlayable(over->GetHandle());
        GetDirectorManager().ProcessCommands();
        m_Playables.pop_back();
        DestroyObjectHighLevel(orphan);
    }

    // Created by hand because NewController would give it data. It has to be put on the cleanup
    // list by hand too.
    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    controller->SetName("Broken");
    m_Controllers.push_back(controller);
    LogCapture log;
    AnimatorControllerPlayable* playable = NewPlayable(controller);
    EXPECT_EQ(1, log.Count("The Animator Controller (Broken) you have used is not valid. Animations will not play"));
    EXPECT_FALSE(playable->IsValid());
    EXPECT_EQ(0, playable->GetInputCount()) << "no tree";
    const uint32_t id = Hash("Speed");
    // Every setter answers 8 whether or not the parameter exists, as the playable has no memory to
    // write to.
    const int32_t codes[] = {playable->SetFloat(id, 1), playable->SetInteger(id, 1), playable->SetBool(id, true),
                             playable->SetTrigger(id), playable->ResetTrigger(id)};
    for (int32_t code : codes)
        EXPECT_EQ(8, code);
    // A graph goes on running frames over an invalid playable, which has no tree or memory to
    // advance.
    Frame(*playable, 0.1);
    EXPECT_EQ(0, playable->GetLayerCount());
}

// Two layers with an event clip each, the upper one switched between weight 0 and 0.5 from frame
// to frame.
TEST_F(AnimatorControllerPlayableTest, ClipEventsComeFromWeightedLayersOnly)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 2, 0, 0);
    AddEvent(*a, 0.5f);
    AddEvent(*b, 0.5f);
    ControllerDescription description;
    LayerDescription base;
    base.name = "Base";
    base.states = {StateOf("Idle", ClipMotion(0))};
    LayerDescription upper;
    upper.name = "Upper";
    upper.states = {StateOf("Wave", ClipMotion(1))};
    // Starts the upper layer without weight, so its state is entered while it is silent.
    upper.defaultWeight = 0.0f;
    description.layers = {base, upper};
    AnimatorControllerPlayable* playable = NewPlayable(NewController(description, {a, b}));
    BindToController(*playable);
    // Enters the states at time 0 before any span is collected.
    Frame(*playable, 0.0);

    struct Case
    {
        float upperWeight;
        std::vector<AnimationClip*> expected;
    };
    // Weight 0 after a frame with weight: not even the span that ends the upper clip's events.
    for (const Case& c : {Case{0.0f, {a}}, Case{0.5f, {a, b}}, Case{0.0f, {a}}})
    {
        // Written straight into the memory, which the next frame reads for its layer weights.
        playable->GetControllerMemory()->m_LayerWeights[1] = c.upperWeight;
        Frame(*playable, 0.3);
        dynamic_array<ClipEventSpan> spans(kMemDynamicArray);
        // A span stands for a clip's step, not for an event that was hit. The first step runs from
        // 0 to 0.3 s, short of the event at 0.5 s, and still yields a span for a.
        playable->CollectClipEvents(spans, 1.0f);
        // The first frame with time enters the states: a weighted layer hands its clips on even at weight 0.
        std::vector<AnimationClip*> clips;
        for (const ClipEventSpan& span : spans)
            clips.push_back(span.clip);
        // Compares the clips in order, so the base layer's span has to come before the upper
        // layer's.
        EXPECT_EQ(c.expected, clips) << c.upperWeight;
        for (const ClipEventSpan& span : spans)
            if (span.clip == b)
            {
                // Clip b is alone in its state, so the span's weight is just the layer weight.
                EXPECT_NEAR(c.upperWeight, span.weight, 1e-6f);
            }
    }
}

// Records a controller in the middle of an interrupted transition, plays on until it is over, then
// restores the recording. The memory has to come back, and so does the mixer's wiring, which the
// memory block doesn't hold itself.
TEST_F(AnimatorControllerPlayableTest, PackedMemoryRestoresParametersStatesAndTheInterruptedWiring)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 2, 0, 0);
    AnimationClip* c = NewClip("c", 1, 0, 3, 0, 0);
    TransitionDescription toB = TransitionTo("B", "Go", 0.5f);
    toB.interruptionSource = kestrane::kInterruptionSource;
    TransitionDescription toC = TransitionTo("C", "Other", 0.5f);
    StateDescription first = StateOf("A", ClipMotion(0));
    // The transition to C stands before the one to B, so it is allowed to interrupt it, and toB
    // allows interruption by its source state.
    first.transitions = {toC, toB};
    AnimatorControllerPlayable* playable =
        NewPlayable(NewController({first, StateOf("B", ClipMotion(1)), StateOf("C", ClipMotion(2))},
                                  {{"Go", 4, 0}, {"Other", 4, 0}, {"Level", 1, 0}}, {a, b, c}));
    BindToController(*playable);
    Frame(*playable, 0.1);
    playable->SetBool(Hash("Go"), true);
    // Starts A to B at time 0. The 0.1 s after it takes the transition to 0.2 of its 0.5 s, and
    // the next frame lets C cut in.
    Frame(*playable, 0.0);
    playable->SetBool(Hash("Go"), false);
    Frame(*playable, 0.1);
    playable->SetBool(Hash("Other"), true);
    Frame(*playable, 0.1);
    playable->SetBool(Hash("Other"), false);
    AnimationStateMachineMixerPlayable* mixer = playable->GetStateMachineMixer(0);
    ASSERT_EQ(AnimationStateMachineMixerPlayable::kInterrupted, mixer->GetMode());
    // The value to be recorded; it is overwritten with 8 before the restore.
    playable->SetFloat(Hash("Level"), 3.0f);

    // Brings the memory into one block that can be copied as plain bytes. The size returned is
    // needed again for the restore.
    const uint32_t size = playable->PackMemory();
    ASSERT_GT(size, 0u);
    EXPECT_EQ(size, playable->GetMemory().relocatedSize);
    // The recording: the packed block's bytes.
    std::vector<uint8_t> recording(size + 16);
    // Moves the start up to a multiple of 16, using the spare 16 bytes. An address with remainder
    // 8 moves by 8, and one with remainder 0 doesn't move, thanks to the outer modulo.
    void* aligned = recording.data() + (16 - (reinterpret_cast<uintptr_t>(recording.data()) % 16)) % 16;
    std::memcpy(aligned, playable->GetControllerMemory(), size);
    // Copied by value, because the frames below change the machine's memory in place.
    const kestrane::StateMachineMemory recorded = Machine(*playable);

    // Play on past the transition's end and change the parameter.
    Frame(*playable, 1.0);
    // The frame of 1 s runs past the 0.5 s transition; this one follows with the state settled.
    Frame(*playable, 0.1);
    ASSERT_EQ(AnimationStateMachineMixerPlayable::kNormal, mixer->GetMode());
    ASSERT_FALSE(playable->IsInTransition(0));
    playable->SetFloat(Hash("Level"), 8.0f);

    playable->RestoreMemory(*static_cast<const kestrane::ControllerMemory*>(aligned), size);
    ASSERT_TRUE(playable->IsValid());
    EXPECT_TRUE(playable->GetControllerMemory()->m_Restored) << "played back";
    float level = 0.0f;
    EXPECT_EQ(1, playable->GetFloat(Hash("Level"), level));
    EXPECT_EQ(3.0f, level);
    // Fetched again after the restore rather than kept from before it, since the restore may
    // replace the memory.
    const kestrane::StateMachineMemory& restored = Machine(*playable);
    EXPECT_EQ(recorded.m_CurrentStateIndex, restored.m_CurrentStateIndex);
    EXPECT_EQ(recorded.m_NextStateIndex, restored.m_NextStateIndex);
    EXPECT_EQ(recorded.m_TransitionTime, restored.m_TransitionTime);
    EXPECT_TRUE(playable->IsInTransition(0));
    // The mixer was in normal mode just before, so the restore itself must have moved the pose
    // back to slot 0.
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kInterrupted, mixer->GetMode()) << "re-wired as recorded";

    // A played-back memory is not advanced by the frame.
    const float time = restored.m_CurrentStateTime;
    Frame(*playable, 0.5);
    // m_Restored stops the frame from advancing the machine: half a second passes and the state
    // time stays exactly the same.
    EXPECT_EQ(time, Machine(*playable).m_CurrentStateTime);
}
// An override controller swaps clips by pairs of original and replacement. The test changes a pair
// while the controller is playing and follows the new clip to the tree, the clip list and the
// binding state.
TEST_F(AnimatorControllerPlayableTest, AnOverrideControllerPlaysItsClipsAndRefreshedClipsFollowItsPairs)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 2, 0, 0);
    AnimationClip* c = NewClip("c", 1, 0, 3, 0, 0);
    AnimationClip* d = NewClip("d", 1, 0, 4, 0, 0);
    // NewController prepares only the clips in its list. The replacements c and d aren't among
    // them, so they are prepared here.
    c->EnsureMuscleClip();
    d->EnsureMuscleClip();
    AnimatorController* underlying = NewController({StateOf("Idle", ClipMotion(0)), StateOf("Run", ClipMotion(1))}, {}, {a, b});
    AnimatorOverrideController* over = CreateObjectFromCode<AnimatorOverrideController>();
    // The pair is in place before the underlying controller is set, so the first tree already
    // plays c instead of a.
    over->GetClips().push_back(AnimationClipOverride{PPtr<AnimationClip>(a), PPtr<AnimationClip>(c)});
    over->SetController(underlying);
    AnimatorControllerPlayable* playable = NewPlayable(over);
    ASSERT_TRUE(playable->IsValid());
    AnimationBlendTreePlayable* current = Slot(*playable->GetStateMachineMixer(0), 0);
    EXPECT_EQ(c, current->GetClipInput(0)->GetClip());
    BindToController(*playable);
    // Bound with c in place, which gives the later rebind check a clean starting point.
    EXPECT_FALSE(TreeNeedsRebind(*playable));

    // Changing the pair alone doesn't touch the tree. The users are notified, and RefreshClips
    // then puts the new clip on the inputs without rebuilding the playable, which is why current
    // is still usable.
    over->GetClips()[0].m_OverrideClip = PPtr<AnimationClip>(d);
    underlying->NotifyControllerUsers(kDidModifyAnimatorController);
    playable->RefreshClips();
    EXPECT_EQ(d, current->GetClipInput(0)->GetClip());
    EXPECT_TRUE(TreeNeedsRebind(*playable)) << "a new clip is bound before it plays";
    // The slot without a state keeps no clip.
    EXPECT_EQ(nullptr, Slot(*playable->GetStateMachineMixer(0), 1)->GetClipInput(0)->GetClip());

    dynamic_array<AnimationClip*> played(kMemDynamicArray);
    playable->CollectClips(played);
    // The list follows the underlying controller's clip order with replacements applied: d stands
    // for a, and b has no pair so it stays. Run's clip is listed although that state isn't
    // playing.
    EXPECT_EQ((std::vector<AnimationClip*>{d, b}), std::vector<AnimationClip*>(played.begin(), played.end()))
        << "the effective clips";
    EXPECT_TRUE(playable->IsThreadSafe()) << "the underlying controller's state machines may run on jobs";

    // The Animator registers itself as a user of what the tree plays.
    UserList animatorUsers(nullptr);
    // Only the growth by one link is checked, as the override controller may already have users.
    const size_t before = over->GetControllerUsers().GetLinkCount();
    playable->RegisterAssetUsers(&animatorUsers);
    EXPECT_EQ(before + 1, over->GetControllerUsers().GetLinkCount());
    // Unlinks the registration before the playable and the override controller it refers to are
    // destroyed.
    animatorUsers.Clear();
    m_Graph->DestroyPlayable(playable->GetHandle());
    GetDirectorManager().ProcessCommands();
    // The playable is already gone, so TearDown must not see it. The underlying controller stays
    // on its own list and is destroyed there, after the override that refers to it.
    m_Playables.clear();
    DestroyObjectHighLevel(over);
}
} // namespace controllerplayabletests
} // namespace
