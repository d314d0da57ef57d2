/*
 * Views and owns CPU pixel buffers, and sends copies, scaling, clears and flips to the pixel
 * blitter or the image resizer. The blit methods meet in BlitImageInternal, which picks a route
 * from the offset, the mode and the flip flag. Null pixels mark an empty or refused image, and
 * blits, clears and flips do nothing on them. The shape fields are set even when no pixels could
 * be had, so a positive width does not prove there is anything to read. The mip builder uses the
 * same views to fill each level from the one before.
 */
#include "Runtime/Graphics/Image.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/BlitOperations/BlitterClear.h"
#include "Runtime/Graphics/BlitOperations/BlitterRemap.h"
#include "Runtime/Graphics/ImageResize.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace
{
namespace image_buffers
{
// Row bytes of a packed row, or -1 when they pass the 32-bit pitch.
int64_t PackedRowBytes(int32_t width, TextureFormat format, int64_t minimum)
{
    // The product is taken in 64 bits, so a huge width is caught by the limit test and does not
    // wrap. At 4 bytes a pixel, width 100 gives 400, which a minimum of 512 raises to 512; width
    // 600000000 gives 2400000000, past INT32_MAX, so -1.
    const int64_t packed = width > 0 ? int64_t(width) * GetBytesFromTextureFormat(format) : 0;
    const int64_t row = packed > minimum ? packed : minimum;
    return row > INT32_MAX ? -1 : row;
}

uint8_t* AllocatePixels(MemLabelId label, int64_t rowBytes, int32_t height)
{
    return static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(label, size_t(rowBytes) * size_t(height), 16));
}

// The format the high-quality path resizes in, or 0 when neither side has one.
TextureFormat ChooseHighQualityWorkFormat(TextureFormat from, TextureFormat to)
{
    // The first match wins, so the order sets the preference. From 9 to 3, the list reaches 3
    // first, but takes it only if no alpha would be lost; otherwise the search goes on to 9, so
    // alpha is dropped after the resize and not before it.
    static const TextureFormat kWorkList[] = {1, 3, 8, 4, 14, 5, 9, 23, 6, 20};
    const bool destinationTakes = !HasAlphaTextureFormat(from) || HasAlphaTextureFormat(to);
    for (TextureFormat f : kWorkList)
        if (f == from || (destinationTakes && f == to))
            return f;
    if (from == 2 || to == 2)
        return 5;
    if (from == 13 || to == 13)
        return 4;
    if (from == 7 || to == 7)
        return 3;
    return 0;
}

void BlitHighQuality(const ImageReference& destination, const ImageReference& source, bool sRGB)
{
    const TextureFormat work = ChooseHighQualityWorkFormat(source.GetFormat(), destination.GetFormat());
    if (source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight())
    {
        Blit(source, destination, kBlitCopy);
        return;
    }
    // Without a work format there is nothing to resize in: bilinear scaling stands in.
    if (work == 0)
    {
        Blit(source, destination, kBlitBilinear);
        return;
    }
    // Conversions are placed around the resize so that the resizer sees the work format on both
    // sides. When neither end has it, going from 64x64 to 32x32 builds a 64x64 converted copy,
    // then a 32x32 resized one, then copies that out. If a resize into a temporary fails, the
    // final copy is skipped and the destination is left as it was.
    const bool workIsSource = work == source.GetFormat(), workIsDestination = work == destination.GetFormat();
    if (workIsSource && workIsDestination)
        ResizeImageHighQuality(source, destination, sRGB);
    else if (workIsSource)
    {
        Image resized(destination.GetWidth(), destination.GetHeight(), work);
        if (ResizeImageHighQuality(source, resized, sRGB))
            Blit(resized, destination, kBlitCopy);
    }
    else if (workIsDestination)
    {
        Image converted(source.GetWidth(), source.GetHeight(), work);
        Blit(source, converted, kBlitCopy);
        ResizeImageHighQuality(converted, destination, sRGB);
    }
    else
    {
        Image converted(source.GetWidth(), source.GetHeight(), work);
        Blit(source, converted, kBlitCopy);
        Image resized(destination.GetWidth(), destination.GetHeight(), work);
        if (ResizeImageHighQuality(converted, resized, sRGB))
            Blit(resized, destination, kBlitCopy);
    }
}

int32_t FloorLog2(int32_t v)
{
    // Counts halvings down to 1: 5 goes to 2 and then 1, giving 2. Values of 1 or less give 0.
    int32_t n = 0;
    while (v > 1)
    {
        v >>= 1;
        ++n;
    }
    return n;
}

// Destination slice s becomes the mean of itself and the second slice, by component.
void AverageSlices(uint8_t* destination, const uint8_t* second, uint64_t pixels, TextureFormat format)
{
    const uint64_t bytes = pixels * GetBytesFromTextureFormat(format);
    if (IsHalfTextureFormat(format))
    {
        for (uint64_t i = 0; i + 2 <= bytes; i += 2)
        {
            uint16_t a, b;
            std::memcpy(&a, destination + i, 2);
            std::memcpy(&b, second + i, 2);
            const uint16_t mean = FloatToHalf((HalfToFloat(a) + HalfToFloat(b)) * 0.5f);
            std::memcpy(destination + i, &mean, 2);
        }
    }
    else if (IsFloatTextureFormat(format))
    {
        for (uint64_t i = 0; i + 4 <= bytes; i += 4)
        {
            float a, b;
            std::memcpy(&a, destination + i, 4);
            std::memcpy(&b, second + i, 4);
            const float mean = (a + b) * 0.5f;
            std::memcpy(destination + i, &mean, 4);
        }
    }
    else
    {
        for (uint64_t i = 0; i < bytes; ++i)
            destination[i] = uint8_t((destination[i] + second[i]) >> 1);
    }
}

struct DecodeVector
{
    float x, y, z, w;
};

DecodeVector PlainDecodeValues(int32_t usageMode, bool gammaCorrect)
{
    // Mode 4 and the default case ignore gammaCorrect. The factor 34.493244 is repeated in
    // GetTextureDecodeValuesWithIntensity, so a change here must be made there too, or an
    // intensity of 1 would no longer match the plain values.
    switch (usageMode)
    {
    case 2:
    case 5:
    case 9:
        return gammaCorrect ? DecodeVector{34.493244f, 2.2f, 0.0f, 1.0f} : DecodeVector{5.0f, 1.0f, 0.0f, 1.0f};
    case 1:
    case 7:
        return gammaCorrect ? DecodeVector{4.5947938f, 1.0f, 0.0f, 0.0f} : DecodeVector{2.0f, 1.0f, 0.0f, 0.0f};
    case 4:
        return DecodeVector{2.0f, 1.0f, -1.0f, 0.0f};
    default:
        return DecodeVector{1.0f, 1.0f, 0.0f, 0.0f};
    }
}

void Store(const DecodeVector& v, float out[4])
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}
} // namespace image_buffers
} // namespace

bool IsValidImageFormat(int32_t width, int32_t height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return false;
    return (format >= 1 && format <= 9) || (format >= 13 && format <= 23) || format == 62 || format == 63 ||
           format == 1000 || format == 1002;
}

ImageReference::ImageReference(int32_t width, int32_t height, int32_t rowBytes, TextureFormat format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (IsValidImageFormat(width, height, format))
        m_Pixels = static_cast<uint8_t*>(pixels);
}

bool ImageReference::IsValid() const
{
    return m_Pixels != nullptr && IsValidImageFormat(m_Width, m_Height, m_Format);
}

ImageReference ImageReference::GetSubImage(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    if (m_Pixels == nullptr)
        return ImageReference(0, 0, 0, m_Format, nullptr);
    // Sums are in 64 bits so an offset plus a large size cannot wrap. On a 100 wide view, x = 90
    // with width 30 ends at min(120, 100) = 100 and gives 10 columns; x = -10 with width 30 starts
    // at 0 and gives 30.
    const int64_t left = x < 0 ? 0 : (x > m_Width ? m_Width : x);
    const int64_t top = y < 0 ? 0 : (y > m_Height ? m_Height : y);
    const int64_t right = std::min<int64_t>(int64_t(width) + left, m_Width);
    const int64_t bottom = std::min<int64_t>(int64_t(height) + top, m_Height);
    const int32_t w = right > left ? int32_t(right - left) : 0;
    const int32_t h = bottom > top ? int32_t(bottom - top) : 0;
    // The view shares the parent's row pitch and memory, so it must not outlive that buffer. A
    // rectangle clipped to nothing has a zero size, and the constructor then drops the pointer.
    return ImageReference(w, h, m_RowBytes, m_Format,
                          m_Pixels + top * m_RowBytes + left * GetBytesFromTextureFormat(m_Format));
}

void ImageReference::FlipVertically()
{
    if (m_Pixels != nullptr)
        FlipRows(*this);
}

void ImageReference::ClearImage(ColorRGBA32 color, int32_t clearMode)
{
    if (m_Pixels != nullptr)
        ClearPixels(*this, color, clearMode);
}

void ImageReference::BlitImage(const ImageReference& source, int32_t mode)
{
    BlitImageInternal(*this, 0, 0, source, false, mode, false);
}

void ImageReference::BlitImageAt(int32_t x, int32_t y, const ImageReference& source)
{
    BlitImageInternal(*this, x, y, source, false, kBlitCopy, false);
}

void ImageReference::BlitImageAtFlipped(int32_t x, int32_t y, const ImageReference& source)
{
    BlitImageInternal(*this, x, y, source, false, kBlitCopy, true);
}

void BlitImageInternal(const ImageReference& destination, int32_t x, int32_t y, const ImageReference& source, bool sRGB,
                       int32_t mode, bool flip)
{
    if (destination.GetImageData() == nullptr || source.GetImageData() == nullptr)
        return;
    // A nonzero offset takes the unscaled route and ignores mode. Zero offsets fall through, which
    // is why BlitImageAt passes kBlitCopy: a copy placed at 0,0 must not scale either.
    if (x != 0 || y != 0)
    {
        if (flip)
            BlitAtFlipped(source, destination, x, y);
        else
            BlitAt(source, destination, x, y);
        return;
    }
    if (mode >= kBlitCopy && mode <= kBlitBilinear)
    {
        if (flip)
            BlitFlipped(source, destination, mode);
        else
            Blit(source, destination, mode);
    }
    else if (mode == kBlitHighQuality)
    {
        // BlitHighQuality has no flip of its own, so the finished rows are reversed in the
        // destination. A mode outside 0 to 3 matches neither branch and writes nothing.
        image_buffers::BlitHighQuality(destination, source, sRGB);
        if (flip)
            FlipRows(destination);
    }
}

Image::Image(int32_t width, int32_t height, TextureFormat format, MemLabelId label) : m_Label(label)
{
    Initialize(width, height, 0, format);
}

Image::~Image()
{
    FreeBuffer();
}

void Image::FreeBuffer()
{
    if (m_Pixels != nullptr)
        ZORVA_FREE(m_Label, m_Pixels);
    m_Pixels = nullptr;
}

void Image::Initialize(int32_t width, int32_t height, int32_t minimumRowBytes, TextureFormat format)
{
    FreeBuffer();
    m_Width = width;
    m_Height = height;
    m_Format = format;
    const int64_t rowBytes = image_buffers::PackedRowBytes(width, format, minimumRowBytes);
    // A row too wide leaves a pitch of 0 and no pixels. New memory is not cleared here, so callers
    // must write it before reading.
    m_RowBytes = rowBytes < 0 ? 0 : int32_t(rowBytes);
    if (rowBytes >= 0 && IsValidImageFormat(width, height, format))
        m_Pixels = image_buffers::AllocatePixels(m_Label, rowBytes, height);
}

void Image::Reinitialize(int32_t width, int32_t height, TextureFormat format, bool exactSize)
{
    // Measured before the fields change, from the current shape and not from the allocation. At 4
    // bytes a pixel, going from 64x64 (16384 bytes) to 32x32 (4096) keeps the buffer, but going
    // back to 64x64 then compares 4096 with 16384 and allocates again.
    const int64_t oldBytes = m_Pixels != nullptr ? int64_t(m_RowBytes) * m_Height : 0;
    const int64_t rowBytes = image_buffers::PackedRowBytes(width, format, 0);
    const bool valid = rowBytes >= 0 && format != 0 && IsValidImageFormat(width, height, format);
    const int64_t newBytes = valid ? rowBytes * height : 0;
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes < 0 ? 0 : int32_t(rowBytes);
    // A buffer large enough stays in use with its old contents; a shape without pixels keeps none.
    if (valid && m_Pixels != nullptr && (exactSize ? oldBytes == newBytes : oldBytes >= newBytes))
        return;
    FreeBuffer();
    if (valid)
        m_Pixels = image_buffers::AllocatePixels(m_Label, rowBytes, height);
}

void Image::CopyFrom(const Image& source, bool exactSize)
{
    if (&source == this)
        return;
    Reinitialize(source.GetWidth(), source.GetHeight(), source.GetFormat(), exactSize);
    // Copied through the blitter and not in one block, because the source may have padded rows
    // while a new shape is packed.
    if (m_Pixels != nullptr && source.GetImageData() != nullptr)
        BlitImage(source, kBlitCopy);
}

void Image::ReformatFrom(const ImageReference& source, int32_t width, int32_t height, TextureFormat format,
                         int32_t mode)
{
    // An invalid shape leaves pixels null: the blit then does nothing and the old buffer is still
    // freed, so the image ends up empty.
    const int64_t rowBytes = image_buffers::PackedRowBytes(width, format, 0);
    uint8_t* pixels = nullptr;
    if (rowBytes >= 0 && IsValidImageFormat(width, height, format))
        pixels = image_buffers::AllocatePixels(m_Label, rowBytes, height);
    const int32_t pitch = rowBytes < 0 ? 0 : int32_t(rowBytes);
    // Written before the old buffer goes: the source may view it.
    BlitImageInternal(ImageReference(width, height, pitch, format, pixels), 0, 0, source, false, mode, false);
    FreeBuffer();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = pitch;
    m_Pixels = pixels;
}

void Image::Reformat(int32_t width, int32_t height, TextureFormat format, int32_t mode)
{
    if (width != m_Width || height != m_Height || format != m_Format)
        ReformatFrom(*this, width, height, format, mode);
}

void GenerateMipLevels(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, TextureFormat format)
{
    using namespace image_buffers;
    if (width <= 0 || height <= 0)
    {
        WarningStringMsg("Invalid width (%d) or height (%d) used for creating mipmaps.", int(width), int(height));
        return;
    }
    if (pixels == nullptr)
        return;
    depth = depth < 1 ? 1 : depth;
    // The longest side sets the count. An 8x2 image at 4 bytes a pixel has 3 further levels of
    // 4x1, 2x1 and 1x1, at byte offsets 64, 80 and 88, so the caller's buffer must hold 92 bytes.
    const int32_t levels = std::max(FloorLog2(width), std::max(FloorLog2(height), FloorLog2(depth)));
    const uint64_t bpp = GetBytesFromTextureFormat(format);
    const bool validFormat = IsValidImageFormat(1, 1, format);
    uint8_t* slice = nullptr;
    int32_t w = width, h = height, d = depth;
    uint8_t* level = pixels;
    for (int32_t i = 0; i < levels; ++i)
    {
        const int32_t w2 = std::max(1, w / 2), h2 = std::max(1, h / 2), d2 = std::max(1, d / 2);
        const uint64_t sliceBytes = uint64_t(w) * uint64_t(h) * bpp;
        const uint64_t nextSliceBytes = uint64_t(w2) * uint64_t(h2) * bpp;
        uint8_t* next = level + sliceBytes * uint64_t(d);
        const int32_t rowBytes = int32_t(uint64_t(w) * bpp), nextRowBytes = int32_t(uint64_t(w2) * bpp);
        if (d < 2)
        {
            const ImageReference from(w, h, rowBytes, format, level);
            ImageReference to(w2, h2, nextRowBytes, format, next);
            if (from.IsValid() && to.IsValid())
                to.BlitImage(from, kBlitBilinear);
        }
        else if (validFormat)
        {
            // One scratch slice for the whole call, sized for the largest level it serves.
            if (slice == nullptr)
                slice = static_cast<uint8_t*>(
                    ZORVA_MALLOC_ALIGNED(kMemTempAlloc, size_t(bpp * (nextSliceBytes / bpp + 1)), 1));
            ImageReference scratch(w2, h2, nextRowBytes, format, slice);
            for (int32_t s = 0; s < d2; ++s)
            {
                // Pairs stay in range because d2 is d / 2 rounded down: with d = 5, d2 is 2 and
                // slices 0 to 3 are read.
                const ImageReference even(w, h, rowBytes, format, level + sliceBytes * uint64_t(2 * s));
                const ImageReference odd(w, h, rowBytes, format, level + sliceBytes * uint64_t(2 * s + 1));
                ImageReference to(w2, h2, nextRowBytes, format, next + nextSliceBytes * uint64_t(s));
                to.BlitImage(even, kBlitBilinear);
                scratch.BlitImage(odd, kBlitBilinear);
                // The target slice is both an input and the result, so both blits must come first.
                AverageSlices(to.GetImageData(), slice, uint64_t(w2) * uint64_t(h2), format);
            }
        }
        level = next;
        w = w2;
        h = h2;
        d = d2;
    }
    if (slice != nullptr)
        ZORVA_FREE(kMemTempAlloc, slice);
}

void GetTextureDecodeValues(int32_t usageMode, bool gammaCorrect, float out[4])
{
    image_buffers::Store(image_buffers::PlainDecodeValues(usageMode, gammaCorrect), out);
}

void GetTextureDecodeValuesWithIntensity(int32_t usageMode, bool gammaCorrect, int32_t intensityColorSpace,
                                         float intensity, float out[4])
{
    using namespace image_buffers;
    const float linearIntensity = intensityColorSpace == 1 ? GammaToLinearSpace(intensity) : intensity;
    // The plain values are the starting point: apart from mode 0, the cases below replace x alone,
    // and modes without a case ignore the intensity. Mode 2 without gammaCorrect, at linear
    // intensity 1.5, gives x = 5 * 1.5 = 7.5.
    DecodeVector v = PlainDecodeValues(usageMode, gammaCorrect);
    switch (usageMode)
    {
    case 0:
        v = DecodeVector{linearIntensity, 1.0f, 0.0f, 0.0f};
        break;
    case 1:
    case 7:
        v.x = gammaCorrect ? GammaToLinearSpace(2.0f * intensity) : 2.0f * intensity;
        break;
    case 2:
    case 5:
    case 9:
        v.x = gammaCorrect ? GammaToLinearSpace(intensity) * 34.493244f : 5.0f * linearIntensity;
        break;
    default:
        break;
    }
    Store(v, out);
}
