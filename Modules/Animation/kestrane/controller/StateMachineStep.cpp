/*
 * Advances a state machine by one step. The current state's time moves on first, then a goto
 * request or a transition search may start or interrupt a transition, then the next state moves on
 * and both mixer slots are weighted by the transition's progress. Step is a view made anew for a
 * call, so what must last is kept in the memory it refers to. SearchTransitions records a started
 * transition in memory and in the goto request, and UpdateState uses both in the same step to
 * place the next state. A finished transition makes the next state current in memory at once, but
 * the mixers' slots are promoted at the start of the following step.
 */
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/StateMachine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrane
{
namespace statemachinestep
{
// Duration of a state whose speed is zero. Dividing an offset in seconds by it gives 0, but
// multiplying 0 by it gives NaN, so products with a duration test for infinity first.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One step's view of its state machine: constants, input, output, memory and workspace together.
struct Step
{
    // The view owns nothing: these references must outlive it, and writes through it land in the
    // caller's objects.
    const StateMachineConstant& machine;
    const StateMachineInput& input;
    StateMachineOutput& output;
    StateMachineMemory& memory;
    StateMachineWorkspace& workspace;

    // May be null, in which case times and transitions still run without any slot work; test it
    // before use.
    StateMachineMixers* Mixers() const { return output.mixers; }
    uint32_t MotionSets() const { return memory.m_MotionSetCount; }

    const StateConstant* State(uint32_t index) const
    {
        const OffsetPtr<StateConstant>* states = machine.m_StateConstantArray.Get();
        return states != nullptr && index < machine.m_StateConstantCount ? states[index].Get() : nullptr;
    }

    // Goes from motion set to tree through the state's index array: with indices {1, -1} motion
    // set 0 gets tree 1 and motion set 1 gets null, meaning no motion.
    const BlendTreeConstant* Tree(const StateConstant& state, uint32_t motionSet) const
    {
        if (motionSet >= state.m_BlendTreeConstantIndexCount)
            return nullptr;
        const int32_t index = state.m_BlendTreeConstantIndexArray.Get()[motionSet];
        const OffsetPtr<BlendTreeConstant>* trees = state.m_BlendTreeConstantArray.Get();
        if (index < 0 || (uint32_t)index >= state.m_BlendTreeConstantCount || trees == nullptr)
            return nullptr;
        return trees[index].Get();
    }

    // No channel counts as valid. Notifications sent while a destination is resolved can make it
    // invalid, so test again after a search.
    bool Valid() const { return input.behaviourChannel == nullptr || input.behaviourChannel->IsValid(); }

    // A parameter of the state's: found, and of the kind asked for.
    const ValueConstant* Parameter(uint32_t id, uint32_t type) const
    {
        // Id 0 means that no parameter is assigned.
        if (id == 0 || input.values == nullptr)
            return nullptr;
        const int32_t index = FindValueIndex(workspace.values, id);
        if (index < 0)
            return nullptr;
        // The constant gives only type and position; m_Index then points into the value array of
        // that type, which is why the typed readers check it against their own count.
        const ValueConstant* value = workspace.values->m_ValueArray.Get() + index;
        return value->m_Type == type ? value : nullptr;
    }
    // Writes result only on success, so callers load it with their default first and may ignore
    // the return value, as MotionLength does.
    bool FloatParameter(uint32_t id, float& result) const
    {
        const ValueConstant* value = Parameter(id, kFloatType);
        if (value == nullptr || value->m_Index >= input.values->m_FloatCount)
            return false;
        result = input.values->m_FloatValues.Get()[value->m_Index];
        return true;
    }
    bool BoolParameter(uint32_t id, bool& result) const
    {
        const ValueConstant* value = Parameter(id, kBoolType);
        if (value == nullptr || value->m_Index >= input.values->m_BoolCount)
            return false;
        result = input.values->m_BoolValues.Get()[value->m_Index];
        return true;
    }

    uint32_t WeightedInputs(uint32_t motionSet, StateSlot slot) const
    {
        // The current slot holds a frozen pose after an interruption, so it counts as having
        // motion without asking the mixers. Whether the slot was empty when frozen has to be asked
        // of FrozeEmptySlot.
        if (slot == kCurrentSlot && memory.m_InInterruptedTransition)
            return 1;
        return Mixers() != nullptr ? Mixers()->CountWeightedInputs(motionSet, slot) : 0;
    }

    // Gives 1 to motion sets with motion in the current slot and 0 to the rest; false clears them
    // all. During a transition StateMachineStep overwrites the sets that have motion on one side
    // only or on neither.
    void SetAutoWeights(bool fromCurrentSlot)
    {
        float* weights = memory.m_SynchronizedLayerAutoWeightArray.Get();
        for (uint32_t i = 0; weights != nullptr && i < MotionSets(); ++i)
            weights[i] = fromCurrentSlot && WeightedInputs(i, kCurrentSlot) > 0 ? 1.0f : 0.0f;
    }

    // Binds every motion set, passing a null tree where the state has none.
    void Bind(uint32_t stateIndex, StateSlot slot)
    {
        const StateConstant* state = State(stateIndex);
        if (Mixers() == nullptr || state == nullptr)
            return;
        // Stands in for a missing clip list, since the call takes a reference.
        const ControllerClipList noClips;
        for (uint32_t i = 0; i < MotionSets(); ++i)
            Mixers()->BindBlendTree(i, slot, *state, Tree(*state, i),
                                    input.motionClips != nullptr ? *input.motionClips : noClips);
    }

    // Uses only the size of m_Speed, so the sign comes from input.speed and the parameter: input
    // speed 1, parameter 0.5 and state speed -2 give 1. UpdateState keeps the multiplier in
    // memory, where the transition search reads it as the direction of play.
    float Speed(const StateConstant& state, float& multiplier) const
    {
        multiplier = 1.0f;
        float value = 0.0f;
        if (state.m_SpeedParamID != 0 && FloatParameter(state.m_SpeedParamID, value))
            multiplier = value;
        return input.speed * multiplier * std::fabs(state.m_Speed);
    }

    // Evaluates the state's blend trees into the slot and returns their blended length. With
    // weights {1, 0.25} and durations {2, 4}, set 1 adds 4 * 0.25 = 1 and leaves a factor of 0.75,
    // then set 0 adds 0.75 * 2 = 1.5, so the length is 2.5.
    float MotionLength(const StateConstant& state, StateSlot slot)
    {
        bool mirror = state.m_Mirror;
        if (state.m_MirrorParamID != 0)
            BoolParameter(state.m_MirrorParamID, mirror);
        float cycleOffset = state.m_CycleOffset;
        if (state.m_CycleOffsetParamID != 0)
            FloatParameter(state.m_CycleOffsetParamID, cycleOffset);
        cycleOffset = std::clamp(cycleOffset, 0.0f, 1.0f);
        const ControllerClipList noClips;
        const ControllerClipList& clips = input.motionClips != nullptr ? *input.motionClips : noClips;
        BlendTreeWorkspaces& trees = workspace.blendTrees;
        // Later motion sets with motion take their share of the timing first: walk from the last one.
        float length = 0.0f, factor = 1.0f;
        for (uint32_t i = std::min(MotionSets(), state.m_BlendTreeConstantIndexCount); i-- > 0;)
        {
            const BlendTreeConstant* tree = Tree(state, i);
            const bool evaluable = tree != nullptr && i < trees.count && trees.inputs[i] != nullptr &&
                                   trees.outputs[i] != nullptr && trees.workspaces[i] != nullptr;
            // A set that can't be evaluated still reports to the mixers, with a null output, but
            // leaves the factor alone, so the sets below it keep their full share.
            if (!evaluable)
            {
                if (Mixers() != nullptr)
                    Mixers()->EvaluateIntoSlot(i, slot, nullptr, mirror, cycleOffset);
                continue;
            }
            // The tree reads its parameters through these pointers, so they must be set before the
            // evaluation.
            trees.inputs[i]->values = workspace.values;
            trees.inputs[i]->current = input.values;
            EvaluateBlendTree(*tree, *trees.inputs[i], *trees.outputs[i], *trees.workspaces[i], clips);
            if (Mixers() != nullptr)
                Mixers()->EvaluateIntoSlot(i, slot, trees.outputs[i], mirror, cycleOffset);
            // Without weights only motion set 0 decides the length.
            const float weight = input.motionSetWeights != nullptr ? input.motionSetWeights[i] : (i == 0 ? 1.0f : 0.0f);
            length += factor * trees.outputs[i]->duration * weight;
            factor *= 1.0f - weight;
        }
        // UpdateState divides by this, so a state without any length counts as 1 long.
        return length == 0.0f ? 1.0f : length;
    }

    // Moves one state on by a step. The blend trees are evaluated first because the length they
    // give turns seconds into normalized time. Time comes from one of three places: a pending
    // carry, a requested transition that starts now (carry), or the stored time plus this step's
    // delta.
    void UpdateState(const StateConstant& state, bool asNext, bool carry)
    {
        const StateSlot slot = asNext ? kNextSlot : kCurrentSlot;
        const float length = MotionLength(state, slot);
        if (asNext)
            memory.m_NextStateMotionLength = length;
        float& multiplierMember = asNext ? memory.m_NextStateSpeedMultiplier : memory.m_CurrentStateSpeedMultiplier;
        const float speed = Speed(state, multiplierMember);
        // Real seconds for one loop: length 2 at speed 0.5 lasts 4.
        const float duration = speed == 0.0f ? kInfinity : length / std::fabs(speed);
        (asNext ? memory.m_NextStateDuration : memory.m_CurrentStateDuration) = duration;
        // Normalized and signed: length 2, speed 0.5 and a delta time of 0.1 give 0.025, and a
        // negative speed moves time backwards.
        const float delta = speed * input.deltaTime / length;

        float& time = asNext ? memory.m_NextStateTime : memory.m_CurrentStateTime;
        GotoStateRequest* request = input.gotoRequest;
        float t;
        // A pending carry with state 0 gives a time within this state. SearchTransitions leaves
        // one for the next state, which is updated later in the same step.
        if (memory.m_TimeCarryPending && request != nullptr && request->state == 0)
        {
            // The offset is in seconds and has to follow the direction of play. With
            // normalizedTime 0.25, offset 0.1 and duration 2 the state starts at 0.3.
            const float offset = speed < 0.0f ? -request->timeOffset : request->timeOffset;
            t = request->normalizedTime + offset / duration;
            // Time jumped, so the old value is no use as the previous time. Placing it one delta
            // back lets the mixers see an ordinary step instead of the jump.
            time = t - delta;
            memory.m_TimeCarryPending = false;
            // Used up here, or a later carry would add it again.
            request->timeOffset = 0.0f;
        }
        else if (carry && request != nullptr)
        {
            // StateMachineStep has already put the requested normalized time into m_NextStateTime,
            // so only the offset is added, without this step's delta.
            t = memory.m_NextStateTime + request->timeOffset / duration;
            time = t - delta;
            request->timeOffset = 0.0f;
        }
        else
            t = time + delta;

        float parameterTime = 0.0f;
        const bool timeParameter = state.m_TimeParamID != 0 && FloatParameter(state.m_TimeParamID, parameterTime);
        bool poseWeighted = false;
        for (uint32_t i = 0; Mixers() != nullptr && i < MotionSets(); ++i)
        {
            SlotMotionTimes times;
            times.duration = duration;
            times.speedMultiplier = multiplierMember;
            times.timeParameter = timeParameter;
            // A time parameter drives the motion only; normalizedTime and the stored time keep
            // running, so exit times don't depend on the parameter.
            times.motionTime = timeParameter ? parameterTime : t;
            times.normalizedTime = t;
            times.previousTime = time;
            const bool weighted = Mixers()->SetMotionTimes(i, slot, times);
            // When the state doesn't write default values, a motion set without weighted motion
            // takes the pose input instead.
            const bool pose = !state.m_WriteDefaultValues && !weighted;
            Mixers()->WeightPoseInput(i, slot, pose ? 1.0f : 0.0f);
            poseWeighted = pose;
        }
        output.poseInputWeighted = poseWeighted;
        int32_t& events = asNext ? output.nextEvents : output.currentEvents;
        // An event set earlier in the step stays, such as the kEnteringEvents of a transition that
        // has just started.
        if (events == kNoStateEvents)
            events = input.updateStage == 1 ? kEnteringEvents : kUpdatingEvents;
        // Written last, because the loop above still needs the old value as previousTime.
        time = t;
        output.ikOnFeet |= state.m_IKOnFeet;
    }

    // Looks up the running transition from the index and source in memory: source -1 means the
    // any-state array, otherwise it is the state whose array holds the index. Source 2 with index
    // 0 is the first transition of state 2. A requested transition has index -1 and so gives null.
    const TransitionConstant* Running() const
    {
        if (memory.m_TransitionIndex < 0)
            return nullptr;
        const OffsetPtr<TransitionConstant>* transitions;
        uint32_t count;
        if (memory.m_TransitionSource < 0)
        {
            transitions = machine.m_AnyStateTransitionConstantArray.Get();
            count = machine.m_AnyStateTransitionConstantCount;
        }
        else
        {
            const StateConstant* source = State((uint32_t)memory.m_TransitionSource);
            if (source == nullptr)
                return nullptr;
            transitions = source->m_TransitionConstantArray.Get();
            count = source->m_TransitionConstantCount;
        }
        if (transitions == nullptr || (uint32_t)memory.m_TransitionIndex >= count)
            return nullptr;
        return transitions[memory.m_TransitionIndex].Get();
    }
};

enum TransitionArray
{
    kAnyStateArray,
    kCurrentStateArray,
    kNextStateArray,
};

// The arrays searched, in order, while a transition with this interruption source runs (none runs: -1).
int32_t SearchPasses(int32_t interruptionSource, TransitionArray (&passes)[3])
{
    // Any-state transitions come first in every order. InterruptionPass repeats these places and
    // must be changed together with them.
    passes[0] = kAnyStateArray;
    switch (interruptionSource)
    {
    case -1:
    case kInterruptionSource:
        passes[1] = kCurrentStateArray;
        return 2;
    case kInterruptionDestination:
        passes[1] = kNextStateArray;
        return 2;
    case kInterruptionSourceThenDestination:
        passes[1] = kCurrentStateArray;
        passes[2] = kNextStateArray;
        return 3;
    case kInterruptionDestinationThenSource:
        passes[1] = kNextStateArray;
        passes[2] = kCurrentStateArray;
        return 3;
    default:
        // No arrays are searched, so a running transition with such a source can't be interrupted
        // by another one.
        return 0;
    }
}
} // namespace statemachinestep

bool StopRequested(const StateMachineInput& input)
{
    return input.behaviourChannel != nullptr && !input.behaviourChannel->IsValid();
}

// Sets up and evaluates the first state without searching for transitions. The slot is bound
// before UpdateState evaluates into it, and the auto weights follow because they count the slot's
// weighted inputs.
void StateMachineStart(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                       StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    statemachinestep::Step step{stateMachine, input, output, memory, workspace};
    const StateConstant* current = step.State(memory.m_CurrentStateIndex);
    if (stateMachine.m_StateConstantCount == 0 || current == nullptr)
        return;
    step.Bind(memory.m_CurrentStateIndex, kCurrentSlot);
    step.UpdateState(*current, false, false);
    step.SetAutoWeights(true);
}

// Runs one step; the order of its parts matters. Promotion comes before any use of the current
// slot, the current state's update before the search that tests its times, and the search before
// the next state's update, so that a transition started now is already shown in this step.
void StateMachineStep(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                      StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    statemachinestep::Step step{stateMachine, input, output, memory, workspace};
    StateMachineMixers* mixers = output.mixers;
    const uint32_t sets = step.MotionSets();
    output.interrupted = false;
    memory.m_CancelTargetMatching = false;
    const StateConstant* current = step.State(memory.m_CurrentStateIndex);
    if (stateMachine.m_StateConstantCount == 0 || current == nullptr)
    {
        // Nothing can play, so no motion set may contribute.
        step.SetAutoWeights(false);
        return;
    }
    output.transitionCompleted = false;
    output.currentEvents = output.nextEvents = output.exitEvents = kNoStateEvents;

    if (memory.m_PromotePending)
    {
        // The last step ended a transition in memory only. Its state still sits in the next slot
        // and must move to the current one before anything below asks about or weights that slot.
        for (uint32_t i = 0; mixers != nullptr && i < sets; ++i)
            mixers->Promote(i);
        memory.m_PromotePending = false;
        // The frozen pose belonged to the transition that ended.
        memory.m_InInterruptedTransition = false;
        current = step.State(memory.m_CurrentStateIndex);
        if (current == nullptr)
            return;
    }
    // A machine from a file may have states but no motion set: nothing to bind then.
    if ((sets > 0 && step.WeightedInputs(0, kCurrentSlot) == 0) ||
        (memory.m_RebindMotions && !memory.m_InInterruptedTransition))
        step.Bind(memory.m_CurrentStateIndex, kCurrentSlot);
    // Starting point for each step: the current slot alone. The transition part at the end
    // replaces these weights while a transition runs.
    for (uint32_t i = 0; mixers != nullptr && i < sets; ++i)
    {
        mixers->SetSlotWeight(i, kCurrentSlot, 1.0f);
        mixers->SetSlotWeight(i, kNextSlot, 0.0f);
    }

    // Taken before UpdateState overwrites it; exit times are tested over the span from here to the
    // new time.
    const float previousTime = memory.m_CurrentStateTime;
    // Also taken early, since a request or a search sets m_InTransition and would make every start
    // look like an interruption.
    const bool wasInTransition = memory.m_InTransition;
    // A frozen current slot isn't evaluated and its time stands still. Both ends of the tested
    // span are then equal, so no exit time of the current or any-state transitions is reached
    // until the transition ends.
    if (memory.m_InInterruptedTransition)
    {
        float multiplier;
        const float speed = std::fabs(step.Speed(*current, multiplier));
        memory.m_CurrentStateDuration =
            speed == 0.0f ? statemachinestep::kInfinity : memory.m_NextStateMotionLength / speed;
        output.currentEvents = kUpdatingEvents;
    }
    else
        step.UpdateState(*current, false, false);

    if (memory.m_InTransition)
    {
        // Keeps the next state as it was, because an interruption below replaces m_NextStateIndex
        // and the values that go with it.
        memory.m_LastNextStateIndex = memory.m_NextStateIndex;
        memory.m_LastNextStateTime = memory.m_NextStateTime;
        memory.m_LastNextStateDuration = memory.m_NextStateDuration;
        memory.m_LastNextStateSpeedMultiplier = memory.m_NextStateSpeedMultiplier;
    }
    step.SetAutoWeights(true);

    bool applied = false;
    GotoStateRequest* request = input.gotoRequest;
    // A pending request that names a state starts a transition of its own, not one from the
    // arrays. If no state has the id nothing is changed and the request stays pending.
    if (memory.m_TimeCarryPending && request != nullptr && request->state != 0)
    {
        const int32_t target = FindStateByID(stateMachine, request->state);
        if (target >= 0)
        {
            // Cleared so that UpdateState takes its carry branch, which adds timeOffset to the
            // m_NextStateTime set below.
            memory.m_TimeCarryPending = false;
            memory.m_InTransition = true;
            // Bars the transition search until this transition ends.
            memory.m_RequestedTransition = true;
            memory.m_NextStateIndex = (uint32_t)target;
            memory.m_TransitionIndex = -1;
            memory.m_TransitionSource = -1;
            memory.m_ActiveTransitionDuration = request->transitionDuration;
            memory.m_ActiveTransitionOffset = request->normalizedTime;
            memory.m_TransitionStartTime = memory.m_CurrentStateTime;
            memory.m_TransitionTime = request->transitionTime;
            memory.m_FixedDuration = request->fixedDuration;
            memory.m_NextStateTime = request->normalizedTime;
            output.interrupted = wasInTransition;
            output.nextEvents = kEnteringEvents;
            applied = true;
        }
    }

    // Read after the request, which clears the index, and before the search, so it is the
    // transition this step began with.
    const TransitionConstant* running = step.Running();
    TransitionTestResult last;
    statemachinestep::TransitionArray passes[3];
    const int32_t passCount =
        statemachinestep::SearchPasses(running != nullptr ? running->m_InterruptionSource : -1, passes);
    if (!applied && !memory.m_RequestedTransition && passCount > 0)
    {
        // Ordered interruption: nothing after the running transition's own place may interrupt it.
        int32_t orderedPass = -1, runningKind = 0;
        if (memory.m_InTransition && running != nullptr && running->m_OrderedInterruption)
        {
            // The same kinds as InterruptionPass takes: 0 any-state, 1 current state, 2 a state
            // that was next when the transition fired.
            runningKind = memory.m_TransitionSource == -1                                    ? 0
                          : memory.m_TransitionSource == (int32_t)memory.m_CurrentStateIndex ? 1
                                                                                             : 2;
            orderedPass = InterruptionPass(running->m_InterruptionSource, runningKind);
        }
        const int32_t runningIndex = memory.m_TransitionIndex;
        for (int32_t pass = 0; pass < passCount; ++pass)
        {
            // With kInterruptionSourceThenDestination and the current state's transition 2
            // running, all any-state transitions are tried, then the current state's 0 and 1, and
            // the next state's none.
            if (orderedPass >= 0 && pass > orderedPass)
                break;
            TransitionTest test;
            test.values = input.values;
            const OffsetPtr<TransitionConstant>* transitions = nullptr;
            uint32_t count = 0;
            int32_t source = -1;
            if (passes[pass] == statemachinestep::kNextStateArray)
            {
                const StateConstant* next = step.State(memory.m_NextStateIndex);
                if (next == nullptr)
                    continue;
                transitions = next->m_TransitionConstantArray.Get();
                count = next->m_TransitionConstantCount;
                source = (int32_t)memory.m_NextStateIndex;
                test.time = memory.m_NextStateTime;
                // No previous time is stored for the next state, so it is worked back: time 0.5,
                // delta time 0.1, speed 1 and duration 2 give 0.45. The next state hasn't been
                // updated yet in this step, so this is the span it covered last time.
                test.previousTime = memory.m_NextStateTime - input.deltaTime * input.speed / memory.m_NextStateDuration;
                test.direction = memory.m_NextStateSpeedMultiplier;
            }
            else
            {
                if (passes[pass] == statemachinestep::kAnyStateArray)
                {
                    transitions = stateMachine.m_AnyStateTransitionConstantArray.Get();
                    count = stateMachine.m_AnyStateTransitionConstantCount;
                }
                else
                {
                    transitions = current->m_TransitionConstantArray.Get();
                    count = current->m_TransitionConstantCount;
                    source = (int32_t)memory.m_CurrentStateIndex;
                }
                test.time = memory.m_CurrentStateTime;
                test.previousTime = previousTime;
                test.direction = memory.m_CurrentStateSpeedMultiplier;
            }
            // Only transitions listed before the running one may interrupt it. Kind 2 isn't cut:
            // once it fired, m_NextStateIndex became its destination, so its index says nothing
            // about the array searched now.
            if (pass == orderedPass && runningKind != 2)
                count = std::min(count, (uint32_t)std::max(runningIndex, 0));
            const bool fired = SearchTransitions(transitions, count, test, last, workspace.values, stateMachine, input,
                                                 output, memory, workspace, source);
            // A behaviour notified during the search has ended the channel's validity; leave
            // before the mixers are touched again.
            if (!step.Valid())
                return;
            // Firing counts as an interruption only if a transition was already running.
            output.interrupted = wasInTransition && fired;
            if (fired || memory.m_RequestedTransition)
                break;
        }
    }

    if (output.interrupted)
    {
        output.exitEvents = kExitingEvents;
        if (!memory.m_InInterruptedTransition)
        {
            // The test for an empty slot must come before m_InInterruptedTransition is set, since
            // WeightedInputs answers 1 for the current slot from then on. A second interruption
            // finds the slot frozen already and skips this.
            for (uint32_t i = 0; mixers != nullptr && i < sets; ++i)
                mixers->Freeze(i, output.ikOnFeet, step.WeightedInputs(i, kCurrentSlot) == 0);
            memory.m_InInterruptedTransition = true;
        }
        for (uint32_t i = 0; mixers != nullptr && i < sets; ++i)
            mixers->MarkFrozen(i);
    }
    if (!memory.m_InTransition)
        return;

    // Either a transition from the arrays or a goto request began in this step, so the next slot
    // needs its new state.
    const bool started = last.fired || applied;
    memory.m_CancelTargetMatching = started;
    if (started || memory.m_RebindMotions)
        step.Bind(memory.m_NextStateIndex, kNextSlot);

    const bool fixed = memory.m_FixedDuration || (running != nullptr && running->m_HasFixedDuration);
    const float currentDuration = memory.m_CurrentStateDuration;
    float timeTerm = 0.0f;
    // Fixed transitions count in seconds, others in loops of the current state: delta time 0.1 and
    // duration 2 give 0.1 or 0.05. A transition that has just fired gets no full step, only the
    // part after its exit time.
    if (!last.fired)
        timeTerm = input.deltaTime * input.speed / (fixed ? 1.0f : (currentDuration == 0.0f ? 1.0f : currentDuration));
    // Overshoot is in loops and a fixed transition needs seconds: 0.05 of a 2 second state is 0.1.
    // An infinite duration is left out, as 0 times infinity is NaN.
    const float overshootScale = fixed ? (std::isinf(currentDuration) ? 1.0f : currentDuration) : 1.0f;
    // A transition of zero length gains the whole 1 and ends in this step, which also avoids the
    // division by zero.
    memory.m_TransitionTime += memory.m_ActiveTransitionDuration == 0.0f
                                   ? 1.0f
                                   : (timeTerm + last.overshoot * overshootScale) / memory.m_ActiveTransitionDuration;

    if (const StateConstant* next = step.State(memory.m_NextStateIndex))
    {
        step.UpdateState(*next, true, started && memory.m_RequestedTransition);
        output.ikOnFeet |= next->m_IKOnFeet;
    }

    // Progress may run past 1 in the last step, but weights may not.
    const float p = std::clamp(memory.m_TransitionTime, 0.0f, 1.0f);
    float* autoWeights = memory.m_SynchronizedLayerAutoWeightArray.Get();
    for (uint32_t i = 0; mixers != nullptr && i < sets; ++i)
    {
        // A frozen slot counts as motion in WeightedInputs, so one that was empty when frozen is
        // ruled out here.
        const bool currentMotion = step.WeightedInputs(i, kCurrentSlot) > 0 && !mixers->FrozeEmptySlot(i);
        const bool nextMotion = step.WeightedInputs(i, kNextSlot) > 0;
        float currentWeight = 1.0f - p, nextWeight = p;
        // With motion on one side only, the fade goes into the auto weight and the slot stays
        // full, so motion isn't blended with an empty slot. At p = 0.25 a fade-out has slots 1 and
        // 0 with auto weight 0.75; a fade-in has slots 0 and 1 with 0.25. With motion on both
        // sides the slots take 0.75 and 0.25.
        if (currentMotion && !nextMotion)
        {
            autoWeights[i] = 1.0f - p;
            currentWeight = 1.0f;
            nextWeight = 0.0f;
        }
        else if (!currentMotion && nextMotion)
        {
            autoWeights[i] = p;
            currentWeight = 0.0f;
            nextWeight = 1.0f;
        }
        else if (!currentMotion)
            autoWeights[i] = 0.0f;
        mixers->SetSlotWeight(i, kCurrentSlot, currentWeight);
        mixers->SetSlotWeight(i, kNextSlot, nextWeight);
    }

    if (memory.m_TransitionTime >= 1.0f)
    {
        output.transitionCompleted = true;
        // The exited state's values are saved before the current ones are overwritten below.
        memory.m_ExitedStateIndex = memory.m_CurrentStateIndex;
        memory.m_ExitedStateTime = memory.m_CurrentStateTime;
        memory.m_ExitedStateDuration = memory.m_CurrentStateDuration;
        memory.m_ExitedStateSpeedMultiplier = memory.m_CurrentStateSpeedMultiplier;
        output.currentEvents = kExitingEvents;
        memory.m_InTransition = false;
        memory.m_RequestedTransition = false;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSource = -1;
        memory.m_ActiveTransitionOffset = 0.0f;
        // The next state's time has already moved on in this step, so the following step continues
        // from it without a jump.
        memory.m_CurrentStateIndex = memory.m_NextStateIndex;
        memory.m_CurrentStateTime = memory.m_NextStateTime;
        memory.m_CurrentStateDuration = memory.m_NextStateDuration;
        memory.m_CurrentStateSpeedMultiplier = memory.m_NextStateSpeedMultiplier;
        // The slots were just weighted as they stand, with the next one full, so swapping them
        // waits until the following step.
        memory.m_PromotePending = true;
    }
}
} // namespace kestrane
