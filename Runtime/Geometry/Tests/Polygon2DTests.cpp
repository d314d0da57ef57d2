// 2D polygons: path editing with its bounds error, regular polygons, non-finite points, and the
// tessellation of closed outlines (collinear points thinned, non-zero winding, welded vertices), and the
// tessellator's convex polygons of up to eight corners.

#include "Platform/Tess2/Tesselator.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
Polygon2DPath Path(std::initializer_list<Vector2f> points)
{
    Polygon2DPath path(kMemTempAlloc);
    for (const Vector2f& p : points)
        path.push_back(p);
    return path;
}

// Total area of the triangles of an index list.
float TriangleArea(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint16_t>& indices)
{
    float area = 0;
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const Vector2f& a = vertices[indices[t]];
        const Vector2f& b = vertices[indices[t + 1]];
        const Vector2f& c = vertices[indices[t + 2]];
        // Each triangle adds its absolute area, so its winding does not matter, but overlapping
        // triangles count twice and push the sum above the covered area.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

TEST(Polygon2DTest, SetPathMakesTheFirstPathAndRefusesIndicesOutsideThePaths)
{
    LogCapture log;
    Polygon2D polygon;
    // An empty polygon has no paths, and index 0 is the one index that creates one; index 1
    // changes nothing but the log. The counts below are totals since the capture began, so the
    // second refusal makes 2.
    polygon.SetPath(1, Path({{1, 2}}));
    EXPECT_EQ(1, log.Count("Failed setting path. Index is out of bounds."));
    EXPECT_EQ(0u, polygon.GetPathCount());
    polygon.SetPath(-1, Path({{1, 2}}));
    EXPECT_EQ(2, log.Count("Failed setting path. Index is out of bounds."));

    polygon.SetPath(0, Path({{1, 2}, {3, 4}}));
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(Vector2f(3, 4), polygon.GetPath(0)[1]);
    // Growing keeps path 0 and adds empty paths, so path 1 stays empty while path 2 is filled.
    polygon.SetPathCount(3);
    polygon.SetPath(2, Path({{5, 6}}));
    EXPECT_EQ(1u, polygon.GetPath(2).size());
    EXPECT_TRUE(polygon.GetPath(1).empty());
    polygon.SetPathCount(1);
    EXPECT_EQ(1u, polygon.GetPathCount());
}

TEST(Polygon2DTest, RegularPolygonsStartAboveTheCentreAndRunCounterClockwise)
{
    Polygon2D polygon;
    polygon.SetRegularPolygon(4, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(1u, polygon.GetPathCount());
    // A reference into the polygon: it is read before the next SetRegularPolygon, which rewrites
    // the path, and later checks fetch the path again.
    const Polygon2DPath& path = polygon.GetPath(0);
    ASSERT_EQ(4u, path.size());
    const Vector2f expected[4] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(expected[i].x, path[i].x, 1e-5f) << i;
        EXPECT_NEAR(expected[i].y, path[i].y, 1e-5f) << i;
    }
    polygon.SetRegularPolygon(3, Vector2f(2, 1), Vector2f(10, 20));
    EXPECT_EQ(Vector2f(10, 21), polygon.GetPath(0)[0]) << "radius y straight above the centre";
    // Zero sides still replace the former triangle, with one empty path rather than none.
    polygon.SetRegularPolygon(0, Vector2f(1, 1), Vector2f(0, 0));
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_TRUE(polygon.GetPath(0).empty());

    Polygon2D square;
    // SetUnitSquare appends, so a fresh polygon is needed for the corners to have indices 0 to 3.
    square.SetUnitSquare();
    EXPECT_EQ(Vector2f(-1, -1), square.GetPath(0)[0]);
    EXPECT_EQ(Vector2f(-1, 1), square.GetPath(0)[3]);
}

TEST(Polygon2DTest, NonFinitePointsBecomeTheOrigin)
{
    Polygon2D polygon;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // One bad coordinate resets the whole point: (NaN, 3) becomes (0, 0), not (0, 3). The point is
    // not removed, so later indices keep their meaning.
    polygon.SetPath(0, Path({{nan, 3}, {1, -inf}, {4, 5}}));
    polygon.RemoveNonFinitePoints();
    const Polygon2DPath& path = polygon.GetPath(0);
    ASSERT_EQ(3u, path.size());
    EXPECT_EQ(Vector2f(0, 0), path[0]);
    EXPECT_EQ(Vector2f(0, 0), path[1]);
    EXPECT_EQ(Vector2f(4, 5), path[2]);
}

TEST(Polygon2DTest, ASquareWithAMidpointOnASideTessellatesAsTheSquare)
{
    Polygon2DPaths outlines(kMemTempAlloc);
    outlines.push_back(Path({{0, 0}, {2, 0}, {4, 0}, {4, 4}, {0, 4}}));
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    TessellateOutlines(outlines, vertices, indices, false);
    EXPECT_EQ(4u, vertices.size()) << "the middle point is removed before the contour is added";
    EXPECT_EQ(6u, indices.size());
    EXPECT_FLOAT_EQ(16.0f, TriangleArea(vertices, indices));
    for (const Vector2f& v : vertices)
        EXPECT_NE(Vector2f(2, 0), v);

    // No outlines leave the outputs as they were.
    Polygon2DPaths none(kMemTempAlloc);
    TessellateOutlines(none, vertices, indices, false);
    EXPECT_EQ(6u, indices.size());
}

TEST(Polygon2DTest, NestedOutlinesAreHolesOnlyWithTheOppositeOrientation)
{
    // The outer square runs counter-clockwise. The opposite one runs clockwise, so its inside has
    // winding 1 - 1 = 0 and is left out: 100 - 16 = 84. The same-way square has winding 2, which
    // is non-zero, and stays filled.
    const Polygon2DPath outer = Path({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Polygon2DPath opposite = Path({{3, 3}, {3, 7}, {7, 7}, {7, 3}});
    const Polygon2DPath same = Path({{3, 3}, {7, 3}, {7, 7}, {3, 7}});
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);

    Polygon2DPaths withHole(kMemTempAlloc);
    withHole.push_back(outer);
    withHole.push_back(opposite);
    TessellateOutlines(withHole, vertices, indices, false);
    EXPECT_FLOAT_EQ(84.0f, TriangleArea(vertices, indices));
    EXPECT_EQ(8u, vertices.size());

    Polygon2DPaths filled(kMemTempAlloc);
    filled.push_back(outer);
    filled.push_back(same);
    // The outputs still hold the first result; an area of 100 rather than 184 shows that the call
    // replaces them.
    TessellateOutlines(filled, vertices, indices, false);
    EXPECT_FLOAT_EQ(100.0f, TriangleArea(vertices, indices));
}

TEST(Polygon2DTest, OutlinesSharingAnEdgeShareItsVerticesAndSnappingRounds)
{
    Polygon2DPaths outlines(kMemTempAlloc);
    outlines.push_back(Path({{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
    // The left edge is off by about 1e-6, within the welding distance, so two of the eight corners
    // are shared: 4 + 4 - 2 = 6.
    outlines.push_back(Path({{1.000001f, 0}, {2, 0}, {2, 1}, {1, 1.000001f}}));
    dynamic_array<Vector2f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    TessellateOutlines(outlines, vertices, indices, false);
    EXPECT_EQ(6u, vertices.size()) << "positions within 1e-5 share one vertex";
    EXPECT_NEAR(2.0f, TriangleArea(vertices, indices), 1e-4f);

    outlines.clear();
    // Rounded, these become (0, 0), (4, 0) and (3, 3): still three distinct corners, so no vertex
    // is welded away.
    outlines.push_back(Path({{0.2f, 0.3f}, {3.6f, 0.1f}, {3.4f, 2.7f}}));
    TessellateOutlines(outlines, vertices, indices, true);
    ASSERT_EQ(3u, vertices.size());
    for (const Vector2f& v : vertices)
    {
        EXPECT_EQ(std::floor(v.x), v.x);
        EXPECT_EQ(std::floor(v.y), v.y);
    }
}
} // namespace

namespace
{
struct TessRun
{
    std::vector<std::vector<Vector2f>> polygons;
    bool ok = false;
};

// Runs the tessellator with the odd rule over the contours and reads its elements back as point lists.
TessRun Tessellate(const std::vector<std::vector<Vector2f>>& contours, int32_t polySize)
{
    TessRun run;
    TESStesselator* tess = tessNewTess(nullptr);
    for (const std::vector<Vector2f>& contour : contours)
        tessAddContour(tess, 2, contour.data(), sizeof(Vector2f), int32_t(contour.size()));
    run.ok = tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, polySize, 2, nullptr) == 1;
    // These arrays belong to the tessellator, so the points are copied out before tessDeleteTess.
    const float* vertices = tessGetVertices(tess);
    const int32_t* elements = tessGetElements(tess);
    for (int32_t e = 0; e < tessGetElementCount(tess); ++e)
    {
        std::vector<Vector2f> polygon;
        // Each element takes polySize slots, and a smaller polygon is filled up with TESS_UNDEF:
        // with size 8 a square uses four indices and four fillers, and the next element starts at
        // slot 8.
        for (int32_t k = 0; k < polySize && elements[e * polySize + k] != TESS_UNDEF; ++k)
        {
            const int32_t v = elements[e * polySize + k];
            polygon.push_back(Vector2f(vertices[v * 2], vertices[v * 2 + 1]));
        }
        run.polygons.push_back(polygon);
    }
    tessDeleteTess(tess);
    return run;
}

// Takes three neighbours at a time, wrapping round, and refuses a right turn beyond rounding. This
// fits counter-clockwise polygons; a clockwise one fails even if convex. Fewer than three points
// pass, so the caller checks the size itself.
bool IsConvexPolygon(const std::vector<Vector2f>& p)
{
    for (size_t i = 0; i < p.size(); ++i)
    {
        const Vector2f& a = p[i];
        const Vector2f& b = p[(i + 1) % p.size()];
        const Vector2f& c = p[(i + 2) % p.size()];
        if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < -1e-6f)
            return false;
    }
    return true;
}

float PolygonArea(const std::vector<Vector2f>& p)
{
    float area = 0;
    // Shoelace sum over the edges, with the last point joined to the first; the absolute value
    // below makes orientation irrelevant.
    for (size_t i = 0; i < p.size(); ++i)
        area += p[i].x * p[(i + 1) % p.size()].y - p[(i + 1) % p.size()].x * p[i].y;
    return std::fabs(area) * 0.5f;
}
} // namespace

TEST(TessellatorTest, PolygonSizeEightKeepsConvexShapesWholeAndSplitsAStarWithAHoleIntoConvexPieces)
{
    std::vector<Vector2f> octagon, star, hole;
    for (int i = 0; i < 8; ++i)
        octagon.push_back(Vector2f(std::cos(i * 0.7853982f), std::sin(i * 0.7853982f)));
    for (int i = 0; i < 10; ++i)
    {
        // Steps of 36 degrees alternate between tips at radius 4 and notches at 1.5, which gives a
        // concave outline with five tips.
        const float r = (i % 2 == 0) ? 4.0f : 1.5f;
        star.push_back(Vector2f(r * std::cos(i * 0.6283185f), r * std::sin(i * 0.6283185f)));
    }
    // The hole runs the same way round as the star. Under the odd rule its inside is covered
    // twice, which is even, so it is left out; under the non-zero rule it would be filled.
    for (const Vector2f& p : std::vector<Vector2f>{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
        hole.push_back(p);
    const std::vector<Vector2f> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};

    const TessRun o = Tessellate({octagon}, 8);
    ASSERT_TRUE(o.ok);
    ASSERT_EQ(1u, o.polygons.size());
    EXPECT_EQ(8u, o.polygons[0].size());
    const TessRun s = Tessellate({square}, 8);
    ASSERT_EQ(1u, s.polygons.size());
    EXPECT_EQ(4u, s.polygons[0].size());

    const TessRun st = Tessellate({star, hole}, 8);
    ASSERT_TRUE(st.ok);
    // The star is concave and has a hole, so no single convex polygon can cover it. Convexity and
    // size are checked per piece, and the total area would show an overlap or a gap between
    // pieces.
    EXPECT_GT(st.polygons.size(), 1u);
    float area = 0;
    for (const std::vector<Vector2f>& p : st.polygons)
    {
        EXPECT_GE(p.size(), 3u);
        EXPECT_LE(p.size(), 8u);
        EXPECT_TRUE(IsConvexPolygon(p));
        area += PolygonArea(p);
    }
    // Ten triangles of the star (each 0.5 * 4 * 1.5 * sin 36°) less the hole's 1.
    EXPECT_NEAR(10 * 0.5f * 4.0f * 1.5f * std::sin(0.6283185f) - 1.0f, area, 1e-3f);
}

TEST(TessellatorTest, PolygonSizeThreeStillGivesTrianglesAndLargerSizesAreRefused)
{
    const std::vector<Vector2f> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    const TessRun t = Tessellate({square}, 3);
    ASSERT_TRUE(t.ok);
    ASSERT_EQ(2u, t.polygons.size());
    for (const std::vector<Vector2f>& p : t.polygons)
        EXPECT_EQ(3u, p.size());
    // Nine corners are above the limit of eight and two cannot form a polygon, so tessTesselate
    // does not return 1 and `ok` is false.
    EXPECT_FALSE(Tessellate({square}, 9).ok);
    EXPECT_FALSE(Tessellate({square}, 2).ok);
}
