// What reads the scene's main camera on the board: the camera step's fit (the orthographic size by screen
// aspect, the first path point on Enter), its pan's pauses and moves on the tweening kit's clock and the skip
// that ends the pan with one faster move to the last point; and the swipe tracker, whose drags are measured
// in world units through the camera.

#include "game/Tests/BoardTestFixture.h"
#include "game/board/model/LevelData.h"
#include "game/board/ui/BoardSignals.h"
#include "game/views/UnitViews.h"
#include "game/views/pieces/SwipeTracker.h"
#include "game/views/steps/BoardCameraStep.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "packages/ui/EventSystem/EventData.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace
{
using Game::BoardCameraStep;
using Game::LevelData;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector3;

constexpr uint16_t kMainCameraTag = 5;

class BoardCameraStepTest : public gametest::ClockedBoardTest
{
protected:
    void SetUp() override
    {
        ClockedBoardTest::SetUp();
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 1080;
        m_Screen.height = 1920;
        SetScreenManager(&m_Screen);
    }
    void TearDown() override
    {
        TweenKit::Clear();
        if (m_CameraObject != nullptr)
            DestroyGameObject(*m_CameraObject);
        SetScreenManager(m_PreviousScreen);
        ClockedBoardTest::TearDown();
    }
    void MakeMainCamera()
    {
        m_CameraObject = &NewGameObject("Main Camera");
        AddComponent<::Camera>(*m_CameraObject).SetOrthographic(true); // as the battle scene's
        m_CameraObject->SetTag(kMainCameraTag);
    }
    static ZorvaEngine::Camera* Main() { return ZorvaEngine::Camera::get_main(); }
    static Vector3 CameraAt() { return Main()->get_transform()->get_position(); }
    // One stage per x offset, ten cells wide and tall: the camera path runs from the last stage's centre to
    // the first's, so the stages are listed in reverse of the wanted path.
    static LevelData* Level(std::initializer_list<int32_t> stageOffsets)
    {
        auto* level = Tarvik::New<LevelData>();
        for (int32_t x : stageOffsets)
            level->Stages->Add(
                Tarvik::New<Game::LevelStage>(ZorvaEngine::Vector2Int(x, 0), ZorvaEngine::Vector2Int(x + 9, 9)));
        level->BuildMissions(); // the camera path is read after the missions, as at level start
        return level;
    }
    // Frames of 1/16 s (exact in binary) on both tween clocks, then the queued continuations.
    static void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            TweenKit::Update(0.0625f, 0.0625f);
        Drain();
    }

    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    ::GameObject* m_CameraObject = nullptr;
};

TEST_F(BoardCameraStepTest, TheOrthographicSizeFollowsTheScreensAspect)
{
    MakeMainCamera();
    struct Case
    {
        int32_t width, height;
        float size;
    };
    for (const Case& c : {Case{1125, 2436, 9.0f}, Case{1000, 2000, 9.0f}, Case{1080, 1920, 7.25f},
                          Case{1536, 2048, 7.25f}, Case{1000, 1999, 7.25f}})
    {
        m_Screen.width = c.width;
        m_Screen.height = c.height;
        Main()->set_orthographicSize(1.0f);
        auto* step = Tarvik::New<BoardCameraStep>(Level({0}));
        step->Enter();
        EXPECT_FLOAT_EQ(c.size, Main()->get_orthographicSize()) << c.width << " x " << c.height;
        step->Exit();
    }
}

TEST_F(BoardCameraStepTest, AOnePointPathPlacesTheCameraAndCompletesAtOnce)
{
    MakeMainCamera();
    auto* step = Tarvik::New<BoardCameraStep>(Level({10}));
    step->Enter();
    const Vector3 first = (*step->Path)[0];
    EXPECT_EQ(first, CameraAt()) << "the full point, depth included";
    EXPECT_FLOAT_EQ(-10.0f, CameraAt().z);
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    EXPECT_EQ(nullptr, step->PanSequence);
    step->Exit();
}

TEST_F(BoardCameraStepTest, ThreePointsPauseAndMoveForSixSeconds)
{
    MakeMainCamera();
    // Path x = 4, 14, 34: moves of 10 and 20 units.
    auto* step = Tarvik::New<BoardCameraStep>(Level({30, 10, 0}));
    step->Enter();
    EXPECT_FLOAT_EQ(4.0f, CameraAt().x);
    Tarvik::Task* run = step->Execute();
    Frames(8); // 0.5 s
    EXPECT_FLOAT_EQ(4.0f, CameraAt().x) << "the first pause";
    Frames(12); // 1.25 s
    EXPECT_NEAR(9.0f, CameraAt().x, 1e-4f) << "half way through the 1.5 s move";
    Frames(12); // 2.0 s
    EXPECT_NEAR(14.0f, CameraAt().x, 1e-4f);
    Frames(8 + 24); // 4.0 s: half way through the 3 s move
    EXPECT_NEAR(24.0f, CameraAt().x, 1e-4f);
    Frames(23); // 5.4375 s
    EXPECT_LT(CameraAt().x, 34.0f);
    Frames(8); // 6.0 s less a frame
    EXPECT_FLOAT_EQ(34.0f, CameraAt().x);
    EXPECT_FALSE(run->get_IsCompleted()) << "the last pause";
    Frames(1);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully()) << "6.0 s";
    EXPECT_FALSE(step->Skipped);
    step->Exit();
}

TEST_F(BoardCameraStepTest, ASkipInTheSecondMoveEndsWithOneFasterMoveAndASecondSkipIsIgnored)
{
    MakeMainCamera();
    auto* step = Tarvik::New<BoardCameraStep>(Level({30, 10, 0}));
    step->Enter();
    Bus()->Fire(Tarvik::New<Game::BoardSkipSignal>());
    EXPECT_FALSE(step->Skipped) << "before the run there is no pan to skip";
    Tarvik::Task* run = step->Execute();
    Frames(64); // 4.0 s, at x = 24
    Bus()->Fire(Tarvik::New<Game::BoardSkipSignal>());
    EXPECT_TRUE(step->Skipped);
    Bus()->Fire(Tarvik::New<Game::BoardSkipSignal>());
    // 10 units left: 1.5 s nominal, 0.5 s at three times the speed.
    Frames(4);
    EXPECT_NEAR(29.0f, CameraAt().x, 1e-3f) << "half the remaining way in 0.25 s";
    Frames(3);
    EXPECT_FALSE(run->get_IsCompleted());
    Frames(1);
    EXPECT_TRUE(run->get_IsCompletedSuccessfully()) << "0.5 s after the skip, no final pause";
    EXPECT_FLOAT_EQ(34.0f, CameraAt().x);
    Frames(32);
    EXPECT_FLOAT_EQ(34.0f, CameraAt().x) << "the killed pan moves nothing more";
    step->Exit();
    Bus()->Fire(Tarvik::New<Game::BoardSkipSignal>()); // not heard after Exit
}

TEST_F(BoardCameraStepTest, WithoutAMainCameraTheStepWarnsAndCompletes)
{
    auto* step = Tarvik::New<BoardCameraStep>(Level({30, 10, 0}));
    ClearLog();
    step->Enter();
    ASSERT_EQ(1u, Logged().size());
    EXPECT_NE(std::string::npos, Logged()[0].find("no main camera"));
    EXPECT_TRUE(step->Execute()->get_IsCompletedSuccessfully());
    step->Exit();
}

// An orthographic main camera of size 4 at (1, 2); the pointer is placed at world points through it.
class SwipeTrackerTest : public BoardCameraStepTest
{
protected:
    void SetUp() override
    {
        BoardCameraStepTest::SetUp();
        MakeMainCamera();
        Main()->set_orthographicSize(4.0f);
        Main()->get_transform()->set_position(Vector3(1.0f, 2.0f, -10.0f));
        m_Tracker = Tarvik::New<Game::SwipeTracker>();
        m_Tracker->add_DirectionChanged(Tarvik::Action<ZorvaEngine::Vector2Int>::FromLambda(
            [this](ZorvaEngine::Vector2Int d)
            { m_Raised.push_back(std::to_string(d.m_X) + "," + std::to_string(d.m_Y)); }));
        m_Pointer = Tarvik::New<ZorvaEngine::UI::PointerEventData>(nullptr);
    }
    void At(float x, float y)
    {
        const Vector3 screen = Main()->WorldToScreenPoint(Vector3(x, y, 0.0f));
        m_Pointer->position = ZorvaEngine::Vector2(screen.x, screen.y);
    }
    void Press(float px, float py)
    {
        At(px, py);
        m_Tracker->Press(m_Pointer);
    }
    void Drag(float px, float py)
    {
        At(px, py);
        m_Tracker->Drag(m_Pointer);
    }

    Game::SwipeTracker* m_Tracker = nullptr;
    ZorvaEngine::UI::PointerEventData* m_Pointer = nullptr;
    std::vector<std::string> m_Raised;
};

TEST(SwipeDirectionTest, OnlyADragPastAnEighthOfAUnitCountsAndTiesGoVertical)
{
    struct Case
    {
        float dx, dy;
        int32_t x, y; // (0, 0): nothing raised
    };
    for (const Case& c : {Case{0.125f, 0, 0, 0}, Case{0, -0.125f, 0, 0}, Case{0.08f, 0.09f, 0, 0},
                          Case{0.1251f, 0, 1, 0}, Case{-2, 1, -1, 0}, Case{1, 1, 0, 1}, Case{-1, -1, 0, -1},
                          Case{-1, 1, 0, 1}, Case{1, -3, 0, -1}, Case{0.2f, -0.19f, 1, 0}})
        EXPECT_EQ(ZorvaEngine::Vector2Int(c.x, c.y), Game::SwipeTracker::DirectionOf(Vector3(c.dx, c.dy, 0.0f)))
            << c.dx << ", " << c.dy;
}

TEST_F(SwipeTrackerTest, DragsAreMeasuredInWorldUnitsFromTheFixedPressPointAtMostFiveTimes)
{
    Press(3.0f, 1.0f);
    Drag(3.1f, 1.0f);
    EXPECT_TRUE(m_Raised.empty()) << "0.1 units";
    for (int i = 0; i < 8; ++i)
        Drag(3.0f, 1.5f + 0.25f * static_cast<float>(i));
    EXPECT_EQ(std::vector<std::string>(5, "0,1"), m_Raised) << "the press point does not follow the drag";
    EXPECT_EQ(5, m_Tracker->PressCount);
    m_Raised.clear();
    Press(3.0f, 1.0f);
    Drag(2.0f, 1.5f);
    Drag(3.0f, 0.0f);
    EXPECT_EQ((std::vector<std::string>{"-1,0", "0,-1"}), m_Raised) << "a new press counts afresh";
    EXPECT_EQ(ZorvaEngine::Vector2Int(0, -1), m_Tracker->LastDirection);
}

TEST_F(SwipeTrackerTest, AnElementViewsSwipeReachesTheBoardWithItsElementAndDirection)
{
    std::vector<std::string> heard;
    auto* element = Tarvik::New<Game::ElementView>("element model"); // any object stands for the element
    auto* listener = Tarvik::Action<Game::UnitSwipedSignal*>::FromLambda(
        [&heard, element](Game::UnitSwipedSignal* s)
        {
            heard.push_back(std::string(s->Model == element ? "element " : "other ") +
                            std::to_string(s->Direction.m_X) + "," + std::to_string(s->Direction.m_Y));
        });
    Bus()->Subscribe<Game::UnitSwipedSignal>(listener);
    auto* view = Tarvik::New<Game::ElementView>("a");
    view->Model = element;
    At(0.0f, 0.0f);
    view->OnPress(m_Pointer);
    At(0.0f, 0.05f);
    view->OnDrag(m_Pointer);
    At(0.5f, 0.0f);
    view->OnDrag(m_Pointer);
    EXPECT_EQ(std::vector<std::string>{"element 1,0"}, heard) << "0.05 units is below the threshold";
    Bus()->Unsubscribe<Game::UnitSwipedSignal>(listener);
}
} // namespace
