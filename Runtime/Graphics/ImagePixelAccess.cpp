/*
 * Reads and writes single pixels, bilinear samples and rectangles in texture levels held as raw
 * bytes, with the layout chosen by a numeric format code. ClassOf sorts a code first: uncompressed
 * pixels go through ReadFloat, ReadBytes and WriteFloat, while block-compressed ones are unpacked
 * by DecompressRegion into a temporary buffer that the reader copies from and frees. Single-pixel
 * and bilinear calls clamp or wrap their coordinates, whereas rectangles must lie inside the
 * level. A refused request posts an error and answers white or false. Nothing is kept between
 * calls, and the callers own the pixel and output memory.
 */
#include "Runtime/Graphics/ImagePixelAccess.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{
namespace pixel_access
{
// The messages of this code carry the image code's source location.
const char* const kSource = "Runtime/Graphics/Image";

// Forced inlining matters for the rectangle loops: the format reaches ReadFloat, ReadBytes and
// WriteFloat there as a compile-time constant, so their switch can fold to one case instead of
// running for each pixel.
#define ZORVA_PIXEL_INLINE inline __attribute__((always_inline))

void PostUnsupportedGetPixel(TextureFormat format)
{
    DebugStringToFilePrintf(kSource, __LINE__, kLogModeError, "Unsupported TextureFormat(%d) for GetPixel operations.",
                            int(format));
}

void PostUnsupportedSetPixel(TextureFormat format)
{
    DebugStringToFilePrintf(kSource, __LINE__, kLogModeError, "Unsupported TextureFormat(%d) for SetPixel operations.",
                            int(format));
}

// The caller passes its own __LINE__, so the log points at the check that failed and not at this
// helper.
void PostError(const char* message, int line)
{
    DebugStringToFile(message, kSource, line, kLogModeError);
}

// Q(x, m): 0 below 0 (and for NaN), else trunc(min(x, 1) x m + 0.5).
ZORVA_PIXEL_INLINE uint32_t Quantize(float x, float m)
{
    // Written as a negated comparison because NaN fails each comparison; a plain x < 0 would let
    // it through to the integer cast, where the result is undefined.
    if (!(x >= 0.0f))
        return 0;
    // Clamping comes first, so the result never exceeds m and fits its bit field: 0.5 with m = 255
    // gives 127.5 + 0.5 = 128, and 7.0 gives 255.
    return uint32_t(std::min(x, 1.0f) * m + 0.5f);
}

// Copied with memcpy because p need not be aligned to 2 bytes. The value is in the machine's byte
// order, as in Store16.
ZORVA_PIXEL_INLINE uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Keeps the low 16 bits of v; callers pack their fields so that nothing lies above them.
ZORVA_PIXEL_INLINE void Store16(uint8_t* p, uint32_t v)
{
    const uint16_t w = uint16_t(v);
    std::memcpy(p, &w, 2);
}

// The index counts channels, not bytes: index 2 reads bytes 8 to 11.
ZORVA_PIXEL_INLINE float LoadFloat(const uint8_t* p, int index)
{
    float v;
    std::memcpy(&v, p + 4 * index, 4);
    return v;
}

ZORVA_PIXEL_INLINE void StoreFloat(uint8_t* p, int index, float v)
{
    std::memcpy(p + 4 * index, &v, 4);
}

ZORVA_PIXEL_INLINE float LoadHalf(const uint8_t* p, int index)
{
    return HalfToFloat(Load16(p + 2 * index));
}

ZORVA_PIXEL_INLINE void StoreHalf(uint8_t* p, int index, float v)
{
    Store16(p + 2 * index, FloatToHalf(v));
}

// Repeats the top bits in the gap below, so the ends map to the ends: 31 gives 248 | 7 = 255, 16
// gives 128 | 4 = 132, and 0 stays 0. A bare shift would stop at 248. The input must be below 32.
ZORVA_PIXEL_INLINE uint8_t Widen5(uint32_t v)
{
    return uint8_t((v << 3) | (v >> 2));
}

// The 6-bit form of the same widening: 63 gives 252 | 3 = 255 and 32 gives 128 | 2 = 130.
ZORVA_PIXEL_INLINE uint8_t Widen6(uint32_t v)
{
    return uint8_t((v << 2) | (v >> 4));
}

// The codes PixelToColor reads and ColorToPixel writes.
constexpr bool IsReadableCode(TextureFormat f)
{
    // Must agree with the cases in ReadFloat, WriteFloat and DispatchReadable. A code added here
    // alone would read as white and be written as nothing, without any message.
    return (f >= 1 && f <= 9) || (f >= 13 && f <= 20) || f == 22 || f == 23 || f == 62 || f == 63 || f == 1000 ||
           f == 1001 || f == 1002;
}

constexpr bool IsWritableCode(TextureFormat f)
{
    return IsReadableCode(f);
}

// Readable codes only (callers check).
ZORVA_PIXEL_INLINE ColorRGBAf ReadFloat(const uint8_t* p, TextureFormat f)
{
    // Channels that a format does not store come back as 1, so code 63 gives (r, 1, 1, 1) and code
    // 3 an alpha of 1. Code 1001 repeats its one byte in red, green and blue.
    constexpr float k255 = 1.0f / 255.0f;
    switch (f)
    {
    case 1:
        return ColorRGBAf(1.0f, 1.0f, 1.0f, p[0] * k255);
    case 2:
    {
        // Alpha sits in the top four bits, then red, green and blue: 0xF840 reads as alpha 1, red
        // 8/15, green 4/15 and blue 0.
        const uint32_t v = Load16(p);
        return ColorRGBAf(((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f, (v >> 12) / 15.0f);
    }
    case 13:
    {
        // Here red is on top and alpha at the bottom, so 0xF840 reads as red 1, green 8/15, blue
        // 4/15 and alpha 0.
        const uint32_t v = Load16(p);
        return ColorRGBAf((v >> 12) / 15.0f, ((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f);
    }
    case 3:
        return ColorRGBAf(p[0] * k255, p[1] * k255, p[2] * k255, 1.0f);
    case 8:
        return ColorRGBAf(p[2] * k255, p[1] * k255, p[0] * k255, 1.0f);
    case 4:
        return ColorRGBAf(p[0] * k255, p[1] * k255, p[2] * k255, p[3] * k255);
    case 5:
        return ColorRGBAf(p[1] * k255, p[2] * k255, p[3] * k255, p[0] * k255);
    case 14:
        return ColorRGBAf(p[2] * k255, p[1] * k255, p[0] * k255, p[3] * k255);
    case 1000:
        return ColorRGBAf(p[3] * k255, p[2] * k255, p[1] * k255, p[0] * k255);
    case 7:
    {
        const uint32_t v = Load16(p);
        return ColorRGBAf((v >> 11) / 31.0f, ((v >> 5) & 63) / 63.0f, (v & 31) / 31.0f, 1.0f);
    }
    case 9:
        return ColorRGBAf(Load16(p) / 65535.0f, 1.0f, 1.0f, 1.0f);
    case 62:
        return ColorRGBAf(p[0] * k255, p[1] * k255, 1.0f, 1.0f);
    case 63:
        return ColorRGBAf(p[0] * k255, 1.0f, 1.0f, 1.0f);
    case 1001:
        return ColorRGBAf(p[0] * k255, p[0] * k255, p[0] * k255, 1.0f);
    case 1002:
    {
        // One alpha bit on top, then five bits each for red, green and blue; alpha can be 0 or 1
        // and nothing between.
        const uint32_t v = Load16(p);
        return ColorRGBAf(((v >> 10) & 31) / 31.0f, ((v >> 5) & 31) / 31.0f, (v & 31) / 31.0f, float(v >> 15));
    }
    case 15:
        return ColorRGBAf(LoadHalf(p, 0), 1.0f, 1.0f, 1.0f);
    case 16:
        return ColorRGBAf(LoadHalf(p, 0), LoadHalf(p, 1), 1.0f, 1.0f);
    case 17:
        return ColorRGBAf(LoadHalf(p, 0), LoadHalf(p, 1), LoadHalf(p, 2), LoadHalf(p, 3));
    case 18:
        return ColorRGBAf(LoadFloat(p, 0), 1.0f, 1.0f, 1.0f);
    case 19:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), 1.0f, 1.0f);
    case 23:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), 1.0f);
    case 20:
        return ColorRGBAf(LoadFloat(p, 0), LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3));
    case 6:
        // Stored a, r, g, b.
        return ColorRGBAf(LoadFloat(p, 1), LoadFloat(p, 2), LoadFloat(p, 3), LoadFloat(p, 0));
    case 22:
    {
        // Three colours share one 32-bit word, which UnpackRGB9E5 splits; no alpha is stored.
        uint32_t packed;
        std::memcpy(&packed, p, 4);
        float c[4];
        UnpackRGB9E5(packed, c);
        return ColorRGBAf(c[0], c[1], c[2], 1.0f);
    }
    default:
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
}

// The 8-bit counterpart of ReadFloat, with the same channel orders and 255 for a missing channel.
// Formats of up to 16 bits with integer channels are handled in whole numbers, without a detour
// through floats.
ZORVA_PIXEL_INLINE ColorRGBA32 ReadBytes(const uint8_t* p, TextureFormat f)
{
    switch (f)
    {
    case 1:
        return ColorRGBA32(255, 255, 255, p[0]);
    case 2:
    {
        // Multiplying by 17 spreads 0 to 15 evenly over 0 to 255: 8 becomes 136 and 15 becomes
        // 255.
        const uint32_t v = Load16(p);
        return ColorRGBA32(uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17), uint8_t((v & 15) * 17),
                           uint8_t((v >> 12) * 17));
    }
    case 13:
    {
        const uint32_t v = Load16(p);
        return ColorRGBA32(uint8_t((v >> 12) * 17), uint8_t(((v >> 8) & 15) * 17), uint8_t(((v >> 4) & 15) * 17),
                           uint8_t((v & 15) * 17));
    }
    case 3:
        return ColorRGBA32(p[0], p[1], p[2], 255);
    case 8:
        return ColorRGBA32(p[2], p[1], p[0], 255);
    case 4:
        return ColorRGBA32(p[0], p[1], p[2], p[3]);
    case 5:
        return ColorRGBA32(p[1], p[2], p[3], p[0]);
    case 14:
        return ColorRGBA32(p[2], p[1], p[0], p[3]);
    case 1000:
        return ColorRGBA32(p[3], p[2], p[1], p[0]);
    case 7:
    {
        const uint32_t v = Load16(p);
        return ColorRGBA32(Widen5(v >> 11), Widen6((v >> 5) & 63), Widen5(v & 31), 255);
    }
    case 9:
        // The high byte is taken and the low one dropped without rounding, so 0x80FF gives 128.
        return ColorRGBA32(uint8_t(Load16(p) >> 8), 255, 255, 255);
    case 62:
        return ColorRGBA32(p[0], p[1], 255, 255);
    case 63:
        return ColorRGBA32(p[0], 255, 255, 255);
    case 1001:
        return ColorRGBA32(p[0], p[0], p[0], 255);
    case 1002:
    {
        const uint32_t v = Load16(p);
        return ColorRGBA32(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31), (v >> 15) != 0 ? 255 : 0);
    }
    default:
        // The half, float and shared-exponent codes end up here, and ToRGBA32 brings them down to
        // bytes.
        return ReadFloat(p, f).ToRGBA32();
    }
}

// The inverse of ReadFloat for the same codes: a channel the format lacks is dropped. The first
// switch handles formats with a packing of their own and returns; the plain byte formats fall out
// of it and share one quantising step before the second switch puts the bytes in order.
ZORVA_PIXEL_INLINE void WriteFloat(uint8_t* p, const ColorRGBAf& c, TextureFormat f)
{
    switch (f)
    {
    case 1:
        p[0] = uint8_t(Quantize(c.a, 255.0f));
        return;
    case 2:
        Store16(p, (Quantize(c.a, 15.0f) << 12) | (Quantize(c.r, 15.0f) << 8) | (Quantize(c.g, 15.0f) << 4) |
                       Quantize(c.b, 15.0f));
        return;
    case 13:
        Store16(p, (Quantize(c.r, 15.0f) << 12) | (Quantize(c.g, 15.0f) << 8) | (Quantize(c.b, 15.0f) << 4) |
                       Quantize(c.a, 15.0f));
        return;
    case 7:
        Store16(p, (Quantize(c.r, 31.0f) << 11) | (Quantize(c.g, 63.0f) << 5) | Quantize(c.b, 31.0f));
        return;
    case 9:
        Store16(p, Quantize(c.r, 65535.0f));
        return;
    case 1001:
        // The weights add up to 1, so the sum keeps the input's range. Pure green gives 0.587 *
        // 255 + 0.5 = 150.185, stored as 150.
        p[0] = uint8_t(Quantize(c.r * 0.299f + c.g * 0.587f + c.b * 0.114f, 255.0f));
        return;
    case 1002:
        // With a maximum of 1, Quantize acts as a threshold: alpha from 0.5 up sets the bit.
        Store16(p, (Quantize(c.a, 1.0f) << 15) | (Quantize(c.r, 31.0f) << 10) | (Quantize(c.g, 31.0f) << 5) |
                       Quantize(c.b, 31.0f));
        return;
    case 15:
        // Half and float channels are stored without Quantize, so values below 0 or above 1 are
        // not clamped here.
        StoreHalf(p, 0, c.r);
        return;
    case 16:
        StoreHalf(p, 0, c.r);
        StoreHalf(p, 1, c.g);
        return;
    case 17:
        StoreHalf(p, 0, c.r);
        StoreHalf(p, 1, c.g);
        StoreHalf(p, 2, c.b);
        StoreHalf(p, 3, c.a);
        return;
    case 18:
        StoreFloat(p, 0, c.r);
        return;
    case 19:
        StoreFloat(p, 0, c.r);
        StoreFloat(p, 1, c.g);
        return;
    case 23:
        StoreFloat(p, 0, c.r);
        StoreFloat(p, 1, c.g);
        StoreFloat(p, 2, c.b);
        return;
    case 20:
        StoreFloat(p, 0, c.r);
        StoreFloat(p, 1, c.g);
        StoreFloat(p, 2, c.b);
        StoreFloat(p, 3, c.a);
        return;
    case 6:
        // Alpha goes first, matching the order in which ReadFloat picks the channels up.
        StoreFloat(p, 0, c.a);
        StoreFloat(p, 1, c.r);
        StoreFloat(p, 2, c.g);
        StoreFloat(p, 3, c.b);
        return;
    case 22:
    {
        const uint32_t packed = PackRGB9E5(c.r, c.g, c.b);
        std::memcpy(p, &packed, 4);
        return;
    }
    default:
        break;
    }
    // The byte formats: each channel quantised, then placed as from bytes.
    const ColorRGBA32 b(uint8_t(Quantize(c.r, 255.0f)), uint8_t(Quantize(c.g, 255.0f)), uint8_t(Quantize(c.b, 255.0f)),
                        uint8_t(Quantize(c.a, 255.0f)));
    switch (f)
    {
    case 3:
        p[0] = b.r, p[1] = b.g, p[2] = b.b;
        return;
    case 8:
        p[0] = b.b, p[1] = b.g, p[2] = b.r;
        return;
    case 4:
        p[0] = b.r, p[1] = b.g, p[2] = b.b, p[3] = b.a;
        return;
    case 5:
        p[0] = b.a, p[1] = b.r, p[2] = b.g, p[3] = b.b;
        return;
    case 14:
        p[0] = b.b, p[1] = b.g, p[2] = b.r, p[3] = b.a;
        return;
    case 1000:
        p[0] = b.a, p[1] = b.b, p[2] = b.g, p[3] = b.r;
        return;
    case 62:
        p[0] = b.r, p[1] = b.g;
        return;
    case 63:
        p[0] = b.r;
        return;
    default:
        return;
    }
}

// Turns a run-time code into a compile-time one: fn is called once with an integral_constant, so a
// generic lambda is compiled separately for each code. It answers false, without calling fn, for a
// code that has no case. The rectangle functions ignore the answer because the codes they let
// through all have one.
template <class Fn> bool DispatchReadable(TextureFormat format, Fn&& fn)
{
#define ZORVA_PIXEL_CASE(code)                                                                                         \
    case code:                                                                                                         \
        fn(std::integral_constant<TextureFormat, code>());                                                             \
        return true;
    switch (format)
    {
        ZORVA_PIXEL_CASE(1)
        ZORVA_PIXEL_CASE(2)
        ZORVA_PIXEL_CASE(3)
        ZORVA_PIXEL_CASE(4)
        ZORVA_PIXEL_CASE(5)
        ZORVA_PIXEL_CASE(6)
        ZORVA_PIXEL_CASE(7)
        ZORVA_PIXEL_CASE(8)
        ZORVA_PIXEL_CASE(9)
        ZORVA_PIXEL_CASE(13)
        ZORVA_PIXEL_CASE(14)
        ZORVA_PIXEL_CASE(15)
        ZORVA_PIXEL_CASE(16)
        ZORVA_PIXEL_CASE(17)
        ZORVA_PIXEL_CASE(18)
        ZORVA_PIXEL_CASE(19)
        ZORVA_PIXEL_CASE(20)
        ZORVA_PIXEL_CASE(22)
        ZORVA_PIXEL_CASE(23)
        ZORVA_PIXEL_CASE(62)
        ZORVA_PIXEL_CASE(63)
        ZORVA_PIXEL_CASE(1000)
        ZORVA_PIXEL_CASE(1001)
        ZORVA_PIXEL_CASE(1002)
    default:
        return false;
    }
#undef ZORVA_PIXEL_CASE
}

// The read classes of a code.
enum class ReadClass
{
    // Also the answer for codes that no range in ClassOf names, so readers must still check that
    // the code is readable.
    kUncompressed,
    // Blocks can be decoded separately, so a single pixel or any rectangle inside the level can be
    // read.
    kDecodable,
    // GetPixelsAs accepts these when the rectangle is the full level; GetPixel and
    // GetPixelBilinear refuse them.
    kWholeLevelOnly,
    // Refused by the single-pixel, bilinear and rectangle reads alike.
    kNotDecodable,
};

// The ranges don't overlap, so the order of the tests is free. Code 21, for instance, matches none
// of them, comes out as uncompressed and is then turned down by IsReadableCode or
// IsRectangleReadCode.
ReadClass ClassOf(TextureFormat f)
{
    if (f == 34 || (f >= 41 && f <= 53) || (f >= 64 && f <= 71))
        return ReadClass::kDecodable;
    if (f >= 30 && f <= 33)
        return ReadClass::kWholeLevelOnly;
    if ((f >= 10 && f <= 12) || (f >= 24 && f <= 29))
        return ReadClass::kNotDecodable;
    return ReadClass::kUncompressed;
}

// The uncompressed codes rectangles read and write.
bool IsRectangleReadCode(TextureFormat f)
{
    // Narrower than IsReadableCode: code 13 can be read by GetPixel but not as an uncompressed
    // rectangle.
    switch (f)
    {
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 14:
    case 15:
    case 17:
    case 20:
    case 22:
    case 63:
        return true;
    default:
        return false;
    }
}

// Not the same set as for reading: 14 can be read but not written here, while 13, 16, 18, 19 and
// 62 can be written but not read. Each code listed needs a case in DispatchReadable, or SetPixels
// would report success without writing.
bool IsRectangleWriteCode(TextureFormat f)
{
    switch (f)
    {
    case 1:
    case 3:
    case 4:
    case 5:
    case 7:
    case 9:
    case 13:
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 22:
    case 62:
    case 63:
        return true;
    default:
        return false;
    }
}

// Widened to 64 bits so that a row number times the row size doesn't overflow in the callers.
int64_t RowBytes(int32_t width, TextureFormat format)
{
    return int64_t(GetRowBytesFromWidthAndFormat(width, format));
}

// The checks both rectangle reads share: positive size, then the bounds with the last failing text posted.
bool CheckReadRectangle(int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h)
{
    if (w <= 0 || h <= 0)
    {
        PostError("Width and height must be positive", __LINE__);
        return false;
    }
    // Each failing test overwrites the text of the one before. With x = -1, y = 5, h = 4 and a
    // height of 8, the message is the last one, (5 + 4 > 8).
    char text[256];
    text[0] = 0;
    if (x < 0)
        std::snprintf(text, 255, "Texture rectangle is out of bounds (%d < 0)", int(x));
    if (y < 0)
        std::snprintf(text, 255, "Texture rectangle is out of bounds (%d < 0)", int(y));
    // The sum is taken in 64 bits; in 32 bits a large x plus w could wrap to a negative number and
    // pass.
    if (int64_t(x) + w > width)
        std::snprintf(text, 255, "Texture rectangle is out of bounds (%d + %d > %d)", int(x), int(w), int(width));
    if (int64_t(y) + h > height)
        std::snprintf(text, 255, "Texture rectangle is out of bounds (%d + %d > %d)", int(y), int(h), int(height));
    if (text[0] != 0)
    {
        PostError(text, __LINE__);
        return false;
    }
    return true;
}

// Copies one texel of a decoded region, which is either four floats or four bytes in r, g, b, a
// order, to the caller's colour type. The float copy relies on ColorRGBAf being those four floats
// in the same order.
template <class Out> ZORVA_PIXEL_INLINE void StoreDecoded(const uint8_t* decoded, bool isFloat, Out& out)
{
    if constexpr (std::is_same_v<Out, ColorRGBAf>)
    {
        if (isFloat)
            std::memcpy(&out, decoded, sizeof(ColorRGBAf));
        else
            out = ColorRGBAf(decoded[0] / 255.0f, decoded[1] / 255.0f, decoded[2] / 255.0f, decoded[3] / 255.0f);
    }
    else
    {
        if (isFloat)
        {
            ColorRGBAf c;
            std::memcpy(&c, decoded, sizeof(ColorRGBAf));
            out = c.ToRGBA32();
        }
        else
            out = ColorRGBA32(decoded[0], decoded[1], decoded[2], decoded[3]);
    }
}

// Shared body of GetPixels and GetPixels32. The output is packed, w colours a row and h rows, with
// the rectangle's lowest-numbered row first, and must have room for w * h entries. A false return
// comes before anything is written to it.
template <class Out>
bool GetPixelsAs(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                 int32_t w, int32_t h, Out* output)
{
    if (!CheckReadRectangle(width, height, x, y, w, h))
        return false;
    const ReadClass kind = ClassOf(format);
    if (kind == ReadClass::kUncompressed)
    {
        if (!IsRectangleReadCode(format))
        {
            PostUnsupportedGetPixel(format);
            return false;
        }
        const int64_t rowBytes = RowBytes(width, format);
        const uint32_t bpp = GetBytesFromTextureFormat(format);
        // One loop per format, chosen once for the rectangle.
        DispatchReadable(format,
                         [&](auto code)
                         {
                             for (int32_t row = 0; row < h; ++row)
                             {
                                 // With rows of 64 bytes, 4 bytes a pixel, x = 3, y = 2 and row =
                                 // 1, this is 3 * 64 + 12 = 204 bytes into the level.
                                 const uint8_t* p = pixels + (int64_t(y) + row) * rowBytes + int64_t(x) * bpp;
                                 Out* o = output + int64_t(row) * w;
                                 for (int32_t column = 0; column < w; ++column, p += bpp)
                                 {
                                     if constexpr (std::is_same_v<Out, ColorRGBAf>)
                                         o[column] = ReadFloat(p, code);
                                     else
                                         o[column] = ReadBytes(p, code);
                                 }
                             }
                         });
        return true;
    }
    // Some formats can't be entered in the middle, so a request for exactly the full level is told
    // apart.
    const bool whole = x == 0 && y == 0 && w == width && h == height;
    if (kind == ReadClass::kDecodable || (kind == ReadClass::kWholeLevelOnly && whole))
    {
        DecodedRegion region = DecompressRegion(pixels, width, height, format, x, y, w, h);
        if (region.data == nullptr)
        {
            PostUnsupportedGetPixel(format);
            return false;
        }
        const int32_t pixelBytes = region.isFloat ? 16 : 4;
        // The region begins on a block boundary at or before (x, y), so the wanted pixels start
        // inside it. For x = 6, y = 5, w = 3 and blocks of 4, the region starts at (4, 4) with
        // rows of 8, and start is 2 + 8 * 1 = 10.
        const int64_t start = (x % region.blockEdge) + int64_t(region.rowLength) * (y % region.blockEdge);
        for (int32_t row = 0; row < h; ++row)
        {
            const uint8_t* p = region.data + (start + int64_t(row) * region.rowLength) * pixelBytes;
            Out* o = output + int64_t(row) * w;
            for (int32_t column = 0; column < w; ++column, p += pixelBytes)
                StoreDecoded(p, region.isFloat, o[column]);
        }
        // The region belongs to this function and its pixels have been copied by now; leaving
        // without this call would leak the buffer.
        FreeDecodedRegion(region);
        return true;
    }
    PostError("Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such "
              "as Crunch).",
              __LINE__);
    return false;
}

// The pixel at (x, y) of an uncompressed level, white (after the message) for a code that cannot be read.
ColorRGBAf ReadUncompressed(const uint8_t* pixels, int32_t width, TextureFormat format, int32_t x, int32_t y)
{
    if (!IsReadableCode(format))
    {
        PostUnsupportedGetPixel(format);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // No bounds check here: x and y must already lie inside the level, which
    // AddressPixelCoordinate sees to in the callers.
    return ReadFloat(pixels + int64_t(y) * RowBytes(width, format) + int64_t(x) * GetBytesFromTextureFormat(format),
                     format);
}

// A sample position held inside the integer range: NaN reads as 0.
float SanitizeCoordinate(float f)
{
    // NaN fails the first test and then f < 0 too, so it gives 0, while minus infinity gives
    // -1.0e9. The limits are well inside int32_t, so the later cast is defined and x0 + 1 can't
    // overflow.
    if (!(f > -1.0e9f))
        return f < 0.0f ? -1.0e9f : 0.0f;
    return f > 1.0e9f ? 1.0e9f : f;
}

// trunc for x >= 0, a floor below.
int32_t FloorCoordinate(float f)
{
    // A plain cast rounds towards zero and would put -0.25 in pixel 0 with a negative blend
    // weight. Here -0.25 becomes about -1.25 and then -1, which leaves a weight of 0.75.
    return f >= 0.0f ? int32_t(f) : int32_t(f - 0.99999994f);
}
} // namespace pixel_access
} // namespace

// Takes a pointer to the pixel's first byte, so it suits uncompressed codes alone; compressed ones
// get the message and opaque white.
ColorRGBA32 PixelToColor32(const uint8_t* pixel, TextureFormat format)
{
    if (!pixel_access::IsReadableCode(format))
    {
        pixel_access::PostUnsupportedGetPixel(format);
        return ColorRGBA32(255, 255, 255, 255);
    }
    return pixel_access::ReadBytes(pixel, format);
}

ColorRGBAf PixelToColor(const uint8_t* pixel, TextureFormat format)
{
    if (!pixel_access::IsReadableCode(format))
    {
        pixel_access::PostUnsupportedGetPixel(format);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return pixel_access::ReadFloat(pixel, format);
}

// Narrows by dropping low bits where ColorToPixel rounds, so the two can store different values
// for the same colour.
void Color32ToPixel(uint8_t* p, ColorRGBA32 c, TextureFormat format)
{
    using namespace pixel_access;
    constexpr float kByte = 0.003921569f;
    switch (format)
    {
    case 1:
        p[0] = c.a;
        return;
    case 2:
        // Keeps the top four bits of each channel: 0x9F is stored as 9, and ReadBytes gives it
        // back as 9 * 17 = 153.
        Store16(p, (uint32_t(c.a >> 4) << 12) | (uint32_t(c.r >> 4) << 8) | (uint32_t(c.g >> 4) << 4) | (c.b >> 4));
        return;
    case 13:
        Store16(p, (uint32_t(c.r >> 4) << 12) | (uint32_t(c.g >> 4) << 8) | (uint32_t(c.b >> 4) << 4) | (c.a >> 4));
        return;
    // The division by 255 and the rounding in Quantize cancel out: 200 becomes about 0.784, then
    // 200.5, and is stored as 200.
    case 3:
    case 4:
    case 5:
    case 8:
    case 14:
    case 62:
    case 63:
    case 1000:
        // The byte formats take the bytes as they are.
        WriteFloat(p, ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f), format);
        return;
    case 7:
        Store16(p, (uint32_t(c.r >> 3) << 11) | (uint32_t(c.g >> 2) << 5) | (c.b >> 3));
        return;
    case 9:
        // The byte goes into the high half with zeros below, so 255 is stored as 65280. ReadBytes
        // takes the high half and returns the same byte; ReadFloat gives about 0.996.
        Store16(p, uint32_t(c.r) << 8);
        return;
    case 1001:
        // Cut off, not rounded: pure green gives 149.685 and is stored as 149, where WriteFloat
        // stores 150.
        p[0] = uint8_t(float(c.r) * 0.299f + float(c.g) * 0.587f + float(c.b) * 0.114f);
        return;
    case 1002:
        // The alpha bit is the byte's top bit, so 128 and above set it.
        Store16(p, (uint32_t(c.a >> 7) << 15) | (uint32_t(c.r >> 3) << 10) | (uint32_t(c.g >> 3) << 5) | (c.b >> 3));
        return;
    case 15:
    case 16:
    case 17:
    case 18:
    case 19:
    case 23:
    case 20:
    case 22:
        WriteFloat(p, ColorRGBAf(c.r * kByte, c.g * kByte, c.b * kByte, c.a * kByte), format);
        return;
    // The pixel is left as it was. Code 6 is refused here too, although ColorToPixel accepts it.
    default:
        PostUnsupportedSetPixel(format);
        return;
    }
}

// Writes nothing for a code outside the list; the error message is the only effect.
void ColorToPixel(uint8_t* pixel, const ColorRGBAf& color, TextureFormat format)
{
    if (!pixel_access::IsWritableCode(format))
    {
        pixel_access::PostUnsupportedSetPixel(format);
        return;
    }
    pixel_access::WriteFloat(pixel, color, format);
}

// Brings a coordinate into 0 to size - 1 by clamping to the edge or by repeating. With size 4,
// clamping sends -1 to 0 and 7 to 3, while repeating sends -1 to 3 and 9 to 1. An empty size gives
// 0 in both modes, so callers must not take the result as proof that a pixel exists.
int32_t AddressPixelCoordinate(int32_t c, int32_t size, bool clamp)
{
    if (c >= 0 && c < size)
        return c;
    if (clamp)
        return size < 1 ? 0 : std::clamp(c, 0, size - 1);
    if (size <= 0)
        return 0;
    // Adds enough whole sizes to make the value positive before the remainder, which in C++ keeps
    // the sign of its left side. For -9 and size 4, -9 / 4 is -2, so 3 * 4 is added and 3 % 4 = 3.
    // In 64 bits the sum can't overflow.
    int64_t wrapped = c;
    if (wrapped < 0)
        wrapped += (1 - wrapped / size) * int64_t(size);
    return int32_t(wrapped % size);
}

void SetPixel(const ImageReference& image, int32_t x, int32_t y, bool clampX, bool clampY, const ColorRGBAf& color)
{
    // An image without pixels is skipped silently, with no error posted.
    if (image.GetImageData() == nullptr)
        return;
    x = AddressPixelCoordinate(x, image.GetWidth(), clampX);
    y = AddressPixelCoordinate(y, image.GetHeight(), clampY);
    ColorToPixel(image.GetRowPtr(y) + int64_t(x) * GetBytesFromTextureFormat(image.GetFormat()), color,
                 image.GetFormat());
}

ColorRGBAf GetPixel(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, bool clampX,
                    bool clampY, int32_t x, int32_t y)
{
    using namespace pixel_access;
    x = AddressPixelCoordinate(x, width, clampX);
    y = AddressPixelCoordinate(y, height, clampY);
    const ReadClass kind = ClassOf(format);
    if (kind == ReadClass::kUncompressed)
        return ReadUncompressed(pixels, width, format, x, y);
    if (kind == ReadClass::kDecodable)
    {
        // Decodes the blocks around the pixel for this one read, so reading many pixels this way
        // repeats the work; GetPixels decodes a rectangle once.
        DecodedRegion region = DecompressRegion(pixels, width, height, format, x, y, 1, 1);
        if (region.data != nullptr)
        {
            ColorRGBAf color;
            // The pixel's place inside its block: for x = 6 and y = 5 with blocks and rows of 4,
            // it is 2 + 4 * 1 = 6.
            const int64_t at = (x % region.blockEdge) + int64_t(region.rowLength) * (y % region.blockEdge);
            StoreDecoded(region.data + at * (region.isFloat ? 16 : 4), region.isFloat, color);
            FreeDecodedRegion(region);
            return color;
        }
    }
    // Reached by the classes that can't be read singly and also by a decode that failed.
    PostUnsupportedGetPixel(format);
    return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

// Blends the four pixels around (u * width, v * height). No half-pixel shift is applied, so u = 0
// hits pixel 0 exactly, and with width 4, u = 0.375 lands at 1.5 and mixes pixels 1 and 2 equally.
ColorRGBAf GetPixelBilinear(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, bool clampX,
                            bool clampY, float u, float v)
{
    using namespace pixel_access;
    const float fx = SanitizeCoordinate(float(width) * u), fy = SanitizeCoordinate(float(height) * v);
    const int32_t x0 = FloorCoordinate(fx), y0 = FloorCoordinate(fy);
    const ReadClass kind = ClassOf(format);
    ColorRGBAf s[4];
    if (kind == ReadClass::kUncompressed)
    {
        if (!IsReadableCode(format))
        {
            PostUnsupportedGetPixel(format);
            return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        }
        // Each neighbour is addressed on its own, so the blend follows the mode at the edge: with
        // width 4 and x0 = 3, the pair is 3 and 0 when repeating and 3 and 3 when clamping.
        const int32_t xs[2] = {AddressPixelCoordinate(x0, width, clampX),
                               AddressPixelCoordinate(x0 + 1, width, clampX)};
        const int32_t ys[2] = {AddressPixelCoordinate(y0, height, clampY),
                               AddressPixelCoordinate(y0 + 1, height, clampY)};
        // Bit 0 of i picks the column and bit 1 the row, so s holds the lower row's two pixels
        // first and then those of the next row. The blend at the end depends on this order.
        for (int i = 0; i < 4; ++i)
            s[i] = ReadUncompressed(pixels, width, format, xs[i & 1], ys[i >> 1]);
    }
    else if (kind == ReadClass::kDecodable)
    {
        // When the 2 x 2 square lies inside the level, one decode serves all four pixels. At an
        // edge the neighbours may be far apart after clamping or wrapping, so they are fetched one
        // by one.
        if (x0 >= 0 && y0 >= 0 && int64_t(x0) + 1 < width && int64_t(y0) + 1 < height)
        {
            if (!GetPixels(pixels, width, height, format, x0, y0, 2, 2, s))
                return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
        }
        else
            for (int i = 0; i < 4; ++i)
                s[i] = GetPixel(pixels, width, height, format, clampX, clampY, x0 + (i & 1), y0 + (i >> 1));
    }
    else
    {
        PostUnsupportedGetPixel(format);
        return ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Taken from the coordinates before clamping or wrapping; the addressed ones could be a whole
    // level away and the weights would leave 0 to 1.
    const float tx = fx - float(x0), ty = fy - float(y0);
    ColorRGBAf result;
    for (int c = 0; c < 4; ++c)
        result[c] = (s[0][c] * (1.0f - tx) + s[1][c] * tx) * (1.0f - ty) + (s[2][c] * (1.0f - tx) + s[3][c] * tx) * ty;
    return result;
}

// The output must hold blockWidth * blockHeight colours. Despite their names, the two sizes are
// those of the rectangle in pixels, not of a compression block.
bool GetPixels(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
               int32_t blockWidth, int32_t blockHeight, ColorRGBAf* output)
{
    return pixel_access::GetPixelsAs(pixels, width, height, format, x, y, blockWidth, blockHeight, output);
}

bool GetPixels32(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y,
                 int32_t blockWidth, int32_t blockHeight, ColorRGBA32* output)
{
    return pixel_access::GetPixelsAs(pixels, width, height, format, x, y, blockWidth, blockHeight, output);
}

// Writes a packed rectangle of colours into an uncompressed level. The checks all come before the
// first write, so a false return leaves the level as it was.
bool SetPixels(uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x, int32_t y, int32_t w,
               int32_t h, int64_t arrayLength, const ColorRGBAf* input)
{
    using namespace pixel_access;
    if (IsCompressedTextureFormat(format))
    {
        PostUnsupportedSetPixel(format);
        return false;
    }
    if (w <= 0 || h <= 0)
    {
        PostError("Width and height must be positive", __LINE__);
        return false;
    }
    // arrayLength counts colours, not bytes, and the product is taken in 64 bits: 65536 x 65536
    // would wrap to 0 in 32 bits and pass.
    if (arrayLength < int64_t(w) * int64_t(h))
    {
        PostError("Array size must be at least width*height", __LINE__);
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + w > width || int64_t(y) + h > height)
    {
        PostError("Texture rectangle is out of bounds", __LINE__);
        return false;
    }
    if (!IsRectangleWriteCode(format))
    {
        PostUnsupportedSetPixel(format);
        return false;
    }
    const int64_t rowBytes = RowBytes(width, format);
    const uint32_t bpp = GetBytesFromTextureFormat(format);
    // The format is resolved once for the rectangle, and the loops then run with a constant code.
    // Input rows follow each other without gaps, while level rows are rowBytes apart.
    DispatchReadable(format,
                     [&](auto code)
                     {
                         for (int32_t row = 0; row < h; ++row)
                         {
                             uint8_t* p = pixels + (int64_t(y) + row) * rowBytes + int64_t(x) * bpp;
                             const ColorRGBAf* in = input + int64_t(row) * w;
                             for (int32_t column = 0; column < w; ++column, p += bpp)
                                 WriteFloat(p, in[column], code);
                         }
                     });
    return true;
}

// Gives the side of a format's block in pixels, used for both width and height. Codes not listed
// get 4, uncompressed ones included, so the answer doesn't tell whether a format is compressed.
int32_t GetPixelAccessBlockEdge(TextureFormat format)
{
    switch (format)
    {
    case 49:
    case 67:
        return 5;
    case 50:
    case 68:
        return 6;
    case 51:
    case 69:
        return 8;
    case 52:
    case 70:
        return 10;
    case 53:
    case 71:
        return 12;
    default:
        return 4;
    }
}

bool IsPartiallyDecodableFormat(TextureFormat format)
{
    return pixel_access::ClassOf(format) == pixel_access::ReadClass::kDecodable;
}

// Decodes the blocks that cover a rectangle into a temporary buffer of RGBA bytes or RGBA floats.
// The region can be larger than the rectangle, so callers find their pixels through blockEdge and
// rowLength. On success the caller owns the buffer and hands it to FreeDecodedRegion; a region
// with null data means failure. The rectangle's position is not checked against the level here.
DecodedRegion DecompressRegion(const uint8_t* pixels, int32_t width, int32_t height, TextureFormat format, int32_t x,
                               int32_t y, int32_t w, int32_t h)
{
    DecodedRegion region;
    if (pixels == nullptr || width <= 0 || height <= 0 || w <= 0 || h <= 0)
        return region;
    // Codes 30 to 33 are decoded as a full level whatever the rectangle, and the region then
    // covers all of it.
    const bool partial = (x != 0 || y != 0 || w != width || h != height) && !(format >= 30 && format <= 33);
    // Code 20 holds four floats a pixel and code 4 four bytes; the listed sources keep their range
    // by going to floats.
    const TextureFormat output = format == 24 || (format >= 66 && format <= 71) ? 20 : 4;
    int32_t x0 = 0, y0 = 0, n = width, regionHeight = height, b = width;
    if (partial)
    {
        b = GetPixelAccessBlockEdge(format);
        // The start is rounded down and the end up to block boundaries: x = 6 and w = 3 with
        // blocks of 4 give x0 = 4, x1 = 12 and n = 8. The end may pass the level's own edge, since
        // the last block is decoded entire.
        x0 = x - x % b;
        y0 = y - y % b;
        const int64_t x1 = (int64_t(x) + w + b - 1) / b * b, y1 = (int64_t(y) + h + b - 1) / b * b;
        n = int32_t(x1 - x0);
        regionHeight = int32_t(y1 - y0);
    }
    const uint32_t pixelBytes = output == 20 ? 16u : 4u;
    const size_t bytes = size_t(n) * size_t(regionHeight) * pixelBytes;
    uint8_t* buffer = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16));
    if (buffer == nullptr)
        return region;
    // Decoders that fill only some channels leave the others defined.
    std::memset(buffer, 0, bytes);
    bool decoded = true;
    if (partial)
    {
        // The size of a strip x0 pixels wide and one block high is the distance from the start of
        // a block row to the first wanted block.
        const uint64_t columnOffset = GetTextureLevelSize(x0, b, format);
        // One block row at a time, because the source rows are spaced by the full level width
        // while the region is narrower. With n = 8, b = 4 and 4 bytes a pixel, strip 1 is written
        // at byte 128. The first failure ends the loop.
        for (int32_t row = y0, strip = 0; row < y0 + regionHeight && decoded; row += b, ++strip)
        {
            // The bytes taken by the block rows above this one. The width is raised to one block,
            // because a level narrower than that still stores a whole block in each row.
            const uint64_t rowOffset = GetTextureLevelSize(std::max(width, b), row, format);
            decoded = DecompressTextureBlocks(format, output, n, b, pixels + rowOffset + columnOffset, n, b,
                                              buffer + size_t(strip) * size_t(n) * size_t(b) * pixelBytes);
        }
    }
    else
        decoded = DecompressTextureBlocks(format, output, n, regionHeight, pixels, n, regionHeight, buffer);
    if (!decoded)
    {
        // The region hasn't taken the buffer yet, so it must be released here, under the same
        // label it was allocated with.
        ZORVA_FREE(kMemTempAlloc, buffer);
        return region;
    }
    region.data = buffer;
    region.blockEdge = b;
    region.rowLength = n;
    region.height = regionHeight;
    region.isFloat = output == 20;
    return region;
}

// Does nothing for a region that failed to decode. Clearing the pointer makes a second call on the
// same region harmless, but a copy of the region would still hold the old pointer.
void FreeDecodedRegion(DecodedRegion& region)
{
    if (region.data != nullptr)
        ZORVA_FREE(kMemTempAlloc, region.data);
    region.data = nullptr;
}
