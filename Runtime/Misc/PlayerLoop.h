#pragma once
// The player loop: the fixed tree of update systems that runs once per displayed frame on the main
// thread. The tree is one flat array in pre-order (a node is followed by its whole subtree), walked by
// index arithmetic; every system calls through one slot of PlayerLoopCallbacks, which the module owning
// the system fills at registration. An empty slot is a system that does nothing.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef void (*PlayerLoopFunction)();
typedef bool (*PlayerLoopConditionFunction)();
// Frame hooks take the display index where the frame passes one, else 0.
typedef void (*PlayerFrameHook)(int displayIndex);
struct ScriptingClass;
struct ScriptingMethod;

enum PlayerFrameHookSlot : int32_t
{
    kFrameHookUpdateCanvases = 0,          // canvas update, first step
    kFrameHookUpdateCanvasesSecond = 1,    // canvas update, second step
    kFrameHookEmitCanvasGeometryMode1 = 2, // canvas geometry emission, its mode 1
    kFrameHookEmitCanvasGeometryMode2 = 3, // canvas geometry emission, its mode 2
    kFrameHookRenderOverlayCanvases = 4,   // overlay canvases of one display
    kFrameHookRenderGUI = 5,               // immediate-mode GUI of one display
    kFrameHookXRFrameStarted = 6,
    kFrameHookXRFrameComplete = 7,
    kFrameHookXRPostPresent = 8,
    kFrameHookInputBeforeRender = 9,
    kFrameHookBeforeRender = 10, // script-side "Application.InvokeOnBeforeRender"
    kFrameHookUnused = 11,
    kFrameHookTextCleanupCachedData = 12,
    kFrameHookCount = 13,
};

// The table through which modules bind their systems. Zeroed before modules register.
struct PlayerLoopCallbacks
{
    // The script-side type of each system, filled by the script binding tables.
    ScriptingClass* systemTypes[kPlayerLoopSystemCount];
    PlayerLoopFunction systems[kPlayerLoopSystemCount];
    PlayerFrameHook hooks[kFrameHookCount];
};

PlayerLoopCallbacks& GetPlayerLoopCallbacks();

// One node of a loop.
struct NativePlayerLoopSystem
{
    core::string name{kMemString};
    // Every node below this one, not only the children.
    uint64_t numSubSystems = 0;
    ScriptingClass* type = nullptr;
    ScriptingGCHandle updateDelegate;
    // Non-null marks a node driven by a script delegate.
    ScriptingMethod* delegateInvokeMethod = nullptr;
    // The slot, not the function: a module filling or clearing its slot later still takes effect.
    PlayerLoopFunction* updateFunction = nullptr;
    PlayerLoopConditionFunction loopConditionFunction = nullptr;

    NativePlayerLoopSystem() = default;
    NativePlayerLoopSystem(const NativePlayerLoopSystem& other) = default;
    ~NativePlayerLoopSystem() { updateDelegate.Release(); }
};

typedef dynamic_array<NativePlayerLoopSystem> NativePlayerLoop;

enum : int32_t
{
    kDefaultPlayerLoopNodeCount = 1 + kPlayerLoopPhaseCount + kPlayerLoopSystemCount,
};

// One step of the current loop; does nothing (after logging) when called from inside a step.
void PlayerLoop();
void InitDefaultPlayerLoop();
void BuildDefaultPlayerLoop(NativePlayerLoop& loop);
// Runs the node's children, again and again while its loop condition holds.
void ExecutePlayerLoop(NativePlayerLoopSystem* node);
void CleanupPlayerLoop();
void ResetToDefaultPlayerLoop();

const NativePlayerLoop& GetDefaultPlayerLoop();
const NativePlayerLoopSystem* GetCurrentPlayerLoop();
bool IsWorldPlayingThisFrame();
// The node index of each phase in the default loop.
int GetDefaultPlayerLoopPhaseNodeIndex(int phase);

// The script bridge's invocation of a delegate node; without a bridge, delegate nodes are skipped.
typedef void (*PlayerLoopDelegateInvoker)(const NativePlayerLoopSystem& node);
void SetPlayerLoopDelegateInvoker(PlayerLoopDelegateInvoker invoker);
