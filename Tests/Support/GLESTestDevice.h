#pragma once
// An OpenGL ES 3 device on Mesa's headless context with a back buffer of the chosen size, made the engine's
// current device (and the global shader pass context created) for as long as it lives; the previous devices
// come back afterwards. Objects whose GPU programs the device made must go before it does.
//
//   GLESTestDevice gles(8, 8);
//   gles.ClearBackBuffer(ColorRGBAf(0, 0, 1, 1));
//   ... draw ...
//   std::vector<uint8_t> pixels = gles.ReadBackBuffer();

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Support/GLTestContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

class GLESTestDevice
{
public:
    // selectInterface: the shell's interface choice (OpenGL ES 3.0 by default; 6 asks for the highest level).
    GLESTestDevice(int32_t width, int32_t height, int32_t (*selectInterface)() = &SelectOpenGLES3)
        : m_Width(width), m_Height(height)
    {
        if (!m_Context.IsValid())
            return;
        m_PreviousReal = GetUncheckedRealGfxDevice();
        m_PreviousDevice = GetUncheckedGfxDevice();
        ZorvaSetEAGLContext(m_Context.Context());
        ZorvaSetMainScreenSize(width, height);
        SetGfxDeviceShellCallbacks({selectInterface, nullptr});
        m_Device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
        if (m_Device == nullptr)
            return;
        SetRealGfxDevice(m_Device);
        SetGfxDevice(m_Device);
        CreateGlobalPassContext();
        m_Device->BeginFrame();
    }
    ~GLESTestDevice()
    {
        if (m_Device != nullptr)
        {
            DestroyGlobalPassContext();
            SetGfxDevice(m_PreviousDevice);
            SetRealGfxDevice(m_PreviousReal);
            ZORVA_DELETE(m_Device, kMemGfxDevice);
        }
        if (m_Context.IsValid())
        {
            ZorvaSetEAGLContext(nullptr);
            SetGfxDeviceShellCallbacks({nullptr, nullptr});
        }
    }
    GLESTestDevice(const GLESTestDevice&) = delete;
    GLESTestDevice& operator=(const GLESTestDevice&) = delete;

    bool IsValid() const { return m_Device != nullptr; }
    GfxDeviceGLES& Device() { return *m_Device; }

    // The back buffer as render target with the viewport over all of it, cleared.
    void ClearBackBuffer(const ColorRGBAf& color)
    {
        RenderTargetSetup setup;
        std::memset(&setup, 0, sizeof(setup));
        setup.color[0] = m_Device->GetBackBufferColorSurface();
        setup.colorCount = 1;
        setup.depth = m_Device->GetBackBufferDepthSurface();
        setup.cubemapFace = -1;
        setup.flags = 0x10;
        m_Device->SetRenderTargets(setup);
        m_Device->SetViewport(RectInt(0, 0, m_Width, m_Height));
        m_Device->Clear(kGfxClearAll, color, 1.0f, 0);
    }
    // RGBA8 pixels, rows from the bottom.
    std::vector<uint8_t> ReadBackBuffer()
    {
        std::vector<uint8_t> pixels(size_t(m_Width) * size_t(m_Height) * 4);
        if (!m_Device->CaptureScreenshot(RectInt(0, 0, m_Width, m_Height), pixels.data()))
            pixels.clear();
        return pixels;
    }

private:
    static int32_t SelectOpenGLES3() { return 3; }

    GLTestContext m_Context{3};
    int32_t m_Width;
    int32_t m_Height;
    GfxDevice* m_PreviousReal = nullptr;
    GfxDevice* m_PreviousDevice = nullptr;
    GfxDeviceGLES* m_Device = nullptr;
};

// One RGBA8 pixel of the device's current render target (rows from the bottom); a failed read fails the test
// and reads as zero.
inline std::array<uint8_t, 4> ReadTargetPixel(GfxDevice& device, int32_t x, int32_t y)
{
    std::array<uint8_t, 4> pixel = {};
    EXPECT_TRUE(device.CaptureScreenshot(RectInt(x, y, 1, 1), pixel.data()));
    return pixel;
}
