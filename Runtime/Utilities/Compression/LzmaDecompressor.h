#pragma once
// LZMA decoding of data laid out as 5 property bytes followed directly by the raw stream (no size field).
// Whole blocks decode straight into the caller's buffer; streams decode through a context that keeps the
// decoder state and its dictionary.

#include "Runtime/Utilities/Compression/Compression.h"

class LzmaDecompressor : public IDecompressor
{
public:
    enum
    {
        kPropertySize = 5,
    };
    // A stream's dictionary is sized by its property bytes, which come from outside data; larger ones are
    // refused rather than allocated.
    static const uint32_t kMaxStreamDictionarySize = 128u << 20;

    CompressionKind GetCompressionKind() const override { return kCompressionKindLzma; }
    bool Decompress(const void* source, size_t& sourceSize, void* destination, size_t& destinationSize) const override;
    bool BeginStream(void*& context) const override;
    void EndStream(void* context) const override;
    bool DecompressStream(void* context, const void* source, size_t& sourceSize, void* destination,
                          size_t& destinationSize, bool lastInput) const override;
};
