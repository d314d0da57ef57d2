#pragma once
// The blitter's scaling: point and bilinear row functions on 16.16 fixed-point positions, the integer
// scaling path with its working format and two-row cache of converted source rows, and the float path.

#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"

#include <cstdint>

class ImageReference;

// Scales between integer formats in mode 1 (point) or 2 (bilinear), converting before or after scaling
// when the formats differ. A conversion it would need but lacks is reported and nothing is written.
void BlitScaleInteger(const ImageReference& source, const ImageReference& destination, int32_t mode);
// Scales when either format is floating-point: always bilinear, converting through a temporary image
// of the floating-point side's format.
void BlitScaleFloat(const ImageReference& source, const ImageReference& destination);

// Row functions by pixel size (point) or format (bilinear); null when there is none.
BlitRowFunc GetPointScaleRowFunction(uint32_t bytesPerPixel);
BlitRowFunc GetBilinearScaleRowFunction(uint32_t format);
// The per-pixel row of the format, which a vector row of the same format must equal.
BlitRowFunc GetScalarBilinearScaleRowFunction(uint32_t format);
BlitRowFunc GetFloatBilinearScaleRowFunction(uint32_t format);

// 16.16 start and step along one axis of source size s and destination size d.
struct BlitScaleAxis
{
    uint32_t start;
    uint32_t step;
};
BlitScaleAxis GetBlitScaleAxis(uint32_t sourceSize, uint32_t destinationSize, int32_t mode);
