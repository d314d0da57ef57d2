#include "Runtime/GfxDevice/BatchRenderingHelpers.h"

#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

#include <algorithm>
#include <climits>
#include <cstdint>

uint32_t QuadIndicesToTriangles(uint16_t* out, const uint16_t* quads, uint32_t count)
{
    const uint32_t quadCount = count / 4;
    for (uint32_t q = 0; q < quadCount; ++q, quads += 4, out += 6)
    {
        out[0] = quads[0], out[1] = quads[1], out[2] = quads[2];
        out[3] = quads[0], out[4] = quads[2], out[5] = quads[3];
    }
    return quadCount * 6;
}

uint32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                          uint32_t vertexBase, bool isStrip)
{
    if (count == 0)
        return 0;
    const uint16_t delta = uint16_t(vertexBase - firstVertex);
    uint32_t written = 0;
    // Two degenerate indices join this strip to the one before.
    if (isStrip && vertexBase != 0)
    {
        destination[0] = destination[-1];
        destination[1] = uint16_t(source[0] + delta);
        written = 2;
    }
    for (uint32_t i = 0; i < count; ++i)
        destination[written++] = uint16_t(source[i] + delta);
    // An odd strip ends on its last index twice, so the next one starts with the same winding.
    if (isStrip && (count & 1) != 0)
    {
        destination[written] = destination[written - 1];
        ++written;
    }
    return written;
}

namespace
{
// What one vertex of a standard layout gives a batch that asks for `channels`: the transform flags, the block of
// colour and texture coordinates to copy (its offset in stream 0 and size), and the packed size; 0 when the
// layout cannot be written so.
struct BatchVertexSource
{
    uint64_t flags = 0;
    uint32_t blockOffset = 0;
    uint32_t blockSize = 0;
    uint32_t size = 0;
};

BatchVertexSource DescribeBatchVertices(const VertexData& data, uint32_t channels)
{
    BatchVertexSource source;
    const uint32_t placed = channels & data.GetChannelMask();
    if (!data.IsStandardLayout() || !data.HasChannel(kVertexChannelPosition))
        return source;
    uint32_t size = 12;
    if ((placed & (1u << kVertexChannelNormal)) != 0)
    {
        source.flags |= kTransformSourceNormal;
        size += 12;
    }
    if ((placed & (1u << kVertexChannelTangent)) != 0)
    {
        source.flags |= kTransformSourceTangent;
        size += 16;
        // A normal the batch leaves out still sits before the tangent.
        if ((placed & (1u << kVertexChannelNormal)) == 0 && data.HasChannel(kVertexChannelNormal))
            source.flags |= kTransformTangentAfterNormal;
    }
    uint32_t begin = UINT32_MAX, end = 0, total = 0;
    for (int channel = kVertexChannelColor; channel <= kVertexChannelTexCoord7; ++channel)
    {
        if ((placed & (1u << channel)) == 0)
            continue;
        const ChannelInfo& info = data.GetChannels().channels[channel];
        begin = std::min<uint32_t>(begin, info.offset);
        end = std::max<uint32_t>(end, uint32_t(info.offset) + info.GetSize());
        total += info.GetSize();
    }
    if (total != 0)
    {
        // Only a block without channels left out between its ends, in whole words, copies as one.
        if (end - begin != total || total % 4 != 0)
            return source;
        source.blockOffset = begin;
        source.blockSize = total;
    }
    source.size = size + total;
    return source;
}
} // namespace

uint32_t GetBatchVertexSize(const VertexData& data, uint32_t channels)
{
    return DescribeBatchVertices(data, channels).size;
}

uint32_t BuildDynamicBatchVertexLayout(const VertexData& first, uint32_t channels, VertexChannelsInfo& layout)
{
    const uint32_t placed = (channels | 1u << kVertexChannelPosition) & first.GetChannelMask() &
                            ((1u << (kVertexChannelTexCoord7 + 1)) - 1);
    return MakePackedChannelLayout(layout, first.GetChannelFormats(), placed, 0);
}

uint32_t TransformBatchVertices(uint8_t* out, uint32_t outStride, const VertexData& data, uint32_t channels,
                                uint32_t firstVertex, uint32_t count, const Matrix4x4f& matrix)
{
    const BatchVertexSource vertex = DescribeBatchVertices(data, channels);
    if (vertex.size == 0 || vertex.size != outStride || data.GetData() == nullptr ||
        uint64_t(firstVertex) + count > data.GetVertexCount())
        return 0;
    const VertexStream& stream = data.GetStream(0);
    const uint8_t* source = data.GetData() + stream.offset + size_t(firstVertex) * stream.stride;
    TransformVerticesStrided(out, matrix, count, source, stream.stride,
                             vertex.blockSize != 0 ? source + vertex.blockOffset : nullptr, stream.stride,
                             vertex.blockSize, vertex.flags);
    return count;
}
