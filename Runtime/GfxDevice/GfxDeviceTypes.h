#pragma once
// Small value types shared by the graphics device layer and its users.

#include <cstdint>

// The rendering interface a device runs; stored in the device and compared by number across the engine.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
};
