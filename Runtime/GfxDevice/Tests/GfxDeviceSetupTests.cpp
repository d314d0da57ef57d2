/*
 * Checks how boot options, batch mode, processor count and renderer decide the threading mode, and
 * how start-up and teardown treat the global graphics device. The start-up tests run the real
 * initialisation with a recording back end, put in through a factory and shell callbacks that
 * report to file-level statics. Options, processor count and callbacks have to be set before
 * InitializeGfxDevice reads them. All of this state is global, so the fixture puts it back after
 * each test.
 */
#include <gtest/gtest.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <utility>
#include <vector>

namespace
{
class GfxDeviceSetupTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Also runs after tests that made no device or destroyed theirs already, so it has to
        // accept having nothing to destroy. It comes first, while the threading mode the device
        // was made under is still set.
        DestroyGfxDevice();
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxDeviceShellCallbacks(GfxDeviceShellCallbacks());
        GetGlobalBootConfig().Clear();
        SetJobQueueProcessorCountOverride(0);
        SetIsBatchmode(false);
        SetGfxThreadingMode(kGfxThreadingModeDirect);
    }
};

TEST_F(GfxDeviceSetupTest, ThreadingModeFromOptionsAndRenderer)
{
    typedef std::vector<std::pair<const char*, const char*>> Options;
    struct Case
    {
        Options options;
        bool batchmode;
        int processors;
        int32_t renderer;
        int32_t expected;
    };
    // Direct wins over mt when both are forced. A forced mt wins over batch mode and a single
    // processor. Batch mode alone gives the client without a thread even with 8 processors. "1",
    // "true", "yes" and "on" switch an option on; with "off" the single-processor default, direct,
    // applies as if the option were absent.
    const Case cases[] = {
        {{}, false, 2, kGfxRendererMetal, kGfxThreadingModeThreaded},
        {{}, false, 2, kGfxRendererOpenGLES3x, kGfxThreadingModeDirect},
        {{{"force-gfx-st", "1"}}, false, 2, kGfxRendererMetal, kGfxThreadingModeNonThreadedClient},
        {{{"force-gfx-direct", "true"}, {"force-gfx-mt", "true"}},
         false,
         2,
         kGfxRendererMetal,
         kGfxThreadingModeDirect},
        {{{"force-gfx-mt", "yes"}}, true, 1, kGfxRendererMetal, kGfxThreadingModeThreaded},
        {{}, true, 8, kGfxRendererMetal, kGfxThreadingModeNonThreadedClient},
        {{{"gfx-disable-mt-rendering", "on"}}, false, 8, kGfxRendererMetal, kGfxThreadingModeDirect},
        {{{"force-gfx-st", "off"}}, false, 1, kGfxRendererMetal, kGfxThreadingModeDirect},
    };
    for (const Case& c : cases)
    {
        // The configuration is global, so without this an option from the previous case would
        // still count in this one.
        GetGlobalBootConfig().Clear();
        for (const auto& option : c.options)
            GetGlobalBootConfig().Set(option.first, option.second);
        SetIsBatchmode(c.batchmode);
        SetJobQueueProcessorCountOverride(c.processors);
        // Two steps: the options give a wish, then the renderer may lower it. In the second case
        // the wish is threaded, as for Metal in the first, and OpenGL ES turns it into direct.
        const int32_t mode = ApplyRendererThreadingRules(c.renderer, GetThreadingModeFromOptions());
        EXPECT_EQ(c.expected, mode) << "case " << (&c - cases);
    }
}

TEST_F(GfxDeviceSetupTest, RendererRules)
{
    struct Case
    {
        int32_t renderer, mode, expected;
    };
    // Of the renderers tried with mode 4, only 18 and 21 keep it; Metal, 14 and 2 drop to 3. Mode
    // 5 passes unchanged for Metal, and the threaded mode 2 becomes 0 for the last three.
    const Case cases[] = {
        {kGfxRendererOpenGLES20, 4, 0}, // jobs modes become 2 for OpenGL ES, which then runs direct
        {kGfxRendererMetal, 4, 3},      {14, 4, 3}, {18, 4, 4}, {21, 4, 4}, {2, 4, 3}, {kGfxRendererMetal, 5, 5},
        {kGfxRendererOpenGLCore, 2, 0}, {24, 2, 0}, {-1, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ApplyRendererThreadingRules(c.renderer, c.mode)) << c.renderer << " " << c.mode;
}

TEST_F(GfxDeviceSetupTest, NoRenderingInterfaceGivesNoDeviceAndKeepsTheMode)
{
    // Interfaces 2, 3 and 4 each have a renderer; the values 0 and 5 on either side give the null
    // renderer.
    EXPECT_EQ(kGfxRendererNull, GetRendererFromRenderingInterface(0));
    EXPECT_EQ(kGfxRendererOpenGLES20, GetRendererFromRenderingInterface(2));
    EXPECT_EQ(kGfxRendererOpenGLES3x, GetRendererFromRenderingInterface(3));
    EXPECT_EQ(kGfxRendererMetal, GetRendererFromRenderingInterface(4));
    EXPECT_EQ(kGfxRendererNull, GetRendererFromRenderingInterface(5));

    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    EXPECT_EQ(nullptr, CreateGfxDevice(GetRendererFromRenderingInterface(0), 0));
    EXPECT_EQ(kGfxThreadingModeThreaded, GetGfxThreadingMode());
    EXPECT_FALSE(HasGfxDevice());
    // With no device the queries still answer: the renderer is the null one, and the calling
    // thread counts as the owner.
    EXPECT_EQ(kGfxRendererNull, GetGfxDeviceRenderer());
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
}

TEST_F(GfxDeviceSetupTest, GraphicsJobsSyncPointOption)
{
    EXPECT_EQ(0, GetGraphicsJobsSyncPointFromOptions(0));
    // Names are compared with their case, so "After-Script-Late-Update" is unknown and gives 0,
    // not 2.
    const std::pair<const char*, int32_t> cases[] = {
        {"end-of-frame", 0},     {"after-script-update", 1},      {"after-script-late-update", 2},
        {"wait-for-present", 3}, {"After-Script-Late-Update", 0}, {"", 0},
    };
    for (const auto& c : cases)
    {
        GetGlobalBootConfig().Set("gfx-jobs-sync", c.first);
        EXPECT_EQ(c.second, GetGraphicsJobsSyncPointFromOptions(0)) << c.first;
    }
}

// The shell callbacks and the factory are plain functions without captures, so they exchange
// values with the tests through these statics.
int32_t s_ShellChoice = 0;
int s_GraphicsInitializedNotices = 0;
// Not an owner: the device goes with DestroyGfxDevice, and the pointer must not be followed after
// that.
RecordingGfxDevice* s_CreatedDevice = nullptr;

// Remembers the device so that a test can tell the back end from a client in front of it. The
// capability it sets doubles as a mark that teardown has to clear.
GfxDevice* CreateRecordingDevice(int32_t renderer)
{
    // A back end fills the capabilities while it is created.
    GetGraphicsCaps().hasGPUFence = true;
    s_CreatedDevice = ZORVA_NEW(RecordingGfxDevice, kMemGfxDevice)((GfxDeviceRenderer)renderer);
    return s_CreatedDevice;
}

// Call it before InitializeGfxDevice. The choice is a rendering interface number, so 3 leads to
// OpenGL ES 3 and 4 to Metal. It also resets the notice count and the remembered device, so each
// start-up is judged alone.
void InstallRecordingShell(int32_t choice)
{
    s_ShellChoice = choice;
    s_GraphicsInitializedNotices = 0;
    s_CreatedDevice = nullptr;
    SetRealGfxDeviceFactoryForTests(&CreateRecordingDevice);
    SetGfxDeviceShellCallbacks({[] { return s_ShellChoice; }, [] { ++s_GraphicsInitializedNotices; }});
}

TEST_F(GfxDeviceSetupTest, StartUpCreatesTheDirectDeviceAndTeardownUndoesIt)
{
    // Four processors are enough for the threaded mode, so the direct mode found below comes from
    // the renderer.
    SetJobQueueProcessorCountOverride(4);
    GetGlobalBootConfig().Set("gfx-jobs-sync", "after-script-late-update");
    InstallRecordingShell(3);
    // A native texture registered under some ID; teardown empties the map.
    const TextureID texture = 5000;
    // Any non-null address will do as the native texture; the map only has to give it up again at
    // teardown.
    GetTextureIDMap().SetResource(texture, &s_ShellChoice);

    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(nullptr, device);
    ASSERT_EQ(s_CreatedDevice, device);
    // OpenGL ES always runs direct: no client stands in front of the device.
    EXPECT_EQ(kGfxThreadingModeDirect, GetGfxThreadingMode());
    EXPECT_EQ(device, &GetGfxDevice());
    EXPECT_EQ(device, &GetRealGfxDevice());
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
    EXPECT_EQ(kGfxRendererOpenGLES3x, GetGfxDeviceRenderer());
    EXPECT_EQ(kGraphicsJobsSyncAfterScriptLateUpdate, device->GetGraphicsJobsSyncPoint());
    EXPECT_NE(nullptr, GetRenderTextureMap());
    EXPECT_NE(nullptr, GetGPUFenceList());
    EXPECT_EQ(1, s_GraphicsInitializedNotices);
    // Start-up installed these callbacks and teardown sets the slots back to null, so they are
    // fetched while the device exists.
    PlayerLoopFunction afterUpdate =
        GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_EndGraphicsJobsAfterScriptUpdate];
    PlayerLoopFunction afterLateUpdate =
        GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_EndGraphicsJobsAfterScriptLateUpdate];
    ASSERT_NE(nullptr, afterUpdate);
    ASSERT_NE(nullptr, afterLateUpdate);

    // Only the chosen point (and the forced one) synchronises.
    RecordingGfxDevice& recording = *s_CreatedDevice;
    // A pending fence gives the synchronisation something to poll; its handle 3 shows up in the
    // recorded HasGPUFencePassed call.
    GPUFence* fence = GetGPUFenceList()->AcquireFence(kGPUFenceTypeAsyncQueue);
    fence->handle = 3;
    recording.ClearCalls();
    // The configured point is the one after the late update, so neither this callback nor the end
    // of the frame may touch the device.
    afterUpdate();
    SyncGraphicsJobsAtPoint(kGraphicsJobsSyncEndOfFrame);
    EXPECT_TRUE(recording.GetCalls().empty()) << recording.Describe();
    // Two numbers are handed out, so the synchronisation must ask for exactly 2 geometry jobs.
    AllocateGeometryJobFenceNumber();
    AllocateGeometryJobFenceNumber();
    afterLateUpdate();
    EXPECT_EQ("CompleteAllPendingJobFences()\nHasGPUFencePassed(3)\nSyncAllGeometryJobs(2)\n"
              "InvokeDeviceCallbacks()\nInsertCPUFence()\n",
              recording.Describe());
    EXPECT_EQ(2u, fence->completions.load()) << "the poll saw it pass";
    EXPECT_EQ(0, GetGPUFenceList()->GetPendingCount());
    // Given back while the fence list still exists, since DestroyGfxDevice takes the list away.
    GPUFenceRelease(fence);
    recording.ClearCalls();
    // This thread is the owner already, and the device is told all the same.
    SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
    EXPECT_EQ(1u, recording.CountCalls(kGfxOpOnOwnerThreadChanged)) << "the real device hears of its new owner";
    // The forced point synchronises whatever the configured one is. The count is 0 because the
    // synchronisation before took both numbers.
    SyncGraphicsJobsAtPoint(kGraphicsJobsSyncForce);
    EXPECT_EQ("0", recording.LastArguments(kGfxOpSyncAllGeometryJobs)) << "the fence numbers were taken";

    // Destroyed here and not just in the fixture, so that the cleared globals can be checked.
    DestroyGfxDevice();
    EXPECT_FALSE(HasGfxDevice());
    EXPECT_EQ(nullptr, GetUncheckedRealGfxDevice());
    EXPECT_EQ(nullptr, GetRenderTextureMap());
    EXPECT_EQ(nullptr, GetGPUFenceList());
    EXPECT_FALSE(GetGraphicsCaps().hasGPUFence);
    EXPECT_EQ(nullptr, GetTextureIDMap().GetResource(texture));
    EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_EndGraphicsJobsAfterScriptUpdate]);
}

// A factory that fails, for start-up without a back end.
GfxDevice* RefuseDevice(int32_t)
{
    return nullptr;
}

TEST_F(GfxDeviceSetupTest, StartUpInTheThreadedModePutsTheClientInFrontOfTheBackEnd)
{
    SetJobQueueProcessorCountOverride(4);
    GetGlobalBootConfig().Set("force-gfx-mt", "1");
    InstallRecordingShell(4);
    GfxDevice* device = InitializeGfxDevice();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(kGfxThreadingModeThreaded, GetGfxThreadingMode());
    EXPECT_EQ(device, GetUncheckedGfxDevice());
    ASSERT_NE(nullptr, s_CreatedDevice);
    EXPECT_EQ(s_CreatedDevice, GetUncheckedRealGfxDevice());
    // The returned device is the client, not the back end; the cast gives both sides of the
    // comparison the same pointer type.
    EXPECT_NE(static_cast<GfxDevice*>(s_CreatedDevice), device);
    EXPECT_FALSE(IsGfxDeviceOwnerThread()) << "the render thread drives the back end";
    EXPECT_EQ(1, s_GraphicsInitializedNotices);

    // The back end belongs to the render thread's side, so this may return only once that side has
    // destroyed it. Ownership then falls back to the calling thread.
    DestroyGfxDevice();
    EXPECT_FALSE(HasGfxDevice());
    EXPECT_EQ(nullptr, GetUncheckedRealGfxDevice()) << "the render thread's side destroyed the back end";
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
}

TEST_F(GfxDeviceSetupTest, StartUpWithoutADeviceLeavesTheGlobalsAlone)
{
    SetJobQueueProcessorCountOverride(4);
    // Metal in the threaded mode, but the back end cannot be made: the client goes again, no device results.
    GetGlobalBootConfig().Set("force-gfx-mt", "1");
    InstallRecordingShell(4);
    // Has to follow InstallRecordingShell, which installs the working factory.
    SetRealGfxDeviceFactoryForTests(&RefuseDevice);
    EXPECT_EQ(nullptr, InitializeGfxDevice());
    // The chosen mode stays threaded although no device came of it, so the mode alone does not
    // tell whether a device exists.
    EXPECT_EQ(kGfxThreadingModeThreaded, GetGfxThreadingMode());
    EXPECT_FALSE(HasGfxDevice());
    EXPECT_EQ(nullptr, GetRenderTextureMap());
    EXPECT_EQ(0, s_GraphicsInitializedNotices);

    // No rendering interface at all: renderer 4, which has no back end here.
    InstallRecordingShell(0);
    SetRealGfxDeviceFactoryForTests(&RefuseDevice);
    // Drops the forced threaded mode, so the second start-up runs on the defaults.
    GetGlobalBootConfig().Clear();
    EXPECT_EQ(nullptr, InitializeGfxDevice());
    EXPECT_EQ(nullptr, s_CreatedDevice);
    EXPECT_FALSE(HasGfxDevice());
}
} // namespace
