// The physics module as other subsystems reach it: published while the module runs, body state and velocity,
// scene handles, collected colliders and primitive descriptions, and the gravity the particles feel.

#include "Modules/ParticleSystem/Modules/InitialModule.h"
#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/CapsuleCollider.h"
#include "Modules/Physics/PhysicsModule.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace physicsmoduletest
{
class PhysicsModuleTest : public physicstest::PhysicsTest
{
protected:
    IPhysics& Module()
    {
        EXPECT_NE(nullptr, GetIPhysics());
        return *GetIPhysics();
    }
    static void ExpectNear(const Vector3f& expected, const Vector3f& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-5f);
        EXPECT_NEAR(expected.y, actual.y, 1e-5f);
        EXPECT_NEAR(expected.z, actual.z, 1e-5f);
    }
    static void ExpectNear(const Quaternionf& expected, const Quaternionf& actual)
    {
        // q and -q turn alike.
        const float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
        // For two unit quaternions the dot product is 1 when they are equal and -1 when one is the
        // negative of the other. (0, 0.6, 0, 0.8) against its negative gives -0.36 - 0.64 = -1,
        // and the absolute value accepts it.
        EXPECT_NEAR(1.0f, std::fabs(dot), 1e-5f);
    }
};

TEST_F(PhysicsModuleTest, BodiesAnswerTheirStateAndABodyWithoutActorStandsStill)
{
    GameObject& moving = MakeObject("moving");
    Rigidbody& body = AddComponent<Rigidbody>(moving);
    body.SetUseGravity(false);
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    // Of unit length, since 0.36 + 0.64 = 1, so it can be set and read back without being
    // rescaled.
    state.rotation = Quaternionf(0, 0.6f, 0, 0.8f);
    state.velocity = Vector3f(0, 0, 4);
    state.angularVelocity = Vector3f(0, 1, 0);
    Module().SetRigidbodyState(body, state);
    RigidbodyState read;
    // No step runs between writing and reading. Position and velocities must come back exactly;
    // the rotation is compared with a tolerance and regardless of sign.
    Module().GetRigidbodyState(body, read);
    EXPECT_EQ(state.position, read.position);
    ExpectNear(state.rotation, read.rotation);
    EXPECT_EQ(state.velocity, read.velocity);
    EXPECT_EQ(state.angularVelocity, read.angularVelocity);
    EXPECT_EQ(Vector3f(0, 0, 4), Module().GetRigidbodyVelocity(body));
    EXPECT_FALSE(Module().IsKinematic(body));
    body.SetIsKinematic(true);
    EXPECT_TRUE(Module().IsKinematic(body));

    // Its actor dropped, a body that moved answers zero.
    Rigidbody& unmade = body;
    // The component stays while its kit actor goes. The body was last given a velocity of (0, 0,
    // 4), so an answer of zero shows that no earlier value is handed out.
    unmade.ReleaseActor(false);
    ASSERT_EQ(nullptr, unmade.GetKitActor());
    EXPECT_EQ(Vector3f(0, 0, 0), Module().GetRigidbodyVelocity(unmade));
}

TEST_F(PhysicsModuleTest, SceneHandlesComeFromTheManagerAndAGameObjectWithoutItsOwnSceneGetsTheDefault)
{
    const int32_t defaultHandle = GetPhysicsStatics().defaultHandle;
    EXPECT_EQ(defaultHandle, Module().GetDefaultPhysicsScene());
    EXPECT_TRUE(Module().IsDefaultPhysicsScene(defaultHandle));
    EXPECT_EQ(defaultHandle, Module().GetPhysicsSceneOf(MakeObject("loose")));

    Manager();
    RuntimeSceneManager& scenes = GetSceneManager();
    // Created with 0, the scene shares the default physics scene; created with 2, it gets a 3D
    // physics scene of its own.
    ZorvaScene* shared = scenes.CreateScene(0);
    ZorvaScene* local = scenes.CreateScene(2);
    ZorvaScene* previous = scenes.GetActiveScene();
    // Game objects are made in the active scene, so the active scene is switched before each of
    // the two is created.
    ASSERT_TRUE(scenes.SetActiveScene(*shared));
    GameObject& inShared = NewGameObject("in shared");
    ASSERT_TRUE(scenes.SetActiveScene(*local));
    GameObject& inLocal = NewGameObject("in local");
    EXPECT_EQ(defaultHandle, Module().GetPhysicsSceneOf(inShared));
    EXPECT_EQ(local->GetPhysicsSceneHandle(), Module().GetPhysicsSceneOf(inLocal));
    EXPECT_FALSE(Module().IsDefaultPhysicsScene(local->GetPhysicsSceneHandle()));
    EXPECT_TRUE(scenes.UnloadSceneSync(*local, 0));
    // Put back once the active scene has been unloaded, before the shared scene is removed as
    // well.
    if (previous != nullptr)
        scenes.SetActiveScene(*previous);
    // The shared scene is removed by hand and not unloaded, so its object is destroyed explicitly,
    // then its level managers, then the scene itself.
    DestroyGameObject(inShared);
    shared->DestroyLevelManagers();
    scenes.RemoveScene(*shared);

    const int32_t made = Module().CreatePhysicsScene();
    EXPECT_NE(nullptr, PhysicsManager::GetPhysicsScene(made));
    Module().DestroyPhysicsScene(made);
    EXPECT_EQ(nullptr, PhysicsManager::GetPhysicsScene(made));
}

TEST_F(PhysicsModuleTest, CollectedCollidersLeaveOutDisabledOnesUnlessAskedFor)
{
    GameObject& a = MakeObject("a");
    GameObject& b = MakeObject("b");
    BoxCollider& a1 = AddComponent<BoxCollider>(a);
    SphereCollider& a2 = AddComponent<SphereCollider>(a);
    BoxCollider& b1 = AddComponent<BoxCollider>(b);
    CapsuleCollider& b2 = AddComponent<CapsuleCollider>(b);
    // One collider is disabled on each object, and at a different position on each, so leaving out
    // a whole object or just the first collider would not pass.
    a1.SetEnabled(false);
    b2.SetEnabled(false);
    Object* objects[] = {&a, &b};
    dynamic_array<Collider*> all(kMemTempAlloc), enabled(kMemTempAlloc);
    // The third argument asks for disabled colliders too: true finds all four, false finds the
    // sphere on the first object and the box on the second.
    Module().CollectColliders(objects, 2, true, all);
    Module().CollectColliders(objects, 2, false, enabled);
    EXPECT_EQ(4u, all.size());
    ASSERT_EQ(2u, enabled.size());
    for (Collider* collider : enabled)
        EXPECT_TRUE(collider->GetEnabled());
    // The cast gives both sides of the comparison the type Collider*, which is what the array
    // holds.
    EXPECT_NE(enabled.end(), std::find(enabled.begin(), enabled.end(), static_cast<Collider*>(&a2)));
    EXPECT_NE(enabled.end(), std::find(enabled.begin(), enabled.end(), static_cast<Collider*>(&b1)));
    // No material was set on this collider, so the module must pass on the id of its reference
    // just as the collider holds it.
    EXPECT_EQ(int32_t(a1.GetMaterial().GetInstanceID()), Module().GetColliderMaterial(&a1));
}

TEST_F(PhysicsModuleTest, PrimitiveDescriptionsPutTheCapsuleAxisOnY)
{
    // An eighth of a turn about y: the sine and cosine of 22.5 degrees. It is neither the identity
    // nor a right angle, so a dropped or swapped rotation shows.
    const Quaternionf turn(0.0f, 0.38268343f, 0.0f, 0.92387953f);
    GameObject& go = MakeObject("shapes");
    Transform& transform = *go.QueryComponent<Transform>();
    transform.SetPosition(Vector3f(1, 2, 3));
    transform.SetRotation(turn);
    transform.SetLocalScale(Vector3f(2, 2, 2));

    BoxCollider& box = AddComponent<BoxCollider>(go);
    box.SetSize(Vector3f(1, 2, 3));
    // The same description is reused for the three shapes, so each call must overwrite what the
    // one before it left there.
    ColliderDescription description;
    ASSERT_TRUE(Module().DescribeCollider(&box, description));
    EXPECT_EQ(1, description.kind);
    EXPECT_EQ(&box, description.collider);
    // The size is in world units: (1, 2, 3) at scale 2 gives (2, 4, 6).
    ExpectNear(Vector3f(2, 4, 6), description.size);
    ExpectNear(turn, description.rotation);

    SphereCollider& sphere = AddComponent<SphereCollider>(go);
    // A negative radius counts by its magnitude. The size holds diameters, so 0.5 x 2 across at
    // scale 2 gives 2 on each axis.
    sphere.SetRadius(-0.5f);
    ASSERT_TRUE(Module().DescribeCollider(&sphere, description));
    EXPECT_EQ(2, description.kind);
    ExpectNear(Vector3f(2, 2, 2), description.size);

    CapsuleCollider& capsule = AddComponent<CapsuleCollider>(go);
    capsule.SetRadius(0.5f);
    capsule.SetHeight(3.0f);
    // Direction 0, 1 or 2 names the capsule's axis x, y or z. The expected quaternion turns y onto
    // that axis: a quarter turn back about z takes y to x, and a quarter turn forward about x
    // takes y to z.
    struct Case
    {
        int32_t direction;
        Quaternionf axis;
    } cases[] = {{1, Quaternionf::identity()},
                 {0, Quaternionf(0.0f, 0.0f, -0.70710677f, 0.70710677f)},
                 {2, Quaternionf(0.70710677f, 0.0f, 0.0f, 0.70710677f)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        capsule.SetDirection(c.direction);
        ASSERT_TRUE(Module().DescribeCollider(&capsule, description));
        EXPECT_EQ(3, description.kind);
        EXPECT_EQ(nullptr, description.mesh);
        ExpectNear(Vector3f(1, 2, 3), description.position);
        // The order matters: the right-hand factor applies first, so y is laid on the capsule's
        // axis before the object's own rotation turns the result.
        ExpectNear(turn * c.axis, description.rotation);
        // Radius 0.5 and height 3 at scale 2: 2 across and 6 along.
        EXPECT_NEAR(2.0f, description.size.x, 1e-5f);
        EXPECT_NEAR(6.0f, description.size.y, 1e-5f);
        EXPECT_NEAR(2.0f, description.size.z, 1e-5f);
        // The described y axis is the capsule's own axis in the world.
        Vector3f axis(0, 0, 0);
        (&axis.x)[c.direction] = 1.0f;
        // Checks the same thing without the table above, by turning the axis itself. A capsule
        // looks the same from both ends, so the opposite direction is accepted too.
        const Vector3f world = RotateVectorByQuat(turn, axis);
        const Vector3f described = RotateVectorByQuat(description.rotation, Vector3f(0, 1, 0));
        EXPECT_NEAR(1.0f, std::fabs(Dot(world, described)), 1e-5f);
    }
    // A game object is not a collider even though it carries three of them; it is refused like
    // null, with false and no crash.
    EXPECT_FALSE(Module().DescribeCollider(&go, description));
    EXPECT_FALSE(Module().DescribeCollider(nullptr, description));
}

TEST_F(PhysicsModuleTest, TheModuleIsPublishedWithTheKitAndTheParticlesFeelTheSettingsGravity)
{
    ASSERT_NE(nullptr, GetIPhysics());
    // The interface pointer goes to null with the stop and comes back with the start, so callers
    // must fetch it again and not keep it across a restart.
    StopPhysicsModule();
    EXPECT_EQ(nullptr, GetIPhysics());
    StartPhysicsModule();
    ASSERT_NE(nullptr, GetIPhysics());

    PhysicsManager& manager = Manager();
    // Far enough from the usual 9.81 that a fallback value could not be mistaken for the setting.
    manager.SetGravity(Vector3f(0, -20, 0));
    EXPECT_EQ(Vector3f(0, -20, 0), Module().GetGravity());
    LogCapture log;
    InitialModule main(kMemParticles);
    main.gravityModifier.Reset(MinMaxCurveMode::Scalar, 1.0f);
    EXPECT_EQ(Vector3f(0, -20, 0), main.GetGravity());
    // The particles have a fallback for when they cannot reach the physics module, and it
    // announces itself with this message. None logged means that the gravity came through the
    // module.
    EXPECT_EQ(0, log.Count("The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a "
                           "default value  of 9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix "
                           "this."));
}
} // namespace physicsmoduletest
