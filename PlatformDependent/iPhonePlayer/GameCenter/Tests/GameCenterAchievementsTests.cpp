// Achievements: the descriptions with their images (a failed image counted and not sent), the local player's
// achievements and the cache they fill, progress reports against it, the reset, and the cache shared with
// completions on other threads.

#include "PlatformDependent/iPhonePlayer/GameCenter/Tests/GameCenterBridgeTest.h"

#include <thread>

namespace
{
// These names select a GameKit call both when a test makes it fail and when it completes the
// pending one.
const char kLoadAchievements[] = "loadAchievementsWithCompletionHandler:";
const char kReportAchievements[] = "reportAchievements:withCompletionHandler:";
const char kLoadDescriptions[] = "loadAchievementDescriptionsWithCompletionHandler:";

// A description whose title is "T" plus the id, so "d0" shows up as {d0,Td0,null,won,null,1,10}.
// An imageSize of 0 leaves it without an image, and a null imageError leaves the error unset.
std::shared_ptr<const ios::GKAchievementDescription> Description(const char* id, uint32_t imageSize,
                                                                 const char* imageError = nullptr)
{
    std::shared_ptr<ios::GKAchievementDescription> description = std::make_shared<ios::GKAchievementDescription>();
    description->identifier = id;
    description->title = std::string("T") + id;
    description->achievedDescription = "won";
    description->isHidden = true;
    description->maximumPoints = 10;
    description->image = imageSize != 0 ? gamecentertest::MakeImage(imageSize, imageSize) : nullptr;
    if (imageError != nullptr)
        description->imageError = imageError;
    return description;
}

// Wraps the script entry points so that a test names just an id, a progress and a callback number;
// the number comes back as "cb1" and so on in the recorded calls, which ties an answer to its
// request.
class GameCenterAchievementsTest : public GameCenterBridgeTest
{
protected:
    static void LoadDescriptions(int callbackID)
    {
        Call<GameCenterPlatform_InternalLoadAchievementDescriptions_Function>(
            kPlatform, "InternalLoadAchievementDescriptions(System.Object)")(
            gamecentertest::NewCallback(callbackID, gamecentertest::CallbackKind::kDescriptions));
    }
    static void LoadAchievements(int callbackID)
    {
        Call<GameCenterPlatform_InternalLoadAchievements_Function>(kPlatform,
                                                                   "InternalLoadAchievements(System.Object)")(
            gamecentertest::NewCallback(callbackID, gamecentertest::CallbackKind::kAchievements));
    }
    static void ReportProgress(const char* id, double progress, int callbackID)
    {
        Call<GameCenterPlatform_InternalReportProgress_Function>(
            kPlatform, "InternalReportProgress(System.String,System.Double,System.Object)")(
            ScriptingStringNew(id), progress, gamecentertest::NewCallback(callbackID));
    }
    // The percentages that reached GameKit, in order. A report is listed as soon as it is made,
    // before its completion runs, so an empty list proves that the bridge held the progress back.
    static std::vector<double> ReportedPercents()
    {
        std::vector<double> percents;
        for (const ios::GKAchievement::Report& report : ios::GKAchievement::Reports())
            percents.push_back(report.percentComplete);
        return percents;
    }
    // The cache filled from the service: "a" at 60 and "done" at 100.
    void LoadCache()
    {
        // The values matter to the tests: 60 leaves room for progress below and above it, and 100
        // is the finished case. The calls are cleared at the end so that the answer to callback 9
        // stays out of later expectations.
        ios::GKAchievement::SetStored({{"a", 60.0, false, 1000.5}, {"done", 100.0, true, std::nullopt}});
        LoadAchievements(9);
        Complete(kLoadAchievements);
        gamecentertest::ClearCalls();
    }
};

TEST_F(GameCenterAchievementsTest, AFailedDescriptionLoadIsLoggedAndEndsTheRequestEmpty)
{
    // The failure is set up before the load, since it applies to the next call of that name.
    ios::FailNextGameKitCall(kLoadDescriptions, "no network");
    LoadDescriptions(1);
    Complete(kLoadDescriptions);
    EXPECT_TRUE(Texts().empty()) << "both answers are queued";
    DeliverAll();
    // A failed load still clears, with a count of 0, and still triggers the callback, in that
    // order.
    EXPECT_EQ(
        (std::vector<std::string>{"ClearAchievementDescriptions(0)", "TriggerAchievementDescriptionCallback(cb1)"}),
        Texts());
    EXPECT_EQ(std::vector<std::string>{"Failed to load achievement descriptions no network\n"},
              gamecentertest::PlatformLog());
}

TEST_F(GameCenterAchievementsTest, DescriptionsGetTheirImagesAndAFailedImageIsCountedWithoutOne)
{
    // d0 has a 12x12 image; d1 has none and fails with "broken".
    ios::GKAchievementDescription::SetDescriptions({Description("d0", 12), Description("d1", 0, "broken")});
    LoadDescriptions(2);
    Complete(kLoadDescriptions);
    // The failing image is completed first on purpose: it makes one of two, so nothing may be
    // queued yet. Completing d0 then makes two of two and ends the request.
    Complete("loadImageWithCompletionHandler: d1");
    EXPECT_EQ(0u, GameCenterQueuedCallbackCount());
    Complete("loadImageWithCompletionHandler: d0");
    DeliverAll();
    // Both descriptions are set, but only index 0 gets an image call. The trigger comes last,
    // after the image.
    EXPECT_EQ((std::vector<std::string>{
                  "ClearAchievementDescriptions(2)", "SetAchievementDescription({d0,Td0,null,won,null,1,10},0)",
                  "SetAchievementDescription({d1,Td1,null,won,null,1,10},1)", "SetAchievementDescriptionImage(12x12,0)",
                  "TriggerAchievementDescriptionCallback(cb2)"}),
              Texts());
}

TEST_F(GameCenterAchievementsTest, TwoDescriptionLoadsAtOnceEachEndOnce)
{
    ios::GKAchievementDescription::SetDescriptions({Description("d0", 4), Description("d1", 4)});
    LoadDescriptions(1);
    LoadDescriptions(2);
    Complete(kLoadDescriptions);
    Complete(kLoadDescriptions);
    // Two images for each of the two requests: entries 0 and 1 belong to the first, 2 and 3 to the
    // second.
    ASSERT_EQ(4u, ios::GameKitPendingCompletions().size());
    // One image of each request: neither ends.
    ios::RunGameKitCompletionsTogether({0, 2});
    // A counter shared between the requests would already stand at 2 here and end one of them too
    // early.
    EXPECT_EQ(0u, GameCenterQueuedCallbackCount());
    // The two finished entries have left the list, so the remaining ones are now 0 and 1.
    ios::RunGameKitCompletionsTogether({0, 1});
    DeliverAll();
    const std::vector<std::string> texts = Texts();
    // Counts each trigger instead of comparing the whole list, because completions that run
    // together may end the two requests in either order.
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "TriggerAchievementDescriptionCallback(cb1)"));
    EXPECT_EQ(1, std::count(texts.begin(), texts.end(), "TriggerAchievementDescriptionCallback(cb2)"));
}

TEST_F(GameCenterAchievementsTest, AchievementsArriveAtOnceAsRecordsAndAFailureAsNone)
{
    // One achievement is unfinished with a fractional date, the other is finished and has no date.
    ios::GKAchievement::SetStored({{"a", 60.0, true, 1000.9}, {"done", 100.0, false, std::nullopt}});
    LoadAchievements(3);
    Complete(kLoadAchievements);
    ASSERT_EQ(1u, gamecentertest::Calls().size());
    // In the record for "a", 60 gives a completed flag of 0 and the date 1000.9 is cut to 1000.
    // For "done", 100 gives 1 and the absent date becomes 0.
    EXPECT_EQ("AchievementCallbackWrapper(cb3,[{a,60,0,1,1000},{done,100,1,0,0}])", gamecentertest::Calls()[0].text);
    // The answer comes straight from the completion's thread and is not queued for the main
    // thread.
    EXPECT_FALSE(gamecentertest::Calls()[0].mainThread);
    // 1000 seconds after the epoch is 16 minutes and 40 seconds; an absent date is logged as
    // (null).
    EXPECT_EQ((std::vector<std::string>{"Nr 0: a - 0 - 1970-01-01 00:16:40 +0000\n", "Nr 1: done - 1 - (null)\n"}),
              gamecentertest::PlatformLog());

    gamecentertest::ClearCalls();
    ios::FailNextGameKitCall(kLoadAchievements, "denied");
    LoadAchievements(4);
    Complete(kLoadAchievements);
    EXPECT_EQ(std::vector<std::string>{"AchievementCallbackWrapper(cb4,[])"}, Texts());
    // The log still holds the lines of the first load, so only the last one is compared.
    EXPECT_EQ("Failed to load achievements denied\n", gamecentertest::PlatformLog().back());
}

TEST_F(GameCenterAchievementsTest, ProgressIsReportedOnlyAboveTheCachedProgress)
{
    LoadCache();
    // 50 is below the cached 60, so GameKit is not called at all: no completion is pending and no
    // report is listed.
    ReportProgress("a", 50.0, 1);
    EXPECT_TRUE(ios::GameKitPendingCompletions().empty());
    EXPECT_TRUE(ReportedPercents().empty());
    ReportProgress("a", 70.0, 2);
    EXPECT_EQ(std::vector<double>{70.0}, ReportedPercents());
    Complete(kReportAchievements);
    // The platform's answer decides: a failed report gets 0.
    ios::FailNextGameKitCall(kReportAchievements, "offline");
    // 80 is above anything cached so far, so it does reach GameKit; the 0 for callback 3 comes
    // from the failure, not from the comparison with the cache.
    ReportProgress("a", 80.0, 3);
    Complete(kReportAchievements);
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"ProgressCallbackWrapper(cb1,0)", "ProgressCallbackWrapper(cb2,1)",
                                        "ProgressCallbackWrapper(cb3,0)"}),
              Texts());
}

TEST_F(GameCenterAchievementsTest, AnAchievementAtAHundredIsNeverReportedAgain)
{
    LoadCache();
    ReportProgress("done", 100.0, 1);
    // 150 is above the cached 100 and is refused all the same, so a plain "higher than cached"
    // test would not be enough.
    ReportProgress("done", 150.0, 2);
    DeliverAll();
    EXPECT_TRUE(ReportedPercents().empty());
    EXPECT_EQ((std::vector<std::string>{"ProgressCallbackWrapper(cb1,0)", "ProgressCallbackWrapper(cb2,0)"}), Texts());
}

TEST_F(GameCenterAchievementsTest, WithoutACacheTheAchievementsAreLoadedFirstAndANewOneJoinsTheCache)
{
    ios::GKAchievement::SetStored({{"a", 60.0, false, std::nullopt}});
    Call<GameCenterPlatform_ShowDefaultAchievementBanner_Function>(
        kPlatform, "ShowDefaultAchievementBanner(System.Boolean)")(true);
    ReportProgress("a", 50.0, 1);
    // With nothing cached, the first report triggers a load, and the 50 is compared once that load
    // has answered.
    EXPECT_EQ(std::vector<std::string>{kLoadAchievements}, ios::GameKitPendingCompletions());
    Complete(kLoadAchievements);
    EXPECT_TRUE(ReportedPercents().empty()) << "the loaded 60 is above 50";

    // "fresh" is not among the loaded achievements, so 10 is reported and enters the cache at
    // once. That is why 5 is refused while the first report is still pending.
    ReportProgress("fresh", 10.0, 2);
    ReportProgress("fresh", 5.0, 3);
    Complete(kReportAchievements);
    DeliverAll();
    const std::vector<ios::GKAchievement::Report> reports = ios::GKAchievement::Reports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("fresh", reports[0].identifier.value_or(""));
    // The banner setting made at the start of the test is carried by the report.
    EXPECT_TRUE(reports[0].showsCompletionBanner);
    // Callback 3 comes before callback 2 because a refusal is queued immediately, while an
    // accepted report waits for its completion.
    EXPECT_EQ((std::vector<std::string>{"ProgressCallbackWrapper(cb1,0)", "ProgressCallbackWrapper(cb3,0)",
                                        "ProgressCallbackWrapper(cb2,1)"}),
              Texts());
}

TEST_F(GameCenterAchievementsTest, ResetQueuesItsResultAndKeepsTheCache)
{
    LoadCache();
    Call<GameCenterPlatform_ResetAllAchievements_Function>(kPlatform, "ResetAllAchievements()")();
    Complete("resetAchievementsWithCompletionHandler:");
    // The second reset fails: it queues 0 and leaves the reset count at 1.
    ios::FailNextGameKitCall("resetAchievementsWithCompletionHandler:", "denied");
    Call<GameCenterPlatform_ResetAllAchievements_Function>(kPlatform, "ResetAllAchievements()")();
    Complete("resetAchievementsWithCompletionHandler:");
    EXPECT_EQ(1, ios::GKAchievement::ResetCount());
    // Still cached at 60: no load, no report.
    ReportProgress("a", 50.0, 1);
    EXPECT_TRUE(ios::GameKitPendingCompletions().empty());
    DeliverAll();
    EXPECT_EQ((std::vector<std::string>{"TriggerResetAchievementCallback(1)", "TriggerResetAchievementCallback(0)",
                                        "ProgressCallbackWrapper(cb1,0)"}),
              Texts());
}

// A load replaces the cache on a completion's thread while the main thread reports against it.
TEST_F(GameCenterAchievementsTest, TheCacheIsSharedWithCompletionsOnOtherThreads)
{
    // Every identifier "a0" to "a19" is stored at 50, so the 60 and more reported below is above
    // the loaded value.
    std::vector<ios::GKAchievement::Stored> stored;
    for (int i = 0; i < 20; ++i)
        stored.push_back({"a" + std::to_string(i), 50.0, false, std::nullopt});
    ios::GKAchievement::SetStored(stored);
    LoadCache();
    for (int round = 0; round < 5; ++round)
    {
        // LoadCache has put its own two achievements in the store, so the list is set again before
        // the load of each round.
        ios::GKAchievement::SetStored(stored);
        LoadAchievements(round);
        // Entry 0 is this round's load: earlier rounds left nothing pending, and new reports line
        // up behind it.
        std::thread completion([] { ios::RunGameKitCompletion(0); });
        for (int i = 0; i < 20; ++i)
            ReportProgress(("a" + std::to_string(i)).c_str(), 60.0 + round, 100 + i);
        // The thread is joined before the remaining completions run, so those are the reports and
        // no longer compete with the load.
        completion.join();
        ios::RunAllGameKitCompletions();
        DeliverAll();
    }
    const std::vector<std::string> texts = Texts();
    // Five rounds of 20 reports must give 100 answers. Whether an answer is 1 or 0 can depend on
    // which thread came first, so only the number is checked; the prefix test leaves out the
    // answers to the loads.
    EXPECT_EQ(100,
              std::count_if(texts.begin(), texts.end(),
                            [](const std::string& text) { return text.rfind("ProgressCallbackWrapper(", 0) == 0; }));
}
} // namespace
