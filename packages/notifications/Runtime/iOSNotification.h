#pragma once
// The script module "Zorva.Notifications.iOS": the notification object game scripts fill and schedule, its
// record (the native record's fields in the same order, booleans of one byte), and the trigger value types.

#include "Tarvik/CommonClasses.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <optional>

namespace Zorva::Notifications::iOS
{
constexpr const char* kNotificationsModuleImage = "Zorva.Notifications.iOS.dll";

struct iOSNotificationData
{
    TARVIK_STRUCT(iOSNotificationData)

    Tarvik::String* identifier;
    Tarvik::String* title;
    Tarvik::String* body;
    int32_t badge;
    Tarvik::String* subtitle;
    Tarvik::String* categoryIdentifier;
    Tarvik::String* threadIdentifier;
    Tarvik::String* data;
    bool showInForeground;
    int32_t showInForegroundPresentationOptions;
    int32_t triggerType;
    bool repeats;
    int32_t timeInterval;
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    float locationTriggerCenterX;
    float locationTriggerCenterY;
    float locationTriggerRadius;
    bool locationTriggerNotifyOnEntry;
    bool locationTriggerNotifyOnExit;
};

struct iOSNotificationTimeIntervalTrigger
{
    TARVIK_STRUCT(iOSNotificationTimeIntervalTrigger)

    int32_t timeInterval; // whole seconds
    bool Repeats;

    int32_t get_Type() const { return 0; }
    // The span's total seconds, truncated toward zero.
    void set_TimeInterval(Tarvik::TimeSpan value);
    Tarvik::TimeSpan get_TimeInterval() const;
};

struct iOSNotificationCalendarTrigger
{
    TARVIK_STRUCT(iOSNotificationCalendarTrigger)

    // Optional values have no native form: the trigger reaches native code only through the record.
    std::optional<int32_t> Year;
    std::optional<int32_t> Month;
    std::optional<int32_t> Day;
    std::optional<int32_t> Hour;
    std::optional<int32_t> Minute;
    std::optional<int32_t> Second;
    bool Repeats;

    int32_t get_Type() const { return 10; }
};

struct iOSNotificationLocationTrigger
{
    TARVIK_STRUCT(iOSNotificationLocationTrigger)

    float CenterX;
    float CenterY;
    float Radius;
    bool NotifyOnEntry;
    bool NotifyOnExit;

    int32_t get_Type() const { return 20; }
};

struct iOSNotificationPushTrigger
{
    TARVIK_STRUCT(iOSNotificationPushTrigger)

    int32_t get_Type() const { return 3; }
};

class iOSNotification final : public Tarvik::Object
{
    TARVIK_CLASS(iOSNotification, Tarvik::Object)

public:
    // An identifier made from the current local time.
    iOSNotification();
    explicit iOSNotification(Tarvik::String* identifier);
    explicit iOSNotification(const iOSNotificationData& record);

    Tarvik::String* get_Identifier() const { return data.identifier; }
    void set_Identifier(Tarvik::String* value) { data.identifier = value; }
    void set_Title(Tarvik::String* value) { data.title = value; }
    void set_Subtitle(Tarvik::String* value) { data.subtitle = value; }
    void set_CategoryIdentifier(Tarvik::String* value) { data.categoryIdentifier = value; }
    void set_ThreadIdentifier(Tarvik::String* value) { data.threadIdentifier = value; }
    void set_ShowInForeground(bool value) { data.showInForeground = value; }
    void set_ForegroundPresentationOption(int32_t value) { data.showInForegroundPresentationOptions = value; }
    void set_Data(Tarvik::String* value) { data.data = value; }
    // A boxed trigger value; null and values of other types change nothing.
    void set_Trigger(Tarvik::Object* value);

    iOSNotificationData data;

private:
    void Initialize(Tarvik::String* identifier);
};
} // namespace Zorva::Notifications::iOS
