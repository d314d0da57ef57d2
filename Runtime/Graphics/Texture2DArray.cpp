/*
 * Keeps a stack of equally sized 2D images as one CPU pixel block and uploads it as a single array
 * texture. The block holds the slices one after another, each with its whole mip chain, so the
 * slice size is the stride that mip rebuilding and the upload rely on. Pixels come either from
 * InitTexture, which fills memory only and needs a later Apply to reach the device, or from
 * Transfer, after which PostRead and AwakeFromLoad start the upload. Ownership of the block and of
 * the device texture is tracked in m_Pixels, which is handed to shared helpers for deleting,
 * reloading and finishing uploads.
 */
#include "Runtime/Graphics/Texture2DArray.h"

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

#include <cstdio>
#include <cstring>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(Texture2DArray, 187, kTypeNoFlags)

namespace
{
namespace texture_array_rules
{
// Asked both at creation and at upload, so an array loaded on a device without support still reads
// its fields but is never sent to the device by UploadNow.
bool HasTextureArrays()
{
    return (GetGraphicsCaps().shaderCaps & kShaderRequire2DArray) != 0;
}

bool IsCrunched(uint32_t textureFormat)
{
    return textureFormat == 28 || textureFormat == 29 || textureFormat == 64 || textureFormat == 65;
}

// "… has out of range <what> (got %i max supported %i)" when the value lies outside 1 to the limit.
bool InRange(const char* what, int32_t value, int32_t limit, InstanceID id)
{
    // Zero and negative values fail as well as values above the limit; the limit itself passes.
    if (value >= 1 && value <= limit)
        return true;
    char text[160];
    std::snprintf(text, sizeof(text), "Texture2DArray has out of range %s (got %i max supported %i)", what,
                  int(value), int(limit));
    ErrorStringObject(text, id);
    return false;
}
} // namespace texture_array_rules
} // namespace

Texture2DArray::Texture2DArray(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture2DArray::~Texture2DArray()
{
    DeleteOwnedDeviceTexture(m_Pixels, true);
}

void Texture2DArray::PrepareDestroy()
{
    DeleteOwnedDeviceTexture(m_Pixels);
    Super::PrepareDestroy();
}

void Texture2DArray::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture2DArray::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (AwakeOwnedPixels(mode, m_Pixels))
        UploadNow();
}

void Texture2DArray::PostRead()
{
    Super::PostRead();
    BeginAsyncUploadFromStreamData(0, true);
}

bool Texture2DArray::IsReloadable() const
{
    return m_Pixels.data != nullptr || IsAssetFileAvailable();
}

void Texture2DArray::UnloadFromGfxDevice(bool)
{
    DeleteOwnedDeviceTexture(m_Pixels);
}

// Uploads from the CPU block only when ReloadOwnedPixels returns false; a true result means
// nothing more is done here.
void Texture2DArray::UploadToGfxDevice()
{
    if (!ReloadOwnedPixels(m_Pixels))
        UploadNow();
}

bool Texture2DArray::ExtractImage(ImageReference& image, int32_t) const
{
    return ExtractOwnedImage(m_Pixels, m_Width, m_Height, m_Format, image);
}

// Every check and the allocation come before the first member changes, so a false return leaves
// the previous pixels, size and device texture as they were.
bool Texture2DArray::InitTexture(int32_t width, int32_t height, int32_t depth, uint32_t graphicsFormat, bool mipChain)
{
    using namespace texture_array_rules;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!HasTextureArrays())
    {
        ErrorStringObject("Texture2DArray is not supported on this platform/GPU", GetInstanceID());
        return false;
    }
    // The parameter is unsigned, so a negative format passed by a caller arrives as a huge value
    // and is refused here too; the cast in the message prints it as negative again.
    if (graphicsFormat > 150)
    {
        char text[96];
        std::snprintf(text, sizeof(text), "Invalid texture format (%i) for Texture2DArray", int(graphicsFormat));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    if (!InRange("width", width, caps.maxTextureSize, GetInstanceID()) ||
        !InRange("height", height, caps.maxTextureSize, GetInstanceID()) ||
        !InRange("depth", depth, caps.maxTextureArraySlices, GetInstanceID()))
        return false;
    const int32_t mipCount = mipChain ? CalculateMipMapCount3D(width, height, 1) : 1;
    const uint64_t sliceSize = ComputeMipChainSize(width, height, graphicsFormat, mipCount);
    const uint64_t total = sliceSize * uint64_t(depth);
    // The sum is kept in 64 bits so that the limit can be tested before narrowing. For 4096 x 4096
    // at 4 bytes per pixel without mips a slice takes 2^26 bytes: 31 slices pass, while 32 give
    // exactly 2^31 and are refused. Below the limit the casts to uint32_t further down lose
    // nothing.
    if (total >= (uint64_t(1) << 31))
    {
        ErrorStringObject("Texture2DArray is too large; only support up to 2GB sizes", GetInstanceID());
        return false;
    }
    uint8_t* pixels = AllocateTexturePixels(total);
    if (pixels == nullptr)
        return false;
    // Sets every byte of all slices and mips to 255, so no uninitialised memory can be uploaded if
    // the caller applies before writing pixels.
    std::memset(pixels, 0xFF, size_t(total));
    FreeTexturePixels(m_Pixels.data);
    DeleteOwnedDeviceTexture(m_Pixels);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = graphicsFormat;
    SetStoredColorSpaceNoDirty(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    m_MipCount = mipCount;
    m_Pixels.data = pixels;
    m_Pixels.size = uint32_t(total);
    m_SliceSize = uint32_t(sliceSize);
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    return true;
}

// The upload happens even when the rebuild did nothing, as for a single mip or a compressed
// format; the mips already in the block are then sent unchanged.
void Texture2DArray::Apply(bool rebuildMipMaps)
{
    if (rebuildMipMaps)
        RebuildMipMaps();
    UploadNow();
}

void Texture2DArray::UploadNow()
{
    // Returns silently, since having no pixels is a normal state here: a streamed array has no
    // inline block, and a rejected load leaves a slice size of 0.
    if (!texture_array_rules::HasTextureArrays() || m_Pixels.data == nullptr || m_SliceSize == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    TextureUploadDesc desc;
    desc.textureID = m_TexID;
    desc.data = m_Pixels.data;
    desc.dataSize = m_Pixels.size;
    desc.sliceDataSize = m_SliceSize;
    desc.width = m_Width;
    desc.height = m_Height;
    desc.depth = m_Depth;
    desc.dimension = kTexDim2DArray;
    desc.format = m_Format;
    desc.textureFormat = GetTextureFormatFromGraphicsFormat(m_Format);
    desc.mipCount = m_MipCount;
    desc.uploadFlags = 0;
    device.UploadTexture2DArray(m_TexID, desc);
    FinishOwnedUpload(device, m_Pixels);
}

void Texture2DArray::RebuildMipMaps()
{
    if (m_MipCount == 1 || m_Pixels.data == nullptr)
        return;
    if (IsCompressedFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed 2DArray textures is not supported", GetInstanceID());
        return;
    }
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    // Each slice is passed as an image of depth 1, so its mips are made from that slice alone. The
    // 64-bit product keeps the byte offset from wrapping.
    for (int32_t slice = 0; slice < m_Depth; ++slice)
        GenerateMipLevels(m_Pixels.data + uint64_t(slice) * m_SliceSize, m_Width, m_Height, 1, format);
}

void Texture2DArray::FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t)
{
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    FillAsyncUploadRequestSource(request, format);
    request.width = m_Width;
    request.height = m_Height;
    request.layerCount = m_Depth;
    request.imageCount = 1;
    request.faceSize = ComputeMipChainSize(m_Width, m_Height, m_Format, m_MipCount);
    // A crunched image's byte count does not follow from its dimensions, so the stored stream size
    // is used; other formats need one full chain per slice.
    request.imageDataSize = texture_array_rules::IsCrunched(format) ? GetStreamData().size
                                                                    : request.faceSize * uint64_t(m_Depth);
    if (m_MipCount > 1)
        request.flags |= kAsyncTexMipMaps;
    // Set when the request is filled, not when the upload completes.
    m_Pixels.uploaded = true;
}

template <class TransferFunction> void Texture2DArray::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    // Reference remapping needs nothing beyond the base class, as none of the fields below is an
    // object reference.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 16);
    if (transfer.IsReading())
        m_ColorSpace = NormalizeColorSpace(m_ColorSpace);
    // The fields go through locals, so when reading, the members keep their old values until the
    // old pixels are released further down.
    int32_t format = int32_t(m_Format);
    transfer.Transfer(format, "m_Format", 16);
    int32_t width = m_Width, height = m_Height, depth = m_Depth, mipCount = m_MipCount;
    uint32_t dataSize = m_Pixels.size;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(height, "m_Height", 16);
    transfer.Transfer(depth, "m_Depth", 16);
    transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Transfer(dataSize, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    TransferStoredBool(transfer, m_Pixels.readable, "m_IsReadable");
    transfer.Align();
    // Inline byte count, separate from m_DataSize: an array without a CPU block writes 0 here
    // while m_DataSize can still give its full size.
    uint32_t length = m_Pixels.data != nullptr ? m_Pixels.size : 0;
    transfer.TransferTypeless(length, "image data", MetaHideInEditor);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(length, m_Pixels.data);
        transfer.Transfer(GetStreamData(), "m_StreamData");
        return;
    }
    uint32_t graphicsFormat = uint32_t(format);
    // Version 1 data stores a texture format instead of a graphics format. It must be converted
    // before the colour space is applied, because that step expects a graphics format.
    if (transfer.IsVersionAtMost(1))
        graphicsFormat = GraphicsFormatFromStoredTextureFormat(uint32_t(format), m_ColorSpace);
    graphicsFormat = ApplyColorSpaceToFormat(graphicsFormat, m_ColorSpace);
    FreeTexturePixels(m_Pixels.data);
    DeleteOwnedDeviceTexture(m_Pixels);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_MipCount = mipCount;
    m_Format = graphicsFormat;
    // The division rounds down, which lets the layout check catch short data. Two 4 x 4 slices at
    // 4 bytes per pixel with 3 mips need 64 + 16 + 4 = 84 bytes each: a size of 168 gives 84 and
    // passes, 167 gives 83 and fails.
    m_SliceSize = dataSize != 0 && depth > 0 ? uint32_t(dataSize / uint32_t(depth)) : 0;
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    // The upload reads every slice's stored chain: a layout the stored bytes do not hold keeps no pixels.
    const bool layoutValid =
        (width == 0 && height == 0 && depth == 0 && length == 0 && mipCount == 1) ||
        (m_SliceSize == 0 && length == 0) ||
        (width >= 1 && width <= 65536 && height >= 1 && height <= 65536 && depth >= 1 && depth <= 65536 &&
         IsValidFormat(graphicsFormat) && mipCount >= 1 && mipCount <= CalculateMipMapCount3D(width, height, 1) &&
         uint64_t(m_SliceSize) >= ComputeMipChainSize(width, height, graphicsFormat, mipCount) &&
         (length == 0 || uint64_t(length) >= uint64_t(m_SliceSize) * uint64_t(depth)));
    if (!ReadOwnedPixelBlock(transfer, m_Pixels, length, layoutValid, length,
                             "Texture2DArray data does not match its stored size, format and mip count: the texture "
                             "keeps no pixels"))
    {
        // Back to the empty state, which the layout check accepts if it is saved and read again;
        // the zero slice size also makes UploadNow return early.
        m_Width = m_Height = m_Depth = 0;
        m_MipCount = 1;
        m_SliceSize = 0;
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Texture2DArray)
