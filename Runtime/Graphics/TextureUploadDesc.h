#pragma once
// What the texture classes hand the graphics device for one upload: the pixels of every level (and every
// face or layer), their size and the graphics format the upload preparation settled on.

#include <cstdint>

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
    uint32_t format = 0;
    int32_t mipCount = 1;
    uint32_t uploadFlags = 0;
    int32_t usageMode = 0;
};
