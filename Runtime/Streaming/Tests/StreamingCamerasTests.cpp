// Streaming cameras: which controllers and cameras the streaming manager hands to texture streaming each frame,
// with what record and bias; the preload countdown and its camera switch; and a whole frame loop where a
// controller's position decides the streamed level.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Streaming/StreamingController.h"
#include "Runtime/Streaming/StreamingManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/TestScreenManager.h"
#include "Tests/Support/TextureStreamingEngineTest.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

namespace
{
class StreamingCamerasTest : public TextureStreamingManagerTest
{
protected:
    void SetUp() override
    {
        TextureStreamingManagerTest::SetUp();
        m_Screen.width = 1920;
        m_Screen.height = 1080;
        m_PreviousScreen = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        m_Manager = CreateObjectFromCode<StreamingManager>();
        SetManagerInSlot(ManagerContext::kStreamingManager, m_Manager);
        m_Streaming->SetMemoryBudget(512.0f);
        m_Streaming->SetActive(true);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kStreamingManager, nullptr);
        if (m_Manager != nullptr)
            DestroyObjectHighLevel(m_Manager);
        SetScreenManager(m_PreviousScreen);
        TextureStreamingManagerTest::TearDown();
    }
    // One frame as the player loop runs it: the cameras are gathered, then texture streaming steps.
    std::vector<StreamingCameraRecord> Gather()
    {
        GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_UpdateStreamingManager]();
        const dynamic_array<StreamingCameraRecord>& cameras = m_Streaming->GetFrameCameras();
        std::vector<StreamingCameraRecord> gathered(cameras.begin(), cameras.end());
        Frame();
        return gathered;
    }
    StreamingController& NewController(GameObject& go, float bias)
    {
        StreamingController& controller = AddComponent<StreamingController>(go);
        controller.SetStreamingMipmapBias(bias);
        return controller;
    }

    TestScreenManager m_Screen;
    StreamingManager* m_Manager = nullptr;

private:
    ScreenManager* m_PreviousScreen = nullptr;
};

TEST_F(StreamingCamerasTest, ControllersAndCamerasWithoutOneAreEachGatheredOnce)
{
    EXPECT_FALSE(m_Streaming->AddsCamerasItself()) << "the manager gathers the cameras";
    ASSERT_NE(nullptr, GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_UpdateStreamingManager]);

    GameObject& anchor = NewGameObject("Anchor");
    anchor.GetTransformPtr()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    StreamingController& free = NewController(anchor, 0.5f);
    GameObject& viewer = NewGameObject("Viewer");
    viewer.GetTransformPtr()->SetPosition(Vector3f(0.0f, 0.0f, -5.0f));
    Camera& viewerCamera = AddComponent<Camera>(viewer);
    viewerCamera.SetFieldOfView(40.0f);
    NewController(viewer, -1.0f);
    GameObject& plain = NewGameObject("Plain");
    AddComponent<Camera>(plain);
    ASSERT_EQ(
        (std::list<InstanceID>{viewer.QueryComponent<StreamingController>()->GetInstanceID(), free.GetInstanceID()}),
        std::list<InstanceID>(m_Manager->GetControllers().begin(), m_Manager->GetControllers().end()))
        << "front first";

    struct Case
    {
        const char* what;
        bool addAllCameras;
        // Expected (x, field of view, pixel height, bias) in gathering order.
        std::vector<std::vector<float>> records;
    };
    const Case cases[] = {
        {"controllers only", false, {{0.0f, 40.0f, 1080.0f, -1.0f}, {1.0f, 60.0f, 1080.0f, 0.5f}}},
        {"and the camera without a controller",
         true,
         {{0.0f, 40.0f, 1080.0f, -1.0f}, {1.0f, 60.0f, 1080.0f, 0.5f}, {0.0f, 60.0f, 1080.0f, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        m_Quality->GetCurrent().streamingMipmapsAddAllCameras = c.addAllCameras;
        std::vector<std::vector<float>> records;
        for (const StreamingCameraRecord& r : Gather())
            records.push_back({r.position.x, r.fieldOfView, float(r.pixelHeight), r.mipBias});
        EXPECT_EQ(c.records, records) << c.what;
    }

    // A disabled camera's controller counts only while preloading; a disabled controller leaves the list.
    m_Quality->GetCurrent().streamingMipmapsAddAllCameras = false;
    viewerCamera.SetEnabled(false);
    EXPECT_EQ(1u, Gather().size());
    viewer.QueryComponent<StreamingController>()->SetPreload(0.0f, false, nullptr);
    EXPECT_EQ(2u, Gather().size());
    free.SetEnabled(false);
    EXPECT_EQ(1u, m_Manager->GetControllers().size());
    EXPECT_EQ(1u, Gather().size());

    // Streaming off: nothing is gathered.
    m_Streaming->SetActive(false);
    EXPECT_TRUE(Gather().empty());
    DestroyGameObject(anchor);
    DestroyGameObject(viewer);
    DestroyGameObject(plain);
    EXPECT_TRUE(m_Manager->GetControllers().empty());
}

TEST_F(StreamingCamerasTest, APreloadRunsOutInTheFrameItsTimeIsSpentAndSwitchesCameras)
{
    TimeManager* time = CreateObjectFromCode<TimeManager>();
    Object* previousTime = GetManagerBySlot(ManagerContext::kTimeManager);
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    const double previousStep = TimeManager::GetFrameStep();
    TimeManager::SetFrameStep(0.2);
    time->ResetTime(true);
    const bool wasPlaying = IsWorldPlaying();
    SetIsWorldPlaying(true);

    GameObject& next = NewGameObject("Next view");
    Camera& nextCamera = AddComponent<Camera>(next);
    nextCamera.SetEnabled(false);
    StreamingController& controller = NewController(next, 0.0f);
    GameObject& current = NewGameObject("Current view");
    Camera& currentCamera = AddComponent<Camera>(current);
    controller.SetPreload(0.5f, true, &currentCamera);

    int endedIn = 0;
    for (int frame = 1; frame <= 5 && endedIn == 0; ++frame)
    {
        TimeManager::BeginSteppedFrame();
        time->Update();
        ASSERT_FLOAT_EQ(0.2f, time->GetDeltaTime());
        GetBehaviourManager().Update();
        if (!controller.IsPreloading())
            endedIn = frame;
    }
    EXPECT_EQ(3, endedIn);
    EXPECT_TRUE(nextCamera.GetEnabled());
    EXPECT_FALSE(currentCamera.GetEnabled());

    // An enabled camera ends a preload at once; outside play nothing runs.
    controller.SetPreload(10.0f, false, nullptr);
    SetIsWorldPlaying(false);
    GetBehaviourManager().Update();
    EXPECT_TRUE(controller.IsPreloading());
    SetIsWorldPlaying(true);
    GetBehaviourManager().Update();
    EXPECT_FALSE(controller.IsPreloading());

    SetIsWorldPlaying(wasPlaying);
    DestroyGameObject(next);
    DestroyGameObject(current);
    TimeManager::SetFrameStep(previousStep);
    SetManagerInSlot(ManagerContext::kTimeManager, previousTime);
    DestroyObjectHighLevel(time);
}

TEST_F(StreamingCamerasTest, WithoutControllersOrAddedCamerasTexturesStayAtTheHighestLevel)
{
    Texture2D& texture = NewStreamedTexture();
    FarQuad far = NewFarQuad(texture);
    GameObject& viewer = NewGameObject("Viewer");
    AddComponent<Camera>(viewer);

    auto levelAfterFrames = [&]
    {
        for (int frame = 0; frame < 4; ++frame)
            Gather();
        return m_Streaming->GetResidentMipLevel(texture);
    };
    // The camera is not counted: the setting is off and texture streaming no longer adds cameras itself.
    EXPECT_EQ(4, levelAfterFrames());
    // A controller at the camera's place (squared distance 400, 60 degrees, 1080 pixels) asks for level 2, its bias
    // of 1 for level 3. Within the budget the sharper level stays once it is there.
    StreamingController& controller = NewController(viewer, 1.0f);
    EXPECT_EQ(3, levelAfterFrames());
    controller.SetStreamingMipmapBias(0.0f);
    EXPECT_EQ(2, levelAfterFrames());
    controller.SetStreamingMipmapBias(1.0f);
    EXPECT_EQ(2, levelAfterFrames());

    // Without the manager texture streaming takes every camera itself again.
    SetManagerInSlot(ManagerContext::kStreamingManager, nullptr);
    DestroyObjectHighLevel(m_Manager);
    m_Manager = nullptr;
    EXPECT_TRUE(m_Streaming->AddsCamerasItself());
    EXPECT_EQ(nullptr, GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_UpdateStreamingManager]);
    m_Quality->GetCurrent().streamingMipmapsAddAllCameras = true;
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    EXPECT_EQ(2, m_Streaming->GetResidentMipLevel(texture));

    DestroyFarQuad(far);
    DestroyGameObject(viewer);
}
} // namespace

// The "Streaming" module's requirement: the engine gives a controller added to a bare object a camera first, and
// keeps the camera while the controller needs it.
TEST_F(StreamingCamerasTest, AControllerAddedToABareObjectBringsItsCamera)
{
    GameObject& go = NewGameObject("Bare");
    core::string error(kMemTempAlloc);
    Component* controller = ::AddComponent(go, TypeOf<StreamingController>(), nullptr, &error);
    ASSERT_NE(nullptr, controller) << error.c_str();
    Camera* camera = go.QueryComponent<Camera>();
    ASSERT_NE(nullptr, camera);
    EXPECT_LT(go.GetComponentIndex(camera), go.GetComponentIndex(controller));
    EXPECT_FALSE(CanRemoveComponent(*camera, nullptr, &error));
    EXPECT_TRUE(CanRemoveComponent(*controller, nullptr, &error)) << error.c_str();
    DestroyGameObject(go);
}
