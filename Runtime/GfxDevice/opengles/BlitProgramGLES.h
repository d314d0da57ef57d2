#pragma once
// The back end's own tiny program that copies a texture onto the current framebuffer with one triangle that
// covers the viewport: for resolves and copies, for presenting the shell's surface and for the screen
// manager's copy of the frame. The record starts zeroed, is created on first use and destroyed with its
// owner; its state objects stay in the device's caches.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct DeviceDepthStateGLES;
struct DeviceStencilStateGLES;
struct DeviceBlendStateGLES;
struct DeviceRasterStateGLES;

enum BlitOutputMode : int32_t
{
    // Colour with alpha forced to 1.
    kBlitOutputOpaque = 0,
    kBlitOutputColorAndAlpha = 1,
};

struct BlitProgramGLES
{
    uint32_t program;
    uint32_t vertexBuffer;
    uint32_t indexBuffer;
    // 0 when the program samples without a sampler object.
    uint32_t sampler;
    int32_t texLocation;
    int32_t uvOffsetAndScaleLocation;
    const DeviceDepthStateGLES* depthState;
    const DeviceStencilStateGLES* stencilState;
    const DeviceBlendStateGLES* blendState;
    const DeviceRasterStateGLES* rasterState;

    // Whether the record has a program; a record that has one keeps it, whatever the mode asked. writeSRGB:
    // the target expects sRGB-encoded values. Builds on the published OpenGL ES device context.
    static bool Create(BlitProgramGLES& record, int32_t outputMode, bool writeSRGB);
    static void Destroy(BlitProgramGLES& record);
};

// The program's sources for a context level; convertInShader writes LinearToSRGB into the fragment source.
void BuildBlitProgramSources(int32_t level, int32_t outputMode, bool convertInShader, core::string& vertex,
                             core::string& fragment);
