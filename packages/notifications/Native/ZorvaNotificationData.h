#pragma once
// The records that cross between the notifications package's native half and its script half. Fixed
// layouts with 32-bit booleans; the native side allocates them with the process heap, each record together
// with its texts in one block, and `_FreeNotificationData` frees them.

#include <cstddef>
#include <cstdint>

struct iOSNotificationData
{
    const char* identifier;
    const char* title; // text or localization key
    const char* body;
    int32_t badge; // negative: leave the badge alone
    int32_t padding;
    const char* subtitle; // null: none
    const char* categoryIdentifier;
    const char* threadIdentifier;
    const char* data; // free text carried in the request's user information under "data"
    int32_t showInForeground;
    int32_t showInForegroundPresentationOptions; // badge 1, sound 2, alert 4
    int32_t triggerType;                         // 0 time interval, 10 calendar, 20 location, 3 push
    int32_t repeats;
    int32_t timeInterval; // seconds
    int32_t year;         // calendar components; negative: not set
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    float locationTriggerCenterX; // location triggers are not scheduled natively
    float locationTriggerCenterY;
    float locationTriggerRadius;
    int32_t locationTriggerNotifyOnEntry;
    int32_t locationTriggerNotifyOnExit;
};
static_assert(sizeof(iOSNotificationData) == 128 && offsetof(iOSNotificationData, subtitle) == 32 &&
                  offsetof(iOSNotificationData, showInForeground) == 64 &&
                  offsetof(iOSNotificationData, locationTriggerCenterX) == 108,
              "the script side reads this layout");

enum iOSNotificationTriggerType : int32_t
{
    kTriggerTimeInterval = 0,
    kTriggerCalendar = 10,
    kTriggerLocation = 20,
    kTriggerPush = 3,
};

// Nine platform values in this order.
struct NotificationSettingsData
{
    int32_t authorizationStatus;
    int32_t notificationCenterSetting;
    int32_t lockScreenSetting;
    int32_t carPlaySetting;
    int32_t alertSetting;
    int32_t badgeSetting;
    int32_t soundSetting;
    int32_t alertStyle;
    int32_t showPreviewsSetting;
};
static_assert(sizeof(NotificationSettingsData) == 36, "the script side reads this layout");

struct iOSNotificationAuthorizationData
{
    int32_t granted;
    const char* error; // null: none
    int32_t finished;  // 1 when delivered
    const char* deviceToken;
};
static_assert(sizeof(iOSNotificationAuthorizationData) == 32 &&
                  offsetof(iOSNotificationAuthorizationData, deviceToken) == 24,
              "the script side reads this layout");

typedef void (*NotificationDataReceivedResponse)(iOSNotificationData* data);
typedef void (*AuthorizationRequestResponse)(iOSNotificationAuthorizationData* data);
