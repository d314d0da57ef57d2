// Performance reporting: the frame-time statistics, the start-up event, and the context tracker's events, each
// sent to a recording analytics service.

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"
#include "Modules/ZorvaAnalytics/CoreStats/BaseZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace performancereportingtest
{
// One captured event: its full type name and the JSON it wrote.
struct Sent
{
    std::string type; // prefix.name.vN
    std::string text;
};

// Stands in for the analytics service and keeps what it is given, so the tests can check names,
// versions and fields without any delivery.
class RecordingService : public BaseZorvaAnalytics
{
public:
    int SendEvent(BaseAnalyticsEvent& event, const char* prefix, uint32_t version, bool, bool) override
    {
        JSONWrite writer;
        // Written out during the call, since the sender's event is a local object that is gone
        // once SendEvent has returned.
        event.WriteFields(writer);
        core::string text;
        writer.OutputToString(text, false);
        // Prefix "perf", name "startupTime" and version 1 give "perf.startupTime.v1".
        sent.push_back({std::string(prefix) + "." + event.GetName().c_str() + ".v" + std::to_string(version),
                        text.c_str()});
        return 1;
    }
    // Returns copies in the order of sending, so a test can index them and must call again to see
    // later events.
    std::vector<Sent> Of(const std::string& type) const
    {
        std::vector<Sent> found;
        for (const Sent& s : sent)
            if (s.type == type)
                found.push_back(s);
        return found;
    }
    std::vector<Sent> sent;
};

// Shared by all tests in this file and not set back between them, so expectations are computed
// from its current value and not from 100.
double g_Now = 100.0;
double Now()
{
    return g_Now;
}

rapidjson::Document Parse(const std::string& text)
{
    rapidjson::Document document;
    // Parse copies strings into the document, so the result stays valid after the text is cleared
    // or reused.
    document.Parse(text.c_str());
    return document;
}

// Checks the statistics without a tracker: the one-second frame-count buckets, the values written
// for a single frame, and the spread of two frames.
TEST(FrameTimeStatisticsTest, PeriodBucketsAndVariances)
{
    struct Case
    {
        int framesBefore; // frames counted in the period before the one that completes it
        const char* member;
    };
    // 59 is counted under "60" but 60 already under "70", which pins the bucket edge; 3 under "5"
    // covers the low end.
    for (const Case& c : {Case{59, "60"}, Case{60, "70"}, Case{3, "5"}})
    {
        FrameTimeStatistics statistics;
        // The frames add up to 0.999 s, just short of the 1 s period: three frames take 0.333 s
        // each. The 0.01 s frame that follows brings the sum to 1.009 s and closes the period.
        const float dt = 0.999f / static_cast<float>(c.framesBefore);
        for (int i = 0; i < c.framesBefore; ++i)
            statistics.AddFrame(dt, 60, 0, 0);
        statistics.AddFrame(0.01f, 60, 0, 0); // completes the period
        JSONWrite writer;
        statistics.Write(writer, 60);
        core::string text;
        writer.OutputToString(text, false);
        rapidjson::Document document = Parse(text.c_str());
        const rapidjson::Value& buckets = document["frame_count_by_second"];
        // Exactly one member shows that buckets without a count are not written.
        ASSERT_EQ(buckets.MemberCount(), 1u) << text.c_str();
        EXPECT_EQ(buckets[c.member].GetInt(), 1) << text.c_str();
    }

    FrameTimeStatistics one;
    // A target of -1 gives no limit to exceed, so the frame is not long, and the target is written
    // as 0. The 0.02 s appear as 20 ms, and a single frame has no deviation.
    one.AddFrame(0.02f, -1, 10, 5);
    JSONWrite writer;
    one.Write(writer, -1);
    core::string text;
    writer.OutputToString(text, false);
    rapidjson::Document document = Parse(text.c_str());
    EXPECT_EQ(document["variance_dtms"].GetUint64(), 0u);
    EXPECT_EQ(document["target_frame_rate"].GetUint64(), 0u);
    EXPECT_EQ(document["total_long_frames"].GetInt(), 0);
    EXPECT_EQ(document["frames_since_reset"].GetInt(), 1);
    EXPECT_EQ(document["min_dtms"].GetUint64(), 20u);
    EXPECT_EQ(document["draw_calls"].GetUint64(), 1u); // 0.1 of 10, smoothed

    // Two frames: the plain squared deviation, times 1000.
    FrameTimeStatistics two;
    two.AddFrame(0.1f, 60, 0, 0);
    two.AddFrame(0.3f, 60, 0, 0);
    // The mean is 0.2 and each frame lies 0.1 away from it, so the squares add up to 0.01 + 0.01 =
    // 0.02, written as 20.
    EXPECT_NEAR(two.squaredDeviations, 0.02f, 1e-6f);
    JSONWrite writer2;
    two.Write(writer2, 60);
    text.clear();
    writer2.OutputToString(text, false);
    EXPECT_EQ(Parse(text.c_str())["variance_dtms"].GetUint64(), 20u);
    // Both frames exceed the 1/60 s that a target of 60 allows.
    EXPECT_EQ(Parse(text.c_str())["long_frames_since_reset"].GetInt(), 2);
    // Reset clears the counters since the last reset, while the totals of the session go on.
    two.Reset();
    EXPECT_EQ(two.framesSinceReset, 0);
    EXPECT_EQ(two.totalFrames, 2);
}

// Runs the real manager and tracker against the recording service, a settings object of its own
// and a clock the test moves by hand.
class PerformanceReportingTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_PreviousService = BaseZorvaAnalytics::Get();
        BaseZorvaAnalytics::Set(&m_Service);
        m_Settings = CreateObjectFromCode<ZorvaConnectSettings>();
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, m_Settings);
        GetPerformanceReportingSettings().StoreEnabledFlag(true);
        // Kept because a test changes the engine-wide target, which TearDown puts back.
        m_TargetFrameRate = GetTargetFrameRate();
        PerformanceContextTracker::SetClock(&Now);
        // The module made one at start-up; each test starts from a fresh one.
        PerformanceReportingManager::Destroy();
        // Comes after the service, settings and clock are in place, so whatever the new manager
        // reads from them belongs to the test.
        PerformanceReportingManager::Create();
    }
    void TearDown() override
    {
        // The test's manager goes first, while the service and settings it worked with still
        // exist. A new one takes its place, so the module still has a manager afterwards.
        PerformanceReportingManager::Destroy();
        PerformanceReportingManager::Create();
        PerformanceContextTracker::SetClock(nullptr);
        SetTargetFrameRate(m_TargetFrameRate);
        // The slot is emptied before the object is destroyed, so it does not keep a dangling
        // pointer.
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, nullptr);
        DestroyObjectHighLevel(m_Settings);
        // m_Service is a member of the fixture, so the global pointer must leave it before the
        // fixture is destroyed.
        BaseZorvaAnalytics::Set(m_PreviousService);
        EngineTest::TearDown();
    }
    PerformanceReportingManager& Manager() { return *PerformanceReportingManager::Get(); }
    PerformanceContextTracker& Tracker() { return Manager().GetTracker(); }
    // The session starts, and the configuration enables both context events.
    void StartTracking()
    {
        // The first argument is the session state: 1 starts tracking here, and 0 ends it in a
        // later test.
        GetModuleCallbackRecord().analyticsSessionState.Invoke(1, 7, 0, 1, 5);
        ASSERT_TRUE(Tracker().IsTracking());
        // Both limits must be set before OnConfigChanged, which takes over the event switches
        // along with the "enabled" of the performance section.
        m_Service.GetConfig().events.limits["perf.renderingInfo.v3"].enabled = true;
        m_Service.GetConfig().events.limits["perf.sceneLoadingTime.v1"].enabled = true;
        JSONRead reader("{\"performance\":{\"enabled\":true}}", kNoTransferInstructionFlags, kMemTempAlloc);
        Tracker().OnConfigChanged(reader, true);
    }

    RecordingService m_Service;
    BaseZorvaAnalytics* m_PreviousService = nullptr;
    ZorvaConnectSettings* m_Settings = nullptr;
    int32_t m_TargetFrameRate = 0;
};

// The event goes out with the first scene that has woken, holds the times known by then and leaves
// out moments that did not come.
TEST_F(PerformanceReportingTest, TheStartupEventIsBuiltOnceWithTheLatestTimesAndNoSplashFieldsWithoutASplash)
{
    StartTracking();
    GetModuleCallbackRecord().beforeFirstSceneLoad.Invoke();
    // The same multiplication as in Stamp, so the truncated values can be compared exactly.
    EXPECT_EQ(Manager().GetStartupTime(ZorvaEngine::Analytics::kStartupFirstScene), static_cast<uint64_t>(g_Now * 1e6));
    // A second notice before the event keeps the later time.
    g_Now += 0.5;
    GetModuleCallbackRecord().beforeFirstSceneLoad.Invoke();
    EXPECT_EQ(Manager().GetStartupTime(ZorvaEngine::Analytics::kStartupFirstScene), static_cast<uint64_t>(g_Now * 1e6));
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, 2);
    // The second finished scene meets the flag the first one set, so one event remains. The null
    // scene does no harm to the start-up timing, whose handler ignores it.
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, 1);
    const std::vector<Sent> startup = m_Service.Of("perf.startupTime.v1");
    ASSERT_EQ(startup.size(), 1u);
    rapidjson::Document document = Parse(startup[0].text);
    EXPECT_TRUE(document.HasMember("first_scene"));
    EXPECT_TRUE(document.HasMember("scene_done"));
    EXPECT_FALSE(document.HasMember("splash_begin"));
    EXPECT_FALSE(document.HasMember("splash_fading_out"));
    EXPECT_FALSE(document.HasMember("splash_done"));
    // This manager was made in SetUp, after graphics had started, so it got no graphics notice and
    // the time is still 0.
    EXPECT_FALSE(document.HasMember("gfx_done"));
    // A splash state after the event changes a time but sends nothing more.
    GetSplashStateCallbacks().Invoke(1);
    EXPECT_NE(Manager().GetStartupTime(ZorvaEngine::Analytics::kStartupSplashBegin), 0u);
    EXPECT_EQ(m_Service.Of("perf.startupTime.v1").size(), 1u);
}

// Goes through the switches one by one: settings off, then remote "enabled" off, then the session
// ended.
TEST_F(PerformanceReportingTest, NotTrackingOrSwitchedOffSendsNothing)
{
    // Settings that switch performance reporting off: the first scene builds the event but sends nothing.
    GetPerformanceReportingSettings().StoreEnabledFlag(false);
    GetModuleCallbackRecord().analyticsSessionState.Invoke(1, 7, 0, 1, 5);
    EXPECT_FALSE(Tracker().IsTracking());
    GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, 2);
    // Built means the one attempt was made: the flag is set although EventsAllowed held the event
    // back.
    EXPECT_TRUE(Manager().IsStartupEventBuilt());
    EXPECT_TRUE(m_Service.sent.empty());
    GetPerformanceReportingSettings().StoreEnabledFlag(true);
    // Tracking, but the remote "enabled" is off: nothing either.
    StartTracking();
    JSONRead reader("{\"performance\":{\"enabled\":false}}", kNoTransferInstructionFlags, kMemTempAlloc);
    Tracker().OnConfigChanged(reader, true);
    // Settings and tracking are both on here, so the remote value alone turns the answer to false.
    EXPECT_FALSE(Tracker().EventsAllowed());
    // The renderingInfo limit was enabled by StartTracking, so the silence comes from the remote
    // switch and not from the event's own.
    GetModuleCallbackRecord().sceneUnloaded.Invoke(nullptr);
    EXPECT_TRUE(m_Service.sent.empty());
    // The session's end stops tracking.
    GetModuleCallbackRecord().analyticsSessionState.Invoke(0, 7, 0, 1, 2);
    EXPECT_FALSE(Tracker().IsTracking());
}

// Follows the frame counters through a chain of context events, each of which sends the counts
// since the previous one and then starts them again.
TEST_F(PerformanceReportingTest, ContextEventsCarryTheStatisticsAndResetThem)
{
    // The tracker takes the target frame rate it starts from when it is made.
    SetTargetFrameRate(60);
    PerformanceReportingManager::Destroy();
    PerformanceReportingManager::Create();
    StartTracking();
    for (int i = 0; i < 3; ++i)
    {
        g_Now += 0.02;
        // Called through the player loop's table and not directly, which also shows that tracking
        // puts its hook there.
        GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_PerformanceAnalyticsUpdate]();
    }
    EXPECT_EQ(Tracker().GetStatistics().framesSinceReset, 3);
    EXPECT_EQ(Tracker().GetStatistics().longFramesSinceReset, 3); // 20 ms > 1/60 s

    // A new target: the next frame sends the change with the statistics so far and starts them again.
    SetTargetFrameRate(30);
    g_Now += 0.02;
    // The target is checked before the frame is added: the event carries the 3 earlier frames, and
    // the current one opens the new count, giving 1 since the reset and 4 in total.
    Tracker().OnFrame();
    std::vector<Sent> sent = m_Service.Of("perf.renderingInfo.v3");
    ASSERT_EQ(sent.size(), 1u);
    rapidjson::Document changed = Parse(sent[0].text);
    EXPECT_STREQ(changed["ctx_name"].GetString(), "changed_target_frame_rate");
    EXPECT_EQ(changed["ctx_prev_frame_rate"].GetInt(), 60);
    EXPECT_EQ(changed["frames_since_reset"].GetInt(), 3);
    // The event shows the new target here, while the old 60 travels in ctx_prev_frame_rate.
    EXPECT_EQ(changed["target_frame_rate"].GetUint64(), 30u);
    EXPECT_EQ(Tracker().GetStatistics().framesSinceReset, 1);
    EXPECT_EQ(Tracker().GetStatistics().totalFrames, 4);

    // A scene the scene manager does not hold is "null".
    ZorvaScene gone(kMemDefault, core::string("Assets/Gone.scene"), core::string(), GUID(), 3);
    GetModuleCallbackRecord().sceneUnloaded.Invoke(&gone);
    GetModuleCallbackRecord().activeSceneChanged.Invoke(nullptr, &gone);
    GetModuleCallbackRecord().scenesMerged.Invoke(&gone, nullptr);
    sent = m_Service.Of("perf.renderingInfo.v3");
    // One event from the changed target plus one for each of the three notices above.
    ASSERT_EQ(sent.size(), 4u);
    rapidjson::Document unloaded = Parse(sent[1].text);
    EXPECT_STREQ(unloaded["ctx_name"].GetString(), "unload_scene");
    EXPECT_STREQ(unloaded["ctx_scene"].GetString(), "null");
    // The single frame counted since the target change. No frame runs between the three scene
    // notices, so the merge event reports 0.
    EXPECT_EQ(unloaded["frames_since_reset"].GetInt(), 1);
    EXPECT_STREQ(Parse(sent[2].text)["ctx_new_scene"].GetString(), "null");
    EXPECT_STREQ(Parse(sent[3].text)["ctx_name"].GetString(), "merge_scenes");
    EXPECT_EQ(Parse(sent[3].text)["frames_since_reset"].GetInt(), 0);

    // Scene loads: a negative build index sends nothing; others their times in microseconds.
    SceneLoadTimings timings{-1, 1.5f, 2.0f, 0.25f, 4.0f};
    // Index -1 is turned away although the event is enabled, so only the "Map" load is found
    // below.
    PerformanceContextTracker::OnSceneLoadTime(timings, "Boot");
    EXPECT_TRUE(m_Service.Of("perf.sceneLoadingTime.v1").empty());
    timings.buildIndex = 2;
    PerformanceContextTracker::OnSceneLoadTime(timings, "Map");
    sent = m_Service.Of("perf.sceneLoadingTime.v1");
    ASSERT_EQ(sent.size(), 1u);
    rapidjson::Document load = Parse(sent[0].text);
    EXPECT_STREQ(load["scene_name"].GetString(), "Map");
    EXPECT_EQ(load["scene_index"].GetInt(), 2);
    // The timings are given in milliseconds and sent in microseconds: 1.5 becomes 1500 and 0.25
    // becomes 250.
    EXPECT_EQ(load["background_time"].GetUint64(), 1500u);
    EXPECT_EQ(load["ts_integrate_time"].GetUint64(), 250u);
    EXPECT_EQ(load["total_time"].GetUint64(), 4000u);
}

// Starting to track must also set up the collectors, the continuous event and the request for the
// configuration section.
TEST_F(PerformanceReportingTest, TrackingRegistersTheCollectorsAndTheFrameTimeEvent)
{
    StartTracking();
    using namespace ZorvaEngine::Analytics::ContinuousEvent;
    ZorvaEngine::Analytics::ContinuousEvent::Manager& events = m_Service.GetContinuousEvents();
    for (const char* name : {"col_framDeltaTimeMS", "col_native_memory_used", "col_native_memory_reserved",
                             "col_managed_memory_used", "col_managed_memory_reserved"})
        EXPECT_NE(events.FindFactory(name), nullptr) << name;
    // The cast is unchecked, so the type argument must match the value type the event was created
    // with.
    auto* frameTimes = static_cast<EventDataT<unsigned long long>*>(events.FindEventData("perf.framDeltaTimeMS.v1"));
    ASSERT_NE(frameTimes, nullptr);
    EXPECT_EQ(frameTimes->GetPeriod(), 300.0f);
    const std::vector<unsigned long long> expected = {0, 8, 11, 16, 22, 33, 66, 142, 250, 1000};
    // Copied into a vector so that length, order and values are compared in one step.
    EXPECT_EQ(std::vector<unsigned long long>(frameTimes->GetThresholds().begin(), frameTimes->GetThresholds().end()),
              expected);
    // Without this request the tracker would not be told of the remote "enabled" value.
    EXPECT_TRUE(m_Service.IsSectionRequested("performance"));
}
} // namespace performancereportingtest
