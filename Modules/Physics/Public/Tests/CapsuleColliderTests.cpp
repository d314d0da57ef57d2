// Capsule colliders: the kit capsule's radius and half height from radius, height, direction and scale, the
// turn onto the chosen axis, bounds, rays against the scaled capsule and damaged directions.

#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace capsuletest
{
using namespace physx;
using physicstest::PhysicsTest;

// Dereferences the query's result without a check, so it is for objects known to carry a
// transform.
Transform& TransformOf(GameObject& go)
{
    return *go.QueryComponent<Transform>();
}

TEST_F(PhysicsTest, CapsuleGeometryFollowsRadiusHeightDirectionAndScale)
{
    // The kit values follow from two steps. The radius takes the larger scale of the two axes
    // across the capsule, and the height takes the size of the scale along it. The straight part
    // is then the height less two radii, and the kit wants half of it. "along x, stretched" gives
    // 0.25 * 2 = 0.5 and 2 * 3 = 6, so (6 - 1) / 2 = 2.5. A radius or straight part that would
    // come out at zero or less is held at a tiny positive size.
    struct Case
    {
        const char* what;
        float radius, height;
        int direction;
        Vector3f scale;
        float kitRadius, kitHalfHeight;
    };
    const Case cases[] = {
        {"upright unit", 0.5f, 2.0f, 1, {1.0f, 1.0f, 1.0f}, 0.5f, 0.5f},
        {"shorter than its caps", 0.5f, 0.5f, 1, {1.0f, 1.0f, 1.0f}, 0.5f, 5e-6f},
        {"widest other axis", 0.5f, 4.0f, 1, {2.0f, 1.0f, 3.0f}, 1.5f, 0.5f},
        {"negative along its axis", 0.5f, 2.0f, 1, {1.0f, -1.0f, 1.0f}, 0.5f, 0.5f},
        {"no radius", 0.0f, 2.0f, 1, {1.0f, 1.0f, 1.0f}, 1e-5f, 1.0f - 1e-5f},
        {"along x, stretched", 0.25f, 2.0f, 0, {3.0f, 1.0f, 2.0f}, 0.5f, 2.5f},
        {"along z", 0.5f, 3.0f, 2, {1.0f, 1.0f, 1.0f}, 0.5f, 1.0f},
    };
    for (const Case& c : cases)
    {
        GameObject& go = MakeObject("capsule");
        // The scale is in place before the collider exists, while direction, radius and height
        // change a collider that is already there. The first pair of checks therefore covers the
        // setters on a live shape.
        TransformOf(go).SetLocalScale(c.scale);
        CapsuleCollider& capsule = AddComponent<CapsuleCollider>(go);
        capsule.SetDirection(c.direction);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        PxCapsuleGeometry geometry;
        ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry)) << c.what;
        EXPECT_FLOAT_EQ(c.kitRadius, geometry.radius) << c.what;
        EXPECT_FLOAT_EQ(c.kitHalfHeight, geometry.halfHeight) << c.what;
        // A capsule built afresh has the same geometry as the one changed in place.
        capsule.SetEnabled(false);
        capsule.SetEnabled(true);
        // The shape is asked for again after the collider was switched off and on, not kept from
        // before, because the one read earlier belongs to the time before the rebuild.
        ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry)) << c.what;
        EXPECT_FLOAT_EQ(c.kitRadius, geometry.radius) << c.what;
        EXPECT_FLOAT_EQ(c.kitHalfHeight, geometry.halfHeight) << c.what;
    }
}

TEST_F(PhysicsTest, AnUprightCapsuleStandsAlongYAndARayMeetsItsScaledSurface)
{
    GameObject& go = MakeObject("capsule");
    TransformOf(go).SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    TransformOf(go).SetLocalScale(Vector3f(2.0f, 1.0f, 3.0f));
    CapsuleCollider& capsule = AddComponent<CapsuleCollider>(go);
    capsule.SetRadius(0.5f);
    capsule.SetHeight(6.0f);
    // Radius 1.5 from the z scale, straight part 6 - 3 = 3: the capsule spans y from -2.5 to 4.5 around y 1.
    const AABB bounds = capsule.GetBounds();
    // Along y the extent is half the straight part plus one cap, 1.5 + 1.5 = 3. Across, it is the
    // radius alone.
    EXPECT_NEAR(1.5f, bounds.m_Extent.x, 1e-5f);
    EXPECT_NEAR(3.0f, bounds.m_Extent.y, 1e-5f);
    EXPECT_NEAR(1.5f, bounds.m_Extent.z, 1e-5f);
    EXPECT_NEAR(1.0f, bounds.m_Center.y, 1e-5f);

    struct Ray
    {
        Vector3f origin, direction;
        float distance;
        Vector3f normal;
    };
    // Each distance runs from the origin to the scaled surface. From x -5 to the side at -1.5 is
    // 3.5, from y 10 to the top at 1 + 3 = 4 is 6, and from z -10 to -1.5 is 8.5. The third ray
    // passes at y 2, still beside the straight part, so its normal has no y.
    const Ray rays[] = {
        {{-5.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 3.5f, {-1.0f, 0.0f, 0.0f}},
        {{0.0f, 10.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 10.0f - 4.0f, {0.0f, 1.0f, 0.0f}},
        {{0.0f, 2.0f, -10.0f}, {0.0f, 0.0f, 1.0f}, 8.5f, {0.0f, 0.0f, -1.0f}},
    };
    for (const Ray& r : rays)
    {
        ColliderRaycastHit hit;
        ASSERT_TRUE(capsule.Raycast(r.origin, r.direction, INFINITY, hit));
        EXPECT_NEAR(r.distance, hit.distance, 1e-4f);
        EXPECT_NEAR(r.normal.x, hit.normal.x, 1e-4f);
        EXPECT_NEAR(r.normal.y, hit.normal.y, 1e-4f);
        EXPECT_NEAR(r.normal.z, hit.normal.z, 1e-4f);
    }
    // The kit capsule lies along its x axis: the actor turns it upright.
    const PxQuat q = capsule.GetShape()->getActor()->getGlobalPose().q;
    const PxVec3 axis = q.rotate(PxVec3(1, 0, 0));
    // The sign is dropped because a capsule is symmetric end to end: turned to +y or to -y, it is
    // equally upright.
    EXPECT_NEAR(1.0f, std::fabs(axis.y), 1e-5f);
}

// The object's y of 2 and the centre's 1 put the actor at 3. The actor is then moved directly in
// the kit, which the collider is not told of. A setter that returned early on an equal centre
// would leave it at 9, so the second call has to write the pose again.
TEST_F(PhysicsTest, SettingTheCurrentCentreStillPlacesTheCapsule)
{
    GameObject& go = MakeObject("capsule");
    TransformOf(go).SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    CapsuleCollider& capsule = AddComponent<CapsuleCollider>(go);
    capsule.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    PxRigidActor& actor = *capsule.GetShape()->getActor();
    EXPECT_NEAR(3.0f, actor.getGlobalPose().p.y, 1e-5f);
    actor.setGlobalPose(PxTransform(PxVec3(9.0f, 9.0f, 9.0f)));
    capsule.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(0.0f, actor.getGlobalPose().p.x, 1e-5f);
    EXPECT_NEAR(3.0f, actor.getGlobalPose().p.y, 1e-5f);
}

// Writes a capsule's fields in stored order with a direction outside 0 to 2. The other values are
// fixed locals, as the test varies none of them.
struct StoredCapsule
{
    int32_t direction = 7;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        bool enabled = true;
        transfer.Transfer(enabled, "m_Enabled");
        // The flag before this takes less room than a float needs for its alignment, so the stream
        // is padded before the radius.
        transfer.Align();
        float radius = 0.5f, height = 3.0f;
        transfer.Transfer(radius, "m_Radius");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(direction, "m_Direction");
    }
};

TEST_F(PhysicsTest, AStoredDirectionOutsideTheThreeAxesIsX)
{
    GameObject& go = MakeObject("capsule");
    // Inactive while the data is read, so the shape checked below is built from the stored values
    // on activation.
    go.SetActive(false);
    TransformOf(go).SetLocalScale(Vector3f(4.0f, 1.0f, 1.0f));
    CapsuleCollider& capsule = AddComponent<CapsuleCollider>(go);
    StoredCapsule stored;
    ReadFromStoredLayout(stored, capsule, "CapsuleCollider");
    EXPECT_EQ(0, capsule.GetDirection());
    go.SetActive(true);
    PxCapsuleGeometry geometry;
    ASSERT_TRUE(capsule.GetShape()->getCapsuleGeometry(geometry));
    // Along x the height takes the x scale of 4: 12 - 1 straight.
    EXPECT_FLOAT_EQ(0.5f, geometry.radius);
    // The scale of 4 tells the axes apart. Along y it would widen the radius to 2 instead of
    // lengthening the capsule.
    EXPECT_FLOAT_EQ(5.5f, geometry.halfHeight);
    // The setter brings a negative direction to x as well, as reading does for one that is too
    // large.
    capsule.SetDirection(-3);
    EXPECT_EQ(0, capsule.GetDirection());
}
} // namespace capsuletest
