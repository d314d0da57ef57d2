#include "Platform/iOS/ApplicationMain.h"

#include "Platform/iOS/NotificationCenter.h"
#include "Platform/iOS/RunLoop.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>

namespace ios
{
const char* const kApplicationLaunchOptionsLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";
const char* const kApplicationLaunchOptionsURLKey = "UIApplicationLaunchOptionsURLKey";

namespace
{
LaunchOptions s_LaunchOptions;
std::map<std::string, ApplicationDelegateFactory>& DelegateClasses()
{
    static std::map<std::string, ApplicationDelegateFactory> s_Classes;
    return s_Classes;
}

ApplicationDelegate* s_Delegate = nullptr;
bool s_Terminated = false;
bool s_IgnoringInteraction = false;
volatile std::sig_atomic_t s_TerminateRequested = 0;

void Post(const char* name)
{
    Notification notification;
    notification.name = name;
    NotificationCenter::Default().Post(notification);
}
} // namespace

void RegisterApplicationDelegateClass(const std::string& name, ApplicationDelegateFactory factory)
{
    DelegateClasses()[name] = factory;
}

int ApplicationMain(int, char**, const std::string& delegateClassName)
{
    auto found = DelegateClasses().find(delegateClassName);
    if (found == DelegateClasses().end() || found->second == nullptr)
    {
        std::fprintf(stderr, "Unable to instantiate the application delegate: no class named %s\n",
                     delegateClassName.c_str());
        return 1;
    }
    std::unique_ptr<ApplicationDelegate> delegate(found->second());
    s_Delegate = delegate.get();
    s_Terminated = false;
    s_TerminateRequested = 0;
    RunLoop& runLoop = RunLoop::Main();
    delegate->applicationWillFinishLaunching(s_LaunchOptions);
    delegate->applicationDidFinishLaunching(s_LaunchOptions);
    Post(kApplicationDidFinishLaunchingNotification);
    runLoop.DispatchAsync([] { SendBecomeActive(); });
    while (!s_Terminated)
    {
        if (s_TerminateRequested != 0)
        {
            TerminateApplication();
            break;
        }
        runLoop.RunOnce(1e300);
    }
    s_Delegate = nullptr;
    delegate.reset();
    runLoop.Reset();
    return 0;
}

void SetLaunchOptions(const LaunchOptions& options)
{
    s_LaunchOptions = options;
}

ApplicationDelegate* GetApplicationDelegate()
{
    return s_Delegate;
}

void SendBecomeActive()
{
    if (s_Delegate == nullptr || s_Terminated)
        return;
    s_Delegate->applicationDidBecomeActive();
    Post(kApplicationDidBecomeActiveNotification);
}

void SendResignActive()
{
    if (s_Delegate == nullptr || s_Terminated)
        return;
    s_Delegate->applicationWillResignActive();
    Post(kApplicationWillResignActiveNotification);
}

void SendEnterBackground()
{
    if (s_Delegate == nullptr || s_Terminated)
        return;
    s_Delegate->applicationDidEnterBackground();
    Post(kApplicationDidEnterBackgroundNotification);
}

void SendEnterForeground()
{
    if (s_Delegate == nullptr || s_Terminated)
        return;
    s_Delegate->applicationWillEnterForeground();
    Post(kApplicationWillEnterForegroundNotification);
}

void SendMemoryWarning()
{
    if (s_Delegate == nullptr || s_Terminated)
        return;
    s_Delegate->applicationDidReceiveMemoryWarning();
    Post(kApplicationDidReceiveMemoryWarningNotification);
}

void SendLocalNotificationAction(const std::string& identifier, const LocalNotificationInfo& notification,
                                 const std::function<void()>& completionHandler)
{
    if (s_Delegate == nullptr || s_Terminated)
        return;
    s_Delegate->handleActionWithIdentifier(identifier, notification, completionHandler);
}

void SendHandleEventsForBackgroundURLSession(const std::string& identifier, std::function<void()> completion)
{
    if (s_Delegate == nullptr || s_Terminated)
        return;
    s_Delegate->handleEventsForBackgroundURLSession(identifier, std::move(completion));
}

void TerminateApplication()
{
    if (s_Delegate == nullptr || s_Terminated)
        return;
    s_Terminated = true;
    s_Delegate->applicationWillTerminate();
    Post(kApplicationWillTerminateNotification);
    RunLoop::Main().Stop();
}

void RequestTerminateApplication()
{
    s_TerminateRequested = 1;
}

bool IsIgnoringInteractionEvents()
{
    return s_IgnoringInteraction;
}

void SetIgnoringInteractionEvents(bool ignoring)
{
    s_IgnoringInteraction = ignoring;
}
} // namespace ios
