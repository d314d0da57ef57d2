#pragma once
// Every pixel format the engine knows, and one constant description per format. All format questions (is
// it compressed, is it sRGB, how big is a mip chain, what to fall back to, what to call it) are answered from
// the table by the small functions below. The values are stored in asset files and passed to scripts, so
// they never change. Every accessor reads a value above kGraphicsFormatLast as kFormatNone and none fails.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

enum GraphicsFormat : uint32_t
{
    kFormatNone = 0,
    kFormatR8_SRGB = 1,
    kFormatRG8_SRGB = 2,
    kFormatRGB8_SRGB = 3,
    kFormatRGBA8_SRGB = 4,
    kFormatR8_UNorm = 5,
    kFormatRG8_UNorm = 6,
    kFormatRGB8_UNorm = 7,
    kFormatRGBA8_UNorm = 8,
    kFormatR8_SNorm = 9,
    kFormatRG8_SNorm = 10,
    kFormatRGB8_SNorm = 11,
    kFormatRGBA8_SNorm = 12,
    kFormatR8_UInt = 13,
    kFormatRG8_UInt = 14,
    kFormatRGB8_UInt = 15,
    kFormatRGBA8_UInt = 16,
    kFormatR8_SInt = 17,
    kFormatRG8_SInt = 18,
    kFormatRGB8_SInt = 19,
    kFormatRGBA8_SInt = 20,
    kFormatR16_UNorm = 21,
    kFormatRG16_UNorm = 22,
    kFormatRGB16_UNorm = 23,
    kFormatRGBA16_UNorm = 24,
    kFormatR16_SNorm = 25,
    kFormatRG16_SNorm = 26,
    kFormatRGB16_SNorm = 27,
    kFormatRGBA16_SNorm = 28,
    kFormatR16_UInt = 29,
    kFormatRG16_UInt = 30,
    kFormatRGB16_UInt = 31,
    kFormatRGBA16_UInt = 32,
    kFormatR16_SInt = 33,
    kFormatRG16_SInt = 34,
    kFormatRGB16_SInt = 35,
    kFormatRGBA16_SInt = 36,
    kFormatR32_UInt = 37,
    kFormatRG32_UInt = 38,
    kFormatRGB32_UInt = 39,
    kFormatRGBA32_UInt = 40,
    kFormatR32_SInt = 41,
    kFormatRG32_SInt = 42,
    kFormatRGB32_SInt = 43,
    kFormatRGBA32_SInt = 44,
    kFormatR16_SFloat = 45,
    kFormatRG16_SFloat = 46,
    kFormatRGB16_SFloat = 47,
    kFormatRGBA16_SFloat = 48,
    kFormatR32_SFloat = 49,
    kFormatRG32_SFloat = 50,
    kFormatRGB32_SFloat = 51,
    kFormatRGBA32_SFloat = 52,
    kFormatLuminance8_UNorm = 53,
    kFormatAlpha8_UNorm = 54,
    kFormatAlpha16_UNorm = 55,
    kFormatBGR8_SRGB = 56,
    kFormatBGRA8_SRGB = 57,
    kFormatBGR8_UNorm = 58,
    kFormatBGRA8_UNorm = 59,
    kFormatBGR8_SNorm = 60,
    kFormatBGRA8_SNorm = 61,
    kFormatBGR8_UInt = 62,
    kFormatBGRA8_UInt = 63,
    kFormatBGR8_SInt = 64,
    kFormatBGRA8_SInt = 65,
    kFormatRGBA4_UNorm = 66,
    kFormatBGRA4_UNorm = 67,
    kFormatR5G6B5_UNorm = 68,
    kFormatB5G6B5_UNorm = 69,
    kFormatRGB5A1_UNorm = 70,
    kFormatBGR5A1_UNorm = 71,
    kFormatA1RGB5_UNorm = 72,
    kFormatRGB9E5_UFloat = 73,
    kFormatRG11B10_UFloat = 74,
    kFormatRGB10A2_UNorm = 75,
    kFormatRGB10A2_UInt = 76,
    kFormatRGB10A2_SInt = 77,
    kFormatBGR10A2_UNorm = 78,
    kFormatBGR10A2_UInt = 79,
    kFormatBGR10A2_SInt = 80,
    kFormatBGR10A2XR_SRGB = 81,
    kFormatBGR10A2XR_UNorm = 82,
    kFormatBGR10XR_SRGB = 83,
    kFormatBGR10XR_UNorm = 84,
    kFormatBGRA10XR_SRGB = 85,
    kFormatBGRA10XR_UNorm = 86,
    kFormatARGB8_SRGB = 87,
    kFormatARGB8_UNorm = 88,
    kFormatARGB32_SFloat = 89,
    kFormatD16_UNorm = 90,
    kFormatD24_UNorm = 91,
    kFormatD24_UNorm_S8_UInt = 92,
    kFormatD32_SFloat = 93,
    kFormatD32_SFloat_S8_UInt = 94,
    kFormatS8_UInt = 95,
    kFormatRGB_DXT1_SRGB = 96,
    kFormatRGB_DXT1_UNorm = 97,
    kFormatRGBA_DXT3_SRGB = 98,
    kFormatRGBA_DXT3_UNorm = 99,
    kFormatRGBA_DXT5_SRGB = 100,
    kFormatRGBA_DXT5_UNorm = 101,
    kFormatR_BC4_UNorm = 102,
    kFormatR_BC4_SNorm = 103,
    kFormatRG_BC5_UNorm = 104,
    kFormatRG_BC5_SNorm = 105,
    kFormatRGB_BC6H_UFloat = 106,
    kFormatRGB_BC6H_SFloat = 107,
    kFormatRGBA_BC7_SRGB = 108,
    kFormatRGBA_BC7_UNorm = 109,
    kFormatRGB_PVRTC_2BPP_SRGB = 110,
    kFormatRGB_PVRTC_2BPP_UNorm = 111,
    kFormatRGB_PVRTC_4BPP_SRGB = 112,
    kFormatRGB_PVRTC_4BPP_UNorm = 113,
    kFormatRGBA_PVRTC_2BPP_SRGB = 114,
    kFormatRGBA_PVRTC_2BPP_UNorm = 115,
    kFormatRGBA_PVRTC_4BPP_SRGB = 116,
    kFormatRGBA_PVRTC_4BPP_UNorm = 117,
    kFormatRGB_ETC_UNorm = 118,
    kFormatRGB_ETC2_SRGB = 119,
    kFormatRGB_ETC2_UNorm = 120,
    kFormatRGBA_ETC2_Punchthrough_SRGB = 121,
    kFormatRGBA_ETC2_Punchthrough_UNorm = 122,
    kFormatRGBA_ETC2_SRGB = 123,
    kFormatRGBA_ETC2_UNorm = 124,
    kFormatR_EAC_UNorm = 125,
    kFormatR_EAC_SNorm = 126,
    kFormatRG_EAC_UNorm = 127,
    kFormatRG_EAC_SNorm = 128,
    kFormatRGBA_ASTC4X4_SRGB = 129,
    kFormatRGBA_ASTC4X4_UNorm = 130,
    kFormatRGBA_ASTC5X5_SRGB = 131,
    kFormatRGBA_ASTC5X5_UNorm = 132,
    kFormatRGBA_ASTC6X6_SRGB = 133,
    kFormatRGBA_ASTC6X6_UNorm = 134,
    kFormatRGBA_ASTC8X8_SRGB = 135,
    kFormatRGBA_ASTC8X8_UNorm = 136,
    kFormatRGBA_ASTC10X10_SRGB = 137,
    kFormatRGBA_ASTC10X10_UNorm = 138,
    kFormatRGBA_ASTC12X12_SRGB = 139,
    kFormatRGBA_ASTC12X12_UNorm = 140,
    kFormatYUV2 = 141,
    kFormatDepthAuto = 142,
    kFormatShadowAuto = 143,
    kFormatVideoAuto = 144,
    kFormatRGBA_ASTC4X4_UFloat = 145,
    kFormatRGBA_ASTC5X5_UFloat = 146,
    kFormatRGBA_ASTC6X6_UFloat = 147,
    kFormatRGBA_ASTC8X8_UFloat = 148,
    kFormatRGBA_ASTC10X10_UFloat = 149,
    kFormatRGBA_ASTC12X12_UFloat = 150,
};

constexpr uint32_t kGraphicsFormatLast = 150;
constexpr uint32_t kGraphicsFormatCount = 151;

// Legacy render-texture format code of rows that have none (0 is a real code).
constexpr uint32_t kRenderTextureFormatNone = 29;

// Which stored component feeds an output channel; the last two read as constant zero and one.
enum FormatSwizzle : uint32_t
{
    kFormatSwizzleR = 0,
    kFormatSwizzleG = 1,
    kFormatSwizzleB = 2,
    kFormatSwizzleA = 3,
    kFormatSwizzle0 = 4,
    kFormatSwizzle1 = 5,
};

enum FormatPropertyFlags : uint32_t
{
    kFormatPropertyBlockBit = 0x1,
    // Components do not each fill whole bytes; the composed name starts with the stored name.
    kFormatPropertyPackedBit = 0x2,
    kFormatPropertySRGBBit = 0x4,
    kFormatPropertyNormBit = 0x8,
    kFormatPropertyUnsignedBit = 0x10,
    kFormatPropertySignedBit = 0x20,
    kFormatPropertyIntegerBit = 0x40,
    kFormatPropertyIEEE754Bit = 0x80,
    kFormatPropertyDepthBit = 0x100,
    kFormatPropertyStencilBit = 0x200,
    // Width and height are raised to the largest block dimension before sizes are computed.
    kFormatPropertyMinimumSizeBit = 0x400,
    // Alpha of at most two bits.
    kFormatPropertyAlphaTestBit = 0x1000,
};

struct GraphicsFormatDesc
{
    uint8_t blockSize; // bytes of one block (one pixel when uncompressed)
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    uint32_t swizzle[4]; // FormatSwizzle of output R, G, B, A
    uint32_t fallbackFormat;
    uint32_t alphaFormat;
    uint32_t linearFormat;
    uint32_t srgbFormat;
    uint32_t textureFormat;
    uint32_t renderTextureFormat;
    uint8_t colorComponents;
    uint8_t alphaComponents;
    const char* name; // empty where the composed name is built from the swizzle letters
    uint32_t flags;
};

extern const GraphicsFormatDesc kGraphicsFormatDescTable[kGraphicsFormatCount];

inline const GraphicsFormatDesc& GetDesc(uint32_t format)
{
    return kGraphicsFormatDescTable[format > kGraphicsFormatLast ? 0u : format];
}
inline bool IsValidFormat(uint32_t format)
{
    return format <= kGraphicsFormatLast;
}
inline bool HasAllFlags(uint32_t format, uint32_t bits)
{
    return (GetDesc(format).flags & bits) == bits;
}

inline uint32_t GetColorComponentCount(uint32_t format)
{
    return GetDesc(format).colorComponents;
}
inline uint32_t GetAlphaComponentCount(uint32_t format)
{
    return GetDesc(format).alphaComponents;
}
inline uint32_t GetBlockSize(uint32_t format)
{
    return GetDesc(format).blockSize;
}
inline uint32_t GetLinearFormat(uint32_t format)
{
    return GetDesc(format).linearFormat;
}
inline uint32_t GetSRGBFormat(uint32_t format)
{
    return GetDesc(format).srgbFormat;
}
inline uint32_t GetTextureFormatFromGraphicsFormat(uint32_t format)
{
    return GetDesc(format).textureFormat;
}
inline uint32_t GetRenderTextureFormatFromGraphicsFormat(uint32_t format)
{
    return GetDesc(format).renderTextureFormat;
}

inline bool IsCompressedFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyBlockBit);
}
inline bool IsSRGBFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertySRGBBit);
}
inline bool IsUNormFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyNormBit | kFormatPropertyUnsignedBit);
}
inline bool IsSNormFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyNormBit | kFormatPropertySignedBit);
}
inline bool IsIntegerFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyIntegerBit);
}
inline bool IsUIntFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyIntegerBit | kFormatPropertyUnsignedBit);
}
inline bool IsSIntFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyIntegerBit | kFormatPropertySignedBit);
}
inline bool IsFloatFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyIEEE754Bit);
}
inline bool IsDepthFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyDepthBit);
}
inline bool IsStencilFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyStencilBit);
}
inline bool IsAlphaTestFormat(uint32_t format)
{
    return HasAllFlags(format, kFormatPropertyAlphaTestBit);
}
// Uncompressed float rows whose components are each 4 (or 2) bytes.
bool IsFloat32Format(uint32_t format);
bool IsHalfFormat(uint32_t format);
// The 16-bit packed colour rows (RGBA4 to A1RGB5).
bool Is16BitPackedFormat(uint32_t format);

// Bytes of one row of blocks, in signed 32-bit arithmetic; 0 for kFormatNone.
int32_t GetRowSize(int32_t width, uint32_t format);
// 1, or the largest block dimension for the rows that carry the minimum-size flag.
uint32_t GetMinimumFormatSize(uint32_t format);

// Bytes of one 2D image; 0 when width or height is below 1.
uint64_t ComputeTextureSize(int32_t width, int32_t height, uint32_t format);
uint64_t ComputeTextureSizeForSlices(int32_t width, int32_t height, int32_t slices, uint32_t format);
uint64_t ComputeMipLevelSize(int32_t width, int32_t height, uint32_t format, int32_t mip);
uint64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t depth, uint32_t format, int32_t mipCount);
uint64_t ComputeMipChainSize(int32_t width, int32_t height, uint32_t format, int32_t mipCount);
// The same counted in whole blocks at every level.
uint64_t ComputeMipChainSizeInBlocks(int32_t width, int32_t height, int32_t depth, uint32_t format, int32_t mipCount);
uint64_t ComputeMipChainSizeInBlocks(int32_t width, int32_t height, uint32_t format, int32_t mipCount);
// Mip levels down to the format's minimum size; 0 when a dimension is 0.
int32_t ComputeMipmapCount(int32_t width, int32_t height, int32_t depth, uint32_t format);

// The display name that messages print for a format ("RGBA Compressed BC7 sRGB").
core::string GetFormatString(uint32_t format);
// Console line for a compressed format the device cannot sample.
void WarnDecompressingUnsupportedFormat(uint32_t format);

// Converts `count` images of width x height from one format to the other through the pixel blitter;
// source rows are packed, destination rows dstRowBytes apart. A compressed source has only its first image
// decoded, by the texture decompressor, in packed rows; its answer is the decompressor's. False, with
// nothing written, for a pair that neither can convert.
bool ConvertImages(uint32_t srcFormat, const void* src, uint32_t dstFormat, void* dst, int32_t dstRowBytes,
                   int32_t width, int32_t height, int32_t count);

// Multisample counts and the capability usage that stands for rendering with them: (usage, samples).
struct SampleCountUsage
{
    uint32_t usage;
    uint32_t samples;
};
constexpr uint32_t kSampleCountUsageCount = 4;
extern const SampleCountUsage kSampleCountUsageTable[kSampleCountUsageCount];
// Index of the entry with that sample count; 0 (the single-sample entry) when none has it.
uint32_t GetUsageForSampleCount(uint32_t samples);
