// The VR device definitions and the VR module: which definitions the build keeps, the start-up list with
// "-vrmode", loading and unloading with the saved render scales and the target frame rate, requested loads, and
// the scripts told of a loaded device; on the test plug-in's "ZorvaTestHMD" and a second device made from it.

#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Modules/VR/VRModule.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/Player.h"
#include "ScriptAPI/VR/XRSettings.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"
#include "artifacts/iOS/codegenerator/VRScriptingClasses.h"

#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace vrtest;
using xrtestplugin::GetTestHMDRecord;
using xrtestplugin::GetTestHMDScript;
using xrtestplugin::kVRDeviceName;

// Its definition is a copy of the test plug-in's with other names, so loading either device counts
// in the same GetTestHMDRecord() and obeys the same GetTestHMDScript().
constexpr const char* kOtherDevice = "OtherHMD";

// Only the two names differ from the test plug-in's definition; its callbacks and other values
// stay, so the result can be loaded like the real one.
VRDeviceDefinition Named(const char* name, const char* product = "")
{
    VRDeviceDefinition definition = xrtestplugin::MakeTestHMDDefinition();
    // strncpy writes no terminator when a name fills its count, so the zero in the last byte has
    // to come from this clearing. A longer name is cut, not overrun.
    std::memset(definition.deviceName, 0, sizeof(definition.deviceName));
    std::memset(definition.productName, 0, sizeof(definition.productName));
    std::strncpy(definition.deviceName, name, sizeof(definition.deviceName) - 1);
    std::strncpy(definition.productName, product, sizeof(definition.productName) - 1);
    return definition;
}

// Copies into standard strings so that gtest can compare the list with an expected vector and
// print both on failure.
std::vector<std::string> Names(const dynamic_array<core::string>& names)
{
    std::vector<std::string> text;
    for (const core::string& name : names)
        text.push_back(name.c_str());
    return text;
}

// The order matters: the module tries the names from first to last.
dynamic_array<core::string> List(std::initializer_list<const char*> names)
{
    dynamic_array<core::string> list(kMemVR);
    for (const char* name : names)
        list.push_back(core::string(name));
    return list;
}

// Each case registers its definitions in order, then checks both the kept list and one lookup,
// since the two could disagree.
TEST(VRDeviceRegistryTest, TheBuildKeepsOnlyEnabledNamesAndTheLastRegistrationOfANameWins)
{
    // A plain TEST has no fixture to start the engine, so this comes before any use of the
    // registry.
    enginetest::StartEngine();
    struct Case
    {
        // Names the build allows. Case is ignored: "Cardboard" here keeps a definition registered
        // as "cardboard".
        std::vector<const char*> enabled;
        std::vector<VRDeviceDefinition> registered;
        // Registered device and product names in order.
        std::vector<std::string> kept;
        const char* lookup;
        const char* found; // product name of the lookup's answer; null: none
    };
    // In the fourth case "vuforia" counts as the same name as "Vuforia": the first entry goes and
    // the new one joins the end, giving Other, vuforia, and the lookup answers "second". "None"
    // gets no special treatment: with nothing enabled it is dropped like any other name.
    const Case cases[] = {
        {{"Cardboard"}, {Named("cardboard", "c")}, {"cardboard/c"}, "CARDBOARD", "c"},
        {{}, {Named("cardboard", "c"), Named("None", "None")}, {}, "cardboard", nullptr},
        {{}, {}, {}, "None", nullptr},
        {{"Vuforia", "Other"},
         {Named("Vuforia", "first"), Named("Other", "o"), Named("vuforia", "second")},
         {"Other/o", "vuforia/second"},
         "Vuforia",
         "second"},
        {{"Other"}, {Named("Vuforia", "v")}, {}, "Vuforia", nullptr},
    };
    for (const Case& c : cases)
    {
        // A new scope for each case. The second case expects an empty list although the first kept
        // "cardboard", so no definition may carry over.
        BuildSettingsScope build(c.enabled);
        for (const VRDeviceDefinition& definition : c.registered)
            GetVRPluginInterface().RegisterVRDevice(&definition);
        std::vector<std::string> kept;
        for (const VRDeviceDefinition& definition : GetVRDeviceRegistry().GetDefinitions())
            kept.push_back(std::string(definition.deviceName) + "/" + definition.productName);
        EXPECT_EQ(c.kept, kept) << c.lookup;
        const VRDeviceDefinition* found = FindVRDeviceDefinition(core::string(c.lookup));
        // Null on either side becomes "none" first, because building a std::string from a null
        // pointer is undefined.
        EXPECT_EQ(c.found != nullptr ? std::string(c.found) : std::string("none"),
                  found != nullptr ? std::string(found->productName) : std::string("none"))
            << c.lookup;
    }
}

TEST(VRDeviceRegistryTest, PluginsFindTheInterfaceByItsIdentifierAndItsDeviceEntriesNeedADevice)
{
    enginetest::StartEngine();
    const PluginInterfaceTable* plugins = GetPluginInterfaceTable();
    ASSERT_NE(nullptr, plugins);
    // The cast cannot check what the lookup returned, so the address must match the known
    // interface before anything is called through it; the assertion ends the test otherwise.
    const auto* table = static_cast<const VRPluginInterface*>(
        plugins->FindInterfaceByWords(0x3C1FEEFF22F14E65ull, 0x80CCBA4F19682DF3ull));
    ASSERT_EQ(&GetVRPluginInterface(), table);
    BuildSettingsScope build({kVRDeviceName});
    xrtestplugin::RegisterTestHMD();
    // The lower-case spelling must find the definition registered under kVRDeviceName.
    EXPECT_NE(nullptr, FindVRDeviceDefinition(core::string("zorvatesthmd")));
    IVRDevice* previous = GetIVRDevice();
    // The entries below are called with no device set. The previous one is put back at the end
    // because the pointer is shared by the whole process.
    SetIVRDevice(nullptr);
    EXPECT_FALSE(table->HasDeviceCapabilities(0));
    // There is no result to check here: the call just has to return when no device is set.
    table->RequestEyeTextureRecreation();
    EXPECT_FALSE(XRSettings_CUSTOM_get_enabled());
    SetIVRDevice(previous);
}

// Gives each test no current device, a known frame rate, recorded graphics and a new VR module,
// and afterwards puts back what it found.
class VRModuleTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        vrtest::ResetFrameBufferHMD();
        m_PreviousDevice = GetIVRDevice();
        SetIVRDevice(nullptr);
        m_FrameRate = GetTargetFrameRate();
        // 30 differs from the test device's 60, so a load that changes the rate and an unload that
        // restores it both show.
        SetTargetFrameRate(30);
        m_Gfx = std::make_unique<RecordingGfxScope>();
        // A module of its own, as the engine makes it at start.
        DestroyVRModule();
        CreateVRModule();
    }
    void TearDown() override
    {
        // The module goes first, while the graphics, build and command-line scopes it worked with
        // still exist. A new one takes its place so that GetVRModule() still answers afterwards.
        DestroyVRModule();
        CreateVRModule();
        m_Build.reset();
        m_CommandLine.reset();
        m_Gfx.reset();
        // Comes after the module is gone, so that a rate put back by an unload cannot overwrite
        // this one.
        SetTargetFrameRate(m_FrameRate);
        SetIVRDevice(m_PreviousDevice);
        xrtestplugin::ResetTestHMD();
        ZorvaEngine::XR::XRDevice::DeviceLoadedEvent = nullptr; // no handler outlives its test
        EngineTest::TearDown();
    }

    // The build's enabled devices and the command line, then what happens before the graphics device exists.
    VRModule& Start(const std::vector<const char*>& enabled, const std::vector<std::string>& arguments = {})
    {
        // Assigning a new scope constructs it before the old one is destroyed, so the old one's
        // clean-up would run after the new settings were made. Emptying both first keeps one of
        // each alive at a time.
        m_CommandLine.reset();
        m_Build.reset();
        m_Build = std::make_unique<BuildSettingsScope>(enabled);
        m_CommandLine = std::make_unique<CommandLineScope>(arguments);
        VRModule& module = *GetVRModule();
        // Registration drops names the build does not enable, so it has to follow the build scope
        // above.
        module.RegisterBuiltinVRDevices();
        xrtestplugin::RegisterTestHMD();
        const VRDeviceDefinition other = Named(kOtherDevice);
        GetVRPluginInterface().RegisterVRDevice(&other);
        // With false the device is created but not initialised. Tests that need it running call
        // EnsureDeviceLoaded() or load again with true.
        module.LoadDeviceFromList(module.GetStartupDeviceList(), false);
        return module;
    }

    IVRDevice* m_PreviousDevice = nullptr;
    int32_t m_FrameRate = 0;
    std::unique_ptr<RecordingGfxScope> m_Gfx;
    // Empty until Start() or the test itself fills it.
    std::unique_ptr<BuildSettingsScope> m_Build;
    std::unique_ptr<CommandLineScope> m_CommandLine;
};

// Built-in devices pass through the same filter as plug-in ones. The last case, with nothing
// enabled, also shows that the earlier cases' devices are gone.
TEST_F(VRModuleTest, TheBuiltInDevicesAreRegisteredWhereTheBuildEnablesThem)
{
    struct Case
    {
        std::vector<const char*> enabled;
        bool cardboard, vuforia;
    };
    const Case cases[] = {{{"cardboard", "Vuforia"}, true, true}, {{"Vuforia"}, false, true}, {{}, false, false}};
    for (const Case& c : cases)
    {
        m_Build.reset();
        m_Build = std::make_unique<BuildSettingsScope>(c.enabled);
        GetVRModule()->RegisterBuiltinVRDevices();
        EXPECT_EQ(c.cardboard, FindVRDeviceDefinition("cardboard") != nullptr) << c.enabled.size();
        EXPECT_EQ(c.vuforia, FindVRDeviceDefinition("Vuforia") != nullptr) << c.enabled.size();
    }
}

TEST_F(VRModuleTest, TheStartupListAndTheDeviceItLoads)
{
    const std::vector<std::string> vrmode = {"-vrmode", "None,,ZorvaTestHMD"};
    struct Case
    {
        std::vector<const char*> enabled;
        std::vector<std::string> arguments;
        std::vector<std::string> list;
        // "None" means that no device is set after loading.
        const char* loaded;
    };
    // The "-vrmode" names come first, without empty entries, then the build's own; duplicates
    // stay. So "None,,ZorvaTestHMD" with ZorvaTestHMD and None enabled gives four names. "None"
    // ends the search only if the build enables it: the second case stops there, the third passes
    // over it and loads ZorvaTestHMD. A build that enables nothing gets just "None".
    const Case cases[] = {
        {{}, vrmode, {"None"}, "None"},
        {{kVRDeviceName, "None"}, vrmode, {"None", kVRDeviceName, kVRDeviceName, "None"}, "None"},
        {{kVRDeviceName}, vrmode, {"None", kVRDeviceName, kVRDeviceName}, kVRDeviceName},
        {{kVRDeviceName}, {"-vrmode", "Unknown"}, {"Unknown", kVRDeviceName}, kVRDeviceName},
        {{kVRDeviceName}, {"-vrmode", ""}, {kVRDeviceName}, kVRDeviceName},
    };
    for (const Case& c : cases)
    {
        // front() needs a non-empty list, so a case must expect at least one name.
        const std::string label = c.list.front() + " of " + std::to_string(c.list.size());
        // Opened before Start() so that messages from creating the device are caught as well as
        // those from initialising it.
        LogCapture log;
        VRModule& module = Start(c.enabled, c.arguments);
        EXPECT_EQ(c.list, Names(module.GetStartupDeviceList())) << label;
        module.EnsureDeviceLoaded();
        EXPECT_EQ(std::string(c.loaded), module.GetLoadedDeviceName().c_str()) << label;
        const bool loads = std::string(c.loaded) != "None";
        EXPECT_EQ(loads, GetIVRDevice() != nullptr) << label;
        if (loads)
        {
            EXPECT_TRUE(GetIVRDevice()->IsActive()) << label;
            EXPECT_EQ(int32_t(xrtestplugin::kVRRefreshRate), GetTargetFrameRate()) << label;
            // The first start chooses the eye textures' layout and says so.
            EXPECT_EQ(std::string("Created eye textures with a \"separate\" layout.  The \"multi-pass\" stereo mode will "
                                  "be used.\n\n[VRDevice] Successfully created device ZorvaTestHMD.\n"),
                      log.Console())
                << label;
            EXPECT_EQ(1, log.Count("Created eye textures")) << label;
            log.Clear();
        }
        else
        {
            EXPECT_EQ(30, GetTargetFrameRate()) << label;
            EXPECT_EQ("", log.Console()) << label;
        }
        // Nothing else is said: unknown names are skipped silently.
        EXPECT_TRUE(log.Entries().empty()) << label;
        // Also readies the next case, which relies on the rate being 30 again and on no device
        // being left.
        module.UnloadDevice();
        EXPECT_EQ(30, GetTargetFrameRate()) << label;
        EXPECT_EQ(nullptr, GetIVRDevice()) << label;
        m_Build.reset();
    }
}

TEST_F(VRModuleTest, OnlyAnInitialisedLoadChangesTheFrameRateAndOnlyItsUnloadPutsTheRateBack)
{
    VRModule& module = Start({kVRDeviceName});
    // Created before graphics, not initialised: unloading leaves the application's rate.
    ASSERT_NE(nullptr, GetIVRDevice());
    EXPECT_FALSE(module.IsDeviceInitialized());
    EXPECT_EQ(30, GetTargetFrameRate());
    module.UnloadDevice();
    EXPECT_EQ(30, GetTargetFrameRate());

    // Initialising saves the current 30 and sets the device's 60; the unload then writes the 30
    // back.
    module.LoadDeviceFromList(List({kVRDeviceName}), true);
    EXPECT_EQ(60, GetTargetFrameRate());
    module.UnloadDevice();
    EXPECT_EQ(30, GetTargetFrameRate());
    // A later created-only load and unload still leave it.
    SetTargetFrameRate(45);
    // 45 is neither the device's rate nor the one saved earlier. If the old saved 30 were still
    // held, this unload would write it and the check would fail.
    module.LoadDeviceFromList(List({kVRDeviceName}), false);
    module.UnloadDevice();
    EXPECT_EQ(45, GetTargetFrameRate());
}

// The scales are remembered by device name, across a load of another device in between.
TEST_F(VRModuleTest, ADeviceLoadedAgainStartsWithTheScalesItWasUnloadedWith)
{
    VRModule& module = Start({kVRDeviceName, kOtherDevice});
    module.LoadDeviceFromList(List({kVRDeviceName}), true);
    GetIVRDevice()->SetRenderScale(1.4f);
    GetIVRDevice()->SetRenderViewportScale(0.5f);
    // Loading replaces the current device without a separate unload, and the scales must be saved
    // on this path too.
    module.LoadDeviceFromList(List({kOtherDevice}), true);
    EXPECT_EQ(std::string(kOtherDevice), GetIVRDevice()->GetDeviceName().c_str());
    // The other device starts at 1.0, not 1.4, so the saved scale belongs to one name and not to
    // the module.
    EXPECT_EQ(1.0f, GetIVRDevice()->GetRenderScale());
    module.LoadDeviceFromList(List({kVRDeviceName}), true);
    // Exact comparison works because the value is stored and set again, not computed.
    EXPECT_EQ(1.4f, GetIVRDevice()->GetRenderScale());
    EXPECT_EQ(0.5f, GetIVRDevice()->GetRenderViewportScale());
}

TEST_F(VRModuleTest, RequestsLoadAtTheNextFrameUnlessTheDeviceCannotBeUnloaded)
{
    VRModule& module = Start({kVRDeviceName, kOtherDevice});
    // This is the first initialise, so the reload below brings the count to 2 with one shutdown.
    module.EnsureDeviceLoaded();
    ASSERT_EQ(std::string(kVRDeviceName), module.GetLoadedDeviceName().c_str());
    {
        LogCapture log;
        module.RequestDeviceLoad(List({kVRDeviceName}), true, true);
        EXPECT_TRUE(module.IsLoadPending());
        // A request is only noted; the frame update carries it out and clears the pending state.
        VRModuleUpdate();
        EXPECT_EQ(1, log.Count("Invalid request to load VR Device ZorvaTestHMD that is already loaded. This might "
                               "cause the device to unload on some device configurations."));
        // Unloaded and loaded again.
        EXPECT_EQ(1, GetTestHMDRecord().shutdowns);
        EXPECT_EQ(2, GetTestHMDRecord().initializes);
        EXPECT_TRUE(GetIVRDevice()->IsActive());
        EXPECT_FALSE(module.IsLoadPending());
    }
    // Without the warning flag the same request says nothing.
    {
        LogCapture log;
        module.RequestDeviceLoad(List({kVRDeviceName}), true, false);
        VRModuleUpdate();
        EXPECT_EQ(0, log.Count("already loaded"));
    }
    // From here the request is refused at once, with a message, and is never pending.
    GetLegacyVRDevice()->GetBlock().cannotBeUnloaded = true;
    LogCapture log;
    module.RequestDeviceLoad(List({kOtherDevice}), true, false);
    EXPECT_FALSE(module.IsLoadPending());
    EXPECT_EQ(1, log.Count("VRDevice ZorvaTestHMD cannot be unloaded on this platform. Requested VRDevice OtherHMD "
                           "will not be loaded."));
    // An update after the refusal must leave the current device in place.
    VRModuleUpdate();
    EXPECT_EQ(std::string(kVRDeviceName), GetIVRDevice()->GetDeviceName().c_str());
}

TEST_F(VRModuleTest, ADeviceBackFromAbsenceIsLoadedAgainAndStartsRendering)
{
    // Set before Start() so that the device is absent from its first initialise on. TearDown
    // resets this shared script.
    GetTestHMDScript().present = false;
    VRModule& module = Start({kVRDeviceName});
    module.EnsureDeviceLoaded();
    ASSERT_NE(nullptr, GetLegacyVRDevice());
    // Enabled and active are separate: an absent device is loaded and enabled but does not render.
    EXPECT_TRUE(GetIVRDevice()->GetEnabled());
    EXPECT_FALSE(GetIVRDevice()->IsActive());
    // Still absent, so this update must not try again. An extra initialise here would make the
    // final count 3 instead of 2.
    VRModuleUpdate();
    EXPECT_FALSE(GetIVRDevice()->IsActive());
    GetTestHMDScript().present = true;
    VRModuleUpdate();
    EXPECT_TRUE(GetIVRDevice()->IsActive());
    EXPECT_EQ(2, GetTestHMDRecord().initializes);
}

TEST_F(VRModuleTest, AFailingInitialisationTriesTheNextName)
{
    GetTestHMDScript().initializes = false;
    // Start() creates without initialising, so both counted calls come from the list below, one
    // for each name.
    VRModule& module = Start({kVRDeviceName, kOtherDevice});
    module.LoadDeviceFromList(List({kVRDeviceName, kOtherDevice}), true);
    // Both names share the test plug-in's initialise: neither loads.
    EXPECT_EQ(nullptr, GetIVRDevice());
    EXPECT_EQ(std::string("None"), module.GetLoadedDeviceName().c_str());
    EXPECT_EQ(2, GetTestHMDRecord().initializes);
    // A failed initialise must not leave the device's rate behind.
    EXPECT_EQ(30, GetTargetFrameRate());
    GetTestHMDScript().initializes = true;
    // "Unknown" has no definition and is passed over, so the search reaches the second name.
    module.LoadDeviceFromList(List({"Unknown", kOtherDevice}), true);
    EXPECT_EQ(std::string(kOtherDevice), module.GetLoadedDeviceName().c_str());
}

TEST_F(VRModuleTest, ThePollAnswerAsksTheApplicationToQuit)
{
    // The frame update passes the device's quit answer to the input manager, so one must be in its
    // slot.
    InputManager* input = CreateObjectFromCode<InputManager>(kDefaultAwakeFromLoad);
    SetManagerInSlot(ManagerContext::kInputManager, input);
    VRModule& module = Start({kVRDeviceName});
    module.EnsureDeviceLoaded();
    VRModuleUpdate();
    EXPECT_FALSE(input->GetShouldQuit());
    GetTestHMDScript().quit = true;
    VRModuleUpdate();
    EXPECT_TRUE(input->GetShouldQuit());
    EXPECT_EQ(0, input->GetExitCode());
    // The slot is emptied before the object is deleted, so that it never points at a destroyed
    // manager.
    SetManagerInSlot(ManagerContext::kInputManager, nullptr);
    DeleteObjectAndUnregister(input);
}

// Adds the script side to the module fixture. The scripting classes are cleaned up both before the
// script scope opens and after it closes, so none built for other scripts are reused.
class VRModuleScriptTest : public VRModuleTest
{
protected:
    void SetUp() override
    {
        VRModuleTest::SetUp();
        if (VRScriptingClasses::IsBuilt())
            VRScriptingClasses::Cleanup();
        m_Scope = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "VR Module Tests", std::initializer_list<const char*>{VRScriptingClasses::kAssembly});
    }
    void TearDown() override
    {
        m_Scope.reset();
        if (VRScriptingClasses::IsBuilt())
            VRScriptingClasses::Cleanup();
        VRModuleTest::TearDown();
    }
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scope;
};

// A function's static list, because the handler's lambda captures nothing and needs somewhere to
// write. It lasts between tests, so its user clears it first.
std::vector<std::string>& HeardDevices()
{
    static std::vector<std::string> heard;
    return heard;
}

TEST_F(VRModuleScriptTest, TheScriptsHearTheLoadedDeviceNameOnceAndReadTheEnabledFlag)
{
    using ZorvaEngine::XR::XRDevice;
    using ZorvaEngine::XR::XRSettings;
    HeardDevices().clear();
    auto* handler = XRDevice::DeviceLoadedHandler::FromLambda<XRDevice::DeviceLoadedHandler>(
        [](Tarvik::String* name) { HeardDevices().push_back(name != nullptr ? name->ToUtf8() : "null"); });
    // Added before the load so that a notice sent too early would be heard as well.
    XRDevice::add_deviceLoaded(handler);
    EXPECT_FALSE(XRSettings::get_enabled());
    VRModule& module = Start({kVRDeviceName});
    module.EnsureDeviceLoaded();
    // Loading alone tells the scripts nothing; the notice waits for the frame update.
    EXPECT_TRUE(HeardDevices().empty());
    VRModuleUpdate();
    // The second update would add another entry if the notice were repeated.
    VRModuleUpdate();
    EXPECT_EQ(std::vector<std::string>{kVRDeviceName}, HeardDevices());
    EXPECT_TRUE(XRSettings::get_enabled());
    XRDevice::remove_deviceLoaded(handler);
    // With its only handler removed, the event is null again.
    EXPECT_EQ(nullptr, XRDevice::DeviceLoadedEvent);
}

TEST_F(VRModuleScriptTest, ALoadedDeviceWithoutAHandlerIsHeardByNoOne)
{
    // Raising the event with no handler must simply return. The update below takes the same path
    // for a real load, and the enabled flag is still set.
    ZorvaEngine::XR::XRDevice::InvokeDeviceLoaded(Tarvik::String::New("x"));
    VRModule& module = Start({kVRDeviceName});
    module.EnsureDeviceLoaded();
    VRModuleUpdate();
    EXPECT_TRUE(ZorvaEngine::XR::XRSettings::get_enabled());
}
} // namespace
