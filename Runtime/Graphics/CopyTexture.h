#pragma once
// Texel copies between textures on the device without a draw: the whole texture, one element (array slice,
// cube face or volume slice) at every mip or at one mip, or a rectangle of one element and mip. Readable
// textures keep their processor pixels in step where the formats allow it. Conversion between formats draws
// the source into a temporary render texture of the destination's format and copies that out.
//
// Every refusal is one error entry and a false result with nothing copied on the device. Main thread only.

#include <cstdint>

class Texture;

bool CopyTexture(Texture* source, Texture* destination);
bool CopyTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement);
bool CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                 int32_t destinationElement, int32_t destinationMip);
bool CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                 int32_t width, int32_t height, Texture* destination, int32_t destinationElement,
                 int32_t destinationMip, int32_t destinationX, int32_t destinationY);

// Processor pixels are never touched by a conversion.
bool ConvertTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement);
