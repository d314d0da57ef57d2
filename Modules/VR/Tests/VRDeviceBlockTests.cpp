// The VR device block's plug-in side: the surface description an eye surface is described by, and the
// render-thread delivery with its Metal flush step and plug-in render helpers, on the recording test device
// (alone, and behind the threaded client's render thread).

#include "Modules/VR/VRDeviceBlock.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Checks what a plug-in is told through its device block: the description of a surface, and the
// render-thread events with the flush that may come before them. A recording graphics device
// counts flushes and plug-in brackets, while a plain callback writes what it saw into one shared
// record. Tests call the delivery directly first, and the last one sends the event through the
// threaded client, whose render thread reaches the callback by way of an installed VR device. The
// record and the watched device are globals, so they are renewed for each test and for each case
// of the table.
TEST(VRDeviceBlockTest, AZeroedBlockProvidesNothing)
{
    VRDeviceBlock block;
    std::memset(&block, 0, sizeof(block));
    EXPECT_EQ(nullptr, block.renderThreadEvent);
    EXPECT_EQ(0, block.eyeTextureSetCount);
    // Without the callback a delivery reaches no plug-in and flushes only what the flush mode asks.
    RecordingGfxDevice metal(kGfxRendererMetal);
    // Metal with frame presented is the pair that flushes in modes 1 and 2, so the count of 0
    // comes from the zeroed mode. The 5 is data that no callback receives.
    DeliverVRRenderThreadEvent(metal, block, kVRRenderThreadEventFramePresented, 5);
    EXPECT_EQ(0u, metal.CountCalls(kGfxOpFlushCommands));
}

TEST(VRDeviceBlockTest, TheSurfaceDescriptionCarriesTheSizeAndTheKind)
{
    struct Case
    {
        uint32_t flags;
        uint8_t colorSurface;
        uint32_t kind;
    };
    // The sRGB flag decides before the colour-or-depth question.
    const Case cases[] = {{0x4, 1, kVRSurfaceSRGB},
                          {0x4, 0, kVRSurfaceSRGB},
                          {0, 0, kVRSurfaceDepth},
                          {0, 1, kVRSurfaceColor},
                          {0x400 | 0x200, 1, kVRSurfaceColor}};
    // A flags value of 0x4 gives sRGB with colorSurface 1 and 0 alike. The last row sets 0x600,
    // which does not contain 0x4, so colorSurface decides and the kind is colour.
    for (const Case& c : cases)
    {
        RenderSurfaceBase surface;
        // Zeroed first so that fields the test does not set hold no stack garbage when the
        // description is made.
        std::memset(&surface, 0, sizeof(surface));
        surface.width = 1440;
        surface.height = 1600;
        surface.depth = 2;
        surface.samples = 4;
        surface.flags = c.flags;
        surface.colorSurface = c.colorSurface;
        const VRSurfaceDescription description = MakeVRSurfaceDescription(surface);
        EXPECT_EQ(c.kind, description.kind) << c.flags << " " << int(c.colorSurface);
        EXPECT_EQ(1440u, description.width);
        EXPECT_EQ(1600u, description.height);
        EXPECT_EQ(2u, description.sliceCount);
        EXPECT_EQ(4u, description.sampleCount);
    }
}

// What the plug-in's render-thread callback saw.
struct PluginHeard
{
    // Filled together by the callback, so events[i] and data[i] belong to the same delivery.
    std::vector<int32_t> events;
    std::vector<intptr_t> data;
    // Flushes the device had received when the callback began.
    size_t flushesBefore = 0;
    bool onMainThread = true;
    bool helpersGiven = false;
};
// Global because the callback is a plain function without a context argument through which a test
// could pass its own record.
PluginHeard s_Plugin;
// The device whose flushes the callback counts. It has to be cleared before that device is
// destroyed; while it is null, flushesBefore reads 0.
RecordingGfxDevice* s_Watched = nullptr;

void RecordingRenderThreadEvent(int32_t eventCode, intptr_t data, const PluginRenderHelpers* helpers)
{
    s_Plugin.events.push_back(eventCode);
    s_Plugin.data.push_back(data);
    s_Plugin.onMainThread = Thread::CurrentThreadIsMainThread();
    s_Plugin.flushesBefore = s_Watched != nullptr ? s_Watched->CountCalls(kGfxOpFlushCommands) : 0;
    s_Plugin.helpersGiven = helpers != nullptr;
    if (helpers != nullptr)
    {
        // Both helpers are called, so that the device's own counts show whether they reach it.
        helpers->beforePluginRender();
        helpers->afterPluginRender();
    }
}

// A block with nothing but the flush mode and the recording callback; the rest stays zero.
VRDeviceBlock PluginBlock(uint32_t metalFlushMode)
{
    VRDeviceBlock block;
    std::memset(&block, 0, sizeof(block));
    block.metalFlushMode = metalFlushMode;
    block.renderThreadEvent = &RecordingRenderThreadEvent;
    return block;
}

// The real graphics device is a process-wide pointer that these tests replace, so the fixture
// saves it and puts it back even when an assertion ends a test early.
class VRRenderThreadDeliveryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        s_Plugin = PluginHeard();
        m_PreviousReal = GetUncheckedRealGfxDevice();
    }
    void TearDown() override
    {
        SetRealGfxDevice(m_PreviousReal);
        s_Watched = nullptr;
    }
    GfxDevice* m_PreviousReal = nullptr;
};

TEST_F(VRRenderThreadDeliveryTest, OnlyTheMetalDeviceFlushesAndOnlyBeforeTheEventsItsModeNames)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        uint32_t mode;
        int32_t event;
        size_t flushes;
    };
    // Mode 1 flushes before frame presented and frame submitted, mode 2 before frame presented
    // alone, modes 0 and 3 before neither. Begin frame and eye ended do not flush in mode 1, and
    // the OpenGL ES and null devices do not flush in a mode that would make Metal do so.
    const Case cases[] = {
        {kGfxRendererMetal, 1, kVRRenderThreadEventFramePresented, 1},
        {kGfxRendererMetal, 2, kVRRenderThreadEventFramePresented, 1},
        {kGfxRendererMetal, 1, kVRRenderThreadEventFrameSubmitted, 1},
        {kGfxRendererMetal, 2, kVRRenderThreadEventFrameSubmitted, 0},
        {kGfxRendererMetal, 0, kVRRenderThreadEventFramePresented, 0},
        {kGfxRendererMetal, 3, kVRRenderThreadEventFramePresented, 0},
        {kGfxRendererMetal, 1, kVRRenderThreadEventBeginFrame, 0},
        {kGfxRendererMetal, 1, kVRRenderThreadEventEyeEnded, 0},
        {kGfxRendererOpenGLES3x, 1, kVRRenderThreadEventFramePresented, 0},
        {kGfxRendererNull, 2, kVRRenderThreadEventFramePresented, 0},
    };
    for (const Case& c : cases)
    {
        RecordingGfxDevice device(c.renderer);
        // The helpers take no device argument and act on the installed real device, so the case's
        // device has to be installed as well as passed to the delivery.
        SetRealGfxDevice(&device);
        s_Watched = &device;
        s_Plugin = PluginHeard();
        DeliverVRRenderThreadEvent(device, PluginBlock(c.mode), c.event, 42);
        const std::string label =
            std::to_string(c.renderer) + " mode " + std::to_string(c.mode) + " event " + std::to_string(c.event);
        EXPECT_EQ(c.flushes, device.CountCalls(kGfxOpFlushCommands)) << label;
        // The flush comes first: the plug-in submits after what the engine encoded.
        EXPECT_EQ(c.flushes, s_Plugin.flushesBefore) << label;
        EXPECT_EQ(std::vector<int32_t>{c.event}, s_Plugin.events) << label;
        EXPECT_EQ(std::vector<intptr_t>{42}, s_Plugin.data) << label;
        // The helpers reach the real device's plug-in bracket.
        EXPECT_TRUE(s_Plugin.helpersGiven) << label;
        EXPECT_EQ(1u, device.CountCalls(kGfxOpBeforePluginRender)) << label;
        EXPECT_EQ(1u, device.CountCalls(kGfxOpAfterPluginRender)) << label;
        // The device dies at the end of this iteration, so both global pointers to it are taken
        // back first.
        SetRealGfxDevice(m_PreviousReal);
        s_Watched = nullptr;
    }
    // Without a real device the helpers do nothing rather than fail.
    SetRealGfxDevice(nullptr);
    GetPluginRenderHelpers().beforePluginRender();
    GetPluginRenderHelpers().afterPluginRender();
}

// A VR device whose render-thread slot delivers to the plug-in of its block, as a plug-in device does.
class DeliveringVRDevice : public IVRDevice
{
public:
    bool ShouldApplyPauseState(int32_t, int32_t) override { return true; }
    void OnPlayerPauseChanged(bool) override {}
    void OnRenderThreadEvent(int32_t eventCode, intptr_t data) override
    {
        // Dereferenced without a check, so realDevice has to be set before an event can arrive.
        DeliverVRRenderThreadEvent(*realDevice, block, eventCode, data);
    }
    VRDeviceBlock block = PluginBlock(1);
    GfxDevice* realDevice = nullptr;
};

GfxDevice* MakeMetalRecordingDevice(int32_t)
{
    return ZORVA_NEW(RecordingGfxDevice, kMemGfxDevice)(kGfxRendererMetal);
}

TEST_F(VRRenderThreadDeliveryTest, InThreadedModeThePluginHearsTheEventOnTheRenderThread)
{
    const int32_t previousMode = GetGfxThreadingMode();
    SetGfxThreadingMode(kGfxThreadingModeThreaded);
    // The factory and the threading mode have to be set before the client is created, because
    // creating it makes the real device.
    SetRealGfxDeviceFactoryForTests(&MakeMetalRecordingDevice);
    GfxDeviceClient* client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererMetal, 0));
    ASSERT_NE(nullptr, client);
    // The cast holds because the factory above makes nothing but RecordingGfxDevice.
    RecordingGfxDevice& real = *static_cast<RecordingGfxDevice*>(client->GetRealDevice());
    s_Watched = &real;
    DeliveringVRDevice vr;
    vr.realDevice = &real;
    IVRDevice* previousVR = GetIVRDevice();
    SetIVRDevice(&vr);

    // The data travels as a pointer and arrives as an intptr_t, so 9 has to come out as 9.
    client->SendVRDeviceEvent(kVRRenderThreadEventFramePresented, reinterpret_cast<void*>(intptr_t(9)));
    // Waits until the render thread has run the event. Without it the checks below would read
    // s_Plugin while that thread may still be writing it.
    client->FinishCommands();
    EXPECT_EQ(std::vector<int32_t>{kVRRenderThreadEventFramePresented}, s_Plugin.events);
    EXPECT_EQ(std::vector<intptr_t>{9}, s_Plugin.data);
    EXPECT_FALSE(s_Plugin.onMainThread);
    EXPECT_EQ(1u, s_Plugin.flushesBefore);

    // The local VR device is uninstalled before it goes out of scope, and s_Watched is cleared
    // before the client is deleted.
    SetIVRDevice(previousVR);
    s_Watched = nullptr;
    ZORVA_DELETE(client, kMemGfxDevice);
    SetRealGfxDeviceFactoryForTests(nullptr);
    SetGfxThreadingMode(previousMode);
}
} // namespace
