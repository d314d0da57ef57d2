/*
 * Adapts the size_t codec interface to the LZ4 library's int-based block calls. Sizes are checked
 * before the casts, and a library result of zero or less becomes a failure with destinationSize
 * set to 0.
 */
#include "Runtime/Utilities/Compression/Lz4Compressor.h"

#include <lz4.h>

namespace
{
// The library's sizes are ints: larger sizes fail instead of being cut.
const size_t kLz4SizeLimit = 0x7FFFFFFE;
const uint32_t kLz4InputLimit = 0x7E000000;
} // namespace

uint32_t Lz4Compressor::GetMaxCompressedSize(uint32_t size) const
{
    // Integer division: 255 bytes give 255 + 1 + 16 = 272, and 254 give 254 + 0 + 16 = 270.
    return size <= kLz4InputLimit ? size + size / 255 + 16 : 0;
}

bool Lz4Compressor::Compress(const void* source, size_t sourceSize, void* destination, size_t& destinationSize,
                             int) const
{
    // A refusal here leaves destinationSize as the caller set it, unlike a failure inside the
    // library.
    if (sourceSize > kLz4SizeLimit || destinationSize > kLz4SizeLimit)
        return false;
    const int produced = LZ4_compress_default(static_cast<const char*>(source), static_cast<char*>(destination),
                                              (int)sourceSize, (int)destinationSize);
    destinationSize = produced > 0 ? (size_t)produced : 0;
    return produced > 0;
}

bool Lz4Decompressor::Decompress(const void* source, size_t& sourceSize, void* destination,
                                 size_t& destinationSize) const
{
    if (sourceSize > kLz4SizeLimit || destinationSize > kLz4SizeLimit)
        return false;
    // The library needs the exact compressed size, so sourceSize must not count bytes that follow
    // the block; it is not updated.
    const int produced = LZ4_decompress_safe(static_cast<const char*>(source), static_cast<char*>(destination),
                                             (int)sourceSize, (int)destinationSize);
    destinationSize = produced > 0 ? (size_t)produced : 0;
    return produced > 0;
}
