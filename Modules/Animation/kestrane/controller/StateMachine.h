#pragma once
// The state-machine step: once per graph update every state machine of a controller advances its current
// state, applies a play or cross-fade request, tests transitions in the order the running transition's
// interruption rules allow, starts, progresses and completes transitions, and weights the current and next
// slots of each motion set. The motions themselves are played by the graph's state-machine mixers, which the
// step drives through StateMachineMixers; state machine behaviours are reached through the behaviour channel.

#include "Modules/Animation/kestrane/controller/BlendTree.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"

#include <cstdint>

namespace kestrane
{
struct ConditionConstant;
struct SelectorTransitionConstant;
struct StateConstant;
struct StateMachineConstant;
struct TransitionConstant;

// A motion set's mixer has a current slot (input 0) and a next slot (input 1), each a mixer of the state's
// motions, and room for a frozen pose.
enum StateSlot : uint32_t
{
    kCurrentSlot = 0,
    kNextSlot = 1,
};

// What the motions of a slot are told of their state's time.
struct SlotMotionTimes
{
    float duration = 0.0f;
    float speedMultiplier = 1.0f;
    // A time parameter drives the motions: motionTime is its value.
    bool timeParameter = false;
    float motionTime = 0.0f;
    float normalizedTime = 0.0f;
    float previousTime = 0.0f;
};

// The state-machine mixers of one state machine, one per motion set.
class StateMachineMixers
{
public:
    virtual void SetSlotWeight(uint32_t motionSet, StateSlot slot, float weight) = 0;
    virtual float GetSlotWeight(uint32_t motionSet, StateSlot slot) const = 0;
    // Inputs of the slot's own mixer with a non-zero weight.
    virtual uint32_t CountWeightedInputs(uint32_t motionSet, StateSlot slot) const = 0;
    // Connects the blend tree's clips (none for null) to the slot, for the state that plays them.
    virtual void BindBlendTree(uint32_t motionSet, StateSlot slot, const StateConstant& state,
                               const BlendTreeConstant* tree, const ControllerClipList& clips) = 0;
    // Every input of the slot weighted 0, then the leaves' weights, speeds, mirror and cycle offset applied;
    // null leaves only clear.
    virtual void EvaluateIntoSlot(uint32_t motionSet, StateSlot slot, const BlendTreeOutput* leaves, bool mirror,
                                  float cycleOffset) = 0;
    // Whether any motion input of the slot carries weight.
    virtual bool SetMotionTimes(uint32_t motionSet, StateSlot slot, const SlotMotionTimes& times) = 0;
    // The slot's last input, the pose written when no motion weighs.
    virtual void WeightPoseInput(uint32_t motionSet, StateSlot slot, float weight) = 0;
    // After a completed transition the next slot becomes the current one.
    virtual void Promote(uint32_t motionSet) = 0;
    // Keeps the current blend as a pose for an interrupted transition.
    virtual void Freeze(uint32_t motionSet, bool ikOnFeet, bool currentSlotEmpty) = 0;
    virtual void MarkFrozen(uint32_t motionSet) = 0;
    // The frozen pose came from a slot without motion.
    virtual bool FrozeEmptySlot(uint32_t motionSet) const = 0;

protected:
    ~StateMachineMixers() = default;
};

// The controller's state machine behaviours as the step reaches them.
class StateMachineBehaviourChannel
{
public:
    // False once the controller went away or was changed under the update.
    virtual bool IsValid() const = 0;
    virtual bool HasBehavioursToNotify() const = 0;
    // event: kStateMachineEnterEvent or kStateMachineExitEvent, with the selector's m_FullPathID.
    virtual void NotifyStateMachine(StateEventBits event, uint32_t fullPathID, int32_t layerIndex) = 0;

protected:
    ~StateMachineBehaviourChannel() = default;
};

// "OnStateEnter" for kStateEnterEvent, and so on through "OnStateMachineExit"; null for anything else.
const char* StateEventName(int32_t event);

struct StateMachineInput
{
    float deltaTime = 0.0f;
    const ControllerClipList* motionClips = nullptr;
    float speed = 1.0f;
    ValueArray* values = nullptr;
    // Per motion set: 1 for set 0, a synchronized layer's weight when it affects timing, else 0.
    const float* motionSetWeights = nullptr;
    GotoStateRequest* gotoRequest = nullptr;
    uint32_t updateStage = 0;
    StateMachineBehaviourChannel* behaviourChannel = nullptr;
    int32_t layerIndex = 0;
};

struct TransitionTest
{
    const ValueArray* values = nullptr;
    float time = 0.0f;
    float previousTime = 0.0f;
    // Only the sign counts: below 0 the state plays backwards.
    float direction = 1.0f;
};

struct TransitionTestResult
{
    bool fired = false;
    // How far the time passed the exit time, in normalized units of the tested state.
    float overshoot = 0.0f;
};

bool EvaluateCondition(const ConditionConstant& condition, const ValueArrayConstant* valueConstant,
                       const ValueArray* values);
// The exit-time test on its own; overshoot is written when reached.
bool ExitTimeReached(float exitTime, float time, float previousTime, float direction, float& overshoot);
TransitionTestResult ShouldTransition(const TransitionConstant& transition, const TransitionTest& test,
                                      const ValueArrayConstant* valueConstant);
void MarkTriggers(const OffsetPtr<ConditionConstant>* conditions, uint32_t count,
                  const ValueArrayConstant* valueConstant, StateMachineWorkspace& workspace);
bool SelectorConditionsHold(const SelectorTransitionConstant& transition, const ValueArrayConstant* valueConstant,
                            const ValueArray* values);
// A state index; 0 when the destination cannot be resolved.
uint32_t ResolveDestination(const StateMachineConstant& stateMachine, const ValueArrayConstant* valueConstant,
                            const ValueArray* values, uint32_t destination, const StateMachineInput& input,
                            StateMachineMemory& memory, StateMachineWorkspace& workspace);
int32_t FindStateByID(const StateMachineConstant& stateMachine, uint32_t id);
// Array kinds: 0 any-state, 1 the source state's, 2 the destination state's; -1 when never searched.
int32_t InterruptionPass(int32_t interruptionSource, int32_t arrayKind);
bool SearchTransitions(const OffsetPtr<TransitionConstant>* transitions, uint32_t count, const TransitionTest& test,
                       TransitionTestResult& result, const ValueArrayConstant* valueConstant,
                       const StateMachineConstant& stateMachine, const StateMachineInput& input,
                       StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace,
                       int32_t sourceState);

void StateMachineStep(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                      StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
// The first evaluation when the graph is built.
void StateMachineStart(const StateMachineConstant& stateMachine, const StateMachineInput& input,
                       StateMachineOutput& output, StateMachineMemory& memory, StateMachineWorkspace& workspace);
bool StopRequested(const StateMachineInput& input);
} // namespace kestrane
