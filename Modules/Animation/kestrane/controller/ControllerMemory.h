#pragma once
// What changes while a controller plays, made from its constant block: the controller memory (parameter
// values, layer weights, one state-machine memory per state machine), kept as one relocatable image when a
// graph is torn down; the workspaces and outputs the state-machine step uses as scratch and to report; the
// playback input with one goto request per layer.

#include "Modules/Animation/kestrane/OffsetPtr.h"
#include "Modules/Animation/kestrane/memory/RuntimeBaseAllocator.h"

#include <cstdint>

namespace kestrane
{
struct BlendTreeInput;
struct BlendTreeOutput;
struct BlendTreeWorkspace;
struct ControllerConstant;
struct StateMachineConstant;
struct ValueArray;
struct ValueArrayConstant;
class StateMachineMixers;

// Event mask bits of a state's report.
enum StateEventBits : int32_t
{
    kStateEnterEvent = 1,
    kStateExitEvent = 2,
    kStateUpdateEvent = 4,
    kStateMoveEvent = 8,
    kStateIKEvent = 16,
    kStateMachineEnterEvent = 32,
    kStateMachineExitEvent = 64,
    kNoStateEvents = 128,
    kEnteringEvents = kStateEnterEvent | kStateMoveEvent | kStateIKEvent,
    kExitingEvents = kStateExitEvent | kStateMoveEvent | kStateIKEvent,
    kUpdatingEvents = kStateUpdateEvent | kStateMoveEvent | kStateIKEvent,
};

// m_SelectorFlags: reset to 1 when a transition fires, with these added for the selectors it went through.
enum SelectorFlagBits : uint32_t
{
    kSelectorFlagsReset = 1,
    kSelectorFlagEntry = 2,
    kSelectorFlagExit = 4,
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    // Per motion set, how much the layer's state carries motion.
    OffsetPtr<float> m_SynchronizedLayerAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_ExitedStateIndex = 0;
    uint32_t m_LastNextStateIndex = 0;
    // -1 when none, or when the running transition was requested from outside.
    int32_t m_TransitionIndex = -1;
    // -1: the any-state transitions.
    int32_t m_TransitionSource = -1;
    uint32_t m_SelectorFlags = kSelectorFlagsReset;
    // Times are normalized: 1 is one full length of the state.
    float m_CurrentStateTime = 0.0f;
    float m_NextStateTime = 0.0f;
    float m_LastNextStateTime = 0.0f;
    float m_ExitedStateTime = 0.0f;
    // Seconds at the state's speed; +infinity at speed 0.
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_NextStateMotionLength = 0.0f;
    float m_ExitedStateDuration = 0.0f;
    float m_LastNextStateDuration = 0.0f;
    float m_CurrentStateSpeedMultiplier = 0.0f;
    float m_NextStateSpeedMultiplier = 0.0f;
    float m_ExitedStateSpeedMultiplier = 0.0f;
    float m_LastNextStateSpeedMultiplier = 0.0f;
    float m_TransitionStartTime = 0.0f;
    // The running transition completes at 1.
    float m_TransitionTime = 0.0f;
    float m_ActiveTransitionDuration = 0.0f;
    float m_ActiveTransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    // No state-machine transition is tested until a transition requested from outside ends.
    bool m_RequestedTransition = false;
    bool m_TimeCarryPending = false;
    bool m_FixedDuration = false;
    bool m_PromotePending = false;
    bool m_RebindMotions = false;
    // The memory came from a recorded frame played back.
    bool m_PlayedBack = false;
    // The last step started a transition: a target matched in the state it leaves no longer applies.
    bool m_CancelTargetMatching = false;

    static const char* GetTypeString() { return "StateMachineMemory"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<StateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    // 0 at creation, 1 during the first update with time, 2 afterwards.
    uint32_t m_UpdateStage = 0;
    bool m_Restored = false;

    static const char* GetTypeString() { return "ControllerMemory"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A play or cross-fade asked of one layer; a fired transition leaves its start time here too.
struct GotoStateRequest
{
    // A state's m_FullPathID, m_PathID or m_NameID; 0 for none.
    uint32_t state = 0;
    float normalizedTime = 0.0f;
    // Seconds added to the destination's start time.
    float timeOffset = 0.0f;
    float transitionDuration = 0.0f;
    float transitionTime = 0.0f;
    bool fixedDuration = false;
};

struct ControllerInput
{
    float speed = 1.0f;
    uint32_t reserved[2] = {0, 0};
    GotoStateRequest* gotoRequests = nullptr;
};

struct StateMachineOutput
{
    int32_t currentEvents = kNoStateEvents;
    int32_t nextEvents = kNoStateEvents;
    int32_t exitEvents = kNoStateEvents;
    StateMachineMixers* mixers = nullptr;
    bool ikOnFeet = false;
    // The last evaluated state writes no defaults and none of its motions weighs: its pose input got 1.
    bool poseInputWeighted = false;
    bool interrupted = false;
    bool transitionCompleted = false;
};

// Per motion set of a state machine.
struct BlendTreeWorkspaces
{
    uint32_t count = 0;
    BlendTreeInput** inputs = nullptr;
    BlendTreeOutput** outputs = nullptr;
    BlendTreeWorkspace** workspaces = nullptr;
};

struct StateMachineWorkspace
{
    BlendTreeWorkspaces blendTrees;
    const ValueArrayConstant* values = nullptr;
    // The controller's trigger-reset flags, by bool slot.
    bool* triggerReset = nullptr;
    uint32_t triggerResetCount = 0;
    uint32_t maxLeafCount = 0;
};

struct ControllerWorkspace
{
    StateMachineWorkspace** stateMachineWorkspaces = nullptr;
    StateMachineOutput** stateMachineOutputs = nullptr;
    // One per bool slot of the values; null when there is none.
    bool* triggerReset = nullptr;
    uint32_t count = 0;
    uint32_t motionSetWeightCount = 0;
    float* motionSetWeights = nullptr;
};

ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, RuntimeBaseAllocator& allocator);
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, RuntimeBaseAllocator& allocator);

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant, RuntimeBaseAllocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, RuntimeBaseAllocator& allocator);
// The largest leaf count over the blend trees of the state machine's states, a tree's count bounded by its
// number of leaf nodes.
uint32_t StateMachineMaxLeafCount(const StateMachineConstant& constant);

// One relocatable image of the memory in a block of the allocator (alignment 16); size: the image's bytes.
ControllerMemory* SnapshotControllerMemory(const ControllerMemory& memory, RuntimeBaseAllocator& allocator,
                                           uint32_t& size);
// The image written over block when it fits blockSize, else into a new block after block is given back (so
// block must be one block, a snapshot or an earlier restore); marks the result restored.
ControllerMemory* RestoreControllerMemory(const ControllerMemory& image, uint32_t imageSize, ControllerMemory* block,
                                          uint32_t blockSize, RuntimeBaseAllocator& allocator);

ControllerInput* CreateControllerInput(uint32_t layerCount, RuntimeBaseAllocator& allocator);
void DestroyControllerInput(ControllerInput* input, RuntimeBaseAllocator& allocator);
} // namespace kestrane
