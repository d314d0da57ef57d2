/*
 * Turns a compression kind into a newly allocated codec object, with one switch for producing and
 * one for decoding. Kind None returns null silently, and a kind without a codec returns null after
 * an error is logged, so callers have to test the result.
 */
#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Lz4Compressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"
#include "Runtime/Utilities/LogAssert.h"

ICompressor* CreateCompressor(CompressionKind kind, MemLabelId label)
{
    switch (kind)
    {
    case kCompressionKindNone:
        return nullptr;
    case kCompressionKindLz4:
        return ZORVA_NEW(Lz4Compressor, label)();
    default:
        ErrorStringMsg("Compressing this format (%d) is not supported on this platform.", (int)kind);
        return nullptr;
    }
}

IDecompressor* CreateDecompressor(CompressionKind kind, MemLabelId label)
{
    switch (kind)
    {
    case kCompressionKindNone:
        return nullptr;
    case kCompressionKindLzma:
        return ZORVA_NEW(LzmaDecompressor, label)();
    // The object is the same for both kinds, so one made for kind 3 reports kind 2 from
    // GetCompressionKind.
    case kCompressionKindLz4:
    case kCompressionKindLz4HC:
        return ZORVA_NEW(Lz4Decompressor, label)();
    default:
        ErrorStringMsg("Decompressing this format (%d) is not supported on this platform.", (int)kind);
        return nullptr;
    }
}
