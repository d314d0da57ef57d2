/*
 * Collects vertices one by one into a chunk of the device's dynamic vertex buffer and draws it
 * when it is full or the primitive ends. Begin takes a chunk, the attribute setters change only
 * the current vertex, and Vertex copies that whole record to the write pointer. A non-null write
 * pointer is what marks a primitive as open, so when no chunk can be had, Vertex and End quietly
 * do nothing.
 */
#include "Runtime/GfxDevice/DrawImmediate.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
namespace drawimmediate_detail
{
// Position, normal, colour and four float3 texture coordinates in stream 0.
VertexChannelsInfo MakeImmediateChannels()
{
    // The offsets must follow ImmediateVertexRecord, as vertices are copied as raw bytes. The last
    // coordinate set starts at 40 + 12 x 3 = 76 and ends at the record size, 88.
    VertexChannelsInfo channels = {};
    channels.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelNormal] = ChannelInfo{0, 12, kVertexFormatFloat32, 3};
    channels.channels[kVertexChannelColor] = ChannelInfo{0, 24, kVertexFormatFloat32, 4};
    for (int unit = 0; unit < 4; ++unit)
        channels.channels[kVertexChannelTexCoord0 + unit] =
            ChannelInfo{0, uint8_t(40 + 12 * unit), kVertexFormatFloat32, 3};
    return channels;
}

constexpr int32_t kVertexStage = 1;
} // namespace drawimmediate_detail
} // namespace

using namespace drawimmediate_detail;

// Leftover vertices are dropped by the division: 7 vertices as quads make 1 primitive. The strip
// cases guard the unsigned subtraction, which would wrap for too few vertices.
uint32_t GetTopologyPrimitiveCount(int32_t topology, uint32_t n)
{
    switch (topology)
    {
    case kDynamicVBOTriangles:
        return n / 3;
    case kDynamicVBOTriangleStrip:
        return n >= 2 ? n - 2 : 0;
    case kDynamicVBOQuads:
        return n / 4;
    case kDynamicVBOLines:
        return n / 2;
    case kDynamicVBOLineStrip:
        return n > 0 ? n - 1 : 0;
    case kDynamicVBOPoints:
        return n;
    default:
        return 0;
    }
}

GfxImmediateMode::GfxImmediateMode(GfxDevice& device)
    : m_Device(device), m_Channels(0), m_VertexFormat(GetMeshVertexFormatManager().GetMeshVertexFormat(
                                            MakeImmediateChannels())),
      m_ChunkVertices(nullptr), m_ChunkIndices(nullptr), m_Write(nullptr), m_Current(), m_Saved(),
      m_PrimitiveType(kDynamicVBOTriangles), m_VertexCount(0), m_SkipShaderCheck(false), m_DrawParams()
{
    ResetCurrentVertex();
}

void GfxImmediateMode::ResetCurrentVertex()
{
    std::memset(&m_Current, 0, sizeof(m_Current));
    for (float& component : m_Current.color)
        component = 1.0f;
}

// On failure the write pointer is left as it was; both callers arrive with it null, so the
// primitive counts as closed.
bool GfxImmediateMode::AcquireChunk()
{
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (vbo == nullptr || !vbo->GetChunkWith16BitIndices(sizeof(ImmediateVertexRecord), kChunkVertices, 0,
                                                         m_PrimitiveType, &vertices, &indices))
        return false;
    m_ChunkVertices = vertices;
    m_ChunkIndices = indices;
    m_Write = static_cast<uint8_t*>(vertices);
    m_VertexCount = 0;
    return m_Write != nullptr;
}

void GfxImmediateMode::Begin(int32_t primitiveType, uint32_t channels)
{
    // A Begin inside an open primitive is ignored, keeping the first one's topology and channels.
    if (IsOpen())
        return;
    m_PrimitiveType = primitiveType;
    m_Channels = channels;
    m_SkipShaderCheck = false;
    AcquireChunk();
    // Attributes set before Begin are lost here, so they must be set between Begin and the vertex
    // they apply to.
    ResetCurrentVertex();
}

void GfxImmediateMode::Vertex(float x, float y, float z)
{
    if (m_Write == nullptr)
        return;
    m_Current.position[0] = x;
    m_Current.position[1] = y;
    m_Current.position[2] = z;
    std::memcpy(m_Write, &m_Current, sizeof(m_Current));
    m_Write += sizeof(m_Current);
    ++m_VertexCount;
    // Keeps the 767th vertex, because the next strip chunk needs it together with the 768th, still
    // in m_Current.
    if (m_VertexCount == kChunkVertices - 1 && m_PrimitiveType == kDynamicVBOTriangleStrip)
        m_Saved = m_Current;
    if (m_VertexCount != kChunkVertices)
        return;
    // 768 is a multiple of 3, 4 and 2: triangles, quads and lines restart on whole primitives.
    FlushChunk();
    if (!AcquireChunk())
        return;
    // A full chunk drew 766 triangles; the next one starts with vertices 766 and 767, so triangle
    // 766 follows without a gap. Since 766 is even, the alternating winding carries on unchanged.
    // If End comes right now, two vertices give 0 primitives and nothing more is drawn.
    if (m_PrimitiveType == kDynamicVBOTriangleStrip)
    {
        std::memcpy(m_Write, &m_Saved, sizeof(m_Saved));
        std::memcpy(m_Write + sizeof(m_Saved), &m_Current, sizeof(m_Current));
        m_Write += 2 * sizeof(m_Current);
        m_VertexCount = 2;
    }
}

void GfxImmediateMode::Normal(float x, float y, float z)
{
    m_Current.normal[0] = x;
    m_Current.normal[1] = y;
    m_Current.normal[2] = z;
}

void GfxImmediateMode::Color(float r, float g, float b, float a)
{
    m_Current.color[0] = r;
    m_Current.color[1] = g;
    m_Current.color[2] = b;
    m_Current.color[3] = a;
}

void GfxImmediateMode::TexCoordAll(float x, float y, float z)
{
    for (float* coordinate : m_Current.texCoords)
    {
        coordinate[0] = x;
        coordinate[1] = y;
        coordinate[2] = z;
    }
}

void GfxImmediateMode::TexCoord(int32_t unit, float x, float y, float z)
{
    // A unit outside 0 to 3 would write beside the coordinates.
    if (unit < 0 || unit > 3)
        return;
    m_Current.texCoords[unit][0] = x;
    m_Current.texCoords[unit][1] = y;
    m_Current.texCoords[unit][2] = z;
}

void GfxImmediateMode::End()
{
    FlushChunk();
}

void GfxImmediateMode::FlushChunk()
{
    if (m_Write == nullptr)
        return;
    const uint32_t primitives = GetTopologyPrimitiveCount(m_PrimitiveType, m_VertexCount);
    bool failed = false;
    if (!m_SkipShaderCheck && !m_Device.IsShaderActive(kVertexStage))
    {
        ErrorString("GL.End requires material.SetPass before!");
        failed = true;
    }
    VertexDeclaration* declaration = m_VertexFormat->GetVertexDeclaration(m_Device, m_Channels);
    DynamicVBO* vbo = m_Device.GetDynamicVBO();
    // The chunk is released even when nothing will be drawn, so it is never left open. This is
    // also where the buffer learns the vertex count, which DrawChunk is not given.
    vbo->ReleaseChunk(m_VertexCount, 0);
    if (primitives > 0 && !failed)
    {
        m_DrawParams = DynamicVBOChunkDrawParams{declaration, m_Channels, m_VertexFormat->GetChannelMask()};
        vbo->DrawChunk(m_DrawParams);
    }
    m_ChunkVertices = m_ChunkIndices = nullptr;
    m_Write = nullptr;
    m_VertexCount = 0;
}
