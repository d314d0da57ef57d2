/*
 * Creates and uploads a cube texture, and rebuilds its mips, on top of the 2D texture's storage,
 * with the six faces as six images at an equal stride. InitCubemap checks the size rules and
 * leaves the rest to the 2D initialisation. UploadTexture holds a reference on the shared pixels,
 * unpacks crunched data into a temporary block, checks that a face holds its mip chain and passes
 * all faces to the device in one call. FillAsyncUploadRequestForClass describes the texture for an
 * asynchronous upload instead. Both of these set the stored wrap modes to clamp.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncTextureUpload.h"
#include "Runtime/Graphics/CrunchCompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdio>

ZORVA_IMPLEMENT_OBJECT(Cubemap, 89, kTypeNoFlags)

namespace
{
namespace cubemap_rules
{
bool IsPowerOfTwo(int32_t value)
{
    // Clearing the lowest set bit leaves 0 only when it was the single one: 8 & 7 is 0, but 6 & 5
    // is 4. Zero would pass the bit test, hence the check for a positive value.
    return value > 0 && (value & (value - 1)) == 0;
}

bool IsCrunched(TextureFormat format)
{
    return format == 28 || format == 29 || format == 64 || format == 65;
}

void ClampWrapModes(GLTextureSettings& settings)
{
    settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = kTexWrapClamp;
}
} // namespace cubemap_rules
} // namespace

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode)
    : Texture2D(label, mode), m_SourceTextures(6, PPtr<Texture2D>(), kMemTexture)
{
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitCubemap(int32_t width, int32_t height, uint32_t graphicsFormat, int32_t flags, int32_t mipCount,
                          void* nativeTexture)
{
    using namespace cubemap_rules;
    // The power-of-two rule matters only for a count above 1: 100 x 100 with a mipCount of 1
    // passes here whatever npotSupport says.
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && mipCount > 1 && GetGraphicsCaps().npotSupport != 2)
    {
        ErrorStringObject("NPOT Cubemaps are not supported", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // The new colour space is in place while InitTexture runs, and the old one is put back when
    // that fails, so a refused call does not leave the two out of step.
    const int32_t previousColorSpace = GetStoredColorSpace();
    SetStoredColorSpaceNoDirty(IsSRGBFormat(graphicsFormat) ? 1 : 0);
    if (InitTexture(width, height, int32_t(GetTextureFormatFromGraphicsFormat(graphicsFormat)), flags, 6, mipCount,
                    nativeTexture, kTexDimCube))
        return true;
    SetStoredColorSpaceNoDirty(previousColorSpace);
    return false;
}

void Cubemap::UploadTexture(int32_t)
{
    // This test only reports; the one after it decides whether the upload goes on.
    if (GetGPUWidth() != GetGPUHeight() || m_TexData == nullptr || m_TexData->GetImageCount() != 6)
        ErrorStringObject("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6", GetInstanceID());
    // Without six square faces of pixels there is nothing the device could read.
    if (m_TexData == nullptr || !m_TexData->HasData() || m_TexData->GetImageCount() != 6 ||
        m_TexData->GetWidth() != m_TexData->GetHeight() || !HasGfxDevice())
        return;
    // Unsharing comes before the reference is taken, so the reference is on the block this object
    // ends up with. Each exit below gives it back once, through Release on failure or through the
    // device after the upload.
    UnshareTextureData();
    SharedTextureData* data = AcquireSharedTextureData();
    const TextureFormat format = data->GetFormat();
    const bool crunched = cubemap_rules::IsCrunched(format) || (m_InitFlags & kCrunchedFlag) != 0;
    uint64_t faceSize = data->GetImageSize();
    // Crunched bytes do not divide into six equal faces, so the decoder gets the size of the whole
    // stored block. Plain pixels are six strides of faceSize.
    uint64_t total = crunched ? data->GetDataSize() : 6 * faceSize;
    uint32_t graphicsFormat =
        TextureFormatToGraphicsFormat(format, GetActiveColorSpace() == 1 && GetStoredColorSpace() == 1);
    uint32_t flags = crunched ? 5u : 1u;
    const uint8_t* pixels = data->GetData();
    void* decrunched = nullptr;
    TextureFormat uploadFormat = format;
    if ((flags & kUploadCrunched) != 0)
    {
        // total goes in as the crunched byte count and comes back as the size of all six unpacked
        // faces, and uploadFormat may change too. That is why the face stride and the graphics
        // format are worked out again afterwards.
        decrunched = DecompressCrunch(pixels, total, uploadFormat, m_MipCount, data->GetWidth(), data->GetHeight(), 6,
                                      kMemTempAlloc, 0);
        if (decrunched == nullptr)
        {
            ErrorStringObject("Decrunching failed.", GetInstanceID());
            data->Release();
            return;
        }
        pixels = static_cast<const uint8_t*>(decrunched);
        faceSize = total / 6;
        flags = kUploadCrunched;
        graphicsFormat =
            TextureFormatToGraphicsFormat(uploadFormat, GetActiveColorSpace() == 1 && GetStoredColorSpace() == 1);
    }
    // The upload never asks for more levels than the pixel data reports: an m_MipCount of 9 with 7
    // levels there gives 7. The inner maximum keeps the upper bound from falling below 1, which
    // std::clamp requires.
    const int32_t mipCount = std::clamp(m_MipCount, 1, std::max(data->GetMipCount(), 1));
    // The device reads every face's chain at the face stride: faces that do not hold it are not handed over.
    const uint64_t needed = ComputeMipChainSize(data->GetWidth(), data->GetWidth(), graphicsFormat, mipCount);
    if (needed > faceSize || faceSize * 6 > total)
    {
        char text[192];
        std::snprintf(text, sizeof(text),
                      "Texture data of %dx%d format %d with %d mips is larger than the %llu bytes given",
                      int(data->GetWidth()), int(data->GetWidth()), int(uploadFormat), int(mipCount),
                      (unsigned long long)faceSize);
        ErrorStringObject(text, GetInstanceID());
        if (decrunched != nullptr)
            ZORVA_FREE(kMemTempAlloc, decrunched);
        data->Release();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    TextureUploadDesc desc;
    desc.textureID = m_TexID;
    desc.data = pixels;
    desc.dataSize = total;
    desc.sliceDataSize = faceSize;
    desc.width = desc.height = data->GetWidth();
    desc.dimension = kTexDimCube;
    desc.format = graphicsFormat;
    desc.textureFormat = uploadFormat;
    desc.mipCount = mipCount;
    desc.uploadFlags = flags;
    device.UploadTextureCube(m_TexID, desc);
    if (decrunched != nullptr)
        ZORVA_FREE(kMemTempAlloc, decrunched);
    // A threaded device frees the block after its upload.
    device.ReleaseSharedObject(data);
    InsertTextureID(m_TexID, this);
    // The clamp has to precede ApplySettings, which otherwise would work from the old wrap modes.
    cubemap_rules::ClampWrapModes(m_TextureSettings);
    ApplySettings();
    m_TextureUploaded = true;
    device.SetTextureName(m_TexID, GetName());
    // The pixels are the source of the upload, so an object that is not readable lets go of them
    // only at the end.
    if (!m_IsReadable)
        ReleaseTextureData();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    if (m_TexData != nullptr && IsCompressedTextureFormat(m_TexData->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || !m_TexData->HasData() || m_TexData->GetImageCount() != 6)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    // Mips are written in place, so a block shared with another holder has to be separated first
    // or that holder's pixels would change too.
    UnshareTextureData();
    // Each face is its own chain: with an m_CompleteImageSize of 1000, face 5 starts at byte 5000.
    // Only processor pixels change here; the device gets them with the next UploadTexture.
    for (int32_t face = 0; face < 6; ++face)
        GenerateMipLevels(m_TexData->GetData() + uint64_t(face) * uint64_t(m_CompleteImageSize), m_TexData->GetWidth(),
                          m_TexData->GetWidth(), 1, m_TexData->GetFormat());
}

void Cubemap::FillAsyncUploadRequestForClass(AsyncTextureUploadRequest& request, int32_t)
{
    // The replacement of -1 by 5 is for the request alone; m_TextureFormat keeps its value.
    const TextureFormat format = m_TextureFormat == TextureFormat(-1) ? TextureFormat(5) : m_TextureFormat;
    FillAsyncUploadRequestSource(request, format);
    // A negative size converted to 64 unsigned bits would become a huge byte count, so it is
    // raised to 0 first.
    request.imageDataSize = uint64_t(std::max(m_CompleteImageSize, 0));
    request.faceSize = request.imageDataSize;
    request.imageCount = 6;
    request.width = m_Width;
    request.height = m_Height;
    cubemap_rules::ClampWrapModes(m_TextureSettings);
    request.settingsWord =
        PackAsyncTextureSettingsWord(CountMipmaps(), m_TextureSettings.m_Aniso, kTexDimCube, m_LightmapFormat,
                                     m_TextureSettings.m_FilterMode, kTexWrapClamp, kTexWrapClamp, kTexWrapClamp);
    if (HasMipMap())
        request.flags |= kAsyncTexMipMaps;
    // Set as soon as the request is filled, not when the upload has finished.
    m_TextureUploaded = true;
}

template <class TransferFunction> void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Cubemap)
