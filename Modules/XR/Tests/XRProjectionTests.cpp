// Display providers' view projections to camera matrices, and the four-float comparison.

#include "Modules/XR/XRProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Kind 0 marks the first four floats as tangents, in the order left, right, top, bottom. Each is
// multiplied by the near distance to give an edge of the frustum.
XRViewProjection Tangents(float left, float right, float top, float bottom)
{
    XRViewProjection projection;
    projection.kind = 0;
    projection.data[0] = left;
    projection.data[1] = right;
    projection.data[2] = top;
    projection.data[3] = bottom;
    // Bytes after the tangents are not read.
    for (int i = 4; i < 16; ++i)
        projection.data[i] = 99.0f;
    return projection;
}

// Compares exactly, with no tolerance, so a frustum that merely comes close to the identity does
// not pass; an element that is NaN also gives false.
bool IsIdentity(const Matrix4x4f& m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (m.Get(row, column) != (row == column ? 1.0f : 0.0f))
                return false;
    return true;
}

// Checks the matrix written through a pointer against known elements, and the returned one for
// exact equality with it.
TEST(XRProjectionTest, TangentsBecomeAFrustumAndBothEntryPointsAgree)
{
    const XRViewProjection projection = Tangents(-1, 1, 1, -1);
    Matrix4x4f written;
    ProjectionToMatrix(projection, 1.0f, 3.0f, &written);
    const Matrix4x4f returned = ProjectionToMatrix(projection, 1.0f, 3.0f);
    struct Element
    {
        int row, column;
        float value;
    };
    // With near 1, far 3 and tangents of 1 either way: (2,2) is -(3 + 1) / (3 - 1) = -2, and (2,3)
    // is -2 * 3 * 1 / (3 - 1) = -3.
    const Element elements[] = {{0, 0, 1},  {1, 1, 1},  {0, 2, 0}, {1, 2, 0}, {2, 2, -2},
                                {2, 3, -3}, {3, 2, -1}, {3, 3, 0}, {0, 3, 0}, {1, 0, 0}};
    for (const Element& e : elements)
    {
        EXPECT_FLOAT_EQ(e.value, written.Get(e.row, e.column)) << e.row << "," << e.column;
        EXPECT_EQ(written.Get(e.row, e.column), returned.Get(e.row, e.column)) << e.row << "," << e.column;
    }
    // An off-centre frustum: left 0.5 and right 1.5 at near 2 shift the centre.
    const Matrix4x4f shifted = ProjectionToMatrix(Tangents(0.25f, 0.75f, 0.5f, -0.5f), 2.0f, 10.0f);
    // 2 * near / (right - left) = 4 / (1.5 - 0.5) = 4, and for the element below (right + left) /
    // (right - left) = 2 / 1 = 2. Top and bottom are 1 and -1 at near 2, so (1,1) is 4 / 2 = 2.
    EXPECT_FLOAT_EQ(4.0f, shifted.Get(0, 0));
    EXPECT_FLOAT_EQ(2.0f, shifted.Get(0, 2));
    EXPECT_FLOAT_EQ(2.0f, shifted.Get(1, 1));
}

TEST(XRProjectionTest, UnsetTangentsAndUnknownKindsGiveTheIdentityAndMatricesPassThrough)
{
    // Four tangents this close to zero count as not set. In the next line a single one of 0.0002
    // is enough to leave that case.
    EXPECT_TRUE(IsIdentity(ProjectionToMatrix(Tangents(0.00005f, -0.00005f, 0.00005f, 0.00005f), 1, 3)));
    EXPECT_FALSE(IsIdentity(ProjectionToMatrix(Tangents(0.00005f, 0.0002f, 0.00005f, 0.00005f), 1, 3)));
    XRViewProjection other = Tangents(-1, 1, 1, -1);
    // The tangents are usable, so it is the kind alone that leads to the identity.
    other.kind = 7;
    EXPECT_TRUE(IsIdentity(ProjectionToMatrix(other, 1, 3)));
    XRViewProjection matrix;
    matrix.kind = 1;
    // All sixteen values differ and are exact in a float, so a transposed or shifted copy would
    // fail the comparison. The near and far distances play no part for this kind.
    for (int i = 0; i < 16; ++i)
        matrix.data[i] = float(i) + 0.5f;
    const Matrix4x4f copied = ProjectionToMatrix(matrix, 1, 3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(float(i) + 0.5f, copied.GetPtr()[i]) << i;
    // A null destination must be accepted without a write; the test passes by getting past this
    // call.
    ProjectionToMatrix(matrix, 1, 3, nullptr);
}

TEST(XRProjectionTest, NearlyEqual4HoldsUpToTheToleranceAndNeverForNaN)
{
    const float a[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    struct Case
    {
        float b[4];
        float tolerance;
        bool equal;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The limit itself still counts as equal: 1.5 against 1 differs by exactly 0.5 and passes,
    // 4.75 against 4 differs by 0.75 and fails. One element out of range is enough to fail. A NaN
    // makes each comparison false, so neither a tolerance of 100 nor four equal values help.
    const Case cases[] = {
        {{1.0f, 2.0f, 3.0f, 4.0f}, 0.0f, true},   {{1.5f, 2.0f, 3.0f, 4.0f}, 0.5f, true},
        {{1.0f, 2.0f, 3.0f, 3.5f}, 0.5f, true},   {{1.0f, 2.0f, 3.0f, 4.75f}, 0.5f, false},
        {{1.0f, nan, 3.0f, 4.0f}, 100.0f, false}, {{1.0f, 2.0f, 3.0f, 4.0f}, nan, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.equal, NearlyEqual4(a, c.b, c.tolerance)) << c.b[0] << " " << c.b[3] << " " << c.tolerance;
}
} // namespace
