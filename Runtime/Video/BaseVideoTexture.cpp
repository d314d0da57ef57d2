/*
 * Keeps a CPU buffer of 32-bit pixels in step with one GPU texture. InitVideoMemory sets the size,
 * allocates and blackens the buffer and makes the GPU texture through UploadToGPU; after that,
 * UpdateFrame writes the buffer's current pixels into that texture as a sub-image. When
 * m_KeepsOwnBuffer is false no buffer is made, and only the sampler state and the updated flag are
 * handled. Loading registers the texture; PrepareDestroy and the destructor both take it out
 * again.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Video/VideoTextureRegistry.h"

#include <algorithm>
#include <limits>

ZORVA_IMPLEMENT_OBJECT(BaseVideoTexture, 237, kTypeNoFlags)

BaseVideoTexture::BaseVideoTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    // Also derives the texel size, which the class's own field defaults do not cover: 1 / 16 =
    // 0.0625 on both axes.
    SetSize(16, 16);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // Objects deleted without their clean-up (a failed load) must not stay in the registry either.
    UnregisterVideoTexture(*this);
    ReleaseVideoMemory();
}

void BaseVideoTexture::PrepareDestroy()
{
    UnregisterVideoTexture(*this);
    if (HasGfxDevice())
        GetGfxDevice().DeleteTexture(m_TexID);
    Super::PrepareDestroy();
}

void BaseVideoTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    RegisterVideoTexture(*this);
}

void BaseVideoTexture::UploadToGfxDevice()
{
    if (m_ImageBuffer != nullptr)
        UploadToGPU();
}

bool BaseVideoTexture::ExtractImage(ImageReference& image, int32_t) const
{
    return GetImageData(image);
}

bool BaseVideoTexture::GetImageData(ImageReference& image) const
{
    if (m_ImageBuffer == nullptr)
        return false;
    // The row pitch is m_Width * 4 because a pixel is one uint32_t and rows follow each other
    // without padding.
    const ImageReference source(m_Width, m_Height, m_Width * 4, GetBufferTextureFormat(), m_ImageBuffer);
    image.BlitImage(source);
    return true;
}

void BaseVideoTexture::SetSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    m_TexelSizeX = width != 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height != 0 ? 1.0f / float(height) : 1.0f;
}

void BaseVideoTexture::AllocatePixels(uint64_t size, uint64_t offsetPixels)
{
    m_Allocation = ZORVA_MALLOC_ALIGNED(GetMemoryLabel(), size_t(size), 16);
    // The offset counts pixels, not bytes: at a width of 100 the buffer starts 400 bytes in.
    // m_Allocation keeps the block's start, which is the address to free.
    m_ImageBuffer = m_Allocation != nullptr ? static_cast<uint32_t*>(m_Allocation) + offsetPixels : nullptr;
}

void BaseVideoTexture::InitVideoMemory(int32_t width, int32_t height)
{
    // Sizes that are not powers of two are fine: the texture has no mip levels.
    SetSize(width, height);
    if (!m_KeepsOwnBuffer)
    {
        UploadToGPU();
        return;
    }
    // The old block goes before the size checks, so a refused size leaves no buffer rather than
    // one of the old size.
    ReleaseVideoMemory();
    int32_t rows = 0;
    if (__builtin_add_overflow(height, 1, &rows))
    {
        ErrorString("integer overflow in addition");
        return;
    }
    // The first row before the buffer is room that readers running one row ahead may touch. A negative size
    // is as large as its unsigned value.
    uint64_t pixels = 0, bytes = 0;
    if (width < 0 || rows < 0 || __builtin_mul_overflow(uint64_t(width), uint64_t(rows), &pixels) ||
        __builtin_mul_overflow(pixels, uint64_t(4), &bytes) || bytes > std::numeric_limits<size_t>::max())
    {
        ErrorString("integer overflow in multiplication");
        return;
    }
    // 100 x 50 gives 51 rows, 5100 pixels and 20400 bytes, with the picture starting after the
    // first 100 pixels.
    AllocatePixels(bytes, uint64_t(width));
    if (m_ImageBuffer == nullptr)
        return;
    // Format 5 has alpha in a pixel's first byte, the low byte of a little-endian word; other
    // formats are filled with alpha in the high byte.
    const uint32_t black = GetBufferTextureFormat() == 5 ? 255u : 0xFF000000u;
    std::fill_n(m_ImageBuffer, size_t(width) * size_t(height), black);
    UploadToGPU();
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_Allocation != nullptr)
        ZORVA_FREE(GetMemoryLabel(), m_Allocation);
    m_Allocation = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::UploadToGPU()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_KeepsOwnBuffer && m_ImageBuffer != nullptr)
    {
        // The size may have changed since the last upload, so the texture is made anew under the
        // same ID.
        device.DeleteTexture(m_TexID);
        TextureUploadDesc desc;
        desc.textureID = m_TexID;
        desc.data = m_ImageBuffer;
        desc.dataSize = uint64_t(m_Width) * uint64_t(m_Height) * 4;
        desc.width = m_Width;
        desc.height = m_Height;
        desc.mipCount = 1;
        desc.textureFormat = GetBufferTextureFormat();
        desc.forcedFallbackFormat = uint32_t(m_ForcedFallbackFormat);
        desc.colorSpace = GetActiveTextureColorSpace();
        UploadTexture2DData(device, desc);
        InsertTextureID(m_TexID, this);
        m_UpdatedThisFrame = true;
    }
    ApplySettings();
}

void BaseVideoTexture::UpdateFrame()
{
    if (m_ImageBuffer == nullptr)
    {
        // Pixels that come from outside need no copy here, so the texture counts as updated; one
        // still waiting for its own buffer does not.
        if (!m_KeepsOwnBuffer)
            m_UpdatedThisFrame = true;
        return;
    }
    if (!HasGfxDevice())
        return;
    const uint64_t size = uint64_t(m_Width) * uint64_t(m_Height) * GetBytesFromTextureFormat(GetBufferTextureFormat());
    GetGfxDevice().UploadTextureSubData2D(
        m_TexID, reinterpret_cast<const uint8_t*>(m_ImageBuffer), uint32_t(std::min<uint64_t>(size, UINT32_MAX)), 0,
        RectInt(0, 0, m_Width, m_Height),
        TextureFormatToGraphicsFormat(GetBufferTextureFormat(), GetActiveTextureColorSpace() == 1));
    m_UpdatedThisFrame = true;
}
