/*
 * Unpacks crunched bytes into one newly allocated buffer where the images lie back to back, each
 * holding its levels from firstMip on. The kit's texture information is read first, since its face
 * count, user value and format decide whether unpacking goes on and how large the buffer is.
 * Levels are then unpacked one by one, and each kit call fills that level in all images. size and
 * format are overwritten only on success, so after a failure the caller still has the values
 * passed in.
 */
#include "Runtime/Graphics/CrunchCompression.h"

#include "Platform/Crunch/CrunchKit.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <climits>

namespace
{
namespace crunch_unpacking
{
// Numbers without a case return the caller's format unchanged: 2 gives 12 whatever was passed,
// while 9 gives back the input.
TextureFormat OutputFormatOf(int32_t crunchFormat, TextureFormat format)
{
    switch (crunchFormat)
    {
    case 0:
        return 10;
    case 1:
        return 11;
    case 2:
        return 12;
    case 10:
        return 34;
    case 12:
        return 47;
    default:
        return format;
    }
}

uint32_t BytesPerBlockOf(int32_t crunchFormat)
{
    // This test has to come first because the range below also covers 9 to 11: 10 gives 8, while
    // 12 gives 16.
    if (crunchFormat == 0 || (crunchFormat >= 9 && crunchFormat <= 11))
        return 8;
    if (crunchFormat >= 1 && crunchFormat <= 12)
        return 16;
    return 0;
}

int32_t LevelDimension(int32_t size, int32_t level)
{
    // Shifting by the full width of the type is undefined, so levels from 31 up skip the shift and
    // end at 1. A size of 100 is 12 at level 3 and 1 at level 7, where the shift alone would give
    // 0.
    const int32_t scaled = level < 31 ? size >> level : 0;
    return scaled > 1 ? scaled : 1;
}

// The kit's context is closed on every path; its answer matters only on success.
bool CloseContext(const CrunchKit& kit, void* context)
{
    return context == nullptr || kit.unpackEnd(context);
}
} // namespace crunch_unpacking
} // namespace

void* DecompressCrunch(const void* data, uint64_t& size, TextureFormat& format, int32_t mipCount, int32_t width,
                       int32_t height, int32_t imageCount, MemLabelId label, int32_t firstMip)
{
    using namespace crunch_unpacking;
    const CrunchKit& kit = GetCrunchKit();
    // The kit takes a 32-bit byte count, so a larger size would be cut short by the cast below.
    if (data == nullptr || size == 0 || size > UINT32_MAX || imageCount < 1 || width < 1 || height < 1)
    {
        ErrorString("Failed getting crunch texture info.");
        return nullptr;
    }
    const uint32_t dataSize = uint32_t(size);
    void* context = kit.unpackBegin(data, dataSize);
    CrunchTextureInfo info;
    if (context == nullptr || !kit.getTextureInfo(data, dataSize, info))
    {
        CloseContext(kit, context);
        ErrorString("Failed getting crunch texture info.");
        return nullptr;
    }
    // One destination per image: data of another face count would be unpacked past them.
    if (info.faces != uint32_t(imageCount))
    {
        CloseContext(kit, context);
        ErrorString("Failed getting crunch texture info.");
        return nullptr;
    }
    if (info.userData0 != 1)
    {
        CloseContext(kit, context);
        ErrorString("The texture could not be loaded because it has been encoded with an older version of Crunch. "
                    "This happens with asset bundles built by an older version of the engine: build them again.");
        return nullptr;
    }
    const TextureFormat output = OutputFormatOf(info.format, format);

    const int32_t first = std::clamp(std::min(mipCount - 1, firstMip), 0, 31);
    const int32_t baseWidth = LevelDimension(width, first), baseHeight = LevelDimension(height, first);
    // A stored level count beyond the full chain still fits: the image holds every level written.
    const int32_t levelsWritten = std::max(mipCount - firstMip, 0);
    const uint64_t imageSize =
        std::max(GetMipChainSize(baseWidth, baseHeight, output), GetMipChainOffset(baseWidth, baseHeight, output, levelsWritten));
    // Dividing the limit tests the product below without computing it, since the multiplication
    // itself could wrap and yield a buffer that is too small.
    if (imageSize == 0 || imageSize > UINT64_MAX / uint64_t(imageCount))
    {
        CloseContext(kit, context);
        ErrorString("Failed unpacking crunch mip level.");
        return nullptr;
    }
    const uint64_t total = imageSize * uint64_t(imageCount);
    uint8_t* buffer = static_cast<uint8_t*>(
        AllocateWithLabel(size_t(total), 16, label, 0, "Runtime/Graphics/CrunchCompression", __LINE__));
    if (buffer == nullptr)
    {
        CloseContext(kit, context);
        return nullptr;
    }

    dynamic_array<void*> destinations(kMemTempAlloc);
    destinations.resize_uninitialized(size_t(imageCount));
    uint64_t written = 0;
    int32_t levelWidth = baseWidth, levelHeight = baseHeight;
    for (int32_t level = firstMip; level < mipCount; ++level)
    {
        // Every image's target is its own start plus the bytes of the levels already unpacked.
        // With an imageSize of 1000 and 640 bytes written, image 2 is filled from offset 2640.
        const uint64_t levelSize = GetTextureLevelSize(levelWidth, levelHeight, output);
        for (int32_t i = 0; i < imageCount; ++i)
            destinations[i] = buffer + imageSize * uint64_t(i) + written;
        // Rows are counted in blocks of four texels, rounded up: a level 10 texels wide has 3
        // blocks, so 8-byte blocks give a pitch of 24.
        const uint32_t rowPitch = BytesPerBlockOf(info.format) * uint32_t((levelWidth + 3) / 4);
        // The kit gets the level's number in the full chain, whereas levelWidth, levelHeight and
        // written count from the reduced base. Numbers outside 0 to 15 are refused before the kit
        // is called.
        if (level < 0 || level > 15 || levelSize > UINT32_MAX ||
            !kit.unpackLevel(context, destinations.data(), uint32_t(levelSize), rowPitch, uint32_t(level)))
        {
            ZORVA_FREE(label, buffer);
            CloseContext(kit, context);
            ErrorString("Failed unpacking crunch mip level.");
            return nullptr;
        }
        written += levelSize;
        levelWidth = std::max(levelWidth / 2, 1);
        levelHeight = std::max(levelHeight / 2, 1);
    }
    if (!CloseContext(kit, context))
    {
        ZORVA_FREE(label, buffer);
        ErrorString("Failed crunch end.");
        return nullptr;
    }
    size = total;
    format = output;
    return buffer;
}
