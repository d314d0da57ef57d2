// The OpenGL ES device on a desktop OpenGL 4.5 core context: the desktop renderer asks level 13.
#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Tests/Support/GLTestContext.h"
#include "Tests/Support/LogCapture.h"
#include "iOS/EAGLContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
TEST(GfxDeviceGLESDesktop, DesktopRendererDrawsOnALevel13Context)
{
    std::unique_ptr<ios::EAGLContext> shell(ios::EAGLContext::Create(ios::kEAGLRenderingAPIDesktopGL45));
    if (shell == nullptr)
        GTEST_SKIP() << "EGL gives no desktop OpenGL 4.5 core context";
    GfxDevice* previousReal = GetUncheckedRealGfxDevice();
    ZorvaSetEAGLContext(shell.get());
    ZorvaSetMainScreenSize(16, 16);
    LogCapture log;
    GfxDeviceGLES* device = GfxDeviceCreateGLES(kGfxRendererOpenGLCore);
    ASSERT_NE(nullptr, device);
    SetRealGfxDevice(device);
    EXPECT_EQ(kGfxRendererOpenGLCore, device->GetRenderer());
    EXPECT_EQ(13, device->GetApiLevel());
    char expected[128];
    std::snprintf(expected, sizeof(expected),
                  "OPENGL LOG: Creating OpenGL 4.5 graphics device ; Context level  <OpenGL 4.5>");
    EXPECT_NE(std::string::npos, log.Console().find(expected)) << log.Console();

    // Seamless cube maps and point sizes from shaders are switches of desktop GL, on after the state reset.
    ApiGLES& api = device->GetApi();
    const GLenum kTextureCubeMapSeamless = 0x884F, kProgramPointSize = 0x8642; // desktop GL enums
    EXPECT_EQ(GL_TRUE, api.gl.glIsEnabled(kTextureCubeMapSeamless));
    EXPECT_EQ(GL_TRUE, api.gl.glIsEnabled(kProgramPointSize));

    device->BeginFrame();
    device->Clear(1, ColorRGBAf(1, 0, 1, 1), 1.0f, 0);
    api.BindFramebuffer(1, api.GetFramebufferBinding(0));
    EXPECT_EQ((std::array<uint8_t, 4>{255, 0, 255, 255}), GLTestContext::ReadPixel(api, 4, 4));
    EXPECT_EQ(ZorvaGetMainDisplaySurfaceGLES()->systemFB, api.GetFramebufferBinding(0).name);
    device->EndFrame();
    device->PresentFrame();
    EXPECT_TRUE(api.CheckError(nullptr, __FILE__, __LINE__));

    SetRealGfxDevice(previousReal);
    ZORVA_DELETE(device, kMemGfxDevice);
    ZorvaSetEAGLContext(nullptr);
    // The shell's ES contexts work as before once the desktop one has been current.
    std::unique_ptr<ios::EAGLContext> es(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3));
    ASSERT_NE(nullptr, es);
    EXPECT_TRUE(ios::EAGLContext::setCurrentContext(shell.get()));
    EXPECT_TRUE(ios::EAGLContext::setCurrentContext(es.get()));
    EXPECT_TRUE(ios::EAGLContext::setCurrentContext(nullptr));
}
} // namespace
