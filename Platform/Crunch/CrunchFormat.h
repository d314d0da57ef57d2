#pragma once
// The crunched texture format of the kit, written by the data builder's encoder (Tools/build-player-data) and read
// by the kit's decoder (CrunchKit.cpp). A crunched texture holds block-compressed levels, each losslessly packed:
// the blocks of every face of the level, face after face, rows of blocks in order, have the endpoint words of each
// block stored as differences from the block before (modulo 2^16), are split into byte planes (byte k of every
// block, then byte k + 1), and the planes are one LZ4 block. Checksums (XXH32) cover the header with its level
// table and each packed level, so that damaged data is refused rather than decoded.
//
// Little-endian layout:
//   header (48 bytes): magic "ZCRN"; u16 version 1; u16 header size 48; u16 width; u16 height; u8 levels;
//     u8 faces; u8 kit format; u8 0; u32 user data 0 (1: this encoder); u32 user data 1; u32 file size;
//     u32 level table offset (48); u32 checksum of bytes 0 to 31 and the level table; 12 zero bytes
//   level table: per level {u32 offset; u32 packed size; u32 checksum of the packed bytes}
//   the packed levels

#include <cstdint>

namespace crunch_format
{
constexpr uint32_t kMagic = 0x4E52435Au; // "ZCRN"
constexpr uint16_t kVersion = 1;
constexpr uint32_t kHeaderSize = 48;
constexpr uint32_t kLevelEntrySize = 12;
constexpr uint32_t kChecksumSeed = 0x5A435231u;
constexpr uint32_t kMaxLevels = 16;
constexpr uint32_t kMaxSide = 16384;
// The encoder that writes user data word 0 as 1 is the current one.
constexpr uint32_t kCurrentEncoder = 1;

// Offsets of the header's fields.
enum : uint32_t
{
    kMagicAt = 0,
    kVersionAt = 4,
    kHeaderSizeAt = 6,
    kWidthAt = 8,
    kHeightAt = 10,
    kLevelsAt = 12,
    kFacesAt = 13,
    kFormatAt = 14,
    kUserData0At = 16,
    kUserData1At = 20,
    kFileSizeAt = 24,
    kLevelTableAt = 28,
    kChecksumAt = 32,
    // The checksum covers the bytes before it, then the level table.
    kChecksummedHeaderBytes = 32,
};

// The kit's formats (0 DXT1, 1 DXT3, 2 DXT5, 10 ETC1, 12 ETC2 with alpha): bytes a block; 0 for others.
inline uint32_t BlockBytes(uint32_t format)
{
    switch (format)
    {
    case 0:
    case 10:
        return 8;
    case 1:
    case 2:
    case 12:
        return 16;
    default:
        return 0;
    }
}

// The byte offsets of a block's 16-bit endpoint words, which change little from block to block; count in `count`.
inline const uint8_t* EndpointWords(uint32_t format, uint32_t& count)
{
    static const uint8_t kColor[2] = {0, 2};
    static const uint8_t kAlphaColor[3] = {0, 8, 10};
    static const uint8_t kExplicitAlphaColor[2] = {8, 10};
    switch (format)
    {
    case 0:
    case 10:
        count = 2;
        return kColor;
    case 1:
        count = 2;
        return kExplicitAlphaColor;
    case 2:
    case 12:
        count = 3;
        return kAlphaColor;
    default:
        count = 0;
        return nullptr;
    }
}

inline uint32_t LevelSide(uint32_t side, uint32_t level)
{
    const uint32_t scaled = level < 32 ? side >> level : 0;
    return scaled > 1 ? scaled : 1;
}

inline uint32_t BlocksAcross(uint32_t side)
{
    return (side + 3) / 4;
}

// The levels of a full chain down to 1 x 1: a crunched texture holds at most these.
inline uint32_t FullChainLevelsOf(uint32_t width, uint32_t height)
{
    uint32_t side = width > height ? width : height, levels = 1;
    while (side > 1)
    {
        side >>= 1;
        ++levels;
    }
    return levels;
}
} // namespace crunch_format
