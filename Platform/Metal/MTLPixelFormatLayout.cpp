/*
 * Holds the byte layout of Metal pixel formats and converts colours and depths of the plain
 * formats to bytes and back. Two lookups that must agree drive it: MTLGetPixelFormatLayout gives
 * the block size, and GetPlain describes the channels of the smaller group of formats that can be
 * converted. MTLWritePlainColor and MTLReadPlainColor loop over the channels GetPlain reports,
 * using the sRGB curves and the half conversions on the way. The functions keep no state, so they
 * can be called in any order and from several threads.
 */
#include "Metal/MTLPixelFormatLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
MTLPixelFormatLayout Pixel(uint32_t bytes)
{
    return MTLPixelFormatLayout{bytes, 1, 1};
}
MTLPixelFormatLayout Block(uint32_t bytes, uint32_t width, uint32_t height)
{
    return MTLPixelFormatLayout{bytes, width, height};
}

// One ASTC footprint with the two formats that share it. The footprint alone decides the layout,
// since the block size is 16 bytes in each case.
struct ASTCBlock
{
    MTLPixelFormat ldr, srgb;
    uint32_t width, height;
};
// Formats not listed here or in the switch of MTLGetPixelFormatLayout get the empty layout. The
// density follows from the footprint: 4x4 spends 128 bits on 16 pixels, 8 bits a pixel, while
// 12x12 spreads them over 144 pixels, about 0.89 bits each.
const ASTCBlock kASTCBlocks[] = {
    {MTLPixelFormatASTC_4x4_LDR, MTLPixelFormatASTC_4x4_sRGB, 4, 4},
    {MTLPixelFormatASTC_5x4_LDR, MTLPixelFormatASTC_5x4_sRGB, 5, 4},
    {MTLPixelFormatASTC_5x5_LDR, MTLPixelFormatASTC_5x5_sRGB, 5, 5},
    {MTLPixelFormatASTC_6x5_LDR, MTLPixelFormatASTC_6x5_sRGB, 6, 5},
    {MTLPixelFormatASTC_6x6_LDR, MTLPixelFormatASTC_6x6_sRGB, 6, 6},
    {MTLPixelFormatASTC_8x5_LDR, MTLPixelFormatASTC_8x5_sRGB, 8, 5},
    {MTLPixelFormatASTC_8x6_LDR, MTLPixelFormatASTC_8x6_sRGB, 8, 6},
    {MTLPixelFormatASTC_8x8_LDR, MTLPixelFormatASTC_8x8_sRGB, 8, 8},
    {MTLPixelFormatASTC_10x5_LDR, MTLPixelFormatASTC_10x5_sRGB, 10, 5},
    {MTLPixelFormatASTC_10x6_LDR, MTLPixelFormatASTC_10x6_sRGB, 10, 6},
    {MTLPixelFormatASTC_10x8_LDR, MTLPixelFormatASTC_10x8_sRGB, 10, 8},
    {MTLPixelFormatASTC_10x10_LDR, MTLPixelFormatASTC_10x10_sRGB, 10, 10},
    {MTLPixelFormatASTC_12x10_LDR, MTLPixelFormatASTC_12x10_sRGB, 12, 10},
    {MTLPixelFormatASTC_12x12_LDR, MTLPixelFormatASTC_12x12_sRGB, 12, 12},
};

// How one channel of a plain format is stored; it selects the branch in both the write and the
// read loop, so a new kind needs a case in each.
enum PlainKind
{
    kNotPlain,
    kUnorm8,
    kHalf,
    kFloat,
    kDepth,
};

// The defaults describe a format that is not plain: with zero channels the conversion loops do not
// run at all.
struct Plain
{
    PlainKind kind = kNotPlain;
    int channels = 0;
    // The bytes hold blue first; the converters swap entries 0 and 2 so that callers see red first
    // either way.
    bool bgra = false;
    bool srgb = false;
};

// The single list that decides which formats are plain. A format added here also needs its size in
// MTLGetPixelFormatLayout, where channels times channel size must fit in the block. A8Unorm, for
// one, has a layout but is not plain.
Plain GetPlain(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm:
        return Plain{kUnorm8, 1, false, false};
    case MTLPixelFormatR8Unorm_sRGB:
        return Plain{kUnorm8, 1, false, true};
    case MTLPixelFormatRG8Unorm:
        return Plain{kUnorm8, 2, false, false};
    case MTLPixelFormatRG8Unorm_sRGB:
        return Plain{kUnorm8, 2, false, true};
    case MTLPixelFormatRGBA8Unorm:
        return Plain{kUnorm8, 4, false, false};
    case MTLPixelFormatRGBA8Unorm_sRGB:
        return Plain{kUnorm8, 4, false, true};
    case MTLPixelFormatBGRA8Unorm:
        return Plain{kUnorm8, 4, true, false};
    case MTLPixelFormatBGRA8Unorm_sRGB:
        return Plain{kUnorm8, 4, true, true};
    case MTLPixelFormatR16Float:
        return Plain{kHalf, 1};
    case MTLPixelFormatRG16Float:
        return Plain{kHalf, 2};
    case MTLPixelFormatRGBA16Float:
        return Plain{kHalf, 4};
    case MTLPixelFormatR32Float:
        return Plain{kFloat, 1};
    case MTLPixelFormatRG32Float:
        return Plain{kFloat, 2};
    case MTLPixelFormatRGBA32Float:
        return Plain{kFloat, 4};
    case MTLPixelFormatDepth32Float:
    // The combined format counts as a single depth channel; its stencil byte is left to the
    // caller, who finds it through MTLStencilBytes.
    case MTLPixelFormatDepth32Float_Stencil8:
        return Plain{kDepth, 1};
    default:
        return Plain{};
    }
}

float LinearToSRGB(float value)
{
    // The clamp keeps negative input away from pow and the result within what a byte can hold.
    value = std::clamp(value, 0.0f, 1.0f);
    // Near black the curve is a straight line, above it a power. Linear 0.5 becomes about 0.735,
    // which MTLWritePlainColor stores as 188.
    return value <= 0.0031308f ? value * 12.92f : 1.055f * std::pow(value, 1.0f / 2.4f) - 0.055f;
}

// Inverse of LinearToSRGB. It needs no clamp because its input is a byte divided by 255 and so
// already lies between 0 and 1.
float SRGBToLinear(float value)
{
    return value <= 0.04045f ? value / 12.92f : std::pow((value + 0.055f) / 1.055f, 2.4f);
}
} // namespace

MTLPixelFormatLayout MTLGetPixelFormatLayout(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB:
    case MTLPixelFormatR8Snorm:
    case MTLPixelFormatR8Uint:
    case MTLPixelFormatR8Sint:
    case MTLPixelFormatStencil8:
        return Pixel(1);
    case MTLPixelFormatR16Unorm:
    case MTLPixelFormatR16Snorm:
    case MTLPixelFormatR16Uint:
    case MTLPixelFormatR16Sint:
    case MTLPixelFormatR16Float:
    case MTLPixelFormatRG8Unorm:
    case MTLPixelFormatRG8Unorm_sRGB:
    case MTLPixelFormatRG8Snorm:
    case MTLPixelFormatRG8Uint:
    case MTLPixelFormatRG8Sint:
    case MTLPixelFormatB5G6R5Unorm:
    case MTLPixelFormatA1BGR5Unorm:
    case MTLPixelFormatABGR4Unorm:
    case MTLPixelFormatBGR5A1Unorm:
    case MTLPixelFormatDepth16Unorm:
        return Pixel(2);
    case MTLPixelFormatR32Uint:
    case MTLPixelFormatR32Sint:
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG16Unorm:
    case MTLPixelFormatRG16Snorm:
    case MTLPixelFormatRG16Uint:
    case MTLPixelFormatRG16Sint:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatRGBA8Snorm:
    case MTLPixelFormatRGBA8Uint:
    case MTLPixelFormatRGBA8Sint:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGB10A2Unorm:
    case MTLPixelFormatRGB10A2Uint:
    case MTLPixelFormatRG11B10Float:
    case MTLPixelFormatRGB9E5Float:
    case MTLPixelFormatBGR10A2Unorm:
    case MTLPixelFormatDepth32Float:
    case MTLPixelFormatDepth24Unorm_Stencil8:
    case MTLPixelFormatX24_Stencil8:
    case MTLPixelFormatBGR10_XR:
    case MTLPixelFormatBGR10_XR_sRGB:
        return Pixel(4);
    case MTLPixelFormatRG32Uint:
    case MTLPixelFormatRG32Sint:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA16Unorm:
    case MTLPixelFormatRGBA16Snorm:
    case MTLPixelFormatRGBA16Uint:
    case MTLPixelFormatRGBA16Sint:
    case MTLPixelFormatRGBA16Float:
    // Four bytes of depth, one of stencil at offset 4, and three that neither MTLDepthBytes nor
    // MTLStencilBytes covers.
    case MTLPixelFormatDepth32Float_Stencil8:
    case MTLPixelFormatX32_Stencil8:
    case MTLPixelFormatBGRA10_XR:
    case MTLPixelFormatBGRA10_XR_sRGB:
        return Pixel(8);
    case MTLPixelFormatRGBA32Uint:
    case MTLPixelFormatRGBA32Sint:
    case MTLPixelFormatRGBA32Float:
        return Pixel(16);
    case MTLPixelFormatPVRTC_RGB_2BPP:
    case MTLPixelFormatPVRTC_RGB_2BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_2BPP:
    case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB:
        // 64 bits over 8x4 pixels make the 2 bits a pixel of the format names; the 4BPP forms
        // below use 4x4 pixels for the same 64 bits.
        return Block(8, 8, 4);
    case MTLPixelFormatPVRTC_RGB_4BPP:
    case MTLPixelFormatPVRTC_RGB_4BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_4BPP:
    case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB:
    case MTLPixelFormatEAC_R11Unorm:
    case MTLPixelFormatEAC_R11Snorm:
    case MTLPixelFormatETC2_RGB8:
    case MTLPixelFormatETC2_RGB8_sRGB:
    case MTLPixelFormatETC2_RGB8A1:
    case MTLPixelFormatETC2_RGB8A1_sRGB:
        return Block(8, 4, 4);
    case MTLPixelFormatEAC_RG11Unorm:
    case MTLPixelFormatEAC_RG11Snorm:
    case MTLPixelFormatEAC_RGBA8:
    case MTLPixelFormatEAC_RGBA8_sRGB:
        return Block(16, 4, 4);
    case MTLPixelFormatGBGR422:
    case MTLPixelFormatBGRG422:
        // Two neighbouring pixels share one 4-byte group, so these uncompressed formats are
        // treated as blocks of 2x1.
        return Block(4, 2, 1);
    default:
        break;
    }
    // Reached only by formats the switch does not list; a match on either form of a footprint
    // gives the same layout.
    for (const ASTCBlock& astc : kASTCBlocks)
        if (format == astc.ldr || format == astc.srgb)
            return Block(16, astc.width, astc.height);
    // bytesPerBlock stays 0 here while the block is 1x1, so dividing by the block width or height
    // still works for an unknown format.
    return MTLPixelFormatLayout{};
}

bool MTLIsPlainPixelFormat(MTLPixelFormat format)
{
    return GetPlain(format).kind != kNotPlain;
}

// The X24 and X32 stencil formats are absent on purpose of the layout: they have the size of a
// combined format but expose only its stencil part.
bool MTLPixelFormatHasDepth(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatDepth16Unorm:
    case MTLPixelFormatDepth32Float:
    case MTLPixelFormatDepth24Unorm_Stencil8:
    case MTLPixelFormatDepth32Float_Stencil8:
        return true;
    default:
        return false;
    }
}

bool MTLPixelFormatHasStencil(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatStencil8:
    case MTLPixelFormatDepth24Unorm_Stencil8:
    case MTLPixelFormatDepth32Float_Stencil8:
    case MTLPixelFormatX32_Stencil8:
    case MTLPixelFormatX24_Stencil8:
        return true;
    default:
        return false;
    }
}

// Meaningful only for formats that pass MTLPixelFormatHasDepth; others fall through to a length of
// 4 without any sign of failure. Depth comes first in the pixel, hence the constant offset.
void MTLDepthBytes(MTLPixelFormat format, size_t& offset, size_t& length)
{
    offset = 0;
    length = format == MTLPixelFormatDepth16Unorm ? 2 : format == MTLPixelFormatDepth24Unorm_Stencil8 ? 3 : 4;
}

// Stencil follows the depth bytes: at 3 after 24-bit depth, at 4 after 32-bit depth, at 0 when it
// stands alone. A format without stencil also gets offset 0 and length 1, so check
// MTLPixelFormatHasStencil first.
void MTLStencilBytes(MTLPixelFormat format, size_t& offset, size_t& length)
{
    length = 1;
    switch (format)
    {
    case MTLPixelFormatDepth24Unorm_Stencil8:
    case MTLPixelFormatX24_Stencil8:
        offset = 3;
        break;
    case MTLPixelFormatDepth32Float_Stencil8:
    case MTLPixelFormatX32_Stencil8:
        offset = 4;
        break;
    default:
        offset = 0;
        break;
    }
}

// Writes only the bytes of the channels the format has. For a depth format that is the four bytes
// of rgba[0], unclamped, so a stencil byte behind them survives; for a format that is not plain
// the pixel stays untouched.
void MTLWritePlainColor(MTLPixelFormat format, const float rgba[4], uint8_t* pixel)
{
    const Plain plain = GetPlain(format);
    float values[4] = {rgba[0], rgba[1], rgba[2], rgba[3]};
    // Swapping before the loop lets byte c take values[c] for both orders. Alpha keeps index 3, so
    // the sRGB test on c still leaves it out.
    if (plain.bgra)
        std::swap(values[0], values[2]);
    for (int c = 0; c < plain.channels; ++c)
    {
        switch (plain.kind)
        {
        case kUnorm8:
        {
            // sRGB forms store encoded colour; alpha stays linear.
            const float value = plain.srgb && c < 3 ? LinearToSRGB(values[c]) : std::clamp(values[c], 0.0f, 1.0f);
            // Rounds to nearest instead of truncating: 0.5 gives 127.5 and is stored as 128.
            pixel[c] = static_cast<uint8_t>(std::lround(value * 255.0f));
            break;
        }
        case kHalf:
        {
            const uint16_t half = MTLFloatToHalf(values[c]);
            // Copied with memcpy because a byte pointer promises no alignment for a 16-bit or
            // 32-bit access.
            std::memcpy(pixel + 2 * c, &half, 2);
            break;
        }
        case kFloat:
        case kDepth:
            std::memcpy(pixel + 4 * c, &values[c], 4);
            break;
        case kNotPlain:
            return;
        }
    }
}

// Reverses MTLWritePlainColor: decode in storage order first, then swap to red first. A depth
// value comes back in rgba[0].
void MTLReadPlainColor(MTLPixelFormat format, const uint8_t* pixel, float rgba[4])
{
    const Plain plain = GetPlain(format);
    // Channels the format lacks keep these values, so R8 reads as (r, 0, 0, 1) and a format that
    // is not plain as opaque black.
    float values[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int c = 0; c < plain.channels; ++c)
    {
        switch (plain.kind)
        {
        case kUnorm8:
            values[c] = pixel[c] / 255.0f;
            if (plain.srgb && c < 3)
                values[c] = SRGBToLinear(values[c]);
            break;
        case kHalf:
        {
            uint16_t half;
            std::memcpy(&half, pixel + 2 * c, 2);
            values[c] = MTLHalfToFloat(half);
            break;
        }
        case kFloat:
        case kDepth:
            std::memcpy(&values[c], pixel + 4 * c, 4);
            break;
        case kNotPlain:
            break;
        }
    }
    if (plain.bgra)
        std::swap(values[0], values[2]);
    for (int c = 0; c < 4; ++c)
        rgba[c] = values[c];
}

// Converts by taking the bits apart: rebias the exponent, shorten the mantissa from 23 to 10 bits
// and round to nearest, with ties going up in magnitude. 1.0f has exponent field 127, which
// becomes 15, and gives 0x3C00.
uint16_t MTLFloatToHalf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Infinity and NaN are handled before the range test, which would turn a NaN into infinity. A
    // NaN stays one through bit 0x200, but its payload is dropped.
    if (((bits >> 23) & 0xFF) == 0xFF)
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa != 0 ? 0x200u : 0u));
    // From 65536 upwards the magnitude has no finite half and becomes infinity of the same sign.
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // Too small for a normal half, so the result is a subnormal whose mantissa counts steps of
    // 2^-24.
    if (exponent <= 0)
    {
        // Below 2^-25, half of the smallest step, the value rounds to zero and keeps its sign.
        // This also bounds the shift below to 24.
        if (exponent < -10)
            return static_cast<uint16_t>(sign);
        // The leading 1 that a normal float implies must be written out, as a subnormal half has
        // none. For 2^-24 the exponent is -9 and the shift 23, so 0x800000 becomes 1.
        mantissa |= 0x800000u;
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        uint32_t half = mantissa >> shift;
        // The highest bit shifted out decides the rounding. A carry out of 0x3FF gives 0x400,
        // which is the smallest normal half.
        if ((mantissa >> (shift - 1)) & 1u)
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
    // Bit 12 is the highest one dropped. For 65520 the half 0x7BFF is raised to 0x7C00, infinity.
    if (mantissa & 0x1000u)
        ++half; // may carry into the exponent, which rounds up correctly
    return static_cast<uint16_t>(sign | half);
}

// Exact for finite values, since a float can represent each half, including the subnormal ones,
// which become normal floats.
float MTLHalfToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            int shift = 0;
            // Shifts the mantissa up until its leading 1 reaches bit 10, lowering the exponent by
            // one each time. It ends because zero was handled above. Half 0x0001 takes 10 shifts
            // and gets exponent field 103, which is 2^-24.
            while ((mantissa & 0x400u) == 0)
            {
                mantissa <<= 1;
                ++shift;
            }
            bits = sign | static_cast<uint32_t>(127 - 15 - shift + 1) << 23 | (mantissa & 0x3FFu) << 13;
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | mantissa << 13;
    else
        bits = sign | (exponent - 15 + 127) << 23 | mantissa << 13;
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The range test relies on the PVRTC values standing next to each other in the enumeration, with
// these two at its ends.
bool MTLIsPVRTCPixelFormat(MTLPixelFormat format)
{
    return format >= MTLPixelFormatPVRTC_RGB_2BPP && format <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB;
}
