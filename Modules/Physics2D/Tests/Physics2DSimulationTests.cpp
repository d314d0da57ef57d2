// The 2D settings' and materials' stored forms, the rigid body's defaults and refusals, and the manager's
// step: its refusals, the fall under gravity written back to the transform.

#include "External/Box2D/Box2D/Jobs/WorldTuning2D.h"
#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Modules/Physics2D/Tests/StoredMaterial2D.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <limits>

namespace
{
// An older settings asset: only the fields the case stores.
struct StoredSettings
{
    // A case that names only the version, such as {3, false}, leaves the other fields at these
    // defaults, so the expected result depends on the version and on which fields are absent.
    int version = 4;
    bool withAutoSync = false;
    bool autoSync = false;
    bool withPenetration = false;
    float penetration = 0.0f;
    int32_t velocityIterations = 8;
    int32_t jobOption = 100;
    // velocityIterations and the job options are written in each case, while the other two fields
    // appear only when their flag is set. A field left out is missing from the stored layout, so
    // the settings must supply its value themselves.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        // The value is stored under an older field name; the test expects it back as the default
        // contact offset.
        if (withPenetration)
            transfer.Transfer(penetration, "m_MinPenetrationForPenalty");
        // Default-constructed options with one count replaced, so the remaining job counts are
        // stored at their defaults and can be checked after loading.
        PhysicsJobOptions2D jobs;
        jobs.m_NewContactsPerJob = jobOption;
        transfer.Transfer(jobs, "m_JobOptions");
        if (withAutoSync)
            transfer.Transfer(autoSync, "m_AutoSyncTransforms");
    }
};

// The stored fields of a rigid body at a chosen version. Both legacy flags and the body type are
// written whatever the version, so it is the reader that has to pick which of them count.
struct StoredBody
{
    // These members have no defaults, so a case has to give all four values in this order:
    // version, fixedAngle, kinematic, bodyType.
    int version;
    bool fixedAngle, kinematic;
    int32_t bodyType;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(bodyType, "m_BodyType");
        transfer.Transfer(fixedAngle, "m_FixedAngle");
        transfer.Transfer(kinematic, "m_IsKinematic");
    }
};

// Gives the tests their bodies and assets and owns both. Whatever Body or Asset makes is recorded
// and destroyed in TearDown; a game object a test makes through NewGameObject has to be pushed to
// m_Objects by hand to get the same treatment.
class Physics2DSimulationTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The settings scope opens after the base set-up and closes before the base tear-down, so
        // it lives entirely inside the engine harness.
        m_Scope.emplace();
    }
    void TearDown() override
    {
        // Newest first: the tests create parents before their children, so a child is destroyed
        // while its parent still exists.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        // Assets go after the game objects, so no body outlives an asset it could be using.
        for (Object* object : m_Assets)
            DestroyObjectHighLevel(object);
        m_Scope.reset();
        EngineTest::TearDown();
    }
    // Makes a game object with a rigid body at the given position. The reference stays good until
    // TearDown destroys the object, so a test must not destroy it itself.
    Rigidbody2D& Body(const char* name, Vector3f position)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        // The transform is placed before the component is added, so the body starts at this pose
        // and the placement does not count as a later move.
        go.QueryComponent<Transform>()->SetPosition(position);
        return AddComponent<Rigidbody2D>(go);
    }
    // The fixture keeps ownership of the new object; callers get a reference and leave its
    // destruction to TearDown.
    template <class T> T& Asset()
    {
        T* object = CreateObjectFromCode<T>();
        m_Assets.push_back(object);
        return *object;
    }
    PhysicsManager2D& Manager()
    {
        PhysicsManager2D* manager = GetPhysicsManager2DPtr();
        EXPECT_NE(nullptr, manager);
        return *manager;
    }
    PhysicsScene2D& DefaultScene() { return *Manager().GetPhysicsScene(Manager().GetDefaultPhysicsScene()); }

    // Kept in order of creation, which TearDown relies on when it walks the list backwards.
    std::vector<GameObject*> m_Objects;
    // Optional so that it is built in SetUp, once the base harness is running, and not together
    // with the fixture object.
    std::optional<physics2d_test::ProjectSettingsScope> m_Scope;
    std::vector<Object*> m_Assets;
};

// Takes each stored layout through the load sequence: read, CheckConsistency, then AwakeFromLoad,
// which hands the values to the world step. The getters are checked before the last stage and the
// step values after it, so a failure shows which stage lost the value.
TEST_F(Physics2DSimulationTest, OldSettingsLoadTheirRenamedAndClampedFields)
{
    struct Case
    {
        StoredSettings stored;
        bool autoSync;
        float contactOffset;
        int32_t velocityIterations;
        int32_t jobOption;
    };
    // A missing auto-sync field means true at version 3 and false at version 4. The contact offset
    // 5.0 comes down to 1.0, 0 velocity iterations become 1, and the job count is held between 1
    // and 1000000: 0 and -5 both give 1, and 2000000 gives 1000000.
    Case cases[] = {
        {{3, false}, true, 0.01f, 8, 100},
        {{4, false}, false, 0.01f, 8, 100},
        {{4, false, false, true, 0.05f}, false, 0.05f, 8, 100},
        {{4, false, false, true, 5.0f}, false, 1.0f, 8, 100},
        {{4, false, false, false, 0.0f, 0}, false, 0.01f, 1, 100},
        {{4, false, false, false, 0.0f, 8, 0}, false, 0.01f, 8, 1},
        {{4, false, false, false, 0.0f, 8, -5}, false, 0.01f, 8, 1},
        {{4, false, false, false, 0.0f, 8, 2000000}, false, 0.01f, 8, 1000000},
    };
    for (Case& c : cases)
    {
        // A fresh object for each case, so a field missing from one layout cannot keep the value
        // an earlier case loaded.
        Physics2DSettings& settings = Asset<Physics2DSettings>();
        ReadFromStoredLayout(c.stored, settings, "Physics2DSettings");
        settings.CheckConsistency();
        EXPECT_EQ(c.autoSync, settings.GetAutoSyncTransforms()) << c.stored.version;
        EXPECT_FLOAT_EQ(c.contactOffset, settings.GetDefaultContactOffset());
        EXPECT_EQ(c.velocityIterations, settings.GetVelocityIterations());
        EXPECT_EQ(c.jobOption, settings.GetJobOptions().m_NewContactsPerJob);
        // The world steps with what the settings hold.
        settings.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(c.jobOption, GetWorldStepValues2D().settings.m_NewContactsPerJob);
        // No case changes this count, so 200 shows that the options not named by a case come
        // through the load untouched.
        EXPECT_EQ(200, GetWorldStepValues2D().settings.m_ClearBodyForcesPerJob);
    }
    // The loop has overwritten the step values shared by the whole process. They are set again
    // from the project's settings, or from the defaults when there are none, so later tests do not
    // step with the last case's values.
    if (Physics2DSettings* project = GetPhysics2DSettings())
        project->AwakeFromLoad(kDefaultAwakeFromLoad);
    else
        SetWorldTuning2D(WorldTuning2D());
}

TEST_F(Physics2DSimulationTest, LayerOutsideTheMatrixLogsAndCollides)
{
    Physics2DSettings& settings = Asset<Physics2DSettings>();
    settings.Reset();
    LogCapture log;
    // Layers run from 0 to 31, so 32 is one past the end. False means the pair is not ignored,
    // which is why a bad layer number collides.
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 32));
    EXPECT_EQ(1, log.Count("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));
    // 31 is the highest legal layer, so this query reads a real entry of the reset matrix.
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(0, 31));
}

// Checks both ends of the clamping in one load: friction -1 rises to 0 and bounciness 250000 drops
// to 100000. Reset then has to replace the clamped values with the defaults, 0.4 and 0.
TEST_F(Physics2DSimulationTest, MaterialsClampAndReset)
{
    PhysicsMaterial2D& material = Asset<PhysicsMaterial2D>();
    physics2d_test::StoredMaterial stored{-1.0f, 250000.0f};
    ReadFromStoredLayout(stored, material, "PhysicsMaterial2D");
    material.CheckConsistency();
    EXPECT_EQ(0.0f, material.GetFriction());
    EXPECT_EQ(100000.0f, material.GetBounciness());
    material.Reset();
    EXPECT_FLOAT_EQ(0.4f, material.GetFriction());
    EXPECT_EQ(0.0f, material.GetBounciness());
}

TEST_F(Physics2DSimulationTest, OldBodiesLoadTheirLegacyFieldsAndTypeThreeIsStatic)
{
    struct Case
    {
        StoredBody stored;
        int bodyType;
        int constraints;
    };
    // At version 1 the fixed angle flag becomes constraint value 4. At version 3 the kinematic
    // flag decides the type, although the stored type is 0. At version 4 both flags are ignored:
    // with both set, type 3 still loads as static with no constraints. The unknown type -1 falls
    // back to dynamic.
    const Case cases[] = {
        {{1, true, false, 0}, kRigidbodyDynamic, 4},
        {{3, false, true, 0}, kRigidbodyKinematic, 0},
        {{4, true, true, 3}, kRigidbodyStatic, 0},
        {{4, false, false, -1}, kRigidbodyDynamic, 0},
    };
    for (const Case& c : cases)
    {
        Rigidbody2D& body = Body("old", Vector3f(0, 0, 0));
        // The cases are const while StoredBody::Transfer is not a const method, so the reader is
        // given a copy.
        StoredBody stored = c.stored;
        ReadFromStoredLayout(stored, body, "Rigidbody2D");
        body.CheckConsistency();
        EXPECT_EQ(c.bodyType, body.GetBodyType()) << c.stored.version << " " << c.stored.bodyType;
        EXPECT_EQ(c.constraints, body.GetConstraints());
    }
}

// One body is carried through all the stages, so their order matters: the mass left by the clamp
// is the value the refused SetMass must preserve, and the type changes build on the velocity set
// before them.
TEST_F(Physics2DSimulationTest, NewBodyDefaultsMassAndVelocityRules)
{
    Rigidbody2D& body = Body("body", Vector3f(0, 0, 0));
    EXPECT_EQ(1.0f, body.GetMassValue());
    EXPECT_EQ(0.0f, body.GetLinearDrag());
    EXPECT_FLOAT_EQ(0.05f, body.GetAngularDrag());
    EXPECT_EQ(1.0f, body.GetGravityScale());
    EXPECT_TRUE(body.GetSimulated());
    EXPECT_EQ(1, body.GetSleepingMode());
    EXPECT_EQ(kRigidbodyDynamic, body.GetBodyType());
    EXPECT_EQ(0, body.GetConstraints());
    EXPECT_EQ(0, body.GetInterpolation());
    EXPECT_EQ(0, body.GetCollisionDetection());
    // ASSERT rather than EXPECT, because the checks further down call straight through this
    // pointer.
    ASSERT_NE(nullptr, body.GetBody());

    // A mass of zero is raised to the smallest one allowed, 0.0001, and is not refused.
    body.SetMass(0.0f);
    EXPECT_FLOAT_EQ(0.0001f, body.GetMassValue());
    body.SetUseAutoMass(true);
    {
        LogCapture log;
        body.SetMass(5.0f);
        EXPECT_EQ(1, log.Count("Mass cannot be set on the rigid-body when it is using auto-mass."));
    }
    // The body has no collider, so switching to auto-mass left the mass at 0.0001, and the refused
    // 5 did not replace it.
    EXPECT_FLOAT_EQ(0.0001f, body.GetMassValue());

    // A velocity is set first so that the change to static has something to clear.
    body.SetVelocity(Vector2f(3, 4));
    body.SetBodyType(kRigidbodyStatic);
    EXPECT_EQ(0.0f, body.GetVelocity().x);
    {
        LogCapture log;
        body.SetVelocity(Vector2f(1, 1));
        EXPECT_EQ(1, log.Count("Cannot use 'velocity' on a static body."));
    }
    // Back to dynamic, the body must start from rest: neither the (3, 4) it had before nor the
    // refused (1, 1) may return.
    body.SetBodyType(kRigidbodyDynamic);
    EXPECT_EQ(0.0f, body.GetBody()->GetLinearVelocity().x);
    EXPECT_EQ(0.0f, body.GetBody()->GetLinearVelocity().y);

    // A number that names no body type is refused; 3 is the static world body it always was.
    for (int outside : {7, -1, 4})
    {
        // A new capture for each value, so each refusal has to log its own message exactly once.
        LogCapture log;
        body.SetBodyType(outside, true);
        EXPECT_EQ(1, log.Count("Rigidbody2D body type " + std::to_string(outside) +
                               " is not a body type; the body stays as it was."));
        // The component and the Box2D body each report a type of their own, so both are checked; a
        // refusal that changed just one would leave them out of step.
        EXPECT_EQ(kRigidbodyDynamic, body.GetBodyType());
        EXPECT_EQ(zorva2d::b2_dynamicBody, body.GetBody()->GetType());
    }
    body.SetBodyType(3);
    EXPECT_EQ(kRigidbodyStatic, body.GetBodyType());
}

// The order of the steps is the test: the same negative time is accepted while the default scene
// has no body and refused once it has one.
TEST_F(Physics2DSimulationTest, SimulateRefusesNegativeStepsExceptOnAnEmptyWorld)
{
    PhysicsScene2D& scene = DefaultScene();
    EXPECT_EQ(0, scene.GetHandle());
    {
        LogCapture log;
        // With nothing to simulate the call succeeds and logs nothing, even for a negative time.
        EXPECT_TRUE(Manager().Simulate(scene, -0.01f));
        EXPECT_TRUE(log.Entries().empty());
    }
    Body("body", Vector3f(0, 0, 0));
    // Zero is not negative, so it is accepted with a body present.
    EXPECT_TRUE(Manager().Simulate(scene, 0.0f));
    LogCapture log;
    EXPECT_FALSE(Manager().Simulate(scene, -0.01f));
    EXPECT_EQ(1, log.Count("2D Physics Simulate(...) was called with a negative time.  This is not supported "
                           "therefore the simulation was not run."));
    // Setting the flag by hand puts the scene in the state it has during a step, as a callback
    // would see it. The time is a valid 0.02, so the flag alone causes the refusal, and it must be
    // cleared again or the scene would go on refusing to step.
    scene.m_Simulating = true;
    EXPECT_FALSE(Manager().Simulate(scene, 0.02f));
    scene.m_Simulating = false;
    EXPECT_EQ(1, log.Count("2D Physics Simulate(...) was called from a physics callback."));
}

// Checks the acceleration through the transform alone. Each step adds g x dt to the speed, so each
// drop is longer than the one before by g x dt x dt = 9.81 x 0.0004 = 0.003924: about 0.0039 in
// the first step, 0.0078 in the second.
TEST_F(Physics2DSimulationTest, BodyFallsUnderGravityAndTheTransformFollows)
{
    Rigidbody2D& body = Body("body", Vector3f(1, 2, 5));
    PhysicsScene2D& scene = DefaultScene();
    float last = 2.0f, lastDrop = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_TRUE(Manager().Simulate(scene, 0.02f));
        const Vector3f position = body.GetTransformRef().GetPosition();
        EXPECT_FLOAT_EQ(1.0f, position.x);
        // The 2D step has no depth, so the write-back must keep the z the transform already had.
        EXPECT_FLOAT_EQ(5.0f, position.z);
        const float drop = last - position.y;
        // The first drop has no earlier drop to be compared with.
        if (i > 0)
        {
            // The tolerance is about a fortieth of the expected 0.003924: wide enough for float
            // rounding, too narrow to hide a missing gravity step.
            EXPECT_NEAR(9.81f * 0.02f * 0.02f, drop - lastDrop, 1e-4f) << i;
        }
        lastDrop = drop;
        last = position.y;
    }
}

TEST_F(Physics2DSimulationTest, BodyWhosePoseBecameNaNReappearsAtTheOriginAtRest)
{
    Rigidbody2D& body = Body("body", Vector3f(3, 4, 5));
    // Without gravity, the second step can leave the body in place only if its velocities were
    // really cleared.
    body.SetGravityScale(0.0f);
    // Given a turn as well, so the test can tell whether the recovery clears the angular velocity
    // along with the linear one.
    body.GetBody()->SetAngularVelocity(1.5f);
    // One NaN component is enough: integrating it makes the x of the pose NaN during the step.
    // Both x and y are then put to 0, although y was finite, and z keeps its 5.
    body.SetVelocity(Vector2f(std::numeric_limits<float>::quiet_NaN(), 1.0f));
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    const Vector3f position = body.GetTransformRef().GetPosition();
    EXPECT_EQ(0.0f, position.x);
    EXPECT_EQ(0.0f, position.y);
    EXPECT_EQ(5.0f, position.z);
    EXPECT_EQ(Vector2f(0, 0), body.GetVelocity());
    EXPECT_EQ(0.0f, body.GetAngularVelocity());
    // At rest: the next step leaves it where it is.
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    EXPECT_EQ(0.0f, body.GetTransformRef().GetPosition().x);
    EXPECT_EQ(0.0f, body.GetTransformRef().GetPosition().y);
}

TEST_F(Physics2DSimulationTest, TwoMovePositionsReachTheSecondTargetAndKeepTheOldVelocity)
{
    Rigidbody2D& body = Body("body", Vector3f(0, 0, 0));
    body.SetGravityScale(0.0f);
    body.SetVelocity(Vector2f(1, 0));
    // The second call replaces the first target while the move is still pending. It must not take
    // the velocity of the first move for the body's own, or the wrong one would come back after
    // the step.
    body.MovePosition(Vector2f(5, 5));
    body.MovePosition(Vector2f(2, 3));
    // Set during a pending move, this becomes the velocity the body has afterwards and does not
    // disturb the move: the body still lands on (2, 3), not on the 0.14 that 7 units a second
    // would cover in 0.02 s.
    body.SetVelocity(Vector2f(7, 0));
    EXPECT_EQ(7.0f, body.GetVelocity().x);
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    EXPECT_NEAR(2.0f, body.GetBody()->GetPosition().x, 1e-4f);
    EXPECT_NEAR(3.0f, body.GetBody()->GetPosition().y, 1e-4f);
    EXPECT_EQ(7.0f, body.GetVelocity().x);
    // Covering (2, 3) in one step means a speed of about (100, 150). The Box2D body has to be back
    // at 7, or it would fly on in the next step.
    EXPECT_EQ(7.0f, body.GetBody()->GetLinearVelocity().x);
}

TEST_F(Physics2DSimulationTest, SleepModeTwoSleepsOnlyAMotionlessBody)
{
    Rigidbody2D& still = Body("still", Vector3f(0, 0, 0));
    Rigidbody2D& moving = Body("moving", Vector3f(3, 0, 0));
    // Very slow but not zero: sleep mode 2 accepts only a body with no motion at all.
    moving.SetVelocity(Vector2f(0.001f, 0.0f));
    still.SetSleepMode(2);
    moving.SetSleepMode(2);
    EXPECT_TRUE(still.IsSleeping());
    EXPECT_FALSE(moving.IsSleeping());
    // Neither a change of 0.0000005 nor turning gravity off altogether wakes the sleeping body.
    still.SetGravityScale(1.0000005f);
    EXPECT_TRUE(still.IsSleeping());
    still.SetGravityScale(0.0f);
    EXPECT_TRUE(still.IsSleeping());
}
// The module's interface is the manager; a ray finds a box through the scene handle of its game object,
// and the hit names the game object of the body the box moves with. A scene that is not there has nothing.
TEST_F(Physics2DSimulationTest, PublishedInterfaceFindsABoxAndItsBodyThroughTheSceneHandle)
{
    // The cast gives both sides the interface's pointer type, so the comparison holds even if the
    // interface is not the manager's first base.
    ASSERT_EQ(static_cast<IPhysics2D*>(&Manager()), GetIPhysics2D());
    Rigidbody2D& body = Body("body", Vector3f(3, 0, 0));
    body.SetBodyType(kRigidbodyKinematic);
    GameObject& child = NewGameObject("box");
    m_Objects.push_back(&child);
    // The child gets its parent before it gets its collider, so the box finds the body above it
    // when it is added.
    child.QueryComponent<Transform>()->SetParent(&body.GetTransformRef());
    child.QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 0));
    AddComponent<BoxCollider2D>(child).SetSize(Vector2f(1, 1));
    IPhysics2D& physics = *GetIPhysics2D();
    const PhysicsSceneHandle2D scene = physics.GetPhysicsSceneHandle(child);
    EXPECT_EQ(0, scene);
    EXPECT_TRUE(physics.IsDefaultPhysicsScene(scene));
    RaycastHit2D hit{};
    // The ray runs along z and meets the plane at (3, 0), the middle of a box that spans 2.5 to
    // 3.5 in x. The last query, at x = 5, passes 1.5 units beside its edge.
    const Ray ray(Vector3f(3, 0, -10), Vector3f(0, 0, 1));
    ASSERT_TRUE(physics.GetRayIntersection(scene, ray, ~0u, hit, 100.0f));
    // The collider sits on the child, but the hit has to lead to the object that carries the rigid
    // body.
    EXPECT_EQ(&body.GetGameObject(), physics.GetColliderBodyGameObject(hit));
    EXPECT_TRUE(physics.IsRigidbodyKinematic(body));
    EXPECT_FALSE(physics.GetRayIntersection(7, ray, ~0u, hit, 100.0f));
    EXPECT_FALSE(physics.GetRayIntersection(scene, Ray(Vector3f(5, 0, -10), Vector3f(0, 0, 1)), ~0u, hit, 100.0f));
}

// A script's move reaches the body at the next sync, and the blend starts again from there.
TEST_F(Physics2DSimulationTest, ScriptMoveReachesTheBodyAtTheNextSyncAndRestartsTheBlend)
{
    Rigidbody2D& body = Body("body", Vector3f(0, 0, 0));
    body.SetGravityScale(0.0f);
    body.SetInterpolation(1);
    // At 1 unit a second the two steps bring the body to 2 x 0.02 = 0.04, the position the first
    // sync must leave alone.
    body.SetVelocity(Vector2f(1, 0));
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    EXPECT_TRUE(body.GetPoses().previousValid);
    // The simulation has just written the transform itself. If this sync took that for a script's
    // move, it would teleport the body and throw away the pose the blend needs.
    Manager().SyncTransforms();
    EXPECT_NEAR(0.04f, body.GetBody()->GetPosition().x, 1e-5f) << "the write-back is no move";
    body.GetTransformRef().SetPosition(Vector3f(10, 4, 0));
    Manager().SyncTransforms();
    EXPECT_FLOAT_EQ(10.0f, body.GetBody()->GetPosition().x);
    EXPECT_FLOAT_EQ(4.0f, body.GetBody()->GetPosition().y);
    // Both poses now hold the new place, so no frame can show the body sliding from 0.04 to 10.
    EXPECT_FALSE(body.GetPoses().previousValid);
    EXPECT_FLOAT_EQ(10.0f, body.GetPoses().previous.position.x);
    EXPECT_FLOAT_EQ(10.0f, body.GetPoses().current.position.x);
}

// A body deeper than the lists reach goes in the last one and still falls.
TEST_F(Physics2DSimulationTest, BodyNestedSeventyDeepUpdatesInTheLastList)
{
    Transform* parent = nullptr;
    for (int i = 0; i < 70; ++i)
    {
        GameObject& go = NewGameObject("link");
        m_Objects.push_back(&go);
        // The first link gets a null parent and becomes the root; each later one hangs under the
        // link before it.
        go.QueryComponent<Transform>()->SetParent(parent);
        parent = go.QueryComponent<Transform>();
    }
    GameObject& go = NewGameObject("deep");
    m_Objects.push_back(&go);
    go.QueryComponent<Transform>()->SetParent(parent);
    // Added once the whole chain stands above it, so its depth counts all 70 ancestors. No link
    // has a body of its own, so only this one falls.
    Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
    // The depth is held to the last valid index; used unclamped, a depth past the count would
    // reach outside the lists.
    EXPECT_EQ(PhysicsScene2D::kDepthListCount - 1, body.GetDepthListIndex());
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    EXPECT_LT(body.GetTransformRef().GetPosition().y, 0.0f);
}
// A kinematic body under a moving body is carried: its body follows the transform the parent moved.
TEST_F(Physics2DSimulationTest, KinematicBodyUnderAFallingBodyFollowsItsTransform)
{
    Rigidbody2D& parent = Body("parent", Vector3f(0, 0, 0));
    GameObject& go = NewGameObject("carried");
    m_Objects.push_back(&go);
    go.QueryComponent<Transform>()->SetParent(&parent.GetTransformRef());
    go.QueryComponent<Transform>()->SetPosition(Vector3f(2, 1, 0));
    // Added after the transform has its parent, so that the body above can be found and recorded
    // as the parent body.
    Rigidbody2D& carried = AddComponent<Rigidbody2D>(go);
    carried.SetBodyType(kRigidbodyKinematic);
    EXPECT_EQ(&parent, carried.GetParentBody());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    const float parentY = parent.GetBody()->GetPosition().y;
    EXPECT_LT(parentY, 0.0f);
    // After three steps the parent has fallen about 0.003924 x (1 + 2 + 3) = 0.0235, so the
    // carried body should stand near 0.9765, still 1 above it.
    EXPECT_NEAR(1.0f + parentY, carried.GetBody()->GetPosition().y, 1e-5f);
    EXPECT_NEAR(2.0f, carried.GetBody()->GetPosition().x, 1e-5f);
    // The transform must take the parent's movement once. Applied a second time, it would stand at
    // 1 + 2 x parentY, near 0.953.
    EXPECT_NEAR(1.0f + parentY, carried.GetTransformRef().GetPosition().y, 1e-5f);
}
// A scene with a local 2D physics mode has a 2D scene of its own for its objects, gone when it unloads;
// a scene without one shares the default scene.
TEST_F(Physics2DSimulationTest, SceneWithLocalPhysicsModeHasItsOwn2DSceneUntilItUnloads)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* shared = scenes.CreateScene(0);
    EXPECT_EQ(ZorvaScene::kNoPhysicsScene, shared->GetPhysicsScene2DHandle());
    ZorvaScene* local = scenes.CreateScene(1);
    const PhysicsSceneHandle2D handle = local->GetPhysicsScene2DHandle();
    EXPECT_GT(handle, 0);
    ASSERT_NE(nullptr, Manager().GetPhysicsScene(handle));
    ZorvaScene* previous = scenes.GetActiveScene();
    // New game objects go into the active scene, so the local one has to be active before the
    // object is made.
    ASSERT_TRUE(scenes.SetActiveScene(*local));
    // Left out of m_Objects on purpose: the object goes with its scene, and TearDown must not
    // destroy it again.
    GameObject& go = NewGameObject("local");
    EXPECT_EQ(handle, Manager().GetPhysicsSceneHandle(go));
    EXPECT_TRUE(scenes.UnloadSceneSync(*local, 0));
    EXPECT_EQ(nullptr, Manager().GetPhysicsScene(handle));
    // Unloading the local scene removes its own 2D scene and must leave the default one, handle 0,
    // in place.
    EXPECT_NE(nullptr, Manager().GetPhysicsScene(0));
    if (previous != nullptr)
        scenes.SetActiveScene(*previous);
    // The last loaded scene cannot be unloaded; it is taken out of the list as it is.
    shared->DestroyLevelManagers();
    scenes.RemoveScene(*shared);
}
} // namespace

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"

#include <cmath>
#include <cstring>

namespace
{
// The injected clock and what the wrapped fixed-update system saw.
double s_Clock = 0.0;
// Handed to the time manager as a plain function pointer, so the time it returns has to live in a
// static. Time passes only when Frame moves s_Clock.
double Clock()
{
    return s_Clock;
}
PlayerLoopFunction s_Physics2DFixedUpdate = nullptr;
int s_FixedSteps = 0;
double s_LastStepTime = 0.0;
// Stands in the loop in place of the real system: it counts the call, notes the fixed time of the
// step and then forwards to the real one. It counts calls, not simulated steps, so the count rises
// even when automatic simulation is off.
void CountedPhysics2DFixedUpdate()
{
    ++s_FixedSteps;
    s_LastStepTime = GetTimeManager().GetFixedTime();
    s_Physics2DFixedUpdate();
}
// Looks the manager up at each call, so it updates whichever one is in the slot, here the one
// SetUp installs.
void UpdateTime()
{
    GetTimeManager().Update();
}

// The player loop with only the time update and the two 2D physics systems, on the injected clock at a fixed
// step of 0.02 s, the world playing.
class Physics2DPlayerLoopTest : public Physics2DSimulationTest
{
protected:
    void SetUp() override
    {
        Physics2DSimulationTest::SetUp();
        // The loop is built afresh from the callbacks below.
        CleanupPlayerLoop();
        // The table is copied before it is cleared: the copy supplies the real 2D systems below
        // and puts the table back in TearDown.
        std::memcpy(&m_Saved, &GetPlayerLoopCallbacks(), sizeof(m_Saved));
        std::memset(&GetPlayerLoopCallbacks(), 0, sizeof(PlayerLoopCallbacks));
        PlayerLoopFunction* systems = GetPlayerLoopCallbacks().systems;
        // Taken from the saved copy, because the live entry has just been zeroed.
        s_Physics2DFixedUpdate = m_Saved.systems[kPlayerLoop_FixedUpdate_Physics2DFixedUpdate];
        systems[kPlayerLoop_Initialization_PlayerUpdateTime] = &UpdateTime;
        systems[kPlayerLoop_FixedUpdate_Physics2DFixedUpdate] = &CountedPhysics2DFixedUpdate;
        systems[kPlayerLoop_PreUpdate_Physics2DUpdate] = m_Saved.systems[kPlayerLoop_PreUpdate_Physics2DUpdate];
        s_Clock = 0.0;
        s_FixedSteps = 0;
        // The clock goes in before the time manager is created and reset, so the manager never
        // takes a reading from real time.
        TimeManager::SetRealTimeSource(&Clock);
        // The managers already in the slots are only set aside, not destroyed; TearDown puts the
        // same objects back.
        m_SavedTime = GetManagerPtrFromContext(ManagerContext::kTimeManager);
        m_Time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
        m_Time->SetFixedDeltaTime(0.02f);
        m_Time->ResetTime(true);
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings);
        // Settings of the test's own, so switching automatic simulation off does not touch the
        // project's.
        m_Settings = CreateObjectFromCode<Physics2DSettings>(kDefaultAwakeFromLoad);
        m_Settings->Reset();
        SetManagerInSlot(ManagerContext::kPhysics2DSettings, m_Settings);
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        // The start-up frames take the time manager's first steps.
        PlayerLoop();
        PlayerLoop();
        // Steps taken by the start-up frames are dropped, so the tests count from zero before they
        // add a body.
        s_FixedSteps = 0;
        ASSERT_TRUE(s_Physics2DFixedUpdate != nullptr);
    }
    // Undoes SetUp. Each saved manager returns to its slot before the test's own is destroyed, so
    // a slot never points at a destroyed object. The fixture's objects go last, after the engine's
    // managers and callbacks are back.
    void TearDown() override
    {
        SetIsWorldPlaying(m_WasPlaying);
        CleanupPlayerLoop();
        SetManagerInSlot(ManagerContext::kPhysics2DSettings, m_SavedSettings);
        DestroyObjectHighLevel(m_Settings);
        SetManagerInSlot(ManagerContext::kTimeManager, m_SavedTime);
        DestroyObjectHighLevel(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        std::memcpy(&GetPlayerLoopCallbacks(), &m_Saved, sizeof(m_Saved));
        Physics2DSimulationTest::TearDown();
    }
    // Moves the clock and runs the loop once. One frame may hold no fixed step, one or several: at
    // 1/30 s over 0.02 s steps it is one or two.
    void Frame(double seconds)
    {
        s_Clock += seconds;
        PlayerLoop();
    }

    PlayerLoopCallbacks m_Saved;
    TimeManager* m_Time = nullptr;
    Physics2DSettings* m_Settings = nullptr;
    Object* m_SavedTime = nullptr;
    Object* m_SavedSettings = nullptr;
    bool m_WasPlaying = false;
};
} // namespace

// 1/30 s frames over 0.02 s steps: between steps an interpolating body moving at 1 unit a second stands at
// fraction x current + (1 - fraction) x previous, the fraction being the time since the last step over 0.02.
TEST_F(Physics2DPlayerLoopTest, InterpolatingBodyBlendsItsLastTwoStepsByTheFrameFraction)
{
    Rigidbody2D& body = Body("body", Vector3f(0, 0, 0));
    body.SetGravityScale(0.0f);
    body.SetInterpolation(1);
    body.SetVelocity(Vector2f(1, 0));
    int blended = 0;
    for (int frame = 0; frame < 12; ++frame)
    {
        Frame(1.0 / 30.0);
        // Before the second step there are no two stepped poses to blend.
        if (s_FixedSteps < 2)
            continue;
        // At 1 unit a second, n steps bring the body to 0.02 x n. With 3 steps done and 0.01 s
        // gone since the last, the fraction is 0.5 and x lies halfway between 0.04 and 0.06, at
        // 0.05.
        const double current = 0.02 * s_FixedSteps;
        const double previous = 0.02 * (s_FixedSteps - 1);
        const double fraction = std::min(1.0, (m_Time->GetCurTime() - s_LastStepTime) / 0.02);
        const float x = body.GetTransformRef().GetPosition().x;
        EXPECT_NEAR(fraction * current + (1.0 - fraction) * previous, x, 1e-4) << "frame " << frame;
        // Near 0 or 1 the blend is almost the same as a plain stepped pose, so only frames well
        // between two steps count as proof of interpolation.
        if (fraction > 0.1 && fraction < 0.9)
            ++blended;
    }
    // Twelve frames cover 0.4 s, room for 20 steps; asking for 15 leaves slack for how the time
    // manager starts.
    EXPECT_GE(s_FixedSteps, 15);
    EXPECT_GE(blended, 3) << "some frames fall between steps";
}

// With automatic simulation off the fixed-update system steps nothing while the world plays; when it does not
// play the system only brings moved transforms to their bodies.
TEST_F(Physics2DPlayerLoopTest, AutomaticSimulationOffStepsNothingAndOnlySyncsWhenNotPlaying)
{
    m_Settings->SetAutoSimulation(false);
    Rigidbody2D& body = Body("body", Vector3f(0, 3, 0));
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.02);
    // The system did run during these frames, so the unmoved body shows that it chose not to step.
    EXPECT_GE(s_FixedSteps, 4);
    EXPECT_FLOAT_EQ(3.0f, body.GetBody()->GetPosition().y);
    EXPECT_FLOAT_EQ(3.0f, body.GetTransformRef().GetPosition().y);
    // The transform moves while the world still plays; the move stays waiting through the next
    // frame and reaches the body only once playing stops.
    body.GetTransformRef().SetPosition(Vector3f(2, 1, 0));
    Frame(0.02);
    EXPECT_FLOAT_EQ(3.0f, body.GetBody()->GetPosition().y) << "nothing synced while playing";
    SetIsWorldPlaying(false);
    Frame(0.02);
    EXPECT_FLOAT_EQ(2.0f, body.GetBody()->GetPosition().x);
    EXPECT_FLOAT_EQ(1.0f, body.GetBody()->GetPosition().y);
    // A step would have given the body a downward speed from gravity, so zero tells a plain sync
    // from a step.
    EXPECT_FLOAT_EQ(0.0f, body.GetBody()->GetLinearVelocity().y) << "and stepped nothing";
    m_Settings->SetAutoSimulation(true);
    SetIsWorldPlaying(true);
    Frame(0.02);
    EXPECT_LT(body.GetTransformRef().GetPosition().y, 1.0f) << "automatic simulation on steps again";
}

// The rotation moves and turns, the teleport, the simulated switch and the re-applied settings of an
// activation.
TEST_F(Physics2DSimulationTest, RotationMovesTorquesTeleportsAndTheSimulatedSwitch)
{
    Rigidbody2D& body = Body("body", Vector3f(1, 2, 0));
    body.SetGravityScale(0.0f);
    PhysicsScene2D& scene = DefaultScene();
    // As with positions, the later target wins: the body ends at 45, not at 90.
    body.MoveRotation(90.0f);
    body.MoveRotation(45.0f);
    EXPECT_FLOAT_EQ(0.0f, body.GetAngularVelocity()) << "the saved velocity while the move is pending";
    ASSERT_TRUE(Manager().Simulate(scene, 0.02f));
    EXPECT_NEAR(45.0f, body.GetRotation(), 1e-3f);
    EXPECT_FLOAT_EQ(0.0f, body.GetAngularVelocity());
    // After the move the Box2D body must carry the default angular drag of 0.05 again.
    EXPECT_FLOAT_EQ(0.05f, body.GetBody()->GetAngularDamping());
    // The short way round: from 45 to -135 + 360 is a turn of -180 at most.
    body.MoveRotation(45.0f + 350.0f);
    ASSERT_TRUE(Manager().Simulate(scene, 0.02f));
    // The target 395 lies 350 degrees ahead of 45, which is the same as 10 degrees back, so the
    // body ends at 35.
    EXPECT_NEAR(35.0f, body.GetRotation(), 1e-3f);

    // Turned 35 degrees, a relative impulse along x pushes along the turned axis.
    body.AddRelativeForce(Vector2f(1, 0), 1);
    // Degrees to radians. An impulse of 1 on a mass of 1 gives a speed of 1, split along the
    // turned axis into about 0.819 in x and 0.574 in y.
    const float angle = 35.0f * 0.017453292f;
    EXPECT_NEAR(std::cos(angle), body.GetVelocity().x, 1e-4f);
    EXPECT_NEAR(std::sin(angle), body.GetVelocity().y, 1e-4f);
    body.AddTorque(2.0f, 1);
    // The Box2D body works in radians and the component in degrees, hence the factor 57.29578 on
    // impulse over inertia.
    EXPECT_NEAR(2.0f / body.GetBody()->GetInertia() * 57.29578f, body.GetAngularVelocity(), 1e-3f);

    // The y of -2000000 is held at the world limit of -1000000. A teleport keeps the rotation and
    // drops the previous pose, so nothing blends across the jump.
    body.SetPosition(Vector2f(5, -2000000));
    EXPECT_FLOAT_EQ(5.0f, body.GetPosition().x);
    EXPECT_FLOAT_EQ(-1000000.0f, body.GetPosition().y);
    EXPECT_NEAR(35.0f, body.GetRotation(), 1e-3f);
    EXPECT_FALSE(body.GetPoses().previousValid);

    body.SetSimulated(false, false);
    EXPECT_FALSE(body.GetBody()->IsActive());
    body.GetTransformRef().SetPositionAndRotation(Vector3f(7, 8, 0), Quaternionf::identity());
    // Switching back on takes the pose from the transform, which moved while the body was off:
    // position (7, 8) and angle 0 in place of the old 35 degrees.
    body.SetSimulated(true, true);
    EXPECT_TRUE(body.GetBody()->IsActive());
    EXPECT_FLOAT_EQ(7.0f, body.GetBody()->GetPosition().x);
    EXPECT_FLOAT_EQ(8.0f, body.GetBody()->GetPosition().y);
    EXPECT_NEAR(0.0f, body.GetBody()->GetAngle(), 1e-6f);

    Rigidbody2D& still = Body("still", Vector3f(0, 0, 0));
    still.MoveRotation(10.0f);
    // The type changes with a rotation move still pending, and that move must be dropped because a
    // static body cannot carry it out.
    still.SetBodyType(kRigidbodyStatic);
    LogCapture log;
    still.MoveRotation(10.0f);
    EXPECT_EQ(1, log.Count("Cannot use 'MoveRotation' on a static body."));
    EXPECT_FALSE(still.GetPoses().moveRotationPending) << "the type change ended the pending move";
}

// An activation gives the body its stored settings again and its sleep state by the sleeping mode.
TEST_F(Physics2DSimulationTest, ActivationReappliesTheStoredSettingsAndTheSleepState)
{
    struct Case
    {
        int sleepingMode;
        int bodyType;
        bool asleep;
    };
    // Mode 0 and mode 1 start a dynamic body awake and mode 2 starts it asleep. Under mode 1 the
    // type decides as well: static sleeps, kinematic is awake.
    const Case cases[] = {{0, kRigidbodyDynamic, false}, {1, kRigidbodyDynamic, false}, {2, kRigidbodyDynamic, true},
                          {1, kRigidbodyStatic, true}, {1, kRigidbodyKinematic, false}};
    for (const Case& c : cases)
    {
        Rigidbody2D& body = Body("body", Vector3f(0, 0, 0));
        body.SetBodyType(c.bodyType);
        body.SetSleepMode(c.sleepingMode);
        // For the dynamic and kinematic cases this is the opposite of the expected state, so the
        // check passes only if the activation sets the sleep state itself.
        body.GetBody()->SetAwake(c.sleepingMode == 2);
        // Damping and gravity scale are written straight to the Box2D body, behind the component's
        // back. The component still holds 0 and 1, and the activation must put those back.
        body.GetBody()->SetLinearDamping(3.0f);
        body.GetBody()->SetGravityScale(4.0f);
        body.AwakeFromLoad(kActivateAwakeFromLoad);
        EXPECT_EQ(c.asleep, body.IsSleeping()) << c.sleepingMode << " " << c.bodyType;
        EXPECT_FLOAT_EQ(0.0f, body.GetBody()->GetLinearDamping());
        EXPECT_FLOAT_EQ(1.0f, body.GetBody()->GetGravityScale());
    }
}
