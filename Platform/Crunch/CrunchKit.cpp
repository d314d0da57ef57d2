/*
 * Decodes crunched textures held in memory and publishes the decoder as a table of function
 * pointers that can be swapped at run time. Opening a context and querying texture information
 * both go through the same header check, so neither accepts data the other would refuse. The level
 * unpacker relies on that check for its table offsets, then verifies the level's own checksum,
 * inflates it into a temporary buffer and rebuilds the blocks face by face. A context borrows the
 * caller's data, which must stay in place and unchanged until the context is closed.
 */
#include "Platform/Crunch/CrunchKit.h"

#include "Platform/Crunch/CrunchFormat.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <lz4.h>
#include <xxhash.h>

#include <atomic>
#include <climits>
#include <cstring>

namespace
{
namespace crunch_decoder
{
using namespace crunch_format;

// Copies through memcpy because the address may not be aligned for a 32-bit load. The bytes are
// taken in the host's order, so the little-endian layout needs a little-endian host.
uint32_t ReadU32(const uint8_t* at)
{
    uint32_t value;
    memcpy(&value, at, sizeof(value));
    return value;
}
uint16_t ReadU16(const uint8_t* at)
{
    uint16_t value;
    memcpy(&value, at, sizeof(value));
    return value;
}

struct Header
{
    uint32_t width, height, levels, faces, format, userData0, userData1, tableAt;
};

struct LevelEntry
{
    uint32_t offset, size, checksum;
};

// The header and its level table, checked against the data they describe.
bool ReadHeader(const void* data, uint32_t size, Header& header)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The size test comes before the field reads, which all lie in the first 48 bytes. The stored
    // file size must equal the given size, so truncated and padded data both fail.
    if (bytes == nullptr || size < kHeaderSize || ReadU32(bytes + kMagicAt) != kMagic ||
        ReadU16(bytes + kVersionAt) != kVersion || ReadU16(bytes + kHeaderSizeAt) != kHeaderSize ||
        ReadU32(bytes + kFileSizeAt) != size)
        return false;
    header.width = ReadU16(bytes + kWidthAt);
    header.height = ReadU16(bytes + kHeightAt);
    header.levels = bytes[kLevelsAt];
    header.faces = bytes[kFacesAt];
    header.format = bytes[kFormatAt];
    header.userData0 = ReadU32(bytes + kUserData0At);
    header.userData1 = ReadU32(bytes + kUserData1At);
    header.tableAt = ReadU32(bytes + kLevelTableAt);
    // For example, a 256 x 64 texture may have at most 9 levels. The output fields are already
    // filled here, so callers must ignore them on failure.
    if (header.width < 1 || header.width > kMaxSide || header.height < 1 || header.height > kMaxSide ||
        header.levels < 1 || header.levels > kMaxLevels ||
        header.levels > FullChainLevelsOf(header.width, header.height) || (header.faces != 1 && header.faces != 6) ||
        BlockBytes(header.format) == 0 || header.tableAt != kHeaderSize)
        return false;
    const uint64_t tableEnd = uint64_t(header.tableAt) + uint64_t(header.levels) * kLevelEntrySize;
    if (tableEnd > size)
        return false;
    XXH32_state_t* state = XXH32_createState();
    if (state == nullptr)
        return false;
    XXH32_reset(state, kChecksumSeed);
    // Hashing stops before byte 32, where the checksum itself is stored; the two updates give the
    // digest of both ranges joined.
    XXH32_update(state, bytes, kChecksummedHeaderBytes);
    XXH32_update(state, bytes + header.tableAt, size_t(tableEnd - header.tableAt));
    const uint32_t checksum = XXH32_digest(state);
    XXH32_freeState(state);
    if (checksum != ReadU32(bytes + kChecksumAt))
        return false;
    // Every level's bytes lie after the table and inside the data.
    for (uint32_t level = 0; level < header.levels; ++level)
    {
        const uint8_t* entry = bytes + header.tableAt + level * kLevelEntrySize;
        // Held in 64 bits so that the sum below cannot wrap: 0xFFFFFFF0 + 0x20 would become 0x10
        // in 32 bits and pass.
        const uint64_t offset = ReadU32(entry), packed = ReadU32(entry + 4);
        if (offset < tableEnd || packed == 0 || offset + packed > size)
            return false;
    }
    return true;
}

// Points into the caller's data without owning it; the header is a checked copy.
struct Context
{
    const uint8_t* data;
    uint32_t size;
    Header header;
};

void* UnpackBegin(const void* data, uint32_t size)
{
    Header header;
    if (!ReadHeader(data, size, header))
        return nullptr;
    return ZORVA_NEW(Context, kMemTexture)(Context{static_cast<const uint8_t*>(data), size, header});
}

// Leaves `info` untouched when the header is refused.
bool GetTextureInfo(const void* data, uint32_t size, CrunchTextureInfo& info)
{
    Header header;
    if (!ReadHeader(data, size, header))
        return false;
    info.width = header.width;
    info.height = header.height;
    info.levels = header.levels;
    info.faces = header.faces;
    info.bytesPerBlock = BlockBytes(header.format);
    info.userData0 = header.userData0;
    info.userData1 = header.userData1;
    info.format = int32_t(header.format);
    return true;
}

// The level's blocks, exactly the destinations' rows; the packed planes must inflate to all of them.
bool UnpackLevel(void* opaque, void** destinations, uint32_t destinationSize, uint32_t rowPitch, uint32_t level)
{
    const Context* context = static_cast<const Context*>(opaque);
    if (context == nullptr || destinations == nullptr || level >= context->header.levels)
        return false;
    const Header& header = context->header;
    const uint8_t* entry = context->data + header.tableAt + level * kLevelEntrySize;
    const uint32_t offset = ReadU32(entry), packed = ReadU32(entry + 4);
    const uint8_t* source = context->data + offset;
    // Level bytes are first verified here, not when the context opens, so damage in one level
    // leaves the others readable.
    if (XXH32(source, packed, kChecksumSeed) != ReadU32(entry + 8))
        return false;
    const uint32_t blockBytes = BlockBytes(header.format);
    const uint32_t across = BlocksAcross(LevelSide(header.width, level));
    const uint32_t down = BlocksAcross(LevelSide(header.height, level));
    // Both sizes must match exactly, per face: a 10 x 10 DXT1 level has 3 x 3 blocks, so the pitch
    // is 24 and the size 72.
    if (uint64_t(rowPitch) != uint64_t(across) * blockBytes || uint64_t(destinationSize) != uint64_t(down) * rowPitch)
        return false;
    const uint64_t faceBlocks = uint64_t(across) * down;
    const uint64_t blocks = faceBlocks * header.faces;
    const uint64_t total = blocks * blockBytes;
    // LZ4 takes its sizes as int.
    if (total > uint64_t(INT_MAX) || packed > uint32_t(INT_MAX))
        return false;
    dynamic_array<uint8_t> planes(kMemTempAlloc);
    planes.resize_uninitialized(size_t(total));
    // LZ4 returns a negative value for malformed input, and a shorter result than expected is
    // refused too.
    if (LZ4_decompress_safe(reinterpret_cast<const char*>(source), reinterpret_cast<char*>(planes.data()), int(packed),
                            int(total)) != int(total))
        return false;
    uint32_t wordCount = 0;
    const uint8_t* words = EndpointWords(header.format, wordCount);
    // Declared outside the face loop because the differences run on from one face's last block to
    // the next face's first. Starting at zero makes the very first block's words stand as stored.
    uint16_t previous[4] = {};
    uint64_t block = 0;
    for (uint32_t face = 0; face < header.faces; ++face)
    {
        uint8_t* destination = static_cast<uint8_t*>(destinations[face]);
        // Faces before a null destination have already been written when this fails.
        if (destination == nullptr)
            return false;
        for (uint32_t row = 0; row < down; ++row)
            for (uint32_t column = 0; column < across; ++column, ++block)
            {
                uint8_t* out = destination + size_t(row) * rowPitch + size_t(column) * blockBytes;
                // Each plane spans the blocks of all faces, so `block` is not reset per face. With
                // 4 blocks in all, byte 2 of block 1 is at 2 * 4 + 1 = 9.
                for (uint32_t k = 0; k < blockBytes; ++k)
                    out[k] = planes[size_t(uint64_t(k) * blocks + block)];
                for (uint32_t w = 0; w < wordCount; ++w)
                {
                    uint16_t delta;
                    memcpy(&delta, out + words[w], sizeof(delta));
                    // The cast keeps the sum modulo 2^16: 0xFFFE plus a difference of 3 gives 1.
                    previous[w] = uint16_t(previous[w] + delta);
                    memcpy(out + words[w], &previous[w], sizeof(previous[w]));
                }
            }
    }
    return true;
}

// Frees the context alone, never the crunched data; the pointer must come from UnpackBegin and is
// invalid afterwards.
bool UnpackEnd(void* context)
{
    if (context == nullptr)
        return false;
    ZORVA_DELETE(static_cast<Context*>(context), kMemTexture);
    return true;
}

const CrunchKit kDecoder = {&UnpackBegin, &GetTextureInfo, &UnpackLevel, &UnpackEnd};
std::atomic<const CrunchKit*> s_Kit{&kDecoder};
} // namespace crunch_decoder
} // namespace

const CrunchKit& GetCrunchKit()
{
    return *crunch_decoder::s_Kit.load(std::memory_order_acquire);
}

// Stores the pointer, not a copy, so an installed kit must outlive its use. The release store
// pairs with the acquire load in GetCrunchKit, so a thread that sees the new pointer also sees the
// table filled in before it.
void SetCrunchKit(const CrunchKit* kit)
{
    crunch_decoder::s_Kit.store(kit != nullptr ? kit : &crunch_decoder::kDecoder, std::memory_order_release);
}
