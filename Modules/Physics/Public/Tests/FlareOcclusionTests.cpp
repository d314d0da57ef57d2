// Lens flares hidden by 3D colliders: the flare manager's visibility pass casts its rays through the physics
// module's ray interface from several job workers at once, and only the flares behind a box fade out.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace flareocclusiontest
{
class FlareOcclusionTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>(4);
        // A square screen: the camera's view is as wide as it is high.
        m_Screen.width = 200;
        m_Screen.height = 200;
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        DestroyFlareManager();
        CreateFlareManager();
        // Not playing: every pass moves a fade by the whole fade speed.
        SetIsWorldPlaying(false);
    }
    void TearDown() override
    {
        SetIsWorldPlaying(true);
        physicstest::PhysicsTest::TearDown();
        DestroyFlareManager();
        SetScreenManager(m_PreviousScreen);
        m_Jobs.reset();
    }

    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
};

TEST_F(FlareOcclusionTest, FlaresBehindABoxColliderFadeOutAndTheOthersStayFromEveryWorker)
{
    ASSERT_NE(nullptr, GetIRaycast());
    ASSERT_GE(GetJobQueueThreadCount(), 2) << "the visibility jobs need workers to spread over";
    Manager();
    GameObject& eye = MakeObject("Camera");
    eye.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, -10));
    Camera& camera = AddComponent<Camera>(eye);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(5);
    AddComponent<FlareLayer>(eye);

    // 40 flares (four jobs of ten) in a row across the view, at z = 10; the box in front of the left half.
    std::vector<LensFlare*> flares;
    for (int i = 0; i < 40; ++i)
    {
        GameObject& go = MakeObject("Flare");
        go.QueryComponent<Transform>()->SetPosition(Vector3f(-3.9f + 0.2f * float(i), 0.0f, 10.0f));
        flares.push_back(&AddComponent<LensFlare>(go));
    }
    FlareManager& manager = GetFlareManager();
    auto fadeOf = [&](const LensFlare& lens) { return (*manager.GetFades(camera))[size_t(lens.GetHandle())]; };

    manager.UpdateVisibility(camera);
    ASSERT_NE(nullptr, manager.GetFades(camera));
    for (LensFlare* lens : flares)
        ASSERT_FLOAT_EQ(1.0f, fadeOf(*lens)) << "in the open before the box comes";

    GameObject& wall = MakeObject("Wall");
    wall.QueryComponent<Transform>()->SetPosition(Vector3f(-2.0f, 0.0f, 0.0f));
    AddComponent<BoxCollider>(wall).SetSize(Vector3f(4.0f, 4.0f, 1.0f));
    manager.UpdateVisibility(camera);
    for (LensFlare* lens : flares)
    {
        const float x = lens->GetGameObject().QueryComponent<Transform>()->GetPosition().x;
        EXPECT_FLOAT_EQ(x < 0.0f ? 0.0f : 1.0f, fadeOf(*lens)) << "flare at x " << x;
    }
}
} // namespace flareocclusiontest
