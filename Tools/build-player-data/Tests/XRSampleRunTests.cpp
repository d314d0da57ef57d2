// The XR module in the player: the stereo sample drawn as one plain picture, the sample data that names no
// XR plug-in, and the XR test data whose manifest names the engine's test plug-in.

#include "Modules/VR/VRModule.h"
#include "Modules/XR/Stats/XRStats.h"
#include "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay.h"
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/XRInputManager.h"
#include "Modules/XR/XRInputTracking.h"
#include "Modules/XR/XRInputTrackingFacade.h"
#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/JoystickNames.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "ScriptAPI/XR/Subsystems.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"
#include "Tools/build-player-data/XRStereoSampleSceneSource.h"

#include <cstring>

namespace
{
// Lines of a player's output that the XR module could have written.
std::string XRLines(const std::string& output)
{
    // Keeps a line once however many marks it holds: the break leaves the inner loop at the first
    // hit. The match is case-sensitive and looks anywhere in the line, so a path or scene name
    // containing "XR" counts as well. Output without a mark gives an empty string, which is what
    // the plain run is compared with.
    std::string lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        for (const char* mark : {"XR", "VR Support", "Subsystem", "Unexpected node type"})
            if (line.find(mark) != std::string::npos)
            {
                lines += line + "\n";
                break;
            }
    return lines;
}

// Compares one pixel of a tightly packed, 4-bytes-a-pixel image with a colour given in 0..1. Alpha
// is not looked at, and the index is not checked, so callers must keep column and row inside the
// image.
bool Shows(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t column, uint32_t row, const float rgb[3])
{
    // The row is widened to size_t before the multiplication, so the offset of a large picture
    // does not wrap in 32 bits. At width 100, column 3 of row 2 starts at byte (2 * 100 + 3) * 4 =
    // 812.
    const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
    // Each channel may be off by two steps of 255, which leaves room for rounding on the way
    // through rendering and read-back. A channel of 0.5 becomes lround(127.5) = 128 and accepts
    // 126 to 130. The subtraction is done on ints, since bytes could not hold a negative
    // difference.
    for (int i = 0; i < 3; ++i)
        if (std::abs(int(p[i]) - int(std::lround(rgb[i] * 255.0f))) > 2)
            return false;
    return true;
}

TEST_F(GameRunTest, TheStereoSampleShowsItsRedAndItsBlueHalfAndTheSampleDataLogsNoXRLine)
{
    using namespace xr_stereo_sample_scene;
    // Starts at a value that fails the assertion below, so a run that leaves the status unset
    // cannot pass for a successful one.
    int status = -1;
    const std::string output =
        PlayGame({"-scene", kSceneName, "-screenshot", m_Folder.Path("stereo.png")}, status, "5", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    // Comparing with the empty string, not testing for emptiness, makes a failure print the very
    // lines that were logged.
    EXPECT_EQ("", XRLines(output));
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // The minimum size keeps the samples below inside the picture. With more than 8 pixels, width
    // / 8 is at least 1, so width - width / 8 stays below width; at 7 pixels it would be column 7,
    // one past the end. The && also skips the size test when the file could not be read.
    ASSERT_TRUE(ReadPNG(m_Folder.Path("stereo.png"), width, height, pixels) && width > 8 && height > 8);
    // Either side of the middle column, over the whole height.
    for (uint32_t row : {height / 8, height / 2, height - height / 8})
    {
        // The inner samples stand two pixels off the middle, so a blended column right at the
        // border does not matter, yet a border shifted by a few pixels is caught. In a picture
        // 1280 wide the red samples are columns 638 and 160, the blue ones 642 and 1120.
        EXPECT_TRUE(Shows(pixels, width, width / 2 - 2, row, kLeftColor)) << row;
        EXPECT_TRUE(Shows(pixels, width, width / 8, row, kLeftColor)) << row;
        EXPECT_TRUE(Shows(pixels, width, width / 2 + 2, row, kRightColor)) << row;
        EXPECT_TRUE(Shows(pixels, width, width - width / 8, row, kRightColor)) << row;
    }
}

// Runs the player twice on one bundle, first as plain sample data and then with the XR test data
// added. Each run is the statement of a death test, so the engine starts in a child process and
// its globals and the plug-in's counts do not carry over into the next run.
TEST_F(PlayerRunTest, OnlyTheXRTestDataLoadsTheTestPluginAndItsExampleRunsInThePlayer)
{
    BuildSampleData();
    // The sample data: no manifest, no record, nothing loaded.
    EXPECT_EXIT(
        {
            xrtestplugin::GetCounts() = xrtestplugin::Counts();
            StartPlayer(Bundle());
            const XRSubsystemManager& manager = XRSubsystemManager::Get();
            Check(manager.GetPrototypes().size() == 10, 2, "the ten kinds");
            Check(manager.GetPlugins().empty() && manager.GetDescriptors().empty(), 3, "no manifest read");
            ZorvaRunPlayerLoopStep();
            Check(xrtestplugin::GetCounts().loads == 0, 4, "nothing loaded");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    // Must follow the first run: it adds the manifest to the same bundle's data folder, and the
    // run above requires that no manifest is found there.
    ASSERT_TRUE(WriteXRTestData(std::string(ZORVA_SOURCE_DIR) + "/content", Bundle() + "/Data"));
    // The checks build on each other's counts. Creating the example loads the library (loads 1),
    // and destroying its only subsystem releases it (shutdowns 1). The next creation loads it
    // again (loads 2), and that subsystem is kept while the planes run, so the shutdown at the end
    // is the second. Each Check has its own number within the statement, and only the last line
    // exits with 0.
    EXPECT_EXIT(
        {
            xrtestplugin::GetCounts() = xrtestplugin::Counts();
            StartPlayer(Bundle());
            XRSubsystemManager& manager = XRSubsystemManager::Get();
            Check(manager.GetPlugins().size() == 1, 2, "the test plug-in's record");
            Check(manager.GetPlugins()[0]->manifestPath ==
                      (Bundle() + "/Data/ZorvaSubsystems/ZorvaTestXR/ZorvaSubsystemsManifest.json").c_str(),
                  3, "read from its folder");
            XRSubsystemDescriptor* descriptor =
                manager.FindDescriptor(xrtestplugin::kPluginName, xrtestplugin::kExampleId, manager.GetDescriptors());
            Check(descriptor != nullptr && xrtestplugin::GetCounts().loads == 0, 4, "its example, not yet loaded");
            XRSubsystem* subsystem = manager.CreateSubsystem(*descriptor);
            Check(subsystem != nullptr && xrtestplugin::GetCounts().loads == 1, 5, "loadPlugin sent once");
            Check(manager.CreateSubsystem(*descriptor) == subsystem && xrtestplugin::GetCounts().loads == 1, 6,
                  "the descriptor's one subsystem, nothing loaded again");
            Check(subsystem->Start() == 0, 7, "started");
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            float starts = 0.0f;
            Check(XRStats::Get().TryGetStatValue(subsystem, core::string(xrtestplugin::kStartCountStat), starts) &&
                      starts == 1.0f,
                  8, "its statistic read back");
            manager.DestroySubsystem(subsystem);
            Check(!descriptor->plugin->library.IsLoaded() && xrtestplugin::GetCounts().shutdowns == 1, 9,
                  "the library released with the last subsystem");
            Check(manager.CreateSubsystem(*descriptor) != nullptr && xrtestplugin::GetCounts().loads == 2, 10,
                  "loaded again for a new subsystem");
            // Its planes, reported on the player's job workers and applied by its loop: two, then one of them.
            xrtestplugin::FrameScript script;
            script.planeReports.resize(2);
            xrtestplugin::ScriptedPlane plane;
            std::memset(&plane.plane, 0, sizeof(plane.plane));
            plane.plane.pose = Pose::Identity();
            for (uint64_t id = 1; id <= 2; ++id)
            {
                // One struct serves for both planes and only its id changes, so after the loop it
                // still holds id 2. The second report pushes it once more: plane 1 is therefore
                // missing from that report, and the check expects plane 2 as the one that is left.
                // Three frames ask for three reports while the script has two, which is why the
                // count is 3 although two are applied.
                plane.plane.id.first = id;
                script.planeReports[0].planes.push_back(plane);
            }
            script.planeReports[1].planes.push_back(plane);
            xrtestplugin::SetFrameScript(script);
            auto* planes = dynamic_cast<XRPlaneSubsystem*>(manager.CreateSubsystem(
                *manager.FindDescriptor(xrtestplugin::kPluginName, xrtestplugin::kPlanesId, manager.GetDescriptors())));
            Check(planes != nullptr && planes->Start() == 0, 12, "its planes started");
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            const xrtestplugin::TrackingCounts& tracking = xrtestplugin::GetTrackingCounts();
            Check(planes->GetPlanes().size() == 1 && planes->GetPlanes().begin()->first.first == 2 &&
                      tracking.planeReports == 3 && tracking.reportsOnMainThread == 0,
                  13, "two reports applied, the third refused, all on workers");
            ZorvaShutdownEngine();
            Check(xrtestplugin::GetCounts().shutdowns == 2, 11, "shut down with the player");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Compares the script side's list of descriptors with a fixed one, order included. A descriptor
// added to the test manifest whose kind has a script class, or a change in the manager's order,
// needs the expected list changed too.
TEST_F(PlayerRunTest, OnTheXRTestDataAScriptFindsTheManifestsDescriptorsInTheRegistry)
{
    BuildSampleData();
    ASSERT_TRUE(WriteXRTestData(std::string(ZORVA_SOURCE_DIR) + "/content", Bundle() + "/Data"));
    // The kinds whose script classes the module has, in the manager's order; none for the example, input
    // and raycast kinds.
    const std::vector<std::string> expected = {
        "XRCameraSubsystemDescriptor ZorvaTestCamera",  "XRDisplaySubsystemDescriptor ZorvaTestDisplay",
        "XRDepthSubsystemDescriptor ZorvaTestDepth",    "XRMeshSubsystemDescriptor ZorvaTestMeshing",
        "XRPlaneSubsystemDescriptor ZorvaTestPlanes",   "XRReferencePointSubsystemDescriptor ZorvaTestReferencePoints",
        "XRSessionSubsystemDescriptor ZorvaTestSession"};
    // The loop step and the first use of SubsystemManager come before the registry is read,
    // because the list is checked as a script would find it in a running player. The entries found
    // are printed only when they differ from the expected ones.
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            // A script's first use of the manager: it listens for the next reload.
            using ZorvaEngine::Experimental::SubsystemManager;
            SubsystemManager::add_reloadSubsystemsCompleted(Tarvik::Action<>::FromLambda<Tarvik::Action<>>([] {}));
            std::vector<std::string> listed;
            auto* registry = ZorvaEngine::Experimental::Internal_SubsystemDescriptors::Integrated();
            for (int32_t i = 0; i < registry->Count(); ++i)
            {
                // The script object keeps the engine's descriptor as a bare pointer. Reading the
                // id through it shows that the two are bound, which the class name alone would
                // not.
                const auto* native = reinterpret_cast<const XRSubsystemDescriptor*>((*registry)[i]->m_Ptr);
                // Builds the same form as the expected entries, class name, space, id, as in
                // "XRCameraSubsystemDescriptor ZorvaTestCamera". An unbound descriptor is listed
                // as "null", so it fails the comparison instead of crashing the child.
                listed.push_back(std::string((*registry)[i]->GetClass()->Name()) + " " +
                                 (native != nullptr ? native->id.c_str() : "null"));
            }
            for (size_t i = 0; listed != expected && i < listed.size(); ++i)
                std::fprintf(stderr, "listed: %s\n", listed[i].c_str());
            Check(listed == expected, 2, "the manifest's descriptors with script classes, bound to the engine's");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Pixels of an RGBA read-back that show the colour.
size_t CountColour(const std::vector<uint8_t>& pixels, const float rgb[3])
{
    // The buffer is handed to Shows as a picture one pixel wide, so the row number is the pixel's
    // index and no real width is needed.
    size_t count = 0;
    // The bound asks for all four bytes of a pixel before it is read. Ten bytes hold two whole
    // pixels: for i = 2 it needs 12 and the loop ends. An empty read-back gives 0.
    for (uint32_t i = 0; size_t(i + 1) * 4 <= pixels.size(); ++i)
        count += Shows(pixels, 1, 0, i, rgb) ? 1 : 0;
    return count;
}

// Creates and starts the display by hand after the scene has loaded, then compares both eyes'
// read-backs. The count must equal the texture's full number of pixels, so a missing read-back,
// which counts 0, fails just like a stray pixel of the other half.
TEST_F(PlayerRunTest, TheTestPluginsDisplayShowsEachEyeItsHalfOfTheStereoSampleThroughThePlayerLoop)
{
    BuildSampleData();
    ASSERT_TRUE(WriteXRTestData(std::string(ZORVA_SOURCE_DIR) + "/content", Bundle() + "/Data"));
    // The scene load is waited for before the display is created, so the three frames that follow
    // all have the stereo sample to draw. The load operation is released by this code once it has
    // finished, and not touched afterwards.
    EXPECT_EXIT(
        {
            using namespace xr_stereo_sample_scene;
            xrtestplugin::ResetDisplayReadback();
            // Not in batch mode: the player renders its cameras.
            StartPlayer(Bundle(), false);
            LoadSceneParameters single;
            LoadSceneOperation* load = GetSceneManager().LoadSceneAsync(kSceneName, -1, single, false);
            Check(load != nullptr, 2, "the stereo sample is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            load->Release();
            XRSubsystemManager& manager = XRSubsystemManager::Get();
            XRSubsystemDescriptor* descriptor =
                manager.FindDescriptor(xrtestplugin::kPluginName, xrtestplugin::kDisplayId, manager.GetDescriptors());
            Check(descriptor != nullptr, 3, "the display descriptor");
            auto* display = dynamic_cast<XRDisplaySubsystem*>(manager.CreateSubsystem(*descriptor));
            Check(display != nullptr && display->Start() == 0, 4, "the display started");
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            const size_t all = size_t(xrtestplugin::kDisplayTextureSize) * xrtestplugin::kDisplayTextureSize;
            Check(CountColour(xrtestplugin::GetDisplayReadback(0), kLeftColor) == all, 5, "the left eye all red");
            Check(CountColour(xrtestplugin::GetDisplayReadback(1), kRightColor) == all, 6, "the right eye all blue");
            manager.DestroySubsystem(display);
            Check(GetIVRDevice() == nullptr, 7, "no VR device once the display is gone");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The XR test data with the VR test data: the build enables the display plug-in's device first, and the player
// starts the display through it. Each eye sees its half of the stereo sample; the screen shows the mirror of the
// left eye, fitted to the screen, where the sample data shows one plain picture.
TEST_F(GameRunTest, TheDisplaysDeviceStartsItWithThePlayerAndTheScreenshotShowsTheLeftEyesMirror)
{
    using namespace xr_stereo_sample_scene;
    // The data is written in a child process because that takes a whole engine of its own, started
    // and cleaned up around the write. The result comes back as the exit code, 1 when writing
    // failed. The splash is switched off so that it does not hold the scene back in the runs
    // below.
    EXPECT_EXIT(
        {
            PlayerInitRuntime();
            InitializeEngine();
            const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", Bundle(),
                                            "m_ShowZorvaSplashScreen 0\n", {}, true, true);
            CleanupEngine();
            PlayerCleanupRuntime();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // Nothing here creates or starts a display: it has to be there already when StartPlayer
    // returns, as the one legacy VR subsystem, made from the very descriptor that the manifest
    // gave. Only then is the scene loaded and drawn into the eyes.
    EXPECT_EXIT(
        {
            xrtestplugin::ResetDisplayReadback();
            StartPlayer(Bundle(), false);
            Check(GetVRModule() != nullptr && GetVRModule()->GetLoadedDeviceName() == xrtestplugin::kDisplayId, 2,
                  "the display's device loaded first");
            XRSubsystemManager& manager = XRSubsystemManager::Get();
            XRSubsystemDescriptor* descriptor =
                manager.FindDescriptor(xrtestplugin::kPluginName, xrtestplugin::kDisplayId, manager.GetDescriptors());
            const dynamic_array<XRSubsystem*>& legacy = manager.GetLegacyVRSubsystems();
            Check(descriptor != nullptr && legacy.size() == 1 && legacy[0]->descriptor == descriptor &&
                      legacy[0]->IsRunning(),
                  3, "the display made for the device and running");
            LoadSceneParameters single;
            LoadSceneOperation* load = GetSceneManager().LoadSceneAsync(kSceneName, -1, single, false);
            Check(load != nullptr, 4, "the stereo sample is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            load->Release();
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            const size_t all = size_t(xrtestplugin::kDisplayTextureSize) * xrtestplugin::kDisplayTextureSize;
            Check(CountColour(xrtestplugin::GetDisplayReadback(0), kLeftColor) == all, 5, "the left eye all red");
            Check(CountColour(xrtestplugin::GetDisplayReadback(1), kRightColor) == all, 6, "the right eye all blue");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    int status = -1;
    const std::string output =
        RunGame({"-scene", kSceneName, "-screenshot", m_Folder.Path("mirror.png")}, status, "5", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // The same minimum size as for the plain picture, for the same reason: the four columns and
    // three rows sampled below must lie inside.
    ASSERT_TRUE(ReadPNG(m_Folder.Path("mirror.png"), width, height, pixels) && width > 8 && height > 8);
    // The left eye saw only red: the whole screen is red, the blue half of the plain picture is gone.
    for (uint32_t row : {height / 8, height / 2, height - height / 8})
        for (uint32_t column : {width / 8, width / 2 - 2, width / 2 + 2, width - width / 8})
            EXPECT_TRUE(Shows(pixels, width, column, row, kLeftColor)) << column << ", " << row;
}

// With the engine's splash on, the display's device shows it in the headset first and holds the first scene back;
// when the splash ends the scene activates and the eyes show it.
TEST_F(PlayerRunTest, WithTheEnginesSplashOnTheDisplaysDeviceShowsItBeforeTheFirstScene)
{
    using namespace xr_stereo_sample_scene;
    // A bundle folder of its own, which both children below are given: the first writes the data
    // there, the second starts the player on it.
    const std::string bundle = m_Folder.Path("XRBundle");
    // Built like the data of the mirror test but with the splash setting at 1, the one difference
    // that makes the player hold its first scene back.
    EXPECT_EXIT(
        {
            PlayerInitRuntime();
            InitializeEngine();
            const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", bundle,
                                            "m_ShowZorvaSplashScreen 1\n", {}, true, true);
            CleanupEngine();
            PlayerCleanupRuntime();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // Set before the next statement, since the child sees the fixture as it stands when the
    // statement is reached.
    m_StartScene = kSceneName;
    // With a fixed step the splash lasts a number of frames that does not depend on the machine's
    // speed. Four steps of 0.5 make 2.0, at which it must still be up; at most 20 further steps,
    // 12.0 in all, may pass before it has to be gone. That limit turns a splash that never ends
    // into a failed check, not a hang. One more frame is run afterwards so that the eyes are drawn
    // with the scene active.
    EXPECT_EXIT(
        {
            xrtestplugin::ResetDisplayReadback();
            StartPlayer(bundle, false);
            ZorvaUseFixedFrameStep(0.5);
            Check(vrdevice_to_xrdisplay::GetSplashScreen() != nullptr, 2, "the first-scene start made the display's splash");
            const auto showsScene = [] {
                // There may be no active scene while the first one is held back, and that counts
                // as not showing it.
                const ZorvaScene* active = GetSceneManager().GetActiveScene();
                return active != nullptr && active->GetName() == kSceneName;
            };
            for (int frame = 0; frame < 4; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(vrdevice_to_xrdisplay::GetSplashScreen() != nullptr && !showsScene(), 3, "the first scene is held back");
            const std::vector<uint8_t>& during = xrtestplugin::GetDisplayReadback(0);
            Check(!during.empty() && CountColour(during, kLeftColor) == 0, 4, "the left eye shows no scene");
            for (int frame = 0; frame < 20 && vrdevice_to_xrdisplay::GetSplashScreen() != nullptr; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(vrdevice_to_xrdisplay::GetSplashScreen() == nullptr && showsScene(), 5, "the splash ended and the scene activated");
            ZorvaRunPlayerLoopStep();
            const size_t all = size_t(xrtestplugin::kDisplayTextureSize) * xrtestplugin::kDisplayTextureSize;
            Check(CountColour(xrtestplugin::GetDisplayReadback(0), kLeftColor) == all, 6, "the left eye all red");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Follows the input devices from the plug-in's reports to the two places that use them, the
// tracked nodes and the joysticks, and checks that both are emptied when the subsystem goes.
TEST_F(PlayerRunTest, TheTestPluginsInputDevicesReachTrackingAndJoysticksThroughThePlayerLoop)
{
    BuildSampleData();
    ASSERT_TRUE(WriteXRTestData(std::string(ZORVA_SOURCE_DIR) + "/content", Bundle() + "/Data"));
    // Waiting for the reports before the first check gives it its meaning: they have arrived, yet
    // no node exists until a frame applies them. Joystick numbers are the name's index plus one,
    // so index 0 is joystick 1 and the > 0 test demands an index of at least 0. Axis 2 carries the
    // right trigger minus the left one and reads the same on both controllers. Values are compared
    // exactly, so any rescaling on the way would fail.
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            XRSubsystemManager& manager = XRSubsystemManager::Get();
            XRSubsystemDescriptor* descriptor =
                manager.FindDescriptor(xrtestplugin::kPluginName, xrtestplugin::kInputId, manager.GetDescriptors());
            Check(descriptor != nullptr, 2, "the input descriptor");
            XRSubsystem* subsystem = manager.CreateSubsystem(*descriptor);
            Check(subsystem != nullptr && subsystem->Start() == 0, 3, "the input subsystem started");
            xrtestplugin::WaitForInputReports();
            Check(XRInputTracking::Get().GetNodes().empty(), 4, "nothing before the next frame");
            for (int frame = 0; frame < 2; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(XRInputTracking::Get().GetNodes().size() == 6, 5, "the headset's four nodes and two hands");
            const Vector3f eye = XRInputTrackingFacade::Get().GetLocalPosition(kXRNodeCenterEye);
            Check(eye.y == xrtestplugin::kCenterEyePosition[1], 6, "the centre eye's pose");
            Check(XRInputManager::Get().GetMappedDevices().size() == 2, 7, "two controllers as joysticks");
            const int32_t left = GetJoystickNames().GetJoystickIndex("Zorva Test Controller Left", false) + 1;
            const int32_t right = GetJoystickNames().GetJoystickIndex("Zorva Test Controller Right", false) + 1;
            const InputManager& input = GetInputManager();
            Check(left > 0 && right > 0 && input.GetJoystickAxis(left, 8) == xrtestplugin::kLeftTrigger &&
                      input.GetJoystickAxis(right, 9) == xrtestplugin::kRightTrigger,
                  8, "the triggers' axes");
            Check(input.GetJoystickAxis(left, 2) == xrtestplugin::kRightTrigger - xrtestplugin::kLeftTrigger &&
                      input.GetJoystickAxis(right, 2) == input.GetJoystickAxis(left, 2),
                  9, "the shared trigger axis");
            manager.DestroySubsystem(subsystem);
            Check(XRInputTracking::Get().GetNodes().empty() && XRInputManager::Get().GetMappedDevices().empty(), 10,
                  "withdrawn with the subsystem");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
