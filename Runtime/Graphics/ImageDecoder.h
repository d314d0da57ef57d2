#pragma once
// PNG and JPEG decoding for image loading: a small decoder interface over a read function, with one
// implementation over libpng and one over libjpeg-turbo. A decoder reads its header when initialised and
// decodes at most once; any library error marks it failed (width and height 0) and nothing is thrown past
// it.

#include "Runtime/Graphics/TextureFormat.h"

#include <cstddef>
#include <cstdint>

// The texture formats that image loading reads and writes.
namespace image_formats
{
enum : TextureFormat
{
    kRGB8 = 3,
    kRGBA8 = 4,
    kARGB8 = 5,
    kBGR8 = 8,
    kDXT1 = 10,
    kDXT5 = 12,
    kBGRA8 = 14,
};
} // namespace image_formats

class ImageDecoder
{
public:
    // Copies up to `count` bytes into `destination`; answers how many arrived.
    typedef size_t (*ReadFunction)(void* context, void* destination, size_t count);

    virtual ~ImageDecoder() = default;
    ImageDecoder(const ImageDecoder&) = delete;
    ImageDecoder& operator=(const ImageDecoder&) = delete;

    // Stores the source and reads the header; false when the header could not be read.
    bool Init(void* readContext, ReadFunction read);
    // Writes the pixels in `format`, rows rowPitch bytes apart, the file's first row last when flipping.
    virtual void Decode(void* destination, int32_t rowPitch, bool flipVertically, TextureFormat format) = 0;

    bool HasFailed() const { return m_Failed; }
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }

    // The libraries' read callbacks forward here.
    size_t ReadSource(void* destination, size_t count) { return m_Read(m_ReadContext, destination, count); }

protected:
    ImageDecoder() = default;
    virtual void ReadHeader() = 0;
    void Fail()
    {
        m_Failed = true;
        m_Width = 0;
        m_Height = 0;
    }

    bool m_Failed = false;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;

private:
    void* m_ReadContext = nullptr;
    ReadFunction m_Read = nullptr;
};

// Bytes in memory as a decoder's source.
struct ImageMemorySource
{
    const uint8_t* data;
    size_t remaining;

    static size_t Read(void* context, void* destination, size_t count);
};

class PngDecoder : public ImageDecoder
{
public:
    PngDecoder() = default;
    ~PngDecoder() override;
    // Formats 14 (BGRA8), 5 (ARGB8) and 4 (RGBA8).
    void Decode(void* destination, int32_t rowPitch, bool flipVertically, TextureFormat format) override;

protected:
    void ReadHeader() override;

private:
    void Destroy();

    void* m_Png = nullptr;
    void* m_Info = nullptr;
};

class JpegDecoder : public ImageDecoder
{
public:
    JpegDecoder() = default;
    ~JpegDecoder() override;
    // Formats 3 (RGB8), 4 (RGBA8), 5 (ARGB8), 8 (BGR8) and 14 (BGRA8).
    void Decode(void* destination, int32_t rowPitch, bool flipVertically, TextureFormat format) override;

protected:
    void ReadHeader() override;

private:
    struct State;
    struct Target;
    void Destroy();
    static bool DecodeRows(State& state, const Target& target);

    State* m_State = nullptr;
};
