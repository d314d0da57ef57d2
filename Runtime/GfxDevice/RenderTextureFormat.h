#pragma once
// Render textures and several callers name colour formats by legacy render-texture format numbers (0 to 28);
// the device and the texture layer work in graphics formats. These translate between the two.

#include <cstdint>

enum RenderTextureReadWrite : int32_t
{
    // sRGB exactly when the project renders in linear colour space.
    kRTReadWriteDefault = 0,
    kRTReadWriteLinear = 1,
    kRTReadWriteSRGB = 2,
};

// Format 7 and 9 are the device's default LDR and HDR formats; a format without an sRGB form gives its linear
// one; a number outside 0 to 28 gives 0.
uint32_t RenderTextureFormatToGraphicsFormat(uint32_t format, bool sRGB);
uint32_t RenderTextureFormatToGraphicsFormatReadWrite(uint32_t format, int32_t readWrite);
// The first depth-stencil format the device can render: depth 0 none, 2 a 24-bit depth, anything else any
// depth. 0 when the device supports none.
uint32_t GetDepthStencilGraphicsFormat(int32_t depth);
