#pragma once
// A non-owning view of a CPU image in a legacy pixel format: size, row pitch and pixels. Readback writes
// into it; the owner keeps the memory alive.

#include "Runtime/Graphics/TextureFormat.h"

#include <cstdint>

// Bytes of one pixel of an uncompressed texture format; 0 for block-compressed and unknown codes.
uint32_t GetBytesFromTextureFormat(TextureFormat format);
uint32_t GetRowBytesFromWidthAndFormat(int32_t width, TextureFormat format);

class ImageReference
{
public:
    ImageReference() = default;
    // The pixels are kept only when the format and the size are valid: a refused view reads as empty.
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, TextureFormat format, void* pixels);

    TextureFormat GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Pixels; }

private:
    TextureFormat m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Pixels = nullptr;
};
