/*
 * Stores received notifications as heap records until they are destroyed one by one or cleared
 * together. The record functions copy their input into a new record and append its raw pointer to
 * one of two lists in a single shared object, which also keeps the latest token and error text.
 * The lists own their records, so the destroy functions unlink a record before freeing it, and
 * clearing goes through them. Remote payloads first pass through helpers that turn loosely typed
 * property values into fixed fields. Nothing here locks, so calls must not overlap.
 */
#include "PlatformDependent/iPhonePlayer/NotificationHolders.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/RuntimeStatic.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// Owns the listed records through raw pointers. A pointer must be live and appear once while it is
// listed, or the destructor would free it twice.
struct ReceivedNotifications
{
    std::vector<LocalNotificationHolder*> local;
    std::vector<RemoteNotificationRecord*> remote;
    std::unique_ptr<std::string> deviceToken;
    core::string registrationError;

    // Deletes directly because the destroy functions would erase from the vector being walked.
    ~ReceivedNotifications()
    {
        for (LocalNotificationHolder* holder : local)
            ZORVA_DELETE(holder, kMemDefault);
        for (RemoteNotificationRecord* record : remote)
            ZORVA_DELETE(record, kMemDefault);
    }
};

// Created empty on first use, destroyed with the runtime's other globals at exit.
RuntimeStatic<ReceivedNotifications> s_Received(kMemDefault, alignof(ReceivedNotifications), "Notifications",
                                                "ReceivedNotifications");

ReceivedNotifications& Received()
{
    return *s_Received;
}

// NSString and NSNumber answer boolValue and intValue alike.
bool BoolValue(const ios::PropertyValue& value)
{
    switch (value.kind)
    {
    case ios::PropertyValue::kBoolean:
        return value.boolean;
    case ios::PropertyValue::kInteger:
        return value.integer != 0;
    case ios::PropertyValue::kReal:
        return value.real != 0;
    case ios::PropertyValue::kString:
    {
        // The first character alone decides: "YES", "true" and "1" give true, while "NO", "0" and
        // an empty text give false.
        const char c = value.text.empty() ? 0 : value.text[0];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    default:
        return false;
    }
}

// Collects the value in 64 bits and narrows it last, so the text "3000000000" becomes 2147483647
// instead of wrapping to a negative number.
int32_t IntValue(const ios::PropertyValue& value)
{
    long long number = 0;
    switch (value.kind)
    {
    case ios::PropertyValue::kBoolean:
        number = value.boolean ? 1 : 0;
        break;
    case ios::PropertyValue::kInteger:
        number = value.integer;
        break;
    // NaN is the one value that differs from itself, and it gives 0. Reals in range lose their
    // fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
    case ios::PropertyValue::kReal:
        // Out-of-range reals would be undefined to convert: clamp first.
        number = value.real != value.real     ? 0
                 : value.real > 2147483647.0  ? 2147483647
                 : value.real < -2147483648.0 ? -2147483648LL
                                              : static_cast<long long>(value.real);
        break;
    case ios::PropertyValue::kString:
        // Parsing stops at the first character that cannot continue the number, so "12abc" gives
        // 12 and "abc" gives 0.
        number = std::strtoll(value.text.c_str(), nullptr, 10);
        break;
    default:
        return 0;
    }
    return static_cast<int32_t>(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

// The text form of a value that is expected to be a string.
core::string TextValue(const ios::PropertyValue& value)
{
    return value.kind == ios::PropertyValue::kString ? core::string(value.text.c_str()) : core::string();
}

// Writes a field when its key is present, so absent keys leave the record's defaults: without
// "show-view", showView stays true. A present key of an unsuitable kind still writes, giving 0 for
// a badge or an empty text for a sound.
void ParseAps(const ios::PropertyValue& aps, RemoteNotificationRecord& record)
{
    if (aps.kind != ios::PropertyValue::kDictionary)
        return;
    if (const ios::PropertyValue* alert = aps.Find("alert"))
    {
        // An alert comes either as a dictionary with separate parts or as one plain text.
        if (alert->kind == ios::PropertyValue::kDictionary)
        {
            if (const ios::PropertyValue* body = alert->Find("body"))
                record.body = TextValue(*body);
            if (const ios::PropertyValue* title = alert->Find("title"))
                record.title = TextValue(*title);
            if (const ios::PropertyValue* showView = alert->Find("show-view"))
                record.showView = BoolValue(*showView);
        }
        else
        {
            // A plain alert "Hello" fills both title and body with "Hello"; any other kind leaves
            // both empty.
            record.title = TextValue(*alert);
            record.body = record.title;
        }
    }
    if (const ios::PropertyValue* badge = aps.Find("badge"))
        record.badge = IntValue(*badge);
    if (const ios::PropertyValue* sound = aps.Find("sound"))
        record.sound = TextValue(*sound);
}
} // namespace

void ZorvaRecordLocalNotification(const ios::LocalNotificationInfo& notification)
{
    LocalNotificationHolder* holder = ZORVA_NEW(LocalNotificationHolder, kMemDefault)();
    holder->notification = std::make_shared<const ios::LocalNotificationInfo>(notification);
    Received().local.push_back(holder);
}

void ZorvaRecordRemoteNotification(const ios::PropertyValue& payload)
{
    const ios::PropertyValue copy = payload;
    RemoteNotificationRecord* record = ZORVA_NEW(RemoteNotificationRecord, kMemDefault)();
    if (copy.kind == ios::PropertyValue::kDictionary)
    {
        for (const auto& [key, value] : copy.dictionary)
        {
            if (key == "aps")
            {
                ParseAps(value, *record);
                continue;
            }
            // Created at the first key besides "aps", so a payload holding "aps" alone keeps
            // userInfo null.
            if (record->userInfo == nullptr)
            {
                record->userInfo = std::make_unique<ios::PropertyValue>();
                record->userInfo->kind = ios::PropertyValue::kDictionary;
            }
            record->userInfo->dictionary[key] = value;
        }
    }
    Received().remote.push_back(record);
}

void ZorvaRecordDeviceToken(const std::string& token)
{
    // Replaces an earlier token and frees its string, so a pointer obtained from
    // ZorvaRecordedDeviceToken before this call no longer holds.
    Received().deviceToken = std::make_unique<std::string>(token);
}

void ZorvaRecordRegistrationError(const std::string& description)
{
    // The substitute text keeps an empty stored error free to mean that none was recorded.
    Received().registrationError = description.empty() ? "unknown error" : description.c_str();
}

void ZorvaDestroyLocalNotification(LocalNotificationHolder* holder)
{
    if (holder == nullptr)
        return;
    std::vector<LocalNotificationHolder*>& local = Received().local;
    // Unlinking comes before the delete, or a later clear or the exit destructor would free the
    // holder again. The other holders keep their order, and a holder that is not listed changes
    // nothing.
    local.erase(std::remove(local.begin(), local.end(), holder), local.end());
    holder->notification.reset();
    ZORVA_DELETE(holder, kMemDefault);
}

void ZorvaDestroyRemoteNotification(RemoteNotificationRecord* record)
{
    if (record == nullptr)
        return;
    std::vector<RemoteNotificationRecord*>& remote = Received().remote;
    remote.erase(std::remove(remote.begin(), remote.end(), record), remote.end());
    record->userInfo.reset();
    ZORVA_DELETE(record, kMemDefault);
}

// Returns the live list, not a snapshot: recording or destroying a notification while iterating
// over it invalidates the iterators.
const std::vector<LocalNotificationHolder*>& ZorvaReceivedLocalNotifications()
{
    return Received().local;
}

const std::vector<RemoteNotificationRecord*>& ZorvaReceivedRemoteNotifications()
{
    return Received().remote;
}

const std::string* ZorvaRecordedDeviceToken()
{
    return Received().deviceToken.get();
}

const core::string& ZorvaRecordedRegistrationError()
{
    return Received().registrationError;
}

void ZorvaClearReceivedNotifications()
{
    // Each destroy call erases the pointer it is given, which is what shortens the list and ends
    // the loop. Taking the last one leaves no later elements to shift.
    while (!Received().local.empty())
        ZorvaDestroyLocalNotification(Received().local.back());
    while (!Received().remote.empty())
        ZorvaDestroyRemoteNotification(Received().remote.back());
    Received().deviceToken.reset();
    Received().registrationError.clear();
}
