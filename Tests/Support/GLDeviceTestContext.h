#pragma once
// What an OpenGL ES device keeps for the objects it creates, on a test context: the call layer initialised at
// a chosen context level, the bound-state record and the constant buffers, published as the device context
// while the fixture lives (GPU programs and blit programs build on it). Also a colour target to draw into
// and read back.
//
// DesktopGLTestContext makes a desktop OpenGL 4.5 core context current instead of the ES one, on the same
// surfaceless display.

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceContextGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Tests/Support/GLTestContext.h"

#include <array>
#include <cstdint>
#include <memory>

class DesktopGLTestContext
{
public:
    DesktopGLTestContext();
    ~DesktopGLTestContext();
    DesktopGLTestContext(const DesktopGLTestContext&) = delete;
    DesktopGLTestContext& operator=(const DesktopGLTestContext&) = delete;

    bool IsValid() const { return m_Context != nullptr; }
    NativeContextGLES Native() const { return reinterpret_cast<NativeContextGLES>(m_Context); }

private:
    // Keeps the display open.
    GLTestContext m_Display;
    void* m_Context = nullptr;
};

class GLDeviceTestContext
{
public:
    // Level 6 and above run on a desktop core context.
    explicit GLDeviceTestContext(int32_t level);
    ~GLDeviceTestContext();
    GLDeviceTestContext(const GLDeviceTestContext&) = delete;
    GLDeviceTestContext& operator=(const GLDeviceTestContext&) = delete;

    bool IsValid() const;
    ApiGLES& Api() { return *m_Api; }
    DeviceStateGLES& State() { return *m_State; }
    ConstantBufferListGLES& ConstantBuffers() { return *m_ConstantBuffers; }

    // An RGBA8 framebuffer of the size, bound for drawing and reading, with the viewport over it.
    void MakeColorTarget(int width, int height);
    std::array<uint8_t, 4> ReadPixel(int x, int y) { return GLTestContext::ReadPixel(*m_Api, x, y); }

private:
    std::unique_ptr<GLTestContext> m_ES;
    std::unique_ptr<DesktopGLTestContext> m_Desktop;
    std::unique_ptr<ApiGLES> m_Api;
    std::unique_ptr<DeviceStateGLES> m_State;
    std::unique_ptr<ConstantBufferListGLES> m_ConstantBuffers;
    DeviceContextGLES m_DeviceContext = {};
    FramebufferHandle m_Target = {0, kAnyNativeContext};
    uint32_t m_Renderbuffer = 0;
};
