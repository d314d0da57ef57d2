/*
 * Loads a texture by walking the chunks of one container, checking each declared length before
 * relying on it. ReadFromStream empties the object, checks the container header and passes each
 * chunk to ReadChunk, which hands the texels' chunk to ReadBody. The helpers may fail with the
 * object half filled; ReadFromStream then clears it, so callers see a whole texture or an empty
 * one.
 */
#include "Platform/Enlighten/GeoRGBXTexture.h"

#include "Platform/Enlighten/GeoMemory.h"
#include "Platform/Enlighten/GeoMessages.h"

#include <cstdio>

namespace Geo
{
GeoRGBXTexture::~GeoRGBXTexture()
{
    Clear();
}

void* GeoRGBXTexture::operator new(size_t size) noexcept
{
    // Being noexcept, a null return makes the new expression yield null without running the
    // constructor.
    return GEO_ALIGNED_MALLOC(size, alignof(GeoRGBXTexture), "GeoRGBXTexture");
}

void GeoRGBXTexture::operator delete(void* block)
{
    GEO_ALIGNED_FREE(block, "GeoRGBXTexture");
}

void GeoRGBXTexture::Clear()
{
    GEO_ALIGNED_FREE(m_Texels, "m_Texels");
    m_Texels = nullptr;
    m_Width = 0;
    m_Height = 0;
    m_Version = 0;
    m_Extra[0] = m_Extra[1] = 0;
}

bool GeoRGBXTexture::ReadFromStream(IGeoStream& stream)
{
    Clear();
    const uint64_t start = stream.GetPosition();
    uint32_t id = 0, length = 0, kind = 0;
    if (!ReadValue(stream, id) || !ReadValue(stream, length) || id != kChunkForm || length < sizeof(kind) ||
        !ReadValue(stream, kind) || kind != kChunkRgbxTexture)
    {
        GeoPrintf(eGeoMessageTypeError, "Stream is not a GeoRGBXTexture object");
        return false;
    }
    // The length leaves out the 8 header bytes but counts the kind. A 2 x 2 texture with a version
    // has 4 + 12 + 40 = 56, so it ends 64 bytes after start.
    const uint64_t end = start + 8 + length;
    // A container longer than the stream is cut short.
    if (length - sizeof(kind) > uint64_t(GetRemainingLength(stream)))
        return false;
    for (;;)
    {
        const uint64_t position = stream.GetPosition();
        if (position + 8 > end)
            break;
        uint32_t chunk = 0, chunkLength = 0;
        // The order matters: the length is compared with what the container has left before
        // ReadChunk uses it. The subtraction can't wrap, as position + 8 is at most end here.
        const bool read = ReadValue(stream, chunk) && ReadValue(stream, chunkLength) &&
                          chunkLength <= end - (position + 8) && ReadChunk(stream, chunk, chunkLength);
        if (!read)
        {
            Clear();
            return false;
        }
    }
    // Fewer than a chunk header's bytes may be left before the end of the container.
    if (stream.GetPosition() < end)
        stream.Skip(int64_t(end - stream.GetPosition()));
    if (!stream.IsOk() || stream.GetPosition() != end)
    {
        Clear();
        return false;
    }
    return true;
}

bool GeoRGBXTexture::ReadChunk(IGeoStream& stream, uint32_t chunk, uint32_t length)
{
    if (chunk == kChunkVersion)
        return length >= sizeof(m_Version) && ReadValue(stream, m_Version) &&
               stream.Skip(int64_t(length - sizeof(m_Version)));
    if (chunk == kChunkBody)
        return ReadBody(stream, length);
    std::printf("Unknown block : %c%c%c%c\n", char(chunk), char(chunk >> 8), char(chunk >> 16), char(chunk >> 24));
    return stream.Skip(int64_t(length));
}

bool GeoRGBXTexture::ReadBody(IGeoStream& stream, uint32_t length)
{
    int32_t size[2] = {};
    uint32_t extra[2] = {};
    if (length < sizeof(size) + sizeof(extra) || stream.Read(size, sizeof(int32_t), 2) != 2 ||
        stream.Read(extra, sizeof(uint32_t), 2) != 2 || size[0] < 0 || size[1] < 0)
        return false;
    // Texels the chunk and the stream hold: a body that declares more is refused before anything is allocated.
    const uint64_t texelBytes = uint64_t(size[0]) * uint64_t(size[1]) * sizeof(uint32_t);
    const uint64_t left = length - sizeof(size) - sizeof(extra);
    // The product fits 64 bits even for the largest sizes, since two 31-bit factors times 4 stay
    // below 2^64.
    if (texelBytes > left || texelBytes > uint64_t(GetRemainingLength(stream)))
        return false;
    // A second body chunk replaces the first, whose texels would otherwise leak.
    GEO_ALIGNED_FREE(m_Texels, "m_Texels");
    m_Texels = nullptr;
    if (texelBytes != 0)
    {
        m_Texels = static_cast<uint32_t*>(GEO_ALIGNED_MALLOC(size_t(texelBytes), 16, "width * height * 4 16"));
        if (m_Texels == nullptr || stream.Read(m_Texels, sizeof(uint32_t), size_t(texelBytes / 4)) != texelBytes / 4)
            return false;
    }
    m_Width = size[0];
    m_Height = size[1];
    m_Extra[0] = extra[0];
    m_Extra[1] = extra[1];
    // Spare bytes after the texels are passed over, so the next chunk header is read from the
    // right place.
    return stream.Skip(int64_t(left - texelBytes));
}
} // namespace Geo
