// The scene's contact filter over real fixtures: which body kinds meet, triggers, full kinematic contacts,
// ignored pairs in either order, and a scene emptied and filled by a ground collider.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "External/Box2D/Box2D/Jobs/b2Contact.h"
#include "External/Box2D/Box2D/Jobs/b2Fixture.h"
#include "External/Box2D/Box2D/Jobs/b2World.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Collide asks the scene's filter directly about two fixtures, so most checks need no simulation
// step. The boxes all start at the origin, which makes no difference to such a direct question.
class ContactFilter2DTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        EngineTest::TearDown();
    }
    // A box on a body of the type (-1: no body, the ground's).
    BoxCollider2D& Box(const char* name, int bodyType, bool fullKinematic = false, bool trigger = false)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        // A type below 0 adds no Rigidbody2D, which leaves the collider on the scene's ground
        // body. The full kinematic flag then has no effect, as there is no body to carry it.
        if (bodyType >= 0)
        {
            Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
            body.SetBodyType(bodyType);
            body.SetUseFullKinematicContacts(fullKinematic);
        }
        BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
        box.SetIsTrigger(trigger);
        return box;
    }
    static PhysicsScene2D& Scene()
    {
        PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
        return *manager.GetPhysicsScene(manager.GetDefaultPhysicsScene());
    }
    // Both colliders need at least one fixture, since the first of each is indexed. The EXPECT
    // lines report an empty list but do not stop the call.
    static bool Collide(BoxCollider2D& a, BoxCollider2D& b)
    {
        EXPECT_FALSE(a.GetFixtures().empty());
        EXPECT_FALSE(b.GetFixtures().empty());
        zorva2d::b2ContactFilter* filter = Scene().GetWorld()->m_contactManager.m_contactFilter;
        return filter->ShouldCollide(a.GetFixtures()[0], b.GetFixtures()[0]);
    }

    std::vector<GameObject*> m_Objects;
};

TEST_F(ContactFilter2DTest, BodyKindsTriggersAndFullKinematicContactsDecideWhoMeets)
{
    const int kGround = -1;
    // The second box is never a trigger and never has full kinematic contacts, so the flags of the
    // first decide. Two kinematic bodies meet when one is a trigger. A kinematic body meets the
    // ground or a static body when it has full contacts. Static never meets the ground, and a
    // dynamic body meets both the ground and a kinematic one.
    struct Case
    {
        int typeA;
        bool fullA, triggerA;
        int typeB;
        bool collide;
    } cases[] = {
        {kRigidbodyKinematic, false, false, kRigidbodyKinematic, false},
        {kRigidbodyKinematic, false, true, kRigidbodyKinematic, true},
        {kRigidbodyKinematic, false, false, kGround, false},
        {kRigidbodyKinematic, true, false, kGround, true},
        {kRigidbodyKinematic, true, false, kRigidbodyStatic, true},
        {kRigidbodyStatic, false, false, kGround, false},
        {kRigidbodyDynamic, false, false, kGround, true},
        {kRigidbodyDynamic, false, false, kRigidbodyKinematic, true},
    };
    for (const Case& c : cases)
    {
        BoxCollider2D& a = Box("a", c.typeA, c.fullA, c.triggerA);
        BoxCollider2D& b = Box("b", c.typeB);
        EXPECT_EQ(c.collide, Collide(a, b)) << c.typeA << c.fullA << c.triggerA << " against " << c.typeB;
        // Box2D may hand over a pair in either order, so the filter has to be symmetric, even
        // where just one side has the flag.
        EXPECT_EQ(c.collide, Collide(b, a)) << "the other way round";
    }
}

TEST_F(ContactFilter2DTest, IgnoredPairsAreUnorderedAndAColliderCannotIgnoreItself)
{
    BoxCollider2D& a = Box("a", kRigidbodyDynamic);
    BoxCollider2D& b = Box("b", kRigidbodyDynamic);
    PhysicsScene2D& scene = Scene();
    scene.SetIgnoreCollision(&a, &b, true);
    EXPECT_FALSE(Collide(a, b));
    EXPECT_TRUE(scene.IsCollisionIgnored(&b, &a));
    // The pair is released in the opposite order from the one it was ignored in, which works
    // because both orders name the same entry.
    scene.SetIgnoreCollision(&b, &a, false);
    EXPECT_TRUE(Collide(a, b));
    // A collider paired with itself or with null is passed over without an entry, so neither call
    // disturbs the pair with b that was just released.
    scene.SetIgnoreCollision(&a, &a, true);
    scene.SetIgnoreCollision(&a, nullptr, true);
    EXPECT_FALSE(scene.IsCollisionIgnored(&a, &a));
    EXPECT_TRUE(Collide(a, b));
    // A deactivated collider takes its pairs with it.
    scene.SetIgnoreCollision(&a, &b, true);
    a.GetGameObject().SetActive(false);
    // The collider still exists here and its pointer is valid; what is gone is the entry.
    // Activating it again would not bring the ignored pair back by way of the old record.
    EXPECT_FALSE(scene.IsCollisionIgnored(&a, &b));
}

// The two bodies overlap, so the step makes their contact; a disabled collider has no fixtures to meet with.
TEST_F(ContactFilter2DTest, OverlappingBodiesMakeAContactInTheStepAndAGroundColliderFillsTheScene)
{
    PhysicsManager2D& manager = *GetPhysicsManager2DPtr();
    const PhysicsSceneHandle2D handle = manager.CreatePhysicsScene();
    // A scene just created counts as empty. It is destroyed again here, and the rest of the test
    // uses the default scene.
    EXPECT_TRUE(manager.GetPhysicsScene(handle)->IsEmpty());
    manager.DestroyPhysicsScene(handle);

    BoxCollider2D& ground = Box("ground", -1);
    // A collider without a Rigidbody2D is enough to make the scene count as filled.
    EXPECT_FALSE(Scene().IsEmpty());
    BoxCollider2D& falling = Box("falling", kRigidbodyDynamic);
    falling.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0.9f, 0));
    // The box was created at the origin and moved through its transform, so the body has to
    // receive the new position before the step.
    manager.SyncTransforms();
    ASSERT_TRUE(manager.Simulate(Scene(), 0.02f));
    int touching = 0;
    // Walks the falling body's contact edges. Each edge names the body on the other side, and a
    // contact may be listed while its shapes do not touch, so both conditions are checked.
    for (zorva2d::b2ContactEdge* edge = falling.GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
        touching += edge->contact->IsTouching() && edge->other == ground.GetBody() ? 1 : 0;
    EXPECT_EQ(1, touching);
    ground.SetEnabled(false);
    // Disabling the ground collider destroys its fixtures, and Box2D destroys a fixture's contacts
    // with it. The list is therefore empty at once, without another step.
    EXPECT_EQ(nullptr, falling.GetBody()->GetContactList());
}
} // namespace
