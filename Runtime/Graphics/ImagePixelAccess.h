#pragma once
// Pixel access on one texture level, given its pixel memory, size and TextureFormat: single pixels converted
// to and from colours by per-format rules, rectangles validated and copied row by row, bilinear sampling,
// and block-compressed levels read by decoding only the block rows that cover the request. The texture
// classes answer their scripts' GetPixel, GetPixels and SetPixels calls with these. Every message is an
// error entry; the image code's own messages and these share one source location.
//
// Rows are GetRowBytesFromWidthAndFormat(width, format) bytes apart, row 0 first. Arrays are row-major,
// the row at y first.

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

// Unsupported formats post their message and leave the output unchanged.
ColorRGBA32 PixelToColor32(const uint8_t* pixel, TextureFormat format);
ColorRGBAf PixelToColor(const uint8_t* pixel, TextureFormat format);
void Color32ToPixel(uint8_t* pixel, ColorRGBA32 color, TextureFormat format);
void ColorToPixel(uint8_t* pixel, const ColorRGBAf& color, TextureFormat format);

// A coordinate outside 0..size-1 clamped (clamp) or wrapped (repeat).
int32_t AddressPixelCoordinate(int32_t coordinate, int32_t size, bool clamp);

void SetPixel(const ImageReference& image, int32_t x, int32_t y, bool clampX, bool clampY, const ColorRGBAf& color);
// White for formats that cannot be read (after their message).
ColorRGBAf GetPixel(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, bool clampX,
                    bool clampY, int32_t x, int32_t y);
// No half-pixel offset: u = 0 lies on the first pixel's sample point.
ColorRGBAf GetPixelBilinear(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, bool clampX,
                            bool clampY, float u, float v);
bool GetPixels(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
               int32_t blockWidth, int32_t blockHeight, ColorRGBAf* output);
bool GetPixels32(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                 int32_t blockWidth, int32_t blockHeight, ColorRGBA32* output);
bool SetPixels(uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
               int32_t blockWidth, int32_t blockHeight, int64_t arrayLength, const ColorRGBAf* input);

// The decoded blocks that cover a rectangle: 8-bit RGBA (4) or float RGBA (20) pixels, rowLength pixels a
// row, under "TempAlloc". The requested pixel (x, y) lies at (x mod blockEdge) + rowLength x (y mod
// blockEdge). Null data when the blocks cannot be decoded.
struct DecodedRegion
{
    uint8_t* data = nullptr;
    int32_t blockEdge = 0;
    int32_t rowLength = 0;
    int32_t height = 0;
    bool isFloat = false;
};

DecodedRegion DecompressRegion(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x,
                               int32_t y, int32_t blockWidth, int32_t blockHeight);
void FreeDecodedRegion(DecodedRegion& region);

// Edge of one compressed block: 5 to 12 for the larger ASTC blocks, else 4.
int32_t GetPixelAccessBlockEdge(TextureFormat format);
// Compressed codes whose blocks decode for any rectangle (34, 41-53, 64-71).
bool IsPartiallyDecodableFormat(TextureFormat format);
