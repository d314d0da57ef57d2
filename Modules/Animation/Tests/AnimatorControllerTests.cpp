// The animator controller asset: a new asset's answers, its stored form in every pass with its data block, the
// table of strings and the behaviour ranges, what a read refuses (and what an Animator given such a controller
// says) and what ClearData leaves, and the messages it passes on from its clips.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/Tests/TransferTestHelpers.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// Hears what a controller tells its users.
class ControllerUserWitness : public NamedObject
{
    ZORVA_DECLARE_OBJECT(ControllerUserWitness, NamedObject)
public:
    // The list is built with this object as its owner; the test links it to the controller's list
    // of users so that messages reach the witness.
    ControllerUserWitness(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), users(this) {}
    static void InitializeClass()
    {
        // Ties the message to OnModifyController for this type; the class registration below names
        // this function as its initializer.
        RegisterMessageCallback<&ControllerUserWitness::OnModifyController>(kDidModifyAnimatorController);
    }
    void OnModifyController() { ++modified; }
    UserList users;
    // Counts the messages received, so that a test can tell one notice from two.
    int modified = 0;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ControllerUserWitness, 922551, kTypeNoFlags,
                                      &ControllerUserWitness::InitializeClass, nullptr, nullptr)
template <class TransferFunction> void ControllerUserWitness::Transfer(TransferFunction& transfer)
{
    // Passes on just what the base class stores: the count and the list of users are not part of
    // the object's data.
    Super::Transfer(transfer);
}
ZORVA_REGISTER_TEST_CLASS(ControllerUserWitness)

namespace
{
namespace animatorcontrollertest
{
using namespace kestrane;

// One layer over one machine of stateCount states that play nothing; state 0 has one transition to
// destination.
ControllerConstant* BuildBlock(RuntimeBaseAllocator& allocator, uint32_t stateCount, uint32_t destination)
{
    // Every record comes from the given allocator, so the block lives in the memory of the
    // controller whose allocator is passed. The state count must be at least 1 because state 0
    // receives the transition. The destination is written unchecked, which lets a test build a
    // block that points outside its machine.
    StateMachineConstant* machine = CreateRecord<StateMachineConstant>(allocator);
    // One layer plays this machine, so each state below has an index array of length one, with an
    // entry for that layer.
    machine->m_SynchronizedLayerCount = 1;
    machine->m_StateConstantCount = stateCount;
    machine->m_StateConstantArray =
        AllocateOffsetPtrArray<StateConstant>(allocator, stateCount, OffsetPtr<StateConstant>());
    for (uint32_t s = 0; s < stateCount; ++s)
    {
        StateConstant* state = CreateRecord<StateConstant>(allocator);
        // The IDs run on from 600, so that a reader can tell the states apart: state 2 has 602.
        state->m_NameID = 600 + s;
        state->m_BlendTreeConstantIndexCount = 1;
        state->m_BlendTreeConstantIndexArray = AllocateArray<int32_t>(allocator, 1);
        // An index of -1 means that the state has no blend tree for that layer.
        state->m_BlendTreeConstantIndexArray[0] = -1;
        machine->m_StateConstantArray[s] = state;
    }
    TransitionConstant* transition = CreateRecord<TransitionConstant>(allocator);
    transition->m_DestinationState = destination;
    machine->m_StateConstantArray[0]->m_TransitionConstantCount = 1;
    machine->m_StateConstantArray[0]->m_TransitionConstantArray =
        AllocateOffsetPtrArray<TransitionConstant>(allocator, 1, OffsetPtr<TransitionConstant>());
    machine->m_StateConstantArray[0]->m_TransitionConstantArray[0] = transition;

    ControllerConstant* constant = CreateRecord<ControllerConstant>(allocator);
    constant->m_LayerCount = 1;
    constant->m_LayerArray = AllocateOffsetPtrArray<LayerConstant>(allocator, 1, OffsetPtr<LayerConstant>());
    constant->m_LayerArray[0] = CreateRecord<LayerConstant>(allocator);
    constant->m_StateMachineCount = 1;
    constant->m_StateMachineArray =
        AllocateOffsetPtrArray<StateMachineConstant>(allocator, 1, OffsetPtr<StateMachineConstant>());
    constant->m_StateMachineArray[0] = machine;
    // There are no parameters, so the array of values has length 0. It is made first because the
    // default values are laid out from it.
    constant->m_Values = CreateValueArrayConstant(kLastType, 0, allocator);
    constant->m_DefaultValues = CreateValueArray(constant->m_Values.Get(), allocator);
    return constant;
}

// New records what it creates in m_Objects and TearDown destroys it, so a test must not destroy
// these objects itself.
class AnimatorControllerTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
        // An Animator's private graph goes with the director's next commands.
        GetDirectorManager().ProcessCommands();
        EngineTest::TearDown();
    }
    // The object is recorded before it is returned, so it is destroyed even when an ASSERT ends
    // the test early.
    template <class T> T* New()
    {
        T* object = CreateObjectFromCode<T>();
        m_Objects.push_back(object);
        return object;
    }
    // A controller holding a three-state block, key 7 "Slide" and 9 "Back", three ranges out of key order.
    AnimatorController* NewFilledController(uint32_t destination = 1)
    {
        AnimatorController* controller = New<AnimatorController>();
        // 2048 is the size stored with the block, and the reading tests expect a reservation of
        // that size. The names leave out key 8, between 7 and 9, so that a lookup of a missing key
        // can be tried.
        controller->SetControllerData(BuildBlock(controller->GetAllocatorForBuilding(), 3, destination), 2048,
                                      RuntimeAnimatorController::AnimationClipVector(kMemAnimation),
                                      {{7, core::string("Slide")}, {9, core::string("Back")}});
        // The getter gives a constant description, so the cast is what lets the test fill the
        // ranges in place.
        StateMachineBehaviourVectorDescription& description = const_cast<StateMachineBehaviourVectorDescription&>(
            *controller->GetStateMachineBehaviourVectorDescription());
        // The loop gives state 30 layer 0 and index 0, state 10 layer 1 and index 1, and state 20
        // layer 2 and index 2, each range being one index long. The order is deliberately not that
        // of the keys, so a read that sorted them would be noticed.
        const uint32_t ids[] = {30, 10, 20};
        for (uint32_t i = 0; i < 3; ++i)
        {
            std::pair<StateKey, StateRange> pair;
            pair.first.m_StateID = ids[i];
            pair.first.m_LayerIndex = (int32_t)i;
            pair.second.m_StartIndex = i;
            pair.second.m_Count = 1;
            description.m_StateMachineBehaviourRanges.push_back(pair);
            description.m_StateMachineBehaviourIndices.push_back(i);
        }
        return controller;
    }

    // Objects to destroy in TearDown, in the order of their creation.
    std::vector<Object*> m_Objects;
};

TEST_F(AnimatorControllerTest, ANewControllerHasNoBlockNoBindingAndNoNames)
{
    AnimatorController* controller = New<AnimatorController>();
    EXPECT_TRUE(controller->GetMultiThreadedStateMachine());
    EXPECT_EQ(nullptr, controller->GetControllerConstant());
    EXPECT_EQ(nullptr, controller->GetAnimationSetBindings());
    EXPECT_TRUE(controller->GetAnimationClips().empty());
    // A key that is not in the table gives an empty string, not a failure.
    EXPECT_EQ(core::string(), controller->StringFromID(7));
    // The allocator has taken no memory before a block is built or read.
    EXPECT_EQ(nullptr, controller->GetAllocator().GetFirstBlock());
}

TEST_F(AnimatorControllerTest, TheFastAndTheTolerantPassesReadBackTheBlockTheNamesAndTheRanges)
{
    AnimatorController* source = NewFilledController();
    // The tree describes the layout of the source's fields. The tolerant read needs it beside the
    // bytes, while the fast read takes the bytes alone.
    const TypeTree tree = transfertest::BuildTree(*source, "AnimatorController");
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    EXPECT_EQ(5, tree.Root().GetNode().m_Version);
    std::vector<std::string> fields;
    // Walks the direct children of the root, so that the comparison below fixes both the names of
    // the fields and their order.
    for (TypeTreeIterator field = tree.Root().Children(); !field.IsNull(); field = field.Next())
        fields.push_back(field.Name());
    EXPECT_EQ((std::vector<std::string>{"m_Name", "m_ControllerSize", "m_Controller", "m_TOS", "m_AnimationClips",
                                        "m_StateMachineBehaviourVectorDescription", "m_StateMachineBehaviours",
                                        "m_MultiThreadedStateMachine"}),
              fields);
    EXPECT_STREQ("ControllerConstant", TypeTreeFindByPath(tree.Root(), "m_Controller").Type());
    EXPECT_STREQ(
        "map", TypeTreeFindByPath(tree.Root(), "m_StateMachineBehaviourVectorDescription.m_StateMachineBehaviourRanges")
                   .Type());

    AnimatorController* fast = New<AnimatorController>();
    // The count returned is that of the bytes consumed; equality means that the read stopped
    // exactly at the end of the data.
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(*fast, bytes));
    AnimatorController* tolerant = New<AnimatorController>();
    transfertest::ReadTolerant(*tolerant, "AnimatorController", bytes, tree);
    for (AnimatorController* read : {fast, tolerant})
    {
        SCOPED_TRACE(read == fast ? "fast" : "tolerant");
        ControllerConstant* constant = read->GetControllerConstant();
        ASSERT_NE(nullptr, constant);
        ASSERT_EQ(3u, constant->m_StateMachineArray[0]->m_StateConstantCount);
        // State 2 was given the ID 600 + 2, so this reaches the last state through two levels of
        // arrays.
        EXPECT_EQ(602u, constant->m_StateMachineArray[0]->m_StateConstantArray[2]->m_NameID);
        EXPECT_EQ(2048u, read->GetControllerSize());
        // The stored size was reserved: the block lies in one piece of that size.
        ASSERT_NE(nullptr, read->GetAllocator().GetFirstBlock());
        // A second piece would mean that the block had outgrown, or had not used, the reservation
        // made from the stored size.
        EXPECT_EQ(nullptr, read->GetAllocator().GetFirstBlock()->next);
        EXPECT_EQ(2048u, read->GetAllocator().GetFirstBlock()->capacity);
        EXPECT_EQ(core::string("Back"), read->StringFromID(9));
        // Key 8 lies between two keys that exist, so a lookup that settled for a neighbour would
        // return "Slide" or "Back" here.
        EXPECT_EQ(core::string(), read->StringFromID(8));
        const StateMachineBehaviourRanges& ranges =
            read->GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourRanges;
        ASSERT_EQ(3u, ranges.size());
        // The ranges come back as they were pushed, 30 then 10 then 20, although they are stored
        // under the type "map". The third is the one with layer 2 and start index 2.
        EXPECT_EQ(30u, ranges[0].first.m_StateID);
        EXPECT_EQ(10u, ranges[1].first.m_StateID);
        EXPECT_EQ(2, ranges[2].first.m_LayerIndex);
        EXPECT_EQ(2u, ranges[2].second.m_StartIndex);
        EXPECT_TRUE(read->GetMultiThreadedStateMachine());
    }
}

TEST_F(AnimatorControllerTest, ADuplicateKeyInTheNamesKeepsItsFirstText)
{
    AnimatorController* source = New<AnimatorController>();
    // One-letter names under neighbouring keys give short stored pairs that are easy to find in
    // the bytes.
    source->SetControllerData(BuildBlock(source->GetAllocatorForBuilding(), 3, 1), 0,
                              RuntimeAnimatorController::AnimationClipVector(kMemAnimation),
                              {{7, core::string("A")}, {8, core::string("B")}});
    std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    // A stored pair is the key in four bytes, low byte first, then the length of the text in four
    // bytes, then the text. Overwriting the first byte found turns key 8 into 7 and leaves the
    // rest of the stream as it was.
    const uint8_t secondPair[] = {8, 0, 0, 0, 1, 0, 0, 0, 'B'};
    auto found = std::search(bytes.begin(), bytes.end(), std::begin(secondPair), std::end(secondPair));
    // Without a match the write below would go through the end iterator, so the test stops here.
    ASSERT_NE(bytes.end(), found);
    *found = 7;
    AnimatorController* read = New<AnimatorController>();
    transfertest::ReadFast(*read, bytes);
    // The pair with "B" is dropped, not kept beside the first one, and "A" is not overwritten.
    EXPECT_EQ(1u, read->GetTOS().size());
    EXPECT_EQ(core::string("A"), read->StringFromID(7));
}

TEST_F(AnimatorControllerTest, ABlockWhoseTransitionLeavesItsMachineIsRefused)
{
    // The machine has states 0 to 2, so 12 leads outside it. Writing does not check this; the read
    // does.
    AnimatorController* source = NewFilledController(12);
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    AnimatorController* read = New<AnimatorController>();
    transfertest::ReadFast(*read, bytes);
    EXPECT_EQ(nullptr, read->GetControllerConstant());
    // The refused block's memory is given back too, not merely left without a pointer to it.
    EXPECT_EQ(nullptr, read->GetAllocator().GetFirstBlock());
    // The rest of the asset still reads.
    EXPECT_EQ(core::string("Slide"), read->StringFromID(7));
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Without a block, waking the controller builds no bindings and does not fail.
    EXPECT_EQ(nullptr, read->GetAnimationSetBindings());

    // An Animator given it says that nothing will play, when given it enabled and each time its game object
    // comes back (its controller restarts then, not when only the component is switched); a controller with
    // its block says nothing.
    read->SetName("Broken");
    const char* const message = "The Animator Controller (Broken) you have used is not valid. Animations will not play";
    // The list of component names ends with a null pointer, as a variable argument list needs its
    // end marked.
    GameObject& holder = CreateGameObject("Holder", "Transform", "Animator", nullptr);
    m_Objects.push_back(&holder);
    Animator& animator = *holder.QueryComponent<Animator>();
    // Capturing starts after the read and the wake, so the counts below cover what the Animator
    // logs from here on.
    LogCapture log;
    animator.SetRuntimeAnimatorController(read);
    // The broken controller is still taken and returned; the message goes with it and does not
    // replace it.
    EXPECT_EQ(read, animator.GetRuntimeAnimatorController());
    EXPECT_EQ(1, log.Count(message));
    // Switching the component off and on leaves the count at 1, whereas the same with the game
    // object below takes it to 2.
    animator.SetEnabled(false);
    animator.SetEnabled(true);
    EXPECT_EQ(1, log.Count(message));
    holder.SetActive(false);
    holder.SetActive(true);
    EXPECT_EQ(2, log.Count(message));
    // The valid controller replaces the broken one, so the game object's next return adds nothing
    // and the count stays at 2.
    animator.SetRuntimeAnimatorController(NewFilledController());
    holder.SetActive(false);
    holder.SetActive(true);
    EXPECT_EQ(2, log.Count(message));
    // The total equals the count of the expected message, so nothing else was logged along the
    // way.
    EXPECT_EQ(2u, log.Entries().size());
}

TEST_F(AnimatorControllerTest, AStoredSizeBeyondTheStreamReservesNothing)
{
    AnimatorController* source = NewFilledController();
    std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    // m_ControllerSize follows the name (its length, its bytes, padded to 4): an empty name takes 4 bytes.
    const uint32_t huge = 0xFFFFFF00u;
    // Replaces the stored 2048 with a size of nearly 4 GiB, far more than the bytes that follow
    // could hold.
    std::memcpy(bytes.data() + 4, &huge, 4);
    AnimatorController* read = New<AnimatorController>();
    // The size steers just the reservation: the block and the fields after it are still read to
    // the last byte.
    EXPECT_EQ(bytes.size(), transfertest::ReadFast(*read, bytes));
    ASSERT_NE(nullptr, read->GetControllerConstant());
    ASSERT_NE(nullptr, read->GetAllocator().GetFirstBlock());
    // With the stored size set aside, the first piece has the allocator's usual block size.
    EXPECT_EQ(read->GetAllocator().GetBlockSize(), read->GetAllocator().GetFirstBlock()->capacity);
}

// The second read goes into a controller that already has a block and bindings. The pointers taken
// after the first round are compared with those after the second, so both must have stayed in
// place.
TEST_F(AnimatorControllerTest, ReadingTwiceIntoOneControllerBuildsOneBinding)
{
    AnimatorController* source = NewFilledController();
    const std::vector<uint8_t> bytes = transfertest::WriteFast(*source);
    AnimatorController* read = New<AnimatorController>();
    transfertest::ReadFast(*read, bytes);
    ControllerConstant* first = read->GetControllerConstant();
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    AnimationSetBindings* binding = read->GetAnimationSetBindings();
    // Needed before the comparison below, which two null pointers would satisfy as well.
    ASSERT_NE(nullptr, binding);
    transfertest::ReadFast(*read, bytes);
    read->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(binding, read->GetAnimationSetBindings());
    EXPECT_EQ(first, read->GetControllerConstant());
    // Goes through the pointer taken before the second read, so the block behind it must still be
    // whole.
    EXPECT_EQ(3u, first->m_StateMachineArray[0]->m_StateConstantCount);
}

TEST_F(AnimatorControllerTest, ClearDataLeavesNoBlockNoNamesAndAnEmptyAllocator)
{
    AnimatorController* controller = NewFilledController();
    ASSERT_NE(nullptr, controller->GetControllerConstant());
    // Waking the controller builds the bindings, so that ClearData has something to remove; the
    // checks on either side make sure that the null results below mean a change.
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(nullptr, controller->GetAnimationSetBindings());
    controller->ClearData();
    EXPECT_EQ(nullptr, controller->GetControllerConstant());
    EXPECT_EQ(nullptr, controller->GetAnimationSetBindings());
    EXPECT_EQ(nullptr, controller->GetAllocator().GetFirstBlock());
    EXPECT_EQ(core::string(), controller->StringFromID(7));
    // The description itself remains and can still be asked for; it is its ranges that are gone.
    EXPECT_TRUE(controller->GetStateMachineBehaviourVectorDescription()->m_StateMachineBehaviourRanges.empty());
    EXPECT_TRUE(controller->GetMultiThreadedStateMachine());
}

TEST_F(AnimatorControllerTest, AChangedOrDeletedClipIsPassedOnToTheControllersUsers)
{
    AnimationClip* clip = New<AnimationClip>();
    AnimatorController* controller = New<AnimatorController>();
    RuntimeAnimatorController::AnimationClipVector clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(clip));
    // The controller is given the clip before it wakes. The messages sent below start at the clip
    // and have to pass through the controller to reach the witness.
    controller->SetControllerData(BuildBlock(controller->GetAllocatorForBuilding(), 3, 1), 0, clips, {});
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    ControllerUserWitness* user = New<ControllerUserWitness>();
    UserList::Link(user->users, controller->GetControllerUsers());

    // The clip speaks of a motion, while the witness listens for a modified controller, so a count
    // means that the controller translated the message.
    clip->NotifyUsers(kDidModifyMotion);
    EXPECT_EQ(1, user->modified);
    clip->NotifyUsers(kDidDeleteMotion);
    // A deleted motion reaches the users as the same message as a changed one, which takes the
    // count from 1 to 2.
    EXPECT_EQ(2, user->modified);
}
TEST_F(AnimatorControllerTest, AWrittenControllerNamesItsStatesTransitionsAndParametersByHash)
{
    using namespace controllerwriter;
    ControllerDescription description;
    // One parameter of each of three kinds, in an order the checks rely on: "Speed" is value 0,
    // "Again" value 1 and "Mode" value 2.
    description.parameters = {{"Speed", kFloatType, 1.0f}, {"Again", kTriggerType, 0.0f}, {"Mode", kInt32Type, 2.0f}};
    MotionDescription slide;
    slide.kind = MotionDescription::kClip;
    // The state takes a speed of 1 and names "Speed" as the parameter for it, which the writer
    // stores as a hash.
    StateDescription forward{"Slide", "", slide, 1.0f, "Speed", true, {}};
    TransitionDescription again;
    // Destinations are given by name and become indexes when written: "Back" is the second state,
    // hence 1.
    again.destination = "Back";
    again.conditions = {{kConditionIf, "Again", 0.0f}};
    forward.transitions.push_back(again);
    MotionDescription blend;
    blend.kind = MotionDescription::kBlend1d;
    blend.parameter = "Speed";
    blend.thresholds = {0.0f, 1.0f};
    blend.children = {slide, slide};
    StateDescription back{"Back", "", blend, -1.0f, "", false, {}};
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {forward, back};
    layer.defaultState = "Slide";
    description.layers.push_back(layer);

    AnimatorController* controller = New<AnimatorController>();
    AnimatorController::TOSMap names;
    // The records are built in the controller's allocator, and the texts behind the hashes are
    // added to names.
    ControllerConstant* constant = WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(ValidateControllerConstant(constant, 1));
    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    const StateConstant& first = *machine.m_StateConstantArray[0];
    EXPECT_EQ(HashName("Slide"), first.m_NameID);
    // The full path is the layer's name, a dot and the state's name, hashed as one text, and so
    // differs from the hash of the name alone.
    EXPECT_EQ(HashName("Base.Slide"), first.m_FullPathID);
    EXPECT_EQ(HashName("Speed"), first.m_SpeedParamID);
    EXPECT_EQ(1u, first.m_TransitionConstantArray[0]->m_DestinationState);
    EXPECT_EQ(HashName("Again"), first.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventID);
    EXPECT_EQ(-1.0f, machine.m_StateConstantArray[1]->m_Speed);
    const BlendTreeConstant& tree = *machine.m_StateConstantArray[1]->m_BlendTreeConstantArray[0];
    // The blend itself is node 0 and its two clips follow as nodes 1 and 2. Node 2 is therefore
    // the second child, which plays clip 0.
    ASSERT_EQ(3u, tree.m_NodeCount);
    EXPECT_EQ(0u, tree.m_NodeArray[2]->m_ClipID);
    // The trigger's value lives with the bools; defaults per kind.
    const ValueArrayConstant& values = *constant->m_Values;
    // Indexes count within a kind, not over the whole list: "Again" is the second parameter but
    // the first among the bools, so its index is 0.
    EXPECT_EQ(0u, values.m_ValueArray[1].m_Index);
    EXPECT_EQ(1.0f, constant->m_DefaultValues->m_FloatValues[0]);
    // "Mode" was described with the float 2.0 and is stored as the integer 2, first among the
    // integers.
    EXPECT_EQ(2, constant->m_DefaultValues->m_IntValues[0]);
    EXPECT_EQ(1u, constant->m_DefaultValues->m_BoolCount);
    // The table leads from a hash back to its text, here for a state's short name.
    EXPECT_EQ(core::string("Back"), names[HashName("Back")]);

    // A transition to a state the layer lacks writes nothing.
    description.layers[0].states[0].transitions[0].destination = "Missing";
    // The name cannot be turned into an index, so the writer returns null instead of a partly
    // usable block.
    EXPECT_EQ(nullptr, WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names));
}
TEST_F(AnimatorControllerTest, AWrittenControllerHoldsSelectorsPlanesSynchronizedLayersAndMasks)
{
    using namespace controllerwriter;
    ControllerDescription description;
    description.parameters = {{"X", kFloatType, 0.0f}, {"Y", kFloatType, 0.0f}, {"Go", kBoolType, 0.0f}};
    MotionDescription clip;
    clip.kind = MotionDescription::kClip;
    MotionDescription cartesian;
    cartesian.kind = MotionDescription::kBlend2d;
    cartesian.blendType = kBlendFreeformCartesian2D;
    cartesian.parameter = "X";
    cartesian.parameterY = "Y";
    cartesian.children = {clip, clip, clip};
    // Positions go with children by their index, and the pair checks below use these three points.
    cartesian.positions = {{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 2.0f}};
    // Copied from the first plane to keep its parameters X and Y; the type, the children and the
    // positions are then replaced.
    MotionDescription directional = cartesian;
    directional.blendType = kBlendFreeformDirectional2D;
    directional.children = {clip, clip};
    directional.positions = {{1.0f, 0.0f}, {0.0f, 2.0f}};
    LayerDescription base;
    base.name = "Base";
    // "Plane" is state 0 and "Turn" is state 1. The transition of "Plane" names a selector, not a
    // state, to show that the two share one space of destinations.
    base.states = {{"Plane", "", cartesian, 1.0f, "", false, {{"Exit", {}}}},
                   {"Turn", "", directional, 1.0f, "", false, {}}};
    // "Entry" is selector 0 and leads to a state when "Go" is set; "Exit" is selector 1 and leads
    // back to "Entry" without a condition.
    base.selectors = {{"Entry", true, {{"Turn", {{kConditionIf, "Go", 0.0f}}}}}, {"Exit", false, {{"Entry", {}}}}};
    LayerDescription upper;
    upper.name = "Upper";
    // The layer lists no states of its own: it follows those of "Base" and gives a motion of its
    // own just for "Turn".
    upper.synchronizedWith = "Base";
    upper.synchronizedMotions = {{"Turn", clip}};
    upper.mask = {{"Hips/Spine", 0.5f}};
    upper.bodyMask = kestrane::HumanPoseMask();
    upper.bodyMask.Set(1, true);
    // The order matters, since a layer can be synchronized only with one that comes before it.
    description.layers = {base, upper};

    AnimatorController* controller = New<AnimatorController>();
    AnimatorController::TOSMap names;
    ControllerConstant* constant = WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
    ASSERT_NE(nullptr, constant);
    EXPECT_TRUE(ValidateControllerConstant(constant, 1));

    // Selectors follow the states as destinations; a selector may lead to another.
    ASSERT_EQ(1u, constant->m_StateMachineCount);
    const StateMachineConstant& machine = *constant->m_StateMachineArray[0];
    // "Exit" is selector 1, so its destination is the key plus 1. A plain state keeps its bare
    // index, as the transition of "Entry" to "Turn" shows with 1.
    EXPECT_EQ(kSelectorStateEncodeKey + 1,
              machine.m_StateConstantArray[0]->m_TransitionConstantArray[0]->m_DestinationState);
    ASSERT_EQ(2u, machine.m_SelectorStateConstantCount);
    const SelectorStateConstant& entry = *machine.m_SelectorStateConstantArray[0];
    EXPECT_TRUE(entry.m_IsEntry);
    EXPECT_EQ(HashName("Base.Entry"), entry.m_FullPathID);
    EXPECT_EQ(1u, entry.m_TransitionConstantArray[0]->m_Destination);
    EXPECT_EQ(HashName("Go"), entry.m_TransitionConstantArray[0]->m_ConditionConstantArray[0]->m_EventID);
    EXPECT_FALSE(machine.m_SelectorStateConstantArray[1]->m_IsEntry);
    // "Entry" is selector 0, so the key stands without an addition.
    EXPECT_EQ(kSelectorStateEncodeKey,
              machine.m_SelectorStateConstantArray[1]->m_TransitionConstantArray[0]->m_Destination);

    // Cartesian pairs (i, j) at i + 3j: the step from ci to cj and the inverse of its squared length; every
    // other child is a neighbour.
    const BlendTreeNodeConstant& plane = *machine.m_StateConstantArray[0]->m_BlendTreeConstantArray[0]->m_NodeArray[0];
    EXPECT_EQ(HashName("Y"), plane.m_BlendEventYID);
    const Blend2dDataConstant& planeData = *plane.m_Blend2dData;
    // Three children give 3 x 3 ordered pairs, a child with itself included.
    ASSERT_EQ(9u, planeData.m_ChildPairVectorCount);
    // Index 3 is the pair (0, 1): from (0, 0) to (1, 0) the step is (1, 0), its squared length 1
    // and the inverse 1.
    EXPECT_EQ(1.0f, planeData.m_ChildPairVectorArray[0 + 1 * 3].x);
    EXPECT_EQ(1.0f, planeData.m_ChildPairAvgMagInvArray[0 + 1 * 3]);
    // Index 2 is the pair (2, 0): from (0, 2) to (0, 0) the step is (0, -2), its squared length 4
    // and the inverse 0.25. The sign shows which way the pair runs.
    EXPECT_EQ(-2.0f, planeData.m_ChildPairVectorArray[2 + 0 * 3].y);
    EXPECT_EQ(0.25f, planeData.m_ChildPairAvgMagInvArray[2 + 0 * 3]);
    // A child is left out of its own list, so child 1 has 0 and 2, in rising order.
    ASSERT_EQ(2u, planeData.m_ChildNeighborListArray[1].m_Count);
    EXPECT_EQ(0u, planeData.m_ChildNeighborListArray[1].m_NeighborArray[0]);
    EXPECT_EQ(2u, planeData.m_ChildNeighborListArray[1].m_NeighborArray[1]);
    // Directional pairs: the signed angle and the magnitude step over the average magnitude.
    const StateConstant& turn = *machine.m_StateConstantArray[1];
    const Blend2dDataConstant& turnData = *turn.m_BlendTreeConstantArray[0]->m_NodeArray[0]->m_Blend2dData;
    EXPECT_EQ(2.0f, turnData.m_ChildMagnitudeArray[1]);
    // From (1, 0) to (0, 2) is a quarter turn, +pi/2; the reverse pair at index 1 has the opposite
    // sign.
    EXPECT_NEAR(1.5707963f, turnData.m_ChildPairVectorArray[0 + 1 * 2].x, 1e-6f);
    EXPECT_NEAR(-1.5707963f, turnData.m_ChildPairVectorArray[1 + 0 * 2].x, 1e-6f);
    // The magnitudes are 1 and 2, so the average is 1.5: the step is (2 - 1) / 1.5 = 2/3, and the
    // inverse of the average is 1 / 1.5, also 2/3.
    EXPECT_NEAR(2.0f / 3.0f, turnData.m_ChildPairVectorArray[0 + 1 * 2].y, 1e-6f);
    EXPECT_NEAR(2.0f / 3.0f, turnData.m_ChildPairAvgMagInvArray[0 + 1 * 2], 1e-6f);

    // The synchronized layer plays the base machine's second motion set, under its mask.
    EXPECT_EQ(2u, machine.m_SynchronizedLayerCount);
    const LayerConstant& synchronized = *constant->m_LayerArray[1];
    EXPECT_EQ(0u, synchronized.m_StateMachineIndex);
    EXPECT_EQ(1u, synchronized.m_StateMachineSynchronizedLayerIndex);
    ASSERT_EQ(2u, machine.m_StateConstantArray[0]->m_BlendTreeConstantIndexCount);
    // "Upper" gives no motion for "Plane", so that state's entry for the second set is -1.
    EXPECT_EQ(-1, machine.m_StateConstantArray[0]->m_BlendTreeConstantIndexArray[1]);
    ASSERT_EQ(2u, turn.m_BlendTreeConstantCount);
    // For "Turn" the second set points to its second tree, whose first node is the clip itself.
    EXPECT_EQ(1, turn.m_BlendTreeConstantIndexArray[1]);
    EXPECT_EQ(0u, turn.m_BlendTreeConstantArray[1]->m_NodeArray[0]->m_ClipID);
    // A layer described without a mask gets a null pointer, not an empty mask.
    EXPECT_EQ(nullptr, constant->m_LayerArray[0]->m_SkeletonMask.Get());
    ASSERT_NE(nullptr, synchronized.m_SkeletonMask.Get());
    ASSERT_EQ(1u, synchronized.m_SkeletonMask->m_Count);
    // The whole path is hashed as one text, and the weight is stored beside it.
    EXPECT_EQ(HashName("Hips/Spine"), synchronized.m_SkeletonMask->m_Data[0].m_PathHash);
    EXPECT_EQ(0.5f, synchronized.m_SkeletonMask->m_Data[0].m_Weight);
    EXPECT_EQ(kestrane::HumanPoseMaskFull(), constant->m_LayerArray[0]->m_BodyMask) << "no mask: the whole body";
    EXPECT_EQ(upper.bodyMask, synchronized.m_BodyMask);

    // What cannot be written: a plane without a position per child, a synchronized motion for a state the
    // machine lacks, a layer synchronized with no earlier layer.
    ControllerDescription unequal = description;
    // Each variant is a copy with a single change, so a refusal can be put down to that change.
    // This one leaves 2 positions for 3 children.
    unequal.layers[0].states[0].motion.positions.pop_back();
    ControllerDescription unknownState = description;
    unknownState.layers[1].synchronizedMotions[0].first = "Missing";
    ControllerDescription unknownLayer = description;
    // "Upper" names itself here. The layer exists but does not come before itself, so it cannot be
    // followed.
    unknownLayer.layers[1].synchronizedWith = "Upper";
    for (const ControllerDescription* refused : {&unequal, &unknownState, &unknownLayer})
        EXPECT_EQ(nullptr, WriteControllerConstant(*refused, controller->GetAllocatorForBuilding(), names));
}
} // namespace animatorcontrollertest
} // namespace
