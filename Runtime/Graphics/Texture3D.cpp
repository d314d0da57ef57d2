/*
 * Builds, loads and uploads a volume texture whose levels lie one after another in a single CPU
 * block. The block comes from InitTexture3D or from a read in Transfer, and both free the old
 * block and its device texture before they set the new size, format and mip count. Upload rebuilds
 * the lower levels when asked and then hands the block to the device in UploadNow. Those fields
 * must keep matching the block, because GetPixels and the mip rebuild find their way through it by
 * them alone.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureBlockUtilities.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(Texture3D, 117, kTypeNoFlags)

namespace
{
namespace texture3d_rules
{
bool IsPowerOfTwo(int32_t value)
{
    // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4. Zero
    // would pass that test, so it is excluded first.
    return value > 0 && (value & (value - 1)) == 0;
}

int32_t FullChain(int32_t width, int32_t height, int32_t depth)
{
    // At least one level, so the result can serve as a mip count even for extents of 0.
    return std::max(CalculateMipMapCount3D(width, height, depth), 1);
}

int32_t LevelSize(int32_t size, int32_t mip)
{
    // Levels from 31 on skip the shift, which would be undefined from 32. A negative level is not
    // caught here, so callers check it first.
    return std::max(1, mip < 31 ? size >> mip : 0);
}

bool IsCrunched(uint32_t textureFormat)
{
    return textureFormat == 28 || textureFormat == 29 || textureFormat == 64 || textureFormat == 65;
}
} // namespace texture3d_rules
} // namespace

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    DeleteOwnedDeviceTexture(m_Pixels, true);
}

void Texture3D::PrepareDestroy()
{
    DeleteOwnedDeviceTexture(m_Pixels);
    Super::PrepareDestroy();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The base class wakes first, and the stored levels are then uploaded as they are, without a
    // rebuild.
    Super::AwakeFromLoad(mode);
    if (AwakeOwnedPixels(mode, m_Pixels))
        Upload(false);
}

void Texture3D::PostRead()
{
    Super::PostRead();
    BeginAsyncUploadFromStreamData(0, true);
}

void Texture3D::ApplySettings()
{
    // The filter settings are adjusted to the format before the base class applies them; the other
    // way round it would apply the unadjusted ones.
    ApplyFilterFallbackForTextureFormat(m_TextureSettings, GetTextureFormatFromGraphicsFormat(m_Format));
    Super::ApplySettings();
}

bool Texture3D::IsReloadable() const
{
    // Pixels in memory or an asset file to read them from: either is enough to bring back an
    // unloaded device texture.
    return m_Pixels.data != nullptr || IsAssetFileAvailable();
}

void Texture3D::UnloadFromGfxDevice(bool)
{
    DeleteOwnedDeviceTexture(m_Pixels);
}

void Texture3D::UploadToGfxDevice()
{
    // The upload from memory runs only when ReloadOwnedPixels returns false.
    if (!ReloadOwnedPixels(m_Pixels))
        Upload(false);
}

bool Texture3D::ExtractImage(ImageReference& image, int32_t) const
{
    return ExtractOwnedImage(m_Pixels, m_Width, m_Height, m_Format, image);
}

// Runs its checks and the allocation before it touches a field, so a failed call leaves the old
// texture as it was. The new pixels are not cleared to zero but filled with 0xCD.
bool Texture3D::InitTexture3D(int32_t width, int32_t height, int32_t depth, uint32_t graphicsFormat, bool mipChain)
{
    using namespace texture3d_rules;
    char text[192];
    // Odd sizes are refused only together with a mip chain: without full support 5 x 3 x 7 passes
    // with one level and fails with a chain.
    if (mipChain && GetGraphicsCaps().npotSupport != 2 &&
        (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)))
    {
        std::snprintf(text, sizeof(text), "NPOT Texture3D is not supported (%dx%dx%d)", int(width), int(height),
                      int(depth));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    if (graphicsFormat > 150)
    {
        std::snprintf(text, sizeof(text), "Invalid texture format (%d) for Texture3D", int(graphicsFormat));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    if (IsCompressedFormat(graphicsFormat))
    {
        std::snprintf(text, sizeof(text), "Texture3D does not support compressed formats (format %d)",
                      int(graphicsFormat));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    // The casts let one comparison catch negative sizes too, since -1 becomes 4294967295. Zero
    // passes.
    if (uint32_t(width) > uint32_t(kMaxSize) || uint32_t(height) > uint32_t(kMaxSize) ||
        uint32_t(depth) > uint32_t(kMaxSize))
    {
        std::snprintf(text, sizeof(text),
                      "Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", int(width),
                      int(height), int(depth), int(kMaxSize));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    const int32_t mipCount = mipChain ? FullChain(width, height, depth) : 1;
    const uint64_t size = ComputeMipChainSize(width, height, depth, graphicsFormat, mipCount);
    // The size is computed in 64 bits and must stay below 2^31, so the later cast to the 32-bit
    // size field loses nothing.
    if (size >= (uint64_t(1) << 31))
    {
        std::snprintf(text, sizeof(text), "Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed",
                      int(width), int(height), int(depth));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    // One spare block follows the pixels but is not counted in m_Pixels.size: 256 bytes of 4-byte
    // texels allocate 260.
    const uint64_t allocated = size + GetBlockSize(graphicsFormat);
    uint8_t* pixels = AllocateTexturePixels(allocated);
    if (pixels == nullptr)
        return false;
    std::memset(pixels, 0xCD, size_t(allocated));
    // The old block is released only now that the new one exists.
    FreeTexturePixels(m_Pixels.data);
    DeleteOwnedDeviceTexture(m_Pixels);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = graphicsFormat;
    SetStoredColorSpaceNoDirty(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    m_MipCount = mipCount;
    m_Pixels.data = pixels;
    m_Pixels.size = uint32_t(size);
    // One texel in texture coordinates, 0.25 for a width of 4; a width of 0 gives 1 and avoids the
    // division.
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    return true;
}

void Texture3D::Upload(bool updateMipMaps)
{
    // The rebuild must come before the upload, or the device would get the old lower levels.
    if (updateMipMaps)
        RebuildMipMaps();
    UploadNow();
}

void Texture3D::UploadNow()
{
    // Does nothing, and logs nothing, without 3D texture support, pixels or a device.
    if (!GetGraphicsCaps().has3DTextures || m_Pixels.data == nullptr || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    TextureUploadDesc desc;
    desc.textureID = m_TexID;
    desc.data = m_Pixels.data;
    desc.dataSize = m_Pixels.size;
    desc.width = m_Width;
    desc.height = m_Height;
    desc.depth = m_Depth;
    desc.dimension = kTexDim3D;
    desc.format = m_Format;
    desc.textureFormat = GetTextureFormatFromGraphicsFormat(m_Format);
    desc.mipCount = m_MipCount;
    device.UploadTexture3D(m_TexID, desc);
    // Comes last because it completes the bookkeeping on m_Pixels, whose data the description
    // still points to during the upload.
    FinishOwnedUpload(device, m_Pixels);
}

void Texture3D::RebuildMipMaps()
{
    // With a single level there is nothing below level 0 to fill.
    if (m_MipCount == 1 || m_Pixels.data == nullptr)
        return;
    if (IsCompressedFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    GenerateMipLevels(m_Pixels.data, m_Width, m_Height, m_Depth, GetTextureFormatFromGraphicsFormat(m_Format));
}

bool Texture3D::GetPixels(ColorRGBAf* output, int32_t mip) const
{
    using texture3d_rules::LevelSize;
    if (output == nullptr)
        return false;
    if (m_Pixels.data == nullptr)
    {
        ErrorStringObject("Texture has no data", GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    const int32_t width = LevelSize(m_Width, mip);
    // The slices of a level are stacked into one tall image, so a single blit converts them
    // together: level 1 of 8 x 8 x 4 is 4 x 4 x 2 and is read as 4 wide and 8 high. The output
    // must have room for those 32 colours.
    const int32_t rows = LevelSize(m_Height, mip) * LevelSize(m_Depth, mip);
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    // The size of a chain of mip levels equals the offset of level mip, since the earlier levels
    // lie in front of it; for level 0 it is 0.
    const ImageReference level(width, rows, int32_t(GetRowBytesFromWidthAndFormat(width, format)), format,
                               m_Pixels.data + ComputeMipChainSize(m_Width, m_Height, m_Depth, m_Format, mip));
    ImageReference colors(width, rows, width * int32_t(sizeof(ColorRGBAf)), 20, output);
    colors.BlitImage(level, kBlitCopy);
    return level.IsValid();
}

void Texture3D::FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t)
{
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    FillAsyncUploadRequestSource(request, format);
    request.width = m_Width;
    request.height = m_Height;
    request.layerCount = m_Depth;
    // A volume goes up as one image whose depth travels in layerCount, so the data size below
    // covers all slices and levels.
    request.imageCount = 1;
    // A crunched stream has no size that follows from its extents, so the stream's own length is
    // used.
    request.imageDataSize = texture3d_rules::IsCrunched(format)
                                ? GetStreamData().size
                                : ComputeMipChainSize(m_Width, m_Height, m_Depth, m_Format, m_MipCount);
    if (m_MipCount > 1)
        request.flags |= kAsyncTexMipMaps;
    // Set when the request is filled, not when the upload has finished.
    m_Pixels.uploaded = true;
}

// Stores and loads the texture. The order of the calls is the stored layout, so a changed field
// needs a new version and a branch for the older ones.
template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    using namespace texture3d_rules;
    transfer.SetVersion(3);
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 16);
    if (transfer.IsReading())
        m_ColorSpace = NormalizeColorSpace(m_ColorSpace);
    int32_t format = int32_t(m_Format);
    transfer.Transfer(format, "m_Format", 16);
    // The values are read into locals, so the fields go on describing the old pixels until those
    // are released.
    int32_t width = m_Width, height = m_Height, depth = m_Depth, mipCount = m_MipCount;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(depth, "m_Depth", 16);
    // Version 1 stored only whether there are mips, so the count is worked out from the extents,
    // which must therefore be read before it.
    if (transfer.IsVersionAtMost(1))
    {
        bool mipMap = false;
        TransferStoredBool(transfer, mipMap, "m_MipMap");
        mipCount = mipMap ? FullChain(width, height, depth) : 1;
    }
    else
        transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Align();
    uint32_t dataSize = m_Pixels.size;
    transfer.Transfer(dataSize, "m_Pixels.size", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    TransferStoredBool(transfer, m_Pixels.readable, "m_Pixels.readable");
    transfer.Align();
    // Without pixels in memory the written length is 0, even if m_Pixels.size is not.
    uint32_t length = m_Pixels.data != nullptr ? m_Pixels.size : 0;
    transfer.TransferTypeless(length, "image data", MetaHideInEditor);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(length, m_Pixels.data);
        transfer.Transfer(GetStreamData(), "m_StreamData");
        return;
    }
    uint32_t graphicsFormat = uint32_t(format);
    // Up to version 2 the field held a texture format number, which is converted here. The colour
    // space read above takes part in both steps.
    if (transfer.IsVersionAtMost(2))
        graphicsFormat = GraphicsFormatFromStoredTextureFormat(uint32_t(format), m_ColorSpace);
    graphicsFormat = ApplyColorSpaceToFormat(graphicsFormat, m_ColorSpace);
    FreeTexturePixels(m_Pixels.data);
    DeleteOwnedDeviceTexture(m_Pixels);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_MipCount = mipCount;
    m_Format = graphicsFormat;
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    // The upload reads the whole chain of the stored extents: a layout the stored bytes do not hold keeps
    // no pixels.
    const bool empty = width == 0 && height == 0 && depth == 0 && length == 0 && mipCount == 1;
    // The extents are checked before the chain size is computed from them, because && stops at the
    // first failure.
    const bool extentsValid = width >= 1 && height >= 1 && depth >= 1 && width <= kMaxSize && height <= kMaxSize &&
                              depth <= kMaxSize && IsValidFormat(graphicsFormat) &&
                              !IsCompressedFormat(graphicsFormat) && mipCount >= 1 &&
                              mipCount <= FullChain(width, height, depth);
    // More bytes than the chain needs are accepted, fewer are not; a length of 0 passes with valid
    // extents.
    const bool layoutValid =
        empty || (extentsValid && (length == 0 || uint64_t(length) >= ComputeMipChainSize(width, height, depth,
                                                                                          graphicsFormat, mipCount)));
    // Adds the same spare block as InitTexture3D, but allocates nothing for a length of 0.
    const uint64_t allocation = length != 0 ? uint64_t(length) + GetBlockSize(graphicsFormat) : 0;
    if (!ReadOwnedPixelBlock(transfer, m_Pixels, length, layoutValid, allocation,
                             "Texture3D data does not match its stored size, format and mip count: the texture keeps "
                             "no pixels"))
    {
        // Falls back to the extents and mip count of an empty texture, so no later code computes
        // offsets into a block that is not there.
        m_Width = m_Height = m_Depth = 0;
        m_MipCount = 1;
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Texture3D)
