#pragma once
// Legacy per-asset pixel-format codes (TextureFormat, 0 to 71) and their graphics formats.

#include <cstdint>

typedef uint32_t TextureFormat;

// The graphics format a texture format stands for, in its sRGB form when asked and there is one; 0 for a
// code outside the table or without a graphics format.
uint32_t TextureFormatToGraphicsFormat(TextureFormat format, bool sRGB);
