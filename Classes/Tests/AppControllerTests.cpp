// The application controller with the engine's object model up (no graphics): resignation and activation,
// the deferred start, the frame pump's rate and the rendering-interface choice.

#include "Classes/AppDelegateListener.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/ZorvaAppController.h"
#include "Metal/MTLDevice.h"
#include "Metal/MTLFramework.h"
#include "PlatformDependent/iPhonePlayer/NotificationHolders.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "iOS/ApplicationMain.h"
#include "iOS/Bundle.h"
#include "iOS/CrashReportKit.h"
#include "iOS/Device.h"
#include "iOS/DisplayLink.h"
#include "iOS/EAGLContext.h"
#include "iOS/NotificationCenter.h"
#include "iOS/RunLoop.h"
#include "iOS/UserDefaults.h"
#include "iOS/View.h"
#include "iOS/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern MessageIdentifier kOnApplicationPause;

namespace
{
// Pause messages in the order they were delivered. It lives at file level because the witness's
// callback is static; SetUp empties it, and a test that loops over cases has to empty it between
// them.
std::vector<std::string> s_ShellPauses;
} // namespace

// Records the application-pause messages that reach a game object. The class callback fires for
// instances of this component, so the fixture attaches one to an object of its own.
class ShellPauseWitness : public Component
{
    ZORVA_DECLARE_OBJECT(ShellPauseWitness, Component)
public:
    ShellPauseWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Runs through the class registration below, which hooks OnPause to the message before a test
    // makes an instance.
    static void InitializeClass()
    {
        MessageHandler::Get().SetClassMessageCallback(TypeOf<ShellPauseWitness>(), kOnApplicationPause, &OnPause,
                                                      nullptr);
    }

private:
    static void OnPause(Object*, int, MessageData& data)
    {
        // The message carries one bool: true on pausing, false on resuming.
        s_ShellPauses.push_back(data.GetData<bool>() ? "pause" : "resume");
    }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(ShellPauseWitness, 915202, kTypeNoFlags, &ShellPauseWitness::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(ShellPauseWitness)

namespace
{
// Counts the repaints of resignation and of the deferred start, without a display.
class CountingController : public ZorvaAppController
{
public:
    // The root view the launch makes: the snapshot shows it.
    CountingController() : m_Root(ios::Rect{0.0, 0.0, 375.0, 667.0}) { m_RootView = &m_Root; }
    // Counts first and then runs the real repaint, so the controller's own behaviour stays under
    // test.
    void repaint() override
    {
        ++repaints;
        ZorvaAppController::repaint();
    }
    // The start itself needs graphics and the player data: counted here instead.
    void startZorva() override
    {
        ++starts;
        // Marks the engine as started, as later activations must find it; otherwise they would ask
        // for another start.
        GetShellFlags().engineStarted = true;
    }
    int repaints = 0;
    int starts = 0;

private:
    ios::View m_Root;
};

// Gives each test a running, unpaused player with its own player settings and build settings in
// the manager slots, and a witness object that hears pause messages. Tests make their controllers
// as locals, while the shell flags and manager slots are global and are put back in TearDown.
class AppControllerTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Preferences go to a file in the temporary folder, so a test does not write to the real
        // ones.
        ios::UserDefaults::SetStandardPath(m_Folder.Path("player.prefs"));
        m_Settings = CreateObjectFromCode<PlayerSettings>(kDefaultAwakeFromLoad);
        // Remembered before the slot is overwritten, so that TearDown can put it back.
        m_PreviousSettings = GetManagerPtrFromSlot(ManagerContext::kPlayerSettings);
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_Settings);
        // Pause and focus change only while build settings exist.
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        SetPlayerPauseState(kPlayerRunning);
        GetShellFlags() = {};
        // Most tests begin after the engine's start; the test of the deferred start clears the
        // flags again.
        GetShellFlags().engineStarted = true;
        m_Witness = &NewGameObject("Witness");
        AddComponent<ShellPauseWitness>(*m_Witness);
        // Events still pending from the set-up are delivered now and the record emptied after it,
        // so a test sees only the messages it causes itself. The other order would leave them in
        // the record.
        DeliverIosPlatformEvents();
        s_ShellPauses.clear();
        ios::RunLoop::Main().Reset();
    }
    void TearDown() override
    {
        ios::RunLoop::Main().Reset();
        SetPlayerPauseState(kPlayerRunning);
        DestroyGameObject(*m_Witness);
        // Each slot is given its old value or null before its object is deleted, so no slot points
        // at a deleted object.
        SetManagerInSlot(ManagerContext::kPlayerSettings, m_PreviousSettings);
        DeleteObjectAndUnregister(m_Settings);
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        GetShellFlags() = {};
        // Default handlers replace any that were set during the test, before the engine harness
        // goes down.
        ZorvaSetShellHandlers(ZorvaShellHandlers());
        EngineTest::TearDown();
    }
    static Object* GetManagerPtrFromSlot(int slot) { return GetManagerBySlot(slot); }
    // The main queue's blocks (snapshot creation and removal) run.
    static void Turn() { ios::RunLoop::Main().RunOnce(0.0); }

    TemporaryFolder m_Folder;
    PlayerSettings* m_Settings = nullptr;
    BuildSettings* m_Build = nullptr;
    Object* m_PreviousSettings = nullptr;
    GameObject* m_Witness = nullptr;
};
} // namespace

// Each case takes a fresh controller through resignation, a turn of the main queue, activation and
// another turn, checking pause state, focus, repaints and snapshot on the way. The messages are
// compared at the end, once all deliveries are done.
TEST_F(AppControllerTest, ResignationPausesWhatItMayAndActivationResumesOnlyWhatTheShellPaused)
{
    struct Case
    {
        const char* name;
        // Whether something other than the shell had paused the player first. Activation must then
        // leave it paused.
        bool pausedBefore;
        // Written to the background behaviour setting. With 0 and 1 resignation pauses the player;
        // with 2 it keeps running, without repaint, snapshot or message.
        int32_t background;
        // Activates before the main queue has turned, so the snapshot queued by the resignation
        // must not be left showing.
        bool activateBeforeSnapshot;
        int repaints;
        bool pausedAfterResign;
        bool snapshot;
        bool pausedAfterActivation;
        // What the witness should have heard, compared without regard to order.
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"running", false, 0, false, 1, true, true, false, {"pause", "resume"}},
        {"running, background 1", false, 1, false, 1, true, true, false, {"pause", "resume"}},
        {"quick return", false, 0, true, 1, true, false, false, {"pause", "resume"}},
        {"already paused", true, 0, false, 0, true, false, true, {}},
        {"background 2", false, 2, false, 0, false, false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingController controller;
        m_Settings->iosAppInBackgroundBehavior = c.background;
        SetPlayerPauseState(c.pausedBefore ? kPlayerPaused : kPlayerRunning);
        // Focus starts on, so the check after resignation shows a real change.
        SetPlayerFocus(true, false);
        controller.applicationWillResignActive();
        EXPECT_FALSE(IsPlayerFocused());
        EXPECT_TRUE(GetShellFlags().inactive);
        EXPECT_EQ(c.repaints, controller.repaints);
        EXPECT_EQ(c.pausedAfterResign, ZorvaIsPausedState());
        if (c.activateBeforeSnapshot)
            controller.applicationDidBecomeActive();
        // The snapshot is made by a block on the main queue, so before this turn there is nothing
        // to check.
        Turn();
        EXPECT_EQ(c.snapshot, controller.snapshotView() != nullptr);
        // The pause message comes with the next step's platform events, once.
        DeliverIosPlatformEvents();
        if (!c.activateBeforeSnapshot)
            controller.applicationDidBecomeActive();
        // Removing the snapshot is queued as well; the view is gone only after this turn.
        Turn();
        EXPECT_EQ(nullptr, controller.snapshotView());
        EXPECT_FALSE(GetShellFlags().inactive);
        EXPECT_TRUE(IsPlayerFocused());
        EXPECT_EQ(c.pausedAfterActivation, ZorvaIsPausedState());
        // Delivered twice on purpose: a message that was queued twice or not taken off the queue
        // would show up as an extra entry.
        DeliverIosPlatformEvents();
        DeliverIosPlatformEvents();
        // Each message once; a quick return sends its resume at once, before the queued pause is delivered.
        std::sort(s_ShellPauses.begin(), s_ShellPauses.end());
        // The case is const, so its list is copied before sorting.
        std::vector<std::string> expected = c.messages;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, s_ShellPauses);
        s_ShellPauses.clear();
        SetPlayerPauseState(kPlayerRunning);
    }
}

// Activation only queues the start, so two activations in a row could queue it twice. The test
// counts the starts after the queue has run, then calls the real start on an engine that is
// already marked as started.
TEST_F(AppControllerTest, TwoActivationsBeforeTheDeferredStartStartOnceAndALaterStartIsReported)
{
    // Clears engineStarted, which SetUp had turned on; without this no activation would ask for a
    // start.
    GetShellFlags() = {};
    CountingController controller;
    controller.applicationDidBecomeActive();
    controller.applicationDidBecomeActive();
    EXPECT_EQ(0, controller.starts); // on the next turn of the run loop
    Turn();
    // A second turn gives a wrongly repeated start the chance to run before the count is checked.
    Turn();
    EXPECT_EQ(1, controller.starts);
    controller.applicationDidBecomeActive();
    Turn();
    EXPECT_EQ(1, controller.starts);
    LogCapture log;
    // The qualified name bypasses the counting override and reaches the base class's start, which
    // finds engineStarted set and logs the message.
    controller.ZorvaAppController::startZorva();
    EXPECT_EQ(1, log.Count("[ZorvaAppController startZorva:] called after Zorva has been initialized"));
}

// One display link lives through all cases while the target and the processor count change. The
// expected rate is the target held to 60, so 120 gives 60, and -1 gives 30.
TEST_F(AppControllerTest, DisplayLinkRateFollowsTheTargetFrameRateUpToTheScreensMaximum)
{
    struct Case
    {
        int32_t target;
        int processors;
        int preferred;
        // Expected true only in the rows with a rate of 60 and more than one processor. The first
        // two rows both set 120 and differ only in processors, so the answer has to follow the
        // count even when the target stays the same.
        bool inputPump;
    };
    const Case cases[] = {
        {120, 2, 60, true}, {120, 1, 60, false}, {60, 4, 60, true}, {30, 2, 30, false}, {-1, 2, 30, false},
    };
    // Kept for the restore at the end, and copied for each case so that only the processor count
    // differs from the host.
    const ios::DeviceFacts host = ios::GetDeviceFacts();
    CountingController controller;
    // Without a target the link starts at 30, the same rate that the last case returns to.
    SetTargetFrameRate(-1);
    controller.createDisplayLink();
    ASSERT_NE(nullptr, controller.zorvaDisplayLink());
    EXPECT_EQ(30, controller.zorvaDisplayLink()->preferredFramesPerSecond());
    for (const Case& c : cases)
    {
        ios::DeviceFacts facts = host;
        facts.processorCount = c.processors;
        // Set before the target, so the device already has this case's processor count when the
        // engine's listener runs.
        ios::SetDeviceFacts(facts);
        // Scripts setting the target reach the display link through the engine's listener.
        SetTargetFrameRate(c.target);
        EXPECT_EQ(c.preferred, controller.zorvaDisplayLink()->preferredFramesPerSecond()) << c.target;
        EXPECT_EQ(c.inputPump, controller.inputPumpEnabled()) << c.target << " on " << c.processors;
    }
    ios::SetDeviceFacts(host);
    // The link goes before the target is reset, so that last change no longer has a link to
    // adjust.
    controller.destroyDisplayLink();
    SetTargetFrameRate(-1);
    EXPECT_EQ(nullptr, controller.zorvaDisplayLink());
}

// Runs the real choice for lists of build codes against a device with Metal, without a default
// device and without the framework, and checks which objects were kept. Every round ends with a
// release, since choosing again over a made choice asserts.
TEST_F(AppControllerTest, InterfaceChoiceTakesTheFirstBuildInterfaceThatMakesAContext)
{
    // Drops a choice left by an earlier test; the first check needs none to have been made.
    ZorvaReleaseRenderingAPI();
    CountingController controller;
    {
        LogCapture log;
        EXPECT_EQ(0, controller.renderingAPI());
        EXPECT_EQ(1,
                  log.Count("[ZorvaAppController renderingAPI] called before [ZorvaAppController selectRenderingApi]"));
    }
    BuildSettings* build = m_Build;
    enum Metal
    {
        kMetalDevice,   // the Metal layer's default device
        kNoDevice,      // the framework without a default device
        kNoFramework,   // no Metal framework bundle
    };
    struct Case
    {
        // Build setting codes in order of preference: 8, 11 and 16 stand for interfaces 2, 3 and
        // 4.
        std::vector<int32_t> graphicsAPIs;
        Metal metal;
        // The interface value, not the build code. {16, 11} gives 4 with a device and 3 without
        // one, while {8, 11} gives 2 even where Metal works, because the list does not name it.
        int32_t selected;
    };
    // 5 is no interface of this platform, so OpenGL ES 2 is tried.
    const Case cases[] = {{{16, 11}, kMetalDevice, 4}, {{16, 11}, kNoDevice, 3}, {{16, 11}, kNoFramework, 3},
                          {{5}, kMetalDevice, 2},      {{}, kMetalDevice, 2},     {{8, 11}, kMetalDevice, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case selecting " << c.selected << ", Metal " << int(c.metal));
        MTLDeviceFacts facts;
        // In the case without a framework the device facts still say present, so only the missing
        // bundle can make Metal fail.
        facts.present = c.metal != kNoDevice;
        MTLSetDeviceFacts(facts);
        if (c.metal == kNoFramework)
            ios::WithdrawFramework(kMTLFrameworkPath);
        build->m_GraphicsAPIs.clear();
        for (int32_t api : c.graphicsAPIs)
            build->m_GraphicsAPIs.push_back(api);
        controller.selectRenderingAPI();
        EXPECT_EQ(c.selected, controller.renderingAPI());
        if (c.selected == 4)
        {
            EXPECT_NE(nullptr, ZorvaGetMetalDevice());
            // Metal is first in its list, so the choice stops there and no context is made.
            EXPECT_EQ(nullptr, ZorvaGetEAGLContext());
            EXPECT_TRUE(static_cast<ios::FrameworkBundle*>(ZorvaGetMetalBundle())->isLoaded());
        }
        else
        {
            EXPECT_EQ(nullptr, ZorvaGetMetalDevice());
            // Asserted rather than expected, because the next line reads the context.
            ASSERT_NE(nullptr, ZorvaGetEAGLContext());
            EXPECT_EQ(c.selected, ZorvaGetEAGLContext()->API());
            // A framework without a device was loaded, asked and unloaded again.
            if (c.metal == kNoDevice)
            {
                ASSERT_NE(nullptr, ios::BundleWithPath(kMTLFrameworkPath));
                EXPECT_FALSE(ios::BundleWithPath(kMTLFrameworkPath)->isLoaded());
            }
        }
        // The choice goes first, then the frameworks and device facts return to their defaults, so
        // the next case starts with nothing withdrawn.
        ZorvaReleaseRenderingAPI();
        ios::RestoreFrameworks();
        MTLResetDeviceFacts();
    }
}

// Checks the exact map posted for an opened URL, with and without a source application, then the
// answer to a remote notification. An entry that was not passed must be missing from the map, not
// present and empty.
TEST_F(AppControllerTest, OpenedURLsPostOnlyTheEntriesTheyCarryAndAFetchIsAnsweredWithNoNewData)
{
    CountingController controller;
    std::vector<std::map<std::string, std::string>> posted;
    // Only its address matters: it identifies the observer when adding and removing. The observer
    // holds a reference to the local list, so it has to be removed before the test ends.
    int token = 0;
    ios::NotificationCenter::Default().AddObserver(&token, kZorvaOnOpenURL,
                                                   [&](const ios::Notification& n) { posted.push_back(n.userInfo); });
    const std::string source = "com.example.mail";
    EXPECT_TRUE(controller.openURL("zorva://level/3", nullptr, nullptr));
    EXPECT_TRUE(controller.openURL("zorva://level/4", &source, nullptr));
    ios::NotificationCenter::Default().RemoveObserver(&token);
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ((std::map<std::string, std::string>{{"url", "zorva://level/3"}}), posted[0]);
    EXPECT_EQ((std::map<std::string, std::string>{{"sourceApplication", source}, {"url", "zorva://level/4"}}),
              posted[1]);
    // A value the handler is not expected to give, so a handler that was never called shows up as
    // a failure.
    int answer = -1;
    ios::PropertyValue payload;
    ASSERT_TRUE(ios::ParsePropertyList("<plist><dict><key>aps</key><string>x</string></dict></plist>", payload));
    controller.didReceiveRemoteNotification(payload, [&](int result) { answer = result; });
    // 1 is the platform's fetch result for no new data.
    EXPECT_EQ(1, answer);
    controller.didReceiveRemoteNotification(payload); // no handler: nothing to call
    // Both notifications are kept, the one without a handler too. The list outlives the
    // controller, so it is cleared afterwards.
    EXPECT_EQ(2u, ZorvaReceivedRemoteNotifications().size());
    ZorvaClearReceivedNotifications();
    // 30 is 2 + 4 + 8 + 16, the mask of all four interface orientations, answered here for a null
    // window.
    EXPECT_EQ(30u, controller.supportedInterfaceOrientationsForWindow(nullptr));
}

// Records both notifications in one list, in posting order, so index 0 is the launch and index 1
// the background session.
TEST_F(AppControllerTest, LaunchOptionsAndBackgroundSessionsReachObserversWithTheControllerAsSender)
{
    CountingController controller;
    std::vector<ios::Notification> posted;
    // One address observes both names, and a single removal takes both away.
    int token = 0;
    for (const char* name : {kZorvaWillFinishLaunchingWithOptions, kZorvaHandleEventsForBackgroundURLSession})
        ios::NotificationCenter::Default().AddObserver(&token, name,
                                                       [&](const ios::Notification& n) { posted.push_back(n); });
    const ios::LaunchOptions options = {{ios::kApplicationLaunchOptionsURLKey, "zorva://level/7"}};
    EXPECT_TRUE(controller.applicationWillFinishLaunching(options));
    int completions = 0;
    // The completion handler is to travel in the notification's handlers, keyed by the session's
    // identifier, with nothing in userInfo.
    controller.handleEventsForBackgroundURLSession("com.zorva.downloads", [&] { ++completions; });
    ios::NotificationCenter::Default().RemoveObserver(&token);
    ASSERT_EQ(2u, posted.size());
    EXPECT_EQ(&controller, posted[0].object);
    EXPECT_EQ(options, posted[0].userInfo);
    EXPECT_EQ(&controller, posted[1].object);
    // Asserted because the handler is looked up by this key below, where a missing entry would
    // throw.
    ASSERT_EQ(1u, posted[1].handlers.count("com.zorva.downloads"));
    EXPECT_TRUE(posted[1].userInfo.empty());
    // The observer that handles the session's events calls the handler once they are done.
    EXPECT_EQ(0, completions);
    posted[1].handlers.at("com.zorva.downloads")();
    EXPECT_EQ(1, completions);
}

// Masks have one bit per orientation, 1 shifted left by its value: portrait is 1 and gives 2, and
// orientation 4 gives 16.
TEST_F(AppControllerTest, WindowOrientationsAreTheRootControllersJoinedWithTheComingStatusBarOrientation)
{
    CountingController controller;
    ios::Window window(ios::Rect{0.0, 0.0, 375.0, 667.0});
    // A window without a root controller gets the full mask, as a null window does.
    EXPECT_EQ(30u, controller.supportedInterfaceOrientationsForWindow(&window));
    struct PortraitOnly : ios::ViewController
    {
        unsigned supportedInterfaceOrientations() const override { return 2u; }
    } portrait;
    window.setRootViewController(&portrait);
    EXPECT_EQ(2u, controller.supportedInterfaceOrientationsForWindow(&window));
    // The announced orientation is added to the root's mask, so 2 becomes 18 although the root
    // itself allows only portrait.
    controller.willChangeStatusBarOrientation(4);
    EXPECT_EQ(2u | 16u, controller.supportedInterfaceOrientationsForWindow(&window));
    // The controller is declared after the window and so destroyed first; clearing the root keeps
    // the window from pointing at it.
    window.setRootViewController(nullptr);
}

// Needs no fixture, as it compares plain strings first and then starts the shell runtime once with
// redirected folders.
TEST(ShellEntry, SystemVersionFlagsCompareTheEmulatedVersionNumberByNumber)
{
    struct Case
    {
        const char* system;
        const char* version;
        bool atLeast;
    };
    // 13.10 is above 13.9 because 10 and 9 are compared as numbers, not as text. A missing part
    // counts as 0, so 11 reaches 11.0, and an empty version does not reach 9.1.
    const Case cases[] = {{"13.0", "9.1", true},  {"9.0", "9.1", false},     {"9.1", "9.1", true},
                          {"11", "11.0", true},   {"10.3.3", "11.0", false}, {"13.10", "13.9", true},
                          {"9.1.1", "9.1", true}, {"", "9.1", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.atLeast, ZorvaSystemVersionAtLeast(c.system, c.version)) << c.system << " vs " << c.version;
    // The device stand-in emulates 13.0 unless the host sets ZORVA_SYSTEM_VERSION.
    if (std::getenv("ZORVA_SYSTEM_VERSION") == nullptr)
    {
        EXPECT_EQ("13.0", ios::ReadHostDeviceFacts().systemVersion);
    }
    // The shell's start enables crash reports: they go to a temporary caches folder, and the test
    // program's own signal handlers come back afterwards.
    TemporaryFolder caches;
    // The current folders are copied into strings before they are replaced, so they can be set
    // again below; a null bundle path becomes an empty string.
    const std::string bundle = GetApplicationBundlePath() ? GetApplicationBundlePath() : "";
    const std::string documents = GetDocumentsDirectory(), library = GetLibraryDirectory(), hostCaches = GetCachesDirectory();
    SetHostFolders({bundle.c_str(), documents.c_str(), library.c_str(), caches.Path().c_str()});
    ZorvaInitShellRuntime();
    // Crash reports are turned off while the temporary caches folder is still set, before the real
    // one returns.
    ios::CrashReportKit::Shared().Disable();
    SetHostFolders({bundle.c_str(), documents.c_str(), library.c_str(), hostCaches.c_str()});
    // The flag from the shell's start must agree with a fresh comparison, whichever version the
    // host emulates.
    EXPECT_EQ(ZorvaSystemVersionAtLeast(ios::GetDeviceFacts().systemVersion.c_str(), "11.0"),
              ZorvaOSVersionAtLeast11_0());
    // The console route to the system log is the program's; the other tests keep the default.
    SetConsoleLogCallback(nullptr);
}
