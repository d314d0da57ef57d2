#pragma once
// PVRTC blocks (2 and 4 bits a pixel) decoded in software into 8-bit RGBA, as the published PVRTC decoding
// defines them: each pixel blends the two colours of the four blocks around it and modulates between them.

#include <cstddef>
#include <cstdint>

// Bytes of source blocks a width x height image takes: at least 2 x 2 blocks of 8 bytes.
size_t GetPVRTCSourceSize(int32_t width, int32_t height, bool twoBitsPerPixel);

// Writes R, G, B, A bytes for the pixels inside both the image and the destination, rows destinationWidth
// pixels apart.
void DecompressPVRTC(const uint8_t* source, uint8_t* destination, int32_t width, int32_t height,
                     int32_t destinationWidth, int32_t destinationHeight, bool twoBitsPerPixel);
