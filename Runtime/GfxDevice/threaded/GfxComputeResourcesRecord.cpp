/*
 * Packs a compute kernel's binding tables into a command stream and unpacks them on the reading
 * side. The stream carries no tags, so the two public functions must stay mirror images: a read
 * takes whatever bytes stand where the matching write put them. Both sides clamp the counts to the
 * same limits, which keeps them in step and inside the fixed tables of ComputeKernelBindings.
 */
#include "Runtime/GfxDevice/threaded/GfxComputeResourcesRecord.h"

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Shaders/ComputeShader.h"

#include <algorithm>
#include <cstring>

namespace
{
// A negative count becomes 0 before the conversion, so -1 cannot turn into a huge unsigned element
// count; limit + 3 becomes limit.
uint32_t Clamped(int32_t count, int32_t limit)
{
    return uint32_t(std::clamp(count, 0, limit));
}

// A count and the count's elements of every array, each array at the current position.
template <class... Arrays> void WriteTable(ThreadedStreamBuffer& stream, uint32_t count, const Arrays*... arrays)
{
    // The comma fold below expands left to right, so the arrays land in argument order, and the
    // reader has to ask for them in that order.
    GfxWriteItem(stream, int32_t(count));
    (GfxWriteArray(stream, arrays, count), ...);
}

template <class T> void ReadArray(ThreadedStreamBuffer& stream, T* destination, uint32_t count)
{
    // A null result leaves the destination as it was.
    if (const T* items = GfxReadArray<T>(stream, count))
        memcpy(destination, items, count * sizeof(T));
}

// 64-bit values at 4-byte positions: raw bytes, copied out.
void WriteWords(ThreadedStreamBuffer& stream, const int64_t* words, uint32_t count)
{
    GfxWriteText(stream, words, count * uint32_t(sizeof(int64_t)));
}
void ReadWords(ThreadedStreamBuffer& stream, int64_t* words, uint32_t count)
{
    // The read is made for a count of 0 too, mirroring the unconditional write; just the copy is
    // skipped.
    const char* bytes = GfxReadText(stream, count * uint32_t(sizeof(int64_t)));
    if (count != 0)
        memcpy(words, bytes, count * sizeof(int64_t));
}

uint32_t ReadCount(ThreadedStreamBuffer& stream, int32_t limit)
{
    return Clamped(GfxReadItem<int32_t>(stream), limit);
}
} // namespace

void GfxWriteComputeResources(ThreadedStreamBuffer& stream, const ComputeKernelBindings& b)
{
    const uint32_t textures = Clamped(b.textureCount, kMaxComputeTextures);
    WriteTable(stream, textures, b.textureBindPoints, b.samplerBindPoints, b.textureIDs, b.textureDimensions);

    const uint32_t samplers = Clamped(b.builtinSamplerCount, kMaxComputeSamplers);
    // In memory the built-in samplers are pairs, in the stream two separate arrays, so they are
    // split here first.
    uint32_t samplerIDs[kMaxComputeSamplers];
    int32_t samplerBindPoints[kMaxComputeSamplers];
    for (uint32_t i = 0; i < samplers; ++i)
    {
        samplerIDs[i] = b.builtinSamplers[i].sampler;
        samplerBindPoints[i] = b.builtinSamplers[i].bindPoint;
    }
    WriteTable(stream, samplers, samplerIDs, samplerBindPoints);

    const uint32_t buffers = Clamped(b.bufferCount, kMaxComputeBuffers);
    WriteTable(stream, buffers, b.bufferBindPoints, b.buffers);
    WriteWords(stream, b.bufferWords, buffers);

    const uint32_t writes = Clamped(b.randomWriteCount, kMaxComputeRandomWrites);
    WriteTable(stream, writes, b.randomWriteBindPoints, b.randomWriteBuffers, b.randomWriteTextures);
    // One byte per level: 3 writes give 3 bytes, which the reader takes with the same count.
    GfxWriteText(stream, b.randomWriteMips, writes);
    GfxWriteArray(stream, b.randomWriteDimensions, writes);
    WriteWords(stream, b.randomWriteWords, writes);
}

void GfxReadComputeResources(ThreadedStreamBuffer& stream, ComputeKernelBindings& b)
{
    const uint32_t textures = ReadCount(stream, kMaxComputeTextures);
    b.textureCount = int32_t(textures);
    ReadArray(stream, b.textureBindPoints, textures);
    ReadArray(stream, b.samplerBindPoints, textures);
    ReadArray(stream, b.textureIDs, textures);
    ReadArray(stream, b.textureDimensions, textures);

    const uint32_t samplers = ReadCount(stream, kMaxComputeSamplers);
    b.builtinSamplerCount = int32_t(samplers);
    // Both arrays are taken from the stream before any pair is rebuilt, because the bind points
    // start after the last sampler ID.
    const uint32_t* samplerIDs = GfxReadArray<uint32_t>(stream, samplers);
    const int32_t* samplerBindPoints = GfxReadArray<int32_t>(stream, samplers);
    for (uint32_t i = 0; i < samplers; ++i)
        b.builtinSamplers[i] = ComputeShaderBuiltinSampler{samplerIDs[i], samplerBindPoints[i]};

    const uint32_t buffers = ReadCount(stream, kMaxComputeBuffers);
    b.bufferCount = int32_t(buffers);
    ReadArray(stream, b.bufferBindPoints, buffers);
    ReadArray(stream, b.buffers, buffers);
    ReadWords(stream, b.bufferWords, buffers);

    const uint32_t writes = ReadCount(stream, kMaxComputeRandomWrites);
    b.randomWriteCount = int32_t(writes);
    ReadArray(stream, b.randomWriteBindPoints, writes);
    ReadArray(stream, b.randomWriteBuffers, writes);
    ReadArray(stream, b.randomWriteTextures, writes);
    const char* mips = GfxReadText(stream, writes);
    if (writes != 0)
        memcpy(b.randomWriteMips, mips, writes);
    ReadArray(stream, b.randomWriteDimensions, writes);
    ReadWords(stream, b.randomWriteWords, writes);
}
