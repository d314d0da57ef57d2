/*
 * Checks the graphics format table and the functions that read it against expected values written
 * out by hand. Formats are plain row numbers from 0 to 150, and kComposedNames is indexed by the
 * same number, so its order has to follow the table exactly. Some tests walk the whole table for
 * names and structural rules, while others pick single formats for flags, sizes, mip chains and
 * the mapping to and from the older texture format codes. No test hands state to another, so they
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Support/LogCapture.h"

#include <cstdint>
#include <string>

namespace
{
// The display name of every format, as messages print it.
const char* const kComposedNames[kGraphicsFormatCount] = {
    "None",                                    // 0
    "R8 sRGB",                                 // 1
    "RG8 sRGB",                                // 2
    "RGB8 sRGB",                               // 3
    "RGBA8 sRGB",                              // 4
    "R8 UNorm",                                // 5
    "RG8 UNorm",                               // 6
    "RGB8 UNorm",                              // 7
    "RGBA8 UNorm",                             // 8
    "R8 SNorm",                                // 9
    "RG8 SNorm",                               // 10
    "RGB8 SNorm",                              // 11
    "RGBA8 SNorm",                             // 12
    "R8 UInt",                                 // 13
    "RG8 UInt",                                // 14
    "RGB8 UInt",                               // 15
    "RGBA8 UInt",                              // 16
    "R8 SInt",                                 // 17
    "RG8 SInt",                                // 18
    "RGB8 SInt",                               // 19
    "RGBA8 SInt",                              // 20
    "R16 UNorm",                               // 21
    "RG16 UNorm",                              // 22
    "RGB16 UNorm",                             // 23
    "RGBA16 UNorm",                            // 24
    "R16 SNorm",                               // 25
    "RG16 SNorm",                              // 26
    "RGB16 SNorm",                             // 27
    "RGBA16 SNorm",                            // 28
    "R16 UInt",                                // 29
    "RG16 UInt",                               // 30
    "RGB16 UInt",                              // 31
    "RGBA16 UInt",                             // 32
    "R16 SInt",                                // 33
    "RG16 SInt",                               // 34
    "RGB16 SInt",                              // 35
    "RGBA16 SInt",                             // 36
    "R32 UInt",                                // 37
    "RG32 UInt",                               // 38
    "RGB32 UInt",                              // 39
    "RGBA32 UInt",                             // 40
    "R32 SInt",                                // 41
    "RG32 SInt",                               // 42
    "RGB32 SInt",                              // 43
    "RGBA32 SInt",                             // 44
    "R16 SFloat",                              // 45
    "RG16 SFloat",                             // 46
    "RGB16 SFloat",                            // 47
    "RGBA16 SFloat",                           // 48
    "R32 SFloat",                              // 49
    "RG32 SFloat",                             // 50
    "RGB32 SFloat",                            // 51
    "RGBA32 SFloat",                           // 52
    "Luminance8 UNorm",                        // 53
    "Alpha8 UNorm",                            // 54
    "Alpha16 UNorm",                           // 55
    "BGR8 sRGB",                               // 56
    "BGRA8 sRGB",                              // 57
    "BGR8 UNorm",                              // 58
    "BGRA8 UNorm",                             // 59
    "BGR8 SNorm",                              // 60
    "BGRA8 SNorm",                             // 61
    "BGR8 UInt",                               // 62
    "BGRA8 UInt",                              // 63
    "BGR8 SInt",                               // 64
    "BGRA8 SInt",                              // 65
    "RGBA4 UNorm",                             // 66
    "BGRA4 UNorm",                             // 67
    "R5G6B5 UNorm",                            // 68
    "B5G6B5 UNorm",                            // 69
    "RGB5A1 UNorm",                            // 70
    "BGR5A1 UNorm",                            // 71
    "A1RGB5 UNorm",                            // 72
    "RGB9E5 UFloat",                           // 73
    "RG11B10 UFloat",                          // 74
    "RGB10A2 UNorm",                           // 75
    "RGB10A2 UInt",                            // 76
    "RGB10A2 SInt",                            // 77
    "BGR10A2 UNorm",                           // 78
    "BGR10A2 UInt",                            // 79
    "BGR10A2 SInt",                            // 80
    "BGR10A2XR sRGB",                          // 81
    "BGR10A2XR UNorm",                         // 82
    "BGR10XR sRGB",                            // 83
    "BGR10XR UNorm",                           // 84
    "BGRA10XR sRGB",                           // 85
    "BGRA10XR UNorm",                          // 86
    "ARGB8 sRGB",                              // 87
    "ARGB8 UNorm",                             // 88
    "ARGB32 SFloat",                           // 89
    "D16 UNorm",                               // 90
    "D24 UNorm",                               // 91
    "D24 UNorm S8 UInt",                       // 92
    "D32 SFloat",                              // 93
    "D32 SFloat S8 UInt",                      // 94
    "S8 UInt",                                 // 95
    "RGB Compressed DXT1 sRGB",                // 96
    "RGB Compressed DXT1 UNorm",               // 97
    "RGBA Compressed DXT3 sRGB",               // 98
    "RGBA Compressed DXT3 UNorm",              // 99
    "RGBA Compressed DXT5 sRGB",               // 100
    "RGBA Compressed DXT5 UNorm",              // 101
    "R Compressed BC4 UNorm",                  // 102
    "R Compressed BC4 SNorm",                  // 103
    "RG Compressed BC5 UNorm",                 // 104
    "RG Compressed BC5 SNorm",                 // 105
    "RGB Compressed BC6H UFloat",              // 106
    "RGB Compressed BC6H SFloat",              // 107
    "RGBA Compressed BC7 sRGB",                // 108
    "RGBA Compressed BC7 UNorm",               // 109
    "RGB Compressed PVRTC 2BPP sRGB",          // 110
    "RGB Compressed PVRTC 2BPP UNorm",         // 111
    "RGB Compressed PVRTC 4BPP sRGB",          // 112
    "RGB Compressed PVRTC 4BPP UNorm",         // 113
    "RGBA Compressed PVRTC 2BPP sRGB",         // 114
    "RGBA Compressed PVRTC 2BPP UNorm",        // 115
    "RGBA Compressed PVRTC 4BPP sRGB",         // 116
    "RGBA Compressed PVRTC 4BPP UNorm",        // 117
    "RGB Compressed ETC UNorm",                // 118
    "RGB Compressed ETC2 sRGB",                // 119
    "RGB Compressed ETC2 UNorm",               // 120
    "RGBA Compressed ETC2 punchthrough sRGB",  // 121
    "RGBA Compressed ETC2 punchthrough UNorm", // 122
    "RGBA Compressed ETC2 sRGB",               // 123
    "RGBA Compressed ETC2 UNorm",              // 124
    "R Compressed EAC UNorm",                  // 125
    "R Compressed EAC SNorm",                  // 126
    "RG Compressed EAC UNorm",                 // 127
    "RG Compressed EAC SNorm",                 // 128
    "RGBA Compressed ASTC4X4 sRGB",            // 129
    "RGBA Compressed ASTC4X4 UNorm",           // 130
    "RGBA Compressed ASTC5X5 sRGB",            // 131
    "RGBA Compressed ASTC5X5 UNorm",           // 132
    "RGBA Compressed ASTC6X6 sRGB",            // 133
    "RGBA Compressed ASTC6X6 UNorm",           // 134
    "RGBA Compressed ASTC8X8 sRGB",            // 135
    "RGBA Compressed ASTC8X8 UNorm",           // 136
    "RGBA Compressed ASTC10X10 sRGB",          // 137
    "RGBA Compressed ASTC10X10 UNorm",         // 138
    "RGBA Compressed ASTC12X12 sRGB",          // 139
    "RGBA Compressed ASTC12X12 UNorm",         // 140
    "YUV",                                     // 141
    "RGBA4",                                   // 142
    "RGBA4",                                   // 143
    "YUV",                                     // 144
    "RGBA Compressed ASTC4X4 UFloat",          // 145
    "RGBA Compressed ASTC5X5 UFloat",          // 146
    "RGBA Compressed ASTC6X6 UFloat",          // 147
    "RGBA Compressed ASTC8X8 UFloat",          // 148
    "RGBA Compressed ASTC10X10 UFloat",        // 149
    "RGBA Compressed ASTC12X12 UFloat",        // 150
};

// Row 0 is included, as None has a display name too. The array is sized by kGraphicsFormatCount,
// so a format added without a name leaves a null entry at the end and fails here, while a surplus
// name does not compile. Names are not unique: rows 142 and 143 both read "RGBA4", and 141 and 144
// both read "YUV", so a name cannot be turned back into a format.
TEST(GraphicsFormatTest, EveryRowComposesItsDisplayName)
{
    for (uint32_t format = 0; format < kGraphicsFormatCount; ++format)
        EXPECT_STREQ(kComposedNames[format], GetFormatString(format).c_str()) << "format " << format;
}

TEST(GraphicsFormatTest, DecompressionWarningNamesTheFormat)
{
    // The capture has to exist before the warning is issued, or the text would go past it.
    LogCapture log;
    WarnDecompressingUnsupportedFormat(kFormatRGB_ETC2_UNorm);
    EXPECT_EQ("WARNING: RGB Compressed ETC2 UNorm format is not supported, decompressing texture\n", log.Console());
    // The warning is expected as console text only; it must not also show up among the captured
    // log entries.
    EXPECT_TRUE(log.Entries().empty());
}

// The loop starts at 1, so the None row is not held to these rules. A new row has to satisfy all
// of them.
TEST(GraphicsFormatTest, RowsKeepTheInvariantsTheAccessorsRelyOn)
{
    for (uint32_t format = 1; format < kGraphicsFormatCount; ++format)
    {
        SCOPED_TRACE(format);
        const GraphicsFormatDesc& desc = GetDesc(format);
        // Image sizes are counted in whole blocks, so the block extents serve as divisors and must
        // not be zero. Uncompressed formats meet this with a block of one pixel.
        EXPECT_NE(0, desc.blockWidth);
        EXPECT_NE(0, desc.blockHeight);
        EXPECT_NE(0, desc.blockDepth);
        // A format may have colour without alpha or alpha without colour, as Alpha8 does, but not
        // neither.
        EXPECT_GE(desc.colorComponents + desc.alphaComponents, 1);
        // The mask 0x17ff has bits 0 to 10 and bit 12 set, and its complement picks out the rest.
        // A flag added outside those bits fails here until the mask is widened.
        EXPECT_EQ(0u, desc.flags & ~0x17ffu) << "bit 11 and bits 13 and up are never set";
        if (IsCompressedFormat(format))
        {
            // Compressed rows must bring their own name text; the other rows are not checked for
            // one.
            EXPECT_STRNE("", desc.name);
        }
        // Linear and sRGB forms are each other's partners or the row itself.
        EXPECT_TRUE(desc.linearFormat == format || GetSRGBFormat(desc.linearFormat) == format);
        // With rows 4 and 8, RGBA8 sRGB and UNorm, the sRGB partner of 8 is 4 and the linear
        // partner of 4 is 8 again. A format without a partner names itself. Two linear rows cannot
        // share one sRGB row, because that row can lead back to only one of them.
        EXPECT_TRUE(desc.srgbFormat == format || GetLinearFormat(desc.srgbFormat) == format);
        // Both links are row numbers themselves, so staying within the last format lets them be
        // looked up in the same table.
        EXPECT_LE(desc.fallbackFormat, kGraphicsFormatLast);
        EXPECT_LE(desc.alphaFormat, kGraphicsFormatLast);
    }
}

TEST(GraphicsFormatTest, ValuesBeyondTheTableReadAsNone)
{
    // The name list ends at 150, so 151 is the first value past it. 0xFFFFFFFF is the largest
    // 32-bit value, for which a bounds check that first added 1 would wrap to 0 and pass.
    for (uint32_t format : {151u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(format);
        EXPECT_FALSE(IsValidFormat(format));
        EXPECT_FALSE(IsCompressedFormat(format));
        EXPECT_EQ(0u, GetBlockSize(format));
        EXPECT_EQ(kRenderTextureFormatNone, GetRenderTextureFormatFromGraphicsFormat(format));
        EXPECT_STREQ("None", GetFormatString(format).c_str());
        // An ordinary 4 x 4 image still has no size here: an unknown format yields 0 bytes instead
        // of a division by a missing block extent.
        EXPECT_EQ(0u, ComputeTextureSize(4, 4, format));
        EXPECT_EQ(0, GetRowSize(16, format));
        EXPECT_EQ(0u, ComputeMipChainSizeInBlocks(4, 4, format, 3));
        EXPECT_FALSE(Is16BitPackedFormat(format));
    }
    // The last row is still valid, which pins the boundary from both sides together with 151
    // above.
    EXPECT_TRUE(IsValidFormat(150));
}

TEST(GraphicsFormatTest, FlagPredicates)
{
    // The rows below fill these fields by position. All twelve answers are bool, so two swapped
    // columns would still compile; a new predicate needs its field, its column and its check added
    // together.
    struct Case
    {
        uint32_t format;
        bool unorm, snorm, integer, uint, sint, floating, float32, half, depth, stencil, alphaTest, packed16;
    };
    const Case cases[] = {
        // format, unorm, snorm, integer, uint, sint, float, float32, half, depth, stencil, alpha test, packed 16
        {kFormatRGBA8_UNorm, true, false, false, false, false, false, false, false, false, false, false, false},
        {kFormatRG8_SNorm, false, true, false, false, false, false, false, false, false, false, false, false},
        {kFormatRGBA16_UInt, false, false, true, true, false, false, false, false, false, false, false, false},
        {kFormatR32_SInt, false, false, true, false, true, false, false, false, false, false, false, false},
        {kFormatRGBA32_SFloat, false, false, false, false, false, true, true, false, false, false, false, false},
        {kFormatRG16_SFloat, false, false, false, false, false, true, false, true, false, false, false, false},
        // Packed floats are neither 32-bit nor half per component.
        {kFormatRGB9E5_UFloat, false, false, false, false, false, true, false, false, false, false, false, false},
        {kFormatRGB_BC6H_UFloat, false, false, false, false, false, true, false, false, false, false, false, false},
        // Two 4-byte components: counts as a 32-bit float row.
        {kFormatD32_SFloat_S8_UInt, false, false, false, false, false, true, true, false, true, true, false, false},
        {kFormatS8_UInt, false, false, true, false, false, false, false, false, false, true, false, false},
        {kFormatRGB5A1_UNorm, true, false, false, false, false, false, false, false, false, false, true, true},
        {kFormatB5G6B5_UNorm, true, false, false, false, false, false, false, false, false, false, false, true},
        {kFormatRGBA_ETC2_Punchthrough_UNorm, true, false, false, false, false, false, false, false, false, false, true,
         false},
        // The depth-flagged RGBA4 rows are 16-bit but not among the packed colour rows.
        {kFormatDepthAuto, true, false, false, false, false, false, false, false, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(c.unorm, IsUNormFormat(c.format));
        EXPECT_EQ(c.snorm, IsSNormFormat(c.format));
        EXPECT_EQ(c.uint, IsUIntFormat(c.format));
        EXPECT_EQ(c.sint, IsSIntFormat(c.format));
        // This is not simply the union of the two checks before it: S8_UInt is expected to be an
        // integer format while being neither a UInt nor an SInt one. The combined
        // D32_SFloat_S8_UInt counts as float and not as integer, although it holds a stencil part.
        EXPECT_EQ(c.integer, IsIntegerFormat(c.format));
        EXPECT_EQ(c.floating, IsFloatFormat(c.format));
        EXPECT_EQ(c.float32, IsFloat32Format(c.format));
        // Half and 32-bit float exclude each other in these rows, and a float format may be
        // neither, as RGB9E5 shows.
        EXPECT_EQ(c.half, IsHalfFormat(c.format));
        EXPECT_EQ(c.depth, IsDepthFormat(c.format));
        // Depth and stencil are independent answers: S8_UInt has stencil alone, kFormatDepthAuto
        // depth alone, and D32_SFloat_S8_UInt both.
        EXPECT_EQ(c.stencil, IsStencilFormat(c.format));
        // Expected for RGB5A1 and punchthrough ETC2, whose alpha is a single bit, but not for
        // RGBA8 with its full alpha channel.
        EXPECT_EQ(c.alphaTest, IsAlphaTestFormat(c.format));
        EXPECT_EQ(c.packed16, Is16BitPackedFormat(c.format));
    }
}

TEST(GraphicsFormatTest, RelatedFormatsAndLegacyCodes)
{
    EXPECT_EQ(8u, GetLinearFormat(4));
    EXPECT_EQ(4u, GetSRGBFormat(8));
    // R8 SNorm has no sRGB form and answers with itself, so a caller can ask without first
    // checking that a partner exists.
    EXPECT_EQ(9u, GetSRGBFormat(9));
    // The older code does not record the colour space: BGRA8 sRGB gives 14 here, and the linear
    // row 59 gives 14 as well in the round trip of the last test.
    EXPECT_EQ(14u, GetTextureFormatFromGraphicsFormat(kFormatBGRA8_SRGB));
    // Render texture formats and texture formats are separate numberings. BGRA8 is 20 in this one
    // and 14 in the other, and the 21 in the next two checks belongs to a different list each
    // time.
    EXPECT_EQ(20u, GetRenderTextureFormatFromGraphicsFormat(kFormatBGRA8_UNorm));
    EXPECT_EQ(21u, GetRenderTextureFormatFromGraphicsFormat(kFormatVideoAuto));
    EXPECT_EQ(21u, GetTextureFormatFromGraphicsFormat(kFormatYUV2));
    EXPECT_EQ(3u, GetColorComponentCount(kFormatRGBA8_UNorm));
    EXPECT_EQ(1u, GetAlphaComponentCount(kFormatRGBA8_UNorm));
    // The minimum size is a side length in pixels and need not equal the block size. PVRTC 2BPP
    // needs 16, EAC needs its block of 4, and DXT1 allows 1 although its blocks are 4 x 4, so its
    // mip chains can run down to a single pixel.
    EXPECT_EQ(16u, GetMinimumFormatSize(kFormatRGB_PVRTC_2BPP_UNorm));
    EXPECT_EQ(4u, GetMinimumFormatSize(kFormatR_EAC_UNorm));
    EXPECT_EQ(1u, GetMinimumFormatSize(kFormatRGB_DXT1_UNorm));
}

TEST(GraphicsFormatTest, ImageSizes)
{
    struct Case
    {
        int32_t width, height;
        uint32_t format;
        // The size is 64 bits wide because the last case does not fit in 32.
        uint64_t bytes;
    };
    // Each side is raised to the format's minimum, rounded up to whole blocks, and the block count
    // is multiplied by the bytes per block. For 1 x 1 in PVRTC 2BPP that means 16 x 16 pixels, 2 x
    // 4 blocks of 8 x 4, and 8 blocks of 8 bytes, so 64. A 13 x 13 ASTC12X12 image spills into 2 x
    // 2 blocks of 16 bytes, also 64. Zero or negative sides give 0 and are not raised. At 65536 x
    // 65536 the pixel count alone is 2^32, so the product has to be formed in 64 bits.
    const Case cases[] = {
        {5, 5, kFormatRGB_ETC2_UNorm, 32}, // whole 4 x 4 blocks: four of 8 bytes
        {5, 5, kFormatRGB_ETC_UNorm, 32},
        {6, 2, kFormatRGBA_ETC2_UNorm, 32}, // two blocks of 16 bytes
        {1, 1, kFormatR_EAC_UNorm, 8},
        {7, 9, kFormatRG_EAC_SNorm, 96}, // 2 x 3 blocks of 16 bytes
        {5, 5, kFormatRGBA_ETC2_Punchthrough_UNorm, 32},
        {5, 5, kFormatRGB_DXT1_UNorm, 32},       // four whole blocks
        {1, 1, kFormatRGB_PVRTC_2BPP_UNorm, 64}, // raised to the minimum size 16
        {1, 1, kFormatRGBA_PVRTC_4BPP_UNorm, 32},
        {7, 3, kFormatRGBA8_UNorm, 84},
        {4, 4, kFormatYUV2, 32},
        {13, 13, kFormatRGBA_ASTC12X12_UNorm, 64},
        {0, 4, kFormatRGBA8_UNorm, 0},
        {4, -1, kFormatRGBA8_UNorm, 0},
        {65536, 65536, kFormatRGBA32_SFloat, 68719476736ull}, // beyond 32 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.bytes, ComputeTextureSize(c.width, c.height, c.format))
            << c.width << "x" << c.height << " format " << c.format;

    EXPECT_EQ(3u * 84u, ComputeTextureSizeForSlices(7, 3, 3, kFormatRGBA8_UNorm));
    // Seven pixels of 4 bytes make 28, with no padding added to the row.
    EXPECT_EQ(28, GetRowSize(7, kFormatRGBA8_UNorm));
    // For a compressed format a row is a row of blocks: 8 pixels are two DXT1 blocks of 8 bytes,
    // which cover four pixel rows.
    EXPECT_EQ(16, GetRowSize(8, kFormatRGB_DXT1_UNorm));
}

TEST(GraphicsFormatTest, MipLevelsAndChains)
{
    EXPECT_EQ(1, ComputeMipmapCount(1, 1, 1, kFormatRGBA8_UNorm));
    // One zero extent is enough for no levels at all, even though the other two are 4.
    EXPECT_EQ(0, ComputeMipmapCount(0, 4, 4, kFormatRGBA8_UNorm));
    EXPECT_EQ(9, ComputeMipmapCount(256, 256, 1, kFormatRGBA8_UNorm));
    // Depth counts like width and height: the largest of the three sides decides, here 256 down to
    // 1 in nine levels.
    EXPECT_EQ(9, ComputeMipmapCount(1, 1, 256, kFormatRGBA8_UNorm));
    // The chain stops at the minimum size of the format: 256, 128, 64, 32 and 16 are five levels.
    EXPECT_EQ(5, ComputeMipmapCount(256, 256, 1, kFormatRGB_PVRTC_2BPP_UNorm));
    // The longer side alone decides: 256 halves to 4 in seven levels, while the shorter side has
    // by then gone from 100 to 1.
    EXPECT_EQ(7, ComputeMipmapCount(256, 100, 1, kFormatRGB_ETC_UNorm));

    // Each level at least 1 pixel: 8x2, 4x1, 2x1, 1x1.
    EXPECT_EQ(8u, ComputeMipLevelSize(8, 2, kFormatRGBA8_UNorm, 2));
    // The last argument here is a number of levels, while ComputeMipLevelSize takes a level index
    // counted from 0. The four levels hold 23 pixels, so 92 bytes.
    EXPECT_EQ((16u + 4u + 2u + 1u) * 4u, ComputeMipChainSize(8, 2, kFormatRGBA8_UNorm, 4));
    // Depth halves per level as well: 4x4x4, 2x2x2, 1x1x1.
    EXPECT_EQ(64u + 8u + 1u, ComputeMipChainSize(4, 4, 4, kFormatR8_UNorm, 3));
    // DXT1 8x8: 4 blocks, then 1, then 1.
    EXPECT_EQ((4u + 1u + 1u) * 8u, ComputeMipChainSizeInBlocks(8, 8, kFormatRGB_DXT1_UNorm, 3));
    EXPECT_EQ(0u, ComputeMipChainSizeInBlocks(8, 8, kFormatRGB_DXT1_UNorm, 0));
    // A negative level count gives an empty chain, just as 0 does above.
    EXPECT_EQ(0u, ComputeMipChainSize(8, 8, kFormatRGBA8_UNorm, -1));
    // Levels beyond the width of the type stay at one pixel.
    EXPECT_EQ(4u, ComputeMipLevelSize(8, 8, kFormatRGBA8_UNorm, 40));
}

TEST(GraphicsFormatTest, SampleCountUsage)
{
    // Each pair is a sample count and the expected index. 2, 4 and 8 samples have rows of their
    // own; 1 sample and counts without a row, such as 3, 16 and 0, share row 0.
    const uint32_t expected[][2] = {{1, 0}, {2, 1}, {4, 2}, {8, 3}, {3, 0}, {16, 0}, {0, 0}};
    for (const auto& e : expected)
        EXPECT_EQ(e[1], GetUsageForSampleCount(e[0])) << e[0] << " samples";
    // The function returns an index into this table and not the usage value itself: 4 samples give
    // index 2, and that row holds 11.
    EXPECT_EQ(11u, kSampleCountUsageTable[GetUsageForSampleCount(4)].usage);
}

TEST(GraphicsFormatTest, LegacyTextureFormatsMapToGraphicsFormats)
{
    struct Case
    {
        TextureFormat format;
        uint32_t linear, srgb;
    };
    // The columns are the texture format code, then the row for linear and for sRGB use. Code 4
    // gives 8 or 4, while code 1, Alpha8, has no sRGB form and gives 54 both times. Code 34 is
    // ETC, which has no sRGB row, so it turns to the ETC2 one, 119; ETC2 decoders read ETC data.
    // Codes 37 and 57 are gaps inside the range, 71 is the last code in use, and 72 and 1000 lie
    // beyond it; the unmapped ones give 0.
    const Case cases[] = {
        {0, 0, 0},      {1, 54, 54},    {4, 8, 4},      {5, 88, 87}, {14, 59, 57},
        {21, 141, 141}, {28, 97, 96},   {34, 118, 119}, {37, 0, 0},  {57, 0, 0},
        {61, 124, 124}, {65, 124, 123}, {71, 150, 150}, {72, 0, 0},  {1000, 0, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.linear, TextureFormatToGraphicsFormat(c.format, false)) << c.format;
        EXPECT_EQ(c.srgb, TextureFormatToGraphicsFormat(c.format, true)) << c.format;
    }
    // Every texture format with a graphics format maps back to itself; the crunched codes and the aliases 60 and
    // 61 share their counterparts' rows.
    for (TextureFormat t = 1; t < 72; ++t)
    {
        uint32_t g = TextureFormatToGraphicsFormat(t, false);
        // Codes that have no graphics format, such as 37 and 57, have nothing to map back from.
        if (g == 0)
            continue;
        uint32_t back = GetTextureFormatFromGraphicsFormat(g);
        // Codes 61 and 65 both lead to row 124, and a row can name only one code on the way back,
        // so a strict round trip cannot hold for codes that share a row.
        const bool crunched = t == 28 || t == 29 || t == 64 || t == 65;
        if (!crunched && t != 60 && t != 61)
        {
            EXPECT_EQ(t, back) << "texture format " << t;
        }
    }
}
} // namespace
