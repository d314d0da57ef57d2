// The crowd's records of agents crossing off-mesh links: the links in use, rebuilt each update, and the end
// of a crossing.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using navmeshtest::LoadedFloor;

// Puts agents on off-mesh links by hand and checks what the crowd records about them: the list of
// links in use, the agent's state and its up axis. The fixture binds a crowd to a loaded floor and
// adds two links over the wall, one of them with a tilted up axis. An agent placed on a link shows
// up in the list only after the next update, while ending the crossing or despawning the agent
// takes it off at once. Later steps reuse a slot to check that an old handle cannot touch the new
// agent's record.
struct LinkCrowd
{
    LinkCrowd()
    {
        EXPECT_TRUE(crowd.Initialize(4));
        EXPECT_TRUE(crowd.BindNavMesh(&f.mesh, nullptr, 4096));
        wallLink = f.AddConnectionAcrossTheWall(1);
        OffMeshConnectionParams params = {};
        params.start = Vector3f(8, 0, 12);
        params.end = Vector3f(12, 0, 12);
        params.up = tiltedUp;
        params.linkDirection = 1;
        params.flags = 1u << 2;
        params.area = 2;
        tiltedLink = f.mesh.AddOffMeshConnection(params, 0.5f, 0.5f);
    }
    CrowdHandle Spawn(float x, float z) { return crowd.SpawnAgent(Vector3f(x, 0, z), -1, 0, AgentMotionParams()); }
    // The agent crossing link toward end, as the link step leaves it; moved by its owner, not by the crowd.
    void PutOnLink(CrowdHandle h, NavMeshPolyRef link, const Vector3f& end)
    {
        // Without the traverse flag the update does not carry the agent over the link itself, so
        // its position stays put until the test ends the crossing.
        AgentMotionParams params;
        params.updateFlags &= uint8_t(~kCrowdUpdateTraverseLinks);
        crowd.ApplyAgentParams(h, params);
        crowd.SetLinkTraversalPolygon(h, link);
        crowd.GetLinkTraversal(h)->linkEnd = end;
        crowd.GetAgentSlot(h)->state = kCrowdAgentOnLink;
    }
    // Returns a copy, so a list taken earlier is not changed by a later update.
    std::vector<NavMeshPolyRef> LinksInUse() const
    {
        return std::vector<NavMeshPolyRef>(crowd.GetLinksInUse().begin(), crowd.GetLinksInUse().end());
    }

    LoadedFloor f;
    CrowdManager crowd;
    // Of unit length (0.36 + 0.64 = 1) and unlike the floor's (0, 1, 0), so the up axis an agent
    // reports tells which of the two was used.
    const Vector3f tiltedUp = Vector3f(0.6f, 0.8f, 0);
    NavMeshPolyRef wallLink = 0, tiltedLink = 0;
};

TEST(CrowdLinkTraversalTest, AnUpdateListsTheLinksBeingCrossedAndEndingACrossingFreesItsLink)
{
    LinkCrowd c;
    ASSERT_NE(0u, c.wallLink);
    ASSERT_NE(0u, c.tiltedLink);
    const CrowdHandle a = c.Spawn(8, 8), b = c.Spawn(8, 12), walker = c.Spawn(2, 2);
    c.PutOnLink(b, c.tiltedLink, Vector3f(12, 0, 12));
    c.PutOnLink(a, c.wallLink, Vector3f(12, 0, 8));
    EXPECT_TRUE(c.LinksInUse().empty()) << "the records are listed by the update";

    c.crowd.Update(0.02f);
    // The list is expected in ascending order of polygon reference, whatever order the agents were
    // put on their links in; here b went first.
    std::vector<NavMeshPolyRef> both = {c.wallLink, c.tiltedLink};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, c.LinksInUse());
    // Held to the end of the test; nothing spawns after this, so the table does not grow under
    // these pointers.
    const CrowdAgentSlot* agentA = c.crowd.GetAgentSlot(a);
    const CrowdAgentSlot* agentB = c.crowd.GetAgentSlot(b);
    EXPECT_EQ(Vector3f(8, 0, 8), agentA->position) << "the surface move leaves a crossing agent alone";
    EXPECT_TRUE(std::isinf(agentA->remainingDistance));
    EXPECT_EQ(c.tiltedUp, c.crowd.GetAgentUpAxis(b)) << "the link's up, not the floor's";
    EXPECT_EQ(Vector3f(0, 1, 0), c.crowd.GetAgentUpAxis(walker));

    c.crowd.EndLinkTraversal(a, false);
    // Checked without another update in between: ending a crossing removes its link from the list
    // immediately.
    EXPECT_EQ(std::vector<NavMeshPolyRef>{c.tiltedLink}, c.LinksInUse());
    EXPECT_EQ(0u, c.crowd.GetLinkTraversal(a)->linkPolygon);
    EXPECT_EQ(kCrowdAgentWalking, agentA->state);
    EXPECT_EQ(-1.0f, agentA->remainingDistance);
    EXPECT_EQ(Vector3f(8, 0, 8), agentA->position) << "without teleport the agent stays";

    c.crowd.EndLinkTraversal(b, true);
    EXPECT_TRUE(c.LinksInUse().empty());
    EXPECT_EQ(Vector3f(12, 0, 12), agentB->position) << "teleported to the link's end";
    EXPECT_EQ(kCrowdAgentWalking, agentB->state);
    EXPECT_EQ(Vector3f(0, 1, 0), c.crowd.GetAgentUpAxis(b)) << "back on the floor";

    // Off any link, ending does nothing.
    CrowdAgentSlot* idle = c.crowd.GetAgentSlot(walker);
    // A link end away from the agent makes a wrong teleport visible: it would land at (12, 0, 8)
    // instead of staying at (2, 0, 2).
    c.crowd.GetLinkTraversal(walker)->linkEnd = Vector3f(12, 0, 8);
    c.crowd.EndLinkTraversal(walker, true);
    EXPECT_EQ(kCrowdAgentIdle, idle->state);
    EXPECT_EQ(Vector3f(2, 0, 2), idle->position);
}

TEST(CrowdLinkTraversalTest, DespawningACrossingAgentFreesItsLinkAndAStaleHandleReachesNoRecord)
{
    LinkCrowd c;
    const CrowdHandle stale = c.Spawn(8, 8);
    c.PutOnLink(stale, c.wallLink, Vector3f(12, 0, 8));
    c.crowd.Update(0.02f);
    ASSERT_EQ(std::vector<NavMeshPolyRef>{c.wallLink}, c.LinksInUse());
    c.crowd.DespawnAgent(stale);
    EXPECT_TRUE(c.LinksInUse().empty());

    const CrowdHandle fresh = c.Spawn(8, 8);
    // The low 36 bits hold 4 bits of kind and 32 bits of slot index; the salt above them is what
    // tells the two handles apart.
    ASSERT_EQ(stale & 0xfffffffff, fresh & 0xfffffffff) << "the same slot";
    EXPECT_EQ(0u, c.crowd.GetLinkTraversal(fresh)->linkPolygon);
    EXPECT_EQ(nullptr, c.crowd.GetLinkTraversal(stale));
    // Setting through the stale handle must not write to the slot it once named, which now belongs
    // to fresh.
    c.crowd.SetLinkTraversalPolygon(stale, c.wallLink);
    EXPECT_EQ(0u, c.crowd.GetLinkTraversal(fresh)->linkPolygon);

    // The slot's new agent is really crossing now, so if the stale handle were accepted, ending
    // would empty the list and change the agent's state.
    c.PutOnLink(fresh, c.tiltedLink, Vector3f(12, 0, 12));
    c.crowd.Update(0.02f);
    c.crowd.EndLinkTraversal(stale, true);
    EXPECT_EQ(std::vector<NavMeshPolyRef>{c.tiltedLink}, c.LinksInUse());
    EXPECT_EQ(kCrowdAgentOnLink, c.crowd.GetAgentSlot(fresh)->state);
    // A stale handle gets the default up axis, although the agent now in that slot is on the
    // tilted link.
    EXPECT_EQ(Vector3f(0, 1, 0), c.crowd.GetAgentUpAxis(stale));
}
} // namespace
