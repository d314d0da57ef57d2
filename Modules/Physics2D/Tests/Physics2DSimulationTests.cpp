// The 2D settings' and materials' stored forms, the rigid body's defaults and refusals, and the manager's
// step: its refusals, the fall under gravity written back to the transform.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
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

namespace
{
// An older settings asset: only the fields the case stores.
struct StoredSettings
{
    int version = 4;
    bool withAutoSync = false;
    bool autoSync = false;
    bool withPenetration = false;
    float penetration = 0.0f;
    int32_t velocityIterations = 8;
    int32_t jobOption = 100;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(velocityIterations, "m_VelocityIterations");
        if (withPenetration)
            transfer.Transfer(penetration, "m_MinPenetrationForPenalty");
        PhysicsJobOptions2D jobs;
        jobs.m_NewContactsPerJob = jobOption;
        transfer.Transfer(jobs, "m_JobOptions");
        if (withAutoSync)
            transfer.Transfer(autoSync, "m_AutoSyncTransforms");
    }
};

struct StoredMaterial
{
    float friction, bounciness;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(friction, "friction");
        transfer.Transfer(bounciness, "bounciness");
    }
};

struct StoredBody
{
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

class Physics2DSimulationTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        for (Object* object : m_Assets)
            DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    Rigidbody2D& Body(const char* name, Vector3f position)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        return AddComponent<Rigidbody2D>(go);
    }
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

    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};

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
        Physics2DSettings& settings = Asset<Physics2DSettings>();
        ReadFromStoredLayout(c.stored, settings, "Physics2DSettings");
        settings.CheckConsistency();
        EXPECT_EQ(c.autoSync, settings.GetAutoSyncTransforms()) << c.stored.version;
        EXPECT_FLOAT_EQ(c.contactOffset, settings.GetDefaultContactOffset());
        EXPECT_EQ(c.velocityIterations, settings.GetVelocityIterations());
        EXPECT_EQ(c.jobOption, settings.GetJobOptions().m_NewContactsPerJob);
    }
}

TEST_F(Physics2DSimulationTest, LayerOutsideTheMatrixLogsAndCollides)
{
    Physics2DSettings& settings = Asset<Physics2DSettings>();
    settings.Reset();
    LogCapture log;
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(3, 32));
    EXPECT_EQ(1, log.Count("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"));
    EXPECT_FALSE(settings.GetIgnoreLayerCollision(0, 31));
}

TEST_F(Physics2DSimulationTest, MaterialsClampAndReset)
{
    PhysicsMaterial2D& material = Asset<PhysicsMaterial2D>();
    StoredMaterial stored{-1.0f, 250000.0f};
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
    const Case cases[] = {
        {{1, true, false, 0}, kRigidbodyDynamic, 4},
        {{3, false, true, 0}, kRigidbodyKinematic, 0},
        {{4, true, true, 3}, kRigidbodyStatic, 0},
        {{4, false, false, -1}, kRigidbodyDynamic, 0},
    };
    for (const Case& c : cases)
    {
        Rigidbody2D& body = Body("old", Vector3f(0, 0, 0));
        StoredBody stored = c.stored;
        ReadFromStoredLayout(stored, body, "Rigidbody2D");
        body.CheckConsistency();
        EXPECT_EQ(c.bodyType, body.GetBodyType()) << c.stored.version << " " << c.stored.bodyType;
        EXPECT_EQ(c.constraints, body.GetConstraints());
    }
}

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
    ASSERT_NE(nullptr, body.GetBody());

    body.SetMass(0.0f);
    EXPECT_FLOAT_EQ(0.0001f, body.GetMassValue());
    body.SetUseAutoMass(true);
    {
        LogCapture log;
        body.SetMass(5.0f);
        EXPECT_EQ(1, log.Count("Mass cannot be set on the rigid-body when it is using auto-mass."));
    }
    EXPECT_FLOAT_EQ(0.0001f, body.GetMassValue());

    body.SetVelocity(Vector2f(3, 4));
    body.SetBodyType(kRigidbodyStatic);
    EXPECT_EQ(0.0f, body.GetVelocity().x);
    {
        LogCapture log;
        body.SetVelocity(Vector2f(1, 1));
        EXPECT_EQ(1, log.Count("Cannot use 'velocity' on a static body."));
    }
    body.SetBodyType(kRigidbodyDynamic);
    EXPECT_EQ(0.0f, body.GetBody()->GetLinearVelocity().x);
    EXPECT_EQ(0.0f, body.GetBody()->GetLinearVelocity().y);
}

TEST_F(Physics2DSimulationTest, SimulateRefusesNegativeStepsExceptOnAnEmptyWorld)
{
    PhysicsScene2D& scene = DefaultScene();
    EXPECT_EQ(0, scene.GetHandle());
    {
        LogCapture log;
        EXPECT_TRUE(Manager().Simulate(scene, -0.01f));
        EXPECT_TRUE(log.Entries().empty());
    }
    Body("body", Vector3f(0, 0, 0));
    EXPECT_TRUE(Manager().Simulate(scene, 0.0f));
    LogCapture log;
    EXPECT_FALSE(Manager().Simulate(scene, -0.01f));
    EXPECT_EQ(1, log.Count("2D Physics Simulate(...) was called with a negative time.  This is not supported "
                           "therefore the simulation was not run."));
    scene.m_Simulating = true;
    EXPECT_FALSE(Manager().Simulate(scene, 0.02f));
    scene.m_Simulating = false;
    EXPECT_EQ(1, log.Count("2D Physics Simulate(...) was called from a physics callback."));
}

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
        EXPECT_FLOAT_EQ(5.0f, position.z);
        const float drop = last - position.y;
        if (i > 0)
        {
            EXPECT_NEAR(9.81f * 0.02f * 0.02f, drop - lastDrop, 1e-4f) << i;
        }
        lastDrop = drop;
        last = position.y;
    }
}

TEST_F(Physics2DSimulationTest, TwoMovePositionsReachTheSecondTargetAndKeepTheOldVelocity)
{
    Rigidbody2D& body = Body("body", Vector3f(0, 0, 0));
    body.SetGravityScale(0.0f);
    body.SetVelocity(Vector2f(1, 0));
    body.MovePosition(Vector2f(5, 5));
    body.MovePosition(Vector2f(2, 3));
    body.SetVelocity(Vector2f(7, 0));
    EXPECT_EQ(7.0f, body.GetVelocity().x);
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    EXPECT_NEAR(2.0f, body.GetBody()->GetPosition().x, 1e-4f);
    EXPECT_NEAR(3.0f, body.GetBody()->GetPosition().y, 1e-4f);
    EXPECT_EQ(7.0f, body.GetVelocity().x);
    EXPECT_EQ(7.0f, body.GetBody()->GetLinearVelocity().x);
}

TEST_F(Physics2DSimulationTest, SleepModeTwoSleepsOnlyAMotionlessBody)
{
    Rigidbody2D& still = Body("still", Vector3f(0, 0, 0));
    Rigidbody2D& moving = Body("moving", Vector3f(3, 0, 0));
    moving.SetVelocity(Vector2f(0.001f, 0.0f));
    still.SetSleepMode(2);
    moving.SetSleepMode(2);
    EXPECT_TRUE(still.IsSleeping());
    EXPECT_FALSE(moving.IsSleeping());
    still.SetGravityScale(1.0000005f);
    EXPECT_TRUE(still.IsSleeping());
    still.SetGravityScale(0.0f);
    EXPECT_TRUE(still.IsSleeping());
}
// The module's interface is the manager; a ray finds a box through the scene handle of its game object,
// and the hit names the game object of the body the box moves with. A scene that is not there has nothing.
TEST_F(Physics2DSimulationTest, PublishedInterfaceFindsABoxAndItsBodyThroughTheSceneHandle)
{
    ASSERT_EQ(static_cast<IPhysics2D*>(&Manager()), GetIPhysics2D());
    Rigidbody2D& body = Body("body", Vector3f(3, 0, 0));
    body.SetBodyType(kRigidbodyKinematic);
    GameObject& child = NewGameObject("box");
    m_Objects.push_back(&child);
    child.QueryComponent<Transform>()->SetParent(&body.GetTransformRef());
    child.QueryComponent<Transform>()->SetPosition(Vector3f(3, 0, 0));
    AddComponent<BoxCollider2D>(child).SetSize(Vector2f(1, 1));
    IPhysics2D& physics = *GetIPhysics2D();
    const PhysicsSceneHandle2D scene = physics.GetPhysicsSceneHandle(child);
    EXPECT_EQ(0, scene);
    EXPECT_TRUE(physics.IsDefaultPhysicsScene(scene));
    RaycastHit2D hit{};
    const Ray ray(Vector3f(3, 0, -10), Vector3f(0, 0, 1));
    ASSERT_TRUE(physics.GetRayIntersection(scene, ray, ~0u, hit, 100.0f));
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
    body.SetVelocity(Vector2f(1, 0));
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    EXPECT_TRUE(body.GetPoses().previousValid);
    Manager().SyncTransforms();
    EXPECT_NEAR(0.04f, body.GetBody()->GetPosition().x, 1e-5f) << "the write-back is no move";
    body.GetTransformRef().SetPosition(Vector3f(10, 4, 0));
    Manager().SyncTransforms();
    EXPECT_FLOAT_EQ(10.0f, body.GetBody()->GetPosition().x);
    EXPECT_FLOAT_EQ(4.0f, body.GetBody()->GetPosition().y);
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
        go.QueryComponent<Transform>()->SetParent(parent);
        parent = go.QueryComponent<Transform>();
    }
    GameObject& go = NewGameObject("deep");
    m_Objects.push_back(&go);
    go.QueryComponent<Transform>()->SetParent(parent);
    Rigidbody2D& body = AddComponent<Rigidbody2D>(go);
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
    Rigidbody2D& carried = AddComponent<Rigidbody2D>(go);
    carried.SetBodyType(kRigidbodyKinematic);
    EXPECT_EQ(&parent, carried.GetParentBody());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Manager().Simulate(DefaultScene(), 0.02f));
    const float parentY = parent.GetBody()->GetPosition().y;
    EXPECT_LT(parentY, 0.0f);
    EXPECT_NEAR(1.0f + parentY, carried.GetBody()->GetPosition().y, 1e-5f);
    EXPECT_NEAR(2.0f, carried.GetBody()->GetPosition().x, 1e-5f);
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
    ASSERT_TRUE(scenes.SetActiveScene(*local));
    GameObject& go = NewGameObject("local");
    EXPECT_EQ(handle, Manager().GetPhysicsSceneHandle(go));
    EXPECT_TRUE(scenes.UnloadSceneSync(*local, 0));
    EXPECT_EQ(nullptr, Manager().GetPhysicsScene(handle));
    EXPECT_NE(nullptr, Manager().GetPhysicsScene(0));
    if (previous != nullptr)
        scenes.SetActiveScene(*previous);
    // The last loaded scene cannot be unloaded; it is taken out of the list as it is.
    shared->DestroyLevelManagers();
    scenes.RemoveScene(*shared);
}
} // namespace
