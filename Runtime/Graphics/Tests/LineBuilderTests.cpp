// The ribbon builder: vertex counts of every joint and cap setting, miters of straight and doubled-back lines,
// coincident points, texture modes, widths, colours and the depth bias, and the polynomial trigonometry
// against the standard library.

#include "Runtime/Graphics/Tests/LineTestSupport.h"
#include "Tests/Support/EngineTestHarness.h"

#include <cmath>
#include <vector>

namespace
{
using linetest::Build;
using linetest::HeldParameters;

// The tests hand points and parameters to the builder and compare what comes out with values
// worked out by hand, by a counting rule or by the standard library. Build returns a finished
// vector of vertices; tests of the earlier stage map working arrays over a byte buffer, run
// PrepareLine and read perpendiculars and miters from it. Where BuildLine is called directly, it
// moves the caller's cursor past what it wrote, so the distance travelled gives the vertex count.
// Without corners and caps, vertices 2i and 2i + 1 are the two sides of point i, and the indices
// below rest on that order.
class LineBuilderTest : public EngineTest
{
};

// The expected counts follow one sum: 2 per point, 2 x corners per joint, and 4 x caps + 8 for
// both ends together when caps is above 0. Two points with 3 caps give 4 + 20 = 24. A loop counts
// its first point again at the end, has a joint at every point and gets no caps: three points with
// 2 corners give 8 + 3 x 4 = 20.
TEST_F(LineBuilderTest, EveryJointAndCapSettingWritesTheCountedVertices)
{
    struct Case
    {
        int points;
        int corners;
        int caps;
        bool loop;
        uint32_t vertices;
    };
    const Case cases[] = {
        {2, 0, 0, false, 4},  {2, 0, 2, false, 20}, {2, 0, 3, false, 24}, {3, 2, 0, false, 10},
        {3, 2, 0, true, 20},  {2, 0, 0, true, 6},   {3, 0, 4, true, 8},   {5, 3, 1, false, 10 + 3 * 6 + 12},
        {1, 0, 0, false, 0},  {0, 4, 4, false, 0},
    };
    for (const Case& c : cases)
    {
        HeldParameters parameters;
        parameters->numCornerVertices = c.corners;
        parameters->numCapVertices = c.caps;
        parameters->alignment = 1;
        std::vector<Vector3f> points;
        for (int i = 0; i < c.points; ++i)
            points.push_back(Vector3f(float(i), float(i % 2), 0));
        // CountVertices expects the closing point to be included already, so a loop of 3 points
        // passes 4. With fewer than two points there is nothing to close and the count stays as it
        // is.
        const int32_t count = c.points + (c.loop && c.points >= 2 ? 1 : 0);
        EXPECT_EQ(c.vertices, LineBuilder::CountVertices(count, c.corners, c.caps, c.loop))
            << c.points << " points, " << c.corners << " corners, " << c.caps << " caps, loop " << c.loop;
        // Counted and written vertices must agree exactly: BuildLine is given no buffer size, so
        // one vertex more than counted would run past a buffer sized by the count.
        EXPECT_EQ(c.vertices, Build(*parameters, points, c.loop && c.points >= 2).size())
            << c.points << " points, " << c.corners << " corners, " << c.caps << " caps, loop " << c.loop;
    }
}

TEST_F(LineBuilderTest, StraightAndDoubledBackLinesKeepTheMiterAtTheFirstPerpendicular)
{
    // The second line turns back on itself, so its two segment perpendiculars are opposite and sum
    // to zero. Normalising that sum gives no direction, which is why the miter needs a fallback of
    // unit length.
    const std::vector<std::vector<Vector3f>> lines = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
    };
    for (const std::vector<Vector3f>& points : lines)
    {
        // The mapped arrays lie inside this buffer, so it has to outlive every read through them.
        std::vector<uint8_t> memory(LineBuilder::GetWorkingSize(3));
        LineWorkingArrays arrays = LineBuilder::MapWorkingArrays(memory.data(), 3);
        LineBuilder::PrepareLine(arrays, Matrix4x4f::identity, points.data(), 3, false, 0.1f, false);
        const Vector2f a = arrays.perpendiculars[1];
        EXPECT_NEAR(-a.x, arrays.miters[0].x, 1e-5f);
        EXPECT_NEAR(-a.y, arrays.miters[0].y, 1e-5f);
        EXPECT_NEAR(1.0f, std::hypot(arrays.miters[0].x, arrays.miters[0].y), 1e-5f);
    }
}

TEST_F(LineBuilderTest, ARightAngleMitersToTheOuterCorner)
{
    HeldParameters parameters;
    parameters->alignment = 1;
    parameters->widthMultiplier = 2.0f;
    // Along x, then up y: the miter of the joint reaches the corner of both edges, sqrt(2) half widths out.
    const std::vector<LineVertex> vertices = Build(*parameters, {{-10, 0, 0}, {0, 0, 0}, {0, 10, 0}});
    // Three points without corners or caps give three pairs; the joint at the origin is pair 1,
    // vertices 2 and 3. Because the joint sits at the origin, their positions are the miter
    // offsets themselves: half width 1 puts them at 1 in both x and y, on opposite sides.
    ASSERT_EQ(6u, vertices.size());
    EXPECT_NEAR(1.0f, std::fabs(vertices[2].position.x), 1e-4f);
    EXPECT_NEAR(1.0f, std::fabs(vertices[2].position.y), 1e-4f);
    EXPECT_NEAR(-vertices[2].position.x, vertices[3].position.x, 1e-4f);
    EXPECT_NEAR(-vertices[2].position.y, vertices[3].position.y, 1e-4f);
}

TEST_F(LineBuilderTest, CoincidentPointsStayFinite)
{
    std::vector<Vector3f> points(4, Vector3f(1, 1, 1));
    std::vector<uint8_t> memory(LineBuilder::GetWorkingSize(4));
    LineWorkingArrays arrays = LineBuilder::MapWorkingArrays(memory.data(), 4);
    const float total = LineBuilder::PrepareLine(arrays, Matrix4x4f::identity, points.data(), 4, false, 1.0f, false);
    // Four equal points have length 0, yet the returned total is held at 1e-6, so a distance
    // divided by it stays finite.
    EXPECT_FLOAT_EQ(1e-6f, total);
    // The segment (1, 0, 0) everywhere gives the perpendicular (0, -1).
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(0.0f, arrays.perpendiculars[i].x, 1e-6f) << i;
        EXPECT_NEAR(-1.0f, arrays.perpendiculars[i].y, 1e-6f) << i;
    }
    HeldParameters parameters;
    parameters->alignment = 1;
    // Each texture mode derives u in its own way, so each one has to cope with zero-length
    // segments; a 0 / 0 in one of them would show up here as NaN.
    for (int mode = 0; mode < 4; ++mode)
    {
        parameters->textureMode = mode;
        for (const LineVertex& vertex : Build(*parameters, points))
        {
            EXPECT_TRUE(std::isfinite(vertex.u)) << mode;
            EXPECT_TRUE(std::isfinite(vertex.position.x) && std::isfinite(vertex.position.y)) << mode;
        }
    }
}

TEST_F(LineBuilderTest, TextureModesRunAlongTheLine)
{
    // Segments of 1, 3, 1 and 3 units.
    const std::vector<Vector3f> points = {{0, 0, 0}, {1, 0, 0}, {4, 0, 0}, {5, 0, 0}, {8, 0, 0}};
    // The uneven segments tell distance from index. At the second point, 1 unit along a line of 8,
    // mode 0 gives 1 / 8 = 0.125 and mode 1 the distance 1; mode 2 gives index over last index, 1
    // / 4 = 0.25, and mode 3 the index 1. Only the third point, at 4 of 8 units, gives modes 0 and
    // 2 the same inner value.
    const float expected[4][5] = {
        {0.0f, 0.125f, 0.5f, 0.625f, 1.0f},
        {0.0f, 1.0f, 4.0f, 5.0f, 8.0f},
        {0.0f, 0.25f, 0.5f, 0.75f, 1.0f},
        {0.0f, 1.0f, 2.0f, 3.0f, 4.0f},
    };
    HeldParameters parameters;
    parameters->alignment = 1;
    for (int mode = 0; mode < 4; ++mode)
    {
        parameters->textureMode = mode;
        const std::vector<LineVertex> vertices = Build(*parameters, points);
        ASSERT_EQ(10u, vertices.size());
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(expected[mode][i], vertices[size_t(2 * i)].u, 1e-5f) << "mode " << mode << " point " << i;
            // Both sides of a point share u exactly, while v alone tells them apart: 1 on the even
            // vertex, 0 on the odd one.
            EXPECT_EQ(vertices[size_t(2 * i)].u, vertices[size_t(2 * i + 1)].u);
            EXPECT_EQ(1.0f, vertices[size_t(2 * i)].v);
            EXPECT_EQ(0.0f, vertices[size_t(2 * i + 1)].v);
        }
    }
}

TEST_F(LineBuilderTest, WidthCurveGradientAndFactorsShapeTheRibbon)
{
    HeldParameters parameters;
    parameters->alignment = 1;
    parameters->widthMultiplier = 0.5f;
    // The parameters start with a key of their own in the curve; replacing the curve leaves just
    // the two keys added here to set the width.
    parameters->widthCurve = AnimationCurve();
    parameters->widthCurve.AddKey(Keyframe(0.0f, 1.0f));
    parameters->widthCurve.AddKey(Keyframe(1.0f, 3.0f));
    const GradientColorKey colors[2] = {{ColorRGBAf(1, 0, 0, 1), 0.0f}, {ColorRGBAf(0, 0, 1, 1), 1.0f}};
    parameters->colorGradient.SetColorKeys(colors, 2);
    // One factor per point, multiplied onto the width that the curve and the multiplier give
    // there.
    const float factors[2] = {1.0f, 0.5f};
    const std::vector<LineVertex> vertices = Build(*parameters, {{-1, 0, 0}, {1, 0, 0}}, false, factors);
    ASSERT_EQ(4u, vertices.size());
    // Width 0.5 at the start; 0.5 x 3 x 0.5 at the end; v = 1 on the side of -perpendicular.
    EXPECT_NEAR(0.25f, std::fabs(vertices[0].position.y), 1e-5f);
    EXPECT_NEAR(-vertices[0].position.y, vertices[1].position.y, 1e-5f);
    EXPECT_NEAR(0.375f, std::fabs(vertices[2].position.y), 1e-5f);
    EXPECT_EQ(-1.0f, vertices[0].position.x);
    EXPECT_EQ(1.0f, vertices[3].position.x);
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), vertices[0].color);
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), vertices[3].color);
}

TEST_F(LineBuilderTest, LitVerticesCarryTheOutputAxesAndTheDepthBiasPushesAlongZ)
{
    HeldParameters parameters;
    parameters->alignment = 1;
    parameters->generateLightingData = true;
    const Vector3f points[2] = {{0, 0, 0}, {2, 0, 0}};
    LineVertexLit vertices[4];
    // BuildLine writes raw bytes through this cursor. The vertex type of the buffer must match
    // generateLightingData, since lit vertices are larger than plain ones.
    uint8_t* cursor = reinterpret_cast<uint8_t*>(vertices);
    LineBuilder::BuildLine(cursor, *parameters, Matrix4x4f::identity, Matrix4x4f::identity, points, nullptr, 2, false,
                           0.5f);
    // The cursor must stop exactly behind the fourth vertex; any other stride or count would make
    // the fields read below meaningless.
    ASSERT_EQ(reinterpret_cast<uint8_t*>(vertices + 4), cursor);
    for (const LineVertexLit& vertex : vertices)
    {
        EXPECT_EQ(Vector3f(0, 0, 1), vertex.normal);
        // For a line along x the tangent has unit length and no y part, so it lies along x; its
        // sign is left open.
        EXPECT_NEAR(1.0f, vertex.tangent.x * vertex.tangent.x + vertex.tangent.y * vertex.tangent.y, 1e-5f);
        EXPECT_NEAR(0.0f, vertex.tangent.y, 1e-5f);
        EXPECT_EQ(1.0f, vertex.tangent.w);
        // Width 1 x bias 0.5.
        EXPECT_FLOAT_EQ(0.5f, vertex.position.z);
    }
}

TEST_F(LineBuilderTest, PolynomialTrigonometryFollowsTheStandardForms)
{
    float worstSin = 0, worstCos = 0, worstAtan = 0;
    for (int i = -2000; i <= 2000; ++i)
    {
        // The angles run from -10 to 10 radians, more than one full turn each way, so the range
        // reduction is tested along with the polynomial.
        const float angle = float(i) * 0.005f;
        worstSin = std::max(worstSin, std::fabs(LineBuilder::FastSin(angle) - std::sin(angle)));
        worstCos = std::max(worstCos, std::fabs(LineBuilder::FastCos(angle) - std::cos(angle)));
        // Different frequencies and amplitudes take the point (x, y) through all four quadrants
        // and through many ratios of y to x.
        const float y = std::sin(angle * 1.3f) * 3.0f, x = std::cos(angle * 0.7f) * 2.0f;
        worstAtan = std::max(worstAtan, std::fabs(LineBuilder::FastAtan2(y, x) - std::atan2(y, x)));
    }
    EXPECT_LT(worstSin, 2e-5f);
    EXPECT_LT(worstCos, 2e-5f);
    EXPECT_LT(worstAtan, 2e-5f);
    // Both arguments zero would mean 0 / 0 in a plain quotient; the result is fixed at 0.
    EXPECT_EQ(0.0f, LineBuilder::FastAtan2(0.0f, 0.0f));
    EXPECT_NEAR(3.14159265f, LineBuilder::FastAtan2(0.0f, -1.0f), 1e-5f);
    for (float value : {1e-8f, 0.25f, 2.0f, 12345.0f})
    {
        // The tolerance scales with the result and so bounds the relative error at 1e-6. For 1e-8
        // the root form is 10000 and may be off by 0.01.
        EXPECT_NEAR(1.0f / std::sqrt(value), LineBuilder::FastRsqrt(value), 1e-6f / std::sqrt(value)) << value;
        EXPECT_NEAR(1.0f / value, LineBuilder::FastReciprocal(value), 1e-6f / value) << value;
    }
}

TEST_F(LineBuilderTest, TheStandardMathBaselineBuildsTheSameRibbon)
{
    HeldParameters parameters;
    parameters->numCornerVertices = 3;
    parameters->numCapVertices = 2;
    Matrix4x4f view;
    // In view space the points land at z -5 and -4.5, clear of the plane z = 0 through the eye.
    view.SetTranslate(Vector3f(0, 0, -5));
    const Vector3f points[4] = {{-1, 0, 0}, {0, 1, 0}, {1, 0, 0.5f}, {1.5f, -1, 0}};
    // Room for 64 vertices in each buffer is enough: 4 points, 2 joints with 3 corners and two
    // ends with 2 caps make 8 + 12 + 16 = 36.
    std::vector<LineVertex> fast(64), standard(64);
    uint8_t* a = reinterpret_cast<uint8_t*>(fast.data());
    uint8_t* b = reinterpret_cast<uint8_t*>(standard.data());
    LineBuilder::BuildLine(a, *parameters, view, Matrix4x4f::identity, points, nullptr, 4, false, 0.0f);
    LineBuilder::BuildLineWithStandardMath(b, *parameters, view, Matrix4x4f::identity, points, nullptr, 4, false, 0.0f);
    // Equal byte counts come first, because the loop below pairs vertices by index.
    ASSERT_EQ(a - reinterpret_cast<uint8_t*>(fast.data()), b - reinterpret_cast<uint8_t*>(standard.data()));
    const size_t count = size_t(a - reinterpret_cast<uint8_t*>(fast.data())) / sizeof(LineVertex);
    EXPECT_EQ(LineBuilder::CountVertices(4, 3, 2, false), count);
    for (size_t i = 0; i < count; ++i)
    {
        EXPECT_NEAR(standard[i].position.x, fast[i].position.x, 1e-4f) << i;
        EXPECT_NEAR(standard[i].position.y, fast[i].position.y, 1e-4f) << i;
        EXPECT_NEAR(standard[i].u, fast[i].u, 1e-4f) << i;
    }
}
} // namespace
