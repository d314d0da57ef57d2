#pragma once
// The plain functions through which the notifications package's script half reaches the native manager.
// Main thread. Functions that answer a record allocate it with the process heap; the caller frees it with
// `_FreeNotificationData`.

#include "packages/notifications/Native/ZorvaNotificationData.h"

#include <cstdint>

extern "C"
{
    void _RequestNotificationAuthorization(int32_t options, bool registerRemote);
    // Reads the record, does not keep it.
    void _ScheduleLocalNotification(const iOSNotificationData* data);
    void _SetNotificationReceivedCallback(NotificationDataReceivedResponse callback);
    void _SetRemoteNotificationReceivedCallback(NotificationDataReceivedResponse callback);
    void _SetAuthorizationCompletedCallback(AuthorizationRequestResponse callback);
    NotificationSettingsData* _GetNotificationSettingsData();
    int32_t _GetPendingNotificationCount();
    // Null when the index is negative or not below the count.
    iOSNotificationData* _GetPendingNotificationAt(int32_t index);
    int32_t _GetDeliveredNotificationCount();
    iOSNotificationData* _GetDeliveredNotificationAt(int32_t index);
    void _RemovePendingNotification(const char* identifier);
    void _RemoveDeliveredNotification(const char* identifier);
    void _RemoveAllPendingNotifications();
    void _RemoveAllDeliveredNotifications();
    void _SetAppIconBadgeNumber(int32_t number);
    int32_t _GetAppIconBadgeNumber();
    bool _WasAppOpenedFromNotification();
    iOSNotificationData* _GetLastReceivedNotificationData();
    // Null does nothing.
    void _FreeNotificationData(void* data);
}

// Test hooks: back to the start (callbacks of the script side forgotten).
void ZorvaResetNotificationWrapper();
