/*
 * Checks matrix construction, products, inverses and vector helpers, and compares the SIMD kernels
 * with their scalar forms. Matrices are stored by columns, while FromRows takes them as written on
 * paper. Expected values come from a second route, such as an explicit product or a full inverse.
 * Several tests pass the same matrix as input and output, so a routine must read its operands
 * before overwriting them.
 */
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/Matrix4x4Simd.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Takes the elements row by row and stores them through Get(row, column). The fifth value, i = 4,
// goes to row 1, column 0, which is m_Data[1].
Matrix4x4f FromRows(std::initializer_list<float> rowMajor)
{
    Matrix4x4f m;
    int i = 0;
    for (float v : rowMajor)
    {
        m.Get(i / 4, i % 4) = v;
        ++i;
    }
    return m;
}

Matrix4x4f Diagonal(float a, float b, float c, float d)
{
    return FromRows({a, 0, 0, 0, 0, b, 0, 0, 0, 0, c, 0, 0, 0, 0, d});
}

bool IsAllZero(const Matrix4x4f& m)
{
    for (float v : m.m_Data)
    {
        if (v != 0.0f)
            return false;
    }
    return true;
}

// A general affine matrix with rotation, non-uniform scale and translation.
Matrix4x4f SampleTRS()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(1, -2, 3), Normalize(Quaternionf(0.2f, -0.4f, 0.1f, 0.9f)), Vector3f(2, 0.5f, 3));
    return m;
}

// Works on a copy of a, so both operands survive and a test can use them again.
Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r = a;
    MultiplyMatrices4x4InPlace(r, b);
    return r;
}
} // namespace

TEST(Matrix4x4, ConstructionWritesTheDocumentedElements)
{
    const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9), p(10, 11, 12);
    Matrix4x4f m;
    std::memset(m.m_Data, 0xFF, sizeof(m.m_Data)); // NaN garbage must be overwritten

    m.SetPositionAndBasis(p, x, y, z);
    // Each basis vector fills one column of four, with the position in the last. The bitwise
    // comparison also rejects a stray NaN or a negative zero.
    const float expected[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    EXPECT_EQ(0, std::memcmp(m.m_Data, expected, sizeof(expected)));

    Matrix4x4f t;
    t.SetBasisTransposed(x, y, z);
    Matrix4x4f b;
    b.SetBasis(x, y, z);
    b.Transpose();
    EXPECT_TRUE(CompareApproximately(t, b, 0.0f));

    Matrix3x3f m3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    std::memset(m.m_Data, 0xFF, sizeof(m.m_Data));
    m.FromMatrix3x3(m3);
    // The 3x3 constructor takes rows, so its first column, 1, 4, 7, comes first in memory. The
    // remaining elements are those of the identity.
    const float widened[16] = {1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1};
    EXPECT_EQ(0, std::memcmp(m.m_Data, widened, sizeof(widened)));
}

TEST(Matrix4x4, ScaleAxesAndTranslateArePostMultiplications)
{
    const Matrix4x4f m = SampleTRS();
    Matrix4x4f scaled = m;
    scaled.ScaleAxes(Vector3f(2, 3, 4));
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 3, 4));
    // The scale stands on the right of the product, so it applies in the matrix's local space,
    // before its rotation and translation.
    EXPECT_TRUE(CompareApproximately(scaled, Product(m, s), 1e-5f));

    Matrix4x4f moved = m;
    moved.Translate(Vector3f(-1, 5, 2));
    Matrix4x4f t;
    t.SetTranslate(Vector3f(-1, 5, 2));
    EXPECT_TRUE(CompareApproximately(moved, Product(m, t), 1e-5f));
}

TEST(Matrix4x4, InPlaceProductAcceptsItselfAsOperand)
{
    Matrix4x4f m = SampleTRS();
    const Matrix4x4f copy = m;
    // Both operands and the destination are the same object. The expected result is computed from
    // the untouched copy.
    MultiplyMatrices4x4InPlace(m, m);
    Matrix4x4f expected;
    MultiplyMatrices4x4_Scalar(&copy, &copy, &expected);
    EXPECT_TRUE(CompareApproximately(m, expected, 1e-5f));
}

TEST(Matrix4x4, InvertFullOfGeneralMatrixGivesIdentityProduct)
{
    // A projective matrix: row 3 is not (0, 0, 0, 1), so only the full inverse applies.
    Matrix4x4f m = FromRows({2, 1, 0, 3, 0, 1, 4, 1, 1, 0, 3, 2, 0.5f, 2, 1, 1});
    Matrix4x4f inv;
    ASSERT_TRUE(m.InvertFull(inv));
    EXPECT_TRUE(CompareApproximately(Product(m, inv), Matrix4x4f::identity, 1e-5f));

    // out may be the source.
    ASSERT_TRUE(m.InvertFull(m));
    // Zero tolerance: inverting in place must give exactly the same floats as writing to a
    // separate matrix.
    EXPECT_TRUE(CompareApproximately(m, inv, 0.0f));
}

TEST(Matrix4x4, InvertFullOfPermutationIsItsTranspose)
{
    // The element at row 0, column 0 is zero, so an elimination has to exchange rows before it can
    // divide by a pivot. The inverse consists of zeros and ones and can be compared exactly.
    const Matrix4x4f p = FromRows({0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0});
    Matrix4x4f inv;
    ASSERT_TRUE(p.InvertFull(inv));
    Matrix4x4f t = p;
    t.Transpose();
    EXPECT_TRUE(CompareApproximately(inv, t, 0.0f));
}

TEST(Matrix4x4, InvertFullOfSingularMatrixFailsWithZeros)
{
    const Matrix4x4f cases[] = {
        FromRows({0, 1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 13, 14, 15}), // zero first column
        FromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 1, 0, 1, 0}),      // dependent rows
        Diagonal(1, 1, 1, 0),
    };
    for (const Matrix4x4f& m : cases)
    {
        // Starts as the identity so that the zero check proves the failed call wrote to the
        // output.
        Matrix4x4f out = Matrix4x4f::identity;
        EXPECT_FALSE(m.InvertFull(out));
        EXPECT_TRUE(IsAllZero(out));
    }
}

TEST(Matrix4x4, InvertAffineMatchesFullInverseAndRefusesTinyDeterminants)
{
    const Matrix4x4f m = SampleTRS();
    Matrix4x4f affine, full;
    ASSERT_TRUE(m.InvertAffine(affine));
    ASSERT_TRUE(m.InvertFull(full));
    EXPECT_TRUE(CompareApproximately(affine, full, 1e-5f));

    Matrix4x4f out = Matrix4x4f::identity;
    // The limit applies to the squared determinant and lies between 1e-26, which is refused, and
    // 1e-24, which is accepted.
    EXPECT_FALSE(Diagonal(1e-13f, 1, 1, 1).InvertAffine(out)); // det^2 = 1e-26
    EXPECT_TRUE(IsAllZero(out));
    EXPECT_TRUE(Diagonal(1e-12f, 1, 1, 1).InvertAffine(out)); // det^2 = 1e-24
    EXPECT_FLOAT_EQ(1e12f, out[0]);
}

// In the last case the products are 8193 * 8190 = 67100670 and 8191 * 8192 = 67100672. Floats of
// that size are 4 apart, so single precision would round both to the same number and lose the
// difference of -2.
TEST(Matrix4x4, DeterminantInDoublePrecision)
{
    EXPECT_FLOAT_EQ(24.0f, Diagonal(1, 2, 3, 4).GetDeterminant());
    const Matrix4x4f swapRows = FromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    EXPECT_FLOAT_EQ(-1.0f, swapRows.GetDeterminant());
    // Both products exceed float precision; only a double evaluation keeps their difference.
    EXPECT_EQ(-2.0f, FromRows({8193, 8191, 0, 0, 8192, 8190, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).GetDeterminant());
}

TEST(Matrix4x4, ScaleClassAndLossyScale)
{
    Matrix4x4f rotation;
    // The translation is there to show that it does not affect the scale class.
    rotation.SetTR(Vector3f(5, 6, 7), Normalize(Quaternionf(0.3f, 0.1f, -0.2f, 0.9f)));
    Matrix4x4f zeroColumn = Diagonal(1, 0, 1, 1);
    const struct
    {
        Matrix4x4f m;
        ScaleClass expected;
    } cases[] = {
        {rotation, kNoScale},
        {Diagonal(2, 2, 2, 1), kUniformScale},
        {Diagonal(1, 1, 2, 1), kNonUniformScale},
        {zeroColumn, kNonUniformScale},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.m.ComputeScaleClass(0.00001f));

    EXPECT_TRUE(CompareApproximately(Vector3f(-2, 3, 4), Diagonal(-2, 3, 4, 1).GetLossyScale()));
    // A mirrored matrix reports its negative sign on x, whichever axis was flipped: the signs (2,
    // -3, 4) come back as (-2, 3, 4).
    EXPECT_TRUE(CompareApproximately(Vector3f(-2, 3, 4), Diagonal(2, -3, 4, 1).GetLossyScale()));
}

TEST(Matrix4x4, AffineProductIgnoresRowThree)
{
    Matrix4x4f a = SampleTRS(), b;
    b.SetTRS(Vector3f(-3, 1, 0.5f), Normalize(Quaternionf(-0.5f, 0.5f, 0.5f, 0.5f)), Vector3f(1, 2, 1));
    // Computed before the garbage is written, because the full product does read row 3. Elements 3
    // and 7 are the row 3 entries of the first two columns.
    Matrix4x4f expected = Product(a, b);
    a[3] = 7.0f; // garbage in the projective row must not be read
    b[7] = 9.0f;
    Matrix4x4f out;
    MultiplyAffineMatrices(a, b, out);
    EXPECT_TRUE(CompareApproximately(out, expected, 1e-5f));
}

TEST(Matrix4x4, ArrayTransformsHonourStridesAndCount)
{
    const Matrix4x4f m = SampleTRS();
    // The padding makes the input stride larger than that of the tightly packed output, so mixing
    // up the two strides gives wrong points.
    struct Vertex
    {
        Vector3f position;
        float pad;
    };
    Vertex in[3] = {{{1, 2, 3}, 0}, {{-1, 0, 4}, 0}, {{0.5f, 0.5f, -2}, 0}};
    Vector3f points[3], directions[3];
    TransformPointsStrided(m, in, sizeof(Vertex), points, sizeof(Vector3f), 3);
    TransformDirectionsStrided(m, in, sizeof(Vertex), directions, sizeof(Vector3f), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(CompareApproximately(m.MultiplyPoint3(in[i].position), points[i]));
        EXPECT_TRUE(CompareApproximately(m.MultiplyVector3(in[i].position), directions[i]));
    }

    Vector3f untouched[1] = {{42, 42, 42}};
    TransformDirections(m, &in[0].position, untouched, 0);
    // A negative count behaves like zero, and the output stays untouched.
    TransformDirections(m, &in[0].position, untouched, -3);
    EXPECT_EQ(Vector3f(42, 42, 42), untouched[0]);
}

TEST(Matrix4x4, VectorHelpers)
{
    Vector3f a(0, 0, 0), b(0, 3, 0);
    // A zero first vector has no direction to normalize, so it is replaced by the x axis. The
    // second is then made perpendicular to it and scaled to unit length.
    OrthoNormalizeVectors(a, b);
    EXPECT_EQ(Vector3f(1, 0, 0), a);
    EXPECT_TRUE(CompareApproximately(Vector3f(0, 1, 0), b));

    Vector3f c(0, 0, 2), d(0, 0, 5); // parallel: b is replaced by a perpendicular unit vector
    OrthoNormalizeVectors(c, d);
    EXPECT_EQ(PerpendicularUnitVector(c), d);
    EXPECT_NEAR(0.0f, Dot(c, d), 1e-6f);

    float reciprocal;
    // Squaring 1e30 overflows a float, so the vector must be scaled down before its length is
    // taken. The length is 1.414e30 and its reciprocal 0.707e-30.
    Vector3f huge = NormalizeRobust(Vector3f(1e30f, 1e30f, 0), reciprocal, 1e-6f);
    EXPECT_TRUE(CompareApproximately(Vector3f(0.70710677f, 0.70710677f, 0), huge));
    EXPECT_NEAR(0.70710677e-30f, reciprocal, 1e-36f);

    Vector3f tiny = NormalizeRobust(Vector3f(1e-7f, 0, 0), reciprocal, 1e-6f);
    // A length of 1e-7 is below the 1e-6 limit. The result is then the y axis, and a reciprocal of
    // 0 lets the caller recognise the fallback.
    EXPECT_EQ(Vector3f(0, 1, 0), tiny);
    EXPECT_EQ(0.0f, reciprocal);

    float inv, largest;
    Vector3f v = NormalizeByLargestComponent(Vector3f(3, -4, 0), inv, largest, 1e-6f);
    EXPECT_TRUE(CompareApproximately(Vector3f(0.6f, -0.8f, 0), v));
    // The largest component is reported by magnitude, so -4 gives 4.
    EXPECT_EQ(4.0f, largest);
}

TEST(Matrix4x4Simd, KernelsMatchScalarFormsIncludingAliasing)
{
    Matrix4x4f a[3], b[3], base = SampleTRS();
    for (int i = 0; i < 3; ++i)
    {
        a[i].SetTRS(Vector3f(float(i), 1, 2), Normalize(Quaternionf(0.1f * i, 0.2f, 0.3f, 1)), Vector3f(1, 2, 3));
        // These matrices have a general row 3, so a kernel that assumed affine input would fail.
        b[i] = FromRows({1, 2, 3, 4, 0, 1, 0.5f * i, 2, 3, 0, 1, 1, 0.1f, 0.2f, 0.3f, 1});
    }

    Matrix4x4f simd[3], scalar[3];
    MultiplyMatrixArray4x4(a, b, simd, 3);
    MultiplyMatrixArray4x4_Scalar(a, b, scalar, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(CompareApproximately(simd[i], scalar[i], 1e-4f)) << i;

    // With base, and with out = a as the skinned-mesh renderer calls it (count 1).
    Matrix4x4f expected;
    // The scalar result is taken first because the SIMD call below overwrites a[0], one of its own
    // inputs.
    MultiplyMatrixArrayWithBase4x4_Scalar(&base, a, b, &expected, 1);
    EXPECT_TRUE(CompareApproximately(expected, Product(Product(base, a[0]), b[0]), 1e-4f));
    MultiplyMatrixArrayWithBase4x4(&base, a, b, a, 1);
    EXPECT_TRUE(CompareApproximately(a[0], expected, 1e-4f));

    Matrix4x4f m = b[1];
    MultiplyMatrices4x4(&m, &m, &m);
    EXPECT_TRUE(CompareApproximately(m, Product(b[1], b[1]), 1e-4f));

    Matrix4x4f t = b[2], tScalar;
    TransposeMatrix4x4(&t, &t);
    // Reads the untouched b[2], since t has already been transposed in place.
    TransposeMatrix4x4_Scalar(&b[2], &tScalar);
    EXPECT_TRUE(CompareApproximately(t, tScalar, 0.0f));
    Matrix4x4f copy;
    CopyMatrix4x4(&b[2], &copy);
    EXPECT_EQ(0, std::memcmp(copy.m_Data, b[2].m_Data, sizeof(copy.m_Data)));
}
