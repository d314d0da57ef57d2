// The log viewer's component: the circle that opens it, the frame-rate rule, the sizes taken from the row size,
// its settings across a start, showing and hiding with its GUI host, the second viewer, scene loads and its
// companions.
#include "game/util/logviewer/Tests/LogViewerFixture.h"
#include "game/util/logviewer/LogViewerCompanions.h"
#include "game/views/dev/LogViewerSelfTest.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Logger.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/IMGUI/Event.h"
#include "ScriptAPI/IMGUI/GUISkin.h"

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Runtime/Input/TouchRecord.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlatformShell.h"
#include "artifacts/iOS/codegenerator/IMGUIScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

void InitializeIMGUIModule();
void CleanupIMGUIModule();

namespace logviewertest
{
using Game::LogViewer;
using Game::LogViewerGesture;
using ZorvaEngine::Vector2;

// Points of an arc around (cx, cy): `turns` of a full circle in `steps` samples.
std::vector<Vector2> Arc(float cx, float cy, float radius, float turns, int steps)
{
    std::vector<Vector2> points;
    for (int i = 0; i <= steps; ++i)
    {
        const float angle = 2.0f * 3.14159265f * turns * float(i) / float(steps);
        points.emplace_back(cx + radius * std::cos(angle), cy + radius * std::sin(angle));
    }
    return points;
}

bool Stroke(LogViewerGesture& gesture, const std::vector<Vector2>& points, int width = 1920, int height = 1080)
{
    bool done = false;
    for (const Vector2& point : points)
    {
        gesture.FeedTouches(1, false, true, point);
        done = gesture.Check(width, height) || done;
    }
    return done;
}

TEST(LogViewerGestureTest, ACircleOnA1920By1080ScreenIsALongStrokeEndingNearItsStart)
{
    struct Case
    {
        const char* what;
        std::vector<Vector2> points;
        bool opens;
    };
    std::vector<Vector2> backAndForth;
    for (int i = 0; i < 12; ++i)
        backAndForth.emplace_back(100.0f + 80.0f * float(i), 500);
    // Straight back along the same line: the first segment back turns 180 degrees. (Two right-angle turns in
    // a row are no turn back: such a U is a circle as far as the rule goes.)
    for (int i = 0; i < 12; ++i)
        backAndForth.emplace_back(100.0f + 80.0f * float(10 - i), 500);
    std::vector<Vector2> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back(Arc(900, 500, 400, 1, 8)[i]);
    const Case cases[] = {
        // Circumference 942 > 750, ending where it began.
        {"a full circle of radius 150", Arc(900, 500, 150, 1, 36), true},
        // 628 is not enough length.
        {"a full circle of radius 100", Arc(900, 500, 100, 1, 36), false},
        // Long enough, but its end lies 600 pixels from its start.
        {"a half circle of radius 300", Arc(900, 500, 300, 0.5f, 36), false},
        // Its end lies 300 pixels off (under 375): still a circle.
        {"five sixths of a circle of radius 300", Arc(900, 500, 300, 5.0f / 6.0f, 40), true},
        {"a stroke that turns back", backAndForth, false},
        {"a big circle in nine samples", nine, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogViewerGesture gesture;
        EXPECT_EQ(c.opens, Stroke(gesture, c.points));
    }

    // A sample must lie more than 10 pixels from the last one: of points 5 apart every third is taken.
    LogViewerGesture close;
    for (int i = 0; i < 200; ++i)
        close.Offer(Vector2(5.0f * float(i), 0));
    EXPECT_EQ(67u, close.Points().size());
}

TEST(LogViewerGestureTest, ALiftedFingerKeepsTheCirclesAndASecondFingerResetsThem)
{
    LogViewerGesture gesture;
    gesture.circlesNeeded = 2;
    EXPECT_FALSE(Stroke(gesture, Arc(900, 500, 150, 1, 36)));
    EXPECT_EQ(1, gesture.Circles());
    gesture.FeedTouches(1, true, false, Vector2(0, 0));
    // Half a circle, then the finger lifts: the points go, the finished circle stays.
    EXPECT_FALSE(Stroke(gesture, Arc(900, 500, 150, 0.5f, 18)));
    EXPECT_GE(gesture.Points().size(), 10u);
    gesture.FeedTouches(1, true, false, Vector2(0, 0));
    EXPECT_TRUE(gesture.Points().empty());
    EXPECT_EQ(1, gesture.Circles());
    // The second circle opens.
    EXPECT_TRUE(Stroke(gesture, Arc(900, 500, 150, 1, 36)));

    LogViewerGesture reset;
    reset.circlesNeeded = 2;
    Stroke(reset, Arc(900, 500, 150, 1, 36));
    reset.FeedTouches(1, true, false, Vector2(0, 0));
    Stroke(reset, Arc(900, 500, 150, 0.5f, 18));
    ASSERT_EQ(1, reset.Circles());
    reset.FeedTouches(2, false, true, Vector2(10, 10));
    EXPECT_TRUE(reset.Points().empty());
    EXPECT_EQ(0, reset.Circles()) << "a second finger resets the count too";
}

TEST(LogViewerFrameRateTest, TheRateIsTakenAfterElevenFramesAndAQuarterSecond)
{
    struct Case
    {
        const char* what;
        float frameTime;
        int frames;
        bool measured;
        float fps;
    };
    const Case cases[] = {
        // Ten frames over a whole second: not yet eleven.
        {"ten slow frames", 0.1f, 10, false, 0},
        {"eleven slow frames", 0.1f, 11, true, 10},
        // Eleven frames in 0.22 s: not yet a quarter second.
        {"eleven quick frames", 0.02f, 11, false, 0},
        {"thirteen quick frames", 0.02f, 13, true, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Game::LogViewerFrameRate rate;
        float now = 5;
        EXPECT_FALSE(rate.Update(now)) << "the first update only starts the measurement";
        bool measured = false;
        for (int i = 0; i < c.frames; ++i)
        {
            now += c.frameTime;
            measured = rate.Update(now);
        }
        EXPECT_EQ(c.measured, measured);
        EXPECT_NEAR(c.fps, rate.fps, 0.01f);
    }
}

TEST(LogViewerMetricsTest, EverySizeComesFromTheRowSize)
{
    struct Case
    {
        float row;
        int32_t font;
        int32_t padding;
        float button;
    };
    const Case cases[] = {{32, 16, 6, 64}, {17, 8, 3, 34}, {40, 20, 8, 80}, {48, 24, 9, 96}};
    for (const Case& c : cases)
    {
        const Game::LogViewerMetrics m = Game::LogViewerMetrics::FromRowSize(c.row, c.row);
        EXPECT_EQ(c.font, m.fontSize) << c.row;
        EXPECT_EQ(c.padding, m.paddingX) << c.row;
        EXPECT_EQ(c.padding, m.paddingY) << c.row;
        EXPECT_EQ(c.button, m.buttonWidth) << c.row;
        EXPECT_EQ(c.button, m.buttonHeight) << c.row;
        EXPECT_EQ(c.button, m.listScrollBarWidth) << c.row;
    }
}

class LogViewerComponentTest : public LogViewerTest
{
protected:
    void TearDown() override
    {
        for (ZorvaEngine::GameObject* object : m_Objects)
            if (ZorvaEngine::Object::op_Implicit(object))
                ZorvaEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
        if (m_Logger != nullptr)
            ZorvaEngine::Debug::s_Logger = m_Logger;
        LogViewerTest::TearDown();
    }
    // The viewer's object as the sample scene has it: the viewer and its message receiver.
    LogViewer* NewViewer(bool receiver = true)
    {
        auto* object = Tarvik::New<ZorvaEngine::GameObject>(S("LogViewer"));
        m_Objects.push_back(object);
        object->SetActive(false);
        if (receiver)
            object->AddComponent<Game::LogViewerMessageReceiver>();
        auto* viewer = object->AddComponent<LogViewer>();
        object->SetActive(true);
        return viewer;
    }
    // Script log lines go the engine's way, so that the viewer hears them.
    void LogThroughTheEngine()
    {
        m_Logger = ZorvaEngine::Debug::s_Logger;
        ZorvaEngine::Debug::s_Logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<ZorvaEngine::DebugLogHandler>());
    }

    std::vector<ZorvaEngine::GameObject*> m_Objects;
    ZorvaEngine::ILogger* m_Logger = nullptr;
};

TEST_F(LogViewerComponentTest, TheStoredSizeGivesTheRowsOfTheNextStart)
{
    struct Case
    {
        float stored;
        float rows;
    };
    // Sizes the slider cannot give come back into its range; not a number is the default.
    const Case cases[] = {{48, 48}, {17, 17}, {0, 16}, {-5, 16}, {1000, 64},
                          {std::numeric_limits<float>::quiet_NaN(), 32}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        LogViewer::ResetForTests();
        ZorvaEngine::PlayerPrefs::SetFloat(LogViewer::Key("size"), c.stored);
        LogViewer* viewer = NewViewer();
        ASSERT_TRUE(viewer->initialized);
        EXPECT_EQ(c.rows, viewer->size.x);
        EXPECT_EQ(c.rows, viewer->size.y);
        EXPECT_EQ(c.rows, viewer->evenLogStyle->get_fixedHeight());
        EXPECT_EQ(c.rows, viewer->selectedLogStyle->get_fixedHeight());
        EXPECT_EQ(c.rows, viewer->sliderThumbStyle->get_fixedWidth());
        EXPECT_EQ(c.rows, viewer->store->rowHeight);
        EXPECT_EQ(int32_t(c.rows * 0.5f), viewer->metrics.fontSize);
        ZorvaEngine::Object::DestroyImmediate(viewer->get_gameObject());
    }
}

TEST_F(LogViewerComponentTest, SettingsStoredAtQuitComeBackAtTheNextStart)
{
    LogViewer* viewer = NewViewer();
    viewer->size = Vector2(40, 40);
    viewer->showGraph = true;
    viewer->showTimeButton = false;
    viewer->store->collapse = true;
    viewer->store->showWarning = false;
    viewer->store->filterText = S("needle");
    viewer->currentView = Game::LogViewerView::Info;
    viewer->OnApplicationQuit();
    ZorvaEngine::Object::DestroyImmediate(viewer->get_gameObject());

    LogViewer::ResetForTests();
    LogViewer* next = NewViewer();
    EXPECT_EQ(40, next->size.y);
    EXPECT_EQ(20, next->metrics.fontSize);
    EXPECT_TRUE(next->showGraph);
    EXPECT_FALSE(next->showTimeButton);
    EXPECT_TRUE(next->showSceneButton);
    EXPECT_TRUE(next->store->collapse);
    EXPECT_FALSE(next->store->showWarning);
    EXPECT_TRUE(next->store->showError);
    EXPECT_EQ("needle", next->store->filterText->ToUtf8());
    EXPECT_EQ(Game::LogViewerView::Info, next->currentView);
    // A switch reads on only when stored as exactly 1.
    ZorvaEngine::PlayerPrefs::SetInt(LogViewer::Key("showGraph"), 2);
    ZorvaEngine::PlayerPrefs::SetInt(LogViewer::Key("currentView"), 7);
    next->LoadSettings();
    EXPECT_FALSE(next->showGraph);
    EXPECT_EQ(Game::LogViewerView::Logs, next->currentView);
}

TEST_F(LogViewerComponentTest, ShowingAddsTheGuiHostAndHidingRemovesIt)
{
    LogViewer* viewer = NewViewer();
    ZorvaEngine::GameObject* object = viewer->get_gameObject();
    EXPECT_FALSE(viewer->show);
    EXPECT_EQ(nullptr, object->GetComponent<Game::LogViewerGuiHost>());
    viewer->Show();
    auto* host = object->GetComponent<Game::LogViewerGuiHost>();
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(host));
    EXPECT_EQ(viewer, host->viewer);
    viewer->Hide();
    EXPECT_FALSE(viewer->show);
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(object->GetComponent<Game::LogViewerGuiHost>()));
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(host)) << "destroyed at once";
    viewer->Show();
    auto* again = object->GetComponent<Game::LogViewerGuiHost>();
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(again));
    EXPECT_NE(host, again);
    // A start with the viewer stored open shows it at once.
    viewer->OnApplicationQuit();
    ZorvaEngine::Object::DestroyImmediate(object);
    LogViewer::ResetForTests();
    LogViewer* reopened = NewViewer();
    EXPECT_TRUE(reopened->show);
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(reopened->get_gameObject()->GetComponent<Game::LogViewerGuiHost>()));
}

TEST_F(LogViewerComponentTest, ThePreStartMessageReachesTheReceiverBeforeItsStart)
{
    LogViewer* viewer = NewViewer();
    auto* receiver = viewer->get_gameObject()->GetComponent<Game::LogViewerMessageReceiver>();
    ASSERT_NE(nullptr, receiver);
    EXPECT_EQ(viewer, receiver->viewer);
    EXPECT_EQ(Game::LogViewerMessageReceiver::kUserData, viewer->userData->ToUtf8());
    for (const std::string& line : Logged())
        EXPECT_EQ(std::string::npos, line.find("exception")) << line;
}

TEST_F(LogViewerComponentTest, ASecondViewerWarnsAndDestroysItsGameObject)
{
    LogViewer* first = NewViewer();
    ClearLog();
    LogViewer* second = NewViewer();
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(second));
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(m_Objects.back()));
    EXPECT_TRUE(ZorvaEngine::Object::op_Implicit(first));
    bool warned = false;
    for (const std::string& line : Logged())
        warned = warned || line.find("exists already") != std::string::npos;
    EXPECT_TRUE(warned);
}

TEST_F(LogViewerComponentTest, ASceneLoadWithClearingOnEmptiesTheStoreAndItsLineComesFirst)
{
    LogThroughTheEngine();
    LogViewer* viewer = NewViewer();
    // What its start logged (in a test there are no pictures to make) goes first.
    viewer->Update();
    viewer->store->Clear();
    for (const char* text : {"one", "two", "three"})
        ZorvaEngine::Debug::Log(S(text));
    viewer->Update();
    ASSERT_EQ("one|two|three", Conditions(viewer->store->logs));
    for (bool clearing : {false, true})
    {
        viewer->clearOnNewSceneLoaded = clearing;
        viewer->OnLevelWasLoaded(1);
        ZorvaEngine::Debug::Log(S("four"));
        viewer->Update();
        const std::string logs = Conditions(viewer->store->logs);
        SCOPED_TRACE(logs);
        if (!clearing)
        {
            EXPECT_EQ(0u, logs.find("one|two|three|Log viewer: scene"));
            continue;
        }
        ASSERT_EQ(2, viewer->store->logs->Count());
        EXPECT_NE(std::string::npos, (*viewer->store->logs)[0]->condition->ToUtf8().find("scene"));
        EXPECT_EQ("four", (*viewer->store->logs)[1]->condition->ToUtf8());
    }
}

TEST_F(LogViewerComponentTest, TheRotatorTurnsAboutAThirdOfTenDegreesPerFrameAtThirtyFrames)
{
    auto* object = Tarvik::New<ZorvaEngine::GameObject>(S("Turning"));
    m_Objects.push_back(object);
    object->get_transform()->set_eulerAngles(ZorvaEngine::Vector3(10, 0, 20));
    object->AddComponent<Game::Rotator>();
    Frame(1.0 / 30);
    const float before = object->get_transform()->get_eulerAngles().y;
    for (int i = 0; i < 3; ++i)
    {
        Frame(1.0 / 30);
        RunBehaviourUpdate();
    }
    const ZorvaEngine::Vector3 after = object->get_transform()->get_eulerAngles();
    EXPECT_NEAR(10.0f, after.y - before, 0.05f) << "three frames of 3.33 degrees";
    EXPECT_NEAR(10.0f, after.x, 0.01f);
    EXPECT_NEAR(20.0f, after.z, 0.01f);
}
// The self-test's worker thread logs beside the main thread's batches; destroying the component stops and
// joins it, after which its lines are all in the viewer and no more arrive.
TEST_F(LogViewerComponentTest, TheSelfTestsWorkerLogsIntoTheViewerAndStopsWithItsComponent)
{
    LogThroughTheEngine();
    LogViewer* viewer = NewViewer();
    auto* object = Tarvik::New<ZorvaEngine::GameObject>(S("SelfTest"));
    m_Objects.push_back(object);
    auto* selfTest = object->AddComponent<Game::LogViewerSelfTest>();
    selfTest->ThreadLogTestCount = 50;
    selfTest->LogTestCount = 20;
    Frame(); // its Start
    EXPECT_EQ(viewer, selfTest->reporter);
    for (int i = 0; i < 3; ++i)
    {
        RunBehaviourUpdate();
        Frame();
    }
    ZorvaEngine::Object::DestroyImmediate(object);
    viewer->Update();
    const int32_t threadLines = viewer->store->logs->Count();
    int worker = 0, numbered = 0;
    for (int32_t i = 0; i < viewer->store->logs->Count(); ++i)
    {
        const std::string text = (*viewer->store->logs)[i]->condition->ToUtf8();
        worker += text.rfind("Self-test thread", 0) == 0;
        numbered += text.rfind("Self-test line ", 0) == 0;
    }
    EXPECT_LE(worker, 3 * 50);
    EXPECT_EQ(0, worker % 3) << "whole batches: the worker stopped between them";
    EXPECT_EQ(20, numbered) << "at most ten batches a frame until all twenty are written";
    // Start's twenty batches of three fixed messages fold into three groups of twenty.
    Game::LogViewerEntry* info = nullptr;
    for (int32_t i = 0; i < viewer->store->collapsedLogs->Count(); ++i)
        if ((*viewer->store->collapsedLogs)[i]->condition->ToUtf8() == "Self-test info")
            info = (*viewer->store->collapsedLogs)[i];
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(20, info->count);
    // Nothing more comes once the component is gone.
    ZorvaEngine::Debug::Log(S("last"));
    viewer->Update();
    EXPECT_EQ(threadLines + 1, viewer->store->logs->Count());
}

// The viewer shown on a 640 by 1136 screen with the GUI module running: its GUI host gets the events the
// module sends (each after its layout pass), as on the device.
class LogViewerListTest : public LogViewerComponentTest
{
protected:
    const char* ExtraModuleImage() const override { return ZorvaEngine::kIMGUIModuleImage; }
    void SetUp() override
    {
        LogViewerComponentTest::SetUp();
        m_PreviousScreen = GetScreenManagerPtr();
        m_Screen.width = 640;
        m_Screen.height = 1136;
        SetScreenManager(&m_Screen);
        FakeScreenHeight() = 1136;
        // The module's script table is built from the domain of the test that first uses it: taken again
        // from this one, which opens the module's assembly, and dropped with it.
        IMGUIScriptingClasses::Cleanup();
        InitializeIMGUIModule();
        m_Skin = ZorvaEngine::ScriptableObject::CreateInstance<ZorvaEngine::GUISkin>();
        SetDefaultSkinForTests(
            ::Object::IDToPointer(GetInstanceIDFromScriptingWrapper(ZorvaEngine::ToScriptingObject(m_Skin))));
    }
    void TearDown() override
    {
        for (ZorvaEngine::GameObject* object : m_Objects)
            if (ZorvaEngine::Object::op_Implicit(object))
                ZorvaEngine::Object::DestroyImmediate(object);
        m_Objects.clear();
        SetDefaultSkinForTests(nullptr);
        if (ZorvaEngine::Object::op_Implicit(m_Skin))
            ZorvaEngine::Object::DestroyImmediate(m_Skin);
        CleanupIMGUIModule();
        IMGUIScriptingClasses::Cleanup();
        SetScreenManager(m_PreviousScreen);
        LogViewerComponentTest::TearDown();
    }
    static void Send(int32_t type, float x = 0, float y = 0)
    {
        GUIEvent event(0);
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        event.button = 0;
        event.clickCount = 1;
        GetGUIManager().DispatchEvent(event, true);
    }
    // One frame of the viewer's list: the first visible row taken again, as its Update does, then a pointer
    // movement, which clamps the list's scroll position in the GUI as every non-layout event does.
    static void Tick(LogViewer* viewer)
    {
        viewer->store->UpdateFirstVisibleRow();
        Send(GUIEvent::kMouseMove);
    }

    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    ZorvaEngine::GUISkin* m_Skin = nullptr;
};

// A finger pressed on a row of a list that follows new lines: the lines that arrive before it lifts move the
// list on, yet the row opened is the one it pressed. The lines come as on the device: captured, then drained by
// the viewer's Update at the start of a frame, so that frame's rows are laid out from the scroll position the
// lines left; the press and the release each may or may not come in a frame that brought lines.
TEST_F(LogViewerListTest, ARowPressOpensThePressedRowWhileLinesArrive)
{
    LogViewer* viewer = NewViewer();
    viewer->Show();
    ASSERT_TRUE(viewer->show);
    ASSERT_EQ(32, viewer->size.y);
    Game::LogViewerStore* store = viewer->store;
    // A frame of the player: the viewer's Update, then the GUI's events.
    const auto frame = [&]
    {
        viewer->Update();
        Send(GUIEvent::kMouseMove);
    };
    const auto arrive = [&](int lines)
    {
        for (int i = 0; i < lines; ++i)
            store->Capture(S("line late " + std::to_string(i)), S("trace"), 3);
    };
    struct Case
    {
        int beforePress; // lines drained in the frame of the press
        int beforeRelease; // lines drained in the frame of the release
    };
    const Case cases[] = {{0, 0}, {0, 1}, {0, 3}, {2, 0}, {2, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.beforePress << " lines before the press, " << c.beforeRelease
                                        << " before the release");
        store->Clear();
        store->selectedLog = nullptr;
        // The engine's own lines of each GUI pass (this fixture has no font) are filtered out: they leave the list
        // where it is, so that only the case's lines move it.
        store->filterText = S("line");
        for (int i = 0; i < 100; ++i)
            store->AddEntry(S("line " + std::to_string(i)), S("trace"), 3);
        store->scrollY = 100 * 32;
        frame();
        frame();
        const float followedTo = store->scrollY;
        EXPECT_GT(viewer->drawnRows, 20) << "the GUI draws the list";
        EXPECT_GT(followedTo, 60 * 32) << "scrolled to the end";
        arrive(c.beforePress);
        frame();
        EXPECT_NEAR(followedTo + 32.0f * float(c.beforePress), store->scrollY, 0.5f) << "the list follows the lines";
        // The sixth row below the toolbar, away from the scroll bar on the right, and the entry drawn there.
        const float x = 300, y = 64 + 5.5f * 32;
        const int32_t under = int32_t((y - 64 + std::round(store->scrollY)) / 32);
        ASSERT_LT(under, store->currentLog->Count());
        const std::string pressed = (*store->currentLog)[under]->condition->ToUtf8();
        Send(GUIEvent::kMouseDown, x, y);
        arrive(c.beforeRelease);
        frame();
        const float moved = followedTo + 32.0f * float(c.beforePress + c.beforeRelease);
        EXPECT_NEAR(moved, store->scrollY, 0.5f) << "the list follows the lines during the press";
        Send(GUIEvent::kMouseUp, x, y);
        frame();
        EXPECT_NEAR(moved, store->scrollY, 0.5f) << "the press moves the list nowhere";
        EXPECT_EQ(pressed, store->selectedLog != nullptr ? store->selectedLog->condition->ToUtf8() : "none");
    }
}
} // namespace logviewertest

namespace logviewertest
{
// However long the shown list, one GUI call draws at most the rows a screen holds (int(1136 × 0.75 / 32) = 26),
// kinds switched off after they joined the list are skipped without counting, and a hidden viewer gets no
// GUI call at all.
TEST_F(LogViewerListTest, OneCallDrawsAtMostTheRowsAScreenHoldsAndAHiddenViewerDrawsNone)
{
    LogViewer* viewer = NewViewer();
    viewer->Show();
    Game::LogViewerStore* store = viewer->store;
    for (int i = 0; i < 1000; ++i)
        store->AddEntry(S("line " + std::to_string(i)), S("trace"), i % 2 == 0 ? 3 : 2);
    ASSERT_EQ(1000, store->currentLog->Count());
    struct Case
    {
        float scrollY;
        bool warnings;
        int32_t rows;
    };
    const Case cases[] = {{0, true, 26}, {400 * 32, true, 26}, {400 * 32, false, 26}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scrollY);
        store->showWarning = c.warnings;
        store->scrollY = c.scrollY;
        Tick(viewer);
        EXPECT_EQ(c.rows, viewer->drawnRows);
        EXPECT_EQ(int32_t(c.scrollY / 32), store->startIndex);
    }
    viewer->Hide();
    viewer->drawnRows = -1;
    Tick(viewer);
    EXPECT_EQ(-1, viewer->drawnRows) << "no GUI call reaches a hidden viewer";
}

// The sample strip on a 640-pixel screen: 300 samples make it 1200 pixels wide; scrolled to its end it stays
// there while samples arrive, its range bars cover the 160 samples in sight, and a press 100 pixels in while
// the first sample in sight is 50 selects sample 75.
TEST_F(LogViewerListTest, TheSampleStripFollowsItsEndCoversTheSamplesInSightAndAPressPicksOne)
{
    LogViewer* viewer = NewViewer();
    viewer->showGraph = true;
    viewer->Show();
    Game::LogViewerStore* store = viewer->store;
    const auto add = [&](int count)
    {
        for (int i = 0; i < count; ++i)
        {
            const int n = store->samples->Count();
            store->readings.fps = float((n * 37) % 101);
            store->readings.memory = 10.0f + float((n * 53) % 97);
            store->AddEntry(S("sample " + std::to_string(n)), S("trace"), 3);
        }
    };
    add(300);
    viewer->graphScrollPosition.x = 1200;
    for (int added : {0, 10, 25})
    {
        SCOPED_TRACE(added);
        add(added);
        Tick(viewer);
        Tick(viewer);
        const int32_t count = store->samples->Count();
        EXPECT_EQ(count - 160, viewer->startFrame) << "the strip stays at its end";
        float maxFps = 0, minFps = 100000, maxMemory = 0, minMemory = 100000;
        for (int32_t k = viewer->startFrame; k < count; ++k)
        {
            Game::LogViewerSample* sample = (*store->samples)[k];
            maxFps = std::max(maxFps, sample->fps);
            minFps = std::min(minFps, sample->fps);
            maxMemory = std::max(maxMemory, sample->memory);
            minMemory = std::min(minMemory, sample->memory);
        }
        EXPECT_EQ(maxFps, viewer->maxFpsValue);
        EXPECT_EQ(minFps, viewer->minFpsValue);
        EXPECT_EQ(maxMemory, viewer->maxMemoryValue);
        EXPECT_EQ(minMemory, viewer->minMemoryValue);
    }
    // Scrolled so that sample 50 is the first in sight; the press stands 100 pixels in, 48 above the bottom.
    viewer->graphScrollPosition.x = 200;
    Tick(viewer);
    ASSERT_EQ(50, viewer->startFrame);
    viewer->downPos = Vector2(100, 48);
    Tick(viewer);
    EXPECT_EQ(75, viewer->currentFrame);
}
} // namespace logviewertest

namespace logviewertest
{
// The fingers the shell publishes this frame, in input coordinates (from the bottom-left corner).
std::vector<TouchRecord>& ShellTouches()
{
    static std::vector<TouchRecord> s_Touches;
    return s_Touches;
}

TouchRecord Finger(int32_t id, int32_t phase, float x, float y)
{
    TouchRecord touch{};
    touch.fingerId = id;
    touch.position[0] = x;
    touch.position[1] = y;
    touch.phase = phase;
    return touch;
}

// The viewer's panes on the 640 by 1136 screen with h = 32: toolbar above input y 1072, list from 1072 down to
// 284, lower pane below. A finger moves the list or the toolbar only when it went down in it, whichever way it
// then moves; two fingers move nothing and leave the press where the first one went down.
TEST_F(LogViewerListTest, ADragScrollsOnlyThePaneItBeganInAndTwoFingersDragNothing)
{
    struct ShellScope
    {
        PlatformShell previous = GetPlatformShell();
        ShellScope()
        {
            PlatformShell shell;
            shell.touchCount = [] { return uint32_t(ShellTouches().size()); };
            shell.fetchTouch = [](uint32_t index, TouchRecord& record)
            {
                if (index >= ShellTouches().size())
                    return false;
                record = ShellTouches()[index];
                return true;
            };
            SetPlatformShell(shell);
        }
        ~ShellScope()
        {
            ShellTouches().clear();
            SetPlatformShell(previous);
        }
    } shellScope;

    LogViewer* viewer = NewViewer();
    viewer->Show();
    Game::LogViewerStore* store = viewer->store;
    for (int i = 0; i < 200; ++i)
        store->AddEntry(S("line " + std::to_string(i)), S("trace"), 3);
    const auto frame = [&](std::vector<TouchRecord> touches)
    {
        ShellTouches() = std::move(touches);
        Tick(viewer);
    };
    struct Scrolls
    {
        float toolbar, list;
    };
    const auto scrolls = [&] { return Scrolls{viewer->toolbarScrollPosition.x, store->scrollY}; };

    struct Case
    {
        const char* what;
        float x, y, dx, dy;
        Scrolls moved; // expected change of each pane's scroll
    };
    const Case cases[] = {
        {"in the list", 300, 700, -40, 100, {0, 100}},
        {"in the lower pane", 300, 150, -40, 100, {0, 0}},
        {"in the toolbar", 300, 1100, -80, 30, {80, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        store->scrollY = 1000;
        viewer->toolbarScrollPosition.x = 0;
        frame({});
        frame({});
        const Scrolls before = scrolls();
        ASSERT_EQ(1000, before.list);
        frame({Finger(1, 0, c.x, c.y)});
        EXPECT_EQ(Vector2(c.x, c.y), viewer->downPos);
        frame({Finger(1, 1, c.x + c.dx, c.y + c.dy)});
        const Scrolls after = scrolls();
        EXPECT_NEAR(c.moved.toolbar, after.toolbar - before.toolbar, 0.5f) << "the toolbar";
        EXPECT_NEAR(c.moved.list, after.list - before.list, 0.5f) << "the list";
        frame({Finger(1, 3, c.x + c.dx, c.y + c.dy)});
        frame({});
    }

    // A second finger going down while the first moves: no press there, no drag of either.
    store->scrollY = 1000;
    frame({});
    frame({Finger(1, 0, 300, 700)});
    frame({Finger(1, 1, 300, 800), Finger(2, 0, 500, 150)});
    EXPECT_EQ(Vector2(300, 700), viewer->downPos);
    EXPECT_EQ(Vector2(0, 0), viewer->GetDrag());
    EXPECT_EQ(1000, store->scrollY);
}

// From the right edge of a row (clear of the list's scroll bar, 2w wide) the cells stand in the order count,
// frame rate, memory, scene, time, each column an icon cell w wide and its label after it; the count cell
// has a width only with grouping on, and a column switched off takes no room.
TEST_F(LogViewerListTest, TheCountCellTakesRoomOnlyWithGroupingAndTheColumnsStandLeftOfIt)
{
    LogViewer* viewer = NewViewer();
    viewer->Show();
    Game::LogViewerStore* store = viewer->store;
    for (int i = 0; i < 100; ++i)
    {
        store->readings.fps = 60;
        store->readings.memory = 12.5f;
        store->AddEntry(S("line " + std::to_string(i % 50)), S("trace"), 3);
    }
    viewer->showTime = viewer->showMemory = viewer->showFps = true;
    const float w = 32, rightEdge = 640 - 2 * w;
    struct Case
    {
        bool collapse, scene;
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}})
    {
        SCOPED_TRACE(std::string(c.collapse ? "grouped" : "not grouped") + (c.scene ? ", scene" : ", no scene"));
        store->collapse = c.collapse;
        store->RebuildShownList();
        viewer->showScene = c.scene;
        store->scrollY = 0;
        Tick(viewer);
        ASSERT_GT(viewer->drawnRows, 0);
        const ZorvaEngine::Rect count = viewer->countRect;
        EXPECT_FLOAT_EQ(rightEdge, count.get_xMax());
        // The fixture has no font, so texts measure 0 wide: the count cell is its 3 pixels.
        EXPECT_EQ(c.collapse ? 3.0f : 0.0f, count.get_width());
        float right = count.get_x();
        for (int k = LogViewer::kColumnCount - 1; k >= 0; --k)
        {
            SCOPED_TRACE(k);
            const ZorvaEngine::Rect icon = viewer->columnIconRects[k];
            const ZorvaEngine::Rect label = viewer->columnLabelRects[k];
            if (k == 1 && !c.scene)
            {
                EXPECT_EQ(0.0f, icon.get_width() + label.get_width()) << "a column off takes no room";
                continue;
            }
            EXPECT_FLOAT_EQ(w, icon.get_width());
            EXPECT_FLOAT_EQ(icon.get_xMax(), label.get_x());
            EXPECT_FLOAT_EQ(right, label.get_xMax()) << "the label ends where the cell to its right begins";
            right = icon.get_x();
        }
    }
}
} // namespace logviewertest

namespace logviewertest
{
// The information page's size slider, in the row above the back button at the foot of the 1136-pixel page
// (y 1040 to 1072), 320 pixels wide from x 64, for sizes 16 to 64 with a 32-pixel thumb: a press 160 pixels in
// takes 40 as both row width and height, and every style is built again from it.
TEST_F(LogViewerListTest, APressOnTheSizeSliderRebuildsEveryStyleFromTheNewSize)
{
    LogViewer* viewer = NewViewer();
    viewer->Show();
    viewer->currentView = Game::LogViewerView::Info;
    Tick(viewer);
    ASSERT_EQ(32, viewer->size.x);
    Send(GUIEvent::kMouseDown, 224, 1056);
    Send(GUIEvent::kMouseUp, 224, 1056);
    EXPECT_EQ(Vector2(40, 40), viewer->size);
    EXPECT_EQ(20, viewer->metrics.fontSize);
    for (ZorvaEngine::GUIStyle* style : {viewer->evenLogStyle, viewer->oddLogStyle, viewer->logButtonStyle,
                                         viewer->selectedLogStyle, viewer->selectedLogFontStyle, viewer->sliderBackStyle})
        EXPECT_EQ(40, style->get_fixedHeight());
    EXPECT_EQ(40, viewer->sliderThumbStyle->get_fixedWidth());
    EXPECT_EQ(8, viewer->logButtonStyle->get_padding()->get_left());
    EXPECT_EQ(40, viewer->store->rowHeight);
}
} // namespace logviewertest
