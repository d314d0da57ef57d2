#pragma once
// The two hot vertex loops: CPU skinning (each vertex moved by a weighted blend of 1, 2 or 4 bone
// matrices) and the transform of vertex streams by one matrix (dynamic geometry and sprites).
//
// Callers pick the member and guarantee the preconditions; the routines check nothing:
// srcEnd = srcBegin + count * input stride with count >= 1, the destination holds count output
// vertices, and every listed bone index addresses a matrix (zero weights included). Reads stay inside
// the source, influence and extra ranges and writes inside the destination range.
//
// Every member exists in an SSE form (kSimd = true, the default) and a scalar form with the same
// results up to rounding.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

// Channels a member transforms: position; position and normal; position, normal and tangent.
enum class VertexChannels
{
    kXYZ,
    kXYZN,
    kXYZNT,
};

struct SkinInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

struct SkinInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};

template <int kBones> struct SkinInfluenceOf;
template <> struct SkinInfluenceOf<1>
{
    using Type = int32_t;
};
template <> struct SkinInfluenceOf<2>
{
    using Type = SkinInfluence2;
};
template <> struct SkinInfluenceOf<4>
{
    using Type = SkinInfluence4;
};

// Skinning: interleaved position (3 floats), normal (3) and tangent (4, w the handedness, copied)
// as far as the channels go; output stride = input stride (12, 24 or 40 bytes). Weights are used as
// given (no renormalisation); normals and tangents get the blended 3x3 block, unnormalised.
template <int kBones, VertexChannels kChannels, bool kSimd = true>
void SkinVertices(const Matrix4x4f* bones, const float* srcBegin, const float* srcEnd,
                  const typename SkinInfluenceOf<kBones>::Type* influences, float* dst);

inline constexpr auto s_SkinVertices_NoNormals = &SkinVertices<1, VertexChannels::kXYZ>;
inline constexpr auto s_SkinVertices = &SkinVertices<1, VertexChannels::kXYZN>;
inline constexpr auto s_SkinVertices_Tangents = &SkinVertices<1, VertexChannels::kXYZNT>;
inline constexpr auto s_SkinVertices2Bones_NoNormals = &SkinVertices<2, VertexChannels::kXYZ>;
inline constexpr auto s_SkinVertices2Bones = &SkinVertices<2, VertexChannels::kXYZN>;
inline constexpr auto s_SkinVertices2Bones_Tangents = &SkinVertices<2, VertexChannels::kXYZNT>;
inline constexpr auto s_SkinVertices4Bones_NoNormals = &SkinVertices<4, VertexChannels::kXYZ>;
inline constexpr auto s_SkinVertices4Bones = &SkinVertices<4, VertexChannels::kXYZN>;
inline constexpr auto s_SkinVertices4Bones_Tangents = &SkinVertices<4, VertexChannels::kXYZNT>;

// Strided transform: input vertices of any byte stride start with position (offset 0), normal (12)
// and tangent (24) as far as the channels go; kExtraWords (0..5) 32-bit words per vertex are copied
// from extra (same stride) after the transformed channels. Output is tightly packed:
// 12, 24 or 40 bytes plus 4 * kExtraWords.
using TransformVerticesStridedFunc = void (*)(const uint8_t* srcBegin, const uint8_t* srcEnd, const uint8_t* extra,
                                              const Matrix4x4f& m, uint8_t* dst, int stride);

template <VertexChannels kChannels, int kExtraWords, bool kSimd = true>
void TransformVerticesStrided(const uint8_t* srcBegin, const uint8_t* srcEnd, const uint8_t* extra, const Matrix4x4f& m,
                              uint8_t* dst, int stride);

// XYZ_0 .. XYZ_5, then XYZN_0 .. XYZN_5, indexed by the bytes carried after the channels divided by
// four. Carried data of 24 bytes or more needs the general path.
extern const TransformVerticesStridedFunc kTransformVerticesStridedTable[12];

// Sprite transform: 20-byte input vertices {position, uv}. Output per vertex: position, then for XYZN
// and XYZNT the normal -(column 2 of m), for XYZNT the tangent (column 0 of m, -1), then the colour
// word, then the uv pair: 24, 36 or 52 bytes.
template <VertexChannels kChannels, bool kSimd = true>
void TransformSpriteVertices(const float* srcBegin, const float* srcEnd, const Matrix4x4f& m, uint8_t* dst,
                             uint32_t color);

inline constexpr auto s_TransformSpriteVertices_XYZ = &TransformSpriteVertices<VertexChannels::kXYZ>;
inline constexpr auto s_TransformSpriteVertices_XYZN = &TransformSpriteVertices<VertexChannels::kXYZN>;
inline constexpr auto s_TransformSpriteVertices_XYZNT = &TransformSpriteVertices<VertexChannels::kXYZNT>;
