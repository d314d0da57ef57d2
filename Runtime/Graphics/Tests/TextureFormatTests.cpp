/*
 * Pins the texture format helpers to literal tables, so a changed rule shows up as a named format
 * code. The first tests sweep code ranges, with AllCodes supplying the inputs and Range and Union
 * building the expected sets. The next ones check byte sizes for single levels and whole mip
 * chains, including empty, negative and very large dimensions. The last test fills binding info
 * from a texture whose own and current properties differ, once per colour space.
 */
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/FixedTexture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

namespace
{
// Every code of the legacy table and the image codes, with a few beyond.
std::vector<uint32_t> AllCodes()
{
    // Gives 82 codes: 76 from 0 to 75, five around the image codes, and the largest uint32_t,
    // which lies far past the end of a lookup table.
    std::vector<uint32_t> codes;
    for (uint32_t c = 0; c <= 75; ++c)
        codes.push_back(c);
    for (uint32_t c = 999; c <= 1003; ++c)
        codes.push_back(c);
    codes.push_back(0xFFFFFFFFu);
    return codes;
}

// Both ends are included, so Range(10, 12) is {10, 11, 12}. The last value must be below
// 0xFFFFFFFF, or the counter wraps and the loop never ends.
std::set<uint32_t> Range(uint32_t first, uint32_t last)
{
    std::set<uint32_t> s;
    for (uint32_t c = first; c <= last; ++c)
        s.insert(c);
    return s;
}

// Overlapping parts merge, since a set keeps one copy of each code. Single codes can be passed as
// a braced list beside the ranges.
std::set<uint32_t> Union(std::initializer_list<std::set<uint32_t>> parts)
{
    std::set<uint32_t> s;
    for (const std::set<uint32_t>& p : parts)
        s.insert(p.begin(), p.end());
    return s;
}

// Pairs a predicate with the complete list of codes it accepts; the name appears in the failure
// message.
struct SetCase
{
    const char* name;
    bool (*predicate)(TextureFormat);
    std::set<uint32_t> members;
};

// Checks both directions: a listed code must be accepted and an unlisted one refused. Code 54, for
// instance, is in none of the six lists, so all six predicates must return false for it.
TEST(TextureFormatTest, EachSetHoldsExactlyItsListedCodes)
{
    const SetCase cases[] = {
        {"valid", &IsValidTextureFormat, Union({Range(1, 34), Range(41, 53), Range(62, 71), {1000, 1002}})},
        {"compressed", &IsCompressedTextureFormat, Union({Range(10, 12), Range(24, 34), Range(41, 53), Range(64, 71)})},
        {"HDR", &IsHDRTextureFormat, Union({{6}, Range(15, 20), Range(22, 24), Range(66, 71)})},
        {"half", &IsHalfTextureFormat, Range(15, 17)},
        {"float", &IsFloatTextureFormat, {6, 18, 19, 20, 23}},
        {"alpha", &HasAlphaTextureFormat,
         Union({{1, 2, 4, 5, 6}, Range(11, 14), {17, 20, 25, 29, 31, 33}, Range(46, 53), Range(65, 71)})},
    };
    for (const SetCase& c : cases)
        for (uint32_t code : AllCodes())
            EXPECT_EQ(c.members.count(code) != 0, c.predicate(code)) << c.name << " " << code;
}

TEST(TextureFormatTest, BytesPerPixelAndTheRowAndTailBytesFollowFromThem)
{
    // Starts at zero, so a code not assigned below is expected to have no per-pixel size. That
    // covers the block-compressed codes such as 10.
    std::vector<uint32_t> bytes(76, 0);
    for (uint32_t c : {1, 63})
        bytes[c] = 1;
    for (uint32_t c : {2, 7, 9, 13, 15, 21, 62})
        bytes[c] = 2;
    for (uint32_t c : {3, 8})
        bytes[c] = 3;
    for (uint32_t c : {4, 5, 14, 16, 18, 22})
        bytes[c] = 4;
    for (uint32_t c : {17, 19})
        bytes[c] = 8;
    bytes[23] = 12;
    for (uint32_t c : {6, 20})
        bytes[c] = 16;
    for (uint32_t c = 0; c < bytes.size(); ++c)
    {
        EXPECT_EQ(bytes[c], GetBytesFromTextureFormat(c)) << c;
        // A width of 7 makes the product easy to tell from the pixel size: code 3 gives 3 bytes
        // per pixel and 21 per row.
        EXPECT_EQ(bytes[c] * 7, GetRowBytesFromWidthAndFormat(7, c)) << c;
        EXPECT_EQ(IsCompressedTextureFormat(c) ? 0u : bytes[c], GetTextureFormatTailBytes(c)) << c;
    }
    // The image codes: 1001 has a size but is not a valid texture format; 1000 is both.
    EXPECT_EQ(4u, GetBytesFromTextureFormat(1000));
    EXPECT_TRUE(IsValidTextureFormat(1000));
    EXPECT_EQ(1u, GetBytesFromTextureFormat(1001));
    EXPECT_FALSE(IsValidTextureFormat(1001));
    EXPECT_EQ(2u, GetBytesFromTextureFormat(1002));
    EXPECT_EQ(0u, GetBytesFromTextureFormat(1003));
    EXPECT_EQ(4u, GetTextureFormatTailBytes(4));
    EXPECT_EQ(0u, GetTextureFormatTailBytes(10));
    // A negative width counts as an empty row; it must not give -12 converted to a huge unsigned
    // number.
    EXPECT_EQ(0u, GetRowBytesFromWidthAndFormat(-3, 4));
}

TEST(TextureFormatTest, BlockWidthsMinimumSizesAndCodeUpgrades)
{
    // Codes with 4 x 4 blocks. Codes 30 to 33 are left out: their block width is expected to be 1
    // even though their minimum size is larger.
    const std::set<uint32_t> fours = Union({Range(10, 12), Range(24, 29), {34}, Range(41, 47), {64, 65}});
    for (uint32_t code : AllCodes())
    {
        EXPECT_EQ(fours.count(code) ? 4 : 1, GetTextureFormatBlockWidth(code)) << code;
        // The special cases come before the general one. Code 30 expects 16, code 32 expects 8,
        // code 10 expects 4 and code 4 expects 1.
        const int32_t minimum = code == 30 || code == 31   ? 16
                                : code == 32 || code == 33 ? 8
                                : fours.count(code)        ? 4
                                                           : 1;
        EXPECT_EQ(minimum, GetMinimumTextureSize(code)) << code;
    }
    // ASTC is compressed but its block width and minimum size are 1 by these rules.
    for (uint32_t code = 48; code <= 53; ++code)
    {
        EXPECT_TRUE(IsCompressedTextureFormat(code));
        EXPECT_EQ(1, GetTextureFormatBlockWidth(code));
    }
    // The first four pairs map a crunched code to its plain counterpart. The last two show that
    // other codes, compressed or not, come back unchanged.
    const std::pair<uint32_t, uint32_t> uncrunched[] = {{28, 10}, {29, 12}, {64, 34}, {65, 47}, {47, 47}, {4, 4}};
    for (const auto& [from, to] : uncrunched)
        EXPECT_EQ(to, GetUncrunchedFormat(from)) << from;
    // Six legacy codes shift down by 6, so 54 becomes 48 and 59 becomes 53.
    for (uint32_t code = 54; code <= 59; ++code)
        EXPECT_EQ(code - 6, UpgradeLegacyASTCFormat(code));
    // Includes the neighbours on both sides of the legacy range, 53 and 60, to catch a bound that
    // is off by one.
    for (uint32_t code : {48u, 53u, 60u, 61u, 66u})
        EXPECT_EQ(code, UpgradeLegacyASTCFormat(code));
}

// The byte count is 64 bits wide because the largest case does not fit in 32.
struct LevelSizeCase
{
    int32_t width, height;
    TextureFormat format;
    uint64_t bytes;
};

TEST(TextureFormatTest, LevelSizesByFamily)
{
    // Partial blocks round up: 5 x 5 in DXT1 needs ceil(5 / 4) = 2 blocks each way, so 4 x 8 = 32
    // bytes. For 12 x 4 in format 33 the height is first raised to 8, giving 3 x 2 blocks of 8
    // bytes, or 48. The last case is 16384 x 16384 x 16 = 2^32, which would wrap to 0 in 32 bits.
    const LevelSizeCase cases[] = {
        {5, 5, 10, 8 * 4},              // DXT1: 2 x 2 blocks of 8 bytes
        {5, 5, 34, 8 * 4},              // ETC RGB
        {5, 5, 12, 16 * 4},             // DXT5
        {4, 4, 48, 16},                 // ASTC 4x4 is in the 16-byte family
        {11, 11, 49, 16 * 9},           // ASTC 5x5: 3 x 3 blocks
        {25, 13, 52, 16 * 3 * 2},       // ASTC 10x10
        {13, 25, 71, 16 * 2 * 3},       // HDR ASTC 12x12
        {1, 1, 30, 2 * 16},             // PVRTC 2BPP: at least 16 x 8
        {20, 9, 31, 3 * 24},            // ceil(9 / 4) x (20 rounded to 24)
        {1, 1, 32, 2 * 2 * 8},          // PVRTC 4BPP: at least 8 x 8
        {12, 4, 33, 3 * 2 * 8},         //
        {7, 3, 21, 2 * 7 * 3},          // YUV
        {7, 3, 23, 12 * 7 * 3},         // RGB32 float
        {7, 3, 28, 0},                  // crunched: no bytes of its own
        {0, 3, 4, 0},                   // empty
        {-4, 3, 10, 0},                 //
        {16384, 16384, 20, 4294967296}, // past 32 bits
    };
    for (const LevelSizeCase& c : cases)
        EXPECT_EQ(c.bytes, GetTextureLevelSize(c.width, c.height, c.format))
            << c.width << "x" << c.height << " format " << c.format;
}

// The offset of a level is the sum of all larger levels, and the chain size is the sum of every
// level down to 1 x 1.
TEST(TextureFormatTest, MipChainOffsetsSumTheLevelsBefore)
{
    // RGBA8 8 x 2: levels 64, 16, 8, 4 bytes.
    EXPECT_EQ(0u, GetMipChainOffset(8, 2, 4, 0));
    // Each side halves but stays at least 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1. Level 2 therefore starts
    // at 64 + 16 = 80, and the whole chain takes 92 bytes.
    EXPECT_EQ(64u, GetMipChainOffset(8, 2, 4, 1));
    EXPECT_EQ(80u, GetMipChainOffset(8, 2, 4, 2));
    EXPECT_EQ(92u, GetMipChainSize(8, 2, 4));
    // DXT1 levels never go below one block.
    EXPECT_EQ(128u + 32 + 8 + 8 + 8, GetMipChainSize(16, 16, 10));
    // A zero side makes the whole chain empty, even though the other side is 16.
    EXPECT_EQ(0u, GetMipChainSize(0, 16, 4));
    // A level count past the 1 x 1 level adds 1 x 1 levels without walking them.
    EXPECT_EQ(8u + 4u * 99, GetMipChainOffset(2, 1, 4, 100));
}

// The current id and size (9, 64 x 8) differ from those given to the base class (7, 32 x 16), so a
// mix-up between the two sources changes a checked value.
class TestTexture : public FixedTexture
{
public:
    TestTexture() : FixedTexture(7, 32, 16, kTexDim2D) {}
    TextureID GetCurrentTextureID() const override { return 9; }
    int32_t GetCurrentWidth() const override { return 64; }
    int32_t GetCurrentHeight() const override { return 8; }
    int32_t GetAuxiliaryValue() const override { return 5; }
};

class TextureBindingInfoTest : public EngineTest
{
};

// The flag selects the source: true reads the texture's own id and size, false the overridden
// current ones. Both are queried in each colour space.
TEST_F(TextureBindingInfoTest, RawTakesTheOwnIdAndSizeAndDecodeFollowsTheColorSpace)
{
    TestTexture texture;
    texture.SetUsageMode(2);
    texture.SetStoredColorSpace(1);
    for (int32_t space : {0, 1})
    {
        ColorSpaceScope scope(space);
        SCOPED_TRACE(space);
        TextureBindingInfo raw, bound;
        GetTextureBindingInfo(&texture, true, raw);
        GetTextureBindingInfo(&texture, false, bound);
        EXPECT_EQ(7u, raw.textureID);
        EXPECT_EQ(9u, bound.textureID);
        EXPECT_EQ(kTexDim2D, raw.dimension);
        EXPECT_EQ(5, raw.auxiliary);
        EXPECT_EQ(0, raw.multisampled);
        // The layout is 1/width, 1/height, width, height, so the 32 x 16 texture gives 0.03125,
        // 0.0625, 32, 16.
        EXPECT_FLOAT_EQ(1.0f / 32.0f, raw.texelSize[0]);
        EXPECT_FLOAT_EQ(1.0f / 16.0f, raw.texelSize[1]);
        EXPECT_EQ(32.0f, raw.texelSize[2]);
        EXPECT_EQ(16.0f, raw.texelSize[3]);
        EXPECT_EQ(64.0f, bound.texelSize[2]);
        EXPECT_EQ(8.0f, bound.texelSize[3]);
        // An sRGB texture decodes with the gamma-correct constants only in the linear colour space.
        EXPECT_FLOAT_EQ(space == 1 ? 34.493244f : 5.0f, raw.decodeValues[0]);
        // In linear space the multiplier 34.493244 is 5 raised to this exponent of 2.2; otherwise
        // the multiplier stays 5 and the exponent is 1.
        EXPECT_FLOAT_EQ(space == 1 ? 2.2f : 1.0f, raw.decodeValues[1]);
        EXPECT_EQ(1.0f, raw.decodeValues[3]);
    }
    TextureBindingInfo none;
    // Set to a non-zero id beforehand, so the zero checked below proves that a null texture resets
    // the field and does not leave it untouched.
    none.textureID = 3;
    GetTextureBindingInfo(nullptr, true, none);
    EXPECT_EQ(0u, none.textureID);
}
} // namespace
