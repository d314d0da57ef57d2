/*
 * Runs ZorvaAnalytics inside the engine test harness and checks its script calls, its subscription
 * to the remote config, its role as the engine's IAnalytics and the module's start-up. Two
 * switches decide whether a call is accepted: the project flag in the settings object, reached
 * through a manager slot, and the "enabled" value the service reads from the "analytics" section
 * while it listens. No service here is started, so accepted events are counted as pending ones.
 */
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsSessionService.h"
#include "Modules/ZorvaAnalytics/CoreStats/ZorvaAnalytics.h"
#include "Modules/ZorvaConnect/ZorvaConnectSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

namespace
{
class ZorvaAnalyticsServiceTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Settings = CreateObjectFromCode<ZorvaConnectSettings>();
        // With this slot empty the service answers kAnalyticsResultNotInitialized, so the settings
        // go in before a test makes its calls.
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, m_Settings);
        GetZorvaAnalyticsSettings().StoreEnabledFlag(true);
    }
    void TearDown() override
    {
        // The slot is emptied before the object is destroyed, so nothing can reach a dead object
        // through it.
        SetManagerInSlot(ManagerContext::kZorvaConnectSettings, nullptr);
        DestroyObjectHighLevel(m_Settings);
        EngineTest::TearDown();
    }

    static void SendSection(ZorvaAnalytics& service, const char* text)
    {
        // Needed when a test sends the same text twice, as StartingAndStoppingTwiceSubscribeOnce
        // does: the second would count as unchanged and not reach the section callback.
        service.GetStore().ClearHash();
        service.GetStore().OnConfigData(text, true, true, 200);
    }

    ZorvaConnectSettings* m_Settings = nullptr;
};
} // namespace

TEST_F(ZorvaAnalyticsServiceTest, ScriptCallsAnswerTheProjectAndServiceStatus)
{
    ZorvaAnalytics service;
    // Without this the sections sent below would not reach the service's config.
    service.StartListening();
    struct Case
    {
        bool project;
        const char* remote;
        int32_t result;
    } cases[] = {
        {false, R"({"analytics":{"enabled":true}})", kAnalyticsResultNotInitialized},
        {true, R"({"analytics":{"enabled":false}})", kAnalyticsResultAnalyticsDisabled},
        {true, R"({"analytics":{"enabled":true}})", kAnalyticsResultOk},
    };
    for (const Case& c : cases)
    {
        // The project flag is looked at first: in the first row the remote side is enabled and the
        // answer is still kAnalyticsResultNotInitialized.
        GetZorvaAnalyticsSettings().StoreEnabledFlag(c.project);
        SendSection(service, c.remote);
        UserCustomEvent event("Win");
        EXPECT_EQ(service.SendCustomEventName("Win"), c.result) << c.remote;
        EXPECT_EQ(service.SendCustomEvent(&event), c.result) << c.remote;
        EXPECT_EQ(service.Transaction("gems", "EUR", "", "", false, 1.0), c.result) << c.remote;
    }
    // The three calls of the last row; the six refused ones left nothing behind.
    EXPECT_EQ(service.GetPendingCount(), 3u);
    SetManagerInSlot(ManagerContext::kZorvaConnectSettings, nullptr);
    EXPECT_EQ(service.GetStatus(), kAnalyticsResultNotInitialized);
    // Put back so that the null event below is refused for its data and not for the missing
    // settings.
    SetManagerInSlot(ManagerContext::kZorvaConnectSettings, m_Settings);
    EXPECT_EQ(service.SendCustomEvent(nullptr), kAnalyticsResultInvalidData);
}

TEST_F(ZorvaAnalyticsServiceTest, CustomEventsAndTransactionsCheckTheirArguments)
{
    ZorvaAnalytics service;
    UserCustomEvent event("Win");
    // Ten parameters are still accepted; the eleventh, added below, turns the same event into
    // kAnalyticsResultTooManyItems.
    for (int i = 0; i < 10; ++i)
        event.AddParam(Format("p%d", i).c_str(), int32_t(i));
    EXPECT_EQ(service.SendCustomEvent(&event), kAnalyticsResultOk);
    event.AddParam("p10", int32_t(10));
    EXPECT_EQ(service.SendCustomEvent(&event), kAnalyticsResultTooManyItems);
    // The first two strings must both be filled, as this call and the next show; the two after
    // them may be empty, as in the accepted call further down.
    EXPECT_EQ(service.Transaction("gems", "", "", "", true, 1.0), kAnalyticsResultInvalidData);
    EXPECT_EQ(service.Transaction("", "EUR", "", "", true, 1.0), kAnalyticsResultInvalidData);
    // Only the custom event with ten parameters is pending: a refused call parks nothing.
    EXPECT_EQ(service.GetPendingCount(), 1u);
    EXPECT_EQ(service.Transaction("gems", "EUR", "", "", true, 1.0), kAnalyticsResultOk);
    EXPECT_EQ(service.GetPendingCount(), 2u);
}

TEST_F(ZorvaAnalyticsServiceTest, StartingAndStoppingTwiceSubscribeOnce)
{
    ZorvaAnalytics service;
    RemoteConfigStore::SectionCallbacks& section = service.GetStore().GetSectionCallbacks("analytics");
    service.StartListening();
    service.StartListening();
    EXPECT_EQ(section.GetNumRegistered(), 1u);
    SendSection(service, R"({"analytics":{"enabled":false}})");
    // Read through the one subscription, before either StopListening.
    EXPECT_FALSE(service.GetServiceConfig().enabled);
    service.StopListening();
    service.StopListening();
    EXPECT_EQ(section.GetNumRegistered(), 0u);
    // Not started: the section is no longer read.
    SendSection(service, R"({"analytics":{"enabled":true}})");
    // Stopping does not reset the config; it keeps the false it read last, although the store has
    // just received true.
    EXPECT_FALSE(service.GetServiceConfig().enabled);
    // The store is still held by the service itself (one release only); using it again is safe.
    service.StartListening();
    SendSection(service, R"({"analytics":{"enabled":true}})");
    EXPECT_TRUE(service.GetServiceConfig().enabled);
}

TEST_F(ZorvaAnalyticsServiceTest, TheServiceIsTheEngineAnalyticsInterfaceWhileItExists)
{
    {
        // The inner scope ends the service's life before the last check, which shows that the
        // destructor withdraws the interface.
        ZorvaAnalytics service;
        EXPECT_EQ(GetIAnalytics(), &service);
        JSONWrite params;
        int32_t level = 3;
        params.Transfer(level, "level");
        // These calls answer 1 for an accepted event and 0 for a dropped one, not the result codes
        // of the script calls.
        EXPECT_EQ(GetIAnalytics()->SendCustomEvent("xrSession", params), 1);
        EXPECT_EQ(GetIAnalytics()->SendApiUsage("Physics.Raycast"), 1);
        EXPECT_EQ(service.GetPendingCount(), 2u);
        // Refused for the "game.vr" name alone: the accepted call below differs from it only in
        // having "zorva.vr". The next call fails for its 10001 where 10 is accepted.
        EXPECT_FALSE(GetIAnalytics()->RegisterEvent("vr", 10, 5, "game.vr", 1, "", "", false));
        EXPECT_FALSE(GetIAnalytics()->RegisterEvent("vr", 10001, 5, "zorva.vr", 1, "", "", false));
        EXPECT_TRUE(GetIAnalytics()->RegisterEvent("vr", 10, 5, "zorva.vr", 1, "", "", false));
        // Both switches go off, and RegisterEvent then refuses the very arguments it has just
        // accepted.
        GetZorvaAnalyticsSettings().StoreEnabledFlag(false);
        service.SetServiceEnabled("analytics", false);
        EXPECT_EQ(GetIAnalytics()->SendApiUsage("Physics.Raycast"), 0);
        EXPECT_FALSE(GetIAnalytics()->RegisterEvent("vr", 10, 5, "zorva.vr", 1, "", "", false));
    }
    EXPECT_EQ(GetIAnalytics(), nullptr);
}

// The engine's start-up ran the module already; clean-up and start-up run again here, once each.
TEST_F(ZorvaAnalyticsServiceTest, ModuleStartUpCreatesBothServicesOnce)
{
    CleanupZorvaAnalyticsModule();
    // A second clean-up finds nothing to do, so the call can be repeated without harm.
    CleanupZorvaAnalyticsModule();
    EXPECT_EQ(BaseZorvaAnalytics::Get(), nullptr);
    EXPECT_EQ(GetAnalyticsSessionService(), nullptr);
    EXPECT_EQ(GetIAnalytics(), nullptr);

    InitializeZorvaAnalyticsModule();
    BaseZorvaAnalytics* service = BaseZorvaAnalytics::Get();
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(ZorvaAnalytics::IsInitialized());
    EXPECT_NE(GetAnalyticsSessionService(), nullptr);
    // The cast is not checked at run time; it relies on the module creating a ZorvaAnalytics,
    // whose IAnalytics part may lie at another address than its BaseZorvaAnalytics part. The
    // comparison below therefore converts the pointer first.
    ZorvaAnalytics& analytics = *static_cast<ZorvaAnalytics*>(service);
    EXPECT_EQ(GetIAnalytics(), static_cast<IAnalytics*>(&analytics));
    EXPECT_TRUE(analytics.GetPrefs().IsAttached());
    // Start-up itself attaches the prefs and subscribes the service, with no StartListening call
    // from here.
    EXPECT_EQ(analytics.GetStore().GetSectionCallbacks("analytics").GetNumRegistered(), 1u);
    // A repeated start-up keeps the existing service. The module is left running, as the engine's
    // own start-up had left it.
    InitializeZorvaAnalyticsModule();
    EXPECT_EQ(BaseZorvaAnalytics::Get(), service);
}
