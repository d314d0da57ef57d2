#pragma once
// What every texture fuzz target shares, whatever its device: a texture's stored form written as the data builder
// writes it, and the check that keeps a stored layout within what the fuzzer can afford to decode.

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace fuzztexture
{
inline dynamic_array<uint8_t> WriteStoredForm(Texture& texture)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter cache(bytes);
    FastBinaryWrite write;
    write.GetCachedWriter().InitWrite(cache);
    texture.TransferFastBinaryWrite(write);
    write.GetCachedWriter().FinishWriting();
    return bytes;
}

// A stored 2D layout may ask for up to 4 GiB of pixels without storing them, which a player allocates, converts
// and uploads as asked (the tests check the limits); beyond 4 MiB that takes the fuzzer seconds an input, so such
// inputs are skipped.
inline bool LayoutFitsTheFuzzer(const dynamic_array<uint8_t>& stored)
{
    auto word = [&](size_t at, int32_t& value)
    {
        if (at + 4 > stored.size())
            return false;
        std::memcpy(&value, &stored[at], 4);
        return true;
    };
    int32_t nameLength = 0, width = 0, height = 0, imageSize = 0, imageCount = 0;
    if (!word(0, nameLength) || nameLength < 0)
        return true;
    // The name, the fallback format and the downscale flag come first; the image count follows the width by 28.
    const size_t at = ((4 + size_t(nameLength) + 3) & ~size_t(3)) + 8;
    if (!word(at, width) || !word(at + 4, height) || !word(at + 8, imageSize) || !word(at + 28, imageCount))
        return true;
    // Crunched sizes say nothing of the pixels an upload decodes: the side lengths bound those.
    return uint64_t(std::max(imageSize, 0)) * uint64_t(std::max(imageCount, 0)) <= (uint64_t(4) << 20) &&
           uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) <= (uint64_t(1) << 20);
}
} // namespace fuzztexture
