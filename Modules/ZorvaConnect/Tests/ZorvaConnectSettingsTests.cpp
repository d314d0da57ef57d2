#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/StoredLayout.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// The manager's stored fields as a project would write them, blocks nested by their type names.
struct StoredConnectSettings
{
    bool enabled = true;
    bool testMode = true;
    core::string eventOldUrl{"https://old.example/events"};
    core::string eventUrl{"https://events.example"};
    core::string configUrl{"https://config.example"};
    int32_t testInitMode = 2;
    struct Crash
    {
        core::string eventUrl{"https://crash.example"};
        bool enabled = true;
        uint32_t logBufferSize = 50;
        static const char* GetTypeString() { return "CrashReportingSettings"; }
        template <class T> void Transfer(T& transfer)
        {
            transfer.Transfer(eventUrl, "m_EventUrl");
            transfer.Transfer(enabled, "m_Enabled");
            transfer.Align();
            transfer.Transfer(logBufferSize, "m_LogBufferSize");
            transfer.Align();
        }
    } crash;
    struct Analytics
    {
        bool enabled = true;
        bool testMode = true;
        bool initializeOnStartup = false;
        static const char* GetTypeString() { return "ZorvaAnalyticsSettings"; }
        template <class T> void Transfer(T& transfer)
        {
            transfer.Transfer(enabled, "m_Enabled");
            transfer.Transfer(testMode, "m_TestMode");
            transfer.Transfer(initializeOnStartup, "m_InitializeOnStartup");
            transfer.Align();
        }
    } analytics;
    struct Ads
    {
        bool enabled = true;
        bool initializeOnStartup = false;
        bool testMode = true;
        core::string gameId{"1234"};
        static const char* GetTypeString() { return "ZorvaAdsSettings"; }
        template <class T> void Transfer(T& transfer)
        {
            transfer.Transfer(enabled, "m_Enabled");
            transfer.Transfer(initializeOnStartup, "m_InitializeOnStartup");
            transfer.Transfer(testMode, "m_TestMode");
            transfer.Align();
            transfer.Transfer(gameId, "m_GameId");
        }
    } ads;

    template <class T> void Transfer(T& transfer)
    {
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Transfer(testMode, "m_TestMode");
        transfer.Align();
        transfer.Transfer(eventOldUrl, "m_EventOldUrl");
        transfer.Transfer(eventUrl, "m_EventUrl");
        transfer.Transfer(configUrl, "m_ConfigUrl");
        transfer.Transfer(testInitMode, "m_TestInitMode");
        transfer.Align();
        transfer.Transfer(crash, "CrashReportingSettings");
        transfer.Transfer(analytics, "ZorvaAnalyticsSettings");
        transfer.Transfer(ads, "ZorvaAdsSettings");
        // The performance-reporting block is missing, as in an older layout.
    }
};

class ZorvaConnectSettingsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Settings = CreateObjectFromCode<ZorvaConnectSettings>();
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, m_Settings);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, nullptr);
        DestroyObjectHighLevel(m_Settings);
        SetIsBatchmode(false);
        EngineTest::TearDown();
    }
    ZorvaConnectSettings* m_Settings = nullptr;
};

TEST_F(ZorvaConnectSettingsTest, ANewManagerHasEveryServiceOff)
{
    const ZorvaConnectSettings& s = *m_Settings;
    EXPECT_EQ(m_Settings, GetZorvaConnectSettings());
    EXPECT_FALSE(s.m_Enabled);
    EXPECT_FALSE(s.m_TestMode);
    EXPECT_EQ(0, s.m_TestInitMode);
    EXPECT_TRUE(s.m_EventOldUrl.empty() && s.m_EventUrl.empty() && s.m_ConfigUrl.empty());
    EXPECT_FALSE(GetCrashReportingSettings().m_Enabled);
    EXPECT_EQ(10u, GetCrashReportingSettings().m_LogBufferSize);
    EXPECT_TRUE(GetZorvaAnalyticsSettings().m_InitializeOnStartup);
    EXPECT_TRUE(GetZorvaAdsSettings().m_InitializeOnStartup);
    EXPECT_TRUE(GetZorvaAdsSettings().m_GameId.empty());
    EXPECT_FALSE(GetPerformanceReportingSettings().m_Enabled);
    ASSERT_EQ(4u, s.GetBlocks().size());
    for (BaseConnectSettings* block : s.GetBlocks())
        EXPECT_EQ(m_Settings, block->GetOwner());
}

TEST_F(ZorvaConnectSettingsTest, ResetAfterLoadingKeepsTheAddresses)
{
    m_Settings->GetPerformanceReportingSettings().m_Enabled = true;
    StoredConnectSettings stored;
    ReadFromStoredLayout(stored, *m_Settings, "ZorvaConnectSettings");
    EXPECT_TRUE(m_Settings->m_Enabled);
    EXPECT_EQ(2, m_Settings->m_TestInitMode);
    EXPECT_EQ("https://crash.example", GetCrashReportingSettings().m_EventUrl);
    EXPECT_EQ(50u, GetCrashReportingSettings().m_LogBufferSize);
    EXPECT_FALSE(GetZorvaAnalyticsSettings().m_InitializeOnStartup);
    EXPECT_EQ("1234", GetZorvaAdsSettings().m_GameId);
    // Missing from the stored layout: keeps what it had.
    EXPECT_TRUE(GetPerformanceReportingSettings().m_Enabled);

    m_Settings->Reset();
    EXPECT_EQ("https://old.example/events", m_Settings->m_EventOldUrl);
    EXPECT_EQ("https://events.example", m_Settings->m_EventUrl);
    EXPECT_EQ("https://config.example", m_Settings->m_ConfigUrl);
    EXPECT_EQ("https://crash.example", GetCrashReportingSettings().m_EventUrl);
    EXPECT_FALSE(m_Settings->m_Enabled);
    EXPECT_FALSE(m_Settings->m_TestMode);
    EXPECT_EQ(0, m_Settings->m_TestInitMode);
    EXPECT_FALSE(GetCrashReportingSettings().m_Enabled);
    EXPECT_EQ(10u, GetCrashReportingSettings().m_LogBufferSize);
    EXPECT_FALSE(GetZorvaAnalyticsSettings().m_Enabled);
    EXPECT_FALSE(GetZorvaAnalyticsSettings().m_TestMode);
    EXPECT_TRUE(GetZorvaAnalyticsSettings().m_InitializeOnStartup);
    EXPECT_FALSE(GetZorvaAdsSettings().m_Enabled);
    EXPECT_TRUE(GetZorvaAdsSettings().m_InitializeOnStartup);
    EXPECT_TRUE(GetZorvaAdsSettings().m_GameId.empty());
    EXPECT_FALSE(GetPerformanceReportingSettings().m_Enabled);
}

TEST_F(ZorvaConnectSettingsTest, AnalyticsAddressesByModeAndRun)
{
    struct Case
    {
        bool testMode;
        int32_t testInitMode;
        bool batchMode;
        const char* oldUrl;
        bool expectAddresses;
        int32_t expectMode;
        const char* expectEventsUrl;
    };
    const Case cases[] = {
        {true, 3, false, "", true, 7, "https://new"},
        {true, 1, true, "https://old", true, 1, "https://old"},
        {false, 2, false, "", true, 7, "https://new"},
        {false, 2, true, "", false, 7, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.testMode << " " << c.testInitMode << " " << c.batchMode);
        m_Settings->m_TestMode = c.testMode;
        m_Settings->m_TestInitMode = c.testInitMode;
        m_Settings->m_EventOldUrl = c.oldUrl;
        m_Settings->m_EventUrl = "https://new";
        m_Settings->m_ConfigUrl = "https://config";
        SetIsBatchmode(c.batchMode);
        AnalyticsAddresses addresses;
        int32_t mode = 7;
        EXPECT_EQ(c.expectAddresses, ReadAnalyticsAddresses(addresses, mode));
        EXPECT_EQ(c.expectMode, mode);
        EXPECT_EQ(c.expectEventsUrl, addresses.eventsUrl);
        if (c.expectAddresses)
        {
            EXPECT_EQ("https://new", addresses.eventsNewUrl);
            EXPECT_EQ("https://config", addresses.configUrl);
        }
    }
    SetIsBatchmode(false);
    m_Settings->m_ConfigUrl.clear();
    AnalyticsAddresses addresses;
    int32_t mode = 7;
    EXPECT_FALSE(ReadAnalyticsAddresses(addresses, mode));
    SetManagerInSlot(ManagerContext::kZorvaConnectSettings, nullptr);
    m_Settings->m_ConfigUrl = "https://config";
    EXPECT_FALSE(ReadAnalyticsAddresses(addresses, mode));
}

class StoredUserIdTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        HostFolders folders;
        m_Documents = m_Folder.Path("Documents");
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
        m_Player = CreateObjectFromCode<PlayerSettings>();
        m_Player->cloudProjectId = "proj";
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Player);
    }
    void TearDown() override
    {
        SetManagerInSlot(ManagerContext::kPlayerSettings, nullptr);
        DestroyObjectHighLevel(m_Player);
        SetHostFolders(HostFolders());
        LoadingEngineTest::TearDown();
    }
    void Write(const char* folder, const std::string& text)
    {
        std::filesystem::create_directories(m_Folder.Path(std::string("Documents/Zorva/proj/") + folder));
        m_Folder.WriteFile(std::string("Documents/Zorva/proj/") + folder + "/values", text);
    }
    std::string m_Documents;
    PlayerSettings* m_Player = nullptr;
};

TEST_F(StoredUserIdTest, ReadsTheKeyTextOfTheFirstFileFound)
{
    struct Case
    {
        const char* folderA;
        const char* folderB;
        const char* expected;
    };
    const Case cases[] = {
        {"{\"userid\":\"abc\"}", nullptr, "abc"},
        {"{\"userid\": \"abc\"}", nullptr, ""},
        {nullptr, "{\"userid\":\"fromB\"}", "fromB"},
        {"{\"userid\":\"fromA\"}", "{\"userid\":\"fromB\"}", "fromA"},
        {"", "{\"userid\":\"fromB\"}", ""},
        {"{\"userid\":\"open", nullptr, ""},
        {"{\"user\":\"abc\"}", nullptr, ""},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.folderA ? c.folderA : "-") << " / " << (c.folderB ? c.folderB : "-"));
        if (c.folderA != nullptr)
            Write("Analytics", c.folderA);
        if (c.folderB != nullptr)
            Write("Cloud/Analytics", c.folderB);
        EXPECT_EQ(c.expected, ReadStoredAnalyticsUserId());
        std::remove((m_Documents + "/Zorva/proj/Analytics/values").c_str());
        std::remove((m_Documents + "/Zorva/proj/Cloud/Analytics/values").c_str());
    }
}
} // namespace
