/*
 * Turns a listener's bit mask into notification subscriptions: a fixed table pairs a method bit
 * with a notification name and a member pointer, and the header's template adds an observer for
 * each row whose bit is set.
 */
#include "Classes/LifeCycleListener.h"

void ZorvaAddLifeCycleListener(LifeCycleListener* listener)
{
    const ListenerSubscription<LifeCycleListener> kSubscriptions[] = {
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
    // The mask is read once, here, so bits that change later have no effect.
    SubscribeListenerMethods(listener, listener->RespondsTo(), kSubscriptions);
}
