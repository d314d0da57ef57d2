/*
 * Answers questions about texture format codes from constant tables built at compile time: a pair
 * of graphics formats and a pixel size for each code, and bit sets for yes-or-no properties. The
 * sizes build on one another: a pixel size gives a row, rows or blocks give a level, and levels
 * add up to a mip chain. Codes a table doesn't cover give 0 or false, or come back unchanged from
 * the two functions that map one code to another. The last function is apart from this and
 * collects the values to bind from a live texture.
 */
#include "Runtime/Graphics/TextureFormat.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstddef>
#include <initializer_list>

namespace
{
// One row of the table below. A row whose linear half is 0 marks a code with no graphics format,
// and that 0 is what the lookup returns.
struct LinearAndSRGB
{
    uint32_t linear;
    uint32_t srgb; // 0: no sRGB form
};

// Indexed by texture format. The crunched codes 28, 29, 64 and 65 share their plain counterparts' rows.
const LinearAndSRGB kTextureFormats[] = {
    {0, 0},     // 0
    {54, 0},    // 1
    {67, 0},    // 2
    {7, 3},     // 3
    {8, 4},     // 4
    {88, 87},   // 5
    {89, 0},    // 6
    {69, 0},    // 7
    {58, 56},   // 8
    {21, 0},    // 9
    {97, 96},   // 10
    {99, 98},   // 11
    {101, 100}, // 12
    {66, 0},    // 13
    {59, 57},   // 14
    {45, 0},    // 15
    {46, 0},    // 16
    {48, 0},    // 17
    {49, 0},    // 18
    {50, 0},    // 19
    {52, 0},    // 20
    {141, 0},   // 21
    {73, 0},    // 22
    {51, 0},    // 23
    {106, 0},   // 24
    {109, 108}, // 25
    {102, 0},   // 26
    {104, 0},   // 27
    {97, 96},   // 28
    {101, 100}, // 29
    {111, 110}, // 30
    {115, 114}, // 31
    {113, 112}, // 32
    {117, 116}, // 33
    {118, 119}, // 34
    {0, 0},     // 35
    {0, 0},     // 36
    {0, 0},     // 37
    {0, 0},     // 38
    {0, 0},     // 39
    {0, 0},     // 40
    {125, 0},   // 41
    {126, 0},   // 42
    {127, 0},   // 43
    {128, 0},   // 44
    {120, 119}, // 45
    {122, 121}, // 46
    {124, 123}, // 47
    {130, 129}, // 48
    {132, 131}, // 49
    {134, 133}, // 50
    {136, 135}, // 51
    {138, 137}, // 52
    {140, 139}, // 53
    {0, 0},     // 54
    {0, 0},     // 55
    {0, 0},     // 56
    {0, 0},     // 57
    {0, 0},     // 58
    {0, 0},     // 59
    {118, 0},   // 60
    {124, 0},   // 61
    {6, 0},     // 62
    {5, 0},     // 63
    {118, 119}, // 64
    {124, 123}, // 65
    {145, 0},   // 66
    {146, 0},   // 67
    {147, 0},   // 68
    {148, 0},   // 69
    {149, 0},   // 70
    {150, 0},   // 71
};
constexpr uint32_t kTextureFormatRows = sizeof(kTextureFormats) / sizeof(kTextureFormats[0]);
// The same 72 is built into TextureFormatSet, whose 64 + 8 bits hold codes 0 to 71, so a new code
// needs a wider set as well as a new row.
static_assert(kTextureFormatRows == 72, "one row per legacy texture format");

namespace texture_format_sets
{
// Bytes per pixel by code; compressed codes and gaps are 0.
constexpr uint8_t kTextureFormatBytes[kTextureFormatRows] = {
    0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 4, 12, 0, 0, 0,  0, 0, 0, // 20-29
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 50-59
    0,  0, 2, 1,  0, 0, 0,  0, 0, 0, // 60-69
    0,  0,                           // 70-71
};
// The image-only codes 1000 (ABGR 8-bit), 1001 (8-bit luminance), 1002 (1-5-5-5).
constexpr uint8_t kImageFormatBytes[3] = {4, 1, 2};

// One bit per code 0-71 and one per image code 1000-1002: a fixed list of members.
struct TextureFormatSet
{
    uint64_t low;   // 0-63
    uint8_t high;   // 64-71
    uint8_t images; // 1000-1002
};

// Both ends of a pair are included: {15, 17} sets bits 15, 16 and 17 of low. Codes with no bit of
// their own are dropped silently.
constexpr TextureFormatSet MakeSet(std::initializer_list<uint32_t> ranges)
{
    // Pairs of first and last code.
    TextureFormatSet set{0, 0, 0};
    const uint32_t* r = ranges.begin();
    // The bound i + 1 keeps the read of the pair's second half inside the list; an empty list
    // gives an empty set.
    for (size_t i = 0; i + 1 < ranges.size(); i += 2)
        for (uint32_t c = r[i]; c <= r[i + 1]; ++c)
        {
            if (c < 64)
                set.low |= uint64_t(1) << c;
            else if (c < 72)
                set.high = uint8_t(set.high | (1u << (c - 64)));
            else if (c >= 1000 && c <= 1002)
                set.images = uint8_t(set.images | (1u << (c - 1000)));
        }
    return set;
}

// The range tests come before the shifts because shifting by the width of the type or more is
// undefined. Codes between 72 and 999, or above 1002, belong to no set.
constexpr bool InSet(const TextureFormatSet& set, TextureFormat code)
{
    if (code < 64)
        return (set.low >> code) & 1u;
    if (code < 72)
        return (set.high >> (code - 64)) & 1u;
    if (code >= 1000 && code <= 1002)
        return (set.images >> (code - 1000)) & 1u;
    return false;
}

// Leaves out 0, 35 to 40, 54 to 61 and 1001, although some of these have a graphics format or a
// pixel size in the tables above.
constexpr TextureFormatSet kValidSet = MakeSet({1, 34, 41, 53, 62, 71, 1000, 1000, 1002, 1002});
constexpr TextureFormatSet kCompressedSet = MakeSet({10, 12, 24, 34, 41, 53, 64, 71});
// The half and float sets together, plus 22, 24 and 66 to 71. Those extra codes are HDR yet answer
// false to both the half and the float question.
constexpr TextureFormatSet kHDRSet = MakeSet({6, 6, 15, 20, 22, 24, 66, 71});
constexpr TextureFormatSet kHalfSet = MakeSet({15, 17});
constexpr TextureFormatSet kFloatSet = MakeSet({6, 6, 18, 20, 23, 23});
constexpr TextureFormatSet kAlphaSet =
    MakeSet({1, 2, 4, 6, 11, 14, 17, 17, 20, 20, 25, 25, 29, 29, 31, 31, 33, 33, 46, 53, 65, 71});
constexpr TextureFormatSet kBlockWidth4Set = MakeSet({10, 12, 24, 29, 34, 34, 41, 47, 64, 65});
static_assert(!InSet(kValidSet, 1001) && InSet(kValidSet, 1000) && !InSet(kValidSet, 54));
// Code 48 is compressed but reports a block width of 1, so a block width of 1 doesn't mean
// uncompressed.
static_assert(InSet(kCompressedSet, 48) && !InSet(kBlockWidth4Set, 48));

// Rounds up, so a partly filled block counts whole: 5 pixels in blocks of 4 give (5 + 3) / 4 = 2.
// The 64-bit operands keep the added d - 1 from overflowing for the largest 32-bit width.
uint64_t CeilDiv(int64_t n, int64_t d)
{
    return uint64_t((n + d - 1) / d);
}
} // namespace texture_format_sets
} // namespace

uint32_t TextureFormatToGraphicsFormat(TextureFormat format, bool sRGB)
{
    // The code is unsigned, so this one test guards the array; the image codes 1000 to 1002 also
    // end here.
    if (format >= kTextureFormatRows)
        return 0;
    const LinearAndSRGB& row = kTextureFormats[format];
    // Code 4 gives 4 with sRGB and 8 without. Code 15 has no sRGB form and gives 45 both ways.
    return sRGB && row.srgb != 0 ? row.srgb : row.linear;
}

uint32_t GetBytesFromTextureFormat(TextureFormat format)
{
    if (format < kTextureFormatRows)
        return texture_format_sets::kTextureFormatBytes[format];
    if (format >= 1000 && format <= 1002)
        return texture_format_sets::kImageFormatBytes[format - 1000];
    return 0;
}

uint32_t GetRowBytesFromWidthAndFormat(int32_t width, TextureFormat format)
{
    return width > 0 ? uint32_t(width) * GetBytesFromTextureFormat(format) : 0;
}

uint32_t GetTextureFormatTailBytes(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(TextureFormat format)
{
    return texture_format_sets::InSet(texture_format_sets::kValidSet, format);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return texture_format_sets::InSet(texture_format_sets::kCompressedSet, format);
}

bool IsHDRTextureFormat(TextureFormat format)
{
    return texture_format_sets::InSet(texture_format_sets::kHDRSet, format);
}

bool IsHalfTextureFormat(TextureFormat format)
{
    return texture_format_sets::InSet(texture_format_sets::kHalfSet, format);
}

bool IsFloatTextureFormat(TextureFormat format)
{
    return texture_format_sets::InSet(texture_format_sets::kFloatSet, format);
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    return texture_format_sets::InSet(texture_format_sets::kAlphaSet, format);
}

int32_t GetTextureFormatBlockWidth(TextureFormat format)
{
    return texture_format_sets::InSet(texture_format_sets::kBlockWidth4Set, format) ? 4 : 1;
}

int32_t GetMinimumTextureSize(TextureFormat format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    return GetTextureFormatBlockWidth(format);
}

// GetTextureLevelSize gives 0 for these four crunched codes, which have neither a block case nor a
// pixel size. Pass it the code returned here to get the size of the decoded blocks.
TextureFormat GetUncrunchedFormat(TextureFormat format)
{
    switch (format)
    {
    case 28:
        return 10;
    case 29:
        return 12;
    case 64:
        return 34;
    case 65:
        return 47;
    default:
        return format;
    }
}

// Codes 54 to 59 are not in the valid set and have a level size of 0, so convert them before
// asking either question.
TextureFormat UpgradeLegacyASTCFormat(TextureFormat format)
{
    return format >= 54 && format <= 59 ? format - 6 : format;
}

uint64_t GetTextureLevelSize(int32_t width, int32_t height, TextureFormat format)
{
    using texture_format_sets::CeilDiv;
    if (width <= 0 || height <= 0)
        return 0;
    const int64_t w = width, h = height;
    switch (format)
    {
    case 10:
    case 26:
    case 34:
    case 41:
    case 42:
    case 45:
    case 46:
        // 8 bytes for each 4 x 4 block. A 5 x 5 level takes 2 x 2 blocks, 32 bytes, and a 1 x 1
        // level still takes a whole block.
        return 8 * CeilDiv(w, 4) * CeilDiv(h, 4);
    case 11:
    case 12:
    case 24:
    case 25:
    case 27:
    case 43:
    case 44:
    case 47:
    case 48:
    case 66:
        return 16 * CeilDiv(w, 4) * CeilDiv(h, 4);
    case 30:
    case 31:
        // Blocks cover 8 x 4 pixels here, and the clamps to 16 x 8 keep at least 2 x 2 of them: a
        // 4 x 4 level takes 2 * (2 * 8) = 32 bytes.
        return CeilDiv(h > 8 ? h : 8, 4) * (CeilDiv(w > 16 ? w : 16, 8) * 8);
    case 32:
    case 33:
        return CeilDiv(w > 8 ? w : 8, 4) * CeilDiv(h > 8 ? h : 8, 4) * 8;
    case 21:
        return 2 * uint64_t(w) * uint64_t(h);
    default:
        break;
    }
    // Edges of the square ASTC blocks from 5 x 5 up; the 4 x 4 codes 48 and 66 were handled in the
    // switch. Every block is 16 bytes, so code 51 (edge 8) at 100 x 50 takes 16 * 13 * 7 = 1456.
    static const int32_t kASTCEdges[] = {5, 6, 8, 10, 12};
    if (format >= 49 && format <= 53)
        return 16 * CeilDiv(w, kASTCEdges[format - 49]) * CeilDiv(h, kASTCEdges[format - 49]);
    if (format >= 67 && format <= 71)
        return 16 * CeilDiv(w, kASTCEdges[format - 67]) * CeilDiv(h, kASTCEdges[format - 67]);
    // The height is widened before multiplying: 16384 x 16384 pixels of 16 bytes make exactly
    // 2^32, which 32 bits would wrap to 0.
    return uint64_t(h) * GetRowBytesFromWidthAndFormat(width, format);
}

// Adds up the levels before the wanted one, so level 0 is at offset 0. For 4 x 4 in code 4, level
// 5 is at 64 + 16 + 3 * 4 = 92.
uint64_t GetMipChainOffset(int32_t width, int32_t height, TextureFormat format, int32_t level)
{
    if (width <= 0 || height <= 0)
        return 0;
    uint64_t total = 0;
    for (int32_t k = 0; k < level; ++k)
    {
        // Shifting a 32-bit value by 32 or more is undefined, hence the cap; a side is already 0
        // by then.
        const int32_t w = k < 31 ? width >> k : 0, h = k < 31 ? height >> k : 0;
        if (w <= 1 && h <= 1)
        {
            // Every further level is 1 x 1.
            total += uint64_t(level - k) * GetTextureLevelSize(1, 1, format);
            break;
        }
        // The shorter side reaches 0 first and is held at 1: 8 x 2 continues as 4 x 1, 2 x 1, 1 x
        // 1.
        total += GetTextureLevelSize(w > 1 ? w : 1, h > 1 ? h : 1, format);
    }
    return total;
}

uint64_t GetMipChainSize(int32_t width, int32_t height, TextureFormat format)
{
    const int32_t largest = width > height ? width : height;
    int32_t levels = 0;
    // Counts the bits of the longer side, which is the number of levels down to 1 x 1: 8 gives 4.
    // A side of 0 or less gives no levels.
    while (levels < 31 && (largest >> levels) > 0)
        ++levels;
    return GetMipChainOffset(width, height, format, levels);
}

void GetTextureBindingInfo(const Texture* texture, bool raw, TextureBindingInfo& info)
{
    // Resetting first means nothing of an earlier texture stays in info when the texture is null.
    info = TextureBindingInfo{};
    if (texture == nullptr)
        return;
    info.textureID = raw ? texture->GetTextureID() : texture->GetCurrentTextureID();
    info.dimension = texture->GetDimension();
    info.auxiliary = texture->GetAuxiliaryValue();
    info.multisampled = texture->IsMultisampled() ? 1 : 0;
    info.texelSize[0] = texture->GetTexelSizeX();
    info.texelSize[1] = texture->GetTexelSizeY();
    // Only the ID and this size depend on raw; the texel size in the first two entries comes from
    // the same getters either way.
    info.texelSize[2] = float(raw ? texture->GetDataWidth() : texture->GetCurrentWidth());
    info.texelSize[3] = float(raw ? texture->GetDataHeight() : texture->GetCurrentHeight());
    // Both the active colour space and the texture's stored one must be 1 for the decode values to
    // be the gamma-correct ones.
    const bool gammaCorrect = GetActiveColorSpace() == 1 && texture->GetStoredColorSpace() == 1;
    GetTextureDecodeValues(texture->GetUsageMode(), gammaCorrect, info.decodeValues);
}
