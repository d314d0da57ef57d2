#pragma once
// Begin / vertex / end drawing for every device: the caller opens a primitive, sets the current normal, colour
// and texture coordinates, emits vertices one at a time and closes the primitive, which draws what was emitted.
// Vertices go straight into chunks of the device's dynamic vertex buffer, at most 768 at a time; a full chunk
// is drawn and a new one taken without the caller noticing (a triangle strip carries its last two vertices
// over, a line strip is not continued).

#include "Runtime/Graphics/Mesh/DynamicVBO.h"

#include <cstdint>

class GfxDevice;
class MeshVertexFormat;

// One immediate vertex: 88 bytes of floats in one stream.
struct ImmediateVertexRecord
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexRecord) == 88, "immediate vertices are 88 bytes");

// Primitives of n vertices of a topology (0 triangles, 1 triangle strip, 2 quads, 3 lines, 4 line strip,
// 5 points).
uint32_t GetTopologyPrimitiveCount(int32_t topology, uint32_t n);

class GfxImmediateMode
{
public:
    static constexpr uint32_t kChunkVertices = 768;

    explicit GfxImmediateMode(GfxDevice& device);

    void Begin(int32_t primitiveType, uint32_t channels);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    void TexCoord(int32_t unit, float x, float y, float z);
    void End();
    // Position and normal 0, colour white, texture coordinates 0; an open primitive stays open.
    void ResetCurrentVertex();
    // Set: End draws without asking whether a shader is active. Begin clears it.
    void SetSkipShaderCheck(bool skip) { m_SkipShaderCheck = skip; }

    bool IsOpen() const { return m_Write != nullptr; }
    int32_t GetPrimitiveType() const { return m_PrimitiveType; }
    const ImmediateVertexRecord& GetCurrentVertex() const { return m_Current; }
    MeshVertexFormat* GetVertexFormat() const { return m_VertexFormat; }

private:
    bool AcquireChunk();
    // Draws the chunk written so far and closes it.
    void FlushChunk();

    GfxDevice& m_Device;
    uint32_t m_Channels;
    MeshVertexFormat* m_VertexFormat;
    void* m_ChunkVertices;
    void* m_ChunkIndices;
    uint8_t* m_Write;
    ImmediateVertexRecord m_Current;
    ImmediateVertexRecord m_Saved;
    int32_t m_PrimitiveType;
    uint32_t m_VertexCount;
    bool m_SkipShaderCheck;
    // What the chunk is drawn with; lives with the record, as a threaded buffer draws it later.
    DynamicVBOChunkDrawParams m_DrawParams;
};
