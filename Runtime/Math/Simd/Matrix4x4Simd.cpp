/*
 * Copies, transposes and multiplies column-major 4x4 matrices, in SSE and in plain loops. The SSE
 * functions load whole matrices into registers, compute there and store last; the scalar products
 * and transpose build their result in a local array. Either way an output may be one of the
 * operands.
 */
#include "Runtime/Math/Simd/Matrix4x4Simd.h"

#include <smmintrin.h>

#include <cstring>

namespace
{
struct Columns
{
    __m128 c[4];
};

inline Columns Load(const Matrix4x4f* m)
{
    // Unaligned loads, so a matrix needs no 16-byte alignment.
    const float* p = m->m_Data;
    return {{_mm_loadu_ps(p), _mm_loadu_ps(p + 4), _mm_loadu_ps(p + 8), _mm_loadu_ps(p + 12)}};
}

inline void Store(const Columns& m, Matrix4x4f* out)
{
    float* p = out->m_Data;
    _mm_storeu_ps(p, m.c[0]);
    _mm_storeu_ps(p + 4, m.c[1]);
    _mm_storeu_ps(p + 8, m.c[2]);
    _mm_storeu_ps(p + 12, m.c[3]);
}

// Column j of a * b is the sum over k of column k of a times the broadcast element b(k, j).
inline __m128 MultiplyColumn(const Columns& a, __m128 bColumn)
{
    __m128 r = _mm_mul_ps(a.c[0], _mm_shuffle_ps(bColumn, bColumn, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(a.c[1], _mm_shuffle_ps(bColumn, bColumn, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(a.c[2], _mm_shuffle_ps(bColumn, bColumn, _MM_SHUFFLE(2, 2, 2, 2))));
    r = _mm_add_ps(r, _mm_mul_ps(a.c[3], _mm_shuffle_ps(bColumn, bColumn, _MM_SHUFFLE(3, 3, 3, 3))));
    return r;
}

inline Columns Multiply(const Columns& a, const Columns& b)
{
    return {
        {MultiplyColumn(a, b.c[0]), MultiplyColumn(a, b.c[1]), MultiplyColumn(a, b.c[2]), MultiplyColumn(a, b.c[3])}};
}

void MultiplyScalar(const float* a, const float* b, float* out)
{
    float r[16];
    for (int j = 0; j < 4; ++j)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Row i, column j. For i = 2, j = 1, r[6] = a[2] * b[4] + a[6] * b[5] + a[10] * b[6] +
            // a[14] * b[7], summed in the same order as MultiplyColumn.
            r[4 * j + i] =
                a[i] * b[4 * j] + a[4 + i] * b[4 * j + 1] + a[8 + i] * b[4 * j + 2] + a[12 + i] * b[4 * j + 3];
        }
    }
    std::memcpy(out, r, sizeof(r));
}
} // namespace

void CopyMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst)
{
    Store(Load(src), dst);
}

void TransposeMatrix4x4(const Matrix4x4f* src, Matrix4x4f* dst)
{
    Columns m = Load(src);
    _MM_TRANSPOSE4_PS(m.c[0], m.c[1], m.c[2], m.c[3]);
    Store(m, dst);
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    Store(Multiply(Load(a), Load(b)), out);
}

// An output shifted against an input does not work: with out = a + 1, storing out[0] would
// overwrite a[1] before it is read.
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    // Both operands are loaded before the result is stored, so out may alias either array.
    for (int i = 0; i < count; ++i)
        Store(Multiply(Load(a + i), Load(b + i)), out + i);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count)
{
    // Loaded once before any store, whereas the scalar form reads base again for each element, so
    // out must not overlap base.
    const Columns baseColumns = Load(base);
    for (int i = 0; i < count; ++i)
        Store(Multiply(Multiply(baseColumns, Load(a + i)), Load(b + i)), out + i);
}

void CopyMatrix4x4_Scalar(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // memmove also allows src and dst to be the same matrix.
    std::memmove(dst->m_Data, src->m_Data, sizeof(dst->m_Data));
}

void TransposeMatrix4x4_Scalar(const Matrix4x4f* src, Matrix4x4f* dst)
{
    // Writing straight to dst would destroy elements still to be read when src is dst.
    float r[16];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            r[4 * i + j] = src->m_Data[4 * j + i];
    }
    std::memcpy(dst->m_Data, r, sizeof(r));
}

void MultiplyMatrices4x4_Scalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    MultiplyScalar(a->m_Data, b->m_Data, out->m_Data);
}

void MultiplyMatrixArray4x4_Scalar(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
        MultiplyScalar(a[i].m_Data, b[i].m_Data, out[i].m_Data);
}

void MultiplyMatrixArrayWithBase4x4_Scalar(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b,
                                           Matrix4x4f* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        float tmp[16];
        // The partial product goes to tmp, so b[i] is still intact for the second product when out
        // is b.
        MultiplyScalar(base->m_Data, a[i].m_Data, tmp);
        MultiplyScalar(tmp, b[i].m_Data, out[i].m_Data);
    }
}
