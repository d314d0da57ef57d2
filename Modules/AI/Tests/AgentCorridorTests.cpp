// The agent corridor: corners, moves along the surface, links, and the repairs that keep an agent on the
// polygons its mask allows.

#include "Modules/AI/Crowd/AgentCorridor.h"
#include "Modules/AI/Crowd/CrowdAgent.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using navmeshtest::LoadedFloor;
using navmeshtest::NavMeshTileBuilder;
using navmeshtest::PolygonMesh;
using navmeshtest::Square;

// Two rows of unit squares along x from 0: row 0 at z 0..1, row 1 at z 1..2; areas of row 0 given, else 0.
// Extra outlines (islands) are added after both rows.
struct Strip
{
    // Polygons are numbered in the order they are added, and Low, High and Island rely on that:
    // row 0, then row 1, then the islands. In a strip of length 5, Low(2) is polygon 2, High(2) is
    // polygon 7 and Island(0) is polygon 10. The mesh is made last, from the finished builder.
    explicit Strip(int length, const std::vector<uint8_t>& rowAreas = {}, const std::vector<uint8_t>& upperAreas = {},
                   const std::vector<std::vector<Vector3f>>& islands = {})
        : builder(0, 0, Vector3f(-5, -1, -5), Vector3f(10, 1, 10)), length(length)
    {
        for (int row = 0; row < 2; ++row)
        {
            // An area list may be shorter than its row: {0, 0, 1} on a strip of 5 marks polygon 2
            // with area 1 and leaves polygons 3 and 4 at area 0.
            const std::vector<uint8_t>& areas = row == 0 ? rowAreas : upperAreas;
            for (int i = 0; i < length; ++i)
                builder.AddPolygon(Square(float(i), float(row), float(i + 1), float(row + 1)),
                                   size_t(i) < areas.size() ? areas[size_t(i)] : 0);
        }
        for (const std::vector<Vector3f>& island : islands)
            builder.AddPolygon(island);
        m = std::make_unique<PolygonMesh>(builder);
    }
    NavMeshPolyRef Low(int i) const { return m->Poly(i); }
    NavMeshPolyRef High(int i) const { return m->Poly(length + i); }
    NavMeshPolyRef Island(int i) const { return m->Poly(2 * length + i); }
    // The straight path along row 0, in walking order from x = 0.
    std::vector<NavMeshPolyRef> LowRow() const
    {
        std::vector<NavMeshPolyRef> refs;
        for (int i = 0; i < length; ++i)
            refs.push_back(Low(i));
        return refs;
    }
    NavMeshTileBuilder builder;
    int length;
    std::unique_ptr<PolygonMesh> m;
};

// Copies the path, so a test can compare it with the corridor's path after a later change.
std::vector<NavMeshPolyRef> PathOf(const AgentCorridor& corridor)
{
    return std::vector<NavMeshPolyRef>(corridor.GetPath().begin(), corridor.GetPath().end());
}

// A walking agent at from whose corridor follows path to the target.
CrowdAgentSlot WalkingAgent(const NavMesh& mesh, const NavMeshQuery& query, const Vector3f& from,
                            const std::vector<NavMeshPolyRef>& path, const Vector3f& target)
{
    // The path must not be empty, since its first polygon starts the corridor. The mesh and the
    // start have to be set before SetPath, which supplies only the target and the polygons. The
    // position is stored twice, in the corridor and in the slot, and both must agree. The walking
    // state matters too: Validate repairs the path of a walking agent but resets an idle one.
    CrowdAgentSlot agent;
    agent.corridor.SetNavMesh(&mesh);
    agent.corridor.Reset(path.front(), from);
    agent.corridor.SetPath(target, query, path.data(), int(path.size()), false);
    agent.position = from;
    agent.state = kCrowdAgentWalking;
    return agent;
}

bool Contains(const std::vector<NavMeshPolyRef>& path, NavMeshPolyRef ref)
{
    for (NavMeshPolyRef r : path)
        if (r == ref)
            return true;
    return false;
}

// Reset leaves a path of one polygon with the target at the given point and takes the mesh's
// current stamp. SetPath replaces path, target and flags but not the stamp.
TEST(AgentCorridorTest, ResetsAndSetPathKeepTheirPointsFlagsAndStamp)
{
    Strip s(3);
    NavMeshQuery query(&s.m->mesh);
    AgentCorridor corridor(&s.m->mesh);
    corridor.Reset(s.Low(0), Vector3f(0.5f, 0, 0.5f));
    EXPECT_EQ(std::vector<NavMeshPolyRef>{s.Low(0)}, PathOf(corridor));
    EXPECT_EQ(AgentCorridor::kValid, corridor.GetFlags());
    EXPECT_EQ(uint32_t(s.m->mesh.GetChangeStamp()), corridor.GetMeshStamp());
    EXPECT_EQ(Vector3f(0.5f, 0, 0.5f), corridor.GetTarget());

    // A value SetPath would visibly overwrite if it stamped the corridor itself.
    corridor.SetMeshStamp(0);
    const std::vector<NavMeshPolyRef> row = s.LowRow();
    // The target is 4 above the floor and the path is marked partial, so the checks below can tell
    // projection and flag apart from what Reset left.
    corridor.SetPath(Vector3f(2.5f, 4, 0.5f), query, row.data(), 3, true);
    EXPECT_EQ(row, PathOf(corridor));
    EXPECT_EQ(AgentCorridor::kValid | AgentCorridor::kPartial, corridor.GetFlags());
    EXPECT_EQ(0u, corridor.GetMeshStamp()) << "the stamp is the searcher's to set";
    EXPECT_EQ(Vector3f(2.5f, 0, 0.5f), corridor.GetTarget()) << "projected onto the last polygon";
    EXPECT_GE(corridor.GetPath().capacity(), 32u);

    // Polygon 0 is no polygon: the path still has one entry, which holds 0, but the corridor is no
    // longer valid.
    corridor.Reset(0, Vector3f(9, 9, 9));
    EXPECT_EQ(std::vector<NavMeshPolyRef>{0}, PathOf(corridor));
    EXPECT_EQ(0, corridor.GetFlags());
}

// The start follows the surface to the polygon under the wanted point, and polygons passed on the
// way are cut from the front of the path.
TEST(AgentCorridorTest, MovingSlidesTheStartAlongTheSurfaceButNotStraightUpOrDown)
{
    Strip s(5);
    NavMeshQuery query(&s.m->mesh);
    QueryFilter filter;
    const std::vector<NavMeshPolyRef> row = s.LowRow();
    AgentCorridor corridor(&s.m->mesh);
    corridor.Reset(s.Low(0), Vector3f(0.5f, 0, 0.5f));
    corridor.SetPath(Vector3f(4.5f, 0, 0.5f), query, row.data(), 5, false);

    // Only the height differs from the current position, so neither the point nor the path may
    // change.
    for (float y : {3.0f, -3.0f})
    {
        corridor.MovePosition(Vector3f(0.5f, y, 0.5f), query, &filter);
        EXPECT_EQ(Vector3f(0.5f, 0, 0.5f), corridor.GetPosition()) << y;
        EXPECT_EQ(row, PathOf(corridor)) << y;
    }

    // Two squares along and 1 above the floor: the height is dropped, and Low(0) and Low(1) leave
    // the path because the start is now in Low(2).
    corridor.MovePosition(Vector3f(2.5f, 1, 0.5f), query, &filter);
    EXPECT_EQ(Vector3f(2.5f, 0, 0.5f), corridor.GetPosition());
    EXPECT_EQ((std::vector<NavMeshPolyRef>{s.Low(2), s.Low(3), s.Low(4)}), PathOf(corridor));

    // Jumps to the other end: only the last polygon stays, and the position becomes the target.
    corridor.CollapseToTarget();
    EXPECT_EQ(Vector3f(4.5f, 0, 0.5f), corridor.GetPosition());
    EXPECT_EQ(std::vector<NavMeshPolyRef>{s.Low(4)}, PathOf(corridor));
}

struct FoundCorners
{
    NavStatus status;
    std::vector<Vector3f> points;
    std::vector<uint8_t> flags;
};

// Asks for at most four corners, more than the paths in these tests need, so a short result comes
// from the corridor and not from a full buffer.
FoundCorners Corners(const AgentCorridor& corridor, const NavMeshQuery& query)
{
    Vector3f points[4];
    uint8_t flags[4];
    NavMeshPolyRef refs[4];
    int count = -1;
    FoundCorners r;
    r.status = corridor.FindCorners(points, flags, refs, &count, 4, query);
    r.points.assign(points, points + count);
    r.flags.assign(flags, flags + count);
    return r;
}

// The link runs from (8, 0, 8) to (12, 0, 8). A corner that starts a link is needed to trigger the
// crossing, so it stays even at distance 0, and nothing beyond it is reported until the link has
// been crossed.
TEST(AgentCorridorTest, CornersDropTheNearFirstOneUnlessItStartsALinkAndEndAtTheLink)
{
    LoadedFloor f;
    const NavMeshPolyRef connection = f.AddConnectionAcrossTheWall(1);
    ASSERT_NE(0u, connection);
    NavMeshQuery query(&f.mesh);
    const NavMeshPolyRef start = f.PolyAt(5, 7), end = f.PolyAt(15, 9);
    const NavMeshPolyRef path[] = {start, connection, end};

    struct Case
    {
        const char* name;
        Vector3f from;
        std::vector<Vector3f> points;
        std::vector<uint8_t> flags;
    };
    const Case cases[] = {
        {"link in the middle: the corners end at its start",
         Vector3f(5, 0, 7),
         {Vector3f(8, 0, 8)},
         {kCornerOffMeshConnection}},
        {"standing on the link's start: that corner is kept",
         Vector3f(8, 0, 8),
         {Vector3f(8, 0, 8)},
         {kCornerOffMeshConnection}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AgentCorridor corridor(&f.mesh);
        corridor.Reset(start, c.from);
        corridor.SetPath(Vector3f(15, 0, 9), query, path, 3, false);
        const FoundCorners r = Corners(corridor, query);
        EXPECT_EQ(kNavStatusSuccess, r.status);
        EXPECT_EQ(c.points, r.points);
        EXPECT_EQ(c.flags, r.flags);
    }

    // Without links: the start itself, and the bend at (1, 0, 1) within 0.01 of the position, are dropped; one
    // farther is kept.
    Strip s(3, {}, {});
    NavMeshQuery stripQuery(&s.m->mesh);
    const NavMeshPolyRef bend[] = {s.Low(0), s.Low(1), s.High(1)};
    // The path turns around the inner corner (1, 0, 1), and the start lies on the diagonal from
    // it, so its distance is the offset times the square root of 2. Offset 0.007 is about 0.0099
    // away and the bend is dropped; 0.02 is about 0.028 away and it stays, giving two corners.
    for (float offset : {0.0f, 0.007f, 0.02f})
    {
        AgentCorridor corridor(&s.m->mesh);
        const Vector3f from(1 - offset, 0, 1 - offset);
        corridor.Reset(s.Low(0), from);
        corridor.SetPath(Vector3f(1.2f, 0, 1.8f), stripQuery, bend, 3, false);
        const FoundCorners r = Corners(corridor, stripQuery);
        EXPECT_EQ(kNavStatusSuccess, r.status) << offset;
        ASSERT_FALSE(r.points.empty()) << offset;
        EXPECT_EQ(Vector3f(1.2f, 0, 1.8f), r.points.back()) << offset;
        EXPECT_EQ(kCornerEnd, r.flags.back()) << offset;
        EXPECT_EQ(offset > 0.01f ? 2u : 1u, r.points.size()) << offset;
    }
}

// Covers the repair of a path whose first polygon the filter refuses. The agent is moved first,
// and the path is then mended from its new place.
TEST(AgentCorridorTest, AFirstPolygonLeftOutOfTheMaskMovesTheAgentToTheNearestWalkablePointAndRepairsThere)
{
    // Row 0 starts with a polygon of area 1 above another of area 1; the mask takes area 0 only.
    Strip s(5, {1}, {1});
    NavMeshQuery query(&s.m->mesh, 256);
    QueryFilter filter;
    // The include mask has one bit per area, so bit 0 alone admits area 0 and shuts out the
    // polygons of area 1.
    filter.SetIncludeFlags(1u << 0);
    CrowdAgentSlot agent = WalkingAgent(s.m->mesh, query, Vector3f(0.5f, 0, 0.5f), s.LowRow(), Vector3f(4.5f, 0, 0.5f));
    NavMeshPolyRef ref = 0;
    Vector3f pos;
    ASSERT_TRUE(agent.corridor.Validate(query, agent, &filter, &ref, &pos));
    EXPECT_EQ(s.Low(1), ref);
    // From (0.5, 0, 0.5) the edge of Low(1) is 0.5 away, while the nearest point of High(1) is the
    // corner (1, 0, 1), about 0.71 away. The polygon above, High(0), is refused as well and cannot
    // win.
    EXPECT_EQ(Vector3f(1, 0, 0.5f), pos);
    // Validate writes the slot's position too, so the agent and its corridor stay together.
    EXPECT_EQ(pos, agent.position);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{s.Low(1), s.Low(2), s.Low(3), s.Low(4)}), PathOf(agent.corridor));
    EXPECT_TRUE(agent.corridor.IsValid());

    // An idle agent is reset on the walkable polygon instead.
    CrowdAgentSlot idle = WalkingAgent(s.m->mesh, query, Vector3f(0.5f, 0, 0.5f), s.LowRow(), Vector3f(4.5f, 0, 0.5f));
    // An idle agent has no way to go on with, so the rest of the path is dropped and only the
    // polygon it stands on remains.
    idle.state = kCrowdAgentIdle;
    ASSERT_TRUE(idle.corridor.Validate(query, idle, &filter, &ref, &pos));
    EXPECT_EQ(std::vector<NavMeshPolyRef>{s.Low(1)}, PathOf(idle.corridor));
    EXPECT_EQ(Vector3f(1, 0, 0.5f), idle.corridor.GetPosition());
}

// On failure Validate still reports the polygon and point where the caller can reset the agent, or
// polygon 0 when there is no such place.
TEST(AgentCorridorTest, AFailedRepairOrNoWalkablePolygonReportsWhereToResetTheAgent)
{
    // The nearest walkable polygon is an island the path cannot reach from.
    Strip s(3, {1}, {1, 1, 1}, {Square(-1.2f, 0, -0.2f, 1)});
    NavMeshQuery query(&s.m->mesh, 256);
    QueryFilter filter;
    filter.SetIncludeFlags(1u << 0);
    CrowdAgentSlot agent = WalkingAgent(s.m->mesh, query, Vector3f(0.3f, 0, 0.5f), s.LowRow(), Vector3f(2.5f, 0, 0.5f));
    const std::vector<NavMeshPolyRef> before = PathOf(agent.corridor);
    NavMeshPolyRef ref = 0;
    Vector3f pos;
    EXPECT_FALSE(agent.corridor.Validate(query, agent, &filter, &ref, &pos));
    EXPECT_EQ(s.Island(0), ref);
    EXPECT_EQ(Vector3f(-0.2f, 0, 0.5f), pos);
    EXPECT_EQ(before, PathOf(agent.corridor)) << "a failed repair leaves the corridor alone";

    // Nothing walkable within the box: no polygon.
    QueryFilter none;
    // An empty mask refuses every polygon.
    none.SetIncludeFlags(0);
    EXPECT_FALSE(agent.corridor.Validate(query, agent, &none, &ref, &pos));
    EXPECT_EQ(0u, ref);
}

// The refused polygon is in the middle, so the agent stays where it is and only the stretch around
// Low(2) is replaced; the end of the old path is kept.
TEST(AgentCorridorTest, ABlockedPolygonMidPathIsRoutedAroundAndRejoined)
{
    Strip s(5, {0, 0, 1});
    NavMeshQuery query(&s.m->mesh, 256);
    QueryFilter filter;
    filter.SetIncludeFlags(1u << 0);
    CrowdAgentSlot agent = WalkingAgent(s.m->mesh, query, Vector3f(0.5f, 0, 0.5f), s.LowRow(), Vector3f(4.5f, 0, 0.5f));
    // Cleared first, so that a replan bit found at the end could only have been set by Validate.
    agent.flags = 0;
    NavMeshPolyRef ref = 0;
    Vector3f pos;
    ASSERT_TRUE(agent.corridor.Validate(query, agent, &filter, &ref, &pos));
    const std::vector<NavMeshPolyRef> path = PathOf(agent.corridor);
    // Also guards the index two from the end below. Squares join along whole edges only, so a way
    // around Low(2) has to pass through the upper row.
    ASSERT_GE(path.size(), 4u);
    EXPECT_EQ(s.Low(0), path.front());
    EXPECT_FALSE(Contains(path, s.Low(2)));
    EXPECT_TRUE(Contains(path, s.High(2)));
    EXPECT_EQ(s.Low(3), path[path.size() - 2]) << "rejoined at the next walkable polygon";
    EXPECT_EQ(s.Low(4), path.back());
    EXPECT_EQ(Vector3f(4.5f, 0, 0.5f), agent.corridor.GetTarget());
    EXPECT_EQ(0, agent.flags & kCrowdAgentReplan) << "the path still ends where it did";
}

// Two ways of replacing the front of a path: a clear straight line to a point further on, and the
// crossing of a link.
TEST(AgentCorridorTest, ShortcutsAndLinkCrossingsRebaseThePath)
{
    // The agent bends around through the upper row; the straight line along row 0 is clear.
    Strip s(4);
    NavMeshQuery query(&s.m->mesh);
    QueryFilter filter;
    const NavMeshPolyRef around[] = {s.Low(0), s.High(0), s.High(1), s.High(2), s.Low(2), s.Low(3)};
    AgentCorridor corridor(&s.m->mesh);
    corridor.Reset(s.Low(0), Vector3f(0.5f, 0, 0.5f));
    corridor.SetPath(Vector3f(3.5f, 0, 0.5f), query, around, 6, false);
    // The line from (0.5, 0, 0.5) to (2.5, 0, 0.5) runs through Low(0), Low(1) and Low(2). These
    // replace the detour up to Low(2), where the old path is met again, and Low(3) behind it is
    // kept.
    corridor.OptimizeVisibility(Vector3f(2.5f, 0, 0.5f), query, &filter);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{s.Low(0), s.Low(1), s.Low(2), s.Low(3)}), PathOf(corridor));

    LoadedFloor f;
    const NavMeshPolyRef connection = f.AddConnectionAcrossTheWall(1);
    NavMeshQuery floorQuery(&f.mesh);
    const NavMeshPolyRef start = f.PolyAt(5, 7), end = f.PolyAt(15, 9);
    const NavMeshPolyRef path[] = {start, connection, end};
    AgentCorridor crossing(&f.mesh);
    crossing.Reset(start, Vector3f(5, 0, 7));
    crossing.SetPath(Vector3f(15, 0, 9), floorQuery, path, 3, false);
    Vector3f linkStart, linkEnd;
    // Must come before the successful crossing, which cuts the path: the refused call has to leave
    // the corridor fit for the next one.
    EXPECT_FALSE(crossing.MoveOverLink(end, Vector3f(8, 0, 8), &linkStart, &linkEnd, floorQuery)) << "the last polygon";
    // The start polygon and the link are both removed, and the corridor begins at the link's far
    // end, so only the last polygon remains.
    ASSERT_TRUE(crossing.MoveOverLink(connection, Vector3f(8, 0, 8), &linkStart, &linkEnd, floorQuery));
    EXPECT_EQ(Vector3f(8, 0, 8), linkStart);
    EXPECT_EQ(Vector3f(12, 0, 8), linkEnd);
    EXPECT_EQ(linkEnd, crossing.GetPosition());
    EXPECT_EQ(std::vector<NavMeshPolyRef>{end}, PathOf(crossing));
}

// Unlike the visibility shortcut, this searches the mesh for a better way, and it may change the
// polygons only, not the ends, flags or stamp.
TEST(AgentCorridorTest, TopologyOptimisationReplacesADetourAtThePathsStartAndKeepsTheRest)
{
    Strip s(4);
    NavMeshQuery query(&s.m->mesh, 512);
    QueryFilter filter;
    const NavMeshPolyRef around[] = {s.Low(0), s.High(0), s.High(1), s.High(2), s.Low(2), s.Low(3)};
    AgentCorridor corridor(&s.m->mesh);
    corridor.Reset(s.Low(0), Vector3f(0.25f, 0, 0.5f));
    corridor.SetPath(Vector3f(3.5f, 0, 0.5f), query, around, 6, true);
    corridor.SetMeshStamp(7);
    corridor.RequestWholePathCheck();
    // Read after the path was set as partial and the check requested, so both bits are among those
    // that must survive.
    const uint8_t flags = corridor.GetFlags();
    ASSERT_TRUE(corridor.OptimizeTopology(query, &filter));
    EXPECT_EQ((std::vector<NavMeshPolyRef>{s.Low(0), s.Low(1), s.Low(2), s.Low(3)}), PathOf(corridor));
    EXPECT_EQ(flags, corridor.GetFlags()) << "still partial, still to be checked whole";
    EXPECT_EQ(7u, corridor.GetMeshStamp());
    EXPECT_EQ(Vector3f(0.25f, 0, 0.5f), corridor.GetPosition());
    EXPECT_EQ(Vector3f(3.5f, 0, 0.5f), corridor.GetTarget());

    // A detour too long for 8 iterations stays as it is.
    Strip longer(12);
    NavMeshQuery longQuery(&longer.m->mesh, 512);
    // Fourteen polygons: Low(0), all twelve of the upper row, then Low(11). Even the direct way
    // along row 0 takes twelve, more than the eight iterations can open.
    std::vector<NavMeshPolyRef> detour = {longer.Low(0)};
    for (int i = 0; i < 12; ++i)
        detour.push_back(longer.High(i));
    detour.push_back(longer.Low(11));
    AgentCorridor far(&longer.m->mesh);
    far.Reset(longer.Low(0), Vector3f(0.5f, 0, 0.5f));
    far.SetPath(Vector3f(11.5f, 0, 0.5f), longQuery, detour.data(), int(detour.size()), false);
    // A search that runs out returns false and must not leave a half-replaced path.
    EXPECT_FALSE(far.OptimizeTopology(longQuery, &filter));
    EXPECT_EQ(detour, PathOf(far));
}
} // namespace
