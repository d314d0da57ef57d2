// The collider base on box and sphere colliders: when a shape exists, which actor carries it, its flags and
// filter words, poses and sizes from the transform, bounds, single-collider raycasts and refusals by the kit.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicMaterial.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Public/Tests/RefusingKit.h"
#include "Runtime/Interfaces/ModuleMessages.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogStringOnce.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

// A collider kind that takes no material, as the wheel collider is.
class MaterialLessCollider final : public Collider
{
    ZORVA_DECLARE_OBJECT(MaterialLessCollider, Collider)
public:
    MaterialLessCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}
    // With this false, SetMaterial logs that the property isn't supported but still takes the
    // material. The last test below relies on that.
    bool SupportsMaterial() const override { return false; }
    // A second call must not leave two shapes, so the old one goes before the new one is attached.
    // The ignored body is handed on unread to the base, which does the attaching.
    void Create(PhysicsBody* ignoredBody) override
    {
        if (GetShape() != nullptr)
            DestroyShape();
        CreateShapeAndAttach(physx::PxSphereGeometry(0.5f), ignoredBody);
    }
};
ZORVA_IMPLEMENT_OBJECT(MaterialLessCollider, 970269, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(MaterialLessCollider)

namespace collidertest
{
using namespace physx;
using physicstest::KitBody;
using physicstest::PhysicsTest;

// Dereferences the lookup without a check, so the object passed in must carry a Transform.
Transform& TransformOf(GameObject& go)
{
    return *go.QueryComponent<Transform>();
}

// Turns a message into its bit in a supported-messages mask: an ID of 3 gives 8. The ID must stay
// below 32, because a wider shift of a 32-bit value is undefined.
uint32_t Bit(const MessageIdentifier& message)
{
    return 1u << message.messageID;
}

TEST_F(PhysicsTest, ACollidersShapeFollowsActivityAndTheEnabledFlag)
{
    GameObject& go = MakeObject("box");
    TransformOf(go).SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    // Deactivated before the component is added, so adding it builds no shape.
    go.SetActive(false);
    BoxCollider& box = AddComponent<BoxCollider>(go);
    EXPECT_EQ(nullptr, box.GetShape());
    AABB bounds = box.GetBounds();
    // With no shape to measure, the bounds fall back to the transform's position with zero extent.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), bounds.m_Center);
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), bounds.m_Extent);

    go.SetActive(true);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(nullptr, box.GetAttachedRigidbody());
    // The shape points back to its collider through userData, which is how a kit shape can be
    // traced to the component that made it.
    EXPECT_EQ(&box, box.GetShape()->userData);
    EXPECT_FLOAT_EQ(0.5f, box.GetBounds().m_Extent.x);

    // A mark on the shape tells a rebuilt shape from the same one.
    box.GetShape()->setRestOffset(0.25f);
    // The collider is already enabled, so this must change nothing. A rebuild would lose the 0.25
    // rest offset set above.
    box.SetEnabled(true);
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_FLOAT_EQ(0.25f, box.GetShape()->getRestOffset());

    box.SetEnabled(false);
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), box.GetBounds().m_Extent);
    box.SetEnabled(true);
    ASSERT_NE(nullptr, box.GetShape());
    // The kit's default offset is back, which proves that disabling destroyed the marked shape and
    // enabling built a new one.
    EXPECT_FLOAT_EQ(0.0f, box.GetShape()->getRestOffset());
    // One static actor after two builds: the first shape's actor left the scene with it. A leaked
    // actor would make this 2.
    EXPECT_EQ(1u, DefaultScene().GetKitScene()->getNbActors(PxActorTypeFlags(PxActorTypeFlag::eRIGID_STATIC)));

    DestroyComponent(box);
    EXPECT_TRUE(DefaultScene().IsEmpty());
}

TEST_F(PhysicsTest, TriggerShapesAreQueriedButNeverSimulated)
{
    BoxCollider& box = AddComponent<BoxCollider>(MakeObject("box"));
    // Fetches the shape anew at each call. Disabling and enabling below replaces it, so a shape
    // pointer kept from the start would dangle.
    auto flags = [&] { return box.GetShape()->getFlags(); };
    EXPECT_TRUE(flags().isSet(PxShapeFlag::eSIMULATION_SHAPE));
    EXPECT_TRUE(flags().isSet(PxShapeFlag::eVISUALIZATION));
    // PhysX refuses a shape that is both simulated and a trigger, so the simulation flag has to be
    // down before the trigger flag goes up, and the reverse on the way back at the end of this
    // test.
    box.SetIsTrigger(true);
    EXPECT_FALSE(flags().isSet(PxShapeFlag::eSIMULATION_SHAPE));
    EXPECT_TRUE(flags().isSet(PxShapeFlag::eTRIGGER_SHAPE));
    EXPECT_TRUE(flags().isSet(PxShapeFlag::eSCENE_QUERY_SHAPE));
    // A trigger built afresh is a trigger from the start.
    box.SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_FALSE(flags().isSet(PxShapeFlag::eSIMULATION_SHAPE));
    box.SetIsTrigger(false);
    EXPECT_TRUE(flags().isSet(PxShapeFlag::eSIMULATION_SHAPE));
    EXPECT_FALSE(flags().isSet(PxShapeFlag::eTRIGGER_SHAPE));
}

TEST_F(PhysicsTest, FilterWordsCarryLayerReportBitsActorKindAndTheCollidersAddress)
{
    // Pairs a message mask with the report bits it must produce in filter word 0.
    struct Case
    {
        uint32_t mask;
        uint32_t reportFlags;
    };
    const Case cases[] = {
        {0, 0},
        {Bit(kEnterContact), 0x21400},
        {Bit(kExitContact), 0x21400},
        {Bit(kStayContact), 0x21C00},
        {Bit(kEnterContact) | Bit(kStayContact), 0x21C00},
        {Bit(kStayTrigger), 0},
    };
    // Enter and exit give the same bits, and stay adds 0x800 to them (0x21400 becomes 0x21C00).
    // Enter with stay equals stay alone. A trigger message asks for no contact reports and gives
    // 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.reportFlags, Collider::ReportFlagsForMask(c.mask)) << c.mask;

    GameObject& go = MakeObject("box");
    go.SetLayer(9);
    BoxCollider& box = AddComponent<BoxCollider>(go);
    PxFilterData simulation = box.GetShape()->getSimulationFilterData();
    // The layer sits in the low bits of word 0. No script handles collisions yet, so no report
    // bits are mixed in and the word is exactly 9.
    EXPECT_EQ(9u, simulation.word0);
    EXPECT_EQ(PhysicsFilterWords::kStaticActor, simulation.word2);
    // The collider's address is split over words 1 and 3, as one 32-bit word can't hold a 64-bit
    // pointer. Both halves are needed to get the collider back.
    EXPECT_EQ(&box, Collider::ColliderFromFilterWords(simulation.word1, simulation.word3));
    // The actor kind is written to the simulation words only.
    EXPECT_EQ(0u, box.GetShape()->getQueryFilterData().word2);

    // The scripts of the object come to handle collisions: the next mask change asks for reports.
    box.SupportedMessagesDidChange(Bit(kEnterContact));
    // The report bits are joined to the layer without disturbing it: 9 | 0x21400 is 0x21409.
    EXPECT_EQ(9u | 0x21400u, box.GetShape()->getSimulationFilterData().word0);
    box.SupportedMessagesDidChange(Bit(kEnterContact) | Bit(kStayContact));
    EXPECT_EQ(9u | 0x21C00u, box.GetShape()->getSimulationFilterData().word0);
    // The query words keep what the shape was built with.
    EXPECT_EQ(9u, box.GetShape()->getQueryFilterData().word0);

    // A layer change gives both sets of words the simulation's word 0.
    go.SetLayer(3);
    EXPECT_EQ(3u | 0x21C00u, box.GetShape()->getSimulationFilterData().word0);
    // Until here the query word was a plain 9. The layer change copies the whole simulation word,
    // so the query side now carries the report bits too: 0x21C03.
    EXPECT_EQ(3u | 0x21C00u, box.GetShape()->getQueryFilterData().word0);

    box.SetContinuousMode(1);
    // The mask 0xC picks the two continuous-mode bits out of word 2. Mode 1 sets the lower one and
    // mode 3 sets both.
    EXPECT_EQ(0x4u, box.GetShape()->getSimulationFilterData().word2 & 0xC);
    box.SetContinuousMode(3);
    EXPECT_EQ(0xCu, box.GetShape()->getSimulationFilterData().word2 & 0xC);
    box.SetContinuousMode(7);
    // A mode out of range clears both bits instead of spilling into the neighbouring flags.
    EXPECT_EQ(0u, box.GetShape()->getSimulationFilterData().word2 & 0xC);
    box.SetCollisionDetectionOff(true);
    // The mode bits are zero after mode 7, so the whole word can be compared: switching detection
    // off adds its flag and keeps the actor kind.
    EXPECT_EQ(PhysicsFilterWords::kCollisionOff | PhysicsFilterWords::kStaticActor,
              box.GetShape()->getSimulationFilterData().word2);
}

TEST_F(PhysicsTest, AColliderUnderABodyHangsOnItsActorAndTakesTheBodysSettings)
{
    GameObject& parent = MakeObject("body");
    TransformOf(parent).SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    KitBody& body = Body(parent, DefaultScene());
    // The body's settings are in place before the collider is added, because the collider copies
    // them into its filter words when it builds its shape.
    body.collisionDetectionMode = 2;
    body.detectCollisions = false;
    // The collider hangs on the body while this interest is on. The end of the test turns it off
    // and the collider lets go.
    SetBodyTransformInterest(body, true);
    GameObject& child = MakeObject("child", &parent);
    TransformOf(child).SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    child.SetLayer(4);
    // Parent and child get different layers, so the check below can tell whose layer the shape
    // took: the collider's own object's, 4.
    parent.SetLayer(6);

    SphereCollider& sphere = AddComponent<SphereCollider>(child);
    ASSERT_NE(nullptr, sphere.GetShape());
    EXPECT_EQ(&body, sphere.GetAttachedRigidbody());
    EXPECT_EQ(body.GetKitActor(), sphere.GetShape()->getActor());
    // A new shape changes the body's mass distribution, so attaching one must make the body
    // recompute it. Only a lower bound is checked, as the number of updates isn't fixed.
    EXPECT_GE(body.massUpdates, 1);
    const PxFilterData words = sphere.GetShape()->getSimulationFilterData();
    EXPECT_EQ(4u, words.word0 & 0xFF);
    // The collision-off flag comes from the body's detectCollisions being false, and the body's
    // mode 2 gives both continuous bits, 0xC.
    EXPECT_EQ(PhysicsFilterWords::kDynamicActor | PhysicsFilterWords::kCollisionOff | 0xCu, words.word2);
    // The local pose is relative to the body: the child stands at (1, 5, 0) in the world and the
    // body at (0, 5, 0), which leaves (1, 0, 0).
    const PxTransform local = sphere.GetShape()->getLocalPose();
    EXPECT_NEAR(1.0f, local.p.x, 1e-6f);
    EXPECT_NEAR(0.0f, local.p.y, 1e-6f);

    // A centre change moves the shape against the body and wakes it.
    body.GetKitActor()->putToSleep();
    // Remembered because the updates so far aren't a fixed number; only the growth after the
    // centre change counts.
    const int massUpdates = body.massUpdates;
    sphere.SetCenter(Vector3f(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(2.0f, sphere.GetShape()->getLocalPose().p.y, 1e-6f);
    EXPECT_FALSE(body.GetKitActor()->isSleeping());
    EXPECT_GT(body.massUpdates, massUpdates);

    // Report bits of a body's collider are the body's business.
    sphere.SupportedMessagesDidChange(Bit(kStayContact));
    // A static collider would now hold 4 | 0x21C00. Under a body the word stays at the bare layer.
    EXPECT_EQ(4u, sphere.GetShape()->getSimulationFilterData().word0);

    // Without the body the collider builds on a static actor of its own.
    SetBodyTransformInterest(body, false);
    // Returns true when the attachment changed. The second call below finds nothing to do and
    // returns false. The shape is rebuilt on the way, so it must be fetched again.
    EXPECT_TRUE(sphere.RefreshAttachment());
    ASSERT_NE(nullptr, sphere.GetShape());
    EXPECT_EQ(nullptr, sphere.GetAttachedRigidbody());
    EXPECT_FALSE(sphere.RefreshAttachment());
}

TEST_F(PhysicsTest, ACentreChangeOnAStaticColliderMovesItsActor)
{
    GameObject& go = MakeObject("box");
    TransformOf(go).SetPosition(Vector3f(0.0f, 1.0f, 0.0f));
    TransformOf(go).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    BoxCollider& box = AddComponent<BoxCollider>(go);
    box.SetCenter(Vector3f(1.0f, 0.0f, 0.0f));
    // The centre is in the transform's space: scaled with it.
    const PxTransform pose = box.GetShape()->getActor()->getGlobalPose();
    // Centre 1 times scale 2 puts the actor at x = 2, while y stays at the transform's 1. A static
    // collider carries its centre offset in the actor's pose.
    EXPECT_NEAR(2.0f, pose.p.x, 1e-5f);
    EXPECT_NEAR(1.0f, pose.p.y, 1e-5f);
    const AABB bounds = box.GetBounds();
    EXPECT_NEAR(2.0f, bounds.m_Center.x, 1e-5f);
    // Half of the default edge length 1, times scale 2.
    EXPECT_NEAR(1.0f, bounds.m_Extent.x, 1e-5f);

    // A moved transform reaches the actor with the next sync.
    TransformOf(go).SetPosition(Vector3f(0.0f, 4.0f, 0.0f));
    // Moving the transform alone doesn't touch the actor; the kit sees the new pose once the
    // manager syncs.
    Manager().SyncTransforms();
    EXPECT_NEAR(4.0f, box.GetShape()->getActor()->getGlobalPose().p.y, 1e-5f);
    TransformOf(go).SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
    Manager().SyncTransforms();
    PxBoxGeometry geometry;
    ASSERT_TRUE(box.GetShape()->getBoxGeometry(geometry));
    EXPECT_NEAR(1.5f, geometry.halfExtents.x, 1e-5f);
    // A scale change has two effects: the half extents become 0.5 * 3 = 1.5, and the scaled centre
    // moves the actor to 1 * 3 = 3.
    EXPECT_NEAR(3.0f, box.GetShape()->getActor()->getGlobalPose().p.x, 1e-5f);
}

TEST_F(PhysicsTest, BoxAndSphereSizesComeFromTheLossyScale)
{
    // The expected half extent is the absolute value of size times scale, halved, for each axis:
    // size 1 with scale -2 gives 1. A zero edge is raised to the float epsilon, since the kit
    // takes no box with a zero half extent. A negative size or scale warns; a zero one doesn't.
    struct BoxCase
    {
        Vector3f size, scale, half;
        bool warns;
    };
    const BoxCase boxes[] = {
        {{2.0f, -2.0f, 2.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, true},
        {{0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {1.1920929e-7f, 0.5f, 0.5f}, false},
        {{1.0f, 1.0f, 1.0f}, {-2.0f, 1.0f, 4.0f}, {1.0f, 0.5f, 2.0f}, true},
        {{1.0f, 2.0f, 3.0f}, {2.0f, 2.0f, 2.0f}, {1.0f, 2.0f, 3.0f}, false},
    };
    const std::string warning = "BoxColliders does not support negative scale or size.\nThe effective box size has "
                                "been forced positive and is likely to give unexpected collision geometry.\nIf you "
                                "absolutely need to use negative scaling you can use the convex MeshCollider.";
    Manager();
    for (const BoxCase& c : boxes)
    {
        // The warning is logged once per text, and each object here is named "box". Without this
        // reset the third case's warning would be swallowed by the first's.
        ClearLogStringOnce();
        GameObject& go = MakeObject("box");
        TransformOf(go).SetLocalScale(c.scale);
        BoxCollider& box = AddComponent<BoxCollider>(go);
        box.SetSize(c.size);
        PxBoxGeometry geometry;
        ASSERT_TRUE(box.GetShape()->getBoxGeometry(geometry));
        EXPECT_FLOAT_EQ(c.half.x, geometry.halfExtents.x);
        EXPECT_FLOAT_EQ(c.half.y, geometry.halfExtents.y);
        EXPECT_FLOAT_EQ(c.half.z, geometry.halfExtents.z);
        // Capture starts after the box is set up, so what is counted is the warning given by the
        // simulation step.
        LogCapture log;
        Manager().Simulate(DefaultScene().GetHandle(), 0.02f);
        EXPECT_EQ(c.warns ? 1 : 0, log.Count(warning + " Scene hierarchy path \"box\"")) << c.size.y << c.scale.x;
        // A box left in the scene could add its own warning to the next case's step, under the
        // same path.
        DestroyComponent(box);
    }

    // The kit radius is the absolute radius times the largest absolute scale component: 0.5 with
    // scale (1, 3, -2) gives 1.5, and 2 with -4 gives 8. A zero radius is raised to 1e-5.
    struct SphereCase
    {
        float radius;
        Vector3f scale;
        float kitRadius;
    };
    const SphereCase spheres[] = {
        {0.5f, {1.0f, 3.0f, -2.0f}, 1.5f},
        {0.0f, {1.0f, 1.0f, 1.0f}, 1e-5f},
        {-0.5f, {1.0f, 1.0f, 1.0f}, 0.5f},
        {2.0f, {1.0f, 1.0f, -4.0f}, 8.0f},
    };
    for (const SphereCase& c : spheres)
    {
        GameObject& go = MakeObject("sphere");
        TransformOf(go).SetLocalScale(c.scale);
        SphereCollider& sphere = AddComponent<SphereCollider>(go);
        sphere.SetRadius(c.radius);
        PxSphereGeometry geometry;
        ASSERT_TRUE(sphere.GetShape()->getSphereGeometry(geometry));
        EXPECT_FLOAT_EQ(c.kitRadius, geometry.radius) << c.radius;
    }
}

// The box layout of an older build kept half the edge lengths.
struct StoredOldBox
{
    // Three different values, so that a swapped axis would show in the size read back.
    Vector3f extents = Vector3f(0.5f, 1.0f, 2.0f);
    Vector3f center = Vector3f(0.0f, 1.0f, 0.0f);
    // The order of the calls is the stored layout, so it must stay as it is.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version marks the data as the older layout, which lets the reader convert the
        // extents.
        transfer.SetVersion(1);
        bool enabled = true;
        transfer.Transfer(enabled, "m_Enabled");
        // Pads after the one-byte flag so that the floats start on an aligned offset.
        transfer.Align();
        transfer.Transfer(extents, "m_Extents");
        transfer.Transfer(center, "m_Center");
    }
};

TEST_F(PhysicsTest, OldBoxDataWithExtentsReadsAsTwiceTheSize)
{
    GameObject& go = MakeObject("box");
    // The object is inactive, so the data is read into a collider that has no shape.
    go.SetActive(false);
    BoxCollider& box = AddComponent<BoxCollider>(go);
    StoredOldBox stored;
    ReadFromStoredLayout(stored, box, "BoxCollider");
    // Each stored half edge is doubled: (0.5, 1, 2) becomes (1, 2, 4). The centre is taken
    // unchanged.
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 4.0f), box.GetSize());
    EXPECT_EQ(Vector3f(0.0f, 1.0f, 0.0f), box.GetCenter());
}

TEST_F(PhysicsTest, ASingleColliderRaycastHitsOnlyFromOutside)
{
    GameObject& go = MakeObject("sphere");
    TransformOf(go).SetPosition(Vector3f(0.0f, 0.0f, 5.0f));
    SphereCollider& sphere = AddComponent<SphereCollider>(go);
    // The sphere has radius 0.5 around z = 5, so its near side is at z = 4.5. A reach of 4 stops
    // short of it, and a ray at y = 0.6 passes 0.1 above it. Starting on the surface counts as a
    // miss, just like starting inside.
    struct Case
    {
        const char* what;
        Vector3f origin, direction;
        float maxDistance;
        bool hits;
        // Read only where a hit is expected.
        float distance;
    };
    const Case cases[] = {
        {"from outside", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, INFINITY, true, 4.5f},
        {"too short", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 4.0f, false, 0.0f},
        {"away from it", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, INFINITY, false, 0.0f},
        {"from the surface", {0.0f, 0.0f, 4.5f}, {0.0f, 0.0f, 1.0f}, INFINITY, false, 0.0f},
        {"from inside", {0.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 0.0f}, INFINITY, false, 0.0f},
        {"past its side", {0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, 1.0f}, INFINITY, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        ColliderRaycastHit hit;
        EXPECT_EQ(c.hits, sphere.Raycast(c.origin, c.direction, c.maxDistance, hit)) << c.what;
        if (!c.hits)
            continue;
        EXPECT_FLOAT_EQ(c.distance, hit.distance) << c.what;
        EXPECT_NEAR(4.5f, hit.point.z, 1e-5f);
        // The normal points back towards the ray's origin, against its direction.
        EXPECT_NEAR(-1.0f, hit.normal.z, 1e-5f);
        EXPECT_EQ(&sphere, hit.collider);
    }
    sphere.SetEnabled(false);
    ColliderRaycastHit hit;
    // A disabled collider has no shape, and the raycast must answer with a plain miss.
    EXPECT_FALSE(sphere.Raycast(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f), INFINITY, hit));
}

TEST_F(PhysicsTest, IgnoredCollidersAreOneSortedEntryEachAndLeaveWithTheCollider)
{
    BoxCollider& a = AddComponent<BoxCollider>(MakeObject("a"));
    BoxCollider& b = AddComponent<BoxCollider>(MakeObject("b"));
    BoxCollider& c = AddComponent<BoxCollider>(MakeObject("c"));
    // A collider never ignores itself; the call leaves no entry.
    a.IgnoreCollisionWith(a, true);
    EXPECT_EQ(0u, a.GetIgnoredCount());
    // The same pair is given three times, through the manager and on the collider, and must stay
    // one entry. The pair with c is given in reverse order and still counts for a, which makes
    // two.
    Manager().IgnoreCollision(&a, &b, true);
    Manager().IgnoreCollision(&a, &b, true);
    a.IgnoreCollisionWith(b, true);
    Manager().IgnoreCollision(&c, &a, true);
    EXPECT_EQ(2u, a.GetIgnoredCount());
    EXPECT_TRUE(a.IsIgnoring(b));
    EXPECT_TRUE(a.IsIgnoring(c));
    // Ignoring is mutual: the entry is found from either side.
    EXPECT_TRUE(b.IsIgnoring(a));
    EXPECT_FALSE(b.IsIgnoring(c));
    Manager().IgnoreCollision(&b, &c, true);
    EXPECT_TRUE(c.IsIgnoring(b));
    // The filter shader takes the pair from the shapes' words and drops it.
    PxPairFlags flags;
    // The shader is called directly with the shapes' words and no constant block, so the two
    // colliders' addresses in those words are its only way to the ignore lists.
    const PxFilterFlags verdict = PhysicsScene::FilterShader(
        0, b.GetShape()->getSimulationFilterData(), 0, c.GetShape()->getSimulationFilterData(), flags, nullptr, 0);
    EXPECT_TRUE(verdict.isSet(PxFilterFlag::eSUPPRESS));
    // Destroying b must take its entry out of both partners' lists, or they would keep a pointer
    // to a dead collider. Each goes from two entries to one, the pair a and c.
    DestroyComponent(b);
    EXPECT_TRUE(a.IsIgnoring(c));
    EXPECT_EQ(1u, a.GetIgnoredCount());
    EXPECT_EQ(1u, c.GetIgnoredCount());
}

TEST_F(PhysicsTest, ANonFinitePoseIsRefusedAndTheShapeKeepsItsPose)
{
    GameObject& parent = MakeObject("Root");
    KitBody& body = Body(parent, DefaultScene());
    SetBodyTransformInterest(body, true);
    GameObject& child = MakeObject("Child", &parent);
    TransformOf(child).SetLocalPosition(Vector3f(0.0f, 1.0f, 0.0f));
    BoxCollider& box = AddComponent<BoxCollider>(child);
    ASSERT_EQ(&body, box.GetAttachedRigidbody());
    LogCapture log;
    TransformOf(child).SetLocalPosition(Vector3f(NAN, 1.0f, 0.0f));
    Manager().SyncTransforms();
    // The message names the object by its full path from the root.
    EXPECT_EQ(1, log.Count("Infinity or NaN floating point numbers appear when calculating the transform matrix for "
                           "a Collider. Scene hierarchy path \"Root/Child\""));
    // The NaN pose never reaches the kit: the shape still has the offset it was built with, (0, 1,
    // 0).
    const PxTransform local = box.GetShape()->getLocalPose();
    EXPECT_FLOAT_EQ(0.0f, local.p.x);
    EXPECT_FLOAT_EQ(1.0f, local.p.y);

    // A static collider at a non-finite place keeps its actor where it was too.
    GameObject& lone = MakeObject("Lone");
    BoxCollider& still = AddComponent<BoxCollider>(lone);
    TransformOf(lone).SetPosition(Vector3f(0.0f, INFINITY, 0.0f));
    Manager().SyncTransforms();
    EXPECT_FLOAT_EQ(0.0f, still.GetShape()->getActor()->getGlobalPose().p.y);
    // The capture spans both syncs. Two in total means one message for each object, so the child,
    // still at NaN, isn't reported again by the second sync.
    EXPECT_EQ(2, log.Count("Infinity or NaN floating point numbers appear"));
}

TEST_F(PhysicsTest, RefusedActorsAndShapesLeaveTheColliderWithoutAShape)
{
    const std::string actorText =
        "Could not create actor. Maybe you are using too many colliders or rigidbodies in your scene?";
    const std::string shapeText =
        "Could not create shape for collider. Maybe you are attaching too many shapes to rigidbody?";
    {
        // The refusing kit lives only in this block; the blocks below need static actors to be
        // created again.
        physicstest::RefusingKit refusing;
        refusing.refuseStatics = true;
        LogCapture log;
        BoxCollider& box = AddComponent<BoxCollider>(MakeObject("box"));
        EXPECT_EQ(nullptr, box.GetShape());
        EXPECT_EQ(1, log.Count(actorText));
    }
    GameObject& parent = MakeObject("body");
    KitBody& body = Body(parent, DefaultScene());
    SetBodyTransformInterest(body, true);
    // The collider asks the body for its actor. When the body gives none, the collider doesn't
    // fall back to a static actor but stays without a shape.
    body.refuseActor = true;
    {
        LogCapture log;
        SphereCollider& sphere = AddComponent<SphereCollider>(MakeObject("child", &parent));
        EXPECT_EQ(nullptr, sphere.GetShape());
        EXPECT_EQ(1, log.Count(actorText));
    }
    {
        // The kit takes no box it cannot measure; nothing is left behind in the scene.
        const PxU32 before = DefaultScene().GetKitScene()->getNbActors(PxActorTypeFlags(PxActorTypeFlag::eRIGID_STATIC));
        GameObject& go = MakeObject("nan");
        // Kept inactive until the bad size is set. Otherwise a shape of the default size would be
        // built first and the refusal wouldn't be met on a first build.
        go.SetActive(false);
        BoxCollider& box = AddComponent<BoxCollider>(go);
        box.SetSize(Vector3f(NAN, 1.0f, 1.0f));
        LogCapture log;
        go.SetActive(true);
        EXPECT_EQ(nullptr, box.GetShape());
        EXPECT_EQ(1, log.Count(shapeText));
        // The static actor is made before the shape is refused, so it has to be released again for
        // the count to return to its old value.
        EXPECT_EQ(before, DefaultScene().GetKitScene()->getNbActors(PxActorTypeFlags(PxActorTypeFlag::eRIGID_STATIC)));
    }
}
TEST_F(PhysicsTest, ATriggerLetsABodyThroughAndASolidColliderHoldsItAgain)
{
    PhysicsManager& manager = Manager();
    BoxCollider& floor = AddComponent<BoxCollider>(MakeObject("floor"));
    floor.SetSize(Vector3f(10.0f, 1.0f, 10.0f));
    GameObject& falling = MakeObject("falling");
    TransformOf(falling).SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    KitBody& body = Body(falling, DefaultScene());
    // Runs a number of 0.02 second steps and returns the body's height afterwards; 100 steps are
    // two seconds.
    auto steps = [&](int count) {
        for (int i = 0; i < count; ++i)
            manager.Simulate(DefaultScene().GetHandle(), 0.02f);
        return body.GetKitActor()->getGlobalPose().p.y;
    };
    // Resting on the floor's top at 0.5.
    EXPECT_NEAR(1.0f, steps(100), 0.05f);
    floor.SetIsTrigger(true);
    // A body at rest may be asleep, so this also needs the trigger change to set it moving. In 1.2
    // seconds it must have fallen well through the floor.
    EXPECT_LT(steps(60), -1.0f);
    floor.SetIsTrigger(false);
    body.GetKitActor()->setGlobalPose(PxTransform(PxVec3(0.0f, 2.0f, 0.0f)));
    // Setting a pose keeps the velocity. Without this reset the body would hit the floor at the
    // speed of its long fall.
    body.GetKitActor()->setLinearVelocity(PxVec3(0.0f, 0.0f, 0.0f));
    EXPECT_NEAR(1.0f, steps(100), 0.05f);
}
TEST_F(PhysicsTest, AMaterialOnAKindWithoutMaterialsIsLoggedAndStillTaken)
{
    MaterialLessCollider& collider = AddComponent<MaterialLessCollider>(MakeObject("wheel"));
    ASSERT_NE(nullptr, collider.GetShape());
    PhysicMaterial* material = CreateObjectFromCode<PhysicMaterial>();
    LogCapture log;
    collider.SetMaterial(material);
    collider.SetMaterial(material);
    // Both calls count, so the message isn't held back on a repeat, nor skipped because the
    // material is already set.
    EXPECT_EQ(2, log.Count("Setting the Material property is not supported for Colliders of type "
                           "MaterialLessCollider."));
    EXPECT_EQ(material->GetInstanceID(), collider.GetMaterial().GetInstanceID());
    PxMaterial* used = nullptr;
    collider.GetShape()->getMaterials(&used, 1);
    // The material reaches the live shape as well as the collider's own property.
    EXPECT_EQ(material->GetKitMaterial(), used);
    // The collider goes first, so that no shape still uses the material when it is destroyed.
    DestroyComponent(collider);
    DestroyObjectHighLevel(material);
}
} // namespace collidertest
