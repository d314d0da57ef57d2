/*
 * Copies textures as a whole, by element, by level or by region, and converts a texture into
 * another format by drawing it. Each copy first checks its arguments, then copies the pixels in
 * processor memory when both sides keep them, and last hands the copy to the device. The element
 * copy calls the level copy once for each mip. ConvertTexture draws into a temporary render
 * texture in the destination's format and copies the result out on the device, without touching
 * processor pixels. Failures are logged and reported as false.
 */
#include "Runtime/Graphics/CopyTexture.h"

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureGraphicsFormat.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace
{
namespace texture_copy
{
// The processor pixels of one level of one element, when the texture keeps them.
struct ProcessorLevel
{
    // Points into the texture's own storage and is never freed through this struct. It is valid
    // only as long as the texture keeps that block.
    uint8_t* data = nullptr;
    // Size in bytes of this one level of this one element, or of a single slice for a volume.
    uint64_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t graphicsFormat = 0;
};

int32_t MipSize(int32_t size, int32_t mip)
{
    // Halves the size once per level and stops at 1. A size of 5 gives 2 at level 1, and a size of
    // 4 gives 0 at level 3, which becomes 1.
    return std::max(1, size >> mip);
}

// An error entry that names the texture it is about.
void __attribute__((format(printf, 3, 4))) CopyError(int32_t mode, const Texture& texture, const char* format, ...)
{
    // A longer message is cut to fit and still ends with a zero, because vsnprintf never writes
    // past the size it is given.
    char text[320];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // The instance ID ties the entry to the texture. The file and line are those of this helper,
    // so they are the same for every error that passes through it.
    DebugStringToFile(text, __FILE__, __LINE__, mode, texture.GetInstanceID());
}

// A 2D texture's or cube's block, unshared first so that the write does not reach other holders.
SharedTextureData* UnsharedBlock(Texture& texture)
{
    // A null result tells the callers to go on and try the other texture classes.
    if (!texture.Is<Texture2D>())
        return nullptr;
    Texture2D& texture2D = static_cast<Texture2D&>(texture);
    // The block is fetched only after this call, since unsharing can give the texture a different
    // one. Sources pass through here as well as destinations, so both sides of a copy are
    // unshared.
    texture2D.UnshareTextureData();
    return texture2D.GetUnsharedTextureData();
}

// Finds where one level of one element lies in processor memory. A false result means there are no
// such pixels and is no error: the callers then leave out the processor copy and still do the
// device copy. The size and format may already be filled in at that point, so the level is to be
// used only after a true result.
bool GetProcessorLevel(Texture& texture, int32_t element, int32_t mip, ProcessorLevel& level)
{
    const int32_t width = texture.GetDataWidth(), height = texture.GetDataHeight();
    level.width = MipSize(width, mip);
    level.height = MipSize(height, mip);
    level.graphicsFormat = GetTextureGraphicsFormat(texture);
    if (SharedTextureData* block = UnsharedBlock(texture))
    {
        // The element and level are checked against the block itself, so the address below stays
        // inside its images and levels.
        if (!block->HasData() || element >= block->GetImageCount() || mip >= block->GetMipCount())
            return false;
        const TextureDataView view = block->GetView();
        // Images follow one another, each with its full mip chain. If an image takes 84 bytes and
        // level 1 starts at byte 64 of it, level 1 of element 2 starts at 2 * 84 + 64 = 232. The
        // multiplication is done in 64 bits so that large textures don't overflow it.
        level.data = block->GetData() + uint64_t(element) * block->GetImageSize() + view.GetLevelOffset(mip);
        level.size = GetTextureLevelSize(level.width, level.height, block->GetFormat());
        return true;
    }
    if (texture.Is<Texture2DArray>())
    {
        Texture2DArray& array = static_cast<Texture2DArray&>(texture);
        if (array.GetPixelData() == nullptr)
            return false;
        // Each slice holds its own mip chain. The chain size for mip levels is the number of bytes
        // in the levels before this one, so level 0 adds nothing.
        level.data = array.GetPixelData() + uint64_t(element) * array.GetSliceSize() +
                     ComputeMipChainSize(width, height, array.GetGraphicsFormat(), mip);
        level.size = ComputeMipLevelSize(width, height, array.GetGraphicsFormat(), mip);
        return true;
    }
    if (texture.Is<Texture3D>())
    {
        // Level m holds its slices one after the other; the element picks the slice.
        Texture3D& volume = static_cast<Texture3D&>(texture);
        // A volume loses slices from level to level: with a depth of 8, level 2 has only slices 0
        // and 1. An element that is valid at level 0 can therefore be out of range here.
        if (volume.GetPixelData() == nullptr || element >= MipSize(volume.GetDepth(), mip))
            return false;
        // Set before the data pointer, which uses it as the distance between slices. For 4 x 4 x 4
        // pixels of 4 bytes, level 0 takes 256 bytes and a slice of level 1 takes 16, so slice 1
        // of level 1 starts at 272.
        level.size = ComputeMipLevelSize(width, height, volume.GetGraphicsFormat(), mip);
        level.data = volume.GetPixelData() +
                     ComputeMipChainSize(width, height, volume.GetDepth(), volume.GetGraphicsFormat(), mip) +
                     uint64_t(element) * level.size;
        return true;
    }
    // Other classes, such as render textures, have no processor pixels that can be copied here.
    return false;
}

// Describes the level's memory as an image without copying it, so a blit into the result writes
// into the texture. The row size is derived from the width alone, which takes rows to be packed
// without gaps. Callers turn compressed formats away first.
ImageReference LevelImage(const ProcessorLevel& level)
{
    const TextureFormat format = TextureFormat(GetTextureFormatFromGraphicsFormat(level.graphicsFormat));
    return ImageReference(level.width, level.height, int32_t(GetRowBytesFromWidthAndFormat(level.width, format)),
                          format, level.data);
}

bool IsDepthTexture(const Texture& texture)
{
    return texture.Is<RenderTexture>() && static_cast<const RenderTexture&>(texture).IsDepthTexture();
}

// Element index on the device: volumes take it as a depth coordinate instead.
int32_t DeviceElement(const Texture& texture, int32_t element)
{
    // A volume is one element on the device, so a level copy passes 0 for it whatever slice was
    // asked for.
    return texture.GetDimension() == kTexDim3D ? 0 : element;
}

bool CreateIfRenderTexture(Texture& texture, const char* message)
{
    if (!texture.Is<RenderTexture>())
        return true;
    RenderTexture& renderTexture = static_cast<RenderTexture&>(texture);
    // A render texture may not have its device texture yet, and the copies need its ID. The state
    // is tested again afterwards, so a failed creation is reported here and not by the device.
    if (!renderTexture.IsCreated())
        renderTexture.Create();
    if (renderTexture.IsCreated())
        return true;
    ErrorString(message);
    return false;
}

// Runs before anything else looks into the two textures, since the checks after it dereference
// both. The destination is not created when the source already failed.
bool CommonChecks(Texture* source, Texture* destination)
{
    if (source == nullptr)
    {
        ErrorString("Graphics.CopyTexture called with null source texture");
        return false;
    }
    if (destination == nullptr)
    {
        ErrorString("Graphics.CopyTexture called with null destination texture");
        return false;
    }
    return CreateIfRenderTexture(*source, "Graphics.CopyTexture source render texture could not be created.") &&
           CreateIfRenderTexture(*destination, "Graphics.CopyTexture destination render texture could not be created.");
}

// Checks that both levels and both elements exist, and refuses to copy an element's level onto
// itself. The element count is the one for the whole texture, so the slices that a volume loses at
// smaller levels are not considered here.
bool ValidateElements(const Texture& source, int32_t sourceElement, int32_t sourceMip, const Texture& destination,
                      int32_t destinationElement, int32_t destinationMip)
{
    if (sourceMip < 0 || sourceMip >= source.CountMipmaps())
    {
        CopyError(kLogModeError, source,
                  "Graphics.CopyTexture called with invalid source mip level (got %i, have %i mips)", sourceMip,
                  source.CountMipmaps());
        return false;
    }
    if (destinationMip < 0 || destinationMip >= destination.CountMipmaps())
    {
        CopyError(kLogModeError, destination,
                  "Graphics.CopyTexture called with invalid destination mip level (got %i, have %i mips)",
                  destinationMip, destination.CountMipmaps());
        return false;
    }
    if (sourceElement < 0 || sourceElement >= source.GetElementCount())
    {
        CopyError(kLogModeError, source,
                  "Graphics.CopyTexture called with invalid source element index (got %i, have %i "
                  "elements/layers)",
                  sourceElement, source.GetElementCount());
        return false;
    }
    if (destinationElement < 0 || destinationElement >= destination.GetElementCount())
    {
        CopyError(kLogModeError, destination,
                  "Graphics.CopyTexture called with invalid destination element index (got %i, have %i "
                  "elements/layers)",
                  destinationElement, destination.GetElementCount());
        return false;
    }
    // The device IDs are compared, not the objects, so two objects that stand for one device
    // texture are caught as well. Copying between different levels or elements of one texture is
    // allowed. A region copy within a single level is refused even when the two regions don't
    // overlap.
    if (sourceMip == destinationMip && sourceElement == destinationElement &&
        source.GetTextureID() == destination.GetTextureID())
    {
        CopyError(kLogModeError, source,
                  "Graphics.CopyTexture called with identical source and destination element (srcElement %i, "
                  "srcMip %i, dstElement %i, dstMip %i).",
                  sourceElement, sourceMip, destinationElement, destinationMip);
        return false;
    }
    return true;
}

// Only logs. The caller decides what follows: a level copy stops, while a region copy goes on to
// the device.
void ReportCompressedCopy(const Texture& texture, const ProcessorLevel& level, const char* side)
{
    CopyError(kLogModeAssert, texture,
              "Graphics.CopyTexture with a region will not copy readable texture data for compressed formats (%s "
              "texture format %i)",
              side, int(GetTextureFormatFromGraphicsFormat(level.graphicsFormat)));
}

// The byte sizes of the two processor blocks a whole copy moves; false when either side has none.
bool WholeProcessorBlocks(Texture& texture, uint8_t*& data, uint64_t& size)
{
    if (SharedTextureData* block = UnsharedBlock(texture))
    {
        data = block->GetData();
        size = block->GetDataSize();
        // Without data the result is false and the whole copy is left to the device.
        return data != nullptr;
    }
    if (texture.Is<Texture2DArray>())
    {
        Texture2DArray& array = static_cast<Texture2DArray&>(texture);
        data = array.GetPixelData();
        size = array.GetDataSize();
        return data != nullptr;
    }
    if (texture.Is<Texture3D>())
    {
        Texture3D& volume = static_cast<Texture3D&>(texture);
        data = volume.GetPixelData();
        size = volume.GetDataSize();
        return data != nullptr;
    }
    return false;
}

// A whole copy moves the raw block, so both sides must lay out their pixels alike. Arrays store
// slice after slice and volumes level after level, so the same bytes would mean different pixels
// in the other class.
bool SameProcessorClass(const Texture& a, const Texture& b)
{
    return (a.Is<Texture2D>() && b.Is<Texture2D>()) || (a.Is<Texture2DArray>() && b.Is<Texture2DArray>()) ||
           (a.Is<Texture3D>() && b.Is<Texture3D>());
}
} // namespace texture_copy
} // namespace

using namespace texture_copy;

// Copies every element and level at once. Dimension, size, element count and mip count must all
// agree. True means that the checks passed and the copy was handed to the device.
bool CopyTexture(Texture* source, Texture* destination)
{
    if (!CommonChecks(source, destination))
        return false;
    if (source->GetDimension() != destination->GetDimension())
    {
        CopyError(kLogModeError, *source, "Graphics.CopyTexture called with mismatching texture types (src=%i dst=%i)",
                  source->GetDimension(), destination->GetDimension());
        return false;
    }
    if (source->GetGPUWidth() != destination->GetGPUWidth() || source->GetGPUHeight() != destination->GetGPUHeight() ||
        source->GetElementCount() != destination->GetElementCount())
    {
        CopyError(kLogModeError, *source,
                  "Graphics.CopyTexture called with mismatching texture sizes (src %ix%ix%i dst %ix%ix%i)",
                  source->GetGPUWidth(), source->GetGPUHeight(), source->GetElementCount(), destination->GetGPUWidth(),
                  destination->GetGPUHeight(), destination->GetElementCount());
        return false;
    }
    if (source->CountMipmaps() != destination->CountMipmaps())
    {
        CopyError(kLogModeError, *source, "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                  source->CountMipmaps(), destination->CountMipmaps());
        return false;
    }
    // A texture agrees with itself in every check above, so this case needs a test of its own.
    if (source->GetTextureID() == destination->GetTextureID())
    {
        CopyError(kLogModeError, *source,
                  "Graphics.CopyTexture(Texture, Texture) called with identical source and destination texture.");
        return false;
    }
    if (SameProcessorClass(*source, *destination))
    {
        uint8_t *from = nullptr, *to = nullptr;
        uint64_t fromSize = 0, toSize = 0;
        // If only one side keeps pixels in processor memory, that copy is left out without an
        // error.
        if (WholeProcessorBlocks(*source, from, fromSize) && WholeProcessorBlocks(*destination, to, toSize))
        {
            // Comes before the device copy, so a mismatch leaves both the processor and the device
            // side unchanged. Only sizes are compared: two different formats that both take 4
            // bytes per pixel pass, and their bytes are copied without conversion.
            if (fromSize != toSize)
            {
                CopyError(kLogModeError, *source,
                          "Graphics.CopyTexture called with mismatching texture data sizes, perhaps formats are "
                          "incompatible? (srcsize=%i dstsize=%i)",
                          int(fromSize), int(toSize));
                return false;
            }
            std::memcpy(to, from, size_t(fromSize));
        }
    }
    GetGfxDevice().CopyTexture(source->GetTextureID(), destination->GetTextureID());
    return true;
}

// Copies one element with all its levels by calling the level copy for each. The base sizes are
// not compared here, because the call for level 0 does that before it copies anything.
bool CopyTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
{
    if (!CommonChecks(source, destination) ||
        !ValidateElements(*source, sourceElement, 0, *destination, destinationElement, 0))
        return false;
    // With equal counts, every level index of the source is also valid in the destination.
    if (source->CountMipmaps() != destination->CountMipmaps())
    {
        CopyError(kLogModeError, *source, "Graphics.CopyTexture called with mismatching mip counts (src %i dst %i)",
                  source->CountMipmaps(), destination->CountMipmaps());
        return false;
    }
    // The first level that fails ends the copy. Levels before it stay copied.
    for (int32_t mip = 0; mip < source->CountMipmaps(); ++mip)
        if (!CopyTexture(source, sourceElement, mip, destination, destinationElement, mip))
            return false;
    return true;
}

// Copies one level of one element. The two levels may have different indices as long as their
// sizes agree: level 1 of a texture 256 pixels wide and high fits level 0 of one that is 128.
bool CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                 int32_t destinationElement, int32_t destinationMip)
{
    if (!CommonChecks(source, destination) ||
        !ValidateElements(*source, sourceElement, sourceMip, *destination, destinationElement, destinationMip))
        return false;
    const int32_t fromWidth = MipSize(source->GetGPUWidth(), sourceMip),
                  fromHeight = MipSize(source->GetGPUHeight(), sourceMip);
    const int32_t toWidth = MipSize(destination->GetGPUWidth(), destinationMip),
                  toHeight = MipSize(destination->GetGPUHeight(), destinationMip);
    if (fromWidth != toWidth || fromHeight != toHeight)
    {
        CopyError(kLogModeError, *source, "Graphics.CopyTexture called with mismatching sizes (src %ix%i dst %ix%i)",
                  fromWidth, fromHeight, toWidth, toHeight);
        return false;
    }
    ProcessorLevel from, to;
    if (GetProcessorLevel(*source, sourceElement, sourceMip, from) &&
        GetProcessorLevel(*destination, destinationElement, destinationMip, to))
    {
        // Equal byte sizes are copied as they are, even if the formats differ. Otherwise the blit
        // converts pixel by pixel: 4 x 4 pixels take 64 bytes at 4 bytes each and 48 at 3, so
        // these two sizes lead to a blit. Compressed blocks can't be blitted that way, so they
        // return false, and before the device copy has been made.
        if (from.size == to.size)
            std::memcpy(to.data, from.data, size_t(from.size));
        else if (IsCompressedFormat(from.graphicsFormat))
        {
            ReportCompressedCopy(*source, from, "source");
            return false;
        }
        else if (IsCompressedFormat(to.graphicsFormat))
        {
            ReportCompressedCopy(*destination, to, "destination");
            return false;
        }
        else
            LevelImage(to).BlitImage(LevelImage(from));
    }
    GetGfxDevice().CopyTextureElement(source->GetTextureID(), DeviceElement(*source, sourceElement), sourceMip,
                                      destination->GetTextureID(), DeviceElement(*destination, destinationElement),
                                      destinationMip);
    return true;
}

// Copies a rectangle between two levels, which may differ in size as long as the rectangle fits
// both. A width or height of zero is accepted: the processor copy is then left out, and the device
// call is still made.
bool CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX, int32_t sourceY,
                 int32_t width, int32_t height, Texture* destination, int32_t destinationElement,
                 int32_t destinationMip, int32_t destinationX, int32_t destinationY)
{
    if (!CommonChecks(source, destination) ||
        !ValidateElements(*source, sourceElement, sourceMip, *destination, destinationElement, destinationMip))
        return false;
    if (sourceX < 0 || sourceY < 0 || width < 0 || height < 0 || destinationX < 0 || destinationY < 0)
    {
        CopyError(kLogModeError, *source,
                  "Graphics.CopyTexture called with negative region coordinate or size (srcX %i, srcY %i, "
                  "srcWidth %i, srcHeight %i, dstX %i, dstY %i)",
                  sourceX, sourceY, width, height, destinationX, destinationY);
        return false;
    }
    // In 64 bits: a corner near the largest integer must not wrap into a fitting sum.
    const int32_t fromWidth = MipSize(source->GetGPUWidth(), sourceMip),
                  fromHeight = MipSize(source->GetGPUHeight(), sourceMip);
    // A corner at 2147483647 with a width of 1 gives 2147483648 in 64 bits and is refused. The
    // 32-bit sum would overflow.
    if (int64_t(sourceX) + width > fromWidth || int64_t(sourceY) + height > fromHeight)
    {
        CopyError(kLogModeError, *source,
                  "Graphics.CopyTexture called with region not fitting in source element (srcX %i, srcY %i, "
                  "srcWidth %i, srcHeight %i, srcMip %i)",
                  sourceX, sourceY, width, height, sourceMip);
        return false;
    }
    const int32_t toWidth = MipSize(destination->GetGPUWidth(), destinationMip),
                  toHeight = MipSize(destination->GetGPUHeight(), destinationMip);
    // The same test for the destination, which has its own corner and level size but shares the
    // width and height.
    if (int64_t(destinationX) + width > toWidth || int64_t(destinationY) + height > toHeight)
    {
        CopyError(kLogModeError, *destination,
                  "Graphics.CopyTexture called with region not fitting in destination element (dstX %i, dstY %i, "
                  "srcWidth %i, srcHeight %i, dstMip %i)",
                  destinationX, destinationY, width, height, destinationMip);
        return false;
    }
    const bool depth = IsDepthTexture(*source);
    // A depth source must be copied as a whole level to the destination's origin. The source
    // corner needs no test: when the region is as large as the level, the fit check above has left
    // only 0, 0.
    if (depth && (width != fromWidth || height != fromHeight || destinationX != 0 || destinationY != 0))
    {
        CopyError(kLogModeError, *source,
                  "Graphics.CopyTexture called with depth resource with region not fitting whole subresource");
        return false;
    }
    ProcessorLevel from, to;
    // Sub-images refer to part of the level's memory, so the blit changes only the destination
    // rectangle. If both formats are compressed, only the source is reported.
    if (GetProcessorLevel(*source, sourceElement, sourceMip, from) &&
        GetProcessorLevel(*destination, destinationElement, destinationMip, to))
    {
        // The device copy still follows: the readable copy and the device copy then differ.
        if (IsCompressedFormat(from.graphicsFormat))
            ReportCompressedCopy(*source, from, "source");
        else if (IsCompressedFormat(to.graphicsFormat))
            ReportCompressedCopy(*destination, to, "destination");
        else if (width > 0 && height > 0)
            LevelImage(to)
                .GetSubImage(destinationX, destinationY, width, height)
                .BlitImage(LevelImage(from).GetSubImage(sourceX, sourceY, width, height));
    }
    GfxDevice& device = GetGfxDevice();
    // The checks above have made a depth region equal to the whole source level, so it can go
    // through the element copy. The region call is given the element index unchanged, also for a
    // volume.
    if (depth)
        device.CopyTextureElement(source->GetTextureID(), DeviceElement(*source, sourceElement), sourceMip,
                                  destination->GetTextureID(), DeviceElement(*destination, destinationElement),
                                  destinationMip);
    else
        device.CopyTextureRegion(source->GetTextureID(), sourceElement, sourceMip,
                                 RectInt(sourceX, sourceY, width, height), destination->GetTextureID(),
                                 destinationElement, destinationMip, destinationX, destinationY);
    return true;
}

// Draws one source element into a temporary render texture and copies the result into the
// destination element. Source and destination need not have the same size, since the draw scales
// the source to the target.
bool ConvertTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((caps.copyTextureSupport & 16) == 0)
    {
        ErrorString("Graphics.ConvertTexture is not supported on the target device.");
        return false;
    }
    // Tested before the common checks, which would otherwise create the render texture first. A
    // null destination passes by here and is reported by those checks.
    if (destination != nullptr && destination->Is<RenderTexture>())
    {
        CopyError(
            kLogModeError, *destination,
            "Graphics.ConvertTexture called with a RenderTexture destination.  Please use Graphics.Blit instead.");
        return false;
    }
    // Only level 0 of the source is checked, as the destination's smaller levels are generated
    // from the drawn result and not read from the source.
    if (!CommonChecks(source, destination) ||
        !ValidateElements(*source, sourceElement, 0, *destination, destinationElement, 0))
        return false;
    const int32_t sourceDimension = source->GetDimension(), destinationDimension = destination->GetDimension();
    // A cube source goes face by face, so its destination must have faces too. A 2D source is not
    // tied to one kind of destination.
    const bool cubeIntoCube = sourceDimension == kTexDimCube &&
                              (destinationDimension == kTexDimCube || destinationDimension == kTexDimCubeArray);
    // Anything but a 2D source or a cube into a cube (array) would draw nothing and copy out an empty texture.
    if (sourceDimension != kTexDim2D && !cubeIntoCube)
    {
        CopyError(kLogModeError, *source,
                  "Graphics.ConvertTexture called with unsupported source and destination texture types (src=%i "
                  "dst=%i)",
                  sourceDimension, destinationDimension);
        return false;
    }
    // The temporary texture takes the destination's format, so the draw does the conversion and
    // the device copy afterwards moves data of one format. That is why the format must be one that
    // can be rendered to.
    const uint32_t format = GetTextureGraphicsFormat(*destination);
    if (!caps.IsFormatSupported(format, kUsageRender, kFormatSupportExact))
    {
        CopyError(kLogModeError, *destination,
                  "Unsupported destination format in Graphics.ConvertTexture (%i). This is likely because the "
                  "device does not support this format as a rendertarget format.",
                  int(format));
        return false;
    }
    const bool mips = destination->HasMipMap();
    // Automatic mip generation is turned off because the levels are built once, by the explicit
    // call after all drawing is done.
    const uint32_t flags = (cubeIntoCube ? kRenderBufferCube : 0u) | kRenderBufferCreatedFromScript |
                           (mips ? kRenderBufferMipMap : 0u) | kRenderBufferNoGenerateMips;
    RenderTexture* temporary = GetRenderBufferManager().GetTempBuffer(
        destination->GetGPUWidth(), destination->GetGPUHeight(), kDepthFormatNone, format, flags, 1, 0);
    // Nothing has been acquired or changed yet, so returning here needs no cleanup.
    if (temporary == nullptr)
        return false;

    GfxDevice& device = GetGfxDevice();
    // The setting belongs to the device and outlasts this call, so the old value is kept and put
    // back once the drawing is done. It must follow the destination's format for the stored values
    // to be encoded correctly.
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(IsSRGBFormat(format));
    ShaderPassContext& context = GetGlobalPassContext();
    // A scale of 1 and an offset of 0 draw the source in full.
    const Vector2f scale(1.0f, 1.0f), offset(0.0f, 0.0f);
    if (sourceDimension == kTexDim2D)
        ImageFilters::BlitWithBuiltinMaterial(context, source, temporary, 0, 0, scale, offset,
                                              ImageFilters::kBlitSetRenderTarget);
    else if (Material* material = ImageFilters::GetBlitMaterial(ImageFilters::kBlitMaterialConvertTexture))
    {
        const int32_t faceIndex = GetPropertyID("_faceIndex");
        // A cube destination has all six faces drawn. A cube array has only the requested one:
        // source element 3 gives the range from 3 up to but not including 4. Each face is drawn to
        // the same face of the temporary cube, so the source element is also the index to copy
        // from.
        const int32_t firstFace = destinationDimension == kTexDimCube ? 0 : sourceElement;
        const int32_t endFace = destinationDimension == kTexDimCube ? 6 : sourceElement + 1;
        for (int32_t face = firstFace; face < endFace; ++face)
        {
            material->SetFloat(faceIndex, float(face));
            ImageFilters::Blit(context, source, temporary, 0, material, 0, ImageFilters::kBlitSetRenderTarget, face,
                               scale, offset);
        }
    }
    device.SetSRGBWrite(sRGBWrite);

    if (mips)
    {
        // Builds the smaller levels from the finished level 0, so it has to come after the last
        // draw.
        temporary->GenerateMips();
        const int32_t count = temporary->CountMipmaps();
        // The temporary texture is read at the face that was asked for when it is a cube, and at
        // element 0 otherwise. The destination element is a separate index and may differ.
        for (int32_t mip = 0; mip < count; ++mip)
            device.CopyTextureElement(temporary->GetTextureID(), cubeIntoCube ? sourceElement : 0, mip,
                                      destination->GetTextureID(), destinationElement, mip);
    }
    else
        device.CopyTextureElement(temporary->GetTextureID(), cubeIntoCube ? sourceElement : 0, 0,
                                  destination->GetTextureID(), destinationElement, 0);
    // Every return after the temporary texture was obtained passes through here. It is given back
    // only after the last copy out of it has been issued.
    GetRenderBufferManager().ReleaseTempBuffer(temporary);
    return true;
}
