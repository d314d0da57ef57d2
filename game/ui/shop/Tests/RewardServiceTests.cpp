// The reward service between its catalogues and its windows: the daily reward's 7-day cycle and its 04:00
// reset, the timed reward 4 hours after a claim, the reminders from the fourth player level, the chapter
// reward's coin row, and the extras shown with one window and granted by its claim only.

#include "game/ui/shop/Tests/ShopFixture.h"

#include "game/board/config/GameSignals.h"
#include "game/board/config/RewardBundle.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestFactory.h"
#include "game/meta/timedquests/TimedQuestState.h"
#include "game/meta/timedquests/TimedQuestTemplate.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SystemLogCapture.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using namespace shoptest;

// Checks the reward service together with its catalogues, the profile and the reward windows,
// under a clock that the tests set by hand. File() enters a reward under source and id, a Show
// call opens a window carrying both, and the claim comes back through OnRewardClaimed, which pays
// out and rewrites the profile's time records. The sources used are 2 for level, 3 for daily, 4
// for timed, 5 for quest, 6 for chapter and 7 for extras. Mind the argument order: File takes
// source then id, OnRewardClaimed takes id then source.
class RewardServiceTest : public ShopTest
{
protected:
    void SetUp() override
    {
        ShopTest::SetUp();
        window = NewRevealWindow();
        chapterWindow = NewItemRewardWindow(6);
        // The captures are optionals so that SetUp and TearDown set their lifetime; they begin
        // after the windows have been built.
        m_Log.emplace();
        m_SystemLog.emplace();
    }
    void TearDown() override
    {
        // Taken down in the reverse order of their start, and before the base fixture clears up.
        m_SystemLog.reset();
        m_Log.reset();
        ShopTest::TearDown();
    }
    // Looks the record up afresh on each call instead of keeping a pointer, so a check after a
    // claim sees the profile's present record.
    TimeWindow* Daily() { return profile->get_Data()->PrimaryOfferWindow; }
    TimeWindow* Timed() { return profile->get_Data()->SecondaryOfferWindow; }
    // Despite its name, Count holds the id of the reward claimed last. Start is left unset here; a
    // daily claim writes it.
    static TimeWindow* Record(DateTime end, int32_t rewardId)
    {
        auto* record = Tarvik::New<TimeWindow>();
        record->End = end;
        record->Count = rewardId;
        return record;
    }
    // The reminders the planner was asked for since the last look: the notification platform, not
    // authorised in these tests, logs each request it refuses.
    // A reminder refused for want of authorization is written to the system log, not the console.
    int32_t Reminders()
    {
        const int32_t count = m_SystemLog->Count("without authorization");
        // Clearing after the count makes each call cover only the time since the previous one, so
        // a test can call it once just to start from zero.
        m_SystemLog->Clear();
        m_Log->Clear();
        return count;
    }
    std::optional<LogCapture> m_Log;
    std::optional<SystemLogCapture> m_SystemLog;
    // Read from the arguments and not from the row views, so extras merged into the list are
    // included. The window must have been shown before.
    std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (RewardItem* item : *window->args->Items)
            captions.push_back(item->Caption->ToUtf8());
        return captions;
    }

    RewardRevealWindow* window = nullptr;
    ItemRewardWindow* chapterWindow = nullptr;
};

TEST_F(RewardServiceTest, ADailyClaimSetsTheComingResetStoresTheDayAndRestartsTheTimedReward)
{
    struct Case
    {
        const char* what;
        DateTime now;
        DateTime nextDaily;
    };
    // The stored end is the last second before a reset. A claim at 03:00 on the 10th gives
    // 03:59:59 that same day, while one at 04:00 already belongs to the next period and gives the
    // 11th.
    const Case cases[] = {
        {"before 04:00: the same day", At(10, 3, 0), At(10, 3, 59, 59)},
        {"at 04:00 exactly: the next day", At(10, 4, 0), At(11, 3, 59, 59)},
        {"late in the day", At(10, 23, 30), At(11, 3, 59, 59)},
    };
    // A daily id is the day plus 7 times the chapter: day 3 in chapter 0 is id 3.
    File(3, 3 + 7 * 0, {Coins(40)});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Clock.now = c.now;
        // Read again for each case, because the three claims add up on the same profile.
        const int32_t coins = profile->get_Coins();
        rewards->OnRewardClaimed(3, 3);
        EXPECT_EQ(coins + 40, profile->get_Coins());
        EXPECT_EQ(c.nextDaily.Ticks(), Daily()->End.Ticks());
        EXPECT_EQ(c.now.Ticks(), Daily()->Start.Ticks());
        EXPECT_EQ(3, Daily()->Count);
        // A daily claim moves the timed record as well, counted from the claim and not from the
        // daily reset.
        EXPECT_EQ(c.now.Ticks() + 4 * kTicksPerHour, Timed()->End.Ticks()) << "the timed reward 4 hours later";
    }
    // One backend event for each of the three claims.
    EXPECT_EQ((std::vector<std::string>(3, "daily_reward")), backend->Names());
}

TEST_F(RewardServiceTest, TheNextDailyDayFollowsTheCycleAndStartsAgainAfterAMissedDay)
{
    struct Case
    {
        const char* what;
        DateTime next;
        int32_t claimedId;
        DateTime now;
        int32_t day;
    };
    // The first row is 23 hours late, 23 / 24 = 0.96 of a day, and goes on from day 3 to day 4.
    // The second is 48.5 hours late and falls back to day 1. Day 7 wraps to day 1 even when
    // claimed in time, and a time before the next reset still gives the following day.
    const Case cases[] = {
        {"0.96 days after the next time: the next day", At(9, 23, 0), 3, At(10, 22, 0), 4},
        {"more than a day after it: day 1", At(9, 23, 0), 3, At(11, 23, 30), 1},
        {"day 7 claimed: day 1", At(9, 23, 0), 7, At(10, 1, 0), 1},
        {"before the next time", At(10, 3, 59), 5, At(10, 1, 0), 6},
    };
    // Chapter 2 adds 14 to the day, so day 4 is asked for as id 18.
    profile->SetCurrentChapter(2);
    // The cases ask for ids 18, 15, 15 and 20, not 99. What counts here is the id handed to the
    // window, not the items in it.
    File(3, 99, {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        profile->SetPrimaryOfferWindow(Record(c.next, c.claimedId));
        m_Clock.now = c.now;
        EXPECT_EQ(c.day, rewards->NextDailyDay());
        rewards->ShowDailyReward();
        ASSERT_TRUE(window->get_IsShown());
        EXPECT_EQ(3, window->args->Source);
        EXPECT_EQ(c.day + 7 * 2, window->args->SourceId) << "days are numbered per chapter";
        // Closed without a claim, so nothing is paid and the daily record is not rewritten.
        window->Hide();
    }
}

TEST_F(RewardServiceTest, RemindersAreScheduledFromTheFourthLevelButTheRecordsAreAlwaysStored)
{
    File(3, 1, {Coins(5)});
    File(4, 1, {Coins(7)});
    m_Clock.now = At(10, 12, 0);
    // Level 3 is the last without reminders and level 4 the first with them; the records must come
    // out the same for both.
    for (int32_t level : {3, 4})
    {
        SCOPED_TRACE(level);
        SetLevel(level);
        // Called only to discard what was logged before this claim.
        Reminders();
        rewards->OnRewardClaimed(1, 3);
        EXPECT_EQ(At(11, 3, 59, 59).Ticks(), Daily()->End.Ticks());
        EXPECT_EQ(At(10, 16, 0).Ticks(), Timed()->End.Ticks());
        // One daily claim writes two records, hence two reminder requests.
        EXPECT_EQ(level > 3 ? 2 : 0, Reminders()) << "the daily and the timed reminder";
    }
    // A timed claim starts the 4 hours again from its own time.
    m_Clock.now = At(10, 17, 0);
    const int32_t coins = profile->get_Coins();
    // Source 4 is the timed reward: 17:00 plus 4 hours is 21:00, and only that record moves.
    rewards->OnRewardClaimed(1, 4);
    EXPECT_EQ(coins + 7, profile->get_Coins());
    EXPECT_EQ(At(10, 21, 0).Ticks(), Timed()->End.Ticks());
    EXPECT_EQ(At(11, 3, 59, 59).Ticks(), Daily()->End.Ticks()) << "the daily record is left alone";
}

TEST_F(RewardServiceTest, ClaimabilityFollowsTheLevelTheTestSwitchAndTheRecords)
{
    // Both records become due at 11:00 with id 0; the cases change only the id, and the end of the
    // test goes back to before that time.
    profile->SetPrimaryOfferWindow(Record(At(10, 11, 0), 0));
    profile->SetSecondaryOfferWindow(Record(At(10, 11, 0), 0));
    struct Case
    {
        int32_t level;
        bool testSwitch;
        int32_t dailyId;
        bool daily;
        bool timed;
    };
    // Without the switch both rewards need level 4, and the daily one is open only in the row with
    // level 4 and id 0: id 2 or level 5 closes it while the timed one stays open. The last row
    // shows the switch overriding both level 2 and id 2.
    const Case cases[] = {
        {3, false, 0, false, false}, {4, false, 0, true, true}, {4, false, 2, false, true},
        {5, false, 0, false, true},  {2, true, 2, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " switch " << c.testSwitch << " id " << c.dailyId);
        SetLevel(c.level);
        GameClock::TestTimeSwitch = c.testSwitch;
        // Changes the stored record in place, so its due time stays as set above.
        Daily()->Count = c.dailyId;
        EXPECT_EQ(c.daily, rewards->CanClaimDaily());
        EXPECT_EQ(c.timed, rewards->CanClaimTimedReward());
    }
    // The switch lifts the conditions on level and id but not the one on time: at 10:00 both
    // records are still an hour from due.
    GameClock::TestTimeSwitch = true;
    m_Clock.now = At(10, 10, 0);
    EXPECT_FALSE(rewards->CanClaimDaily()) << "before the record's next time";
    EXPECT_FALSE(rewards->CanClaimTimedReward());
}

TEST_F(RewardServiceTest, AnExtraIsShownWithOneWindowAndGrantedByItsClaimOnly)
{
    File(2, 6, {Coins(100), Energy(3)});
    File(7, 2001, {Coins(9)});
    // Announces an extra by source and id. It waits here until a window shows it and a claim pays
    // it.
    rewards->pendingExtras->Set(7, 2001);
    rewards->ShowLevelReward(6);
    EXPECT_EQ(0, profile->get_RewardCycleDone()) << "the reward counts as not claimed while shown";
    ASSERT_TRUE(window->get_IsShown());
    EXPECT_EQ((std::vector<std::string>{"100", "3", "9"}), Captions()) << "the extra's row follows the reward's";
    const int32_t coins = profile->get_Coins();
    window->OnClaimClicked();
    EXPECT_FALSE(window->get_IsShown());
    // The claim pays the reward's 100 and the extra's 9 together, though they were filed under
    // different sources.
    EXPECT_EQ(coins + 100 + 9, profile->get_Coins());
    EXPECT_EQ(13, meter->get_Energy());
    // Showing the reward sets this to 0 and claiming it sets it to 1, while the cycle index keeps
    // the level's id.
    EXPECT_EQ(1, profile->get_RewardCycleDone());
    EXPECT_EQ(6, profile->get_RewardCycleIndex());

    // The next window shows no extra, and its claim grants none.
    File(3, 1, {Coins(1)});
    rewards->ShowDailyReward();
    EXPECT_EQ((std::vector<std::string>{"1"}), Captions());
    window->OnClaimClicked();
    EXPECT_EQ(coins + 100 + 9 + 1, profile->get_Coins());

    // A source without a claim of its own grants only the extras.
    rewards->pendingExtras->Set(7, 2001);
    // Id 6 from source 1. The 9 coins of the extra are all that is paid.
    rewards->OnRewardClaimed(6, 1);
    EXPECT_EQ(coins + 100 + 9 + 1 + 9, profile->get_Coins());
    EXPECT_EQ(6, profile->get_RewardCycleIndex());
    // The claim uses up the pending extras, so a later one cannot pay them a second time.
    EXPECT_EQ(0, rewards->pendingExtras->Count());
}

TEST_F(RewardServiceTest, AQuestHandedOutAfterTheQuestCatalogueWasFilledShowsAndPaysItsOwnReward)
{
    // The refilled claims' rewards take their pictures from the container, as in the game.
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // The project container is shared beyond this test, so the provider is bound only if nothing
    // has bound it yet.
    if (!container->HasBinding(Tarvik::TypeOf<RewardSpriteProvider>()))
        container->Bind<RewardSpriteProvider>()->AsSingle();
    // Fills the quest catalogue with another id first, so the quest made below is not in it when
    // its reward is asked for.
    File(5, 999, {Coins(1)});
    // The refill needs the profile whose quest slots hold the new state, so the catalogue gets the
    // same one as the rest of the test.
    Tarvik::Cast<QuestRewardCatalog>((*catalogs->catalogs)[5])->profile = profile;
    auto* questTemplate = Tarvik::New<TimedQuestTemplate>();
    questTemplate->Id = 42;
    questTemplate->Type = 1;
    questTemplate->Target = 3;
    auto* state = Tarvik::New<TimedQuestState>(questTemplate, 1);
    state->Rewards = Tarvik::New<RewardBundle>();
    state->Rewards->Coins->Amount = 25;
    profile->get_QuestSlots()->Add(state, 2);
    TimedQuest* quest = nullptr;
    // RaisedBy returns an empty text when the lambda ran through without raising. An ASSERT is
    // used because the steps below need the quest.
    ASSERT_EQ("", RaisedBy([&] { quest = TimedQuestFactory::Create(profile, state, TimedQuest::kDaily); }));
    int32_t claimed = 0;
    // The lambda counts through a reference to the local, so the count must stay alive until the
    // claim below.
    rewards->add_QuestRewardClaimed(Tarvik::Action<>::FromLambda([&claimed] { ++claimed; }));

    ASSERT_EQ("", RaisedBy([&] { rewards->ShowQuestReward(quest); }));
    ASSERT_TRUE(window->get_IsShown());
    EXPECT_EQ(5, window->args->Source);
    // The reward is looked up by the id of the quest's state, not by the template's id 42.
    EXPECT_EQ(state->Id, window->args->SourceId);
    EXPECT_EQ(3, window->args->ColorIndex);
    EXPECT_EQ((std::vector<std::string>{"25"}), Captions()) << "the catalogue is filled again for the new quest";
    const int32_t coins = profile->get_Coins();
    ASSERT_EQ("", RaisedBy([&] { window->OnClaimClicked(); }));
    EXPECT_EQ(coins + 25, profile->get_Coins());
    // The quest event is raised once by the claim and not by the showing.
    EXPECT_EQ(1, claimed);
}

TEST_F(RewardServiceTest, AChapterRewardListsItsCoinsFirstOnlyWhenThereAreAny)
{
    // Keeps chapter and claimed flag of each signal in order of arrival, so the order can be
    // checked as well as the content.
    std::vector<std::pair<int32_t, bool>> heard;
    bus->Subscribe<ChapterRewardSignal>(Tarvik::Action<ChapterRewardSignal*>::FromLambda(
        [&heard](ChapterRewardSignal* s) { heard.emplace_back(s->Chapter, s->Claimed); }));
    File(6, 1, {Energy(5)});
    File(6, 2, {Energy(6)});
    File(6, 3, {});
    struct Case
    {
        int32_t chapter;
        int32_t coins;
        std::vector<std::string> captions;
    };
    // Chapter 1 with 0 coins gets no coin row at all, not one reading zero. Chapter 2 with 250
    // gets its coin row ahead of the filed energy.
    const Case cases[] = {{1, 0, {"5"}}, {2, 250, {"250 coins", "6"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.chapter);
        heard.clear();
        rewards->ShowChapterReward(c.chapter, c.coins);
        ASSERT_TRUE(chapterWindow->get_IsShown());
        auto* args = Tarvik::Cast<CountedItemArgs>(chapterWindow->args);
        // The arguments carry the coin count even when it is 0 and has no row.
        EXPECT_EQ(c.coins, args->Count);
        std::vector<std::string> captions;
        for (RewardItem* item : *args->Items)
            captions.push_back(item->Caption->ToUtf8());
        EXPECT_EQ(c.captions, captions);
        chapterWindow->Claim();
        EXPECT_FALSE(chapterWindow->get_IsShown());
        EXPECT_TRUE(profile->IsChapterRewardClaimed(c.chapter));
        // Two signals for one reward: unclaimed when it is shown, claimed when the player takes
        // it.
        EXPECT_EQ((std::vector<std::pair<int32_t, bool>>{{c.chapter, false}, {c.chapter, true}}), heard);
    }
    heard.clear();
    // Chapter 3 is filed without items. The 100 coins alone do not open the window, and no signal
    // goes out either.
    rewards->ShowChapterReward(3, 100);
    EXPECT_FALSE(chapterWindow->get_IsShown()) << "a chapter reward without items shows nothing";
    EXPECT_TRUE(heard.empty());
}
} // namespace
