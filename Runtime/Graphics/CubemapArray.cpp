/*
 * Keeps an array of cube maps as one pixel block in which all faces follow each other at a stride
 * of m_FaceSize, each with its own mip chain. InitCubemapArray and the reading side of Transfer
 * set the layout fields together with the block. Upload rebuilds the lower mips on request and
 * then hands the whole block to the device, while FillAsyncUploadRequestForClass describes the
 * same layout for streamed data. Width, cube count, mip count, format, m_FaceSize and
 * m_Pixels.size have to change together, because uploads and mip rebuilds walk the block by them.
 */
#include "Runtime/Graphics/CubemapArray.h"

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

ZORVA_IMPLEMENT_OBJECT(CubemapArray, 188, kTypeNoFlags)

namespace
{
namespace cubemap_array_rules
{
bool HasCubeArrays()
{
    return (GetGraphicsCaps().shaderCaps & kShaderRequireCubeArray) != 0;
}

bool IsCrunched(uint32_t textureFormat)
{
    return textureFormat == 28 || textureFormat == 29 || textureFormat == 64 || textureFormat == 65;
}
} // namespace cubemap_array_rules
} // namespace

CubemapArray::CubemapArray(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

CubemapArray::~CubemapArray()
{
    DeleteOwnedDeviceTexture(m_Pixels, true);
}

void CubemapArray::PrepareDestroy()
{
    // The destructor makes this call again, so it has to cope with a texture that is already gone.
    DeleteOwnedDeviceTexture(m_Pixels);
    Super::PrepareDestroy();
}

void CubemapArray::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void CubemapArray::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The stored block carries the mips of every face, so the upload after a load sends them as
    // they are and rebuilds nothing.
    if (AwakeOwnedPixels(mode, m_Pixels))
        Upload(false);
}

void CubemapArray::PostRead()
{
    Super::PostRead();
    BeginAsyncUploadFromStreamData(0, true);
}

bool CubemapArray::IsReloadable() const
{
    // Either source can bring the device texture back: pixels still in memory, or the asset file
    // they can be read from again.
    return m_Pixels.data != nullptr || IsAssetFileAvailable();
}

void CubemapArray::UnloadFromGfxDevice(bool)
{
    DeleteOwnedDeviceTexture(m_Pixels);
}

void CubemapArray::UploadToGfxDevice()
{
    // Upload runs only when ReloadOwnedPixels returns false, and it does nothing if no pixels are
    // held.
    if (!ReloadOwnedPixels(m_Pixels))
        Upload(false);
}

bool CubemapArray::ExtractImage(ImageReference& image, int32_t) const
{
    // Faces are square, so m_Width serves as the height as well. The image index has no effect on
    // the result.
    return ExtractOwnedImage(m_Pixels, m_Width, m_Width, m_Format, image);
}

// All checks and the allocation come before the first change to the object, so a false result
// leaves the old pixels, device texture and fields in place. For a moment the old and the new
// block exist together. Nothing is uploaded here: Upload has to follow before the device sees the
// new array.
bool CubemapArray::InitCubemapArray(int32_t width, int32_t height, int32_t cubemapCount, uint32_t graphicsFormat,
                                    bool mipChain)
{
    using namespace cubemap_array_rules;
    const GraphicsCaps& caps = GetGraphicsCaps();
    char text[160];
    if (!HasCubeArrays())
    {
        ErrorStringObject("TextureCubeArray is not supported on this platform/GPU", GetInstanceID());
        return false;
    }
    if (graphicsFormat > 150)
    {
        std::snprintf(text, sizeof(text), "Invalid texture format (%i) for TextureCubeArray", int(graphicsFormat));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    if (width < 1 || width > caps.maxCubeMapSize)
    {
        std::snprintf(text, sizeof(text), "TextureCubeArray has out of range width (got %i max supported %i)",
                      int(width), int(caps.maxCubeMapSize));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    if (height < 1 || height > caps.maxCubeMapSize)
    {
        std::snprintf(text, sizeof(text), "TextureCubeArray has out of range height (got %i max supported %i)",
                      int(height), int(caps.maxCubeMapSize));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    // Each cube takes six slices of the device's limit: 2048 slices allow 341 cubes, since 341 * 6
    // is 2046 and 342 * 6 is 2052. The product is taken in 64 bits so that a large count cannot
    // wrap and slip under the limit.
    if (cubemapCount < 1 || int64_t(cubemapCount) * 6 > caps.maxTextureArraySlices)
    {
        std::snprintf(text, sizeof(text), "TextureCubeArray has out of range cubemap count (got %i max supported %i)",
                      int(cubemapCount), int(caps.maxTextureArraySlices / 6));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    const int32_t mipCount = mipChain ? CalculateMipMapCount3D(width, width, 1) : 1;
    const uint64_t faceSize = ComputeMipChainSize(width, width, graphicsFormat, mipCount);
    const uint64_t total = faceSize * uint64_t(cubemapCount) * 6;
    // Exactly 2 GB is already refused. Staying below 2^31 also means that the casts of total and
    // faceSize to 32 bits further down lose nothing.
    if (total >= (uint64_t(1) << 31))
    {
        ErrorStringObject("TextureCubeArray is too large; only support up to 2GB sizes", GetInstanceID());
        return false;
    }
    uint8_t* pixels = AllocateTexturePixels(total);
    if (pixels == nullptr)
        return false;
    // Gives the new block defined contents, every byte 0xFF, until the caller writes its own
    // pixels.
    std::memset(pixels, 0xFF, size_t(total));
    FreeTexturePixels(m_Pixels.data);
    DeleteOwnedDeviceTexture(m_Pixels);
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = graphicsFormat;
    SetStoredColorSpaceNoDirty(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    m_MipCount = mipCount;
    m_Pixels.data = pixels;
    m_Pixels.size = uint32_t(total);
    // The stride from one face to the next, mips included. Face 3 of cube 2 is face 2 * 6 + 3 = 15
    // of the block and starts at 15 * m_FaceSize.
    m_FaceSize = uint32_t(faceSize);
    m_TexelSizeX = m_TexelSizeY = 1.0f / float(width);
    return true;
}

void CubemapArray::Upload(bool updateMipMaps)
{
    // The rebuild must run first, because UploadNow sends the block as it stands.
    if (updateMipMaps)
        RebuildMipMaps();
    UploadNow();
}

void CubemapArray::UploadNow()
{
    // Loading does not ask for cube array support, so an array can exist on a device without it;
    // its upload then ends here with no message. The same holds for an array without pixels.
    if (!cubemap_array_rules::HasCubeArrays() || m_Pixels.data == nullptr || m_FaceSize == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    TextureUploadDesc desc;
    desc.textureID = m_TexID;
    desc.data = m_Pixels.data;
    desc.dataSize = m_Pixels.size;
    desc.sliceDataSize = m_FaceSize;
    desc.width = desc.height = m_Width;
    // Counts whole cubes, unlike layerCount in the asynchronous request, which counts faces.
    desc.depth = m_CubemapCount;
    desc.dimension = kTexDimCubeArray;
    desc.format = m_Format;
    desc.textureFormat = GetTextureFormatFromGraphicsFormat(m_Format);
    desc.mipCount = m_MipCount;
    desc.uploadFlags = 0;
    device.UploadTextureCubeArray(m_TexID, desc);
    FinishOwnedUpload(device, m_Pixels);
}

void CubemapArray::RebuildMipMaps()
{
    if (m_MipCount == 1 || m_Pixels.data == nullptr)
        return;
    if (IsCompressedFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed CubemapArray textures is not supported", GetInstanceID());
        return;
    }
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    // Every face is filtered as a separate 2D image, so no texels are blended across the edges
    // between faces. Level 0 is the source and the levels after it are overwritten.
    for (int32_t face = 0; face < 6 * m_CubemapCount; ++face)
        GenerateMipLevels(m_Pixels.data + uint64_t(face) * m_FaceSize, m_Width, m_Width, 1, format);
}

void CubemapArray::FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t)
{
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    FillAsyncUploadRequestSource(request, format);
    request.width = request.height = m_Width;
    // Two cubes give 12 layers with an imageCount of 1, whereas the request of a single cube map
    // has its faces as six images.
    request.layerCount = 6 * m_CubemapCount;
    request.imageCount = 1;
    request.faceSize = ComputeMipChainSize(m_Width, m_Width, m_Format, m_MipCount);
    // For crunched formats the computed face size says nothing about the stored bytes, so the
    // stream's own size is used. Otherwise 12 layers of 1000 bytes make 12000.
    request.imageDataSize = cubemap_array_rules::IsCrunched(format) ? GetStreamData().size
                                                                    : request.faceSize * uint64_t(request.layerCount);
    if (m_MipCount > 1)
        request.flags |= kAsyncTexMipMaps;
    m_Pixels.uploaded = true;
}

template <class TransferFunction> void CubemapArray::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    // Remapping deals with references to other objects, and the fields below are plain values, so
    // that pass ends with the base class.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 16);
    if (transfer.IsReading())
        m_ColorSpace = NormalizeColorSpace(m_ColorSpace);
    int32_t format = int32_t(m_Format);
    transfer.Transfer(format, "m_Format", 16);
    // These values pass through locals so that, on reading, the members keep describing the old
    // block until it has been freed.
    int32_t width = m_Width, count = m_CubemapCount, mipCount = m_MipCount;
    uint32_t dataSize = m_Pixels.size;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(count, "m_CubemapCount", 16);
    transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Transfer(dataSize, "m_Pixels.size", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    TransferStoredBool(transfer, m_Pixels.readable, "m_Pixels.readable");
    transfer.Align();
    // Without pixels in memory a length of 0 is written while dataSize still records
    // m_Pixels.size. A reader therefore has to accept a length of 0 beside a dataSize above 0.
    uint32_t length = m_Pixels.data != nullptr ? m_Pixels.size : 0;
    transfer.TransferTypeless(length, "image data", MetaHideInEditor);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(length, m_Pixels.data);
        transfer.Transfer(GetStreamData(), "m_StreamData");
        return;
    }
    uint32_t graphicsFormat = uint32_t(format);
    // Up to version 1 the field held a texture format number, from version 2 on a graphics format.
    // The conversion has to come before the colour space is applied, which works on graphics
    // formats.
    if (transfer.IsVersionAtMost(1))
        graphicsFormat = GraphicsFormatFromStoredTextureFormat(uint32_t(format), m_ColorSpace);
    graphicsFormat = ApplyColorSpaceToFormat(graphicsFormat, m_ColorSpace);
    FreeTexturePixels(m_Pixels.data);
    DeleteOwnedDeviceTexture(m_Pixels);
    m_Width = width;
    m_CubemapCount = count;
    m_MipCount = mipCount;
    m_Format = graphicsFormat;
    // The stride is not stored but derived: a dataSize of 12000 with 2 cubes gives 12000 / 12 =
    // 1000. The zero test avoids a division by zero, and a negative count, taken as a large
    // unsigned number, yields 0 or a tiny stride that the layout check refuses.
    m_FaceSize = dataSize != 0 && count != 0 ? uint32_t(dataSize / (6 * uint64_t(uint32_t(count)))) : 0;
    m_TexelSizeX = m_TexelSizeY = width > 0 ? 1.0f / float(width) : 1.0f;
    // The upload reads every face's stored chain: a layout the stored bytes do not hold keeps no pixels.
    const bool layoutValid =
        (width == 0 && count == 0 && length == 0 && mipCount == 1) ||
        (width >= 1 && width <= 65536 && count >= 1 && count <= 65536 && IsValidFormat(graphicsFormat) &&
         mipCount >= 1 && mipCount <= CalculateMipMapCount3D(width, width, 1) &&
         uint64_t(m_FaceSize) >= ComputeMipChainSize(width, width, graphicsFormat, mipCount) &&
         (length == 0 || uint64_t(length) >= uint64_t(m_FaceSize) * 6 * uint64_t(count)));
    // The accepted layouts are the empty array and one whose stride holds the full chain of a
    // face. With a 32-bit stride and at most 65536 cubes, the byte count compared with length
    // stays below 2^51 and cannot wrap.
    if (!ReadOwnedPixelBlock(transfer, m_Pixels, length, layoutValid, length,
                             "CubemapArray data does not match its stored size, format and mip count: the texture "
                             "keeps no pixels"))
    {
        // Falls back to the empty layout that the check above accepts, so no size is left
        // describing pixels that are not there. An m_FaceSize of 0 also stops UploadNow.
        m_Width = m_CubemapCount = 0;
        m_MipCount = 1;
        m_FaceSize = 0;
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CubemapArray)
