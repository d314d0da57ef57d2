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

uint32_t AppendBatchIndices(uint16_t* out, const uint16_t* source, uint32_t count, int32_t rebase, int32_t topology,
                            uint32_t indicesSoFar)
{
    if (count == 0)
        return 0;
    uint32_t written = 0;
    const uint16_t first = uint16_t(source[0] + rebase);
    if (topology == 1 && indicesSoFar != 0)
    {
        out[0] = out[-1];
        out[1] = first;
        written = 2;
        if ((indicesSoFar & 1) != 0)
            out[written++] = first;
    }
    for (uint32_t i = 0; i < count; ++i)
        out[written + i] = uint16_t(source[i] + rebase);
    return written + count;
}

uint32_t TransformBatchVertices(uint8_t* out, uint32_t outStride, const VertexData& data, uint32_t channels,
                                uint32_t firstVertex, uint32_t count, const Matrix4x4f& matrix)
{
    const VertexStream& stream = data.GetStream(0);
    if (!data.IsBatchableLayout() || !data.HasChannel(kVertexChannelPosition) || stream.stride != outStride ||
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
