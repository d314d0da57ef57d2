/*
 * Packs texture levels into one buffer laid out as a header, a level table and the packed levels
 * back to back. RGBA input is block-compressed first and then joins the path that ready-made
 * blocks take: the sizes are checked, each level is rearranged into delta-coded byte planes, and
 * LZ4 HC packs it. Levels are packed independently of each other. The output buffer is written
 * only after all levels have packed, so a failed call leaves it as it was. Sealing comes last,
 * because the checksums cover offsets, sizes and payload that must already be in place.
 */
#include "Tools/build-player-data/CrunchTextureEncoder.h"

#include "Platform/Crunch/CrunchFormat.h"

#include <lz4.h>
#include <lz4hc.h>
#include <xxhash.h>

#include <algorithm>
#include <cstring>

#define STB_DXT_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_dxt.h>
#pragma GCC diagnostic pop

namespace
{
using namespace crunch_format;

// Copying through memcpy lets `at` have any alignment and stores the value in the host's byte
// order. The caller must keep at + 4 within the buffer.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    memcpy(bytes.data() + at, &value, sizeof(value));
}
void PutU16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    memcpy(bytes.data() + at, &value, sizeof(value));
}

// The level's blocks with their endpoint words as differences from the block before, split into byte planes.
std::vector<uint8_t> Planes(uint32_t format, const std::vector<uint8_t>& blocks)
{
    const uint32_t blockBytes = BlockBytes(format);
    const size_t count = blocks.size() / blockBytes;
    uint32_t wordCount = 0;
    const uint8_t* words = EndpointWords(format, wordCount);
    std::vector<uint8_t> planes(blocks.size());
    // The running values start at zero for each level, so the first block's words are stored
    // unchanged. There is room for four endpoint words per block.
    uint16_t previous[4] = {};
    std::vector<uint8_t> block(blockBytes);
    for (size_t i = 0; i < count; ++i)
    {
        memcpy(block.data(), blocks.data() + i * blockBytes, blockBytes);
        for (uint32_t w = 0; w < wordCount; ++w)
        {
            uint16_t value;
            memcpy(&value, block.data() + words[w], sizeof(value));
            // The difference wraps at 65536, and adding it back with the same wrap restores the
            // word: 5 after 65535 is stored as 6, and 65535 + 6 gives 5 again.
            const uint16_t delta = uint16_t(value - previous[w]);
            previous[w] = value;
            memcpy(block.data() + words[w], &delta, sizeof(delta));
        }
        // Byte k of all blocks lies together in a run of `count` bytes: with 100 blocks, byte 2 of
        // block 5 goes to 2 * 100 + 5 = 205. Alike bytes side by side give LZ4 more to match.
        for (uint32_t k = 0; k < blockBytes; ++k)
            planes[k * count + i] = block[k];
    }
    return planes;
}

// The 4 x 4 pixels of the block at (column, row), edges repeated past the level's sides.
void GatherBlock(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t column, uint32_t row,
                 uint8_t (&pixels)[64])
{
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
        {
            // In a level 5 texels wide, column 1 would cover x = 4 to 7; the clamp turns all four
            // into 4. The same clamp fills a whole block from a 1 x 1 level.
            const uint32_t px = std::min(column * 4 + x, width - 1), py = std::min(row * 4 + y, height - 1);
            memcpy(pixels + (y * 4 + x) * 4, rgba + (size_t(py) * width + px) * 4, 4);
        }
}
} // namespace

namespace crunch_encoder
{
bool CrunchBlocks(uint32_t kitFormat, uint32_t width, uint32_t height, uint32_t faces,
                  const std::vector<std::vector<uint8_t>>& levels, std::vector<uint8_t>& crunched, std::string& error)
{
    const uint32_t blockBytes = BlockBytes(kitFormat);
    // A block size of zero means an unknown format and has to stop here, since Planes divides by
    // it. The limit on the sides also lets them fit the header's 16-bit fields.
    if (blockBytes == 0 || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        (faces != 1 && faces != 6) || levels.empty() || levels.size() > FullChainLevelsOf(width, height))
    {
        error =
            "the crunch encoder takes DXT or ETC levels of 1 to 16384 texels, one face or six, at most a full chain";
        return false;
    }
    std::vector<std::vector<uint8_t>> packed;
    for (size_t level = 0; level < levels.size(); ++level)
    {
        // Sizes are counted in whole blocks: a 16 x 16 DXT1 level with one face is 4 * 4 * 8 = 128
        // bytes, and its 2 x 2 level still takes one full block of 8.
        const uint32_t across = BlocksAcross(LevelSide(width, uint32_t(level)));
        const uint32_t down = BlocksAcross(LevelSide(height, uint32_t(level)));
        if (levels[level].size() != size_t(across) * down * faces * blockBytes)
        {
            error = "crunch level " + std::to_string(level) + " holds " + std::to_string(levels[level].size()) +
                    " bytes of blocks, not " + std::to_string(size_t(across) * down * faces * blockBytes);
            return false;
        }
        const std::vector<uint8_t> planes = Planes(kitFormat, levels[level]);
        // The bound is LZ4's worst case, so even data that does not shrink has room; the buffer is
        // cut to the packed size afterwards.
        std::vector<uint8_t> bytes(size_t(LZ4_compressBound(int(planes.size()))));
        const int size =
            LZ4_compress_HC(reinterpret_cast<const char*>(planes.data()), reinterpret_cast<char*>(bytes.data()),
                            int(planes.size()), int(bytes.size()), LZ4HC_CLEVEL_MAX);
        if (size <= 0)
        {
            error = "cannot pack crunch level " + std::to_string(level);
            return false;
        }
        bytes.resize(size_t(size));
        packed.push_back(std::move(bytes));
    }
    const size_t tableEnd = kHeaderSize + packed.size() * kLevelEntrySize;
    size_t fileSize = tableEnd;
    for (const std::vector<uint8_t>& bytes : packed)
        fileSize += bytes.size();
    // Filled with zeros first, so header bytes that are not set below, and the checksums until
    // they are sealed, read as zero.
    crunched.assign(fileSize, 0);
    PutU32(crunched, kMagicAt, kMagic);
    PutU16(crunched, kVersionAt, kVersion);
    PutU16(crunched, kHeaderSizeAt, uint16_t(kHeaderSize));
    PutU16(crunched, kWidthAt, uint16_t(width));
    PutU16(crunched, kHeightAt, uint16_t(height));
    crunched[kLevelsAt] = uint8_t(packed.size());
    crunched[kFacesAt] = uint8_t(faces);
    crunched[kFormatAt] = uint8_t(kitFormat);
    PutU32(crunched, kUserData0At, kCurrentEncoder);
    PutU32(crunched, kFileSizeAt, uint32_t(fileSize));
    PutU32(crunched, kLevelTableAt, kHeaderSize);
    size_t at = tableEnd;
    for (size_t level = 0; level < packed.size(); ++level)
    {
        // An entry holds the level's offset, its packed size and, at +8, the checksum that
        // SealCrunched adds. Levels packed to 100, 40 and 20 bytes start at tableEnd, tableEnd +
        // 100 and tableEnd + 140.
        const size_t entry = kHeaderSize + level * kLevelEntrySize;
        PutU32(crunched, entry, uint32_t(at));
        PutU32(crunched, entry + 4, uint32_t(packed[level].size()));
        memcpy(crunched.data() + at, packed[level].data(), packed[level].size());
        at += packed[level].size();
    }
    SealCrunched(crunched);
    return true;
}

// Level checksums are written before the header's, because the header's checksum covers the table
// that holds them. Everything is read from the bytes themselves, and a buffer shorter than the
// header is left unchanged.
void SealCrunched(std::vector<uint8_t>& crunched)
{
    if (crunched.size() < kHeaderSize)
        return;
    const uint32_t levels = crunched[kLevelsAt];
    // The level count is read from the buffer and may claim more entries than fit, so the table is
    // cut at the buffer's end and the loop takes whole entries only.
    const size_t tableEnd = std::min(crunched.size(), size_t(kHeaderSize) + size_t(levels) * kLevelEntrySize);
    for (size_t entry = kHeaderSize; entry + kLevelEntrySize <= tableEnd; entry += kLevelEntrySize)
    {
        uint32_t offset = 0, size = 0;
        memcpy(&offset, crunched.data() + entry, sizeof(offset));
        memcpy(&size, crunched.data() + entry + 4, sizeof(size));
        // The sum is made in 64 bits: an offset of 0xFFFFFFF0 and a size of 0x20 would wrap to
        // 0x10 in 32 bits and pass the test.
        if (uint64_t(offset) + size <= crunched.size())
            PutU32(crunched, entry + 8, XXH32(crunched.data() + offset, size, kChecksumSeed));
    }
    XXH32_state_t* state = XXH32_createState();
    XXH32_reset(state, kChecksumSeed);
    // The streaming form joins two separate ranges, the leading header bytes and the table.
    // Payload bytes count only through the level checksums in the table.
    XXH32_update(state, crunched.data(), kChecksummedHeaderBytes);
    XXH32_update(state, crunched.data() + kHeaderSize, tableEnd - kHeaderSize);
    PutU32(crunched, kChecksumAt, XXH32_digest(state));
    XXH32_freeState(state);
}

bool CrunchRGBALevels(const std::vector<std::vector<uint8_t>>& levels, uint32_t width, uint32_t height, bool alpha,
                      std::vector<uint8_t>& crunched, std::string& error)
{
    const uint32_t format = alpha ? 2 : 0;
    // Tested before the loop, which derives each level's size from these sides. An empty list of
    // levels passes through the loop and is refused by CrunchBlocks.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide)
    {
        error = "the crunch encoder takes 1 to 16384 texels a side";
        return false;
    }
    std::vector<std::vector<uint8_t>> blocks;
    for (size_t level = 0; level < levels.size(); ++level)
    {
        const uint32_t w = LevelSide(width, uint32_t(level)), h = LevelSide(height, uint32_t(level));
        if (levels[level].size() != size_t(w) * h * 4)
        {
            error = "crunch source level " + std::to_string(level) + " is not " + std::to_string(w) + " x " +
                    std::to_string(h) + " RGBA pixels";
            return false;
        }
        const uint32_t across = BlocksAcross(w), down = BlocksAcross(h);
        std::vector<uint8_t> levelBlocks(size_t(across) * down * BlockBytes(format));
        for (uint32_t row = 0; row < down; ++row)
            for (uint32_t column = 0; column < across; ++column)
            {
                uint8_t pixels[64];
                GatherBlock(levels[level].data(), w, h, column, row, pixels);
                // stb writes 16 bytes for a block with alpha and 8 without, so the alpha argument
                // has to agree with `format`, whose block size spaces the output.
                stb_compress_dxt_block(levelBlocks.data() + (size_t(row) * across + column) * BlockBytes(format),
                                       pixels, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
            }
        blocks.push_back(std::move(levelBlocks));
    }
    return CrunchBlocks(format, width, height, 1, blocks, crunched, error);
}
} // namespace crunch_encoder
