#pragma once
// The static centre game scripts call to schedule and manage local notifications, and the native bridge
// beneath it that imports the package's plain functions, copies records across the boundary and receives
// the native callbacks (on whatever thread the notification centre answers).

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "packages/notifications/Native/ZorvaNotificationData.h"
#include "packages/notifications/Runtime/iOSNotification.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"

namespace Zorva::Notifications::iOS
{
struct iOSNotificationSettings
{
    TARVIK_STRUCT(iOSNotificationSettings)

    int32_t AuthorizationStatus;
    int32_t NotificationCenterSetting;
    int32_t LockScreenSetting;
    int32_t CarPlaySetting;
    int32_t AlertSetting;
    int32_t BadgeSetting;
    int32_t SoundSetting;
    int32_t AlertStyle;
    int32_t ShowPreviewsSetting;
};

struct iOSNotificationAuthorizationResult
{
    TARVIK_STRUCT(iOSNotificationAuthorizationResult)

    bool Granted;
    Tarvik::String* Error;
    bool Finished;
    Tarvik::String* DeviceToken;
};

class iOSNotificationCenter final : public Tarvik::Object
{
    TARVIK_CLASS(iOSNotificationCenter, Tarvik::Object)

public:
    using NotificationReceivedCallbackBase = Tarvik::Delegate<void(iOSNotification*)>;
    class NotificationReceivedCallback final : public NotificationReceivedCallbackBase
    {
        TARVIK_CLASS(NotificationReceivedCallback, NotificationReceivedCallbackBase)
    };
    using AuthorizationRequestCompletedCallbackBase = Tarvik::Delegate<void(iOSNotificationAuthorizationResult)>;
    class AuthorizationRequestCompletedCallback final : public AuthorizationRequestCompletedCallbackBase
    {
        TARVIK_CLASS(AuthorizationRequestCompletedCallback, AuthorizationRequestCompletedCallbackBase)
    };

    // Registers the received callback with native code once; true.
    static bool Initialize();
    // Null raises the runtime's null-reference error.
    static void ScheduleNotification(iOSNotification* notification);
    static void RemoveScheduledNotification(Tarvik::String* identifier);
    static void RemoveDeliveredNotification(Tarvik::String* identifier);
    static Tarvik::Array<iOSNotification*>* GetDeliveredNotifications();
    // Null before any notification was opened.
    static iOSNotification* GetLastRespondedNotification();

    static void add_OnNotificationReceived(NotificationReceivedCallback* handler);
    static void remove_OnNotificationReceived(NotificationReceivedCallback* handler);
    static void add_OnRemoteNotificationReceived(NotificationReceivedCallback* handler);
    static void remove_OnRemoteNotificationReceived(NotificationReceivedCallback* handler);
    static void add_OnAuthorizationRequestCompleted(AuthorizationRequestCompletedCallback* handler);
    static void remove_OnAuthorizationRequestCompleted(AuthorizationRequestCompletedCallback* handler);

    // Raising never finds an event empty: each starts with a handler that does nothing.
    static void StaticConstructor();
    static bool s_Initialized;
    static bool s_OnReceivedCallbackSet;
    static NotificationReceivedCallback* OnNotificationReceived;
    static NotificationReceivedCallback* OnRemoteNotificationReceived;
    static AuthorizationRequestCompletedCallback* OnAuthorizationRequestCompleted;
};

class iOSNotificationNativeBridge final : public Tarvik::Object
{
    TARVIK_CLASS(iOSNotificationNativeBridge, Tarvik::Object)

public:
    using NotificationEntryBase = Tarvik::Delegate<void(::iOSNotificationData*)>;
    class NotificationEntry final : public NotificationEntryBase
    {
        TARVIK_CLASS(NotificationEntry, NotificationEntryBase)
    };
    using AuthorizationEntryBase = Tarvik::Delegate<void(::iOSNotificationAuthorizationData*)>;
    class AuthorizationEntryCallback final : public AuthorizationEntryBase
    {
        TARVIK_CLASS(AuthorizationEntryCallback, AuthorizationEntryBase)
    };

    static void RequestAuthorization(int32_t options, bool registerRemote);
    static void ScheduleLocalNotification(const iOSNotificationData& record);
    static iOSNotificationSettings GetNotificationSettings();
    static Tarvik::Array<iOSNotificationData>* GetDeliveredNotificationData();
    static Tarvik::Array<iOSNotificationData>* GetScheduledNotificationData();
    static void SetApplicationBadge(int32_t badge);
    static int32_t GetApplicationBadge();
    static bool WasOpenedFromNotification();
    // False, and the record untouched, when there is no value.
    static bool GetLastRespondedData(iOSNotificationData& record);
    static void RemoveScheduledNotification(Tarvik::String* identifier);
    static void RemoveDeliveredNotification(Tarvik::String* identifier);

    static void RegisterNotificationReceivedCallback();
    static void RegisterRemoteNotificationCallback();
    static void RegisterAuthorizationCallback();

    // Entry points from native code, on any thread.
    static void NotificationReceivedEntry(::iOSNotificationData* record);
    static void RemoteNotificationEntry(::iOSNotificationData* record);
    static void AuthorizationEntry(::iOSNotificationAuthorizationData* record);

    // A script copy of a native record (texts become script strings).
    static iOSNotificationData CopyRecord(const ::iOSNotificationData& native);

    // Kept for the life of the process, so that the function pointers native code holds stay valid.
    static NotificationEntry* s_ReceivedEntry;
    static NotificationEntry* s_RemoteEntry;
    static AuthorizationEntryCallback* s_AuthorizationEntry;
};

// The module's one component type: it adds nothing to MonoBehaviour.
class iOSNotificationsWrapper final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(iOSNotificationsWrapper, ZorvaEngine::MonoBehaviour)
};
} // namespace Zorva::Notifications::iOS
