#pragma once
// Where each channel of a TextureFormat pixel lives, for the pixel blitter's row functions.
// Integer layouts read a pixel as a little-endian word of bytesPerPixel bytes and mask channels out of
// it; float and half layouts mark each stored component with one bit at its index.

#include <cstdint>

enum PixelLayoutKind : uint32_t
{
    kPixelLayoutNone = 0,
    kPixelLayoutInteger = 1,
    kPixelLayoutFloat = 2,
    kPixelLayoutHalf = 4,
};

// Pseudo-codes that exist only in image and blitter code.
enum : uint32_t
{
    kTexFormatABGR32 = 1000,
    kTexFormatLuminance8 = 1001,
    kTexFormatARGB1555 = 1002,
};

struct PixelLayout
{
    uint32_t kind : 3;
    uint32_t bytesPerPixel : 5;
    uint32_t luminanceBits : 5;
    uint32_t alphaBits : 5;
    uint32_t redBits : 5;
    uint32_t greenBits : 5;
    uint32_t blueBits : 5;
    uint32_t luminanceShift : 5;
    uint32_t alphaShift : 5;
    uint32_t redShift : 5;
    uint32_t greenShift : 5;
    uint32_t blueShift : 5;
    uint32_t luminanceMask;
    uint32_t alphaMask;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
};

namespace pixel_layout_detail
{
constexpr uint32_t Mask(uint32_t bits, uint32_t shift)
{
    return bits == 0 ? 0u : (bits >= 32 ? ~0u : ((1u << bits) - 1u)) << shift;
}

// Channel order of the arguments: alpha, red, green, blue (bits then shift).
constexpr PixelLayout Integer(uint32_t bytes, uint32_t aBits, uint32_t aShift, uint32_t rBits, uint32_t rShift,
                              uint32_t gBits, uint32_t gShift, uint32_t bBits, uint32_t bShift)
{
    return PixelLayout{kPixelLayoutInteger,
                       bytes,
                       0,
                       aBits,
                       rBits,
                       gBits,
                       bBits,
                       0,
                       aShift,
                       rShift,
                       gShift,
                       bShift,
                       0,
                       Mask(aBits, aShift),
                       Mask(rBits, rShift),
                       Mask(gBits, gShift),
                       Mask(bBits, bShift)};
}

// Stored index of each component, -1 when absent.
constexpr PixelLayout Components(PixelLayoutKind kind, uint32_t bytes, int a, int r, int g, int b)
{
    auto bit = [](int i) { return i < 0 ? 0u : 1u; };
    auto at = [](int i) { return i < 0 ? 0u : uint32_t(i); };
    auto mask = [](int i) { return i < 0 ? 0u : 1u << i; };
    return PixelLayout{kind,  bytes, 0,     bit(a), bit(r),  bit(g),  bit(b),  0,      at(a),
                       at(r), at(g), at(b), 0,      mask(a), mask(r), mask(g), mask(b)};
}
} // namespace pixel_layout_detail

// The layout of a code; codes without a row of their own (1001 among them) get the 8-bit alpha layout.
constexpr PixelLayout LayoutOfTextureFormat(uint32_t code)
{
    using namespace pixel_layout_detail;
    switch (code)
    {
    case 63:
        return Integer(1, 0, 0, 8, 0, 0, 0, 0, 0);
    case 62:
        return Integer(2, 0, 0, 8, 0, 8, 8, 0, 0);
    case 7:
        return Integer(2, 0, 0, 5, 11, 6, 5, 5, 0);
    case kTexFormatARGB1555:
        return Integer(2, 1, 15, 5, 10, 5, 5, 5, 0);
    case 13:
        return Integer(2, 4, 0, 4, 12, 4, 8, 4, 4);
    case 2:
        return Integer(2, 4, 12, 4, 8, 4, 4, 4, 0);
    case 9:
        return Integer(2, 0, 0, 16, 0, 0, 0, 0, 0);
    case 3:
        return Integer(3, 0, 0, 8, 0, 8, 8, 8, 16);
    case 8:
        return Integer(3, 0, 0, 8, 16, 8, 8, 8, 0);
    case 4:
        return Integer(4, 8, 24, 8, 0, 8, 8, 8, 16);
    case 5:
        return Integer(4, 8, 0, 8, 8, 8, 16, 8, 24);
    case 14:
        return Integer(4, 8, 24, 8, 16, 8, 8, 8, 0);
    case kTexFormatABGR32:
        return Integer(4, 8, 0, 8, 24, 8, 16, 8, 8);
    case 15:
        return Components(kPixelLayoutHalf, 2, -1, 0, -1, -1);
    case 16:
        return Components(kPixelLayoutHalf, 4, -1, 0, 1, -1);
    case 17:
        return Components(kPixelLayoutHalf, 8, 3, 0, 1, 2);
    case 18:
        return Components(kPixelLayoutFloat, 4, -1, 0, -1, -1);
    case 19:
        return Components(kPixelLayoutFloat, 8, -1, 0, 1, -1);
    case 23:
        return Components(kPixelLayoutFloat, 12, -1, 0, 1, 2);
    case 20:
        return Components(kPixelLayoutFloat, 16, 3, 0, 1, 2);
    case 6:
        return Components(kPixelLayoutFloat, 16, 0, 1, 2, 3);
    case 22:
        // The exponent in bits 27-31 is no channel of its own.
        return PixelLayout{kPixelLayoutNone, 4, 0, 0, 9, 9, 9, 0, 0, 0, 9, 18, 0, 0, 0x1ffu, 0x3fe00u, 0x7fc0000u};
    case 21:
        return PixelLayout{kPixelLayoutNone, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    default:
        return Integer(1, 8, 0, 0, 0, 0, 0, 0, 0);
    }
}

const PixelLayout& GetPixelLayout(uint32_t code);

// Half, 32-bit float and shared-exponent codes: they never take the integer scaling and clearing paths.
bool IsFloatingPointFormat(uint32_t code);
