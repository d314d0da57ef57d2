#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/ZorvaAnalytics/Public/AnalyticsDeviceFacts.h"
#include "Modules/ZorvaAnalytics/Public/Events/AnalyticsEventRecord.h"
#include "Modules/ZorvaAnalytics/Public/Events/DeviceInfoEvent.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace
{
// The event's fields, in written order, from a version-0 record.
rapidjson::Document Fields(BaseAnalyticsEvent& event)
{
    core::string text;
    AnalyticsEventRecord::Write(event, text, 0, "");
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    doc.EraseMember("type");
    return doc;
}

std::vector<std::string> Keys(const rapidjson::Document& doc)
{
    std::vector<std::string> keys;
    for (auto& member : doc.GetObject())
        keys.push_back(member.name.GetString());
    return keys;
}

AnalyticsDeviceFacts Identity(bool debug)
{
    AnalyticsDeviceFacts facts;
    facts.os_ver = "iOS 17.2";
    facts.app_ver = "1.0";
    facts.engine_ver = "2026.1.0f1";
    facts.debug_build = debug;
    return facts;
}
} // namespace

TEST(DeviceInfoEventTest, TheFullDescriptionWithoutBuildSettingsOrVRDevice)
{
    ASSERT_EQ(nullptr, GetBuildSettingsPtr());
    DeviceInfoEvent event;
    event.FillDetails();
    event.SetTimes(5, 0);
    rapidjson::Document doc = Fields(event);
    const std::vector<std::string> keys = Keys(doc);
    const std::vector<std::string> head(keys.begin(), keys.begin() + 6);
    EXPECT_EQ((std::vector<std::string>{"ts", "os_ver", "app_ver", "rooted_jailbroken", "debug_build",
                                        "device_info_hash"}),
              head);
    for (const char* absent : {"build_tags", "vr_device_name", "vr_device_model", "vr_devices", "ui_scale",
                               "win8_ui_scaling", "adsid"})
        EXPECT_FALSE(doc.HasMember(absent)) << absent;
    EXPECT_STREQ("", doc["app_build_ver"].GetString());
    const uint32_t always = 64u | 2048u | 1073741824u | 2147483648u;
    EXPECT_EQ(always, doc["flags"].GetUint() & always);
    EXPECT_EQ(event.GetFingerprint(), doc["device_info_hash"].GetUint());
    EXPECT_EQ(keys.back(), "render_target_count");
    EXPECT_EQ(1u | 16u, doc["gfx_tex"].GetUint() & (1u | 16u));
    EXPECT_EQ(0u, doc["gfx_api"].GetUint());
    EXPECT_STREQ("0 x 0", doc["screen"].GetString());
    EXPECT_EQ(2u | 4u | 128u, doc["sensors"].GetUint() & (2u | 4u | 8u | 128u));
}

class DeviceInfoBuildTest : public EngineTest
{
};

TEST_F(DeviceInfoBuildTest, BuildSettingsFeedTagsVersionAndFlags)
{
    BuildSettings* build = CreateObjectFromCode<BuildSettings>();
    SetManagerInSlot(ManagerContext::kBuildSettings, build);
    build->buildTags.push_back(core::string("beta"));
    build->enabledVRDevices.push_back(core::string("Oculus"));
    build->m_Version = "3.2";
    build->isDebugBuild = true;
    DeviceInfoEvent event;
    event.FillDetails();
    rapidjson::Document doc = Fields(event);
    SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
    DestroyObjectHighLevel(build);

    EXPECT_TRUE(doc["debug_build"].GetBool());
    ASSERT_TRUE(doc.HasMember("build_tags"));
    EXPECT_STREQ("beta", doc["build_tags"][0].GetString());
    ASSERT_TRUE(doc.HasMember("vr_devices"));
    EXPECT_STREQ("Oculus", doc["vr_devices"][0].GetString());
    EXPECT_STREQ("3.2", doc["app_build_ver"].GetString());
    EXPECT_EQ(1u, doc["flags"].GetUint() & 1u);
}

TEST(DeviceInfoEventTest, TheAdvertisingVariantWritesOnlyItsTwoFields)
{
    DeviceInfoEvent event(core::string("ads-1"), true);
    event.SetTimes(5, 9);
    rapidjson::Document doc = Fields(event);
    EXPECT_EQ((std::vector<std::string>{"ts", "t_since_start", "adsid", "ads_tracking"}), Keys(doc));
    EXPECT_STREQ("ads-1", doc["adsid"].GetString());
    EXPECT_TRUE(doc["ads_tracking"].GetBool());
    EXPECT_EQ(0u, event.GetFingerprint());
}

TEST(DeviceInfoEventTest, XRDescriptionWritesOnlyWhatTheDeviceGives)
{
    XRDeviceInfoEvent none;
    none.SetTimes(5, 0);
    EXPECT_EQ(std::vector<std::string>{"ts"}, Keys(Fields(none)));

    AnalyticsXRFacts facts;
    facts.deviceName = "Headset";
    facts.trackedAreaDimension = Vector3f(0, 0, 0.5f);
    facts.playAreaGeometry.push_back(Vector3f(1, 2, 3));
    facts.aspectRatio = 0.0f;
    facts.stereoRenderingMode = 2;
    XRDeviceInfoEvent event(facts);
    event.SetTimes(5, 0);
    rapidjson::Document doc = Fields(event);
    EXPECT_EQ((std::vector<std::string>{"ts", "xr_device_name", "vr_tracked_area_dimension", "vr_play_area_geometry",
                                        "vr_aspectratio", "stereo_rendering_mode"}),
              Keys(doc));
    EXPECT_EQ(0.5, doc["vr_tracked_area_dimension"]["z"].GetDouble());
    EXPECT_EQ(2.0, doc["vr_play_area_geometry"][0]["y"].GetDouble());
}

TEST(DeviceInfoEventTest, FingerprintFollowsTheIdentity)
{
    EXPECT_NE(AnalyticsDeviceFingerprint(Identity(false)), AnalyticsDeviceFingerprint(Identity(true)));
    EXPECT_EQ(AnalyticsDeviceFingerprint(Identity(true)), AnalyticsDeviceFingerprint(Identity(true)));
    AnalyticsDeviceFacts detailed = Identity(true);
    detailed.model = "iPhone10,3";
    EXPECT_EQ(AnalyticsDeviceFingerprint(Identity(true)), AnalyticsDeviceFingerprint(detailed));
}

TEST(DeviceInfoEventTest, StateAnswersTheFingerprintToKeep)
{
    DeviceInfoState state;
    const uint32_t stored = 12345;

    // First sight in the process with another stored fingerprint: a new description with details.
    DeviceInfoEvent first(Identity(false));
    EXPECT_EQ(first.GetFingerprint(), state.Update(first, stored, true));
    EXPECT_FALSE(first.GetFacts().cpu.empty());

    // Nothing changed since: the stored one, no details read.
    DeviceInfoEvent same(Identity(false));
    EXPECT_EQ(stored, state.Update(same, stored, true));
    EXPECT_TRUE(same.GetFacts().cpu.empty());

    // A new application version counts only when asked to.
    AnalyticsDeviceFacts newer = Identity(false);
    newer.app_ver = "2.0";
    DeviceInfoEvent uncounted(newer);
    EXPECT_EQ(stored, state.Update(uncounted, stored, false));
    newer.app_ver = "3.0";
    DeviceInfoEvent counted(newer);
    EXPECT_EQ(counted.GetFingerprint(), state.Update(counted, stored, true));

    // A changed identity whose fingerprint is the stored one (a fresh process on an unchanged device).
    DeviceInfoState fresh;
    DeviceInfoEvent again(Identity(false));
    EXPECT_EQ(again.GetFingerprint(), fresh.Update(again, again.GetFingerprint(), true));
    EXPECT_TRUE(again.GetFacts().cpu.empty());
}

TEST(DeviceInfoEventTest, GraphicsVersionLosesTheDriverText)
{
    struct Case
    {
        const char* version;
        const char* driver;
        const char* expected;
    } cases[] = {
        {"OpenGL ES 3.0 Mesa 23.1", "Mesa 23.1", "OpenGL ES 3.0"},
        {"OpenGL ES 3.0 (Mesa 23.1) core", "Mesa 23.1", "OpenGL ES 3.0 ) core"},
        {"XMesa 23.1", "Mesa 23.1", "XMesa 23.1"},
        {"Mesa 23.1 ES", "Mesa 23.1", "Mesa 23.1 ES"},
        {"OpenGL ES 3.0", "Metal", "OpenGL ES 3.0"},
        {"OpenGL ES 3.0", "", "OpenGL ES 3.0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(core::string(c.expected), AnalyticsGraphicsVersionWithoutDriver(c.version, c.driver)) << c.version;
    EXPECT_STREQ("store", AnalyticsInstallModeText(1));
    EXPECT_STREQ("editor", AnalyticsInstallModeText(5));
    EXPECT_STREQ("", AnalyticsInstallModeText(6));
    EXPECT_STREQ("Apple Store", AnalyticsInstallStoreText(1));
    EXPECT_STREQ("", AnalyticsInstallStoreText(2));
}
