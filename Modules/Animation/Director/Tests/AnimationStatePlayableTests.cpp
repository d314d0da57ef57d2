// The playables a state machine plays through: a state-machine mixer's transitions and interruptions, a
// blend tree's leaves without clips, the pose playable, and the state-machine step of a writer-built controller
// driving real mixers into a cross-fade.

#include "Modules/Animation/Director/AnimationStatePlayables.h"
#include "Modules/Animation/Director/Tests/AnimationPlayableTestSupport.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/controller/BlendTree.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Modules/Animation/kestrane/controller/StateMachine.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
namespace stateplayabletest
{
using namespace animationplayabletest;
using namespace controllerwriter;
using controllerplayabletest::ClipMotion;
using controllerplayabletest::StateOf;

// Fixture for driving one state machine by hand, without a controller playable around it. Load
// writes the controller and creates its memory, workspace and input. UseClips makes the clip
// table, StartMachine wires a mixer to the machine, and StepMachine advances both. StartMachine
// needs the other two to have run, since it reads the clip list and the workspace. Tests of a
// single playable skip all of this and use just the base class.
class StatePlayableTest : public AnimationPlayableTest
{
protected:
    // The input, workspace and memory came from m_Allocator, so they go back to it before the base
    // class takes its own state down. Tests that never call Load arrive here with these three
    // pointers still null. The controller constant isn't released here because it lives in
    // m_Blocks.
    void TearDown() override
    {
        kestrane::DestroyControllerInput(m_ControllerInput, m_Allocator);
        kestrane::DestroyControllerWorkspace(m_Workspace, m_Allocator);
        kestrane::DestroyControllerMemory(m_Memory, m_Allocator);
        AnimationPlayableTest::TearDown();
    }

    // Returns void because ASSERT_NE returns from the enclosing function on failure.
    void Load(const ControllerDescription& description)
    {
        // The constant comes first: the memory and workspace are created from it, and the input
        // needs its layer count.
        m_Controller = WriteControllerConstant(description, m_Blocks, m_Names);
        ASSERT_NE(nullptr, m_Controller);
        m_Memory = kestrane::CreateControllerMemory(*m_Controller, m_Allocator);
        m_Workspace = kestrane::CreateControllerWorkspace(*m_Controller, m_Allocator);
        m_ControllerInput = kestrane::CreateControllerInput(m_Controller->m_LayerCount, m_Allocator);
    }
    // Looks in machine 0 only and doesn't check the index, which is enough for the one-layer
    // controllers of this file.
    const kestrane::StateConstant& StateAt(uint32_t index) const
    {
        return *m_Controller->m_StateMachineArray[0]->m_StateConstantArray[index];
    }
    const kestrane::BlendTreeConstant* TreeOf(uint32_t state) const
    {
        return StateAt(state).m_BlendTreeConstantArray[0].Get();
    }
    // The returned input points into the fixture's memory, workspace, clip list and controller
    // input, so it is usable only after Load and while those objects live.
    kestrane::StateMachineInput InputFor(float deltaTime)
    {
        kestrane::StateMachineInput input;
        input.deltaTime = deltaTime;
        input.motionClips = &m_ClipList;
        input.values = m_Memory->m_Values.Get();
        // No controller playable runs here to work out the motion set weights, so the base layer's
        // full weight is written on each call.
        m_Workspace->motionSetWeights[0] = 1.0f;
        input.motionSetWeights = m_Workspace->motionSetWeights;
        input.gotoRequest = &m_ControllerInput->gotoRequests[0];
        input.updateStage = 2;
        return input;
    }
    void SetBool(const char* name, bool value)
    {
        // The lookup takes two steps. The hash gives the position among all parameters, and that
        // entry's m_Index gives the position within the bool array, which can differ once
        // parameters of other types are mixed in.
        const int32_t index = kestrane::FindValueIndex(m_Controller->m_Values.Get(), HashName(name));
        ASSERT_GE(index, 0);
        m_Memory->m_Values->m_BoolValues[m_Controller->m_Values->m_ValueArray[index].m_Index] = value;
    }
    // Clips named by ID, with their data blocks for the step.
    void UseClips(std::vector<AnimationClip*> clips)
    {
        BindClips(clips);
        m_ClipObjects = clips;
        for (AnimationClip* clip : clips)
            m_ClipConstants.push_back(clip->GetMuscleClip());
        // The pointer is taken after the loop because push_back may move the vector's storage. A
        // clip's ID is its position here: for {a, b}, ClipMotion(0) plays a and ClipMotion(1)
        // plays b.
        m_ClipList.count = (uint32_t)m_ClipConstants.size();
        m_ClipList.clips = m_ClipConstants.data();
    }

    // One state-machine mixer for the layer's machine, started in its default state.
    void StartMachine(int leafCount)
    {
        m_Mixer = AnimationStateMachineMixerPlayable::Create(*m_Graph, leafCount);
        // Adapter through which the state machine reaches the mixer. It gets the clip objects by
        // pointer and count, so UseClips has to be called first and the vector must not change
        // afterwards.
        m_Slots = std::make_unique<PlayableStateMachineMixers>(&m_Mixer, 1, m_ClipObjects.data(),
                                                               (uint32_t)m_ClipObjects.size());
        // Must be set before StateMachineStart, because the start already puts the default state's
        // clips on the mixer. The workspace gets a raw pointer, while m_Slots keeps ownership.
        m_Workspace->stateMachineOutputs[0]->mixers = m_Slots.get();
        // A zero step enters the default state without moving time.
        kestrane::StateMachineStart(*m_Controller->m_StateMachineArray[0], InputFor(0.0f),
                                    *m_Workspace->stateMachineOutputs[0], Machine(),
                                    *m_Workspace->stateMachineWorkspaces[0]);
        // There is no earlier output yet, so no last frame is passed.
        Refresh(*m_Mixer, nullptr);
    }
    // One update of the machine, then the mixer evaluated into a new output: its level.
    float StepMachine(float deltaTime)
    {
        // The step comes before the evaluation: it sets the slots, clips and weights that the
        // mixer is then evaluated with.
        kestrane::StateMachineStep(*m_Controller->m_StateMachineArray[0], InputFor(deltaTime),
                                   *m_Workspace->stateMachineOutputs[0], Machine(),
                                   *m_Workspace->stateMachineWorkspaces[0]);
        // m_Last still holds the previous step's output here. An interruption started by this step
        // captures its pose from that output, so replacing m_Last before this call would make the
        // pose capture an empty frame.
        Refresh(*m_Mixer, m_Last);
        m_Last = &NewOutput();
        Evaluate(*m_Mixer, *m_Last);
        return Level(*m_Last);
    }
    kestrane::StateMachineMemory& Machine() { return *m_Memory->m_StateMachineMemory[0]; }

    AnimationStateMachineMixerPlayable* m_Mixer = nullptr;
    std::unique_ptr<PlayableStateMachineMixers> m_Slots;
    // Output of the latest StepMachine, null until the first one.
    EvalOutput* m_Last = nullptr;
    // Holds the written controller constant, so m_Controller must not be used after this allocator
    // is gone.
    kestrane::memory::ChainedAllocator m_Blocks{4096, kMemAnimation};
    std::map<uint32_t, core::string> m_Names;
    kestrane::ControllerConstant* m_Controller = nullptr;
    kestrane::ControllerMemory* m_Memory = nullptr;
    kestrane::ControllerWorkspace* m_Workspace = nullptr;
    kestrane::ControllerInput* m_ControllerInput = nullptr;
    // Indexed by clip ID, in the same order as m_ClipConstants. The machine reads the constants
    // and the mixers play the objects, so the two must line up.
    std::vector<AnimationClip*> m_ClipObjects;
    std::vector<const kestrane::ClipMuscleConstant*> m_ClipConstants;
    kestrane::ControllerClipList m_ClipList;
};

// Follows the slots through two ends: [first, second, pose] becomes [second, first, pose], then
// [first, second, pose] again. The tree that leaves slot 0 is emptied each time, ready to take the
// next state.
TEST_F(StatePlayableTest, EndingTwoTransitionsBringsTheFirstStateBackAndClearsTheOneThatLeft)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 1, 0, 0);
    AnimationStateMachineMixerPlayable* mixer = AnimationStateMachineMixerPlayable::Create(*m_Graph, 2);
    auto* first = dynamic_cast<AnimationBlendTreePlayable*>(mixer->GetSlot(0));
    auto* second = dynamic_cast<AnimationBlendTreePlayable*>(mixer->GetSlot(1));
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    // Two blend trees and the pose make three inputs, whatever the leaf count.
    EXPECT_EQ(3, mixer->GetInputCount());
    EXPECT_NE(nullptr, dynamic_cast<AnimationPosePlayable*>(mixer->GetSlot(2)));

    // Gives every clip input a weight so that a later 0 can only come from clearing. The pose
    // input sits right after the clip inputs, at index 2 for two leaves.
    const auto fill = [](AnimationBlendTreePlayable* tree, AnimationClip* clip)
    {
        for (int i = 0; i < tree->ClipInputCount(); ++i)
        {
            tree->GetClipInput(i)->SetClip(clip);
            tree->SetInputWeight(i, 0.5f);
        }
        tree->SetInputWeight(tree->ClipInputCount(), 1.0f);
    };
    // Only the second tree is filled before the first end, since that end empties the tree leaving
    // slot 0. The first tree gets its clips afterwards, while it waits in slot 1.
    fill(second, b);
    mixer->EndTransition();
    EXPECT_EQ(second, mixer->GetSlot(0));
    EXPECT_EQ(first, mixer->GetSlot(1));
    fill(first, a);
    mixer->EndTransition();
    EXPECT_EQ(first, mixer->GetSlot(0));
    EXPECT_EQ(second, mixer->GetSlot(1));
    // The second tree left slot 0 at the second end, so its clip inputs have lost both clip and
    // weight.
    for (int i = 0; i < second->ClipInputCount(); ++i)
    {
        EXPECT_EQ(nullptr, second->GetClipInput(i)->GetClip());
        EXPECT_EQ(0.0f, second->GetInputWeight(i));
    }
    EXPECT_EQ(1.0f, second->GetInputWeight(2)) << "the pose input keeps its weight";
    // The tree that became current keeps what it was given: only the leaving one is cleared.
    EXPECT_EQ(a, first->GetClipInput(0)->GetClip());
    // The slots for the next state and the pose weigh nothing outside a transition.
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1));
    EXPECT_EQ(0.0f, mixer->GetInputWeight(2));
    // Ending a transition reorders inputs that already exist, and neither the mixer nor the tree
    // reports a topology change for it.
    EXPECT_FALSE(mixer->m_TopologyChanged);
    EXPECT_FALSE(first->m_TopologyChanged);
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kNormal, mixer->GetMode());
}

// A blend of three children whose middle one has no clip: the playable has three clip inputs, of
// which two are used, without a gap between them.
TEST_F(StatePlayableTest, LeavesWithoutAClipTakeNoInputAndTheLaterLeavesTakeTheNextInputs)
{
    AnimationClip* a = NewClip("a", 1, 0, 1, 0, 0);
    AnimationClip* b = NewClip("b", 1, 0, 1, 0, 0);
    MotionDescription blend;
    blend.kind = MotionDescription::kBlend1d;
    blend.parameter = "X";
    blend.thresholds = {0.0f, 0.5f, 1.0f};
    // The IDs 0 and 1 index the clips array passed to SetState below. kNoClip marks the child that
    // must not take an input.
    blend.children = {ClipMotion(0), ClipMotion(kestrane::kNoClip), ClipMotion(1)};
    ControllerDescription description;
    description.parameters = {{"X", 1, 0.0f}};
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {StateOf("Blend", blend)};
    description.layers = {layer};
    Load(description);

    AnimationBlendTreePlayable* tree = AnimationBlendTreePlayable::Create(*m_Graph, 3);
    AnimationClip* clips[] = {a, b};
    tree->SetState(TreeOf(0), &StateAt(0), clips, 2);
    // Counts the leaves that have a clip, not the three leaf nodes of the tree.
    EXPECT_EQ(2u, tree->m_ActiveLeafCount);
    EXPECT_EQ(a, tree->GetClipInput(0)->GetClip());
    EXPECT_EQ(b, tree->GetClipInput(1)->GetClip());
    EXPECT_EQ(nullptr, tree->GetClipInput(2)->GetClip());

    // Leaves are numbered among all leaf nodes: the third leaf plays on input 1.
    kestrane::BlendTreeLeaf leaves[3];
    leaves[0].weight = 0.25f;
    leaves[0].clipID = 0;
    leaves[0].leafIndex = 0;
    leaves[1].weight = 0.75f;
    leaves[1].clipID = 1;
    leaves[1].leafIndex = 2;
    leaves[1].mirror = true;
    // An entry with clip ID -1 contributes nothing, which is why input 2 is expected at 0.
    leaves[2].clipID = -1;
    kestrane::BlendTreeOutput output;
    output.leaves = leaves;
    output.capacity = 3;
    tree->SetLeafWeights(&output, false, 0.1f);
    // Leaf 0 maps to input 0 with 0.25. Leaf 2 maps to input 1 with 0.75, because leaf 1 was
    // skipped when inputs were handed out. Using leafIndex directly as the input would put the
    // 0.75 on the empty input 2.
    EXPECT_EQ(0.25f, tree->GetInputWeight(0));
    EXPECT_EQ(0.75f, tree->GetInputWeight(1));
    EXPECT_EQ(0.0f, tree->GetInputWeight(2));
    EXPECT_EQ(2u, tree->CountWeightedClips());
}

// Value 0 passes through three sources in turn: the captured 3, the binding's default 10, and the
// -1 of the defaults given with the input.
TEST_F(StatePlayableTest, APosePlaysWhatItCapturedOrTheDefaultsWhenAsked)
{
    UseHandBinding();
    AnimationPosePlayable* pose = Create<AnimationPosePlayable>();
    BindTree(*pose);
    EvalOutput& layer = NewOutput();
    layer.values->m_FloatValues[0] = 3.0f;
    kestrane::ValueArrayMaskFill(layer.mask, true);
    // The capture is only requested here. AfterBind carries it out from the layer output and
    // clears the request.
    pose->m_CapturePending = 1;
    pose->AfterBind(m_Constant, &layer);
    EXPECT_FALSE(pose->m_CapturePending);
    // Changed after the capture, so a pose that merely pointed at the layer would give -1 below
    // instead of 3.
    layer.values->m_FloatValues[0] = -1.0f;

    EvalOutput& output = NewOutput();
    Evaluate(*pose, output);
    EXPECT_EQ(3.0f, output.values->m_FloatValues[0]);
    EXPECT_TRUE(output.mask->m_FloatValues[0]);
    // Asking for defaults wins over the captured values, which are still there.
    pose->m_UseDefaults = 1;
    Evaluate(*pose, output);
    EXPECT_EQ(10.0f, output.values->m_FloatValues[0]);
    // Reuses the layer's values, now -1, as replacement defaults. They take precedence over the
    // binding's 10.
    m_Input.defaultValues = layer.values;
    Evaluate(*pose, output);
    EXPECT_EQ(-1.0f, output.values->m_FloatValues[0]) << "the input's replacement defaults";
}

// Drives the mixer's slots directly, without a state machine. The interruption turns [current,
// next, pose] into [pose, next, current], and its end gives [next, current, pose].
TEST_F(StatePlayableTest, AnInterruptedTransitionKeepsItsCapturedPoseCurrentUntilItEnds)
{
    AnimationClip* a = NewClip("a", 1, 0, 0, 2, 2);
    AnimationClip* b = NewClip("b", 1, 0, 0, 6, 6);
    UseClips({a, b});
    AnimationStateMachineMixerPlayable* mixer = AnimationStateMachineMixerPlayable::Create(*m_Graph, 1);
    auto* current = dynamic_cast<AnimationBlendTreePlayable*>(mixer->GetSlot(0));
    auto* next = dynamic_cast<AnimationBlendTreePlayable*>(mixer->GetSlot(1));
    AnimationPlayable* pose = mixer->GetSlot(2);
    current->GetClipInput(0)->SetClip(a);
    current->SetInputWeight(0, 1.0f);
    next->GetClipInput(0)->SetClip(b);
    next->SetInputWeight(0, 1.0f);

    // The pose moves to slot 0 in place of the state that was current, and that state's tree waits
    // in slot 2 at weight 0, so it no longer adds to the blend.
    mixer->StartInterruption(true, false);
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kInterrupted, mixer->GetMode());
    EXPECT_EQ(pose, mixer->GetSlot(0));
    EXPECT_EQ(next, mixer->GetSlot(1));
    EXPECT_EQ(current, mixer->GetSlot(2));
    EXPECT_EQ(0.0f, mixer->GetInputWeight(2));
    EXPECT_TRUE(static_cast<AnimationPosePlayable*>(pose)->m_IKOnFeet);

    // The layer's last output, level 4, is captured and cross-faded with the next state.
    BindTree(*mixer);
    // Requested before AfterBind, which takes the pose from the layer output passed to it.
    static_cast<AnimationPosePlayable*>(pose)->m_CapturePending = 1;
    EvalOutput& layer = NewOutput();
    layer.values->m_FloatValues[m_LevelSlot] = 4.0f;
    kestrane::ValueArrayMaskFill(layer.mask, true);
    mixer->AfterBind(m_Constant, &layer);
    // Set by hand because no step runs here. The blend is 0.5 * 4 + 0.5 * 6 = 5, while clip a in
    // place of the pose would give 0.5 * 2 + 0.5 * 6 = 4.
    mixer->SetInputWeight(0, 0.5f);
    mixer->SetInputWeight(1, 0.5f);
    EvalOutput& output = NewOutput();
    Evaluate(*mixer, output);
    EXPECT_NEAR(5.0f, Level(output), 1e-4f);

    mixer->SyncToRecordedTransition(true, false);
    EXPECT_EQ(pose, mixer->GetSlot(0)) << "still in the recorded transition";
    // Leaving the recorded transition promotes the next state, returns the pose to slot 2 and
    // drops its foot IK flag.
    mixer->SyncToRecordedTransition(false, false);
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kNormal, mixer->GetMode());
    EXPECT_EQ(next, mixer->GetSlot(0));
    EXPECT_EQ(current, mixer->GetSlot(1));
    EXPECT_EQ(pose, mixer->GetSlot(2));
    EXPECT_FALSE(static_cast<AnimationPosePlayable*>(pose)->m_IKOnFeet);
}

// Clip a holds level 2 and clip b level 6, so the evaluated level shows directly how much of each
// state is playing.
TEST_F(StatePlayableTest, TheStepCrossFadesRealMixersWithTheWeightsItSets)
{
    AnimationClip* a = NewClip("a", 1, 0, 0, 2, 2);
    AnimationClip* b = NewClip("b", 1, 0, 0, 6, 6);
    UseClips({a, b});
    TransitionDescription go;
    go.destination = "B";
    go.duration = 0.5f;
    // The duration is then counted in seconds, which is what makes 0.125 s a quarter of the
    // transition.
    go.hasFixedDuration = true;
    go.conditions.push_back({1, "Go", 0.0f});
    StateDescription first = StateOf("A", ClipMotion(0));
    first.transitions = {go};
    ControllerDescription description;
    description.parameters = {{"Go", 4, 0.0f}};
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {first, StateOf("B", ClipMotion(1))};
    description.layers = {layer};
    Load(description);

    StartMachine(1);
    AnimationStateMachineMixerPlayable* mixer = m_Mixer;
    kestrane::StateMachineMemory& memory = Machine();
    const auto step = [this](float deltaTime) { return StepMachine(deltaTime); };
    auto* treeA = dynamic_cast<AnimationBlendTreePlayable*>(mixer->GetSlot(0));
    EXPECT_EQ(a, treeA->GetClipInput(0)->GetClip());
    EXPECT_NEAR(2.0f, step(0.1f), 1e-4f);

    SetBool("Go", true);
    // A zero step lets the transition start at time 0, so the next step's 0.125 s is all the time
    // it has run.
    step(0.0f);
    EXPECT_TRUE(memory.m_InTransition);
    auto* treeB = dynamic_cast<AnimationBlendTreePlayable*>(mixer->GetSlot(1));
    EXPECT_EQ(b, treeB->GetClipInput(0)->GetClip());
    // A bool keeps its value when a transition uses it, unlike a trigger, so the test turns it off
    // itself.
    SetBool("Go", false);
    // 0.125 s of a 0.5 s transition: a quarter of the way.
    const float level = step(0.125f);
    const float t = memory.m_TransitionTime;
    EXPECT_NEAR(0.25f, t, 1e-4f);
    EXPECT_NEAR(1.0f - t, mixer->GetInputWeight(0), 1e-5f);
    EXPECT_NEAR(t, mixer->GetInputWeight(1), 1e-5f);
    // With t at 0.25 this is 0.75 * 2 + 0.25 * 6 = 3.
    EXPECT_NEAR((1.0f - t) * 2.0f + t * 6.0f, level, 1e-4f);

    // The total of 0.625 s is past the 0.5 s duration, so the transition ends within this step.
    step(0.5f);
    EXPECT_FALSE(memory.m_InTransition);
    EXPECT_NEAR(6.0f, step(0.1f), 1e-4f) << "promoted";
    EXPECT_EQ(treeB, mixer->GetSlot(0));
    EXPECT_EQ(treeA, mixer->GetSlot(1));
    // The trees have swapped slots, and the one that left is emptied as in the direct
    // EndTransition test.
    EXPECT_EQ(nullptr, treeA->GetClipInput(0)->GetClip());
}
// A starts towards B, and halfway there a transition to C cuts in. From then on C blends with the
// frozen mix of A and B rather than with either state.
TEST_F(StatePlayableTest, AnInterruptionThroughTheStepCrossFadesTheCapturedPoseIntoTheNewState)
{
    AnimationClip* a = NewClip("a", 1, 0, 0, 2, 2);
    AnimationClip* b = NewClip("b", 1, 0, 0, 6, 6);
    AnimationClip* c = NewClip("c", 1, 0, 0, 20, 20);
    UseClips({a, b, c});
    TransitionDescription toB;
    toB.destination = "B";
    toB.duration = 0.5f;
    toB.hasFixedDuration = true;
    // Lets transitions of the source state, here A, interrupt this one.
    toB.interruptionSource = kestrane::kInterruptionSource;
    toB.conditions.push_back({1, "Go", 0.0f});
    // Copies the duration and interruption source too; only the destination and condition are
    // replaced.
    TransitionDescription toC = toB;
    toC.destination = "C";
    toC.conditions = {{1, "Other", 0.0f}};
    StateDescription first = StateOf("A", ClipMotion(0));
    // Ordered interruption lets only transitions before the running one cut in.
    first.transitions = {toC, toB};
    ControllerDescription description;
    description.parameters = {{"Go", 4, 0.0f}, {"Other", 4, 0.0f}};
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {first, StateOf("B", ClipMotion(1)), StateOf("C", ClipMotion(2))};
    description.layers = {layer};
    Load(description);

    StartMachine(1);
    AnimationStateMachineMixerPlayable* mixer = m_Mixer;
    kestrane::StateMachineMemory& memory = Machine();
    const auto step = [this](float deltaTime) { return StepMachine(deltaTime); };
    step(0.1f);
    SetBool("Go", true);
    step(0.0f);
    SetBool("Go", false);
    // 0.25 s of 0.5 s gives 0.5 * 2 + 0.5 * 6 = 4, the level the pose captures later.
    const float halfway = step(0.25f);
    EXPECT_NEAR(4.0f, halfway, 1e-4f) << "A and B at 0.5 each";

    SetBool("Other", true);
    const float interrupted = step(0.125f);
    SetBool("Other", false);
    EXPECT_TRUE(memory.m_InInterruptedTransition);
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kInterrupted, mixer->GetMode());
    auto* pose = dynamic_cast<AnimationPosePlayable*>(mixer->GetSlot(0));
    ASSERT_NE(nullptr, pose);
    auto* next = dynamic_cast<AnimationBlendTreePlayable*>(mixer->GetSlot(1));
    ASSERT_NE(nullptr, next);
    EXPECT_EQ(c, next->GetClipInput(0)->GetClip());
    // The weight is read from the mixer, so the check holds however far the new transition got in
    // its first step. A weight of 0.25, for example, gives 0.75 * 4 + 0.25 * 20 = 8.
    const float w = mixer->GetInputWeight(1);
    EXPECT_NEAR((1.0f - w) * halfway + w * 20.0f, interrupted, 1e-3f) << "the pose captured from the last frame";

    // The captured pose stays current while the transition runs, and the mixer is normal again once it ends.
    const float later = step(0.125f);
    EXPECT_EQ(pose, mixer->GetSlot(0));
    // Still blends from the level at the interruption: a pose captured anew each frame would drift
    // towards 20.
    EXPECT_NEAR((1.0f - mixer->GetInputWeight(1)) * halfway + mixer->GetInputWeight(1) * 20.0f, later, 1e-3f);
    // One second is more than the 0.5 s duration, so C is alone afterwards and the next step gives
    // its plain level of 20.
    step(1.0f);
    EXPECT_NEAR(20.0f, step(0.1f), 1e-4f);
    EXPECT_EQ(AnimationStateMachineMixerPlayable::kNormal, mixer->GetMode());
    EXPECT_EQ(next, mixer->GetSlot(0));
}
} // namespace stateplayabletest
} // namespace
