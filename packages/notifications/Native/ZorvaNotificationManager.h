#pragma once
// The notifications package's native manager: the user-notification centre's delegate, holder of the cached
// settings, pending and delivered lists, and of the authorization request in flight. Plain functions
// (ZorvaNotificationWrapper.h) are the script side's way in. The centre answers on its own worker thread,
// so everything the answers write is atomic or under the manager's lock.

#include "iOS/UserNotificationCenter.h"
#include "packages/notifications/Native/ZorvaNotificationData.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class ZorvaNotificationManager final : public ios::UNUserNotificationCenterDelegate
{
public:
    // Made on first use, never destroyed. Every call also asks the centre to refresh the cached settings
    // and the cached pending list.
    static ZorvaNotificationManager* sharedInstance();

    // Asks the centre for authorization (systems older than 10.0: nothing), also registering for remote
    // notifications when asked and the application has the capability.
    void requestAuthorization(int64_t options, bool registerRemote);
    // Delivers the pending authorization result to the script callback once everything it waits for is in.
    void checkAuthorizationFinished();
    void updateScheduledNotificationList();
    void updateDeliveredNotificationList();
    void updateNotificationSettings();

    void willPresentNotification(const ios::UNNotification& notification,
                                 const std::function<void(uint64_t options)>& completion) override;
    void didReceiveNotificationResponse(const ios::UNNotificationResponse& response,
                                        const std::function<void()>& completion) override;

    // New records on the process heap (free them with `_FreeNotificationData`); their texts live in the
    // same block.
    static NotificationSettingsData*
    UNNotificationSettingsToNotificationSettingsData(const ios::UNNotificationSettings* settings);
    static iOSNotificationData* UNNotificationRequestToiOSNotificationData(const ios::UNNotificationRequest& request);
    static iOSNotificationData* UNNotificationToiOSNotificationData(const ios::UNNotification& notification);
    // Every text " ", badge 0, trigger type 3 (push), everything else 0.
    static void InitiOSNotificationData(iOSNotificationData* data);

    bool authorized() const { return m_Authorized.load(); }
    bool authorizationRequestFinished() const { return m_AuthorizationRequestFinished.load(); }
    bool needRemoteNotifications() const { return m_NeedRemoteNotifications.load(); }
    std::shared_ptr<const ios::UNNotificationSettings> cachedNotificationSettings() const;
    std::shared_ptr<const std::vector<ios::UNNotificationRequest>> cachedPendingNotificationRequests() const;
    std::shared_ptr<const std::vector<ios::UNNotification>> cachedDeliveredNotifications() const;
    std::shared_ptr<const ios::UNNotification> lastReceivedNotification() const;
    std::string deviceToken() const;
    void setDeviceToken(const std::string& token);
    // 0 not yet known, 1 registered, 2 registration failed.
    std::atomic<int64_t> remoteNotificationsRegistered{0};
    std::atomic<uint64_t> remoteNotificationForegroundPresentationOptions{0};

    std::atomic<NotificationDataReceivedResponse> onNotificationReceivedCallback{nullptr};
    std::atomic<NotificationDataReceivedResponse> onCatchReceivedRemoteNotificationCallback{nullptr};
    std::atomic<AuthorizationRequestResponse> onAuthorizationCompletionCallback{nullptr};

    // Back to the state of a new manager (tests); the centre should be idle.
    void Reset();

private:
    ZorvaNotificationManager() = default;

    // The platform's answer, kept until it can be delivered.
    struct AuthorizationAnswer
    {
        bool granted = false;
        bool hasError = false;
        std::string error;
    };

    std::atomic<bool> m_Authorized{false};
    std::atomic<bool> m_AuthorizationRequestFinished{false};
    std::atomic<bool> m_NeedRemoteNotifications{false};

    mutable std::mutex m_Lock; // the cached snapshots, the token, the pending answer
    std::shared_ptr<const ios::UNNotificationSettings> m_CachedSettings;
    std::shared_ptr<const std::vector<ios::UNNotificationRequest>> m_CachedPending;
    std::shared_ptr<const std::vector<ios::UNNotification>> m_CachedDelivered;
    std::shared_ptr<const ios::UNNotification> m_LastReceived;
    std::string m_DeviceToken;
    std::unique_ptr<AuthorizationAnswer> m_AuthData;
};

// Observes the application's life cycle and remote registration for the manager; made at load time.
class ZorvaNotificationLifeCycleManager
{
public:
    static ZorvaNotificationLifeCycleManager* sharedInstance();

private:
    ZorvaNotificationLifeCycleManager();
};
