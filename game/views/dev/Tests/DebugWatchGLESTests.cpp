// The debug watch on an overlay canvas drawn on Mesa: its data (log rows by place, ignored log types, groups,
// ignore-logs, the frame rate) and the panel it builds in code (group buttons in their order, rows sorted by
// group, the collapsed state that keeps one button and lets touches through at half alpha), read back.

#include "game/util/GameImage.h"
#include "game/views/dev/DebugWatch.h"
#include "game/views/dev/DebugWatchPanel.h"

#include "Platform/Kits/KitsImage.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/DebugLogHandler.h"
#include "ScriptAPI/Core/Logger.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
using namespace canvaspixels;
using Game::DebugWatch;
using Game::DebugWatchPanel;
using ZorvaEngine::LogType;

Tarvik::String* S(const std::string& text)
{
    return Tarvik::String::New(text);
}

class DebugWatchTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        DebugWatch::s_Instance = nullptr;
        DebugWatchPanel::s_Panel = nullptr;
        DebugWatchPanel::s_Font = nullptr;
    }
    void TearDown() override
    {
        if (m_Logger != nullptr)
            ZorvaEngine::Debug::s_Logger = m_Logger;
        if (m_Host != nullptr)
        {
            // The images' quads go with the fixture's own.
            auto* images = m_Host->GetComponentsInChildren(Tarvik::TypeOf<Image>(), true);
            for (int32_t i = 0; i < images->Length(); ++i)
                m_Images.push_back(Tarvik::NewStrongHandle(images->Items()[i]));
            ZorvaEngine::Object::DestroyImmediate(m_Host);
            Tarvik::FreeHandle(m_HostHandle);
        }
        TriggerEndOfFrameCallbacks();
        DebugWatch::s_Instance = nullptr;
        DebugWatchPanel::s_Panel = nullptr;
        DebugWatchPanel::s_Font = nullptr;
        ImageTest::TearDown();
    }

    // The watch's object as a developer scene has it; the panel comes at its start.
    DebugWatch* NewWatch(bool panel, bool collapsed = false)
    {
        m_Host = Tarvik::New<ZorvaEngine::GameObject>(S("Watch"));
        m_HostHandle = Tarvik::NewStrongHandle(m_Host);
        m_Host->SetActive(false);
        DebugWatch* watch = m_Host->AddComponent<DebugWatch>();
        watch->CreatePanel = panel;
        watch->StartCollapsed = collapsed;
        watch->ShowFrameRate = false;
        m_Host->SetActive(true);
        Step();
        return watch;
    }
    // One frame: the clock, start messages and routines, every behaviour's update, the end of the frame.
    void Step(double seconds = 0.05)
    {
        Frame(seconds);
        GetBehaviourManager().Update();
        TriggerEndOfFrameCallbacks();
    }
    void LogThroughTheEngine()
    {
        m_Logger = ZorvaEngine::Debug::s_Logger;
        ZorvaEngine::Debug::s_Logger = Tarvik::New<ZorvaEngine::Logger>(Tarvik::New<ZorvaEngine::DebugLogHandler>());
    }
    static int32_t RowsIn(Tarvik::String* group)
    {
        int32_t count = 0;
        for (auto& entry : *DebugWatch::get_Instance()->entries)
            count += entry.value->Group->ToUtf8() == group->ToUtf8() ? 1 : 0;
        return count;
    }
    static std::string RowOrder()
    {
        std::string order;
        ZorvaEngine::Transform* rows = DebugWatchPanel::s_Panel->rowsContainer;
        for (int32_t i = 0; i < rows->get_childCount(); ++i)
            order += (i > 0 ? "|" : "") + rows->GetChild(i)->get_gameObject()->get_name()->ToUtf8();
        return order;
    }
    static std::string ButtonOrder()
    {
        std::string order;
        ZorvaEngine::Transform* grid = DebugWatchPanel::s_Panel->groupGrid;
        for (int32_t i = 0; i < grid->get_childCount(); ++i)
            order += (i > 0 ? "|" : "") + grid->GetChild(i)->get_gameObject()->get_name()->ToUtf8();
        return order;
    }
    // The read-back row from the top of the screen.
    static Pixel AtTop(const std::vector<uint8_t>& pixels, int x, int fromTop)
    {
        return At(pixels, x, kHeight - 1 - fromTop);
    }
    static bool Near(const Pixel& p, int r, int g, int b)
    {
        return std::abs(int(p[0]) - r) <= 2 && std::abs(int(p[1]) - g) <= 2 && std::abs(int(p[2]) - b) <= 2;
    }
    static std::string Text(const Pixel& p)
    {
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    }

    ZorvaEngine::GameObject* m_Host = nullptr;
    Tarvik::GCHandle m_HostHandle = {};
    ZorvaEngine::ILogger* m_Logger = nullptr;
};

TEST_F(DebugWatchTest, LogErrorsAndWarningsBecomeOneRowPerPlaceAndOtherLogTypesNone)
{
    DebugWatch* watch = NewWatch(false);
    struct Case
    {
        LogType type;
        const char* group; // nullptr: ignored
    };
    const Case cases[] = {{LogType::Error, DebugWatch::kErrorGroup},
                          {LogType::Exception, DebugWatch::kErrorGroup},
                          {LogType::Warning, DebugWatch::kWarningGroup},
                          {LogType::Log, nullptr},
                          {LogType::Assert, nullptr}};
    for (const Case& c : cases)
    {
        DebugWatch::Clear();
        // Twice from one place, once from another.
        watch->OnLogMessage(S("low fuel"), S("at Ship.Update"), c.type);
        watch->OnLogMessage(S("low fuel"), S("at Ship.Update"), c.type);
        watch->OnLogMessage(S("low fuel"), S("at Ship.Land"), c.type);
        if (c.group == nullptr)
        {
            EXPECT_EQ(0, watch->entries->Count()) << int(c.type);
            EXPECT_EQ(0, watch->groups->Count()) << int(c.type);
            continue;
        }
        ASSERT_EQ(2, watch->entries->Count()) << int(c.type);
        EXPECT_TRUE(watch->IsShown(S(c.group)));
        for (auto& entry : *watch->entries)
        {
            EXPECT_EQ(c.group, entry.value->Group->ToUtf8());
            EXPECT_EQ("low fuel", entry.value->ValueText->ToUtf8());
            EXPECT_EQ(0u, entry.value->Detail->ToUtf8().find("at Ship."));
        }
    }

    // The engine's log reaches the watch while it is enabled, and no longer once it is disabled.
    DebugWatch::Clear();
    LogThroughTheEngine();
    for (int i = 0; i < 2; ++i)
        ZorvaEngine::Debug::LogWarning(S("engine warning"));
    EXPECT_EQ(1, RowsIn(S(DebugWatch::kWarningGroup))) << "one place, one row";
    watch->set_enabled(false);
    ZorvaEngine::Debug::LogError(S("unheard"));
    EXPECT_EQ(0, RowsIn(S(DebugWatch::kErrorGroup)));
}

TEST_F(DebugWatchTest, WatchAddsShownGroupsIgnoringLogsResetsTheLogRowsAndANullValueIsRefused)
{
    DebugWatch* watch = NewWatch(false);
    DebugWatch::Watch(S("speed"), S("Ship"), Tarvik::Box(12));
    DebugWatch::Watch(S("lives"), Tarvik::Box(3));
    EXPECT_TRUE(watch->IsShown(S("Ship")));
    EXPECT_TRUE(watch->IsShown(S(DebugWatch::kDefaultGroup)));
    EXPECT_EQ("12", (*watch->entries)[S("speed")]->ValueText->ToUtf8());
    // A hidden group stays hidden when a value arrives in it.
    watch->groups->Set(S("Ship"), false);
    DebugWatch::Watch(S("speed"), S("Ship"), Tarvik::Box(13));
    EXPECT_FALSE(watch->IsShown(S("Ship")));
    EXPECT_EQ("13", (*watch->entries)[S("speed")]->ValueText->ToUtf8());
    // Cleared, a new value makes its group again, shown.
    DebugWatch::Clear();
    EXPECT_EQ(0, watch->groups->Count());
    DebugWatch::Watch(S("speed"), S("Ship"), Tarvik::Box(14));
    EXPECT_TRUE(watch->IsShown(S("Ship")));

    bool refused = false;
    try
    {
        DebugWatch::Watch(S("nothing"), nullptr);
    }
    catch (const Tarvik::ThrownException& e)
    {
        refused = e.As<Tarvik::ArgumentNullException>() != nullptr;
    }
    EXPECT_TRUE(refused);
    EXPECT_FALSE(watch->entries->ContainsKey(S("nothing")));

    // Switching either way drops the error and warning rows; other rows stay.
    for (bool ignore : {true, false})
    {
        watch->OnLogMessage(S("bad"), S("here"), LogType::Error);
        watch->OnLogMessage(S("odd"), S("here"), LogType::Warning);
        const int32_t logRows = ignore ? 2 : 0;
        EXPECT_EQ(logRows, RowsIn(S(DebugWatch::kErrorGroup)) + RowsIn(S(DebugWatch::kWarningGroup))) << ignore;
        DebugWatch::SetIgnoreLogs(ignore);
        EXPECT_EQ(0, RowsIn(S(DebugWatch::kErrorGroup)) + RowsIn(S(DebugWatch::kWarningGroup))) << ignore;
        EXPECT_TRUE(watch->entries->ContainsKey(S("speed"))) << ignore;
        if (ignore)
        {
            EXPECT_FALSE(watch->groups->ContainsKey(S(DebugWatch::kErrorGroup)));
            EXPECT_FALSE(watch->groups->ContainsKey(S(DebugWatch::kWarningGroup)));
        }
    }
}

TEST_F(DebugWatchTest, TheFrameRateIsWatchedOncePerIntervalAsTheRoundedRateOfTheLastFrame)
{
    DebugWatch* watch = NewWatch(false);
    watch->ShowFrameRate = true;
    watch->FrameRateInterval = 0.22f;
    int updates = 0;
    for (int i = 0; i < 20; ++i)
    {
        const float before = watch->lastFrameRateTime;
        Step(0.05);
        updates += watch->lastFrameRateTime != before ? 1 : 0;
    }
    Game::DebugWatchEntry* entry = (*watch->entries)[S(DebugWatch::kFrameRateEntry)];
    EXPECT_EQ(DebugWatch::kFrameRateGroup, entry->Group->ToUtf8());
    EXPECT_EQ("20", entry->ValueText->ToUtf8());
    EXPECT_EQ(4, updates) << "one in five frames of 0.05 s beats 0.22 s";
    EXPECT_EQ(20, watch->lastFrameRate);
    Step(0.3);
    EXPECT_EQ(3, watch->lastFrameRate) << "1 / 0.3 rounded";
}

TEST_F(DebugWatchTest, TheExpandedPanelShowsGroupButtonsInTheirOrderAndRowsSortedByGroupThenName)
{
    NewWatch(true);
    DebugWatch* watch = DebugWatch::get_Instance();
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(DebugWatchPanel::s_Panel));
    DebugWatch::Watch(S("b speed"), S("Ship"), Tarvik::Box(1));
    DebugWatch::Watch(S("a fuel"), S("Ship"), Tarvik::Box(2));
    DebugWatch::Watch(S("score"), S("Game"), Tarvik::Box(3));
    DebugWatch::Watch(S("loose"), Tarvik::Box(4));
    watch->OnLogMessage(S("careful"), S("w"), LogType::Warning);
    watch->OnLogMessage(S("broken"), S("e"), LogType::Error);
    DebugWatch::Watch(S("fps"), S(DebugWatch::kFrameRateGroup), Tarvik::Box(60));
    Step();
    Step(); // the sort waits a frame
    EXPECT_EQ("Warnings|Errors|FPS|Ship|Game", ButtonOrder());
    const std::string warning = std::to_string(S("wcareful")->GetHashCode());
    const std::string error = std::to_string(S("ebroken")->GetHashCode());
    EXPECT_EQ(warning + "|" + error + "|fps|a fuel|b speed|score|loose", RowOrder());
    EXPECT_FALSE(DebugWatchPanel::s_Panel->SortPending);

    // The grid's first cells, 100 x 40 points at half scale (400 x 300 against 800 x 600) from 5 points in.
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(Near(AtTop(pixels, 27, 12), 230, 230, 102)) << "warnings: " << Text(AtTop(pixels, 27, 12));
    EXPECT_TRUE(Near(AtTop(pixels, 79, 12), 255, 102, 102)) << "errors: " << Text(AtTop(pixels, 79, 12));
    EXPECT_TRUE(Near(AtTop(pixels, 131, 12), 102, 255, 153)) << "frame rate: " << Text(AtTop(pixels, 131, 12));
    EXPECT_TRUE(Near(AtTop(pixels, 183, 12), 255, 255, 255)) << "Ship: " << Text(AtTop(pixels, 183, 12));
    // Between two cells the band's own colour: (0, 0.5, 1) at alpha 0.5 over black.
    EXPECT_TRUE(Near(AtTop(pixels, 53, 12), 0, 64, 128)) << Text(AtTop(pixels, 53, 12));

    // A hidden group tints its button halfway to black and takes its rows away; shown again, they come back.
    auto* ship = Tarvik::As<ZorvaEngine::UI::Button>((*DebugWatchPanel::s_Panel->groupButtons)[S("Ship")]);
    ship->get_onClick()->Invoke();
    Step();
    Step();
    Step();
    EXPECT_EQ(warning + "|" + error + "|fps|score|loose", RowOrder());
    pixels = DrawFrame();
    // (0.5, 0.5, 0.5) at alpha 0.6 over the band.
    EXPECT_TRUE(Near(AtTop(pixels, 183, 12), 77, 102, 128)) << Text(AtTop(pixels, 183, 12));
    ship->get_onClick()->Invoke();
    Step();
    Step();
    Step();
    EXPECT_EQ(warning + "|" + error + "|fps|a fuel|b speed|score|loose", RowOrder());

    // Ignoring logs takes the log groups' buttons and rows away and tints its own button in the frame-rate colour.
    DebugWatchPanel::s_Panel->ToggleIgnoreLogs();
    Step();
    Step();
    Step();
    EXPECT_EQ("FPS|Ship|Game", ButtonOrder());
    EXPECT_EQ("fps|a fuel|b speed|score|loose", RowOrder());
    pixels = DrawFrame();
    // The third command button: 60 points square under two others, 5 points from the right edge.
    EXPECT_TRUE(Near(AtTop(pixels, 382, 80), 102, 255, 153)) << Text(AtTop(pixels, 382, 80));
    watch->OnLogMessage(S("again"), S("w"), LogType::Warning);
    Step();
    EXPECT_EQ("FPS|Ship|Game", ButtonOrder());
}

TEST_F(DebugWatchTest, CollapsedOnlyTheFirstButtonStaysTouchesPassTheBandAndTheCanvasDrawsAtHalfAlpha)
{
    NewWatch(true, true);
    DebugWatch::Watch(S("speed"), S("Ship"), Tarvik::Box(1));
    Step();
    Step();
    DebugWatchPanel* panel = DebugWatchPanel::s_Panel;
    ASSERT_TRUE(panel->Collapsed);
    EXPECT_EQ(0, panel->groupButtons->Count()) << "no group buttons while collapsed";
    for (ZorvaEngine::RectTransform* button : panel->commandButtons)
        EXPECT_FALSE(button->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->groupGrid->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->panelGroup->AcceptsRaycast(ZorvaEngine::Vector2(10, 290), nullptr));
    std::vector<uint8_t> pixels = DrawFrame();
    // The first button, white at alpha 0.5 under the root's 0.5: a quarter of white over black.
    EXPECT_TRUE(Near(AtTop(pixels, 382, 17), 64, 64, 64)) << Text(AtTop(pixels, 382, 17));
    EXPECT_TRUE(Near(AtTop(pixels, 382, 49), 0, 0, 0)) << "no second button: " << Text(AtTop(pixels, 382, 49));

    panel->SetCollapsed(false);
    Step();
    EXPECT_TRUE(panel->panelGroup->AcceptsRaycast(ZorvaEngine::Vector2(10, 290), nullptr));
    EXPECT_EQ(1, panel->groupButtons->Count());
    pixels = DrawFrame();
    // Expanded at full alpha, over the band: white at 0.5 over (0, 64, 128).
    EXPECT_TRUE(Near(AtTop(pixels, 382, 17), 128, 160, 191)) << Text(AtTop(pixels, 382, 17));
    EXPECT_FALSE(Near(AtTop(pixels, 382, 49), 0, 0, 0)) << "the second button: " << Text(AtTop(pixels, 382, 49));
}
} // namespace
