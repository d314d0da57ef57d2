// Whole crowd updates on the doorway floor: agents from both sides pass the doorway to their goals, staying
// on the mesh and apart, the same way every run; an agent sent across the gap takes the floor's link.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using navmeshtest::LoadedFloor;

// Drives the whole crowd update at a fixed step on a floor split by a wall with a doorway, and
// measures the outcome from outside through agent slots. One fixture owns the floor, the crowd
// bound to it, the floor's link and the spawned agents with their goals. The first test runs
// twenty agents twice from identical fresh fixtures, so that the two runs can be compared. The
// second sends one agent over the gap and watches its link record after each update.
constexpr float kStep = 1.0f / 60.0f;

struct DoorwayCrowd
{
    DoorwayCrowd() : f(navmeshtest::BuildDoorwayFloor())
    {
        EXPECT_TRUE(crowd.Initialize(4));
        EXPECT_TRUE(crowd.BindNavMesh(&f.mesh, nullptr, 4096));
        link = f.AddFloorLink();
    }
    // Ten agents on each side, two rows of five, each sent to the mirrored place across the wall: those from
    // the left below the doorway, those from the right above it, so they meet in it.
    void SendThroughTheDoorway()
    {
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < 10; ++i)
            {
                const float x = 2.0f + 1.5f * float(i % 5);
                // For i = 7 on side 0, x is 2 + 1.5 * 2 = 5 and z is 1 + 1.5 * 1 = 2.5, with the
                // goal at x 15; side 1 starts at x 15, z 9 and goes to x 5.
                const float z = (side == 0 ? 1.0f : 7.5f) + 1.5f * float(i / 5);
                const Vector3f from(side == 0 ? x : 20.0f - x, 0, z), to(side == 0 ? 20.0f - x : x, 0, z);
                const CrowdHandle h = crowd.SpawnAgent(from, -1, 0, AgentMotionParams());
                EXPECT_NE(0u, h);
                EXPECT_TRUE(crowd.SetAgentTarget(h, to));
                agents.push_back(h);
                goals.push_back(to);
            }
    }
    // The search box can touch a polygon while p lies up to 0.01 outside it, so a hit alone is not
    // enough: the nearest point must also match p in x and z within 0.001. Height is left to the
    // 0.5 reach of the box.
    bool OnMesh(const Vector3f& p) const
    {
        NavMeshPolyRef ref = 0;
        Vector3f nearest;
        NavMeshQuery query(&f.mesh, 0);
        QueryFilter filter;
        query.FindNearestPoly(p, Vector3f(0.01f, 0.5f, 0.01f), &filter, &ref, &nearest);
        return ref != 0 && std::fabs(nearest.x - p.x) < 1e-3f && std::fabs(nearest.z - p.z) < 1e-3f;
    }
    std::vector<Vector3f> Positions() const
    {
        std::vector<Vector3f> out;
        for (CrowdHandle h : agents)
            out.push_back(crowd.GetAgentSlot(h)->position);
        return out;
    }

    // Declared before crowd, so the crowd is destroyed first and its mesh outlives it.
    LoadedFloor f;
    CrowdManager crowd;
    NavMeshPolyRef link = 0;
    std::vector<CrowdHandle> agents;
    std::vector<Vector3f> goals;
};

struct RunResult
{
    int updates = 0;
    float worstOverlap = 0.0f; // in radii
    int offMesh = 0;
    std::vector<Vector3f> positions;
};

// Steps a fresh crowd until everyone has arrived or about 60 simulated seconds have passed,
// keeping the worst measurements over all updates, not just those of the final state.
RunResult RunThroughTheDoorway()
{
    DoorwayCrowd c;
    c.SendThroughTheDoorway();
    RunResult r;
    const int limit = int(60.0f / kStep);
    auto arrived = [&]()
    {
        for (size_t i = 0; i < c.agents.size(); ++i)
            if (SqrMagnitude(c.crowd.GetAgentSlot(c.agents[i])->position - c.goals[i]) > 0.1f * 0.1f)
                return false;
        return true;
    };
    while (r.updates < limit && !arrived())
    {
        c.crowd.Update(kStep);
        ++r.updates;
        for (size_t i = 0; i < c.agents.size(); ++i)
        {
            const CrowdAgentSlot& a = *c.crowd.GetAgentSlot(c.agents[i]);
            if (!c.OnMesh(a.position))
                ++r.offMesh;
            // Starting at i + 1 visits each pair once and skips an agent against itself.
            for (size_t j = i + 1; j < c.agents.size(); ++j)
            {
                const CrowdAgentSlot& b = *c.crowd.GetAgentSlot(c.agents[j]);
                const Vector3f d = a.position - b.position;
                // Positive when the two circles overlap in x and z. With radii of 0.5 and centres
                // 0.95 apart the overlap is 0.05, or 0.1 radii, the most the test accepts.
                const float overlap = a.params.radius + b.params.radius - std::sqrt(d.x * d.x + d.z * d.z);
                r.worstOverlap = std::max(r.worstOverlap, overlap / a.params.radius);
            }
        }
    }
    r.positions = c.Positions();
    return r;
}

TEST(CrowdDoorwayTest, TwentyAgentsPassTheDoorwayFromBothSidesOnTheMeshAndApartTheSameWayEachRun)
{
    const RunResult first = RunThroughTheDoorway();
    RecordProperty("simulated_seconds", std::to_string(float(first.updates) * kStep));
    RecordProperty("worst_overlap_in_radii", std::to_string(first.worstOverlap));
    // Strictly less, because a run that used up the limit may have stopped without everyone
    // arriving.
    EXPECT_LT(first.updates, int(60.0f / kStep)) << "everyone at its goal within 60 s";
    EXPECT_EQ(0, first.offMesh);
    EXPECT_LE(first.worstOverlap, 0.1f);
    const RunResult second = RunThroughTheDoorway();
    EXPECT_EQ(first.updates, second.updates);
    ASSERT_EQ(first.positions.size(), second.positions.size());
    for (size_t i = 0; i < first.positions.size(); ++i)
        EXPECT_EQ(first.positions[i], second.positions[i]) << i;
}

TEST(CrowdDoorwayTest, AnAgentSentAcrossTheGapCrossesOnTheLink)
{
    DoorwayCrowd c;
    // Must be nonzero, or the comparison in the loop would also hold for an agent that is on no
    // link.
    ASSERT_NE(0u, c.link);
    const CrowdHandle h = c.crowd.SpawnAgent(Vector3f(6, 0, 14), -1, 0, AgentMotionParams());
    ASSERT_TRUE(c.crowd.SetAgentTarget(h, Vector3f(14, 0, 14)));
    bool crossed = false;
    for (int i = 0; i < 600; ++i)
    {
        c.crowd.Update(kStep);
        // Latched on every update, since the record names the link only while the crossing lasts
        // and is clear again by the end of the loop.
        crossed = crossed || c.crowd.GetLinkTraversal(h)->linkPolygon == c.link;
    }
    EXPECT_TRUE(crossed);
    EXPECT_EQ(Vector3f(14, 0, 14), c.crowd.GetAgentSlot(h)->position);
}
} // namespace
