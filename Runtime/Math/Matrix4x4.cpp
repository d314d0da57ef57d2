/*
 * Builds, multiplies, inverts and classifies column-major 4x4 matrices, with element (r, c) at
 * index 4c + r and the translation in elements 12 to 14. The setters overwrite the whole matrix,
 * while ScaleAxes and Translate multiply on the right and so act before the existing transform.
 * Two inversions exist: a general elimination with row exchanges, and a shorter one for matrices
 * whose bottom row is 0, 0, 0, 1. Both report a failure by returning false and filling the output
 * with zeros. The array functions at the end apply one matrix to vectors laid out at any byte
 * stride.
 */
#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

#include <algorithm>
#include <cstring>
#include <utility>

constinit const Matrix4x4f Matrix4x4f::identity({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    return CopyFrom(identity);
}

Matrix4x4f& Matrix4x4f::CopyFrom(const Matrix4x4f& other)
{
    // The move form permits other to be this matrix.
    std::memmove(m_Data, other.m_Data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    const float* s = m.GetPtr();
    const float data[16] = {s[0], s[1], s[2], 0, s[3], s[4], s[5], 0, s[6], s[7], s[8], 0, 0, 0, 0, 1};
    std::memcpy(m_Data, data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    const float data[16] = {s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1};
    std::memcpy(m_Data, data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    const float data[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t.x, t.y, t.z, 1};
    std::memcpy(m_Data, data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    // The vectors become rows. For an orthonormal basis this is the inverse of what SetBasis
    // builds.
    const float data[16] = {x.x, y.x, z.x, 0, x.y, y.y, z.y, 0, x.z, y.z, z.z, 0, 0, 0, 0, 1};
    std::memcpy(m_Data, data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& p, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    const float data[16] = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, p.x, p.y, p.z, 1};
    std::memcpy(m_Data, data, sizeof(m_Data));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& t, const Quaternionf& q)
{
    // Only the translation is written here afterwards; the rest of the matrix is what
    // QuaternionToMatrix leaves.
    QuaternionToMatrix(q, *this);
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    QuaternionToMatrix(q, *this);
    // Scaling the columns of the rotation puts the scale first: a point is scaled, then rotated,
    // then moved.
    for (int i = 0; i < 3; ++i)
    {
        m_Data[i] *= s.x;
        m_Data[4 + i] *= s.y;
        m_Data[8 + i] *= s.z;
    }
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& t, const Quaternionf& q)
{
    // The inverse of "rotate, then move by t" is "move by -t, then rotate back". Translate
    // multiplies on the right, which gives that order. The conjugate is the inverse rotation only
    // for a unit quaternion.
    QuaternionToMatrix(Conjugate(q), *this);
    return Translate(-t);
}

Matrix4x4f& Matrix4x4f::ScaleAxes(const Vector3f& s)
{
    for (int r = 0; r < 4; ++r)
    {
        m_Data[r] *= s.x;
        m_Data[4 + r] *= s.y;
        m_Data[8 + r] *= s.z;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Only the last column changes, because the other columns of a translation matrix are those of
    // the identity. All four rows take part, so projective matrices work as well.
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    std::swap(m_Data[1], m_Data[4]);
    std::swap(m_Data[2], m_Data[8]);
    std::swap(m_Data[3], m_Data[12]);
    std::swap(m_Data[6], m_Data[9]);
    std::swap(m_Data[7], m_Data[13]);
    std::swap(m_Data[11], m_Data[14]);
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& other)
{
    MultiplyMatrices4x4InPlace(*this, other);
    return *this;
}

void MultiplyMatrices4x4InPlace(Matrix4x4f& a, const Matrix4x4f& b)
{
    // Formed in a temporary so that b may be a itself.
    float result[16];
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            float sum = a.m_Data[r] * b.m_Data[4 * c];
            for (int k = 1; k < 4; ++k)
                sum += a.m_Data[4 * k + r] * b.m_Data[4 * c + k];
            result[4 * c + r] = sum;
        }
    }
    std::memcpy(a.m_Data, result, sizeof(result));
}

// Treats the bottom row of both inputs as 0, 0, 0, 1 without reading it. Elements of out are
// written while a and b are still being read, so out must be neither of them.
void MultiplyAffineMatrices(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            float sum = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            // Only the last column of b has a 1 in its bottom row, so a's translation is added
            // there alone.
            out.Get(r, c) = c == 3 ? a.Get(r, 3) + sum : sum;
        }
    }
    out.m_Data[3] = 0.0f;
    out.m_Data[7] = 0.0f;
    out.m_Data[11] = 0.0f;
    out.m_Data[15] = 1.0f;
}

// Gauss elimination with partial pivoting: row operations that turn the left half into the
// identity turn the right half into the inverse.
bool Matrix4x4f::InvertFull(Matrix4x4f& out) const
{
    // Rows of the 4x8 augmented matrix [M | I]; copied first so that out may be this matrix.
    float rows[4][8];
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            rows[i][j] = Get(i, j);
            rows[i][4 + j] = i == j ? 1.0f : 0.0f;
        }
    }
    // Row exchanges swap these pointers and leave the floats in place.
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];

    auto fail = [&out]()
    {
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    };

    // Column 0.
    if (std::fabs(r3[0]) > std::fabs(r2[0]))
        std::swap(r3, r2);
    // Together with the comparison before it and the one after it, this carries the largest entry
    // of the column up to r0. Dividing by the largest entry keeps every factor m within -1..1.
    if (std::fabs(r2[0]) > std::fabs(r1[0]))
        std::swap(r2, r1);
    if (std::fabs(r1[0]) > std::fabs(r0[0]))
        std::swap(r1, r0);
    // After the exchanges the pivot is 0 only if the whole column is. The test is exact, so a
    // nearly singular matrix is still inverted, with large results.
    if (r0[0] == 0.0f)
        return fail();
    // Has to follow the exchanges, since it copies the row pointers as they stand now.
    float* lower[3] = {r1, r2, r3};
    for (float* r : lower)
    {
        float m = r[0] / r0[0];
        // Column 0 is not cleared in memory, because no later step reads it.
        for (int j = 1; j < 4; ++j)
            r[j] -= m * r0[j];
        for (int j = 4; j < 8; ++j)
        {
            // The right half starts as the identity, so many of its entries are still zero and
            // have nothing to subtract.
            if (r0[j] != 0.0f)
                r[j] -= m * r0[j];
        }
    }

    // Column 1.
    if (std::fabs(r3[1]) > std::fabs(r2[1]))
        std::swap(r3, r2);
    if (std::fabs(r2[1]) > std::fabs(r1[1]))
        std::swap(r2, r1);
    if (r1[1] == 0.0f)
        return fail();
    // Row 0 is left out: its entries above the diagonal are removed during back substitution.
    float* lower2[2] = {r2, r3};
    for (float* r : lower2)
    {
        float m = r[1] / r1[1];
        r[2] -= m * r1[2];
        r[3] -= m * r1[3];
        for (int j = 4; j < 8; ++j)
        {
            if (r1[j] != 0.0f)
                r[j] -= m * r1[j];
        }
    }

    // Column 2.
    if (std::fabs(r3[2]) > std::fabs(r2[2]))
        std::swap(r3, r2);
    if (r2[2] == 0.0f)
        return fail();
    {
        float m = r3[2] / r2[2];
        for (int j = 3; j < 8; ++j)
            r3[j] -= m * r2[j];
    }

    if (r3[3] == 0.0f)
        return fail();

    // Back substitution.
    float s = 1.0f / r3[3];
    // Row 3 is finished first. Its multiples then clear column 3 in the other rows, row 2 clears
    // column 2 and row 1 clears column 1, so each step uses only finished rows. Just the right
    // half is updated.
    for (int j = 4; j < 8; ++j)
        r3[j] *= s;
    float m2 = r2[3];
    s = 1.0f / r2[2];
    for (int j = 4; j < 8; ++j)
        r2[j] = s * (r2[j] - r3[j] * m2);
    float m1 = r1[3];
    for (int j = 4; j < 8; ++j)
        r1[j] -= r3[j] * m1;
    float m0 = r0[3];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r3[j] * m0;

    m1 = r1[2];
    s = 1.0f / r1[1];
    for (int j = 4; j < 8; ++j)
        r1[j] = s * (r1[j] - r2[j] * m1);
    m0 = r0[2];
    for (int j = 4; j < 8; ++j)
        r0[j] -= r2[j] * m0;

    m0 = r0[1];
    s = 1.0f / r0[0];
    for (int j = 4; j < 8; ++j)
        r0[j] = s * (r0[j] - r1[j] * m0);

    // The pointers now follow pivot order, which is the row order of the inverse, so the exchanges
    // need no undoing.
    const float* result[4] = {r0, r1, r2, r3};
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            out.Get(i, j) = result[i][4 + j];
    }
    return true;
}

bool Matrix4x4f::InvertAffine(Matrix4x4f& out) const
{
    const float* a = m_Data;
    // The six products of the 3x3 determinant, split by sign to keep cancellation visible.
    float pos = 0.0f, neg = 0.0f;
    // Each product goes to the sum of its own sign, and the two sums meet in a single addition
    // below.
    const float plus[3] = {a[0] * a[5] * a[10], a[1] * a[6] * a[8], a[2] * a[4] * a[9]};
    for (float t : plus)
    {
        if (t >= 0.0f)
            pos += t;
        else
            neg += t;
    }
    // These three products enter the determinant negatively, so a positive one lowers neg and the
    // others raise pos.
    const float minus[3] = {a[5] * a[2] * a[8], a[1] * a[4] * a[10], a[0] * a[6] * a[9]};
    for (float t : minus)
    {
        if (t > 0.0f)
            neg -= t;
        else
            pos -= t;
    }
    float det = pos + neg;
    // The limit on the square means a determinant of about 3.2e-13 in size. A uniform scale of
    // 0.0001 has 1e-12 and passes; 0.00005 has 1.25e-13 and fails.
    if (static_cast<double>(det * det) < 1e-25)
    {
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    }

    float k = 1.0f / det;
    // Elements are written while the source is still being read, so unlike InvertFull this needs
    // an out that is a different matrix.
    float* o = out.m_Data;
    o[0] = k * (a[5] * a[10] - a[6] * a[9]);
    o[4] = -k * (a[4] * a[10] - a[6] * a[8]);
    o[8] = k * (a[4] * a[9] - a[5] * a[8]);
    o[1] = -k * (a[1] * a[10] - a[2] * a[9]);
    o[5] = k * (a[0] * a[10] - a[2] * a[8]);
    o[9] = -k * (a[0] * a[9] - a[1] * a[8]);
    o[2] = k * (a[1] * a[6] - a[2] * a[5]);
    o[6] = -k * (a[0] * a[6] - a[2] * a[4]);
    o[10] = k * (a[0] * a[5] - a[1] * a[4]);
    // The new translation is the old one sent through the inverted 3x3 block and negated, so that
    // block has to be complete first.
    o[12] = -(o[0] * a[12] + o[4] * a[13] + o[8] * a[14]);
    o[13] = -(o[1] * a[12] + o[5] * a[13] + o[9] * a[14]);
    o[14] = -(o[2] * a[12] + o[6] * a[13] + o[10] * a[14]);
    o[3] = 0.0f;
    o[7] = 0.0f;
    o[11] = 0.0f;
    o[15] = 1.0f;
    return true;
}

float Matrix4x4f::GetDeterminant() const
{
    // Sums in double, which limits the loss when large terms cancel, and rounds to float once at
    // the end.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);
    }
    // Leibniz expansion over the 24 permutations of the columns.
    static constexpr int kPermutations[24][4] = {
        {0, 1, 2, 3}, {0, 1, 3, 2}, {0, 2, 1, 3}, {0, 2, 3, 1}, {0, 3, 1, 2}, {0, 3, 2, 1}, {1, 0, 2, 3}, {1, 0, 3, 2},
        {1, 2, 0, 3}, {1, 2, 3, 0}, {1, 3, 0, 2}, {1, 3, 2, 0}, {2, 0, 1, 3}, {2, 0, 3, 1}, {2, 1, 0, 3}, {2, 1, 3, 0},
        {2, 3, 0, 1}, {2, 3, 1, 0}, {3, 0, 1, 2}, {3, 0, 2, 1}, {3, 1, 0, 2}, {3, 1, 2, 0}, {3, 2, 0, 1}, {3, 2, 1, 0}};
    double det = 0.0;
    for (const auto& p : kPermutations)
    {
        // An odd number of inversions makes the term negative: {1, 0, 2, 3} has one and is
        // subtracted, {1, 2, 0, 3} has two and is added.
        int inversions = 0;
        for (int i = 0; i < 4; ++i)
        {
            for (int j = i + 1; j < 4; ++j)
                inversions += p[i] > p[j];
        }
        double term = m[0][p[0]] * m[1][p[1]] * m[2][p[2]] * m[3][p[3]];
        det += (inversions & 1) ? -term : term;
    }
    return static_cast<float>(det);
}

ScaleClass Matrix4x4f::ComputeScaleClass(float epsilon) const
{
    float sx = SqrMagnitude(GetAxisX());
    float sy = SqrMagnitude(GetAxisY());
    float sz = SqrMagnitude(GetAxisZ());
    float minSq = std::min(sx, std::min(sy, sz));
    float maxSq = std::max(sx, std::max(sy, sz));
    // Here epsilon bounds the squared axis lengths; in the uniform test below it bounds the ratio
    // of the longest to the shortest length.
    if (minSq >= 1.0f - epsilon && maxSq <= 1.0f + epsilon)
        return kNoScale;
    // A collapsed axis counts as non-uniform and must leave before the division by its length.
    if (minSq == 0.0f)
        return kNonUniformScale;
    // Axis lengths 2, 2, 2 have ratio 1 and are uniform; 1, 1, 2 have ratio 2 and are not.
    if (std::sqrt(maxSq) / std::sqrt(minSq) < 1.0f + epsilon)
        return kUniformScale;
    return kNonUniformScale;
}

Vector3f Matrix4x4f::GetLossyScale() const
{
    Vector3f x = GetAxisX(), y = GetAxisY(), z = GetAxisZ();
    Vector3f scale(Magnitude(x), Magnitude(y), Magnitude(z));
    // A negative triple product reveals mirroring but not which axis caused it, so x takes the
    // sign: a scale of (1, -1, 1) comes back as (-1, 1, 1).
    if (Dot(Cross(x, y), z) < 0.0f)
        scale.x = -scale.x;
    return scale;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; ++i)
    {
        // The negated form makes a NaN difference count as unequal, which includes two equal
        // infinities.
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= epsilon))
            return false;
    }
    return true;
}

void TransformDirections(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count)
{
    TransformDirectionsStrided(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                                int count)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        // Copying through a local vector puts no alignment demand on the buffers, and with equal
        // strides in and out may be the same memory.
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}

void TransformPointsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                            int count)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        // Differs from the direction version only in calling MultiplyPoint3 for each element.
        v = m.MultiplyPoint3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}
