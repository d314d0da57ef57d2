// The quest kinds on their own signal bus: the level lessons (their exact match sizes, their own level ids and
// what they ask the overlay for), the booster lessons with a HUD of two lockable buttons, the feature quests on a
// progress tracker and a comics service, and the chapter reward quests with their screens.

#include "game/meta/quests/Tests/QuestFixture.h"

#include "game/Tests/SceneCleanup.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/ServerTime.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/quests/kinds/BoosterLessonQuests.h"
#include "game/meta/quests/kinds/ChapterRewardQuests.h"
#include "game/meta/quests/kinds/FeatureQuests.h"
#include "game/meta/quests/kinds/LevelQuestKinds.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/menu/ComicsService.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace questkindstest
{
// A main screen switcher with its entries.
class EntryRoot final : public Tarvik::Object, public Game::IScreenEntries
{
    TARVIK_CLASS(EntryRoot, Tarvik::Object)

public:
    Tarvik::List<Game::ScreenEntry*>* get_CurrentEntries() override { return entries; }
    Tarvik::List<Game::ScreenEntry*>* entries = Tarvik::New<Tarvik::List<Game::ScreenEntry*>>();
};

} // namespace questkindstest

namespace
{
using namespace questtest;
using questkindstest::EntryRoot;
using namespace Game;

using Lines = std::vector<std::string>;

class QuestKindsTest : public QuestTest
{
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        m_Cleanup.emplace();
        // Texts are their keys: the table is empty.
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(""));
        BoardDelay::SignalBus = m_Bus;
        m_Screens = Tarvik::New<KeyedObjectMap>();
        m_Profile = Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>());
        FeatureFlags::KeepForTests(false);
    }
    void TearDown() override
    {
        Wait(60000);
        BoardDelay::Reset();
        FeatureFlags::ResetForTests();
        ServerTime::ResetForTests();
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        m_Cleanup->DestroyNew();
        QuestTest::TearDown();
    }

    // Registers the quest as the manager would, with its events logged.
    template <class Quest> Quest* Watched(Quest* quest)
    {
        quest->Init();
        Watch(quest);
        return quest;
    }
    EventScreen* ScreenAt(int32_t key)
    {
        auto* screen = Tarvik::New<EventScreen>();
        m_Screens->Register(key, screen);
        return screen;
    }
    // The game HUD under key 3 with its two lockable buttons.
    BattleHud* Hud()
    {
        auto* host = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Hud"));
        host->SetActive(false);
        auto* hud = host->AddComponent<BattleHud>();
        for (ZorvaEngine::UI::Selectable** button : {&hud->firstActionButton, &hud->secondActionButton})
        {
            auto* object = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Button"));
            object->get_transform()->SetParent(host->get_transform(), false);
            *button = object->AddComponent<ZorvaEngine::UI::Button>();
        }
        m_Screens->Register(ScreenLockQuest::kLockedScreenKey, hud);
        return hud;
    }
    static std::string Buttons(BattleHud* hud)
    {
        return std::string(hud->firstActionButton->get_interactable() ? "on" : "off") + " " +
               (hud->secondActionButton->get_interactable() ? "on" : "off");
    }
    void MessagesClosed() { m_Bus->Fire(Tarvik::New<MessagesClosedSignal>()); }
    void Matched(int32_t cells)
    {
        MatchGroup(cells);
        Guide(GuideSignal::kShown, true);
    }

    std::optional<gametest::SceneCleanup> m_Cleanup;
    KeyedObjectMap* m_Screens = nullptr;
    PlayerProfile* m_Profile = nullptr;
};

// Every level quest the factory makes, with the level id it arms on (chapter then level, three digits each).
TEST_F(QuestKindsTest, TheFactoryMakesEveryLevelQuestForItsOwnLevelInTheFixedOrder)
{
    ClientState::ResetForTests();
    ClientState::get_Instance()->Initialize(m_Profile, false);
    auto* manager =
        Tarvik::New<QuestManager>(m_Screens, m_Profile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, m_Bus);
    const std::vector<std::pair<int32_t, int32_t>> wanted = {
        {100, 0},     {101, 1},     {102, 2},     {103, 3},     {104, 4},    {105, 5},    {106, 6},
        {107, 7},     {109, 9},     {110, 10},    {111, 11},    {111, 1001}, {112, 1002}, {114, 1004},
        {115, 1005},  {116, 1006},  {117, 1007},  {120, 1010},  {118, 1008}, {123, 1013}, {136, 2001},
        {143, 2008},  {150, 2015},  {158, 2023},  {166, 3001},  {174, 3009}, {182, 3017}, {190, 3025},
        {1101, 4001}, {1126, 4026}, {1151, 5001}, {1201, 6001}, {1251, 7001}};
    const std::vector<int32_t> features = {1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 36};
    ASSERT_EQ(wanted.size() + features.size(), size_t(manager->allQuests->Count()));
    for (size_t i = 0; i < wanted.size(); ++i)
    {
        auto* quest = Tarvik::As<LevelQuest>((*manager->allQuests)[int32_t(i)]);
        ASSERT_NE(nullptr, quest) << "entry " << i + 1;
        EXPECT_EQ(wanted[i], std::make_pair(quest->get_Id(), quest->get_LevelId())) << "entry " << i + 1;
    }
    for (size_t i = 0; i < features.size(); ++i)
    {
        QuestDefinition* quest = (*manager->allQuests)[int32_t(wanted.size() + i)];
        EXPECT_EQ(features[i], quest->get_Id());
        EXPECT_TRUE(quest->get_IsLevelFree());
    }
}

// Quest 109 has no stage: the first guide signal on level 9 begins and completes it, and the manager's closing
// message opens the booster popup on booster 5 and ends the sequence.
TEST_F(QuestKindsTest, Quest109BeginsAndCompletesOnTheFirstGuideAndItsClosingOpensBoosterFive)
{
    ClientState::ResetForTests();
    ClientState::get_Instance()->Initialize(m_Profile, false);
    m_Screens->Register(QuestManager::kOverlayKey, Tarvik::New<RecordingOverlay>());
    EventScreen* popup = ScreenAt(QuestManager::kBoosterPopupKey);
    auto* manager =
        Tarvik::New<QuestManager>(m_Screens, m_Profile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, m_Bus);
    manager->AttachOverlay();
    LevelStarts(9);
    EXPECT_TRUE(m_Log.empty()) << "armed only";
    Guide(GuideSignal::kShown, true);
    EXPECT_EQ((Lines{"state 109 1", "state 0 0"}), m_Log);
    ASSERT_TRUE(popup->shown);
    ASSERT_NE(nullptr, popup->payload);
    EXPECT_EQ(5, Tarvik::Unbox<int32_t>(popup->payload));
    EXPECT_TRUE(m_Profile->IsQuestIdDone(109));
    EXPECT_TRUE(m_Profile->IsLevelIdDone(9));
    m_Log.clear();
    Guide(GuideSignal::kShown, true);
    EXPECT_TRUE(m_Log.empty()) << "disarmed";
}

// The match lessons count one group of exactly their size per stage, completed by the next shown guidance.
TEST_F(QuestKindsTest, MatchLessonsNeedGroupsOfExactlyTheirSizeOnePerStage)
{
    auto* q102 = Watched(Tarvik::New<Quest102>(m_Bus));
    LevelStarts(2);
    Guide(GuideSignal::kWithdrawn);
    EXPECT_EQ((Lines{"messages -", "state 102 1", "messages tutorial.102.1"}), m_Log) << "a blank opening";
    m_Log.clear();
    Matched(6);
    EXPECT_TRUE(m_Log.empty()) << "six before five";
    Matched(5);
    Matched(5);
    EXPECT_EQ((Lines{"stage 4", "messages tutorial.102.2"}), m_Log) << "one five for the first stage only";
    m_Log.clear();
    Matched(6);
    EXPECT_EQ((Lines{"stage 4", "messages tutorial.102.3", "state 0 0", "completed"}), m_Log);
    (void)q102;

    // Quest 110: two separate groups of seven; eight arms neither stage.
    m_Log.clear();
    Watched(Tarvik::New<Quest110>(m_Bus));
    LevelStarts(10);
    Guide(GuideSignal::kResume);
    Matched(8);
    EXPECT_EQ((Lines{"messages (none)", "state 110 1", "messages tutorial.110.1"}), m_Log);
    m_Log.clear();
    MatchGroup(7);
    MatchGroup(7);
    Guide(GuideSignal::kShown, true);
    EXPECT_EQ((Lines{"stage 4", "messages tutorial.110.2"}), m_Log) << "two sevens in one turn count once";
    Guide(GuideSignal::kShown, true);
    Matched(8);
    Matched(7);
    EXPECT_EQ(
        (Lines{"stage 4", "messages tutorial.110.2", "stage 4", "messages tutorial.110.3", "state 0 0", "completed"}),
        m_Log);
}

// Each kind arms on its own level id only: the two quests 111 on chapter 0's level 11 and chapter 1's level 1,
// quest 1151 on chapter 5's first level and not on level 5 or the plain 51.
TEST_F(QuestKindsTest, EachLevelQuestArmsOnItsOwnLevelIdOnly)
{
    struct Case
    {
        QuestDefinition* quest;
        std::vector<int32_t> otherLevels;
        int32_t level;
    };
    const std::vector<Case> cases = {{Tarvik::New<Quest111Chapter0>(m_Bus), {1001, 1}, 11},
                                     {Tarvik::New<Quest111Chapter1>(m_Bus), {11, 111}, 1001},
                                     {Tarvik::New<Quest1151>(m_Bus), {5, 51}, 5001},
                                     {Tarvik::New<Quest103>(m_Bus), {1003, 30}, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        NewBus();
        c.quest->signalBus = m_Bus;
        Watched(c.quest);
        m_Log.clear();
        for (int32_t other : c.otherLevels)
            LevelStarts(other);
        Guide(GuideSignal::kShown, true);
        EXPECT_TRUE(m_Log.empty());
        LevelStarts(c.level);
        Guide(GuideSignal::kShown, true);
        ASSERT_LE(2u, m_Log.size());
        EXPECT_EQ("state " + std::to_string(c.quest->get_Id()) + " 1", m_Log[1]);
    }
    EXPECT_EQ(111, cases[0].quest->get_Id());
    EXPECT_EQ(111, cases[1].quest->get_Id());
}

// Quest 103 arms on level 3 and shows nothing until the next guide signal, then its two opening messages at the
// board's anchor (the second one points at the board); closing them completes it with an empty closing set.
TEST_F(QuestKindsTest, Quest103ShowsItsTwoOpeningMessagesOnlyAtTheNextGuideAndEndsOnTheirClose)
{
    auto* quest = Watched(Tarvik::New<Quest103>(m_Bus));
    QuestMessageSet* opening = nullptr;
    quest->add_MessagesRequested(Tarvik::Action<QuestMessageSet*>::FromLambda(
        [&](QuestMessageSet* set)
        {
            if (opening == nullptr)
                opening = set;
        }));
    LevelStarts(3);
    MessagesClosed();
    EXPECT_TRUE(m_Log.empty());
    Guide(GuideSignal::kWithdrawn);
    EXPECT_EQ((Lines{"messages tutorial.103.1,tutorial.103.2", "state 103 1", "messages (none)"}), m_Log);
    ASSERT_NE(nullptr, opening);
    QuestMessage* first = (*opening->Messages)[0];
    QuestMessage* second = (*opening->Messages)[1];
    EXPECT_EQ(3, first->PanelAnchor);
    EXPECT_FALSE(first->HasFocusTarget);
    EXPECT_EQ(3, second->PanelAnchor);
    EXPECT_TRUE(second->HasFocusTarget);
    EXPECT_EQ(0, second->FocusTarget);
    m_Log.clear();
    MessagesClosed();
    EXPECT_EQ((Lines{"stage 0", "messages (none)", "state 0 0", "completed"}), m_Log);

    // Reset before any guidance leaves nothing behind: no stage and no guide handler.
    m_Log.clear();
    LevelStarts(3);
    quest->Reset();
    EXPECT_EQ(0, quest->stages->Count());
    Guide(GuideSignal::kShown, true);
    MessagesClosed();
    EXPECT_TRUE(m_Log.empty());
}

// The booster lesson of level 15 (chapter 1's level 5): the HUD is locked but for its first button before the
// quest begins; picking another booster does nothing, picking its own and using it completes it on any phase a
// second later, and the lesson unlocks both buttons and closes with the level's reward.
TEST_F(QuestKindsTest, TheBoosterLessonOfLevel15LocksTheHudUntilItsBoosterIsPickedAndUsed)
{
    BattleHud* hud = Hud();
    auto* quest = Watched(Tarvik::New<Quest115>(m_Bus, m_Screens));
    LevelStarts(1005);
    EXPECT_EQ("on off", Buttons(hud)) << "locked, then the first unlocked";
    EXPECT_TRUE(m_Log.empty());
    Guide(GuideSignal::kShown, true);
    EXPECT_EQ((Lines{"messages -", "state 115 1", "messages tutorial.115.1"}), m_Log);
    m_Log.clear();
    BoosterState(2, 1);
    BoosterUsed(1);
    EXPECT_TRUE(m_Log.empty()) << "another booster";
    BoosterState(2, 2);
    EXPECT_EQ((Lines{"stage 2", "messages -"}), m_Log);
    m_Log.clear();
    BoosterUsed(2);
    Wait(999);
    Phase(3);
    EXPECT_TRUE(m_Log.empty()) << "not armed before a second";
    Wait(1);
    Phase(3);
    EXPECT_EQ((Lines{"stage 3", "messages tutorial.115.2,-", "state 0 0", "completed"}), m_Log);
    EXPECT_EQ("on on", Buttons(hud));

    // Entered again and reset (the level finishes): both buttons come back.
    LevelStarts(1005);
    EXPECT_EQ("on off", Buttons(hud));
    quest->Reset();
    EXPECT_EQ("on on", Buttons(hud));
}

// The lesson of level 110 (chapter 1's level 10): the HUD locks only when it begins; after the pick the pause
// stage, armed by the pick, completes on the board's unpause, lets the board go on and gives the first button
// back; the use then counts only on board phase 5, and the reward follows the board's half-second pause.
TEST_F(QuestKindsTest, TheLessonOfLevel110WaitsForTheUnpauseAndOnlyPhaseFiveAfterTheUse)
{
    BattleHud* hud = Hud();
    Lines guides;
    m_Bus->Subscribe<GuideSignal>(Tarvik::Action<GuideSignal*>::FromLambda(
        [&](GuideSignal* s)
        {
            if (s->Phase == GuideSignal::kResume)
                guides.push_back(Buttons(hud));
        }));
    Watched(Tarvik::New<Quest120>(m_Bus, m_Screens));
    LevelStarts(1010);
    EXPECT_EQ("on on", Buttons(hud)) << "nothing locked on the trigger";
    Guide(GuideSignal::kShown, true);
    EXPECT_EQ("off off", Buttons(hud));
    m_Log.clear();
    BoosterState(2, 4);
    EXPECT_EQ((Lines{"stage 2", "messages tutorial.120.2"}), m_Log);
    m_Log.clear();
    Pause(true);
    EXPECT_TRUE(m_Log.empty());
    Pause(false);
    EXPECT_EQ((Lines{"stage 10", "messages tutorial.120.3"}), m_Log);
    EXPECT_EQ((Lines{"off off"}), guides) << "the board goes on before the first button comes back";
    EXPECT_EQ("on off", Buttons(hud));
    m_Log.clear();
    BoosterUsed(4);
    for (int32_t phase : {0, 1, 2, 3, 4})
        Phase(phase);
    EXPECT_TRUE(m_Log.empty());
    Phase(5);
    EXPECT_EQ((Lines{"stage 3"}), m_Log);
    Wait(499);
    EXPECT_EQ("on off", Buttons(hud)) << "the reward waits for the board's pause";
    Wait(1);
    EXPECT_EQ((Lines{"stage 3", "messages -", "state 0 0", "completed"}), m_Log);
    EXPECT_EQ("on on", Buttons(hud));
}

// Quest 116 waits for the booster popup to close (half a second later), the pause window's own action and its
// popup's close; a missing screen fails the trigger with the map's error.
TEST_F(QuestKindsTest, Quest116FollowsTheBoosterPopupAndThePauseWindowsSettings)
{
    auto* quest = Watched(Tarvik::New<Quest116>(m_Bus, m_Screens));
    EXPECT_THROW(LevelStarts(1006), Tarvik::ThrownException) << "no screens registered";
    EventScreen* popup = ScreenAt(36);
    EventScreen* pause = ScreenAt(13);
    EventScreen* pausePopup = ScreenAt(35);
    (void)quest;
    m_Log.clear();
    LevelStarts(1006);
    Guide(GuideSignal::kShown, true);
    EXPECT_EQ((Lines{"messages -", "state 116 1", "messages -"}), m_Log);
    m_Log.clear();
    pause->RaiseAction();
    popup->Hide();
    Wait(499);
    EXPECT_TRUE(m_Log.empty());
    Wait(1);
    EXPECT_EQ((Lines{"stage 13", "messages tutorial.116.1,tutorial.116.2"}), m_Log);
    m_Log.clear();
    pausePopup->Hide();
    pause->RaiseAction();
    EXPECT_EQ((Lines{"stage 12", "messages -"}), m_Log) << "the pause popup closed before its stage does not count";
    m_Log.clear();
    pausePopup->Hide();
    EXPECT_EQ((Lines{"stage 15", "messages -", "state 0 0", "completed"}), m_Log);
}

// A progress tracker whose Changed the test raises.
void RaiseChanged(ProgressTracker* tracker)
{
    if (tracker->Changed != nullptr)
        tracker->Changed->Invoke();
}

// Feature quests begin inside the notification at their highest level id only, and never after Reset.
TEST_F(QuestKindsTest, FeatureQuestsBeginOnTheirNotificationAtTheirHighestLevelOnly)
{
    auto* tracker = Tarvik::New<ProgressTracker>();
    auto* quest = Watched(Tarvik::New<FeatureQuest4>(m_Bus, m_Profile, tracker));
    m_Profile->SetLastLevelUnlocked(6);
    RaiseChanged(tracker);
    EXPECT_TRUE(m_Log.empty());
    m_Profile->SetLastLevelUnlocked(5);
    RaiseChanged(tracker);
    EXPECT_EQ((Lines{"messages (none)", "state 4 1", "messages tutorial.4.1"}), m_Log);
    m_Log.clear();
    MessagesClosed();
    EXPECT_EQ((Lines{"stage 0", "messages (none)", "state 0 0", "completed"}), m_Log);
    m_Log.clear();
    quest->Reset();
    RaiseChanged(tracker);
    EXPECT_TRUE(m_Log.empty());

    // Quest 13 at 1005 stays idle while the content does not enable it.
    auto* q13 = Watched(Tarvik::New<FeatureQuest13>(m_Bus, m_Screens, m_Profile, tracker));
    EventScreen* panel = ScreenAt(37);
    m_Profile->SetLastLevelUnlocked(1005);
    RaiseChanged(tracker);
    EXPECT_TRUE(m_Log.empty());
    FeatureFlags::KeepForTests(true);
    RaiseChanged(tracker);
    EXPECT_EQ((Lines{"messages (none)", "state 13 1", "messages tutorial.13.1"}), m_Log);
    EXPECT_EQ(panel, q13->panel);

    // The comics quests 10 and 11: one notification, each at its own level.
    m_Log.clear();
    auto* comics = Tarvik::New<ComicsService>();
    Watched(Tarvik::New<FeatureQuest10>(m_Bus, m_Profile, comics));
    Watched(Tarvik::New<FeatureQuest11>(m_Bus, m_Profile, comics));
    m_Profile->SetLastLevelUnlocked(1001);
    comics->ComicsClosed->Invoke();
    EXPECT_EQ((Lines{"messages (none)", "state 11 1", "messages tutorial.11.1"}), m_Log);
}

// Quest 3 needs popup 0 of the screen flow, then screen 20's opening, then its second event, then popup 1.
TEST_F(QuestKindsTest, Quest3FollowsTheScreenFlowAndScreen20InOrder)
{
    auto* tracker = Tarvik::New<ProgressTracker>();
    auto* flow = Tarvik::New<EventScreen>();
    EventScreen* reveal = ScreenAt(20);
    Watched(Tarvik::New<FeatureQuest3>(m_Bus, m_Profile, flow, tracker, m_Screens));
    m_Profile->SetLastLevelUnlocked(4);
    RaiseChanged(tracker);
    m_Log.clear();
    const auto step = [&](const char* name, const std::function<void()>& raise)
    {
        raise();
        Wait(300);
        return name;
    };
    step("second too early", [&] { reveal->RaiseValue(1); });
    step("opening too early", [&] { reveal->RaiseAction(); });
    step("popup 1 too early", [&] { flow->RaiseValue(1); });
    EXPECT_TRUE(m_Log.empty());
    step("popup 0", [&] { flow->RaiseValue(0); });
    step("popup 1 still early", [&] { flow->RaiseValue(1); });
    step("second still early", [&] { reveal->RaiseValue(1); });
    EXPECT_EQ((Lines{"stage 7", "messages tutorial.3.2,-"}), m_Log);
    m_Log.clear();
    step("opening", [&] { reveal->RaiseAction(); });
    step("second", [&] { reveal->RaiseValue(1); });
    step("popup 1", [&] { flow->RaiseValue(1); });
    EXPECT_EQ((Lines{"stage 5", "messages -", "stage 5", "messages tutorial.3.3", "stage 7", "messages -", "state 0 0",
                     "completed"}),
              m_Log);
}

// Quest 8 completes by selecting the second entry of the screen on show, with the entry's own name.
TEST_F(QuestKindsTest, Quest8SelectsTheSecondEntryOfTheScreenOnShowWhenItCompletes)
{
    auto* tracker = Tarvik::New<ProgressTracker>();
    auto* root = Tarvik::New<EntryRoot>();
    std::vector<std::string> selected;
    for (const char* name : {"Map", "Team", "Shop"})
    {
        auto* entry = Tarvik::New<ScreenEntry>();
        entry->Name = Tarvik::String::New(name);
        entry->Select = Tarvik::Action<Tarvik::String*>::FromLambda(
            [&selected, name](Tarvik::String* given)
            { selected.push_back(std::string(name) + ":" + given->ToUtf8()); });
        root->entries->Add(entry);
    }
    Watched(Tarvik::New<FeatureQuest8>(m_Bus, m_Profile, tracker, root));
    m_Profile->SetLastLevelUnlocked(9);
    RaiseChanged(tracker);
    EXPECT_TRUE(selected.empty());
    MessagesClosed();
    EXPECT_EQ((std::vector<std::string>{"Team:Team"}), selected);
    EXPECT_EQ("completed", m_Log.back());
}

// Quest 12 ignores chapter 1's claim and other chapters, closes popup 38 and begins no earlier than 710 ms after
// the presentation; quest 36 ignores chapter 2's presentation and begins on its claim.
TEST_F(QuestKindsTest, ChapterRewardQuestsBeginOnTheirChapterAndClaimOnly)
{
    EventScreen* popup = ScreenAt(38);
    popup->shown = true;
    Watched(Tarvik::New<ChapterRewardQuest12>(m_Bus, m_Screens));
    const auto reward = [&](int32_t chapter, bool claimed)
    {
        auto* signal = Tarvik::New<ChapterRewardSignal>();
        signal->Chapter = chapter;
        signal->Claimed = claimed;
        m_Bus->Fire(signal);
    };
    reward(1, true);
    reward(2, false);
    Wait(1000);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_TRUE(popup->shown);
    reward(1, false);
    Wait(10);
    EXPECT_FALSE(popup->shown) << "closed after 10 ms";
    Wait(699);
    EXPECT_TRUE(m_Log.empty());
    Wait(1);
    EXPECT_EQ((Lines{"messages (none)", "state 12 1", "messages tutorial.12.1"}), m_Log);
    m_Log.clear();
    MessagesClosed();
    EXPECT_EQ((Lines{"stage 0", "messages -"}), m_Log);
    m_Log.clear();
    popup->Hide();
    EXPECT_EQ((Lines{"stage 14", "messages -", "state 0 0", "completed"}), m_Log);

    m_Log.clear();
    EventScreen* panel = ScreenAt(17);
    Watched(Tarvik::New<ChapterRewardQuest36>(m_Bus, m_Screens));
    reward(2, false);
    EXPECT_TRUE(m_Log.empty());
    reward(2, true);
    EXPECT_EQ((Lines{"messages (none)", "state 36 1", "messages tutorial.36.1,tutorial.36.2"}), m_Log);
    m_Log.clear();
    panel->RaiseAction();
    Wait(299);
    EXPECT_TRUE(m_Log.empty());
    Wait(1);
    EXPECT_EQ((Lines{"stage 6", "messages tutorial.36.3", "state 0 0", "completed"}), m_Log);
}
} // namespace

TARVIK_REGISTER(questkindstest::EntryRoot, kitstest::kTestImage, "QuestTests", "EntryRoot")
{
    r.Implements<Game::IScreenEntries>();
}
