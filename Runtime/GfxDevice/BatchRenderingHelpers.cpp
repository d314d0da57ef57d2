#include "Runtime/GfxDevice/BatchRenderingHelpers.h"

#include "Runtime/Graphics/Mesh/TransformVertices.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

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

uint32_t TransformBatchVertices(uint8_t* out, uint32_t outStride, const VertexData& data, uint32_t channels,
                                uint32_t firstVertex, uint32_t count, const Matrix4x4f& matrix)
{
    const VertexStream& stream = data.GetStream(0);
    if (!data.IsStandardLayout() || !data.HasChannel(kVertexChannelPosition) || stream.stride != outStride ||
        (channels & ~stream.channelMask) != 0 || data.GetData() == nullptr ||
        uint64_t(firstVertex) + count > data.GetVertexCount())
        return 0;
    uint64_t flags = 0;
    uint32_t extraOffset = 12;
    if (data.HasChannel(kVertexChannelNormal))
    {
        flags |= kTransformSourceNormal;
        extraOffset += 12;
    }
    if (data.HasChannel(kVertexChannelTangent))
    {
        flags |= kTransformSourceTangent;
        extraOffset += 16;
    }
    const uint8_t* source = data.GetData() + stream.offset + size_t(firstVertex) * stream.stride;
    const uint32_t extraSize = stream.stride - extraOffset;
    TransformVerticesStrided(out, matrix, count, source, stream.stride, extraSize != 0 ? source + extraOffset : nullptr,
                             stream.stride, extraSize, flags);
    return count;
}
