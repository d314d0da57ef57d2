// The path search: node pool and open list order, capacities, the sliced states from begin to take, partial
// results, area costs, off-mesh connections, stale references and an exhausted pool.

#include "Modules/AI/NavMesh/NavMeshNodePool.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using namespace navmeshtest;

// Runs a search through to its path, in slices of the given budget.
struct SearchResult
{
    // The status of each stage is kept apart because they can differ within one search: an update
    // may report plain success while finishing adds the incomplete bit.
    NavStatus begin = 0;
    NavStatus update = 0;
    NavStatus finish = 0;
    NavStatus take = 0;
    int slices = 0;
    int pathCount = 0;
    std::vector<NavMeshPolyRef> path;
};

SearchResult Search(NavMeshQuery& query, NavMeshPolyRef startRef, NavMeshPolyRef endRef, const Vector3f& startPos,
                    const Vector3f& endPos, const QueryFilter& filter, int budget = 1000, int maxPath = 256)
{
    SearchResult r;
    r.begin = query.BeginPathSearch(startRef, endRef, startPos, endPos, &filter);
    // A search that succeeds or fails in its begin call skips the loop and reports 0 slices.
    r.update = r.begin;
    // The limit on slices turns a search that stays in progress into a failed expectation instead
    // of a hanging test.
    while ((r.update & kNavStatusInProgress) != 0 && r.slices < 100000)
    {
        r.update = query.ContinuePathSearch(budget);
        ++r.slices;
    }
    // Finishing comes before taking and is called whatever the update returned, so failures show
    // up in the later stages too. The pathCount is the full length, even when maxPath cuts the
    // copied path short.
    r.finish = query.FinishPathSearch(&r.pathCount);
    // TakePath writes through a plain pointer, so the vector needs its full size beforehand. It is
    // then cut down to the number written, or to nothing after a failure.
    r.path.resize(size_t(maxPath));
    int count = 0;
    r.take = query.TakePath(r.path.data(), &count, maxPath);
    r.path.resize(size_t(NavStatusFailed(r.take) ? 0 : count));
    return r;
}

// A row of unit squares along x from 0, area 0 unless given.
struct Row
{
    explicit Row(int count, const std::vector<uint8_t>& areas = {})
        : builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10))
    {
        // Neighbouring squares share the edge at x = i + 1, which connects them into a row. The
        // index of a square is also its index for Poly, and the bounds given to the builder leave
        // room for ten squares.
        for (int i = 0; i < count; ++i)
            builder.AddPolygon(Square(float(i), 0, float(i + 1), 1), size_t(i) < areas.size() ? areas[size_t(i)] : 0);
        // The mesh is made from the builder only once all squares are in it, hence the pointer
        // that is filled at the end of the constructor.
        m = std::make_unique<PolygonMesh>(builder);
    }
    NavMeshTileBuilder builder;
    std::unique_ptr<PolygonMesh> m;
};

TEST(NavMeshNodePoolTest, NodesAreFoundByReferenceAndHandedOutInIndexOrderUntilFull)
{
    SearchNodePool pool;
    ASSERT_TRUE(pool.Create(4, 1));
    SearchNode* a = pool.Acquire(100);
    a->pos = Vector3f(1, 2, 3);
    // Node indices count from 1, so the fourth and last node of this pool is found at index 4
    // below.
    EXPECT_EQ(1u, pool.GetNodeIndex(a));
    // Acquiring a reference that already has a node returns that node and uses up no capacity.
    // This is why 100 to 103 fill exactly four places.
    EXPECT_EQ(a, pool.Acquire(100));
    EXPECT_EQ(a, pool.Find(100));
    for (NavMeshPolyRef ref = 101; ref < 104; ++ref)
        ASSERT_NE(nullptr, pool.Acquire(ref));
    EXPECT_EQ(4, pool.GetCount());
    // A full pool answers a new reference with null, which a caller has to check before using the
    // node.
    EXPECT_EQ(nullptr, pool.Acquire(200));
    EXPECT_EQ(pool.GetNodeAtIndex(4), pool.Find(103));

    // A cleared pool finds nothing; a node handed out again keeps its old position.
    pool.Clear();
    EXPECT_EQ(nullptr, pool.Find(100));
    SearchNode* again = pool.Acquire(555);
    EXPECT_EQ(a, again);
    EXPECT_EQ(Vector3f(1, 2, 3), again->pos);
    // The flags start at 0 again although the position does not, so whoever acquires a fresh node
    // must set its position before reading it.
    EXPECT_EQ(0u, again->flags);
}

TEST(NavMeshNodePoolTest, TheOpenListKeepsEqualTotalsInArrivalOrderAndRefillsFromTheLeft)
{
    SearchNodePool pool;
    ASSERT_TRUE(pool.Create(8, 2));
    SearchNodeHeap heap;
    ASSERT_TRUE(heap.Create(8));
    auto node = [&pool](NavMeshPolyRef ref, float total)
    {
        SearchNode* n = pool.Acquire(ref);
        n->total = total;
        return n;
    };
    // Pushed in this order, the nodes lie in the array as top 0, left 2, right 2, last 5.
    SearchNode* top = node(1, 0);
    SearchNode* left = node(2, 2);
    SearchNode* right = node(3, 2);
    SearchNode* last = node(4, 5);
    for (SearchNode* n : {top, left, right, last})
        heap.Push(n);
    // The same total never climbs above its parent.
    SearchNode* same = node(5, 2);
    // The new node arrives at index 4, whose parent is (4 - 1) / 2 = 1, the left node. Both totals
    // are 2, and a rise needs a strictly greater parent, so it stays there.
    heap.Push(same);
    EXPECT_EQ(same, heap.GetEntry(4));
    EXPECT_EQ(left, heap.GetEntry(1));

    EXPECT_EQ(top, heap.Pop());
    // Both children at 2: the left one fills the hole.
    EXPECT_EQ(left, heap.GetEntry(0));

    // A reordered node rises above strictly greater totals only.
    last->total = 2;
    // The total is changed first and the heap told afterwards; until this call the order of the
    // heap may not match the totals. Here the parent also has 2, so the node keeps its place.
    heap.Reorder(last);
    std::vector<SearchNode*> order;
    while (!heap.Empty())
        order.push_back(heap.Pop());
    // All four totals are now 2. The right node was pushed before the last one but leaves after
    // it, so among equal totals the order of leaving is fixed by the heap's moves and need not be
    // the order of pushing.
    EXPECT_EQ((std::vector<SearchNode*>{left, same, last, right}), order);

    // Reordering a node that is not queued changes nothing.
    heap.Reorder(top);
    EXPECT_TRUE(heap.Empty());
}

TEST(NavMeshPathSearchTest, NodeCapacitiesOutsideFourTo65535AreRefused)
{
    // An empty mesh is enough, since only the set-up of the query is examined.
    NavMesh mesh;
    struct Case
    {
        int nodes;
        NavStatus status;
        int hashSize;
    };
    // The hash size is a quarter of the node count, rounded up to a power of two: 4100 / 4 = 1025
    // gives 2048, and 65535 / 4 gives 16384. A count of 0 is accepted and leaves the main pool
    // without a hash table, while 1 to 3 are refused.
    const Case cases[] = {
        {0, kNavStatusSuccess, 0},
        {1, kNavStatusFailure | kNavStatusBadArgument, 0},
        {3, kNavStatusFailure | kNavStatusBadArgument, 0},
        {4, kNavStatusSuccess, 1},
        {4096, kNavStatusSuccess, 1024},
        {4100, kNavStatusSuccess, 2048},
        {65535, kNavStatusSuccess, 16384},
        {65536, kNavStatusFailure | kNavStatusBadArgument, 0},
        {-1, kNavStatusFailure | kNavStatusBadArgument, 0},
    };
    for (const Case& c : cases)
    {
        NavMeshQuery query(&mesh, c.nodes);
        EXPECT_EQ(c.status, query.GetInitStatus()) << c.nodes;
        EXPECT_EQ(c.hashSize, query.GetNodePool().GetHashSize()) << c.nodes;
        if (!NavStatusFailed(c.status))
        {
            // The small pool has a fixed size that does not depend on the requested node count,
            // and it is there even for a count of 0.
            EXPECT_EQ(64, query.GetSmallNodePool().GetCapacity());
            EXPECT_EQ(32, query.GetSmallNodePool().GetHashSize());
        }
    }
}

TEST(NavMeshPathSearchTest, StartAndEndInOnePolygonSucceedAtOnceAndTakeTheStartAlone)
{
    Row row(3);
    NavMeshQuery query(&row.m->mesh, 64);
    QueryFilter filter;
    const NavMeshPolyRef poly = row.m->Poly(1);
    // The answer is known without searching, so the begin call itself succeeds and no node is
    // taken from the pool.
    EXPECT_EQ(kNavStatusSuccess, query.BeginPathSearch(poly, poly, Vector3f(1.2f, 0, 0.5f), Vector3f(1.8f, 0, 0.5f),
                                                       &filter));
    EXPECT_EQ(0, query.GetNodePool().GetCount());
    // Starting from -1 shows that the call really writes the 0.
    int iterations = -1;
    EXPECT_EQ(kNavStatusSuccess, query.ContinuePathSearch(10, &iterations));
    EXPECT_EQ(0, iterations);
    int count = 0;
    EXPECT_EQ(kNavStatusSuccess, query.FinishPathSearch(&count));
    EXPECT_EQ(1, count);
    NavMeshPolyRef path[4] = {};
    EXPECT_EQ(kNavStatusSuccess, query.TakePath(path, &count, 4));
    EXPECT_EQ(1, count);
    EXPECT_EQ(poly, path[0]);

    // Taken: the state is cleared, and updating it does nothing.
    iterations = -1;
    // The cleared status is 0, which carries neither the success nor the failure bit. Finishing,
    // in contrast, reports a failure and sets the count to 0.
    EXPECT_EQ(0u, query.ContinuePathSearch(10, &iterations));
    EXPECT_EQ(0, iterations);
    EXPECT_EQ(kNavStatusFailure, query.FinishPathSearch(&count));
    EXPECT_EQ(0, count);
}

TEST(NavMeshPathSearchTest, APathAroundTheWallOfTheTestFloorEndsInTheGoalPolygon)
{
    LoadedFloor f;
    NavMeshQuery query(&f.mesh, 256);
    QueryFilter filter;
    const Vector3f start(5, 0, 8), end(15, 0, 8);
    // With a budget of 1 each slice takes a single node, so more than three slices show that the
    // search was really carried across calls.
    const SearchResult r = Search(query, f.PolyAt(5, 8), f.PolyAt(15, 8), start, end, filter, 1);
    EXPECT_EQ(kNavStatusInProgress, r.begin);
    EXPECT_EQ(kNavStatusSuccess, r.update);
    EXPECT_GT(r.slices, 3);
    EXPECT_EQ(kNavStatusSuccess, r.finish);
    EXPECT_EQ(kNavStatusSuccess, r.take);
    ASSERT_EQ(size_t(r.pathCount), r.path.size());
    ASSERT_GE(r.path.size(), 5u);
    EXPECT_EQ(f.PolyAt(5, 8), r.path.front());
    EXPECT_EQ(f.PolyAt(15, 8), r.path.back());
    // Each step crosses a portal, and one of them lies below or above the wall.
    bool around = false;
    for (size_t i = 1; i < r.path.size(); ++i)
    {
        Vector3f left, right;
        ASSERT_EQ(kNavStatusSuccess, query.GetCrossingSegment(r.path[i - 1], r.path[i], &left, &right)) << i;
        // The middle of the portal stands for the crossing. For this check the wall is taken to
        // run from z = 4 to z = 16 near x = 10.
        const float z = (left.z + right.z) * 0.5f;
        if ((z < 4 || z > 16) && left.x >= 9 && left.x <= 11)
            around = true;
    }
    EXPECT_TRUE(around);
}

TEST(NavMeshPathSearchTest, AGoalThatCannotBeReachedEndsAtTheNearestPolygonAsIncomplete)
{
    // Two islands: x 0..3 and x 5..6.
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    for (int i = 0; i < 3; ++i)
        builder.AddPolygon(Square(float(i), 0, float(i + 1), 1));
    // The gap of 2 between x = 3 and x = 5 leaves this square without a shared edge, so no link
    // leads to it.
    builder.AddPolygon(Square(5, 0, 6, 1));
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh, 64);
    QueryFilter filter;
    // Three polygons can be reached and each slice takes one, so the third slice empties the open
    // list. That counts as success for the update; only finishing and taking tell that the goal
    // was missed. The path ends at polygon 2, the nearest to x = 5.5.
    const SearchResult r =
        Search(query, m.Poly(0), m.Poly(3), Vector3f(0.5f, 0, 0.5f), Vector3f(5.5f, 0, 0.5f), filter, 1);
    EXPECT_EQ(kNavStatusSuccess, r.update);
    EXPECT_EQ(3, r.slices);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusIncomplete, r.finish);
    EXPECT_EQ(kNavStatusSuccess | kNavStatusIncomplete, r.take);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{m.Poly(0), m.Poly(1), m.Poly(2)}), r.path);
}

TEST(NavMeshPathSearchTest, TakePathFillsAtMostMaxCountAndReportsAFullArrayEvenWhenThePathFitsExactly)
{
    Row row(4);
    QueryFilter filter;
    struct Case
    {
        int maxCount;
        int written;
        NavStatus status;
    };
    // The path has 4 polygons. An array of 3 cuts it and an array of 4 holds it all, yet both
    // report a full result, so a caller who must know that nothing was cut needs one place to
    // spare.
    for (const Case& c : {Case{3, 3, kNavStatusSuccess | kNavStatusResultFull},
                          Case{4, 4, kNavStatusSuccess | kNavStatusResultFull}, Case{5, 4, kNavStatusSuccess}})
    {
        NavMeshQuery query(&row.m->mesh, 64);
        const SearchResult r = Search(query, row.m->Poly(0), row.m->Poly(3), Vector3f(0.5f, 0, 0.5f),
                                      Vector3f(3.5f, 0, 0.5f), filter, 100, c.maxCount);
        // The length from finishing does not depend on the array that is passed to TakePath later.
        EXPECT_EQ(4, r.pathCount);
        EXPECT_EQ(c.status, r.take) << c.maxCount;
        ASSERT_EQ(size_t(c.written), r.path.size()) << c.maxCount;
        for (int i = 0; i < c.written; ++i)
            EXPECT_EQ(row.m->Poly(i), r.path[size_t(i)]);
    }
}

TEST(NavMeshPathSearchTest, ABudgetOfZeroTakesNoNodeAndTheLastNodeTakenEndsTheSearch)
{
    // The second polygon refused: the start is the only node to take, and the goal lies beyond.
    QueryFilter filter;
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    builder.AddPolygon(Square(0, 0, 1, 1));
    builder.AddPolygon(Square(1, 0, 2, 1), 1);
    builder.AddPolygon(Square(2, 0, 3, 1));
    PolygonMesh m(builder);
    NavMeshQuery blocked(&m.mesh, 64);
    // Each bit of the include flags admits the area of that number, so bit 0 lets the area 0
    // squares pass and refuses the middle one with area 1.
    filter.SetIncludeFlags(1u << 0);
    ASSERT_EQ(kNavStatusInProgress,
              blocked.BeginPathSearch(m.Poly(0), m.Poly(2), Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), &filter));
    int iterations = -1;
    // A budget of 0 must leave the search as it stands: the start is still queued and the status
    // is still in progress.
    EXPECT_EQ(kNavStatusInProgress, blocked.ContinuePathSearch(0, &iterations));
    EXPECT_EQ(0, iterations);
    EXPECT_EQ(1, blocked.GetOpenList().GetCount());
    // Taking the start empties the open list within the budget: success, finalized as partial.
    EXPECT_EQ(kNavStatusSuccess, blocked.ContinuePathSearch(1, &iterations));
    EXPECT_EQ(1, iterations);
    int count = 0;
    EXPECT_EQ(kNavStatusSuccess | kNavStatusIncomplete, blocked.FinishPathSearch(&count));
    // The start is the only polygon reached, so the partial path consists of it alone.
    EXPECT_EQ(1, count);
}

TEST(NavMeshPathSearchTest, ANeighbourReachedMoreCheaplyLaterKeepsItsFirstPositionAndTakesTheNewParent)
{
    // A B / D E with B expensive: E is first reached from B, then more cheaply from D.
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    const int a = builder.AddPolygon(Square(0, 0, 1, 1));
    const int b = builder.AddPolygon(Square(1, 0, 2, 1), 1);
    const int d = builder.AddPolygon(Square(0, 1, 1, 2));
    const int e = builder.AddPolygon(Square(1, 1, 2, 2));
    PolygonMesh m(builder);
    NavMeshQuery query(&m.mesh, 64);
    QueryFilter filter;
    filter.SetAreaCost(1, 5);
    // The start lies 0.4 from the border to B and 0.6 from the border to D. B is therefore tried
    // first and creates the node of E, but crossing B costs 5 per unit, so the later way through D
    // replaces the parent.
    const SearchResult r =
        Search(query, m.Poly(a), m.Poly(e), Vector3f(0.6f, 0, 0.4f), Vector3f(1.5f, 0, 1.5f), filter, 1);
    EXPECT_EQ(kNavStatusSuccess, r.take);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{m.Poly(a), m.Poly(d), m.Poly(e)}), r.path);
    // E still stands where B's portal placed it, at 0.05 along the shared edge.
    const SearchNode* node = query.GetNodePool().Find(m.Poly(e));
    ASSERT_NE(nullptr, node);
    EXPECT_FLOAT_EQ(1.0f, node->pos.z);
    EXPECT_NEAR(1.05f, node->pos.x, 1e-5f);
    // B still has its node, which shows that it was visited and then passed over rather than
    // skipped.
    ASSERT_NE(nullptr, query.GetNodePool().Find(m.Poly(b)));
    // Cost through D: 0.6 to D's portal, 0.45 along z = 1, then the goal stretch.
    EXPECT_NEAR(0.6f + 0.45f + Magnitude(Vector3f(0.45f, 0, 0.5f)), node->cost, 1e-4f);

    // With B as cheap as the rest, the path goes through B instead.
    filter.SetAreaCost(1, 1);
    // The same query is used again, so the nodes and costs of the first search must not leak into
    // this one.
    const SearchResult cheap =
        Search(query, m.Poly(a), m.Poly(e), Vector3f(0.6f, 0, 0.4f), Vector3f(1.5f, 0, 1.5f), filter, 1);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{m.Poly(a), m.Poly(b), m.Poly(e)}), cheap.path);
}

TEST(NavMeshPathSearchTest, FinishingAlongAnUnvisitedPathFailsAndLeavesTheSearchAsItWas)
{
    Row row(6);
    NavMeshQuery query(&row.m->mesh, 64);
    QueryFilter filter;
    ASSERT_EQ(kNavStatusInProgress, query.BeginPathSearch(row.m->Poly(0), row.m->Poly(5), Vector3f(0.5f, 0, 0.5f),
                                                          Vector3f(5.5f, 0, 0.5f), &filter));
    // Two nodes taken: polygons 0 to 2 have nodes, 3 to 5 none.
    ASSERT_EQ(kNavStatusInProgress, query.ContinuePathSearch(2));
    int count = -1;
    const NavMeshPolyRef unvisited[] = {row.m->Poly(4), row.m->Poly(5)};
    // None of the given polygons has a node, so there is nothing to trace back from. The call sets
    // the count to 0 but must not end the search, which the successful update below depends on. An
    // empty list fails in the same way.
    EXPECT_EQ(kNavStatusFailure, query.FinishPathSearchAlong(&count, unvisited, 2));
    EXPECT_EQ(0, count);
    EXPECT_EQ(kNavStatusFailure, query.FinishPathSearchAlong(&count, unvisited, 0));

    // The search goes on; along an earlier path it ends at the last polygon it reached, without the
    // partial bit.
    ASSERT_EQ(kNavStatusInProgress, query.ContinuePathSearch(1));
    const NavMeshPolyRef earlier[] = {row.m->Poly(0), row.m->Poly(1), row.m->Poly(2), row.m->Poly(3),
                                      row.m->Poly(4), row.m->Poly(5)};
    // The status is plain success although polygon 5 was not reached, so a caller has to compare
    // the last polygon of the path with the goal. The count of 4 covers polygons 0 to 3.
    EXPECT_EQ(kNavStatusSuccess, query.FinishPathSearchAlong(&count, earlier, 6));
    EXPECT_EQ(4, count);
    NavMeshPolyRef path[8];
    EXPECT_EQ(kNavStatusSuccess, query.TakePath(path, &count, 8));
    ASSERT_EQ(4, count);
    EXPECT_EQ(row.m->Poly(3), path[3]);
}

TEST(NavMeshPathSearchTest, StaleReferencesFailAtBeginAndAVanishedTileFailsTheNextUpdate)
{
    LoadedFloor f;
    NavMeshQuery query(&f.mesh, 256);
    QueryFilter filter;
    const NavMeshPolyRef start = f.PolyAt(5, 8);
    const NavMeshPolyRef end = f.PolyAt(15, 8);
    const Vector3f a(5, 0, 8), b(15, 0, 8);
    int iterations = -1;
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, query.BeginPathSearch(0, end, a, b, &filter));
    // The failed begin leaves the query in a failed state, so updating it fails again and takes no
    // node.
    EXPECT_EQ(kNavStatusFailure, query.ContinuePathSearch(10, &iterations));
    EXPECT_EQ(0, iterations);
    // Adding 1 at bit 48 changes only the salt, so the reference still names the same tile and
    // polygon but no longer matches the mesh.
    const NavMeshPolyRef staleSalt = start + (NavMeshPolyRef(1) << 48);
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, query.BeginPathSearch(staleSalt, end, a, b, &filter));
    int count = -1;
    EXPECT_EQ(kNavStatusFailure, query.FinishPathSearch(&count));
    EXPECT_EQ(0, count);

    // A start polygon the filter refuses.
    QueryFilter none;
    none.SetIncludeFlags(0);
    // The reference is valid and only the filter refuses it, so the failure comes without the bad
    // argument bit.
    EXPECT_EQ(kNavStatusFailure, query.BeginPathSearch(start, end, a, b, &none));

    // The goal's tile removed between slices.
    ASSERT_EQ(kNavStatusInProgress, query.BeginPathSearch(start, end, a, b, &filter));
    ASSERT_EQ(kNavStatusInProgress, query.ContinuePathSearch(1));
    ASSERT_EQ(kNavStatusSuccess, f.mesh.RemoveTile(f.tiles[2], f.surface));
    // The goal is checked before any node is taken, so the count stays 0.
    EXPECT_EQ(kNavStatusFailure, query.ContinuePathSearch(10, &iterations));
    EXPECT_EQ(0, iterations);
    EXPECT_EQ(kNavStatusFailure, query.FinishPathSearch(&count));

    // An open polygon's tile removed: the next node taken is stale. Toward (15, 12) the polygon above the
    // start (tile 0, 1) is the best after the start.
    ASSERT_EQ(kNavStatusSuccess, f.mesh.AddTile(f.floor.tiles[2].data(), int32_t(f.floor.tiles[2].size()), 0,
                                                f.surface, &f.tiles[2]));
    // The goal is looked up only now, after the tile has been added again, because references from
    // before its removal may no longer hold.
    const NavMeshPolyRef upperGoal = f.PolyAt(15, 12);
    ASSERT_EQ(kNavStatusInProgress, query.BeginPathSearch(start, upperGoal, a, Vector3f(15, 0, 12), &filter));
    ASSERT_EQ(kNavStatusInProgress, query.ContinuePathSearch(1));
    // This makes sure that the polygon above the start is already in the search, so that removing
    // its tile leaves a stale node behind.
    ASSERT_NE(nullptr, query.GetNodePool().Find(f.PolyAt(5, 12)));
    ASSERT_EQ(kNavStatusSuccess, f.mesh.RemoveTile(f.tiles[1], f.surface));
    EXPECT_EQ(kNavStatusFailure, query.ContinuePathSearch(10, &iterations));
    // The stale node is noticed only once it has been taken, so it counts as one iteration, unlike
    // the missing goal above.
    EXPECT_EQ(1, iterations);
}

TEST(NavMeshPathSearchTest, AnExhaustedPoolIsReportedInEveryLaterSuccess)
{
    LoadedFloor f;
    // Four nodes is the smallest pool a query accepts apart from 0, and too few for the way around
    // the wall.
    NavMeshQuery query(&f.mesh, 4);
    QueryFilter filter;
    const SearchResult r = Search(query, f.PolyAt(5, 8), f.PolyAt(15, 8), Vector3f(5, 0, 8), Vector3f(15, 0, 8),
                                  filter, 1);
    // Running out of nodes does not fail the search. It goes on with the nodes it has, and the
    // extra bit tells that the result may have suffered.
    EXPECT_EQ(kNavStatusSuccess | kNavStatusPoolExhausted, r.update);
    EXPECT_EQ(4, query.GetNodePool().GetCount());
    EXPECT_TRUE((r.finish & kNavStatusPoolExhausted) && (r.finish & kNavStatusIncomplete));
    EXPECT_TRUE(r.take & kNavStatusPoolExhausted);
    EXPECT_FALSE(NavStatusFailed(r.take));
    // The caller still gets a usable partial path, marked by the exhausted and incomplete bits.
    EXPECT_FALSE(r.path.empty());
}

TEST(NavMeshPathSearchTest, AnOffMeshConnectionIsCrossedByItsEndsAndChargedItsCost)
{
    LoadedFloor f;
    const NavMeshPolyRef connection = f.AddConnectionAcrossTheWall(0); // one way
    // A reference of 0 would mean that no connection was made, and the checks below would then
    // compare against nothing.
    ASSERT_NE(0u, connection);
    const NavMeshPolyRef start = f.PolyAt(5, 8);
    const NavMeshPolyRef end = f.PolyAt(15, 8);

    QueryFilter filter;
    NavMeshQuery query(&f.mesh, 256);
    const SearchResult r = Search(query, start, end, Vector3f(5, 0, 8), Vector3f(15, 0, 8), filter);
    // The connection stands in the path as an entry of its own between the two polygons it joins.
    EXPECT_EQ((std::vector<NavMeshPolyRef>{start, connection, end}), r.path);
    Vector3f left, right;
    // A crossing at a connection has no width: left and right are the same point, (8, 0, 8) on the
    // near side and (12, 0, 8) on the far side.
    ASSERT_EQ(kNavStatusSuccess, query.GetCrossingSegment(start, connection, &left, &right));
    EXPECT_EQ(Vector3f(8, 0, 8), left);
    EXPECT_EQ(left, right);
    ASSERT_EQ(kNavStatusSuccess, query.GetCrossingSegment(connection, end, &left, &right));
    EXPECT_EQ(Vector3f(12, 0, 8), left);
    EXPECT_FLOAT_EQ(1.0f, NavMeshQuery::GetUnitCost(&f.mesh, &filter, connection));

    // Expensive by its area, or by its own modifier, the connection is left for the way around.
    filter.SetAreaCost(2, 100);
    EXPECT_FLOAT_EQ(100.0f, NavMeshQuery::GetUnitCost(&f.mesh, &filter, connection));
    const SearchResult around = Search(query, start, end, Vector3f(5, 0, 8), Vector3f(15, 0, 8), filter);
    EXPECT_EQ(end, around.path.back());
    EXPECT_EQ(std::find(around.path.begin(), around.path.end(), connection), around.path.end());
    // The modifier replaces the area cost instead of scaling it: the result is 0.5, not 100 * 0.5
    // = 50.
    ASSERT_EQ(kNavStatusSuccess, f.mesh.SetOffMeshConnectionCostModifier(connection, 0.5f));
    EXPECT_FLOAT_EQ(0.5f, NavMeshQuery::GetUnitCost(&f.mesh, &filter, connection));
    const SearchResult cheap = Search(query, start, end, Vector3f(5, 0, 8), Vector3f(15, 0, 8), filter);
    // The length is checked first because a path of one polygon has no second entry to read.
    EXPECT_EQ(connection, cheap.path.size() > 1 ? cheap.path[1] : 0);

    // One way: no path back over it.
    const SearchResult back = Search(query, end, start, Vector3f(15, 0, 8), Vector3f(5, 0, 8), filter);
    EXPECT_EQ(std::find(back.path.begin(), back.path.end(), connection), back.path.end());
}
} // namespace
