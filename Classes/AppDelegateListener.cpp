/*
 * Connects the application delegate's events to listeners through named notifications.
 * ZorvaAddAppDelegateListener ties a listener's methods to notification names, and the two post
 * functions send notifications under such names. The sender comes from two pointers shared by the
 * file, so ZorvaSetAppControllerObjects has to run before the first post if the notification is to
 * carry one.
 */
#include "Classes/AppDelegateListener.h"

// Poster and subscriber meet only through these names, so both sides should use the constants and
// not retyped text.
const char* const kZorvaWillFinishLaunchingWithOptions = "kZorvaWillFinishLaunchingWithOptions";
const char* const kZorvaDidReceiveLocalNotification = "kZorvaDidReceiveLocalNotification";
const char* const kZorvaDidReceiveRemoteNotification = "kZorvaDidReceiveRemoteNotification";
const char* const kZorvaDidRegisterForRemoteNotificationsWithDeviceToken =
    "kZorvaDidRegisterForRemoteNotificationsWithDeviceToken";
const char* const kZorvaDidFailToRegisterForRemoteNotificationsWithError =
    "kZorvaDidFailToRegisterForRemoteNotificationsWithError";
const char* const kZorvaOnOpenURL = "kZorvaOnOpenURL";
const char* const kZorvaHandleEventsForBackgroundURLSession = "kZorvaHandleEventsForBackgroundURLSession";
// The view names from here on have no row in the subscription table below, so an
// AppDelegateListener gets no callback for them through it.
const char* const kZorvaViewWillLayoutSubviews = "kZorvaViewWillLayoutSubviews";
const char* const kZorvaViewDidLayoutSubviews = "kZorvaViewDidLayoutSubviews";
const char* const kZorvaViewWillDisappear = "kZorvaViewWillDisappear";
const char* const kZorvaViewDidDisappear = "kZorvaViewDidDisappear";
const char* const kZorvaViewWillAppear = "kZorvaViewWillAppear";
const char* const kZorvaViewDidAppear = "kZorvaViewDidAppear";

namespace
{
// Kept as untyped addresses because they serve only as the notification's sender; nothing here
// dereferences or frees them.
const void* s_AppController = nullptr;
const void* s_RootViewController = nullptr;
} // namespace

// The listener must not be null, since its AppRespondsTo is called here. As there is no removal,
// it should live as long as notifications can be posted.
void ZorvaAddAppDelegateListener(AppDelegateListener* listener)
{
    // A listener of this class is a life-cycle listener too, and those subscriptions are made
    // first.
    ZorvaAddLifeCycleListener(listener);
    // In subscription order.
    const ListenerSubscription<AppDelegateListener> kSubscriptions[] = {
        {AppDelegateListener::kDidRegisterForRemoteNotificationsWithDeviceToken,
         kZorvaDidRegisterForRemoteNotificationsWithDeviceToken,
         &AppDelegateListener::DidRegisterForRemoteNotificationsWithDeviceToken},
        {AppDelegateListener::kDidFailToRegisterForRemoteNotificationsWithError,
         kZorvaDidFailToRegisterForRemoteNotificationsWithError,
         &AppDelegateListener::DidFailToRegisterForRemoteNotificationsWithError},
        {AppDelegateListener::kDidReceiveRemoteNotification, kZorvaDidReceiveRemoteNotification,
         &AppDelegateListener::DidReceiveRemoteNotification},
        {AppDelegateListener::kDidReceiveLocalNotification, kZorvaDidReceiveLocalNotification,
         &AppDelegateListener::DidReceiveLocalNotification},
        {AppDelegateListener::kOnOpenURL, kZorvaOnOpenURL, &AppDelegateListener::OnOpenURL},
        {AppDelegateListener::kApplicationDidReceiveMemoryWarning, ios::kApplicationDidReceiveMemoryWarningNotification,
         &AppDelegateListener::ApplicationDidReceiveMemoryWarning},
        {AppDelegateListener::kApplicationSignificantTimeChange, ios::kApplicationSignificantTimeChangeNotification,
         &AppDelegateListener::ApplicationSignificantTimeChange},
        {AppDelegateListener::kApplicationWillChangeStatusBarFrame,
         ios::kApplicationWillChangeStatusBarFrameNotification,
         &AppDelegateListener::ApplicationWillChangeStatusBarFrame},
        {AppDelegateListener::kApplicationWillChangeStatusBarOrientation,
         ios::kApplicationWillChangeStatusBarOrientationNotification,
         &AppDelegateListener::ApplicationWillChangeStatusBarOrientation},
        {AppDelegateListener::kApplicationWillFinishLaunchingWithOptions, kZorvaWillFinishLaunchingWithOptions,
         &AppDelegateListener::ApplicationWillFinishLaunchingWithOptions},
        {AppDelegateListener::kOnHandleEventsForBackgroundURLSession, kZorvaHandleEventsForBackgroundURLSession,
         &AppDelegateListener::OnHandleEventsForBackgroundURLSession},
    };
    // Each row joins a mask bit, a notification name and a method. A listener whose AppRespondsTo
    // gives kDidReceiveRemoteNotification | kOnOpenURL, 4 + 16 = 20, matches two rows. The member
    // pointers name virtual methods, so the call lands in the listener's override. A new event
    // needs its bit, its virtual method and its row together; a bit without a row subscribes to
    // nothing.
    SubscribeListenerMethods(listener, listener->AppRespondsTo(), kSubscriptions);
}

// Replaces both senders at once; passing null for one clears it for later posts.
void ZorvaSetAppControllerObjects(const void* appController, const void* rootViewController)
{
    s_AppController = appController;
    s_RootViewController = rootViewController;
}

void ZorvaPostAppControllerNotification(const char* name, const std::map<std::string, std::string>& userInfo,
                                        const std::map<std::string, std::function<void()>>& handlers)
{
    ios::Notification notification;
    notification.name = name;
    // Read at each post, so a notification carries the controller set most recently, or null if
    // none was set.
    notification.object = s_AppController;
    notification.userInfo = userInfo;
    // Completion handlers travel apart from the texts because userInfo holds strings only. Their
    // keys are an agreement between poster and listener; nothing is checked here.
    notification.handlers = handlers;
    ios::NotificationCenter::Default().Post(notification);
}

void ZorvaPostViewControllerNotification(const char* name)
{
    ios::Notification notification;
    notification.name = name;
    // Differs from the application controller's post in its sender, so an observer can tell the
    // two sources apart by the object.
    notification.object = s_RootViewController;
    ios::NotificationCenter::Default().Post(notification);
}
