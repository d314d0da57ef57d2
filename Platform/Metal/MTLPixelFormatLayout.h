#pragma once
// How our layer keeps the bytes of each pixel format: the size of one block (one pixel for uncompressed
// formats) and, for the plain formats (8-bit RGBA and BGRA with their sRGB forms, R8 and RG8, the half and float
// formats, 32-bit depth with or without stencil), how a colour or depth becomes bytes and back, which clears,
// resolves and mipmap generation need. Formats the layer knows no layout for keep no bytes.

#include "Metal/MTLTypes.h"

#include <cstddef>
#include <cstdint>

struct MTLPixelFormatLayout
{
    uint32_t bytesPerBlock = 0; // 0: the layer keeps no bytes for the format
    uint32_t blockWidth = 1;
    uint32_t blockHeight = 1;
};

MTLPixelFormatLayout MTLGetPixelFormatLayout(MTLPixelFormat format);
// PVRTC bytes are never laid out in rows: copies take 0 for both strides and move the blocks packed.
bool MTLIsPVRTCPixelFormat(MTLPixelFormat format);

// The plain formats: colours are read and written as four floats (red, green, blue, alpha; linear for the sRGB
// forms), depth as one float; stencil as a byte.
bool MTLIsPlainPixelFormat(MTLPixelFormat format);
bool MTLPixelFormatHasDepth(MTLPixelFormat format);
bool MTLPixelFormatHasStencil(MTLPixelFormat format);
void MTLWritePlainColor(MTLPixelFormat format, const float rgba[4], uint8_t* pixel);
void MTLReadPlainColor(MTLPixelFormat format, const uint8_t* pixel, float rgba[4]);
// The bytes of one pixel that a depth or a stencil attachment of the format covers.
void MTLDepthBytes(MTLPixelFormat format, size_t& offset, size_t& length);
void MTLStencilBytes(MTLPixelFormat format, size_t& offset, size_t& length);

uint16_t MTLFloatToHalf(float value);
float MTLHalfToFloat(uint16_t half);

// The bytes DontCare loads and stores leave (repeated from the start of each attachment's plane).
constexpr uint8_t kMTLPoisonPattern[4] = {0xDE, 0xAD, 0xBE, 0xEF};
