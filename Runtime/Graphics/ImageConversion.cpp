/*
 * Turns PNG or JPEG bytes into a texture's pixels, and images into PNG bytes or files. Loading
 * picks a decoder from the first byte; DecodeInto fits the texture to the size in the header and
 * decodes straight into level 0, and a built-in 8 x 8 picture takes over when that fails. Encoding
 * converts the image to RGB8 or RGBA8, then streams its rows through libpng into a growing vector.
 * Texture rows run bottom first while the files hold the top row first, so both directions flip.
 */
#include "Runtime/Graphics/ImageConversion.h"

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace image_formats;

namespace
{
// A red question mark on white, 8 x 8 RGB8, bottom row first.
const uint8_t* BuildReplacement()
{
    // Static storage: the pointer handed out stays valid for the program's life and must not be
    // freed.
    static uint8_t pixels[8 * 8 * 3];
    // Red columns of each row, seen from the top row down.
    static const uint8_t kRedRows[8] = {0x3C, 0x66, 0x66, 0x0C, 0x18, 0x00, 0x18, 0x18};
    for (int32_t top = 0; top < 8; ++top)
        for (int32_t x = 0; x < 8; ++x)
        {
            // The bits are listed from the top and stored from the bottom: top 0 is 0x3C, so
            // columns 2 to 5 turn red in stored row 7, the first at byte (7 * 8 + 2) * 3 = 174.
            uint8_t* texel = pixels + ((7 - top) * 8 + x) * 3;
            const bool red = (kRedRows[top] >> (7 - x)) & 1;
            texel[0] = 255;
            texel[1] = red ? 0 : 255;
            texel[2] = red ? 0 : 255;
        }
    return pixels;
}

// One decoding path: the decoder reads the header from the bytes, the texture is fitted to the image (its
// pixels kept when they already have that size and format), and the file's first row lands in the last row.
bool DecodeInto(ImageDecoder& decoder, Texture2D& texture, const uint8_t* data, size_t size, TextureFormat format,
                bool compress)
{
    ImageMemorySource source{data, size};
    // Init's result is picked up through HasFailed below. The source must stay alive until Decode
    // is done, because the decoder goes on reading from it there.
    decoder.Init(&source, &ImageMemorySource::Read);
    const uint32_t width = decoder.GetWidth(), height = decoder.GetHeight();
    if (decoder.HasFailed() || width == 0 || height == 0)
        return false;
    // Read before InitTexture replaces the storage, so that a mipmapped texture stays mipmapped.
    const bool mipMapped = (texture.GetCreationFlags() & Texture2D::kMipmapFlag) != 0 || texture.HasMipMap();
    const SharedTextureData* block = texture.GetSharedTextureData();
    // A 64 x 64 ARGB8 texture given a 64 x 64 PNG is written in place; a JPEG decodes to RGB8 and
    // so makes the same texture initialise anew.
    const bool reuse = !compress && block != nullptr && block->HasData() && uint32_t(block->GetWidth()) == width &&
                       uint32_t(block->GetHeight()) == height && block->GetFormat() == format &&
                       texture.GetTextureFormat() == format;
    if (!reuse)
    {
        if (width > uint32_t(Texture2D::kMaxTextureSize) || height > uint32_t(Texture2D::kMaxTextureSize))
        {
            // InitTexture says why.
            texture.InitTexture(int32_t(std::min<uint32_t>(width, INT32_MAX)),
                                int32_t(std::min<uint32_t>(height, INT32_MAX)), int32_t(format));
            return false;
        }
        // The pixels may start undefined because the decode overwrites them, and a failed decode
        // makes LoadImageIntoTexture initialise the texture again.
        const int32_t flags = (mipMapped ? Texture2D::kMipmapFlag : 0) | Texture2D::kDontInitializePixels;
        if (!texture.InitTexture(int32_t(width), int32_t(height), int32_t(compress ? kDXT5 : format), flags, 1, -1))
            return false;
    }
    if (compress)
    {
        if (width > 0xFFFFFFFCu || height > 0xFFFFFFFCu || uint64_t(width) * height > (UINT64_MAX / 8))
            return false;
        std::unique_ptr<uint8_t[]> scratch(new (std::nothrow) uint8_t[size_t(width) * height * 4]);
        if (scratch == nullptr)
            return false;
        decoder.Decode(scratch.get(), int32_t(width * 4), true, kRGBA8);
        // No compressor is supplied: the caller reports the DXT target as a failure.
        return !decoder.HasFailed();
    }
    // Decode writes by the header's size, so the level must match it exactly or rows would land
    // outside the level.
    ImageReference level;
    if (!texture.GetWritableImageData(level, 0, 0) || uint32_t(level.GetWidth()) != width ||
        uint32_t(level.GetHeight()) != height)
        return false;
    decoder.Decode(level.GetImageData(), level.GetRowBytes(), true, format);
    return !decoder.HasFailed();
}
} // namespace

const uint8_t* GetReplacementImagePixels()
{
    static const uint8_t* pixels = BuildReplacement();
    return pixels;
}

bool LoadImageIntoTexture(Texture2D& texture, const void* data, size_t size, bool markNonReadable)
{
    texture.UnshareTextureData();
    const TextureFormat current = texture.GetTextureFormat();
    const bool compress = current >= kDXT1 && current <= kDXT5 &&
                          GetGraphicsCaps().IsFormatSupported(kFormatRGBA_DXT5_UNorm, kUsageSample, kFormatSupportExact);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bool decoded = false;
    if (bytes != nullptr && size != 0)
    {
        // 0xFF begins a JPEG's first marker and 0x89 the PNG signature. Other first bytes, null
        // data and size 0 end in the replacement image.
        if (bytes[0] == 0xFF)
        {
            JpegDecoder decoder;
            decoded = DecodeInto(decoder, texture, bytes, size, kRGB8, compress);
        }
        else if (bytes[0] == 0x89)
        {
            PngDecoder decoder;
            decoded = DecodeInto(decoder, texture, bytes, size, kARGB8, compress);
        }
    }
    if (!decoded)
    {
        if (!texture.InitTexture(8, 8, int32_t(kRGB8), 0, 1, -1))
            return false;
        ImageReference level;
        if (!texture.GetWritableImageData(level, 0, 0))
            return false;
        // The row pitch is 8 texels of 3 bytes, 24. The cast is there to fit the constructor; the
        // pixels serve as the blit's source.
        const ImageReference replacement(8, 8, 24, kRGB8, const_cast<uint8_t*>(GetReplacementImagePixels()));
        level.BlitImage(replacement);
    }
    const TextureFormat now = texture.GetTextureFormat();
    if (now >= kDXT1 && now <= kDXT5)
        return false;
    if (markNonReadable)
        texture.MarkNonReadable();
    texture.RebuildMipMapAndUpload();
    return true;
}

namespace
{
struct PngWriteTarget
{
    std::vector<uint8_t>* buffer;
};

// Appends count bytes and grows by at least half when room runs out: with 4000 bytes in a capacity
// of 4096, 200 more need 4200, and max(4200, 6144) reserves 6144.
void PngAppend(png_structp png, png_bytep data, png_size_t count)
{
    std::vector<uint8_t>& buffer = *static_cast<PngWriteTarget*>(png_get_io_ptr(png))->buffer;
    const size_t needed = buffer.size() + count;
    if (needed > buffer.capacity())
        buffer.reserve(std::max(needed, buffer.capacity() + buffer.capacity() / 2));
    buffer.insert(buffer.end(), data, data + count);
}

void PngFlush(png_structp) {}

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// WritePng.
void PngWriteError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}
void PngWriteWarning(png_structp, png_const_charp) {}

// libpng's writing; false when it reported an error. Nothing with a destructor lives in this frame.
bool WritePng(const ImageReference& image, std::vector<uint8_t>& buffer)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngWriteError, PngWriteWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    PngWriteTarget target{&buffer};
    // Becomes true after the last call that can jump, so after a jump it is still false.
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_set_write_fn(png, &target, PngAppend, PngFlush);
        png_set_compression_level(png, 1);
        png_set_IHDR(png, info, png_uint_32(image.GetWidth()), png_uint_32(image.GetHeight()), 8,
                     image.GetFormat() == kRGB8 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The last row in memory is the picture's top, which a PNG stores first.
        for (int32_t y = image.GetHeight() - 1; y >= 0; --y)
            png_write_row(png, image.GetRowPtr(y));
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return written;
}
} // namespace

bool EncodeImageToPNG(const ImageReference& image, std::vector<uint8_t>& buffer)
{
    if (!image.IsValid())
        return false;
    const TextureFormat target = HasAlphaTextureFormat(image.GetFormat()) ? kRGBA8 : kRGB8;
    // Declared at this level because source may point to it until WritePng is done.
    Image converted;
    const ImageReference* source = &image;
    if (image.GetFormat() != target)
    {
        converted.ReformatFrom(image, image.GetWidth(), image.GetHeight(), target, kBlitCopy);
        if (!converted.IsValid())
            return false;
        source = &converted;
    }
    // The PNG is appended to whatever the buffer already holds; nothing here clears it.
    if (buffer.capacity() < 4096)
        buffer.reserve(4096);
    // A writer error leaves a cut file in the buffer: that is no PNG written.
    const bool written = WritePng(*source, buffer);
    return written && !buffer.empty();
}

bool WriteImageToPNGFile(const ImageReference& image, const core::string& path)
{
    std::vector<uint8_t> buffer;
    if (!EncodeImageToPNG(image, buffer))
        return false;
    return WriteBytesToFile(buffer.data(), buffer.size(), path);
}
