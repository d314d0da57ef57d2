/*
 * Moves vertex streams through 4x4 matrices: skinning with a blend of bone matrices per vertex, a
 * strided transform by one matrix, and a sprite transform that also writes colour and uv. Each
 * loop picks its channels and its SSE or scalar form at compile time, so no such test is left
 * inside the loop. Both forms follow the same path: a matrix helper loads or blends the columns,
 * Point moves positions, Direction turns normals and tangents, and three floats are stored per
 * channel. The explicit instantiations at the end give other translation units the members they
 * link to, and the table makes some of them selectable at run time.
 */
#include "Runtime/Math/Simd/VertexRoutines.h"

#include <smmintrin.h>

#include <cstring>

namespace
{
// Floats per vertex, usable as a compile-time stride: 3 for the position, 3 + 3 with a normal, 3 +
// 3 + 4 with a tangent and its w. A new enumerator would fall into the last case and count as 10.
constexpr int ChannelFloats(VertexChannels c)
{
    return c == VertexChannels::kXYZ ? 3 : (c == VertexChannels::kXYZN ? 6 : 10);
}

// Exact-size loads and stores, so the last vertex never touches memory past its range.
inline __m128 Load3(const float* p)
{
    // Eight bytes bring x and y, four more bring z, and the result is (x, y, z, 0). A plain
    // four-float load would read 4 bytes beyond a position-only vertex at the end of its range.
    return _mm_movelh_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))), _mm_load_ss(p + 2));
}

// Writes 12 bytes and drops lane 3. The float after the vector keeps its value, which matters when
// the next channel or the tangent's w sits there.
inline void Store3(float* p, __m128 v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
    // movehl brings lane 2 down to lane 0, the only lane that store_ss writes.
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

// The lane is a template parameter because the shuffle needs its selector as a compile-time
// constant.
template <int kLane> inline __m128 Splat(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane));
}

// Matrix held as four columns, so a product is a sum of columns scaled by the vector's components
// and needs no horizontal adds.
struct SimdMatrix
{
    // c0 to c2 are the 3x3 block with one axis each, c3 is the translation. Lane 3 of each column
    // is carried through the arithmetic but dropped by Store3.
    __m128 c0, c1, c2, c3;

    // Takes the 16 floats as consecutive columns of four. The unaligned loads put no 16-byte
    // alignment demand on the matrix.
    static SimdMatrix Load(const Matrix4x4f& m)
    {
        const float* p = m.m_Data;
        return {_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8), _mm_loadu_ps(p + 12)};
    }
    // Adds m * w to the columns already held, so a blend has to start from zero. w must hold the
    // same weight in all four lanes.
    void AddWeighted(const Matrix4x4f& m, __m128 w)
    {
        const float* p = m.m_Data;
        c0 = _mm_add_ps(c0, _mm_mul_ps(_mm_loadu_ps(p), w));
        c1 = _mm_add_ps(c1, _mm_mul_ps(_mm_loadu_ps(p + 4), w));
        c2 = _mm_add_ps(c2, _mm_mul_ps(_mm_loadu_ps(p + 8), w));
        c3 = _mm_add_ps(c3, _mm_mul_ps(_mm_loadu_ps(p + 12), w));
    }
    // Applies the 3x3 block alone, so translation has no effect and lane 3 of v is ignored.
    // Normals get this same block rather than its inverse transpose, so under non-uniform scale
    // they need not stay perpendicular to the surface.
    __m128 Direction(__m128 v) const
    {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, Splat<0>(v)), _mm_mul_ps(c1, Splat<1>(v))),
                          _mm_mul_ps(c2, Splat<2>(v)));
    }
    // Treats v as having w = 1 by adding the translation column whole. There is no perspective
    // divide.
    __m128 Point(__m128 v) const { return _mm_add_ps(Direction(v), c3); }
};

// Plain float counterpart of SimdMatrix with the same column order: element (row r, column c) is
// m[4 * c + r].
struct ScalarMatrix
{
    float m[16];

    static ScalarMatrix Load(const Matrix4x4f& src)
    {
        ScalarMatrix r;
        std::memcpy(r.m, src.m_Data, sizeof(r.m));
        return r;
    }
    void AddWeighted(const Matrix4x4f& src, float w)
    {
        for (int i = 0; i < 16; ++i)
            m[i] += src.m_Data[i] * w;
    }
    // Computes three rows only. out must not overlap v, because v is read again for each row after
    // earlier results have been written.
    void Direction(const float* v, float* out) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
    }
    // Same overlap rule as Direction. With an identity 3x3 block and m[12] = 5, the point (1, 2,
    // 3) becomes (6, 2, 3).
    void Point(const float* v, float* out) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2] + m[12 + r];
    }
};

// Builds the matrix for one vertex. With one bone the influence is the bare bone index, so that
// matrix is loaded as it is and no weight is applied.
template <int kBones> SimdMatrix BlendSimd(const Matrix4x4f* bones, const typename SkinInfluenceOf<kBones>::Type& in)
{
    if constexpr (kBones == 1)
        return SimdMatrix::Load(bones[in]);
    else
    {
        const __m128 zero = _mm_setzero_ps();
        SimdMatrix b{zero, zero, zero, zero};
        // Weights of 0.75 and 0.25 on bones with x translations 4 and 8 give 3 + 2 = 5. If the
        // weights add up to less than 1, the translation shrinks too and the vertex is pulled
        // towards the origin. A bone with weight 0 is still multiplied in, so an infinity or NaN
        // in its matrix would spread into the result.
        for (int i = 0; i < kBones; ++i)
            b.AddWeighted(bones[in.boneIndex[i]], _mm_set1_ps(in.weight[i]));
        return b;
    }
}

template <int kBones>
ScalarMatrix BlendScalar(const Matrix4x4f* bones, const typename SkinInfluenceOf<kBones>::Type& in)
{
    if constexpr (kBones == 1)
        return ScalarMatrix::Load(bones[in]);
    else
    {
        // The empty braces zero all 16 elements, which the accumulation below relies on.
        ScalarMatrix b{};
        for (int i = 0; i < kBones; ++i)
            b.AddWeighted(bones[in.boneIndex[i]], in.weight[i]);
        return b;
    }
}
} // namespace

template <int kBones, VertexChannels kChannels, bool kSimd>
void SkinVertices(const Matrix4x4f* bones, const float* src, const float* srcEnd,
                  const typename SkinInfluenceOf<kBones>::Type* influences, float* dst)
{
    constexpr int kStride = ChannelFloats(kChannels);
    // Source, destination and influences advance together, one influence per vertex. The end test
    // only compares pointers, so the range must be a whole number of vertices: a partial one at
    // the end would still be processed in full.
    for (; src < srcEnd; src += kStride, dst += kStride, ++influences)
    {
        if constexpr (kSimd)
        {
            const SimdMatrix b = BlendSimd<kBones>(bones, *influences);
            Store3(dst, b.Point(Load3(src)));
            if constexpr (kChannels != VertexChannels::kXYZ)
                Store3(dst + 3, b.Direction(Load3(src + 3)));
            if constexpr (kChannels == VertexChannels::kXYZNT)
            {
                Store3(dst + 6, b.Direction(Load3(src + 6)));
                // Direction covers only the first three tangent floats; w is a sign rather than
                // part of the vector, so it must bypass the matrix.
                dst[9] = src[9];
            }
        }
        else
        {
            const ScalarMatrix b = BlendScalar<kBones>(bones, *influences);
            b.Point(src, dst);
            if constexpr (kChannels != VertexChannels::kXYZ)
                b.Direction(src + 3, dst + 3);
            if constexpr (kChannels == VertexChannels::kXYZNT)
            {
                b.Direction(src + 6, dst + 6);
                dst[9] = src[9];
            }
        }
    }
}

// stride is in bytes, applies to the input alone and must be positive for the loop to end. Output
// vertices are packed: kXYZN with two extra words advances dst by 24 + 8 = 32 bytes, whatever the
// input stride is.
template <VertexChannels kChannels, int kExtraWords, bool kSimd>
void TransformVerticesStrided(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* extra, const Matrix4x4f& m,
                              uint8_t* dst, int stride)
{
    constexpr int kFloats = ChannelFloats(kChannels);
    constexpr int kOutStride = kFloats * 4 + kExtraWords * 4;
    // Both forms are loaded once before the loop, and kSimd decides which of them the loop uses.
    const SimdMatrix sm = SimdMatrix::Load(m);
    const ScalarMatrix scalar = ScalarMatrix::Load(m);
    for (; src < srcEnd; src += stride, dst += kOutStride)
    {
        const float* in = reinterpret_cast<const float*>(src);
        float* out = reinterpret_cast<float*>(dst);
        if constexpr (kSimd)
        {
            Store3(out, sm.Point(Load3(in)));
            if constexpr (kChannels != VertexChannels::kXYZ)
                Store3(out + 3, sm.Direction(Load3(in + 3)));
            if constexpr (kChannels == VertexChannels::kXYZNT)
                Store3(out + 6, sm.Direction(Load3(in + 6)));
        }
        else
        {
            scalar.Point(in, out);
            if constexpr (kChannels != VertexChannels::kXYZ)
                scalar.Direction(in + 3, out + 3);
            if constexpr (kChannels == VertexChannels::kXYZNT)
                scalar.Direction(in + 6, out + 6);
        }
        if constexpr (kChannels == VertexChannels::kXYZNT)
            out[9] = in[9];
        // extra may be null when nothing is carried.
        if constexpr (kExtraWords > 0)
        {
            // The carried words go straight after the transformed channels, at byte 12, 24 or 40,
            // and are copied as raw bits, so they may hold any data type.
            std::memcpy(dst + kFloats * 4, extra, kExtraWords * 4);
            // Moves by the input stride rather than by the bytes copied, which keeps extra on the
            // same vertex as src.
            extra += stride;
        }
    }
}

// dst moves forward piece by piece inside each iteration, so the order of the writes below is the
// output vertex layout.
template <VertexChannels kChannels, bool kSimd>
void TransformSpriteVertices(const float* src, const float* srcEnd, const Matrix4x4f& m, uint8_t* dst, uint32_t color)
{
    const SimdMatrix sm = SimdMatrix::Load(m);
    const ScalarMatrix scalar = ScalarMatrix::Load(m);
    // The same normal and tangent for every vertex of a flat sprite.
    const float normal[3] = {-m.m_Data[8], -m.m_Data[9], -m.m_Data[10]};
    // An identity matrix gives normal (0, 0, -1) and tangent (1, 0, 0, -1). Neither is normalised,
    // so a scale in m also scales them.
    const float tangent[4] = {m.m_Data[0], m.m_Data[1], m.m_Data[2], -1.0f};
    // Five floats per input vertex: position in 0 to 2, uv in 3 and 4.
    for (; src < srcEnd; src += 5)
    {
        float* out = reinterpret_cast<float*>(dst);
        if constexpr (kSimd)
            Store3(out, sm.Point(Load3(src)));
        else
            scalar.Point(src, out);
        dst += 12;
        if constexpr (kChannels != VertexChannels::kXYZ)
        {
            std::memcpy(dst, normal, sizeof(normal));
            dst += sizeof(normal);
        }
        if constexpr (kChannels == VertexChannels::kXYZNT)
        {
            std::memcpy(dst, tangent, sizeof(tangent));
            dst += sizeof(tangent);
        }
        std::memcpy(dst, &color, sizeof(color));
        // The uv pair is copied bit for bit. The colour's 4 bytes and these 8 make up the 12 that
        // dst advances next.
        std::memcpy(dst + 4, src + 3, 8);
        dst += 12;
    }
}

// The template bodies are visible only in this translation unit, so each combination used
// elsewhere has to be instantiated here or it fails to link. Both the SSE and the scalar form are
// emitted.
#define INSTANTIATE_SKINNING(bones, channels)                                                                          \
    template void SkinVertices<bones, channels, true>(const Matrix4x4f*, const float*, const float*,                   \
                                                      const SkinInfluenceOf<bones>::Type*, float*);                    \
    template void SkinVertices<bones, channels, false>(const Matrix4x4f*, const float*, const float*,                  \
                                                       const SkinInfluenceOf<bones>::Type*, float*);
#define INSTANTIATE_SKINNING_CHANNELS(bones)                                                                           \
    INSTANTIATE_SKINNING(bones, VertexChannels::kXYZ)                                                                  \
    INSTANTIATE_SKINNING(bones, VertexChannels::kXYZN)                                                                 \
    INSTANTIATE_SKINNING(bones, VertexChannels::kXYZNT)
// 1, 2 and 4 are the bone counts for which SkinInfluenceOf has a specialisation; another count
// needs one before it can be listed here.
INSTANTIATE_SKINNING_CHANNELS(1)
INSTANTIATE_SKINNING_CHANNELS(2)
INSTANTIATE_SKINNING_CHANNELS(4)

#define INSTANTIATE_STRIDED(channels, words)                                                                           \
    template void TransformVerticesStrided<channels, words, true>(const uint8_t*, const uint8_t*, const uint8_t*,      \
                                                                  const Matrix4x4f&, uint8_t*, int);                   \
    template void TransformVerticesStrided<channels, words, false>(const uint8_t*, const uint8_t*, const uint8_t*,     \
                                                                   const Matrix4x4f&, uint8_t*, int);
#define INSTANTIATE_STRIDED_WORDS(channels)                                                                            \
    INSTANTIATE_STRIDED(channels, 0)                                                                                   \
    INSTANTIATE_STRIDED(channels, 1)                                                                                   \
    INSTANTIATE_STRIDED(channels, 2)                                                                                   \
    INSTANTIATE_STRIDED(channels, 3)                                                                                   \
    INSTANTIATE_STRIDED(channels, 4)                                                                                   \
    INSTANTIATE_STRIDED(channels, 5)
INSTANTIATE_STRIDED_WORDS(VertexChannels::kXYZ)
INSTANTIATE_STRIDED_WORDS(VertexChannels::kXYZN)
INSTANTIATE_STRIDED_WORDS(VertexChannels::kXYZNT)

#define INSTANTIATE_SPRITE(channels)                                                                                   \
    template void TransformSpriteVertices<channels, true>(const float*, const float*, const Matrix4x4f&, uint8_t*,     \
                                                          uint32_t);                                                   \
    template void TransformSpriteVertices<channels, false>(const float*, const float*, const Matrix4x4f&, uint8_t*,    \
                                                           uint32_t);
INSTANTIATE_SPRITE(VertexChannels::kXYZ)
INSTANTIATE_SPRITE(VertexChannels::kXYZN)
INSTANTIATE_SPRITE(VertexChannels::kXYZNT)

const TransformVerticesStridedFunc kTransformVerticesStridedTable[12] = {
    &TransformVerticesStrided<VertexChannels::kXYZ, 0>,  &TransformVerticesStrided<VertexChannels::kXYZ, 1>,
    &TransformVerticesStrided<VertexChannels::kXYZ, 2>,  &TransformVerticesStrided<VertexChannels::kXYZ, 3>,
    &TransformVerticesStrided<VertexChannels::kXYZ, 4>,  &TransformVerticesStrided<VertexChannels::kXYZ, 5>,
    &TransformVerticesStrided<VertexChannels::kXYZN, 0>, &TransformVerticesStrided<VertexChannels::kXYZN, 1>,
    &TransformVerticesStrided<VertexChannels::kXYZN, 2>, &TransformVerticesStrided<VertexChannels::kXYZN, 3>,
    &TransformVerticesStrided<VertexChannels::kXYZN, 4>, &TransformVerticesStrided<VertexChannels::kXYZN, 5>,
};
