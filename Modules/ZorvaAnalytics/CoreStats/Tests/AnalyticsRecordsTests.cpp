#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsCommonHeader.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/CoreStats/PersistentValues.h"
#include "Modules/ZorvaAnalytics/CoreStats/Tests/AnalyticsTestPreferences.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/GUID.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
std::vector<int32_t> List(const dynamic_array<int32_t>& list)
{
    return std::vector<int32_t>(list.begin(), list.end());
}

AnalyticsConfig ReadConfig(const std::string& text)
{
    AnalyticsConfig config;
    JSONRead reader(text.c_str(), kNoTransferInstructionFlags, kMemTempAlloc);
    EXPECT_EQ(0, reader.GetParseErrorCode()) << text;
    config.TransferSession(reader);
    return config;
}

TEST(PersistentValues, AMissingMemberKeepsItsValue)
{
    PersistentValues values;
    values.config_etag = "etag";
    values.app_ver = "1.0";
    values.app_info_hash = 7;
    values.registered_events = {"a", "b"};
    PersistentValuesFromText(values, "{\"app_installed\":true}");
    EXPECT_TRUE(values.app_installed);
    EXPECT_EQ("etag", values.config_etag);
    EXPECT_EQ("1.0", values.app_ver);
    EXPECT_EQ(7u, values.app_info_hash);
    EXPECT_EQ(2u, values.registered_events.size());

    // Written in the fixed key order and read back whole.
    const core::string text = PersistentValuesToText(values);
    EXPECT_EQ("{\"config_etag\":\"etag\",\"app_info_hash\":7,\"app_installed\":true,\"engine_ver\":\"\","
              "\"app_ver\":\"1.0\",\"registered_events\":[\"a\",\"b\"]}",
              std::string(text.c_str()));
    PersistentValues copy;
    PersistentValuesFromText(copy, text);
    EXPECT_EQ(values.registered_events, copy.registered_events);
    EXPECT_EQ(7u, copy.app_info_hash);

    values.Reset();
    EXPECT_TRUE(values.config_etag.empty());
    EXPECT_FALSE(values.app_installed);
    EXPECT_EQ(0u, values.app_info_hash);
    EXPECT_EQ("1.0", values.app_ver);
}

TEST(PersistentValues, RegisteredEventsByNodeType)
{
    LogCapture log;
    PersistentValues values;
    values.registered_events = {"kept"};
    PersistentValuesFromText(values, "{\"registered_events\":\"x\"}");
    EXPECT_EQ(1, log.Count("Unexpected node type."));
    EXPECT_EQ(1u, values.registered_events.count("kept"));
    PersistentValuesFromText(values, "{\"registered_events\":[\"b\",\"a\",\"b\"]}");
    EXPECT_EQ((std::set<core::string>{"a", "b"}), values.registered_events);
    PersistentValuesFromText(values, "{\"registered_events\":null}");
    EXPECT_TRUE(values.registered_events.empty());
    EXPECT_EQ(1, log.Count("Unexpected node type."));
}

class PersistentValuesStorageTest : public LoadingEngineTest
{
};

TEST_F(PersistentValuesStorageTest, InTheFileOrWithoutAFolderInThePreference)
{
    analyticstest::ScopedPreferences preferences;
    const TemporaryFolder& folder = m_Folder;
    PersistentValues values;
    values.app_ver = "2.0";
    SavePersistentValues(values, folder.Path().c_str());
    EXPECT_TRUE(folder.Exists("values"));
    EXPECT_EQ(0u, analyticstest::ScopedPreferences::Values().count("zorva.analytics_values"));
    PersistentValues fromFile;
    LoadPersistentValues(fromFile, folder.Path().c_str());
    EXPECT_EQ("2.0", fromFile.app_ver);

    values.app_ver = "3.0";
    SavePersistentValues(values, core::string());
    EXPECT_NE(std::string::npos,
              analyticstest::ScopedPreferences::Values()["zorva.analytics_values"].find("\"app_ver\":\"3.0\""));
    PersistentValues fromPreference;
    LoadPersistentValues(fromPreference, core::string());
    EXPECT_EQ("3.0", fromPreference.app_ver);
    // A missing file changes nothing.
    LoadPersistentValues(fromPreference, folder.Path("none").c_str());
    EXPECT_EQ("3.0", fromPreference.app_ver);
}

TEST(AnalyticsCommonHeader, OptionalMembersOnlyWhenSet)
{
    GUID product;
    product.data[0] = 0x01020304;
    product.data[3] = 0xA0B0C0D0;
    AnalyticsCommonHeader header;
    header.SetApplication(core::string(), product);
    const core::string local = GUIDToString(product);
    EXPECT_EQ(32u, local.size());
    EXPECT_EQ(core::string("local.") + local, header.appid);
    EXPECT_EQ(local, header.localprojectid);
    header.userid = "u";
    header.sessionid = 5;
    header.sdk_ver = "z1.6.0";
    EXPECT_EQ("{\"appid\":\"local." + std::string(local.c_str()) +
                  "\",\"userid\":\"u\",\"sessionid\":5,\"platform\":\"iPhonePlayer\",\"platformid\":8,"
                  "\"sdk_ver\":\"z1.6.0\",\"localprojectid\":\"" +
                  std::string(local.c_str()) + "\"}",
              std::string(header.ToText().c_str()));

    header.session_count = 3;
    header.debug_device = true;
    header.service_disabled = true;
    header.session_tags = {"t"};
    header.SetApplication("cloud", product);
    const std::string text = header.ToText().c_str();
    EXPECT_NE(std::string::npos, text.find("\"appid\":\"cloud\""));
    EXPECT_NE(std::string::npos, text.find("\"session_count\":3,\"debug_device\":true"));
    EXPECT_NE(std::string::npos, text.find("\"service_disabled\":true,\"session_tags\":[\"t\"]}"));

    JSONWrite writer;
    core::string wrapped;
    header.WriteWrapped(writer, "common", wrapped, 42);
    EXPECT_EQ(0u, std::string(wrapped.c_str()).find("{\"common\":{\"appid\":\"cloud\""));
    EXPECT_NE(std::string::npos, std::string(wrapped.c_str()).find(",\"t_since_start\":42}}"));
}

class AnalyticsHeaderBuildTest : public EngineTest
{
};

TEST_F(AnalyticsHeaderBuildTest, DebugDeviceOnlyInDebugBuilds)
{
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    build->buildGUID.data[0] = 9;
    AnalyticsCommonHeader header;
    for (bool debug : {true, false})
    {
        SCOPED_TRACE(debug);
        build->isDebugBuild = debug;
        header.SetBuild(build);
        const std::string text = header.ToText().c_str();
        EXPECT_EQ(debug, text.find("\"debug_device\":true") != std::string::npos);
        EXPECT_NE(std::string::npos, text.find("\"build_guid\":\"" + std::string(GUIDToString(build->buildGUID).c_str())));
    }
    DestroyObjectHighLevel(build);
    header.SetBuild(nullptr);
    EXPECT_EQ(std::string::npos, std::string(header.ToText().c_str()).find("build_guid"));
}

TEST(AnalyticsConfigDocuments, DefaultsAndTheNonZeroLists)
{
    const AnalyticsConfig defaults;
    EXPECT_TRUE(defaults.enabled);
    EXPECT_EQ(-1, defaults.protocol_version);
    EXPECT_EQ((std::vector<int32_t>{60, 120, 120, 300, 600, 900}), List(defaults.app_running_timeout_in_sec));
    EXPECT_EQ(1800, defaults.session.resume_timeout_in_sec);
    EXPECT_EQ(2592000u, defaults.session.grouping.archived_session_expiry_time_in_sec);

    struct Case
    {
        const char* json;
        std::vector<int32_t> retries;
        std::vector<int32_t> running;
        int32_t resumeTimeout;
    };
    const std::vector<int32_t> kRetries = {1, 2, 30, 60, 120, 300};
    const std::vector<int32_t> kRunning = {60, 120, 120, 300, 600, 900};
    const Case cases[] = {
        {"{\"session\":{\"dispatch_retry_in_sec\":[0,0]}}", kRetries, kRunning, 1800},
        {"{\"session\":{\"dispatch_retry_in_sec\":[5,0,10]}}", {5, 10}, kRunning, 1800},
        {"{\"session\":{\"dispatch_retry_in_sec\":[]}}", kRetries, kRunning, 1800},
        {"{\"session\":{\"resume_timeout_in_sec\":0}}", kRetries, kRunning, 1800},
        {"{\"session\":{\"resume_timeout_in_sec\":60}}", kRetries, kRunning, 60},
        {"{\"app_running_timeout_in_sec\":[0,0]}", kRetries, kRunning, 1800},
        {"{\"app_running_timeout_in_sec\":[0,30]}", kRetries, {30}, 1800},
        // Only the first 20 entries count.
        {"{\"app_running_timeout_in_sec\":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,7]}", kRetries, kRunning, 1800},
        {"{\"session\":5}", kRetries, kRunning, 1800},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        const AnalyticsConfig config = ReadConfig(c.json);
        EXPECT_EQ(c.retries, List(config.session.dispatch_retry_in_sec));
        EXPECT_EQ(c.running, List(config.app_running_timeout_in_sec));
        EXPECT_EQ(c.resumeTimeout, config.session.resume_timeout_in_sec);
    }
}

TEST(AnalyticsConfigDocuments, LimitsFromAnObjectOrAnArrayOfPairs)
{
    const char* const forms[] = {
        "{\"events\":{\"limits\":{\"appStart\":{\"max_event_per_hour\":5}}}}",
        "{\"events\":{\"limits\":[{\"first\":\"appStart\",\"second\":{\"max_event_per_hour\":5}},"
        "{\"first\":\"appStart\",\"second\":{\"max_event_per_hour\":9}}]}}",
    };
    for (const char* form : forms)
    {
        SCOPED_TRACE(form);
        const AnalyticsConfig config = ReadConfig(form);
        ASSERT_EQ(1u, config.events.limits.size());
        const LimitEventConfig& limit = config.events.limits.at("appStart");
        EXPECT_EQ(5u, limit.max_event_per_hour);
        EXPECT_TRUE(limit.enabled);
        EXPECT_EQ(100u, limit.limits);
        EXPECT_EQ(10u, limit.max_num_of_items);
        EXPECT_EQ(500u, limit.max_total_items_size);
    }

    LogCapture log;
    AnalyticsConfig config = ReadConfig(forms[0]);
    JSONRead number("{\"limits\":3}", kNoTransferInstructionFlags, kMemTempAlloc);
    ReadNamedLimitEventConfig(number, "limits", config.events.limits);
    EXPECT_EQ(1, log.Count("Unexpected node type."));
    EXPECT_EQ(1u, config.events.limits.size());
    JSONRead null("{\"limits\":null}", kNoTransferInstructionFlags, kMemTempAlloc);
    ReadNamedLimitEventConfig(null, "limits", config.events.limits);
    EXPECT_TRUE(config.events.limits.empty());
}

TEST(AnalyticsConfigDocuments, NameToIntegerMapOnlyAsPairs)
{
    std::map<core::string, int32_t> map = {{"kept", 1}};
    LogCapture log;
    JSONRead object("{\"m\":{\"a\":2}}", kNoTransferInstructionFlags, kMemTempAlloc);
    ReadNameToIntMap(object, "m", map);
    EXPECT_EQ(1, log.Count("Unexpected node type."));
    EXPECT_EQ((std::map<core::string, int32_t>{{"kept", 1}}), map);

    JSONRead pairs("{\"m\":[{\"first\":\"b\",\"second\":2},{\"first\":\"b\",\"second\":3},{\"second\":4},{}]}",
                   kNoTransferInstructionFlags, kMemTempAlloc);
    ReadNameToIntMap(pairs, "m", map);
    EXPECT_EQ((std::map<core::string, int32_t>{{"", 4}, {"b", 2}}), map);

    JSONWrite writer;
    WriteNameToIntMap(writer, "m", map);
    core::string text;
    writer.OutputToString(text, false);
    EXPECT_EQ("{\"m\":[{\"first\":\"\",\"second\":4},{\"first\":\"b\",\"second\":2}]}", std::string(text.c_str()));
}

TEST(AnalyticsConfigDocuments, TheAnalyticsSection)
{
    AnalyticsServiceConfig config;
    config.limits["old"] = LimitEventConfig();
    JSONRead reader("{\"analytics\":{\"enabled\":false,\"events\":{\"custom_event\":{\"max_num_of_items\":3},"
                    "\"custom_limits\":{\"mine\":{\"enabled\":false}},\"limits\":null}}}",
                    kNoTransferInstructionFlags, kMemTempAlloc);
    ReadAnalyticsSection(config, "analytics", reader);
    EXPECT_FALSE(config.enabled);
    EXPECT_EQ(3u, config.custom_event.max_num_of_items);
    EXPECT_EQ(500u, config.custom_event.max_total_items_size);
    ASSERT_EQ(1u, config.custom_limits.size());
    EXPECT_FALSE(config.custom_limits.at("mine").enabled);
    EXPECT_TRUE(config.limits.empty());
    config.Reset();
    EXPECT_TRUE(config.enabled);
    EXPECT_EQ(10u, config.custom_event.max_num_of_items);
    EXPECT_TRUE(config.custom_limits.empty());
}

TEST(AnalyticsConfigDocuments, DispatchConfigFromTheConfiguration)
{
    AnalyticsConfig config = ReadConfig("{\"events_end_point\":\"https://e\",\"events_new_end_point\":\"https://n\","
                                        "\"session\":{\"dispatch_retry_in_sec\":[4],\"grouping\":"
                                        "{\"max_num_in_group\":7,\"max_kbytes_in_group\":8}}}");
    DispatchConfig dispatch;
    UpdateDispatchConfig(dispatch, config, 1);
    EXPECT_EQ(2, dispatch.format);
    EXPECT_EQ("https://e", dispatch.eventsUrl);
    EXPECT_EQ("https://n", dispatch.eventsNewUrl);
    EXPECT_EQ(7, dispatch.maxNumInGroup);
    EXPECT_EQ(8, dispatch.maxKbytesInGroup);
    EXPECT_EQ((std::vector<int32_t>{4}), List(dispatch.retryIntervals));
    EXPECT_EQ(2592000, dispatch.archivedSessionExpirySec);
    EXPECT_STREQ("common", dispatch.sectionNames[1]);
    // Without the settings manager an empty address stays empty.
    config.Reset();
    UpdateDispatchConfig(dispatch, config, 0);
    EXPECT_EQ(1, dispatch.format);
    EXPECT_TRUE(dispatch.eventsUrl.empty());
}
} // namespace
