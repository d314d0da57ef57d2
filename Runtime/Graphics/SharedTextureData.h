#pragma once
// The CPU copy of a texture's pixels: every image (one for a 2D texture, six faces for a cube), each with
// its mip chain, one image after the other, shared by reference count between textures and uploads in flight
// and copied before a write while others still hold it. The asynchronous upload describes the data it reads
// and converts with the same layout through a plain view. Besides the block, the two routines that move one
// image between blocks: the block copy of compressed levels and the extraction that decompresses, converts
// and scales.
//
// Layout: image i starts at i x image size; inside an image, level m starts after levels 0 to m-1, level k
// being max(width >> k, 1) x max(height >> k, 1) pixels sized by the legacy format's level rule (whole
// blocks). The buffer holds image size x image count bytes plus the format's tail.

#include "Runtime/GfxDevice/GfxSharedObjects.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// The layout of pixel data the caller owns.
struct TextureDataView
{
    uint8_t* data = nullptr;
    uint64_t imageSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageCount = 0;
    TextureFormat format = 0;
    int32_t mipCount = 0;

    // Offset of a level inside one image.
    uint64_t GetLevelOffset(int32_t mip) const;
    // One level of one image; false (and an empty reference) for no data or a compressed format.
    bool GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mip) const;
    // The level whose size best covers width x height (bit-length differences, limited to the chain).
    int32_t ChooseSourceLevel(int32_t targetWidth, int32_t targetHeight) const;
};

class SharedTextureData : public GfxSharedObject
{
public:
    enum : uint32_t
    {
        // The low byte asks for every new byte to be 0xCD (with kAllocate).
        kFill = 0x1,
        kAllocate = 0x100,
    };

    // The record lives under `label` (the shared-object rule); the pixels under `pixelLabel`.
    SharedTextureData(MemLabelId label, MemLabelId pixelLabel, int32_t width, int32_t height, TextureFormat format,
                      uint64_t imageSize, int32_t imageCount, int32_t mipCount, uint32_t flags);
    // An empty block: no sizes, no buffer.
    SharedTextureData(MemLabelId label, MemLabelId pixelLabel);

    // A block whose record is under "Texture".
    static SharedTextureData* Create(MemLabelId pixelLabel, int32_t width, int32_t height, TextureFormat format,
                                     uint64_t imageSize, int32_t imageCount, int32_t mipCount, uint32_t flags);
    // A new block (reference count 1) with a copy of the pixels and the layout.
    SharedTextureData* Clone() const;

    bool HasSameLayout(const SharedTextureData& other) const;
    MemLabelId GetPixelLabel() const { return m_PixelLabel; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    uint64_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }
    uint8_t* GetData() { return m_Data.data(); }
    const uint8_t* GetData() const { return m_Data.data(); }
    // Bytes of the images, without the tail.
    uint64_t GetDataSize() const { return m_ImageSize * uint64_t(m_ImageCount > 0 ? m_ImageCount : 0); }
    bool HasData() const { return !m_Data.empty(); }
    // Bytes of the buffer: the images and the format's tail.
    uint64_t GetBufferSize() const { return m_Data.size(); }
    TextureDataView GetView() const;

    bool GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mip) const
    {
        return GetView().GetImageReference(image, imageIndex, mip);
    }
    ImageReference GetImageReference(int32_t imageIndex, int32_t mip) const
    {
        ImageReference image;
        GetImageReference(image, imageIndex, mip);
        return image;
    }

private:
    MemLabelId m_PixelLabel;
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    TextureFormat m_Format = 0;
    uint64_t m_ImageSize = 0;
    int32_t m_ImageCount = 0;
    int32_t m_MipCount = 0;
};

// Writes one image of the source into the destination with the blit mode (0 copies, repeating the last
// column and row beyond the source; 2 scales); the level whose size matches the destination when asked.
// Crunched sources are decrunched and compressed ones decompressed first; false when that fails.
bool ExtractImage(const TextureDataView& source, const ImageReference& destination, int32_t blitMode,
                  bool levelMatching, int32_t imageIndex);
// Writes image `imageIndex` of the source into the same image of the destination at level `mip`: with
// blockCopy into a compressed destination block row by block row, else through ExtractImage (scaled when
// asked, level matching on).
bool CopyImageTo(const TextureDataView& source, const TextureDataView& destination, int32_t imageIndex, int32_t mip,
                 bool blockCopy, bool scale);
// Copies the source level that matches the destination size block row by block row; the rest of each row
// and the rows below the source become zero.
void CopyLevelTo(const TextureDataView& source, uint8_t* destination, int32_t destinationWidth,
                 int32_t destinationHeight, int32_t imageIndex);
