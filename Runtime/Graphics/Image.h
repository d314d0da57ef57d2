#pragma once
// CPU images in a legacy pixel format. ImageReference views a rectangle of pixels it does not own (readback
// writes into one; a negative row pitch views the rows bottom-up); Image owns its buffer. Both hand the
// per-pixel work to the pixel blitter: copies with conversion, scaling, clearing, flipping, and the mip
// chains built from a level 0.

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"

#include <cstdint>

// How a blit treats differing sizes: copy the overlapping top-left region, or scale by nearest pixel,
// bilinearly or with the image resizer. Equal sizes copy (with conversion) in every mode.
enum BlitMode : int32_t
{
    kBlitCopy = 0,
    kBlitPoint = 1,
    kBlitBilinear = 2,
    kBlitHighQuality = 3,
};

// Clear-mode bits: colour channels, alpha channel.
enum : int32_t
{
    kClearColor = 1,
    kClearAlpha = 2,
    kClearAll = 3,
};

// Positive sizes in an uncompressed code the blitter addresses: 1-9, 13-23, 62, 63, 1000 and 1002.
bool IsValidImageFormat(int32_t width, int32_t height, TextureFormat format);

class ImageReference
{
public:
    ImageReference() = default;
    // The pixels are kept only when IsValidImageFormat holds: a refused view reads as empty.
    ImageReference(int32_t width, int32_t height, int32_t rowBytes, TextureFormat format, void* pixels);

    TextureFormat GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Pixels; }
    // First byte of row y (no bounds check).
    uint8_t* GetRowPtr(int32_t y) const { return m_Pixels + int64_t(y) * m_RowBytes; }

    bool IsValid() const;
    // A view of the rectangle clipped to this one; a negative offset moves to 0 keeping the requested size.
    ImageReference GetSubImage(int32_t x, int32_t y, int32_t width, int32_t height) const;

    void FlipVertically();
    void ClearImage(ColorRGBA32 color, int32_t clearMode = kClearAll);
    // This reference is the destination.
    void BlitImage(const ImageReference& source, int32_t mode = kBlitCopy);
    void BlitImageAt(int32_t x, int32_t y, const ImageReference& source);
    void BlitImageAtFlipped(int32_t x, int32_t y, const ImageReference& source);

protected:
    TextureFormat m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Pixels = nullptr;
};

// The body of every blit entry: with an offset, an unscaled copy placed there; else the blitter's modes
// 0-2, or the resizer for mode 3; flip reads the source bottom-up.
void BlitImageInternal(const ImageReference& destination, int32_t x, int32_t y, const ImageReference& source, bool sRGB,
                       int32_t mode, bool flip);

// An image that owns its pixels: 16-byte aligned, under its label. Never copied as a structure: CopyFrom.
class Image : public ImageReference
{
public:
    explicit Image(MemLabelId label = kMemImage) : m_Label(label) {}
    Image(int32_t width, int32_t height, TextureFormat format, MemLabelId label = kMemImage);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    MemLabelId GetLabel() const { return m_Label; }

    // A new buffer of max(width x bytes per pixel, minimum) bytes a row; none when the shape is not valid.
    void Initialize(int32_t width, int32_t height, int32_t minimumRowBytes, TextureFormat format);
    // A new shape in packed rows, keeping the buffer (and its old contents) when it is large enough, or with
    // exactSize only when it is exactly as large.
    void Reinitialize(int32_t width, int32_t height, TextureFormat format, bool exactSize = false);
    void CopyFrom(const Image& source, bool exactSize = false);
    // Blits the source into a new buffer of the shape, then drops the old one: the source may be this image.
    void ReformatFrom(const ImageReference& source, int32_t width, int32_t height, TextureFormat format, int32_t mode);
    // ReformatFrom this image when the shape changes.
    void Reformat(int32_t width, int32_t height, TextureFormat format, int32_t mode);

private:
    void FreeBuffer();

    MemLabelId m_Label;
};

// Fills levels 1 and up of a packed mip chain from level 0: each level holds its depth's slices one after
// another, each level follows the one before.
void GenerateMipLevels(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, TextureFormat format);

// The constants with which shaders decode a texture of that usage mode; gammaCorrect when the player renders
// in linear space and the texture is stored as sRGB.
void GetTextureDecodeValues(int32_t usageMode, bool gammaCorrect, float out[4]);
// The same scaled by an intensity, given in linear (0) or gamma (1) colour space.
void GetTextureDecodeValuesWithIntensity(int32_t usageMode, bool gammaCorrect, int32_t intensityColorSpace,
                                         float intensity, float out[4]);
