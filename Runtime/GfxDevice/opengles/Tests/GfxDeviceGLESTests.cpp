#include "Classes/MainDisplayGLES.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/VertexChannelsInfo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/GLCallCounter.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"
#include "iOS/EAGLContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
int32_t s_DeviceTestInterface = 3;

int32_t SelectDeviceTestInterface()
{
    return s_DeviceTestInterface;
}

struct DeviceDeleter
{
    void operator()(GfxDeviceGLES* device) const { ZORVA_DELETE(device, kMemGfxDevice); }
};
typedef std::unique_ptr<GfxDeviceGLES, DeviceDeleter> DevicePtr;

// The shell's side of an OpenGL ES start-up: a rendering-interface context on the test display, a 64 x 64
// main screen and the interface choice. The device makes the main display's surface on it.
class GfxDeviceGLESTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Context.IsValid());
        m_PreviousReal = GetUncheckedRealGfxDevice();
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(64, 64);
        s_DeviceTestInterface = 3;
        SetGfxDeviceShellCallbacks({&SelectDeviceTestInterface, nullptr});
    }
    void TearDown() override
    {
        SetRealGfxDevice(m_PreviousReal);
        m_Device.reset();
        ZorvaSetEAGLContext(nullptr);
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }

    GfxDeviceGLES* Create(int32_t renderer = kGfxRendererOpenGLES3x)
    {
        m_Device.reset(GfxDeviceCreateGLES(renderer));
        if (m_Device != nullptr)
            SetRealGfxDevice(m_Device.get());
        return m_Device.get();
    }

    std::array<uint8_t, 4> ReadBound(int x, int y)
    {
        ApiGLES& api = m_Device->GetApi();
        api.BindFramebuffer(1, api.GetFramebufferBinding(0));
        return GLTestContext::ReadPixel(api, x, y);
    }

    GLTestContext m_Context{3};
    GfxDevice* m_PreviousReal = nullptr;
    DevicePtr m_Device;
};

TEST_F(GfxDeviceGLESTest, CreationLogsTheLevelAndTheContext)
{
    LogCapture log;
    ASSERT_NE(nullptr, Create());
    EXPECT_EQ(kGfxRendererOpenGLES3x, m_Device->GetRenderer());
    // Interface 3 asks ES 3.0, which the ES 3.2 driver keeps.
    EXPECT_EQ(kContextLevelES30, m_Device->GetApiLevel());
    const ios::EAGLContext* surface = ZorvaGetMainDisplayContextGLES();
    ASSERT_NE(nullptr, surface);
    EXPECT_EQ(surface, ios::EAGLContext::currentContext());
    char expected[256];
    std::snprintf(expected, sizeof(expected),
                  "OPENGL LOG: Creating OpenGL ES 3.2 graphics device ; Context level  <OpenGL ES 3.0> ; Context "
                  "handle %d\n",
                  surface->handle());
    EXPECT_NE(std::string::npos, log.Console().find(expected)) << log.Console();
}

TEST(GfxDeviceGLESLevels, DescriptionsFollowTheClampedFlag)
{
    EXPECT_STREQ(" <OpenGL>", GetContextLevelDescription(0));
    EXPECT_STREQ(" <OpenGL ES 3.0>", GetContextLevelDescription(kContextLevelES30));
    EXPECT_STREQ(" <OpenGL 4.5>", GetContextLevelDescription(13));
    const int previousCount = GetCommandLineArgumentCount();
    const char* const* previous = GetCommandLineArguments();
    const std::vector<const char*> saved(previous, previous + previousCount);
    const char* const arguments[] = {"zorva", "-force-clamped"};
    SetupCommandLine(2, arguments);
    EXPECT_STREQ(" <OpenGL ES 3.0 (no extensions)>", GetContextLevelDescription(kContextLevelES30));
    EXPECT_STREQ(" <OpenGL 4.5 (no extensions)>", GetContextLevelDescription(13));
    SetupCommandLine(int(saved.size()), saved.data());
}

TEST_F(GfxDeviceGLESTest, InterfaceTwoGivesTheES2Renderer)
{
    s_DeviceTestInterface = 2;
    ASSERT_NE(nullptr, Create());
    EXPECT_EQ(kGfxRendererOpenGLES20, m_Device->GetRenderer());
    EXPECT_EQ(kContextLevelES20, m_Device->GetApiLevel());
}

TEST_F(GfxDeviceGLESTest, NoCurrentContextGivesNoDevice)
{
    // The shell made no rendering-interface context: the display has no surface and nothing is current.
    ZorvaSetEAGLContext(nullptr);
    EXPECT_EQ(nullptr, Create());
    EXPECT_EQ(nullptr, GetDeviceContextGLES());
}

TEST_F(GfxDeviceGLESTest, FramesPresentWithoutGLCallsOfTheirOwn)
{
    ASSERT_NE(nullptr, Create());
    EXPECT_TRUE(m_Device->IsInsideFrame());
    m_Device->BeginFrame();
    m_Device->Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
    EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 0, 255}), ReadBound(10, 10));
    // The back buffer is the display's framebuffer.
    EXPECT_EQ(ZorvaGetMainDisplaySurfaceGLES().framebuffer, m_Device->GetApi().GetFramebufferBinding(0).name);
    m_Device->EndFrame();
    const uint64_t presented = ZorvaGetMainDisplaySurfaceGLES().presentedFrames;
    {
        GLCallCounter counter(m_Device->GetApi());
        m_Device->PresentFrame();
        EXPECT_EQ(0, counter.Total());
    }
    EXPECT_EQ(presented + 1, ZorvaGetMainDisplaySurfaceGLES().presentedFrames);
    EXPECT_TRUE(m_Device->IsValidState());
    EXPECT_TRUE(m_Device->GetApi().CheckError(nullptr, __FILE__, __LINE__));
}
} // namespace
