// The navigation obstacle: its clamps, scaled extents, moving and stationary states with the carve version,
// the renderer fit's refusal of unknown shapes, and older stored layouts.

#include "Modules/AI/Tests/NavComponentTestSupport.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Tests/Support/StoredLayout.h"

#include <cmath>

namespace
{
using navcomponenttest::NavComponentTest;

// Each component may differ by at most 1e-6. That is a tenth of the 1e-5 floor for extents, so a
// floored extent and a plain 0 still compare as different.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
}

TEST_F(NavComponentTest, ObstacleSettingsAreClamped)
{
    NavMeshObstacle& obstacle = NewObstacle(Vector3f(0, 0, 0));
    // The inputs lie outside their ranges on purpose: shape 5 ends as the capsule, extents of 0
    // and -1 both rise to 1e-5 while the valid 2 stays, and a threshold of -1 and a NaN time both
    // become 0. NaN fails every ordered comparison, so a clamp has to be written in a way that
    // catches it too.
    obstacle.SetShape(5);
    obstacle.SetExtents(Vector3f(0, -1, 2));
    obstacle.SetMoveThreshold(-1.0f);
    obstacle.SetTimeToStationary(std::nanf(""));
    obstacle.CheckConsistency();
    EXPECT_EQ(NavMeshObstacle::kCapsule, obstacle.GetShape());
    ExpectVector(Vector3f(1e-5f, 1e-5f, 2), obstacle.GetExtents(), "extents");
    EXPECT_EQ(0.0f, obstacle.GetMoveThreshold());
    EXPECT_EQ(0.0f, obstacle.GetTimeToStationary());

    // A threshold of 0 counts as 1e-5: a move of 2e-5 is movement, one of 5e-6 is not.
    obstacle.SetCarveOnlyStationary(true);
    // This update takes the resting position at the origin, from which the moves below are
    // measured.
    obstacle.UpdateState(0.1f);
    ASSERT_FALSE(obstacle.IsMoving());
    Transform& transform = TransformOf(obstacle);
    transform.SetPosition(Vector3f(5e-6f, 0, 0));
    obstacle.AddChangeFlags(NavMeshObstacle::kPositionChanged);
    obstacle.UpdateState(0.1f);
    EXPECT_FALSE(obstacle.IsMoving());
    // A move of 2e-5 exceeds 1e-5 whether it is measured from the origin or from the point at
    // 5e-6, so this step does not show which of the two is used.
    transform.SetPosition(Vector3f(2e-5f, 0, 0));
    obstacle.UpdateState(0.1f);
    EXPECT_TRUE(obstacle.IsMoving());
}

TEST_F(NavComponentTest, ScaledExtentsOfBoxesAndCapsules)
{
    NavMeshObstacle& obstacle = NewObstacle(Vector3f(0, 0, 0));
    // The negative and unequal scales tell the shapes apart. A box scales each axis by the
    // absolute value: 0.5 * 2 = 1, 1 * |-1| = 1, 0.5 * 3 = 1.5. A capsule needs one radius, so x
    // and z both take the larger product, 1.5.
    TransformOf(obstacle).SetLocalScale(Vector3f(2, -1, 3));
    obstacle.SetExtents(Vector3f(0.5f, 1.0f, 0.5f));
    obstacle.SetShape(NavMeshObstacle::kBox);
    ExpectVector(Vector3f(1, 1, 1.5f), obstacle.GetScaledExtents(), "box");
    obstacle.SetShape(NavMeshObstacle::kCapsule);
    ExpectVector(Vector3f(1.5f, 1, 1.5f), obstacle.GetScaledExtents(), "capsule");
    // The capsule's bounds: radius 1.5 all round, the half height no longer than the radius.
    ObstacleCarveShape shape;
    obstacle.GetCarveShape(shape);
    ExpectVector(Vector3f(-1.5f, -1.5f, -1.5f), shape.boundsMin, "capsule bounds");
}

// Small moves add up against the snapshot; a moving obstacle becomes stationary after standing still for
// longer than its time to stationary. Each change of state raises the carve version once.
TEST_F(NavComponentTest, MovingAndStationaryStatesWithTheCarveVersion)
{
    NavMeshObstacle& obstacle = NewObstacle(Vector3f(1, 0, 1));
    obstacle.SetCarving(true);
    obstacle.SetMoveThreshold(0.1f);
    obstacle.SetTimeToStationary(0.5f);
    Transform& transform = TransformOf(obstacle);
    obstacle.UpdateState(0.2f);
    ASSERT_FALSE(obstacle.IsMoving());
    const uint32_t start = obstacle.GetCarveVersion();
    EXPECT_EQ(1u, start) << "the first update is a full one";

    // The position was 1 at the first update. This step of 0.06 stays below the threshold of 0.1
    // and must leave the snapshot at 1; if the snapshot followed, the next step of 0.06 would be
    // too small as well and a slow obstacle would not be seen to move.
    transform.SetPosition(Vector3f(1.06f, 0, 1));
    obstacle.AddChangeFlags(NavMeshObstacle::kPositionChanged);
    obstacle.UpdateState(0.2f);
    EXPECT_FALSE(obstacle.IsMoving()) << "0.06 from the snapshot";
    transform.SetPosition(Vector3f(1.12f, 0, 1));
    obstacle.AddChangeFlags(NavMeshObstacle::kPositionChanged);
    obstacle.UpdateState(0.2f);
    EXPECT_TRUE(obstacle.IsMoving()) << "0.12 from the snapshot";
    EXPECT_EQ(start + 1, obstacle.GetCarveVersion());

    // Standing time grows to 0.2, 0.4 and 0.6, and only the last exceeds 0.5. The update that
    // detected the move does not count, or the state would already change in frame 2.
    for (int frame = 1; frame <= 3; ++frame)
    {
        obstacle.UpdateState(0.2f);
        EXPECT_EQ(frame < 3, obstacle.IsMoving()) << "frame " << frame;
    }
    EXPECT_EQ(start + 2, obstacle.GetCarveVersion());
}

TEST_F(NavComponentTest, FittingAnUnknownShapeLogsAndKeepsTheFields)
{
    NavMeshObstacle& obstacle = NewObstacle(Vector3f(0, 0, 0));
    // The setter stores the 7 as it is. CheckConsistency is not called here, because it would
    // replace the value with a valid shape before the fit could see it.
    obstacle.SetShape(7);
    obstacle.SetExtents(Vector3f(3, 3, 3));
    obstacle.FitToRendererBounds();
    ASSERT_EQ(1u, log->Entries().size()) << log->Console();
    EXPECT_EQ("Unknown NavMeshObstacle shape", log->Entries()[0].message);
    EXPECT_EQ(obstacle.GetInstanceID(), log->Entries()[0].instanceID);
    ExpectVector(Vector3f(3, 3, 3), obstacle.GetExtents(), "kept");
    // Without a renderer a box gets half-extents of 0.5.
    obstacle.SetShape(NavMeshObstacle::kBox);
    obstacle.FitToRendererBounds();
    ExpectVector(Vector3f(0.5f, 0.5f, 0.5f), obstacle.GetExtents(), "box");
    EXPECT_NE(0u, obstacle.GetChangeFlags() & NavMeshObstacle::kFullUpdate);
}

struct ObstacleVersion1Layout
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes in with the fields, so that the obstacle reading them can choose the
        // matching conversion.
        transfer.SetVersion(1);
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(carve, "m_Carve");
        transfer.Align();
    }
    float radius = 0.5f;
    float height = 2.0f;
    bool carve = true;
};

// This layout stores a shape and full side lengths, where the obstacle itself works with
// half-extents.
struct ObstacleVersion2Layout
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(shape, "m_Shape");
        transfer.Transfer(size, "m_Size");
    }
    int32_t shape = NavMeshObstacle::kBox;
    Vector3f size = Vector3f(2, 4, 6);
};

TEST_F(NavComponentTest, OlderObstacleLayoutsLoadAsTheirShapes)
{
    NavMeshObstacle* obstacle = CreateObjectFromCode<NavMeshObstacle>();
    ObstacleVersion1Layout version1;
    ReadFromStoredLayout(version1, *obstacle, "NavMeshObstacle");
    // Version 1 has no shape field, so the radius and height load as a capsule. The height of 2
    // becomes a half height of 1, and the centre rises by the same 1, which keeps the foot of the
    // capsule at the obstacle's origin.
    EXPECT_EQ(NavMeshObstacle::kCapsule, obstacle->GetShape());
    ExpectVector(Vector3f(0.5f, 1, 0.5f), obstacle->GetExtents(), "version 1");
    EXPECT_FLOAT_EQ(1.0f, obstacle->GetCenter().y);
    // Neither old layout stores this setting, and both must load with it off.
    EXPECT_FALSE(obstacle->GetCarveOnlyStationary());
    EXPECT_TRUE(obstacle->GetCarving());

    obstacle->Reset();
    ObstacleVersion2Layout version2;
    ReadFromStoredLayout(version2, *obstacle, "NavMeshObstacle");
    ExpectVector(Vector3f(1, 2, 3), obstacle->GetExtents(), "version 2");
    EXPECT_FALSE(obstacle->GetCarveOnlyStationary());
    // The obstacle was created directly instead of through NewObstacle, so the test removes it
    // itself.
    DeleteObjectAndUnregister(obstacle);
}

TEST_F(NavComponentTest, AnObstacleTakesTheVelocityItIsSent)
{
    NavMeshObstacle& obstacle = NewObstacle(Vector3f(0, 0, 0));
    ExpectVector(Vector3f(0, 0, 0), obstacle.GetVelocity(), "without a sender");
    GameObject& go = obstacle.GetGameObject();
    ASSERT_TRUE(go.WillHandleMessage(kDidVelocityChange));
    Vector3f velocity(1, 2, 3);
    MessageData data;
    data.SetData(&velocity, &NonObjectTypes::Vector3f);
    go.SendMessage(kDidVelocityChange, data);
    ExpectVector(velocity, obstacle.GetVelocity(), "sent");
}
} // namespace
