#include "Runtime/Graphics/Image.h"

#include "Runtime/Graphics/BlitOperations/PixelLayout.h"

uint32_t GetBytesFromTextureFormat(TextureFormat format)
{
    return GetPixelLayout(format).bytesPerPixel;
}

uint32_t GetRowBytesFromWidthAndFormat(int32_t width, TextureFormat format)
{
    return width > 0 ? uint32_t(width) * GetBytesFromTextureFormat(format) : 0;
}

ImageReference::ImageReference(int32_t width, int32_t height, int32_t rowBytes, TextureFormat format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    const uint32_t bytes = GetBytesFromTextureFormat(format);
    if (bytes != 0 && width > 0 && height > 0 && rowBytes >= int64_t(width) * bytes)
        m_Pixels = static_cast<uint8_t*>(pixels);
}
