#include "Runtime/Graphics/BlitOperations/BlitterClear.h"

#include "Runtime/Graphics/BlitOperations/PixelLayout.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace blitter_clear
{
// The 8-bit value aligned at the field's top bit: the top bits of a narrower field, the value followed by
// zero bits in a wider one.
uint32_t FieldValue(uint32_t value, uint32_t bits, uint32_t shift)
{
    if (bits == 0)
        return 0;
    const uint32_t field = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return field << shift;
}

template <uint32_t Bytes> void ClearRow(uint8_t* p, int32_t width, uint32_t value, uint32_t writeMask)
{
    for (int32_t x = 0; x < width; ++x, p += Bytes)
    {
        uint32_t old = 0;
        for (uint32_t b = 0; b < Bytes; ++b)
            old |= uint32_t(p[b]) << (8 * b);
        const uint32_t pixel = (value & writeMask) | (old & ~writeMask);
        for (uint32_t b = 0; b < Bytes; ++b)
            p[b] = uint8_t(pixel >> (8 * b));
    }
}

// The unit a row is swapped in: 16 bits for half layouts, 32 bits for float layouts, else the pixel;
// 0 when the pixel size has no unit.
uint32_t FlipUnitBytes(const PixelLayout& layout)
{
    if (layout.kind == kPixelLayoutHalf)
        return 2;
    if (layout.kind == kPixelLayoutFloat)
        return 4;
    return layout.bytesPerPixel >= 1 && layout.bytesPerPixel <= 4 ? layout.bytesPerPixel : 0;
}
} // namespace blitter_clear
} // namespace

void ClearPixels(const ImageReference& destination, ColorRGBA32 color, int32_t clearMode)
{
    using namespace blitter_clear;
    if (destination.GetImageData() == nullptr || destination.GetWidth() <= 0 || destination.GetHeight() <= 0)
        return;
    if (IsFloatingPointFormat(destination.GetFormat()))
    {
        ErrorString("Clearing float images not supported in player");
        return;
    }
    const PixelLayout& l = GetPixelLayout(destination.GetFormat());
    const uint32_t value = FieldValue(color.r, l.redBits, l.redShift) | FieldValue(color.g, l.greenBits, l.greenShift) |
                           FieldValue(color.b, l.blueBits, l.blueShift) |
                           FieldValue(color.a, l.alphaBits, l.alphaShift);
    uint32_t writeMask = 0;
    if (clearMode & 1)
        writeMask |= l.redMask | l.greenMask | l.blueMask;
    if (clearMode & 2)
        writeMask |= l.alphaMask;
    // Format 21 has no channel masks: nothing is written.
    if (writeMask == 0)
        return;
    for (int32_t y = 0; y < destination.GetHeight(); ++y)
    {
        uint8_t* row = destination.GetRowPtr(y);
        switch (l.bytesPerPixel)
        {
        case 1:
            ClearRow<1>(row, destination.GetWidth(), value, writeMask);
            break;
        case 2:
            ClearRow<2>(row, destination.GetWidth(), value, writeMask);
            break;
        case 3:
            ClearRow<3>(row, destination.GetWidth(), value, writeMask);
            break;
        case 4:
            ClearRow<4>(row, destination.GetWidth(), value, writeMask);
            break;
        default:
            return;
        }
    }
}

void FlipRows(const ImageReference& image)
{
    using namespace blitter_clear;
    if (image.GetWidth() <= 0 || image.GetHeight() < 2 || image.GetImageData() == nullptr)
        return;
    const PixelLayout& l = GetPixelLayout(image.GetFormat());
    if (FlipUnitBytes(l) == 0)
        return;
    // The units of a row are moved together: only width x bytes per pixel bytes of each row change.
    const size_t rowBytes = size_t(image.GetWidth()) * l.bytesPerPixel;
    for (int32_t top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.GetRowPtr(top), image.GetRowPtr(top) + rowBytes, image.GetRowPtr(bottom));
}
