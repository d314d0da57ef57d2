#pragma once
// What dynamic batching writes per mesh: its 16-bit indices rebased to the batch's vertices (strips joined by
// degenerate triangles) and its vertices moved into world space.

#include <cstdint>

class Matrix4x4f;
class VertexData;
struct VertexChannelsInfo;

// Each quad a b c d becomes a b c a c d; returns count / 4 x 6.
uint32_t QuadIndicesToTriangles(uint16_t* out, const uint16_t* quads, uint32_t count);
// Copies count indices moved from firstVertex to vertexBase. A strip after the batch's first vertex (vertexBase not
// 0) is joined to the indices before it by two degenerate ones (the last index written, then its own first), and
// an odd strip repeats its last index. Returns the indices written: at most count + 3.
uint32_t CopyBatchIndices(uint16_t* destination, const uint16_t* source, uint32_t count, uint32_t firstVertex,
                          uint32_t vertexBase, bool isStrip);
// The bytes one vertex of the layout takes in a batch asking for `channels`: position, the requested normal and
// tangent, and the requested colour and texture coordinates it has, packed; 0 when the layout cannot be batched
// so (not the standard layout, no position, requested block channels with others between them).
uint32_t GetBatchVertexSize(const VertexData& data, uint32_t channels);
// The one packed stream a dynamic batch writes: the requested channels the first mesh has, in its formats.
// Answers the stride.
uint32_t BuildDynamicBatchVertexLayout(const VertexData& first, uint32_t channels, VertexChannelsInfo& layout);
// Transforms count vertices from firstVertex (position, normal and tangent moved, the requested colour and texture
// coordinates copied) into packed vertices of outStride bytes; returns the vertices written (0 when the layout does
// not give vertices of that size).
uint32_t TransformBatchVertices(uint8_t* out, uint32_t outStride, const VertexData& data, uint32_t channels,
                                uint32_t firstVertex, uint32_t count, const Matrix4x4f& matrix);
