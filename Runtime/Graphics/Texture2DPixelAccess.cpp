// The 2D texture's pixel access: single pixels, rectangles and whole levels read and written on the CPU
// copy, the read-back of the active render target, resizing and the Apply that uploads the changes. Level
// work goes to the image pixel access; this side checks the texture, its indices and its formats.
#include "Runtime/Graphics/Texture2D.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CrunchCompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/ImagePixelAccess.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/LogStringOnce.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
namespace texture2d_pixels
{
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// Side of a level in pixels, never below 1: 100 at level 3 gives 12, and at level 7 the shift
// gives 0, which becomes 1.
int32_t LevelSize(int32_t size, int32_t mip)
{
    // A shift by a negative count or by 32 and more is undefined for a 32-bit value, so levels
    // outside 0 to 30 skip the shift and end up as 1.
    const int32_t scaled = mip >= 0 && mip < 31 ? size >> mip : 0;
    return scaled > 1 ? scaled : 1;
}

// The decoding block of GetPixels32's size rule.
int32_t DecodeBlockSize(TextureFormat f)
{
    if (f == 30 || f == 31)
        return 16;
    if (f == 32 || f == 33)
        return 8;
    // The four crunched formats of IsCrunched fall in this group too, so GetPixels32 can settle
    // the block size before it unpacks them.
    if ((f >= 10 && f <= 12) || (f >= 24 && f <= 29) || f == 34 || (f >= 41 && f <= 47) || f == 64 || f == 65)
        return 4;
    // A block of 1 leaves the buffer size that GetPixels32 asks for equal to the level's own size.
    return 1;
}

bool IsCrunched(TextureFormat f)
{
    return f == 28 || f == 29 || f == 64 || f == 65;
}

void PostUndefinedImage(const char* operation, int32_t highest, int instanceID)
{
    char text[256];
    std::snprintf(text, sizeof(text), "%s called on an undefined image (valid values are 0 - %d", operation,
                  int(highest));
    DebugStringToFile(text, __FILE__, __LINE__, kLogModeError, instanceID);
}
} // namespace texture2d_pixels
} // namespace

// Gives -1 without texture data, so the callers' test "image > highest" then turns down index 0 as
// well.
int32_t Texture2D::GetHighestImageIndex() const
{
    return (m_TexData != nullptr ? m_TexData->GetImageCount() : 0) - 1;
}

// Finds a level by arithmetic alone and checks neither index, so callers test image and mip first.
// Without data it returns null and leaves both sizes at 0.
const uint8_t* Texture2D::GetLevelPixels(int32_t image, int32_t mip, int32_t& width, int32_t& height) const
{
    width = height = 0;
    if (m_TexData == nullptr || !m_TexData->HasData())
        return nullptr;
    width = texture2d_pixels::LevelSize(m_TexData->GetWidth(), mip);
    height = texture2d_pixels::LevelSize(m_TexData->GetHeight(), mip);
    // Each image holds its whole mip chain, so the images are one image size apart. With an image
    // size of 1000 and a level offset of 800, image 2 starts its level at byte 2800. The cast
    // makes the product 64 bits wide.
    return m_TexData->GetData() + m_TexData->GetImageSize() * uint64_t(image) +
           m_TexData->GetView().GetLevelOffset(mip);
}

// Texture data with a nonzero width and height is enough to pass. The readable flag only picks the
// message once the data is gone, and whether the data holds bytes is left to GetLevelPixels.
bool Texture2D::CheckAccessible(int32_t) const
{
    char text[512];
    if (m_TexData != nullptr)
    {
        if (m_Width != 0 && m_Height != 0)
            return true;
        std::snprintf(text, sizeof(text), "Texture '%s' is degenerate (dimensions %dx%d)", GetName(), int(m_Width),
                      int(m_Height));
    }
    else if (m_IsReadable)
        std::snprintf(text, sizeof(text), "Texture '%s' has no data", GetName());
    else
        std::snprintf(text, sizeof(text),
                      "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                      "the texture readable in the Texture Import Settings.",
                      GetName());
    LogStringOnce(text, kLogModeScriptingError, GetInstanceID());
    return false;
}

// Writes one pixel of level 0 in the CPU copy. Nothing is uploaded here, so the device sees the
// change only after a later upload such as Apply.
void Texture2D::SetPixel(int32_t image, int32_t x, int32_t y, const ColorRGBAf& color)
{
    if (!CheckAccessible(image))
        return;
    if (image < 0 || image > GetHighestImageIndex())
    {
        texture2d_pixels::PostUndefinedImage("SetPixel", GetHighestImageIndex(), GetInstanceID());
        return;
    }
    ImageReference level;
    if (!GetWritableImageData(level, image, 0))
    {
        // A compressed format gets its own message because it has no single pixels to write; other
        // failures share the general one.
        const TextureFormat format = GetEffectiveFormat();
        if (IsCompressedTextureFormat(format))
        {
            char text[128];
            std::snprintf(text, sizeof(text), "Unsupported TextureFormat(%d) for SetPixel operations.", int(format));
            ErrorStringObject(text, GetInstanceID());
        }
        else
            ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    ::SetPixel(level, x, y, m_TextureSettings.m_WrapU != 0, m_TextureSettings.m_WrapV != 0, color);
}

// Shared gate of SetPixels and both GetPixels overloads: access first, then level, then image,
// each with its own message. A failed check leaves width and height untouched, which is why the
// callers start them at 0. Null can also come back without a message, when the data object holds
// no bytes.
const uint8_t* Texture2D::CheckLevelRequest(int32_t image, int32_t mip, const char* operation, int32_t& width,
                                            int32_t& height) const
{
    if (!CheckAccessible(image))
        return nullptr;
    if (mip < 0 || mip >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return nullptr;
    }
    if (image < 0 || image > GetHighestImageIndex())
    {
        texture2d_pixels::PostUndefinedImage(operation, GetHighestImageIndex(), GetInstanceID());
        return nullptr;
    }
    return GetLevelPixels(image, mip, width, height);
}

bool Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int64_t colorCount,
                          const ColorRGBAf* colors, int32_t mip, int32_t image)
{
    // An empty block succeeds before the texture is looked at, so it logs nothing even on an
    // unreadable texture or with a bad level.
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    int32_t width = 0, height = 0;
    if (CheckLevelRequest(image, mip, "SetPixels", width, height) == nullptr)
        return false;
    // Detaches this texture from data it may share with others, so that the write does not show up
    // in them. The checks come first, so a refused call leaves the sharing and the update count as
    // they were.
    UnshareTextureData();
    ++m_UpdateCount;
    // The pointer is fetched again because the one found by the check belongs to the data as it
    // stood before the unsharing.
    uint8_t* pixels = const_cast<uint8_t*>(GetLevelPixels(image, mip, width, height));
    // A null array is passed on with a count of 0, whatever count the caller gave. The leading ::
    // is needed because the member functions of the same name hide the free ones.
    return ::SetPixels(pixels, width, height, GetEffectiveFormat(), x, y, blockWidth, blockHeight,
                       colors != nullptr ? colorCount : 0, colors);
}

// Samples level 0 and answers white on each failure, so callers cannot tell an error from a white
// texel by the result. A data object without bytes gives white without a message.
ColorRGBAf Texture2D::GetPixelBilinear(int32_t image, float u, float v) const
{
    if (!CheckAccessible(image))
        return texture2d_pixels::kWhite;
    if (image < 0 || image > GetHighestImageIndex())
    {
        texture2d_pixels::PostUndefinedImage("GetPixelBilinear", GetHighestImageIndex(), GetInstanceID());
        return texture2d_pixels::kWhite;
    }
    int32_t width = 0, height = 0;
    const uint8_t* pixels = GetLevelPixels(image, 0, width, height);
    if (pixels == nullptr)
        return texture2d_pixels::kWhite;
    return ::GetPixelBilinear(pixels, width, height, GetEffectiveFormat(), m_TextureSettings.m_WrapU != 0,
                              m_TextureSettings.m_WrapV != 0, u, v);
}

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mip,
                          ColorRGBAf* output, int32_t image) const
{
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    int32_t width = 0, height = 0;
    const uint8_t* pixels = CheckLevelRequest(image, mip, "GetPixels", width, height);
    // A null output is noticed only after the level request, so a bad index is still reported,
    // while a null output alone just returns false.
    return pixels != nullptr && output != nullptr &&
           ::GetPixels(pixels, width, height, GetEffectiveFormat(), x, y, blockWidth, blockHeight, output);
}

// Same checks as the float overload, but the pixels come out as 8-bit colours through the free
// GetPixels32.
bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t mip,
                          ColorRGBA32* output, int32_t image) const
{
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    int32_t width = 0, height = 0;
    const uint8_t* pixels = CheckLevelRequest(image, mip, "GetPixels", width, height);
    return pixels != nullptr && output != nullptr &&
           ::GetPixels32(pixels, width, height, GetEffectiveFormat(), x, y, blockWidth, blockHeight, output);
}

// Reads a whole level of the first image. Uncompressed data is converted by a blit, block data is
// decoded straight into the buffer when the level is made of whole blocks, and otherwise decoded
// into a rounded-up image and cropped.
bool Texture2D::GetPixels32(int32_t mip, ColorRGBA32* buffer, int64_t bufferPixelCount) const
{
    using namespace texture2d_pixels;
    if (m_TexData == nullptr || !m_TexData->HasData() || buffer == nullptr)
        return false;
    if (m_Width == 0 || m_Height == 0)
    {
        char text[128];
        std::snprintf(text, sizeof(text), "GetPixels32 called on a degenerate image (dimensions %dx%d)", int(m_Width),
                      int(m_Height));
        ErrorStringObject(text, GetInstanceID());
        return false;
    }
    // The level is clamped here, not refused as in GetPixels: level 12 of a 5-level texture reads
    // level 4.
    mip = std::clamp(mip, 0, std::max(m_TexData->GetMipCount() - 1, 0));
    const int32_t width = LevelSize(m_TexData->GetWidth(), mip), height = LevelSize(m_TexData->GetHeight(), mip);
    const TextureFormat format = m_TexData->GetFormat();
    auto reportShort = [&](int32_t needWidth, int32_t needHeight)
    {
        char text[160];
        // The count is capped at INT32_MAX because the message prints it as a plain int.
        std::snprintf(text, sizeof(text),
                      "GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                      int(std::min<int64_t>(bufferPixelCount, INT32_MAX)), int(needWidth), int(needHeight));
        ErrorStringObject(text, GetInstanceID());
    };
    if (!IsCompressedTextureFormat(format))
    {
        if (bufferPixelCount < int64_t(width) * height)
        {
            reportShort(width, height);
            return false;
        }
        ImageReference level;
        if (!m_TexData->GetImageReference(level, 0, mip))
            return false;
        // Wraps the caller's buffer as a tightly packed image of 4 bytes per pixel, so the blit
        // converts and writes in place without a temporary copy.
        ImageReference target(width, height, width * 4, 4, buffer);
        target.BlitImage(level, kBlitCopy);
        return true;
    }
    const int32_t block = DecodeBlockSize(format);
    // The buffer must hold at least one full block: a 2 x 2 level with blocks of 4 asks for 16
    // pixels, although only 4 belong to the level.
    const int32_t needWidth = std::max(width, block), needHeight = std::max(height, block);
    if (bufferPixelCount < int64_t(needWidth) * needHeight)
    {
        reportShort(needWidth, needHeight);
        return false;
    }
    // Crunched data is unpacked into plain blocks first.
    const uint8_t* level = nullptr;
    // Owned by this function and freed after the decoding, whether that worked or not. A return
    // added in between would leak it.
    void* decrunched = nullptr;
    TextureFormat blockFormat = format;
    if (IsCrunched(format))
    {
        uint64_t size = m_TexData->GetDataSize();
        decrunched = DecompressCrunch(m_TexData->GetData(), size, blockFormat, m_TexData->GetMipCount(),
                                      m_TexData->GetWidth(), m_TexData->GetHeight(), 1, kMemTempAlloc, 0);
        if (decrunched == nullptr)
            return false;
        // The offset is worked out with blockFormat because the unpacked chain is laid out in
        // plain blocks, not in the crunched layout.
        level = static_cast<const uint8_t*>(decrunched) +
                GetMipChainOffset(m_TexData->GetWidth(), m_TexData->GetHeight(), blockFormat, mip);
    }
    else
        level = m_TexData->GetData() + m_TexData->GetView().GetLevelOffset(mip);
    bool decoded = false;
    if (width % block == 0 && height % block == 0)
        decoded = DecompressTextureBlocks(blockFormat, 4, width, height, level, width, height, buffer);
    else
    {
        // Rounds up to whole blocks: 10 with blocks of 4 gives 13 / 4 * 4 = 12. Decoding a 10 x 6
        // level directly would write 12 x 8 pixels, more than the 60 the buffer has to hold.
        const int32_t roundedWidth = (width + block - 1) / block * block;
        const int32_t roundedHeight = (height + block - 1) / block * block;
        Image rounded(roundedWidth, roundedHeight, 4, kMemTempAlloc);
        // If the temporary image has no memory the decoding is skipped and the function returns
        // false.
        decoded = rounded.GetImageData() != nullptr &&
                  DecompressTextureBlocks(blockFormat, 4, width, height, level, roundedWidth, roundedHeight,
                                          rounded.GetImageData());
        if (decoded)
        {
            ImageReference target(width, height, width * 4, 4, buffer);
            // Copies only the level's own corner of the rounded image, which drops the padding
            // columns and rows.
            target.BlitImage(rounded.GetSubImage(0, 0, width, height), kBlitCopy);
        }
    }
    if (decrunched != nullptr)
        ZORVA_FREE(kMemTempAlloc, decrunched);
    return decoded;
}

// Replaces a whole level of image 0 on the CPU copy; like SetPixel it leaves the upload to a later
// call.
void Texture2D::SetPixels32(int32_t mip, const ColorRGBA32* colors, int64_t pixelCount)
{
    const TextureFormat format = GetEffectiveFormat();
    if (format != 1 && format != 3 && format != 4 && format != 5 && format != 8 && format != 14 && format != 63)
    {
        ReportSetPixels32Format(TextureFormatToGraphicsFormat(format, m_ColorSpace == 1), this);
        return;
    }
    ImageReference level;
    // The clamp keeps a negative level out of the call, and the range test after it still refuses
    // that level.
    if (!GetWritableImageData(level, 0, std::max(mip, 0)) || (mip < 0 || mip >= m_MipCount))
    {
        char text[128];
        std::snprintf(text, sizeof(text), "Invalid texture format (%d) for Texture2D::SetPixels32", int(format));
        ErrorStringObject(text, GetInstanceID());
        return;
    }
    // The count must match exactly, not just suffice: an 8 x 4 level takes 32 colours and refuses
    // 33.
    if (colors == nullptr || pixelCount != int64_t(level.GetWidth()) * level.GetHeight())
    {
        ErrorStringObject("SetPixels32 called with invalid number of pixels in the array", GetInstanceID());
        return;
    }
    // The cast is needed only to wrap the array as an image; the blit reads from it.
    const ImageReference source(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, 4,
                                const_cast<ColorRGBA32*>(colors));
    level.BlitImage(source, kBlitCopy);
}

// Copies a rectangle of the active render target into level 0. The low byte of options asks for a
// vertical flip and the next byte for a mip rebuild, so 0x0101 asks for both.
void Texture2D::ReadPixels(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX,
                           int32_t destY, uint32_t options)
{
    // Only the corner is checked against the texture; a rectangle that runs past the right or
    // bottom edge is cut further down.
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height)
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // This only logs: the read goes on afterwards.
    if (!device.GetFrameStats().IsInsideFrame() && device.IsActiveRenderSurfaceBackBuffer())
        ErrorStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing "
                          "frame.",
                          GetInstanceID());
    if (image < 0 || image > GetHighestImageIndex())
    {
        char text[160];
        std::snprintf(text, sizeof(text), "ReadPixels called on undefined image %d (valid values are 0 - %d",
                      int(image), int(GetHighestImageIndex()));
        ErrorStringObject(text, GetInstanceID());
        return;
    }
    const TextureFormat format = GetEffectiveFormat();
    const uint32_t graphicsFormat = TextureFormatToGraphicsFormat(format, GetActiveTextureColorSpace() == 1);
    if (!GetGraphicsCaps().IsFormatSupported(graphicsFormat, kUsageReadPixels, kFormatSupportExact))
    {
        char text[320];
        std::snprintf(text, sizeof(text),
                      "Texture2D: Unsupported texture format for ReadPixels (%s, %d). Use "
                      "SystemInfo.IsFormatSupported(format, FormatUsage.ReadPixels) to check supported formats",
                      GetFormatString(graphicsFormat).c_str(), int(format));
        ErrorStringObject(text, GetInstanceID());
        return;
    }
    ImageReference level;
    if (!GetWritableImageData(level, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // The part left of the source is cut off: x = -3 with width 10 leaves 7 columns, read from
    // column 0.
    if (x < 0)
        width += x;
    if (y < 0)
        height += y;
    // Keeps the write inside the level: at destX 60 in a texture 64 wide, a width of 10 becomes 4.
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    // After the cuts the size may be zero or negative, which skips the read but not the mip
    // rebuild below.
    if (width > 0 && height > 0)
    {
        device.ReadbackImage(level, RectInt(std::max(x, 0), std::max(y, 0), width, height), destX, destY);
        // Flips just the rectangle that was read, in place, leaving the pixels around it alone.
        if ((options & 0xFFu) != 0)
            level.GetSubImage(destX, destY, width, height).FlipVertically();
    }
    if ((options & 0xFF00u) != 0 && ((m_InitFlags & kMipmapFlag) != 0 || HasMipMap()))
        RebuildMipMap();
}

bool Texture2D::Resize(int32_t width, int32_t height, int32_t format, bool mipMaps)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(TextureFormat(format)))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    return InitTexture(width, height, format, mipMaps ? kMipmapFlag : 0, 1, -1, nullptr, kTexDim2D);
}

// Uploads the CPU changes. Compressed formats go up without a mip rebuild even when one is asked
// for.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    // Marked before the upload, so the upload already runs on a texture that is no longer
    // readable.
    if (makeNoLongerReadable)
        MarkNonReadable();
    if (!IsCompressedTextureFormat(GetEffectiveFormat()) && updateMipmaps)
        RebuildMipMapAndUpload();
    else
        UploadTextureNoMips();
}
