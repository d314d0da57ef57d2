#include "Classes/LifeCycleListener.h"

void ZorvaAddLifeCycleListener(LifeCycleListener* listener)
{
    struct Subscription
    {
        unsigned method;
        const char* name;
        void (LifeCycleListener::*call)(const ios::Notification&);
    };
    const Subscription kSubscriptions[] = {
        {LifeCycleListener::kDidFinishLaunching, ios::kApplicationDidFinishLaunchingNotification,
         &LifeCycleListener::DidFinishLaunching},
        {LifeCycleListener::kDidBecomeActive, ios::kApplicationDidBecomeActiveNotification,
         &LifeCycleListener::DidBecomeActive},
        {LifeCycleListener::kWillResignActive, ios::kApplicationWillResignActiveNotification,
         &LifeCycleListener::WillResignActive},
        {LifeCycleListener::kDidEnterBackground, ios::kApplicationDidEnterBackgroundNotification,
         &LifeCycleListener::DidEnterBackground},
        {LifeCycleListener::kWillEnterForeground, ios::kApplicationWillEnterForegroundNotification,
         &LifeCycleListener::WillEnterForeground},
        {LifeCycleListener::kWillTerminate, ios::kApplicationWillTerminateNotification,
         &LifeCycleListener::WillTerminate},
    };
    const unsigned implemented = listener->RespondsTo();
    for (const Subscription& subscription : kSubscriptions)
        if ((implemented & subscription.method) != 0)
        {
            const auto call = subscription.call;
            ios::NotificationCenter::Default().AddObserver(
                listener, subscription.name, [listener, call](const ios::Notification& n) { (listener->*call)(n); });
        }
}
