/*
 * Turns three planes of 4:2:0 video into RGBA32 rows with integer arithmetic.
 * ConvertYUV420ToRGBA32 walks the target's rows, finds the matching row in each plane and hands
 * the pixels to WriteYUVPixel, which weights and clamps them.
 */
#include "Modules/Video/Public/Base/VideoYUVConvert.h"

#include "Runtime/Graphics/Image.h"

namespace
{
inline uint8_t ClampVideoByte(int32_t value)
{
    return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value);
}

inline void WriteYUVPixel(uint8_t* out, int32_t y, int32_t cb, int32_t cr, uint8_t alpha)
{
    const int32_t luma = 74 * y;
    // The offsets fold in the luma bias of 16 and the chroma bias of 128: 74 * 16 + 102 * 128 =
    // 14240, so y 16 with cr 128 gives red 0.
    out[0] = ClampVideoByte((luma + 102 * cr - 14240) >> 6);
    out[1] = ClampVideoByte((luma - 52 * cr - 25 * cb + 8672) >> 6);
    out[2] = ClampVideoByte((luma + 127 * cb - 17440) >> 6);
    out[3] = alpha;
}
} // namespace

void ConvertYUV420ToRGBA32(const VideoYUVPlanes& source, const ImageReference& target)
{
    const int32_t width = target.GetWidth();
    const int32_t height = target.GetHeight();
    for (int32_t row = 0; row < height; ++row)
    {
        const uint8_t* luma = source.y + int64_t(row) * source.yStride;
        const uint8_t* cb = source.u + int64_t(row / 2) * source.uStride;
        const uint8_t* cr = source.v + int64_t(row / 2) * source.vStride;
        const uint8_t* alpha = source.alpha != nullptr ? source.alpha + int64_t(row) * source.alphaStride
                               : source.alphaBesideLuma ? luma + width
                                                        : nullptr;
        uint8_t* out = target.GetRowPtr(row);
        int32_t x = 0;
        // Two pixels share one chroma sample.
        for (; x + 1 < width; x += 2)
        {
            const int32_t u = cb[x / 2], v = cr[x / 2];
            WriteYUVPixel(out + x * 4, luma[x], u, v, alpha != nullptr ? alpha[x] : 255);
            WriteYUVPixel(out + x * 4 + 4, luma[x + 1], u, v, alpha != nullptr ? alpha[x + 1] : 255);
        }
        // An odd width leaves one pixel: at width 5, x is 4 and reads chroma 2, so chroma rows
        // need (width + 1) / 2 samples.
        if (x < width)
            WriteYUVPixel(out + x * 4, luma[x], cb[x / 2], cr[x / 2], alpha != nullptr ? alpha[x] : 255);
    }
}
