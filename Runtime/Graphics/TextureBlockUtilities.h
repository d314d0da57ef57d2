#pragma once
// Small routines on texture pixel data that several texture paths share: mip counts, copies of compressed
// block rows into a larger surface, three-channel block formats expanded to their four-channel forms with
// opaque alpha, and edge padding of an image whose valid area is smaller than its storage.

#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

class ImageReference;

// floor(log2(largest dimension)) + 1, a dimension of 0 counting as -1; 0 when all are 0.
int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth);
// The block edge in pixels the block copy uses: the ASTC edge for the 5x5 to 12x12 codes, 4 otherwise.
int32_t GetBlockCopyDimension(TextureFormat format);
// Copies the source's block rows into a destination of the given size. Each row copies at most the
// destination's pitch and at most the destination's block rows are written; with padWithZeros the rest of
// each row and the remaining rows are zeroed.
void CopyBlockRows(TextureFormat format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                   uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool padWithZeros);
// Each 8-byte block becomes 16 bytes: an opaque alpha block (8 bytes 0xFF), then the block. Destination
// rows are ceil(destinationWidth / 4) blocks; a block row writes no more blocks than that.
void ExpandDXT1ToDXT5(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                      int32_t destinationWidth);
void ExpandETCToETC2RGBA(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                         int32_t destinationWidth);
// Repeats the last valid column to the right edge and the last valid row to the bottom.
void PadImageEdges(const ImageReference& image, int32_t validWidth, int32_t validHeight);
