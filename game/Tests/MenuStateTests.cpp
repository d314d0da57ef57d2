// The menu state's level start and entry sequence: a free level starts with no energy test and spends
// nothing, a level the player cannot pay for shows the energy popup with its cost and starts nothing; the
// entry sequence skips the unlock presentation when nothing new is unlocked and the quest popup when no
// quest waits, and runs the presentation when the map is behind; a player without a name is asked first.

#include "game/Tests/EnergyOfferStandIn.h"
#include "game/Tests/FramesFixture.h"
#include "game/Tests/SceneCleanup.h"

#include "game/board/config/Economy.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/MenuState.h"
#include "game/boot/SceneLoader.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/profile/CoroutineTask.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/services/PointsSource.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestBoard.h"
#include "game/meta/timedquests/TimedQuestGenerator.h"
#include "game/meta/timedquests/TimedQuestState.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/ui/menu/ProfileEditorWindows.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/quests/kinds/FeatureQuests.h"
#include "game/ui/battle/Tests/TutorialOverlayStandIn.h"
#include "game/ui/shop/RewardWindows.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupController.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/ProgressBarView.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/Support/RefusedLevelFiles.h"
#include "Tests/Support/SceneTestSupport.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/ui/Button.h"

#include "Tarvik/File.h"

#include <cstdio>
#include <string>

namespace
{
using namespace Game;

// Wires a menu state by hand to a real profile, progress store, energy meter and popup service,
// with views that log what they show to MenuViewLines(). Nothing moves by itself: a test advances
// m_Tasks to let delays run out and calls ExecuteTasks to run the queued continuations, so it can
// look at the state between any two steps.
class MenuStateTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        // The base comes first, because the steps below already use its files, resources and asset
        // list.
        FramesTest::SetUp();
        // The clock is installed globally but lives in this fixture, so TearDown has to take it
        // out again before m_Tasks is gone.
        Tarvik::SetTaskClock(&m_Tasks);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        // A scene manager left by an earlier test is dropped, and the empty scene gives the
        // objects made here an active scene to live in.
        DestroySceneManager();
        CreateSceneManager();
        GetSceneManager().CreateAndActivateEmptyScene();
        // The callback is static and would otherwise carry a load started by one test into the
        // next. TearDown clears it for the same reason.
        SceneLoader::pendingCallback = nullptr;
        // The energy meter reads its capacity from the shared game data.
        auto* economy = ZorvaEngine::ScriptableObject::CreateInstance<GlobalEconomy>();
        // A capacity of 15 is above each energy value the tests set (0, 3 and 10).
        economy->EnergyCapacity->Add(15);
        // The bundle file only has to exist, so its text is a dummy. The economy itself comes from
        // the resource added under the asset's name on the next line.
        WriteData(std::string(ContentNames::kGameDataAsset) + ContentNames::kBundleExtension, "game data");
        AddResource(ContentNames::kGameDataAsset, economy);
        // Two tests fetch the economy back as m_Assets[0], so no other asset may be pushed before
        // it.
        m_Assets.push_back(economy);
        m_Profile = Tarvik::New<PlayerProfile>();
        InstallChapter(0, 10);
        m_Progress = Tarvik::New<LevelProgressStore>(m_Profile);
        m_Energy = Tarvik::New<EnergyMeter>();
        m_Energy->profile = m_Profile;
        m_Energy->reminders = Tarvik::New<ReminderSetup>();
        m_Popups = Tarvik::New<PopupService>();
        m_LevelPopup = Tarvik::New<LevelPopup>();
        // The popups are registered by id before the state is constructed. The tests later ask the
        // same service by the same ids which of them are open.
        m_Popups->Register(LevelPopup::kId, m_LevelPopup);
        m_EnergyPopup = Tarvik::New<gametest::EnergyOfferStandIn>();
        m_Popups->Register(MenuState::kEnergyPopup, m_EnergyPopup);
        m_Popups->Register(MenuState::kLoadingPopup, Tarvik::New<PopupView>());
        m_State = Tarvik::New<MenuState>();
        // Services that only some tests need are left null or bare here. Those tests assign the
        // state's fields themselves, and they do so before Enter, which already works with them.
        m_State->Construct(m_Progress, m_Popups, Tarvik::New<QuestPopupView>(), m_Energy, NewPresenter(),
                           Tarvik::New<QuestManager>(), Tarvik::New<NoticeGate>(), Tarvik::New<UnlockPresenter>(),
                           nullptr, Tarvik::New<OptionalFeature>(), Tarvik::New<LevelInfoPopup>(), nullptr,
                           m_Profile);
    }
    // No home screen is registered: the presenter's windows are left out, as in a run without screens.
    MainMenuPresenter* NewPresenter()
    {
        auto* presenter = Tarvik::New<MainMenuPresenter>();
        // Reads m_Popups and m_Profile, so SetUp may call this only after both exist.
        presenter->Construct(m_Popups, m_Profile, Tarvik::New<Zorva::Kits::SignalBus>());
        return presenter;
    }
    void TearDown() override
    {
        SceneLoader::pendingCallback = nullptr;
        // The runner's game object is destroyed while the scene manager is still there. Clearing
        // the static pointer afterwards keeps the next test from meeting a destroyed runner.
        if (ZorvaEngine::Object::op_Implicit(TaskRunner::instance))
            ZorvaEngine::Object::DestroyImmediate(TaskRunner::instance->get_gameObject());
        TaskRunner::instance = nullptr;
        ResetSceneManagerForTests();
        // Must come before the fixture is destroyed, or the global clock would point at a dead
        // m_Tasks.
        Tarvik::SetTaskClock(nullptr);
        FramesTest::TearDown();
    }
    // Enters the menu, requires that nothing is raised, and then sets the energy. The order
    // matters: a value set after Enter holds whatever Enter itself did to the meter.
    void EnterWithEnergy(int32_t energy)
    {
        ASSERT_EQ("", RaisedBy([&] { m_State->Enter(nullptr); }));
        m_Energy->energy = energy;
    }
    // Plays the entry sequence through to its end and fails if it does not get there. It suits
    // only entries that nothing holds up; tests where a window keeps the sequence waiting go
    // through the same steps by hand.
    void RunEntrySequence()
    {
        bool finished = false;
        // Hooked up before Run, so that the end cannot be missed however early it comes.
        m_State->EntrySequenceFinished = Tarvik::Action<>::FromLambda([&] { finished = true; });
        m_State->Run(nullptr);
        // The sequence begins with a delay on the virtual clock; advancing by exactly that much
        // releases it without real waiting.
        m_Tasks.Advance(MenuState::kEntryDelayMs);
        // A continuation may queue another one, so a single pass is not enough. Six passes are
        // enough for the sequences played here.
        for (int i = 0; i < 6; ++i)
            ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
        ASSERT_TRUE(finished);
    }

    // The level's file in chapter 0's content folder.
    void WriteLevel(int32_t levelId, const std::string& text)
    {
        // Parent folders are made from the top down. For "a/b/c" the loop makes "Documents/a" and
        // "Documents/a/b", and the call after it makes "Documents/a/b/c".
        const std::string folder = Relative(ContentPaths::ChapterFolder(0));
        for (size_t slash = folder.find('/'); slash != std::string::npos; slash = folder.find('/', slash + 1))
            m_Folder.MakeFolder("Documents/" + folder.substr(0, slash));
        m_Folder.MakeFolder("Documents/" + folder);
        // The number is padded to six digits, so level 2 becomes "/level000002_1.json". The
        // longest int32_t, with its sign, needs 25 characters including the terminator, which fits
        // the 32.
        char name[32];
        std::snprintf(name, sizeof(name), "/level%06d_1.json", levelId);
        WriteData(folder + name, text);
    }
    // The smallest level the tests start: a map of one cell and a single stage. The level start
    // reads the file before it does anything else, so a level to be started needs a document it
    // accepts.
    static constexpr const char* kPlayableLevel =
        R"({"map": [[{"type": 1}]], "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 1, "y": 1}}]})";

    // Counts the lines that contain the text, not its occurrences, so a line counts once at most.
    // A short text such as "level info" matches the line of any level. Lines pile up until they
    // are cleared, so tests clear them before the step they measure.
    static int Count(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : MenuViewLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Virtual time for the tasks, which stands still until a test calls Advance.
    Tarvik::VirtualTaskClock m_Tasks;
    // SetUp remakes the objects below for each test. The state works on these same instances, so a
    // test changes its input and reads its results through them.
    PlayerProfile* m_Profile = nullptr;
    LevelProgressStore* m_Progress = nullptr;
    EnergyMeter* m_Energy = nullptr;
    PopupService* m_Popups = nullptr;
    LevelPopup* m_LevelPopup = nullptr;
    gametest::EnergyOfferStandIn* m_EnergyPopup = nullptr;
    MenuState* m_State = nullptr;
};

// Runs Enter twice on one state, first without and then with a file for level 0. Without it the
// menu opens as usual and attaches the quest popup; with it Enter requests the intro level instead
// and the popup is left out.
TEST_F(MenuStateTest, AFreshProfilesFirstRunStartsTheIntroLevelOnlyWhenTheContentHoldsIt)
{
    for (bool intro : {false, true})
    {
        // The file stays once written, so the pass without it has to come first. Its presence is
        // what counts here: an empty object is enough.
        if (intro)
            WriteLevel(0, "{}");
        MenuViewLines().clear();
        // Enter uses up the manager's first run, so each pass needs a new manager.
        auto* quests = Tarvik::New<QuestManager>(m_Popups, m_Profile, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr, Tarvik::New<Zorva::Kits::SignalBus>());
        m_State->questService = quests;
        // Cleared so that a request found after Enter can only come from this pass.
        m_State->levelRequest = nullptr;
        // The battle scene is not in this build's list: a start stops at the load, after its own steps.
        RaisedBy([&] { m_State->Enter(nullptr); });
        EXPECT_EQ(intro, m_State->firstRunPending) << intro;
        EXPECT_EQ(intro ? 0 : 1, Count("quest popup attached")) << intro;
        if (intro)
        {
            EXPECT_EQ(MenuState::kIntroLevel, Tarvik::Ref<LevelRequest>(m_State->levelRequest)->Level);
        }
        // Holds in both passes: Enter takes the first run even when there is no intro level to
        // start.
        EXPECT_FALSE(quests->ConsumeFirstRun()) << "consumed by the menu";
    }
}

TEST_F(MenuStateTest, AFreeLevelStartsWithoutAnEnergyTestAndAnUnaffordableOneShowsTheCost)
{
    WriteLevel(2, kPlayableLevel);
    WriteLevel(4, kPlayableLevel);
    EnterWithEnergy(3);
    // The last argument is the cost. Energy 3 does not cover 5, so the popup opens with the full
    // cost of 5, not with the 2 that are lacking.
    m_LevelPopup->Play(Tarvik::New<LevelRequest>(4, 0, 5));
    EXPECT_TRUE(m_EnergyPopup->get_IsOpen());
    EXPECT_EQ(5, m_EnergyPopup->cost);
    EXPECT_FALSE(m_Popups->IsOpen(MenuState::kLoadingPopup)) << "nothing started";
    // The request is stored only once a start is accepted, so null shows that the refusal came
    // before that.
    EXPECT_EQ(nullptr, m_State->levelRequest);
    EXPECT_EQ(3, m_Energy->get_Current());

    // With the meter at zero even a cost of 1 would be refused, so the start below shows that a
    // cost of 0 passes.
    m_Energy->energy = 0;
    // The battle scene is not in this build's list: the start stops at the load, after its own steps.
    RaisedBy([&] { m_LevelPopup->Play(Tarvik::New<LevelRequest>(2, 0, 0)); });
    EXPECT_TRUE(m_Popups->IsOpen(MenuState::kLoadingPopup));
    ASSERT_NE(nullptr, m_State->levelRequest);
    EXPECT_EQ(2, m_State->levelRequest->Level);
    EXPECT_EQ(0, m_Energy->get_Current());
    // The accepted start takes the state's handler off the popup, so a second press of play cannot
    // start another level.
    EXPECT_EQ(nullptr, m_LevelPopup->PlayRequested) << "one start per menu visit";
}

// The level files fuzzing found the board failing on: the level start refuses each (logged with the level and
// the document's key), opens nothing, spends nothing and keeps the popup's play handler for another level.
TEST_F(MenuStateTest, ALevelThatCannotBePlayedIsNotStarted)
{
    // Ten covers the cost of 5 used below, so a refusal cannot be due to energy.
    EnterWithEnergy(10);
    int32_t levelId = 0;
    for (const LevelFileToCheck& c : kLevelFilesToCheck)
    {
        // Rows without a key name no fault to look for in the log, so they are passed over before
        // a level number is used up.
        if (c.key == nullptr)
            continue;
        SCOPED_TRACE(c.source);
        // Each file gets a level number of its own, so the message of one cannot be taken for that
        // of another.
        ++levelId;
        WriteLevel(levelId, Tarvik::File::ReadAllBytesUtf8(std::string(ZORVA_SOURCE_DIR) + "/" + c.source));
        // Makes the count of one message below apply to this file alone.
        ClearLog();
        m_LevelPopup->Play(Tarvik::New<LevelRequest>(levelId, 0, 5));
        ASSERT_EQ(1u, Logged().size());
        // Finding the text at position 0 means that the message starts with it; what follows the
        // key is left open.
        EXPECT_EQ(0u, Logged()[0].find("Level " + std::to_string(levelId) + " cannot be played: " + c.key))
            << Logged()[0];
        EXPECT_FALSE(m_Popups->IsOpen(MenuState::kLoadingPopup));
        EXPECT_FALSE(m_EnergyPopup->get_IsOpen());
        EXPECT_EQ(nullptr, m_State->levelRequest);
        EXPECT_EQ(10, m_Energy->get_Current());
        // The loop relies on this itself: the next file is played through the same popup without
        // entering the menu again.
        EXPECT_NE(nullptr, m_LevelPopup->PlayRequested);
    }
}

TEST_F(MenuStateTest, TheEntrySequenceSkipsWhatThereIsNothingToShowFor)
{
    EnterWithEnergy(10);
    // Unlocked and shown are equal, so the map has nothing to catch up on. The level info is that
    // of the highest unlocked level less one: 1 gives level 0.
    m_Progress->SetMaxUnlockedLevel(1);
    m_Progress->SetShownLevel(1);
    MenuViewLines().clear();
    RunEntrySequence();
    EXPECT_EQ(0, Count("presented"));
    EXPECT_EQ(0, Count("quest popup shown"));
    EXPECT_EQ(1, Count("level info of 0 shown"));

    // The shown level stays at 1 while 3 are unlocked, so the map is behind. The presentation
    // starts from level 1, and the info shown is that of level 3 - 1 = 2.
    m_Progress->SetMaxUnlockedLevel(3);
    MenuViewLines().clear();
    RunEntrySequence();
    EXPECT_EQ(1, Count("unlock of level 1 presented")) << ::testing::PrintToString(MenuViewLines());
    EXPECT_EQ(1, Count("level info of 2 shown"));
}

TEST_F(MenuStateTest, ANamelessPlayerIsAskedForANameBeforeTheMapsPresentationsAndANamedOneIsNot)
{
    // Made before the window, so that DestroyNew at the end covers the window and its children.
    gametest::SceneCleanup cleanup;
    // Window 15 as the menu scene holds it: the name field, its two buttons and one avatar.
    using UiObject = ZorvaEngine::GameObject;
    auto* go = Tarvik::New<UiObject>(Tarvik::String::New("ProfileEditor"));
    // Kept inactive while its fields are filled, so that the component wakes with everything in
    // place when the object is switched on below.
    go->SetActive(false);
    auto* editor = go->AddComponent<ProfileEditorWindow>();
    const auto child = [go](const char* name)
    {
        auto* object = Tarvik::New<UiObject>(Tarvik::String::New(name));
        object->get_transform()->SetParent(go->get_transform(), false);
        return object;
    };
    editor->root = child("Root");
    // The state is not handed the window; it gets to it through the popup service they share.
    editor->registry = m_Popups;
    editor->nameField = child("Field")->AddComponent<Zorva::Text::RGX_InputField>();
    editor->confirmButton = child("Confirm")->AddComponent<ZorvaEngine::UI::Button>();
    editor->suggestButton = child("Suggest")->AddComponent<ZorvaEngine::UI::Button>();
    editor->catalogue = ZorvaEngine::ScriptableObject::CreateInstance<AvatarCatalogue>();
    m_Assets.push_back(editor->catalogue);
    editor->catalogue->Entries->Add(Tarvik::New<AvatarEntry>());
    go->SetActive(true);
    // The precondition of the test: a null name is what makes the entry ask.
    ASSERT_EQ(nullptr, m_Profile->get_PlayerName());

    EnterWithEnergy(10);
    m_Progress->SetMaxUnlockedLevel(1);
    m_Progress->SetShownLevel(1);
    MenuViewLines().clear();
    // RunEntrySequence would fail here, because the sequence has to stop at the window. Its steps
    // are therefore repeated without demanding the end.
    bool finished = false;
    m_State->EntrySequenceFinished = Tarvik::Action<>::FromLambda([&] { finished = true; });
    m_State->Run(nullptr);
    m_Tasks.Advance(MenuState::kEntryDelayMs);
    for (int i = 0; i < 6; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_FALSE(finished) << "the entry waits for the name";
    EXPECT_TRUE(editor->get_IsShown());
    EXPECT_EQ(0, Count("level info")) << "nothing of the map before the name";

    // The field already holds a suggestion when the window opens. It is read before Submit, so
    // that it can be compared with the name the profile ends up with.
    const std::string suggested = editor->nameField->get_text()->ToUtf8();
    editor->Submit();
    // Submitting releases the waiting sequence, whose remaining steps again need several passes of
    // the queue.
    for (int i = 0; i < 6; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(editor->get_IsShown());
    ASSERT_NE(nullptr, m_Profile->get_PlayerName());
    EXPECT_EQ(suggested, m_Profile->get_PlayerName()->ToUtf8());
    EXPECT_EQ(1, Count("level info of 0 shown"));

    // Named now: the next entry runs through without the window.
    RunEntrySequence();
    EXPECT_FALSE(editor->get_IsShown());
    // The state leaves the menu while the window still exists; only then are the objects
    // destroyed.
    m_State->Exit();
    cleanup.DestroyNew();
}

TEST_F(MenuStateTest, TheOptionalFeatureFollowsTheMenuOnlyWhenItsSwitchIsOn)
{
    for (bool on : {false, true})
    {
        // The flags are static and keep what they have read, so each pass resets them before it
        // writes its own file.
        FeatureFlags::ResetForTests();
        WriteData("chapterflags.json", on ? R"([{"chapter":1,"flag":true}])" : "[]");
        m_Progress->SetMaxUnlockedLevel(1);
        m_Progress->SetShownLevel(1);
        MenuViewLines().clear();
        EnterWithEnergy(10);
        RunEntrySequence();
        m_State->Exit();
        // The order is part of the test: the feature is attached on Enter, shown only after the
        // level info, and detached by Exit.
        const std::vector<std::string> expected =
            on ? std::vector<std::string>{"optional feature attached", "level info of 0 shown", "optional feature shown",
                                          "optional feature detached"}
               : std::vector<std::string>{"level info of 0 shown"};
        // Other views write to the same log, so only the lines of interest are kept, in their
        // order, before comparing.
        std::vector<std::string> seen;
        for (const std::string& line : MenuViewLines())
            if (line.find("optional feature") != std::string::npos || line.find("level info") != std::string::npos)
                seen.push_back(line);
        EXPECT_EQ(expected, seen) << on;
    }
    // Keeps the switch of the last pass from reaching later tests.
    FeatureFlags::ResetForTests();
}

TEST_F(MenuStateTest, TheMapFilesItsRewardsRaisesTheTimedQuestsAndWaitsForThePointsPresentation)
{
    // The meta game's services of the chapter map, as the container gives them to the state.
    auto* economy = Tarvik::Cast<GlobalEconomy>(m_Assets[0]);
    // The 30 points earned below stay under the first threshold of 100, so the gain is presented
    // without a new level being reached.
    for (int64_t threshold : {100, 250})
    {
        auto* level = Tarvik::New<ProgressLevel>();
        level->Threshold = threshold;
        economy->ProgressTable->Add(level);
    }
    auto* loader = Tarvik::New<ChapterRewardLoader>();
    loader->registry = Tarvik::New<RewardCatalogRegistry>();
    loader->mapItems = Tarvik::New<MapItemRewardCatalog>();
    loader->coins = Tarvik::New<CoinRewardCatalog>();
    loader->global = Tarvik::New<GlobalRewardCatalog>();
    loader->daily = Tarvik::New<DailyRewardCatalog>();
    loader->chapterList = Tarvik::New<ChapterListRewardCatalog>();
    loader->quests = Tarvik::New<QuestRewardCatalog>();
    loader->chapterReward = Tarvik::New<ChapterRewardCatalog>();
    loader->bonusOffers = Tarvik::New<BonusOfferCatalog>();
    loader->quests->profile = m_Profile;
    loader->bonusOffers->profile = m_Profile;
    m_State->rewardLoader = loader;

    m_Profile->SetLastLevelUnlocked(1010);
    auto* questTemplate = Tarvik::New<TimedQuestTemplate>();
    questTemplate->Type = 3;
    questTemplate->Target = 5;
    auto* saved = Tarvik::New<TimedQuestState>(questTemplate, 1);
    // An empty bundle is enough: the test only asks whether one is filed under the quest's id.
    saved->Rewards = Tarvik::New<RewardBundle>();
    // One hour ahead of the test clock, so the saved quest has not run out when Enter takes it up
    // and still counts as active.
    saved->SetExpiresAt(m_Clock.now.AddTicks(Tarvik::DateTime::kTicksPerHour));
    m_Profile->get_QuestSlots()->Add(saved, 2);
    auto* reminder = Tarvik::New<ReminderSetup>();
    auto* bus = Tarvik::New<Zorva::Kits::SignalBus>();
    auto* board = Tarvik::New<TimedQuestBoard>();
    // The board listens on the bus that the test itself fires on at the end.
    board->bus = bus;
    board->profile = m_Profile;
    board->reminder = reminder;
    board->generator = Tarvik::New<TimedQuestGenerator>();
    board->generator->profile = m_Profile;
    m_State->questBoard = board;

    auto* bar = Tarvik::New<ProgressBarView>();
    m_Popups->Register(ProgressBarView::kId, bar);
    auto* rewards = Tarvik::New<PopupController>();
    rewards->profile = m_Profile;
    rewards->popups = m_Popups;
    auto* points = Tarvik::New<PointsSource>();
    auto* tracker = Tarvik::New<ProgressTracker>();
    tracker->Construct(points, m_Profile, rewards, m_Popups);
    m_State->progressTracker = tracker;

    EnterWithEnergy(10);
    // Everything checked up to the bar is the work of Enter alone; the entry sequence has not run
    // yet.
    EXPECT_TRUE(loader->loaded->Contains(m_Profile->get_CurrentChapter()));
    EXPECT_TRUE(loader->registry->IsRegistered(5));
    EXPECT_NE(nullptr, loader->registry->GetBundle(5, saved->Id)) << "the saved quest's reward is filed";
    EXPECT_TRUE(board->Unlocked);
    ASSERT_EQ(1, board->daily->Count());
    EXPECT_EQ(TimedQuestState::kActive, (*board->daily)[0]->get_Status());
    EXPECT_TRUE(bar->Initialized);

    // The entry sequence waits while the points gained are presented.
    m_Progress->SetMaxUnlockedLevel(1);
    m_Progress->SetShownLevel(1);
    m_Profile->SetRewardCycleDone(1);
    // Earned after Enter and before Run, so that the gain is waiting when the sequence comes to
    // the points.
    points->Earn(30);
    bool finished = false;
    m_State->EntrySequenceFinished = Tarvik::Action<>::FromLambda([&] { finished = true; });
    m_State->Run(nullptr);
    m_Tasks.Advance(MenuState::kEntryDelayMs);
    for (int i = 0; i < 6; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_FALSE(finished);
    ASSERT_NE(nullptr, bar->ShownRecord);
    EXPECT_EQ(30, bar->ShownRecord->Gain);
    // Closing the popup is what the sequence waits for; without it no number of passes would
    // finish the entry.
    bar->CloseGainPopup();
    for (int i = 0; i < 6; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_TRUE(finished);

    // The board follows the refresh request only while the map is shown.
    bus->Fire(Tarvik::New<QuestRefreshSignal>());
    EXPECT_EQ(-1, reminder->questNotice);
    // Moved off -1 so that a board still listening after Exit would give itself away by changing
    // it.
    reminder->questNotice = 0;
    m_State->Exit();
    bus->Fire(Tarvik::New<QuestRefreshSignal>());
    EXPECT_EQ(0, reminder->questNotice);
}

// A run that starts at the menu, with no battle before it: the points its entry sequence presents begin feature
// quest 3 (highest level 4) on the overlay the menu attached. Its first stage waits for the presenter's tab 0,
// 300 ms on; its second listens on the reward window's opening.
TEST_F(MenuStateTest, TheEntrySequencesPointsBeginAFeatureQuestOnTheOverlayTheMenuAttached)
{
    auto* economy = Tarvik::Cast<GlobalEconomy>(m_Assets[0]);
    for (int64_t threshold : {100, 250})
    {
        auto* level = Tarvik::New<ProgressLevel>();
        level->Threshold = threshold;
        economy->ProgressTable->Add(level);
    }
    auto* bar = Tarvik::New<ProgressBarView>();
    m_Popups->Register(ProgressBarView::kId, bar);
    auto* overlay = Tarvik::New<overlaytest::LinesOverlay>();
    // The overlay writes to the log of the menu views, so Count also sees the quest's steps.
    overlay->lines = &MenuViewLines();
    m_Popups->Register(QuestManager::kOverlayKey, overlay);
    auto* reveal = Tarvik::New<RewardRevealWindow>();
    m_Popups->Register(FeatureQuest3::kRevealKey, reveal);
    auto* rewards = Tarvik::New<PopupController>();
    rewards->profile = m_Profile;
    rewards->popups = m_Popups;
    auto* points = Tarvik::New<PointsSource>();
    auto* tracker = Tarvik::New<ProgressTracker>();
    tracker->Construct(points, m_Profile, rewards, m_Popups);
    m_State->progressTracker = tracker;
    m_Profile->get_QuestProgress()->Counter = 100;
    // The quests log their steps through the client state.
    ClientState::ResetForTests();
    ClientState::get_Instance()->Initialize(m_Profile, false);
    // Resets the singleton when the test is left, also when a failed ASSERT returns early, so that
    // it does not keep this profile.
    struct StateBack
    {
        ~StateBack() { ClientState::ResetForTests(); }
    } stateBack;
    auto* quests = Tarvik::New<QuestManager>();
    // The quests get the state's own main screen and the same tracker, so the tab set below and
    // the gain presented by the menu both reach them.
    quests->Construct(m_Popups, m_Profile, nullptr, nullptr, m_State->mainScreen, tracker,
                      Tarvik::New<Zorva::Kits::SignalBus>());
    m_State->questService = quests;

    m_Progress->SetMaxUnlockedLevel(4);
    m_Progress->SetShownLevel(4);
    m_Profile->SetRewardCycleDone(1);
    EnterWithEnergy(10);
    points->Earn(30);
    // Drops what Enter logged, so the "overlay prepared" counted below must come from the entry
    // sequence.
    MenuViewLines().clear();
    m_State->Run(nullptr);
    m_Tasks.Advance(MenuState::kEntryDelayMs);
    for (int i = 0; i < 6; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(1, Count("overlay prepared"));
    EXPECT_EQ(0, Count("tutorial."));
    ASSERT_NE(nullptr, bar->ShownRecord);
    // The quest begins out of this call or the passes after it, so an error raised while closing
    // would show here.
    EXPECT_EQ("", RaisedBy([&] { bar->CloseGainPopup(); }));
    for (int i = 0; i < 6; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(1, Count("tutorial.3.1")) << ::testing::PrintToString(MenuViewLines());
    EXPECT_TRUE(overlay->get_IsShown());

    // Choosing tab 0 starts the 300 ms wait. After 290 ms nothing may have happened; the next 10
    // complete it and the second stage begins.
    m_State->mainScreen->SetTab(0);
    m_Tasks.Advance(290);
    ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(0, Count("tutorial.3.2"));
    EXPECT_EQ(nullptr, reveal->Opened);
    m_Tasks.Advance(10);
    for (int i = 0; i < 4; ++i)
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    EXPECT_EQ(1, Count("tutorial.3.2"));
    EXPECT_NE(nullptr, reveal->Opened) << "the second stage listens on the reward window";
    // Reaching the second stage does not complete the quest, which still waits for the reward
    // window.
    EXPECT_FALSE(m_Profile->IsQuestIdDone(3));
}
} // namespace

TARVIK_REGISTER(overlaytest::LinesOverlay, kitstest::kTestImage, "GameTests", "LinesOverlay")
{
    r.Implements<Game::ITutorialOverlay>();
    r.Implements<Game::IWindow>();
}
