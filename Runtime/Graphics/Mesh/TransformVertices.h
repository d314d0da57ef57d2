#pragma once
// The CPU transform of dynamic batching: vertices of one source range are read from a strided source, moved
// into world space by a matrix and written tightly packed into the batch's vertex chunk. Normals, tangents
// and a colour can be generated; a block of further attributes is copied from a second strided source. Common
// cases run the SSE vertex routines; every other combination runs one of eight generic loops.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

enum TransformVerticesFlags : uint64_t
{
    // The source has a normal (3 floats) after the position; it is transformed.
    kTransformSourceNormal = 1u << 0,
    // The source has a tangent (4 floats); it is transformed and its w copied.
    kTransformSourceTangent = 1u << 1,
    // With a tangent but no normal: the tangent lies at byte 24 (after a normal) instead of 12.
    kTransformTangentAfterNormal = 1u << 2,
    // Without a source normal: write a generated one.
    kTransformGenerateNormal = 1u << 3,
    // Write the colour of bits 32-63 after the tangent.
    kTransformWriteColor = 1u << 4,
    // Append 8 zero bytes after the extra attributes.
    kTransformZeroPad = 1u << 5,
    // Without a source tangent: write a generated one.
    kTransformGenerateTangent = 1u << 6,
    // Normals through the inverse-transpose of the 3x3 part.
    kTransformInverseTransposeNormals = 1u << 7,
    // Sprite orientation: generated normal along -z, generated tangent w -1.
    kTransformSpriteOrientation = 1u << 8,
    kTransformMirrorX = 1u << 9,
    kTransformMirrorY = 1u << 10,
};

inline uint64_t TransformColorFlags(uint32_t color)
{
    return uint64_t(color) << 32;
}

// Writes `count` packed vertices: position; normal; tangent (xyz, then w); colour; the extra attributes in
// whole 4-byte words; 8 zero bytes, each only when selected. `simd` false runs the scalar forms of the vector
// routines (the same values).
void TransformVerticesStrided(uint8_t* out, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source,
                              uint32_t sourceStride, const uint8_t* extra, uint32_t extraStride, uint32_t extraSize,
                              uint64_t flags, bool simd = true);
// Bytes of one output vertex for the flags and extra size.
uint32_t GetTransformedVertexSize(uint64_t flags, uint32_t extraSize);
