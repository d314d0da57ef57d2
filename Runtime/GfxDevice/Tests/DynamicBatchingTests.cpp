// The base device's shared draw helpers on a device whose buffers are memory: dynamic batches, the default
// vertex streams, the quad index buffers and draws of dynamic geometry.

#include "Runtime/GfxDevice/BatchRenderingHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/MemoryBufferGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
std::vector<float> VertexFloats(GfxBuffer* buffer, size_t first, size_t count)
{
    const std::vector<uint8_t>& bytes = MemoryBufferGfxDevice::AsBuffer(buffer)->bytes;
    std::vector<float> values(count);
    std::memcpy(values.data(), bytes.data() + first * 4, count * 4);
    return values;
}

// Four positions of a unit square.
void MakeSquare(VertexData& data)
{
    data.Resize(4, 1u << kVertexChannelPosition, 0, SingleStreamLayout, DefaultChannelFormats);
    const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    std::memcpy(data.GetData(), positions, sizeof(positions));
}
} // namespace

TEST(DynamicBatching, TwoQuadsWriteTwelveIndicesAndCountFourPrimitives)
{
    MemoryBufferGfxDevice device;
    VertexData square;
    MakeSquare(square);
    const uint16_t quads[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 10.0f;
    device.GetFrameStats().ResetFrameStats();
    device.BeginDynamicBatching(1, 1, 12, nullptr, 8, 16, kDynamicVBOQuads);
    device.DynamicBatchMesh(&square, 1, 0, 4, quads, 8, moved);
    device.EndDynamicBatching(kNoScaleTransform);
    ASSERT_EQ(1u, device.draws.size());
    const MemoryBufferGfxDevice::Draw& draw = device.draws[0];
    EXPECT_EQ(std::vector<uint32_t>({0, 1, 2, 0, 2, 3, 3, 2, 1, 3, 1, 0}), draw.indices);
    EXPECT_EQ(0u, draw.ranges[0].topology);
    // The vertices are in world space; the world matrix is the identity.
    EXPECT_EQ(std::vector<float>({10, 0, 0, 11, 0, 0}), VertexFloats(draw.streams[0], 0, 6));
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_EQ(0, std::memcmp(identity.GetPtr(), device.GetWorldMatrix().GetPtr(), 64));
    const GfxDrawStats& stats = device.GetFrameStats().GetDrawStats();
    EXPECT_EQ(1, stats.dynamicBatches);
    EXPECT_EQ(1, stats.dynamicBatchedMeshes);
    EXPECT_EQ(4, stats.primitives);
    EXPECT_EQ(4, stats.vertices);
}

TEST(DynamicBatching, StripsAreJoinedWithDegenerateTrianglesKeepingTheirWinding)
{
    uint16_t out[32] = {};
    const uint16_t strip[5] = {0, 1, 2, 3, 4};
    // An odd strip at the batch's start repeats its last index: 5 + 1.
    uint32_t written = CopyBatchIndices(out, strip, 5, 0, 0, true);
    EXPECT_EQ(6u, written);
    // The next strip (its vertices from 2, placed at 5) is joined by the last index and its own first: 2 + 4.
    const uint16_t second[4] = {2, 3, 4, 5};
    written += CopyBatchIndices(out + written, second, 4, 2, 5, true);
    EXPECT_EQ(12u, written);
    EXPECT_EQ(std::vector<uint16_t>({0, 1, 2, 3, 4, 4, 4, 5, 5, 6, 7, 8}), std::vector<uint16_t>(out, out + 12));
    // Every strip after the first starts on an even position, so each keeps its winding.
    const uint16_t third[3] = {0, 1, 2};
    const uint32_t more = CopyBatchIndices(out + written, third, 3, 0, 9, true);
    EXPECT_EQ(6u, more);
    EXPECT_EQ(std::vector<uint16_t>({8, 9, 9, 10, 11, 11}), std::vector<uint16_t>(out + 12, out + 18));
    // Lists are moved and nothing more; no indices write nothing.
    EXPECT_EQ(3u, CopyBatchIndices(out, third, 3, 0, 7, false));
    EXPECT_EQ(std::vector<uint16_t>({7, 8, 9}), std::vector<uint16_t>(out, out + 3));
    EXPECT_EQ(0u, CopyBatchIndices(out, third, 0, 0, 7, true));
    EXPECT_EQ(393216u, GfxDevice::GetDynamicBatchingMaxIndices());
}

TEST(DynamicBatching, AMeshThatDoesNotFitTheChunkIsLeftOut)
{
    MemoryBufferGfxDevice device;
    VertexData square;
    MakeSquare(square);
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    Matrix4x4f identity;
    identity.SetIdentity();
    device.BeginDynamicBatching(1, 1, 12, nullptr, 6, 12, kDynamicVBOTriangles);
    device.DynamicBatchMesh(&square, 1, 0, 4, triangles, 6, identity);
    device.DynamicBatchMesh(&square, 1, 0, 4, triangles, 6, identity);
    device.EndDynamicBatching(kNoScaleTransform);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(6u, device.draws[0].ranges[0].indexCount);
    EXPECT_EQ(4u, device.draws[0].ranges[0].vertexCount);

    // A mesh whose vertices are not laid out as the batch's writes neither vertices nor indices: asked for
    // positions and colours in 12 bytes, the coloured mesh's take 16; the square has no colour to give.
    VertexData coloured;
    coloured.Resize(4, 1u << kVertexChannelPosition | 1u << kVertexChannelColor, 0, SingleStreamLayout,
                    DefaultChannelFormats);
    const uint32_t withColour = 1u << kVertexChannelPosition | 1u << kVertexChannelColor;
    device.draws.clear();
    device.BeginDynamicBatching(1, 1, 12, nullptr, 8, 12, kDynamicVBOTriangles);
    device.DynamicBatchMesh(&coloured, withColour, 0, 4, triangles, 6, identity);
    device.DynamicBatchMesh(&square, withColour, 0, 4, triangles, 6, identity);
    device.EndDynamicBatching(kNoScaleTransform);
    ASSERT_EQ(1u, device.draws.size());
    EXPECT_EQ(std::vector<uint32_t>({0, 1, 2, 0, 2, 3}), device.draws[0].indices);
    EXPECT_EQ(4u, device.draws[0].ranges[0].vertexCount);
}

TEST(DefaultVertexBuffers, GrowByPowersOfTwoAndHoldTheConstantVertex)
{
    MemoryBufferGfxDevice device;
    uint32_t stride = 0;
    GfxBuffer* buffer = device.GetDefaultVertexBuffer(1, 5, &stride);
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(28u, stride);
    EXPECT_EQ(8u * 28, buffer->GetSize());
    EXPECT_EQ(buffer, device.GetDefaultVertexBuffer(1, 7, &stride));
    EXPECT_EQ(std::vector<float>({0, 0, -1, 1, 0, 0, -1}), VertexFloats(buffer, 7 * 7, 7));
    GfxBuffer* bytes = device.GetDefaultVertexBuffer(0, 0, &stride);
    EXPECT_EQ(20u, stride);
    EXPECT_EQ(20u, bytes->GetSize());
    const std::vector<uint8_t> expected = {0,    0, 0,    0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0,
                                           0xFF, 0, 0xFF, 0, 0,    0xFF, 0xFF, 0,    0, 0};
    EXPECT_EQ(expected, MemoryBufferGfxDevice::AsBuffer(bytes)->bytes);
    // A device that reads zero-stride streams keeps the one it has.
    GetGraphicsCaps().hasZeroStrideVertexStreams = true;
    EXPECT_EQ(buffer, device.GetDefaultVertexBuffer(1, 1000, &stride));
    EXPECT_EQ(0u, stride);
    GetGraphicsCaps().hasZeroStrideVertexStreams = false;
}

TEST(QuadIndexBuffers, SixteenBitUpToSixteenThousandQuadsThenThirtyTwoBit)
{
    MemoryBufferGfxDevice device;
    GfxBuffer* small = device.GetQuadIndexBuffer(16384);
    ASSERT_NE(nullptr, small);
    EXPECT_EQ(2u, small->GetStride());
    EXPECT_EQ(196608u, small->GetSize());
    EXPECT_EQ(small, device.GetQuadIndexBuffer(1));
    GfxBuffer* large = device.GetQuadIndexBuffer(16385);
    ASSERT_NE(nullptr, large);
    EXPECT_EQ(4u, large->GetStride());
    EXPECT_EQ(16385u * 24, large->GetSize());
    uint32_t last[6];
    std::memcpy(last, MemoryBufferGfxDevice::AsBuffer(large)->bytes.data() + 16384u * 24, sizeof(last));
    EXPECT_EQ(std::vector<uint32_t>({65536, 65537, 65538, 65536, 65538, 65539}), std::vector<uint32_t>(last, last + 6));
    GetGraphicsCaps().has32BitIndexBuffer = false;
    EXPECT_EQ(nullptr, device.GetQuadIndexBuffer(20000));
    GetGraphicsCaps().has32BitIndexBuffer = true;
}

TEST(DrawDynamicGeometry, ChunksWithBuffersOfTheirOwnDrawTheRangesUnchanged)
{
    MemoryBufferGfxDevice device;
    const DynamicBufferHandle vertices = AcquireStandaloneDynamicBuffer(device, kDynamicBufferVertex, 64);
    const DynamicBufferHandle indices = AcquireStandaloneDynamicBuffer(device, kDynamicBufferIndex, 64);
    const DrawRange ranges[2] = {{0, 12, 3, 5, 0, 3, 0}, {0, 0, 6, 0, 0, 4, 0}};
    device.DrawDynamicGeometry(vertices, 12, indices, 0, uint32_t(-1), ranges, 2, nullptr);
    ASSERT_EQ(1u, device.draws.size());
    ASSERT_EQ(2u, device.draws[0].ranges.size());
    EXPECT_EQ(0, std::memcmp(ranges, device.draws[0].ranges.data(), sizeof(ranges)));
    EXPECT_EQ(indices.buffer, device.draws[0].indexBuffer);
    RecycleStandaloneDynamicBuffers();
}

// A batch writes the requested channels a mesh has, packed: position always, then the normal and tangent asked
// for, then the block of colour and texture coordinates asked for; a block with a channel left out inside it
// cannot be copied as one.
TEST(DynamicBatching, BatchVerticesPackTheRequestedChannelsTheMeshHas)
{
    const uint32_t position = 1u << kVertexChannelPosition, normal = 1u << kVertexChannelNormal,
                   tangent = 1u << kVertexChannelTangent, colour = 1u << kVertexChannelColor,
                   uv0 = 1u << kVertexChannelTexCoord0, uv1 = 1u << kVertexChannelTexCoord1;
    VertexData full;
    full.Resize(4, position | normal | tangent | colour | uv0 | uv1, 0, SingleStreamLayout, DefaultChannelFormats);
    ASSERT_TRUE(full.IsStandardLayout());
    const struct
    {
        const char* what;
        uint32_t channels;
        uint32_t size;
    } cases[] = {
        {"position only", position, 12},
        {"a tangent past a normal left out", position | tangent, 28},
        {"everything", position | normal | tangent | colour | uv0 | uv1, 12 + 12 + 16 + 4 + 8 + 8},
        {"the texture coordinates", position | uv0 | uv1, 28},
        {"a gap inside the block", position | colour | uv1, 0},
        {"channels the mesh lacks", position | (1u << kVertexChannelTexCoord5), 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.size, GetBatchVertexSize(full, c.channels));
        VertexChannelsInfo layout;
        if (c.size != 0)
        {
            EXPECT_EQ(c.size, BuildDynamicBatchVertexLayout(full, c.channels, layout));
        }
    }

    // The tangent of a mesh with a normal, asked for alone, comes from behind the normal.
    for (uint32_t v = 0; v < 4; ++v)
    {
        float* vertex = reinterpret_cast<float*>(full.GetData()) + v * (full.GetStream(0).stride / 4);
        vertex[0] = float(v);
        vertex[3 + 3] = 0.5f;      // tangent x
        vertex[3 + 3 + 3] = -1.0f; // tangent w
    }
    Matrix4x4f identity;
    identity.SetIdentity();
    std::vector<float> out(4 * 7, 9.0f);
    ASSERT_EQ(4u, TransformBatchVertices(reinterpret_cast<uint8_t*>(out.data()), 28, full, position | tangent, 0, 4,
                                         identity));
    EXPECT_EQ(3.0f, out[3 * 7]);
    EXPECT_EQ(0.5f, out[3 * 7 + 3]);
    EXPECT_EQ(-1.0f, out[3 * 7 + 6]);
    EXPECT_EQ(0u, TransformBatchVertices(reinterpret_cast<uint8_t*>(out.data()), 24, full, position | tangent, 0, 4,
                                         identity))
        << "a stride other than the packed size";
}
