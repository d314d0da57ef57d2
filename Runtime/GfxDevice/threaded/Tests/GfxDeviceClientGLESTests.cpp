// The threaded client in front of the OpenGL ES device on llvmpipe: the render thread drives the context,
// the main thread borrows it through the client's ownership hand-over, and the context moves back. The
// device normally runs direct; these runs set mode 2 themselves.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Math/Color.h"
#include "Tests/Support/GLTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <dirent.h>
#include <memory>

namespace
{
int32_t SelectThreadedGLESInterface()
{
    return 3;
}

GfxDevice* MakeThreadedGLESDevice(int32_t renderer)
{
    return GfxDeviceCreateGLES(renderer);
}

int CountThreadsOfProcess()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.' ? 1 : 0;
        closedir(tasks);
    }
    return count;
}

typedef std::array<uint8_t, 4> Pixel;

class ThreadedGLESClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Context = std::make_unique<GLTestContext>(3);
        ASSERT_TRUE(m_Context->IsValid());
        ZorvaSetEAGLContext(m_Context->Context());
        ZorvaSetMainScreenSize(64, 64);
        SetGfxDeviceShellCallbacks({&SelectThreadedGLESInterface, nullptr});
        m_PreviousMode = GetGfxThreadingMode();
        SetGfxThreadingMode(kGfxThreadingModeThreaded);
        SetRealGfxDeviceFactoryForTests(&MakeThreadedGLESDevice);
        m_Client = static_cast<GfxDeviceClient*>(CreateClientGfxDevice(kGfxRendererOpenGLES3x, 0));
        ASSERT_NE(nullptr, m_Client);
        ASSERT_TRUE(m_Client->IsThreaded());
    }
    void TearDown() override
    {
        DestroyClient();
        SetRealGfxDeviceFactoryForTests(nullptr);
        SetGfxThreadingMode(m_PreviousMode);
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
        m_Context.reset();
    }
    void DestroyClient()
    {
        if (m_Client != nullptr)
            ZORVA_DELETE(m_Client, kMemGfxDevice);
        m_Client = nullptr;
    }
    void DrawIntoBackBuffer(uint8_t r, uint8_t g, uint8_t b)
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Client->GetBackBufferColorSurface();
        setup.depth = m_Client->GetBackBufferDepthSurface();
        setup.colorCount = 1;
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        m_Client->SetRenderTargets(setup);
        m_Client->SetViewport(RectInt(0, 0, 64, 64));
        m_Client->Clear(kGfxClearColor, ColorRGBAf(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f), 1.0f, 0);
    }
    Pixel Capture()
    {
        Pixel pixel = {};
        EXPECT_TRUE(m_Client->CaptureScreenshot(RectInt(3, 4, 1, 1), pixel.data()));
        return pixel;
    }

    std::unique_ptr<GLTestContext> m_Context;
    GfxDeviceClient* m_Client = nullptr;
    int32_t m_PreviousMode = 0;
};
} // namespace

TEST_F(ThreadedGLESClientTest, MainThreadBorrowsTheContextAndTheRenderThreadTakesItBack)
{
    m_Client->BeginFrame();
    m_Client->AcquireThreadOwnership();
    EXPECT_TRUE(IsGfxDeviceOwnerThread());
    DrawIntoBackBuffer(51, 102, 153);
    EXPECT_EQ((Pixel{51, 102, 153, 255}), Capture());
    m_Client->ReleaseThreadOwnership();
    EXPECT_FALSE(IsGfxDeviceOwnerThread());

    // The render thread holds the context again: its fence passes and its clear and readback work.
    const uint32_t fence = m_Client->InsertCPUFence();
    m_Client->WaitOnCPUFence(fence);
    EXPECT_TRUE(m_Client->HasCPUFencePassed(fence));
    DrawIntoBackBuffer(204, 0, 17);
    EXPECT_EQ((Pixel{204, 0, 17, 255}), Capture());
    m_Client->EndFrame();
    m_Client->PresentFrame();
    m_Client->BeginFrame();
    m_Client->EndFrame();
}

// Mesa keeps threads of its own until the last context is gone, so the count is taken after that.
TEST_F(ThreadedGLESClientTest, NoThreadOutlivesTheClientAndTheContext)
{
    TearDown();
    const int before = CountThreadsOfProcess();
    SetUp();
    DrawIntoBackBuffer(10, 20, 30);
    EXPECT_EQ((Pixel{10, 20, 30, 255}), Capture());
    TearDown();
    EXPECT_EQ(before, CountThreadsOfProcess());
}
