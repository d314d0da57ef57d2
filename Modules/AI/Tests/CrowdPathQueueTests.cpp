// The crowd's path queue: one time-sliced search within a crowd-wide budget, results joined to where the
// agent went while it waited, cancelling, and the update's handling of agents.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using navmeshtest::LoadedFloor;
using navmeshtest::NavMeshTileBuilder;
using navmeshtest::PolygonMesh;
using navmeshtest::Square;

// A corridor of polygons `width` wide along x from 0 (one tile holds 40 units), with an island square at z 5
// for targets no path reaches.
struct Row
{
    // The width in the bounds is the parameter, not the member of the same name. That matters
    // because the builder is declared, and so initialised, before the member has a value.
    explicit Row(int count, float width = 1.0f)
        : builder(0, 0, Vector3f(-1, -1, -1), Vector3f(float(count) * width + 1, 1, 7)), width(width)
    {
        for (int i = 0; i < count; ++i)
            builder.AddPolygon(Square(float(i) * width, 0, float(i + 1) * width, 1));
        // Added last so that polygon i of the row keeps index i. The gap from z 1 to z 5 leaves it
        // without a shared edge.
        builder.AddPolygon(Square(0, 5, 1, 6));
        m = std::make_unique<PolygonMesh>(builder);
        EXPECT_TRUE(crowd.Initialize(4));
        EXPECT_TRUE(crowd.BindNavMesh(&m->mesh, nullptr, 4096));
    }
    // The middle of polygon i.
    Vector3f At(int i) const { return Vector3f((float(i) + 0.5f) * width, 0, 0.5f); }
    CrowdHandle Spawn(float x) { return crowd.SpawnAgent(Vector3f(x, 0, 0.5f), -1, 0, AgentMotionParams()); }
    // Iterations a search from polygon 0 to polygon `to` needs.
    int IterationsTo(int to)
    {
        // A query of its own, so that measuring does not disturb the crowd's search. The limit of
        // 100000 lets it run to its end in one call, and the count tells a test how many updates
        // of the crowd's budget the same search will take.
        NavMeshQuery query(&m->mesh, 4096);
        QueryFilter filter;
        query.BeginPathSearch(m->Poly(0), m->Poly(to), At(0), At(to), &filter);
        int done = 0;
        query.ContinuePathSearch(100000, &done);
        return done;
    }
    NavMeshTileBuilder builder;
    float width;
    std::unique_ptr<PolygonMesh> m;
    // Declared after the mesh, so it is destroyed before the mesh it is bound to.
    CrowdManager crowd;
};

std::vector<NavMeshPolyRef> AgentPathOf(const CrowdAgentSlot& agent)
{
    return std::vector<NavMeshPolyRef>(agent.corridor.GetPath().begin(), agent.corridor.GetPath().end());
}

TEST(CrowdPathQueueTest, ALongSearchIsSpreadOverUpdatesWhileTheAgentStandsStill)
{
    Row r(240, 0.1f);
    const int needed = r.IterationsTo(239);
    // The crowd spends 100 iterations per update. Between 201 and 300 needed means two updates
    // cannot finish the search and the third must, which is what the loop and the update after it
    // rely on.
    ASSERT_GT(needed, 200);
    ASSERT_LE(needed, 300);
    const CrowdHandle h = r.Spawn(r.At(0).x);
    ASSERT_TRUE(r.crowd.SetAgentTarget(h, r.At(239)));
    const CrowdAgentSlot* agent = r.crowd.GetAgentSlot(h);
    for (int update = 1; update <= 2; ++update)
    {
        r.crowd.Update(0.1f);
        EXPECT_EQ(kCrowdTargetSearching, agent->targetState) << update;
        // Until the result arrives the corridor holds just the polygon the agent stands on, so
        // there is nothing to walk along.
        EXPECT_EQ(std::vector<NavMeshPolyRef>{r.m->Poly(0)}, AgentPathOf(*agent)) << update;
        EXPECT_EQ(r.At(0), agent->position) << update;
    }
    r.crowd.Update(0.1f);
    EXPECT_EQ(kCrowdTargetNone, agent->targetState);
    EXPECT_EQ(0, r.crowd.GetPathQueueCount());
    EXPECT_EQ(0, agent->flags & kCrowdAgentInPathQueue);
    ASSERT_EQ(240, agent->corridor.GetPathCount());
    EXPECT_EQ(r.m->Poly(239), agent->corridor.GetLastPoly());
    EXPECT_FALSE(agent->corridor.IsPartial());
    EXPECT_EQ(r.At(239), agent->corridor.GetTarget());
}

TEST(CrowdPathQueueTest, AShortSearchLeavesTheRestOfTheBudgetToTheNextAgent)
{
    Row r(120, 0.1f);
    // The bounds below leave the second search 61 to 74 of the 100 iterations in the first update.
    // As both together need more than 100, it starts but cannot finish, and the next update
    // completes it.
    const int first = r.IterationsTo(30), second = r.IterationsTo(85);
    ASSERT_LT(first, 40);
    ASSERT_GT(first, 25);
    ASSERT_GT(first + second, 100);
    ASSERT_LT(second, 100) << "alone it would finish in one update";
    const CrowdHandle a = r.Spawn(r.At(0).x), b = r.Spawn(r.At(0).x);
    ASSERT_TRUE(r.crowd.SetAgentTarget(a, r.At(30)));
    ASSERT_TRUE(r.crowd.SetAgentTarget(b, r.At(85)));
    r.crowd.Update(0.1f);
    EXPECT_EQ(r.m->Poly(30), r.crowd.GetAgentSlot(a)->corridor.GetLastPoly());
    EXPECT_EQ(kCrowdTargetSearching, r.crowd.GetAgentSlot(b)->targetState) << "started in the same update";
    r.crowd.Update(0.1f);
    EXPECT_EQ(r.m->Poly(85), r.crowd.GetAgentSlot(b)->corridor.GetLastPoly());
}

TEST(CrowdPathQueueTest, OnePathAnUpdateIsShortenedTheLongestWaitingFirst)
{
    Row r(12);
    AgentMotionParams still;
    // Almost no movement, so the corridors do not get shorter by walking and the waiting times
    // depend on the shortening alone.
    still.maxSpeed = 0.001f;
    CrowdHandle agents[3];
    const int from[] = {0, 1, 10};
    for (int i = 0; i < 3; ++i)
    {
        agents[i] = r.crowd.SpawnAgent(r.At(from[i]), -1, 0, still);
        ASSERT_TRUE(r.crowd.SetAgentTarget(agents[i], r.At(11)));
    }
    // Waits after each update of 0.3 s; the third agent's path of 2 polygons never waits. The first two pass
    // 0.5 s together, and the first in slot order goes first.
    const float waits[][3] = {{0.3f, 0.3f, 0}, {0, 0.6f, 0}, {0.3f, 0, 0}, {0, 0.3f, 0}};
    for (const auto& wait : waits)
    {
        r.crowd.Update(0.3f);
        for (int i = 0; i < 3; ++i)
        {
            const CrowdAgentSlot* agent = r.crowd.GetAgentSlot(agents[i]);
            ASSERT_EQ(kCrowdAgentWalking, agent->state);
            EXPECT_FLOAT_EQ(wait[i], agent->topologyTime) << "agent " << i << " in update " << (&wait - waits);
        }
    }
    EXPECT_EQ(2, r.crowd.GetAgentSlot(agents[2])->corridor.GetPathCount());
}

TEST(CrowdPathQueueTest, DespawningTheSearchingAgentCancelsItAndTheNextStartsInTheNextUpdate)
{
    Row r(240, 0.1f);
    const CrowdHandle a = r.Spawn(r.At(0).x), b = r.Spawn(r.At(0).x);
    ASSERT_TRUE(r.crowd.SetAgentTarget(a, r.At(239)));
    ASSERT_TRUE(r.crowd.SetAgentTarget(b, r.At(5)));
    // The first search needs more than 200 iterations, so it uses up this update's whole budget
    // and the second agent stays queued.
    r.crowd.Update(0.1f);
    ASSERT_EQ(kCrowdTargetSearching, r.crowd.GetAgentSlot(a)->targetState);
    r.crowd.DespawnAgent(a);
    // A request id of 0 means that no search is running. Despawning does not start the next one;
    // the waiting agent stays queued until Update is called.
    EXPECT_EQ(0u, r.crowd.GetPathRequest().GetRequestId());
    EXPECT_EQ(1, r.crowd.GetPathQueueCount());
    EXPECT_EQ(kCrowdTargetQueued, r.crowd.GetAgentSlot(b)->targetState);
    r.crowd.Update(0.1f);
    EXPECT_EQ(kCrowdTargetNone, r.crowd.GetAgentSlot(b)->targetState);
    EXPECT_EQ(r.m->Poly(5), r.crowd.GetAgentSlot(b)->corridor.GetLastPoly());
}

TEST(CrowdPathQueueTest, RetargetingKeepsTheRunningSearchForTheSamePolygonAndRequeuesForAnother)
{
    Row r(240, 0.1f);
    const CrowdHandle a = r.Spawn(r.At(0).x), b = r.Spawn(r.At(0).x);
    ASSERT_TRUE(r.crowd.SetAgentTarget(a, r.At(239)));
    ASSERT_TRUE(r.crowd.SetAgentTarget(b, r.At(5)));
    r.crowd.Update(0.1f);
    const uint32_t running = r.crowd.GetPathRequest().GetRequestId();
    ASSERT_NE(0u, running);
    // The offset moves the point from (23.95, 0.5) to (23.96, 0.7), still inside the polygon from
    // x 23.9 to 24. The search depends on the polygon, so its work can be kept.
    ASSERT_TRUE(r.crowd.SetAgentTarget(a, r.At(239) + Vector3f(0.01f, 0, 0.2f)));
    EXPECT_EQ(running, r.crowd.GetPathRequest().GetRequestId());
    EXPECT_EQ(kCrowdTargetSearching, r.crowd.GetAgentSlot(a)->targetState);

    // Another polygon makes the running search useless. It is cancelled and the agent joins the
    // queue again behind the one already waiting, so retargeting costs it its turn.
    ASSERT_TRUE(r.crowd.SetAgentTarget(a, r.At(200)));
    EXPECT_EQ(0u, r.crowd.GetPathRequest().GetRequestId());
    ASSERT_EQ(2, r.crowd.GetPathQueueCount());
    // Queue entries are the 32 bits of the handle above its lowest four, so the handle is shifted
    // before comparing.
    EXPECT_EQ((a >> 4) & 0xffffffff, uint64_t(r.crowd.GetPathQueue()[1])) << "at the end of the queue";
    EXPECT_EQ(kCrowdTargetQueued, r.crowd.GetAgentSlot(a)->targetState);
}

TEST(CrowdPathQueueTest, APathEndingShortBecomesAPartialCorridorEndingOnItsLastPolygon)
{
    Row r(10);
    const CrowdHandle h = r.Spawn(r.At(0).x);
    // The island at (0..1, 5..6) cannot be reached: the path ends on the row's polygon nearest to it.
    ASSERT_TRUE(r.crowd.SetAgentTarget(h, Vector3f(0.5f, 0, 5.5f)));
    r.crowd.Update(0.1f);
    const CrowdAgentSlot* agent = r.crowd.GetAgentSlot(h);
    EXPECT_TRUE(agent->corridor.IsPartial());
    EXPECT_EQ(r.m->Poly(0), agent->corridor.GetLastPoly());
    // The target is replaced by the point of the last polygon closest to the one asked for: from
    // (0.5, 5.5) straight down to the row's edge at z 1.
    EXPECT_EQ(Vector3f(0.5f, 0, 1), agent->corridor.GetTarget());
}

TEST(CrowdPathQueueTest, PolygonsCrossedWhileWaitingLeadTheFoundPath)
{
    Row r(240, 0.1f);
    const CrowdHandle h = r.crowd.SpawnAgent(r.At(5), -1, 0, AgentMotionParams());
    ASSERT_TRUE(r.crowd.SetAgentTarget(h, r.At(239)));
    r.crowd.Update(0.1f);
    r.crowd.Update(0.1f);
    // Pushed back over two polygons while the search runs.
    CrowdAgentSlot* agent = r.crowd.GetAgentSlot(h);
    NavMeshQuery query(&r.m->mesh);
    QueryFilter filter;
    agent->position = r.At(3);
    // Position and corridor are changed together, because the corridor must begin with the polygon
    // the agent stands on. Moving back from polygon 5 to 3 puts the crossed polygons in front.
    agent->corridor.MovePosition(agent->position, query, &filter);
    ASSERT_EQ((std::vector<NavMeshPolyRef>{r.m->Poly(3), r.m->Poly(4), r.m->Poly(5)}), AgentPathOf(*agent));
    r.crowd.Update(0.1f);
    ASSERT_EQ(kCrowdTargetNone, agent->targetState);
    std::vector<NavMeshPolyRef> expected;
    // The search began at polygon 5 and the corridor now reads 3, 4, 5. Joining the two must leave
    // polygon 5 in once, which gives 3 to 239 without a gap or a repeat.
    for (int i = 3; i < 240; ++i)
        expected.push_back(r.m->Poly(i));
    EXPECT_EQ(expected, AgentPathOf(*agent));
}

TEST(CrowdPathQueueTest, RecordedSearchesKeepTheirExploredTreePerAgent)
{
    for (bool record : {false, true})
    {
        SCOPED_TRACE(record);
        Row r(40, 0.1f);
        r.crowd.SetRecordPathQueryInfo(record);
        const CrowdHandle h = r.Spawn(r.At(0).x);
        // Two searches by the same agent: the second result replaces the first in the agent's
        // holder, so one holder remains and its end polygon is 20.
        for (int target : {30, 20})
        {
            ASSERT_TRUE(r.crowd.SetAgentTarget(h, r.At(target)));
            r.crowd.Update(0.1f);
            ASSERT_EQ(r.m->Poly(target), r.crowd.GetAgentSlot(h)->corridor.GetLastPoly());
            EXPECT_EQ(nullptr, r.crowd.GetPathRequest().GetInfo()) << "collected with the result";
        }
        if (!record)
        {
            EXPECT_EQ(0, r.crowd.GetPathQueryInfoHolderCount());
            continue;
        }
        ASSERT_EQ(1, r.crowd.GetPathQueryInfoHolderCount()) << "one holder per agent";
        const PathQueryInfo* info = r.crowd.GetPathQueryInfoHolder(0)->info;
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(h, info->agent);
        EXPECT_EQ(r.m->Poly(20), info->endRef);
        ASSERT_GT(info->count, 20);
        int roots = 0;
        for (int i = 0; i < info->count; ++i)
        {
            // Parents are indices into the same arrays. A negative one marks the root, and a node
            // that is its own parent would make a walk up the tree endless.
            EXPECT_LT(info->parents[i], info->count);
            EXPECT_NE(i, info->parents[i]);
            roots += info->parents[i] < 0 ? 1 : 0;
        }
        EXPECT_EQ(1, roots) << "the start alone has no parent";
        r.crowd.DespawnAgent(h);
        ASSERT_EQ(1, r.crowd.GetPathQueryInfoHolderCount()) << "the holder stays";
        // Despawning drops the recorded search but leaves the holder's place in the list, so
        // callers have to expect a holder without info.
        EXPECT_EQ(nullptr, r.crowd.GetPathQueryInfoHolder(0)->info);
    }
}

TEST(CrowdUpdateTest, WithNoActiveAgentsNothingHappens)
{
    Row r(4);
    const CrowdHandle h = r.Spawn(r.At(0).x);
    ASSERT_TRUE(r.crowd.SetAgentTarget(h, Vector3f(3.5f, 0, 0.5f)));
    r.crowd.Update(0.1f);
    EXPECT_EQ(1, r.crowd.GetActiveAgentCount());
    r.crowd.DespawnAgent(h);
    const CrowdHandle obstacle = r.crowd.SpawnObstacle();
    ASSERT_NE(0u, obstacle);
    // With no agent left the update returns early. The obstacle exists, but it is not counted as
    // active because the list is filled only in an update that has agents.
    r.crowd.Update(0.1f);
    EXPECT_EQ(0, r.crowd.GetActiveAgentCount());
    EXPECT_EQ(0, r.crowd.GetActiveObstacleCount()) << "the obstacle list is not rebuilt";
}

TEST(CrowdUpdateTest, AnAgentLeftWithoutWalkablePolygonsIsResetAndIdles)
{
    Row r(10);
    const CrowdHandle h = r.Spawn(r.At(0).x);
    ASSERT_TRUE(r.crowd.SetAgentTarget(h, r.At(6)));
    r.crowd.Update(0.1f);
    const CrowdAgentSlot* agent = r.crowd.GetAgentSlot(h);
    ASSERT_EQ(7, agent->corridor.GetPathCount());
    // A mask of 0 lets no area through, so even the polygon under the agent stops being walkable
    // and its path of 7 polygons is lost.
    r.crowd.ChangeAgentMaskAndType(h, 0, 0);
    r.crowd.Update(0.1f);
    EXPECT_EQ(kCrowdAgentIdle, agent->state);
    // One entry holding the null reference, not an empty path; code that reads the first polygon
    // still finds an element, and IsValid tells the difference.
    EXPECT_EQ(std::vector<NavMeshPolyRef>{0}, AgentPathOf(*agent));
    EXPECT_FALSE(agent->corridor.IsValid());
    EXPECT_EQ(0u, agent->targetPolygon) << "the replan found no polygon either";
    EXPECT_EQ(0, agent->flags & (kCrowdAgentReplan | kCrowdAgentInPathQueue));
    EXPECT_EQ(0, r.crowd.GetPathQueueCount());
}

TEST(CrowdUpdateTest, AgentsWalkToTheirTargetsAndStop)
{
    Row r(10);
    const CrowdHandle h = r.Spawn(r.At(0).x);
    ASSERT_TRUE(r.crowd.SetAgentTarget(h, Vector3f(6.5f, 0, 0.5f)));
    const CrowdAgentSlot* agent = r.crowd.GetAgentSlot(h);
    // The largest x is tracked on the way, since an agent that ran past its goal and came back
    // would look right at the end.
    float furthest = 0.0f;
    for (int i = 0; i < 100; ++i)
    {
        r.crowd.Update(0.1f);
        if (i == 0)
        {
            // The goal is about 6 away, and the result is capped at the range passed in. Near the
            // goal, with a range of 100 below, the same function gives the real distance.
            EXPECT_EQ(0.01f, DistanceToGoal(*agent, 0.01f)) << "farther than the range: the range";
        }
        furthest = std::max(furthest, agent->position.x);
    }
    // Steering straight at the corner and braking into it stops on the target without passing it.
    EXPECT_LT(furthest, 6.7f);
    EXPECT_NEAR(6.5f, agent->position.x, 0.2f);
    EXPECT_EQ(0.5f, agent->position.z);
    EXPECT_EQ(r.m->mesh.FindNearestPoly(-1, agent->position, Vector3f(0.01f, 1, 0.01f)),
              agent->corridor.GetFirstPoly());
    EXPECT_NEAR(Magnitude(r.At(6) - agent->position), agent->remainingDistance, 1e-4f);
    EXPECT_NEAR(agent->remainingDistance, DistanceToGoal(*agent, 100.0f), 1e-4f);
    EXPECT_EQ(r.At(6), agent->position) << "the last frame's braking puts it on the goal";
    EXPECT_EQ(0.0f, DistanceToGoal(*agent, 0.01f));
}

// 50 agents crossing the floor, each update's positions recorded.
std::vector<Vector3f> CrossTheFloor(int processors)
{
    if (processors > 0)
    {
        // The override is needed only while the job system is created and is set back to 0 at
        // once, so that it does not affect later ones.
        SetJobQueueProcessorCountOverride(processors);
        CreateJobSystem();
        SetJobQueueProcessorCountOverride(0);
    }
    std::vector<Vector3f> positions;
    {
        // The inner block destroys the crowd and the floor before the workers are stopped and the
        // job system is taken down.
        LoadedFloor f;
        CrowdManager crowd;
        // The 4 is a starting size and not a limit: 50 agents are spawned below.
        EXPECT_TRUE(crowd.Initialize(4));
        EXPECT_TRUE(crowd.BindNavMesh(&f.mesh, nullptr, 4096));
        std::vector<CrowdHandle> agents;
        for (int i = 0; i < 50; ++i)
        {
            // Starts run from z 1 to z 19 and goals are mirrored to 20 - z, so the agents have to
            // cross each other's way and avoidance takes part in the comparison.
            const float z = 1.0f + 18.0f * float(i) / 49.0f;
            agents.push_back(crowd.SpawnAgent(Vector3f(1, 0, z), -1, 0, AgentMotionParams()));
            EXPECT_TRUE(crowd.SetAgentTarget(agents.back(), Vector3f(19, 0, 20 - z)));
        }
        for (int update = 0; update < 60; ++update)
        {
            crowd.Update(0.1f);
            for (CrowdHandle h : agents)
                positions.push_back(crowd.GetAgentSlot(h)->position);
        }
        // The 50 agents are split into 5 jobs with 2 processors as well as with 8, so the division
        // of work does not depend on the number of workers. Without a job system it is a single
        // job.
        EXPECT_EQ(processors > 1 ? 5 : 1, crowd.GetJobCount());
    }
    if (processors > 0)
    {
        // The workers have to stop before the system they take jobs from is destroyed.
        StopJobSystemWorkers();
        DestroyJobSystem();
    }
    return positions;
}

TEST(CrowdUpdateTest, PositionsAreTheSameBitForBitWithAnyNumberOfWorkers)
{
    // The job system is global to the process, and this test creates and destroys it twice, so it
    // cannot share one that is already there.
    if (JobQueueExists())
        GTEST_SKIP() << "needs a job system of its own";
    const std::vector<Vector3f> alone = CrossTheFloor(0);
    for (int processors : {2, 8})
    {
        const std::vector<Vector3f> jobs = CrossTheFloor(processors);
        // Stops here on a mismatch, because the comparison below reads as many bytes from both
        // arrays. Each run records 50 agents over 60 updates, 3000 positions.
        ASSERT_EQ(alone.size(), jobs.size());
        EXPECT_EQ(0, std::memcmp(alone.data(), jobs.data(), alone.size() * sizeof(Vector3f))) << processors;
    }
    // They did walk: the last update's positions are past the wall's side.
    int across = 0;
    // Positions are stored update by update, so the last 50 entries are the final ones. Without
    // this check, runs in which nobody moved would also compare equal.
    for (size_t i = alone.size() - 50; i < alone.size(); ++i)
        across += alone[i].x > 11.0f ? 1 : 0;
    EXPECT_GT(across, 25);
}
} // namespace
