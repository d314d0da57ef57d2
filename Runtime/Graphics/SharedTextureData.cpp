/*
 * Keeps the pixels of a texture on the CPU and moves single images between such blocks.
 * SharedTextureData owns the buffer, and GetView describes it by a plain, non-owning
 * TextureDataView, on which the copy routines work. CopyImageTo either moves compressed blocks as
 * they are through CopyLevelTo or hands an uncompressed level to ExtractImage, which unpacks
 * crunched data first and then decodes, converts and scales in ExtractFromView. Both paths pick
 * the source level with ChooseSourceLevel and find it through the same image and level offsets.
 */
#include "Runtime/Graphics/SharedTextureData.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/CrunchCompression.h"
#include "Runtime/Graphics/TextureBlockUtilities.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace shared_texture_layout
{
// Halves the size once per level and stops at 1: size 5 gives 2 at level 1 and 1 at level 3. From
// level 31 on the shift is skipped, because shifting a 32-bit value by 32 or more is undefined.
int32_t LevelDimension(int32_t size, int32_t mip)
{
    const int32_t scaled = mip < 31 ? size >> mip : 0;
    return scaled > 1 ? scaled : 1;
}

int32_t BitLength(uint32_t value)
{
    // 255 gives 8 and 256 gives 9. Zero is handled apart because __builtin_clz is undefined for
    // it.
    return value == 0 ? 0 : 32 - __builtin_clz(value);
}

bool IsCrunchedFormat(TextureFormat format)
{
    return format == 28 || format == 29 || format == 64 || format == 65;
}

// The format a compressed level decompresses into for extraction.
TextureFormat DecompressionFormatFor(TextureFormat format)
{
    // The answer depends on the device as well as on the source format, so the same texture can
    // decode to different formats on different devices.
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (format == 24 && caps.IsFormatSupported(48, kUsageSample, kFormatSupportExact))
        return 17;
    if (format >= 66 && format <= 71 && caps.IsFormatSupported(73, kUsageSample, kFormatSupportExact))
        return 22;
    return 4;
}

bool ExtractFromView(const TextureDataView& source, const ImageReference& destination, int32_t blitMode,
                     bool levelMatching, int32_t imageIndex)
{
    if (source.data == nullptr || imageIndex < 0 || imageIndex >= source.imageCount)
        return false;
    const int32_t mip =
        levelMatching ? source.ChooseSourceLevel(destination.GetWidth(), destination.GetHeight()) : 0;
    const int32_t width = LevelDimension(source.width, mip), height = LevelDimension(source.height, mip);
    const uint8_t* level = source.data + source.imageSize * uint64_t(imageIndex) + source.GetLevelOffset(mip);

    ImageReference sourceImage;
    // Declared outside the branch because sourceImage can refer to these pixels until the blit is
    // done.
    Image decompressed(kMemTempAlloc);
    if (!IsCompressedTextureFormat(source.format))
    {
        if (!source.GetImageReference(sourceImage, imageIndex, mip))
            return false;
    }
    else
    {
        // Decoded in whole blocks; the real level size is cut out afterwards.
        const int32_t paddedWidth = (width + 3) & ~3, paddedHeight = (height + 3) & ~3;
        const TextureFormat target = DecompressionFormatFor(source.format);
        // A 10 x 5 level decodes into a 12 x 8 buffer, and the sub-image below leaves out the 2
        // extra columns and 3 extra rows.
        decompressed.Initialize(paddedWidth, paddedHeight, 0, target);
        if (decompressed.GetImageData() == nullptr ||
            !DecompressNativeTextureFormat(source.format, target, width, height, level, paddedWidth, paddedHeight,
                                           decompressed.GetImageData()))
            return false;
        sourceImage = decompressed.GetSubImage(0, 0, width, height);
    }
    ImageReference target = destination;
    target.BlitImage(sourceImage, blitMode);
    // A copy does not stretch, so a 6 x 6 level in an 8 x 8 destination leaves 2 columns and 2
    // rows to fill from its edge. The minimum keeps the size within a destination smaller than the
    // level.
    if (blitMode == kBlitCopy)
        PadImageEdges(destination, std::min(width, destination.GetWidth()), std::min(height, destination.GetHeight()));
    return true;
}
} // namespace shared_texture_layout
} // namespace

uint64_t TextureDataView::GetLevelOffset(int32_t mip) const
{
    return GetMipChainOffset(width, height, format, mip);
}

bool TextureDataView::GetImageReference(ImageReference& image, int32_t imageIndex, int32_t mip) const
{
    image = ImageReference();
    // A mip count of 0 is treated as one level, so level 0 stays reachable.
    if (data == nullptr || IsCompressedTextureFormat(format) || imageIndex < 0 || imageIndex >= imageCount ||
        mip < 0 || mip >= std::max(mipCount, 1))
        return false;
    const int32_t w = shared_texture_layout::LevelDimension(width, mip);
    const int32_t h = shared_texture_layout::LevelDimension(height, mip);
    uint8_t* pixels = data + imageSize * uint64_t(imageIndex) + GetLevelOffset(mip);
    image = ImageReference(w, h, int32_t(GetRowBytesFromWidthAndFormat(w, format)), format, pixels);
    return image.IsValid();
}

int32_t TextureDataView::ChooseSourceLevel(int32_t targetWidth, int32_t targetHeight) const
{
    using shared_texture_layout::BitLength;
    // Bit lengths stand in for log2, and the larger difference wins: 256 x 64 into 64 x 64 gives
    // max(9 - 7, 7 - 7) = 2, the 64 x 16 level. A target of 100 x 100 also has length 7, so the
    // chosen level can be smaller than the target.
    int32_t level = std::max({0, BitLength(uint32_t(std::max(width, 0))) - BitLength(uint32_t(std::max(targetWidth, 0))),
                              BitLength(uint32_t(std::max(height, 0))) - BitLength(uint32_t(std::max(targetHeight, 0)))});
    return std::min(level, std::max(mipCount - 1, 0));
}

SharedTextureData::SharedTextureData(MemLabelId label, MemLabelId pixelLabel, int32_t width, int32_t height,
                                     TextureFormat format, uint64_t imageSize, int32_t imageCount, int32_t mipCount,
                                     uint32_t flags)
    : GfxSharedObject(label), m_PixelLabel(pixelLabel), m_Data(pixelLabel), m_Width(width), m_Height(height),
      m_Format(format), m_ImageSize(imageSize), m_ImageCount(imageCount), m_MipCount(mipCount)
{
    // Without kAllocate only the layout is recorded; Clone relies on this and brings its own
    // pixels.
    if ((flags & kAllocate) == 0)
        return;
    const uint64_t bytes = GetDataSize() + GetTextureFormatTailBytes(format);
    m_Data.resize_uninitialized(size_t(bytes));
    // Without the fill the new bytes are undefined, so the caller must write them before reading.
    // The fill covers the tail as well.
    if ((flags & 0xFFu) != 0 && bytes > 0)
        std::memset(m_Data.data(), 0xCD, size_t(bytes));
}

SharedTextureData::SharedTextureData(MemLabelId label, MemLabelId pixelLabel)
    : GfxSharedObject(label), m_PixelLabel(pixelLabel), m_Data(pixelLabel)
{
}

SharedTextureData* SharedTextureData::Create(MemLabelId pixelLabel, int32_t width, int32_t height,
                                             TextureFormat format, uint64_t imageSize, int32_t imageCount,
                                             int32_t mipCount, uint32_t flags)
{
    return SharedObjectFactory<GfxSharedObject>::Create<SharedTextureData>(
        kMemTexture, pixelLabel, width, height, format, imageSize, imageCount, mipCount, flags);
}

SharedTextureData* SharedTextureData::Clone() const
{
    SharedTextureData* copy = SharedObjectFactory<GfxSharedObject>::Create<SharedTextureData>(
        kMemTexture, m_PixelLabel, m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_MipCount, 0u);
    // Takes the whole buffer, so the tail comes along and a block without pixels stays without.
    copy->m_Data = m_Data;
    return copy;
}

bool SharedTextureData::HasSameLayout(const SharedTextureData& other) const
{
    return m_Width == other.m_Width && m_Height == other.m_Height && m_Format == other.m_Format &&
           m_ImageSize == other.m_ImageSize && m_ImageCount == other.m_ImageCount && m_MipCount == other.m_MipCount;
}

TextureDataView SharedTextureData::GetView() const
{
    TextureDataView view;
    // The view borrows the buffer, so it must not outlive this block or a resize of m_Data. It
    // gives write access even from a const block.
    view.data = m_Data.empty() ? nullptr : const_cast<uint8_t*>(m_Data.data());
    view.imageSize = m_ImageSize;
    view.width = m_Width;
    view.height = m_Height;
    view.imageCount = m_ImageCount;
    view.format = m_Format;
    view.mipCount = m_MipCount;
    return view;
}

bool ExtractImage(const TextureDataView& source, const ImageReference& destination, int32_t blitMode,
                  bool levelMatching, int32_t imageIndex)
{
    if (!shared_texture_layout::IsCrunchedFormat(source.format))
        return shared_texture_layout::ExtractFromView(source, destination, blitMode, levelMatching, imageIndex);

    const int32_t imageCount = std::max(source.imageCount, 1);
    uint64_t size = source.imageSize * uint64_t(imageCount);
    TextureFormat format = source.format;
    // size and format are read again after the call, to describe the decoded data.
    void* decoded = DecompressCrunch(source.data, size, format, source.mipCount, source.width, source.height,
                                     imageCount, kMemTempAlloc, 0);
    if (decoded == nullptr)
    {
        ErrorString("Decrunching failed.");
        return false;
    }
    TextureDataView view;
    view.data = static_cast<uint8_t*>(decoded);
    view.width = source.width;
    view.height = source.height;
    view.format = format;
    view.mipCount = source.mipCount;
    view.imageCount = imageCount;
    view.imageSize = size / uint64_t(imageCount);
    const bool extracted =
        shared_texture_layout::ExtractFromView(view, destination, blitMode, levelMatching, imageIndex);
    // Freed only after the extraction has read the decoded pixels, and on its failure too.
    ZORVA_FREE(kMemTempAlloc, decoded);
    return extracted;
}

bool CopyImageTo(const TextureDataView& source, const TextureDataView& destination, int32_t imageIndex, int32_t mip,
                 bool blockCopy, bool scale)
{
    if (destination.width == 0 || destination.height == 0 || destination.data == nullptr)
        return false;
    if (blockCopy && IsCompressedTextureFormat(destination.format))
    {
        if (imageIndex < 0 || imageIndex >= destination.imageCount)
            return false;
        const int32_t w = shared_texture_layout::LevelDimension(destination.width, mip);
        const int32_t h = shared_texture_layout::LevelDimension(destination.height, mip);
        // The rows are moved in the source's block format without conversion, so both views need
        // the same format.
        CopyLevelTo(source, destination.data + destination.imageSize * uint64_t(imageIndex) +
                                destination.GetLevelOffset(mip),
                    w, h, imageIndex);
        return true;
    }
    ImageReference target;
    // A compressed destination gets no reference, so without blockCopy it ends here with false.
    if (!destination.GetImageReference(target, imageIndex, mip))
        return false;
    return ExtractImage(source, target, scale ? kBlitBilinear : kBlitCopy, true, imageIndex);
}

void CopyLevelTo(const TextureDataView& source, uint8_t* destination, int32_t destinationWidth,
                 int32_t destinationHeight, int32_t imageIndex)
{
    if (source.data == nullptr || imageIndex < 0 || imageIndex >= source.imageCount)
        return;
    const int32_t mip = source.ChooseSourceLevel(destinationWidth, destinationHeight);
    const uint8_t* level = source.data + source.imageSize * uint64_t(imageIndex) + source.GetLevelOffset(mip);
    CopyBlockRows(source.format, level, shared_texture_layout::LevelDimension(source.width, mip),
                  shared_texture_layout::LevelDimension(source.height, mip), destination, destinationWidth,
                  destinationHeight, true);
}
