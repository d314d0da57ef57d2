#pragma once
// Filling an image with one colour and reversing the order of its rows, in place.

#include "Runtime/Math/Color.h"

#include <cstdint>

class ImageReference;

// Every pixel takes the colour's channels (mode bit 1: red, green and blue; bit 2: alpha), each at the top
// bits of its field; the other bits keep their values. Floating-point images are refused with an error.
void ClearPixels(const ImageReference& destination, ColorRGBA32 color, int32_t clearMode);
// Swaps row r with row height - 1 - r; images of fewer than two rows stay as they are.
void FlipRows(const ImageReference& image);
