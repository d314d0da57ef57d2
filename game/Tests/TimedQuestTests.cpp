// Timed quests on the game's clock moved by hand and a profile kept in memory: tier scaling, the end times of
// the categories, the progress rules and the kinds on the signal bus, the generator's daily slots and
// built-in quests, and the quest board's unlocking, active quest and renewal.

#include "game/Tests/FramesFixture.h"

#include "game/board/config/Economy.h"
#include "game/board/config/RewardBundle.h"
#include "game/boot/ServerTime.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/boot/profile/RewardRolls.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/rewards/HardCodedQuests.h"
#include "game/meta/timedquests/TimedQuestBoard.h"
#include "game/meta/timedquests/TimedQuestFactory.h"
#include "game/meta/timedquests/TimedQuestGenerator.h"
#include "game/meta/timedquests/TimedQuestKinds.h"
#include "game/ui/menu/ReminderSetup.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Task.h"

#include <set>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using Tarvik::DateTime;

// Builds UTC times, so the expected end times do not depend on the time zone of the machine that
// runs the tests.
DateTime At(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second = 0)
{
    return DateTime::FromParts(year, month, day, hour, minute, second, DateTime::kUtc);
}

// Wires a profile, a signal bus, a quest economy and a generator together by hand. A test can
// drive a quest directly, through signals on m_Bus, or through the generator, and then read the
// outcome from the quest, the saved slots or the store's write counter.
class TimedQuestTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        m_Store = Tarvik::New<MemoryProfileStore>();
        m_Profile = Tarvik::New<PlayerProfile>(m_Store);
        // Lies above the MinLevelId of 1005 that Template gives, and 1010 is also the newest level
        // that the level-result test relies on.
        m_Profile->SetLastLevelUnlocked(1010);
        m_Bus = Tarvik::New<Zorva::Kits::SignalBus>();
        m_Economy = ZorvaEngine::ScriptableObject::CreateInstance<QuestEconomy>();
        // The economy is handed over through a static setter, so each SetUp must put its own in
        // place of the one from the test before.
        RewardRolls::set_Economy(m_Economy);
        m_Generator = Tarvik::New<TimedQuestGenerator>();
        m_Generator->profile = m_Profile;
        m_Generator->builtIn = ZorvaEngine::ScriptableObject::CreateInstance<HardCodedQuests>();
        // The quests report to the client state; it runs as after the game's start-up, its events dropped.
        ClientState::ResetForTests();
        ClientState::get_Instance()->Initialize(m_Profile, false);
    }
    void TearDown() override
    {
        // One board test synchronises the server clock. Without this reset the next test would
        // start with a synchronised clock and could not show what happens before that.
        ServerTime::ResetForTests();
        ZorvaEngine::Object::DestroyImmediate(m_Generator->builtIn);
        ZorvaEngine::Object::DestroyImmediate(m_Economy);
        FramesTest::TearDown();
    }

    // The id follows from the type, so templates of different types have different ids. Equal
    // weights favour no type, and a single reward option with chance 1 leaves the reward roll one
    // possible result: the given coins.
    static TimedQuestTemplate* Template(int32_t type, int32_t target, int32_t coins = 100)
    {
        auto* quest = Tarvik::New<TimedQuestTemplate>();
        quest->Id = 100 + type;
        quest->Stage = 1;
        quest->Type = type;
        quest->Target = target;
        quest->Weight = 1.0f;
        quest->MinLevelId = 1005;
        auto* option = Tarvik::New<RewardOption>();
        option->Chance = 1.0f;
        option->Rewards = Tarvik::New<RewardBundle>();
        option->Rewards->Coins->Amount = coins;
        quest->RewardOptions->Add(option);
        return quest;
    }
    // A saved state of the category with its end time one hour ahead.
    TimedQuestState* Save(int32_t category, int32_t type, int32_t status, int32_t target = 10)
    {
        // The state has tier 1 and ApplyTier is not called, so the target stays as passed. The
        // status is written directly, which allows a test to start from a claimed or active quest
        // without going through the steps before it.
        auto* state = Tarvik::New<TimedQuestState>(Template(type, target), 1);
        state->Status = status;
        state->Rewards = Tarvik::New<RewardBundle>();
        state->SetExpiresAt(m_Clock.now.AddTicks(DateTime::kTicksPerHour));
        // Category 2 goes to the Kind2 list and category 3 to Kind3. The order of the Save calls
        // is the order of the slots, which the daily tests depend on.
        m_Profile->get_QuestSlots()->Add(state, category);
        return state;
    }
    // The quest is not added to the profile's slots; it is only wrapped by the factory and put on
    // the bus. It stays subscribed until Unsubscribe is called, so quests made earlier in a test
    // also receive the signals fired for later ones.
    TimedQuest* Quest(int32_t type, int32_t target, int32_t status)
    {
        auto* state = Tarvik::New<TimedQuestState>(Template(type, target), 1);
        state->Status = status;
        TimedQuest* quest = TimedQuestFactory::Create(m_Profile, state, TimedQuest::kDaily);
        quest->Subscribe(m_Bus);
        return quest;
    }
    void LevelResult(int32_t levelId, bool won, int32_t stars = 0)
    {
        auto* signal = Tarvik::New<LevelResultSignal>();
        signal->LevelId = levelId;
        signal->Won = won;
        signal->Stars = stars;
        m_Bus->Fire(signal);
    }
    void Amount(int32_t amount)
    {
        auto* signal = Tarvik::New<AmountSignal>();
        signal->Amount = amount;
        m_Bus->Fire(signal);
    }
    // Reads the types from the profile, not from the quests the generator returned. The set merges
    // duplicates, so a size of 3 proves three different types.
    std::set<int32_t> SavedDailyTypes()
    {
        std::set<int32_t> types;
        Tarvik::List<TimedQuestState*>* saved = m_Profile->get_QuestSlots()->Kind2;
        for (int32_t i = 0; i < saved->Count(); ++i)
            types.insert((*saved)[i]->Template->Type);
        return types;
    }

    MemoryProfileStore* m_Store = nullptr;
    PlayerProfile* m_Profile = nullptr;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    QuestEconomy* m_Economy = nullptr;
    TimedQuestGenerator* m_Generator = nullptr;
};

// Targets and rewards have separate factors. At tier 3 the target goes from 10 to 40, four times
// as much, while coins go from 100 to 300, three times as much. The upgrade amount goes from 4 to
// 6 and the bonus stays at 30.
TEST_F(TimedQuestTest, ATierScalesTheTargetAndEveryRewardButTheBonuses)
{
    TimedQuestTemplate* questTemplate = Template(1, 10);
    auto* state = Tarvik::New<TimedQuestState>(questTemplate, 3);
    state->Rewards = Tarvik::New<RewardBundle>();
    state->Rewards->Coins->Amount = 100;
    state->Rewards->Upgrades->Add(Tarvik::New<UnitUpgradeReward>(1, 2, 4));
    auto* bonus = Tarvik::New<BonusReward>();
    bonus->Amount = 30;
    state->Rewards->Bonuses->Add(bonus);
    state->ApplyTier();
    EXPECT_EQ(40, state->Template->Target);
    EXPECT_EQ(300, state->Rewards->Coins->Amount);
    EXPECT_EQ(6, (*state->Rewards->Upgrades)[0]->Amount);
    EXPECT_EQ(30, (*state->Rewards->Bonuses)[0]->Amount);
    // Scaling touches neither progress nor status, and it sets no end time: that comes when the
    // factory wraps the state for a category.
    EXPECT_EQ(0, state->Progress);
    EXPECT_EQ(TimedQuestState::kNew, state->Status);
    EXPECT_FALSE(state->HasExpiresAt);

    // The factors do not simply equal the tier: tier 4 multiplies both target and coins by 5,
    // giving 50 and 500.
    const struct
    {
        int32_t tier;
        int32_t target;
        int32_t coins;
    } tiers[] = {{1, 10, 100}, {2, 20, 200}, {4, 50, 500}};
    for (const auto& t : tiers)
    {
        // Each row gets its own template and state, so no factor is applied on top of an earlier
        // one.
        auto* scaled = Tarvik::New<TimedQuestState>(Template(1, 10), t.tier);
        scaled->Rewards = Tarvik::New<RewardBundle>();
        scaled->Rewards->Coins->Amount = 100;
        scaled->ApplyTier();
        EXPECT_EQ(t.target, scaled->Template->Target) << "tier " << t.tier;
        EXPECT_EQ(t.coins, scaled->Rewards->Coins->Amount) << "tier " << t.tier;
    }
    auto* wrong = Tarvik::New<TimedQuestState>(Template(1, 10), 5);
    wrong->Rewards = Tarvik::New<RewardBundle>();
    // RaisedBy gives the error as text, empty when nothing was raised. Finding the name at
    // position 0 therefore fails both for no error and for an error of another kind.
    EXPECT_EQ(0u, RaisedBy([&] { wrong->ApplyTier(); }).find("ArgumentOutOfRangeException"));
}

// Category 2 ends at the next 03:59:59, so 03:10 still belongs to the day before and 04:00 starts
// a new one. Category 3 ends on a Monday at 03:59:59; a start on Monday itself runs to the
// following Monday, even at 03:00. Category 1 ends within the hour: 03:10 gives 04:08:59.
TEST_F(TimedQuestTest, EachCategoryEndsAtItsOwnTimeAndAnEndTimeOnceSetIsKept)
{
    // 2031-03-04 is a Tuesday, 2031-03-09 a Sunday.
    const struct
    {
        DateTime now;
        int32_t category;
        DateTime end;
    } cases[] = {
        {At(2031, 3, 4, 3, 10), 2, At(2031, 3, 4, 3, 59, 59)},  {At(2031, 3, 4, 4, 0), 2, At(2031, 3, 5, 3, 59, 59)},
        {At(2031, 3, 9, 12, 0), 3, At(2031, 3, 10, 3, 59, 59)}, {At(2031, 3, 10, 10, 0), 3, At(2031, 3, 17, 3, 59, 59)},
        {At(2031, 3, 10, 3, 0), 3, At(2031, 3, 17, 3, 59, 59)}, {At(2031, 3, 4, 3, 10), 3, At(2031, 3, 10, 3, 59, 59)},
        {At(2031, 3, 4, 3, 10), 1, At(2031, 3, 4, 4, 8, 59)},
    };
    for (const auto& c : cases)
    {
        m_Clock.now = c.now;
        auto* state = Tarvik::New<TimedQuestState>(Template(1, 5), 1);
        // The returned quest is not needed here: the factory writes the end time into the state it
        // is given.
        TimedQuestFactory::Create(m_Profile, state, c.category);
        ASSERT_TRUE(state->HasExpiresAt);
        EXPECT_EQ(c.end.Ticks(), state->ExpiresAt.Ticks())
            << "category " << c.category << " at " << c.now.Day() << " " << c.now.Hour() << ":" << c.now.Minute();
        // Wrapped again after a restart, a day later.
        m_Clock.AdvanceSeconds(24 * 3600);
        // For the category 2 case at 03:10 on 4 March, a fresh calculation would now give 5 March.
        // The state must still say 4 March, although that time has passed; otherwise a restart
        // would prolong a quest.
        TimedQuestFactory::Create(m_Profile, state, c.category);
        EXPECT_EQ(c.end.Ticks(), state->ExpiresAt.Ticks());
    }
    // Category 0 has no end time, so the state is left without one.
    auto* none = Tarvik::New<TimedQuestState>(Template(1, 5), 1);
    TimedQuestFactory::Create(m_Profile, none, 0);
    EXPECT_FALSE(none->HasExpiresAt);
    // The category is valid here, so the error comes from the type: the factory has no kind for 0
    // or 15.
    for (int32_t type : {0, 15})
        EXPECT_EQ(
            0u,
            RaisedBy([&]
                     { TimedQuestFactory::Create(m_Profile, Tarvik::New<TimedQuestState>(Template(type, 5), 1), 2); })
                .find("ArgumentOutOfRangeException"))
            << type;
}

TEST_F(TimedQuestTest, ProgressCountsOnlyWhileActiveAndCompletesOnceAtTheTarget)
{
    TimedQuest* quest = Quest(8, 10, TimedQuestState::kNew); // counts CountSignalC at once
    int32_t completed = 0;
    quest->add_Completed(Tarvik::Action<TimedQuest*>::FromLambda([&completed](TimedQuest*) { ++completed; }));
    // Counted after the quest is set up, so that writes made by the setup do not matter.
    const int32_t writes = m_Store->Writes;
    quest->AddProgress(5);
    m_Bus->Fire(Tarvik::New<CountSignalC>());
    EXPECT_EQ(0, quest->get_Progress());
    EXPECT_EQ(writes, m_Store->Writes) << "a new quest changes nothing";

    quest->Activate();
    // Set on the state directly, which books nothing and leaves 2 to go. Adding 5 would make 13,
    // and the quest must stop at its target of 10.
    quest->State->Progress = 8;
    const int32_t active = m_Store->Writes;
    quest->AddProgress(5);
    EXPECT_EQ(10, quest->get_Progress());
    EXPECT_EQ(TimedQuestState::kCompleted, quest->get_Status());
    // Reaching the target saves progress and the new status together, in one write. The count was
    // taken after Activate, so a write of its own is not included.
    EXPECT_EQ(active + 1, m_Store->Writes);
    EXPECT_EQ(1, completed);
    quest->AddProgress(5);
    EXPECT_EQ(1, completed);
    quest->Claim();
    EXPECT_EQ(TimedQuestState::kClaimed, quest->get_Status());

    // Booked at once below the target: one save per signal.
    TimedQuest* counting = Quest(8, 10, TimedQuestState::kActive);
    // The claimed quest above was on the same bus. The expected two writes also show that it saves
    // nothing when these signals arrive.
    const int32_t before = m_Store->Writes;
    m_Bus->Fire(Tarvik::New<CountSignalC>());
    m_Bus->Fire(Tarvik::New<CountSignalC>());
    EXPECT_EQ(2, counting->get_Progress());
    EXPECT_EQ(before + 2, m_Store->Writes);
    counting->Unsubscribe();
    m_Bus->Fire(Tarvik::New<CountSignalC>());
    EXPECT_EQ(2, counting->get_Progress()) << "unsubscribed";
}

// Amounts collected during a level wait in pending and are added to the progress when a level is
// won. A loss leaves them waiting and a level start clears them.
TEST_F(TimedQuestTest, LevelCountsAreBookedOnlyWithAWonLevelAndALevelStartDropsThem)
{
    TimedQuest* quest = Quest(6, 20, TimedQuestState::kActive); // adds AmountSignal's amounts
    // The pending amount belongs to the level-bound kind, so the test needs that type to look at
    // it.
    auto* level = Tarvik::Cast<LevelTimedQuest>(quest);
    Amount(3);
    LevelResult(1010, false);
    EXPECT_EQ(0, quest->get_Progress());
    EXPECT_EQ(3, level->pending) << "a lost level keeps what it held back";
    m_Bus->Fire(Tarvik::New<LevelStartedSignal>());
    Amount(2);
    LevelResult(1010, true);
    EXPECT_EQ(2, quest->get_Progress()) << "the level start between them dropped the 3";

    // Without a start between, the lost level's amount is booked with the won one.
    Amount(3);
    LevelResult(1010, false);
    Amount(4);
    LevelResult(1010, true);
    // The 2 booked before, plus 3 from the lost level and 4 from the won one.
    EXPECT_EQ(9, quest->get_Progress());

    // Level-result kinds: the newest level only, stars of every level clamped at the target.
    TimedQuest* newest = Quest(11, 5, TimedQuestState::kActive);
    LevelResult(1009, true);
    EXPECT_EQ(0, newest->get_Progress());
    LevelResult(1010, false);
    EXPECT_EQ(1, newest->get_Progress()) << "won or lost";
    TimedQuest* stars = Quest(1, 10, TimedQuestState::kActive);
    for (int i = 0; i < 4; ++i)
        LevelResult(1003, true, 3);
    // Three levels bring 9 stars and the fourth would make 12, so the progress stops at 10 and the
    // quest completes.
    EXPECT_EQ(10, stars->get_Progress());
    EXPECT_EQ(TimedQuestState::kCompleted, stars->get_Status());
}

TEST_F(TimedQuestTest, NewDailyQuestsFillTheFreeSlotsWithTheirTiersAndNeverRepeatASavedType)
{
    for (int32_t type = 1; type <= 6; ++type)
        m_Economy->Templates->Add(Template(type, 10));
    Save(2, 3, TimedQuestState::kActive);
    // With six types and two free slots, a single draw could avoid a repeat by luck. Ten rounds
    // make a missing check for saved types much more likely to show.
    for (int round = 0; round < 10; ++round)
    {
        // The saved quest keeps slot 1; slots 2 and 3 get their tier.
        while (m_Profile->get_QuestSlots()->Kind2->Count() > 1)
            m_Profile->get_QuestSlots()->Kind2->RemoveAt(1);
        Tarvik::List<TimedQuest*>* quests = m_Generator->GetDailyQuests(0, 0);
        ASSERT_EQ(3, quests->Count());
        EXPECT_EQ(3, (*quests)[0]->State->Template->Type);
        // The tier follows the slot number. Slot 2 doubles the target to 20; slot 3 gives four
        // times the target, 40, and three times the coins, 300.
        EXPECT_EQ(2, (*quests)[1]->State->Tier);
        EXPECT_EQ(3, (*quests)[2]->State->Tier);
        EXPECT_EQ(20, (*quests)[1]->get_Target());
        EXPECT_EQ(40, (*quests)[2]->get_Target());
        EXPECT_EQ(300, (*quests)[2]->State->Rewards->Coins->Amount);
        EXPECT_EQ(3u, SavedDailyTypes().size()) << "three different types";
        // The generator saves the quests it makes, so the profile is full again after each call
        // and the next round has to remove them first.
        EXPECT_EQ(3, m_Profile->get_QuestSlots()->Kind2->Count());
    }
    EXPECT_EQ(3, m_Generator->CompleteDaily()->Count()) << "three saved: nothing new";
    EXPECT_EQ(3, m_Profile->get_QuestSlots()->Kind2->Count());
    EXPECT_EQ(0u, RaisedBy([&] { m_Generator->GetDailyQuests(0, 4); }).find("ArgumentOutOfRangeException"));
}

TEST_F(TimedQuestTest, BuiltInQuestsComeInOrderUnscaledWithTheirFirstRewardOption)
{
    // Five entries are added out of order. Type and coins both derive from the order, so each
    // returned quest shows which entry it came from.
    for (int32_t order : {5, 1, 4, 2, 3})
    {
        auto* entry = Tarvik::New<HardCodedQuestEntry>();
        entry->Order = order;
        entry->Category = 2;
        entry->TierSource->Tier = 3;
        entry->Template = Template(order, 10, 10 * order);
        m_Generator->builtIn->Quests->Add(entry);
    }
    // The three daily slots take the entries with the lowest Order: 1, 2 and 3.
    Tarvik::List<TimedQuest*>* quests = m_Generator->BuiltIn(2);
    ASSERT_EQ(3, quests->Count());
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(i + 1, (*quests)[i]->get_QuestType());
        // Tier 3 would turn the target into 40 and triple the coins. Built-in quests carry the
        // tier but keep the numbers of their template.
        EXPECT_EQ(10, (*quests)[i]->get_Target()) << "not scaled by its tier";
        EXPECT_EQ(3, (*quests)[i]->State->Tier);
        EXPECT_EQ(10 * (i + 1), (*quests)[i]->State->Rewards->Coins->Amount);
    }
    EXPECT_EQ(3, m_Profile->get_QuestSlots()->Kind2->Count());
    EXPECT_EQ(0u, RaisedBy([&] { m_Generator->GetWeeklyQuest(2); }).find("ArgumentOutOfRangeException"))
        << "no built-in weekly entry";
}

// Adds a quest board on the same bus, profile and generator, with its waits on a virtual clock, so
// delays pass only when a test calls Wait.
class TimedQuestBoardTest : public TimedQuestTest
{
protected:
    void SetUp() override
    {
        TimedQuestTest::SetUp();
        for (int32_t type = 1; type <= 6; ++type)
        {
            m_Economy->Templates->Add(Template(type, 10));
            m_Economy->SecondTemplates->Add(Template(type, 30));
        }
        m_Board = Tarvik::New<TimedQuestBoard>();
        m_Board->bus = m_Bus;
        m_Board->profile = m_Profile;
        m_Board->reminder = Tarvik::New<ReminderSetup>();
        m_Board->generator = m_Generator;
        Tarvik::SetTaskClock(&m_Tasks);
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    }
    void TearDown() override
    {
        // The board goes first, while the task clock, the economy and the built-in quests still
        // exist. The clock pointer is cleared next because m_Tasks dies with the fixture.
        m_Board->Dispose();
        Tarvik::SetTaskClock(nullptr);
        TimedQuestTest::TearDown();
    }
    // Lets the board's waits of the given length end.
    void Wait(int32_t milliseconds)
    {
        m_Tasks.Advance(milliseconds);
        // Lets the code behind an ended wait run before the test looks at its effects.
        Drain();
    }
    // Statuses in slot order, empty while the board has no daily quests. In the expected lists 0
    // is new, 1 active and 3 claimed.
    std::vector<int32_t> DailyStatuses()
    {
        std::vector<int32_t> statuses;
        for (int32_t i = 0; m_Board->daily != nullptr && i < m_Board->daily->Count(); ++i)
            statuses.push_back((*m_Board->daily)[i]->get_Status());
        return statuses;
    }

    TimedQuestBoard* m_Board = nullptr;
    Tarvik::VirtualTaskClock m_Tasks;
};

TEST_F(TimedQuestBoardTest, QuestsUnlockPastLevelId1004AndANewPlayerStartsWithTheBuiltInOnes)
{
    for (int32_t category : {2, 2, 2, 3})
    {
        auto* entry = Tarvik::New<HardCodedQuestEntry>();
        // The number of entries so far gives the orders 0 to 3. The daily ones thus have types 10
        // to 12 and the weekly one type 13.
        entry->Order = m_Generator->builtIn->Quests->Count();
        entry->Category = category;
        entry->TierSource->Tier = category == 3 ? 4 : 1;
        entry->Template = Template(10 + entry->Order, 5);
        m_Generator->builtIn->Quests->Add(entry);
    }
    m_Profile->SetLastLevelUnlocked(1004);
    ASSERT_EQ("", RaisedBy([&] { m_Board->Initialize(); }));
    EXPECT_TRUE(m_Board->NeedsSetup);
    EXPECT_FALSE(m_Board->Unlocked);
    EXPECT_EQ(nullptr, m_Board->daily);

    m_Profile->SetLastLevelUnlocked(1005);
    // Initialize can be called again after a call that found the quests locked; this second call
    // does the setup.
    ASSERT_EQ("", RaisedBy([&] { m_Board->Initialize(); }));
    EXPECT_FALSE(m_Board->NeedsSetup);
    EXPECT_TRUE(m_Board->Unlocked);
    // Of the daily quests just the first is activated. The weekly one is active beside it and does
    // not wait its turn.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0}), DailyStatuses());
    ASSERT_NE(nullptr, m_Board->weekly);
    EXPECT_EQ(13, m_Board->weekly->get_QuestType());
    EXPECT_EQ(TimedQuestState::kActive, m_Board->weekly->get_Status());
    EXPECT_EQ(3, m_Profile->get_QuestSlots()->Kind2->Count());
    EXPECT_EQ(1, m_Profile->get_QuestSlots()->Kind3->Count());
}

TEST_F(TimedQuestBoardTest, OneDailyQuestCountsAtATimeAndAClaimActivatesTheNext)
{
    Save(2, 1, TimedQuestState::kClaimed);
    Save(2, 2, TimedQuestState::kNew);
    Save(2, 3, TimedQuestState::kNew);
    ASSERT_EQ("", RaisedBy([&] { m_Board->Initialize(); }));
    // The first quest is already claimed, so Initialize activates the next new one. CurrentNumber
    // counts from 1 and therefore gives 2.
    EXPECT_EQ((std::vector<int32_t>{3, 1, 0}), DailyStatuses());
    EXPECT_EQ(2, m_Board->CurrentNumber());
    // A claimed quest no longer counts as completed; the term covers rewards still to be
    // collected.
    EXPECT_FALSE(m_Board->HasCompletedQuests());

    // The active one counts CountSignalA (type 3 is the third's); type 2 counts element signals in a level.
    TimedQuest* second = (*m_Board->daily)[1];
    second->State->Progress = 9;
    second->AddProgress(1);
    m_Bus->Fire(Tarvik::New<LevelResultSignal>());
    auto* won = Tarvik::New<LevelResultSignal>();
    won->Won = true;
    m_Bus->Fire(won);
    EXPECT_EQ(TimedQuestState::kCompleted, second->get_Status());
    EXPECT_EQ(1, m_Board->CountCompleted());
    EXPECT_TRUE(m_Board->HasCompletedQuests());
    // Half a second after the completion the board tells its listeners and lets the quest go.
    int32_t changed = 0;
    // Added after the completion but before the delay has run out, so the counter sees the delayed
    // notice. One millisecond short of the delay it must still be 0.
    m_Board->add_Changed(Tarvik::Action<>::FromLambda([&changed] { ++changed; }));
    Wait(TimedQuestBoard::kCompletedShowDelayMs - 1);
    EXPECT_EQ(0, changed);
    Wait(1);
    EXPECT_EQ(1, changed);
    EXPECT_FALSE(m_Board->attached->Contains(second));

    // The tap chooses the quest that the claim button then pays. The claim tells the listeners at
    // once, without the delay used after a completion, and activates the third quest.
    m_Board->OnQuestTapped(second);
    m_Board->OnClaimPressed();
    EXPECT_EQ(2, changed);
    EXPECT_EQ((std::vector<int32_t>{3, 3, 1}), DailyStatuses());
    EXPECT_EQ(3, m_Board->CurrentNumber());
    m_Board->OnQuestTapped((*m_Board->daily)[2]);
    (*m_Board->daily)[2]->State->Status = TimedQuestState::kCompleted;
    m_Board->OnClaimPressed();
    EXPECT_EQ((std::vector<int32_t>{3, 3, 3}), DailyStatuses()) << "the last claimed activates nothing";
    // Window 20 also pays quest rewards the board did not show: without a tap of its own it claims nothing.
    const int32_t before = changed;
    m_Board->OnClaimPressed();
    EXPECT_EQ(before, changed);
}

TEST_F(TimedQuestBoardTest, EndedQuestsLeaveAtTheWatchersRefreshAndComeAgainWithTheSynchronisedClock)
{
    Save(2, 1, TimedQuestState::kActive);
    TimedQuestState* ended = Save(2, 2, TimedQuestState::kNew);
    Save(2, 3, TimedQuestState::kNew);
    TimedQuestState* weekly = Save(3, 4, TimedQuestState::kActive);
    // Replaces the end time one hour ahead that Save set, so both quests are already over when the
    // board starts.
    ended->SetExpiresAt(m_Clock.now.AddTicks(-DateTime::kTicksPerSecond));
    weekly->SetExpiresAt(m_Clock.now.AddTicks(-DateTime::kTicksPerSecond));
    // Initialize drops the ended quests from the board and from the profile, but fills no slot:
    // new quests wait for the synchronised clock.
    ASSERT_EQ("", RaisedBy([&] { m_Board->Initialize(); }));
    ASSERT_EQ(2, m_Board->daily->Count());
    EXPECT_EQ(nullptr, m_Board->weekly);
    EXPECT_EQ(2, m_Profile->get_QuestSlots()->Kind2->Count());
    EXPECT_EQ(0, m_Profile->get_QuestSlots()->Kind3->Count());
    EXPECT_TRUE(m_Board->watcher->ExpiredSomething);

    EXPECT_FALSE(m_Board->Refresh()) << "no quest is made before the clock is synchronised";
    EXPECT_EQ(2, m_Board->daily->Count());
    EXPECT_EQ(-1, m_Board->reminder->questNotice);

    // Synchronised to the very time the test clock shows, so the different result of Refresh comes
    // from the synchronisation and not from time passing.
    ServerTime::SynchroniseForTests(m_Clock.now);
    EXPECT_TRUE(m_Board->Refresh());
    ASSERT_EQ(3, m_Board->daily->Count());
    EXPECT_EQ(3u, SavedDailyTypes().size());
    // The second quest ended, yet the new one gets tier 3: the remaining two moved up, and the
    // free slot is the third.
    EXPECT_EQ(3, (*m_Board->daily)[2]->State->Tier);
    ASSERT_NE(nullptr, m_Board->weekly);
    EXPECT_EQ(4, m_Board->weekly->State->Tier);
    EXPECT_EQ(1, m_Profile->get_QuestSlots()->Kind3->Count());
    // The refill records its time in the profile. The game's clock has not moved since, so the two
    // must match to the tick.
    EXPECT_EQ(GameTime::Now().Ticks(), m_Profile->get_QuestSlots()->DailyRefresh.Ticks());
    EXPECT_FALSE(m_Board->Refresh()) << "nothing more to fill";
}
} // namespace
