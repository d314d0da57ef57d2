// The meta game's services on the game's clock moved by hand: rewarded videos limited by offer tests and
// daily shows on the ad-mediation stand-in (callbacks from its own thread), the points progress tracker
// against a threshold table, and the small clock, text and record helpers they stand on.

#include "game/Tests/FramesFixture.h"

#include "game/board/config/Economy.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/boot/ServerTime.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/TimeFormat.h"
#include "game/meta/services/PointsSource.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/meta/services/RewardedAdService.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupController.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/ProgressBarView.h"

#include "Platform/Kits/Sdk/AdMediationKit.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include <string>
#include <thread>

namespace
{
using namespace Game;
using Ads = Zorva::Kits::AdMediationKit;
using Tarvik::DateTime;

// The ad kit keeps its state in statics and calls back on a thread of its own, so a test works in
// two steps: WaitForCallbacks lets the kit's thread finish, and Drain then runs on the main thread
// what was posted to it. The counts of offers and shows live in PlayerPrefs under one key, which
// outlasts a service and also a test, and is therefore deleted on both sides of each test.
class RewardedAdTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        // Set up on the test's thread before the kit is used, so that what the service posts comes
        // back to this thread.
        ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
        Ads::Reset();
        ZorvaEngine::PlayerPrefs::DeleteKey(Key());
        Ads::SetAvailable(true);
        // Availability changes through a callback as well; without the wait the first CanShow
        // could still find no video.
        Ads::WaitForCallbacks();
    }
    void TearDown() override
    {
        // The order matters: callbacks still under way could post after Drain, so the kit's thread
        // is waited for first and the posted work run afterwards.
        Ads::WaitForCallbacks();
        Ads::Reset();
        Drain();
        ZorvaEngine::PlayerPrefs::DeleteKey(Key());
        // A synchronised server time is static and would give the next test a game clock that no
        // longer follows m_Clock.
        ServerTime::ResetForTests();
        FramesTest::TearDown();
    }
    static Tarvik::String* Key() { return Tarvik::String::New(RewardedAdService::kStateKey); }
    // A service as the container makes it, with the given caps.
    RewardedAdService* NewService(int32_t threshold = 3, int32_t dailyLimit = 2)
    {
        // Each call gives the service a profile with an empty memory store, so two services of one
        // test share nothing but the state in PlayerPrefs. That makes a second call stand for a
        // new run of the game.
        auto* service = Tarvik::New<RewardedAdService>();
        service->Construct(Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()));
        service->caps = Tarvik::New<RewardedAdCaps>();
        service->caps->Threshold = threshold;
        service->caps->DailyLimit = dailyLimit;
        return service;
    }
};

TEST_F(RewardedAdTest, OffersWaitForTheThresholdThenStopAtTheDailyLimit)
{
    RewardedAdService* ads = NewService();
    EXPECT_FALSE(ads->CanShow(1));
    EXPECT_EQ(0, ads->GetState()->offerChecks) << "kind 1 is never offered and counts nothing";
    // With a threshold of 3 the first two questions are refused and counted. The third reaches the
    // threshold, and later questions stay allowed.
    EXPECT_FALSE(ads->CanShow(0));
    EXPECT_FALSE(ads->CanShow(0));
    EXPECT_TRUE(ads->CanShow(0));
    EXPECT_TRUE(ads->CanShow(0));
    EXPECT_EQ(4, ads->GetState()->offerChecks);

    Ads::SetAvailable(false);
    Ads::WaitForCallbacks();
    // The threshold has long been reached, so the refusal comes from the missing video alone.
    EXPECT_FALSE(ads->CanShow(0));
    EXPECT_EQ(4, ads->GetState()->offerChecks) << "without a video nothing is counted";
    Ads::SetAvailable(true);
    Ads::WaitForCallbacks();

    ads->Show(0);
    Ads::WaitForCallbacks();
    // One show of two is used up, so a further offer is allowed; after the second show the count
    // equals the limit and CanShow refuses.
    EXPECT_TRUE(ads->CanShow(0));
    ads->Show(0);
    Ads::WaitForCallbacks();
    EXPECT_EQ(2, ads->GetShowCount(0));
    EXPECT_FALSE(ads->CanShow(0));

    // The next calendar day: without synchronisation the counts stay, with it they start again.
    m_Clock.AdvanceSeconds(24 * 3600);
    // The device's clock alone doesn't open a new day: with the time unsynchronised, moving it 24
    // hours ahead leaves the two shows counted.
    EXPECT_FALSE(ads->CanShow(0));
    ServerTime::SynchroniseForTests(m_Clock.now);
    // Allowed at the first question of the new day, so the day change clears the shows but not the
    // offer tests; from zero it would take three questions again.
    EXPECT_TRUE(ads->CanShow(0));
    EXPECT_EQ(0, ads->GetShowCount(0));
    EXPECT_EQ(m_Clock.now.Ticks(), ads->GetState()->dayStamp.Ticks());

    // Written by Show alone: a new run reads the show of today and the offer tests.
    ads->Show(0);
    Ads::WaitForCallbacks();
    // The new service has its own profile and can know the show and the offer tests only from the
    // stored state.
    RewardedAdService* again = NewService();
    EXPECT_EQ(1, again->GetShowCount(0));
    EXPECT_EQ(ads->GetState()->offerChecks, again->GetState()->offerChecks);
}

TEST_F(RewardedAdTest, AnUnreadableStoredStateIsLoggedOnceAndReplaced)
{
    // A text cut off in the middle of an array stands under the service's own key before the
    // service first looks at it.
    ZorvaEngine::PlayerPrefs::SetString(Key(), Tarvik::String::New("{\"offerChecks\": [broken"));
    // With a threshold of 1 the first question is already allowed, so a true answer below shows
    // that a usable state has taken the place of the broken one.
    RewardedAdService* ads = NewService(1, 5);
    ClearLog();
    EXPECT_EQ("", RaisedBy([&] { EXPECT_TRUE(ads->CanShow(0)); }));
    // Asked again without a show in between, so the stored text is still the broken one. The
    // single error counted below means that it isn't read a second time.
    EXPECT_EQ("", RaisedBy([&] { ads->CanShow(0); }));
    int32_t errors = 0;
    for (const std::string& line : Logged())
        errors += line.find("cannot be read") != std::string::npos ? 1 : 0;
    EXPECT_EQ(1, errors);
    ads->Show(0);
    Ads::WaitForCallbacks();
    EXPECT_EQ(1, NewService(1, 5)->GetShowCount(0)) << "the next show wrote a new state";
}

TEST_F(RewardedAdTest, ARewardReportedOnTheSdksThreadIsRaisedOnceOnTheMainThread)
{
    RewardedAdService* ads = NewService();
    struct Heard
    {
        int rewarded = 0;
        int failed = 0;
        std::thread::id thread{};
    };
    // Both listeners write to this object through a copied pointer. It is deleted at the end,
    // after the last Drain has delivered what was posted.
    auto* heard = new Heard();
    ads->add_Rewarded(Tarvik::Action<>::FromLambda(
        [heard]
        {
            ++heard->rewarded;
            // The thread is noted inside the listener, because the number of calls alone wouldn't
            // show where the event was raised.
            heard->thread = std::this_thread::get_id();
        }));
    ads->add_ShowFailed(Tarvik::Action<>::FromLambda([heard] { ++heard->failed; }));
    Ads::ReportReward(Tarvik::String::New("DefaultRewardedVideo"));
    Ads::WaitForCallbacks();
    // The kit's thread is done at this point, so a zero here means that the reward waits in the
    // main thread's queue.
    EXPECT_EQ(0, heard->rewarded) << "posted, not raised on the SDK's thread";
    Drain();
    EXPECT_EQ(1, heard->rewarded);
    EXPECT_EQ(std::this_thread::get_id(), heard->thread);

    // A show with a video ends with the outcome set; without one it fails.
    Ads::SetShowOutcome(Tarvik::String::New("DefaultRewardedVideo"), nullptr);
    ads->Show(0);
    Ads::WaitForCallbacks();
    Drain();
    // One reward was reported directly and one came from the show, each raised once.
    EXPECT_EQ(2, heard->rewarded);
    Ads::SetAvailable(false);
    Ads::WaitForCallbacks();
    ads->Show(0);
    Ads::WaitForCallbacks();
    Drain();
    EXPECT_EQ(2, heard->rewarded);
    // Without a video Show raises ShowFailed and no reward; the earlier show that ended well
    // didn't count as failed.
    EXPECT_EQ(1, heard->failed);
    delete heard;
}

// The progress is a snapshot of three totals in the profile: the threshold passed last, the points
// now and the threshold aimed at. Points come in through m_Source or directly through
// AddPointsShown, the tracker moves the snapshot on, and Present shows the gain on the bar. The
// table has the thresholds 100, 250 and 500.
class ProgressTrackerTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        m_Economy = ZorvaEngine::ScriptableObject::CreateInstance<GlobalEconomy>();
        for (int64_t threshold : {100, 250, 500})
        {
            auto* level = Tarvik::New<ProgressLevel>();
            level->Threshold = threshold;
            m_Economy->ProgressTable->Add(level);
        }
        WriteData(std::string(ContentNames::kGameDataAsset) + ContentNames::kBundleExtension, "game data");
        AddResource(ContentNames::kGameDataAsset, m_Economy);
        m_Profile = Tarvik::New<PlayerProfile>(m_Store);
    }
    void TearDown() override
    {
        ZorvaEngine::Object::DestroyImmediate(m_Economy);
        FramesTest::TearDown();
    }
    // A tracker as a start makes it, on the profile as it stands, with its bar.
    ProgressTracker* Start()
    {
        // Bar, popups and tracker are new at each start, while m_Source and m_Profile carry on.
        // m_Bar and m_Popups therefore belong to the latest start.
        m_Bar = Tarvik::New<ProgressBarView>();
        auto* objects = Tarvik::New<PopupService>();
        // The tracker isn't handed the bar but the service it is registered in, so the bar is
        // registered before Init.
        objects->Register(ProgressBarView::kId, m_Bar);
        m_Popups = Tarvik::New<PopupController>();
        m_Popups->profile = m_Profile;
        m_Popups->popups = objects;
        auto* tracker = Tarvik::New<ProgressTracker>();
        tracker->Construct(m_Source, m_Profile, m_Popups, objects);
        tracker->Init();
        return tracker;
    }
    void SetSnapshot(int64_t previous, int64_t current, int64_t next)
    {
        auto* snapshot = Tarvik::New<ProgressSnapshot>();
        snapshot->Previous = previous;
        snapshot->Current = current;
        snapshot->Next = next;
        // A test sets the snapshot before Start, because the tracker finds its place in the table
        // from it when it starts.
        m_Profile->SetRewardCycleData(snapshot);
    }
    // Gives previous, current and next as one text, read from the profile and not from the
    // tracker, so a match also shows that the progress was stored.
    std::string Saved()
    {
        ProgressSnapshot* s = m_Profile->get_RewardCycleData();
        return std::to_string(s->Previous) + " " + std::to_string(s->Current) + " " + std::to_string(s->Next);
    }

    GlobalEconomy* m_Economy = nullptr;
    MemoryProfileStore* m_Store = Tarvik::New<MemoryProfileStore>();
    PlayerProfile* m_Profile = nullptr;
    PointsSource* m_Source = Tarvik::New<PointsSource>();
    ProgressBarView* m_Bar = nullptr;
    PopupController* m_Popups = nullptr;
};

TEST_F(ProgressTrackerTest, AFirstStartAimsAtTheFirstThresholdAndACrossingPresentsItsGainAndLevel)
{
    ProgressTracker* tracker = Start();
    EXPECT_EQ("0 0 100", Saved());
    // nextIndex stands one past the row aimed at: 1 while aiming at 100, 2 at 250 and 3 at 500.
    EXPECT_EQ(1, tracker->nextIndex);
    EXPECT_EQ(0, m_Bar->Minimum);
    EXPECT_EQ(100, m_Bar->Maximum);
    EXPECT_EQ(0, m_Bar->Value);
    EXPECT_TRUE(m_Bar->Initialized);

    m_Source->Earn(90);
    // Marked as claimed before the crossing, so that the zero checked below must come from the
    // tracker clearing the mark for the new level.
    m_Profile->SetRewardCycleDone(1);
    m_Source->Earn(30);
    EXPECT_EQ(120, tracker->get_Current());
    // The gain to show is the part up to the threshold, 100 - 90 = 10. The 20 points beyond it are
    // in the total of 120 but not in the gain.
    EXPECT_EQ(10, tracker->shownGain);
    EXPECT_TRUE(tracker->levelUpPending);
    EXPECT_EQ("100 120 250", Saved());
    EXPECT_EQ(0, m_Profile->get_RewardCycleDone()) << "the reward of the level reached is not claimed";

    int32_t changed = 0;
    tracker->add_Changed(Tarvik::Action<>::FromLambda([&changed] { ++changed; }));
    // Present returns a lock for its caller to wait on. With a gain to show it is held by the
    // popup, and closing the popup releases it.
    LockCounter* lock = tracker->Present();
    ASSERT_NE(nullptr, m_Bar->ShownRecord);
    EXPECT_EQ(10, m_Bar->ShownRecord->Gain);
    EXPECT_TRUE(m_Bar->ShownRecord->LevelUp);
    EXPECT_EQ(1, lock->count) << "held until the popup closes";
    m_Bar->CloseGainPopup();
    EXPECT_EQ(0, lock->count);
    // Present and the closing of the popup together raise Changed once, and the bar then stands on
    // the new level's range.
    EXPECT_EQ(1, changed);
    EXPECT_EQ(120, m_Bar->Value);
    EXPECT_EQ(250, m_Bar->Maximum);

    // No gain left: the unclaimed reward of the next level is asked for and the lock is free at once.
    m_Profile->SetRewardCycleIndex(1);
    lock = tracker->Present();
    EXPECT_EQ(0, lock->count);
    // The level asked for is the cycle index plus one: index 1 asks for level 2.
    EXPECT_EQ(2, m_Popups->shownLevel);
    // Put back to none, so the last check sees what the next Present does and not what is left of
    // this one.
    m_Popups->shownLevel = PopupController::kNone;
    m_Profile->SetRewardCycleDone(1);
    tracker->Present();
    EXPECT_EQ(PopupController::kNone, m_Popups->shownLevel) << "claimed: nothing is asked for";
}

TEST_F(ProgressTrackerTest, OneCallCrossesOneThresholdARestartFindsItsPlaceAndTheLastLevelHolds)
{
    SetSnapshot(0, 90, 100);
    ProgressTracker* tracker = Start();
    tracker->AddPointsShown(200);
    EXPECT_EQ(10, tracker->shownGain);
    // 90 + 200 = 290 is past both 100 and 250, yet one call crosses one threshold. For a while the
    // current total therefore lies above next, which readers of the snapshot have to allow for.
    EXPECT_EQ("100 290 250", Saved());
    tracker->AddPointsShown(5);
    EXPECT_EQ("250 295 500", Saved()) << "the total past 250 crosses at the next call";

    SetSnapshot(100, 120, 250);
    // The snapshot aims at 250, the second row, so a restarted tracker must continue with the row
    // after it.
    EXPECT_EQ(2, Start()->nextIndex);

    // Past the last threshold the last level stays: next remains 500 and nothing is read past the table.
    SetSnapshot(250, 490, 500);
    tracker = Start();
    // Aiming at 500 puts nextIndex at 3, the length of the table, so the crossing that follows has
    // no further row to read.
    EXPECT_EQ(3, tracker->nextIndex);
    EXPECT_EQ("", RaisedBy([&] { tracker->AddPointsShown(20); }));
    // With no row left, previous and next both become 500: the range has no width from here on.
    EXPECT_EQ("500 510 500", Saved());
    EXPECT_EQ(10, tracker->shownGain);
    EXPECT_TRUE(tracker->levelUpPending);
    // Takes up the level just reached before more points come in, so that the flag checked below
    // can only stem from the next call.
    tracker->LevelUp();
    EXPECT_EQ("", RaisedBy([&] { tracker->AddPointsShown(700); }));
    EXPECT_EQ("500 1210 500", Saved());
    EXPECT_FALSE(tracker->levelUpPending) << "the last level is reached once";
    // Points past the last threshold still raise the total, 510 + 700 = 1210, but leave no gain to
    // show.
    EXPECT_EQ(0, tracker->shownGain);
}

// Adds nothing to the base fixture; it gives these tests a suite name and the hand-moved clock.
class MetaHelperTest : public gametest::FramesTest
{
};

TEST_F(MetaHelperTest, DurationsUseTheFormOfTheirLargestUnit)
{
    constexpr int64_t kSecond = DateTime::kTicksPerSecond;
    // The first case is 93784 seconds, 1 day, 2 hours, 3 minutes and 4 seconds. The long form
    // drops days and hours while they are zero; the brief form keeps two units and cuts the rest
    // off, so 2 h and 5 s become 2h 0m. For a negative time both parts carry the sign: -75 is -1
    // minute and -15 seconds.
    const struct
    {
        int64_t seconds;
        const char* full;
        const char* brief;
    } cases[] = {
        {((24 + 2) * 60 + 3) * 60 + 4, "1d 02:03:04", "1d 2h"},
        {59 * 60 + 59, "59:59", "59m 59s"},
        {2 * 3600 + 5, "02:00:05", "2h 0m"},
        {(24 + 5) * 3600, "1d 05:00:00", "1d 5h"},
        {3 * 3600 + 20 * 60, "03:20:00", "3h 20m"},
        {45, "00:45", "0m 45s"},
        {-75, "-1:-15", "-1m -15s"},
    };
    for (const auto& c : cases)
    {
        const Tarvik::TimeSpan span{c.seconds * kSecond};
        EXPECT_EQ(c.full, TimeFormat::Remaining(span)->ToUtf8()) << c.seconds;
        EXPECT_EQ(c.brief, TimeFormat::FormatDurationShort(span)->ToUtf8()) << c.seconds;
    }
}

TEST_F(MetaHelperTest, TheUnsynchronisedGameClockIsTheDevicesUtcTimeAndTheRecordsKeepTheirDefaults)
{
    // Whether the time source can be reached makes no difference as long as nothing has
    // synchronised the clock.
    for (bool reachable : {false, true})
    {
        m_Clock.reachable = reachable;
        EXPECT_EQ(m_Clock.now.Ticks(), GameTime::Now().Ticks()) << "reachable " << reachable;
    }
    // The date lies away from m_Clock's time, so the check can only pass on the synchronised time.
    ServerTime::SynchroniseForTests(DateTime::FromParts(2040, 1, 2, 3, 4, 5, DateTime::kUtc));
    EXPECT_EQ(DateTime::FromParts(2040, 1, 2, 3, 4, 5, DateTime::kUtc).Ticks(), GameTime::Now().Ticks());
    ServerTime::ResetForTests();

    auto* spawn = Tarvik::New<RamSettings>();
    // A document may leave these fields out, and the defaults then decide what is spawned. One
    // comparison covers them in the order listed in the second vector.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 1, 2, 0, 0}),
              (std::vector<int32_t>{spawn->MaxOnBoard, spawn->Total, spawn->Tier, spawn->SpawnedTier,
                                    spawn->SpawnedUnit, spawn->Limit, spawn->Spawned}));

    auto* values = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t v : {10, 20, 30})
        values->Add(v);
    // Levels count from 1, so level 2 reads the second entry, 20. A level past the end gets the
    // last entry, as 7 does with 30, and level 0 gives 0.
    const HealthData health{1, values};
    const struct
    {
        int32_t level;
        int32_t value;
    } levels[] = {{1, 10}, {2, 20}, {3, 30}, {7, 30}, {0, 0}};
    for (const auto& l : levels)
        EXPECT_EQ(l.value, health.Get(l.level)) << "level " << l.level;
    // A missing list and an empty one both give 0, so Get needs no check by its caller.
    EXPECT_EQ(0, (HealthData{1, nullptr}).Get(2));
    EXPECT_EQ(0, (HealthData{1, Tarvik::New<Tarvik::List<int32_t>>()}).Get(2));
}
} // namespace
