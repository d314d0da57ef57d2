// The crowd's slot tables, salted handles, spawning, targets and the split of the update into job ranges.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMeshNodePool.h"
#include "Modules/AI/Obstacles/HeightMeshQuery.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

namespace
{
using navmeshtest::LoadedFloor;

// Exercises the crowd manager through its public calls on a small loaded floor: handles and table
// growth, ground heights, targets, corridor changes, job ranges and binding failures. Most tests
// use one fixture that initializes the crowd first and then binds it to the mesh, which spawning
// needs; those concerned with heights or binding build their own crowd. Handles carry a kind, a
// slot index and a salt, and many checks take them apart by bits. The binding tests swap in a
// failing query factory or a refusing allocator and put the shared state back afterwards.
struct Crowd
{
    explicit Crowd(int slots = 4)
    {
        EXPECT_TRUE(crowd.Initialize(slots));
        EXPECT_TRUE(crowd.BindNavMesh(&f.mesh, nullptr, 4096));
    }
    CrowdHandle Spawn(float x, float z, float y = 0.0f)
    {
        return crowd.SpawnAgent(Vector3f(x, y, z), -1, 0, AgentMotionParams());
    }
    LoadedFloor f;
    CrowdManager crowd;
};

// A spawned agent stands on the height mesh where its data has one, on the polygon elsewhere.
TEST(CrowdManagerTest, SpawnedAgentsStandOnTheGroundTheHeightQueryFinds)
{
    LoadedFloor f;
    dynamic_array<HeightMeshData> meshes(kMemTempAlloc);
    // Covers x and z 0 to 5 at height 0.2, so the agent at x 2 stands on it while the one at x 7
    // falls back to the polygon at height 0.
    meshes.push_back(navmeshtest::FlatHeightMesh(0.2f, 0, 5, 0, 5, true));
    const dynamic_array<HeightmapData> noHeightmaps(kMemTempAlloc);
    HeightMeshQuery heights;
    heights.AddSurface(f.surface, meshes, noHeightmaps, f.floor.settings.cellSize, 0.4f);
    CrowdManager crowd;
    ASSERT_TRUE(crowd.Initialize(4));
    ASSERT_TRUE(crowd.BindNavMesh(&f.mesh, &heights, 4096));
    const CrowdHandle onMesh = crowd.SpawnAgent(Vector3f(2, 0, 2), -1, 0, AgentMotionParams());
    const CrowdHandle offMesh = crowd.SpawnAgent(Vector3f(7, 0, 2), -1, 0, AgentMotionParams());
    ASSERT_NE(0u, onMesh);
    ASSERT_NE(0u, offMesh);
    EXPECT_FLOAT_EQ(0.2f, crowd.GetAgentSlot(onMesh)->position.y);
    // The target starts where the agent stands, height included, not at the position passed in.
    EXPECT_FLOAT_EQ(0.2f, crowd.GetAgentSlot(onMesh)->targetPosition.y);
    EXPECT_NEAR(0.0f, crowd.GetAgentSlot(offMesh)->position.y, 1e-4f);
}

// Over a height mesh with a 0.5 step at x 4, an agent walks up the step and back, and is relocated either side
// of it: in every frame it stands on the mesh, not on the floor polygons at height 0.
TEST(CrowdManagerTest, AnAgentKeepsToTheHeightMeshInEveryFrameAndWhenRelocated)
{
    LoadedFloor f;
    dynamic_array<HeightMeshData> meshes(kMemTempAlloc);
    const float kStepX = 4.0f, kStep = 0.5f;
    // The two meshes meet at x 4 without overlapping: height 0 on the left, 0.5 on the right.
    meshes.push_back(navmeshtest::FlatHeightMesh(0.0f, 0, kStepX, 0, 8, true));
    meshes.push_back(navmeshtest::FlatHeightMesh(kStep, kStepX, 8, 0, 8, true));
    const dynamic_array<HeightmapData> noHeightmaps(kMemTempAlloc);
    HeightMeshQuery heights;
    heights.AddSurface(f.surface, meshes, noHeightmaps, f.floor.settings.cellSize, 0.6f);
    CrowdManager crowd;
    ASSERT_TRUE(crowd.Initialize(4));
    ASSERT_TRUE(crowd.BindNavMesh(&f.mesh, &heights, 4096));
    const CrowdHandle agent = crowd.SpawnAgent(Vector3f(2, 0, 3), -1, 0, AgentMotionParams());
    ASSERT_NE(0u, agent);
    // Within the query's square of the step either side's height is the ground.
    const float band = f.floor.settings.cellSize + 1e-3f;
    // Away from the step one height is right: an agent at x 5 must stand at 0.5, one at x 3 at 0.
    // Inside the band either is accepted, but nothing in between.
    const auto expectOnTheMesh = [&](const char* when, int frame) {
        const Vector3f at = crowd.GetAgentSlot(agent)->position;
        if (std::fabs(at.x - kStepX) <= band)
            EXPECT_TRUE(std::fabs(at.y) < 0.01f || std::fabs(at.y - kStep) < 0.01f) << when << frame << " " << at.y;
        else
            EXPECT_NEAR(at.x > kStepX ? kStep : 0.0f, at.y, 0.01f) << when << frame << " x " << at.x;
    };
    float farthest = 0.0f;
    // Up and then back down, 60 frames of 0.05 s each way, which is 3 s for a leg of 4 units.
    for (const float targetX : {6.0f, 2.0f})
    {
        ASSERT_TRUE(crowd.SetAgentTarget(agent, Vector3f(targetX, 0, 3)));
        for (int frame = 0; frame < 60; ++frame)
        {
            crowd.Update(0.05f);
            expectOnTheMesh(targetX > kStepX ? "up, frame " : "down, frame ", frame);
            farthest = std::max(farthest, crowd.GetAgentSlot(agent)->position.x);
        }
        EXPECT_NEAR(targetX, crowd.GetAgentSlot(agent)->position.x, 0.1f) << "arrived";
    }
    // Guards the height checks above: they would also pass for an agent that stayed on the lower
    // side.
    EXPECT_GT(farthest, kStepX + 1.0f) << "the walk went over the step";
    for (const float x : {7.0f, 1.0f})
    {
        // The height 0.2 belongs to neither mesh, so the expected 0.5 at x 7 and 0 at x 1 can only
        // come from the height query.
        crowd.RelocateAgent(agent, 0, Vector3f(x, 0.2f, 6));
        expectOnTheMesh("relocated to x ", int(x));
    }
}

TEST(CrowdManagerTest, AHandleOfAFreedAndReusedSlotIsRefusedEverywhere)
{
    Crowd c;
    const CrowdHandle stale = c.Spawn(2, 2);
    ASSERT_NE(0u, stale);
    c.crowd.DespawnAgent(stale);
    const CrowdHandle fresh = c.Spawn(3, 3);
    ASSERT_NE(0u, fresh);
    // Kind and slot index fill the low 36 bits and must match, or the stale handle would be
    // refused merely for naming another slot; the difference is in the salt.
    EXPECT_EQ(stale & 0xfffffffff, fresh & 0xfffffffff) << "the same slot";
    EXPECT_NE(stale, fresh);

    EXPECT_EQ(nullptr, c.crowd.GetAgentSlot(stale));
    EXPECT_EQ(nullptr, c.crowd.GetAgentFilter(stale));
    EXPECT_FALSE(c.crowd.SetAgentTarget(stale, Vector3f(5, 0, 5)));
    AgentMotionParams params;
    // The stale calls carry values unlike the defaults (speed 99, mask 1, cost 7), so any that got
    // through would show on the fresh agent below.
    params.maxSpeed = 99;
    c.crowd.ApplyAgentParams(stale, params);
    c.crowd.ChangeAgentMaskAndType(stale, 1, 0);
    const float costs[] = {7.0f};
    c.crowd.ApplyAgentAreaCosts(stale, costs, 1);
    c.crowd.DespawnAgent(stale);

    const CrowdAgentSlot* agent = c.crowd.GetAgentSlot(fresh);
    ASSERT_NE(nullptr, agent);
    EXPECT_EQ(AgentMotionParams().maxSpeed, agent->params.maxSpeed);
    EXPECT_EQ(0xffffffffu, c.crowd.GetAgentFilter(fresh)->GetIncludeFlags());
    EXPECT_EQ(1.0f, c.crowd.GetAgentFilter(fresh)->GetAreaCost(0));
    // The refused target must not have queued a search either.
    EXPECT_EQ(0, c.crowd.GetPathQueueCount());
    EXPECT_EQ(Vector3f(3, 0, 3), agent->position);

    // Kinds and stray bits are refused too.
    EXPECT_EQ(nullptr, c.crowd.GetAgentSlot((fresh & ~CrowdHandle(0xf)) | 2));
    // Bit 60 lies above the 16-bit salt, which ends at bit 51; a handle with a bit set there is
    // refused even though kind, index and salt all match.
    EXPECT_EQ(nullptr, c.crowd.GetAgentSlot(fresh | (CrowdHandle(1) << 60)));
    EXPECT_EQ(nullptr, c.crowd.GetAgentSlot(0));

    const CrowdHandle obstacle = c.crowd.SpawnObstacle();
    ASSERT_NE(nullptr, c.crowd.GetObstacle(obstacle));
    c.crowd.DespawnObstacle(obstacle);
    const CrowdHandle reused = c.crowd.SpawnObstacle();
    EXPECT_NE(obstacle, reused);
    // Both stale calls aim at the reused obstacle: the motion would move it off the origin and the
    // despawn would make its handle fail.
    c.crowd.SetObstacleMotion(obstacle, Vector3f(1, 2, 3), Vector3f(1, 0, 0));
    c.crowd.DespawnObstacle(obstacle);
    ASSERT_NE(nullptr, c.crowd.GetObstacle(reused));
    EXPECT_EQ(Vector3f(0, 0, 0), c.crowd.GetObstacle(reused)->position);
}

TEST(CrowdManagerTest, ObstacleShapesGiveTheirWorldHalfExtents)
{
    Crowd c;
    const CrowdHandle h = c.crowd.SpawnObstacle();
    EXPECT_EQ(kCrowdObstacleCapsule, c.crowd.GetObstacle(h)->shape);
    // A capsule of radius 0.5 (the larger of x and z) and half height 2, tipped over onto x.
    c.crowd.SetObstacleCapsule(h, Vector3f(0.5f, 2, 0.25f), Vector3f(0, -1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    // The capsule's own y axis lies along world x, so x gets the radius plus the straight part,
    // 0.5 + (2 - 0.5) = 2, and y and z just the radius 0.5.
    EXPECT_EQ(Vector3f(2, 0.5f, 0.5f), c.crowd.GetObstacle(h)->worldExtents);
    // A box turned a quarter about y: x and z extents swap.
    c.crowd.SetObstacleBox(h, Vector3f(1, 2, 3), Vector3f(0, 0, -1), Vector3f(0, 1, 0), Vector3f(1, 0, 0));
    EXPECT_EQ(kCrowdObstacleBox, c.crowd.GetObstacle(h)->shape);
    // World x takes the box's z extent 3 and world z its x extent 1; the sign of an axis makes no
    // difference to an extent.
    EXPECT_EQ(Vector3f(3, 2, 1), c.crowd.GetObstacle(h)->worldExtents);
}

TEST(CrowdManagerTest, SaltsWrapToOneNeverZero)
{
    // With one slot, each spawn after a despawn has to reuse it, so the salt advances on every
    // round.
    Crowd c(1);
    CrowdHandle agent = c.Spawn(2, 2);
    CrowdHandle obstacle = c.crowd.SpawnObstacle();
    // Salts run from 1 to 65535. Reuse number 65534 reaches 65535 and the last one would overflow
    // 16 bits to 0, which is skipped in favour of 1.
    for (int i = 0; i < 65535; ++i)
    {
        c.crowd.DespawnAgent(agent);
        agent = c.Spawn(2, 2);
        c.crowd.DespawnObstacle(obstacle);
        obstacle = c.crowd.SpawnObstacle();
    }
    EXPECT_EQ(1u, agent >> 36);
    EXPECT_EQ(1u, obstacle >> 36);
    EXPECT_NE(nullptr, c.crowd.GetAgentSlot(agent));
    // Still one slot: the table did not grow to avoid the wrap.
    EXPECT_EQ(1, c.crowd.GetAgentCapacity());
}

TEST(CrowdManagerTest, TablesGrowToTwiceTheirCapacity)
{
    Crowd c(4);
    std::vector<CrowdHandle> agents;
    // The fifth agent finds the table of 4 full and doubles it to 8; the four that follow make
    // nine and double it again to 16.
    for (int i = 0; i < 5; ++i)
        agents.push_back(c.Spawn(1.0f + i, 2));
    EXPECT_EQ(8, c.crowd.GetAgentCapacity());
    for (int i = 0; i < 4; ++i)
        agents.push_back(c.Spawn(1.0f + i, 3));
    EXPECT_EQ(16, c.crowd.GetAgentCapacity());
    // The index sits in the 32 bits above the 4 bits of kind. Ascending indices mean that growing
    // hands out the new slots in order too.
    for (size_t i = 0; i < agents.size(); ++i)
        EXPECT_EQ(uint64_t(i), (agents[i] >> 4) & 0xffffffff) << "slots in ascending order";
    // Handles given out before the table grew must still find their agents.
    for (CrowdHandle h : agents)
        EXPECT_NE(nullptr, c.crowd.GetAgentSlot(h));

    // Obstacles have a table of their own: it starts at 4 and doubles at the fifth, regardless of
    // how many agents there are.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(0u, c.crowd.SpawnObstacle());
    EXPECT_EQ(8, c.crowd.GetObstacleCapacity());

    CrowdManager unbound;
    EXPECT_FALSE(unbound.Initialize(0)) << "a table of 0 does not grow";
    ASSERT_TRUE(unbound.Initialize(1));
    // Without a mesh there is no polygon to stand on, so spawning answers the null handle 0.
    EXPECT_EQ(0u, unbound.SpawnAgent(Vector3f(2, 0, 2), -1, 0, AgentMotionParams())) << "no mesh bound";
}

TEST(CrowdManagerTest, SpawningBeyondTheSearchBoxOfAnyPolygonFails)
{
    // The floor spans x and z 0..20 at height 0; the default radius 0.5 gives a box of 10 by 7.5 by 10.
    struct Case
    {
        Vector3f position;
        bool spawns;
    };
    // Pairs on either side of each limit: x -9.9 is within 10 of the floor's edge at 0 and -10.1
    // is not, z 29.9 is 9.9 past the edge at 20, and height is limited to 7.5 both up and down.
    const Case cases[] = {
        {Vector3f(-9.9f, 0, 5), true},  {Vector3f(-10.1f, 0, 5), false}, {Vector3f(5, 0, 29.9f), true},
        {Vector3f(5, 0, 30.1f), false}, {Vector3f(5, 7.4f, 5), true},    {Vector3f(5, 7.6f, 5), false},
        {Vector3f(5, -7.6f, 5), false},
    };
    for (const Case& k : cases)
    {
        // A new crowd for each case, so the slot check after a failure starts from an empty table.
        Crowd c(4);
        const CrowdHandle h = c.crowd.SpawnAgent(k.position, -1, 0, AgentMotionParams());
        EXPECT_EQ(k.spawns, h != 0) << k.position.x << " " << k.position.y << " " << k.position.z;
        // Neither a spawn nor a failed one may grow a table that has room.
        EXPECT_EQ(4, c.crowd.GetAgentCapacity());
        if (!k.spawns)
        {
            // A failed spawn must give its slot back; index 0 for the next agent shows that it was
            // not used up.
            EXPECT_EQ(0u, (c.Spawn(2, 2) >> 4) & 0xffffffff) << "the first slot is still free";
        }
    }
}

TEST(CrowdManagerTest, JobRangesHoldAtLeastTenAgentsAndTheLaterJobsTheRemainder)
{
    struct Case
    {
        int agents;
        int workers;
        int jobs;
        std::vector<int> counts;
    };
    // For 25 agents in 3 jobs the share is 25 / 3 = 8 with 1 left over, which the last job takes.
    // No agents still give one job with an empty range. The case with 16 jobs leaves its counts
    // empty, so just the coverage below is checked for it.
    const Case cases[] = {
        {25, 7, 3, {8, 8, 9}},
        {5, 7, 1, {5}},
        {25, 0, 1, {25}},
        {1000, 7, 16, {}},
        {1000, 1, 8, {125, 125, 125, 125, 125, 125, 125, 125}},
        {0, 7, 1, {0}},
    };
    for (const Case& k : cases)
    {
        const int jobs = CrowdManager::CrowdJobCount(k.agents, k.workers);
        EXPECT_EQ(k.jobs, jobs) << k.agents << " agents, " << k.workers << " workers";
        // One start and one count per job, so both arrays are sized from the job count worked out
        // first.
        std::vector<int> starts(static_cast<size_t>(jobs)), counts(static_cast<size_t>(jobs));
        CrowdManager::SplitJobRanges(k.agents, jobs, starts.data(), counts.data());
        if (!k.counts.empty())
        {
            EXPECT_EQ(k.counts, counts) << k.agents;
        }
        // Each range must begin where the one before ended and the sum must equal the agent count,
        // so no agent is left out or updated by two jobs.
        int next = 0;
        for (int i = 0; i < jobs; ++i)
        {
            EXPECT_EQ(next, starts[size_t(i)]);
            next += counts[size_t(i)];
        }
        EXPECT_EQ(k.agents, next);
    }
}

TEST(CrowdManagerTest, ATargetOnTheLastPolygonOfACurrentCorridorMovesOnlyItsTarget)
{
    Crowd c;
    const CrowdHandle h = c.Spawn(2, 2);
    CrowdAgentSlot* agent = c.crowd.GetAgentSlot(h);
    // The target lies on the agent's own polygon, the last of its corridor, so the corridor can
    // take it directly and no search is queued.
    ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(2.1f, 0, 2.05f)));
    EXPECT_EQ(0, c.crowd.GetPathQueueCount());
    EXPECT_EQ(Vector3f(2.1f, 0, 2.05f), agent->corridor.GetTarget());
    EXPECT_EQ(kCrowdAgentWalking, agent->state);
    EXPECT_EQ(kCrowdTargetNone, agent->targetState);

    // A stale stamp queues a search.
    agent->corridor.SetMeshStamp(0);
    // This target is also on the same polygon; what sends it to the queue this time is the stamp
    // of 0, which marks the corridor as out of date.
    ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(2.2f, 0, 2.05f)));
    EXPECT_EQ(1, c.crowd.GetPathQueueCount());
    EXPECT_EQ(kCrowdTargetQueued, agent->targetState);
    EXPECT_NE(0, agent->flags & kCrowdAgentInPathQueue);

    // A queued agent only takes the new polygon; nothing near the target answers false.
    ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(15, 0, 15)));
    // The count stays at 1: a second target for a waiting agent replaces the polygon of its queued
    // request instead of adding another.
    EXPECT_EQ(1, c.crowd.GetPathQueueCount());
    EXPECT_EQ(c.f.PolyAt(15, 15), agent->targetPolygon);
    EXPECT_FALSE(c.crowd.SetAgentTarget(h, Vector3f(100, 0, 100)));
    // The failed call clears the polygon but keeps the destination flag, so a false result does
    // not mean the agent was left untouched.
    EXPECT_EQ(0u, agent->targetPolygon);
    EXPECT_NE(0, agent->flags & kCrowdAgentHasDestination);

    // The agent still has its request queued here; despawning must remove it, or the queue would
    // hold an entry for a freed slot.
    c.crowd.DespawnAgent(h);
    EXPECT_EQ(0, c.crowd.GetPathQueueCount());
}

TEST(CrowdManagerTest, ChangingOnlyTheMaskOfAnAgentWithAPartialPathMakesItsStampZero)
{
    Crowd c;
    const CrowdHandle h = c.Spawn(2, 2);
    CrowdAgentSlot* agent = c.crowd.GetAgentSlot(h);
    NavMeshQuery query(&c.f.mesh);
    const NavMeshPolyRef first = agent->corridor.GetFirstPoly();
    // A one-polygon path marked partial by the last argument, the condition under which a change
    // of mask has to make the corridor stale.
    agent->corridor.SetPath(Vector3f(2, 0, 2), query, &first, 1, true);
    const uint32_t stamp = agent->corridor.GetMeshStamp();
    // A stamp that was already 0 would make the later check for 0 pass without any change.
    ASSERT_NE(0u, stamp);

    // Mask -1 and type 0 are what the agent was spawned with, so the call must leave the stamp
    // alone.
    c.crowd.ChangeAgentMaskAndType(h, -1, 0);
    EXPECT_EQ(stamp, agent->corridor.GetMeshStamp()) << "nothing changed";
    c.crowd.ChangeAgentMaskAndType(h, 1, 0);
    EXPECT_EQ(0u, agent->corridor.GetMeshStamp());
    EXPECT_EQ(1u, c.crowd.GetAgentFilter(h)->GetIncludeFlags());

    // A new type and a new mask together: both stored, the corridor reset where the agent stands, not valid.
    agent->state = kCrowdAgentWalking;
    c.crowd.ChangeAgentMaskAndType(h, 3, -1);
    EXPECT_EQ(3u, c.crowd.GetAgentFilter(h)->GetIncludeFlags());
    EXPECT_EQ(-1, c.crowd.GetAgentFilter(h)->GetTypeID());
    EXPECT_EQ(kCrowdAgentIdle, agent->state);
    // Validity is separate from content: after the reset the path still holds the polygon under
    // the agent, yet the corridor does not count as valid.
    EXPECT_FALSE(agent->corridor.IsValid());
    EXPECT_EQ(std::vector<NavMeshPolyRef>{c.f.PolyAt(2, 2)},
              std::vector<NavMeshPolyRef>(agent->corridor.GetPath().begin(), agent->corridor.GetPath().end()));
}

TEST(CrowdManagerTest, RelocatingMovesTheAgentAlongTheSurfaceAndKeepsAnIdleOneOnItsPolygon)
{
    Crowd c;
    const CrowdHandle h = c.Spawn(2, 2);
    CrowdAgentSlot* agent = c.crowd.GetAgentSlot(h);
    // Into the wall (x 9..11): the slide stops at its side.
    c.crowd.RelocateAgent(h, 3, Vector3f(10, 0, 8));
    // Asked to go to x 10 inside the wall, the agent ends at the wall's side x 9, with z as
    // requested.
    EXPECT_EQ(Vector3f(9, 0, 8), agent->position);
    EXPECT_EQ(-1.0f, agent->remainingDistance);
    // The path holds just the polygon left of the wall; the ones passed on the way from (2, 2) are
    // not kept.
    EXPECT_EQ(std::vector<NavMeshPolyRef>{c.f.PolyAt(8.9f, 8)},
              std::vector<NavMeshPolyRef>(agent->corridor.GetPath().begin(), agent->corridor.GetPath().end()));
    EXPECT_EQ(Vector3f(0, 1, 0), c.crowd.GetAgentUpAxis(h));
    // The job queries are numbered 0 to kCrowdMaxJobs - 1, so this index is one past the last and
    // the call must change nothing.
    c.crowd.RelocateAgent(h, kCrowdMaxJobs, Vector3f(3, 0, 3));
    EXPECT_EQ(Vector3f(9, 0, 8), agent->position) << "no such job query";
}

// Makes queries as usual but fails the one numbered failAt (counting from 0).
int gQueriesMade = 0;
// The count starts at 0, so -1 matches no query and every one is made.
int gFailAt = -1;
NavMeshQuery* FailingQueryFactory(const NavMesh* navMesh, int nodeCount)
{
    // The count goes up for a failed query as well, so the numbers of the later ones do not shift
    // and the total can be checked.
    if (gQueriesMade++ == gFailAt)
        return nullptr;
    return ZORVA_NEW(NavMeshQuery, kMemAI)(navMesh, nodeCount);
}

TEST(CrowdManagerTest, BindingFailsWhenAnyQueryCannotBeMade)
{
    LoadedFloor f;
    // 0 the path request's, 1 the main query, 2 .. 17 the job queries.
    for (int failAt : {0, 1, 2, 9, 17, -1})
    {
        CrowdManager crowd;
        ASSERT_TRUE(crowd.Initialize(4));
        // The factory has to be set before binding, since binding is what makes the queries.
        crowd.SetQueryFactory(FailingQueryFactory);
        // The counters are globals shared by all passes, so each bind must start from 0 for failAt
        // to name the same query.
        gQueriesMade = 0;
        gFailAt = failAt;
        EXPECT_EQ(failAt < 0, crowd.BindNavMesh(&f.mesh, nullptr, 4096)) << failAt;
        // 1 for the path request, 1 main and 16 for the jobs: binding goes on to make the rest
        // after a failure and reports it at the end.
        EXPECT_EQ(18, gQueriesMade);
        EXPECT_EQ(failAt < 0, crowd.IsBound()) << failAt;
    }
    gFailAt = -1;

    CrowdManager crowd;
    ASSERT_TRUE(crowd.Initialize(4));
    ASSERT_TRUE(crowd.BindNavMesh(&f.mesh, nullptr, 300));
    // The main query takes the requested node count up to 512: 300 stays 300, while 4096 below is
    // cut to 512. The job queries have 500 either way, and the path request gets the full 4096.
    EXPECT_EQ(300, crowd.GetMainQuery()->GetNodePool().GetCapacity());
    EXPECT_EQ(500, crowd.GetJobQuery(15)->GetNodePool().GetCapacity());
    // Binding a crowd that is already bound is allowed and replaces its queries, as the new
    // capacity of the main query shows.
    ASSERT_TRUE(crowd.BindNavMesh(&f.mesh, nullptr, 4096));
    EXPECT_EQ(512, crowd.GetMainQuery()->GetNodePool().GetCapacity());
    EXPECT_EQ(4096, crowd.GetPathRequest().GetQuery()->GetNodePool().GetCapacity());
}

// Refuses the block numbered refuse (from 0) of one size; every other block comes from the label's allocator.
class RefusingAllocator final : public BaseAllocator
{
public:
    RefusingAllocator(BaseAllocator& inner, size_t size, int refuse)
        : BaseAllocator("AIRefusing"), m_Inner(inner), m_Size(size), m_Refuse(refuse)
    {
    }
    void* Allocate(size_t size, size_t alignment) override
    {
        // The size test comes first, so requests of other sizes do not advance the count; m_Refuse
        // numbers just the blocks of the watched size.
        if (size == m_Size && m_Seen++ == m_Refuse)
            return nullptr;
        return m_Inner.Allocate(size, alignment);
    }
    void* Reallocate(void* p, size_t size, size_t alignment) override { return m_Inner.Reallocate(p, size, alignment); }
    // Blocks come from the inner allocator and go back to it, so they can still be freed after the
    // label is bound to the original again.
    void Deallocate(void* p) override { m_Inner.Deallocate(p); }
    bool Contains(const void* p) const override { return m_Inner.Contains(p); }
    size_t GetAllocationSize(const void* p) const override { return m_Inner.GetAllocationSize(p); }
    int Seen() const { return m_Seen; }

private:
    BaseAllocator& m_Inner;
    size_t m_Size;
    int m_Refuse;
    // Atomic, so that allocations made on several threads are each counted once.
    std::atomic<int> m_Seen{0};
};

TEST(CrowdManagerTest, BindingFailsWhenTheMemoryOfAJobQuerysNodesIsRefused)
{
    LoadedFloor f;
    MemoryManager& memory = GetMemoryManager();
    BaseAllocator* original = memory.GetAllocator(kMemAI);
    ASSERT_NE(nullptr, original);
    // Only the job queries have 500 nodes: the path request's has 4096, the main query 512.
    const size_t jobQueryNodes = sizeof(SearchNode) * 500;
    // The first, one in the middle and the last of the 16 job queries.
    for (int refuse : {0, 6, 15})
    {
        CrowdManager crowd;
        ASSERT_TRUE(crowd.Initialize(4));
        // Declared after crowd and therefore destroyed before it, so the label must be off this
        // allocator by the end of the pass, when the crowd frees its memory.
        RefusingAllocator refusing(*original, jobQueryNodes, refuse);
        memory.BindLabel(kMemAI, &refusing);
        const bool bound = crowd.BindNavMesh(&f.mesh, nullptr, 4096);
        // Put back right after binding and before the checks, so everything later in the process
        // allocates normally.
        memory.BindLabel(kMemAI, original);
        EXPECT_FALSE(bound) << refuse;
        // All 16 requests arrive even when the first is refused, so one failure does not stop the
        // other queries from being made.
        EXPECT_EQ(16, refusing.Seen()) << "every job query asked for its nodes";
        EXPECT_EQ(nullptr, crowd.GetJobQuery(refuse));
        // Any query other than the refused one will do: index 1 when 0 was refused, otherwise 0.
        EXPECT_NE(nullptr, crowd.GetJobQuery(refuse == 0 ? 1 : 0));

        // The agent spawns on the main query, but the crowd serves nothing.
        const CrowdHandle h = crowd.SpawnAgent(Vector3f(2, 0, 2), -1, 0, AgentMotionParams());
        ASSERT_NE(0u, h);
        ASSERT_TRUE(crowd.SetAgentTarget(h, Vector3f(5, 0, 5)));
        crowd.Update(0.02f);
        // The target is accepted and queued, but the update of a crowd whose binding failed
        // returns the request unserved, so both the count and the state stay as they were.
        EXPECT_EQ(1, crowd.GetPathQueueCount());
        EXPECT_EQ(kCrowdTargetQueued, crowd.GetAgentSlot(h)->targetState);
    }
}
} // namespace
