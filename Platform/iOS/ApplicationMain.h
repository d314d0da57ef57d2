#pragma once
// Stand-in for the application's start and life cycle: the delegate class found by name, the launch, the
// run loop that runs the application, and the life-cycle events. Headless: nothing outside the process
// activates or suspends the application, so hosts and tests send the events themselves; each reaches the
// delegate first and is then posted to the default notification centre, as the platform does.

#include <functional>
#include <map>
#include <string>

namespace ios
{
// A local notification as the application delegate receives it: its texts by key.
typedef std::map<std::string, std::string> LocalNotificationInfo;
// The launch options: what the system launched the application for, by key.
typedef std::map<std::string, std::string> LaunchOptions;
extern const char* const kApplicationLaunchOptionsLocalNotificationKey;
extern const char* const kApplicationLaunchOptionsURLKey;

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationWillFinishLaunching(const LaunchOptions&) { return true; }
    virtual bool applicationDidFinishLaunching(const LaunchOptions&) { return true; }
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    virtual void applicationDidReceiveMemoryWarning() {}
    virtual void applicationWillTerminate() {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token) { (void)token; }
    virtual void didFailToRegisterForRemoteNotificationsWithError(const std::string& description)
    {
        (void)description;
    }
    // The user chose an action of a local notification; the completion handler (possibly empty) ends it.
    virtual void handleActionWithIdentifier(const std::string& identifier, const LocalNotificationInfo& notification,
                                            const std::function<void()>& completionHandler)
    {
        (void)identifier;
        (void)notification;
        if (completionHandler)
            completionHandler();
    }
    // The system woke the application for a background URL session; the handler is called once its
    // events are handled.
    virtual void handleEventsForBackgroundURLSession(const std::string&, std::function<void()>) {}
};

typedef ApplicationDelegate* (*ApplicationDelegateFactory)();
// Makes a delegate class known under its name (a later registration of the name replaces the earlier).
void RegisterApplicationDelegateClass(const std::string& name, ApplicationDelegateFactory factory);

// UIApplicationMain: makes the delegate of the named class, launches, becomes active on the run loop's
// first turn and runs the main run loop until the application terminates. Answers 0 after termination,
// 1 when no class of that name is known. The delegate is destroyed before it returns.
int ApplicationMain(int argc, char** argv, const std::string& delegateClassName);
// The options the next ApplicationMain launches with (hosts, tests); empty by default.
void SetLaunchOptions(const LaunchOptions& options);

// The running application's delegate, null outside ApplicationMain.
ApplicationDelegate* GetApplicationDelegate();

// Life-cycle events, main thread. Each does nothing outside ApplicationMain.
void SendBecomeActive();
void SendResignActive();
void SendEnterBackground();
void SendEnterForeground();
void SendMemoryWarning();
void SendHandleEventsForBackgroundURLSession(const std::string& identifier, std::function<void()> completion);
// applicationWillTerminate: then the run loop stops and ApplicationMain returns; once only.
void TerminateApplication();
// Safe in a signal handler: the run loop terminates the application at its next turn.
void RequestTerminateApplication();

// The user chooses an action of a local notification; nothing outside ApplicationMain.
void SendLocalNotificationAction(const std::string& identifier, const LocalNotificationInfo& notification,
                                 const std::function<void()>& completionHandler);

// Touch handling switched off by the application (beginIgnoringInteractionEvents).
bool IsIgnoringInteractionEvents();
void SetIgnoringInteractionEvents(bool ignoring);
} // namespace ios
