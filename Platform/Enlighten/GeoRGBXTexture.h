#pragma once
// A texture of 32-bit texels (red, green, blue and a spare byte) in the kit's chunked container. Each chunk is a
// four-letter identifier and a 32-bit payload length; a file is one "FORM" chunk whose payload starts with "RTEX"
// and holds a "VERS" chunk (32-bit version) and a "BODY" chunk (32-bit width, height, two values kept with the
// texture, then width x height texels, rows from the top). Other chunks are named on standard output and skipped.

#include "Platform/Enlighten/GeoStream.h"

#include <cstddef>
#include <cstdint>

namespace Geo
{
constexpr uint32_t MakeChunkId(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
constexpr uint32_t kChunkForm = MakeChunkId('F', 'O', 'R', 'M');
constexpr uint32_t kChunkRgbxTexture = MakeChunkId('R', 'T', 'E', 'X');
constexpr uint32_t kChunkVersion = MakeChunkId('V', 'E', 'R', 'S');
constexpr uint32_t kChunkBody = MakeChunkId('B', 'O', 'D', 'Y');
constexpr uint32_t kRgbxTextureVersion = 1;

class GeoRGBXTexture
{
public:
    GeoRGBXTexture() = default;
    GeoRGBXTexture(const GeoRGBXTexture&) = delete;
    GeoRGBXTexture& operator=(const GeoRGBXTexture&) = delete;
    virtual ~GeoRGBXTexture();

    // Through the kit's allocator.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);

    // Replaces the contents with the texture the stream holds; false (with the texture empty) when the stream
    // holds none or fails. A container without "BODY" gives an empty texture.
    bool ReadFromStream(IGeoStream& stream);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t GetVersion() const { return m_Version; }
    const uint32_t* GetExtraValues() const { return m_Extra; }
    // Null for an empty texture.
    const uint32_t* GetTexels() const { return m_Texels; }

private:
    void Clear();
    bool ReadChunk(IGeoStream& stream, uint32_t chunk, uint32_t length);
    bool ReadBody(IGeoStream& stream, uint32_t length);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t m_Version = 0;
    uint32_t m_Extra[2] = {};
    uint32_t* m_Texels = nullptr;
};
} // namespace Geo
