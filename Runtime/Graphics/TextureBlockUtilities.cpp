/*
 * Measures and rearranges texture data in memory the caller supplies, with no state kept between
 * calls. The block routines turn pixel sizes into counts of whole blocks through one rounding
 * helper, so a partly filled edge block is copied whole. Both three-channel expansions share one
 * loop, since DXT1 and ETC blocks alike are 8 bytes that go unchanged behind an 8-byte alpha half.
 * Edge padding works on single pixels instead, and does nothing for a format that reports zero
 * bytes a pixel.
 */
#include "Runtime/Graphics/TextureBlockUtilities.h"

#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace texture_blocks
{
// ceil(n / b) in signed arithmetic; nothing for a size that is not positive.
int64_t BlockCount(int32_t n, int32_t b)
{
    // For b = 4, n = 5 gives 8 / 4 = 2 and n = 0 gives 3 / 4 = 0. A negative n such as -7 gives
    // -1, which the next line turns into 0. Widening n first keeps the addition from overflowing
    // near the top of int32_t.
    const int64_t count = (int64_t(n) + b - 1) / b;
    return count > 0 ? count : 0;
}

int64_t CopyBlockBytes(TextureFormat format)
{
    switch (format)
    {
    case 10: // DXT1
    case 26: // BC4
    case 34: // ETC RGB
    case 41: // EAC R
    case 42: // EAC R signed
    case 45: // ETC2 RGB
    case 46: // ETC2 RGB with punch-through alpha
        return 8;
    default:
        return 16;
    }
}

void ExpandToAlphaBlocks(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                         int32_t destinationWidth)
{
    if (source == nullptr || destination == nullptr)
        return;
    const int64_t blocksX = BlockCount(width, 4), blocksY = BlockCount(height, 4);
    const int64_t destinationBlocks = BlockCount(destinationWidth, 4);
    // A source wider than the destination loses its right-hand blocks, while src still steps by
    // the full source row.
    const int64_t written = std::min(blocksX, destinationBlocks);
    for (int64_t by = 0; by < blocksY; ++by)
    {
        uint8_t* row = destination + by * destinationBlocks * 16;
        const uint8_t* src = source + by * blocksX * 8;
        for (int64_t bx = 0; bx < written; ++bx)
        {
            std::memset(row + bx * 16, 0xFF, 8);
            std::memcpy(row + bx * 16 + 8, src + bx * 8, 8);
        }
    }
}
} // namespace texture_blocks
} // namespace

int32_t CalculateMipMapCount3D(int32_t width, int32_t height, int32_t depth)
{
    const int32_t largest =
        std::max(width == 0 ? -1 : width, std::max(height == 0 ? -1 : height, depth == 0 ? -1 : depth));
    if (largest < 1)
        return 0;
    int32_t count = 1;
    // Sizes 5, 3 and 0 give a largest of 5, halved to 2 and then 1, so the count is 3.
    for (int32_t v = largest; v > 1; v >>= 1)
        ++count;
    return count;
}

int32_t GetBlockCopyDimension(TextureFormat format)
{
    static const int32_t kASTCEdges[] = {5, 6, 8, 10, 12};
    if (format >= 49 && format <= 53)
        return kASTCEdges[format - 49];
    if (format >= 67 && format <= 71)
        return kASTCEdges[format - 67];
    // The ASTC codes 48 and 66 end here as well, since their blocks are 4x4.
    return 4;
}

void CopyBlockRows(TextureFormat format, const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight,
                   uint8_t* destination, int32_t destinationWidth, int32_t destinationHeight, bool padWithZeros)
{
    using namespace texture_blocks;
    if (source == nullptr || destination == nullptr)
        return;
    const int32_t b = GetBlockCopyDimension(format);
    const int64_t blockBytes = CopyBlockBytes(format);
    const int64_t sourceRowBytes = BlockCount(sourceWidth, b) * blockBytes;
    const int64_t pitch = BlockCount(destinationWidth, b) * blockBytes;
    const int64_t destinationRows = BlockCount(destinationHeight, b);
    // A source larger than the destination is cut to it: rows to its pitch, block rows to its height.
    const int64_t rows = std::min(BlockCount(sourceHeight, b), destinationRows);
    // A 10x10 DXT1 source in a 16x16 destination has rows of 3 * 8 = 24 bytes against a pitch of
    // 32: three block rows are copied, each with 8 bytes left to pad, and a fourth remains.
    const int64_t copied = std::min(sourceRowBytes, pitch);
    uint8_t* dst = destination;
    for (int64_t r = 0; r < rows; ++r, source += sourceRowBytes, dst += pitch)
    {
        std::memcpy(dst, source, size_t(copied));
        if (padWithZeros)
            std::memset(dst + copied, 0, size_t(pitch - copied));
    }
    // The loop has left dst at the first block row it did not write.
    if (padWithZeros)
        std::memset(dst, 0, size_t((destinationRows - rows) * pitch));
}

void ExpandDXT1ToDXT5(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                      int32_t destinationWidth)
{
    texture_blocks::ExpandToAlphaBlocks(source, width, height, destination, destinationWidth);
}

void ExpandETCToETC2RGBA(const uint8_t* source, int32_t width, int32_t height, uint8_t* destination,
                         int32_t destinationWidth)
{
    texture_blocks::ExpandToAlphaBlocks(source, width, height, destination, destinationWidth);
}

void PadImageEdges(const ImageReference& image, int32_t validWidth, int32_t validHeight)
{
    uint8_t* pixels = image.GetImageData();
    const int32_t width = image.GetWidth(), height = image.GetHeight();
    if (pixels == nullptr || validWidth <= 0 || validHeight <= 0)
        return;
    const int32_t w = std::min(validWidth, width), h = std::min(validHeight, height);
    const size_t bpp = GetBytesFromTextureFormat(image.GetFormat());
    if (bpp == 0)
        return;
    // Columns first, in the valid rows; then each row below is the last valid one, padded the same way.
    if (w < width)
        for (int32_t y = 0; y < h; ++y)
        {
            uint8_t* row = image.GetRowPtr(y);
            for (int32_t x = w; x < width; ++x)
                std::memcpy(row + size_t(x) * bpp, row + size_t(w - 1) * bpp, bpp);
        }
    // The columns must be filled before this, because whole rows are copied from here and would
    // otherwise carry an unpadded right edge down.
    const uint8_t* last = image.GetRowPtr(h - 1);
    for (int32_t y = h; y < height; ++y)
        std::memcpy(image.GetRowPtr(y), last, size_t(width) * bpp);
}
