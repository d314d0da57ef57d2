#pragma once
// Texture uploads of the OpenGL ES back end: the upload format from the capabilities' fallback chain,
// storage, CPU conversion where the upload format differs, and one transfer per level and face or layer.
// Sparse textures keep their page layout in a process-wide map keyed by texture ID. Every path binds its
// texture on unit 0 through the device-state record, so that the record, the call layer's cache and GL
// agree on what the next draw samples.

#include "Runtime/GfxDevice/TextureIDs.h"

#include <cstdint>

class DeviceStateGLES;

// What the back end knows of one texture it created.
struct GLESTexture
{
    uint32_t texture = 0;
    uint32_t target = 0;
    uint32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0; // 6 for a cube, layers for arrays
    int32_t mipCount = 0;
    // Barrier stamp of the last shader image write into the texture (0: never).
    uint64_t imageWriteStamp = 0;
    // A linear view of an sRGB texture, for image stores (0: none); deleted with the texture.
    uint32_t linearView = 0;
};

// sliceStride: bytes between cube faces or array layers. Answers the bytes transferred; 0 when the format
// has no upload format (the texture then keeps no storage).
uint64_t UploadTextureGLES(DeviceStateGLES& state, GLESTexture& texture, uint32_t format, const void* data,
                           uint64_t sliceStride, int32_t width, int32_t height, int32_t depth, int32_t mipCount);
// A 2D region of one level; false when nothing was uploaded.
bool UploadTextureSubImageGLES(DeviceStateGLES& state, uint32_t name, uint32_t format, const void* data, int32_t mip,
                               int32_t x, int32_t y, int32_t width, int32_t height);

// Answers the tile size (width in the low half); 1 x 1 when the driver refuses sparse storage.
uint64_t CreateSparseTextureGLES(DeviceStateGLES& state, TextureID id, GLESTexture& texture, int32_t width,
                                 int32_t height, uint32_t format, int32_t mipCount);
void UpdateSparseTextureTileGLES(DeviceStateGLES& state, TextureID id, const GLESTexture& texture, int32_t tileX,
                                 int32_t tileY, int32_t mip, const void* data);
void ForgetSparseTextureGLES(TextureID id);
bool HasSparseTextureGLES(TextureID id);
