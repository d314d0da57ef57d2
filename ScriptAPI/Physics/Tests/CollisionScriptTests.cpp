// The script collision a contact report becomes: the other side as the receiver sees it, fresh or reused
// contact arrays and their lengths, and the message argument a script method receives.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Physics/Collision.h"
#include "ScriptAPI/Physics/RaycastHit.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace collisionscripttest
{
// Point and normal take 12 bytes each, and the separation and the two collider IDs 4 each: 24 + 12
// = 36. With another size, elements after the first would be read from the wrong offsets.
static_assert(sizeof(ZorvaEngine::ContactPoint) == 36, "the module writes 36-byte contact points");

// Builds a contact report by hand and turns it into a script collision directly, so the expected
// values do not depend on a simulation step.
class CollisionScriptTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Collision Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kPhysicsModuleImage});
        Manager();
        GameObject& ground = MakeObject("ground");
        m_Ground = &AddComponent<BoxCollider>(ground);
        GameObject& cube = MakeObject("cube");
        m_CubeBox = &AddComponent<BoxCollider>(cube);
        m_Cube = &AddComponent<Rigidbody>(cube);
        m_Report = std::make_unique<ContactReport>(kMemPhysics);
        // Index 0 is the ground and index 1 the cube in both arrays. The ground has no rigid body,
        // so bodies[0] is not set here.
        m_Report->bodies[1] = m_Cube;
        m_Report->colliders[0] = m_Ground;
        m_Report->colliders[1] = m_CubeBox;
        // Impulse and velocity differ in size, 6 against 3, so a mix-up between the two would
        // show.
        m_Report->impulse = Vector3f(0, 6, 0);
        m_Report->relativeVelocity = Vector3f(0, 3, 0);
    }
    void TearDown() override
    {
        m_Report.reset();
        // Called while the script scope still exists, because the cache concerns script
        // collisions, and the scope is destroyed further down.
        ReleaseScriptCollisionCache();
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        m_Objects.clear();
        m_Scripts.reset();
        physicstest::PhysicsTest::TearDown();
    }
    // Replaces the report's points with count new ones. Point i lies at x = i with separation
    // -0.001 * i, so each can be recognised by its position, and all are written from the ground's
    // side.
    void SetPoints(int count)
    {
        m_Report->points.clear();
        for (int i = 0; i < count; ++i)
        {
            ContactPointRecord point;
            point.thisCollider = m_Ground;
            point.otherCollider = m_CubeBox;
            point.point = Vector3f(float(i), 0, 0);
            point.normal = Vector3f(0, 1, 0);
            point.separation = -0.001f * float(i);
            m_Report->points.push_back(point);
        }
    }
    // Creates the collision as one side receives it: 0 for the ground, 1 for the cube.
    ZorvaEngine::Collision& Deliver(int side)
    {
        m_Report->flipped = uint8_t(side);
        ScriptingObjectPtr made = CreateScriptCollision(*m_Report);
        // EXPECT and not ASSERT, because ASSERT returns from the function without a value and this
        // one has to return a reference.
        EXPECT_NE(nullptr, made);
        return *Tarvik::As<ZorvaEngine::Collision>(reinterpret_cast<Tarvik::Object*>(made));
    }
    static InstanceID NativeOf(void* wrapper)
    {
        return GetInstanceIDFromScriptingWrapper(static_cast<ScriptingObjectPtr>(wrapper));
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    BoxCollider* m_Ground = nullptr;
    BoxCollider* m_CubeBox = nullptr;
    Rigidbody* m_Cube = nullptr;
    std::unique_ptr<ContactReport> m_Report;
};

TEST_F(CollisionScriptTest, EachSideSeesTheOtherWithMirroredImpulseAndNormals)
{
    SetPoints(2);
    // Side 0 (the ground) receives: the other side is the cube with its body.
    ZorvaEngine::Collision& ground = Deliver(0);
    // The receiver is the ground, so collider and body name the other object, the cube.
    EXPECT_EQ(m_CubeBox->GetInstanceID(), NativeOf(ground.get_collider()));
    EXPECT_EQ(m_Cube->GetInstanceID(), NativeOf(ground.get_rigidbody()));
    // The report holds (0, 6, 0). Side 0 gets it negated and side 1 as stored, while the relative
    // velocity is the same for both.
    EXPECT_EQ(ZorvaEngine::Vector3(0, -6, 0), ground.get_impulse());
    EXPECT_EQ(ZorvaEngine::Vector3(0, 3, 0), ground.get_relativeVelocity());
    ASSERT_EQ(2, ground.get_contactCount());
    // Index 1 is used because point 0 has position and separation zero, which an unfilled element
    // could show too.
    const ZorvaEngine::ContactPoint groundPoint = (*ground.get_contacts())[1];
    EXPECT_EQ(ZorvaEngine::Vector3(1, 0, 0), groundPoint.get_point());
    EXPECT_EQ(ZorvaEngine::Vector3(0, 1, 0), groundPoint.get_normal());
    EXPECT_FLOAT_EQ(-0.001f, groundPoint.get_separation());
    EXPECT_EQ(m_Ground->GetInstanceID(), groundPoint.m_ThisColliderInstanceID);
    EXPECT_EQ(m_CubeBox->GetInstanceID(), groundPoint.m_OtherColliderInstanceID);

    // Side 1 (the cube) receives: the ground, which has no body.
    ZorvaEngine::Collision& cube = Deliver(1);
    // Without reuse each delivery makes its own object, so the first collision is still valid for
    // comparison.
    EXPECT_NE(&ground, &cube);
    EXPECT_EQ(m_Ground->GetInstanceID(), NativeOf(cube.get_collider()));
    EXPECT_EQ(nullptr, cube.get_rigidbody());
    EXPECT_EQ(ZorvaEngine::Vector3(0, 6, 0), cube.get_impulse());
    EXPECT_EQ(ZorvaEngine::Vector3(0, 3, 0), cube.get_relativeVelocity());
    const ZorvaEngine::ContactPoint cubePoint = (*cube.get_contacts())[1];
    // For the cube the stored normal (0, 1, 0) is turned round, and the two collider IDs below
    // change places.
    EXPECT_EQ(ZorvaEngine::Vector3(0, -1, 0), cubePoint.get_normal());
    EXPECT_EQ(m_CubeBox->GetInstanceID(), cubePoint.m_ThisColliderInstanceID);
    EXPECT_EQ(m_Ground->GetInstanceID(), cubePoint.m_OtherColliderInstanceID);
    // Checks that the stored ID also resolves to a script collider, not just that the number is
    // right.
    EXPECT_EQ(m_CubeBox->GetInstanceID(), NativeOf(cubePoint.get_thisCollider()));
    EXPECT_EQ(nullptr, cube.m_ReusedContacts);
}

TEST_F(CollisionScriptTest, FreshCollisionsHoldArraysOfTheirCountAndNoneAreKept)
{
    SetPoints(0);
    ZorvaEngine::Collision& empty = Deliver(0);
    EXPECT_EQ(0, empty.get_contactCount());
    // No contacts still means an array, of length 0, so a script can loop over it without a null
    // test.
    ASSERT_NE(nullptr, empty.m_LegacyContacts);
    EXPECT_EQ(0, empty.m_LegacyContacts->Length());
    EXPECT_EQ(nullptr, empty.m_ReusedContacts);
    SetPoints(5);
    ZorvaEngine::Collision& five = Deliver(0);
    // A second delivery must not write into the object handed out by the first.
    EXPECT_NE(&empty, &five);
    EXPECT_EQ(5, five.get_contacts()->Length());
}

TEST_F(CollisionScriptTest, WithReuseOneCollisionAndAnArrayOfAtLeastSixtyFourServeEveryDelivery)
{
    // Switches the manager to reuse, which the deliveries below then follow.
    Manager().SetReuseCollisionCallbacks(true);
    struct Case
    {
        // points is the number of contacts delivered, and length the array size expected
        // afterwards.
        int points;
        // The order of the cases matters. 3 points get the minimum of 64, 0 points keep it, 70
        // exceed it and make the array grow to 70, and 10 show that it does not shrink again.
        int length;
    } cases[] = {{3, 64}, {0, 64}, {70, 70}, {10, 70}};
    ZorvaEngine::Collision* first = nullptr;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.points);
        SetPoints(c.points);
        ZorvaEngine::Collision& collision = Deliver(1);
        // The first delivery sets the object that every later one must return.
        if (first == nullptr)
            first = &collision;
        EXPECT_EQ(first, &collision);
        // The array can be longer than the contacts, so get_contactCount tells how many entries
        // belong to this delivery.
        EXPECT_EQ(c.points, collision.get_contactCount());
        // With reuse the contacts sit in m_ReusedContacts and the other array stays null, the
        // reverse of the fresh collisions above.
        EXPECT_EQ(nullptr, collision.m_LegacyContacts);
        ASSERT_NE(nullptr, collision.m_ReusedContacts);
        EXPECT_EQ(c.length, collision.m_ReusedContacts->Length());
        // With no points there is no last one, and c.points - 1 would be a negative index.
        if (c.points > 0)
        {
            // The last point lies at x = points - 1, for instance 69 of 70, so finding it there
            // shows the copy reached the end.
            EXPECT_EQ(ZorvaEngine::Vector3(float(c.points - 1), 0, 0),
                      (*collision.get_contacts())[size_t(c.points - 1)].get_point());
        }
    }
    // The ten points overwrote the front; the rest keep what the seventy wrote.
    EXPECT_EQ(ZorvaEngine::Vector3(69, 0, 0), (*first->get_contacts())[69].get_point());
}
} // namespace collisionscripttest
