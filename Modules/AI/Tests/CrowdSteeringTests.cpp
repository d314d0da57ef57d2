// Steering with braking, collision resolution and off-mesh link crossings of the crowd.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using navmeshtest::LoadedFloor;

// Fixture of a crowd for up to 8 agents on a loaded floor mesh. The mesh member is declared before
// the crowd, so it is built first and destroyed last; the crowd is handed its address and must not
// outlive it.
struct SteeringCrowd
{
    SteeringCrowd()
    {
        EXPECT_TRUE(crowd.Initialize(8));
        EXPECT_TRUE(crowd.BindNavMesh(&f.mesh, nullptr, 4096));
        // A very large search budget keeps path finding from being spread over frames, since the
        // tests expect a path after a single Update.
        crowd.SetMaxPathIterationsPerFrame(1 << 20);
    }
    // Agents start at height 0. A handle of 0 means that no agent was made, so the check catches a
    // full or unbound crowd at the spawn.
    CrowdHandle Spawn(float x, float z, const AgentMotionParams& params = AgentMotionParams())
    {
        const CrowdHandle h = crowd.SpawnAgent(Vector3f(x, 0, z), -1, 0, params);
        EXPECT_NE(0u, h);
        return h;
    }
    // Dereferences without a null check: the handle must belong to a live agent.
    CrowdAgentSlot& Agent(CrowdHandle h) { return *crowd.GetAgentSlot(h); }
    // A connection of area 2 both ways.
    NavMeshPolyRef AddLink(const Vector3f& start, const Vector3f& end)
    {
        // The empty braces zero the fields that are not set below. The flag bit matches the area:
        // bit 2 for area 2.
        OffMeshConnectionParams params = {};
        params.start = start;
        params.end = end;
        params.up = Vector3f(0, 1, 0);
        params.costModifier = -1.0f;
        params.linkDirection = 1;
        params.flags = 1u << 2;
        params.area = 2;
        return f.mesh.AddOffMeshConnection(params, 0.5f, 0.5f);
    }

    LoadedFloor f;
    CrowdManager crowd;
};

TEST(CrowdSteeringTest, AnAgentWithinItsStoppingDistanceStopsSteeringThoughItHasCorners)
{
    SteeringCrowd c;
    AgentMotionParams params;
    // The straight way from (2, 2) to (6, 18) is sqrt(16 + 256), about 16.5, so the agent starts
    // inside a stopping distance of 20 while it still has a path to follow.
    params.stoppingDistance = 20.0f;
    const CrowdHandle h = c.Spawn(2, 2, params);
    ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(6, 0, 18)));
    c.crowd.Update(0.02f);
    c.crowd.Update(0.02f);
    EXPECT_GT(c.Agent(h).cornerCount, 0);
    EXPECT_LT(c.Agent(h).remainingDistance, 20.0f);
    EXPECT_EQ(0.0f, c.Agent(h).desiredSpeed);
    EXPECT_EQ(Vector3f(0, 0, 0), c.Agent(h).desiredVelocity);
}

TEST(CrowdSteeringTest, BrakingSlowsIntoTheGoalAndAnArrivalWithinAFrameStandsOnIt)
{
    SteeringCrowd c;
    const CrowdHandle h = c.Spawn(4, 2);
    ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(4.5f, 0, 2)));
    c.crowd.Update(0.0001f); // the path; it does not move yet
    CrowdAgentSlot& agent = c.Agent(h);
    ASSERT_EQ(Vector3f(4, 0, 2), agent.position);
    // The speed is set by hand because the tiny first step gave the agent none. Stopping from 3
    // within 0.5 takes a deceleration of 9 / (2 x 0.5) = 9, which removes 0.15 in 1/60 of a second
    // and leaves 2.85.
    agent.velocity = Vector3f(3, 0, 0);
    c.crowd.Update(1.0f / 60.0f);
    // w = 1, 0.5 from the goal at 3 per second: 3 - (1/60) x 9 / (2 x 0.5).
    EXPECT_NEAR(2.85f, agent.desiredSpeed, 1e-5f);
    EXPECT_NE(0, agent.flags & kCrowdAgentBraking);
    EXPECT_NEAR(2.85f, Magnitude(agent.velocity), 1e-5f) << "a braking agent takes the slower speed at once";
    // With no wall near, the slower speed comes from braking alone.
    EXPECT_EQ(0, agent.walls.count);

    // 0.04 from the goal at 3 per second: within this frame's 0.05.
    const CrowdHandle g = c.Spawn(8, 18);
    ASSERT_TRUE(c.crowd.SetAgentTarget(g, Vector3f(8.04f, 0, 18)));
    c.crowd.Update(0.0001f);
    CrowdAgentSlot& arriving = c.Agent(g);
    arriving.velocity = Vector3f(3, 0, 0);
    c.crowd.Update(1.0f / 60.0f);
    // The comparison is exact because the agent is put on its target. A full step of 0.05 would
    // have carried it past, to 8.05.
    EXPECT_EQ(Vector3f(8.04f, 0, 18), arriving.position);
    EXPECT_EQ(Vector3f(0, 0, 0), arriving.velocity);
    EXPECT_EQ(0.0f, arriving.desiredSpeed);
    EXPECT_EQ(1, arriving.corridor.GetPathCount()) << "collapsed onto its target";
}

TEST(CrowdSteeringTest, AgentsAtOnePlaceSeparateSidewaysByTheirSlotOrder)
{
    SteeringCrowd c;
    // Both stand on the same point, so their positions give no direction to push along. The
    // heading and the slot order have to decide, and the first one spawned takes the lower slot.
    const CrowdHandle first = c.Spawn(4, 2), second = c.Spawn(4, 2);
    for (CrowdHandle h : {first, second})
        ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(8, 0, 2)));
    c.crowd.Update(0.02f);
    // Heading along +x: the lower slot goes to its right (-z), the other to its left.
    EXPECT_LT(c.Agent(first).position.z, 2.0f);
    EXPECT_GT(c.Agent(second).position.z, 2.0f);
    // The two sideways moves mirror each other, so neither agent is favoured.
    EXPECT_NEAR(2.0f - c.Agent(first).position.z, c.Agent(second).position.z - 2.0f, 1e-5f);
}

TEST(CrowdSteeringTest, TheLessImportantOfTwoOverlappingAgentsTakesTheWholePush)
{
    SteeringCrowd c;
    AgentMotionParams high, low;
    // The larger number is the more important one here: the agent with 60 stays exactly where it
    // was and the one with 50 moves.
    high.priority = 60;
    low.priority = 50;
    // The agents are 0.5 apart and overlap by 0.5. Each pass leaves 0.3 of the overlap: 0.5, 0.15,
    // 0.045, 0.0135, 0.00405, which puts the second agent at about 4.996.
    const CrowdHandle a = c.Spawn(4, 6, high), b = c.Spawn(4.5f, 6, low);
    const CrowdHandle e1 = c.Spawn(4, 12), e2 = c.Spawn(4.5f, 12);
    c.crowd.Update(0.02f);
    EXPECT_EQ(Vector3f(4, 0, 6), c.Agent(a).position);
    // Four passes of 0.7 of the remaining overlap: 0.5 x (1 - 0.3^4).
    EXPECT_NEAR(4.5f + 0.5f * (1.0f - 0.0081f), c.Agent(b).position.x, 1e-4f);
    EXPECT_EQ(6.0f, c.Agent(b).position.z);
    // Equal priorities share it.
    EXPECT_LT(c.Agent(e1).position.x, 4.0f);
    EXPECT_NEAR(4.0f - c.Agent(e1).position.x, c.Agent(e2).position.x - 4.5f, 1e-5f);
}

TEST(CrowdSteeringTest, AnAgentStandingInABoxIsPushedOutUnlessTheBoxIsAboveItsHead)
{
    SteeringCrowd c;
    const CrowdHandle inside = c.Spawn(4, 10), under = c.Spawn(4, 14);
    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    const CrowdHandle box = c.crowd.SpawnObstacle(), high = c.crowd.SpawnObstacle();
    c.crowd.SetObstacleBox(box, Vector3f(0.5f, 1.5f, 0.5f), x, y, z);
    c.crowd.SetObstacleMotion(box, Vector3f(4.6f, 1, 10), Vector3f(0, 0, 0));
    c.crowd.SetObstacleBox(high, Vector3f(0.5f, 1, 0.5f), x, y, z);
    // This box is closer in x than the other, 0.3 against 0.6 from its agent, so only its height
    // can spare the agent.
    c.crowd.SetObstacleMotion(high, Vector3f(4.3f, 3.5f, 14), Vector3f(0, 0, 0));
    c.crowd.Update(0.02f);
    // Obstacles appear in an agent's neighbour list under the handle SpawnObstacle returned.
    EXPECT_EQ(box, c.Agent(inside).neighbours[0].handle) << "the soonest met";
    EXPECT_LT(c.Agent(inside).position.x, 3.85f) << "away from the box's centre";
    // Box and agent share the same z, so the push has no part along z.
    EXPECT_EQ(10.0f, c.Agent(inside).position.z);
    EXPECT_EQ(high, c.Agent(under).neighbours[0].handle) << "listed, but its slice misses the agent's height";
    EXPECT_EQ(Vector3f(4, 0, 14), c.Agent(under).position);
}

TEST(CrowdSteeringTest, ALinkTakesOneAgentAtATimeAndTheOtherWaitsAtItsStart)
{
    SteeringCrowd c;
    const NavMeshPolyRef link = c.AddLink(Vector3f(8, 0, 8), Vector3f(12, 0, 8));
    ASSERT_NE(0u, link);
    AgentMotionParams small;
    small.radius = 0.3f;
    // Both are equally far from the link start, and 0.8 apart with radii of 0.3, so they do not
    // overlap and neither has a head start.
    const CrowdHandle first = c.Spawn(7.5f, 7.6f, small), second = c.Spawn(7.5f, 8.4f, small);
    for (CrowdHandle h : {first, second})
        ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(13, 0, 8)));
    c.crowd.Update(0.02f);
    EXPECT_EQ(kCrowdAgentOnLink, c.Agent(first).state);
    EXPECT_EQ(kCrowdAgentWaitingAtLink, c.Agent(second).state);
    EXPECT_EQ(link, c.crowd.GetLinkTraversal(first)->linkPolygon);
    // The traversal record exists for a waiting agent too; a link polygon of 0 marks that it is
    // not crossing.
    EXPECT_EQ(0u, c.crowd.GetLinkTraversal(second)->linkPolygon);

    // Counts the Update above as the first. The limit of 200 ends the loop if the agent never
    // lands.
    int updates = 1;
    while (c.Agent(first).state == kCrowdAgentOnLink && updates < 200)
    {
        c.crowd.Update(0.02f);
        ++updates;
        // The state is read again because the Update just made may have landed the first agent,
        // after which the second need no longer wait.
        if (c.Agent(first).state == kCrowdAgentOnLink)
        {
            EXPECT_EQ(kCrowdAgentWaitingAtLink, c.Agent(second).state) << updates;
        }
    }
    EXPECT_EQ(kCrowdAgentWalking, c.Agent(first).state);
    EXPECT_GT(c.Agent(first).position.x, 11.5f) << "landed";
    // The waiting agent gets up to three updates to notice that the link is free.
    for (int i = 0; i < 3 && c.Agent(second).state != kCrowdAgentOnLink; ++i)
        c.crowd.Update(0.02f);
    EXPECT_EQ(kCrowdAgentOnLink, c.Agent(second).state) << "the free link is taken";
}

TEST(CrowdSteeringTest, ACrossingApproachesTheLinkStartThenFollowsTheLinkAtTwiceTheMaximumSpeed)
{
    SteeringCrowd c;
    const NavMeshPolyRef link = c.AddLink(Vector3f(4, 0, 8), Vector3f(14, 0, 8));
    ASSERT_NE(0u, link);
    const CrowdHandle h = c.Spawn(3.5f, 8);
    ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(15, 0, 8)));
    const float dt = 0.05f; // elapsed grows by 2 x 3.5 x 0.05 = 0.35 an update
    c.crowd.Update(dt);
    ASSERT_EQ(kCrowdAgentOnLink, c.Agent(h).state);
    // A copy, because the record is cleared on landing while the expected positions need the entry
    // point and both ends throughout.
    const OffMeshTraversal t = *c.crowd.GetLinkTraversal(h);
    EXPECT_NEAR(10.0f, t.length, 1e-5f);
    const float e = 1.125f; // min(10 x 0.15, 0.5 x 2.25)
    // The Update that put the agent on the link already advanced it, so k starts at 1. 28 updates
    // give 9.8 and the 29th gives 10.15, past the length of 10, so 40 is a generous limit.
    for (int k = 1; c.Agent(h).state == kCrowdAgentOnLink; ++k)
    {
        ASSERT_LT(k, 40);
        const float elapsed = c.crowd.GetLinkTraversal(h)->elapsed;
        EXPECT_NEAR(0.35f * float(k), elapsed, 1e-4f);
        const Vector3f& p = c.Agent(h).position;
        // Up to e the agent goes from its entry point to the link start, then along the link for
        // the rest. At k = 4 elapsed is 1.4, so 0.275 of the remaining 8.875 is done and x is
        // about 4.31.
        const Vector3f expected = elapsed < e ? t.entryPosition + (t.linkStart - t.entryPosition) * (elapsed / e)
                                              : t.linkStart + (t.linkEnd - t.linkStart) * ((elapsed - e) / (10.0f - e));
        EXPECT_NEAR(expected.x, p.x, 1e-4f) << k;
        EXPECT_NEAR(expected.z, p.z, 1e-4f) << k;
        // The reported velocity stays at 3.5 although elapsed grows at twice that rate.
        EXPECT_NEAR(3.5f, Magnitude(c.Agent(h).velocity), 1e-4f);
        c.crowd.Update(dt);
    }
    EXPECT_EQ(0u, c.crowd.GetLinkTraversal(h)->linkPolygon) << "landed after elapsed passed 10";
    // Landing must also give up the claim on the link, or other agents would wait for it forever.
    EXPECT_TRUE(c.crowd.GetLinksInUse().empty());
    EXPECT_NEAR(14.0f, c.Agent(h).position.x, 0.4f);
}
} // namespace
