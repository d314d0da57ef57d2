#pragma once
// The shared-exponent RGB9E5 pixel: three 9-bit mantissas (red bits 0-8, green 9-17, blue 18-26) and one
// 5-bit exponent (bits 27-31) with bias 15.

#include <cstdint>

uint32_t PackRGB9E5(float r, float g, float b);
// r, g, b and a fourth component of 1.
void UnpackRGB9E5(uint32_t packed, float out[4]);
