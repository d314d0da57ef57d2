#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/ZorvaAnalytics/CoreStats/Tests/AnalyticsTestPreferences.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/PlayerPrefs/PlayerPrefsBindings.h"
#include "Runtime/Utilities/GUID.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using analyticstest::ScopedPreferences;

struct Notice
{
    int state;
    uint64_t sessionId;
    uint64_t elapsedMs;
    uint64_t sessionCount;
    int reason;
};

uint64_t s_NowMs = 0;
uint32_t s_GUIDCounter = 0;

uint64_t TestClock()
{
    return s_NowMs;
}

GUID TestGUID()
{
    GUID guid;
    guid.data[0] = ++s_GUIDCounter;
    guid.data[1] = 0x12345678;
    return guid;
}

class AnalyticsSessionServiceTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_NowMs = 1000;
        s_GUIDCounter = 0;
        AnalyticsSessionService::SetClock(&TestClock);
        AnalyticsSessionService::SetGUIDSource(&TestGUID);
        GetModuleCallbackRecord().analyticsSessionState.Register(&OnNotice, this);
        CreateAnalyticsSessionService();
        m_Service = GetAnalyticsSessionService();
    }
    void TearDown() override
    {
        DestroyAnalyticsSessionService();
        EXPECT_EQ(nullptr, GetAnalyticsSessionService());
        GetModuleCallbackRecord().analyticsSessionState.Unregister(&OnNotice, this);
        AnalyticsSessionService::SetClock(nullptr);
        AnalyticsSessionService::SetGUIDSource(nullptr);
        EngineTest::TearDown();
    }
    static void OnNotice(const void* self, int state, uint64_t id, uint64_t elapsed, uint64_t count, int reason)
    {
        const_cast<AnalyticsSessionServiceTest*>(static_cast<const AnalyticsSessionServiceTest*>(self))
            ->m_Notices.push_back({state, id, elapsed, count, reason});
    }
    static void LoadScene(int loadMode) { GetModuleCallbackRecord().sceneLoadedAfterAwake.Invoke(nullptr, loadMode); }
    static void Pause(bool paused) { GetModuleCallbackRecord().playerPaused.Invoke(paused); }

    ScopedPreferences m_Preferences;
    AnalyticsSessionService* m_Service = nullptr;
    std::vector<Notice> m_Notices;
};

TEST_F(AnalyticsSessionServiceTest, TheFirstQualifyingSceneLoadOpensSessionOne)
{
    LoadScene(0);
    LoadScene(1);
    EXPECT_TRUE(m_Notices.empty());
    LoadScene(4);
    ASSERT_EQ(1u, m_Notices.size());
    EXPECT_EQ(AnalyticsSessionService::kSessionStarted, m_Notices[0].state);
    EXPECT_EQ(AnalyticsSessionService::kReasonSceneLoaded, m_Notices[0].reason);
    EXPECT_EQ(1u, m_Service->GetSessionCount());
    EXPECT_EQ(0u, m_Service->GetPreviousSessionId());
    const uint64_t id = m_Service->GetSessionId();
    EXPECT_NE(0u, id);
    EXPECT_LT(id, 1ULL << 63);
    EXPECT_EQ(id, m_Notices[0].sessionId);
    EXPECT_EQ(std::to_string(id), ScopedPreferences::Values()["zorva.player_sessionid"]);
    EXPECT_EQ("1", ScopedPreferences::Values()["zorva.player_session_count"]);
    EXPECT_EQ(1, ScopedPreferences::SyncCount());

    // A second start is a new session that remembers the first.
    m_Service->UpdateSessionState(AnalyticsSessionService::kSessionStopped, AnalyticsSessionService::kReasonQuit);
    LoadScene(2);
    EXPECT_EQ(2u, m_Service->GetSessionCount());
    EXPECT_EQ(id, m_Service->GetPreviousSessionId());
    EXPECT_NE(id, m_Service->GetSessionId());
}

TEST_F(AnalyticsSessionServiceTest, AResumeAfterTheTimeoutOpensANewSession)
{
    struct Case
    {
        uint64_t absenceMs;
        bool newSession;
    };
    const Case cases[] = {{1800000, false}, {1800001, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.absenceMs);
        m_Service->UpdateSessionState(AnalyticsSessionService::kSessionStopped, AnalyticsSessionService::kReasonQuit);
        LoadScene(4);
        const uint64_t id = m_Service->GetSessionId();
        const uint64_t count = m_Service->GetSessionCount();
        s_NowMs += 500;
        EXPECT_EQ(500u, m_Service->GetSessionElapsedTime());
        Pause(true);
        EXPECT_EQ(AnalyticsSessionService::kSessionPaused, m_Service->GetState());
        s_NowMs += c.absenceMs;
        EXPECT_EQ(500u, m_Service->GetSessionElapsedTime());
        m_Notices.clear();
        Pause(false);
        ASSERT_EQ(1u, m_Notices.size());
        EXPECT_EQ(AnalyticsSessionService::kSessionResumed, m_Notices[0].state);
        EXPECT_EQ(AnalyticsSessionService::kReasonResumed, m_Notices[0].reason);
        s_NowMs += 100;
        if (c.newSession)
        {
            EXPECT_NE(id, m_Service->GetSessionId());
            EXPECT_EQ(count + 1, m_Service->GetSessionCount());
            EXPECT_EQ(100u, m_Service->GetSessionElapsedTime());
        }
        else
        {
            EXPECT_EQ(id, m_Service->GetSessionId());
            EXPECT_EQ(count, m_Service->GetSessionCount());
            EXPECT_EQ(600u, m_Service->GetSessionElapsedTime());
        }
    }
}

TEST_F(AnalyticsSessionServiceTest, RepeatedAndStoppedNotificationsChangeNothing)
{
    Pause(false);
    Pause(true);
    EXPECT_TRUE(m_Notices.empty()) << "a stopped session only starts";

    // Quit while stopped still tells the listeners, once.
    GetModuleCallbackRecord().playerShutdown.Invoke();
    ASSERT_EQ(1u, m_Notices.size());
    EXPECT_EQ(AnalyticsSessionService::kSessionStopped, m_Notices[0].state);
    EXPECT_EQ(AnalyticsSessionService::kReasonQuit, m_Notices[0].reason);
    GetModuleCallbackRecord().exitPlayMode.Invoke();
    GetModuleCallbackRecord().cacheClearing.Invoke();
    EXPECT_EQ(1u, m_Notices.size());

    LoadScene(4);
    s_NowMs += 200;
    Pause(true);
    const size_t notices = m_Notices.size();
    s_NowMs += 300;
    Pause(true);
    EXPECT_EQ(notices, m_Notices.size());
    EXPECT_EQ(200u, m_Service->GetSessionElapsedTime());

    // Each stopping notification gives its own reason.
    struct Stop
    {
        CallbackArray<>* array;
        int reason;
    };
    const Stop stops[] = {{&GetModuleCallbackRecord().exitPlayMode, AnalyticsSessionService::kReasonExitPlayMode},
                          {&GetModuleCallbackRecord().cacheClearing, AnalyticsSessionService::kReasonCacheClearing}};
    for (const Stop& stop : stops)
    {
        LoadScene(4);
        m_Notices.clear();
        stop.array->Invoke();
        ASSERT_EQ(1u, m_Notices.size());
        EXPECT_EQ(AnalyticsSessionService::kSessionStopped, m_Notices[0].state);
        EXPECT_EQ(stop.reason, m_Notices[0].reason);
    }
}

TEST_F(AnalyticsSessionServiceTest, TheUserIdIsMadeOnceAndAZeroIdIsReplaced)
{
    ScopedPreferences::Values()["zorva.cloud_userid"] = "00000000000000000000000000000000";
    const core::string id = m_Service->GetUserId();
    EXPECT_EQ(32u, id.size());
    EXPECT_NE("00000000000000000000000000000000", id);
    GUID first;
    first.data[0] = 1;
    first.data[1] = 0x12345678;
    EXPECT_EQ(GUIDToString(first), id);
    EXPECT_EQ(id.c_str(), ScopedPreferences::Values()["zorva.cloud_userid"]);
    EXPECT_EQ(id, m_Service->GetUserId());
    EXPECT_EQ(1u, s_GUIDCounter);

    AnalyticsSessionService other;
    ScopedPreferences::Values()["zorva.cloud_userid"] = "kept";
    EXPECT_EQ("kept", other.GetUserId());
}

TEST_F(AnalyticsSessionServiceTest, DeletingAllPreferencesKeepsTheSessionKeys)
{
    ScopedPreferences::Values()["zorva.cloud_userid"] = "user";
    LoadScene(4);
    const std::string sessionId = ScopedPreferences::Values()["zorva.player_sessionid"];
    ScopedPreferences::Values()["other"] = "gone";
    PlayerPrefs_CUSTOM_DeleteAll();
    EXPECT_EQ(0u, ScopedPreferences::Values().count("other"));
    EXPECT_EQ("user", ScopedPreferences::Values()["zorva.cloud_userid"]);
    EXPECT_EQ(sessionId, ScopedPreferences::Values()["zorva.player_sessionid"]);
    EXPECT_EQ("1", ScopedPreferences::Values()["zorva.player_session_count"]);
}

TEST_F(AnalyticsSessionServiceTest, StoredCountsThatAreNoNumberRestartAtOne)
{
    struct Case
    {
        const char* stored;
        uint64_t expected;
    };
    const Case cases[] = {{"abc", 1}, {"-5", 1}, {" \t7", 8}, {"+3x", 4}, {"", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stored);
        AnalyticsSessionService service;
        ScopedPreferences::Values()["zorva.player_session_count"] = c.stored;
        service.UpdateSessionState(AnalyticsSessionService::kSessionStarted, AnalyticsSessionService::kReasonSceneLoaded);
        EXPECT_EQ(c.expected, service.GetSessionCount());
    }
}
} // namespace
