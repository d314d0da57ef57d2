// A plug-in VR device behind the engine's device interface: the answers of a device that never started, the
// lifecycle of rendering, presence, pauses and audio, and the events its plug-in hears in every frame, on the
// test plug-in's "ZorvaTestHMD" with a recording graphics device (and behind the threaded client's render thread).

#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
using namespace vrtest;
using xrtestplugin::GetTestHMDRecord;
using xrtestplugin::GetTestHMDScript;

// Drives a VR device through its life against a scripted headset and compares the events, graphics
// calls, analytics and audio requests that come out. A test sets the script, makes or starts the
// device through the fixture, then runs frames through the XR hub or calls the device's steps
// directly, and reads the record. Script, record, hub and installed managers are shared by the
// process, so the fixture takes back what it installed. Many tests clear the record or the
// graphics calls midway, so that the expected lists hold just the step under test.
std::vector<int32_t> Codes(const std::vector<xrtestplugin::TestHMDEvent>& events)
{
    std::vector<int32_t> codes;
    for (const xrtestplugin::TestHMDEvent& event : events)
        codes.push_back(event.code);
    return codes;
}

// The data of every event with the code, in order.
std::vector<intptr_t> DataOf(const std::vector<xrtestplugin::TestHMDEvent>& events, int32_t code)
{
    std::vector<intptr_t> data;
    for (const xrtestplugin::TestHMDEvent& event : events)
        if (event.code == code)
            data.push_back(event.data);
    return data;
}

// Counts the orientation requests it is asked for.
class OrientationScreen : public TestScreenManager
{
public:
    void RequestOrientation(int32_t orientation) override
    {
        // Noted first, then passed on, so the manager's own handling of the request still runs.
        requests.push_back(orientation);
        ScreenManager::RequestOrientation(orientation);
    }
    std::vector<int32_t> requests;
};

// Installs recorders for graphics, audio and analytics, and makes the device, screen manager and
// player settings when a test asks for them. A test that calls Shutdown itself has to set
// m_Initialized to false, or TearDown would shut the device down a second time.
class VRDeviceTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        vrtest::ResetFrameBufferHMD();
        m_PreviousDevice = GetIVRDevice();
        SetIAnalytics(&m_Analytics);
        SetIAudio(&m_Audio);
        m_Gfx = std::make_unique<RecordingGfxScope>();
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            // Shutdown runs while the graphics and audio recorders are still installed, because it
            // waits for the GPU and gives the default audio output back.
            if (m_Initialized)
                m_Device->Shutdown();
            m_Device.reset();
        }
        SetIVRDevice(m_PreviousDevice);
        m_Gfx.reset();
        SetIAudio(nullptr);
        SetIAnalytics(nullptr);
        // Made by just a few tests. The manager is uninstalled before its object is destroyed, so
        // the engine is not left with a pointer to freed memory; the settings below follow the
        // same order.
        if (m_Screen != nullptr)
        {
            SetScreenManager(nullptr);
            m_Screen.reset();
        }
        if (m_Settings != nullptr)
        {
            SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
            DeleteObjectAndUnregister(m_Settings);
        }
        // The pause state belongs to the process, and the pause tests change it.
        SetPlayerPauseState(kPlayerRunning);
        xrtestplugin::ResetTestHMD();
        EngineTest::TearDown();
    }

    // The test device, made from the script as it stands, installed as the engine's device.
    VRDevice& Make()
    {
        const VRDeviceDefinition definition = xrtestplugin::MakeTestHMDDefinition();
        m_Device = std::make_unique<VRDevice>(&definition);
        SetIVRDevice(m_Device.get());
        return *m_Device;
    }
    // With enable false the device is initialised but does not start rendering until
    // SetEnabled(true). Initialize is expected to succeed for an absent headset too, so success
    // does not mean that the device is active.
    VRDevice& Started(bool enable = true)
    {
        VRDevice& device = Make();
        m_Initialized = device.Initialize(enable);
        EXPECT_TRUE(m_Initialized);
        return device;
    }
    // To be called at most once in a test, since TearDown deletes just the object that m_Settings
    // points to last.
    PlayerSettings& Settings()
    {
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
        return *m_Settings;
    }
    OrientationScreen& Screen()
    {
        m_Screen = std::make_unique<OrientationScreen>();
        SetScreenManager(m_Screen.get());
        return *m_Screen;
    }
    // One player frame as the XR hub's lists run it.
    static void RunFrame()
    {
        // The device is reached through the callbacks it registered in the hub, not through
        // m_Device, so a frame run after Shutdown has to leave it untouched. The order matters:
        // the four lists lead to the update, frame begin, frame submitted and frame presented
        // events.
        XRModuleCallbacks& hub = XRModuleCallbacks::Get();
        hub.xrUpdate.Invoke();
        hub.frameStarted.Invoke();
        hub.frameComplete.Invoke();
        hub.framePostPresent.Invoke();
    }
    RecordingGfxDevice& Gfx() { return m_Gfx->device; }

    std::unique_ptr<VRDevice> m_Device;
    bool m_Initialized = false;
    IVRDevice* m_PreviousDevice = nullptr;
    RecordingAnalytics m_Analytics;
    RecordingAudio m_Audio;
    std::unique_ptr<RecordingGfxScope> m_Gfx;
    std::unique_ptr<OrientationScreen> m_Screen;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(VRDeviceTest, ADeviceThatNeverStartedAnswersAsInactiveWhateverItsBlockHolds)
{
    VRDevice& device = Make();
    // Filled with believable values although nothing was initialised, so that an answer read
    // straight from the block would show: a refresh rate of 90 where 0 is expected, or mirror mode
    // 3 where 1 is.
    VRDeviceBlock& block = device.GetBlock();
    block.refreshRate = 90.0f;
    block.mirrorBlitMode = 3;
    block.gpuLastFrameTime = {true, 0.011f};
    block.droppedFrameCount = {true, 4};
    block.framePresentCount = {true, 9};
    EXPECT_FALSE(device.IsActive());
    EXPECT_EQ(2, device.GetEyeDepthFormat());
    EXPECT_EQ(0.0f, device.GetRefreshRate());
    // Start values that no query would plausibly produce, passed to queries that have to return
    // false although the block marks each statistic as present.
    float seconds = -1.0f;
    int32_t count = -1;
    EXPECT_FALSE(device.TryGetGPULastFrameTime(&seconds));
    EXPECT_FALSE(device.TryGetDroppedFrameCount(&count));
    EXPECT_FALSE(device.TryGetFramePresentCount(&count));
    // No presence answer yet: the mirror mode reads 1 and cannot be set.
    EXPECT_EQ(1, device.GetMirrorBlitMode());
    EXPECT_FALSE(device.SetMirrorBlitMode(2));
    // The block still holds 3, so the refused call wrote nothing.
    EXPECT_EQ(3, block.mirrorBlitMode);
    // Callbacks the block lacks.
    EXPECT_EQ(2, device.DeviceHookC());
    EXPECT_EQ(0, device.DeviceHookB(7));
    EXPECT_FALSE(device.PollDevice());
    EXPECT_FALSE(device.GetEnabled());
    // The scripting binding has to agree with the device.
    EXPECT_FALSE(XRSettings_CUSTOM_get_enabled());
}

TEST_F(VRDeviceTest, APresentDeviceTakesMirrorModesUpToFiveUnlessLocked)
{
    VRDevice& device = Started();
    ASSERT_TRUE(device.IsDevicePresent());
    struct Case
    {
        bool locked;
        int32_t mode;
        bool stored;
    };
    // Both ends of the range are taken, 0 and 5, and 6 is the first refused. The locked row uses
    // 2, a valid mode, so the lock alone is the reason for its refusal.
    const Case cases[] = {{false, 5, true}, {false, 0, true}, {false, 6, false}, {true, 2, false}};
    for (const Case& c : cases)
    {
        // Put back to 4 for each case, a value no case asks for, so a refused mode shows as 4
        // still standing.
        device.GetBlock().mirrorBlitMode = 4;
        device.GetBlock().mirrorModeLocked = c.locked;
        EXPECT_EQ(c.stored, device.SetMirrorBlitMode(c.mode)) << c.mode << " " << c.locked;
        EXPECT_EQ(c.stored ? c.mode : 4, device.GetMirrorBlitMode()) << c.mode << " " << c.locked;
    }
    // Statistics while active: the present flag, and 0 for one the plug-in does not keep.
    device.GetBlock().droppedFrameCount = {true, 4};
    int32_t count = -1;
    EXPECT_TRUE(device.TryGetDroppedFrameCount(&count));
    EXPECT_EQ(4, count);
    // The variable still holds 4 from the query before, so reading 0 shows that a query answering
    // false overwrites its output as well.
    EXPECT_FALSE(device.TryGetFramePresentCount(&count));
    EXPECT_EQ(0, count);
    EXPECT_TRUE(XRSettings_CUSTOM_get_enabled());
}

// A plug-in whose initialise writes nothing into the block but says its device is there.
bool InitializeNothing(VRDeviceBlock*)
{
    return true;
}
bool AlwaysPresent()
{
    return true;
}

TEST_F(VRDeviceTest, AnAllZeroBlockRendersToTheFrameBufferPresentsThroughTheEngineAndNeverPauses)
{
    VRDeviceDefinition definition;
    // Zeroing the whole definition leaves its other callbacks null. It also ends the name: strncpy
    // copies at most size - 1 bytes, so the last byte stays 0.
    std::memset(&definition, 0, sizeof(definition));
    std::strncpy(definition.deviceName, "Plain", sizeof(definition.deviceName) - 1);
    definition.initialize = &InitializeNothing;
    definition.isPresent = &AlwaysPresent;
    m_Device = std::make_unique<VRDevice>(&definition);
    SetIVRDevice(m_Device.get());
    VRDevice& device = *m_Device;
    m_Initialized = device.Initialize(true);
    ASSERT_TRUE(m_Initialized);
    EXPECT_TRUE(device.IsActive());
    // Each answer here is what the device falls back to when the block says nothing. The stereo
    // separation reads 0.064 and the render scale 1, although the block's fields are zero.
    EXPECT_TRUE(device.HasEyeTextures());
    EXPECT_FALSE(device.IsPresentingFrames());
    EXPECT_FALSE(device.IsPacingFrames());
    EXPECT_FALSE(device.ProvidesFieldOfView());
    EXPECT_FALSE(device.ProvidesStereoSeparation());
    EXPECT_FLOAT_EQ(0.064f, device.GetStereoSeparation());
    EXPECT_EQ(1.0f, device.GetRenderScale());
    // Pauses go the application's way: every change is taken and the device asks for none.
    EXPECT_TRUE(device.ShouldApplyPauseState(kPlayerRunning, kPlayerPaused));
    EXPECT_TRUE(device.ShouldApplyPauseState(kPlayerPaused, kPlayerRunning));
    EXPECT_FALSE(device.IsRequestingPause());
    // The block has no pause callback, so this has to leave the player running.
    device.UpdatePauseRequest();
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // A whole frame with a block whose callbacks are null, so the frame steps have to cope with
    // each one they would call.
    RunFrame();
    EXPECT_TRUE(device.IsActive());
}

TEST_F(VRDeviceTest, StartingSendsItsEventsAroundOneGPUWaitAndStoppingSendsTheirCounterparts)
{
    VRDevice& device = Started();
    ASSERT_TRUE(device.IsActive());
    // A copy of the record, so it keeps the start's events when the record is reset below.
    const xrtestplugin::TestHMDRecord started = GetTestHMDRecord();
    EXPECT_EQ((std::vector<int32_t>{kVRDeviceEventStartingRendering, kVRDeviceEventWaitedForGPU,
                                    kVRDeviceEventStartedRendering}),
              Codes(started.events));
    EXPECT_EQ(std::vector<int32_t>{kVRRenderThreadEventStartRendering}, Codes(started.renderEvents));
    // One wait is a pair of calls, a fence inserted and then waited on. The recorder was installed
    // in SetUp, so a count of 1 covers everything since then, initialisation included.
    EXPECT_EQ(1u, Gfx().CountCalls(kGfxOpInsertCPUFence));
    EXPECT_EQ(1u, Gfx().CountCalls(kGfxOpWaitOnCPUFence));
    EXPECT_EQ(1, started.refreshes);
    EXPECT_EQ(xrtestplugin::kVRRefreshRate, device.GetRefreshRate());
    EXPECT_EQ(std::string(xrtestplugin::kVRDeviceModel), device.GetDeviceModel().c_str());

    // Drops the start's events, so the next lists hold what stopping sends and nothing else.
    xrtestplugin::ResetTestHMD();
    device.StopRendering();
    EXPECT_FALSE(device.IsActive());
    const xrtestplugin::TestHMDRecord stopped = GetTestHMDRecord();
    EXPECT_EQ((std::vector<int32_t>{kVRDeviceEventWaitedForGPU, kVRDeviceEventStoppedRendering}),
              Codes(stopped.events));
    EXPECT_EQ(std::vector<int32_t>{kVRRenderThreadEventStopRendering}, Codes(stopped.renderEvents));
    // Stopping again does nothing.
    device.StopRendering();
    // Still the two events of the first stop. A repeated stop that waited for the GPU or told the
    // plug-in again would raise the count.
    EXPECT_EQ(2u, GetTestHMDRecord().events.size());

    // Shutting down: the render thread's last event, a wait for it, the plug-in's shutdown event and callback.
    xrtestplugin::ResetTestHMD();
    // Rendering has already stopped, so no stop event comes a second time. The render thread gets
    // its shutdown event before the wait, and the plug-in's own shutdown event follows once that
    // wait is over.
    device.Shutdown();
    m_Initialized = false;
    const xrtestplugin::TestHMDRecord shut = GetTestHMDRecord();
    EXPECT_EQ(std::vector<int32_t>{kVRRenderThreadEventShutdown}, Codes(shut.renderEvents));
    EXPECT_EQ((std::vector<int32_t>{kVRDeviceEventWaitedForGPU, kVRDeviceEventShutdown}), Codes(shut.events));
    EXPECT_EQ(1, shut.shutdowns);
    EXPECT_FALSE(device.GetEnabled());
    // Its frame steps left the XR hub with it (an early update would reach even an inactive device now).
    device.GetBlock().updateWhenInactive = true;
    RunFrame();
    // The two events are those of the shutdown itself; an update reaching the device from the hub
    // would make a third.
    EXPECT_TRUE(GetTestHMDRecord().events.size() == 2u);
}

TEST_F(VRDeviceTest, TheFrameIndexIsOneValueWithinAFrameGrowsPerPresentAndRestartsWithRendering)
{
    VRDevice& device = Started();
    // Starting has sent events of its own, which would otherwise stand in the record before the
    // frames.
    xrtestplugin::ResetTestHMD();
    for (int frame = 0; frame < 3; ++frame)
        RunFrame();
    const xrtestplugin::TestHMDRecord record = GetTestHMDRecord();
    // Frame n sends n with each of these events, on both threads. The index moves on after the
    // presented event, so the update of the second frame already carries 1, and after three frames
    // the block holds 3.
    const std::vector<intptr_t> frames = {0, 1, 2};
    for (int32_t code :
         {kVRDeviceEventUpdate, kVRDeviceEventBeginFrame, kVRDeviceEventFrameSubmitted, kVRDeviceEventFramePresented})
        EXPECT_EQ(frames, DataOf(record.events, code)) << "event " << code;
    for (int32_t code :
         {kVRRenderThreadEventBeginFrame, kVRRenderThreadEventFrameSubmitted, kVRRenderThreadEventFramePresented})
        EXPECT_EQ(frames, DataOf(record.renderEvents, code)) << "render event " << code;
    EXPECT_EQ(3u, device.GetBlock().frameIndex);
    // The early update counts until the next frame begins.
    EXPECT_FALSE(device.HasUpdatedThisFrame());
    XRModuleCallbacks::Get().xrUpdate.Invoke();
    EXPECT_TRUE(device.HasUpdatedThisFrame());

    // The index stood at 3. After a stop and a start the next frame begin has to carry 0 again.
    device.StopRendering();
    device.StartRendering();
    xrtestplugin::ResetTestHMD();
    RunFrame();
    EXPECT_EQ(std::vector<intptr_t>{0}, DataOf(GetTestHMDRecord().events, kVRDeviceEventBeginFrame));
}

TEST_F(VRDeviceTest, WithSubmitModeTwoOnlyAPresentedFrameIsWaitedForAtTheNextFrameBegin)
{
    // Set before the device is made, so that it starts in this mode.
    GetTestHMDScript().submitMode = 2;
    VRDevice& device = Started();
    // The start has already inserted and waited on a fence of its own, which must not enter the
    // counts below.
    Gfx().ClearCalls();
    // A device that never presents never fences.
    for (int frame = 0; frame < 3; ++frame)
        device.BeginFrame();
    EXPECT_EQ(0u, Gfx().CountCalls(kGfxOpWaitOnCPUFence));
    EXPECT_EQ(0u, Gfx().CountCalls(kGfxOpInsertCPUFence));
    // The steps are called directly, without the hub, so each present is followed by exactly one
    // frame begin.
    for (int frame = 0; frame < 2; ++frame)
    {
        device.EndFrame();
        device.PostPresent();
        device.BeginFrame();
    }
    // Two presents give two fences and two waits. The waited event comes more often, since a frame
    // begin sends it with or without a fence: one from the start, three from the begins without a
    // present and two from the begins after one, 1 + 3 + 2 = 6.
    EXPECT_EQ(2u, Gfx().CountCalls(kGfxOpInsertCPUFence));
    EXPECT_EQ(2u, Gfx().CountCalls(kGfxOpWaitOnCPUFence));
    // The start's wait, then every frame begin in this mode tells the plug-in it waited.
    EXPECT_EQ(6u, DataOf(GetTestHMDRecord().events, kVRDeviceEventWaitedForGPU).size());
}

GfxDevice* MakeRecordingDevice(int32_t)
{
    return ZORVA_NEW(RecordingGfxDevice, kMemGfxDevice)(kGfxRendererOpenGLES3x);
}

TEST_F(VRDeviceTest, InThreadedModeRenderEventsReachThePluginOnTheRenderThread)
{
    // The fixture's recording device has to leave before the client takes its place. The real
    // device is read after this, so previousReal is not a pointer to the recorder just destroyed.
    m_Gfx.reset();
    const int32_t previousMode = GetGfxThreadingMode();
    GfxDevice* previousReal = GetUncheckedRealGfxDevice();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    SetRealGfxDeviceFactoryForTests(&MakeRecordingDevice);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3x, 0));
    ASSERT_NE(nullptr, client);
    // The client becomes the device the engine draws with and the client's own real device the
    // real one, so VR events go through the client's command queue.
    SetGfxDevice(client);
    SetRealGfxDevice(client->GetRealDevice());
    {
        VRDevice& device = Started();
        ASSERT_TRUE(device.IsActive());
        RunFrame();
        device.Shutdown();
        m_Initialized = false;
    }
    // The render thread writes into the record, so its queue has to be drained before the record
    // is read.
    client->FinishCommands();
    const xrtestplugin::TestHMDRecord record = GetTestHMDRecord();
    EXPECT_EQ((std::vector<int32_t>{kVRRenderThreadEventStartRendering, kVRRenderThreadEventBeginFrame,
                                    kVRRenderThreadEventFrameSubmitted, kVRRenderThreadEventFramePresented,
                                    kVRRenderThreadEventStopRendering, kVRRenderThreadEventShutdown}),
              Codes(record.renderEvents));
    // The plug-in notes the thread of each call. Render events must not come from the test's
    // thread, while the device events must.
    for (const xrtestplugin::TestHMDEvent& event : record.renderEvents)
        EXPECT_NE(std::this_thread::get_id(), event.thread) << event.code;
    for (const xrtestplugin::TestHMDEvent& event : record.events)
        EXPECT_EQ(std::this_thread::get_id(), event.thread) << event.code;

    // While the device paces frames the client does not wait for the render thread's present.
    GetTestHMDScript().pacesFrames = true;
    // Replaces the first device, which is already shut down, with one made from the changed
    // script.
    VRDevice& pacing = Started();
    ASSERT_TRUE(pacing.IsPacingFrames());
    // (the client's frame begin waits for the last present)
    client->SubmitPresentFrame(-1);
    client->BeginFrame();
    client->EndFrame();
    // EndFrame came back although the render thread's present is still outstanding, because the
    // device does the pacing.
    EXPECT_TRUE(client->IsPresentPending());
    // Changed on the running device: the client asks again in each frame, so the next EndFrame
    // waits and leaves no present pending.
    pacing.GetBlock().pacesFrames = false;
    client->BeginFrame();
    client->EndFrame();
    EXPECT_FALSE(client->IsPresentPending());
    pacing.Shutdown();
    m_Initialized = false;
    m_Device.reset();
    client->FinishCommands();

    // The client is uninstalled before it is deleted, and the factory and the threading mode go
    // back last. TearDown finds no graphics recorder or VR device left to release.
    SetIVRDevice(m_PreviousDevice);
    SetGfxDevice(nullptr);
    SetRealGfxDevice(previousReal);
    ZORVA_DELETE(client, kMemGfxDevice);
    SetRealGfxDeviceFactoryForTests(nullptr);
    SetGfxThreadingMode(previousMode);
}

TEST_F(VRDeviceTest, EnablingTwiceRequestsTheLandscapeOrientationOnceAndDisablingPutsTheOldOneBack)
{
    OrientationScreen& screen = Screen();
    // Set before the device exists, so that there is an orientation other than landscape to return
    // to.
    screen.SetScreenOrientation(ScreenManager::kPortrait);
    // Initialised but not enabled, which must not turn the screen yet.
    VRDevice& device = Started(false);
    EXPECT_TRUE(screen.requests.empty());
    device.SetEnabled(true);
    device.SetEnabled(true);
    EXPECT_EQ(std::vector<int32_t>{ScreenManager::kLandscapeLeft}, screen.requests);
    EXPECT_TRUE(device.IsActive());
    device.SetEnabled(false);
    EXPECT_FALSE(device.IsActive());
    // The second request is the portrait orientation from before enabling, not a fixed default.
    EXPECT_EQ((std::vector<int32_t>{ScreenManager::kLandscapeLeft, ScreenManager::kPortrait}), screen.requests);
}

TEST_F(VRDeviceTest, AnAbsentDeviceStaysEnabledAndInactiveAndAsksToBeLoadedOnceItIsBack)
{
    GetTestHMDScript().present = false;
    // Initialisation succeeds without a headset. The device counts as enabled, which is a wish,
    // while being active also needs the headset to be there.
    VRDevice& device = Started();
    EXPECT_TRUE(device.GetEnabled());
    EXPECT_FALSE(device.IsActive());
    device.CheckForDevice();
    EXPECT_FALSE(device.IsActive());
    // Back: the same device is not restarted in place; the module loads the definition again.
    GetTestHMDScript().present = true;
    // The check notices that the headset is back but does not start rendering.
    device.CheckForDevice();
    EXPECT_TRUE(device.IsDevicePresent());
    EXPECT_FALSE(device.IsActive());
    // Gone while active: rendering stops and the model name goes.
    device.StartRendering();
    ASSERT_TRUE(device.IsActive());
    GetTestHMDScript().present = false;
    device.CheckForDevice();
    EXPECT_FALSE(device.IsActive());
    EXPECT_EQ("", std::string(device.GetDeviceModel().c_str()));
}

TEST_F(VRDeviceTest, UserPresenceIsReportedOnlyWhenAKnownAnswerChanges)
{
    GetTestHMDScript().userPresenceCallback = true;
    GetTestHMDScript().userPresence = 1;
    VRDevice& device = Started();
    EXPECT_EQ(1, device.GetUserPresence());
    // The answer is 1 as it was at the start, so nothing is reported. The first answer, learned
    // while starting, was not reported either.
    device.CheckForDevice();
    EXPECT_TRUE(m_Analytics.events.empty());
    // From 1 to 0 is a change between two known answers, which gives exactly one report.
    GetTestHMDScript().userPresence = 0;
    device.CheckForDevice();
    EXPECT_EQ(std::vector<std::string>{"deviceStatus {\"vr_user_presence\":0}"}, m_Analytics.events);
}

TEST_F(VRDeviceTest, ANewAspectRatioIsReportedAndAChangedDeviceRestartsRendering)
{
    // Set before the start, because the refresh during the start is what brings the new ratio in.
    GetTestHMDScript().refreshedAspectRatio = 1.5f;
    GetTestHMDScript().deviceChangedCallback = true;
    VRDevice& device = Started();
    EXPECT_EQ(std::vector<std::string>{"deviceStatus {\"vr_aspect_ratio\":1.5}"}, m_Analytics.events);
    EXPECT_EQ(1.5f, device.GetAspectRatio());
    xrtestplugin::ResetTestHMD();
    GetTestHMDScript().deviceChangedCallback = true;
    // The callback exists but answers that nothing changed, so the check must not disturb
    // rendering.
    device.CheckForDevice();
    EXPECT_TRUE(GetTestHMDRecord().events.empty());
    GetTestHMDScript().deviceChanged = true;
    // A full stop followed by a full start, which gives two waits for the GPU, one in each half.
    device.CheckForDevice();
    EXPECT_EQ((std::vector<int32_t>{kVRDeviceEventWaitedForGPU, kVRDeviceEventStoppedRendering,
                                    kVRDeviceEventStartingRendering, kVRDeviceEventWaitedForGPU,
                                    kVRDeviceEventStartedRendering}),
              Codes(GetTestHMDRecord().events));
    EXPECT_TRUE(device.IsActive());
}

TEST_F(VRDeviceTest, TheMirrorSwitchIsOnlyStoredWhileInactiveAndArmsOneClear)
{
    // Initialised without being enabled, so the switch is stored, but neither the plug-in nor
    // analytics hears of it.
    VRDevice& device = Started(false);
    device.SetShowDeviceView(false);
    EXPECT_FALSE(device.GetShowDeviceView());
    EXPECT_TRUE(m_Analytics.events.empty());
    EXPECT_TRUE(DataOf(GetTestHMDRecord().events, kVRDeviceEventShowDeviceView).empty());
    device.SetEnabled(true);
    Gfx().ClearCalls();
    // Two frame begins give one clear: the switch made while inactive armed it, the first begin
    // uses it up and the second finds nothing to do.
    device.BeginFrame();
    device.BeginFrame();
    EXPECT_EQ(1u, Gfx().CountCalls(kGfxOpClear));
    // While active the plug-in and analytics hear of it.
    device.SetShowDeviceView(false);
    // The event's data is the new setting, 0 for off.
    EXPECT_EQ(std::vector<intptr_t>{0}, DataOf(GetTestHMDRecord().events, kVRDeviceEventShowDeviceView));
    EXPECT_EQ(std::vector<std::string>{"deviceStatus {\"vr_device_mirror_mode\":false}"}, m_Analytics.events);
}

TEST_F(VRDeviceTest, InTheBackgroundAPauseRequestReleasesTheEyeTexturesInsteadOfPausing)
{
    BuildSettingsScope build({});
    // Running in the background is what turns a pause request into a release of the eye textures.
    // It is set before the device starts.
    Settings().runInBackground = true;
    GetTestHMDScript().pauseRequestCallback = true;
    VRDevice& device = Started();
    Gfx().ClearCalls();
    GetTestHMDScript().requestsPause = true;
    // Called twice in each direction, because the request is polled and an unchanged answer must
    // not repeat the work: two updates with the request standing give one clear.
    device.UpdatePauseRequest();
    device.UpdatePauseRequest();
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_FALSE(device.HasEyeTextures());
    EXPECT_EQ(1u, Gfx().CountCalls(kGfxOpClear));
    GetTestHMDScript().requestsPause = false;
    device.UpdatePauseRequest();
    device.UpdatePauseRequest();
    EXPECT_TRUE(device.HasEyeTextures());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
}

TEST_F(VRDeviceTest, PauseArbitrationBetweenTheApplicationAndTheDevice)
{
    BuildSettingsScope build({});
    GetTestHMDScript().controlsPause = true;
    VRDevice& device = Started();
    // A device that controls pausing refuses the application, except a partial pause turning full.
    EXPECT_FALSE(device.ShouldApplyPauseState(kPlayerRunning, kPlayerPaused));
    EXPECT_TRUE(device.ShouldApplyPauseState(kPlayerPartlyPaused, kPlayerPaused));
    EXPECT_TRUE(device.IsControllingPause());
    // Changed in the live block: the next question is already answered by the new value.
    device.GetBlock().controlsPause = false;
    // The application asked for a full pause: the device's own request for a partial one is refused.
    EXPECT_TRUE(device.ShouldApplyPauseState(kPlayerRunning, kPlayerPaused));
    // The unary plus turns a lambda without captures into a plain function pointer, which is what
    // a callback in the block is.
    device.GetBlock().pauseRequest = +[] { return true; };
    device.GetBlock().whilePaused = +[] {};
    // The device now asks for a partial pause, but the full pause the application was just granted
    // is on record, so the player stays running.
    device.UpdatePauseRequest();
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    // The application's resume is weighed against the device's last request (1), yet recorded: the device's
    // next request is then taken.
    EXPECT_FALSE(device.ShouldApplyPauseState(kPlayerPaused, kPlayerRunning));
    EXPECT_EQ(kPlayerRunning, device.GetApplicationPauseState());
    // The refused resume was recorded as running, so the same request that failed before now goes
    // through and the player becomes partly paused.
    device.UpdatePauseRequest();
    EXPECT_EQ(kPlayerPartlyPaused, GetPlayerPause());
    // Once the device withdraws its request, the next update lets the player run again.
    device.GetBlock().pauseRequest = +[] { return false; };
    device.UpdatePauseRequest();
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
}

TEST_F(VRDeviceTest, AFailedAdapterQueryWarnsAndRenderingStartsAnyway)
{
    GetTestHMDScript().graphicsAdapterCallback = true;
    VRDevice& device = Make();
    // No adapter is set in the script yet, so the query finds none and answers 0. The device
    // remembers the failure until rendering starts.
    EXPECT_EQ(0, device.QueryGraphicsAdapter(1));
    // Opened after the query, so the one warning counted below comes from starting.
    LogCapture log;
    m_Initialized = device.Initialize(true);
    EXPECT_EQ(1, log.Count("If your machine has multiple graphics adapters, Zorva may have created a WindowContext "
                           "on the wrong adapter. If you experience a black screen when playing, please restart "
                           "the Editor."));
    EXPECT_TRUE(device.IsActive());
    // An adapter found clears it.
    GetTestHMDScript().adapter = 5;
    // A query that succeeds clears the remembered failure. Rendering is then stopped and started
    // again, since the start is where the warning would appear.
    EXPECT_EQ(5, device.QueryGraphicsAdapter(1));
    device.StopRendering();
    log.Clear();
    device.StartRendering();
    EXPECT_EQ(0, log.Count("multiple graphics adapters"));
}

TEST_F(VRDeviceTest, TheHeadsetsAudioDevicesAreSelectedAndARefusedOutputKeepsThePreviousOne)
{
    // The identifiers differ in their first byte, which is what the audio recorder's lists show:
    // "7" and "8" for the outputs and "9" for the input.
    static const uint8_t kOutput[16] = {7};
    static const uint8_t kOtherOutput[16] = {8};
    static const uint8_t kInput[16] = {9};
    GetTestHMDScript().audioCallbacks = true;
    GetTestHMDScript().audioOutput = kOutput;
    GetTestHMDScript().audioInput = kInput;
    VRDevice& device = Started();
    EXPECT_EQ(std::vector<std::string>{"7"}, m_Audio.outputs);
    EXPECT_EQ(std::vector<std::string>{"9"}, m_Audio.inputs);
    // Both devices were selected during the start, so nothing differs from what the headset names.
    EXPECT_FALSE(device.AudioDevicesChanged());

    // The headset now names 8 while 7 is selected, so a change is seen before a frame has acted on
    // it.
    GetTestHMDScript().audioOutput = kOtherOutput;
    EXPECT_TRUE(device.AudioDevicesChanged());
    m_Audio.acceptsOutput = false;
    LogCapture log;
    // The frame tries to select 8 and is refused, which logs the warning.
    RunFrame();
    EXPECT_EQ(1, log.Count("XR: Error setting active audio output driver.  Falling back to default."));
    // Still the old output: the next frame tries again.
    EXPECT_TRUE(device.AudioDevicesChanged());
    m_Audio.acceptsOutput = true;
    RunFrame();
    EXPECT_FALSE(device.AudioDevicesChanged());
    // The 8 stands there twice, once for the refused attempt and once for the accepted one.
    EXPECT_EQ((std::vector<std::string>{"7", "8", "8"}), m_Audio.outputs);
    // Shutdown gives the default output back.
    device.Shutdown();
    m_Initialized = false;
    // The recorder writes "null" for a request without an identifier, which is how the default
    // output is asked for.
    EXPECT_EQ("null", m_Audio.outputs.back());
}

TEST_F(VRDeviceTest, BoundaryQueriesReachTheBlockOfTheDeviceTheEngineHas)
{
    VRDevice& device = Started();
    // The block has no boundary callback yet, so the dimensions read as zero.
    EXPECT_TRUE(Vector3f(0, 0, 0) == device.GetPlayAreaDimensions());
    EXPECT_FALSE(device.GetBoundaryConfigured());
    device.GetBlock().boundaryDimensions = +[](Vector3f* out, int32_t kind)
    {
        // Answers for kind 0 alone. The play area therefore has to ask with 0, and the tracked
        // area, asking with another kind, is refused and reads zero.
        if (kind != 0)
            return false;
        *out = Vector3f(2, 0, 3);
        return true;
    };
    EXPECT_TRUE(Vector3f(2, 0, 3) == device.GetPlayAreaDimensions());
    EXPECT_TRUE(Vector3f(0, 0, 0) == device.GetTrackedAreaDimensions());
    dynamic_array<Vector3f> points(kMemTempAlloc);
    // Without a geometry callback the query answers false.
    EXPECT_FALSE(device.TryGetBoundaryGeometry(&points, 0));
    device.GetBlock().boundaryGeometry = +[](int32_t kind, dynamic_array<Vector3f>** outline)
    {
        (*outline)->push_back(Vector3f(float(kind), 0, 1));
        return true;
    };
    // The callback puts the kind it was asked for into x, so x = 1 below shows that the tracked
    // area asks for kind 1.
    device.GetTrackedAreaGeometry(&points);
    ASSERT_EQ(1u, points.size());
    EXPECT_EQ(1.0f, points[0].x);
    // The callback would answer, but there is no list to fill, so the query has to refuse before
    // calling it.
    EXPECT_FALSE(device.TryGetBoundaryGeometry(nullptr, 0));
    // Not the engine's device: it answers for none.
    SetIVRDevice(nullptr);
    // The block still has its callback. The zero shows that the query goes through the engine's
    // installed device, not straight to the object it is called on.
    EXPECT_TRUE(Vector3f(0, 0, 0) == device.GetPlayAreaDimensions());
    // Installed again so that TearDown shuts it down as the engine's device.
    SetIVRDevice(&device);
}

TEST_F(VRDeviceTest, CamerasExcludedFromTrackingAreKeptByInstanceID)
{
    // Made but not initialised: excluding a camera does not depend on a started device.
    VRDevice& device = Make();
    GameObject& go = NewGameObject("Camera");
    Camera& camera = AddComponent<Camera>(go);
    device.SetAutoCameraTrackingDisabled(&camera, true);
    // Looked up by the instance ID as a number, with no pointer to the camera involved.
    EXPECT_TRUE(device.IsCameraTrackingDisabled(int32_t(camera.GetInstanceID())));
    device.SetAutoCameraTrackingDisabled(&camera, false);
    EXPECT_FALSE(device.IsCameraTrackingDisabled(int32_t(camera.GetInstanceID())));
    // A null camera has to be accepted without a crash.
    device.SetAutoCameraTrackingDisabled(nullptr, true);
    DestroyGameObject(go);
}
} // namespace
