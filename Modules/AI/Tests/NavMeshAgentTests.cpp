// The navigation agent: joining the crowd (no data yet, too far from the mesh, data arriving later), its
// settings' clamps and the parameter block the crowd gets, world sizes under scale, and the write-back of
// the crowd's rotation toward the agent's velocity.

#include "Modules/AI/Tests/NavComponentTestSupport.h"

#include <cmath>

namespace
{
using navcomponenttest::NavComponentTest;

// NavigationMessages puts a newline after each entry, so a comparison with its whole output
// appends one to this text; a single entry's message is compared as it stands.
constexpr char kNoMesh[] = "Failed to create agent because there is no valid NavMesh";
constexpr char kTooFar[] = "Failed to create agent because it is not close enough to the NavMesh";

// The handle and the registry index tell two states apart: handle 0 means the agent is not in the
// crowd, while index 0 is the first registered agent. Registration therefore holds before the data
// arrives and after it goes.
TEST_F(NavComponentTest, AnAgentWaitsForDataAndSpawnsSilentlyWhenItArrives)
{
    NavMeshAgent& agent = NewAgent(Vector3f(4, 0, 4));
    EXPECT_EQ(std::string(kNoMesh) + "\n", NavigationMessages());
    EXPECT_EQ(0u, agent.GetCrowdHandle());
    EXPECT_EQ(0, agent.GetRegistryIndex());
    // The warning from the failed join has to go first, or the check for an empty log below would
    // find it.
    log->Clear();
    PlaceFloor();
    EXPECT_NE(0u, agent.GetCrowdHandle());
    // This looks at the entries of every module, not just the navigation ones, so a message from
    // anywhere while the floor is placed fails the test.
    EXPECT_TRUE(log->Entries().empty()) << log->Console();
    // Data gone: the agent leaves the crowd and stays registered.
    manager->CleanupNavMesh();
    EXPECT_EQ(0u, agent.GetCrowdHandle());
    EXPECT_EQ(0, agent.GetRegistryIndex());
}

TEST_F(NavComponentTest, AnAgentFarFromTheMeshWarnsWithItselfAsContext)
{
    PlaceFloor();
    // The x and z lie on the floor, so only the height of 100 keeps the agent off the mesh.
    NavMeshAgent& agent = NewAgent(Vector3f(4, 100, 4));
    EXPECT_EQ(0u, agent.GetCrowdHandle());
    const std::vector<LogCapture::Entry> entries = log->Entries();
    ASSERT_EQ(1u, entries.size()) << log->Console();
    EXPECT_EQ(kTooFar, entries[0].message);
    EXPECT_EQ(agent.GetInstanceID(), entries[0].instanceID);
    EXPECT_NE(0u, entries[0].mode & kLogModeScriptingWarning);

    log->Clear();
    // The agent is registered but has no crowd handle, so the call has to warn. The log was
    // cleared above, which makes this the only entry.
    agent.SynchronizeSimulationIfMoved();
    ASSERT_EQ(1u, log->Entries().size());
    EXPECT_EQ("\"SynchronizeSimulationIfMoved\" can only be called on an active agent that has been placed on a "
              "NavMesh.",
              log->Entries()[0].message);
}

TEST_F(NavComponentTest, AnAgentEnabledWhileNotPlayingRegistersOnly)
{
    PlaceFloor();
    // The floor is already loaded when playing stops, so the missing crowd handle below can't come
    // from missing data.
    SetIsWorldPlaying(false);
    NavMeshAgent& agent = NewAgent(Vector3f(4, 0, 4));
    EXPECT_EQ(0, agent.GetRegistryIndex());
    EXPECT_EQ(0u, agent.GetCrowdHandle());
    EXPECT_TRUE(log->Entries().empty()) << log->Console();
    EXPECT_EQ(0, manager->GetCrowd()->GetActiveAgentCount());
}

// Each row resets the agent, applies one setter, sends the parameters and then checks both the
// agent's own value and the block in its crowd slot.
TEST_F(NavComponentTest, SettingsAreClampedAndSentAsTheCrowdsParameterBlock)
{
    struct Case
    {
        const char* name;
        // The lambdas in the table capture nothing, which is what lets them convert to these plain
        // function pointers.
        void (*set)(NavMeshAgent&);
        bool (*check)(const NavMeshAgent&, const AgentMotionParams&);
    };
    // The priority is clamped to 0..99 and reaches the crowd reversed, as 99 minus the agent's
    // value: 150 becomes 99 and is sent as 0, while -5 becomes 0 and is sent as 99.
    const Case cases[] = {
        {"speed -1", [](NavMeshAgent& a) { a.SetSpeed(-1.0f); },
         [](const NavMeshAgent& a, const AgentMotionParams& p) { return a.GetSpeed() == 0.0f && p.maxSpeed == 0.0f; }},
        {"speed 2e15", [](NavMeshAgent& a) { a.SetSpeed(2e15f); },
         [](const NavMeshAgent& a, const AgentMotionParams&) { return a.GetSpeed() == 1e15f; }},
        {"radius and height 0",
         [](NavMeshAgent& a) {
             // Zero sizes are raised to 1e-5, so neither dimension ends up at zero.
             a.SetRadius(0.0f);
             a.SetHeight(0.0f);
         },
         [](const NavMeshAgent& a, const AgentMotionParams&) { return a.GetRadius() == 1e-5f && a.GetHeight() == 1e-5f; }},
        {"NaN acceleration", [](NavMeshAgent& a) { a.SetAcceleration(std::nanf("")); },
         [](const NavMeshAgent& a, const AgentMotionParams&) { return a.GetAcceleration() == 0.0f; }},
        {"priority 150", [](NavMeshAgent& a) { a.SetAvoidancePriority(150); },
         [](const NavMeshAgent& a, const AgentMotionParams& p) { return a.GetAvoidancePriority() == 99 && p.priority == 0; }},
        {"priority -5", [](NavMeshAgent& a) { a.SetAvoidancePriority(-5); },
         [](const NavMeshAgent& a, const AgentMotionParams& p) { return a.GetAvoidancePriority() == 0 && p.priority == 99; }},
        {"avoidance off", [](NavMeshAgent& a) { a.SetObstacleAvoidanceType(0); },
         [](const NavMeshAgent&, const AgentMotionParams& p) {
             // The repath flag must still be set, which shows that turning avoidance off clears
             // its own bit and not the whole mask.
             return (p.updateFlags & kCrowdUpdateAvoid) == 0 && p.avoidanceQuality == 0 &&
                    (p.updateFlags & kCrowdUpdateAutoRepath) != 0;
         }},
    };
    PlaceFloor();
    NavMeshAgent& agent = NewAgent(Vector3f(4, 0, 4));
    ASSERT_NE(0u, agent.GetCrowdHandle());
    for (const Case& c : cases)
    {
        // Without the reset a row would inherit the values set by the rows before it.
        agent.Reset();
        c.set(agent);
        agent.UpdateActiveAgentParameters();
        // The crowd holds what the agent sent.
        EXPECT_TRUE(c.check(agent, SlotOf(agent).params)) << c.name;
    }
}

// The default radius 0.5 is scaled by the larger of the absolute x and z scales, and the default
// height 2 by the y scale. Scale (2, 1, 3) gives 0.5 * 3 = 1.5, scale -2 counts as 2 and gives
// 1.0, and a y scale of 0 gives the minimum height 1e-5.
TEST_F(NavComponentTest, WorldRadiusAndHeightFollowTheLossyScale)
{
    NavMeshAgent& agent = NewAgent(Vector3f(0, 0, 0));
    const struct
    {
        Vector3f scale;
        float radius;
        float height;
    } cases[] = {{Vector3f(2, 1, 3), 1.5f, 2.0f}, {Vector3f(-2, 1, 1), 1.0f, 2.0f}, {Vector3f(1, 0, 1), 0.5f, 1e-5f}};
    for (const auto& c : cases)
    {
        TransformOf(agent).SetLocalScale(c.scale);
        float radius = 0.0f, height = 0.0f;
        agent.GetWorldRadiusAndHeight(radius, height);
        EXPECT_FLOAT_EQ(c.radius, radius) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
        EXPECT_FLOAT_EQ(c.height, height) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST_F(NavComponentTest, FittingWithoutARendererGivesTheDefaultSize)
{
    NavMeshAgent& agent = NewAgent(Vector3f(0, 0, 0));
    // All four settings are moved off the expected results first, so a fit that left one alone
    // would show.
    agent.SetRadius(3.0f);
    agent.SetHeight(7.0f);
    agent.SetBaseOffset(2.0f);
    agent.SetAgentTypeID(5);
    agent.FitToRendererBounds();
    EXPECT_FLOAT_EQ(0.5f, agent.GetRadius());
    EXPECT_FLOAT_EQ(2.0f, agent.GetHeight());
    EXPECT_FLOAT_EQ(0.0f, agent.GetBaseOffset());
    // The nearest agent type of the project, the default one (ID 0), or 0 without agent types.
    EXPECT_EQ(0, agent.GetAgentTypeID());
}

// The crowd velocity (2, 0, 0) is a quarter turn to the agent's right: at 120 degrees a second it turns 12
// degrees in 0.1 s, and the whole 90 degrees (no further) in 1 s.
TEST_F(NavComponentTest, TheWriteBackTurnsTowardTheVelocityAtTheAngularSpeed)
{
    PlaceFloor();
    NavMeshAgent& agent = NewAgent(Vector3f(4, 0, 4));
    ASSERT_NE(0u, agent.GetCrowdHandle());
    Transform& transform = TransformOf(agent);
    // The largest speed whose square is not above 0.001, and the next float.
    float still = std::sqrt(0.001f);
    // The square root is rounded, so its square can land just above 0.001; stepping down one float
    // at a time ends on the still side of the limit.
    while (still * still > 0.001f)
        still = std::nextafter(still, 0.0f);
    const float above = std::nextafter(still, 1.0f);
    ASSERT_GT(above * above, 0.001f);
    // Angles are in radians: 0.20944 is 12 degrees and 1.5707964 is 90. The 10 s row would allow
    // 1200 degrees, yet the turn stops at the velocity's direction.
    const struct
    {
        float vx;
        float dt;
        float angle;
    } cases[] = {
        {2.0f, 0.1f, 0.20944f},
        {2.0f, 1.0f, 1.5707964f},
        {2.0f, 10.0f, 1.5707964f},
        {still, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        // The write-back turns on from the current rotation, so each row has to start from
        // identity.
        transform.SetRotation(Quaternionf::identity());
        // The velocity is written straight into the crowd's slot; no crowd step runs before the
        // write-back reads it.
        SlotOf(agent).velocity = Vector3f(c.vx, 0, 0);
        const TransformAccess a = transform.GetTransformAccess();
        agent.SyncTransformFromSimulation(*a.hierarchy, a.index, c.dt);
        const Quaternionf q = transform.GetRotation();
        // A turn by an angle about the y axis has y = sin(angle / 2) and w = cos(angle / 2), so 12
        // degrees gives about 0.1045 and 0.9945.
        EXPECT_NEAR(std::sin(c.angle * 0.5f), q.y, 1e-5f) << c.vx << " over " << c.dt;
        EXPECT_NEAR(std::cos(c.angle * 0.5f), q.w, 1e-5f) << c.vx << " over " << c.dt;
    }
    // Just above the limit the agent turns.
    transform.SetRotation(Quaternionf::identity());
    SlotOf(agent).velocity = Vector3f(above, 0, 0);
    const TransformAccess a = transform.GetTransformAccess();
    EXPECT_TRUE(agent.SyncTransformFromSimulation(*a.hierarchy, a.index, 1.0f));
    EXPECT_GT(transform.GetRotation().y, 0.1f);
    // Standing still on the crowd's position changes nothing.
    SlotOf(agent).velocity = Vector3f(0, 0, 0);
    // The calls above already put the transform on the crowd's position, so with no velocity there
    // is nothing left to write and the result is false.
    EXPECT_FALSE(agent.SyncTransformFromSimulation(*a.hierarchy, a.index, 1.0f));
}

TEST_F(NavComponentTest, TheWriteBackPlacesThePivotBaseOffsetAboveTheCrowdPosition)
{
    PlaceFloor();
    // The agent starts 0.3 above the floor, so the first write-back has a height to correct and
    // reports a change.
    NavMeshAgent& agent = NewAgent(Vector3f(4, 0.3f, 4));
    ASSERT_NE(0u, agent.GetCrowdHandle());
    Transform& transform = TransformOf(agent);
    const TransformAccess a = transform.GetTransformAccess();
    EXPECT_TRUE(agent.SyncTransformFromSimulation(*a.hierarchy, a.index, 0.1f));
    EXPECT_NEAR(0.0f, transform.GetPosition().y, 1e-5f);
    // With a base offset the pivot stands that far above the surface, scaled by the transform's y scale.
    transform.SetLocalScale(Vector3f(1, 2, 1));
    agent.SetBaseOffset(0.25f);
    // The setter moves the pivot at once, before any write-back: 0.25 * 2 = 0.5. The write-back
    // below must agree with it, or the agent would jump on the next frame.
    EXPECT_NEAR(0.5f, transform.GetPosition().y, 1e-5f);
    agent.SyncTransformFromSimulation(*a.hierarchy, a.index, 0.1f);
    EXPECT_NEAR(0.5f, transform.GetPosition().y, 1e-5f);
    EXPECT_NEAR(4.0f, transform.GetPosition().x, 1e-4f);
}
} // namespace
