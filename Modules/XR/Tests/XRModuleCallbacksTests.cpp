// The XR callback hub: its lists run from the player loop's XR systems and frame hooks and from the player's
// pause callbacks; the render-thread list waits on the device's CPU fence first.

#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The common record of all callbacks. Being static, it keeps its entries from one test to the next
// until SetUp clears it.
std::vector<std::string>& Ran()
{
    static std::vector<std::string> ran;
    return ran;
}

// The registration's user data is the list's name, so one function can serve every list without
// arguments.
void RecordList(const void* name)
{
    Ran().push_back(static_cast<const char*>(name));
}

void RecordBool(const void* name, bool value)
{
    Ran().push_back(std::string(static_cast<const char*>(name)) + (value ? " true" : " false"));
}

// Whole player-loop steps with the core systems bound and the hub's slots as the hub left them.
class XRHubTest : public EngineTest
{
protected:
    // The callback table is saved before the core systems are bound into it, so that TearDown can
    // restore the state from before the test.
    void SetUp() override
    {
        EngineTest::SetUp();
        std::memcpy(&m_Saved, &GetPlayerLoopCallbacks(), sizeof(m_Saved));
        InitPlayerLoopCallbacks();
        SetPlayerLoopRenderingEnabled(1);
        SetIsBatchmode(false);
        Ran().clear();
    }
    // The hub outlives the test, so entries left in its lists would run in later ones. The table
    // is restored last because the cleanup calls before it still work on the bound systems.
    void TearDown() override
    {
        for (auto& entry : m_Joined)
            entry.first->Unregister(&RecordList, entry.second);
        // Runs after every test of the fixture, though just one registers this entry; removing an
        // entry that is not there must do nothing.
        XRModuleCallbacks::Get().pauseChanged.Unregister(&RecordBool, "pauseChanged");
        CleanupPlayerLoop();
        CleanupPlayerLoopCallbacks();
        std::memcpy(&GetPlayerLoopCallbacks(), &m_Saved, sizeof(m_Saved));
        EngineTest::TearDown();
    }
    // Remembers the list with its name, because Unregister needs the same function and user data
    // as Register.
    void Join(CallbackArray<>& list, const char* name)
    {
        list.Register(&RecordList, name);
        m_Joined.emplace_back(&list, name);
    }
    void JoinFrameLists()
    {
        XRModuleCallbacks& hub = XRModuleCallbacks::Get();
        // Joined out of order: the order of the run is the loop's.
        Join(hub.framePostPresent, "framePostPresent");
        Join(hub.frameComplete, "frameComplete");
        Join(hub.frameStarted, "frameStarted");
        Join(hub.xrUpdate, "xrUpdate");
        Join(hub.xrEarlyUpdate, "xrEarlyUpdate");
        Join(hub.xrEarlyUpdateFirst, "xrEarlyUpdateFirst");
        Join(hub.xrFixedUpdate, "xrFixedUpdate");
    }

    PlayerLoopCallbacks m_Saved;
    std::vector<std::pair<CallbackArray<>*, const char*>> m_Joined;
};

// The fixed list follows the clock and the others the frame: advancing by 2 gives two fixed steps
// in one frame, advancing by 1 gives one. The fixed steps come after xrUpdate and before
// frameStarted.
TEST_F(XRHubTest, TheFrameListsRunOncePerFrameInTheLoopsOrderAndTheFixedListAtEveryFixedStep)
{
    JoinFrameLists();
    InjectedClockTime time;
    time.Install();
    InjectedClockTime::Advance(2);
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"xrEarlyUpdateFirst", "xrEarlyUpdate", "xrUpdate", "xrFixedUpdate",
                                        "xrFixedUpdate", "frameStarted", "frameComplete", "framePostPresent"}),
              Ran());
    Ran().clear();
    InjectedClockTime::Advance(1);
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"xrEarlyUpdateFirst", "xrEarlyUpdate", "xrUpdate", "xrFixedUpdate",
                                        "frameStarted", "frameComplete", "framePostPresent"}),
              Ran());
    time.Remove();
}

TEST_F(XRHubTest, ThePauseListHearsThePlayersPauseCallbacks)
{
    XRModuleCallbacks::Get().pauseChanged.Register(&RecordBool, "pauseChanged");
    // Invokes the player's own callback list, not the hub's, so the entry is reached only if the
    // hub has joined that list and passes the value on.
    GetModuleCallbackRecord().playerPaused.Invoke(true);
    GetModuleCallbackRecord().playerPaused.Invoke(false);
    EXPECT_EQ((std::vector<std::string>{"pauseChanged true", "pauseChanged false"}), Ran());
}

// Six slots are emptied while seven lists have entries. None of the seven may run, so the hub has
// no other way into the loop, and the loop must skip empty slots.
TEST_F(XRHubTest, WithoutTheXRSlotsTheLoopRunsAsBefore)
{
    JoinFrameLists();
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_Initialization_XREarlyUpdate] = nullptr;
    loop.systems[kPlayerLoop_EarlyUpdate_XRUpdate] = nullptr;
    loop.systems[kPlayerLoop_FixedUpdate_XRFixedUpdate] = nullptr;
    loop.hooks[kFrameHookXRFrameStarted] = nullptr;
    loop.hooks[kFrameHookXRFrameComplete] = nullptr;
    loop.hooks[kFrameHookXRPostPresent] = nullptr;
    // The frame's other hooks around them still run, in their places.
    loop.hooks[kFrameHookBeforeRender] = [](int) { Ran().push_back("beforeRender"); };
    loop.hooks[kFrameHookRenderGUI] = [](int) { Ran().push_back("renderGUI"); };
    Ran().clear();
    PlayerLoop();
    EXPECT_EQ((std::vector<std::string>{"beforeRender", "renderGUI"}), Ran());
}

// A recording device as the engine's device for the render-thread list's fence.
class XRRenderThreadSyncTest : public XRHubTest
{
protected:
    void SetUp() override
    {
        XRHubTest::SetUp();
        // Null if there is no device yet; TearDown then sets null again.
        m_Previous = HasGfxDevice() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
    }
    // Undoes SetUp in reverse. The engine must let go of m_Device before the fixture that contains
    // it is destroyed.
    void TearDown() override
    {
        XRModuleCallbacks::Get().renderThreadSync.Unregister(&RecordDeviceCalls, this);
        SetGfxDevice(m_Previous);
        XRHubTest::TearDown();
    }
    // Writes down the device's fence calls as they stand when the list runs. A wait that came
    // later would be missing from this text, which is how the tests prove the order.
    static void RecordDeviceCalls(const void* self)
    {
        const RecordingGfxDevice& device = static_cast<const XRRenderThreadSyncTest*>(self)->m_Device;
        Ran().push_back("renderThreadSync after " + Fences(device));
    }
    // The device's fence calls so far: "I" for each insert, "W<fence>" for each wait.
    static std::string Fences(const RecordingGfxDevice& device)
    {
        std::string text;
        // Other device calls are skipped, so the text shows only how inserts and waits follow each
        // other, beginning with "IW" for one insert and a wait on it.
        for (const RecordingGfxDevice::Call& call : device.GetCalls())
            if (call.operation == kGfxOpInsertCPUFence)
                text += "I";
            else if (call.operation == kGfxOpWaitOnCPUFence)
                text += "W" + call.arguments;
        return text;
    }
    // Calls the one hook directly, so that no other part of a frame adds device calls.
    void RunFrameStarted() { GetPlayerLoopCallbacks().hooks[kFrameHookXRFrameStarted](0); }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
};

// With an empty render-thread list the hook touches no fence, so frames without such entries do
// not pay for a wait.
TEST_F(XRRenderThreadSyncTest, TheListRunsOnlyWithEntriesAfterWaitingOnTheDevicesFence)
{
    Join(XRModuleCallbacks::Get().frameStarted, "frameStarted");
    RunFrameStarted();
    EXPECT_EQ((std::vector<std::string>{"frameStarted"}), Ran());
    EXPECT_EQ("", Fences(m_Device));

    XRModuleCallbacks::Get().renderThreadSync.Register(&RecordDeviceCalls, this);
    Ran().clear();
    RunFrameStarted();
    ASSERT_EQ(2u, Ran().size());
    // The render-thread list runs before frameStarted, so it is at index 0 and the frame's entry
    // at index 1.
    EXPECT_EQ("frameStarted", Ran()[1]);
    const std::string fences = Fences(m_Device);
    ASSERT_GE(fences.size(), 2u);
    EXPECT_EQ('I', fences[0]);
    EXPECT_EQ('W', fences[1]);
    // The fence calls read after the hook equal those seen inside the list, so the insert and the
    // wait both came before it and none followed.
    EXPECT_EQ("renderThreadSync after " + fences, Ran()[0]);
    EXPECT_FALSE(XRModuleCallbacks::Get().HasPendingFence());
}

TEST_F(XRRenderThreadSyncTest, ARecordedFenceIsTheOneWaitedOn)
{
    XRModuleCallbacks& hub = XRModuleCallbacks::Get();
    hub.renderThreadSync.Register(&RecordDeviceCalls, this);
    // Takes the fence ahead of the frame and keeps it pending; the next run of the list waits on
    // it and then forgets it.
    hub.RecordGPUFence();
    EXPECT_TRUE(hub.HasPendingFence());
    const std::string recorded = Fences(m_Device);
    EXPECT_EQ("I", recorded);
    RunFrameStarted();
    // No second fence is taken: the wait is on the recorded one.
    const std::string fences = Fences(m_Device);
    // The text must begin with an insert followed by a wait, and the search from position 1 finds
    // no further insert.
    EXPECT_EQ(0u, fences.find("IW"));
    EXPECT_EQ(std::string::npos, fences.find('I', 1));
    EXPECT_EQ((std::vector<std::string>{"renderThreadSync after " + fences}), Ran());
    EXPECT_FALSE(hub.HasPendingFence());
}
} // namespace
