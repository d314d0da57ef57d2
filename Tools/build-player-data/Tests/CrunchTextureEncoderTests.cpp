// The crunch kit's format, written by the data builder's encoder and read back through the engine's crunch
// decompression with the kit's own decoder: every kit format, odd sizes, six faces and every level come back as
// the blocks that went in; smooth blocks pack smaller than they are; damaged, foreign or mismatched data is
// refused with the messages of the decompression and no buffer.

#include "Platform/Crunch/CrunchFormat.h"
#include "Platform/Crunch/CrunchKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/CrunchCompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/build-player-data/CrunchTextureEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace crunch_format;

// The kit formats and the block-compressed TextureFormat each decrunches into.
struct KitFormat
{
    uint32_t kit;
    TextureFormat output;
};
// The first pair comes up again below: the smooth test expects kit format 0 and measures its
// result against the chain size of TextureFormat 10.
const KitFormat kKitFormats[] = {{0, 10}, {2, 12}, {10, 34}, {12, 47}};

// Random blocks for every level of every face, as the encoder takes them.
std::vector<std::vector<uint8_t>> RandomLevels(uint32_t format, uint32_t width, uint32_t height, uint32_t faces,
                                               uint32_t levels, uint32_t seed)
{
    // The standard fixes the sequence mt19937 gives for a seed, so a failing case repeats with the
    // same blocks.
    std::mt19937 random(seed);
    std::vector<std::vector<uint8_t>> out;
    for (uint32_t level = 0; level < levels; ++level)
    {
        // One vector holds a whole level, its faces one after another, and the first factor is
        // widened so that the product is computed in size_t.
        const size_t size = size_t(BlocksAcross(LevelSide(width, level))) * BlocksAcross(LevelSide(height, level)) *
                            faces * BlockBytes(format);
        std::vector<uint8_t> bytes(size);
        for (uint8_t& byte : bytes)
            byte = uint8_t(random());
        out.push_back(std::move(bytes));
    }
    return out;
}

// The decompression's buffer, or empty with the size left as it was.
std::vector<uint8_t> Decrunch(const std::vector<uint8_t>& crunched, TextureFormat& format, int32_t mips, int32_t width,
                              int32_t height, int32_t images)
{
    // Goes in as the crunched byte count; after a successful call it is the length of the returned
    // buffer, which the copy below relies on.
    uint64_t size = crunched.size();
    void* out = DecompressCrunch(crunched.data(), size, format, mips, width, height, images, kMemTempAlloc, 0);
    if (out == nullptr)
        return {};
    std::vector<uint8_t> bytes(static_cast<uint8_t*>(out), static_cast<uint8_t*>(out) + size);
    // The buffer belongs to the caller and goes back under the label it was requested with, after
    // its bytes have been copied out.
    ZORVA_FREE(kMemTempAlloc, out);
    return bytes;
}

} // namespace

TEST(CrunchKitFormat, EveryFormatSizeAndFaceCountDecrunchesIntoTheBlocksThatWentIn)
{
    struct Size
    {
        uint32_t width, height, faces;
    };
    // A single texel, sides that are no multiple of four, a chain whose height reaches 1 before
    // its width, and six faces.
    const Size sizes[] = {{1, 1, 1}, {5, 3, 1}, {64, 32, 1}, {16, 16, 6}};
    for (const KitFormat& format : kKitFormats)
        for (const Size& size : sizes)
        {
            SCOPED_TRACE(testing::Message() << "kit format " << format.kit << ", " << size.width << " x " << size.height
                                            << " x " << size.faces);
            const uint32_t levels = FullChainLevelsOf(size.width, size.height);
            // The seed differs for each of the sixteen combinations: kit format 2 at width 5 gives
            // 2 * 7 + 5 = 19, for example.
            const std::vector<std::vector<uint8_t>> blocks =
                RandomLevels(format.kit, size.width, size.height, size.faces, levels, format.kit * 7 + size.width);
            std::vector<uint8_t> crunched;
            std::string error;
            ASSERT_TRUE(
                crunch_encoder::CrunchBlocks(format.kit, size.width, size.height, size.faces, blocks, crunched, error))
                << error;
            // 28 is none of the expected outputs, so the comparison below passes only if the
            // decompression has set the format.
            TextureFormat output = 28;
            const std::vector<uint8_t> decoded = Decrunch(crunched, output, int32_t(levels), int32_t(size.width),
                                                          int32_t(size.height), int32_t(size.faces));
            ASSERT_FALSE(decoded.empty());
            EXPECT_EQ(format.output, output);
            // Image after image, each its chain of levels.
            const uint64_t imageSize = GetMipChainSize(int32_t(size.width), int32_t(size.height), output);
            // An assertion rather than an expectation, because the memcmp calls below would read
            // past the end of a shorter buffer.
            ASSERT_EQ(imageSize * size.faces, decoded.size());
            uint64_t levelAt = 0;
            for (uint32_t level = 0; level < levels; ++level)
            {
                // The two sides are ordered differently: the input goes level by level with the
                // faces inside, the output face by face with the levels inside. Face 2 of level 1
                // starts at 2 * faceBytes in its input vector, but at 2 * imageSize plus level 0's
                // faceBytes in the output.
                const size_t faceBytes = blocks[level].size() / size.faces;
                for (uint32_t face = 0; face < size.faces; ++face)
                    EXPECT_EQ(0, memcmp(blocks[level].data() + face * faceBytes,
                                        decoded.data() + face * imageSize + levelAt, faceBytes))
                        << "level " << level << " face " << face;
                // Advances once per level, after all faces, since the offset of a level within its
                // image is the same for each face.
                levelAt += faceBytes;
            }
        }
}

TEST(CrunchKitFormat, SmoothPixelsPackSmallerThanTheirBlocksAndReadBackAsTheKitDescribesThem)
{
    const uint32_t side = 64;
    std::vector<std::vector<uint8_t>> levels;
    // Runs through 64, 32, 16, 8, 4, 2 and 1, the seven levels expected below; halving 1 gives 0,
    // which ends the loop.
    for (uint32_t s = side; s >= 1; s /= 2)
    {
        std::vector<uint8_t> pixels(size_t(s) * s * 4);
        for (uint32_t y = 0; y < s; ++y)
            for (uint32_t x = 0; x < s; ++x)
            {
                uint8_t* p = &pixels[(size_t(y) * s + x) * 4];
                // Red rises to the right and green downwards, scaled to the level's own side, so
                // each level is drawn afresh instead of being reduced from the one above. At side
                // 64 the last column gets 255 * 63 / 64 = 251.
                p[0] = uint8_t(255 * x / s);
                p[1] = uint8_t(255 * y / s);
                p[2] = 128;
                p[3] = 255;
            }
        levels.push_back(std::move(pixels));
    }
    std::vector<uint8_t> crunched;
    std::string error;
    ASSERT_TRUE(crunch_encoder::CrunchRGBALevels(levels, side, side, false, crunched, error)) << error;
    // The bound is the size of the same chain as plain blocks, without crunching.
    EXPECT_LT(crunched.size(), GetMipChainSize(int32_t(side), int32_t(side), 10));

    const CrunchKit& kit = GetCrunchKit();
    CrunchTextureInfo info;
    ASSERT_TRUE(kit.getTextureInfo(crunched.data(), uint32_t(crunched.size()), info));
    EXPECT_EQ(side, info.width);
    EXPECT_EQ(side, info.height);
    EXPECT_EQ(7u, info.levels);
    EXPECT_EQ(1u, info.faces);
    EXPECT_EQ(8u, info.bytesPerBlock);
    EXPECT_EQ(0, info.format);
    // The refusal test below overwrites this value with 2 and gets the message about an older
    // encoder.
    EXPECT_EQ(1u, info.userData0);
}

TEST(CrunchKitFormat, DamagedForeignOrMismatchedDataIsRefusedWithTheDecompressionsMessage)
{
    // Six levels are the full chain of side 32: 32, 16, 8, 4, 2, 1.
    const uint32_t side = 32, levels = 6;
    const std::vector<std::vector<uint8_t>> blocks = RandomLevels(0, side, side, 1, levels, 3);
    std::vector<uint8_t> valid;
    std::string error;
    ASSERT_TRUE(crunch_encoder::CrunchBlocks(0, side, side, 1, blocks, valid, error)) << error;
    uint32_t level1At = 0;
    // Skips the header and the first level's entry to read where level 1's data starts; memcpy
    // avoids a misaligned read from the byte array.
    memcpy(&level1At, valid.data() + kHeaderSize + kLevelEntrySize, sizeof(level1At));

    const char* kInfo = "Failed getting crunch texture info.";
    const char* kLevel = "Failed unpacking crunch mip level.";
    struct Case
    {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the offset of level 1
        // is handed over as an argument.
        void (*damage)(std::vector<uint8_t>& bytes, uint32_t level1At);
        int32_t mips, width, images;
        const char* message;
    };
    // Each row gives the damage, then the mips, width and images asked for, then the message
    // expected. The last two rows leave the bytes alone and ask for something that does not fit
    // them: 7 levels where 6 are stored, and side 64 where the data has 32.
    const Case cases[] = {
        {"one byte short", [](std::vector<uint8_t>& b, uint32_t) { b.pop_back(); }, 6, 32, 1, kInfo},
        {"another magic", [](std::vector<uint8_t>& b, uint32_t) { b[0] ^= 1; }, 6, 32, 1, kInfo},
        {"the width changed", [](std::vector<uint8_t>& b, uint32_t) { b[kWidthAt] = 16; }, 6, 32, 1, kInfo},
        {"a level's byte changed", [](std::vector<uint8_t>& b, uint32_t at) { b[at + 1] ^= 0x40; }, 6, 32, 1, kLevel},
        {"a level beyond the data",
         [](std::vector<uint8_t>& b, uint32_t)
         {
             // An offset equal to the size points just past the last byte, the smallest one that
             // lies outside the data.
             const uint32_t far = uint32_t(b.size());
             memcpy(b.data() + kHeaderSize, &far, sizeof(far));
             crunch_encoder::SealCrunched(b);
         },
         6, 32, 1, kInfo},
        {"an unknown kit format",
         [](std::vector<uint8_t>& b, uint32_t)
         {
             b[kFormatAt] = 5;
             // Sealed again after the edit, so that the refusal is for the format itself and not
             // for a seal that no longer matches.
             crunch_encoder::SealCrunched(b);
         },
         6, 32, 1, kInfo},
        {"an older encoder",
         [](std::vector<uint8_t>& b, uint32_t)
         {
             b[kUserData0At] = 2;
             crunch_encoder::SealCrunched(b);
         },
         6, 32, 1, "encoded with an older version of Crunch"},
        {"six faces for one image",
         [](std::vector<uint8_t>& b, uint32_t)
         {
             b[kFacesAt] = 6;
             crunch_encoder::SealCrunched(b);
         },
         6, 32, 1, kInfo},
        {"more levels than stored", [](std::vector<uint8_t>&, uint32_t) {}, 7, 32, 1, kLevel},
        {"a texture of another size", [](std::vector<uint8_t>&, uint32_t) {}, 6, 64, 1, kLevel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy, so damage does not carry over to the next one.
        std::vector<uint8_t> damaged = valid;
        c.damage(damaged, level1At);
        TextureFormat format = 28;
        LogCapture log;
        // The width serves as the height too, as the texture is square.
        EXPECT_TRUE(Decrunch(damaged, format, c.mips, c.width, c.width, c.images).empty());
        EXPECT_EQ(1, log.Count(c.message));
        // A refused call must leave the caller's format untouched.
        EXPECT_EQ(28u, format);
    }
    // The control: the arguments most cases use succeed on the unchanged bytes, so those refusals
    // come from the damage and not from the call.
    TextureFormat format = 28;
    EXPECT_FALSE(Decrunch(valid, format, 6, 32, 32, 1).empty()) << "the undamaged data decrunches";
}
