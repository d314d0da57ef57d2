/*
 * Moves notification records between script objects and the package's native C functions, in both
 * directions. Outgoing calls start in iOSNotificationCenter, pass to iOSNotificationNativeBridge
 * and reach native code with script strings converted to UTF-8. Incoming records are copied into
 * script values, and native allocations obtained by a getter are released right after the copy.
 * Native callbacks enter through the bridge's entry functions, which attach the thread and raise
 * the centre's events. Those events are static delegates filled by StaticConstructor, so code
 * touching them first makes sure the class is initialized. The registrations at the end expose
 * these types to the script runtime by name.
 */
#include "packages/notifications/Runtime/iOSNotificationCenter.h"

#include "packages/notifications/Native/ZorvaNotificationWrapper.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace Zorva::Notifications::iOS
{
namespace
{
// Keeps null apart from empty: a null native text stays a null script string, while "" becomes an
// empty one.
Tarvik::String* ScriptText(const char* utf8)
{
    return utf8 != nullptr ? Tarvik::String::New(utf8) : nullptr;
}

// Native threads (the notification centre's queue) come in unattached: attach for the call only.
class ThreadAttachScope
{
public:
    // Remembers whether this scope did the attaching. A thread that was already attached, such as
    // one running script code, is left attached when the scope ends.
    ThreadAttachScope() : m_Attached(!Tarvik::IsThreadAttached())
    {
        if (m_Attached)
            Tarvik::ThreadAttach(Tarvik::GetRootDomain());
    }
    ~ThreadAttachScope()
    {
        if (m_Attached)
            Tarvik::ThreadDetach();
    }

private:
    bool m_Attached;
};

// The native layout of a script record: texts copied to UTF-8 storage that lives as long as the copy.
class NativeRecord
{
public:
    // Works in two passes. The first copies plain values and collects the texts; the second, at
    // the end, points the record's fields at the collected texts. A field added to the record
    // needs a line here and one in CopyRecord, which does the reverse.
    explicit NativeRecord(const iOSNotificationData& record)
    {
        m_Record = {};
        Text(&m_Record.identifier, record.identifier);
        Text(&m_Record.title, record.title);
        Text(&m_Record.body, record.body);
        m_Record.badge = record.badge;
        Text(&m_Record.subtitle, record.subtitle);
        Text(&m_Record.categoryIdentifier, record.categoryIdentifier);
        Text(&m_Record.threadIdentifier, record.threadIdentifier);
        Text(&m_Record.data, record.data);
        // Booleans are written as exactly 1 or 0, and CopyRecord reads them back with a test
        // against zero.
        m_Record.showInForeground = record.showInForeground ? 1 : 0;
        m_Record.showInForegroundPresentationOptions = record.showInForegroundPresentationOptions;
        m_Record.triggerType = record.triggerType;
        m_Record.repeats = record.repeats ? 1 : 0;
        m_Record.timeInterval = record.timeInterval;
        m_Record.year = record.year;
        m_Record.month = record.month;
        m_Record.day = record.day;
        m_Record.hour = record.hour;
        m_Record.minute = record.minute;
        m_Record.second = record.second;
        m_Record.locationTriggerCenterX = record.locationTriggerCenterX;
        m_Record.locationTriggerCenterY = record.locationTriggerCenterY;
        m_Record.locationTriggerRadius = record.locationTriggerRadius;
        m_Record.locationTriggerNotifyOnEntry = record.locationTriggerNotifyOnEntry ? 1 : 0;
        m_Record.locationTriggerNotifyOnExit = record.locationTriggerNotifyOnExit ? 1 : 0;
        // The texts are in place now: no more growth moves them.
        for (size_t i = 0; i < m_Fields.size(); ++i)
            *m_Fields[i] = m_Texts[i].c_str();
    }
    // The pointer, and the texts it leads to, are valid only while this object lives. The record
    // points into m_Texts and m_Fields points into m_Record, so the object has to be used where it
    // was built: a member-wise copy would still refer to the source's storage.
    const ::iOSNotificationData* Get() const { return &m_Record; }

private:
    // Queues a text together with the field that is to receive it, without setting the final
    // pointer yet. Growing m_Texts can move its strings, and a short string may keep its
    // characters inside the string object, so a c_str() taken here could dangle after the next
    // push_back.
    void Text(const char** field, const Tarvik::String* text)
    {
        *field = nullptr;
        // Null texts are not queued and their field stays null. With identifier "a", title null
        // and body "b", m_Texts holds "a" and "b", and m_Fields[1] is the address of body, not of
        // title. An empty text is queued and ends up as a pointer to "".
        if (text == nullptr)
            return;
        m_Texts.push_back(text->ToUtf8());
        m_Fields.push_back(field);
    }
    ::iOSNotificationData m_Record;
    std::vector<std::string> m_Texts;
    // Runs parallel to m_Texts: entry i is the address of the m_Record field that receives text i.
    // Both vectors must grow together.
    std::vector<const char**> m_Fields;
};

// Turns a native count/at pair into a script array. With nothing to report the result is an array
// of length zero, not null. Each record fetched is released here after its copy is made, so
// callers own nothing native.
Tarvik::Array<iOSNotificationData>* CopyList(int32_t (*count)(), ::iOSNotificationData* (*at)(int32_t))
{
    std::vector<::iOSNotificationData*> records;
    const int32_t total = count();
    // Null entries are dropped before the array is sized, which keeps the result free of gaps. If
    // count() gives 3 and at(1) gives null, the array has length 2 and the record from at(2) lands
    // at index 1.
    for (int32_t i = 0; i < total; ++i)
        if (::iOSNotificationData* record = at(i))
            records.push_back(record);
    auto* result = Tarvik::Array<iOSNotificationData>::New(static_cast<int64_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i)
    {
        (*result)[static_cast<int32_t>(i)] = iOSNotificationNativeBridge::CopyRecord(*records[i]);
        // Must follow CopyRecord, which still reads the native texts through this record.
        _FreeNotificationData(records[i]);
    }
    return result;
}

// Shared by the local and remote entries. The event is taken by reference, not by value, because
// the static constructor may first fill it inside this function; a value passed in by the caller
// would have been read before that and could still be null. The native record is only read here,
// not released.
void RaiseReceived(iOSNotificationCenter::NotificationReceivedCallback* const& field, ::iOSNotificationData* record)
{
    // Comes first because the lines below create script objects, which needs an attached thread.
    // Being declared first it is also destroyed last, so the thread stays attached until the
    // handlers have returned. Handlers run on the thread that native code called from; nothing
    // here passes the call to another one.
    ThreadAttachScope attach;
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    auto* notification = Tarvik::New<iOSNotification>(iOSNotificationNativeBridge::CopyRecord(*record));
    // The field is read once into a local, so the null test and the call use the same delegate
    // even if a handler is added or removed on another thread in between.
    if (iOSNotificationCenter::NotificationReceivedCallback* handler = field)
        handler->Invoke(notification);
}

// Starting targets for the events, installed by StaticConstructor.
void Nothing(iOSNotification*) {}
void NothingAuthorized(iOSNotificationAuthorizationResult) {}
} // namespace

bool iOSNotificationCenter::s_Initialized = false;
// Kept apart from s_Initialized: Initialize and add_OnNotificationReceived each guard their own
// registration. When both run, the received callback is registered twice, and the second
// registration hands native code a new pointer that leads to the same entry function.
bool iOSNotificationCenter::s_OnReceivedCallbackSet = false;
// The three events are null until StaticConstructor has run. This is why the methods that add,
// remove or raise handlers call EnsureClassInitialized before reading them.
iOSNotificationCenter::NotificationReceivedCallback* iOSNotificationCenter::OnNotificationReceived = nullptr;
iOSNotificationCenter::NotificationReceivedCallback* iOSNotificationCenter::OnRemoteNotificationReceived = nullptr;
iOSNotificationCenter::AuthorizationRequestCompletedCallback* iOSNotificationCenter::OnAuthorizationRequestCompleted =
    nullptr;

iOSNotificationNativeBridge::NotificationEntry* iOSNotificationNativeBridge::s_ReceivedEntry = nullptr;
iOSNotificationNativeBridge::NotificationEntry* iOSNotificationNativeBridge::s_RemoteEntry = nullptr;
iOSNotificationNativeBridge::AuthorizationEntryCallback* iOSNotificationNativeBridge::s_AuthorizationEntry = nullptr;

// Assigns the events outright, so a handler added before this ran would be lost. The accessors
// force initialization first for that reason.
void iOSNotificationCenter::StaticConstructor()
{
    OnNotificationReceived = NotificationReceivedCallbackBase::Create<NotificationReceivedCallback>(&Nothing);
    OnRemoteNotificationReceived = NotificationReceivedCallbackBase::Create<NotificationReceivedCallback>(&Nothing);
    OnAuthorizationRequestCompleted =
        AuthorizationRequestCompletedCallbackBase::Create<AuthorizationRequestCompletedCallback>(&NothingAuthorized);
}

// Safe to repeat: after the first call the flag skips registration. Scheduling and removing call
// it themselves, so scripts need not do so beforehand. The result is true on every path and
// carries no information about native success.
bool iOSNotificationCenter::Initialize()
{
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    if (!s_Initialized)
    {
        iOSNotificationNativeBridge::RegisterNotificationReceivedCallback();
        s_Initialized = true;
    }
    return true;
}

void iOSNotificationCenter::ScheduleNotification(iOSNotification* notification)
{
    Initialize();
    // The check comes after Initialize, so a call with null still registers the received callback
    // before it raises the error.
    if (notification == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    iOSNotificationNativeBridge::ScheduleLocalNotification(notification->data);
}

void iOSNotificationCenter::RemoveScheduledNotification(Tarvik::String* identifier)
{
    Initialize();
    iOSNotificationNativeBridge::RemoveScheduledNotification(identifier);
}

void iOSNotificationCenter::RemoveDeliveredNotification(Tarvik::String* identifier)
{
    Initialize();
    iOSNotificationNativeBridge::RemoveDeliveredNotification(identifier);
}

// Wraps each copied record in a new notification object. Changing a returned object does not alter
// the delivered notification, since it holds only a copy of the record. Unlike the scheduling and
// removing methods, this does not call Initialize, so reading the list registers no callback.
Tarvik::Array<iOSNotification*>* iOSNotificationCenter::GetDeliveredNotifications()
{
    Tarvik::Array<iOSNotificationData>* records = iOSNotificationNativeBridge::GetDeliveredNotificationData();
    auto* result = Tarvik::Array<iOSNotification*>::New(records->Length());
    for (int32_t i = 0; i < records->Length(); ++i)
        (*result)[i] = Tarvik::New<iOSNotification>((*records)[i]);
    return result;
}

iOSNotification* iOSNotificationCenter::GetLastRespondedNotification()
{
    // Filled only when GetLastRespondedData returns true; on false the zeroed record is discarded
    // and the caller gets null.
    iOSNotificationData record{};
    if (!iOSNotificationNativeBridge::GetLastRespondedData(record))
        return nullptr;
    return Tarvik::New<iOSNotification>(record);
}

void iOSNotificationCenter::add_OnNotificationReceived(NotificationReceivedCallback* handler)
{
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    // Native registration waits for the first subscriber. The flag is not cleared by
    // remove_OnNotificationReceived, so removing handlers leaves the native callback in place and
    // a later add does not register again.
    if (!s_OnReceivedCallbackSet)
    {
        iOSNotificationNativeBridge::RegisterNotificationReceivedCallback();
        s_OnReceivedCallbackSet = true;
    }
    Tarvik::AddHandler(OnNotificationReceived, handler);
}

void iOSNotificationCenter::remove_OnNotificationReceived(NotificationReceivedCallback* handler)
{
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    Tarvik::RemoveHandler(OnNotificationReceived, handler);
}

// Changes the handler list only. Native remote deliveries reach this event through
// RemoteNotificationEntry, which RegisterRemoteNotificationCallback installs in a separate call.
void iOSNotificationCenter::add_OnRemoteNotificationReceived(NotificationReceivedCallback* handler)
{
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    Tarvik::AddHandler(OnRemoteNotificationReceived, handler);
}

void iOSNotificationCenter::remove_OnRemoteNotificationReceived(NotificationReceivedCallback* handler)
{
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    Tarvik::RemoveHandler(OnRemoteNotificationReceived, handler);
}

// Like the remote event, this does no native registration: results arrive through
// AuthorizationEntry once RegisterAuthorizationCallback has been called.
void iOSNotificationCenter::add_OnAuthorizationRequestCompleted(AuthorizationRequestCompletedCallback* handler)
{
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    Tarvik::AddHandler(OnAuthorizationRequestCompleted, handler);
}

void iOSNotificationCenter::remove_OnAuthorizationRequestCompleted(AuthorizationRequestCompletedCallback* handler)
{
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    Tarvik::RemoveHandler(OnAuthorizationRequestCompleted, handler);
}

// Returns no answer itself. The outcome is delivered to AuthorizationEntry, so that callback
// should be registered before the request is made.
void iOSNotificationNativeBridge::RequestAuthorization(int32_t options, bool registerRemote)
{
    _RequestNotificationAuthorization(options, registerRemote);
}

void iOSNotificationNativeBridge::ScheduleLocalNotification(const iOSNotificationData& record)
{
    // A named local keeps the converted texts alive for the whole native call. They are gone when
    // this function returns.
    const NativeRecord native(record);
    _ScheduleLocalNotification(native.Get());
}

iOSNotificationSettings iOSNotificationNativeBridge::GetNotificationSettings()
{
    NotificationSettingsData* native = _GetNotificationSettingsData();
    iOSNotificationSettings settings;
    // The bytes are copied as a block, so both structs must list their fields in the same order.
    // The assertion compares sizes only: two swapped int32_t fields would still compile and each
    // would be read as the other.
    static_assert(sizeof(settings) == sizeof(*native));
    std::memcpy(&settings, native, sizeof(settings));
    // The settings come from a native allocation and are released by the same function as the
    // records. The block has to be copied out before this line.
    _FreeNotificationData(native);
    return settings;
}

Tarvik::Array<iOSNotificationData>* iOSNotificationNativeBridge::GetDeliveredNotificationData()
{
    return CopyList(&_GetDeliveredNotificationCount, &_GetDeliveredNotificationAt);
}

Tarvik::Array<iOSNotificationData>* iOSNotificationNativeBridge::GetScheduledNotificationData()
{
    return CopyList(&_GetPendingNotificationCount, &_GetPendingNotificationAt);
}

void iOSNotificationNativeBridge::SetApplicationBadge(int32_t badge)
{
    _SetAppIconBadgeNumber(badge);
}

int32_t iOSNotificationNativeBridge::GetApplicationBadge()
{
    return _GetAppIconBadgeNumber();
}

bool iOSNotificationNativeBridge::WasOpenedFromNotification()
{
    return _WasAppOpenedFromNotification();
}

// There are two ways to get false: the app was not opened from a notification, or native code has
// no record to give. In both cases nothing was obtained, so nothing is released. On success the
// script copy is complete before the native record is freed.
bool iOSNotificationNativeBridge::GetLastRespondedData(iOSNotificationData& record)
{
    if (!WasOpenedFromNotification())
        return false;
    ::iOSNotificationData* native = _GetLastReceivedNotificationData();
    if (native == nullptr)
        return false;
    record = CopyRecord(*native);
    _FreeNotificationData(native);
    return true;
}

void iOSNotificationNativeBridge::RemoveScheduledNotification(Tarvik::String* identifier)
{
    // The UTF-8 text is held in a local so that c_str() stays valid through the native call. A
    // null identifier is passed on as null rather than as "", which lets native code tell the two
    // apart.
    const std::string text = identifier != nullptr ? identifier->ToUtf8() : std::string();
    _RemovePendingNotification(identifier != nullptr ? text.c_str() : nullptr);
}

void iOSNotificationNativeBridge::RemoveDeliveredNotification(Tarvik::String* identifier)
{
    // Same handling of lifetime and null as in RemoveScheduledNotification.
    const std::string text = identifier != nullptr ? identifier->ToUtf8() : std::string();
    _RemoveDeliveredNotification(identifier != nullptr ? text.c_str() : nullptr);
}

// Wraps the entry function in a delegate, stores it in the static field, and only then gives
// native code its function pointer, so the delegate is already held when the first callback can
// arrive. Calling again replaces both the stored delegate and the native pointer.
void iOSNotificationNativeBridge::RegisterNotificationReceivedCallback()
{
    s_ReceivedEntry = NotificationEntryBase::Create<NotificationEntry>(&NotificationReceivedEntry);
    _SetNotificationReceivedCallback(
        reinterpret_cast<NotificationDataReceivedResponse>(s_ReceivedEntry->ToFunctionPointer()));
}

void iOSNotificationNativeBridge::RegisterRemoteNotificationCallback()
{
    s_RemoteEntry = NotificationEntryBase::Create<NotificationEntry>(&RemoteNotificationEntry);
    _SetRemoteNotificationReceivedCallback(
        reinterpret_cast<NotificationDataReceivedResponse>(s_RemoteEntry->ToFunctionPointer()));
}

void iOSNotificationNativeBridge::RegisterAuthorizationCallback()
{
    s_AuthorizationEntry = AuthorizationEntryBase::Create<AuthorizationEntryCallback>(&AuthorizationEntry);
    _SetAuthorizationCompletedCallback(
        reinterpret_cast<AuthorizationRequestResponse>(s_AuthorizationEntry->ToFunctionPointer()));
}

void iOSNotificationNativeBridge::NotificationReceivedEntry(::iOSNotificationData* record)
{
    // Only binds a reference to the event; its value is read inside RaiseReceived, after class
    // initialization.
    RaiseReceived(iOSNotificationCenter::OnNotificationReceived, record);
}

void iOSNotificationNativeBridge::RemoteNotificationEntry(::iOSNotificationData* record)
{
    RaiseReceived(iOSNotificationCenter::OnRemoteNotificationReceived, record);
}

// Follows the same order as RaiseReceived: attach the thread, initialize the class, build script
// values, then read the event once and invoke it. Error and DeviceToken may be null in the result,
// because ScriptText passes null through. The native record is read but not released here.
void iOSNotificationNativeBridge::AuthorizationEntry(::iOSNotificationAuthorizationData* record)
{
    ThreadAttachScope attach;
    Tarvik::EnsureClassInitialized<iOSNotificationCenter>();
    iOSNotificationAuthorizationResult result;
    result.Granted = record->granted != 0;
    result.Error = ScriptText(record->error);
    result.Finished = record->finished != 0;
    result.DeviceToken = ScriptText(record->deviceToken);
    if (iOSNotificationCenter::AuthorizationRequestCompletedCallback* handler =
            iOSNotificationCenter::OnAuthorizationRequestCompleted)
        handler->Invoke(result);
}

// Makes new script strings for the texts, so the result no longer depends on the native record and
// the caller may free it straight afterwards. Every field is assigned one by one because the local
// starts without an initializer; a field left out here could hold an indeterminate value.
iOSNotificationData iOSNotificationNativeBridge::CopyRecord(const ::iOSNotificationData& native)
{
    iOSNotificationData record;
    record.identifier = ScriptText(native.identifier);
    record.title = ScriptText(native.title);
    record.body = ScriptText(native.body);
    record.badge = native.badge;
    record.subtitle = ScriptText(native.subtitle);
    record.categoryIdentifier = ScriptText(native.categoryIdentifier);
    record.threadIdentifier = ScriptText(native.threadIdentifier);
    record.data = ScriptText(native.data);
    // Any non-zero native value counts as true, not just 1.
    record.showInForeground = native.showInForeground != 0;
    record.showInForegroundPresentationOptions = native.showInForegroundPresentationOptions;
    record.triggerType = native.triggerType;
    record.repeats = native.repeats != 0;
    record.timeInterval = native.timeInterval;
    record.year = native.year;
    record.month = native.month;
    record.day = native.day;
    record.hour = native.hour;
    record.minute = native.minute;
    record.second = native.second;
    record.locationTriggerCenterX = native.locationTriggerCenterX;
    record.locationTriggerCenterY = native.locationTriggerCenterY;
    record.locationTriggerRadius = native.locationTriggerRadius;
    record.locationTriggerNotifyOnEntry = native.locationTriggerNotifyOnEntry != 0;
    record.locationTriggerNotifyOnExit = native.locationTriggerNotifyOnExit != 0;
    return record;
}
} // namespace Zorva::Notifications::iOS

// Registered inside the namespace: the native record of the same name stands at global scope.
namespace Zorva::Notifications::iOS
{

// The strings are the names the runtime knows the type and its fields by. They are separate from
// the C++ identifiers, so renaming a C++ member does not change what scripts see.
TARVIK_REGISTER(iOSNotificationSettings, kNotificationsModuleImage, "Zorva.Notifications.iOS",
                "iOSNotificationSettings")
{
    r.Field("AuthorizationStatus", &iOSNotificationSettings::AuthorizationStatus);
    r.Field("NotificationCenterSetting", &iOSNotificationSettings::NotificationCenterSetting);
    r.Field("LockScreenSetting", &iOSNotificationSettings::LockScreenSetting);
    r.Field("CarPlaySetting", &iOSNotificationSettings::CarPlaySetting);
    r.Field("AlertSetting", &iOSNotificationSettings::AlertSetting);
    r.Field("BadgeSetting", &iOSNotificationSettings::BadgeSetting);
    r.Field("SoundSetting", &iOSNotificationSettings::SoundSetting);
    r.Field("AlertStyle", &iOSNotificationSettings::AlertStyle);
    r.Field("ShowPreviewsSetting", &iOSNotificationSettings::ShowPreviewsSetting);
}

TARVIK_REGISTER(iOSNotificationAuthorizationResult, kNotificationsModuleImage, "Zorva.Notifications.iOS",
                "iOSNotificationAuthorizationResult")
{
    r.Field("Granted", &iOSNotificationAuthorizationResult::Granted);
    r.Field("Error", &iOSNotificationAuthorizationResult::Error);
    r.Field("Finished", &iOSNotificationAuthorizationResult::Finished);
    r.Field("DeviceToken", &iOSNotificationAuthorizationResult::DeviceToken);
}

TARVIK_REGISTER(iOSNotificationCenter, kNotificationsModuleImage, "Zorva.Notifications.iOS", "iOSNotificationCenter")
{
    using C = iOSNotificationCenter;
    // Registered under a different name from the C++ member. The address of the static itself is
    // passed, so the methods above and the runtime work on the same variable.
    r.StaticField("initialized", &C::s_Initialized)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("onReceivedCallbackSet", &C::s_OnReceivedCallbackSet)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    // Flagged private to the runtime although it is public in C++, where the bridge reads it
    // directly. Scripts subscribe through the add_ and remove_ methods registered below.
    r.StaticField("OnNotificationReceived", &C::OnNotificationReceived)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("OnRemoteNotificationReceived", &C::OnRemoteNotificationReceived)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("OnAuthorizationRequestCompleted", &C::OnAuthorizationRequestCompleted)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    // Registers the function that fills the events; without it they would stay null after class
    // initialization.
    r.StaticConstructor(&C::StaticConstructor);
    r.Method("Initialize", &C::Initialize);
    r.Method("ScheduleNotification", &C::ScheduleNotification);
    r.Method("RemoveScheduledNotification", &C::RemoveScheduledNotification);
    r.Method("RemoveDeliveredNotification", &C::RemoveDeliveredNotification);
    r.Method("GetDeliveredNotifications", &C::GetDeliveredNotifications);
    r.Method("GetLastRespondedNotification", &C::GetLastRespondedNotification);
    r.Method("add_OnNotificationReceived", &C::add_OnNotificationReceived);
    r.Method("remove_OnNotificationReceived", &C::remove_OnNotificationReceived);
    r.Method("add_OnRemoteNotificationReceived", &C::add_OnRemoteNotificationReceived);
    r.Method("remove_OnRemoteNotificationReceived", &C::remove_OnRemoteNotificationReceived);
    r.Method("add_OnAuthorizationRequestCompleted", &C::add_OnAuthorizationRequestCompleted);
    r.Method("remove_OnAuthorizationRequestCompleted", &C::remove_OnAuthorizationRequestCompleted);
}

TARVIK_REGISTER_NESTED(iOSNotificationCenter::NotificationReceivedCallback, iOSNotificationCenter,
                       kNotificationsModuleImage, "NotificationReceivedCallback")
{
    // Invoke comes from the delegate base, since the nested class adds no method of its own.
    r.Method("Invoke", &iOSNotificationCenter::NotificationReceivedCallbackBase::Invoke);
}

TARVIK_REGISTER_NESTED(iOSNotificationCenter::AuthorizationRequestCompletedCallback, iOSNotificationCenter,
                       kNotificationsModuleImage, "AuthorizationRequestCompletedCallback")
{
    r.Method("Invoke", &iOSNotificationCenter::AuthorizationRequestCompletedCallbackBase::Invoke);
}

// Covers part of the bridge. ScheduleLocalNotification, GetLastRespondedData, the two remove
// methods and CopyRecord are not registered here; this file calls them directly in C++.
TARVIK_REGISTER(iOSNotificationNativeBridge, kNotificationsModuleImage, "Zorva.Notifications.iOS",
                "iOSNotificationNativeBridge")
{
    using B = iOSNotificationNativeBridge;
    r.StaticField("s_ReceivedEntry", &B::s_ReceivedEntry)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("s_RemoteEntry", &B::s_RemoteEntry)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("s_AuthorizationEntry", &B::s_AuthorizationEntry)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("RequestAuthorization", &B::RequestAuthorization);
    r.Method("GetNotificationSettings", &B::GetNotificationSettings);
    r.Method("GetDeliveredNotificationData", &B::GetDeliveredNotificationData);
    r.Method("GetScheduledNotificationData", &B::GetScheduledNotificationData);
    r.Method("SetApplicationBadge", &B::SetApplicationBadge);
    r.Method("GetApplicationBadge", &B::GetApplicationBadge);
    r.Method("WasOpenedFromNotification", &B::WasOpenedFromNotification);
    r.Method("RegisterNotificationReceivedCallback", &B::RegisterNotificationReceivedCallback);
    r.Method("RegisterRemoteNotificationCallback", &B::RegisterRemoteNotificationCallback);
    r.Method("RegisterAuthorizationCallback", &B::RegisterAuthorizationCallback);
    r.Method("NotificationReceivedEntry", &B::NotificationReceivedEntry);
    r.Method("RemoteNotificationEntry", &B::RemoteNotificationEntry);
    r.Method("AuthorizationEntry", &B::AuthorizationEntry);
}

// The runtime name differs from the C++ class name NotificationEntry, so a lookup by name has to
// use the string given here.
TARVIK_REGISTER_NESTED(iOSNotificationNativeBridge::NotificationEntry, iOSNotificationNativeBridge,
                       kNotificationsModuleImage, "NotificationReceivedEntryCallback")
{
    r.Method("Invoke", &iOSNotificationNativeBridge::NotificationEntryBase::Invoke);
}

TARVIK_REGISTER_NESTED(iOSNotificationNativeBridge::AuthorizationEntryCallback, iOSNotificationNativeBridge,
                       kNotificationsModuleImage, "AuthorizationEntryCallback")
{
    r.Method("Invoke", &iOSNotificationNativeBridge::AuthorizationEntryBase::Invoke);
}

// The body is empty because the component declares no fields or methods of its own; registering it
// still makes the type known by name.
TARVIK_REGISTER(iOSNotificationsWrapper, kNotificationsModuleImage, "Zorva.Notifications.iOS",
                "iOSNotificationsWrapper")
{
}
} // namespace Zorva::Notifications::iOS
