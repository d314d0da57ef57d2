#pragma once
// Records of the notifications the application delegate received, for the script notification API: local
// notifications as copies, remote payloads parsed into flat records, the last device token and the last
// registration error. A script notification object's native pointer is one of these records; it is released
// when the script object is destroyed. Main thread.

#include "Runtime/Core/Containers/String.h"
#include "iOS/ApplicationMain.h"
#include "iOS/PropertyList.h"

#include <cstdint>
#include <memory>
#include <vector>

struct LocalNotificationHolder
{
    std::shared_ptr<const ios::LocalNotificationInfo> notification;
};

struct RemoteNotificationRecord
{
    core::string title;
    core::string body;
    bool showView = true;
    int32_t badge = 0;
    core::string sound;
    // Every top-level key but "aps", with its value; null when there is none.
    std::unique_ptr<ios::PropertyValue> userInfo;
};

// Appends a holder with a copy of the notification.
void ZorvaRecordLocalNotification(const ios::LocalNotificationInfo& notification);
// Parses a copy of the payload into a new record and appends it; a payload that is not a dictionary gives
// a record of defaults.
void ZorvaRecordRemoteNotification(const ios::PropertyValue& payload);
void ZorvaRecordDeviceToken(const std::string& token);
// The error's localized description; empty: "unknown error".
void ZorvaRecordRegistrationError(const std::string& description);

// Release the holder's notification (or the record's texts and user information), then free it; a pointer
// that the received lists still hold leaves them first. Null does nothing.
void ZorvaDestroyLocalNotification(LocalNotificationHolder* holder);
void ZorvaDestroyRemoteNotification(RemoteNotificationRecord* record);

// What was received, in arrival order.
const std::vector<LocalNotificationHolder*>& ZorvaReceivedLocalNotifications();
const std::vector<RemoteNotificationRecord*>& ZorvaReceivedRemoteNotifications();
// Null before a token arrived.
const std::string* ZorvaRecordedDeviceToken();
const core::string& ZorvaRecordedRegistrationError();
// Frees every record and forgets token and error (shutdown, tests).
void ZorvaClearReceivedNotifications();
