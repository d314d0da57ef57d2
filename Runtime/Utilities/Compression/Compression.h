#pragma once
// Compression kinds of archive blocks and the two codec interfaces made from them. Codec objects hold no
// state of their own: one instance serves any number of blocks and threads; a stream's state lives in a
// context that the caller owns between BeginStream and EndStream. The player decodes LZMA, LZ4 and LZ4HC
// but produces only LZ4.

#include "Runtime/Allocator/MemoryLabels.h"

#include <cstddef>
#include <cstdint>

// Fixed width: the kind comes from file bytes, and an unknown value must stay a value the code can refuse.
enum CompressionKind : uint32_t
{
    kCompressionKindNone = 0,
    kCompressionKindLzma = 1,
    kCompressionKindLz4 = 2,
    kCompressionKindLz4HC = 3,
    kCompressionKindCount = 4,
};

// Low bits of archive header flags and block flags that hold the kind.
enum
{
    kCompressionKindMask = 0x3F,
};

class ICompressor
{
public:
    virtual ~ICompressor() = default;
    virtual CompressionKind GetCompressionKind() const = 0;
    // Worst-case output for that many input bytes; 0 when the size is beyond the codec.
    virtual uint32_t GetMaxCompressedSize(uint32_t size) const = 0;
    // One whole block; on entry destinationSize is the room, on return the bytes produced.
    virtual bool Compress(const void* source, size_t sourceSize, void* destination, size_t& destinationSize,
                          int level) const = 0;
    virtual bool BeginStream(void*& context, int level) const = 0;
    virtual void EndStream(void* context) const = 0;
    virtual bool CompressStream(void* context, const void* source, size_t& sourceSize, void* destination,
                                size_t& destinationSize, bool finish) const = 0;
};

class IDecompressor
{
public:
    virtual ~IDecompressor() = default;
    virtual CompressionKind GetCompressionKind() const = 0;
    // One whole block. On entry the sizes are the input and the room; on return the destination size is the
    // bytes produced (and, for LZMA, the source size the bytes consumed).
    virtual bool Decompress(const void* source, size_t& sourceSize, void* destination,
                            size_t& destinationSize) const = 0;
    // Creates a context, or resets the given one for a new stream.
    virtual bool BeginStream(void*& context) const = 0;
    virtual void EndStream(void* context) const = 0;
    // The next part of a stream: on return the sizes are the bytes consumed and produced.
    virtual bool DecompressStream(void* context, const void* source, size_t& sourceSize, void* destination,
                                  size_t& destinationSize, bool lastInput) const = 0;
};

// Owned by the caller and freed under the same label; null for kind None and for kinds that cannot be
// produced (logged).
ICompressor* CreateCompressor(CompressionKind kind, MemLabelId label);
// Null for kind None and for unknown kinds (logged).
IDecompressor* CreateDecompressor(CompressionKind kind, MemLabelId label);
// True for the kinds CreateDecompressor makes a decompressor for.
inline bool HasDecompressor(CompressionKind kind)
{
    return kind == kCompressionKindLzma || kind == kCompressionKindLz4 || kind == kCompressionKindLz4HC;
}
