// The back key's meaning in the menu and in battle, the autoplay bot's states and watch routine, and the
// safe-area and scroll helpers.

// The game's fixtures are compiled into this program as well.
#include "game/Tests/GameTestFixture.cpp"

#include "game/Tests/FramesFixture.h"
#include "game/Tests/SceneCleanup.h"

#include "game/board/config/GameSignals.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/AutoplayBot.h"
#include "game/boot/BackKeyHandler.h"
#include "game/boot/CoroutineRunner.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/boot/profile/SafeAreaFitter.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/PauseWindow.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/meta/quests/QuestManager.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/WindowBase.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "Tests/Support/TestScreenManager.h"
#include "packages/ui/Button.h"
#include "packages/ui/ScrollRect.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace boottest
{
// Shared log of what the chapter map and the button listeners did. It is a static that outlives
// each test, so the fixture's SetUp clears it; otherwise lines from one test would show up in the
// next.
std::vector<std::string>& Heard()
{
    static std::vector<std::string> heard;
    return heard;
}

// A window whose number the test picks, so that rules keyed on window numbers can be driven
// without building the real windows. NewStandIn sets the number through NewWindow's prepare step,
// before the object is activated.
class StandInWindow final : public Game::WindowBase
{
    TARVIK_CLASS(StandInWindow, Game::WindowBase)

public:
    int32_t get_Id() override { return id; }
    int32_t id = 9;
};

// Stands in for the chapter screen. Selecting a chapter only logs the choice and stores the
// number; the button list stays as it was, so a test that wants other buttons in the new chapter
// has to swap them itself with AddButtons.
class TestChapterMap final : public Tarvik::Object, public Game::IChapterButtons
{
    TARVIK_CLASS(TestChapterMap, Tarvik::Object)

public:
    Tarvik::String* get_CurrentChapterName() override
    {
        return Tarvik::String::New(("chapter " + std::to_string(chapter)).c_str());
    }
    Tarvik::List<ZorvaEngine::GameObject*>* GetCurrentLevelButtons() override { return buttons; }
    void SelectChapter(int32_t value) override
    {
        Heard().push_back("select chapter " + std::to_string(value));
        chapter = value;
    }

    int32_t chapter = 0;
    // Starts as an empty list rather than null, so a caller may count it before any buttons are
    // added.
    Tarvik::List<ZorvaEngine::GameObject*>* buttons = Tarvik::New<Tarvik::List<ZorvaEngine::GameObject*>>();
};
} // namespace boottest

TARVIK_REGISTER(boottest::StandInWindow, kitstest::kTestImage, "BootTests", "StandInWindow")
{
    r.Method("get_Id", &boottest::StandInWindow::get_Id);
}
TARVIK_REGISTER(boottest::TestChapterMap, kitstest::kTestImage, "BootTests", "TestChapterMap")
{
    r.Implements<Game::IChapterButtons>();
}

namespace
{
using namespace Game;
using boottest::Heard;
using boottest::StandInWindow;
using ZorvaEngine::GameObject;
using Lines = std::vector<std::string>;

// Sets up what the back key and the bot share: a window registry, a signal bus, a canvas, an input
// manager that receives the quit request, and a task clock moved by hand. Engine time
// (AdvanceEngine, Frames) and task time (m_Tasks) are separate, so moving one does not let a delay
// on the other run out.
class BootMenuTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        Tarvik::SetTaskClock(&m_Tasks);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        // Emplaced before the canvas and the objects the tests make, which TearDown then removes
        // through DestroyNew.
        m_Cleanup.emplace();
        Heard().clear();
        // The fixture owns this manager. Putting it in the slot lets a quit asked for by the
        // handler be read back through Quit() instead of ending the program.
        m_Input = CreateObjectFromCode<InputManager>();
        SetManagerInSlot(ManagerContext::kInputManager, m_Input);
        registry = Tarvik::New<PopupService>();
        bus = Tarvik::New<Zorva::Kits::SignalBus>();
        canvas = Object("Canvas");
    }
    void TearDown() override
    {
        // Scene objects go first, while the input manager and the task clock they may still use
        // are in place. The slot is emptied before the manager is deleted, so it never points at a
        // deleted object, and the clock is unset before m_Tasks is destroyed with the fixture.
        m_Cleanup->DestroyNew();
        BoardDelay::Reset();
        SetManagerInSlot(ManagerContext::kInputManager, nullptr);
        DeleteObjectAndUnregister(m_Input);
        Tarvik::SetTaskClock(nullptr);
        FramesTest::TearDown();
    }
    static GameObject* Object(const char* name, GameObject* parent = nullptr)
    {
        auto* go = Tarvik::New<GameObject>(Tarvik::String::New(name));
        if (parent != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }
    static ZorvaEngine::UI::Button* NewButton(const char* name, GameObject* parent)
    {
        return Object(name, parent)->AddComponent<ZorvaEngine::UI::Button>();
    }
    // Builds a window on an inactive object, fills in root, registry and whatever prepare adds,
    // and only then activates it. Adding the component to an active object could run its start-up
    // code while those fields are still null.
    template <class W, class F> W* NewWindow(const char* name, F prepare)
    {
        GameObject* go = Object(name, canvas);
        go->SetActive(false);
        W* window = go->template AddComponent<W>();
        window->root = Object("Root", go);
        window->registry = registry;
        prepare(window);
        go->SetActive(true);
        return window;
    }
    StandInWindow* NewStandIn(int32_t id)
    {
        // The temporary string lives until the end of the whole call expression, so the pointer
        // from c_str() stays valid while NewWindow uses it.
        return NewWindow<StandInWindow>(("Window" + std::to_string(id)).c_str(),
                                        [id](StandInWindow* w) { w->id = id; });
    }
    // A pause window with its two toggles and five buttons, all hung under the root and assigned
    // in prepare so that they exist when the window is activated.
    PauseWindow* NewPause()
    {
        return NewWindow<PauseWindow>("Pause",
                                      [](PauseWindow* w)
                                      {
                                          GameObject* root = w->root;
                                          w->soundToggle =
                                              Object("Sound", root)->AddComponent<ZorvaEngine::UI::Toggle>();
                                          w->musicToggle =
                                              Object("Music", root)->AddComponent<ZorvaEngine::UI::Toggle>();
                                          w->actionButton1 = NewButton("Close request", root);
                                          w->actionButton2 = NewButton("Exit", root);
                                          w->closeButton = NewButton("Close", root);
                                          w->actionButton4 = NewButton("Fourth", root);
                                          w->restartButton = NewButton("Restart", root);
                                      });
    }
    // Wires the handler while its object is inactive, for the same reason as NewWindow. The
    // presenter may be left out by tests that do not deal with menu tabs; the handler then has
    // null panels.
    BackKeyHandler* NewHandler(MainMenuPresenter* presenter = nullptr)
    {
        GameObject* go = Object("Back");
        go->SetActive(false);
        auto* handler = go->AddComponent<BackKeyHandler>();
        handler->popups = registry;
        handler->signalBus = bus;
        handler->panels = presenter;
        handler->questService = Tarvik::New<QuestManager>();
        go->SetActive(true);
        return handler;
    }
    bool Quit() const { return m_Input->GetShouldQuit(); }
    // Withdraws the quit request so that the next Quit() reports only on the press that follows.
    void ResetQuit() { m_Input->CancelQuit(); }

    std::optional<gametest::SceneCleanup> m_Cleanup;
    Tarvik::VirtualTaskClock m_Tasks;
    InputManager* m_Input = nullptr;
    PopupService* registry = nullptr;
    Zorva::Kits::SignalBus* bus = nullptr;
    GameObject* canvas = nullptr;
};

TEST_F(BootMenuTest, InTheMenuASecondPressWithinHalfASecondQuitsAndASlowerOneBecomesTheReference)
{
    BackKeyHandler* handler = NewHandler();
    handler->HandleBack();
    EXPECT_FALSE(Quit()) << "no mode before the first shown signal";
    bus->Fire<MenuShownSignal>();
    handler->HandleBack();
    EXPECT_TRUE(Quit()) << "within the first half second after start-up (the reference starts at 0)";
    ResetQuit();

    // Presses at the given seconds after the last one; whether each quits.
    struct Case
    {
        double gap;
        bool quits;
    };
    // A press that does not quit still moves the reference. The last two cases show it: the press
    // after 0.6 s is too slow, and the one 0.4 s later quits because it is measured from that slow
    // press. Measured from the press before, the gap would be 1.0 s and it would not quit.
    const Case cases[] = {{1.0, false}, {0.4, true}, {1.0, false}, {0.6, false}, {0.4, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gap);
        AdvanceEngine(c.gap);
        handler->HandleBack();
        EXPECT_EQ(c.quits, Quit());
        ResetQuit();
    }
}

TEST_F(BootMenuTest, TheBackKeyClosesTheTopWindowReturnsFromATabWindowAndIgnoresTheBlockingOnes)
{
    StandInWindow* shop = NewStandIn(9);
    StandInWindow* settings = NewStandIn(22);
    StandInWindow* blocking = NewStandIn(20);
    auto* presenter = Tarvik::New<MainMenuPresenter>();
    // The memory store keeps the profile's data within the test.
    presenter->Construct(registry, Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()), bus);
    presenter->Initialize();
    BackKeyHandler* handler = NewHandler(presenter);
    bus->Fire<MenuShownSignal>();
    // Takes the clock past the half second that counts from the start-up reference of 0, so that
    // the first press below is not a quick one.
    AdvanceEngine(2.0);

    // Tab 0 is the one that shows window 9, and tab 1 is the map. Window 22 is then opened over
    // the tab window, so two presses are needed to get back to the map.
    presenter->SetTab(0);
    settings->Show();
    handler->HandleBack();
    EXPECT_FALSE(settings->get_IsShown()) << "an open window goes back first";
    EXPECT_TRUE(shop->get_IsShown());
    handler->HandleBack();
    EXPECT_FALSE(shop->get_IsShown()) << "then the tab window gives way to the map tab";
    EXPECT_EQ(1, presenter->get_CurrentTab());
    EXPECT_FALSE(Quit());

    // Window 20 is opened first and 22 after it. The press is held back although the blocking
    // window is not the one opened last, so the handler cannot decide by looking at the latest
    // window alone.
    blocking->Show();
    settings->Show();
    handler->HandleBack();
    EXPECT_TRUE(settings->get_IsShown()) << "window 20 holds the back key in the menu";
    EXPECT_FALSE(Quit());
}

// Which rules apply depends on the last shown signal: the same focus signal opens the pause window
// after BattleShownSignal and does nothing after MenuShownSignal. Engine time is not advanced
// here, so the presses follow each other at once, and the final check shows that none of them
// quits as a quick pair would in the menu.
TEST_F(BootMenuTest, InBattleTheBackKeyOpensThePauseWindowWhichThenHandlesItAndWindowsSevenAndEightBlockIt)
{
    PauseWindow* pause = NewPause();
    StandInWindow* complete = NewStandIn(8);
    BackKeyHandler* handler = NewHandler();
    bus->Fire<BattleShownSignal>();
    handler->HandleBack();
    EXPECT_TRUE(pause->get_IsShown()) << "nothing open: the pause window";
    handler->HandleBack();
    EXPECT_FALSE(pause->get_IsShown()) << "the pause window's own back handling closes it";

    complete->Show();
    handler->HandleBack();
    EXPECT_FALSE(pause->get_IsShown());
    EXPECT_TRUE(complete->get_IsShown()) << "window 8 ignores the back key";
    // Window 8 has to be closed before the focus signal is tried, so that the pause window is
    // tested with nothing else open.
    complete->Hide();

    bus->Fire<ApplicationFocusLost>();
    EXPECT_TRUE(pause->get_IsShown()) << "the pause signal opens it in battle";
    pause->Hide();
    bus->Fire<MenuShownSignal>();
    bus->Fire<ApplicationFocusLost>();
    EXPECT_FALSE(pause->get_IsShown()) << "but not in the menu";
    EXPECT_FALSE(Quit());
}

// A battle scene without a pause window: the back key and the pause signal open nothing and raise nothing.
TEST_F(BootMenuTest, InBattleWithoutAPauseWindowTheBackKeyDoesNothing)
{
    BackKeyHandler* handler = NewHandler();
    bus->Fire<BattleShownSignal>();
    EXPECT_EQ("", RaisedBy([&] { handler->HandleBack(); }));
    EXPECT_EQ("", RaisedBy([&] { bus->Fire<ApplicationFocusLost>(); }));
    EXPECT_FALSE(Quit());
}

// Adds what the bot works on: a profile, an energy meter, a chapter map with three buttons named
// a0 to a2, and a live scene component to run its routine.
class AutoplayBotTest : public BootMenuTest
{
protected:
    void SetUp() override
    {
        // Has to come first, because AddButtons below needs the canvas and NewBot the registry
        // that the base fixture creates.
        BootMenuTest::SetUp();
        profile = Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>());
        energy = Tarvik::New<EnergyMeter>();
        energy->profile = profile;
        energy->reminders = Tarvik::New<ReminderSetup>();
        // Energy starts at 3 out of 30, so a refill to the maximum is plain to see as a reading of
        // 30.
        energy->set_MaxEnergy(30);
        energy->set_Energy(3);
        map = Tarvik::New<boottest::TestChapterMap>();
        AddButtons('a', 3);
        host = Object("Runner")->AddComponent<CoroutineRunner>();
    }
    // Replaces the map's list rather than adding to it. With 'b' and 2 the map then offers only b0
    // and b1, and a click on the second one logs "click b1". The earlier buttons stay in the scene
    // but can no longer be reached through the map.
    void AddButtons(char prefix, int count)
    {
        map->buttons = Tarvik::New<Tarvik::List<GameObject*>>();
        for (int i = 0; i < count; ++i)
        {
            const std::string name = prefix + std::to_string(i);
            ZorvaEngine::UI::Button* button = NewButton(name.c_str(), canvas);
            // The listener copies prefix and i, since it runs long after this loop has ended.
            button->get_onClick()->AddListener(
                ZorvaEngine::Events::EventCallback::FromLambda<ZorvaEngine::Events::EventCallback>(
                    [prefix, i] { Heard().push_back("click " + std::string(1, prefix) + std::to_string(i)); }));
            map->buttons->Add(button->get_gameObject());
        }
    }
    // Returns a bot that is wired but not yet switched on. Bot and energy meter share one profile,
    // so both see the same player data.
    AutoplayBot* NewBot()
    {
        auto* bot = Tarvik::New<AutoplayBot>();
        bot->routineHost = host;
        bot->popups = registry;
        bot->signalBus = bus;
        bot->profile = profile;
        bot->energy = energy;
        bot->chapterMap = map;
        return bot;
    }
    // Returns the clicks and chapter choices logged since the last call and empties the whole log,
    // other lines included. Each check therefore covers only the steps just before it, and calling
    // it twice in a row gives an empty second result.
    Lines Clicks()
    {
        Lines clicks;
        for (const std::string& line : Heard())
            if (line.rfind("click ", 0) == 0 || line.rfind("select ", 0) == 0)
                clicks.push_back(line);
        Heard().clear();
        return clicks;
    }

    PlayerProfile* profile = nullptr;
    EnergyMeter* energy = nullptr;
    boottest::TestChapterMap* map = nullptr;
    CoroutineRunner* host = nullptr;
};

// Before the first switch-on the state is only stored: SetState(kCollect) is readable through
// State(), but nothing is clicked and no routine is marked as running.
TEST_F(AutoplayBotTest, SwitchingOffOrSettingAStateBeforeTheFirstSwitchOnRaisesNothing)
{
    AutoplayBot* bot = NewBot();
    EXPECT_EQ(AutoplayBot::kStopped, bot->State());
    EXPECT_NO_THROW(bot->SetEnabled(false));
    EXPECT_NO_THROW(bot->SetState(AutoplayBot::kCollect));
    EXPECT_EQ(AutoplayBot::kCollect, bot->State());
    EXPECT_EQ(Lines{}, Clicks()) << "no handlers yet: the state's action does not run";
    EXPECT_FALSE(bot->running);
}

TEST_F(AutoplayBotTest, TheBotClicksEachLevelButtonInTurnThenMovesToTheNextChapterWithOneRoutine)
{
    AutoplayBot* bot = NewBot();
    bot->SetEnabled(true);
    EXPECT_TRUE(bot->running);
    EXPECT_EQ(AutoplayBot::kIdle, bot->State());
    ZorvaEngine::Coroutine* routine = bot->routineHandle;
    ASSERT_NE(nullptr, routine);
    bot->SetEnabled(true);
    EXPECT_EQ(routine, bot->routineHandle) << "switching on again starts no second routine";
    // Each of the two switch-ons clicks the current button once. Clicking does not move on to the
    // next button, hence a0 twice.
    EXPECT_EQ((Lines{"click a0", "click a0"}), Clicks());

    // A won level (state 1), then the menu's collect-and-click cycle (state 3).
    for (const char* expected : {"click a1", "click a2"})
    {
        bot->SetState(AutoplayBot::kNextButton);
        bot->SetState(AutoplayBot::kCollect);
        EXPECT_EQ(Lines{expected}, Clicks());
    }
    bot->SetState(AutoplayBot::kNextButton);
    // The new list is put in before the state change because the test map does not swap buttons on
    // SelectChapter. The bot is by now at the fourth position, past the end of the three old
    // buttons and of the two new ones, so it chooses a chapter instead of clicking.
    AddButtons('b', 2);
    bot->SetState(AutoplayBot::kCollect);
    EXPECT_EQ(Lines{"select chapter 1"}, Clicks()) << "the fourth cycle moves on";
    EXPECT_EQ(0, bot->nextButton);
    // Stops one millisecond short of the delay to pin down its length; the single millisecond
    // added below completes it.
    m_Tasks.Advance(AutoplayBot::kNextChapterDelayMs - 1);
    ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(Lines{}, Clicks()) << "the board delay's two seconds first";
    m_Tasks.Advance(1);
    // A resumed task may post a further continuation that only a later round picks up, so several
    // rounds are run before the click is expected.
    for (int i = 0; i < 4; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(Lines{"click b0"}, Clicks()) << "the next chapter's buttons from the first";

    bot->SetEnabled(false);
    EXPECT_FALSE(bot->running);
    EXPECT_EQ(AutoplayBot::kStopped, bot->State());
}

// The routine looks for the offer at intervals. Five frames end before its first look and the next
// seven go past it, so the window is still open at the first check and closed at the second.
TEST_F(AutoplayBotTest, TheEnergyOfferIsAnsweredByARefillToTheMaximumAndClosed)
{
    StandInWindow* offer = NewStandIn(AutoplayBot::kEnergyOffer);
    AutoplayBot* bot = NewBot();
    bot->SetEnabled(true);
    offer->Show();
    Frames(5);
    EXPECT_TRUE(offer->get_IsShown()) << "the routine's first look comes after a second";
    Frames(7);
    EXPECT_FALSE(offer->get_IsShown());
    EXPECT_EQ(30, energy->get_Current());
    // A second offer shows that the routine keeps looking after it has answered one.
    offer->Show();
    Frames(25);
    EXPECT_FALSE(offer->get_IsShown()) << "it never stays open while the bot runs";

    bot->SetEnabled(false);
    // Gives the routine time to end before the offer is opened again. The thirty frames that
    // follow are more than the 25 in which the running bot closed it above.
    Frames(30);
    offer->Show();
    Frames(30);
    EXPECT_TRUE(offer->get_IsShown()) << "switched off: the routine has ended";
}

// A screen with a safe area of its own.
class SafeAreaScreen final : public TestScreenManager
{
public:
    Rectf GetSafeArea() const override { return safe; }
    Rectf safe{0, 0, 0, 0};
};

TEST_F(BootMenuTest, TheFitterAnchorsItsPanelToTheSafeAreaAndTheScrollResetGoesToTheTop)
{
    // Lives on the stack, so the previous manager has to be put back before the test returns;
    // otherwise the engine would keep a pointer to a dead object.
    SafeAreaScreen screen;
    ScreenManager* previous = GetScreenManagerPtr();
    SetScreenManager(&screen);
    screen.width = 1125;
    screen.height = 2436;
    GameObject* go = Object("Panel", canvas);
    go->AddComponent<ZorvaEngine::RectTransform>();
    // Inactive while the fitter is added and the safe area set, because the fitter reads the
    // screen when it is activated.
    go->SetActive(false);
    auto* fitter = go->AddComponent<SafeAreaFitter>();
    screen.safe = Rectf(0, 0, 1125, 2436);
    go->SetActive(true);
    auto* panel = Tarvik::As<ZorvaEngine::RectTransform>(go->get_transform());
    ASSERT_EQ(panel, fitter->panel);
    EXPECT_EQ(ZorvaEngine::Vector2(0, 0), panel->get_anchorMin()) << "the whole screen";
    EXPECT_EQ(ZorvaEngine::Vector2(1, 1), panel->get_anchorMax());

    const ZorvaEngine::Rect portrait = SafeAreaFitter::SimulatedSafeArea(true);
    // Apply takes the given area and divides its corners by the screen size. Here the area runs
    // from y = 132 to 132 + 2202 = 2334 on a height of 2436, so the anchors are about 0.054 and
    // 0.958, while the full width gives 0 and 1.
    fitter->Apply(portrait);
    EXPECT_FLOAT_EQ(0.0f, panel->get_anchorMin().x);
    EXPECT_FLOAT_EQ(132.0f / 2436.0f, panel->get_anchorMin().y);
    EXPECT_FLOAT_EQ(1.0f, panel->get_anchorMax().x);
    EXPECT_FLOAT_EQ(2334.0f / 2436.0f, panel->get_anchorMax().y);
    const ZorvaEngine::Rect landscape = SafeAreaFitter::SimulatedSafeArea(false);
    EXPECT_EQ(ZorvaEngine::Rect(132, 0, 861, 2373), landscape);

    screen.safe = Rectf(0, 132, 1125, 2202);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FLOAT_EQ(132.0f / 2436.0f, panel->get_anchorMin().y) << "each activation reads the screen again";
    SetScreenManager(previous);

    // A 100 x 100 view over a 300 x 400 content, scrolled to the middle and near the bottom.
    GameObject* scroller = Object("Scroll", canvas);
    auto* view = scroller->AddComponent<ZorvaEngine::RectTransform>();
    view->set_sizeDelta(ZorvaEngine::Vector2(100, 100));
    GameObject* content = Object("Content", scroller);
    auto* area = content->AddComponent<ZorvaEngine::RectTransform>();
    area->set_sizeDelta(ZorvaEngine::Vector2(300, 400));
    auto* scroll = scroller->AddComponent<ZorvaEngine::UI::ScrollRect>();
    // The content has to be set before the position, since a normalised position is a share of the
    // part that does not fit the view: 300 - 100 = 200 across and 400 - 100 = 300 down.
    scroll->set_content(area);
    scroll->set_normalizedPosition(ZorvaEngine::Vector2(0.5f, 0.2f));
    // Stops the test here if the starting position was not taken, as the checks after the reset
    // would then prove nothing.
    ASSERT_NEAR(0.2f, scroll->get_normalizedPosition().y, 1e-4f);
    const ZorvaEngine::Vector2 before = area->get_anchoredPosition();
    auto* reset = scroller->AddComponent<ScrollReset>();
    reset->scrollView = scroll;
    // Vertically 0 is the bottom and 1 the top, so going from 0.2 to 1 moves the content by 0.8 x
    // 300 = 240 units, and going from 0.5 to 0 moves it by 100 sideways.
    reset->ResetToTop();
    EXPECT_NEAR(0.0f, scroll->get_normalizedPosition().x, 1e-4f);
    EXPECT_NEAR(1.0f, scroll->get_normalizedPosition().y, 1e-4f);
    // Looks at the content itself, so that a changed scroll number without any movement would not
    // pass.
    EXPECT_NE(before, area->get_anchoredPosition()) << "the content moved";
}
} // namespace
