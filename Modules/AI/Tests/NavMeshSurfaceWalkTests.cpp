// Casts along the surface (ends inside, walls without neighbours, refused areas, partly linked tile borders,
// a placed tile) and slides toward targets inside and beyond walls.

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace navmeshtest;

// Checks two walks over a navigation mesh: a straight cast that stops where it is blocked, and a
// slide that ends at its target or at the nearest point it can reach. Each test builds a small
// mesh or loads the shared floor, points a query at it and compares the outputs with values worked
// out by hand. Cast bundles what one cast returns, and CastOn fills it with the path cut down to
// the polygons reported. The slide tests and the bad-argument test call the query directly, with
// fixed arrays and a count that starts at -1. Meshes are declared before the query that points at
// them, so they outlive it.
struct Cast
{
    NavStatus status;
    SurfaceRayHit hit;
    std::vector<NavMeshPolyRef> path;
};

Cast CastOn(const NavMeshQuery& query, NavMeshPolyRef start, const Vector3f& a, const Vector3f& b,
            const QueryFilter& filter, int maxPath = 8)
{
    Cast c;
    c.path.resize(size_t(maxPath));
    // Starts at a value no finished walk reports, so a query that leaves the count alone yields an
    // empty path below instead of a huge size.
    int count = -1;
    c.status = query.CastAlongSurface(start, a, b, &filter, &c.hit, c.path.data(), &count, maxPath);
    // Drops the unused tail, so tests can compare the path with an exact list of references.
    c.path.resize(size_t(count < 0 ? 0 : count));
    return c;
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

// The cost is area cost times length: from (1, 1) to (2, 2) is sqrt(2) long, and at cost 3 that
// gives 3 * sqrt(2). An unblocked cast has t = 1, a zero normal and its last polygon as both
// lastRef and blockingRef.
TEST(NavMeshCastTest, ASegmentEndingInsideItsPolygonReachesOneAndCostsItsAreaPerLength)
{
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    builder.AddPolygon(Square(0, 0, 4, 4), 1);
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh);
    QueryFilter filter;
    filter.SetAreaCost(1, 3);
    const Cast c = CastOn(query, m.Poly(0), Vector3f(1, 0, 1), Vector3f(2, 0, 2), filter);
    EXPECT_EQ(kNavStatusSuccess, c.status);
    EXPECT_EQ(1.0f, c.hit.t);
    EXPECT_EQ(Vector3f(0, 0, 0), c.hit.normal);
    EXPECT_EQ(std::vector<NavMeshPolyRef>{m.Poly(0)}, c.path);
    EXPECT_EQ(m.Poly(0), c.hit.lastRef);
    EXPECT_EQ(m.Poly(0), c.hit.blockingRef);
    EXPECT_NEAR(3.0f * std::sqrt(2.0f), c.hit.pathCost, 1e-5f);
}

TEST(NavMeshCastTest, LeavingTheMeshStopsAtTheEdgeWithTheEdgesNormal)
{
    // A square and a triangle, each alone; the normal is (d.z, 0, -d.x) / |d| for the edge direction d.
    struct Case
    {
        std::vector<Vector3f> outline;
        Vector3f from, to;
        float t;
        Vector3f normal;
        float cost;
    };
    const float h = 1.0f / std::sqrt(2.0f);
    // Square: from x = 0.5 to 1.5 the edge x = 1 is met halfway, so t = 0.5. Triangle: the slanted
    // edge is x + z = 1, and 0.4 + 1.6t = 1 gives t = 0.375 of a segment 0.8 * sqrt(2) long. That
    // edge runs along (1, 0, -1), hence the normal (-1, 0, -1) / sqrt(2).
    const Case cases[] = {
        {Square(0, 0, 1, 1), Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 0.5f), 0.5f, Vector3f(-1, 0, 0), 0.5f},
        {{Vector3f(0, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)}, Vector3f(0.2f, 0, 0.2f), Vector3f(1, 0, 1),
         0.375f, Vector3f(-h, 0, -h), 0.375f * 0.8f * std::sqrt(2.0f)},
    };
    for (const Case& k : cases)
    {
        NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
        builder.AddPolygon(k.outline);
        PolygonMesh m(builder);
        NavMeshQuery query(&m.mesh);
        const Cast c = CastOn(query, m.Poly(0), k.from, k.to, QueryFilter());
        EXPECT_EQ(kNavStatusSuccess, c.status);
        EXPECT_NEAR(k.t, c.hit.t, 1e-5f);
        ExpectNear(k.normal, c.hit.normal, "normal");
        // Zero tells a plain wall from a refused polygon, whose reference would stand here.
        EXPECT_EQ(0u, c.hit.blockingRef);
        EXPECT_EQ(m.Poly(0), c.hit.lastRef);
        // Only the part walked is charged: the square's cast is one unit long, stops halfway and
        // costs 0.5 under the default filter.
        EXPECT_NEAR(k.cost, c.hit.pathCost, 1e-5f);
    }
}

TEST(NavMeshCastTest, AnExcludedAreaStopsTheCastAtTheSharedEdgeAndNamesThePolygon)
{
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    builder.AddPolygon(Square(0, 0, 1, 1));
    builder.AddPolygon(Square(1, 0, 2, 1), 1);
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh);
    QueryFilter filter;
    // The unfiltered cast comes first, to show that the shared edge x = 1 is open and that only
    // the filter closes it below.
    const Cast through = CastOn(query, m.Poly(0), Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 0.5f), filter);
    EXPECT_EQ(1.0f, through.hit.t);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{m.Poly(0), m.Poly(1)}), through.path);
    EXPECT_EQ(m.Poly(1), through.hit.blockingRef);

    // Leaves only bit 0 set, so the second polygon, of area 1, is refused while the start polygon
    // of area 0 stays allowed.
    filter.SetIncludeFlags(1u << 0);
    const Cast c = CastOn(query, m.Poly(0), Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 0.5f), filter);
    EXPECT_NEAR(0.5f, c.hit.t, 1e-6f);
    EXPECT_EQ(m.Poly(1), c.hit.blockingRef);
    // The refused polygon is named as the blocker but is neither the last one reached nor part of
    // the path.
    EXPECT_EQ(m.Poly(0), c.hit.lastRef);
    EXPECT_EQ(std::vector<NavMeshPolyRef>{m.Poly(0)}, c.path);
    ExpectNear(Vector3f(-1, 0, 0), c.hit.normal, "normal");

    // A full path array is reported; the walk still completes.
    const Cast full = CastOn(query, m.Poly(0), Vector3f(0.5f, 0, 0.5f), Vector3f(1.5f, 0, 0.5f), QueryFilter(), 1);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusResultFull, full.status);
    EXPECT_EQ(1.0f, full.hit.t);
    EXPECT_EQ(1u, full.path.size());
}

TEST(NavMeshCastTest, ATileBorderIsAWallWhereNoLinkCoversTheCrossing)
{
    // The left tile's square meets a small square of the right tile on z 2..4 of the border only.
    NavMeshTileBuilder left(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    left.AddPolygon(Square(0, 0, 10, 10));
    NavMeshTileBuilder right(1, 0, Vector3f(10, -1, 0), Vector3f(20, 1, 10));
    right.AddPolygon(Square(10, 2, 12, 4));
    TiledMesh t({&left, &right});
    NavMeshQuery query(&t.mesh);
    QueryFilter filter;

    // At z = 3 the crossing falls within the 2..4 stretch shared by both squares, so the cast
    // passes into the right tile.
    const Cast covered = CastOn(query, t.Poly(0, 0), Vector3f(5, 0, 3), Vector3f(11, 0, 3), filter);
    EXPECT_EQ(1.0f, covered.hit.t);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{t.Poly(0, 0), t.Poly(1, 0)}), covered.path);

    // At z = 6 the same edge has no polygon behind it. The border x = 10 lies 5 units into a 6
    // unit cast, hence t = 5/6, and the blocker is 0 as at any wall.
    const Cast gap = CastOn(query, t.Poly(0, 0), Vector3f(5, 0, 6), Vector3f(11, 0, 6), filter);
    EXPECT_NEAR(5.0f / 6.0f, gap.hit.t, 1e-5f);
    EXPECT_EQ(0u, gap.hit.blockingRef);
    EXPECT_EQ(std::vector<NavMeshPolyRef>{t.Poly(0, 0)}, gap.path);
}

TEST(NavMeshCastTest, BadArgumentsFail)
{
    LoadedFloor f;
    NavMeshQuery query(&f.mesh);
    QueryFilter filter;
    SurfaceRayHit hit;
    NavMeshPolyRef path[4];
    int count = -1;
    const NavMeshPolyRef start = f.PolyAt(5, 8);
    const Vector3f a(5, 0, 8), b(6, 0, 8);
    // Adding one at bit 48 leaves the lower 48 bits alone, so the reference still looks like the
    // floor polygon but no longer matches the live one.
    const NavMeshPolyRef stale = start + (NavMeshPolyRef(1) << 48);
    for (NavMeshPolyRef ref : {NavMeshPolyRef(0), stale})
        EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument,
                  query.CastAlongSurface(ref, a, b, &filter, &hit, path, &count, 4));
    // The count was -1 before the calls, so a refused cast must itself have set it to 0.
    EXPECT_EQ(0, count);
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument,
              query.CastAlongSurface(start, a, b, &filter, &hit, path, &count, 0));
    Vector3f result;
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument,
              query.SlideAlongSurface(start, a, b, &filter, &result, path, &count, 0));
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument,
              query.SlideAlongSurface(stale, a, b, &filter, &result, path, &count, 4));
    QueryFilter none;
    none.SetIncludeFlags(0);
    // A start polygon the filter refuses is a plain failure for the slide, without the
    // bad-argument bit, because the arguments themselves are well formed.
    EXPECT_EQ(kNavStatusFailure, query.SlideAlongSurface(start, a, b, &none, &result, path, &count, 4));
    // The cast does not test its start polygon against the filter.
    EXPECT_EQ(kNavStatusSuccess, query.CastAlongSurface(start, a, b, &none, &hit, path, &count, 4));
}

// Start and end are given in world space by moving floor points through the placement. The cast
// runs 5 units along the floor's x axis from x = 5 and meets the wall after 4, so t = 4/5.
TEST(NavMeshCastTest, OnAPlacedFloorTheCastWorksInTheTilesFrameAndTurnsTheNormalBack)
{
    const Vector3f position(5, 1, -3);
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0, 0.7f, 0));
    LoadedFloor f(true, position, rotation);
    Matrix4x4f m;
    m.SetTR(position, rotation);
    const Vector3f start = m.MultiplyPoint3(Vector3f(5, 0, 8));
    const Vector3f end = m.MultiplyPoint3(Vector3f(10, 0, 8));
    // PolyAt takes points of an unmoved floor, so the start polygon is looked up here from the
    // transformed position.
    const NavMeshPolyRef startRef = f.mesh.FindNearestPoly(-1, start, Vector3f(0.1f, 1, 0.1f));
    ASSERT_NE(0u, startRef);
    NavMeshQuery query(&f.mesh);
    const Cast c = CastOn(query, startRef, start, end, QueryFilter());
    // The wall at x = 9 of the floor's own frame.
    EXPECT_NEAR(0.8f, c.hit.t, 1e-4f);
    // A normal is a direction, so it is turned by the rotation but not shifted by the position.
    ExpectNear(m.MultiplyVector3(Vector3f(-1, 0, 0)), c.hit.normal, "normal");
}

TEST(NavMeshSlideTest, ASlideEndsAtAReachableTargetOrAtTheNearestWallPoint)
{
    LoadedFloor f;
    NavMeshQuery query(&f.mesh);
    QueryFilter filter;
    NavMeshPolyRef visited[8];
    int count = -1;
    Vector3f result;
    const NavMeshPolyRef start = f.PolyAt(5, 8);

    // Into the polygon below, at the target's own height.
    EXPECT_EQ(kNavStatusSuccess, query.SlideAlongSurface(start, Vector3f(5, 0, 8), Vector3f(7, 0.3f, 2), &filter,
                                                         &result, visited, &count, 8));
    // Exact equality: a target that can be reached is returned as given, including its height of
    // 0.3 above the floor.
    EXPECT_EQ(Vector3f(7, 0.3f, 2), result);
    // Asserted rather than expected, since the entries read next are only meaningful if two were
    // written.
    ASSERT_EQ(2, count);
    EXPECT_EQ(start, visited[0]);
    EXPECT_EQ(f.PolyAt(7, 2), visited[1]);

    // Toward the wall's inside: the nearest point of the wall edge x = 9.
    EXPECT_EQ(kNavStatusSuccess, query.SlideAlongSurface(start, Vector3f(8, 0, 8), Vector3f(10, 0, 8), &filter,
                                                         &result, visited, &count, 8));
    ExpectNear(Vector3f(9, 0, 8), result, "wall point");
    ASSERT_EQ(1, count);
    EXPECT_EQ(start, visited[0]);

    // A corridor that does not fit is cut and reported.
    EXPECT_EQ(kNavStatusSuccess | kNavStatusResultFull,
              query.SlideAlongSurface(start, Vector3f(5, 0, 8), Vector3f(7, 0, 2), &filter, &result, visited, &count,
                                      1));
    EXPECT_EQ(1, count);
    EXPECT_EQ(start, visited[0]);
}

// The slide draws its search nodes from the pool passed in. With one node, taken by the start
// polygon, the polygon below cannot be entered, so the shared edge z = 4 holds the result at the
// point nearest (7, 2), which is (7, 4). The status is still plain success.
TEST(NavMeshSlideTest, AnExhaustedPoolLeavesNeighboursUncountedSoTheirEdgesActAsWalls)
{
    LoadedFloor f;
    NavMeshQuery query(&f.mesh);
    QueryFilter filter;
    SearchNodePool pool;
    ASSERT_TRUE(pool.Create(1, 1));
    NavMeshPolyRef visited[8];
    int count = -1;
    Vector3f result;
    // With room for the start alone, the target below is not reached: the result stays on the edge z = 4.
    EXPECT_EQ(kNavStatusSuccess, query.SlideAlongSurface(f.PolyAt(5, 8), Vector3f(5, 0, 8), Vector3f(7, 0, 2),
                                                         &filter, &result, visited, &count, 8, &pool));
    ExpectNear(Vector3f(7, 0, 4), result, "edge point");
    EXPECT_EQ(1, count);
}
} // namespace
