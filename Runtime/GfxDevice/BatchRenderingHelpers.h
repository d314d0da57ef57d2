#pragma once
// What dynamic batching writes per mesh: its 16-bit indices rebased to the batch's vertices (strips joined by
// degenerate triangles) and its vertices moved into world space.

#include <cstdint>

class Matrix4x4f;
class VertexData;

// Each quad a b c d becomes a b c a c d; returns count / 4 x 6.
uint32_t QuadIndicesToTriangles(uint16_t* out, const uint16_t* quads, uint32_t count);
// Copies count indices plus rebase; a triangle strip (topology 1) after indicesSoFar > 0 is joined to the one
// before with the previous last index and its own first (twice when the join would flip the winding). Returns
// the indices written.
uint32_t AppendBatchIndices(uint16_t* out, const uint16_t* source, uint32_t count, int32_t rebase, int32_t topology,
                            uint32_t indicesSoFar);
// Transforms stream 0 of a batchable layout (position, normal and tangent moved, the rest copied) into packed
// vertices of outStride bytes; returns the vertices written (0 when the layout does not fit the batch).
uint32_t TransformBatchVertices(uint8_t* out, uint32_t outStride, const VertexData& data, uint32_t channels,
                                uint32_t firstVertex, uint32_t count, const Matrix4x4f& matrix);
