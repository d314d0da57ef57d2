/*
 * Transforms a batch of vertices by a matrix and writes the results back to back: position, then
 * normal, tangent, colour, extra words and zero padding as the flags ask. TransformVerticesStrided
 * chooses the route: a sprite routine for a narrow 20-byte layout, a plain routine when no low
 * flag is set and at most five words are carried, and otherwise one of eight generic loops. The
 * low 32 bits of the flags select the work and the high 32 bits hold the colour.
 * GetTransformedVertexSize gives the output size per vertex, so it must stay in step with what
 * TransformGeneric writes, and the output buffer must hold count times that size.
 */
#include "Runtime/Graphics/Mesh/TransformVertices.h"

#include "Runtime/Math/Simd/VertexRoutines.h"

#include <cstring>

namespace
{
namespace transformvertices_detail
{
// The 3x3 part of a column-major matrix, column by column.
struct Basis
{
    // Element (row, column) is at column * 3 + row, so entries 6 to 8 are the third column, the
    // image of the z axis.
    float m[9];

    static Basis Of(const Matrix4x4f& matrix)
    {
        Basis b;
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                b.m[column * 3 + row] = matrix.Get(row, column);
        return b;
    }
    Basis InverseTranspose() const
    {
        // The cofactor matrix is the inverse transposed times the determinant.
        const auto at = [this](int row, int column) { return m[column * 3 + row]; };
        Basis c;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                // Taking the next two rows and columns in cyclic order gives the cofactor with its
                // sign already right, so no alternating factor is needed. For row 0, column 1 it
                // yields a12 * a20 - a10 * a22.
                const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (column + 1) % 3, c1 = (column + 2) % 3;
                c.m[column * 3 + row] = at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0);
            }
        const float determinant = at(0, 0) * c.m[0] + at(0, 1) * c.m[3] + at(0, 2) * c.m[6];
        // A determinant of exactly zero gives an all-zero basis, and so zero normals, instead of a
        // division by zero. For a scale of (2, 1, 1) the determinant is 2 and the cofactors 1, 2,
        // 2 become 0.5, 1, 1.
        const float scale = determinant != 0.0f ? 1.0f / determinant : 0.0f;
        for (float& value : c.m)
            value *= scale;
        return c;
    }
    void Apply(const float* v, float* out) const
    {
        const float x = v[0], y = v[1], z = v[2];
        out[0] = m[0] * x + m[3] * y + m[6] * z;
        out[1] = m[1] * x + m[4] * y + m[7] * z;
        out[2] = m[2] * x + m[5] * y + m[8] * z;
    }
};

// Negating a column flips that input coordinate before the rest of the transform, so the
// translation is kept: with a shift of 10, x = 1 lands at 9 rather than at -11.
Matrix4x4f Mirrored(const Matrix4x4f& matrix, uint64_t flags)
{
    Matrix4x4f result = matrix;
    for (int row = 0; row < 4; ++row)
    {
        if (flags & kTransformMirrorX)
            result.Get(row, 0) = -result.Get(row, 0);
        if (flags & kTransformMirrorY)
            result.Get(row, 1) = -result.Get(row, 1);
    }
    return result;
}

// The three rows of a point transform, column by column, each row written out: the loop keeps the twelve
// values in registers.
struct PointTransform
{
    // Entries 9 to 11 hold the translation. The matrix's fourth row is left out, so there is no
    // perspective divide.
    float m[12];

    explicit PointTransform(const Matrix4x4f& matrix)
    {
        for (int column = 0; column < 4; ++column)
            for (int row = 0; row < 3; ++row)
                m[column * 3 + row] = matrix.Get(row, column);
    }
    void Apply(const float* v, float* out) const
    {
        const float x = v[0], y = v[1], z = v[2];
        out[0] = m[0] * x + m[3] * y + m[6] * z + m[9];
        out[1] = m[1] * x + m[4] * y + m[7] * z + m[10];
        out[2] = m[2] * x + m[5] * y + m[8] * z + m[11];
    }
};

// One of the eight generic loops: source normal and tangent fixed, the optional outputs of mask 0x78 only
// looked at when kOptional.
template <bool kNormal, bool kTangent, bool kOptional>
void TransformGeneric(uint8_t* out, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source,
                      uint32_t sourceStride, const uint8_t* extra, uint32_t extraStride, uint32_t extraWords,
                      uint64_t flags)
{
    Basis normalBasis = Basis::Of(matrix);
    if (flags & kTransformInverseTransposeNormals)
        normalBasis = normalBasis.InverseTranspose();
    const Basis tangentBasis = Basis::Of(matrix);
    // Only positions go through the mirrored matrix. Both bases are taken from the original one,
    // so normals and tangents are unaffected by mirroring.
    const PointTransform position(Mirrored(matrix, flags));
    const float sign = (flags & kTransformSpriteOrientation) ? -1.0f : 1.0f;
    // Generated values are the same for the whole batch, so they are computed once: the normal is
    // the transformed z axis and the tangent the transformed x axis, with both the normal and the
    // tangent's w negated for sprites. Neither is normalised, so a scale in the matrix shows in
    // their length.
    const float generatedNormal[3] = {sign * normalBasis.m[6], sign * normalBasis.m[7], sign * normalBasis.m[8]};
    const float generatedTangent[4] = {tangentBasis.m[0], tangentBasis.m[1], tangentBasis.m[2], sign};
    // A source tangent follows the normal at byte 24 (12 + 12) if the vertex has one, even when
    // that normal is not requested, which is what the flag tells. Otherwise it directly follows
    // the position.
    const uint32_t tangentOffset = (kNormal || (flags & kTransformTangentAfterNormal)) ? 24 : 12;
    const uint32_t color = uint32_t(flags >> 32);
    for (uint32_t v = 0; v < count; ++v, source += sourceStride)
    {
        float* o = reinterpret_cast<float*>(out);
        float in[4];
        std::memcpy(in, source, 12);
        position.Apply(in, o);
        o += 3;
        if constexpr (kNormal)
        {
            std::memcpy(in, source + 12, 12);
            normalBasis.Apply(in, o);
            o += 3;
        }
        else if (kOptional && (flags & kTransformGenerateNormal))
        {
            std::memcpy(o, generatedNormal, 12);
            o += 3;
        }
        if constexpr (kTangent)
        {
            std::memcpy(in, source + tangentOffset, 16);
            tangentBasis.Apply(in, o);
            // The w component is copied unchanged, as a matrix turns the direction but w is no
            // part of it.
            o[3] = in[3];
            o += 4;
        }
        else if (kOptional && (flags & kTransformGenerateTangent))
        {
            std::memcpy(o, generatedTangent, 16);
            o += 4;
        }
        uint8_t* bytes = reinterpret_cast<uint8_t*>(o);
        if (kOptional && (flags & kTransformWriteColor))
        {
            std::memcpy(bytes, &color, 4);
            bytes += 4;
        }
        // The test also keeps a null extra pointer out of the address arithmetic when nothing is
        // to be copied.
        if (extraWords != 0)
        {
            // Word by word: a copy of a size known only at run time would be a library call per vertex.
            const uint8_t* extraWord = extra + size_t(v) * extraStride;
            for (uint32_t w = 0; w < extraWords; ++w, bytes += 4, extraWord += 4)
                std::memcpy(bytes, extraWord, 4);
        }
        if (kOptional && (flags & kTransformZeroPad))
        {
            std::memset(bytes, 0, 8);
            bytes += 8;
        }
        // The next vertex starts where this one ended, so the output stride is whatever the flags
        // caused to be written.
        out = bytes;
    }
}

using GenericLoop = void (*)(uint8_t*, const Matrix4x4f&, uint32_t, const uint8_t*, uint32_t, const uint8_t*, uint32_t,
                             uint32_t, uint64_t);
// Indexed by bits 0-1, then whether any of mask 0x78 is set.
const GenericLoop kGenericLoops[4][2] = {
    {&TransformGeneric<false, false, false>, &TransformGeneric<false, false, true>},
    {&TransformGeneric<true, false, false>, &TransformGeneric<true, false, true>},
    {&TransformGeneric<false, true, false>, &TransformGeneric<false, true, true>},
    {&TransformGeneric<true, true, false>, &TransformGeneric<true, true, true>},
};

// Indexed by the number of extra words carried, 0 to 5. The caller's limit on the extra size has
// to match the length of this table.
template <bool kSimd>
const TransformVerticesStridedFunc kPlainRoutines[6] = {
    &TransformVerticesStrided<VertexChannels::kXYZ, 0, kSimd>,
    &TransformVerticesStrided<VertexChannels::kXYZ, 1, kSimd>,
    &TransformVerticesStrided<VertexChannels::kXYZ, 2, kSimd>,
    &TransformVerticesStrided<VertexChannels::kXYZ, 3, kSimd>,
    &TransformVerticesStrided<VertexChannels::kXYZ, 4, kSimd>,
    &TransformVerticesStrided<VertexChannels::kXYZ, 5, kSimd>,
};
} // namespace transformvertices_detail
} // namespace

using namespace transformvertices_detail;

uint32_t GetTransformedVertexSize(uint64_t flags, uint32_t extraSize)
{
    uint32_t size = 12;
    if ((flags & kTransformSourceNormal) || (flags & kTransformGenerateNormal))
        size += 12;
    if ((flags & kTransformSourceTangent) || (flags & kTransformGenerateTangent))
        size += 16;
    if (flags & kTransformWriteColor)
        size += 4;
    // Extras count in whole words, rounded down: 6 bytes give 4, and 3 bytes give none.
    size += extraSize / 4 * 4;
    if (flags & kTransformZeroPad)
        size += 8;
    return size;
}

void TransformVerticesStrided(uint8_t* out, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source,
                              uint32_t sourceStride, const uint8_t* extra, uint32_t extraStride, uint32_t extraSize,
                              uint64_t flags, bool simd)
{
    if (count == 0)
        return;
    // The sprite and plain routines step through the vertices with a single stride, so extras with
    // a stride of their own need the generic loop.
    const bool needsGeneric = extra != nullptr && extraStride != sourceStride;
    // The product is formed in size_t, so a large batch does not wrap at 32 bits.
    const uint8_t* sourceEnd = source + size_t(count) * sourceStride;
    // Sprites: 20-byte vertices of position and texture coordinates. Mirrored sprites take the generic loop,
    // which keeps the generated tangent unmirrored.
    const bool sprite =
        (flags & kTransformSpriteOrientation) && !(flags & (kTransformSourceNormal | kTransformSourceTangent)) &&
        sourceStride == 20 && extraSize >= 8 && extraSize <= 11 && !needsGeneric && extra == source + 12 &&
        (flags & kTransformWriteColor) &&
        !((flags & kTransformGenerateTangent) && !(flags & kTransformGenerateNormal)) &&
        !(flags & (kTransformMirrorX | kTransformMirrorY | kTransformZeroPad | kTransformInverseTransposeNormals));
    // An extra size of 8 to 11 rounds down to the two words of texture coordinates. A tangent
    // without a normal has no sprite routine and falls through to the generic loop.
    if (sprite)
    {
        const float* begin = reinterpret_cast<const float*>(source);
        const float* end = reinterpret_cast<const float*>(sourceEnd);
        const uint32_t color = uint32_t(flags >> 32);
        const bool normal = flags & kTransformGenerateNormal, tangent = flags & kTransformGenerateTangent;
        if (normal && tangent)
            (simd ? &TransformSpriteVertices<VertexChannels::kXYZNT, true>
                  : &TransformSpriteVertices<VertexChannels::kXYZNT, false>)(begin, end, matrix, out, color);
        else if (normal)
            (simd ? &TransformSpriteVertices<VertexChannels::kXYZN, true>
                  : &TransformSpriteVertices<VertexChannels::kXYZN, false>)(begin, end, matrix, out, color);
        else
            (simd ? &TransformSpriteVertices<VertexChannels::kXYZ, true>
                  : &TransformSpriteVertices<VertexChannels::kXYZ, false>)(begin, end, matrix, out, color);
        return;
    }
    // A size of 23 is the largest that still means five words (23 / 4 = 5), the last entry of the
    // table. The colour bits are masked out of the test because they have no effect unless the
    // colour is to be written.
    if (!needsGeneric && extraSize <= 23 && (flags & 0xFFFFFFFFull) == 0)
    {
        const uint32_t words = extraSize / 4;
        (simd ? kPlainRoutines<true> : kPlainRoutines<false>)[words](source, sourceEnd, extra, matrix, out,
                                                                     int(sourceStride));
        return;
    }
    // Mirroring, sprite orientation and the inverse transpose do not take part in the choice of
    // loop, as TransformGeneric applies them in its setup whichever instance runs.
    kGenericLoops[flags & 3][(flags & 0x78) != 0 ? 1 : 0](out, matrix, count, source, sourceStride, extra, extraStride,
                                                          extraSize / 4, flags);
}
