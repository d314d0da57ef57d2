#pragma once
// Stand-in for the platform's user-notification centre: authorization, scheduled (pending) requests,
// delivered notifications, settings and the delegate that hears arrivals and responses. Answers come on the
// centre's own worker thread, as the platform's completion handlers do. Nothing leaves the process: the
// authorization answer is what the host configured (by default refused, with an error saying notifications
// are unavailable), and triggers fire only when the host or a test asks the centre to look at its clock.

#include "iOS/PropertyList.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ios
{
// The platform's option bits.
enum UNAuthorizationOptions : uint64_t
{
    kUNAuthorizationOptionBadge = 1,
    kUNAuthorizationOptionSound = 2,
    kUNAuthorizationOptionAlert = 4,
    kUNAuthorizationOptionCarPlay = 8,
};
enum UNNotificationPresentationOptions : uint64_t
{
    kUNNotificationPresentationOptionBadge = 1,
    kUNNotificationPresentationOptionSound = 2,
    kUNNotificationPresentationOptionAlert = 4,
};
enum UNAuthorizationStatus : int64_t
{
    kUNAuthorizationStatusNotDetermined = 0,
    kUNAuthorizationStatusDenied = 1,
    kUNAuthorizationStatusAuthorized = 2,
};
// Notification settings: 0 not supported, 1 disabled, 2 enabled.
enum UNNotificationSetting : int64_t
{
    kUNNotificationSettingNotSupported = 0,
    kUNNotificationSettingDisabled = 1,
    kUNNotificationSettingEnabled = 2,
};

// The platform's "component not set" value.
constexpr int64_t kDateComponentUndefined = INT64_MAX;

struct DateComponents
{
    int64_t year = kDateComponentUndefined;
    int64_t month = kDateComponentUndefined;
    int64_t day = kDateComponentUndefined;
    int64_t hour = kDateComponentUndefined;
    int64_t minute = kDateComponentUndefined;
    int64_t second = kDateComponentUndefined;
};

struct UNNotificationTrigger
{
    enum Kind
    {
        kTimeInterval,
        kCalendar,
        kLocation,
        kPush,
    };
    Kind kind = kPush;
    bool repeats = false;
    double timeInterval = 0.0;     // seconds, time-interval triggers
    DateComponents dateComponents; // calendar triggers, matched in UTC (the stand-in has no time zone)
};

struct UNNotificationContent
{
    std::string title;
    std::string subtitle;
    std::string body;
    std::string categoryIdentifier;
    std::string threadIdentifier;
    bool hasBadge = false;
    int64_t badge = 0;
    bool defaultSound = false;
    PropertyValue userInfo; // a dictionary
    UNNotificationContent() { userInfo.kind = PropertyValue::kDictionary; }
};

struct UNNotificationRequest
{
    std::string identifier;
    UNNotificationContent content;
    std::shared_ptr<const UNNotificationTrigger> trigger; // null: deliver at once
};

struct UNNotification
{
    double date = 0.0; // seconds since 1970 on the centre's clock
    UNNotificationRequest request;
};

struct UNNotificationResponse
{
    UNNotification notification;
    std::string actionIdentifier;
};

struct UNNotificationSettings
{
    int64_t authorizationStatus = kUNAuthorizationStatusNotDetermined;
    int64_t notificationCenterSetting = 0;
    int64_t lockScreenSetting = 0;
    int64_t carPlaySetting = 0;
    int64_t alertSetting = 0;
    int64_t badgeSetting = 0;
    int64_t soundSetting = 0;
    int64_t alertStyle = 0;
    int64_t showPreviewsSetting = 0;
};

extern const char* const kUNNotificationDefaultActionIdentifier;
// The description of the stand-in's refusal.
extern const char* const kNotificationsUnavailableError;

class UNUserNotificationCenterDelegate
{
public:
    virtual ~UNUserNotificationCenterDelegate() = default;
    // A notification arrives while the application is in the foreground; the answer says how to show it.
    virtual void willPresentNotification(const UNNotification& notification,
                                         const std::function<void(uint64_t options)>& completion)
    {
        (void)notification;
        completion(0);
    }
    // The user opened a notification or chose one of its actions.
    virtual void didReceiveNotificationResponse(const UNNotificationResponse& response,
                                                const std::function<void()>& completion)
    {
        (void)response;
        completion();
    }
};

class UNUserNotificationCenter
{
public:
    typedef std::function<void(bool granted, const std::string* error)> AuthorizationHandler;
    typedef std::function<void(const std::string* error)> ErrorHandler;

    static UNUserNotificationCenter& Current();

    // Not owned; null clears it.
    void SetDelegate(UNUserNotificationCenterDelegate* delegate);
    UNUserNotificationCenterDelegate* GetDelegate() const;

    // Every completion below runs on the centre's worker thread.
    void RequestAuthorization(uint64_t options, AuthorizationHandler completion);
    void AddNotificationRequest(const UNNotificationRequest& request, ErrorHandler completion);
    void GetPendingNotificationRequests(std::function<void(std::vector<UNNotificationRequest>)> completion);
    void GetDeliveredNotifications(std::function<void(std::vector<UNNotification>)> completion);
    void GetNotificationSettings(std::function<void(UNNotificationSettings)> completion);
    void RemovePendingNotificationRequests(const std::vector<std::string>& identifiers);
    void RemoveAllPendingNotificationRequests();
    void RemoveDeliveredNotifications(const std::vector<std::string>& identifiers);
    void RemoveAllDeliveredNotifications();

    // Host and test side.
    struct AuthorizationAnswer
    {
        bool granted = false;
        std::string error = kNotificationsUnavailableError; // empty: no error
    };
    void SetAuthorizationAnswer(const AuthorizationAnswer& answer);
    // Seconds since 1970; null restores the wall clock.
    void SetClock(double (*clock)());
    double Now() const;
    // In the foreground arrivals go through the delegate's will-present call; in the background they are
    // only delivered. Foreground by default.
    void SetForeground(bool foreground);
    // Delivers every pending request whose trigger is due now; repeating ones stay pending for their next
    // time. Answers how many were delivered.
    int FireDueNotifications();
    // A remote notification (push trigger) arrives with this content.
    void ReceiveRemoteNotification(const std::string& identifier, const UNNotificationContent& content);
    // The user opens a delivered notification (or chooses an action of it): the delegate's response call on
    // the calling thread. False when no notification with that identifier was delivered.
    bool SendResponse(const std::string& identifier,
                      const std::string& actionIdentifier = kUNNotificationDefaultActionIdentifier);
    // The options the delegate answered for each arrival, in order.
    std::vector<uint64_t> PresentedOptions() const;
    // Waits until the worker has run everything queued so far, and the worker thread has ended.
    void WaitUntilIdle();
    // Forgets requests, notifications, delegate and answers (tests); waits for the worker first.
    void Reset();

private:
    UNUserNotificationCenter() = default;
    void Dispatch(std::function<void()> work);
    void WorkerLoop();
    // Joins the last worker when it has ended (at process exit).
    void JoinEndedWorker();
    void Deliver(const UNNotificationRequest& request, double date);
    UNNotificationSettings CurrentSettings() const;

    struct PendingEntry
    {
        UNNotificationRequest request;
        double fireAt;
    };

    mutable std::mutex m_Lock;
    std::condition_variable m_Idle;
    std::vector<std::function<void()>> m_Queue;
    std::thread m_Worker;
    bool m_WorkerRunning = false;

    UNUserNotificationCenterDelegate* m_Delegate = nullptr;
    AuthorizationAnswer m_Answer;
    int64_t m_Status = kUNAuthorizationStatusNotDetermined;
    uint64_t m_GrantedOptions = 0;
    double (*m_Clock)() = nullptr;
    bool m_Foreground = true;
    std::vector<PendingEntry> m_Pending;
    std::vector<UNNotification> m_Delivered;
    std::vector<uint64_t> m_Presented;
};

// The next time after `after` (seconds since 1970, UTC) whose date matches every set component; a negative
// value when there is none within the next eight years.
double NextCalendarMatch(const DateComponents& components, double after);
} // namespace ios
