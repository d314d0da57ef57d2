/*
 * Script calls come in through these plain functions and are turned into work for the notification
 * centre or answers from the manager's cached snapshots. Requests and removals go to the centre,
 * which answers later, and the manager then refreshes its lists; the getters copy whatever
 * snapshot is cached at that moment into a new record for the caller. Received notifications
 * travel the other way, from the manager through a trampoline to the script callback. Scheduling
 * needs two things first: cached settings that say authorized, and an installed received callback.
 */
#include "packages/notifications/Native/ZorvaNotificationWrapper.h"

#include "Classes/ZorvaAppController.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Application.h"
#include "iOS/Device.h"
#include "iOS/SystemLog.h"
#include "packages/notifications/Native/ZorvaNotificationManager.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
// The script's own functions. The manager holds the trampolines below instead, so that records are
// freed whatever the script does. Atomic because a setter may run while a notification is being
// handed over on another thread.
std::atomic<NotificationDataReceivedResponse> s_OnNotificationReceived{nullptr};
std::atomic<NotificationDataReceivedResponse> s_OnRemoteNotificationReceived{nullptr};

// The script callbacks see each record for the duration of the call only.
void OnNotificationReceivedTrampoline(iOSNotificationData* data)
{
    // Loaded once into a local, so the null test and the call use the same function even if the
    // setter replaces it in between.
    if (NotificationDataReceivedResponse callback = s_OnNotificationReceived)
        callback(data);
    // Freed with or without a callback, since the trampoline owns the record. A callback that
    // needs the data later must copy it, texts included.
    std::free(data);
}

void OnRemoteNotificationReceivedTrampoline(iOSNotificationData* data)
{
    if (NotificationDataReceivedResponse callback = s_OnRemoteNotificationReceived)
        callback(data);
    std::free(data);
}

// Building a std::string from a null pointer is undefined, so null texts from the script side
// become empty ones here.
std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

std::string LocalizedUserNotificationString(const char* key)
{
    // The text is the key; without a table of the application's own the key comes back.
    return Text(key);
}
} // namespace

// Clears the script functions but leaves the manager's fields alone. A trampoline still installed
// there goes on freeing records, just without passing them on.
void ZorvaResetNotificationWrapper()
{
    s_OnNotificationReceived = nullptr;
    s_OnRemoteNotificationReceived = nullptr;
}

void _RequestNotificationAuthorization(int32_t options, bool registerRemote)
{
    ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
    manager->requestAuthorization(options, registerRemote);
    // The manager's willPresentNotification and didReceiveNotificationResponse are reached through
    // this delegate link. No other function here sets it.
    ios::UNUserNotificationCenter::Current().SetDelegate(manager);
}

// Runs in three stages: check that scheduling is possible, copy the record into content and
// trigger, then hand the request to the centre. Nothing is returned, so a refusal shows up in a
// log or in the pending list, not at the call.
void _ScheduleLocalNotification(const iOSNotificationData* data)
{
    ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
    std::shared_ptr<const ios::UNNotificationSettings> settings = manager->cachedNotificationSettings();
    // A missing snapshot counts as not authorized, so a call made before the first settings answer
    // has arrived is dropped too. Any status other than the authorized one is refused.
    if (settings == nullptr || settings->authorizationStatus != ios::kUNAuthorizationStatusAuthorized)
    {
        // The kit's own warning goes to the system log, as its native side's does: a device refused
        // notifications prints nothing to the player's console at each start.
        ios::NSLog("Attempting to schedule a local notification without authorization, please call "
                   "RequestAuthorization before attempting to schedule any notifications.\n");
        return;
    }
    // Ends the process when _SetNotificationReceivedCallback was never called. Passing null to
    // that setter still satisfies this test, because it installs the trampoline either way. An
    // unauthorized call has already returned above and does not get here.
    if (manager->onNotificationReceivedCallback.load() == nullptr)
    {
        std::fprintf(stderr, "Assertion failed: manager.onNotificationReceivedCallback != NULL\n");
        std::abort();
    }

    ios::UNNotificationContent content;
    // These values have no field of their own in the content, so they travel in its user
    // dictionary under fixed keys. Code that reads them back must use the same keys and kinds.
    content.userInfo.dictionary["showInForeground"].kind = ios::PropertyValue::kBoolean;
    content.userInfo.dictionary["showInForeground"].boolean = data->showInForeground != 0;
    content.userInfo.dictionary["showInForegroundPresentationOptions"].kind = ios::PropertyValue::kInteger;
    content.userInfo.dictionary["showInForegroundPresentationOptions"].integer =
        data->showInForegroundPresentationOptions;
    content.userInfo.dictionary["data"].kind = ios::PropertyValue::kString;
    content.userInfo.dictionary["data"].text = Text(data->data);

    content.title = LocalizedUserNotificationString(data->title);
    content.body = LocalizedUserNotificationString(data->body);
    // For example, an empty title becomes a single space on 10.3 and stays empty on 11.0.
    if (!ZorvaSystemVersionAtLeast(ios::GetDeviceFacts().systemVersion.c_str(), "11.0"))
    {
        // Older systems refuse empty texts.
        if (content.title.empty())
            content.title = " ";
        if (content.body.empty())
            content.body = " ";
    }
    // Negative means the badge is not to be touched; 0 is a real value and is passed on.
    if (data->badge >= 0)
    {
        content.hasBadge = true;
        content.badge = data->badge;
    }
    // Null leaves the optional texts at their defaults, while an empty string is copied as given.
    if (data->subtitle != nullptr)
        content.subtitle = LocalizedUserNotificationString(data->subtitle);
    if (data->categoryIdentifier != nullptr)
        content.categoryIdentifier = data->categoryIdentifier;
    if (data->threadIdentifier != nullptr)
        content.threadIdentifier = data->threadIdentifier;
    content.defaultSound = true;

    auto trigger = std::make_shared<ios::UNNotificationTrigger>();
    trigger->repeats = data->repeats != 0;
    // Calendar and time interval are the two kinds built here. For any other trigger type the
    // function returns before a request exists, so nothing is scheduled and nothing is logged.
    if (data->triggerType == kTriggerCalendar)
    {
        trigger->kind = ios::UNNotificationTrigger::kCalendar;
        ios::DateComponents& c = trigger->dateComponents;
        // Negative parts are skipped and keep the trigger's default. With hour 9, minute 30 and
        // the rest -1, just those two are set, which on the platform matches 9:30 on any day. The
        // pointers lead into the trigger, which must stay alive through the loop.
        const std::pair<int64_t*, int32_t> components[] = {{&c.year, data->year},     {&c.month, data->month},
                                                           {&c.day, data->day},       {&c.hour, data->hour},
                                                           {&c.minute, data->minute}, {&c.second, data->second}};
        for (const auto& [component, value] : components)
            if (value >= 0)
                *component = value;
    }
    else if (data->triggerType == kTriggerTimeInterval)
    {
        trigger->kind = ios::UNNotificationTrigger::kTimeInterval;
        trigger->timeInterval = data->timeInterval;
    }
    else
        return;

    ios::UNNotificationRequest request;
    request.identifier = Text(data->identifier);
    request.content = std::move(content);
    request.trigger = std::move(trigger);
    // The answer may come after this function has returned. The lambda can hold the bare manager
    // pointer because the manager is never destroyed.
    ios::UNUserNotificationCenter::Current().AddNotificationRequest(request,
                                                                    [manager](const std::string* error)
                                                                    {
                                                                        if (error != nullptr)
                                                                            PrintConsole("%s\n", error->c_str());
                                                                        // Refreshed after a failure as well as a success, so
                                                                        // the cached list follows what the centre really
                                                                        // holds.
                                                                        manager->updateScheduledNotificationList();
                                                                    });
}

// The script function is stored before the trampoline is installed, so the trampoline's first run
// already finds it. Null stops delivery to the script but leaves the trampoline in place to free
// records.
void _SetNotificationReceivedCallback(NotificationDataReceivedResponse callback)
{
    s_OnNotificationReceived = callback;
    ZorvaNotificationManager::sharedInstance()->onNotificationReceivedCallback = &OnNotificationReceivedTrampoline;
}

void _SetRemoteNotificationReceivedCallback(NotificationDataReceivedResponse callback)
{
    s_OnRemoteNotificationReceived = callback;
    ZorvaNotificationManager::sharedInstance()->onCatchReceivedRemoteNotificationCallback =
        &OnRemoteNotificationReceivedTrampoline;
}

// Goes to the manager without a trampoline, so null here does leave the manager with no callback.
void _SetAuthorizationCompletedCallback(AuthorizationRequestResponse callback)
{
    ZorvaNotificationManager::sharedInstance()->onAuthorizationCompletionCallback = callback;
}

NotificationSettingsData* _GetNotificationSettingsData()
{
    // Holding the shared pointer keeps this snapshot alive during the conversion, even if a new
    // answer replaces the cached one meanwhile.
    std::shared_ptr<const ios::UNNotificationSettings> settings =
        ZorvaNotificationManager::sharedInstance()->cachedNotificationSettings();
    return ZorvaNotificationManager::UNNotificationSettingsToNotificationSettingsData(settings.get());
}

int32_t _GetPendingNotificationCount()
{
    auto pending = ZorvaNotificationManager::sharedInstance()->cachedPendingNotificationRequests();
    return pending != nullptr ? static_cast<int32_t>(pending->size()) : 0;
}

// Takes a fresh snapshot, which may differ from the one that was counted. An index below an
// earlier count can therefore still give null, and callers must check.
iOSNotificationData* _GetPendingNotificationAt(int32_t index)
{
    auto pending = ZorvaNotificationManager::sharedInstance()->cachedPendingNotificationRequests();
    if (pending == nullptr || index < 0 || static_cast<size_t>(index) >= pending->size())
        return nullptr;
    return ZorvaNotificationManager::UNNotificationRequestToiOSNotificationData((*pending)[index]);
}

int32_t _GetDeliveredNotificationCount()
{
    auto delivered = ZorvaNotificationManager::sharedInstance()->cachedDeliveredNotifications();
    return delivered != nullptr ? static_cast<int32_t>(delivered->size()) : 0;
}

iOSNotificationData* _GetDeliveredNotificationAt(int32_t index)
{
    auto delivered = ZorvaNotificationManager::sharedInstance()->cachedDeliveredNotifications();
    if (delivered == nullptr || index < 0 || static_cast<size_t>(index) >= delivered->size())
        return nullptr;
    return ZorvaNotificationManager::UNNotificationToiOSNotificationData((*delivered)[index]);
}

void _RemovePendingNotification(const char* identifier)
{
    ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
    ios::UNUserNotificationCenter::Current().RemovePendingNotificationRequests({Text(identifier)});
    // The refresh that sharedInstance() asked for came before the removal and may still list the
    // request, so another is needed. Until it is answered, the getters can return the removed
    // entry.
    manager->updateScheduledNotificationList();
}

void _RemoveDeliveredNotification(const char* identifier)
{
    ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
    ios::UNUserNotificationCenter::Current().RemoveDeliveredNotifications({Text(identifier)});
    // sharedInstance() does not refresh the delivered list, so without this call the removal would
    // leave the cached copy unchanged.
    manager->updateDeliveredNotificationList();
}

void _RemoveAllPendingNotifications()
{
    ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
    ios::UNUserNotificationCenter::Current().RemoveAllPendingNotificationRequests();
    manager->updateScheduledNotificationList();
}

void _RemoveAllDeliveredNotifications()
{
    ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
    ios::UNUserNotificationCenter::Current().RemoveAllDeliveredNotifications();
    manager->updateDeliveredNotificationList();
}

void _SetAppIconBadgeNumber(int32_t number)
{
    ios::Application::Shared().SetApplicationIconBadgeNumber(number);
}

int32_t _GetAppIconBadgeNumber()
{
    return static_cast<int32_t>(ios::Application::Shared().GetApplicationIconBadgeNumber());
}

// Reading does not clear the stored notification, so repeated calls keep answering true while the
// manager holds one.
bool _WasAppOpenedFromNotification()
{
    return ZorvaNotificationManager::sharedInstance()->lastReceivedNotification() != nullptr;
}

iOSNotificationData* _GetLastReceivedNotificationData()
{
    auto last = ZorvaNotificationManager::sharedInstance()->lastReceivedNotification();
    return last != nullptr ? ZorvaNotificationManager::UNNotificationToiOSNotificationData(*last) : nullptr;
}

// Meant for records returned by the getters. A record passed to a received callback is freed by
// its trampoline and must not be freed here as well.
void _FreeNotificationData(void* data)
{
    std::free(data);
}
