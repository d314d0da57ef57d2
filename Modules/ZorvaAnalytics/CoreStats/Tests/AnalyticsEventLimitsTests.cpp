#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsEventLimits.h"
#include "Modules/ZorvaAnalytics/Dispatcher/DispatcherClock.h"
#include "Modules/ZorvaAnalytics/Public/Events/AnalyticsEventRecord.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Runtime/Utilities/Word.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
uint64_t g_LimitsNowMs = 0;
uint64_t LimitsClock()
{
    return g_LimitsNowMs;
}

class AnalyticsEventLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_LimitsNowMs = 5000000;
        dispatcherclock::SetMonotonicMs(&LimitsClock);
        limits.SetNoticeSink(
            [this](BaseAnalyticsEvent& event)
            {
                core::string text;
                AnalyticsEventRecord::Write(event, text, 0, "");
                notices.push_back(text);
            });
    }
    void TearDown() override { dispatcherclock::SetMonotonicMs(nullptr); }

    AnalyticsEventLimits limits;
    std::vector<core::string> notices;
};
} // namespace

TEST(AnalyticsEventNames, FormatAndSplit)
{
    EXPECT_EQ(FormatEventName("appStart", 3, "analytics"), "analytics.appStart.v3");
    EXPECT_EQ(FormatEventName("appStart", 1, ""), "analytics.appStart.v1");
    EXPECT_EQ(FormatEventName("x", 2, "game"), "game.x.v2");

    struct Case
    {
        const char* text;
        const char* name;
        int32_t version;
        const char* prefix;
    } cases[] = {
        {"analytics.appStart.v3", "appStart", 3, "analytics"},
        {"plain", "plain", 77, "keep"},
        {"..a..b..", "b", 77, "a"},
        {"a.b.v-4", "b", 0, "a"},
        {"a.b.vv 12", "b", 12, "a"},
        {"a.b.c.v9", "b", 0, "a"},
        {"", "", 77, "keep"},
    };
    for (const Case& c : cases)
    {
        core::string name = "keep", prefix = "keep";
        int32_t version = 77;
        SplitEventName(c.text, name, version, prefix);
        EXPECT_EQ(name, c.name) << c.text;
        EXPECT_EQ(version, c.version) << c.text;
        EXPECT_EQ(prefix, c.prefix) << c.text;
    }
}

TEST_F(AnalyticsEventLimitsTest, HourlyWindowSendsOneReachedAndOneResumedNotice)
{
    EventCounter counter;
    counter.windowStartMs = g_LimitsNowMs;
    EXPECT_TRUE(limits.HourlyCheck(2, counter, "", false));
    g_LimitsNowMs += 1000;
    EXPECT_TRUE(limits.HourlyCheck(2, counter, "", false));
    g_LimitsNowMs += 1000;
    EXPECT_FALSE(limits.HourlyCheck(2, counter, "", false));
    EXPECT_FALSE(limits.HourlyCheck(2, counter, "", false));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], R"({"type":"eventLimitReached","ts":0,"limit":2,"time_remaining_in_msec":2000,)"
                          R"("limit_reached_in_msec":3598000})");
    g_LimitsNowMs = counter.windowStartMs + AnalyticsEventLimits::kWindowMs - 1;
    EXPECT_FALSE(limits.HourlyCheck(2, counter, "", false));
    EXPECT_EQ(notices.size(), 1u);
    g_LimitsNowMs += 1;
    EXPECT_TRUE(limits.HourlyCheck(2, counter, "", false));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], R"({"type":"eventLimitResumed","ts":0,"dropped_events":3})");
    EXPECT_EQ(counter.count, 1u);
    EXPECT_EQ(counter.dropped, 0u);
}

TEST_F(AnalyticsEventLimitsTest, RegisteredAndRemoteRecordsDecideTheCheck)
{
    EXPECT_EQ(limits.CheckEventLimit("analytics.x.v1", false), kEventLimitDisabled);
    EXPECT_TRUE(limits.GetRegisteredLimits().empty());
    EXPECT_EQ(limits.CheckEventLimit("analytics.x.v1", true), kEventLimitOk);
    EXPECT_EQ(limits.GetRegisteredLimits().at("analytics.x.v1").max_event_per_hour, 10000u);
    EXPECT_EQ(limits.CheckEventLimit("analytics.x.v1", false), kEventLimitOk);

    const core::string longName = FormatEventName(core::string(std::string(101 - 13, 'n').c_str()), 1, "analytics");
    ASSERT_EQ(longName.size(), 101u);
    EXPECT_EQ(limits.CheckEventLimit(longName, true), kEventLimitTooLarge);
    EXPECT_EQ(limits.CheckEventLimit(longName.substr(0, 100), true), kEventLimitOk);

    NamedLimitEventConfig remote;
    remote["analytics.x.v1"].enabled = false;
    remote["analytics.y.v1"].max_event_per_hour = 1;
    limits.SetRemoteLimits(&remote);
    EXPECT_EQ(limits.CheckEventLimit("analytics.x.v1", true), kEventLimitDisabled);
    EXPECT_FALSE(limits.IsEventEnabledByConfig("analytics.x.v1"));
    EXPECT_TRUE(limits.IsEventEnabledByConfig("analytics.y.v1"));
    EXPECT_FALSE(limits.IsEventEnabledByConfig("analytics.z.v1"));
    EXPECT_EQ(limits.CheckEventLimit("analytics.y.v1", true), kEventLimitOk);
    EXPECT_EQ(limits.CheckEventLimit("analytics.y.v1", true), kEventLimitHourlyReached);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(R"("name":"analytics.y.v1")"), core::string::npos);
}

TEST_F(AnalyticsEventLimitsTest, RegistrationsCheckTheirArguments)
{
    struct Case
    {
        uint32_t perHour;
        uint32_t items;
        const char* registrant;
        int32_t result;
    } cases[] = {
        {10, 5, "zorva.xr", kEventLimitOk},
        {10, 5, "game.xr", kEventLimitInvalid},
        {10, 5, "zorva", kEventLimitInvalid},
        {0, 5, "zorva.xr", kEventLimitInvalid},
        {10, 0, "zorva.xr", kEventLimitInvalid},
        {10001, 5, "zorva.xr", kEventLimitTooLarge},
        {10000, 1001, "zorva.xr", kEventLimitTooManyItems},
        {10000, 1000, "zorva.xr", kEventLimitOk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(limits.RegisterEvent("vr", c.perHour, c.items, c.registrant, 2, "", "info"), c.result)
            << c.perHour << " " << c.items << " " << c.registrant;
    const LimitEventConfig& record = limits.GetRegisteredLimits().at("analytics.vr.v2");
    EXPECT_EQ(record.max_event_per_hour, 10000u);
    EXPECT_EQ(record.max_num_of_items, 1000u);
    EXPECT_EQ(limits.GetEventInfo().at("analytics.vr.v2")[0], "info");

    limits.RegisterContinuousEvent("analytics.cont.v1", false);
    EXPECT_EQ(limits.CheckEventLimit("analytics.cont.v1", false), kEventLimitDisabled);
}

TEST_F(AnalyticsEventLimitsTest, CustomEventLimitsInTheirOrder)
{
    AnalyticsServiceConfig config;
    config.Reset();
    UserCustomEvent ten("Win");
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(ten.AddParam(Format("p%d", i).c_str(), int32_t(i)));
    EXPECT_EQ(limits.CheckCustomEventLimits(ten, config), kAnalyticsResultOk);
    ten.AddParam("p10", int32_t(10));
    EXPECT_EQ(limits.CheckCustomEventLimits(ten, config), kAnalyticsResultTooManyItems);

    UserCustomEvent longName(core::string(std::string(101, 'w').c_str()));
    EXPECT_EQ(limits.CheckCustomEventLimits(longName, config), kAnalyticsResultSizeLimitReached);
    UserCustomEvent big("Big");
    big.AddParam("text", core::string(std::string(497, 'x').c_str()));
    EXPECT_EQ(limits.CheckCustomEventLimits(big, config), kAnalyticsResultSizeLimitReached);

    // A named record counts apart from the shared one.
    config.custom_limits["Rare"].max_event_per_hour = 1;
    UserCustomEvent rare("Rare");
    EXPECT_EQ(limits.CheckCustomEventLimits(rare, config), kAnalyticsResultOk);
    EXPECT_EQ(limits.CheckCustomEventLimits(rare, config), kAnalyticsResultTooManyRequests);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(R"("type":"customLimitReached")"), core::string::npos);
    EXPECT_NE(notices[0].find(R"("name":"Rare")"), core::string::npos);
    UserCustomEvent win("Win");
    EXPECT_EQ(limits.CheckCustomEventLimits(win, config), kAnalyticsResultOk);

    config.custom_event.enabled = false;
    EXPECT_EQ(limits.CheckCustomEventLimits(win, config), kAnalyticsResultAnalyticsDisabled);
}
