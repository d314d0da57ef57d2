#pragma once
// The crunch decoder kit as the engine calls it: an unpack context over crunched data, the texture
// information record, one level unpacked into one destination per face, and the closing call. The kit reads
// the crunched format of CrunchFormat.h, which the data builder writes; data of any other kind, or damaged
// data, is refused. Tests install a kit of their own.

#include <cstdint>

struct CrunchTextureInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t levels = 0;
    uint32_t faces = 0;
    uint32_t bytesPerBlock = 0;
    // The first word is 1 for data written by the current encoder.
    uint32_t userData0 = 0;
    uint32_t userData1 = 0;
    // The kit's own format number (0 DXT1, 1 DXT3, 2 DXT5, ... 10 ETC1, 11 ETC2, 12 ETC2A).
    int32_t format = -1;
};

struct CrunchKit
{
    // Null when the data cannot be unpacked.
    void* (*unpackBegin)(const void* data, uint32_t size);
    bool (*getTextureInfo)(const void* data, uint32_t size, CrunchTextureInfo& info);
    // Writes one level of every face: destinations[face], rows rowPitch bytes apart, at most destinationSize
    // bytes each.
    bool (*unpackLevel)(void* context, void** destinations, uint32_t destinationSize, uint32_t rowPitch,
                        uint32_t level);
    bool (*unpackEnd)(void* context);
};

// The kit in use: the kit's own decoder unless a test installed another.
const CrunchKit& GetCrunchKit();
// Null puts the kit's own decoder back.
void SetCrunchKit(const CrunchKit* kit);
