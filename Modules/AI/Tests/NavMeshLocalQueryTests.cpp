// The neighbourhood of a point and a polygon's walls: spans of a border edge, portals and walls, stacked
// floors, the radius and full outputs.

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace navmeshtest;

struct Walls
{
    NavStatus status = 0;
    std::vector<Vector3f> segments; // two points each
    std::vector<NavMeshPolyRef> refs;
};

Walls WallsOf(const NavMeshQuery& query, NavMeshPolyRef ref, bool withRefs, int maxSegments = 32,
              const QueryFilter& filter = QueryFilter())
{
    Walls w;
    w.segments.resize(size_t(maxSegments) * 2);
    w.refs.resize(size_t(maxSegments));
    int count = -1;
    w.status = query.GetPolygonWalls(ref, &filter, w.segments.data(), withRefs ? w.refs.data() : nullptr, &count,
                                     maxSegments);
    w.segments.resize(size_t(count < 0 ? 0 : count) * 2);
    w.refs.resize(withRefs ? size_t(count < 0 ? 0 : count) : 0);
    return w;
}

std::vector<NavMeshPolyRef> Collect(NavMeshQuery& query, NavMeshPolyRef start, const Vector3f& centre, float radius,
                                    NavStatus* status = nullptr, std::vector<NavMeshPolyRef>* parents = nullptr,
                                    int maxCount = 16)
{
    std::vector<NavMeshPolyRef> refs(size_t(maxCount) + 1);
    std::vector<NavMeshPolyRef> from(size_t(maxCount) + 1);
    int count = -1;
    QueryFilter filter;
    const NavStatus s = query.CollectLocalPolygons(start, centre, radius, &filter, refs.data(),
                                                   parents != nullptr ? from.data() : nullptr, &count, maxCount);
    if (status != nullptr)
        *status = s;
    refs.resize(size_t(count < 0 ? 0 : count));
    if (parents != nullptr)
        *parents = std::vector<NavMeshPolyRef>(from.begin(), from.begin() + ptrdiff_t(refs.size()));
    return refs;
}

TEST(NavMeshWallTest, SpansStayInAscendingOrderAndAFullListTakesNothing)
{
    EdgeSpanList spans;
    int n = 0;
    n = InsertSpan(spans, n, 100, 150, 1);
    n = InsertSpan(spans, n, 10, 50, 2);
    n = InsertSpan(spans, n, -1, 0, 0);
    n = InsertSpan(spans, n, 255, 256, 0);
    n = InsertSpan(spans, n, 60, 90, 3);
    ASSERT_EQ(5, n);
    const int16_t mins[] = {-1, 10, 60, 100, 255};
    const NavMeshPolyRef refs[] = {0, 2, 3, 1, 0};
    for (int i = 0; i < n; ++i)
    {
        EXPECT_EQ(mins[i], spans.tmin[i]) << i;
        EXPECT_EQ(refs[i], spans.ref[i]) << i;
    }
    while (n < kEdgeSpanCapacity)
        n = InsertSpan(spans, n, 200, 201, 9);
    EXPECT_EQ(kEdgeSpanCapacity, InsertSpan(spans, n, 0, 1, 7));
    EXPECT_EQ(-1, spans.tmin[0]);
}

TEST(NavMeshWallTest, APolygonAmongPassableNeighboursHasPortalsButNoWalls)
{
    // The middle of a 3 x 3 grid of unit squares.
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    for (int z = 0; z < 3; ++z)
        for (int x = 0; x < 3; ++x)
            builder.AddPolygon(Square(float(x), float(z), float(x + 1), float(z + 1)));
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh);
    const NavMeshPolyRef middle = m.Poly(4);
    const Walls plain = WallsOf(query, middle, false);
    EXPECT_EQ(kNavStatusSuccess, plain.status);
    EXPECT_TRUE(plain.segments.empty());

    const Walls portals = WallsOf(query, middle, true);
    // Edges in vertex order: x = 1, z = 2, x = 2, z = 1.
    EXPECT_EQ((std::vector<NavMeshPolyRef>{m.Poly(3), m.Poly(7), m.Poly(5), m.Poly(1)}), portals.refs);
    EXPECT_EQ(Vector3f(1, 0, 1), portals.segments[0]);
    EXPECT_EQ(Vector3f(1, 0, 2), portals.segments[1]);

    // A neighbour the filter refuses is a wall; with refs it still names the polygon.
    QueryFilter filter;
    filter.SetIncludeFlags(0);
    EXPECT_EQ(8u, WallsOf(query, middle, false, 32, filter).segments.size());
    EXPECT_EQ(4u, WallsOf(query, middle, true, 32, filter).refs.size());

    // Full output: the segments that fit, and the flag.
    const Walls full = WallsOf(query, middle, true, 2);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusResultFull, full.status);
    EXPECT_EQ(2u, full.refs.size());

    int count = -1;
    Vector3f segments[2];
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument,
              query.GetPolygonWalls(middle + (NavMeshPolyRef(1) << 48), &filter, segments, nullptr, &count, 1));
    EXPECT_EQ(-1, count);
}

TEST(NavMeshWallTest, ABorderEdgeWithTwoLinksAndAGapGivesPortalWallPortalAndEndWalls)
{
    // The left tile's square meets two small squares of the right tile, on z 2..4 and 6..8 of the border.
    NavMeshTileBuilder left(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    left.AddPolygon(Square(0, 0, 10, 10));
    NavMeshTileBuilder right(1, 0, Vector3f(10, -1, 0), Vector3f(20, 1, 10));
    right.AddPolygon(Square(10, 2, 12, 4));
    right.AddPolygon(Square(10, 6, 12, 8));
    TiledMesh t({&left, &right});
    NavMeshQuery query(&t.mesh);
    const NavMeshPolyRef square = t.Poly(0, 0);

    // The border edge runs from (10, 10) to (10, 0) (the square's third edge).
    const Walls w = WallsOf(query, square, true);
    ASSERT_EQ(3u + 5u, w.refs.size());
    const NavMeshPolyRef upper = t.Poly(1, 1), lower = t.Poly(1, 0);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{upper, 0, lower, 0, 0}), std::vector<NavMeshPolyRef>(w.refs.begin() + 2,
                                                                                                w.refs.begin() + 7));
    struct Expected
    {
        float z0, z1;
    };
    const Expected spans[] = {{8, 6}, {10, 8}, {4, 2}, {6, 4}, {2, 0}};
    for (int i = 0; i < 5; ++i)
    {
        const Vector3f& a = w.segments[size_t(2 + i) * 2];
        const Vector3f& b = w.segments[size_t(2 + i) * 2 + 1];
        EXPECT_FLOAT_EQ(10.0f, a.x) << i;
        // Link ranges are kept in 255ths of the edge.
        EXPECT_NEAR(spans[i].z0, a.z, 0.05f) << i;
        EXPECT_NEAR(spans[i].z1, b.z, 0.05f) << i;
    }

    // Without refs only the walls: the three uncovered stretches and the three other outer edges.
    const Walls plain = WallsOf(query, square, false);
    EXPECT_EQ(6u * 2u, plain.segments.size());
}

TEST(NavMeshLocalTest, TheRadiusBoundsWhatIsListedAndExpanded)
{
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    for (int i = 0; i < 4; ++i)
        builder.AddPolygon(Square(float(i), 0, float(i + 1), 1));
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh);
    struct Case
    {
        float radius;
        size_t listed;
    };
    for (const Case& c : {Case{0.4f, 1}, Case{0.6f, 2}, Case{1.6f, 3}, Case{2.6f, 4}})
    {
        std::vector<NavMeshPolyRef> parents;
        const std::vector<NavMeshPolyRef> refs =
            Collect(query, m.Poly(0), Vector3f(0.5f, 0, 0.5f), c.radius, nullptr, &parents);
        ASSERT_EQ(c.listed, refs.size()) << c.radius;
        for (size_t i = 0; i < refs.size(); ++i)
        {
            EXPECT_EQ(m.Poly(int(i)), refs[i]) << c.radius;
            EXPECT_EQ(i == 0 ? 0 : m.Poly(int(i) - 1), parents[i]) << c.radius;
        }
    }

    // The polygon beyond the radius was looked at, not marked, and nothing behind it was reached.
    Collect(query, m.Poly(0), Vector3f(0.5f, 0, 0.5f), 0.6f);
    const SearchNode* beyond = query.GetSmallNodePool().Find(m.Poly(2));
    ASSERT_NE(nullptr, beyond);
    EXPECT_EQ(0u, beyond->flags & kSearchNodeClosed);
    EXPECT_EQ(nullptr, query.GetSmallNodePool().Find(m.Poly(3)));

    // Nothing to list: the flag, and the search still runs.
    NavStatus status = 0;
    EXPECT_TRUE(Collect(query, m.Poly(0), Vector3f(0.5f, 0, 0.5f), 5.0f, &status, nullptr, 0).empty());
    EXPECT_EQ(kNavStatusSuccess | kNavStatusResultFull, status);
    EXPECT_EQ(4, query.GetSmallNodePool().GetCount());

    EXPECT_TRUE(Collect(query, 0, Vector3f(0, 0, 0), 1.0f, &status).empty());
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, status);
}

TEST(NavMeshLocalTest, AnUpperFloorOverAGatheredPolygonIsDropped)
{
    // S and G on the ground; a ramp R1 north of S rising to R2, which leads down onto U, a floor one unit
    // above G with the same outline.
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 3, 10));
    const int s = builder.AddPolygon(Square(0, 0, 2, 2));
    const int g = builder.AddPolygon(Square(2, 0, 4, 2));
    const int r1 =
        builder.AddPolygon({Vector3f(0, 0, 2), Vector3f(0, 1, 4), Vector3f(2, 1, 4), Vector3f(2, 0, 2)});
    const int r2 =
        builder.AddPolygon({Vector3f(2, 0, 2), Vector3f(2, 1, 4), Vector3f(4, 1, 4), Vector3f(4, 1, 2)});
    const int u = builder.AddPolygon({Vector3f(2, 1, 0), Vector3f(2, 0, 2), Vector3f(4, 1, 2), Vector3f(4, 1, 0)});
    PolygonMesh m(builder);
    ASSERT_TRUE(HasLinkTo(m.mesh, m.Poly(r2), m.Poly(u)));
    NavMeshQuery query(&m.mesh);
    const std::vector<NavMeshPolyRef> refs = Collect(query, m.Poly(s), Vector3f(1, 0, 1), 10.0f);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{m.Poly(s), m.Poly(r1), m.Poly(g), m.Poly(r2)}), refs);
    EXPECT_NE(nullptr, query.GetSmallNodePool().Find(m.Poly(u)));
}
} // namespace
