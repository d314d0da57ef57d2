#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/Public/Events/AnalyticsEventRecord.h"
#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"

#include <gtest/gtest.h>

namespace
{
core::string Record(BaseAnalyticsEvent& event, uint32_t version, const char* prefix, core::string* type = nullptr)
{
    core::string text;
    core::string t = AnalyticsEventRecord::Write(event, text, version, prefix);
    if (type != nullptr)
        *type = t;
    return text;
}
} // namespace

TEST(AnalyticsEventRecordTest, TypeTextAndLayoutByVersionAndPrefix)
{
    struct Case
    {
        uint32_t version;
        const char* prefix;
        uint64_t sinceStart;
        const char* type;
        const char* text;
    } cases[] = {
        {1, "analytics", 0, "analytics.custom.v1", R"({"type":"analytics.custom.v1","msg":{"ts":1234,"name":"Win"}})"},
        {1, "analytics", 77, "analytics.custom.v1",
         R"({"type":"analytics.custom.v1","msg":{"ts":1234,"t_since_start":77,"name":"Win"}})"},
        {3, "", 0, "custom.v3", R"({"type":"custom.v3","msg":{"ts":1234,"name":"Win"}})"},
        {0, "analytics", 0, "custom", R"({"type":"custom","ts":1234,"name":"Win"})"},
    };
    for (const Case& c : cases)
    {
        UserCustomEvent event("Win");
        event.SetTimes(1234, c.sinceStart);
        core::string type;
        EXPECT_EQ(Record(event, c.version, c.prefix, &type), c.text) << c.version << c.prefix;
        EXPECT_EQ(type, c.type);
    }
}

TEST(AnalyticsEventRecordTest, CustomParametersAreCountedAndKeepTheirFirstValue)
{
    UserCustomEvent event("Level");
    EXPECT_TRUE(event.AddParam("score", int32_t(5)));
    EXPECT_FALSE(event.AddParam("score", int32_t(9)));
    EXPECT_TRUE(event.HasParam("score"));
    EXPECT_TRUE(event.AddParam("who", core::string("abc")));
    EXPECT_TRUE(event.AddParam("won", true));
    EXPECT_TRUE(event.AddParam("big", int64_t(1) << 40));
    EXPECT_TRUE(event.AddParam("t", 0.5));
    EXPECT_EQ(event.GetParamCount(), 5u);
    // name lengths 5+3+3+3+1, value sizes 4+3+1+8+8
    EXPECT_EQ(event.GetTotalParamSize(), 15u + 24u);
    event.SetTimes(9, 0);
    EXPECT_EQ(Record(event, 1, "analytics"),
              R"({"type":"analytics.custom.v1","msg":{"custom_params":{"score":5,"who":"abc","won":true,)"
              R"("big":1099511627776,"t":0.5},"ts":9,"name":"Level"}})");
}

TEST(AnalyticsEventRecordTest, InlineParametersComeFirstAndKeepTheVersionZeroType)
{
    JSONWrite params;
    int32_t api = 3;
    params.Transfer(api, "api");
    BaseAnalyticsEventWithParam event("apiUsage", 0, "", &params);
    event.SetTimes(5, 0);
    EXPECT_EQ(Record(event, 1, "analytics"), R"({"type":"analytics.apiUsage.v1","msg":{"api":3,"ts":5}})");
    EXPECT_EQ(Record(event, 0, ""), R"({"api":3,"type":"apiUsage","ts":5})");

    BaseAnalyticsEventWithParam empty("none", 0, "p");
    EXPECT_EQ(Record(empty, 1, "x"), R"({"type":"x.none.v1","msg":{"ts":0}})");
}

TEST(AnalyticsEventRecordTest, TransactionReceiptOnlyWhenGiven)
{
    TransactionEvent event;
    event.productid = "gems";
    event.amount = 1.5;
    event.currency = "EUR";
    event.transactionid = 42;
    event.SetTimes(1, 0);
    EXPECT_EQ(event.GetFlags(), 1u);
    EXPECT_EQ(Record(event, 1, "analytics"),
              R"({"type":"analytics.transaction.v1","msg":{"ts":1,"productid":"gems","amount":1.5,)"
              R"("currency":"EUR","transactionid":42,"iap_service":false}})");
    event.receiptSignature = "sig";
    EXPECT_NE(Record(event, 1, "analytics").find(R"("receipt":{"signature":"sig"})"), core::string::npos);
    event.receiptData = "d";
    EXPECT_NE(Record(event, 1, "analytics").find(R"("receipt":{"data":"d","signature":"sig"})"), core::string::npos);
}

TEST(AnalyticsEventRecordTest, LimitNoticesNameTheirEventOnlyWhenGiven)
{
    EventLimitReachedEvent reached(2, 10, 3599990, "", false);
    EXPECT_EQ(Record(reached, 0, ""),
              R"({"type":"eventLimitReached","ts":0,"limit":2,"time_remaining_in_msec":10,"limit_reached_in_msec":3599990})");
    EventLimitReachedEvent custom(2, 1, 2, "Win", true);
    EXPECT_EQ(custom.GetName(), "customLimitReached");
    EXPECT_NE(Record(custom, 0, "").find(R"("name":"Win")"), core::string::npos);
    EventLimitResumedEvent resumed(2, "analytics.appStart.v1", false);
    EXPECT_EQ(Record(resumed, 1, "analytics"),
              R"({"type":"analytics.eventLimitResumed.v1","msg":{"ts":0,"dropped_events":2,"name":"analytics.appStart.v1"}})");
    EXPECT_EQ(EventLimitResumedEvent(1, "", true).GetName(), "customLimitResumed");
}
