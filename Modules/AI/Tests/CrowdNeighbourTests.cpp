// What each crowd agent sees before it steers: the neighbour grid, its neighbours by approach time with the
// priority and behind rules, and its local walls.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using navmeshtest::LoadedFloor;

// The test body fills this crowd, runs Update and then asks who lists whom. Neighbour lists are
// read from the agent slots as the last Update left them, so a handle spawned since then does not
// show up yet.
struct NeighbourCrowd
{
    NeighbourCrowd()
    {
        EXPECT_TRUE(crowd.Initialize(16));
        EXPECT_TRUE(crowd.BindNavMesh(&f.mesh, nullptr, 4096));
    }
    CrowdHandle Spawn(float x, float z, uint8_t priority = 49, float maxSpeed = 3.5f)
    {
        AgentMotionParams params;
        params.priority = priority;
        params.maxSpeed = maxSpeed;
        const CrowdHandle h = crowd.SpawnAgent(Vector3f(x, 0, z), -1, 0, params);
        EXPECT_NE(0u, h);
        return h;
    }
    // The order of the slot's array is kept, nearest in approach time first. The slot pointer is
    // used unchecked, so the handle must belong to a living agent.
    std::vector<CrowdHandle> NeighboursOf(CrowdHandle h) const
    {
        const CrowdAgentSlot* a = crowd.GetAgentSlot(h);
        std::vector<CrowdHandle> out;
        for (int i = 0; i < a->neighbourCount; ++i)
            out.push_back(a->neighbours[i].handle);
        return out;
    }
    bool Lists(CrowdHandle who, CrowdHandle whom) const
    {
        const std::vector<CrowdHandle> n = NeighboursOf(who);
        return std::find(n.begin(), n.end(), whom) != n.end();
    }

    // Declared before the crowd because members are destroyed in reverse order: the crowd holds a
    // pointer to this floor's mesh and has to go first.
    LoadedFloor f;
    CrowdManager crowd;
};

TEST(NeighbourGridTest, QueriesReturnEachItemOnceNearestCellsFirstAndAFullPoolDropsTheRest)
{
    NeighbourGrid grid;
    grid.Init(40);
    // For 40 items the next power of two is 64, and half of it is 32.
    EXPECT_EQ(32, grid.GetBucketCount()) << "half the next power of two";
    grid.SetCellSize(1.0f, 1.0f);
    const CrowdHandle big = MakeCrowdHandle(1, 0, kCrowdHandleAgent), near = MakeCrowdHandle(1, 1, kCrowdHandleAgent),
                      far = MakeCrowdHandle(1, 2, kCrowdHandleObstacle);
    // From 0.1 to 5.9 with cells of size 1 touches cells 0 to 5 on both axes, and each touched
    // cell takes one pool item. The two small boxes add one each, which makes 38.
    grid.Add(big, 0.1f, 0.1f, 5.9f, 5.9f); // 36 cells
    grid.Add(far, 9.2f, 9.2f, 9.4f, 9.4f);
    grid.Add(near, 6.2f, 6.2f, 6.4f, 6.4f);
    EXPECT_EQ(38, grid.GetItemCount());

    CrowdHandle out[64];
    ASSERT_EQ(1, grid.Query(2.2f, 3.2f, 2.8f, 3.8f, out, 64)) << "inside one cell";
    EXPECT_EQ(big, out[0]);
    ASSERT_EQ(3, grid.Query(0.0f, 0.0f, 12.0f, 12.0f, out, 64));
    EXPECT_EQ(1, std::count(out, out + 3, big)) << "once, though it covers many cells";
    // Clamped to the cells in use (up to 9) the spiral starts at (7, 7): the near item's cell comes first.
    ASSERT_EQ(1, grid.Query(5.0f, 5.0f, 12.0f, 12.0f, out, 1));
    // With room for a single result, the first cell visited decides. From (7, 7) the near item in
    // cell 6 is one ring away, while the big item's closest cell 5 and the far item's cell 9 are
    // two rings away.
    EXPECT_EQ(near, out[0]);
    EXPECT_EQ(0, grid.Query(20.0f, 20.0f, 30.0f, 30.0f, out, 64)) << "outside everything inserted";

    grid.Clear();
    grid.Add(far, 0.5f, 0.5f, 0.6f, 0.6f);
    // The far item has used one of the 40 places, so this one is cut off after 39 cells and
    // nothing is left for the next Add. Cell (0, 0) is among those stored, which is why the query
    // below still finds two items.
    grid.Add(big, 0.1f, 0.1f, 7.9f, 7.9f); // 64 cells, 39 fit
    grid.Add(near, 0.5f, 0.5f, 0.6f, 0.6f);
    EXPECT_EQ(40, grid.GetItemCount());
    ASSERT_EQ(2, grid.Query(0.5f, 0.5f, 0.6f, 0.6f, out, 64));
    EXPECT_EQ(0, std::count(out, out + 2, near)) << "added after the pool ran out";

    // Coordinates past what a cell number holds share the outermost cell.
    grid.Clear();
    grid.Add(far, 1e30f, 1e30f, 1e30f, 1e30f);
    // NaN has no cell of its own. It ends up in the lowest one, where the query at -1e30 below
    // finds it.
    grid.Add(near, NAN, NAN, NAN, NAN);
    int n = grid.Query(3e30f, 3e30f, 3e30f, 3e30f, out, 64);
    EXPECT_EQ(1, std::count(out, out + n, far));
    n = grid.Query(-1e30f, -1e30f, -1e30f, -1e30f, out, 64);
    EXPECT_EQ(1, std::count(out, out + n, near));
    // A query over all of them looks near its centre only, and ends.
    grid.Add(big, 3.5f, 3.5f, 3.5f, 3.5f);
    // The middle of this range is about 0, so the item in cell 3 is close enough to be met before
    // the search gives up.
    n = grid.Query(-1e30f, -1e30f, 1e30f, 1e30f, out, 64);
    EXPECT_EQ(1, std::count(out, out + n, big));
}

TEST(CrowdNeighbourTest, ReachAndPriorityDecideWhoIsListed)
{
    NeighbourCrowd c;
    // Idle agents: reach 0.5 + 3.5 x 2 = 7.5, approach time (distance - 1) / 3.5 up to 2.
    const CrowdHandle a = c.Spawn(1, 1), tooFar = c.Spawn(1, 9.6f), near = c.Spawn(1, 7.9f);
    // These two stand 2 apart, well within reach, so priority alone decides. The larger number
    // ranks higher here: 40 does not list 30, but 30 lists 40.
    const CrowdHandle important = c.Spawn(7, 1, 40), lesser = c.Spawn(7, 3, 30);
    c.crowd.Update(0.02f);
    EXPECT_FALSE(c.Lists(a, tooFar));
    EXPECT_FALSE(c.Lists(tooFar, a));
    EXPECT_TRUE(c.Lists(a, near));
    EXPECT_TRUE(c.Lists(near, tooFar));
    EXPECT_FALSE(c.Lists(important, lesser)) << "less important agents are left to yield";
    EXPECT_TRUE(c.Lists(lesser, important));
    EXPECT_FALSE(c.Lists(a, a));
}

TEST(CrowdNeighbourTest, TheEightOfSmallestApproachTimeRemainNearestFirst)
{
    NeighbourCrowd c;
    const CrowdHandle centre = c.Spawn(4.5f, 10);
    std::vector<CrowdHandle> ring;
    for (int k = 0; k < 10; ++k)
    {
        // Spawned in a shuffled order of distance, all around.
        const int order = (k * 7) % 10;
        // As 7 and 10 share no factor, each order from 0 to 9 comes up once, for example k = 1
        // gives 7 and k = 3 gives 1. Distances therefore run from 1.1 to 3.8 in steps of 0.3.
        const float d = 1.1f + 0.3f * float(order), angle = 0.6283f * float(k);
        ring.push_back(c.Spawn(4.5f + d * std::cos(angle), 10 + d * std::sin(angle)));
    }
    c.crowd.Update(0.02f);
    const CrowdAgentSlot* agent = c.crowd.GetAgentSlot(centre);
    ASSERT_EQ(kCrowdMaxNeighbours, agent->neighbourCount);
    for (int rank = 0; rank < kCrowdMaxNeighbours; ++rank)
    {
        // Ring member k sits at distance rank (k * 7) % 10.
        int k = 0;
        // Undoes the shuffle by trial: rank 1 is found at k = 3, since 21 % 10 = 1. The loop ends
        // because each rank below 10 has its k.
        while ((k * 7) % 10 != rank)
            ++k;
        EXPECT_EQ(ring[size_t(k)], agent->neighbours[rank].handle) << rank;
        EXPECT_NEAR((0.1f + 0.3f * float(rank)) / 3.5f, agent->neighbours[rank].approachTime, 1e-4f);
    }
}

TEST(CrowdNeighbourTest, AnAgentOnItsWayIgnoresWhatIsBehindItUnlessItIsBarelyMoving)
{
    // A stopping distance beyond its goal holds the second walker's desired speed at 0.
    for (const float stoppingDistance : {0.0f, 10.0f})
    {
        NeighbourCrowd c;
        const CrowdHandle walker = c.Spawn(4, 2);
        AgentMotionParams params;
        params.stoppingDistance = stoppingDistance;
        c.crowd.ApplyAgentParams(walker, params);
        const CrowdHandle behind = c.Spawn(2.2f, 2), ahead = c.Spawn(5.8f, 2), beside = c.Spawn(4, 3.2f);
        ASSERT_TRUE(c.crowd.SetAgentTarget(walker, Vector3f(8, 0, 2)));
        c.crowd.Update(0.01f); // the path, and a desired velocity along +x
        // Neighbours are gathered before steering, so this is the first update in which the
        // velocity produced by the previous one can rule anybody out.
        c.crowd.Update(0.01f);
        EXPECT_TRUE(c.Lists(walker, ahead));
        EXPECT_TRUE(c.Lists(walker, beside)) << "level with it: within the sum of radii of the line";
        EXPECT_EQ(stoppingDistance > 0.0f, c.Lists(walker, behind)) << stoppingDistance;
    }
}

TEST(CrowdNeighbourTest, LocalWallsAreTheNearestWithinRangeAndNoneNearTheGoal)
{
    NeighbourCrowd c;
    // Beside the middle wall (x 9..11): range 0.5 + 2 x 3.5 x 0.5 = 4.
    const CrowdHandle homing = c.Spawn(8, 10), farGoal = c.Spawn(8, 6);
    ASSERT_TRUE(c.crowd.SetAgentTarget(homing, Vector3f(8, 0, 12)));
    ASSERT_TRUE(c.crowd.SetAgentTarget(farGoal, Vector3f(1, 0, 19)));
    c.crowd.Update(0.01f);
    const CrowdAgentSlot* a = c.crowd.GetAgentSlot(homing);
    EXPECT_EQ(0, a->walls.count) << "within the range of its goal";
    EXPECT_EQ(FLT_MAX, a->walls.centre.x);

    const CrowdAgentSlot* b = c.crowd.GetAgentSlot(farGoal);
    ASSERT_GT(b->walls.count, 0);
    EXPECT_EQ(4.0f, b->walls.range);
    for (int i = 0; i < b->walls.count; ++i)
    {
        // Keys are squared distances, hence 16 for a range of 4. The nearest wall, from x 8 to x
        // 9, has key 1.
        EXPECT_LE(b->walls.segments[i].key, 16.0f) << i;
        if (i > 0)
        {
            EXPECT_LE(b->walls.segments[i - 1].key, b->walls.segments[i].key) << i;
        }
    }
    EXPECT_NEAR(1.0f, b->walls.segments[0].key, 0.1f) << "the wall face at x 9";

    // A move of less than a quarter of the range keeps the walls; more collects them again.
    const Vector3f centre = b->walls.centre;
    c.crowd.Update(0.01f);
    EXPECT_EQ(centre, b->walls.centre);
    // A quarter of the range is 1, compared squared. The cap of 200 updates makes an agent that is
    // stuck fail the test instead of hanging it.
    for (int i = 0; i < 200 && SqrMagnitude(b->position - centre) <= 1.0f; ++i)
        c.crowd.Update(0.01f);
    // Walls are collected before the agent moves, so the update that carried it past the limit
    // still used the old centre, and one more is needed.
    c.crowd.Update(0.01f);
    EXPECT_NE(centre, b->walls.centre);
}

TEST(LocalWallsTest, InsertKeepsTheEightNearest)
{
    LocalWalls walls;
    walls.Reset();
    for (int key : {5, 3, 8, 1, 7, 2, 6, 4})
        walls.Insert(Vector3f(float(key), 0, 0), Vector3f(float(key), 0, 1), float(key));
    ASSERT_EQ(8, walls.count);
    walls.Insert(Vector3f(9, 0, 0), Vector3f(9, 0, 1), 9.0f);
    EXPECT_EQ(8.0f, walls.segments[7].key) << "past the last of a full list: dropped";
    // Goes in at the front and pushes keys 1 to 7 back by one, so 8 drops out. The x of each
    // segment equals its key, which shows below that the end points move along with it.
    walls.Insert(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 1), 0.5f);
    ASSERT_EQ(8, walls.count);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(i == 0 ? 0.5f : float(i), walls.segments[i].key) << "the farthest fell off";
    EXPECT_EQ(0.5f, walls.segments[0].start.x);
}
} // namespace
