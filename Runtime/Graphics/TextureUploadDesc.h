#pragma once
// What the texture classes hand the graphics device for one upload: the pixels of every level (and every
// face or layer), their size and the graphics format the upload preparation settled on. The texture
// classes fill the legacy-format part (texture ID, TextureFormat, fallback, colour space, levels to skip);
// the preparation turns it into the device part (graphics format, data and levels after skipping).

#include "Runtime/GfxDevice/TextureIDs.h"

#include <cstdint>

// Upload flag bits.
enum TextureUploadFlags : uint32_t
{
    // The caller keeps the pixels alive until the device releases the block it was handed (2D uploads).
    kUploadDataOutlivesCall = 1u << 0,
    kUploadKeepReadable = 1u << 1,
    kUploadCrunched = 1u << 2,
    // Textures created with creation flag 0x20.
    kUploadCreationFlag20 = 1u << 3,
};

struct TextureUploadDesc
{
    const void* data = nullptr;
    uint64_t dataSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Depth of a volume, layers of an array, cubes of a cube array; 1 otherwise.
    int32_t depth = 1;
    // Bytes of one face or one layer with all its levels, for cubes and arrays.
    uint64_t sliceDataSize = 0;
    // The texture's dimension (2 2D, 3 3D, 4 cube, 5 2D array, 6 cube array).
    int32_t dimension = 2;
    // The graphics format.
    uint32_t format = 0;
    int32_t mipCount = 1;
    uint32_t uploadFlags = 0;
    int32_t usageMode = 0;

    // Filled by the texture classes before the preparation.
    TextureID textureID = 0;
    uint32_t textureFormat = 0;
    uint32_t forcedFallbackFormat = 4;
    // 0 unless the player renders in linear colour space.
    int32_t colorSpace = 0;
    // The master texture limit: top levels to drop.
    int32_t mipsToSkip = 0;
    // A padded texture whose source image is smaller than the upload.
    uint8_t paddedSourceSmaller = 0;
    uint8_t downscaleFallback = 0;
    uint8_t reserved = 0;
    // Asks the asynchronous path to keep the prepared data.
    uint8_t keepPreparedData = 0;
};

// The data an upload really sends: after crunch decompression and dropped levels. Buffers the preparation
// allocated are freed afterwards (FreePreparedTextureUpload).
struct PreparedTextureUpload
{
    const void* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipCount = 0;
    int32_t skippedMipCount = 0;
    uint64_t dataSize = 0;
    void* ownedBuffers[2] = {nullptr, nullptr};
    uint32_t textureFormat = 0;
    uint32_t uploadFlags = 0;
};
