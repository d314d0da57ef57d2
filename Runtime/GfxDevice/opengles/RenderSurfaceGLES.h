#pragma once
// Render surfaces that wrap GL objects the shell made (the main display's renderbuffers, its own textures),
// and storage-less stand-ins for surfaces the shell draws itself. Records come from the device's
// AllocRenderSurface and are released through it like any other surface.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDeviceGLES;

struct ShellSurfaceSizeGLES
{
    int32_t width;
    int32_t height;
    int32_t depth;
    int32_t samples;
    bool backBuffer;
};

// A surface without storage of its own (flag 0x40) of the size.
RenderSurfaceBase* AllocShellBackBufferSurfaceGLES(GfxDeviceGLES& device, bool isColor,
                                                   const ShellSurfaceSizeGLES& size);
// Points the surface's texture ID (a new one when the surface is null or has none) at the shell's GL
// texture; 0 when there is neither a surface ID nor a texture name.
TextureID RegisterShellTextureGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, uint32_t glTexture);
// Wraps a shell texture ID or renderbuffer (with its GL internal format) in surface, or in a new record when
// surface is null. Flag 0x40 gives the storage-less stand-in instead.
RenderSurfaceBase* WrapShellSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceBase* surface, bool isColor,
                                        int32_t dimension, TextureID texture, uint32_t renderbuffer,
                                        uint32_t internalFormat, uint32_t flags, const ShellSurfaceSizeGLES& size);
