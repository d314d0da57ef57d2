// The engine's own test plug-in, read from the XR test data's manifest: its class is loaded once by the first
// subsystem it serves, and its statistics read back through the store.

#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
using namespace xrtest;

class XRTestPluginTest : public XRManifestTest
{
protected:
    void SetUp() override
    {
        XRManifestTest::SetUp();
        std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/content/player/xr/ZorvaSubsystemsManifest.json");
        const std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(manifest.empty());
        WriteManifest("ZorvaTestXR", manifest);
        xrtestplugin::GetCounts() = xrtestplugin::Counts();
        Manager().LoadManifests();
    }
    static float Stat(XRSubsystem* subsystem, const char* name)
    {
        float value = -1.0f;
        EXPECT_TRUE(XRStats::Get().TryGetStatValue(subsystem, core::string(name), value)) << name;
        return value;
    }
};

TEST_F(XRTestPluginTest, ItsExampleSubsystemLoadsThePluginOnceAndPublishesStatistics)
{
    XRSubsystemDescriptor* descriptor =
        Manager().FindDescriptor(xrtestplugin::kPluginName, xrtestplugin::kExampleId, Manager().GetDescriptors());
    ASSERT_NE(nullptr, descriptor);
    EXPECT_STREQ(xrtestplugin::kClassName, descriptor->plugin->libraryName.c_str());
    // Nothing is loaded by reading the manifest.
    EXPECT_EQ(0, xrtestplugin::GetCounts().loads);

    XRSubsystem* subsystem = Manager().CreateSubsystem(*descriptor);
    ASSERT_NE(nullptr, subsystem);
    EXPECT_EQ(1, xrtestplugin::GetCounts().loads);
    EXPECT_EQ(1, xrtestplugin::GetCounts().initializes);
    EXPECT_EQ(subsystem, Manager().CreateSubsystem(*descriptor));
    EXPECT_EQ(1, xrtestplugin::GetCounts().loads);

    EXPECT_EQ(0.0f, Stat(subsystem, xrtestplugin::kStartCountStat));
    ASSERT_EQ(kXRSuccess, subsystem->Start());
    subsystem->Stop();
    ASSERT_EQ(kXRSuccess, subsystem->Start());
    EXPECT_EQ(2.0f, Stat(subsystem, xrtestplugin::kStartCountStat));
    EXPECT_EQ(1.0f, Stat(subsystem, xrtestplugin::kStopCountStat));

    // Destroying the last one releases the library and the plug-in's statistics with its handle.
    Manager().DestroySubsystem(subsystem);
    EXPECT_FALSE(descriptor->plugin->library.IsLoaded());
    EXPECT_EQ(2, xrtestplugin::GetCounts().stops);
    EXPECT_EQ(1, xrtestplugin::GetCounts().shutdowns);
    EXPECT_EQ(nullptr, XRStats::GetIfExists());
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*descriptor));
    EXPECT_EQ(2, xrtestplugin::GetCounts().loads);
}
} // namespace
