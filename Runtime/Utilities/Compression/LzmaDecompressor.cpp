/*
 * Decodes LZMA data through the LZMA SDK, either a whole block in one call or a stream piece by
 * piece. A stream runs from BeginStream through repeated DecompressStream calls to EndStream, and
 * its state sits in a heap object behind the caller's context pointer. The decoder itself is set
 * up by the first DecompressStream call, because the property bytes that size its dictionary
 * arrive there.
 */
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include "Runtime/Allocator/MemoryMacros.h"

extern "C" {
#include <lzma/LzmaDec.h>
}

namespace
{
void* LzmaAlloc(void*, size_t size)
{
    return ZORVA_MALLOC_ALIGNED(kMemFile, size, 16);
}

void LzmaFree(void*, void* address)
{
    // The SDK may pass null for a buffer it has not allocated.
    if (address != nullptr)
        ZORVA_FREE(kMemFile, address);
}

ISzAlloc s_LzmaAllocator = {LzmaAlloc, LzmaFree};
// The decoder copies from its input even when there is none; it gets a valid address then.
const Byte kNoInput = 0;

// State of one stream. While started is true, the decoder owns its tables and dictionary and the
// property bytes have been consumed.
struct LzmaStreamState
{
    CLzmaDec decoder;
    bool started;
};

// Leaves the state as if newly made, so it can run repeatedly; the next DecompressStream call then
// expects property bytes again.
void FreeDecoder(LzmaStreamState& state)
{
    if (state.started)
        LzmaDec_Free(&state.decoder, &s_LzmaAllocator);
    state.started = false;
    LzmaDec_Construct(&state.decoder);
}
} // namespace

bool LzmaDecompressor::Decompress(const void* source, size_t& sourceSize, void* destination,
                                  size_t& destinationSize) const
{
    if (sourceSize < kPropertySize)
        return false;
    const Byte* bytes = static_cast<const Byte*>(source);
    SizeT streamSize = sourceSize - kPropertySize;
    SizeT produced = destinationSize;
    ELzmaStatus status;
    // Input that runs out before the output is full, with no end mark, makes LzmaDecode return an
    // error, so a truncated block fails. The caller's sizes are written only on success.
    const SRes result = LzmaDecode(static_cast<Byte*>(destination), &produced, bytes + kPropertySize, &streamSize,
                                   bytes, kPropertySize, LZMA_FINISH_ANY, &status, &s_LzmaAllocator);
    if (result != SZ_OK)
        return false;
    sourceSize = streamSize + kPropertySize;
    destinationSize = produced;
    return true;
}

bool LzmaDecompressor::BeginStream(void*& context) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(context);
    // The context must be null or come from an earlier BeginStream; an uninitialized pointer would
    // be taken for a live state.
    if (state == nullptr)
    {
        state = ZORVA_NEW(LzmaStreamState, kMemFile)();
        state->started = false;
        LzmaDec_Construct(&state->decoder);
        context = state;
    }
    FreeDecoder(*state);
    return true;
}

void LzmaDecompressor::EndStream(void* context) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(context);
    if (state == nullptr)
        return;
    FreeDecoder(*state);
    ZORVA_DELETE(state, kMemFile);
}

// Streams end where their block says, so every call decodes in finish-any mode: finish-end would refuse
// a stream whose end mark follows the last byte that fills the output.
bool LzmaDecompressor::DecompressStream(void* context, const void* source, size_t& sourceSize, void* destination,
                                        size_t& destinationSize, bool) const
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(context);
    if (state == nullptr)
        return false;
    const Byte* input = static_cast<const Byte*>(source);
    size_t consumed = 0;
    if (!state->started)
    {
        // Nothing of a short first piece is kept. The stream stays unstarted, so the caller can
        // repeat the call with the same bytes and more after them.
        if (sourceSize < kPropertySize || input == nullptr)
            return false;
        CLzmaProps props;
        // Decoding the properties separately makes the dictionary size known before
        // LzmaDec_Allocate reserves memory for it.
        if (LzmaProps_Decode(&props, input, kPropertySize) != SZ_OK || props.dicSize > kMaxStreamDictionarySize)
            return false;
        if (LzmaDec_Allocate(&state->decoder, input, kPropertySize, &s_LzmaAllocator) != SZ_OK)
            return false;
        LzmaDec_Init(&state->decoder);
        state->started = true;
        consumed = kPropertySize;
    }

    size_t produced = 0;
    Byte* output = static_cast<Byte*>(destination);
    // Ends when the output is full, the end mark is read or the input runs out. With no room at
    // all the loop is skipped, and a first call consumes just the 5 property bytes.
    while (produced < destinationSize)
    {
        SizeT in = sourceSize - consumed;
        SizeT out = destinationSize - produced;
        ELzmaStatus status;
        const SRes result = LzmaDec_DecodeToBuf(&state->decoder, output + produced, &out,
                                                input != nullptr ? input + consumed : &kNoInput, &in,
                                                LZMA_FINISH_ANY, &status);
        // Both sizes keep their entry values on failure, though part of the output may already be
        // written.
        if (result != SZ_OK)
            return false;
        consumed += in;
        produced += out;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        // Without progress in either direction another round would repeat forever.
        if (in == 0 && out == 0)
            break;
    }
    sourceSize = consumed;
    destinationSize = produced;
    return true;
}
