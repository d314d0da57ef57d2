#pragma once
// Conversion of 32-bit floats to 16-bit half floats for packing vertex and pixel data.

#include <cstdint>

// Table-driven; rounds half-up on the magnitude (not to even). Magnitudes from 65520 up become
// infinity; NaNs stay NaNs (with bit 0x100 set).
uint16_t FloatToHalf(uint32_t floatBits);
uint16_t FloatToHalf(float value);

// Exact widening of a 16-bit half to a float (denormals, infinities and NaNs kept).
float HalfToFloat(uint16_t half);
