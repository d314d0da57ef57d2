/*
 * Moves CPU pixel data into GL textures, converting it when the capabilities offer only a fallback
 * for its format. A whole upload picks the format, fills in the texture record, creates storage
 * where needed and then sends each slice level by level; a region upload repeats the format search
 * and sends one rectangle. Sparse textures take another path, without conversion: creation records
 * the tile layout under the texture ID, and tile updates look it up and do nothing when there is
 * none. Creation must therefore come before tile updates.
 */
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <map>

namespace
{
// The size of level 0 in texels, the tile size reported at creation and the number of levels whose
// pages are committed tile by tile. A tile update needs them to turn tile coordinates into texels.
struct SparseTextureInfo
{
    int32_t width, height, tileWidth, tileHeight, sparseLevels;
    uint32_t format;
};

// Used from the GL thread only.
std::map<TextureID, SparseTextureInfo>& SparseTextures()
{
    static std::map<TextureID, SparseTextureInfo> s_Map;
    return s_Map;
}

// The first format of the chain that can be sampled, or none after the console message.
uint32_t FindUploadFormat(uint32_t format)
{
    const uint32_t upload = GetGraphicsCaps().FindSupportedFallbackFormat(format, kUsageSample);
    if (upload == kFormatNone)
        PrintConsole("No supported upload format found for format %s (%d)\n", GetFormatString(format).c_str(),
                     int(format));
    return upload;
}

// Scratch memory for converted levels, sized once for the largest level.
struct ScratchBuffer
{
    uint8_t* data = nullptr;
    ~ScratchBuffer()
    {
        if (data != nullptr)
            ZORVA_FREE(kMemTempAlloc, data);
    }
    uint8_t* Get(uint64_t size)
    {
        // The size counts on the first call only; later calls get the same block whatever they ask
        // for, so the first request must already cover the largest level.
        if (data == nullptr)
            data = static_cast<uint8_t*>(ZORVA_MALLOC(kMemTempAlloc, size));
        return data;
    }
};
} // namespace

uint64_t UploadTextureGLES(DeviceStateGLES& state, GLESTexture& texture, uint32_t format, const void* data,
                           uint64_t sliceStride, int32_t width, int32_t height, int32_t depth, int32_t mipCount)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    ApiGLES& api = state.GetApi();
    state.SetTexture(0, texture.texture, texture.target, -1);
    // Decided before the record is touched: when no format is found, the record keeps its old
    // format, size and mip count.
    const uint32_t uploadFormat = FindUploadFormat(format);
    if (uploadFormat == kFormatNone)
        return 0;

    const GraphicsFormatDesc& desc = GetDesc(format);
    // Channels are remapped only for data sent in its own format; packed 16-bit formats with three
    // or more colour components are left out.
    if (uploadFormat == format && caps.gles.hasTextureSwizzle &&
        !(Is16BitPackedFormat(format) && desc.colorComponents >= 3))
        api.SetTextureSwizzle(texture.target, int(desc.swizzle[0]), int(desc.swizzle[1]), int(desc.swizzle[2]),
                              int(desc.swizzle[3]));

    const int32_t dimension = TextureDimensionOfTarget(texture.target);
    const bool cube = dimension == 4;
    const bool array = dimension == 5 || dimension == 6;
    texture.format = uploadFormat;
    texture.width = width;
    texture.height = height;
    texture.depth = cube ? 6 : depth;
    if (IsCompressedFormat(format) && uploadFormat != format)
    {
        if (CanDecompressNativeTextureFormat(desc.textureFormat))
            WarnDecompressingUnsupportedFormat(format);
        else
            PrintConsole("WARNING: %s format is not supported and has no decompressor, texture levels skipped\n",
                         GetFormatString(format).c_str());
    }

    // The count answered by the storage call replaces the requested one, both in the record and as
    // the limit of the transfer loop below.
    if (array || (api.GetFormatDesc(uploadFormat).flags & kFormatFlagImmutableStorage))
        mipCount =
            api.CreateTextureStorage(texture.texture, texture.target, uploadFormat, mipCount, 1, width, height, depth);
    texture.mipCount = mipCount;

    // Arrays and cubes are walked slice by slice with levels one deep, while a volume is a single
    // slice whose depth halves with each level. An array of 8 layers gives count 8 and levelDepth
    // 1; a volume 8 deep gives 1 and 8.
    const int32_t count = array ? depth : cube ? 6 : 1;
    const int32_t levelDepth = array || cube ? 1 : depth;
    ScratchBuffer scratch;
    uint64_t uploaded = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // Each slice starts at its own multiple of the stride, so a mip count lowered above does
        // not shift the slices after the first.
        const uint8_t* src = static_cast<const uint8_t*>(data) + uint64_t(i) * sliceStride;
        for (int32_t j = 0; j < mipCount; ++j)
        {
            // Halving stops at 1: a 16 x 4 texture has a level 3 of 2 x 1.
            const int32_t w = std::max(1, width >> j), h = std::max(1, height >> j), d = std::max(1, levelDepth >> j);
            // Two sizes are kept because the source pointer advances in the caller's format, while
            // the transfer and the answered total count bytes of the upload format.
            const uint64_t srcSize = ComputeTextureSize(w, h, format) * uint64_t(d);
            const uint64_t size = ComputeTextureSize(w, h, uploadFormat) * uint64_t(d);
            const void* pixels = src;
            if (uploadFormat != format)
            {
                uint8_t* converted =
                    scratch.Get(ComputeTextureSize(width, height, uploadFormat) * uint64_t(levelDepth));
                // Without a decompressor a compressed level converts to nothing: it is not transferred.
                if (!ConvertImages(format, src, uploadFormat, converted, GetRowSize(w, uploadFormat), w, h, d))
                {
                    // The source still moves past the skipped level, or the next level would be
                    // read from the wrong place.
                    src += srcSize;
                    continue;
                }
                pixels = converted;
            }
            api.UploadTextureLevel(texture.texture, texture.target, i, uploadFormat, j, w, h, d, int64_t(size), pixels);
            uploaded += size;
            src += srcSize;
        }
    }
    return uploaded;
}

bool UploadTextureSubImageGLES(DeviceStateGLES& state, uint32_t name, uint32_t format, const void* data, int32_t mip,
                               int32_t x, int32_t y, int32_t width, int32_t height)
{
    ApiGLES& api = state.GetApi();
    state.SetTexture(0, name, GL_TEXTURE_2D, -1);
    // The same search as in the whole upload, so data in the texture's source format is sent in
    // the format its storage was given.
    const uint32_t uploadFormat = FindUploadFormat(format);
    if (uploadFormat == kFormatNone)
        return false;
    const uint64_t size = ComputeTextureSize(width, height, uploadFormat);
    if (uploadFormat == format)
    {
        api.UploadTextureRegion(name, GL_TEXTURE_2D, format, mip, x, y, 0, width, height, 1, int64_t(size), data);
        return true;
    }
    ScratchBuffer scratch;
    uint8_t* converted = scratch.Get(size);
    if (!ConvertImages(format, data, uploadFormat, converted, GetRowSize(width, uploadFormat), width, height, 1))
        return false;
    api.UploadTextureRegion(name, GL_TEXTURE_2D, uploadFormat, mip, x, y, 0, width, height, 1, int64_t(size),
                            converted);
    return true;
}

uint64_t CreateSparseTextureGLES(DeviceStateGLES& state, TextureID id, GLESTexture& texture, int32_t width,
                                 int32_t height, uint32_t format, int32_t mipCount)
{
    // An earlier layout under this ID goes first: if sparse storage is refused below, tile updates
    // find no entry and return instead of working with stale tile sizes.
    SparseTextures().erase(id);
    texture.target = GL_TEXTURE_2D;
    texture.format = format;
    texture.width = width;
    texture.height = height;
    texture.depth = 1;
    texture.mipCount = mipCount;
    state.SetTexture(0, texture.texture, texture.target, -1);
    ApiGLES& api = state.GetApi();
    int32_t tileWidth = 0, tileHeight = 0, sparseLevels = 0;
    if (!api.CreateSparseTextureStorage(GL_TEXTURE_2D, format, mipCount, width, height, tileWidth, tileHeight,
                                        sparseLevels))
        return (uint64_t(1) << 32) | 1u;
    SparseTextures()[id] = SparseTextureInfo{width, height, tileWidth, tileHeight, sparseLevels, format};
    // A tile 128 wide and 64 high gives 64 in the high half and 128 in the low half.
    return (uint64_t(uint32_t(tileHeight)) << 32) | uint32_t(tileWidth);
}

void UpdateSparseTextureTileGLES(DeviceStateGLES& state, TextureID id, const GLESTexture& texture, int32_t tileX,
                                 int32_t tileY, int32_t mip, const void* data)
{
    const auto it = SparseTextures().find(id);
    if (it == SparseTextures().end())
        return;
    const SparseTextureInfo& info = it->second;
    ApiGLES& api = state.GetApi();
    state.SetTexture(0, texture.texture, GL_TEXTURE_2D, -1);
    // From tiles to texels: with tiles of 256 x 128, tile (2, 1) starts at x 512, y 128.
    const int32_t x = tileX * info.tileWidth, y = tileY * info.tileHeight;
    // Pages must be committed before the transfer that fills them; a call without data releases
    // them instead. Levels from sparseLevels on get no commit here and go straight to the
    // transfer.
    if (mip < info.sparseLevels)
        api.CommitTexturePages(GL_TEXTURE_2D, mip, x, y, 0, info.tileWidth, info.tileHeight, 1, data != nullptr);
    if (data == nullptr)
        return;
    // A level smaller than a tile limits the transfer: with a texture 1024 wide and tiles 256
    // wide, level 3 is 128 wide, so w is 128.
    const int32_t w = std::min(info.tileWidth, std::max(1, info.width >> mip));
    const int32_t h = std::min(info.tileHeight, std::max(1, info.height >> mip));
    api.UploadTextureRegion(texture.texture, GL_TEXTURE_2D, info.format, mip, x, y, 0, w, h, 1,
                            int64_t(ComputeTextureSize(w, h, info.format)), data);
}

void ForgetSparseTextureGLES(TextureID id)
{
    SparseTextures().erase(id);
}

bool HasSparseTextureGLES(TextureID id)
{
    return SparseTextures().count(id) != 0;
}
