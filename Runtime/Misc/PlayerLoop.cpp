/*
 * Builds the default loop as a flat array of nodes and walks the current loop once per step. The
 * tables are generated from the lists in PlayerLoopSystems.h, while s_Loop holds the node arrays,
 * the root in use and the root waiting to replace it. PlayerLoop drives a step: it marks the time,
 * takes over a pending loop, builds the default one if it is empty, walks the tree and presents.
 */
#include "Runtime/Misc/PlayerLoop.h"

#include <atomic>
#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/FillPlayerLoopTypes.h"

namespace
{
const PlayerLoopSystemInfo kSystems[] = {
#define ZORVA_SYSTEM_INFO(phase, system, owner)                                                                        \
    {kPlayerLoopPhase##phase, #phase "/" #system, #system, kPlayerLoopOwner##owner},
    ZORVA_PLAYER_LOOP_SYSTEMS(ZORVA_SYSTEM_INFO)
#undef ZORVA_SYSTEM_INFO
};
static_assert(sizeof(kSystems) / sizeof(kSystems[0]) == kPlayerLoopSystemCount);
// 1 root + 7 phases + 111 systems = 119 nodes. Adding a row to the system list stops the build
// until both numbers are raised.
static_assert(kPlayerLoopSystemCount == 111 && kDefaultPlayerLoopNodeCount == 119);

const char* const kPhaseNames[] = {
#define ZORVA_PHASE_NAME(phase) #phase,
    ZORVA_PLAYER_LOOP_PHASES(ZORVA_PHASE_NAME)
#undef ZORVA_PHASE_NAME
};

PlayerLoopCallbacks s_Callbacks;

struct LoopState
{
    NativePlayerLoop defaultLoop{kMemDynamicArray};
    NativePlayerLoop scriptLoops[2] = {NativePlayerLoop(kMemDynamicArray), NativePlayerLoop(kMemDynamicArray)};
    int scriptLoopIndex = 0;
    // A borrowed root that the next step makes current; the arrays above own the nodes.
    NativePlayerLoopSystem* pending = nullptr;
    NativePlayerLoopSystem* current = nullptr;
    bool worldPlayingThisFrame = false;
    bool inStep = false;
    PlayerLoopDelegateInvoker delegateInvoker = nullptr;
};
LoopState s_Loop;

// The process-exit handlers free what a missing clean-up left.
struct LoopExitCleanup
{
    // Declared after s_Loop in the same file, so it is destroyed first and the arrays still exist
    // here.
    ~LoopExitCleanup()
    {
        s_Loop.defaultLoop.clear_dealloc();
        s_Loop.scriptLoops[0].clear_dealloc();
        s_Loop.scriptLoops[1].clear_dealloc();
    }
} s_LoopExitCleanup;

// The time manager's fixed-step test; without a time manager no fixed step runs.
bool FixedUpdateCondition()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr && time->StepFixedTime();
}

// Frame begin (0) and end (1) marks of the time manager.
void SampleTime(int mark)
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Sync(mark);
}

// Counts and conditions are read afresh around every system call: a system may change the loop it runs
// in. Loops are touched on the main thread only, so compiler barriers are enough; processor fences here
// would cost more than the whole walk.
uint64_t ReadSubSystemCount(const NativePlayerLoopSystem& node)
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const uint64_t count = node.numSubSystems;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return count;
}

PlayerLoopConditionFunction ReadCondition(const NativePlayerLoopSystem& node)
{
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const PlayerLoopConditionFunction condition = node.loopConditionFunction;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    return condition;
}

struct StepGuard
{
    StepGuard() { s_Loop.inStep = true; }
    ~StepGuard() { s_Loop.inStep = false; }
};
} // namespace

const PlayerLoopSystemInfo& GetPlayerLoopSystemInfo(int system)
{
    return kSystems[system];
}

const char* GetPlayerLoopPhaseName(int phase)
{
    return kPhaseNames[phase];
}

PlayerLoopCallbacks& GetPlayerLoopCallbacks()
{
    return s_Callbacks;
}

void BuildDefaultPlayerLoop(NativePlayerLoop& loop)
{
    // Nodes carry their script types once scripting is up; without it they stay untyped, since the core table
    // would only log every class as missing.
    const bool scripting = GetScriptingManagerStub() != nullptr;
    if (scripting)
        FillPlayerLoopTypes(s_Callbacks);
    loop.clear();
    loop.reserve(kDefaultPlayerLoopNodeCount);
    // Full size before any node is filled, so the phaseNode reference below is not moved by
    // growth.
    loop.resize_initialized(kDefaultPlayerLoopNodeCount);
    // The root spans everything after itself, 118 nodes.
    loop[0].numSubSystems = kDefaultPlayerLoopNodeCount - 1;

    int nodeIndex = 1;
    int system = 0;
    for (int phase = 0; phase < kPlayerLoopPhaseCount; ++phase)
    {
        NativePlayerLoopSystem& phaseNode = loop[nodeIndex++];
        phaseNode.type = scripting ? GetPlayerLoopPhaseType(phase) : nullptr;
        if (phase == kPlayerLoopPhaseFixedUpdate)
            phaseNode.loopConditionFunction = &FixedUpdateCondition;
        const int first = system;
        while (system < kPlayerLoopSystemCount && kSystems[system].phase == phase)
        {
            NativePlayerLoopSystem& node = loop[nodeIndex++];
            node.type = s_Callbacks.systemTypes[system];
            node.updateFunction = &s_Callbacks.systems[system];
            ++system;
        }
        phaseNode.numSubSystems = static_cast<uint64_t>(system - first);
    }
}

int GetDefaultPlayerLoopPhaseNodeIndex(int phase)
{
    int index = 1;
    // For FixedUpdate (2): 1 for the root + 37 earlier systems + 2 earlier phases = node 40.
    for (int system = 0; system < kPlayerLoopSystemCount && kSystems[system].phase < phase; ++system)
        ++index;
    return index + phase;
}

void InitDefaultPlayerLoop()
{
    BuildDefaultPlayerLoop(s_Loop.defaultLoop);
    s_Loop.current = s_Loop.defaultLoop.data();
    GetModuleCallbackRecord().playerShutdown.Register(&ResetToDefaultPlayerLoop);
}

void ExecutePlayerLoop(NativePlayerLoopSystem* node)
{
    for (;;)
    {
        PlayerLoopConditionFunction condition = ReadCondition(*node);
        // Asked before every pass: for the fixed phase the answers true, true, false run the
        // children twice.
        if (condition != nullptr && !condition())
            return;

        const uint64_t count = ReadSubSystemCount(*node);
        NativePlayerLoopSystem* child = node + 1;
        for (uint64_t i = 0; i < count; ++i, ++child)
        {
            // A node with a function slot or a delegate counts as a leaf and advances the walk by
            // one. A slot that holds null does nothing.
            if (child->updateFunction != nullptr)
            {
                if (PlayerLoopFunction function = *child->updateFunction)
                    function();
            }
            else if (child->delegateInvokeMethod != nullptr)
            {
                if (s_Loop.delegateInvoker != nullptr)
                    s_Loop.delegateInvoker(*child);
            }
            else
            {
                ExecutePlayerLoop(child);
                // The subtree has been run or refused by its condition; either way it is stepped
                // over. After Initialization with its 5 systems, i goes from 0 to 5 and the loop's
                // own increment reaches EarlyUpdate at node 7.
                const uint64_t below = ReadSubSystemCount(*child);
                i += below;
                child += below;
            }
        }

        // Only tests whether there is a condition; calling it here too would ask StepFixedTime
        // twice per pass. A node without one runs once.
        if (ReadCondition(*node) == nullptr)
            return;
    }
}

void PlayerLoop()
{
    // Checked before the guard exists, so a refused nested call does not clear the flag of the
    // outer step.
    if (s_Loop.inStep)
    {
        DebugStringToFile("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                          "recursively. Please contact Customer Support with a sample project so that we can "
                          "reproduce the problem and troubleshoot it.",
                          "./Runtime/Misc/PlayerLoop", __LINE__, kLogModeError);
        return;
    }
    StepGuard guard;

    SampleTime(0);
    // Sampled once, so IsWorldPlayingThisFrame gives the same answer for the whole step even if a
    // system changes the playing state.
    s_Loop.worldPlayingThisFrame = IsWorldPlaying();

    if (s_Loop.pending != nullptr)
    {
        // The flip frees the array it leaves: 0 becomes 1 and array 0 is emptied. A pending script
        // loop must therefore sit in the array the index does not name yet.
        s_Loop.scriptLoopIndex ^= 1;
        s_Loop.scriptLoops[s_Loop.scriptLoopIndex ^ 1].clear_dealloc();
        s_Loop.current = s_Loop.pending;
        s_Loop.pending = nullptr;
    }
    // True on the first step and again after CleanupPlayerLoop. The call sets current, so it has
    // to come before the walk.
    if (s_Loop.defaultLoop.size() == 0)
        InitDefaultPlayerLoop();

    ExecutePlayerLoop(s_Loop.current);
    PlayerPresentOutsidePlayerLoop();
    SampleTime(1);
}

void CleanupPlayerLoop()
{
    GetModuleCallbackRecord().playerShutdown.Unregister(&ResetToDefaultPlayerLoop);
    s_Loop.defaultLoop.clear_dealloc();
    s_Loop.current = nullptr;
    s_Loop.pending = nullptr;
    s_Loop.scriptLoops[0].clear_dealloc();
    s_Loop.scriptLoops[1].clear_dealloc();
    s_Loop.scriptLoopIndex = 0;
}

void ResetToDefaultPlayerLoop()
{
    s_Loop.scriptLoops[0].clear_dealloc();
    s_Loop.scriptLoops[1].clear_dealloc();
    // Only queued here; the next PlayerLoop call makes it current before its walk.
    s_Loop.pending = s_Loop.defaultLoop.data();
}

const NativePlayerLoop& GetDefaultPlayerLoop()
{
    return s_Loop.defaultLoop;
}

const NativePlayerLoopSystem* GetCurrentPlayerLoop()
{
    return s_Loop.current;
}

bool IsWorldPlayingThisFrame()
{
    return s_Loop.worldPlayingThisFrame;
}

void SetPlayerLoopDelegateInvoker(PlayerLoopDelegateInvoker invoker)
{
    s_Loop.delegateInvoker = invoker;
}
