// A scene's own physics scenes: bit 0 of the local physics mode gives it a 2D physics scene of its own, bit 1
// a 3D one. A 3D body made in such a scene falls when that physics scene steps and not when the default one
// does; the physics scene goes with the scene.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"

#include <gtest/gtest.h>

#include <vector>

namespace scene_local_physics_tests
{
class SceneLocalPhysicsTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        Manager();
    }
    // Each scene made goes the way an unload takes it, its physics scenes with it.
    void TearDown() override
    {
        RuntimeSceneManager& scenes = GetSceneManager();
        if (m_Previous != nullptr)
            scenes.SetActiveScene(*m_Previous);
        for (const int32_t handle : m_Made)
            if (ZorvaScene* scene = scenes.GetSceneByHandle(handle))
                Unload(*scene);
        physicstest::PhysicsTest::TearDown();
    }
    static void Unload(ZorvaScene& scene)
    {
        RuntimeSceneManager& scenes = GetSceneManager();
        scene.SetLoadingState(ZorvaScene::kUnloading);
        scenes.UnloadSceneInternal(scene, 0);
        scenes.RemoveScene(scene);
    }
    ZorvaScene* NewScene(int32_t physicsMode)
    {
        ZorvaScene* scene = GetSceneManager().CreateScene(physicsMode);
        m_Made.push_back(scene->GetHandle());
        return scene;
    }

    ZorvaScene* m_Previous = nullptr;
    // Handles, not records: a record goes with its unload.
    std::vector<int32_t> m_Made;
};

TEST_F(SceneLocalPhysicsTest, TheSecondBitGivesTheSceneA3DPhysicsSceneOfItsOwn)
{
    struct Case
    {
        int32_t mode;
        bool own3D;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}})
    {
        SCOPED_TRACE(c.mode);
        ZorvaScene* scene = NewScene(c.mode);
        const int32_t handle = scene->GetPhysicsSceneHandle();
        if (!c.own3D)
        {
            EXPECT_EQ(ZorvaScene::kNoPhysicsScene, handle);
            continue;
        }
        EXPECT_NE(ZorvaScene::kNoPhysicsScene, handle);
        EXPECT_NE(GetPhysicsStatics().defaultHandle, handle);
        EXPECT_NE(nullptr, PhysicsManager::GetPhysicsScene(handle));
    }
}

TEST_F(SceneLocalPhysicsTest, ABodyOfTheSceneFallsInItsOwnPhysicsSceneUntilTheSceneGoes)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* local = NewScene(2);
    const int32_t handle = local->GetPhysicsSceneHandle();
    m_Previous = scenes.GetActiveScene();
    ASSERT_TRUE(scenes.SetActiveScene(*local));
    ASSERT_EQ(local, scenes.GetActiveScene());
    GameObject& go = MakeObject("falling");
    AddComponent<BoxCollider>(go);
    Rigidbody& body = AddComponent<Rigidbody>(go);
    ASSERT_EQ(PhysicsManager::GetPhysicsScene(handle), PhysicsManager::GetPhysicsSceneOfGameObject(go));

    Manager().Simulate(GetPhysicsStatics().defaultHandle, 0.02f);
    EXPECT_EQ(0.0f, body.GetPosition().y) << "the default scene's step leaves it alone";
    for (int i = 0; i < 10; ++i)
        Manager().Simulate(handle, 0.02f);
    EXPECT_LT(body.GetPosition().y, -0.05f) << "its own scene's steps let it fall";

    // The body goes with its scene, and the scene's physics scene with it.
    m_Objects.clear();
    if (m_Previous != nullptr)
        scenes.SetActiveScene(*m_Previous);
    m_Previous = nullptr;
    Unload(*local);
    EXPECT_EQ(nullptr, PhysicsManager::GetPhysicsScene(handle));
    EXPECT_NE(nullptr, PhysicsManager::GetPhysicsScene(GetPhysicsStatics().defaultHandle));
}
} // namespace scene_local_physics_tests
