// The quest manager over a profile kept in memory and a recording overlay under key 26: quests off, the
// profile's completed quests left unregistered, the first run, what a completed quest records, the overlay's
// handlers, and the message queue shown one tap at a time with its actions, highlights and sequence ends.

#include "game/meta/quests/Tests/QuestFixture.h"

#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/quests/QuestManager.h"
#include "game/meta/quests/QuestStages.h"
#include "game/meta/quests/kinds/FeatureQuests.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/KeyedObjectMap.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace questtest;
using namespace Game;

using Lines = std::vector<std::string>;

// A feature quest begun and completed by the test.
class FeatureQuest final : public LevelFreeQuest
{
    TARVIK_CLASS(FeatureQuest, LevelFreeQuest)

public:
    explicit FeatureQuest(Zorva::Kits::SignalBus* bus) : LevelFreeQuest(bus) {}
    // Id 9 is one the factory's feature quests leave free, so looking it up on the manager cannot
    // find another quest.
    int32_t get_Id() override { return 9; }
    // Registering this quest subscribes it to nothing, so it starts when the test calls Begin and
    // not on a signal.
    void Init() override {}
    void Reset() override { StopStages(); }
};

// A manager over a fresh in-memory profile. Tests set up the profile first and create the manager
// afterwards, because the manager picks its quests from the progress it finds at that point.
class QuestManagerTest : public QuestTest
{
protected:
    void SetUp() override
    {
        QuestTest::SetUp();
        m_Profile = Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>());
        // ClientState is a single shared instance, so what an earlier test left in it is dropped
        // before this test's profile goes in.
        ClientState::ResetForTests();
        ClientState::get_Instance()->Initialize(m_Profile, false);
        m_Screens = Tarvik::New<KeyedObjectMap>();
        m_Overlay = Tarvik::New<RecordingOverlay>();
        // The overlay has to be in the map before AttachOverlay runs, since the manager looks it
        // up by this key.
        m_Screens->Register(QuestManager::kOverlayKey, m_Overlay);
    }
    // The live record and not a snapshot: tests write it to prepare a manager and read it back to
    // see what a completed quest stored.
    QuestProgress* Progress() { return m_Profile->get_QuestProgress(); }
    QuestManager* NewManager()
    {
        // The null arguments are collaborators such as the progress tracker and the screen flow.
        // Tests using this manager drive quests that need just the bus.
        return Tarvik::New<QuestManager>(m_Screens, m_Profile, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         m_Bus);
    }
    // A manager whose overlay is attached, with the attach's own lines dropped.
    QuestManager* Attached()
    {
        QuestManager* manager = NewManager();
        manager->AttachOverlay();
        // Later expectations compare the whole list of lines, so anything logged by attaching
        // would make them fail.
        m_Overlay->lines.clear();
        return manager;
    }
    static std::vector<int32_t> Ints(Tarvik::List<int32_t>* list)
    {
        std::vector<int32_t> values;
        for (int32_t value : *list)
            values.push_back(value);
        return values;
    }
    // A message that closes its sequence as soon as it is shown, without waiting for a tap.
    static QuestMessage* Ending(const char* text)
    {
        QuestMessage* message = Message(text);
        message->EndsSequence = true;
        return message;
    }
    // Counts entries in the shared log, so it stays at 0 unless CountClosings ran first, and
    // clearing m_Log also resets it.
    int Closings() const { return static_cast<int>(std::count(m_Log.begin(), m_Log.end(), "closed")); }
    void CountClosings()
    {
        m_Bus->Subscribe<MessagesClosedSignal>(Tarvik::Action<>::FromLambda([this] { Note("closed"); }));
    }

    PlayerProfile* m_Profile = nullptr;
    KeyedObjectMap* m_Screens = nullptr;
    RecordingOverlay* m_Overlay = nullptr;
};

TEST_F(QuestManagerTest, WithQuestsOffNothingIsRegisteredNothingTriggersAndTheOverlayIsNeverTouched)
{
    // A true Flag is what turns quests off. It is set before the manager exists because the quest
    // list is built, or left null, during construction.
    Progress()->Flag = true;
    QuestManager* manager = NewManager();
    EXPECT_FALSE(manager->ConsumeFirstRun());
    EXPECT_EQ(nullptr, manager->allQuests);
    manager->AttachOverlay();
    manager->ClearMessages();
    // Level 7 followed by a guide signal would log "state 107 1" with quests on, so the empty log
    // shows that nothing is listening.
    LevelStarts(7);
    Guide(1, true);
    EXPECT_TRUE(m_Log.empty());
    EXPECT_TRUE(m_Overlay->lines.empty());
}

TEST_F(QuestManagerTest, TheFirstRunIsConsumedOnceForAFreshProfileOnly)
{
    QuestManager* fresh = NewManager();
    EXPECT_TRUE(fresh->ConsumeFirstRun());
    EXPECT_FALSE(fresh->ConsumeFirstRun());
    // A non-zero Counter marks a returning player, and the same number comes back as the last
    // quest id.
    Progress()->Counter = 106;
    QuestManager* returning = NewManager();
    EXPECT_FALSE(returning->ConsumeFirstRun());
    EXPECT_EQ(106, returning->LastQuestId());
}

TEST_F(QuestManagerTest, AQuestTheProfileCompletedIsCreatedButNeverRegisteredSoItsLevelRunsWithoutIt)
{
    // The id must be in the profile before Attached builds the manager, because completed quests
    // are filtered out at registration.
    Progress()->QuestIds->Add(107);
    QuestManager* manager = Attached();
    bool created = false;
    for (QuestDefinition* quest : *manager->allQuests)
        created = created || quest->get_Id() == 107;
    EXPECT_TRUE(created);
    for (QuestDefinition* quest : *manager->registered)
        EXPECT_NE(107, quest->get_Id());
    LevelStarts(7);
    Guide(1, true);
    EXPECT_TRUE(m_Log.empty()) << "level 7 runs without its quest";

    // The same level with a fresh profile begins it on the next guide signal.
    Progress()->QuestIds->Clear();
    // The first manager stays subscribed to the old bus. A new bus keeps it from reacting to the
    // signals meant for the second manager.
    NewBus();
    Attached();
    m_Log.clear();
    LevelStarts(7);
    Guide(1, true);
    EXPECT_EQ((Lines{"state 107 1"}), m_Log);
}

TEST_F(QuestManagerTest, ALevelQuestRecordsItsLevelAndAFeatureQuestOnlyItsId)
{
    QuestManager* manager = Attached();
    LevelStarts(7);
    // The first guide signal begins the quest armed by level 7, and the second completes its
    // single stage.
    Guide(1, true);
    Guide(1, true);
    EXPECT_EQ((Lines{"state 107 1", "state 0 0"}), m_Log) << "its one stage completes on the next guide signal";
    EXPECT_EQ((std::vector<int32_t>{107}), Ints(Progress()->QuestIds));
    EXPECT_EQ((std::vector<int32_t>{7}), Ints(Progress()->LevelIds));

    auto* feature = Tarvik::New<FeatureQuest>(m_Bus);
    manager->Register(feature);
    // With no stages planned, Begin runs straight through to completion, so id 9 is recorded
    // before the call returns. LevelIds stays at 7 because the quest has no level of its own.
    feature->Begin(nullptr);
    EXPECT_EQ((std::vector<int32_t>{107, 9}), Ints(Progress()->QuestIds));
    EXPECT_EQ((std::vector<int32_t>{7}), Ints(Progress()->LevelIds));
    // Completion does not clear currentQuest: it still points at the finished quest.
    EXPECT_EQ(feature, manager->currentQuest);
}

TEST_F(QuestManagerTest, TwoActiveQuestStatesSubscribeThePointerTapTwiceButContinueOnce)
{
    QuestManager* manager = Attached();
    // The signal carries a quest id and a state, where 1 means active. Sending it twice shows the
    // difference between the handlers: the continue handler is held once, while each signal adds
    // another tap handler.
    m_Bus->Fire(Tarvik::New<QuestStateSignal>(107, 1));
    m_Bus->Fire(Tarvik::New<QuestStateSignal>(107, 1));
    EXPECT_EQ(1, m_Overlay->continueHandlers);
    EXPECT_EQ(2, m_Overlay->tapHandlers);
    EXPECT_EQ(107, manager->currentQuest->get_Id());
    m_Bus->Fire(Tarvik::New<QuestStateSignal>(999, 1));
    EXPECT_EQ(107, manager->currentQuest->get_Id()) << "an unknown id keeps the current quest";
}

TEST_F(QuestManagerTest, MessageSetsQueueTheFirstShowsAtOnceAndTheRestOnTapsInOrder)
{
    QuestManager* manager = Attached();
    // A quest ran before: the completion log of the torn-down overlay names it.
    m_Bus->Fire(Tarvik::New<QuestStateSignal>(107, 1));
    // State 0 leaves no quest active, which is why the overlay can be torn down once the queue
    // runs dry.
    m_Bus->Fire(Tarvik::New<QuestStateSignal>(0, 0));
    m_Overlay->lines.clear();
    CountClosings();
    // Nothing is on show, so a1 appears inside this call and a2 waits. The next set joins the same
    // sequence, leaving a2 and b1 in the queue.
    manager->ShowMessages(Set({"a1", "a2"}));
    manager->ShowMessages(Set({"b1"}));
    EXPECT_EQ((Lines{"open", "anchor 0", "portrait 0", "text a1", "dim 0"}), m_Overlay->lines);

    m_Overlay->lines.clear();
    // The inactive area must block both routes, the overlay's own continue event and a direct
    // call, without losing a queued message.
    m_Overlay->tapAreaActive = false;
    m_Overlay->Continue();
    manager->OnContinue();
    EXPECT_TRUE(m_Overlay->lines.empty()) << "a tap while the continue area is inactive";
    m_Overlay->tapAreaActive = true;
    manager->OnContinue();
    manager->OnContinue();
    // There is no second "open" because both messages belong to the sequence that a1 started.
    EXPECT_EQ((Lines{"anchor 0", "portrait 0", "text a2", "dim 0", "anchor 0", "portrait 0", "text b1", "dim 0"}),
              m_Overlay->lines);
    // Showing the last queued message does not close the sequence; that takes one more tap.
    EXPECT_EQ(0, Closings());

    // The tap on an empty queue ends the sequence; with no quest running the overlay is torn down.
    m_Overlay->lines.clear();
    manager->OnContinue();
    EXPECT_EQ((Lines{"hide 0"}), m_Overlay->lines);
    EXPECT_EQ(1, Closings());
    // Hiding and the closing signal happen within the tap, but the rest of the teardown is delayed
    // and needs the clock to move.
    Wait(100);
    EXPECT_EQ((Lines{"hide 0", "clear", "close", "continue off"}), m_Overlay->lines);
}

TEST_F(QuestManagerTest, AMessageThatEndsTheSequenceEndsItWithoutATapAndKeepsLaterMessagesQueued)
{
    QuestManager* manager = Attached();
    // The subscription comes before ShowMessages because the closing is fired inside that call.
    CountClosings();
    auto* set = Tarvik::New<QuestMessageSet>();
    set->Messages->Add(Ending("last"));
    set->Messages->Add(Message("later"));
    manager->ShowMessages(set);
    EXPECT_EQ((Lines{"open", "anchor 0", "portrait 0", "text last", "dim 0", "hide 0"}), m_Overlay->lines);
    EXPECT_EQ(1, Closings());
    ASSERT_EQ(1, manager->messageQueue->Count());
    EXPECT_EQ("later", (*manager->messageQueue)[0]->Text->ToUtf8());

    // The next set starts a sequence with the kept message first.
    m_Overlay->lines.clear();
    // "next" is queued behind "later", so this call shows the older message and leaves "next"
    // waiting.
    manager->ShowMessages(Set({"next"}));
    EXPECT_EQ((Lines{"open", "anchor 0", "portrait 0", "text later", "dim 0"}), m_Overlay->lines);
}

TEST_F(QuestManagerTest, AKeptOverlayShowsANewSetAtOnceEvenWithATextOnScreen)
{
    QuestManager* manager = Attached();
    QuestMessage* kept = Message("kept");
    // KeepOverlay lets the following set replace this text without a tap. An ordinary message
    // would make that set wait in the queue.
    kept->KeepOverlay = 1;
    // Anchor, portrait and dim mode all differ from their defaults, so the zeros expected below
    // prove that the new message applies its own values and inherits none.
    kept->PanelAnchor = 3;
    kept->Portrait = 2;
    kept->DimMode = 1;
    manager->ShowMessages(QuestMessageSet::Of({kept}));
    m_Overlay->lines.clear();
    manager->ShowMessages(Set({"now"}));
    EXPECT_EQ((Lines{"open", "anchor 0", "portrait 0", "text now", "dim 0"}), m_Overlay->lines);
}

TEST_F(QuestManagerTest, HighlightsFollowTheirFocusCodesAndOnlyAHitOnFocus31PressesItsTarget)
{
    QuestManager* manager = Attached();
    int guides = 0;
    m_Bus->Subscribe<GuideSignal>(Tarvik::Action<GuideSignal*>::FromLambda(
        [&guides](GuideSignal* s)
        {
            // Phase 0 is the signal some highlights send to the board; in the table below, codes 0
            // and 17 send it once each.
            if (s->Phase == 0)
                ++guides;
        }));
    struct Case
    {
        int32_t code;
        bool flag;
        Lines lines;
        int guides;
    };
    // Each row gives a focus code, the flag passed with it, the overlay calls expected and the
    // number of phase 0 signals. Codes 29 and 30 select presets 0 and 1. Codes 2 and 36 draw
    // nothing, yet still become the current focus.
    const Case cases[] = {
        {0, false, {}, 1},
        {1, true, {"lift 1 flag point"}, 0},
        {2, false, {}, 0},
        {4, false, {"lift 4"}, 0},
        {8, true, {"objects 8 flag"}, 0},
        {11, false, {"second panel"}, 0},
        {18, false, {"slot 18"}, 0},
        {17, false, {"lift 17 point"}, 1},
        {20, false, {"swipe"}, 0},
        {23, true, {"copy 23 flag"}, 0},
        {29, false, {"preset 0"}, 0},
        {30, false, {"preset 1"}, 0},
        {36, false, {}, 0},
    };
    for (const Case& c : cases)
    {
        m_Overlay->lines.clear();
        guides = 0;
        manager->Highlight(c.code, c.flag);
        EXPECT_EQ(c.lines, m_Overlay->lines) << c.code;
        EXPECT_EQ(c.guides, guides) << c.code;
        EXPECT_EQ(c.code, manager->currentFocus);
    }

    // The active state subscribes the tap handler, without which Tap would not reach the manager.
    // The focus is still 36, left by the table's last row.
    m_Bus->Fire(Tarvik::New<QuestStateSignal>(107, 1));
    m_Overlay->lines.clear();
    m_Overlay->Tap(true);
    EXPECT_TRUE(m_Overlay->lines.empty()) << "focus 36 presses nothing";
    manager->Highlight(31, false);
    EXPECT_EQ((Lines{"objects 9"}), m_Overlay->lines);
    // The highlight has two steps: "objects 9" at once, then "objects 31" and the pointer after
    // 4749 + 1 = 4750 ms.
    Wait(4749);
    EXPECT_EQ((Lines{"objects 9"}), m_Overlay->lines);
    Wait(1);
    EXPECT_EQ((Lines{"objects 9", "objects 31", "pointer on"}), m_Overlay->lines);
    m_Overlay->lines.clear();
    m_Overlay->Tap(false);
    EXPECT_TRUE(m_Overlay->lines.empty()) << "a tap that misses";
    m_Overlay->Tap(true);
    EXPECT_EQ((Lines{"press", "clear"}), m_Overlay->lines);
}

TEST_F(QuestManagerTest, AfterTheLastStageCompletesOnAMessageCloseTheOverlayIsTornDownAndTheQuestReset)
{
    QuestManager* manager = Attached();
    // Id 140 and level 30 belong to no quest the factory makes, so nothing else arms on this
    // level.
    auto* quest = Tarvik::New<ScriptedQuest>(m_Bus, 140, 30);
    quest->opening = Set({"hello"});
    quest->planned->Add(Tarvik::New<MessagesClosedStage>(m_Bus, Tarvik::New<QuestMessageSet>(), 1));
    manager->Register(quest);
    LevelStarts(30);
    int stops = 0;
    m_Bus->Subscribe<GuideSignal>(Tarvik::Action<GuideSignal*>::FromLambda(
        [&stops](GuideSignal* s)
        {
            if (s->Phase == GuideSignal::kStop)
                ++stops;
        }));
    Guide(1, true);
    EXPECT_EQ(quest, manager->currentQuest);
    EXPECT_EQ(1, manager->questActive);
    // The lines are searched and not compared as a whole, since beginning the quest logs other
    // overlay calls around these two.
    EXPECT_NE(m_Overlay->lines.end(), std::find(m_Overlay->lines.begin(), m_Overlay->lines.end(), "text hello"));
    EXPECT_NE(m_Overlay->lines.end(), std::find(m_Overlay->lines.begin(), m_Overlay->lines.end(), "continue on"));

    m_Overlay->lines.clear();
    // The queue is empty, so this tap fires the closing signal, which completes the stage, then
    // the quest, and records its id, all before the call returns.
    m_Overlay->Continue();
    EXPECT_EQ(0, manager->questActive) << "the closing completed the stage and the quest";
    EXPECT_EQ((std::vector<int32_t>{140}), Ints(Progress()->QuestIds));
    // The reset, seen here as the stop signal, belongs to the delayed teardown and must not have
    // happened yet.
    EXPECT_EQ(0, stops);
    Wait(100);
    EXPECT_EQ((Lines{"hide 0", "clear", "close", "continue off"}), m_Overlay->lines);
    EXPECT_EQ(140, manager->LastQuestId()) << "the finished quest was reset";
    EXPECT_EQ(1, stops);
    // Teardown removes both handlers, so a later quest does not start with leftovers from this
    // one.
    EXPECT_EQ(0, m_Overlay->continueHandlers);
    EXPECT_EQ(0, m_Overlay->tapHandlers);
}
} // namespace

// The body is empty because the type adds no interface to those of its base.
TARVIK_REGISTER(FeatureQuest, kitstest::kTestImage, "QuestTests", "FeatureQuest") {}

// The container's manager takes the menu presenter for the screen flow and the UI root, and hands it to
// quests 3 and 8; a mode stage on it completes 300 ms after the presenter switched to its tab.
TEST_F(QuestManagerTest, TheContainersManagerTakesTheMenuPresenterAsScreenFlowAndRootOfQuestsThreeAndEight)
{
    auto* windows = Tarvik::New<PopupService>();
    windows->Register(QuestManager::kOverlayKey, m_Overlay);
    auto* presenter = Tarvik::New<MainMenuPresenter>();
    presenter->Construct(windows, m_Profile, m_Bus);
    // This is the container's route, a default constructor followed by Construct, where the other
    // tests pass everything to the constructor.
    auto* manager = Tarvik::New<QuestManager>();
    manager->Construct(windows, m_Profile, nullptr, nullptr, presenter, nullptr, m_Bus);
    // Both sides are compared as plain objects because the manager holds the presenter through
    // different interface types.
    EXPECT_EQ(static_cast<Tarvik::Object*>(presenter), manager->screenFlow);
    EXPECT_EQ(static_cast<Tarvik::Object*>(presenter), manager->uiRoot);
    // Each matching quest adds 1, so 2 means that both quests exist and hold this presenter; a
    // missing quest or another object would leave the sum lower.
    int seen = 0;
    for (QuestDefinition* quest : *manager->allQuests)
        if (auto* q3 = Tarvik::As<FeatureQuest3>(quest))
            seen += q3->screenFlow == static_cast<Tarvik::Object*>(presenter);
        else if (auto* q8 = Tarvik::As<FeatureQuest8>(quest))
            seen += q8->uiRoot == static_cast<Tarvik::Object*>(presenter);
    EXPECT_EQ(2, seen);

    auto* popup = Tarvik::New<ScreenModeStage>(manager->screenFlow, 0, nullptr);
    popup->Begin();
    presenter->SetTab(1);
    // A full second is well past the stage's delay, so the stage staying open is due to the wrong
    // tab and not to lack of time.
    Wait(1000);
    EXPECT_FALSE(popup->get_IsCompleted()) << "tab 1 is not the stage's mode";
    presenter->SetTab(0);
    // 290 ms falls just short of the delay, and the 10 ms that follow bring it to exactly 300.
    Wait(290);
    EXPECT_FALSE(popup->get_IsCompleted());
    Wait(10);
    EXPECT_TRUE(popup->get_IsCompleted());
}
