#pragma once
// The CPU conversion of 4:2:0 planes into RGBA32: BT.601 limited range in 6-bit fixed point.

#include <cstdint>

class ImageReference;

struct VideoYUVPlanes
{
    const uint8_t* y = nullptr;
    const uint8_t* u = nullptr; // Cb
    const uint8_t* v = nullptr; // Cr
    int32_t yStride = 0;
    int32_t uStride = 0;
    int32_t vStride = 0;
    // Alpha in a plane of its own, or null.
    const uint8_t* alpha = nullptr;
    int32_t alphaStride = 0;
    // The luma row continues with the alpha values (colour and alpha side by side).
    bool alphaBesideLuma = false;
};

void ConvertYUV420ToRGBA32(const VideoYUVPlanes& source, const ImageReference& target);
