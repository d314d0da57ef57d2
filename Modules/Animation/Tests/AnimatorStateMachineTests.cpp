// The state-machine step against writer-built controllers: conditions and exit times, trigger consumption,
// selectors, transitions that start, progress, are interrupted and complete, play requests, and the slot
// weights the step gives a recording set of mixers.

#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Modules/Animation/kestrane/controller/StateMachine.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace statemachinetest
{
using namespace kestrane;
using controllerwriter::ConditionDescription;
using controllerwriter::ControllerDescription;
using controllerwriter::LayerDescription;
using controllerwriter::MotionDescription;
using controllerwriter::StateDescription;
using controllerwriter::TransitionDescription;

// Slots that count as weighted what the last evaluation gave them; promotion moves next to current.
class RecordingMixers final : public StateMachineMixers
{
public:
    // What the step last gave one slot. The weighted count decides two answers the step gets back:
    // the number of weighted inputs, and whether setting the motion times found any motion.
    struct Slot
    {
        float weight = 0.0f;
        const BlendTreeConstant* tree = nullptr;
        uint32_t weighted = 0;
        SlotMotionTimes times;
        float poseWeight = 0.0f;
    };
    // Indexed by motion set and then by slot, current or next. There is one set per synchronized
    // layer of the state machine.
    std::vector<std::array<Slot, 2>> sets;
    // The first keeps what Freeze was told about the current slot, the second whether MarkFrozen
    // was called. A promotion clears both.
    std::vector<bool> frozeEmpty, frozen;
    // Just bindings, promotions and freezes are logged, in call order; weights and times show in
    // the slots instead.
    std::vector<std::string> calls;

    // Every access to a set goes through at(), so a set index out of range throws. One test below
    // builds this with 0 sets to prove that the step asks about none.
    explicit RecordingMixers(uint32_t count) : sets(count), frozeEmpty(count), frozen(count) {}
    virtual ~RecordingMixers() = default;

    void SetSlotWeight(uint32_t set, StateSlot slot, float weight) override { sets.at(set)[slot].weight = weight; }
    float GetSlotWeight(uint32_t set, StateSlot slot) const override { return sets.at(set)[slot].weight; }
    uint32_t CountWeightedInputs(uint32_t set, StateSlot slot) const override { return sets.at(set)[slot].weighted; }
    void BindBlendTree(uint32_t set, StateSlot slot, const StateConstant&, const BlendTreeConstant* tree,
                       const ControllerClipList&) override
    {
        sets.at(set)[slot].tree = tree;
        calls.push_back("bind " + std::to_string(set) + (slot == kCurrentSlot ? " current" : " next"));
    }
    void EvaluateIntoSlot(uint32_t set, StateSlot slot, const BlendTreeOutput* leaves, bool, float) override
    {
        uint32_t weighted = 0;
        // The leaf list ends at the first clip ID of -1 or at its capacity, whichever comes first,
        // and a null list counts as empty.
        for (uint32_t i = 0; leaves != nullptr && i < leaves->capacity && leaves->leaves[i].clipID != -1; ++i)
            weighted++;
        sets.at(set)[slot].weighted = weighted;
    }
    bool SetMotionTimes(uint32_t set, StateSlot slot, const SlotMotionTimes& times) override
    {
        sets.at(set)[slot].times = times;
        return sets.at(set)[slot].weighted > 0;
    }
    void WeightPoseInput(uint32_t set, StateSlot slot, float weight) override
    {
        sets.at(set)[slot].poseWeight = weight;
    }
    void Promote(uint32_t set) override
    {
        // The next slot's whole state, tree, times and weights, moves over, and the emptied next
        // slot is ready for another destination.
        sets.at(set)[kCurrentSlot] = sets.at(set)[kNextSlot];
        sets.at(set)[kNextSlot] = Slot();
        frozeEmpty.at(set) = frozen.at(set) = false;
        calls.push_back("promote " + std::to_string(set));
    }
    void Freeze(uint32_t set, bool, bool currentSlotEmpty) override
    {
        frozeEmpty.at(set) = currentSlotEmpty;
        calls.push_back("freeze " + std::to_string(set));
    }
    void MarkFrozen(uint32_t set) override { frozen.at(set) = true; }
    bool FrozeEmptySlot(uint32_t set) const override { return frozeEmpty.at(set); }
};

class RecordingChannel final : public StateMachineBehaviourChannel
{
public:
    struct Notice
    {
        StateEventBits event;
        uint32_t path;
        int32_t layer;
    };
    bool valid = true;
    bool behaviours = true;
    // Turns invalid at this notice (1 for the first); 0 never.
    int invalidAt = 0;
    std::vector<Notice> notices;
    virtual ~RecordingChannel() = default;

    bool IsValid() const override { return valid; }
    bool HasBehavioursToNotify() const override { return behaviours; }
    void NotifyStateMachine(StateEventBits event, uint32_t fullPathID, int32_t layerIndex) override
    {
        // Stored before validity is dropped, so the notice that invalidates the channel is itself
        // in the list.
        notices.push_back({event, fullPathID, layerIndex});
        if ((int)notices.size() == invalidAt)
            valid = false;
    }
};

MotionDescription Clip(uint32_t clip)
{
    MotionDescription motion;
    motion.kind = MotionDescription::kClip;
    // A position in the fixture's clip list, which also decides the length: 0 is 1 s long, 1 is 2
    // s, 2 is 4 s and 3 is 0.5 s.
    motion.clip = clip;
    return motion;
}

StateDescription State(const char* name, MotionDescription motion, std::vector<TransitionDescription> transitions = {})
{
    StateDescription state;
    state.name = name;
    state.motion = motion;
    state.transitions = std::move(transitions);
    return state;
}

TransitionDescription When(const char* destination, const char* boolParameter, float duration = 0.0f)
{
    TransitionDescription transition;
    transition.destination = destination;
    transition.duration = duration;
    // With a null parameter the transition has no condition. From a selector it then holds at
    // once, while from a state it needs an exit time to fire.
    if (boolParameter != nullptr)
        transition.conditions.push_back({1, boolParameter, 0.0f});
    return transition;
}

// A controller's records with one recording mixer set and one channel per state machine; clips 0 to 3 are
// 1, 2, 4 and 0.5 s long.
class StateMachineRun : public ::testing::Test
{
protected:
    // Holds the controller constants. Unload does not give them back, so in a table test those of
    // earlier cases stay until the fixture goes.
    memory::ChainedAllocator blocks{4096, kMemAnimation};
    memory::HeapAllocator heap{kMemAnimation};
    std::map<uint32_t, core::string> names;
    ControllerConstant* constant = nullptr;
    ControllerMemory* memory = nullptr;
    ControllerWorkspace* workspace = nullptr;
    ControllerInput* controllerInput = nullptr;
    // Sized once and never grown, since clipPointers holds the addresses of its elements.
    std::vector<ClipMuscleConstant> clips = std::vector<ClipMuscleConstant>(4);
    std::vector<const ClipMuscleConstant*> clipPointers;
    ControllerClipList clipList;
    std::vector<RecordingMixers> mixers;
    RecordingChannel channel;
    // Passed on with every input. A test that looks at the events of a first update sets it to 1
    // for that update.
    uint32_t updateStage = 2;

    void TearDown() override { Unload(); }
    // Gives back the records, so that a table's next case can load afresh.
    void Unload()
    {
        // Table tests call Unload ahead of their first Load, with these records still null, so the
        // destroy calls have to accept that.
        DestroyControllerInput(controllerInput, heap);
        DestroyControllerWorkspace(workspace, heap);
        DestroyControllerMemory(memory, heap);
        controllerInput = nullptr;
        workspace = nullptr;
        // Load appends to both lists, so entries left over from the previous case would shift the
        // new ones.
        mixers.clear();
        clipPointers.clear();
    }

    void Load(const ControllerDescription& description)
    {
        const float lengths[] = {1.0f, 2.0f, 4.0f, 0.5f};
        for (uint32_t i = 0; i < 4; ++i)
        {
            clips[i].m_StartTime = 0.0f;
            clips[i].m_StopTime = lengths[i];
            clipPointers.push_back(&clips[i]);
        }
        clipList.count = 4;
        // Taken after the last push_back, because growth would move the array away from under the
        // pointer.
        clipList.clips = clipPointers.data();
        constant = controllerwriter::WriteControllerConstant(description, blocks, names);
        ASSERT_NE(constant, nullptr);
        memory = CreateControllerMemory(*constant, heap);
        workspace = CreateControllerWorkspace(*constant, heap);
        controllerInput = CreateControllerInput(constant->m_LayerCount, heap);
        for (uint32_t i = 0; i < constant->m_StateMachineCount; ++i)
            mixers.emplace_back(constant->m_StateMachineArray[i]->m_SynchronizedLayerCount);
        // A second loop and not part of the first: appending to mixers may reallocate it, so
        // addresses are handed out once the vector has its final size.
        for (uint32_t i = 0; i < constant->m_StateMachineCount; ++i)
            workspace->stateMachineOutputs[i]->mixers = &mixers[i];
    }
    void Load(const LayerDescription& layer, std::vector<controllerwriter::ParameterDescription> parameters)
    {
        ControllerDescription description;
        description.parameters = std::move(parameters);
        description.layers = {layer};
        Load(description);
    }

    StateMachineInput InputFor(uint32_t machine, float deltaTime)
    {
        StateMachineInput input;
        input.deltaTime = deltaTime;
        input.motionClips = &clipList;
        input.speed = controllerInput->speed;
        input.values = memory->m_Values.Get();
        float* weights = workspace->motionSetWeights;
        // Every call resets the weights to 1 for the machine's own layer and 0 for the rest. The
        // array belongs to the workspace, so a test that wants other weights must write them after
        // this call.
        for (uint32_t i = 0; i < workspace->motionSetWeightCount; ++i)
            weights[i] = i == 0 ? 1.0f : 0.0f;
        input.motionSetWeights = weights;
        for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
            if (constant->m_LayerArray[l]->m_StateMachineIndex == machine &&
                constant->m_LayerArray[l]->m_StateMachineSynchronizedLayerIndex == 0)
            {
                input.gotoRequest = &controllerInput->gotoRequests[l];
                input.layerIndex = (int32_t)l;
            }
        input.updateStage = updateStage;
        input.behaviourChannel = &channel;
        return input;
    }

    void Start()
    {
        // Started with a delta of 0, so entering the first state takes no time.
        for (uint32_t i = 0; i < constant->m_StateMachineCount; ++i)
            StateMachineStart(Constant(i), InputFor(i, 0.0f), Output(i), Machine(i), Workspace(i));
    }
    // One graph update: the flags cleared, then every state machine stepped in order.
    void Update(float deltaTime)
    {
        // Cleared once ahead of all machines, not between them, so a flag raised by one machine
        // survives the steps of the others and can be read after the update.
        for (uint32_t i = 0; i < workspace->stateMachineWorkspaces[0]->triggerResetCount; ++i)
            workspace->triggerReset[i] = false;
        for (uint32_t i = 0; i < constant->m_StateMachineCount; ++i)
            StateMachineStep(Constant(i), InputFor(i, deltaTime), Output(i), Machine(i), Workspace(i));
    }

    const StateMachineConstant& Constant(uint32_t i) { return *constant->m_StateMachineArray[i]; }
    StateMachineMemory& Machine(uint32_t i = 0) { return *memory->m_StateMachineMemory[i]; }
    StateMachineOutput& Output(uint32_t i = 0) { return *workspace->stateMachineOutputs[i]; }
    StateMachineWorkspace& Workspace(uint32_t i = 0) { return *workspace->stateMachineWorkspaces[i]; }
    // Handed out as mutable so that a test can set interruption rules on the written record after
    // Load.
    TransitionConstant& TransitionOf(uint32_t state, uint32_t index)
    {
        return *Constant(0).m_StateConstantArray[state]->m_TransitionConstantArray[index];
    }

    const ValueConstant& Value(const char* name)
    {
        const int32_t index = FindValueIndex(constant->m_Values.Get(), controllerwriter::HashName(name));
        EXPECT_GE(index, 0) << name;
        // A missing name fails the test at the EXPECT. Falling back to entry 0 then keeps the
        // lookup inside the array instead of reading at -1.
        return constant->m_Values->m_ValueArray[index < 0 ? 0 : index];
    }
    // m_Index counts within the array of the parameter's own kind, not across all parameters.
    // Triggers are kept among the bools too, so this sets them as well.
    void SetBool(const char* name, bool value) { memory->m_Values->m_BoolValues[Value(name).m_Index] = value; }
    bool GetBool(const char* name) { return memory->m_Values->m_BoolValues[Value(name).m_Index]; }
    void SetFloat(const char* name, float value) { memory->m_Values->m_FloatValues[Value(name).m_Index] = value; }
};

TEST(StateMachineExitTime, IsReachedOncePerLoopInTheDirectionOfPlay)
{
    struct Case
    {
        // The first row: from 1.85 to 2.05 the exit time 0.9 is met at 1.9 and overshot by 0.15.
        // An exit time of 1 or more does not repeat, so 2.5 is taken as it stands.
        float exit, previous, time, direction;
        bool reached;
        float overshoot;
    } cases[] = {
        {0.9f, 1.85f, 2.05f, 1.0f, true, 0.15f}, // within the second loop
        {0.9f, 0.95f, 1.05f, 1.0f, false, 0.0f}, // passed in an earlier step
        {0.5f, 0.8f, 1.6f, 1.0f, true, 0.1f},    // a large step into the next loop
        {2.5f, 2.4f, 2.6f, 1.0f, true, 0.1f},    // a one-shot time when crossed
        {2.5f, 2.6f, 3.6f, 1.0f, false, 0.0f},   // and never again
        {2.5f, 1.4f, 1.6f, 1.0f, false, 0.0f},   // nor at its fraction in an earlier loop
        {0.1f, 0.15f, 0.05f, -1.0f, true, -0.05f}, {0.1f, 0.15f, 0.05f, 1.0f, false, 0.0f},
        {0.5f, 0.3f, 0.3f, 1.0f, false, 0.0f}, // a time that stands
    };
    for (const Case& c : cases)
    {
        // Starts at 0, and the rows that do not fire expect 0 too: no overshoot may be reported
        // without a crossing.
        float overshoot = 0.0f;
        // The call takes the new time before the previous one, the reverse of the table's order.
        EXPECT_EQ(ExitTimeReached(c.exit, c.time, c.previous, c.direction, overshoot), c.reached)
            << c.exit << " " << c.previous << " -> " << c.time;
        EXPECT_NEAR(overshoot, c.overshoot, 1e-5f) << c.exit << " " << c.previous << " -> " << c.time;
    }
}

TEST_F(StateMachineRun, ConditionsCompareByParameterKindAndRejectEveryOtherPairing)
{
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {State("A", Clip(0))};
    // One parameter of each kind, an integer, a float, a bool and a trigger, with values that put
    // the thresholds below on either side or exactly on them.
    Load(layer, {{"Count", 3, 3.0f}, {"Level", 1, 0.5f}, {"On", 4, 1.0f}, {"Go", 9, 1.0f}});
    struct Case
    {
        uint32_t mode;
        const char* parameter;
        float threshold;
        // An integer is compared with the unrounded threshold, so 3 does not equal 3.0001. A float
        // rejects Equals even at exactly 0.5, and an integer rejects If. The missing parameter is
        // no zero either: 0 > -1 would hold, yet the result is false.
        bool holds;
    } cases[] = {
        {kConditionGreater, "Count", 2.5f, true},     {kConditionEquals, "Count", 3.0f, true},
        {kConditionEquals, "Count", 3.0001f, false},  {kConditionNotEqual, "Count", 3.0001f, true},
        {kConditionLess, "Count", 3.0f, false},       {kConditionIf, "Count", 0.0f, false},
        {kConditionGreater, "Level", 0.25f, true},    {kConditionLess, "Level", 0.5f, false},
        {kConditionEquals, "Level", 0.5f, false},     {kConditionIf, "On", 0.0f, true},
        {kConditionIfNot, "On", 0.0f, false},         {kConditionIf, "Go", 0.0f, true},
        {kConditionIfNot, "Go", 0.0f, false},         {5, "Count", 0.0f, false},
        {kConditionGreater, "Missing", -1.0f, false},
    };
    for (const Case& c : cases)
    {
        ConditionConstant condition;
        condition.m_ConditionMode = c.mode;
        condition.m_EventID = controllerwriter::HashName(c.parameter);
        condition.m_EventThreshold = c.threshold;
        EXPECT_EQ(EvaluateCondition(condition, constant->m_Values.Get(), memory->m_Values.Get()), c.holds)
            << c.mode << " " << c.parameter << " " << c.threshold;
    }
    // The table leaves the bool on, so IfNot was seen only failing. Here it has to hold.
    SetBool("On", false);
    ConditionConstant ifNot;
    ifNot.m_ConditionMode = kConditionIfNot;
    ifNot.m_EventID = controllerwriter::HashName("On");
    EXPECT_TRUE(EvaluateCondition(ifNot, constant->m_Values.Get(), memory->m_Values.Get()));

    TransitionConstant bare;
    TransitionTest test{memory->m_Values.Get(), 5.0f, 0.0f, 1.0f};
    // Having no conditions does not mean that all of them hold: without an exit time such a
    // transition stays silent, and with one the step between 0 and 5 passes 0.5 and fires it.
    EXPECT_FALSE(ShouldTransition(bare, test, constant->m_Values.Get()).fired);
    bare.m_HasExitTime = true;
    bare.m_ExitTime = 0.5f;
    EXPECT_TRUE(ShouldTransition(bare, test, constant->m_Values.Get()).fired);
}

TEST_F(StateMachineRun, AConsumedTriggerIsFlaggedAndStaysSetForEveryStateMachineOfTheUpdate)
{
    LayerDescription base;
    base.name = "Base";
    base.states = {State("A", Clip(0), {When("B", "Go", 0.5f)}), State("B", Clip(1))};
    LayerDescription upper = base;
    upper.name = "Upper";
    ControllerDescription description;
    // "Hold" is there so that "Go" has company among the bools, and a flag raised at the wrong
    // index would show on it.
    description.parameters = {{"Hold", 4, 1.0f}, {"Go", 9, 0.0f}};
    description.layers = {base, upper};
    Load(description);
    Start();
    SetBool("Go", true);
    Update(0.1f);
    EXPECT_TRUE(Machine(0).m_InTransition);
    EXPECT_TRUE(Machine(1).m_InTransition);
    // The step leaves the trigger set and just flags it. Were it cleared by the first machine, the
    // second would no longer see it in the same update.
    EXPECT_TRUE(GetBool("Go"));
    EXPECT_TRUE(workspace->triggerReset[Value("Go").m_Index]);
    EXPECT_FALSE(workspace->triggerReset[Value("Hold").m_Index]);
}

TEST_F(StateMachineRun, ATransitionToItsOwnStateNeedsPermissionUnlessATransitionRuns)
{
    // Read the rows as permission, running transition, result. The last one shows that a running
    // transition lifts the need for permission.
    struct Case
    {
        bool canTransitionToSelf, transitionRunning, fires;
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const Case& c : cases)
    {
        Unload();
        LayerDescription layer;
        layer.name = "Base";
        TransitionDescription self = When("A", "Again", 0.5f);
        self.canTransitionToSelf = c.canTransitionToSelf;
        // The self transition is number 1 in A's list. The one to B lasts 10, long enough to be
        // still running when the second one is tried.
        layer.states = {State("A", Clip(0), {When("B", "Go", 10.0f), self}), State("B", Clip(1))};
        Load(layer, {{"Go", 4, 0.0f}, {"Again", 4, 0.0f}});
        // Lets the other transitions of the source state interrupt this one whatever their place
        // in the list. Otherwise the third case would be stopped by the interruption rules instead
        // of testing the permission.
        TransitionOf(0, 0).m_InterruptionSource = kInterruptionSource;
        TransitionOf(0, 0).m_OrderedInterruption = false;
        Start();
        if (c.transitionRunning)
        {
            SetBool("Go", true);
            Update(0.1f);
            // Dropped so that "Again" is the one condition holding in the step under test.
            SetBool("Go", false);
            ASSERT_TRUE(Machine().m_InTransition);
        }
        SetBool("Again", true);
        Update(0.1f);
        // The transition index matters here: while A to B runs, the machine is in transition too,
        // but under index 0 and with state 1 as its destination.
        EXPECT_EQ(Machine().m_InTransition && Machine().m_NextStateIndex == 0 && Machine().m_TransitionIndex == 1,
                  c.fires)
            << c.canTransitionToSelf << c.transitionRunning;
    }
}

TEST_F(StateMachineRun, SelectorsResolveThroughTheirFirstHoldingTransitionOrToTheFirstState)
{
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {State("A", Clip(0)), State("B", Clip(1))};
    // Enter has one transition, which fails. Leave fails its first and takes its second. Ping and
    // Pong point at each other without conditions and so could be followed for ever.
    controllerwriter::SelectorDescription enter{"Enter", true, {When("B", "Never")}};
    controllerwriter::SelectorDescription leave{"Leave", false, {When("B", "Never"), When("B", nullptr)}};
    controllerwriter::SelectorDescription ping{"Ping", true, {When("Pong", nullptr)}};
    controllerwriter::SelectorDescription pong{"Pong", false, {When("Ping", nullptr)}};
    layer.selectors = {enter, leave, ping, pong};
    Load(layer, {{"Never", 4, 0.0f}});
    const StateMachineInput input = InputFor(0, 0.1f);
    const ValueArrayConstant* values = constant->m_Values.Get();
    auto resolve = [&](uint32_t destination)
    {
        // Resolving changes the flags, so they are reset for each call. Clearing the notices does
        // the same for the counts checked below.
        Machine().m_SelectorFlags = kSelectorFlagsReset;
        channel.notices.clear();
        return ResolveDestination(Constant(0), values, memory->m_Values.Get(), destination, input, Machine(),
                                  Workspace());
    };
    // A plain state index passes through unchanged, and no destination at all means state 0.
    EXPECT_EQ(resolve(1), 1u);
    EXPECT_EQ(resolve(kNoDestination), 0u);

    // Selectors share the number range of destinations: the key plus the selector's position in
    // the layer. Enter finds nothing that holds and ends at the first state.
    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 0), 0u);
    // The entry bit plus 1. The exit selector below gives the same 1 although its position
    // differs, so that part does not follow the position.
    EXPECT_EQ(Machine().m_SelectorFlags, 1u + kSelectorFlagEntry);
    ASSERT_EQ(channel.notices.size(), 1u);
    EXPECT_EQ(channel.notices[0].event, kStateMachineEnterEvent);
    // The path is the layer's name, a dot and the selector's name, hashed as a whole.
    EXPECT_EQ(channel.notices[0].path, controllerwriter::HashName("Base.Enter"));
    EXPECT_EQ(channel.notices[0].layer, 0);

    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 1), 1u);
    EXPECT_EQ(Machine().m_SelectorFlags, 1u + kSelectorFlagExit);
    EXPECT_EQ(channel.notices[0].event, kStateMachineExitEvent);

    // Two selectors leading to each other: one visit each, then the first state.
    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 2), 0u);
    EXPECT_EQ(channel.notices.size(), 4u);

    // With no behaviours to tell, the notices are skipped but the destination stays the same.
    channel.behaviours = false;
    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 1), 1u);
    EXPECT_TRUE(channel.notices.empty());
    channel.behaviours = true;
    channel.invalidAt = 1;
    // The same selector led to state 1 above. Its first notice now invalidates the channel, so the
    // resolving stops there and gives 0.
    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 1), 0u);
}

// A written entry selector falls back to the layer's default state; an exit selector has no fall-back.
TEST_F(StateMachineRun, AnEntrySelectorWhoseTransitionsFailEntersTheDefaultState)
{
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {State("A", Clip(0)), State("B", Clip(1)), State("C", Clip(2))};
    // C is state 2, which tells the default state apart from the plain fall-back to state 0.
    layer.defaultState = "C";
    controllerwriter::SelectorDescription enter{"Enter", true, {When("B", "Go")}};
    controllerwriter::SelectorDescription leave{"Leave", false, {When("B", "Go")}};
    layer.selectors = {enter, leave};
    Load(layer, {{"Go", 4, 0.0f}});
    const StateMachineInput input = InputFor(0, 0.1f);
    auto resolve = [&](uint32_t destination)
    {
        Machine().m_SelectorFlags = kSelectorFlagsReset;
        return ResolveDestination(Constant(0), constant->m_Values.Get(), memory->m_Values.Get(), destination, input,
                                  Machine(), Workspace());
    };
    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 0), 2u);
    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 1), 0u);
    SetBool("Go", true);
    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 0), 1u) << "its own transitions come first";
    EXPECT_EQ(resolve(kSelectorStateEncodeKey + 1), 1u);
}

TEST(StateMachineStepAlone, AMachineWithoutStatesOnlyZeroesItsAutoWeights)
{
    memory::HeapAllocator heap{kMemAnimation};
    StateMachineConstant machine;
    machine.m_SynchronizedLayerCount = 2;
    StateMachineMemory* memory = CreateStateMachineMemory(machine, heap);
    // Set to 1 first, because zeros afterwards would otherwise prove nothing.
    memory->m_SynchronizedLayerAutoWeightArray[0] = memory->m_SynchronizedLayerAutoWeightArray[1] = 1.0f;
    StateMachineOutput output;
    // Planted values that show which outputs this short path touches: interrupted is cleared,
    // while the current events and the completed flag come back as they were.
    output.currentEvents = 7;
    output.interrupted = true;
    output.transitionCompleted = true;
    StateMachineWorkspace workspace;
    StateMachineInput input;
    input.deltaTime = 0.1f;
    StateMachineStart(machine, input, output, *memory, workspace);
    StateMachineStep(machine, input, output, *memory, workspace);
    EXPECT_EQ(memory->m_SynchronizedLayerAutoWeightArray[0], 0.0f);
    EXPECT_EQ(memory->m_SynchronizedLayerAutoWeightArray[1], 0.0f);
    EXPECT_FALSE(output.interrupted);
    EXPECT_TRUE(output.transitionCompleted);
    EXPECT_EQ(output.currentEvents, 7);
    EXPECT_EQ(output.nextEvents, kNoStateEvents);
    EXPECT_EQ(memory->m_CurrentStateTime, 0.0f);
    DestroyStateMachineMemory(memory, heap);
}

TEST(StateMachineStepAlone, AMachineWithStatesButNoMotionSetAsksNoMixerAboutOne)
{
    memory::HeapAllocator heap{kMemAnimation};
    StateConstant state;
    OffsetPtr<StateConstant> states[1];
    states[0] = &state;
    StateMachineConstant machine;
    machine.m_StateConstantCount = 1;
    machine.m_StateConstantArray = states;
    StateMachineMemory* memory = CreateStateMachineMemory(machine, heap);
    // With 0 sets, any question about a set throws, so the two EXPECT_NO_THROW lines below do the
    // actual checking.
    RecordingMixers mixers(0);
    StateMachineOutput output;
    output.mixers = &mixers;
    StateMachineWorkspace workspace;
    StateMachineInput input;
    EXPECT_NO_THROW(StateMachineStart(machine, input, output, *memory, workspace));
    input.deltaTime = 0.5f;
    EXPECT_NO_THROW(StateMachineStep(machine, input, output, *memory, workspace));
    // Without motion the state lasts one second.
    EXPECT_FLOAT_EQ(memory->m_CurrentStateTime, 0.5f);
    DestroyStateMachineMemory(memory, heap);
}

TEST_F(StateMachineRun, AnInstantTransitionCompletesInItsStepAndPromotesInTheNext)
{
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {State("A", Clip(0), {When("B", "Go", 0.0f)}), State("B", Clip(1))};
    Load(layer, {{"Go", 4, 0.0f}});
    updateStage = 1;
    Start();
    // Already 1 after the start, because state A has motion. The test with an empty first state
    // expects 0 at the same point.
    EXPECT_EQ(Machine().m_SynchronizedLayerAutoWeightArray[0], 1.0f);
    Update(0.25f);
    EXPECT_EQ(Output().currentEvents, kEnteringEvents);
    EXPECT_EQ(Output().nextEvents, kNoStateEvents);
    updateStage = 2;
    Update(0.25f);
    EXPECT_EQ(Output().currentEvents, kUpdatingEvents);
    EXPECT_EQ(Output().exitEvents, kNoStateEvents);
    // Two updates of 0.25 s over A's 1 s clip.
    EXPECT_FLOAT_EQ(Machine().m_CurrentStateTime, 0.5f);
    EXPECT_FLOAT_EQ(Machine().m_CurrentStateDuration, 1.0f);

    SetBool("Go", true);
    Update(0.25f);
    // With a duration of 0 the transition fires and completes in one step, so the memory already
    // names B as current while A is kept as the exited state, at 0.75.
    EXPECT_TRUE(Output().transitionCompleted);
    EXPECT_EQ(Machine().m_CurrentStateIndex, 1u);
    EXPECT_EQ(Machine().m_ExitedStateIndex, 0u);
    EXPECT_FLOAT_EQ(Machine().m_ExitedStateTime, 0.75f);
    EXPECT_FALSE(Machine().m_InTransition);
    // The memory has moved on but the mixers have not: B still sits in the next slot until the
    // following step promotes it.
    EXPECT_TRUE(Machine().m_PromotePending);
    // The events still follow the slots of this step, with A leaving in the current one and B
    // entering in the next.
    EXPECT_EQ(Output().currentEvents, kExitingEvents);
    EXPECT_EQ(Output().nextEvents, kEnteringEvents);
    EXPECT_FLOAT_EQ(Machine().m_CurrentStateDuration, 2.0f);
    SetBool("Go", false);
    // Emptied so that the first entry is the first call of the coming step.
    mixers[0].calls.clear();
    Update(0.25f);
    ASSERT_FALSE(mixers[0].calls.empty());
    // The promotion has to come before any binding, or B's new content would be overwritten by
    // what is moved out of the next slot.
    EXPECT_EQ(mixers[0].calls[0], "promote 0");
    EXPECT_FALSE(Machine().m_PromotePending);
    EXPECT_FALSE(Output().transitionCompleted);
    EXPECT_EQ(mixers[0].sets[0][kCurrentSlot].weight, 1.0f);
}

TEST_F(StateMachineRun, ATransitionProgressesInSecondsOrInSourceLengths)
{
    struct Case
    {
        bool fixed;
        uint32_t sourceClip;
        int steps; // of 1/16 s after the firing step
    } cases[] = {{true, 1, 4}, {true, 3, 4}, {false, 1, 8}, {false, 0, 4}};
    // With a fixed duration 0.25 is in seconds, 4 steps of 1/16 s whatever the clip. Otherwise it
    // is a share of the source: a quarter of 2 s takes 8 steps and a quarter of 1 s takes 4. All
    // of these are exact in binary, so the counts do not drift.
    for (const Case& c : cases)
    {
        Unload();
        LayerDescription layer;
        layer.name = "Base";
        TransitionDescription go = When("B", "Go", 0.25f);
        go.hasFixedDuration = c.fixed;
        layer.states = {State("A", Clip(c.sourceClip), {go}), State("B", Clip(2))};
        Load(layer, {{"Go", 4, 1.0f}});
        Start();
        Update(0.0625f);
        ASSERT_TRUE(Machine().m_InTransition);
        // A transition fired by a condition starts at 0: the step that fires it adds no progress.
        EXPECT_EQ(Machine().m_TransitionTime, 0.0f);
        int steps = 0;
        // The limit of 100 ends the loop if the transition never completes, and the step count
        // then fails.
        while (!Output().transitionCompleted && steps < 100)
        {
            Update(0.0625f);
            steps++;
            // Skipped on the completing step, where no transition is left whose progress the
            // weights could follow.
            if (!Output().transitionCompleted)
            {
                // Both slots have motion: the blend follows the progress.
                EXPECT_FLOAT_EQ(mixers[0].sets[0][kNextSlot].weight, Machine().m_TransitionTime);
                EXPECT_FLOAT_EQ(mixers[0].sets[0][kCurrentSlot].weight, 1.0f - Machine().m_TransitionTime);
            }
        }
        EXPECT_EQ(steps, c.steps) << c.fixed << " " << c.sourceClip;
    }
}

TEST_F(StateMachineRun, AnOvershootStartsBothTheProgressAndTheDestinationAhead)
{
    struct Case
    {
        bool fixed;
        // The overshoot of 0.125 is a share of A's 2 s, so 0.25 s. Against a fixed 0.5 s that is
        // 0.5 of the way; against half of A's length it is 0.125 / 0.5, or 0.25.
        float progress;
    } cases[] = {{true, 0.125f * 2.0f / 0.5f}, {false, 0.125f / 0.5f}};
    for (const Case& c : cases)
    {
        Unload();
        LayerDescription layer;
        layer.name = "Base";
        TransitionDescription exit = When("B", nullptr, 0.5f);
        exit.hasExitTime = true;
        exit.exitTime = 0.5f;
        exit.offset = 0.25f;
        exit.hasFixedDuration = c.fixed;
        layer.states = {State("A", Clip(1), {exit}), State("B", Clip(2))};
        Load(layer, {});
        Start();
        Update(1.25f); // 0.625 of A's 2 s: 0.125 past the exit time
        ASSERT_TRUE(Machine().m_InTransition);
        // The start is put at the exit time itself, not at the 0.625 where the step ended.
        EXPECT_FLOAT_EQ(Machine().m_TransitionStartTime, 0.5f);
        EXPECT_FLOAT_EQ(Machine().m_TransitionTime, c.progress) << c.fixed;
        // B starts at its offset of 0.25 plus the same 0.25 s measured in its own 4 s, giving
        // 0.3125. The kind of duration makes no difference here.
        EXPECT_FLOAT_EQ(Machine().m_NextStateTime, 0.25f + 0.125f * 2.0f / 4.0f) << c.fixed;
        // The overshoot has been used up within the step, so nothing is left to carry into the
        // next.
        EXPECT_FALSE(Machine().m_TimeCarryPending);
        EXPECT_EQ(controllerInput->gotoRequests[0].timeOffset, 0.0f);
    }
}

// A plays; A -> B (long) is started first, then C (from B), D (from A, listed at dIndex) and E (from any
// state) all hold at once.
TEST_F(StateMachineRun, TheRunningTransitionsInterruptionRulesChooseWhoMayInterruptIt)
{
    struct Case
    {
        // The source rule of the transition to B. None keeps out the any-state transition as well,
        // as the first row shows with E's condition holding.
        int32_t source;
        // An ordered rule admits only transitions listed before the running one. D at place 1
        // comes after it and is refused, while at place 0 it gets in. With source then
        // destination, the sixth row does not go on to C either, though C's condition holds.
        bool ordered;
        // D's place in A's list. The transition to B takes the other one, which is why it is
        // looked up at 1 minus this.
        uint32_t dIndex;
        bool anyState;
        uint32_t next; // 1 B (not interrupted), 2 C, 3 D, 4 E
    } cases[] = {
        {kInterruptionNone, false, 1, true, 1},
        {kInterruptionDestinationThenSource, false, 1, false, 2},
        {kInterruptionSourceThenDestination, false, 1, false, 3},
        {kInterruptionDestination, true, 1, false, 2},
        {kInterruptionSource, true, 1, false, 1},
        {kInterruptionSourceThenDestination, true, 1, false, 1},
        {kInterruptionSource, true, 1, true, 4},
        {kInterruptionSource, false, 1, false, 3},
        {kInterruptionSource, true, 0, false, 3},
    };
    for (const Case& c : cases)
    {
        Unload();
        LayerDescription layer;
        layer.name = "Base";
        // All durations are 10, so no transition can complete within the two updates and be
        // mistaken for an interruption.
        std::vector<TransitionDescription> fromA = {When("B", "GoB", 10.0f)};
        fromA.insert(fromA.begin() + c.dIndex, When("D", "GoD", 10.0f));
        layer.states = {State("A", Clip(0), fromA), State("B", Clip(1), {When("C", "GoC", 10.0f)}), State("C", Clip(2)),
                        State("D", Clip(3)), State("E", Clip(0))};
        layer.anyStateTransitions = {When("E", "GoE", 10.0f)};
        Load(layer, {{"GoB", 4, 1.0f}, {"GoC", 4, 0.0f}, {"GoD", 4, 0.0f}, {"GoE", 4, 0.0f}});
        TransitionConstant& toB = TransitionOf(0, 1 - c.dIndex);
        // Set on the running transition, because its rules decide and not those of the
        // interrupting one.
        toB.m_InterruptionSource = c.source;
        toB.m_OrderedInterruption = c.ordered;
        Start();
        Update(0.1f);
        ASSERT_EQ(Machine().m_NextStateIndex, 1u);
        EXPECT_FALSE(Output().interrupted);
        // Cleared so that the transition to B cannot fire a second time while C, D and possibly E
        // compete.
        SetBool("GoB", false);
        SetBool("GoC", true);
        SetBool("GoD", true);
        SetBool("GoE", c.anyState);
        mixers[0].calls.clear();
        Update(0.1f);
        const std::string label = std::to_string(c.source) + " ordered " + std::to_string(c.ordered) + " d at " +
                                  std::to_string(c.dIndex) + " any " + std::to_string(c.anyState);
        EXPECT_EQ(Machine().m_NextStateIndex, c.next) << label;
        const bool interrupted = c.next != 1;
        EXPECT_EQ(Output().interrupted, interrupted) << label;
        EXPECT_EQ(Machine().m_InInterruptedTransition, interrupted) << label;
        EXPECT_EQ(Output().exitEvents, interrupted ? kExitingEvents : kNoStateEvents) << label;
        // An interruption freezes the set once, so that the half-finished blend can serve as the
        // source of the new transition. No interruption, no freeze.
        EXPECT_EQ(std::count(mixers[0].calls.begin(), mixers[0].calls.end(), "freeze 0"), interrupted ? 1 : 0) << label;
        if (interrupted)
        {
            EXPECT_EQ(Output().nextEvents, kEnteringEvents) << label;
            // The interrupting transition begins at 0 and does not inherit the progress of the one
            // it replaced.
            EXPECT_EQ(Machine().m_TransitionTime, 0.0f) << label;
        }
    }
}

TEST_F(StateMachineRun, APlayRequestForAnUnknownStateWaitsAndAKnownOneBlocksTransitions)
{
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {State("A", Clip(0), {When("C", "GoC", 0.5f)}), State("B", Clip(1)), State("C", Clip(2))};
    Load(layer, {{"GoC", 4, 0.0f}});
    Start();
    GotoStateRequest& request = controllerInput->gotoRequests[0];
    // Not the hash of a state in this controller. The request is left waiting, and neither the
    // state nor the events change.
    request.state = 12345;
    request.normalizedTime = 0.5f;
    request.transitionDuration = 1.0f;
    // Set by hand as a marker: it survives the unknown request and is cleared once a request is
    // carried out.
    Machine().m_TimeCarryPending = true;
    Update(0.25f);
    EXPECT_TRUE(Machine().m_TimeCarryPending);
    EXPECT_FALSE(Machine().m_InTransition);
    EXPECT_EQ(Machine().m_CurrentStateIndex, 0u);
    EXPECT_EQ(Output().nextEvents, kNoStateEvents);

    // A state is requested by the hash of its layer and name together, "Base.B".
    request.state = controllerwriter::HashName("Base.B");
    // The transition to C now holds in the same step as the request, and the request comes first.
    SetBool("GoC", true);
    Update(0.25f);
    EXPECT_FALSE(Machine().m_TimeCarryPending);
    EXPECT_TRUE(Machine().m_InTransition);
    EXPECT_TRUE(Machine().m_RequestedTransition);
    EXPECT_EQ(Machine().m_NextStateIndex, 1u);
    // No transition record stands behind a requested cross-fade, hence -1.
    EXPECT_EQ(Machine().m_TransitionIndex, -1);
    EXPECT_EQ(Output().nextEvents, kEnteringEvents);
    // B stands exactly at the requested time in this step, even though the cross-fade has already
    // moved.
    EXPECT_FLOAT_EQ(Machine().m_NextStateTime, 0.5f);
    // A's length is 1 s: a quarter of the cross-fade per update, and GoC is not tested meanwhile.
    EXPECT_FLOAT_EQ(Machine().m_TransitionTime, 0.25f);
    Update(0.25f);
    Update(0.25f);
    EXPECT_EQ(Machine().m_NextStateIndex, 1u);
    EXPECT_FALSE(Output().transitionCompleted);
    // The fourth quarter brings the cross-fade to 1 and completes it with B as the current state.
    Update(0.25f);
    EXPECT_TRUE(Output().transitionCompleted);
    EXPECT_EQ(Machine().m_CurrentStateIndex, 1u);
    EXPECT_FALSE(Machine().m_RequestedTransition);
}

TEST_F(StateMachineRun, AStateAtSpeedZeroStandsForEverAndNeverReachesItsExitTime)
{
    LayerDescription layer;
    layer.name = "Base";
    TransitionDescription exit = When("B", nullptr, 0.1f);
    exit.hasExitTime = true;
    exit.exitTime = 0.5f;
    layer.states = {State("A", Clip(0), {exit}), State("B", Clip(1))};
    layer.states[0].speed = 0.0f;
    Load(layer, {});
    Start();
    // 20 updates make 5 s, ten times what a 1 s clip would need to reach 0.5 at normal speed.
    for (int i = 0; i < 20; ++i)
        Update(0.25f);
    // The length divided by a speed of 0 is infinite, and a time step divided by infinity is 0, so
    // the state's time stays at exactly 0 instead of becoming undefined.
    EXPECT_TRUE(std::isinf(Machine().m_CurrentStateDuration));
    EXPECT_EQ(Machine().m_CurrentStateTime, 0.0f);
    EXPECT_FALSE(Machine().m_InTransition);
}

TEST_F(StateMachineRun, AStateWithoutMotionHandsOverAtOnceWhileTheAutoWeightFadesIn)
{
    LayerDescription layer;
    layer.name = "Base";
    // B's fade lasts 1 and the empty state counts as one second long, so the progress per update
    // is 0.25 whichever way the duration is measured.
    layer.states = {State("Empty", MotionDescription(), {When("B", "Go", 1.0f)}), State("B", Clip(1))};
    Load(layer, {{"Go", 4, 0.0f}});
    Start();
    // Nothing plays in the empty state, so the layer starts without any weight of its own.
    EXPECT_EQ(Machine().m_SynchronizedLayerAutoWeightArray[0], 0.0f);
    Update(0.25f);
    // A state without motion lasts one second.
    EXPECT_FLOAT_EQ(Machine().m_CurrentStateDuration, 1.0f);
    SetBool("Go", true);
    Update(0.25f);
    ASSERT_TRUE(Machine().m_InTransition);
    SetBool("Go", false);
    Update(0.25f);
    EXPECT_FLOAT_EQ(Machine().m_TransitionTime, 0.25f);
    // There is nothing to blend from, so B has the slot in full from the start. Weighting it by
    // the progress as well would apply the fade twice, since the auto weight already carries it.
    EXPECT_EQ(mixers[0].sets[0][kNextSlot].weight, 1.0f);
    EXPECT_EQ(mixers[0].sets[0][kCurrentSlot].weight, 0.0f);
    EXPECT_FLOAT_EQ(Machine().m_SynchronizedLayerAutoWeightArray[0], 0.25f);
    // Both the progress and the auto weight advance by another 0.25 here.
    Update(0.25f);
    EXPECT_FLOAT_EQ(Machine().m_SynchronizedLayerAutoWeightArray[0], 0.5f);
}

TEST_F(StateMachineRun, AnInvalidatedControllerStopsTheStep)
{
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {State("A", Clip(0), {When("B", "Go", 0.5f)}), State("B", Clip(1))};
    // The condition already holds, so a transition would fire in the first update if the step were
    // not stopped.
    Load(layer, {{"Go", 4, 1.0f}});
    Start();
    EXPECT_FALSE(StopRequested(InputFor(0, 0.1f)));
    // Turned invalid after the start, as when a behaviour takes its controller away while it is
    // running.
    channel.valid = false;
    EXPECT_TRUE(StopRequested(InputFor(0, 0.1f)));
    Update(0.1f);
    // The firing transition went no further than its destination.
    EXPECT_EQ(Machine().m_TransitionIndex, -1);
    EXPECT_EQ(Output().nextEvents, kNoStateEvents);
}
TEST_F(StateMachineRun, ASynchronizedLayerThatAffectsTimingSharesTheStatesLength)
{
    // State A plays clip 1 (2 s) in its own layer and clip 2 (4 s) in the synchronized one.
    struct Case
    {
        // The state's length is the weighted mean of both clips: at 0.5 it is 0.5 * 4 + 0.5 * 2 =
        // 3 s, so a step of 0.5 s moves the time by a sixth.
        float upperWeight, duration;
    } cases[] = {{0.0f, 2.0f}, {1.0f, 4.0f}, {0.5f, 0.5f * 4.0f + 0.5f * 2.0f}};
    for (const Case& c : cases)
    {
        Unload();
        LayerDescription base;
        base.name = "Base";
        base.states = {State("A", Clip(1))};
        LayerDescription upper;
        upper.name = "Upper";
        upper.synchronizedWith = "Base";
        upper.synchronizedMotions = {{"A", Clip(2)}};
        // Without this the upper clip would have no say in the length.
        upper.synchronizedLayerAffectsTiming = true;
        ControllerDescription description;
        description.layers = {base, upper};
        Load(description);
        Start();
        StateMachineInput input = InputFor(0, 0.5f);
        ASSERT_EQ(workspace->motionSetWeightCount, 2u);
        // Written after InputFor, which has just reset the weights to 1 and 0. Update would call
        // it again and lose the value, so the machine is stepped directly.
        workspace->motionSetWeights[1] = c.upperWeight;
        StateMachineStep(Constant(0), input, Output(), Machine(), Workspace());
        EXPECT_FLOAT_EQ(Machine().m_CurrentStateDuration, c.duration) << c.upperWeight;
        EXPECT_FLOAT_EQ(Machine().m_CurrentStateTime, 0.5f / c.duration) << c.upperWeight;
        // The upper layer's clip is evaluated into its own set even where its weight is 0.
        EXPECT_EQ(mixers[0].sets[1][kCurrentSlot].weighted, 1u);
    }
}

TEST_F(StateMachineRun, ANegativeSpeedParameterPlaysBackwardsToAnExitTime)
{
    LayerDescription layer;
    layer.name = "Base";
    TransitionDescription exit = When("B", nullptr, 0.5f);
    exit.hasExitTime = true;
    exit.exitTime = 0.1f;
    layer.states = {State("A", Clip(0), {exit}), State("B", Clip(1))};
    layer.states[0].speedParameter = "Speed";
    // The state's speed is multiplied by the parameter: 2 * -0.5 = -1, so the 1 s clip runs
    // backwards at its normal pace.
    layer.states[0].speed = 2.0f;
    Load(layer, {{"Speed", 1, -0.5f}});
    Start();
    // Placed just above the exit time of 0.1, since playing backwards from 0 would never come down
    // through it.
    Machine().m_CurrentStateTime = 0.15f;
    Update(0.025f); // speed -0.5 x 2: 0.15 -> 0.125, short of the exit time
    EXPECT_FLOAT_EQ(Machine().m_CurrentStateTime, 0.125f);
    // Keeps the parameter's value alone, without the state's own speed of 2.
    EXPECT_FLOAT_EQ(Machine().m_CurrentStateSpeedMultiplier, -0.5f);
    // The duration stays positive; the direction shows in the time running down.
    EXPECT_FLOAT_EQ(Machine().m_CurrentStateDuration, 1.0f);
    EXPECT_FALSE(Machine().m_InTransition);
    Update(0.075f); // 0.125 -> 0.05
    EXPECT_TRUE(Machine().m_InTransition);
    // The transition starts at the exit time it crossed, 0.1, and not at the 0.05 the step
    // reached.
    EXPECT_FLOAT_EQ(Machine().m_TransitionStartTime, 0.1f);
}

TEST_F(StateMachineRun, AStateWithoutDefaultsOrMotionWeightsItsPoseInput)
{
    LayerDescription layer;
    layer.name = "Base";
    layer.states = {State("Empty", MotionDescription()), State("B", Clip(1))};
    Load(layer, {});
    // Changed on the written record after Load, before the machine is started.
    Constant(0).m_StateConstantArray[0]->m_WriteDefaultValues = false;
    Start();
    Update(0.1f);
    // With neither motion nor default values to write, the slot would give no pose at all, so the
    // pose input takes the full weight.
    EXPECT_TRUE(Output().poseInputWeighted);
    EXPECT_EQ(mixers[0].sets[0][kCurrentSlot].poseWeight, 1.0f);
    Constant(0).m_StateConstantArray[0]->m_WriteDefaultValues = true;
    // The mixer keeps its last weight, so the step has to set the pose input back to 0 itself and
    // not merely stop weighting it.
    Update(0.1f);
    EXPECT_FALSE(Output().poseInputWeighted);
    EXPECT_EQ(mixers[0].sets[0][kCurrentSlot].poseWeight, 0.0f);
}
} // namespace statemachinetest
} // namespace
