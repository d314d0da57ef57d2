#pragma once
// Listeners for the application delegate's events beyond the life cycle: remote and local notifications,
// opened URLs, memory warnings, time and status-bar changes, launch options and background URL sessions.
// The delegate posts them as application-wide notifications; a listener is subscribed for exactly the methods
// it implements.

#include "Classes/LifeCycleListener.h"

extern const char* const kZorvaWillFinishLaunchingWithOptions;
extern const char* const kZorvaDidReceiveLocalNotification;
extern const char* const kZorvaDidReceiveRemoteNotification;
extern const char* const kZorvaDidRegisterForRemoteNotificationsWithDeviceToken;
extern const char* const kZorvaDidFailToRegisterForRemoteNotificationsWithError;
extern const char* const kZorvaOnOpenURL;
extern const char* const kZorvaHandleEventsForBackgroundURLSession;
extern const char* const kZorvaViewWillLayoutSubviews;
extern const char* const kZorvaViewDidLayoutSubviews;
extern const char* const kZorvaViewWillDisappear;
extern const char* const kZorvaViewDidDisappear;
extern const char* const kZorvaViewWillAppear;
extern const char* const kZorvaViewDidAppear;

class AppDelegateListener : public LifeCycleListener
{
public:
    enum AppMethod : unsigned
    {
        kDidRegisterForRemoteNotificationsWithDeviceToken = 1u << 0,
        kDidFailToRegisterForRemoteNotificationsWithError = 1u << 1,
        kDidReceiveRemoteNotification = 1u << 2,
        kDidReceiveLocalNotification = 1u << 3,
        kOnOpenURL = 1u << 4,
        kApplicationDidReceiveMemoryWarning = 1u << 5,
        kApplicationSignificantTimeChange = 1u << 6,
        kApplicationWillChangeStatusBarFrame = 1u << 7,
        kApplicationWillChangeStatusBarOrientation = 1u << 8,
        kApplicationWillFinishLaunchingWithOptions = 1u << 9,
        kOnHandleEventsForBackgroundURLSession = 1u << 10,
    };
    // The application-delegate methods this listener implements.
    virtual unsigned AppRespondsTo() const = 0;
    virtual void DidRegisterForRemoteNotificationsWithDeviceToken(const ios::Notification&) {}
    virtual void DidFailToRegisterForRemoteNotificationsWithError(const ios::Notification&) {}
    virtual void DidReceiveRemoteNotification(const ios::Notification&) {}
    virtual void DidReceiveLocalNotification(const ios::Notification&) {}
    virtual void OnOpenURL(const ios::Notification&) {}
    virtual void ApplicationDidReceiveMemoryWarning(const ios::Notification&) {}
    virtual void ApplicationSignificantTimeChange(const ios::Notification&) {}
    virtual void ApplicationWillChangeStatusBarFrame(const ios::Notification&) {}
    virtual void ApplicationWillChangeStatusBarOrientation(const ios::Notification&) {}
    virtual void ApplicationWillFinishLaunchingWithOptions(const ios::Notification&) {}
    virtual void OnHandleEventsForBackgroundURLSession(const ios::Notification&) {}
};

// The life-cycle subscriptions, then one per implemented delegate method; there is no removal.
void ZorvaAddAppDelegateListener(AppDelegateListener* listener);

// The senders of the shell's notifications, set by the application delegate as it makes them.
void ZorvaSetAppControllerObjects(const void* appController, const void* rootViewController);
// Posts `name` with the application controller as sender; blocks (completion handlers) go by key beside
// the texts.
void ZorvaPostAppControllerNotification(const char* name, const std::map<std::string, std::string>& userInfo,
                                        const std::map<std::string, std::function<void()>>& handlers = {});
// Posts `name` with the root view controller as sender and no user information.
void ZorvaPostViewControllerNotification(const char* name);
