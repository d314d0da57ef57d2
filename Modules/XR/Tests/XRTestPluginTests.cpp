// The engine's own test plug-in, read from the XR test data's manifest: its class is loaded once by the first
// subsystem it serves, and its statistics read back through the store.

#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Tests/XRInputTestSupport.h"
#include "Modules/XR/Tests/XRTestSupport.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRInputTrackingFacade.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
using namespace xrtest;

// Fixture that puts the XR test data's manifest into the temporary bundle, so that the tests find
// its descriptors through the manager as a player would.
class XRTestPluginTest : public XRManifestTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it makes the bundle folder that WriteManifest writes into.
        XRManifestTest::SetUp();
        std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/content/player/xr/ZorvaSubsystemsManifest.json");
        const std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that can't be opened reads as an empty string. The fatal assertion then keeps the
        // test body from running without descriptors.
        ASSERT_FALSE(manifest.empty());
        WriteManifest("ZorvaTestXR", manifest);
        // The counts outlive a single test, so they start from zero here, before anything can load
        // the plug-in.
        xrtestplugin::GetCounts() = xrtestplugin::Counts();
        Manager().LoadManifests();
    }
    static float Stat(XRSubsystem* subsystem, const char* name)
    {
        // A failed lookup doesn't end the test. The -1 it leaves can't equal a count, so the
        // caller's comparison fails too.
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
    // A second request for the same descriptor answers the existing subsystem, which is why the
    // load count stays at 1.
    EXPECT_EQ(subsystem, Manager().CreateSubsystem(*descriptor));
    EXPECT_EQ(1, xrtestplugin::GetCounts().loads);

    // The statistic must already be readable, as zero, before the first Start.
    EXPECT_EQ(0.0f, Stat(subsystem, xrtestplugin::kStartCountStat));
    ASSERT_EQ(kXRSuccess, subsystem->Start());
    subsystem->Stop();
    ASSERT_EQ(kXRSuccess, subsystem->Start());
    // Start, Stop, Start gives two starts and one stop, and leaves the subsystem running for the
    // destruction below.
    EXPECT_EQ(2.0f, Stat(subsystem, xrtestplugin::kStartCountStat));
    EXPECT_EQ(1.0f, Stat(subsystem, xrtestplugin::kStopCountStat));

    // Destroying the last one releases the library and the plug-in's statistics with its handle.
    Manager().DestroySubsystem(subsystem);
    EXPECT_FALSE(descriptor->plugin->library.IsLoaded());
    // One stop was the explicit call; the other comes from destroying the subsystem while it was
    // running.
    EXPECT_EQ(2, xrtestplugin::GetCounts().stops);
    EXPECT_EQ(1, xrtestplugin::GetCounts().shutdowns);
    EXPECT_EQ(nullptr, XRStats::GetIfExists());
    // The descriptor outlives its subsystem and can be used again, which loads the library a
    // second time. The fixture's TearDown ends this subsystem.
    ASSERT_NE(nullptr, Manager().CreateSubsystem(*descriptor));
    EXPECT_EQ(2, xrtestplugin::GetCounts().loads);
}

// Its input subsystem's headset and controllers, connected from the plug-in's own thread, reach the script
// side's tracking events and the facade's poses.
TEST_F(XRTestPluginTest, ItsInputDevicesBecomeTrackedNodesForTheScriptSide)
{
    scriptingtest::CoreModuleScriptScope scope("XR Test Plug-in Tests", {XRScriptingClasses::kAssembly});
    xrinputtest::TrackingEventListener listener;
    // Whatever earlier tests left queued goes first.
    XRInputTracking::s_TrackingEventsEnabled = true;
    XRInputTracking::Get().OnUpdate(kXRInputUpdateFrame);
    // The update above may have delivered old events to the listener, so its record is emptied
    // after it, not before.
    xrinputtest::TrackingEvents().clear();

    XRSubsystemDescriptor* descriptor =
        Manager().FindDescriptor(xrtestplugin::kPluginName, xrtestplugin::kInputId, Manager().GetDescriptors());
    ASSERT_NE(nullptr, descriptor);
    XRSubsystem* subsystem = Manager().CreateSubsystem(*descriptor);
    ASSERT_NE(nullptr, subsystem);
    ASSERT_EQ(kXRSuccess, subsystem->Start());
    // The reports come from another thread. Waiting for them shows that the empty list below means
    // they are held back until the update, not that they are late.
    xrtestplugin::WaitForInputReports();
    EXPECT_TRUE(xrinputtest::TrackingEvents().empty());
    XRModuleCallbacks::Get().xrUpdate.Invoke();
    EXPECT_EQ(1, xrtestplugin::GetCounts().inputFrames);

    std::vector<std::string> added;
    // Keeps the events that begin with '0' and cuts each to three characters, such as "0 4", so
    // that the comparison covers kind, node and order but not the rest of the text.
    for (const std::string& event : xrinputtest::TrackingEvents())
        if (event[0] == '0')
            added.push_back(event.substr(0, 3));
    EXPECT_EQ((std::vector<std::string>{"0 0", "0 1", "0 2", "0 3", "0 4", "0 5"}), added);
    const Vector3f eye = XRInputTrackingFacade::Get().GetLocalPosition(kXRNodeCenterEye);
    EXPECT_EQ(Vector3f(xrtestplugin::kCenterEyePosition[0], xrtestplugin::kCenterEyePosition[1],
                       xrtestplugin::kCenterEyePosition[2]),
              eye);
    const Quaternionf turn = XRInputTrackingFacade::Get().GetLocalRotation(kXRNodeCenterEye);
    // A quarter turn about y: both components are the sine and cosine of half of 90 degrees,
    // 0.7071.
    EXPECT_NEAR(0.70710678f, turn.y, 1e-6f);
    EXPECT_NEAR(0.70710678f, turn.w, 1e-6f);

    Manager().DestroySubsystem(subsystem);
    EXPECT_TRUE(XRInputTracking::Get().GetNodes().empty());
    // Runs once more while events are still enabled, so that what the destruction queued isn't
    // left for a later test. The flag is static and is switched off only afterwards.
    XRInputTracking::Get().OnUpdate(kXRInputUpdateFrame);
    XRInputTracking::s_TrackingEventsEnabled = false;
    if (XRScriptingClasses::IsBuilt())
        XRScriptingClasses::Cleanup();
}
} // namespace
