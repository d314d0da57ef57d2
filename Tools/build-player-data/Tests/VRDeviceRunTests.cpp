// The VR module in the player: the sample data enables no VR device, so none is made; the VR test data enables
// the test plug-in's "ZorvaTestHMD", which the player loads at start, renders to in every frame and quits with
// once its poll answers so.

#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRModule.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/Player.h"
#include "ScriptAPI/VR/XRSettings.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

namespace
{
size_t CountEvents(const std::vector<xrtestplugin::TestHMDEvent>& events, int32_t code)
{
    size_t count = 0;
    for (const xrtestplugin::TestHMDEvent& event : events)
        count += event.code == code ? 1 : 0;
    return count;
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

    const std::string vrBundle = m_Folder.Path("VRBundle");
    EXPECT_EXIT(
        {
            PlayerInitRuntime();
            InitializeEngine();
            const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", vrBundle,
                                            "m_ShowZorvaSplashScreen 0\n", {}, false, true);
            CleanupEngine();
            PlayerCleanupRuntime();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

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
} // namespace
