#pragma once
// Small pixel fixtures shared by the image, decoder and block tests: filled images, byte access and a
// deterministic byte source.

#include "Runtime/Graphics/Image.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace imagetest
{
// A small linear congruential source: the same bytes on every run.
class Bytes
{
public:
    explicit Bytes(uint32_t seed) : m_State(seed) {}
    uint8_t Next()
    {
        m_State = m_State * 1664525u + 1013904223u;
        return uint8_t(m_State >> 24);
    }
    void Fill(uint8_t* p, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            p[i] = Next();
    }
    std::vector<uint8_t> Take(size_t n)
    {
        std::vector<uint8_t> v(n);
        Fill(v.data(), n);
        return v;
    }

private:
    uint32_t m_State;
};

inline void FillImage(ImageReference& image, uint32_t seed)
{
    Bytes bytes(seed);
    for (int32_t y = 0; y < image.GetHeight(); ++y)
        bytes.Fill(image.GetRowPtr(y), size_t(image.GetWidth()) * GetBytesFromTextureFormat(image.GetFormat()));
}

inline const uint8_t* PixelAt(const ImageReference& image, int32_t x, int32_t y)
{
    return image.GetRowPtr(y) + size_t(x) * GetBytesFromTextureFormat(image.GetFormat());
}

inline std::vector<uint8_t> PixelBytes(const ImageReference& image, int32_t x, int32_t y)
{
    const uint8_t* p = PixelAt(image, x, y);
    return std::vector<uint8_t>(p, p + GetBytesFromTextureFormat(image.GetFormat()));
}

inline uint16_t ReadU16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

inline void WriteU16(uint8_t* p, uint16_t v)
{
    std::memcpy(p, &v, 2);
}

// Equal rows over width x bytes per pixel (the pitch padding is not compared).
inline bool SamePixels(const ImageReference& a, const ImageReference& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetFormat() != b.GetFormat())
        return false;
    const size_t row = size_t(a.GetWidth()) * GetBytesFromTextureFormat(a.GetFormat());
    for (int32_t y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetRowPtr(y), b.GetRowPtr(y), row) != 0)
            return false;
    return true;
}
} // namespace imagetest
