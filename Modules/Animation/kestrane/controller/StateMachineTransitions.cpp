/*
 * Decides which transition fires and records its start. SearchTransitions tries an array in order,
 * asking ShouldTransition about exit time and conditions; the first that fires has its triggers
 * marked, its destination followed through selectors to a real state, and its timing put in memory
 * and the goto request. Triggers are only marked in the workspace, not cleared, so reading one
 * doesn't use it up during the search. Notifying behaviours can make the channel invalid, so it is
 * tested again after each resolution and the start is then dropped.
 */
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/StateMachine.h"

#include <cmath>

namespace kestrane
{
namespace transitionsearch
{
bool ChannelValid(const StateMachineInput& input)
{
    return input.behaviourChannel == nullptr || input.behaviourChannel->IsValid();
}

const ValueConstant* FindValue(const ValueArrayConstant* valueConstant, uint32_t id)
{
    // A negative index means that no value has this id.
    const int32_t index = FindValueIndex(valueConstant, id);
    return index >= 0 ? valueConstant->m_ValueArray.Get() + index : nullptr;
}
} // namespace transitionsearch

// Returns string literals, which the caller must not free, or null for an event without a name.
const char* StateEventName(int32_t event)
{
    switch (event)
    {
    case kStateEnterEvent:
        return "OnStateEnter";
    case kStateExitEvent:
        return "OnStateExit";
    case kStateUpdateEvent:
        return "OnStateUpdate";
    case kStateMoveEvent:
        return "OnStateMove";
    case kStateIKEvent:
        return "OnStateIK";
    case kStateMachineEnterEvent:
        return "OnStateMachineEnter";
    case kStateMachineExitEvent:
        return "OnStateMachineExit";
    default:
        return nullptr;
    }
}

// Compares one parameter with the condition. Whatever can't be judged counts as false: an unusable
// mode, an unknown id, an index outside the values, or a mode that doesn't suit the parameter's
// type.
bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* valueConstant,
                       const ValueArray* values)
{
    const uint32_t mode = condition.m_ConditionMode;
    if (mode < kConditionIf || mode > kConditionNotEqual || mode == 5 || values == nullptr)
        return false;
    const ValueConstant* value = transitionsearch::FindValue(valueConstant, condition.m_EventID);
    if (value == nullptr)
        return false;
    const float threshold = condition.m_EventThreshold;
    switch (value->m_Type)
    {
    case kInt32Type:
    {
        if (value->m_Index >= values->m_IntCount)
            return false;
        // Compared as float, which holds whole numbers exactly only up to 16777216: a value of
        // 16777217 equals a threshold of 16777216 here.
        const float v = (float)values->m_IntValues.Get()[value->m_Index];
        return (mode == kConditionGreater && v > threshold) || (mode == kConditionLess && v < threshold) ||
               (mode == kConditionEquals && v == threshold) || (mode == kConditionNotEqual && v != threshold);
    }
    case kBoolType:
    case kTriggerType:
    {
        // Triggers live in the same array as bools, which is why both types share this branch.
        if (value->m_Index >= values->m_BoolCount)
            return false;
        const bool v = values->m_BoolValues.Get()[value->m_Index];
        if (mode == kConditionIf)
            return v;
        // Only a bool can satisfy kConditionIfNot; an unset trigger doesn't.
        return mode == kConditionIfNot && value->m_Type == kBoolType && !v;
    }
    case kFloatType:
    {
        if (value->m_Index >= values->m_FloatCount)
            return false;
        const float v = values->m_FloatValues.Get()[value->m_Index];
        // Floats know only greater and less; kConditionEquals and kConditionNotEqual are false for
        // them whatever the value.
        return (mode == kConditionGreater && v > threshold) || (mode == kConditionLess && v < threshold);
    }
    default:
        return false;
    }
}

// Tells whether the step from previousTime to time reached the exit time. The span leaves out its
// start and includes its end, so an exit time that falls exactly on a step's end fires once and
// not again in the next step. overshoot is written only on success and is zero or negative when
// playing backwards.
bool ExitTimeReached(float exitTime, float time, float previousTime, float direction, float& overshoot)
{
    const float E = exitTime, C = time, P = previousTime;
    const bool forward = direction >= 0.0f;
    if (E > 1.0f)
    {
        // Past the first loop an exit time comes only once.
        const bool reached = forward ? (P < E && E <= C) : (C <= E && E < P);
        if (reached)
            overshoot = C - E;
        return reached;
    }
    // Exit times up to 1 repeat in each loop, so whole loops are taken off first. Exit time 0.75
    // between 2.7 and 2.8 becomes 0.7 to 0.8, with overshoot 0.05.
    const float iP = std::trunc(P), iC = std::trunc(C);
    auto crosses = [&](float base)
    { return forward ? (P - base < E && C - base >= E) : (P - base > E && C - base <= E); };
    if (crosses(iP))
    {
        overshoot = C - iP - E;
        return true;
    }
    // The step entered another loop, so the exit time may lie in the new one: 0.05 between 0.95
    // and 1.1 fails in loop 0, but in loop 1 the span is -0.05 to 0.1 and the overshoot 0.05.
    if (iP != iC && crosses(iC))
    {
        overshoot = C - iC - E;
        return true;
    }
    return false;
}

// Fires when the exit time, if there is one, is reached and all conditions hold. With neither an
// exit time nor a condition it doesn't fire.
TransitionTestResult ShouldTransition(const TransitionConstant& transition, const TransitionTest& test,
                                      const ValueArrayConstant* valueConstant)
{
    TransitionTestResult result;
    const uint32_t count = transition.m_ConditionConstantCount;
    result.fired = count > 0;
    if (transition.m_HasExitTime)
    {
        result.fired = false;
        if (!ExitTimeReached(transition.m_ExitTime, test.time, test.previousTime, test.direction, result.overshoot))
            return result;
        // Stands if there are no conditions; otherwise the loop below overwrites it.
        result.fired = true;
    }
    else if (count == 0)
        return result;
    const OffsetPtr<ConditionConstant>* conditions = transition.m_ConditionConstantArray.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        // A missing condition counts as failed, not as absent.
        const ConditionConstant* condition = conditions != nullptr ? conditions[i].Get() : nullptr;
        result.fired = condition != nullptr && EvaluateCondition(*condition, valueConstant, test.values);
        if (!result.fired)
            break;
    }
    return result;
}

// Notes the triggers that a taken transition used. Only kConditionIf on a trigger counts; a bool
// of the same kind keeps its value. Entries use the trigger's place in the bool array.
void MarkTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                  const ValueArrayConstant* valueConstant, StateMachineWorkspace& workspace)
{
    for (uint32_t i = 0; conditions != nullptr && i < count; ++i)
    {
        const ConditionConstant* condition = conditions[i].Get();
        if (condition == nullptr || condition->m_ConditionMode != kConditionIf)
            continue;
        const ValueConstant* value = transitionsearch::FindValue(valueConstant, condition->m_EventID);
        if (value != nullptr && value->m_Type == kTriggerType && value->m_Index < workspace.triggerResetCount)
            workspace.triggerReset[value->m_Index] = true;
    }
}

// Unlike ShouldTransition, a selector transition without conditions holds, so one placed last
// serves as the fallback.
bool SelectorConditionsHold(const SelectorTransitionConstant& transition, const ValueArrayConstant* valueConstant,
                            const ValueArray* values)
{
    const OffsetPtr<ConditionConstant>* conditions = transition.m_ConditionConstantArray.Get();
    for (uint32_t i = 0; i < transition.m_ConditionConstantCount; ++i)
    {
        const ConditionConstant* condition = conditions != nullptr ? conditions[i].Get() : nullptr;
        if (condition == nullptr || !EvaluateCondition(*condition, valueConstant, values))
            return false;
    }
    return true;
}

// Follows a destination through selectors until it names a state. It returns 0, which is also the
// index of the first state, whenever the path can't be resolved, so callers can't tell the two
// apart from the result.
uint32_t ResolveDestination(const StateMachineConstant& stateMachine, const ValueArrayConstant* valueConstant,
                            const ValueArray* values, uint32_t destination, const StateMachineInput& input,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace)
{
    const OffsetPtr<SelectorStateConstant>* selectors = stateMachine.m_SelectorStateConstantArray.Get();
    // Selectors that lead back to one passed before would loop for ever: past one visit per selector the
    // destination counts as unresolvable.
    for (uint32_t visits = 0;; ++visits)
    {
        // Tested in every round, since a notification in the last one may have changed it.
        if (!transitionsearch::ChannelValid(input) || destination == kNoDestination)
            return 0;
        if (IsStateDestination(destination))
            return destination < stateMachine.m_StateConstantCount ? destination : 0;
        const uint32_t index = SelectorIndexOfDestination(destination);
        // With two selectors the visits numbered 0 and 1 may go on; a third selector must be a
        // repeat, so the walk ends there.
        if (visits == stateMachine.m_SelectorStateConstantCount || index >= stateMachine.m_SelectorStateConstantCount ||
            selectors == nullptr || selectors[index].Get() == nullptr)
            return 0;
        const SelectorStateConstant& selector = *selectors[index];
        // Adds up over the selectors passed, so the caller must reset the flags before the walk,
        // as SearchTransitions does.
        memory.m_SelectorFlags += selector.m_IsEntry ? kSelectorFlagEntry : kSelectorFlagExit;
        StateMachineBehaviourChannel* channel = input.behaviourChannel;
        if (channel != nullptr && channel->HasBehavioursToNotify())
        {
            // Behaviours are told before the selector's conditions are tested.
            channel->NotifyStateMachine(selector.m_IsEntry ? kStateMachineEnterEvent : kStateMachineExitEvent,
                                        selector.m_FullPathID, input.layerIndex);
            if (!channel->IsValid())
                return 0;
        }
        const OffsetPtr<SelectorTransitionConstant>* transitions = selector.m_TransitionConstantArray.Get();
        const SelectorTransitionConstant* taken = nullptr;
        // Array order is priority: the first transition that holds is taken and the rest aren't
        // tested.
        for (uint32_t i = 0; transitions != nullptr && i < selector.m_TransitionConstantCount && taken == nullptr; ++i)
            if (const SelectorTransitionConstant* transition = transitions[i].Get())
                if (SelectorConditionsHold(*transition, valueConstant, values))
                    taken = transition;
        if (taken == nullptr)
            return 0;
        // Only the taken transition uses up its triggers.
        MarkTriggers(taken->m_ConditionConstantArray.Get(), taken->m_ConditionConstantCount, valueConstant, workspace);
        // May name another selector, which the next round follows.
        destination = taken->m_Destination;
    }
}

// Accepts a full path, path or name id. When several states match, the first in the array wins, so
// a name shared by states finds the earliest one; -1 means none.
int32_t FindStateByID(const StateMachineConstant& stateMachine, uint32_t id)
{
    const OffsetPtr<StateConstant>* states = stateMachine.m_StateConstantArray.Get();
    for (uint32_t i = 0; states != nullptr && i < stateMachine.m_StateConstantCount; ++i)
    {
        const StateConstant* state = states[i].Get();
        if (state != nullptr && (state->m_FullPathID == id || state->m_PathID == id || state->m_NameID == id))
            return (int32_t)i;
    }
    return -1;
}

// Gives the place of an array in the order built by SearchPasses: kind 0 is the any-state array, 1
// the current state's, 2 the next state's. For kInterruptionDestinationThenSource, kind 2 gives 1
// and kind 1 gives 2. The caller takes -1 as no limit on the order.
int32_t InterruptionPass(int32_t interruptionSource, int32_t arrayKind)
{
    if (arrayKind == 0)
        return 0;
    switch (interruptionSource)
    {
    case kInterruptionSource:
        return arrayKind == 1 ? 1 : -1;
    case kInterruptionDestination:
        return arrayKind == 2 ? 1 : -1;
    case kInterruptionSourceThenDestination:
        return arrayKind == 1 ? 1 : arrayKind == 2 ? 2 : -1;
    case kInterruptionDestinationThenSource:
        return arrayKind == 2 ? 1 : arrayKind == 1 ? 2 : -1;
    default:
        return -1;
    }
}

// Starts the first transition in the array that fires. On success memory and the goto request
// describe it; result holds the last test made, so callers may rely on fired even after false.
bool SearchTransitions(const OffsetPtr<TransitionConstant>* transitions, uint32_t count, const TransitionTest& test,
                       TransitionTestResult& result, const ValueArrayConstant* valueConstant,
                       const StateMachineConstant& stateMachine, const StateMachineInput& input,
                       StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                       int32_t sourceState)
{
    for (uint32_t i = 0; transitions != nullptr && i < count; ++i)
    {
        const TransitionConstant* transition = transitions[i].Get();
        if (transition == nullptr)
            continue;
        result = ShouldTransition(*transition, test, valueConstant);
        if (!result.fired)
            continue;
        // Skips a transition back to the current state, but only when none is running. The
        // destination is compared as stored, before any selector is followed.
        if (!transition->m_CanTransitionToSelf && !memory.m_InTransition &&
            transition->m_DestinationState == memory.m_CurrentStateIndex)
        {
            // The caller reads result after the search, so a skipped transition must not look
            // fired.
            result.fired = false;
            continue;
        }
        MarkTriggers(transition->m_ConditionConstantArray.Get(), transition->m_ConditionConstantCount, valueConstant,
                     workspace);
        memory.m_InTransition = true;
        memory.m_SelectorFlags = kSelectorFlagsReset;
        memory.m_NextStateIndex = ResolveDestination(stateMachine, valueConstant, test.values,
                                                     transition->m_DestinationState, input, memory, workspace);
        if (!transitionsearch::ChannelValid(input))
        {
            // The start is given up; clearing this keeps the caller from counting it.
            result.fired = false;
            return false;
        }
        // The index means nothing without the source: both together let a later step find the
        // running transition again.
        memory.m_TransitionIndex = (int32_t)i;
        memory.m_TransitionSource = sourceState;
        memory.m_ActiveTransitionDuration = transition->m_TransitionDuration;
        memory.m_ActiveTransitionOffset = transition->m_TransitionOffset;
        memory.m_TransitionTime = 0.0f;
        memory.m_TransitionStartTime = transition->m_HasExitTime ? transition->m_ExitTime : test.time;
        // Together with state 0 in the request, this makes UpdateState place the next state at
        // normalizedTime plus timeOffset later in this step.
        memory.m_TimeCarryPending = true;
        memory.m_FixedDuration = transition->m_HasFixedDuration;
        if (GotoStateRequest* request = input.gotoRequest)
        {
            request->state = 0;
            request->normalizedTime = transition->m_TransitionOffset;
            // Overshoot is a share of the current state's loop and the next state may last longer
            // or shorter, so it is passed on in seconds: 0.05 of 2 seconds is 0.1, which is 0.2 of
            // a next state lasting 0.5. With an infinite duration the product would be infinite or
            // NaN, so 0 is used.
            request->timeOffset =
                std::isinf(memory.m_CurrentStateDuration) ? 0.0f : result.overshoot * memory.m_CurrentStateDuration;
        }
        output.nextEvents = kEnteringEvents;
        return true;
    }
    return false;
}
} // namespace kestrane
