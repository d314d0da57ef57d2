#pragma once
// The OpenGL ES device (Mesa, surfaceless) of a fuzz program, made once and set as the current device. The
// test context and driver helpers are compiled into the program: fuzz targets link no test library.

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Tests/Support/GLDriver.cpp"
#include "Tests/Support/GLTestContext.cpp"

namespace fuzzdevice
{
inline int32_t SelectGLES()
{
    return 3;
}

// Any interface choice beyond 2 to 5 asks for the highest OpenGL ES level (compute shaders).
inline int32_t SelectHighestGLES()
{
    return 6;
}

// Null when no context can be made.
inline GfxDeviceGLES* StartGLESDevice(int32_t (*select)() = &SelectGLES)
{
    static GLTestContext* context = new GLTestContext(3);
    if (!context->IsValid())
        return nullptr;
    ZorvaSetEAGLContext(context->Context());
    ZorvaSetMainScreenSize(64, 64);
    SetGfxDeviceShellCallbacks({select, nullptr});
    GfxDeviceGLES* device = GfxDeviceCreateGLES(kGfxRendererOpenGLES3x);
    if (device != nullptr)
    {
        SetRealGfxDevice(device);
        SetGfxDevice(device);
    }
    return device;
}
} // namespace fuzzdevice
