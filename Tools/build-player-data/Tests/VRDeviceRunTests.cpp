// The VR module in the player: the sample data enables no VR device, so none is made; the VR test data enables
// the test plug-in's "ZorvaTestHMD", which the player loads at start, renders to in every frame and quits with
// once its poll answers so, and whose eyes the player mirrors to the screen side by side.

#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRModule.h"
#include "Modules/VR/VRSplashScreen.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "ScriptAPI/VR/XRSettings.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"
#include "Tools/build-player-data/Tests/StereoScreenshot.h"
#include "Tools/build-player-data/XRStereoSampleSceneSource.h"

namespace
{
size_t CountEvents(const std::vector<xrtestplugin::TestHMDEvent>& events, int32_t code)
{
    size_t count = 0;
    for (const xrtestplugin::TestHMDEvent& event : events)
        count += event.code == code ? 1 : 0;
    return count;
}

// The VR test data, without the splash screen unless asked, in "VRBundle" of the folder; its path.
std::string WriteVRTestData(const TemporaryFolder& folder, bool splash = false)
{
    const std::string vrBundle = folder.Path("VRBundle");
    EXPECT_EXIT(
        {
            PlayerInitRuntime();
            InitializeEngine();
            const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", vrBundle,
                                            splash ? "m_ShowZorvaSplashScreen 1\n" : "m_ShowZorvaSplashScreen 0\n",
                                            {}, false, true);
            CleanupEngine();
            PlayerCleanupRuntime();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    return vrBundle;
}

using Pixel = std::array<uint8_t, 4>;
const Pixel kRed = {255, 0, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};

// The pixel of an eye texture at sixteenths of its width across its middle row, read back through the graphics
// device; zero without the texture.
Pixel EyePixel(IVRDevice& device, int32_t eye, int32_t sixteenths)
{
    Pixel pixel = {0, 0, 0, 0};
    RenderTexture* texture = device.GetEyeTexture(eye);
    if (texture == nullptr)
        return pixel;
    RenderTexture::SetActive(texture);
    GetGfxDevice().CaptureScreenshot(RectInt(texture->GetWidth() * sixteenths / 16, texture->GetHeight() / 2, 1, 1),
                                     pixel.data());
    RenderTexture::SetActive(nullptr);
    return pixel;
}

std::vector<std::string>& HeardDevices()
{
    static std::vector<std::string> heard;
    return heard;
}

TEST_F(PlayerRunTest, OnlyTheVRTestDataLoadsTheTestHeadsetWhichRendersUntilItsPollAnswersQuit)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            xrtestplugin::ResetTestHMD();
            StartPlayer(Bundle());
            Check(GetVRModule() != nullptr, 2, "the module exists without VR");
            Check(GetIVRDevice() == nullptr && GetVRModule()->GetLoadedDeviceName() == "None", 3, "no device");
            Check(!ZorvaEngine::XR::XRSettings::get_enabled(), 5, "scripts read VR as disabled");
            ZorvaRunPlayerLoopStep();
            Check(xrtestplugin::GetTestHMDRecord().initializes == 0, 4, "the test headset never initialised");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");

    const std::string vrBundle = WriteVRTestData(m_Folder);

    EXPECT_EXIT(
        {
            xrtestplugin::ResetTestHMD();
            StartPlayer(vrBundle);
            IVRDevice* device = GetIVRDevice();
            Check(device != nullptr && GetLegacyVRDevice() == device, 2, "the test headset is the device");
            Check(GetVRModule()->GetLoadedDeviceName() == xrtestplugin::kVRDeviceName, 3, "loaded by name");
            Check(device->IsActive() && device->GetEnabled(), 4, "rendering to it from the start");
            Check(GetTargetFrameRate() == int32_t(xrtestplugin::kVRRefreshRate), 5, "the headset's rate");
            using ZorvaEngine::XR::XRDevice;
            XRDevice::add_deviceLoaded(XRDevice::DeviceLoadedHandler::FromLambda<XRDevice::DeviceLoadedHandler>(
                [](Tarvik::String* name) { HeardDevices().push_back(name != nullptr ? name->ToUtf8() : "null"); }));
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            const xrtestplugin::TestHMDRecord record = xrtestplugin::GetTestHMDRecord();
            Check(record.initializes == 1, 6, "initialised once");
            Check(CountEvents(record.events, kVRDeviceEventBeginFrame) == 3 &&
                      CountEvents(record.events, kVRDeviceEventFramePresented) == 3,
                  7, "three frames begun and presented");
            Check(HeardDevices() == std::vector<std::string>{xrtestplugin::kVRDeviceName}, 12,
                  "the scripts heard the loaded device once");
            Check(ZorvaEngine::XR::XRSettings::get_enabled(), 13, "scripts read VR as enabled");
            Check(device->IsActive() && !ZorvaIsEngineShutDown(), 8, "still running");
            xrtestplugin::GetTestHMDScript().quit = true;
            ZorvaRunPlayerLoopStep();
            Check(ZorvaIsEngineShutDown() && s_QuitApplication == 1, 9, "the poll quit the player");
            Check(GetInputManagerPtr() == nullptr || GetInputManager().GetExitCode() == 0, 10, "exit code 0");
            Check(xrtestplugin::GetTestHMDRecord().shutdowns == 1, 11, "the headset shut down");
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "\\[VRDevice\\] Successfully created device ZorvaTestHMD\\.");
}

// Making the graphics device asks the loaded headset for its adapter, once, naming the device being made; a
// plug-in whose adapter callback answers 0 has the player warn when rendering to it starts, and it renders anyway.
TEST_F(PlayerRunTest, AHeadsetWhoseAdapterCallbackAnswersZeroHasThePlayerWarnAndRenderAnyway)
{
    const std::string vrBundle = WriteVRTestData(m_Folder);
    EXPECT_EXIT(
        {
            xrtestplugin::ResetTestHMD();
            xrtestplugin::GetTestHMDScript().graphicsAdapterCallback = true;
            xrtestplugin::GetTestHMDScript().adapter = 0;
            StartPlayer(vrBundle);
            const xrtestplugin::TestHMDRecord record = xrtestplugin::GetTestHMDRecord();
            Check(record.adapterQueries == std::vector<intptr_t>{intptr_t(GetGfxDeviceRenderer())}, 2,
                  "asked once, for the device being made");
            IVRDevice* device = GetIVRDevice();
            Check(device != nullptr && device->IsActive(), 3, "rendering to the headset anyway");
            ZorvaRunPlayerLoopStep();
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "If your machine has multiple graphics adapters, Zorva may have created a WindowContext on the wrong "
        "adapter\\. If you experience a black screen when playing, please restart the Editor\\.");
}

// Each eye sees its half of the stereo sample through the headset's projections (the left eye the red half, the
// right eye the blue one), and the player mirrors both eyes side by side onto the screen it saves.
TEST_F(PlayerRunTest, TheVRTestDataMirrorsTheRedLeftEyeAndTheBlueRightEyeOfTheStereoSample)
{
    using namespace xr_stereo_sample_scene;
    const std::string vrBundle = WriteVRTestData(m_Folder);
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", vrBundle, "-frames", "5", "-scene", kSceneName,
                    "-screenshot", m_Folder.Path("eyes.png"), "-documents", m_Folder.Path("Documents"), "-library",
                    m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
                   status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_NE(std::string::npos, output.find("[VRDevice] Successfully created device ZorvaTestHMD."));
    ExpectEyesSideBySide(m_Folder.Path("eyes.png"));

    // In the player itself, each eye texture holds its one colour: at a quarter and three quarters of its width.
    m_StartScene = kSceneName;
    EXPECT_EXIT(
        {
            xrtestplugin::ResetTestHMD();
            StartPlayer(vrBundle, false);
            IVRDevice* device = GetIVRDevice();
            Check(device != nullptr && device->IsActive(), 2, "rendering to the headset");
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(EyePixel(*device, 0, 4) == kRed && EyePixel(*device, 0, 4 * 3) == kRed, 3, "the left eye red");
            Check(EyePixel(*device, 1, 4) == kBlue && EyePixel(*device, 1, 4 * 3) == kBlue, 4, "the right eye blue");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// With the splash on, the headset shows it first: its grey background in both eyes, with the logo's quad straight
// ahead, while the first scene waits; when it ends the first scene activates and the eyes show it.
TEST_F(PlayerRunTest, TheHeadsetShowsTheSplashThenTheFirstSceneActivates)
{
    using namespace xr_stereo_sample_scene;
    const std::string vrBundle = WriteVRTestData(m_Folder, true);
    m_StartScene = kSceneName;
    EXPECT_EXIT(
        {
            xrtestplugin::ResetTestHMD();
            StartPlayer(vrBundle, false);
            ZorvaUseFixedFrameStep(0.5);
            VRDevice* device = GetLegacyVRDevice();
            Check(device != nullptr, 2, "the test headset is the device");
            Check(device->IsActive(), 13, "rendering to the headset");
            Check(device->GetSplashScreen() != nullptr, 3, "the first-scene load made the headset's splash");
            const auto grey = [](const Pixel& p) {
                return std::abs(int(p[0]) - 77) <= 2 && p[0] == p[1] && p[1] == p[2];
            };
            for (int frame = 0; frame < 4; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(device->GetSplashScreen() != nullptr, 4, "still showing after 1.5 s");
            Check(GetSceneManager().GetActiveScene() == nullptr ||
                      GetSceneManager().GetActiveScene()->GetName() != kSceneName,
                  5, "the first scene is held back");
            // Each eye sees its own half of the view, so the quad straight ahead lies at the inner edge of both.
            Check(grey(EyePixel(*device, 0, 1)) && grey(EyePixel(*device, 1, 15)), 6,
                  "the splash background at the eyes' outer edges");
            Check(!grey(EyePixel(*device, 0, 15)) && !grey(EyePixel(*device, 1, 1)), 8,
                  "the quad at the eyes' inner edges");
            for (int frame = 0; frame < 20 && device->GetSplashScreen() != nullptr; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(device->GetSplashScreen() == nullptr, 10, "the splash ended");
            Check(GetSceneManager().GetActiveScene() != nullptr &&
                      GetSceneManager().GetActiveScene()->GetName() == kSceneName,
                  11, "the first scene activated");
            ZorvaRunPlayerLoopStep();
            Check(EyePixel(*device, 0, 4) == kRed && EyePixel(*device, 1, 12) == kBlue, 12, "the eyes show the scene");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
