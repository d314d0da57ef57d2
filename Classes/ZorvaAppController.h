#pragma once
// The application delegate: the one object through which the application's life cycle reaches the engine.
// Launch starts the engine without graphics and makes window, view and main display connection; the first
// activation starts graphics, the first scene and the frame pump; resignation pauses what it may; termination
// shuts the engine down. Its rendering half (ZorvaAppControllerRendering.cpp) is the frame pump and the
// rendering-interface choice. Everything here runs on the main thread.

#include "Platform/iOS/ApplicationMain.h"
#include "Platform/iOS/PropertyList.h"
#include "PlatformDependent/iPhonePlayer/GLESHooks.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DisplayConnection;
struct RenderSurfaceBase;
class RenderPluginDelegate;
class ZorvaView;
namespace ios
{
class DisplayLink;
class View;
class ViewController;
class Window;
} // namespace ios

class ZorvaAppController : public ios::ApplicationDelegate
{
public:
    // Becomes the shared application controller, replacing the previous one.
    ZorvaAppController();
    ~ZorvaAppController() override;

    bool applicationWillFinishLaunching(const ios::LaunchOptions& options) override;
    bool applicationDidFinishLaunching(const ios::LaunchOptions& options) override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidReceiveMemoryWarning() override;
    void applicationWillTerminate() override;
    void handleEventsForBackgroundURLSession(const std::string& identifier, std::function<void()> completion) override;

    // Opened URLs and notifications are posted to the application's observers; received notifications,
    // device tokens and registration errors are also recorded for the script notification API.
    bool openURL(const std::string& url, const std::string* sourceApplication, const std::string* annotation);
    void didReceiveLocalNotification(const ios::LocalNotificationInfo& notification);
    void didReceiveRemoteNotification(const ios::PropertyValue& payload,
                                      const std::function<void(int)>& fetchCompletion = nullptr);
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) override;
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& description) override;
    // The root view controller's orientations (all four, 30, without one) and the bit of the orientation
    // the status bar is turning to.
    uint32_t supportedInterfaceOrientationsForWindow(const ios::Window* window) const;
    void willChangeStatusBarOrientation(int64_t orientation);

    // The first start of the engine with graphics; a second call is a programming error.
    virtual void startZorva();
    // Hooks for subclasses: the end of launch, and the moment graphics are ready.
    virtual void preStartZorva() {}
    virtual void shouldAttachRenderDelegate() {}
    void removeSnapshotView();

    // View handling (ZorvaAppController+ViewHandling.cpp): the window's content is built at launch behind
    // the splash screen and swapped for the game at the start; the root view controller follows the
    // orientation rules the engine sets.
    virtual ZorvaView* createZorvaView();
    virtual ios::ViewController* createZorvaViewControllerDefault();
    // Null after an assertion for anything but 1 to 4.
    virtual ios::ViewController* createZorvaViewControllerForOrientation(int64_t orientation);
    ios::ViewController* createRootViewControllerForOrientation(int64_t orientation);
    ios::ViewController* createRootViewController();
    ios::ViewController* topMostController() const;
    virtual void willStartWithViewController(ios::ViewController* controller);
    virtual void willTransitionToViewController(ios::ViewController*, ios::ViewController*) {}
    virtual void didTransitionToViewController(ios::ViewController* controller, ios::ViewController* from);
    void updateAppOrientation(int64_t orientation);
    void interfaceWillChangeOrientationTo(int64_t orientation);
    void interfaceDidChangeOrientationFrom(int64_t orientation);
    virtual ios::View* createSnapshotView();
    virtual void createUI();
    virtual void showGameUI();
    void transitionToViewController(ios::ViewController* controller);
    virtual void checkOrientationRequest();
    void orientInterface(int64_t orientation);
    void orientZorva(int64_t orientation) { orientInterface(orientation); }
    void executeForEveryViewController(const std::function<void(ios::ViewController*)>& block) const;
    void notifyHideHomeButtonChange();
    void notifyDeferSystemGesturesChange();

    bool paused() const;
    void setPaused(bool paused);
    int32_t renderingAPI() const;
    ios::Window* window() const { return m_Window; }
    void setWindow(ios::Window*) {}
    ZorvaView* zorvaView() const { return m_ZorvaView; }
    ios::View* rootView() const { return m_RootView; }
    ios::ViewController* rootViewController() const { return m_RootController; }
    ios::View* snapshotView() const { return m_SnapshotView.get(); }
    ios::DisplayLink* zorvaDisplayLink() const { return m_DisplayLink.get(); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    int64_t interfaceOrientation() const { return m_CurOrientation; }
    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate.get(); }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate) { m_RenderDelegate = std::move(delegate); }
    void setQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }
    const std::function<void()>& quitHandler() const { return m_QuitHandler; }

    // Frame pump and rendering interface.
    void selectRenderingAPI();
    void createDisplayLink();
    void destroyDisplayLink();
    void repaintDisplayLink();
    virtual void repaint();
    void processTouchEvents();
    void callbackGfxInited();
    virtual void callbackPresent(const ZorvaFrameStats* stats);
    void callbackFramerateChange(int32_t rate);
    bool inputPumpEnabled() const { return m_InputPump; }

protected:
    void setRootController(ios::ViewController* controller);

    // What the launch makes; subclasses that build the window themselves set them.
    ZorvaView* m_ZorvaView = nullptr; // owned by the main display connection
    std::unique_ptr<ios::DisplayLink> m_DisplayLink;
    ios::Window* m_Window = nullptr; // owned by the main display connection
    ios::View* m_RootView = nullptr;
    ios::ViewController* m_RootController = nullptr;
    std::unique_ptr<ios::View> m_SnapshotView;
    std::unique_ptr<ios::ViewController> m_ViewControllerForOrientation[5];
    // Controllers replaced while they may still be the window's root live as long as the application.
    std::vector<std::unique_ptr<ios::ViewController>> m_RetiredControllers;
    DisplayConnection* m_MainDisplay = nullptr;
    int64_t m_CurOrientation = 0;
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
    std::function<void()> m_QuitHandler;
    bool m_InputPump = false;
};

// The shared application controller; null before the first one is made and after it is gone.
ZorvaAppController* GetAppController();

// The shell-wide flags of the process.
struct ZorvaShellFlags
{
    bool engineStarted;
    bool startRequested;
    bool inactive;
    bool graphicsReady;
    bool presentSuppressed;
    bool pausedAtResignation;
    bool osVersionAtLeast9_1;
    bool osVersionAtLeast11_0;
    uint32_t extraOrientationBit;
};
ZorvaShellFlags& GetShellFlags();

// The application-delegate class named at entry: "ZorvaAppController" unless a subclass's load hook
// replaced it; ZorvaAppController itself is registered under that name.
const char* ZorvaGetAppControllerClassName();
void ZorvaSetAppControllerClassName(const char* name);
void ZorvaRegisterAppControllerClass();

// Program entry's shell steps: crash reporter, system-version flags, console route.
void ZorvaInitShellRuntime();
// Whether the system version text is at least `version`, compared number by number.
bool ZorvaSystemVersionAtLeast(const char* systemVersion, const char* version);
bool ZorvaOSVersionAtLeast9_1();
bool ZorvaOSVersionAtLeast11_0();

void ZorvaQuitApplication();
void ZorvaDestroyDisplayLink();
ZorvaView* ZorvaGetMainView();
ios::ViewController* ZorvaGetRootViewController();
// The main view's content orientation; 0 without a main view.
int32_t ZorvaGetContentOrientation();
// The engine's per-frame requests: the controllers are asked again.
void ZorvaNotifyHideHomeButtonChange();
void ZorvaNotifyDeferSystemGesturesChange();
RenderPluginDelegate* ZorvaGetRenderDelegate();

// The frame pump's plain functions.
void ZorvaNotifyGfxInited();
void ZorvaNotifyPresent(const ZorvaFrameStats* stats);
// The main display's engine colour and depth surfaces for the Metal device's frame; the parts are built first
// when a host without the application controller has none yet. False without a Metal main display.
bool ZorvaGetMainDisplaySurfacesMTL(RenderSurfaceBase*& color, RenderSurfaceBase*& depth);
void ZorvaNotifyFramerateChange(int32_t rate);
void ZorvaRenderFrame();
// initRendering of the main display connection; a host without the application controller gets a
// window and view of the main screen first. Headless, the drawable is built at once.
void ZorvaInitMainDisplayRendering();
RenderSurfaceBase* ZorvaGetMainDisplayColorSurface();
RenderSurfaceBase* ZorvaGetMainDisplayDepthSurface();
void ZorvaEndFrameRendering();
// The preferred display-link rate the engine asks for: its target frame rate when 1 or more, else the
// VR device's refresh rate when one answers, else 30.
int32_t GetDisplayLinkFrameRate();
