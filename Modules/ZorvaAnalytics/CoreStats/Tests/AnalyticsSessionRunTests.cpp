#include "Modules/PerformanceReporting/PerformanceReportingManager.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/ZorvaAnalytics/CoreStats/Tests/AnalyticsTestPreferences.h"
#include "Modules/ZorvaAnalytics/CoreStats/ZorvaAnalytics.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatchEventData.h"
#include "Modules/ZorvaAnalytics/Dispatcher/Tests/DispatcherTestSupport.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/LoopbackHttpServer.h"
#include "iOS/Device.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

namespace analyticsruntest
{
typedef BaseZorvaAnalytics S;

// The service as the engine makes it, keeping a copy of every record it hands to the pipeline.
class RecordingService : public ZorvaAnalytics
{
public:
    // "appStart" for "analytics.appStart.v1".
    std::vector<std::string> Types()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<std::string> types;
        for (const std::string& name : m_Names)
            types.push_back(std::regex_replace(name, std::regex(R"(^analytics\.|\.v\d+$)"), ""));
        return types;
    }
    bool AnyTextHas(const std::string& part)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const std::string& text : m_Texts)
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::string Text(const std::string& type)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (size_t i = 0; i < m_Names.size(); ++i)
            if (m_Names[i] == "analytics." + type + ".v1")
                return m_Texts[i];
        return "";
    }

protected:
    void QueueRecord(DispatchEventData* record) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Names.push_back(record->eventName.c_str());
            m_Texts.push_back(record->text.c_str());
        }
        ZorvaAnalytics::QueueRecord(record);
    }

private:
    std::mutex m_Mutex;
    std::vector<std::string> m_Names, m_Texts;
};

size_t Count(const std::vector<std::string>& types, const std::string& type)
{
    size_t n = 0;
    for (const std::string& t : types)
        n += t == type ? 1 : 0;
    return n;
}

// The types in the order they came, among those named.
std::vector<std::string> Only(const std::vector<std::string>& types, const std::vector<std::string>& wanted)
{
    std::vector<std::string> kept;
    for (const std::string& t : types)
        for (const std::string& w : wanted)
            if (t == w)
                kept.push_back(t);
    return kept;
}

bool g_AdsAsked = false;
bool FillAds(AdvertisingIdentifierAnswer& answer)
{
    g_AdsAsked = true;
    answer.identifier = "ads-7";
    answer.trackingEnabled = true;
    return true;
}

class AnalyticsSessionRunTest : public dispatchertest::PipelineTest
{
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        m_SavedFacts = ios::GetDeviceFacts();
        m_SavedShell = GetPlatformShell();
        m_Folder.MakeFolder("Documents");
        m_Documents = m_Folder.Path("Documents");
        HostFolders folders;
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
        m_Server = std::make_unique<LoopbackHttpServer>(
            [this](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
            {
                if (request.target != "/config")
                    connection.Send(LoopbackHttpServer::Response(200, "ok"));
                else if (m_HoldConfig.load())
                {
                    ++m_HeldRequests;
                    connection.StaySilent();
                }
                else
                    connection.Send(LoopbackHttpServer::Response(200, ConfigText()));
            });
        m_Settings = CreateObjectFromCode<ZorvaConnectSettings>();
        m_Settings->m_Enabled = true;
        m_Settings->m_TestMode = true;
        m_Settings->m_ConfigUrl = m_Server->Url("/config").c_str();
        m_Settings->m_EventUrl = m_Server->Url("/events").c_str();
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, m_Settings);
        GetZorvaAnalyticsSettings().StoreEnabledFlag(true);
        m_Player = CreateObjectFromCode<PlayerSettings>();
        m_Player->cloudProjectId = "project-a";
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Player);
        SetConfig(R"({"connect":{"enabled":true}})");
    }
    void TearDown() override
    {
        DropService();
        m_Server.reset();
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DestroyObjectHighLevel(m_Player);
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, nullptr);
        DestroyObjectHighLevel(m_Settings);
        SetPlatformShell(m_SavedShell);
        SetHostFolders(HostFolders());
        ios::SetDeviceFacts(m_SavedFacts);
        PipelineTest::TearDown();
    }

    void SetConfig(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_ConfigMutex);
        m_Config = text;
    }
    std::string ConfigText()
    {
        std::lock_guard<std::mutex> lock(m_ConfigMutex);
        return m_Config;
    }
    // As the module's clean-up does: the pipeline stops before the object is destroyed.
    void DropService()
    {
        if (!m_Service)
            return;
        m_Service->StopListening();
        m_Service->Shutdown();
        m_Service.reset();
    }
    RecordingService& NewService()
    {
        DropService();
        m_Service = std::make_unique<RecordingService>();
        m_Service->StartListening();
        return *m_Service;
    }
    // A session notice, then the wait for the state it leads to.
    bool Session(int32_t state, uint64_t id, int32_t reason, int32_t expected)
    {
        m_Service->OnSessionStateChanged(state, id, 0, 1, reason);
        const bool reached = dispatchertest::WaitFor([&] { return m_Service->GetState() == expected; });
        // The start's events are sent after the state is entered, on the job that entered it.
        m_Service->WaitForJobs();
        return reached;
    }
    bool Start(uint64_t id) { return Session(AnalyticsSessionService::kSessionStarted, id, 5, S::kStarted); }
    std::vector<LoopbackHttpRequest> Posts(const std::string& target)
    {
        std::vector<LoopbackHttpRequest> posts;
        for (const LoopbackHttpRequest& request : m_Server->GetRequests())
            if (request.target == target)
                posts.push_back(request);
        return posts;
    }

    ios::DeviceFacts m_SavedFacts;
    PlatformShell m_SavedShell;
    std::string m_Documents;
    std::unique_ptr<LoopbackHttpServer> m_Server;
    std::mutex m_ConfigMutex;
    std::string m_Config;
    std::atomic<bool> m_HoldConfig{false};
    std::atomic<int> m_HeldRequests{0};
    ZorvaConnectSettings* m_Settings = nullptr;
    PlayerSettings* m_Player = nullptr;
    std::unique_ptr<RecordingService> m_Service;
    analyticstest::ScopedPreferences m_Preferences;
};

TEST_F(AnalyticsSessionRunTest, FirstRunInstallsAndLaterRunsReportOnlyWhatChanged)
{
    RecordingService& first = NewService();
    ASSERT_TRUE(Start(1111));
    const std::vector<LoopbackHttpRequest> config = Posts("/config");
    ASSERT_EQ(1u, config.size());
    EXPECT_EQ("POST", config[0].method);
    EXPECT_EQ("*/*", config[0].Header("Accept"));
    EXPECT_EQ("application/json", config[0].Header("Content-Type"));
    EXPECT_EQ(0u, config[0].body.find(R"({"common":{"appid":"project-a")")) << config[0].body;
    EXPECT_NE(std::string::npos, config[0].body.find(R"("sessionid":1111)"));
    EXPECT_EQ("}\n", config[0].body.substr(config[0].body.size() - 2));
    EXPECT_EQ(first.Types(), (std::vector<std::string>{"appStart", "appInstall", "deviceInfo"}));
    EXPECT_NE(std::string::npos, first.Text("appInstall").find(R"("app_ver":"1.0")"));

    // The pause closes the containers: everything reaches the server.
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionPaused, 1111, 0, S::kPaused));
    EXPECT_EQ(Only(first.Types(), {"appPause", "appRunning"}), (std::vector<std::string>{"appPause", "appRunning"}));
    ASSERT_TRUE(dispatchertest::WaitFor(
        [&]
        {
            std::string all;
            for (const LoopbackHttpRequest& post : Posts("/events"))
                all += post.body;
            return all.find("analytics.appPause.v1") != std::string::npos &&
                   all.find("analytics.deviceInfo.v1") != std::string::npos;
        }));

    // A new bundle version: an update naming only the application's version, then the description.
    ios::DeviceFacts facts = ios::GetDeviceFacts();
    facts.shortVersion = "2.0";
    ios::SetDeviceFacts(facts);
    RecordingService& second = NewService();
    ASSERT_TRUE(Start(2222));
    EXPECT_EQ(second.Types(), (std::vector<std::string>{"appStart", "appUpdate", "deviceInfo"}));
    const std::string update = second.Text("appUpdate");
    EXPECT_NE(std::string::npos, update.find(R"("app_ver":"2.0")")) << update;
    EXPECT_EQ(std::string::npos, update.find("zorva_ver")) << update;

    // Nothing changed since: no description.
    RecordingService& third = NewService();
    ASSERT_TRUE(Start(3333));
    EXPECT_EQ(third.Types(), (std::vector<std::string>{"appStart"}));
}

TEST_F(AnalyticsSessionRunTest, SessionNoticesMoveTheServiceThroughItsStates)
{
    RecordingService& service = NewService();
    ASSERT_TRUE(Start(1111));

    // A new session while started: only the header learns it, and the next start sends "appStart".
    service.OnSessionStateChanged(AnalyticsSessionService::kSessionStarted, 2222, 0, 2, 5);
    EXPECT_EQ(S::kStarted, service.GetState());
    EXPECT_EQ(2222, service.GetHeader().sessionid);
    EXPECT_EQ(1u, Count(service.Types(), "appStart"));
    // Reason 3 pauses rather than stopping.
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionStopped, 2222, 3, S::kPaused));
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionResumed, 2222, 1, S::kStarted));
    EXPECT_EQ(2u, Count(service.Types(), "appStart"));
    EXPECT_EQ(2u, Posts("/config").size());

    // A resume in the same session, with the configuration applied, goes straight back.
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionPaused, 2222, 0, S::kPaused));
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionResumed, 2222, 1, S::kStarted));
    EXPECT_EQ(1u, Count(service.Types(), "appResume"));
    EXPECT_EQ(2u, Posts("/config").size());

    // Another project: shut down, configured again, started again.
    m_Player->cloudProjectId = "project-b";
    ASSERT_TRUE(Start(3333));
    EXPECT_EQ(1u, Count(service.Types(), "appStop"));
    EXPECT_EQ("project-b", std::string(service.GetHeader().appid.c_str()));
    EXPECT_EQ(3u, Count(service.Types(), "appStart"));

    // Any other stop shuts the service down.
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionStopped, 3333, 2, S::kStopped));
    EXPECT_EQ(2u, Count(service.Types(), "appStop"));
}

TEST_F(AnalyticsSessionRunTest, APauseBeforeAnyConfigurationSendsNothingAndKeepsTheValues)
{
    m_HoldConfig = true;
    RecordingService& service = NewService();
    service.OnSessionStateChanged(AnalyticsSessionService::kSessionStarted, 1111, 0, 1, 5);
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return m_HeldRequests.load() == 1; }));
    EXPECT_EQ(S::kRequestingConfig, service.GetState());
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionPaused, 1111, 0, S::kPaused));
    EXPECT_TRUE(service.Types().empty());
    const std::string values = m_Folder.ReadFile(
        "Documents/Zorva/project-a/Analytics/values");
    EXPECT_NE(std::string::npos, values.find("app_installed")) << values;
    // The resume waits for the request already on its way.
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionResumed, 1111, 1, S::kRequestingConfig));
    EXPECT_EQ(1, m_HeldRequests.load());
}

TEST_F(AnalyticsSessionRunTest, RunningEventsFollowTheConfiguredIntervals)
{
    SetConfig(R"({"connect":{"app_running_timeout_in_sec":[30]}})");
    RecordingService& service = NewService();
    ASSERT_TRUE(Start(1111));
    EXPECT_EQ(30, service.GetRunningInterval());
    const double times[] = {100.0, 129.5, 130.0, 159.0, 160.2, 200.0};
    const size_t expected[] = {0, 0, 1, 1, 2, 3};
    for (size_t i = 0; i < 6; ++i)
    {
        service.UpdateAnalytics(times[i]);
        EXPECT_EQ(expected[i], Count(service.Types(), "appRunning")) << times[i];
    }
    EXPECT_NE(std::string::npos, service.Text("appRunning").find(R"("local_time_offset":)"));
    EXPECT_NE(std::string::npos, service.Text("appRunning").find(R"("duration":)"));
}

TEST_F(AnalyticsSessionRunTest, LimitedTrackingHidesTheDeviceAndAsksNoAdvertisingIdentifier)
{
    PlatformShell shell = m_SavedShell;
    shell.fillAdvertisingIdentifier = &FillAds;
    SetPlatformShell(shell);
    GetZorvaAdsSettings().StoreEnabledFlag(true);
    struct Case
    {
        const char* config;
        bool limited;
    } cases[] = {{R"({"connect":{"enabled":true}})", false}, {R"({"connect":{"limit_user_tracking":true}})", true}};
    uint64_t session = 1000;
    for (const Case& c : cases)
    {
        SetConfig(c.config);
        g_AdsAsked = false;
        RecordingService& service = NewService();
        ASSERT_TRUE(Start(++session));
        EXPECT_EQ(c.limited, service.IsTrackingLimited());
        EXPECT_EQ(c.limited, service.GetHeader().deviceid == "unknown") << service.GetHeader().deviceid.c_str();
        EXPECT_EQ(!c.limited, g_AdsAsked);
        EXPECT_EQ(!c.limited, service.AnyTextHas(R"("adsid":"ads-7","ads_tracking":true)"));
    }
}

TEST_F(AnalyticsSessionRunTest, ADisabledConfigurationPausesAndDropsParkedEvents)
{
    SetConfig(R"({"connect":{"enabled":false}})");
    RecordingService& service = NewService();
    JSONWrite params;
    EXPECT_EQ(1, service.SendCustomEvent("early", params));
    EXPECT_EQ(1u, service.GetPendingCount());
    service.OnSessionStateChanged(AnalyticsSessionService::kSessionStarted, 1111, 0, 1, 5);
    ASSERT_TRUE(dispatchertest::WaitFor([&] { return service.GetState() == S::kPaused && service.IsConfigApplied(); }));
    EXPECT_EQ(0u, service.GetPendingCount());
    EXPECT_TRUE(service.Types().empty());
}
double g_FrameClock = 50.0;
double FrameClock()
{
    return g_FrameClock;
}

TEST_F(AnalyticsSessionRunTest, PerformanceReportingSendsStartupContextSceneAndFrameTimeEvents)
{
    SetConfig(R"({"connect":{"enabled":true,"events":{"limits":{"perf.renderingInfo.v3":{"enabled":true},)"
              R"("perf.sceneLoadingTime.v1":{"enabled":true},"perf.framDeltaTimeMS.v1":{"enabled":true}}}},)"
              R"("performance":{"enabled":true}})");
    TimeManager::SetRealTimeSource(&FrameClock);
    PerformanceContextTracker::SetClock(&FrameClock);
    TimeManager* time = CreateObjectFromCode<TimeManager>(kDefaultAwakeFromLoad);
    time->ResetTime(true);
    SetManagerInSlot(ManagerContext::kTimeManager, time);
    RecordingService& service = NewService();
    BaseZorvaAnalytics* previous = BaseZorvaAnalytics::Get();
    BaseZorvaAnalytics::Set(&service);
    PerformanceReportingManager::Destroy();
    PerformanceReportingManager::Create();
    PerformanceReportingManager& performance = *PerformanceReportingManager::Get();
    PerformanceContextTracker& tracker = performance.GetTracker();

    // The session starts: tracking first (it hears the configuration's "performance" section), then the service.
    PerformanceContextTracker::OnSessionState(&tracker, AnalyticsSessionService::kSessionStarted, 1111, 0, 1, 5);
    ASSERT_TRUE(tracker.IsTracking());
    ASSERT_TRUE(Start(1111));
    service.UpdateAnalytics(time->GetRealtimeSinceStartup()); // the configuration's continuous events, on this thread

    // The first scene has woken, and its load reports its times.
    performance.OnFirstSceneReady();
    PerformanceContextTracker::OnSceneLoadedAfterAwake(&tracker, nullptr, 2);
    PerformanceContextTracker::OnSceneLoadTime(SceneLoadTimings{0, 12.0f, 3.0f, 1.0f, 16.0f}, "Boot");

    // 300 s of frames of 1/60 s.
    for (int frame = 0; frame < 300 * 60 + 2; ++frame)
    {
        g_FrameClock += 1.0 / 60.0;
        time->Update();
        tracker.OnFrame();
        service.UpdateAnalytics(time->GetRealtimeSinceStartup());
    }
    ASSERT_TRUE(Session(AnalyticsSessionService::kSessionPaused, 1111, 0, S::kPaused));
    std::string all;
    ASSERT_TRUE(dispatchertest::WaitFor(
        [&]
        {
            all.clear();
            for (const LoopbackHttpRequest& post : Posts("/events"))
                all += post.body;
            return all.find("perf.framDeltaTimeMS.v1") != std::string::npos;
        }));
    auto count = [&](const std::string& part)
    {
        size_t n = 0;
        for (size_t at = all.find(part); at != std::string::npos; at = all.find(part, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("\"perf.startupTime.v1\""), 1u) << all;
    EXPECT_NE(all.find("\"ctx_name\":\"scene_loaded_after_awake\""), std::string::npos) << all;
    EXPECT_EQ(count("\"perf.sceneLoadingTime.v1\""), 1u) << all;
    EXPECT_NE(all.find("\"scene_name\":\"Boot\""), std::string::npos) << all;
    const size_t frameTimes = all.find("perf.framDeltaTimeMS.v1");
    const std::string event = all.substr(frameTimes, all.find('\n', frameTimes) - frameTimes);
    EXPECT_NE(event.find("\"mean\":17,"), std::string::npos) << event;
    // One member, "22": every frame of 17 ms falls in the bucket above 16 ms.
    EXPECT_TRUE(std::regex_search(event, std::regex(R"("histogram":\{"22":[0-9]+\})"))) << event;

    tracker.Stop();
    BaseZorvaAnalytics::Set(previous);
    PerformanceReportingManager::Destroy();
    PerformanceReportingManager::Create();
    PerformanceContextTracker::SetClock(nullptr);
    SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
    DestroyObjectHighLevel(time);
    TimeManager::SetRealTimeSource(nullptr);
}
} // namespace analyticsruntest
