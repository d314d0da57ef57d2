// Corner points of corridors: one polygon, straight runs, corners on a funnel side, a corner on the end, the
// floor's wall and an off-mesh connection, and the capacity.

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using namespace navmeshtest;

// The outcome of one StraightenPath call. The three vectors run in parallel: index i in each
// belongs to the same corner.
struct Corners
{
    NavStatus status = 0;
    std::vector<Vector3f> points;
    std::vector<uint8_t> flags;
    std::vector<NavMeshPolyRef> refs;
};

// Gives the query arrays of maxPoints entries and cuts them down to the number it reports, so that
// tests can compare whole vectors.
Corners Straighten(const NavMeshQuery& query, const Vector3f& start, const Vector3f& end,
                   const std::vector<NavMeshPolyRef>& path, int maxPoints = 16)
{
    Corners c;
    c.points.resize(size_t(maxPoints));
    c.flags.resize(size_t(maxPoints));
    c.refs.resize(size_t(maxPoints));
    // -1 marks a count the query never wrote, which happens when it fails partway through a
    // corridor.
    int count = -1;
    c.status = query.StraightenPath(start, end, path.data(), int(path.size()), c.points.data(), c.flags.data(),
                                    c.refs.data(), &count, maxPoints);
    // Without this, -1 would turn into a huge size_t and the resize would throw.
    const size_t n = size_t(count < 0 ? 0 : count);
    c.points.resize(n);
    c.flags.resize(n);
    c.refs.resize(n);
    return c;
}

// Unit squares around the points (1, 0) and (1, 1): A (0..1, 0..1), B (1..2, 0..1), C (1..2, 1..2),
// D (0..1, 1..2), F (1..2, -1..0), G (0..1, -1..0).
struct Bend
{
    Bend() : builder(0, 0, Vector3f(0, -1, -1), Vector3f(10, 1, 10))
    {
        // The order matters, as tests name polygons by index: 0 is A, 1 is B, 2 is C, 3 is D, 4 is
        // F and 5 is G.
        for (const auto& s : {Square(0, 0, 1, 1), Square(1, 0, 2, 1), Square(1, 1, 2, 2), Square(0, 1, 1, 2),
                              Square(1, -1, 2, 0), Square(0, -1, 1, 0)})
            builder.AddPolygon(s);
        m = std::make_unique<PolygonMesh>(builder);
        for (int i = 0; i < 6; ++i)
            polys.push_back(m->Poly(i));
    }
    // The first polygons in the order they were added, so Path(2) is the row A, B. The count must
    // not exceed six.
    std::vector<NavMeshPolyRef> Path(int count) const { return {polys.begin(), polys.begin() + count}; }
    // A corridor in any order: {0, 1, 4, 5} runs A, B, F, G, a turn below the row.
    std::vector<NavMeshPolyRef> Path(const std::vector<int>& indices) const
    {
        std::vector<NavMeshPolyRef> path;
        for (int i : indices)
            path.push_back(polys[size_t(i)]);
        return path;
    }
    NavMeshTileBuilder builder;
    std::unique_ptr<PolygonMesh> m;
    std::vector<NavMeshPolyRef> polys;
};

TEST(NavMeshStraightPathTest, OnePolygonGivesStartAndEndOrTheEndAloneWhenTheyCoincide)
{
    Bend b;
    NavMeshQuery query(&b.m->mesh);
    const Corners two = Straighten(query, Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.8f), b.Path(1));
    EXPECT_EQ(kNavStatusSuccess, two.status);
    EXPECT_EQ((std::vector<Vector3f>{Vector3f(0.2f, 0, 0.2f), Vector3f(0.8f, 0, 0.8f)}), two.points);
    EXPECT_EQ((std::vector<uint8_t>{kCornerStart, kCornerEnd}), two.flags);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{b.polys[0], b.polys[0]}), two.refs);

    // Start and end coincide, so the two points collapse into one. It carries the end flag, not
    // the start flag.
    const Corners one = Straighten(query, Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f), b.Path(1));
    EXPECT_EQ(std::vector<Vector3f>{Vector3f(0.5f, 0, 0.5f)}, one.points);
    EXPECT_EQ(std::vector<uint8_t>{kCornerEnd}, one.flags);
}

TEST(NavMeshStraightPathTest, CornersAppearWhereTheCorridorBendsAndNotOnAFunnelSide)
{
    Bend b;
    NavMeshQuery query(&b.m->mesh);
    const Vector3f start(0.5f, 0, 0.5f);
    struct Case
    {
        const char* name;
        std::vector<int> path;
        Vector3f end;
        std::vector<Vector3f> points;
    };
    // For "around the corner", the straight line to (1.2, 1.8) crosses z = 1 at about x = 0.77.
    // The portal from B to C spans x from 1 to 2 there, so the path has to bend at its near end,
    // (1, 1).
    const Case cases[] = {
        // The line passes exactly through the corner (1, 1): the funnel narrows on it and no corner is added.
        {"through the corner", {0, 1, 2}, Vector3f(1.5f, 0, 1.5f), {start, Vector3f(1.5f, 0, 1.5f)}},
        {"around the corner", {0, 1, 2}, Vector3f(1.2f, 0, 1.8f), {start, Vector3f(1, 0, 1), Vector3f(1.2f, 0, 1.8f)}},
        {"U-turn", {0, 1, 2, 3}, Vector3f(0.5f, 0, 1.5f), {start, Vector3f(1, 0, 1), Vector3f(0.5f, 0, 1.5f)}},
        {"U-turn below", {0, 1, 4, 5}, Vector3f(0.5f, 0, -0.5f), {start, Vector3f(1, 0, 0), Vector3f(0.5f, 0, -0.5f)}},
        // The corner found on the last portal is the end itself: replaced, not repeated.
        {"U-turn onto the corner", {0, 1, 4, 5}, Vector3f(1, 0, 0), {start, Vector3f(1, 0, 0)}},
    };
    for (const Case& c : cases)
    {
        const Corners r = Straighten(query, start, c.end, b.Path(c.path));
        EXPECT_EQ(kNavStatusSuccess, r.status) << c.name;
        EXPECT_EQ(c.points, r.points) << c.name;
        // The checks above don't stop the test, and front() and back() on an empty vector are
        // undefined.
        if (r.flags.empty())
            continue;
        EXPECT_EQ(kCornerStart, r.flags.front()) << c.name;
        EXPECT_EQ(kCornerEnd, r.flags.back()) << c.name;
        // The end belongs to the last polygon of the corridor, even when it lies on a corner that
        // other polygons share.
        EXPECT_EQ(b.polys[size_t(c.path.back())], r.refs.back()) << c.name;
    }

    // A straight run of the row A, B keeps start and end only.
    const Corners row = Straighten(query, start, Vector3f(1.5f, 0, 0.5f), b.Path(2));
    EXPECT_EQ(2u, row.points.size());
}

TEST(NavMeshStraightPathTest, ThePathAroundTheFloorsWallBendsAtTheWallsCorners)
{
    LoadedFloor f;
    NavMeshQuery query(&f.mesh, 256);
    QueryFilter filter;
    // The wall lies between x = 9 and x = 11, so the direct line along z = 8 is blocked.
    const Vector3f start(5, 0, 8), end(15, 0, 8);
    ASSERT_EQ(kNavStatusInProgress, query.BeginPathSearch(f.PolyAt(5, 8), f.PolyAt(15, 8), start, end, &filter));
    // The budget is large enough to finish in one call, so no loop is needed here.
    ASSERT_EQ(kNavStatusSuccess, query.ContinuePathSearch(1000));
    int count = 0;
    ASSERT_EQ(kNavStatusSuccess, query.FinishPathSearch(&count));
    std::vector<NavMeshPolyRef> path(static_cast<size_t>(count));
    ASSERT_EQ(kNavStatusSuccess, query.TakePath(path.data(), &count, count + 1));
    const Corners r = Straighten(query, start, end, path);
    ASSERT_EQ(4u, r.points.size());
    const float z = r.points[1].z;
    // Either end of the wall will do, but both corners must then lie at the same end, so z is
    // taken from the first and reused.
    EXPECT_TRUE(z == 4 || z == 16);
    EXPECT_EQ(Vector3f(9, 0, z), r.points[1]);
    EXPECT_EQ(Vector3f(11, 0, z), r.points[2]);
    // The corners in between carry no flag, as they are neither an end of the path nor the entry
    // to a connection.
    EXPECT_EQ((std::vector<uint8_t>{kCornerStart, 0, 0, kCornerEnd}), r.flags);

    // Capacity reached at the first corner.
    const Corners cut = Straighten(query, start, end, path, 2);
    // Running out of room is not a failure: success is combined with the full flag, and the points
    // are the beginning of the whole path.
    EXPECT_EQ(kNavStatusSuccess | kNavStatusResultFull, cut.status);
    EXPECT_EQ((std::vector<Vector3f>{start, Vector3f(9, 0, z)}), cut.points);
}

TEST(NavMeshStraightPathTest, AnOffMeshConnectionGivesItsEntryAndExitPoints)
{
    LoadedFloor f;
    const NavMeshPolyRef connection = f.AddConnectionAcrossTheWall(1);
    ASSERT_NE(0u, connection);
    NavMeshQuery query(&f.mesh);
    const NavMeshPolyRef start = f.PolyAt(5, 7), end = f.PolyAt(15, 9);
    // Bending at both ends, and in a line with them: the ends are points of their own either way.
    for (float z : {7.0f, 8.0f})
    {
        // For z = 7 the line to (15, 9) would pass x = 8 at z = 7.6, off the connection's entry at
        // (8, 8), so the path bends. For z = 8 all four points lie on one line, where an ordinary
        // corner would be left out.
        const Vector3f from(5, 0, z), to(15, 0, 16 - z);
        const Corners r = Straighten(query, from, to, {start, connection, end});
        EXPECT_EQ(kNavStatusSuccess, r.status);
        EXPECT_EQ((std::vector<Vector3f>{from, Vector3f(8, 0, 8), Vector3f(12, 0, 8), to}), r.points) << z;
        // The connection flag sits on the entry point alone; the exit is unflagged.
        EXPECT_EQ((std::vector<uint8_t>{kCornerStart, kCornerOffMeshConnection, 0, kCornerEnd}), r.flags) << z;
        // Each reference is the polygon entered at that point: the connection at its entry, and
        // the end polygon already at its exit.
        EXPECT_EQ((std::vector<NavMeshPolyRef>{start, connection, end, end}), r.refs) << z;
    }
}

TEST(NavMeshStraightPathTest, BadCorridorsFail)
{
    Bend b;
    NavMeshQuery query(&b.m->mesh);
    const Vector3f start(0.5f, 0, 0.5f), end(1.5f, 0, 1.5f);
    Vector3f points[4];
    uint8_t flags[4];
    NavMeshPolyRef refs[4];
    int count = -1;
    // Differs from a good reference only from bit 48 up, so the mesh has to check the whole value
    // and not just the lower part.
    const NavMeshPolyRef stale = b.polys[0] + (NavMeshPolyRef(1) << 48);
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument,
              query.StraightenPath(start, end, &stale, 1, points, flags, refs, &count, 4));
    EXPECT_EQ(0, count);
    // Reset, so that the 0 expected below must have been written by this call.
    count = -1;
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument,
              query.StraightenPath(start, end, b.polys.data(), 3, points, flags, refs, &count, 1));
    EXPECT_EQ(0, count);
    // A and C have no portal: the points so far stay, the count is not written.
    const NavMeshPolyRef broken[] = {b.polys[0], b.polys[2]};
    count = -1;
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument,
              query.StraightenPath(start, end, broken, 2, points, flags, refs, &count, 4));
    EXPECT_EQ(-1, count);
    // The start is written before the missing portal is found. A caller can't rely on the count
    // after such a failure and has to go by the status.
    EXPECT_EQ(start, points[0]);
}
} // namespace
