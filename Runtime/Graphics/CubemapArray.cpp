#include "Runtime/Graphics/CubemapArray.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(CubemapArray, 188, kTypeNoFlags)

namespace
{
namespace cubemap_array_rules
{
int32_t FloorLog2(int32_t value)
{
    int32_t n = 0;
    while (value > 1)
    {
        value >>= 1;
        ++n;
    }
    return n;
}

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
    FreeTexturePixels(m_Data);
    DeleteDeviceTexture();
}

void CubemapArray::DeleteDeviceTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->DeleteTexture(m_TexID);
    m_Uploaded = false;
}

void CubemapArray::PrepareDestroy()
{
    DeleteDeviceTexture();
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
    if ((mode & ~kInstantiateOrCreateFromCodeAwakeFromLoad) == 0 && m_Data == nullptr)
        return;
    if (!AsyncUploadFromStreamData())
        Upload(false);
}

void CubemapArray::PostRead()
{
    Super::PostRead();
    BeginAsyncUploadFromStreamData(0, true);
}

bool CubemapArray::IsReloadable() const
{
    return m_Data != nullptr || IsAssetFileAvailable();
}

void CubemapArray::UnloadFromGfxDevice(bool)
{
    DeleteDeviceTexture();
}

void CubemapArray::UploadToGfxDevice()
{
    if (m_Data == nullptr && !m_IsReadable && ReloadFromDisk())
        return;
    Upload(false);
}

bool CubemapArray::ExtractImage(ImageReference& image, int32_t) const
{
    if (m_Data == nullptr)
        return false;
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    const ImageReference face(m_Width, m_Width, int32_t(GetRowBytesFromWidthAndFormat(m_Width, format)), format,
                              m_Data);
    if (!face.IsValid())
        return false;
    image.BlitImage(face, kBlitBilinear);
    return true;
}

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
    if (cubemapCount < 1 || int64_t(cubemapCount) * 6 > caps.maxTextureArraySlices)
    {
        std::snprintf(text, sizeof(text), "TextureCubeArray has out of range cubemap count (got %i max supported %i)",
                      int(cubemapCount), int(caps.maxTextureArraySlices / 6));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    const int32_t mipCount = mipChain ? FloorLog2(width) + 1 : 1;
    const uint64_t faceSize = ComputeMipChainSize(width, width, graphicsFormat, mipCount);
    const uint64_t total = faceSize * uint64_t(cubemapCount) * 6;
    if (total >= (uint64_t(1) << 31))
    {
        ErrorStringObject("TextureCubeArray is too large; only support up to 2GB sizes", GetInstanceID());
        return false;
    }
    uint8_t* pixels = AllocateTexturePixels(total);
    if (pixels == nullptr)
        return false;
    std::memset(pixels, 0xFF, size_t(total));
    FreeTexturePixels(m_Data);
    DeleteDeviceTexture();
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = graphicsFormat;
    SetStoredColorSpaceNoDirty(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    m_MipCount = mipCount;
    m_Data = pixels;
    m_DataSize = uint32_t(total);
    m_FaceSize = uint32_t(faceSize);
    m_TexelSizeX = m_TexelSizeY = 1.0f / float(width);
    return true;
}

void CubemapArray::Upload(bool updateMipMaps)
{
    if (updateMipMaps)
        RebuildMipMaps();
    UploadNow();
}

void CubemapArray::UploadNow()
{
    if (!cubemap_array_rules::HasCubeArrays() || m_Data == nullptr || m_FaceSize == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    TextureUploadDesc desc;
    desc.textureID = m_TexID;
    desc.data = m_Data;
    desc.dataSize = m_DataSize;
    desc.sliceDataSize = m_FaceSize;
    desc.width = desc.height = m_Width;
    desc.depth = m_CubemapCount;
    desc.dimension = kTexDimCubeArray;
    desc.format = m_Format;
    desc.textureFormat = GetTextureFormatFromGraphicsFormat(m_Format);
    desc.mipCount = m_MipCount;
    desc.uploadFlags = 0;
    device.UploadTextureCubeArray(m_TexID, desc);
    InsertTextureID(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
    if (!m_IsReadable)
    {
        FreeTexturePixels(m_Data);
        m_DataSize = 0;
    }
}

void CubemapArray::RebuildMipMaps()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed CubemapArray textures is not supported", GetInstanceID());
        return;
    }
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    for (int32_t face = 0; face < 6 * m_CubemapCount; ++face)
        GenerateMipLevels(m_Data + uint64_t(face) * m_FaceSize, m_Width, m_Width, 1, format);
}

void CubemapArray::FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t)
{
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(m_Format);
    request.sourceFormat = format;
    request.format = format;
    const core::string& path = GetStreamData().path;
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    request.path = fileSystem != nullptr ? fileSystem->ToAbsolutePath(path.c_str()) : path;
    request.fileOffset = uint32_t(std::min<uint64_t>(GetStreamData().offset, UINT32_MAX));
    request.width = request.height = m_Width;
    request.layerCount = 6 * m_CubemapCount;
    request.imageCount = 1;
    request.faceSize = ComputeMipChainSize(m_Width, m_Width, m_Format, m_MipCount);
    request.imageDataSize = cubemap_array_rules::IsCrunched(format) ? GetStreamData().size
                                                                    : request.faceSize * uint64_t(request.layerCount);
    if (m_MipCount > 1)
        request.flags |= kAsyncTexMipMaps;
    m_Uploaded = true;
}

template <class TransferFunction> void CubemapArray::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    transfer.Transfer(m_ColorSpace, "m_ColorSpace", 16);
    if (transfer.IsReading())
        m_ColorSpace = NormalizeColorSpace(m_ColorSpace);
    int32_t format = int32_t(m_Format);
    transfer.Transfer(format, "m_Format", 16);
    int32_t width = m_Width, count = m_CubemapCount, mipCount = m_MipCount;
    uint32_t dataSize = m_DataSize;
    transfer.Transfer(width, "m_Width", 16);
    transfer.Transfer(count, "m_CubemapCount", 16);
    transfer.Transfer(mipCount, "m_MipCount", 16);
    transfer.Transfer(dataSize, "m_DataSize", 16);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    TransferStoredBool(transfer, m_IsReadable, "m_IsReadable");
    transfer.Align();
    uint32_t length = m_Data != nullptr ? m_DataSize : 0;
    transfer.TransferTypeless(length, "image data", MetaHideInEditor);
    if (!transfer.IsReading())
    {
        transfer.TransferTypelessData(length, m_Data);
        transfer.Transfer(GetStreamData(), "m_StreamData");
        return;
    }
    uint32_t graphicsFormat = uint32_t(format);
    if (transfer.IsVersionAtMost(1))
        graphicsFormat = GraphicsFormatFromStoredTextureFormat(uint32_t(format), m_ColorSpace);
    graphicsFormat = ApplyColorSpaceToFormat(graphicsFormat, m_ColorSpace);
    FreeTexturePixels(m_Data);
    DeleteDeviceTexture();
    m_Width = width;
    m_CubemapCount = count;
    m_MipCount = mipCount;
    m_Format = graphicsFormat;
    m_FaceSize = dataSize != 0 && count != 0 ? uint32_t(dataSize / (6 * uint64_t(uint32_t(count)))) : 0;
    m_TexelSizeX = m_TexelSizeY = width > 0 ? 1.0f / float(width) : 1.0f;
    // The upload reads every face's stored chain: a layout the stored bytes do not hold keeps no pixels.
    const bool layoutValid =
        (width == 0 && count == 0 && length == 0) ||
        (width >= 1 && width <= 65536 && count >= 1 && count <= 65536 && IsValidFormat(graphicsFormat) &&
         mipCount >= 1 && mipCount <= cubemap_array_rules::FloorLog2(width) + 1 &&
         uint64_t(m_FaceSize) >= ComputeMipChainSize(width, width, graphicsFormat, mipCount) &&
         (length == 0 || uint64_t(length) >= uint64_t(m_FaceSize) * 6 * uint64_t(count)));
    if (!layoutValid)
    {
        ErrorStringObject("CubemapArray data does not match its stored size, format and mip count: the texture keeps "
                          "no pixels",
                          GetInstanceID());
        m_FaceSize = 0;
        m_DataSize = 0;
        transfer.TransferTypelessData(length, nullptr);
        transfer.Transfer(GetStreamData(), "m_StreamData");
        GetStreamData().path.clear();
        return;
    }
    m_DataSize = length;
    if (length != 0 || m_IsReadable)
        m_Data = AllocateTexturePixels(length);
    transfer.TransferTypelessData(length, m_Data);
    transfer.Transfer(GetStreamData(), "m_StreamData");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(CubemapArray)
