/*
 * Tests the services that work once per frame or once per process: end-of-frame callbacks,
 * graphics device events, asynchronous operations, the player loop, and engine start-up and
 * shutdown. The player loop tests replace the process-wide callback table with hooks that count
 * and record their order, run whole frames, and put the saved table back. Managers, devices and
 * screens made by a test are plugged in for its frames and unplugged before they are destroyed.
 * Full start-up and shutdown can't be undone inside the test process, so they run in a child
 * process that reports through its exit code.
 */
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "Tests/Support/TestScreenManager.h"

namespace
{
// End-of-frame callbacks ------------------------------------------------------------------------------------

std::vector<int> s_Ran;

// Notes its ID when run and can enqueue one more callback from inside the run. The queue is given
// a bare pointer, so an instance has to live until it has been triggered.
class Recorded : public EndOfFrameCallback
{
public:
    explicit Recorded(int id, Recorded* enqueueOnRun = nullptr) : m_ID(id), m_EnqueueOnRun(enqueueOnRun) {}
    void Invoke() override
    {
        s_Ran.push_back(m_ID);
        if (m_EnqueueOnRun != nullptr)
            EnqueueEndOfFrameCallback(m_EnqueueOnRun, false);
    }

private:
    int m_ID;
    Recorded* m_EnqueueOnRun;
};

TEST(EndOfFrameCallbacksTest, CurrentFrameInOrderNextFrameAfterAndReentrantEnqueueInSamePass)
{
    // The queues are shared by the process, so the test starts by emptying them.
    CleanupEndOfFrameCallbacks();
    s_Ran.clear();
    Recorded late(4);
    Recorded next(3);
    Recorded first(1, &late);
    Recorded second(2);
    // The flag chooses the queue: false for this frame, true for the next. Running 1 enqueues 4
    // behind 2 for the same frame, so the first trigger gives 1, 2, 4 and the 3 waits for the
    // second trigger.
    EnqueueEndOfFrameCallback(&first, false);
    EnqueueEndOfFrameCallback(&next, true);
    EnqueueEndOfFrameCallback(&second, false);

    TriggerEndOfFrameCallbacks(); // frame N
    EXPECT_EQ((std::vector<int>{1, 2, 4}), s_Ran);
    s_Ran.clear();
    TriggerEndOfFrameCallbacks(); // frame N + 1
    EXPECT_EQ((std::vector<int>{3}), s_Ran);
    s_Ran.clear();
    TriggerEndOfFrameCallbacks(); // empty queues only flip
    EXPECT_TRUE(s_Ran.empty());
}

TEST(EndOfFrameCallbacksTest, OtherThreadsHandWorkToTheMainThread)
{
    CleanupEndOfFrameCallbacks();
    s_Ran.clear();
    // Filled completely before the threads take addresses of its elements; growing it later could
    // move them.
    std::vector<Recorded> callbacks;
    for (int i = 0; i < 400; ++i)
        callbacks.emplace_back(i);
    // The two threads use separate halves of the vector, 0 to 199 and 200 to 399, so the queue is
    // the only thing they both change.
    std::thread a(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                EnqueueEndOfFrameCallback(&callbacks[i], false);
        });
    std::thread b(
        [&]
        {
            for (int i = 200; i < 400; ++i)
                EnqueueEndOfFrameCallback(&callbacks[i], false);
        });
    // Both threads must have finished before the trigger, or some of the 400 callbacks could miss
    // it.
    a.join();
    b.join();
    TriggerEndOfFrameCallbacks();
    ASSERT_EQ(400u, s_Ran.size());
    // Each producer's callbacks keep their order.
    int lastA = -1, lastB = 199;
    // The two streams may mix in any way, so an ID is compared only with the last one from its own
    // thread. The start values -1 and 199 lie just below each range. The sequence 0, 200, 1
    // passes; 1, 0 does not.
    for (int id : s_Ran)
    {
        int& last = id < 200 ? lastA : lastB;
        EXPECT_LT(last, id);
        last = id;
    }
}

int32_t s_LastDeviceEvent = -1;
void OnDeviceEvent(int32_t eventType)
{
    s_LastDeviceEvent = eventType;
}

TEST(GfxDeviceEventTest, ListenersHearTheEventAndTheRendererIsRemembered)
{
    GetModuleCallbackRecord().gfxDeviceEvent.Register(&OnDeviceEvent);
    SendGfxDeviceEvent(16, kGfxDeviceEventInitialize);
    EXPECT_EQ(kGfxDeviceEventInitialize, s_LastDeviceEvent);
    EXPECT_EQ(16, GetPluginRendererType());
    // The shutdown event arrives with a different renderer number, 8, yet 16 stays remembered:
    // only the initialize event sets it.
    SendGfxDeviceEvent(8, kGfxDeviceEventShutdown);
    EXPECT_EQ(kGfxDeviceEventShutdown, s_LastDeviceEvent);
    EXPECT_EQ(16, GetPluginRendererType());
    // The listener list belongs to the process, so the listener is taken out again.
    GetModuleCallbackRecord().gfxDeviceEvent.Unregister(&OnDeviceEvent);
    // With no plugin loaded the count is 0, and calling an audio entry by index 0 returns 0
    // instead of reaching into an empty list.
    EXPECT_EQ(0, GetPluginCount());
    EXPECT_EQ(0, CallPluginAudioEffectEntry(0, nullptr));
}

// Asynchronous operations -----------------------------------------------------------------------------------

class TestOperation : public AsyncOperation
{
public:
    // Reports itself done from the start, so the tests decide when completion happens by calling
    // InvokeCompletionEvent.
    explicit TestOperation(MemLabelId label) : AsyncOperation(label) {}
    bool IsDone() override { return true; }
    float GetProgress() override { return 1.0f; }
};

// Passed to the callbacks as user data, so that each registration has counters of its own.
struct CallbackLog
{
    int completions = 0;
    int cleanups = 0;
    Object* object = nullptr;
};
void OnComplete(Object* object, void* userData)
{
    static_cast<CallbackLog*>(userData)->completions += 1;
    static_cast<CallbackLog*>(userData)->object = object;
}
void OnCleanup(void* userData)
{
    static_cast<CallbackLog*>(userData)->cleanups += 1;
}

int s_ScriptEvents = 0;

class AsyncOperationTest : public EngineTest
{
};

TEST_F(AsyncOperationTest, CompletionRunsOnceAndReleasesTheScriptObject)
{
    scriptingtest::StartScriptRuntime();
    // The event takes a plain function, so the lambda captures nothing and counts in a static.
    SetAsyncOperationScriptEvent([](ScriptingObjectPtr) { ++s_ScriptEvents; });
    s_ScriptEvents = 0;

    // The reference obtained here is given back by Release at the end of the test.
    TestOperation* operation = SharedObjectFactory<AsyncOperation>::Create<TestOperation>(kMemTempAlloc);
    GameObject& target = NewGameObject("Target");
    CallbackLog log;
    operation->SetFinalCallback(&OnComplete, &target, &log, &OnCleanup);
    ScriptingObjectPtr scriptObject = scriptingtest::NewWrapper(operation);
    operation->SetScriptWrapper(scriptObject);
    EXPECT_EQ(scriptObject, operation->GetScriptWrapper().GetCachedObject());

    // One completion runs the callback with its target, then the clean-up, raises the script event
    // and lets go of the script object. The second call below finds the operation completed and
    // changes nothing.
    operation->InvokeCompletionEvent();
    EXPECT_EQ(1, log.completions);
    EXPECT_EQ(1, log.cleanups);
    EXPECT_EQ(&target, log.object);
    EXPECT_EQ(1, s_ScriptEvents);
    EXPECT_TRUE(operation->GetScriptWrapper().IsEmpty());

    operation->InvokeCompletionEvent();
    EXPECT_EQ(1, log.completions);
    EXPECT_EQ(1, s_ScriptEvents);

    EXPECT_EQ(0, operation->GetPriority());
    // The base class ignores both settings: the priority stays 0 after setting 5, and scene
    // activation stays allowed after it is forbidden.
    operation->SetPriority(5);
    EXPECT_EQ(0, operation->GetPriority());
    operation->SetAllowSceneActivation(false);
    EXPECT_TRUE(operation->GetAllowSceneActivation());

    DestroyGameObject(target);
    operation->Release();
    SetAsyncOperationScriptEvent(nullptr);
}

TEST_F(AsyncOperationTest, DestroyedTargetStillCleansUpAndCancelCallsOnlyTheCleanup)
{
    TestOperation* operation = SharedObjectFactory<AsyncOperation>::Create<TestOperation>(kMemTempAlloc);
    GameObject& target = NewGameObject("Target");
    CallbackLog log;
    operation->SetFinalCallback(&OnComplete, &target, &log, &OnCleanup);
    // With the target gone the completion callback must not run, as it would receive a dead
    // object. The clean-up still runs, so the user data can be released.
    DestroyGameObject(target);
    operation->InvokeCompletionEvent();
    EXPECT_EQ(0, log.completions);
    EXPECT_EQ(1, log.cleanups);

    CallbackLog cancelled;
    // Here the null target is passed on purpose, and cancelling calls the clean-up alone. The
    // second cancel finds nothing registered, so the clean-up count stays at 1.
    operation->SetFinalCallback(&OnComplete, nullptr, &cancelled, &OnCleanup);
    operation->CancelFinalCallback();
    operation->CancelFinalCallback(); // nothing registered any more
    EXPECT_EQ(0, cancelled.completions);
    EXPECT_EQ(1, cancelled.cleanups);
    EXPECT_FALSE(operation->HasFinalCallback());

    // The script side's finaliser drops the last reference.
    AsyncOperation_InternalDestroy(operation);
    // Null has to be tolerated here.
    AsyncOperation_InternalDestroy(nullptr);
}

// The player frame ------------------------------------------------------------------------------------------

int s_Hooks[kFrameHookCount];
int s_HookOrder[64];
int s_HookCount = 0;
// The hook functions are not told which hook they are, so the template gives each index its own
// function. The order list stops at 64 entries, while the counters go on.
template <int N> void Hook(int)
{
    s_Hooks[N] += 1;
    if (s_HookCount < 64)
        s_HookOrder[s_HookCount++] = N;
}
// Expands to one assignment per index, from 0 up to kFrameHookCount - 1, so a newly added hook is
// recorded without a change here.
template <int... N> void FillHooks(std::integer_sequence<int, N...>)
{
    ((GetPlayerLoopCallbacks().hooks[N] = &Hook<N>), ...);
}

// The engine is up: the core systems reach the behaviour managers.
class PlayerFrameTest : public EngineTest
{
protected:
    // The order matters: the table is saved before it is cleared, the core systems are bound into
    // the empty table, and the recording hooks go in last. Copying and zeroing by bytes works only
    // while PlayerLoopCallbacks stays a plain struct.
    void SetUp() override
    {
        EngineTest::SetUp();
        std::memcpy(&m_Saved, &GetPlayerLoopCallbacks(), sizeof(m_Saved));
        std::memset(&GetPlayerLoopCallbacks(), 0, sizeof(PlayerLoopCallbacks));
        InitPlayerLoopCallbacks();
        FillHooks(std::make_integer_sequence<int, kFrameHookCount>());
        std::memset(s_Hooks, 0, sizeof(s_Hooks));
        s_HookCount = 0;
        SetPlayerLoopRenderingEnabled(1);
        SetIsBatchmode(false);
        // Clears a frame that an earlier test may have left waiting, so that tests start with
        // none.
        PlayerPresentFrame();
    }
    // The saved table returns before the base class tears down, so the engine harness gets back
    // the callbacks it had before SetUp.
    void TearDown() override
    {
        CleanupPlayerLoop();
        CleanupPlayerLoopCallbacks();
        SetIsBatchmode(false);
        SetPlayerLoopRenderingEnabled(1);
        std::memcpy(&GetPlayerLoopCallbacks(), &m_Saved, sizeof(m_Saved));
        EngineTest::TearDown();
    }
    PlayerLoopCallbacks m_Saved;
};

TEST_F(PlayerFrameTest, FrameRunsItsHooksInOrderAndPresents)
{
    PlayerLoop();
    // Started (XR, unused, input, before-render), canvases, geometry, render overlays and GUI, complete,
    // post-present; the text clean-up runs early in the step.
    const int expected[] = {kFrameHookTextCleanupCachedData,
                            kFrameHookXRFrameStarted,
                            kFrameHookUnused,
                            kFrameHookInputBeforeRender,
                            kFrameHookBeforeRender,
                            kFrameHookUpdateCanvases,
                            kFrameHookUpdateCanvasesSecond,
                            kFrameHookEmitCanvasGeometryMode2,
                            kFrameHookEmitCanvasGeometryMode1,
                            kFrameHookRenderOverlayCanvases,
                            kFrameHookRenderGUI,
                            kFrameHookXRFrameComplete,
                            kFrameHookXRPostPresent};
    // The loop below uses the recorded count to index `expected`, so a different length has to end
    // the test here.
    ASSERT_EQ(static_cast<int>(sizeof(expected) / sizeof(expected[0])), s_HookCount);
    for (int i = 0; i < s_HookCount; ++i)
        EXPECT_EQ(expected[i], s_HookOrder[i]) << i;
    EXPECT_EQ(0, IsFrameWaitingForPresent());
}

TEST_F(PlayerFrameTest, StepWithoutRenderingNeitherRendersNorPresents)
{
    // Renders without presenting and so leaves a frame waiting. The step with rendering off must
    // keep it, neither presenting nor dropping it.
    PlayerRenderFrame(false);
    ASSERT_EQ(1, IsFrameWaitingForPresent());
    SetPlayerLoopRenderingEnabled(0);
    // The frame rendered above has already counted hooks; only those of the next step matter.
    std::memset(s_Hooks, 0, sizeof(s_Hooks));
    PlayerLoop();
    EXPECT_EQ(1, IsFrameWaitingForPresent()); // kept
    EXPECT_EQ(0, s_Hooks[kFrameHookRenderOverlayCanvases]);
    EXPECT_EQ(0, s_Hooks[kFrameHookXRFrameComplete]);
    EXPECT_EQ(0, s_Hooks[kFrameHookXRPostPresent]);
    EXPECT_EQ(1, s_Hooks[kFrameHookUpdateCanvases]); // the rest of the frame still runs
}

TEST_F(PlayerFrameTest, BatchModeNeitherRendersNorPresents)
{
    SetIsBatchmode(true);
    PlayerLoop();
    EXPECT_EQ(0, s_Hooks[kFrameHookRenderOverlayCanvases]);
    EXPECT_EQ(0, IsFrameWaitingForPresent());
    // Batch mode still completes the XR frame, unlike a step with rendering switched off, where
    // this count stays 0.
    EXPECT_EQ(1, s_Hooks[kFrameHookXRFrameComplete]);
}

TEST_F(PlayerFrameTest, PresentModeZeroPresentsAtTheStartOfTheNextStep)
{
    // In this mode the rendered frame stays pending when the step ends. The second step runs with
    // rendering off and adds no new frame, so the drop to 0 shows that its start presented the old
    // one.
    SetPlayerPresentMode(0);
    PlayerLoop();
    EXPECT_EQ(1, IsFrameWaitingForPresent());
    SetPlayerLoopRenderingEnabled(0);
    PlayerLoop();
    EXPECT_EQ(0, IsFrameWaitingForPresent());
    // TearDown does not reset the present mode, so the test has to.
    SetPlayerPresentMode(1);
}

namespace
{
// A device that presents outside the player loop when asked to, as the Metal one does.
class PresentingDevice : public RecordingGfxDevice
{
public:
    explicit PresentingDevice(bool outside) { m_PresentsOutsidePlayerLoop = outside; }
};

PresentingDevice* s_PresentingDevice = nullptr;
size_t s_PresentsAtPostPresent = 0;
// Stores how many presents the device had seen when the hook ran, which tells a present inside the
// loop from one after it. The static device pointer must be set before the frame starts.
void NotePresentsAtPostPresent(int)
{
    s_PresentsAtPostPresent = s_PresentingDevice->CountCalls(kGfxOpPresentFrame);
}
} // namespace

// A device that presents outside the player loop is presented, and its statistics reset, once the loop's systems
// have run (the post-present hook finds no present yet); any other is presented by the loop's present system.
TEST_F(PlayerFrameTest, ADeviceThatPresentsOutsideTheLoopIsPresentedAfterItsSystems)
{
    for (bool outside : {false, true})
    {
        PresentingDevice device(outside);
        s_PresentingDevice = &device;
        SetGfxDevice(&device);
        GetPlayerLoopCallbacks().hooks[kFrameHookXRPostPresent] = &NotePresentsAtPostPresent;
        // Drops the calls recorded while the device was being installed, so that only the frame is
        // counted.
        device.ClearCalls();
        PlayerLoop();
        // The device is a local of this loop body and must be unplugged before it goes out of
        // scope.
        SetGfxDevice(nullptr);
        // Both kinds of device end with one present in total; the difference is that the outside
        // one has seen none when the hook runs.
        EXPECT_EQ(outside ? 0u : 1u, s_PresentsAtPostPresent) << "outside " << outside;
        EXPECT_EQ(1u, device.CountCalls(kGfxOpPresentFrame)) << "outside " << outside;
        EXPECT_EQ(1u, device.CountCalls(kGfxOpResetFrameStats)) << "outside " << outside;
        // The statistics are reset after the present, not before.
        size_t present = 0, reset = 0;
        const std::vector<RecordingGfxDevice::Call>& calls = device.GetCalls();
        for (size_t i = 0; i < calls.size(); ++i)
        {
            if (calls[i].operation == kGfxOpPresentFrame)
                present = i;
            if (calls[i].operation == kGfxOpResetFrameStats)
                reset = i;
        }
        EXPECT_LT(present, reset) << "outside " << outside;
        EXPECT_EQ(0, IsFrameWaitingForPresent());
    }
    s_PresentingDevice = nullptr;
}

TEST_F(PlayerFrameTest, ReplacedTypeTreeTablesAreFreedAfterOneWholeFrame)
{
    PlayerLoop();
    PlayerLoop(); // nothing retired is left from earlier tests
    // Clearing does not free the table but retires it. The count is 1 right after, still 1 after
    // one step, and 0 after the second.
    TypeTreeCache::Clear();
    ASSERT_EQ(1u, TypeTreeCache::GetRetiredTableCount());
    PlayerLoop(); // a reader of this frame may still probe the old table
    EXPECT_EQ(1u, TypeTreeCache::GetRetiredTableCount());
    PlayerLoop();
    EXPECT_EQ(0u, TypeTreeCache::GetRetiredTableCount());
}

TEST_F(PlayerFrameTest, EachStepAdvancesTheFrameTimeOnceAndRunsDueDelayedCalls)
{
    PlayerLoop(); // without a time manager the frame time stands still

    TimeManager* time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
    DelayedCallManager* calls = CreateObjectFromCode<DelayedCallManager>(kDefaultAwakeFromLoad);
    // The loop finds its managers through these slots, not through the pointers held here.
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    SetManagerInSlot(ManagerContext::kDelayedCallManager, calls);
    // Static because the callback is a plain function without captures; the user data carries the
    // index 0, 1 or 2 of the counter to raise.
    static int s_Calls[3];
    std::memset(s_Calls, 0, sizeof(s_Calls));
    GameObject& target = NewGameObject("Target");
    const auto count = [](Object*, void* userData) -> int32_t
    {
        s_Calls[reinterpret_cast<intptr_t>(userData)] += 1;
        return 0;
    };
    calls->CallDelayed(count, target.GetInstanceID(), reinterpret_cast<void*>(0), nullptr,
                       DelayedCallManager::kRunStartupFrame, 0.0f, 0.0f);
    calls->CallDelayed(count, target.GetInstanceID(), reinterpret_cast<void*>(1), nullptr,
                       DelayedCallManager::kRunDynamicFrameRate, 0.0f, 0.0f);
    calls->CallDelayed(count, target.GetInstanceID(), reinterpret_cast<void*>(2), nullptr,
                       DelayedCallManager::kEndOfFrame, 0.0f, 0.0f);

    // Two steps advance the frame count by 2, while each of the three calls runs just once: a call
    // is used up when it fires, whichever phase it was registered for.
    const int framesBefore = time->GetFrameCount();
    PlayerLoop();
    PlayerLoop();
    EXPECT_EQ(framesBefore + 2, time->GetFrameCount());
    EXPECT_EQ(1, s_Calls[0]);
    EXPECT_EQ(1, s_Calls[1]);
    EXPECT_EQ(1, s_Calls[2]);

    // The slots are emptied before the managers are deleted, so nothing can reach a deleted one
    // through them.
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    SetManagerInSlot(ManagerContext::kDelayedCallManager, nullptr);
    DeleteObjectAndUnregister(calls);
    DeleteObjectAndUnregister(time);
    DestroyGameObject(target);
}

// A frame's input: axes move, the frame's transitions and GUI events are gone at its end, and a text field
// that became active during the frame resets the axes; one active since the frame start does not.
TEST_F(PlayerFrameTest, InputIsEvaluatedAndClearedOnceAFrame)
{
    InputManager* input = CreateObjectFromCode<InputManager>(kDefaultAwakeFromLoad);
    TimeManager* time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
    SetManagerInSlot(ManagerContext::kInputManager, input);
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    TestScreenManager screen;
    SetScreenManager(&screen);
    const int32_t kRight = 275;
    static InputManager* s_Input = nullptr;
    s_Input = input;

    // The key is lost only in the third row, where the text field becomes active within the frame.
    // In the second row it was active before the frame began, so activating it again resets
    // nothing.
    const struct
    {
        bool activeAtStart;
        bool activatedInFrame;
        bool keyStillHeld;
    } cases[] = {{false, false, true}, {true, true, true}, {false, true, false}};
    for (const auto& c : cases)
    {
        // Clears the key held in the row before, so that the press below is a fresh one.
        input->ResetInputAxes();
        input->SetTextFieldInput(c.activeAtStart);
        // An update-phase stand-in for a script that focuses a text field.
        GetPlayerLoopCallbacks().systems[kPlayerLoop_Update_DirectorUpdate] =
            c.activatedInFrame ? +[] { s_Input->SetTextFieldInput(true); } : nullptr;
        // Key, mouse event and resolution request are queued before the step. Afterwards the
        // key-down transition and the event must be gone and the new width must be in force.
        input->SetKeyState(kRight, true);
        EventRecord event;
        event.type = EventRecord::kMouseDown;
        GetEventQueue().QueueEvent(event);
        screen.RequestResolution(640, 480, 1, 60);
        PlayerLoop();
        EXPECT_FALSE(input->GetKeyDown(kRight));
        EXPECT_EQ(c.keyStillHeld, input->GetKey(kRight)) << c.activeAtStart << c.activatedInFrame;
        EXPECT_EQ(0, GetEventQueue().GetEventCount());
        EXPECT_EQ(640, screen.GetWidth());
    }
    // A held key moves its axis in the frame.
    input->SetTextFieldInput(false);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_Update_DirectorUpdate] = nullptr;
    input->ResetInputAxes();
    input->SetKeyState(kRight, true);
    PlayerLoop();
    EXPECT_GT(input->GetAxis("Horizontal"), 0.0f);

    // The screen manager lives on the stack and must be unhooked before the test returns.
    SetScreenManager(nullptr);
    SetManagerInSlot(ManagerContext::kInputManager, nullptr);
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DeleteObjectAndUnregister(input);
    DeleteObjectAndUnregister(time);
}

TEST_F(PlayerFrameTest, TargetFrameRateReachesTheShell)
{
    static int32_t heard = 0;
    SetTargetFrameRateListener([](int32_t fps) { heard = fps; });
    SetTargetFrameRate(30);
    EXPECT_EQ(30, GetTargetFrameRate());
    EXPECT_EQ(30, heard);
    // Removes the listener again, since it would otherwise hear changes made by later tests.
    SetTargetFrameRateListener(nullptr);
}

// Shutdown --------------------------------------------------------------------------------------------------

class ShutdownTest : public EngineTest
{
};

// Never returns: it exits with 0 when no object is left and with 2 otherwise. The mix holds a
// scene pair, an object marked to be kept and a persistent pair, so shutdown has to go further
// than a scene unload, which spares marked objects.
void ShutDownAndCount()
{
    GameObject& scene = CreateGameObject("Scene", "Transform", nullptr);
    GameObject& child = CreateGameObject("Child", "Transform", nullptr);
    child.GetTransformPtr()->SetParent(scene.GetTransformPtr());
    GameObject& kept = CreateGameObject("Kept", "Transform", nullptr);
    kept.SetTemporaryFlag(true);
    GameObject& asset = CreateGameObject("Asset", "Transform", nullptr);
    GameObject& assetChild = CreateGameObject("AssetChild", "Transform", nullptr);
    assetChild.GetTransformPtr()->SetParent(asset.GetTransformPtr());
    asset.SetIsPersistent(true);
    assetChild.SetIsPersistent(true);

    DestroyAllObjectsAtShutdown();
    std::exit(Object::GetLoadedObjectCount() == 0 ? 0 : 2);
}

TEST_F(ShutdownTest, EveryObjectGoesAssetHierarchiesIncluded)
{
    // This style starts the test program afresh for the child instead of only forking it, so the
    // child doesn't inherit a copy of a process with running threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ShutDownAndCount(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ShutdownTest, SceneObjectIDsLeaveOutAssetsAndKeptObjects)
{
    GameObject& scene = NewGameObject("Scene");
    GameObject& kept = NewGameObject("Kept");
    GameObject& asset = NewGameObject("Asset");
    kept.SetTemporaryFlag(true);
    asset.SetIsPersistent(true);
    dynamic_array<InstanceID> ids;
    // Three objects exist and two are left out, one for its temporary flag and one for being
    // persistent.
    CollectSceneGameObjectIDs(ids);
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(scene.GetInstanceID(), ids[0]);
    kept.SetTemporaryFlag(false);
    asset.SetIsPersistent(false);
    DestroyGameObject(scene);
    DestroyGameObject(kept);
    DestroyGameObject(asset);
}
} // namespace

namespace
{
TEST_F(PlayerFrameTest, CoreBindsOnlyCoreSystems)
{
    // Looks at the table as InitPlayerLoopCallbacks left it in SetUp: a slot may be empty, but a
    // bound one must belong to the core.
    for (int system = 0; system < kPlayerLoopSystemCount; ++system)
    {
        if (GetPlayerLoopCallbacks().systems[system] != nullptr)
        {
            EXPECT_EQ(kPlayerLoopOwnerCore, GetPlayerLoopSystemInfo(system).owner)
                << GetPlayerLoopSystemInfo(system).name;
        }
    }
    // TearDown calls this once more, so cleaning up an already empty table has to work.
    CleanupPlayerLoopCallbacks();
    for (int system = 0; system < kPlayerLoopSystemCount; ++system)
        EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().systems[system]) << GetPlayerLoopSystemInfo(system).name;
}

TEST_F(PlayerFrameTest, EachFrameAgesTheTemporaryTexturesAndASceneLoadDropsTheFreeOnes)
{
    InitializeRenderBufferManager();
    RenderBufferManager& pool = GetRenderBufferManager();
    // Surfaces made on first use: no device is needed.
    const auto lend = [&pool]
    { return pool.GetTempBuffer(8, 8, kDepthFormatNone, kFormatRGBA8_UNorm, kRenderBufferCreatedFromScript, 1, 0); };
    RenderTexture* aged = lend();
    ASSERT_NE(nullptr, aged);
    // The pool destroys the texture later, so it is followed by its ID.
    const InstanceID agedID = aged->GetInstanceID();
    pool.ReleaseTempBuffer(aged);
    // A released texture survives 15 frames and is freed in the 16th, so this limit is checked
    // from both sides.
    for (int frame = 0; frame < 15; ++frame)
        PlayerLoop();
    EXPECT_NE(nullptr, Object::IDToPointer(agedID));
    PlayerLoop();
    EXPECT_EQ(nullptr, Object::IDToPointer(agedID));

    RenderTexture* kept = lend();
    const InstanceID keptID = kept->GetInstanceID();
    pool.ReleaseTempBuffer(kept);
    // Invoking the scene-loaded callback by hand frees the released texture at once, without the
    // 16 frames of ageing.
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, 0);
    EXPECT_EQ(nullptr, Object::IDToPointer(keptID));
    CleanupRenderBufferManager();
}
} // namespace

namespace
{
// Engine start-up and clean-up, in a process of their own: they run once per process.
int s_GraphicsInitializedEvents = 0;
// Returns 0 on success or a code from 10 to 15 that tells which step failed, because the exit code
// is all the parent process checks.
int StartUseAndStopTheEngine()
{
    if (!InitializeEngine())
        return 10;
    if (TypeManager::Get().FindTypeByName("PlayerSettings") == nullptr)
        return 11;
    if (GetPlayerLoopCallbacks().systems[kPlayerLoop_Update_ScriptRunBehaviourUpdate] == nullptr)
        return 12;
    // Registered before the graphics start, or the event would be missed. Initializing twice must
    // raise it once.
    GetModuleCallbackRecord().initializedEngineGraphics.Register([] { ++s_GraphicsInitializedEvents; });
    InitializeEngineGraphics();
    InitializeEngineGraphics();
    if (!IsEngineGraphicsInitialized() || s_GraphicsInitializedEvents != 1)
        return 13;

    // These two are left alive on purpose: CleanupEngine has to destroy them, which the object
    // count then confirms.
    GameObject& root = CreateGameObject("Root", "Transform", nullptr);
    GameObject& child = CreateGameObject("Child", "Transform", nullptr);
    child.GetTransformPtr()->SetParent(root.GetTransformPtr());
    PlayerLoop();

    CleanupEngine();
    if (Object::GetLoadedObjectCount() != 0)
        return 14;
    // Clean-up must undo both the graphics state and the script system binding that was checked
    // after start-up.
    if (IsEngineGraphicsInitialized() || GetPlayerLoopCallbacks().systems[kPlayerLoop_Update_ScriptRunBehaviourUpdate])
        return 15;
    CleanupPlayerLoop();
    return 0;
}

TEST(EngineInitializationTest, StartsUpRunsAndCleansUpInOrder)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The function runs inside the child, and std::exit turns its return value into the exit code
    // compared here.
    EXPECT_EXIT(std::exit(StartUseAndStopTheEngine()), ::testing::ExitedWithCode(0), "");
}
} // namespace
