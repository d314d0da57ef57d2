/*
 * Checks projection matrices element by element and by reading their clip box back. The setters
 * fill a matrix, GetProjectionExtents recovers the six planes, and AdjustDepthRange replaces near
 * and far in place. Elements are indexed column by column, so 10 and 14 carry depth while 11 and
 * 15 decide between perspective and orthographic.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <gtest/gtest.h>

namespace
{
void ExpectExtents(const ProjectionExtents& expected, const ProjectionExtents& actual, float epsilon)
{
    EXPECT_NEAR(expected.left, actual.left, epsilon);
    EXPECT_NEAR(expected.right, actual.right, epsilon);
    EXPECT_NEAR(expected.bottom, actual.bottom, epsilon);
    EXPECT_NEAR(expected.top, actual.top, epsilon);
    // Near and far use a relative tolerance, since far reaches 1000 where a fixed one would be too
    // strict for floats.
    EXPECT_NEAR(expected.zNear, actual.zNear, epsilon * expected.zNear);
    EXPECT_NEAR(expected.zFar, actual.zFar, epsilon * expected.zFar);
}
} // namespace

TEST(Projection, PerspectiveElements)
{
    Matrix4x4f m;
    m.SetPerspective(90, 1, 1, 100);
    // Half of 90 degrees has a cotangent of 1. The depth terms are -(100 + 1) / 99 and -2 * 100 *
    // 1 / 99.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -101.0f / 99, -1, 0, 0, -200.0f / 99, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], m[i], 1e-6f) << i;

    // A point on the near plane maps to depth -1, one on the far plane to +1.
    auto clipDepth = [&m](float distance)
    {
        // The view looks down negative z, so distance 1 gives (101 - 200) / 99 = -1.
        const float z = -distance;
        return (m[10] * z + m[14]) / (m[11] * z + m[15]);
    };
    EXPECT_NEAR(-1.0f, clipDepth(1), 1e-5f);
    EXPECT_NEAR(1.0f, clipDepth(100), 1e-5f);
}

TEST(Projection, ExtentsRoundTrip)
{
    // Off-centre boxes, the last not even containing the axis, catch a left/right or bottom/top
    // mix-up that a symmetric box would hide.
    const ProjectionExtents boxes[] = {{-2, 3, -1, 4, 0.5f, 50}, {-1, 1, -1, 1, 1, 10}, {0.2f, 0.7f, -3, -1, 3, 1000}};
    for (const ProjectionExtents& e : boxes)
    {
        Matrix4x4f frustum, ortho;
        frustum.SetFrustum(e.left, e.right, e.bottom, e.top, e.zNear, e.zFar);
        ortho.SetOrtho(e.left, e.right, e.bottom, e.top, e.zNear, e.zFar);
        EXPECT_FALSE(frustum.IsOrthographic());
        EXPECT_TRUE(ortho.IsOrthographic());
        ExpectExtents(e, frustum.GetProjectionExtents(), 1e-4f);
        ExpectExtents(e, ortho.GetProjectionExtents(), 1e-4f);
    }

    Matrix4x4f p;
    p.SetPerspective(90, 2, 1, 10);
    // Side extents are measured on the near plane: tan(45 degrees) * 1 gives 1 for the top, and
    // aspect 2 doubles it for the right.
    ExpectExtents({-2, 2, -1, 1, 1, 10}, p.GetProjectionExtents(), 1e-5f);
}

TEST(Projection, AdjustDepthRangeKeepsTheFieldOfView)
{
    Matrix4x4f p, before;
    p.SetPerspective(60, 1.5f, 0.3f, 1000);
    before = p;
    p.AdjustDepthRange(2, 50);
    for (int i = 0; i < 16; ++i)
    {
        if (i != 10 && i != 14)
        {
            // Exact equality: the elements outside the two depth terms must be left untouched, not
            // recomputed.
            EXPECT_EQ(before[i], p[i]) << i;
        }
    }
    const ProjectionExtents e = p.GetProjectionExtents();
    EXPECT_NEAR(2.0f, e.zNear, 1e-5f);
    EXPECT_NEAR(50.0f, e.zFar, 1e-3f);

    Matrix4x4f o;
    o.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
    o.AdjustDepthRange(2, 50);
    // The depth scale is -2 / (50 - 2) and the offset -(50 + 2) / (50 - 2).
    EXPECT_FLOAT_EQ(-2.0f / 48, o[10]);
    EXPECT_FLOAT_EQ(-52.0f / 48, o[14]);

    // Only the projective row decides: a perspective matrix with (0, 0, 0, 1) there reads as orthographic.
    p[11] = 0;
    p[15] = 1;
    EXPECT_TRUE(p.IsOrthographic());
}

TEST(Projection, CotanFormUsesOneScaleForBothAxes)
{
    Matrix4x4f a, b;
    // 1.7320508 is the cotangent of 30 degrees, half of the 60 used below. The aspect there must
    // be 1, as this form has no separate x scale.
    a.SetPerspectiveCotan(1.7320508f, 1, 100);
    b.SetPerspective(60, 1, 1, 100);
    EXPECT_TRUE(CompareApproximately(a, b, 1e-5f));
}
