#pragma once
// LZ4 block codecs. Blocks are compressed and decoded whole; there is no LZ4 streaming here. The decoder
// serves kinds 2 and 3, which share the block format.

#include "Runtime/Utilities/Compression/Compression.h"

class Lz4Compressor : public ICompressor
{
public:
    CompressionKind GetCompressionKind() const override { return kCompressionKindLz4; }
    uint32_t GetMaxCompressedSize(uint32_t size) const override;
    bool Compress(const void* source, size_t sourceSize, void* destination, size_t& destinationSize,
                  int level) const override;
    bool BeginStream(void*&, int) const override { return false; }
    void EndStream(void*) const override {}
    bool CompressStream(void*, const void*, size_t&, void*, size_t&, bool) const override { return false; }
};

class Lz4Decompressor : public IDecompressor
{
public:
    CompressionKind GetCompressionKind() const override { return kCompressionKindLz4; }
    bool Decompress(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) const override;
    bool BeginStream(void*&) const override { return false; }
    void EndStream(void*) const override {}
    bool DecompressStream(void*, const void*, size_t&, void*, size_t&, bool) const override { return false; }
};
