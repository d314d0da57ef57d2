/*
 * Pins down the results that the script API's colours, rectangles, bounds, rays, planes, poses and
 * integer ranges give at their edges: NaN, negative sizes, shared borders, zero vectors and
 * wrapped sums. The values under test are local to the test that builds them, so no test depends
 * on another's results. For colours and rectangles, operator== and Equals are checked apart,
 * because they disagree on tiny differences or on NaN. Boxed values are compared as well, since
 * Equals on an object must answer for null and for other types.
 */
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Pose.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Tests/ScriptMathTestSupport.h"

#include "Tarvik/Invoke.h"

#include <climits>
#include <cmath>
#include <limits>

// The script API's names, in a namespace of their own: the engine's of the same names stay unhidden in the files
// compiled after this one.
namespace colorgeometrytest
{
using namespace ZorvaEngine;

namespace
{
class ColorGeometryTest : public ScriptMathTest
{
};

TEST_F(ColorGeometryTest, ColoursCompareApproximatelyAndConvertToBytesByTruncation)
{
    // operator== tolerates a difference of about 1e-6 in alpha, while Equals compares the floats
    // exactly and refuses it.
    EXPECT_TRUE(Color(1, 1, 1, 1) == Color(1, 1, 1, 1.000001f));
    EXPECT_FALSE(Color(1, 1, 1, 1).Equals(Color(1, 1, 1, 1.000001f)));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(Color(nan, 0, 0, 1).Equals(Color(nan, 0, 0, 1))); // the single-precision Equals: both NaN

    // Channels are clamped to 0..1, scaled by 255 and cut: 1.5 gives 255, -0.2 gives 0, and 0.5
    // gives 127.5, so 127.
    const Color32 bytes = Color32::ImplicitFromColor(Color(1.5f, -0.2f, 0.5f, 1));
    EXPECT_EQ(255, bytes.r);
    EXPECT_EQ(0, bytes.g);
    EXPECT_EQ(127, bytes.b);
    EXPECT_EQ(255, bytes.a);
    // 0.999 * 255 is about 254.7, which rounding would turn into 255. A NaN channel comes out as
    // 0.
    EXPECT_EQ(254, Color32::ImplicitFromColor(Color(0.999f, nan, 0, 0)).r);
    EXPECT_EQ(0, Color32::ImplicitFromColor(Color(0.999f, nan, 0, 0)).g);
    // Truncation would lose a step if 1 / 255 * 255 fell just below 1, so a byte near each end
    // must survive the round trip.
    const Color32 back = Color32::ImplicitFromColor(Color32::ImplicitToColor(Color32(1, 2, 254, 255)));
    EXPECT_EQ(1, back.r);
    EXPECT_EQ(254, back.b);

    EXPECT_EQ(127, Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 0, 0, 0), 0.5f).r);
    // The factor is clamped to 1; unclamped, 2 would give 510, which no byte can hold.
    EXPECT_EQ(255, Color32::Lerp(Color32(0, 0, 0, 0), Color32(255, 0, 0, 0), 2).r);
    // A falling channel needs a signed difference: 200 + (0 - 200) * 0.5 = 100.
    EXPECT_EQ(100, Color32::Lerp(Color32(200, 0, 0, 0), Color32(0, 0, 0, 0), 0.5f).r);

    EXPECT_TRUE(Color::get_yellow().Equals(Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1)));
    EXPECT_NEAR(0.587f, Color::get_green().get_grayscale(), 1e-7f);
    // Alpha is left out of the maximum, so the 9 does not win.
    EXPECT_EQ(0.5f, Color(0.5f, 0.2f, 0.1f, 9).get_maxColorComponent());
    // The sRGB curve applies to the colour channels, ((0.5 + 0.055) / 1.055)^2.4 being about
    // 0.214; alpha is copied unchanged.
    const Color linear = Color(0.5f, 1, 0, 0.25f).get_linear();
    EXPECT_NEAR(0.21404114f, linear.r, 1e-6f);
    EXPECT_EQ(0.25f, linear.a);
    EXPECT_EQ(Vector4(0.1f, 0.2f, 0.3f, 0.4f).GetHashCode(), Color(0.1f, 0.2f, 0.3f, 0.4f).GetHashCode());
}

TEST_F(ColorGeometryTest, RectanglesHoldTheirMinimumEdgesOnly)
{
    // Position, then size: the rectangle covers 1 <= x < 4 and 2 <= y < 6, so x = 4 and y = 6 are
    // already outside.
    const Rect r(1, 2, 3, 4);
    EXPECT_TRUE(r.Contains(Vector2(1, 2)));
    EXPECT_FALSE(r.Contains(Vector2(4, 2)));
    EXPECT_FALSE(r.Contains(Vector3(1, 6, 0)));
    // With a negative or zero width no x is both at least the minimum and below the maximum, so
    // nothing is contained.
    EXPECT_FALSE(Rect(0, 0, -2, 2).Contains(Vector2(-1, 1)));
    EXPECT_FALSE(Rect(0, 0, 0, 2).Contains(Vector2(0, 1)));

    EXPECT_FALSE(Rect(0, 0, 1, 1).Overlaps(Rect(1, 0, 1, 1))); // a shared edge only
    EXPECT_TRUE(Rect(0, 0, 1, 1).Overlaps(Rect(0.5f, 0.5f, 1, 1)));
    // Its x runs from 2 down to 0. Overlaps takes the edges as stored unless the second argument
    // asks for them to be ordered first.
    const Rect inverted(2, 0, -2, 1);
    EXPECT_FALSE(inverted.Overlaps(Rect(0.5f, 0, 1, 1)));
    EXPECT_TRUE(inverted.Overlaps(Rect(0.5f, 0, 1, 1), true));
    const Rect ordered = Rect::OrderMinMax(inverted);
    EXPECT_EQ(0.0f, ordered.get_x());
    EXPECT_EQ(2.0f, ordered.get_width());

    Rect edges(0, 0, 10, 10);
    // Moving one edge keeps the opposite one, so the size absorbs the change: the width becomes 10
    // - 12 = -2.
    edges.set_xMin(12);
    EXPECT_EQ(-2.0f, edges.get_width());
    EXPECT_EQ(10.0f, edges.get_xMax());
    edges.set_yMax(3);
    EXPECT_EQ(3.0f, edges.get_height());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Rect(nan, 0, 0, 0) == Rect(nan, 0, 0, 0));
    EXPECT_TRUE(Rect(nan, 0, 0, 0).Equals(Rect(nan, 0, 0, 0)));
    const RectInt ri{1, 2, 3, 4};
    EXPECT_TRUE(ri.Equals(RectInt{1, 2, 3, 4}));
}

TEST_F(ColorGeometryTest, BoundsRaysAndPlanes)
{
    // The second argument is the full size, so the maximum lies half of it from the centre.
    Bounds box(Vector3(0, 0, 0), Vector3(2, 4, 6));
    EXPECT_TRUE(box.get_max().Equals(Vector3(1, 2, 3)));
    const Bounds before = box;
    box.Encapsulate(Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(box == before);
    // Just the maximum x grows, from 1 to 3; the centre has to move to (1, 0, 0) for the minimum
    // to stay put.
    box.Encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(box.get_min().Equals(Vector3(-1, -2, -3)));
    EXPECT_TRUE(box.get_max().Equals(Vector3(3, 2, 3)));
    EXPECT_FALSE(box.Equals(Tarvik::Box(Vector3(0, 0, 0))));

    // A zero direction stays zero instead of turning into NaN, so any distance leads back to the
    // origin.
    const Ray still(Vector3(1, 2, 3), Vector3(0, 0, 0));
    EXPECT_TRUE(still.GetPoint(100).Equals(Vector3(1, 2, 3)));
    EXPECT_TRUE(Ray(Vector3(0, 0, 0), Vector3(0, 0, 5)).get_direction().Equals(Vector3(0, 0, 1)));

    const Plane zeroNormal(Vector3(0, 0, 0), Vector3(1, 2, 3));
    EXPECT_TRUE(zeroNormal.get_normal().Equals(Vector3(0, 0, 0)));
    // The distance is the negated dot product of normal and point, here -(0), which is negative
    // zero.
    EXPECT_TRUE(std::signbit(zeroNormal.get_distance()));

    const Plane ground(Vector3(0, 2, 0), Vector3(0, 1, 0)); // y = 1
    float enter = -1;
    EXPECT_TRUE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3(0, -1, 0)), enter));
    // The ray starts at y = 5 and meets y = 1 after 4 units.
    EXPECT_EQ(4.0f, enter);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3(1, 0, 0)), enter)); // parallel
    EXPECT_EQ(0.0f, enter);
    // The out value is written on a miss too: the plane lies 4 units behind the start, hence -4
    // with a false result.
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 5, 0), Vector3(0, 1, 0)), enter)); // behind the origin
    EXPECT_EQ(-4.0f, enter);
    EXPECT_FALSE(ground.Raycast(Ray(Vector3(0, 1, 0), Vector3(0, -1, 0)), enter)); // on the plane
    EXPECT_EQ(0.0f, enter);
    Plane flipped = Plane(Vector3(0, 1, 0), 0.0f);
    flipped.Flip();
    EXPECT_TRUE(std::signbit(flipped.get_distance()));
    EXPECT_EQ(-2.0f, ground.get_flipped().GetDistanceToPoint(Vector3(0, 3, 0)));
}

TEST_F(ColorGeometryTest, PosesCompareApproximately)
{
    const Quaternion q = Quaternion::AngleAxis(30, Vector3(0, 1, 0));
    const Quaternion minusQ(-q.x, -q.y, -q.z, -q.w);
    // q and -q describe the same rotation, yet poses holding them count as different.
    EXPECT_FALSE(Pose(Vector3(1, 2, 3), q).Equals(Pose(Vector3(1, 2, 3), minusQ)));
    EXPECT_TRUE(Pose(Vector3(1, 2, 3), q).Equals(Pose(Vector3(1.000001f, 2, 3), q)));
    EXPECT_FALSE(Pose(Vector3(1, 2, 3), q).Equals(Tarvik::Box(Bounds(Vector3(0, 0, 0), Vector3(1, 1, 1)))));
    EXPECT_FALSE(Pose(Vector3(1, 2, 3), q).Equals(static_cast<Tarvik::Object*>(nullptr)));
    EXPECT_TRUE(Tarvik::Box(Pose(Vector3(1, 2, 3), q))->Equals(Tarvik::Box(Pose(Vector3(1, 2, 3), q))));
    // k_Identity is read as a plain static field, so its class is initialised by hand beforehand.
    Tarvik::EnsureClassInitialized<Pose>();
    EXPECT_TRUE(Pose::k_Identity.rotation.Equals(Quaternion(0, 0, 0, 1)));
    // The end is start plus length and wraps round on overflow instead of raising.
    EXPECT_EQ(INT_MIN, IntRange(INT_MAX, 1).get_end());
}

TEST_F(ColorGeometryTest, TextFormsUseTheirOwnLiteralsAndTheInvariantCulture)
{
    EXPECT_EQ(Text(Vector4(1, 2, 3, 4).ToString()), Text(Quaternion(1, 2, 3, 4).ToString()));
    // The constructor takes the size, the text shows the extents: 1 prints as 0.500.
    EXPECT_EQ("(center (1.000, 2.000, 3.000), extents (0.500, 0.500, 0.500))",
              Text(Bounds(Vector3(1, 2, 3), Vector3(1, 1, 1)).ToString()));
    EXPECT_EQ("RGBA(255, 0, 127, 255)", Text(Color32(255, 0, 127, 255).ToString()));
    EXPECT_EQ("(position " + Text(Vector3(1, 2, 3).ToString()) + ", rotation " +
                  Text(Quaternion(0, 0, 0, 1).ToString()) + ")",
              Text(Pose(Vector3(1, 2, 3), Quaternion(0, 0, 0, 1)).ToString()));
}
} // namespace
} // namespace colorgeometrytest
