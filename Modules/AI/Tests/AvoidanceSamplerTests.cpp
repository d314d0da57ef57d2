// Local avoidance: what the sampler keeps of neighbours and walls, the candidates it evaluates, and the
// share of avoiding that falls to each agent.

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using navmeshtest::LoadedFloor;

const AvoidanceParams kDefault = {0.7f, 0.2f, 0.1f, 2.0f, 7, 3, 3};

// Changes only the sampling pattern and keeps the weights. A level has 1 + rings x divisions
// points and depth is the number of levels, so 7 divisions, 3 rings and depth 3 give 3 x 22 = 66
// points.
AvoidanceParams WithPattern(uint8_t divisions, uint8_t rings, uint8_t depth)
{
    AvoidanceParams p = kDefault;
    p.divisions = divisions;
    p.rings = rings;
    p.depth = depth;
    return p;
}

Quaternionf AboutY(float angle)
{
    return Quaternionf(0, std::sin(angle * 0.5f), 0, std::cos(angle * 0.5f));
}

// With no circle, band or wall the sampler returns its input at once. The comparison is exact
// although the frame is turned, so the velocity may not take a rounding trip through that frame.
TEST(AvoidanceSamplerTest, NothingToAvoidKeepsTheDesiredVelocityExactly)
{
    AvoidanceSampler s;
    s.Init();
    s.Begin(AboutY(0.3f), Vector3f(1, 0, 2), 0.5f, 2.0f);
    // Starts at -1 to show that the count is written even when nothing is evaluated.
    int evaluated = -1;
    const Vector3f desired(1.234f, 0, -0.567f);
    EXPECT_EQ(desired, s.Sample(Vector3f(0.3f, 0, 0.1f), desired, kDefault, 3.5f, 2.0f, &evaluated));
    EXPECT_EQ(0, evaluated);
}

TEST(AvoidanceSamplerTest, ThePatternEvaluatesItsPointsWithinReachAndDepthZeroTakesTheBiasedCentre)
{
    AvoidanceSampler s;
    s.Init();
    s.Begin(Quaternionf::identity(), Vector3f(0, 0, 0), 0.5f, 2.0f);
    // Some obstacle is needed, since without one the sampler evaluates no point at all.
    s.AddCircle(Vector3f(0, 0, 5), Vector3f(0, 0, 0), 0.5f, 1.0f);
    int evaluated = 0;
    // Desired at half the maximum speed: every point of 1 + 2 x 5 lies within reach.
    s.Sample(Vector3f(0, 0, 0), Vector3f(1, 0, 0), WithPattern(5, 2, 1), 2.0f, 2.0f, &evaluated);
    EXPECT_EQ(11, evaluated);
    // At full speed some outer points reach past it and are skipped.
    s.Sample(Vector3f(0, 0, 0), Vector3f(2, 0, 0), WithPattern(5, 2, 1), 2.0f, 2.0f, &evaluated);
    EXPECT_LT(evaluated, 11);
    EXPECT_GT(evaluated, 1);
    s.Sample(Vector3f(0, 0, 0), Vector3f(1, 0, 0), WithPattern(7, 3, 3), 2.0f, 2.0f, &evaluated);
    EXPECT_EQ(66, evaluated) << "three levels of 22";

    // The result is in world axes and must not depend on how the frame is turned about y, so both
    // turns expect the same numbers.
    for (const float turn : {0.0f, 1.1f})
    {
        AvoidanceSampler t;
        t.Init();
        t.Begin(AboutY(turn), Vector3f(3, 0, 3), 0.5f, 2.0f);
        t.AddCircle(Vector3f(4, 0, 3), Vector3f(0, 0, 0), 0.5f, 1.0f); // straight ahead
        const Vector3f d(1.5f, 0, 0.5f);
        const Vector3f v = t.Sample(Vector3f(0, 0, 0), d, WithPattern(7, 3, 0), 3.5f, 2.0f, &evaluated);
        // The centre is 0.7 of the desired velocity plus a small sideways part of 0.04. For (1.5,
        // 0, 0.5) that is x = 1.05 + 0.02 = 1.07 and z = 0.35 - 0.06 = 0.29.
        EXPECT_NEAR(0.7f * d.x + 0.04f * d.z, v.x, 1e-5f) << turn;
        EXPECT_NEAR(0.7f * d.z - 0.04f * d.x, v.z, 1e-5f) << turn;
        EXPECT_NEAR(0.0f, v.y, 1e-6f);
        EXPECT_EQ(0, evaluated);
    }
}

TEST(AvoidanceSamplerTest, AnAgentHeadingIntoANeighbourTurnsAwayAndOneAlreadyClearKeepsItsWay)
{
    AvoidanceSampler s;
    s.Init();
    s.Begin(Quaternionf::identity(), Vector3f(0, 0, 0), 0.5f, 2.0f);
    s.AddCircle(Vector3f(2, 0, 0), Vector3f(0, 0, 0), 0.5f, 1.0f);
    const Vector3f v = s.Sample(Vector3f(2, 0, 0), Vector3f(2, 0, 0), kDefault, 2.0f, 2.0f, nullptr);
    // Either side is accepted, as the neighbour stands exactly in the way.
    EXPECT_GT(std::fabs(v.z), 0.5f) << "sideways around it";

    // Begin drops the earlier neighbour; if it were kept, the way along x would not be clear here.
    s.Begin(Quaternionf::identity(), Vector3f(0, 0, 0), 0.5f, 2.0f);
    s.AddCircle(Vector3f(0, 0, 3), Vector3f(0, 0, 0), 0.5f, 1.0f);
    const Vector3f clear = s.Sample(Vector3f(2, 0, 0), Vector3f(2, 0, 0), kDefault, 2.0f, 2.0f, nullptr);
    EXPECT_EQ(Vector3f(2, 0, 0), clear) << "the desired velocity itself wins";
}

TEST(AvoidanceSamplerTest, WallsSeenFromBehindAndBoxesOutsideTheAgentsHeightAddNothing)
{
    AvoidanceSampler s;
    s.Init();
    s.Begin(Quaternionf::identity(), Vector3f(0, 0, 0), 0.5f, 2.0f);
    // The order of the end points gives a wall its facing: the same segment is skipped this way
    // round and added when reversed.
    s.AddWall(Vector3f(1, 0, -1), Vector3f(1, 0, 1));
    EXPECT_EQ(0, s.GetWallCount()) << "the origin behind it";
    s.AddWall(Vector3f(1, 0, 1), Vector3f(1, 0, -1));
    EXPECT_EQ(1, s.GetWallCount());
    s.AddWall(Vector3f(0.03f, 0, -1), Vector3f(0.03f, 0, 1));
    EXPECT_EQ(2, s.GetWallCount()) << "behind, but within 0.05";
    s.AddWall(Vector3f(0.06f, 0, -1), Vector3f(0.06f, 0, 1));
    EXPECT_EQ(2, s.GetWallCount());

    const Vector3f x(1, 0, 0), y(0, 1, 0), z(0, 0, 1), half(0.5f, 0.5f, 0.5f);
    // The agent spans heights 0 to 2. This box spans -1.1 to -0.1 and the next one 2.1 to 3.1, so
    // both miss it.
    s.AddBox(Vector3f(2, -0.6f, 0), half, x, y, z, Vector3f(0, 0, 0));
    s.AddBox(Vector3f(2, 2.6f, 0), half, x, y, z, Vector3f(0, 0, 0));
    EXPECT_EQ(0, s.GetCircleCount());
    EXPECT_EQ(0, s.GetBandCount());
    // Within the height: the two faces toward the agent, the corners at their ends.
    s.AddBox(Vector3f(2, 1, 2), half, x, y, z, Vector3f(0, 0, 0));
    // The box covers 1.5 to 2.5 in x and z, so its faces at x = 1.5 and z = 1.5 look toward the
    // origin. They share the corner (1.5, 1.5), which leaves three corners and not four.
    EXPECT_EQ(2, s.GetBandCount());
    EXPECT_EQ(3, s.GetCircleCount());
}

// Between agents that list each other, equal priorities share evenly; against a lower number the
// agent does nothing, and against a higher one it does everything. If the other does not list the
// agent it will not avoid it, so the agent takes the whole share whatever the priorities.
TEST(AvoidanceSamplerTest, ResponsibilityIsSharedByPriorityOnlyBetweenAgentsThatListEachOther)
{
    const CrowdHandle self = MakeCrowdHandle(1, 0, kCrowdHandleAgent);
    CrowdAgentSlot agent, other;
    agent.params.priority = 50;
    other.neighbourCount = 0;
    const struct
    {
        uint8_t otherPriority;
        bool listsAgent;
        float responsibility;
    } cases[] = {
        {50, true, 0.5f}, {40, true, 0.0f}, {60, true, 1.0f}, {40, false, 1.0f}, {50, false, 1.0f},
    };
    for (const auto& c : cases)
    {
        other.params.priority = c.otherPriority;
        other.neighbourCount = 2;
        // A near miss placed first: each handle that is not the agent's differs from it in one
        // number only, so the whole handle must be compared and the search must go past the first
        // entry.
        other.neighbours[0].handle = MakeCrowdHandle(1, 5, kCrowdHandleAgent);
        other.neighbours[1].handle = c.listsAgent ? self : MakeCrowdHandle(2, 0, kCrowdHandleAgent);
        EXPECT_EQ(c.responsibility, AvoidanceResponsibility(agent, self, other))
            << int(c.otherPriority) << " " << c.listsAgent;
    }
}

// The floor twice: flat, and turned 10 degrees about x around the origin.
struct TwoSurfaces
{
    TwoSurfaces()
    {
        // Half of 10 degrees in radians, as the quaternion needs.
        const float half = 0.5f * 0.1745f;
        tilted = mesh.f.mesh.CreateSurface(4, mesh.f.floor.settings, Vector3f(0, 0, 0),
                                           Quaternionf(std::sin(half), 0, 0, std::cos(half)));
        // Both surfaces use the same tile blobs, which the mesh reads in place, so the floor must
        // keep them as long as the mesh lives.
        for (const NavMeshTileBlob& blob : mesh.f.floor.tiles)
        {
            NavMeshPolyRef ref = 0;
            EXPECT_EQ(kNavStatusSuccess, mesh.f.mesh.AddTile(blob.data(), int32_t(blob.size()), 0, tilted, &ref));
        }
        EXPECT_TRUE(crowd.Initialize(4));
        EXPECT_TRUE(crowd.BindNavMesh(&mesh.f.mesh, nullptr, 4096));
    }
    struct Holder
    {
        LoadedFloor f;
    } mesh;
    int32_t tilted = 0;
    // Declared after the mesh so that it is destroyed first, while the mesh it is bound to still
    // exists.
    CrowdManager crowd;
};

TEST(CrowdAvoidanceTest, EqualAgentsShareHalfAndOneOnADifferentlyTurnedSurfaceIsAnUprightCapsule)
{
    TwoSurfaces t;
    const CrowdHandle a = t.crowd.SpawnAgent(Vector3f(5, 0, 12), -1, 0, AgentMotionParams());
    const CrowdHandle flat = t.crowd.SpawnAgent(Vector3f(6.2f, 0, 12), -1, 0, AgentMotionParams());
    // (5.5, 0, 2) of the turned floor.
    const CrowdHandle turned = t.crowd.SpawnAgent(Vector3f(5.5f, -0.3473f, 1.9696f), -1, 0, AgentMotionParams());
    const CrowdHandle near = t.crowd.SpawnAgent(Vector3f(5, 0, 1.5f), -1, 0, AgentMotionParams());
    ASSERT_NE(0u, turned);
    const NavMesh& mesh = t.mesh.f.mesh;
    // The two floors lie close together here, so the test first makes sure that each agent stands
    // on the surface meant for it.
    EXPECT_EQ(0, mesh.GetTileByRef(t.crowd.GetAgentSlot(near)->corridor.GetFirstPoly())->hasTransform);
    EXPECT_EQ(1, mesh.GetTileByRef(t.crowd.GetAgentSlot(turned)->corridor.GetFirstPoly())->hasTransform)
        << "on the turned floor";
    // Fills the neighbour lists, which the responsibility and the sampler both read.
    t.crowd.Update(0.01f);

    const CrowdAgentSlot* agentA = t.crowd.GetAgentSlot(a);
    const CrowdAgentSlot* agentFlat = t.crowd.GetAgentSlot(flat);
    EXPECT_EQ(0.5f, AvoidanceResponsibility(*agentA, a, *agentFlat));
    AvoidanceSampler s;
    s.Init();
    t.crowd.FillAvoidanceSampler(a, s);
    EXPECT_EQ(1, s.GetCircleCount());
    EXPECT_EQ(0, s.GetBandCount());

    // Only the agent on the turned floor is in range; the other two stand more than 10 away along
    // z.
    ASSERT_EQ(1, t.crowd.GetAgentSlot(near)->neighbourCount);
    t.crowd.FillAvoidanceSampler(near, s);
    // On the same surface a neighbour is one circle. A tilted one covers a stretch of ground: a
    // circle at each end and a band between them.
    EXPECT_EQ(2, s.GetCircleCount()) << "both ends of its tilted axis";
    EXPECT_EQ(1, s.GetBandCount());
}
} // namespace
