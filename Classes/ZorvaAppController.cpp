/*
 * Carries the application from launch to exit by turning the system's delegate calls into engine
 * start, pause, focus and shutdown, and by passing URLs and notifications to observers and the
 * engine. Start-up has two stages: launching starts the engine without graphics and builds the
 * window, view and main display, then the first activation queues startZorva, which brings up
 * graphics, the first scene and the display link. The flag block links the callbacks, recording
 * whether a start was requested, whether the engine was paused before resigning and whether the
 * application is inactive. Free functions reach the controller through one shared pointer, which
 * may be null.
 */
#include "Classes/ZorvaAppController.h"

#include "Classes/AVKitVideoPlayback.h"
#include "Classes/AppDelegateListener.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UI/ZorvaView.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/NotificationHolders.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "iOS/Device.h"
#include "iOS/DisplayLink.h"
#include "iOS/NotificationCenter.h"
#include "iOS/RunLoop.h"
#include "iOS/Screen.h"
#include "iOS/SystemLog.h"
#include "iOS/View.h"
#include "iOS/ViewController.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
// Set by the constructor and cleared by the destructor; the controller does not belong to this
// pointer.
ZorvaAppController* s_Shared = nullptr;
ZorvaShellFlags s_Flags = {};
// A plain pointer: a subclass's load hook may set it from a static constructor of another unit.
const char* s_ClassName = "ZorvaAppController";

// Console lines also go to the system log while no debugger watches the console.
bool ZorvaConsoleLogHandler(LogType, const char* format, va_list arguments)
{
    // Formatting uses up a va_list, so the copy leaves the caller's list fit for further use.
    va_list copy;
    va_copy(copy, arguments);
    ios::NSLogv(format, copy);
    va_end(copy);
    return true;
}

// Compares dotted version texts number by number: "13.0" is below "13.10".
int CompareVersions(const char* a, const char* b)
{
    // Runs until both texts are used up, and a text that ends early counts as 0 from there: "9"
    // equals "9.0". Comparing "9.1" with "11.0" stops at 9 < 11 and gives -1, where plain text
    // order would say the opposite.
    while (*a != 0 || *b != 0)
    {
        char* endA = nullptr;
        char* endB = nullptr;
        const long x = *a != 0 ? std::strtol(a, &endA, 10) : 0;
        const long y = *b != 0 ? std::strtol(b, &endB, 10) : 0;
        if (x != y)
            return x < y ? -1 : 1;
        // Moves past the number just read. If no digits were found, one character is skipped
        // instead, so the loop always gets closer to the end.
        a = endA != nullptr && endA != a ? endA : a + (*a != 0);
        b = endB != nullptr && endB != b ? endB : b + (*b != 0);
        // Skips the separator, so that the next turn starts at a digit or at the end of the text.
        while (*a != 0 && (*a < '0' || *a > '9'))
            ++a;
        while (*b != 0 && (*b < '0' || *b > '9'))
            ++b;
    }
    return 0;
}
} // namespace

ZorvaAppController* GetAppController()
{
    return s_Shared;
}

ZorvaShellFlags& GetShellFlags()
{
    return s_Flags;
}

const char* ZorvaGetAppControllerClassName()
{
    return s_ClassName;
}

void ZorvaSetAppControllerClassName(const char* name)
{
    // Class names are literals that live for the process.
    s_ClassName = name != nullptr ? name : "ZorvaAppController";
}

void ZorvaRegisterAppControllerClass()
{
    // The system gets a factory instead of an object; the constructor it runs then makes the new
    // controller the shared one.
    ios::RegisterApplicationDelegateClass("ZorvaAppController",
                                          []() -> ios::ApplicationDelegate* { return new ZorvaAppController(); });
}

bool ZorvaSystemVersionAtLeast(const char* systemVersion, const char* version)
{
    // "13.10" is at least "13.9": the first numbers are equal, then 10 beats 9.
    return CompareVersions(systemVersion, version) >= 0;
}

void ZorvaInitShellRuntime()
{
    ZorvaStartCrashReporter();
    const std::string& version = ios::GetDeviceFacts().systemVersion;
    // Worked out once and kept as flags. Until this has run, both version getters below answer
    // false, because the flag block starts zeroed.
    s_Flags.osVersionAtLeast9_1 = ZorvaSystemVersionAtLeast(version.c_str(), "9.1");
    s_Flags.osVersionAtLeast11_0 = ZorvaSystemVersionAtLeast(version.c_str(), "11.0");
    // Every class here answers the calls that older systems lacked: nothing to patch.
    bool readable = false;
    const bool debugger = ios::IsDebuggerAttached(&readable);
    // An unreadable process state is not taken to mean "no debugger": start-up stops here.
    if (!readable)
    {
        std::fprintf(stderr, "Assertion failed: junk == 0\n");
        std::abort();
    }
    if (!debugger)
        SetConsoleLogCallback(&ZorvaConsoleLogHandler);
}

bool ZorvaOSVersionAtLeast9_1()
{
    return s_Flags.osVersionAtLeast9_1;
}

bool ZorvaOSVersionAtLeast11_0()
{
    return s_Flags.osVersionAtLeast11_0;
}

ZorvaAppController::ZorvaAppController()
{
    // Published first, because the handlers registered below are plain functions without an object
    // and find the controller through this pointer.
    s_Shared = this;
    ZorvaSetAppControllerObjects(this, nullptr);
    ZorvaShellHandlers handlers;
    handlers.quitApplication = &ZorvaQuitApplication;
    handlers.destroyDisplayLink = &ZorvaDestroyDisplayLink;
    handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
    handlers.graphicsInitialized = &ZorvaNotifyGfxInited;
    ZorvaSetShellHandlers(handlers);
    SetShellRequestHandler(kShellRequestHomeIndicator, &ZorvaNotifyHideHomeButtonChange);
    SetShellRequestHandler(kShellRequestSystemGestures, &ZorvaNotifyDeferSystemGesturesChange);
}

ZorvaAppController::~ZorvaAppController()
{
    // The display link goes first, so that it cannot call into a controller that is being
    // destroyed.
    destroyDisplayLink();
    // If another controller has been constructed since, it keeps its place as the shared one.
    if (s_Shared == this)
    {
        s_Shared = nullptr;
        ZorvaSetAppControllerObjects(nullptr, nullptr);
    }
}

bool ZorvaAppController::applicationWillFinishLaunching(const ios::LaunchOptions& options)
{
    ZorvaPostAppControllerNotification(kZorvaWillFinishLaunchingWithOptions, options);
    return true;
}

bool ZorvaAppController::applicationDidFinishLaunching(const ios::LaunchOptions& options)
{
    std::printf("-> applicationDidFinishLaunching()\n");
    std::fflush(stdout);
    // A local notification the application was launched for is recorded as received; launch options carry
    // its text.
    const auto launchNotification = options.find(ios::kApplicationLaunchOptionsLocalNotificationKey);
    if (launchNotification != options.end())
        ZorvaRecordLocalNotification({{"alertBody", launchNotification->second}});
    // Asked first, so a launch with orientation notifications already running does not begin them
    // a second time.
    if (!ios::IsGeneratingDeviceOrientationNotifications())
        ios::BeginGeneratingDeviceOrientationNotifications();
    ZorvaStartEngineNoGraphics(GetApplicationBundlePath());
    // The order matters: the API is selected, the view class is then set up for that choice, and
    // only after that is the view created.
    selectRenderingAPI();
    ZorvaRenderingView::InitializeForAPI(ZorvaSelectedRenderingAPI());
    const ios::Screen* screen = ios::Screen::mainScreen();
    m_Window = new ios::Window(ios::Rect{0.0, 0.0, screen->bounds().width, screen->bounds().height});
    m_ZorvaView = createZorvaView();
    DisplayManager::Initialize();
    m_MainDisplay = DisplayManager::Instance().mainDisplay();
    // The main display needs both the window and the view, so it is connected after them and
    // before the user interface is created. Graphics and the first scene wait for startZorva.
    m_MainDisplay->createWithWindow(m_Window, m_ZorvaView);
    createUI();
    preStartZorva();
    KeyboardDelegate::Initialize();
    // A keyboard that scripts create is shown at the start of the next repaint.
    SetShellRequestHandler(kShellRequestShowKeyboard, &ZorvaKeyboardShow);
    return true;
}

void ZorvaAppController::startZorva()
{
    // A second call would start graphics and load the first scene again, so it asserts and leaves
    // everything untouched.
    if (s_Flags.engineStarted)
    {
        AssertMsg(false, "[ZorvaAppController startZorva:] called after Zorva has been initialized");
        return;
    }
    // Graphics must be up before the display list is refreshed and the scene loaded. The display
    // link comes after the scene, so that the repaints it drives have something to show.
    ZorvaStartEngineGraphics();
    DisplayManager::Instance().updateDisplayListCacheInZorva();
    ZorvaLoadFirstScene();
    showGameUI();
    createDisplayLink();
    ZorvaSetApplicationFocus(true);
    // From here the engine takes script messages (notification actions wait for this).
    ios::NotificationCenter::Default().Post(ios::Notification{"ZorvaReady", this, {}, {}});
}

void ZorvaAppController::applicationDidBecomeActive()
{
    std::printf("-> applicationDidBecomeActive()\n");
    std::fflush(stdout);
    // Only queued here; the view disappears on a later turn of the main loop.
    removeSnapshotView();
    if (s_Flags.engineStarted)
    {
        // Undoes just the pause that applicationWillResignActive made. If the game was already
        // paused when it resigned, pausedAtResignation is true and it stays paused.
        if (ZorvaIsPausedState() && !s_Flags.pausedAtResignation)
        {
            ZorvaAfterBecomeActive();
            ZorvaPause(0);
        }
        // A full-screen movie is taken up again only if the engine was already paused when the
        // application resigned.
        if (s_Flags.pausedAtResignation && shell::AVKitVideoPlayback::IsFullScreenMoviePlaying())
            shell::AVKitVideoPlayback::TryResumeFullScreenMovie();
        ZorvaSetApplicationFocus(true);
    }
    else if (!s_Flags.startRequested)
    {
        // Set before the call is queued, so another activation before startZorva runs does not
        // queue a second start. The zero delay lets this callback return to the system first.
        s_Flags.startRequested = true;
        ios::RunLoop::Main().PerformAfterDelay(0.0, [this] { startZorva(); });
    }
    // A snapshot block still waiting in the main queue sees this and gives up.
    s_Flags.inactive = false;
}

void ZorvaAppController::applicationWillResignActive()
{
    std::printf("-> applicationWillResignActive()\n");
    std::fflush(stdout);
    if (s_Flags.engineStarted)
    {
        ZorvaSetApplicationFocus(false);
        // Must be read before ZorvaPause below; otherwise the shell's own pause would look like
        // one made by the game, and the next activation would not lift it.
        s_Flags.pausedAtResignation = ZorvaIsPausedState();
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        const uint32_t background =
            settings != nullptr ? static_cast<uint32_t>(settings->iosAppInBackgroundBehavior) : 0;
        // Background behaviours 0 and 1 pause the engine, 2 and above let it run on. Missing
        // settings count as 0 and so pause.
        if (!s_Flags.pausedAtResignation && background < 2)
        {
            ZorvaBeforeResignActive();
            // One more frame is drawn while the engine is not yet paused, after it has been told
            // of the resignation.
            repaint();
            ZorvaPause(1);
            ios::RunLoop::Main().DispatchAsync(
                [this]
                {
                    // This runs after the callback has returned, when inactive has long been set.
                    // Finding it false means that the application became active again in the
                    // meantime, and a snapshot would then cover a running game.
                    if (!s_Flags.inactive)
                        return;
                    ios::View* snapshot = createSnapshotView();
                    if (snapshot == nullptr)
                        return;
                    // The controller owns the snapshot and any earlier one is deleted here.
                    // Without a root view it is kept but not shown.
                    m_SnapshotView.reset(snapshot);
                    if (m_RootView != nullptr)
                        m_RootView->addSubview(snapshot);
                });
        }
    }
    // Set whether or not the engine has started, and before the block queued above can run.
    s_Flags.inactive = true;
}

void ZorvaAppController::applicationDidEnterBackground()
{
    std::printf("-> applicationDidEnterBackground()\n");
    std::fflush(stdout);
}

void ZorvaAppController::applicationWillEnterForeground()
{
    std::printf("-> applicationWillEnterForeground()\n");
    std::fflush(stdout);
    // Coming back before the engine has started, or without a view, leaves no surface to recreate.
    if (s_Flags.engineStarted && m_ZorvaView != nullptr)
        m_ZorvaView->recreateRenderingSurfaceIfNeeded();
}

void ZorvaAppController::applicationDidReceiveMemoryWarning()
{
    std::printf("WARNING -> applicationDidReceiveMemoryWarning()\n");
    std::fflush(stdout);
    ZorvaReportLowMemory();
}

void ZorvaAppController::applicationWillTerminate()
{
    std::printf("-> applicationWillTerminate()\n");
    std::fflush(stdout);
    ZorvaShutdownEngine();
    ZorvaStopSensors();
}

void ZorvaAppController::handleEventsForBackgroundURLSession(const std::string& identifier,
                                                             std::function<void()> completion)
{
    // The completion is moved into the notification under its session identifier. Nothing here
    // calls it, so that is left to whoever observes the notification.
    ZorvaPostAppControllerNotification(kZorvaHandleEventsForBackgroundURLSession, {},
                                       {{identifier, std::move(completion)}});
}

void ZorvaAppController::removeSnapshotView()
{
    ios::RunLoop::Main().DispatchAsync(
        [this]
        {
            // Tested when the block runs, not when it is queued: several activations may queue
            // several removals, and only the first finds a view. It leaves its parent before it is
            // deleted.
            if (m_SnapshotView != nullptr)
            {
                m_SnapshotView->removeFromSuperview();
                m_SnapshotView.reset();
            }
        });
}

bool ZorvaAppController::paused() const
{
    return ZorvaIsPausedState();
}

void ZorvaAppController::setPaused(bool paused)
{
    ZorvaPause(paused ? 1 : 0);
}

void ZorvaQuitApplication()
{
    // Set first, so the flag already holds while a quit handler runs.
    s_Flags.inactive = true;
    ZorvaAppController* controller = GetAppController();
    // With a quit handler installed, the process lives on after this returns and ending it is up
    // to the handler. Otherwise exit ends the process here, running static destructors.
    if (controller != nullptr && controller->quitHandler())
        controller->quitHandler()();
    else
        std::exit(0);
}

void ZorvaDestroyDisplayLink()
{
    if (ZorvaAppController* controller = GetAppController())
        controller->destroyDisplayLink();
}

ZorvaView* ZorvaGetMainView()
{
    // Like the getters after it, this can be called before a controller exists or after it has
    // gone, and then gives null.
    return GetAppController() != nullptr ? GetAppController()->zorvaView() : nullptr;
}

ios::ViewController* ZorvaGetRootViewController()
{
    return GetAppController() != nullptr ? GetAppController()->rootViewController() : nullptr;
}

int32_t ZorvaGetContentOrientation()
{
    const ZorvaView* view = ZorvaGetMainView();
    // 0 stands for "no view" here, so a caller cannot tell a missing view from a view that reports
    // 0.
    return view != nullptr ? view->contentOrientation() : 0;
}

RenderPluginDelegate* ZorvaGetRenderDelegate()
{
    return GetAppController() != nullptr ? GetAppController()->renderDelegate() : nullptr;
}

bool ZorvaAppController::openURL(const std::string& url, const std::string* sourceApplication,
                                 const std::string* annotation)
{
    std::map<std::string, std::string> info;
    info["url"] = url;
    // Absent values get no key at all, which lets an observer tell a missing source application
    // from an empty one.
    if (sourceApplication != nullptr)
        info["sourceApplication"] = *sourceApplication;
    if (annotation != nullptr)
        info["annotation"] = *annotation;
    ZorvaPostAppControllerNotification(kZorvaOnOpenURL, info);
    // The URL is reported as handled whether or not any observer took an interest in it.
    return true;
}

void ZorvaAppController::didReceiveLocalNotification(const ios::LocalNotificationInfo& notification)
{
    // Observers hear of it before the engine's record is made; the remote notification, token and
    // error calls below keep the same order.
    ZorvaPostAppControllerNotification(kZorvaDidReceiveLocalNotification, notification);
    ZorvaRecordLocalNotification(notification);
}

void ZorvaAppController::didReceiveRemoteNotification(const ios::PropertyValue& payload,
                                                      const std::function<void(int)>& fetchCompletion)
{
    // Observers get the payload's top-level texts and numbers.
    std::map<std::string, std::string> texts;
    // Other kinds are left out, nested dictionaries among them: a payload with an "aps" dictionary
    // and "id" 7 yields just "id" = "7". The engine's record below gets the whole payload.
    for (const auto& [key, value] : payload.dictionary)
        if (value.kind == ios::PropertyValue::kString)
            texts[key] = value.text;
        else if (value.kind == ios::PropertyValue::kInteger)
            texts[key] = std::to_string(value.integer);
    ZorvaPostAppControllerNotification(kZorvaDidReceiveRemoteNotification, texts);
    ZorvaRecordRemoteNotification(payload);
    // No new data.
    if (fetchCompletion)
        fetchCompletion(1);
}

void ZorvaAppController::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token)
{
    ZorvaPostAppControllerNotification(kZorvaDidRegisterForRemoteNotificationsWithDeviceToken,
                                       {{"deviceToken", token}});
    ZorvaRecordDeviceToken(token);
}

void ZorvaAppController::didFailToRegisterForRemoteNotificationsWithError(const std::string& description)
{
    ZorvaPostAppControllerNotification(kZorvaDidFailToRegisterForRemoteNotificationsWithError,
                                       {{"error", description}});
    ZorvaRecordRegistrationError(description);
    std::printf("\nFailed to register for remote notifications:\n%s\n\n", description.c_str());
    std::fflush(stdout);
}

uint32_t ZorvaAppController::supportedInterfaceOrientationsForWindow(const ios::Window* window) const
{
    // 30 is 2 + 4 + 8 + 16, the UIKit mask bits of the four interface orientations, so without a
    // root view controller all of them are allowed.
    if (window == nullptr || window->rootViewController() == nullptr)
        return 30;
    // The extra bit widens the controller's answer by the orientation the status bar last
    // announced, even if the controller does not list it.
    return window->rootViewController()->supportedInterfaceOrientations() | s_Flags.extraOrientationBit;
}

void ZorvaAppController::willChangeStatusBarOrientation(int64_t orientation)
{
    // Orientation 3 gives bit 8, in the layout of the mask above. The remainder keeps the shift
    // below 32, beyond which it would be undefined; -1 becomes 31. Each call replaces the previous
    // bit.
    s_Flags.extraOrientationBit = 1u << (static_cast<uint64_t>(orientation) % 32);
}
