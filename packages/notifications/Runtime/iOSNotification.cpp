/*
 * Builds the script side's notification as one flat record and makes its types known to the Tarvik
 * runtime. A constructor fills the record, either with defaults through Initialize or by copying
 * an existing one, and later setters overwrite single parts. A trigger arrives as a boxed value
 * and is flattened by set_Trigger into the record's own fields, with triggerType telling which
 * group of them counts. Throughout the record -1 stands for "not set", and the native scheduling
 * code relies on that for the badge and the date parts. The registrations at the end tie script
 * names to the C++ members.
 */
#include "packages/notifications/Runtime/iOSNotification.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Zorva::Notifications::iOS
{
// 90.5 seconds is stored as 90, 0.5 as 0 and -1.5 as -1. The division is done on the 64-bit ticks
// before narrowing, so it is the seconds that must fit in 32 bits, not the ticks.
void iOSNotificationTimeIntervalTrigger::set_TimeInterval(Tarvik::TimeSpan value)
{
    // Ticks to whole seconds, truncated toward zero (as a cast of TotalSeconds is).
    timeInterval = static_cast<int32_t>(value._ticks / Tarvik::DateTime::kTicksPerSecond);
}

Tarvik::TimeSpan iOSNotificationTimeIntervalTrigger::get_TimeInterval() const
{
    // Widened before multiplying, so the product is formed in 64 bits. The fraction dropped by the
    // setter is not recovered: 90.5 seconds set reads back as 90.
    return Tarvik::TimeSpan{static_cast<int64_t>(timeInterval) * Tarvik::DateTime::kTicksPerSecond};
}

// The identifier comes from the clock alone. Code that must find or remove the notification later
// has to read it back, or use the constructor that takes an identifier.
iOSNotification::iOSNotification()
{
    // The local time as text, then its string hash, made non-negative.
    const std::string now = std::to_string(Tarvik::DateTime::Now().Ticks());
    // Kept in 64 bits so that negating works for the lowest 32-bit hash too: -2147483648 becomes
    // 2147483648, which 32 bits could not hold.
    int64_t hash = Tarvik::String::New(now.c_str())->GetHashCode();
    if (hash < 0)
        hash = -hash;
    Initialize(Tarvik::String::New(std::to_string(hash).c_str()));
}

iOSNotification::iOSNotification(Tarvik::String* identifier)
{
    Initialize(identifier);
}

// Takes the record as it stands, with no defaults filled in. The string members are pointers, so
// both records refer to the same strings.
iOSNotification::iOSNotification(const iOSNotificationData& record) : data(record) {}

// Replaces the whole record, so it must run before any setter; values set earlier would be lost.
void iOSNotification::Initialize(Tarvik::String* identifier)
{
    // One empty string serves all the text fields. Without it they would stay null after the reset
    // below, and script code reading them would meet null instead of an empty text.
    Tarvik::String* empty = Tarvik::String::New("");
    // Clears every field first, so one added to the record later starts at zero even if no default
    // is given for it here.
    data = iOSNotificationData{};
    data.identifier = identifier;
    data.title = empty;
    data.body = empty;
    data.subtitle = empty;
    data.categoryIdentifier = empty;
    data.threadIdentifier = empty;
    data.data = empty;
    // Not 0, because the native side passes on a badge of 0 or more and leaves the badge alone
    // when it is negative.
    data.badge = -1;
    data.showInForeground = false;
    // The bits 2 for sound and 4 for alert, combined.
    data.showInForegroundPresentationOptions = 6; // sound and alert
    // Stays -1 until set_Trigger recognises a trigger.
    data.triggerType = -1;
    data.repeats = false;
    data.timeInterval = -1;
    // Date parts left at -1 are skipped when the native calendar trigger is built.
    data.year = data.month = data.day = data.hour = data.minute = data.second = -1;
    data.locationTriggerCenterX = 0.0f;
    data.locationTriggerCenterY = 0.0f;
    data.locationTriggerRadius = 2.0f;
    data.locationTriggerNotifyOnEntry = true;
    data.locationTriggerNotifyOnExit = false;
}

// Null is ignored and keeps the trigger set before; it does not remove it. An object of an
// unlisted class is ignored as well, without a message. Fields of the group not chosen keep their
// old values: after a calendar trigger replaces an interval one, timeInterval still holds the old
// seconds, and triggerType is what tells readers to pass over it.
void iOSNotification::set_Trigger(Tarvik::Object* value)
{
    if (value == nullptr)
        return;
    Tarvik::Class* type = value->GetClass();
    // The class is compared exactly before unboxing, because Unbox reads the object as that very
    // type.
    if (type == Tarvik::ClassOf<iOSNotificationTimeIntervalTrigger>())
    {
        const auto trigger = Tarvik::Unbox<iOSNotificationTimeIntervalTrigger>(value);
        data.triggerType = trigger.get_Type();
        // Copies the whole seconds directly, not the TimeSpan that get_TimeInterval makes from
        // them.
        data.timeInterval = trigger.timeInterval;
        // The platform repeats intervals of a minute or more only.
        if (trigger.timeInterval > 60)
            data.repeats = trigger.Repeats;
        else if (trigger.Repeats)
            ZorvaEngine::Debug::LogWarning(
                Tarvik::String::New("Time interval must be greater than 60 seconds for repeating notifications: "
                                    "the notification will not repeat."));
    }
    else if (type == Tarvik::ClassOf<iOSNotificationCalendarTrigger>())
    {
        const auto trigger = Tarvik::Unbox<iOSNotificationCalendarTrigger>(value);
        data.triggerType = trigger.get_Type();
        // An absent part becomes -1. A trigger with just Hour 9 and Minute 30 gives -1, -1, -1, 9,
        // 30, -1 from year to second, and the native side then sets those two parts alone. A
        // present 0, such as midnight's hour, is kept apart from an absent one.
        data.year = trigger.Year.value_or(-1);
        data.month = trigger.Month.value_or(-1);
        data.day = trigger.Day.value_or(-1);
        data.hour = trigger.Hour.value_or(-1);
        data.minute = trigger.Minute.value_or(-1);
        data.second = trigger.Second.value_or(-1);
        data.repeats = trigger.Repeats;
    }
    else if (type == Tarvik::ClassOf<iOSNotificationLocationTrigger>())
    {
        const auto trigger = Tarvik::Unbox<iOSNotificationLocationTrigger>(value);
        data.triggerType = trigger.get_Type();
        data.locationTriggerCenterX = trigger.CenterX;
        data.locationTriggerCenterY = trigger.CenterY;
        data.locationTriggerRadius = trigger.Radius;
        data.locationTriggerNotifyOnEntry = trigger.NotifyOnEntry;
        data.locationTriggerNotifyOnExit = trigger.NotifyOnExit;
    }
    else if (type == Tarvik::ClassOf<iOSNotificationPushTrigger>())
        data.triggerType = iOSNotificationPushTrigger().get_Type();
}
} // namespace Zorva::Notifications::iOS

// Registered inside the namespace: the native record of the same name stands at global scope.
namespace Zorva::Notifications::iOS
{

// The names are plain strings that the compiler does not check against the members. Renaming or
// adding a field means changing the string and the member pointer together, or script lookups by
// name will miss it.
TARVIK_REGISTER(iOSNotificationData, kNotificationsModuleImage, "Zorva.Notifications.iOS", "iOSNotificationData")
{
    r.Field("identifier", &iOSNotificationData::identifier);
    r.Field("title", &iOSNotificationData::title);
    r.Field("body", &iOSNotificationData::body);
    r.Field("badge", &iOSNotificationData::badge);
    r.Field("subtitle", &iOSNotificationData::subtitle);
    r.Field("categoryIdentifier", &iOSNotificationData::categoryIdentifier);
    r.Field("threadIdentifier", &iOSNotificationData::threadIdentifier);
    r.Field("data", &iOSNotificationData::data);
    r.Field("showInForeground", &iOSNotificationData::showInForeground);
    r.Field("showInForegroundPresentationOptions", &iOSNotificationData::showInForegroundPresentationOptions);
    r.Field("triggerType", &iOSNotificationData::triggerType);
    r.Field("repeats", &iOSNotificationData::repeats);
    r.Field("timeInterval", &iOSNotificationData::timeInterval);
    r.Field("year", &iOSNotificationData::year);
    r.Field("month", &iOSNotificationData::month);
    r.Field("day", &iOSNotificationData::day);
    r.Field("hour", &iOSNotificationData::hour);
    r.Field("minute", &iOSNotificationData::minute);
    r.Field("second", &iOSNotificationData::second);
    r.Field("locationTriggerCenterX", &iOSNotificationData::locationTriggerCenterX);
    r.Field("locationTriggerCenterY", &iOSNotificationData::locationTriggerCenterY);
    r.Field("locationTriggerRadius", &iOSNotificationData::locationTriggerRadius);
    r.Field("locationTriggerNotifyOnEntry", &iOSNotificationData::locationTriggerNotifyOnEntry);
    r.Field("locationTriggerNotifyOnExit", &iOSNotificationData::locationTriggerNotifyOnExit);
}

// The timeInterval field is whole seconds, while the property methods of nearly the same name
// speak in TimeSpan. A reader of the raw field must not take it for ticks.
TARVIK_REGISTER(iOSNotificationTimeIntervalTrigger, kNotificationsModuleImage, "Zorva.Notifications.iOS",
                "iOSNotificationTimeIntervalTrigger")
{
    r.Field("timeInterval", &iOSNotificationTimeIntervalTrigger::timeInterval);
    r.Field("Repeats", &iOSNotificationTimeIntervalTrigger::Repeats);
    r.Method("get_Type", &iOSNotificationTimeIntervalTrigger::get_Type);
    r.Method("get_TimeInterval", &iOSNotificationTimeIntervalTrigger::get_TimeInterval);
    r.Method("set_TimeInterval", &iOSNotificationTimeIntervalTrigger::set_TimeInterval);
}

TARVIK_REGISTER(iOSNotificationCalendarTrigger, kNotificationsModuleImage, "Zorva.Notifications.iOS",
                "iOSNotificationCalendarTrigger")
{
    r.Field("Repeats", &iOSNotificationCalendarTrigger::Repeats);
    r.Method("get_Type", &iOSNotificationCalendarTrigger::get_Type);
}

TARVIK_REGISTER(iOSNotificationLocationTrigger, kNotificationsModuleImage, "Zorva.Notifications.iOS",
                "iOSNotificationLocationTrigger")
{
    r.Field("CenterX", &iOSNotificationLocationTrigger::CenterX);
    r.Field("CenterY", &iOSNotificationLocationTrigger::CenterY);
    r.Field("Radius", &iOSNotificationLocationTrigger::Radius);
    r.Field("NotifyOnEntry", &iOSNotificationLocationTrigger::NotifyOnEntry);
    r.Field("NotifyOnExit", &iOSNotificationLocationTrigger::NotifyOnExit);
    r.Method("get_Type", &iOSNotificationLocationTrigger::get_Type);
}

// Has no fields to register: its type number is all that set_Trigger takes from it.
TARVIK_REGISTER(iOSNotificationPushTrigger, kNotificationsModuleImage, "Zorva.Notifications.iOS",
                "iOSNotificationPushTrigger")
{
    r.Method("get_Type", &iOSNotificationPushTrigger::get_Type);
}

TARVIK_REGISTER(iOSNotification, kNotificationsModuleImage, "Zorva.Notifications.iOS", "iOSNotification")
{
    // The record is held by value inside the notification, so its contents are described by the
    // iOSNotificationData registration above, and a change there changes this type too.
    r.Field("data", &iOSNotification::data);
    r.Method("get_Identifier", &iOSNotification::get_Identifier);
    r.Method("set_Identifier", &iOSNotification::set_Identifier);
    r.Method("set_Title", &iOSNotification::set_Title);
    r.Method("set_Subtitle", &iOSNotification::set_Subtitle);
    r.Method("set_CategoryIdentifier", &iOSNotification::set_CategoryIdentifier);
    r.Method("set_ThreadIdentifier", &iOSNotification::set_ThreadIdentifier);
    r.Method("set_ShowInForeground", &iOSNotification::set_ShowInForeground);
    r.Method("set_ForegroundPresentationOption", &iOSNotification::set_ForegroundPresentationOption);
    r.Method("set_Data", &iOSNotification::set_Data);
    r.Method("set_Trigger", &iOSNotification::set_Trigger);
}
} // namespace Zorva::Notifications::iOS
