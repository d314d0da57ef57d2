/*
 * Bridges the platform's user notification centre to the script half: it asks for authorization,
 * answers the centre's delegate calls and turns platform objects into flat heap records. The life
 * cycle manager is built at load time and feeds launch, activation and remote registration events
 * into the one notification manager. An authorization answer may have to wait for remote
 * registration, so both the answer handler and the registration observers end in
 * checkAuthorizationFinished(), which delivers once everything needed is there. Settings and
 * notification lists are fetched by callback and kept as immutable snapshots that m_Lock guards,
 * so a getter answers what the last finished refresh stored.
 */
#include "packages/notifications/Native/ZorvaNotificationManager.h"

#include "Classes/AppDelegateListener.h"
#include "Classes/ZorvaAppController.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/Application.h"
#include "iOS/Bundle.h"
#include "iOS/Device.h"
#include "iOS/NotificationCenter.h"
#include "iOS/RunLoop.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The shared text of fields a converted request leaves unset.
const char kSpace[] = " ";
// Shown for a push in the foreground when no callback takes it and the configured options are 0.
constexpr uint64_t kEveryPresentationOption = ios::kUNNotificationPresentationOptionBadge |
                                              ios::kUNNotificationPresentationOptionSound |
                                              ios::kUNNotificationPresentationOptionAlert;

// Lays a fixed record and its texts out in one heap block, so that one free releases both and the texts
// outlive the platform objects they came from.
class RecordBlock
{
public:
    // recordSize must be the full size of the record later handed to Allocate, as that many bytes
    // are copied and the texts start right behind them.
    explicit RecordBlock(size_t recordSize) : m_RecordSize(recordSize) {}
    // Remembers where the text goes; call Allocate once every text is known.
    void Text(const char** field, const std::string& text) { m_Texts.push_back({field, text}); }
    // Allocates the block, copies the record (its texts then point into the block) and answers it.
    void* Allocate(const void* record)
    {
        // Example: a 128-byte notification record with identifier "ab" and title "Hi" takes 128 +
        // 3 + 3 = 134 bytes. The identifier pointer then holds block + 128 and the title pointer
        // block + 131.
        size_t size = m_RecordSize;
        for (const Entry& entry : m_Texts)
            size += entry.text.size() + 1;
        char* block = static_cast<char*>(std::malloc(size));
        // Fields never passed to Text keep the pointer they have in the record, so those must be
        // null or point to storage that outlives the block.
        std::memcpy(block, record, m_RecordSize);
        char* cursor = block + m_RecordSize;
        for (const Entry& entry : m_Texts)
        {
            // The extra byte copies the terminator that the size sum above allowed for; the reader
            // sees plain C strings.
            std::memcpy(cursor, entry.text.c_str(), entry.text.size() + 1);
            // The field's offset inside the record is the same inside the block.
            const size_t offset = reinterpret_cast<const char*>(entry.field) - static_cast<const char*>(record);
            // Copies the pointer value held in cursor, not the characters it points to, over the
            // field in the block. The caller's own record is left unchanged.
            std::memcpy(block + offset, &cursor, sizeof(cursor));
            cursor += entry.text.size() + 1;
        }
        return block;
    }

private:
    struct Entry
    {
        // Address of the field inside the caller's record. It serves only to work out an offset,
        // so Allocate must be given that same record, still at the same address.
        const char** field;
        // An own copy, so the source string may go away between Text and Allocate.
        std::string text;
    };
    size_t m_RecordSize;
    // Texts lie in the block in the order they were added.
    std::vector<Entry> m_Texts;
};

bool SystemVersionAtLeast(const char* version)
{
    return ZorvaSystemVersionAtLeast(ios::GetDeviceFacts().systemVersion.c_str(), version);
}

// Null when the request carries no such key; the two Number readers below accept that.
const ios::PropertyValue* UserInfoValue(const ios::UNNotificationRequest& request, const char* key)
{
    return request.content.userInfo.Find(key);
}

// Only booleans and integers count. A string or a real in the user information reads as false,
// unlike in InfoInteger, which converts both.
bool NumberBool(const ios::PropertyValue* value)
{
    if (value == nullptr)
        return false;
    return value->kind == ios::PropertyValue::kBoolean   ? value->boolean
           : value->kind == ios::PropertyValue::kInteger ? value->integer != 0
                                                         : false;
}

// Same rule as NumberBool: a missing value or one of another kind is 0, and true is 1.
long long NumberInteger(const ios::PropertyValue* value)
{
    if (value == nullptr)
        return 0;
    return value->kind == ios::PropertyValue::kInteger   ? value->integer
           : value->kind == ios::PropertyValue::kBoolean ? (value->boolean ? 1 : 0)
                                                         : 0;
}

// A key of the application's information list as integerValue (boolValue): 0 (false) when absent.
long long InfoInteger(const char* key)
{
    const ios::PropertyValue* value = ios::Bundle::Main().objectForInfoDictionaryKey(key);
    if (value == nullptr)
        return 0;
    // Reals lose their fraction (2.9 gives 2) and strings are read up to the first character that
    // is no digit ("7abc" gives 7, "abc" gives 0).
    switch (value->kind)
    {
        case ios::PropertyValue::kBoolean: return value->boolean ? 1 : 0;
        case ios::PropertyValue::kInteger: return value->integer;
        case ios::PropertyValue::kReal: return static_cast<long long>(value->real);
        case ios::PropertyValue::kString: return std::atoll(value->text.c_str());
        default: return 0;
    }
}

bool InfoBool(const char* key)
{
    return InfoInteger(key) != 0;
}

// Narrows a 64-bit calendar component to the record's 32 bits. A real component such as 2024
// passes unchanged, while 0x7FFFFFFFFFFFFFFF becomes 0xFFFFFFFF, the negative number that the
// record defines as not set.
int32_t DateComponent(int64_t value)
{
    // The platform's "not set" (the largest integer) keeps its low 32 bits: -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
} // namespace

// Every access also asks for fresh settings and a fresh pending list, though not for the delivered
// list. The instance is never deleted, so callbacks that captured it stay valid for the life of
// the process.
ZorvaNotificationManager* ZorvaNotificationManager::sharedInstance()
{
    static ZorvaNotificationManager* manager = new ZorvaNotificationManager();
    manager->updateNotificationSettings();
    manager->updateScheduledNotificationList();
    return manager;
}

// Returns the state to that of a manager nobody has used, callbacks included. The delegate set on
// the centre stays, and an answer that arrives afterwards is held until a completion callback is
// set and checkAuthorizationFinished() runs again.
void ZorvaNotificationManager::Reset()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Authorized = false;
    m_AuthorizationRequestFinished = false;
    m_NeedRemoteNotifications = false;
    m_CachedSettings.reset();
    m_CachedPending.reset();
    m_CachedDelivered.reset();
    m_LastReceived.reset();
    m_DeviceToken.clear();
    m_AuthData.reset();
    remoteNotificationsRegistered = 0;
    remoteNotificationForegroundPresentationOptions = 0;
    onNotificationReceivedCallback = nullptr;
    onCatchReceivedRemoteNotificationCallback = nullptr;
    onAuthorizationCompletionCallback = nullptr;
}

// Null until the first refresh has come in. The caller shares ownership of an immutable snapshot,
// so a later refresh replaces the cached pointer without touching what the caller is reading; the
// two list getters work the same way.
std::shared_ptr<const ios::UNNotificationSettings> ZorvaNotificationManager::cachedNotificationSettings() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_CachedSettings;
}

std::shared_ptr<const std::vector<ios::UNNotificationRequest>>
ZorvaNotificationManager::cachedPendingNotificationRequests() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_CachedPending;
}

std::shared_ptr<const std::vector<ios::UNNotification>> ZorvaNotificationManager::cachedDeliveredNotifications() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_CachedDelivered;
}

std::shared_ptr<const ios::UNNotification> ZorvaNotificationManager::lastReceivedNotification() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_LastReceived;
}

// Answers a copy made under the lock, as registration may replace the token from another queue.
// Empty until a token has arrived.
std::string ZorvaNotificationManager::deviceToken() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_DeviceToken;
}

void ZorvaNotificationManager::setDeviceToken(const std::string& token)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_DeviceToken = token;
}

void ZorvaNotificationManager::requestAuthorization(int64_t options, bool registerRemote)
{
    // On older systems the request ends here, and the completion callback is not called.
    if (!SystemVersionAtLeast("10.0"))
        return;
    ios::UNUserNotificationCenter& center = ios::UNUserNotificationCenter::Current();
    // The flag and the remote wish must be set before the request goes out, because the answer
    // handler reads them and may run on another queue.
    m_AuthorizationRequestFinished = false;
    center.SetDelegate(this);
    // Remote registration needs both the caller's wish and the capability in the information list;
    // without the capability the answer is delivered without waiting for a token.
    m_NeedRemoteNotifications = registerRemote && InfoBool("ZorvaAddRemoteNotificationCapability");

    center.RequestAuthorization(static_cast<uint64_t>(options),
                                [this](bool granted, const std::string* error)
                                {
                                    {
                                        // The lock ends with this inner block:
                                        // checkAuthorizationFinished() below takes the same
                                        // non-recursive mutex and would deadlock if it were still
                                        // held.
                                        std::lock_guard<std::mutex> lock(m_Lock);
                                        m_AuthData = std::make_unique<AuthorizationAnswer>();
                                        m_AuthData->granted = granted;
                                        m_AuthData->hasError = error != nullptr;
                                        // Copied, since delivery may happen later, from the
                                        // registration observer, when this handler has long
                                        // returned.
                                        m_AuthData->error = error != nullptr ? *error : std::string();
                                    }
                                    // Set after the answer is stored, as it marks the answer as
                                    // ready to deliver.
                                    m_AuthorizationRequestFinished = true;
                                    if (granted)
                                    {
                                        m_Authorized = true;
                                        if (m_NeedRemoteNotifications)
                                            ios::RunLoop::Main().DispatchAsync(
                                                [] { ios::Application::Shared().RegisterForRemoteNotifications(); });
                                    }
                                    else
                                        PrintConsole("Requesting notification authorization failed with: %s\n",
                                                     error != nullptr ? error->c_str() : "(null)");
                                    // After a grant with remote registration wanted, this first
                                    // call usually returns without delivering, and the
                                    // registration observer's call completes the job. For a
                                    // refusal, or with no remote wish, it delivers here.
                                    checkAuthorizationFinished();
                                    updateNotificationSettings();
                                });
}

void ZorvaNotificationManager::checkAuthorizationFinished()
{
    // The centre's queue (after the answer) and the main queue (after remote registration) both come here:
    // the pending answer is taken under the lock, so exactly one of them delivers and frees it.
    std::unique_ptr<AuthorizationAnswer> answer;
    AuthorizationRequestResponse callback = nullptr;
    std::string token;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // No stored answer means that none has come yet or that another call has already taken it.
        if (m_AuthData == nullptr || !m_AuthorizationRequestFinished)
            return;
        // Registration is only attempted after a grant: a refusal has nothing more to wait for.
        if (m_NeedRemoteNotifications && m_AuthData->granted && remoteNotificationsRegistered == 0)
            return;
        callback = onAuthorizationCompletionCallback;
        // Without a callback the answer stays in m_AuthData, so a later call can still deliver it.
        if (callback == nullptr)
            return;
        // Moving the answer out empties m_AuthData, which makes any second caller return at the
        // first check.
        answer = std::move(m_AuthData);
        token = m_DeviceToken;
    }
    iOSNotificationAuthorizationData record = {};
    record.granted = answer->granted ? 1 : 0;
    record.finished = 1;
    RecordBlock block(sizeof(record));
    // A null error tells the receiver there was none, whereas the token is always a string, empty
    // when no registration has succeeded. With no error and token "ab" the block is 32 + 3 = 35
    // bytes.
    if (answer->hasError)
        block.Text(&record.error, answer->error);
    block.Text(&record.deviceToken, token);
    auto* data = static_cast<iOSNotificationAuthorizationData*>(block.Allocate(&record));
    // Called with the lock released, so the receiver may call back into the manager. The record
    // lives only for this call: the receiver must copy what it wants to keep and must not free it.
    callback(data);
    std::free(data);
}

void ZorvaNotificationManager::updateScheduledNotificationList()
{
    ios::UNUserNotificationCenter::Current().GetPendingNotificationRequests(
        [this](std::vector<ios::UNNotificationRequest> requests)
        {
            // The snapshot is built before the lock is taken, so readers wait only for a pointer
            // swap.
            auto snapshot = std::make_shared<const std::vector<ios::UNNotificationRequest>>(std::move(requests));
            std::lock_guard<std::mutex> lock(m_Lock);
            m_CachedPending = std::move(snapshot);
        });
}

void ZorvaNotificationManager::updateDeliveredNotificationList()
{
    ios::UNUserNotificationCenter::Current().GetDeliveredNotifications(
        [this](std::vector<ios::UNNotification> notifications)
        {
            auto snapshot = std::make_shared<const std::vector<ios::UNNotification>>(std::move(notifications));
            std::lock_guard<std::mutex> lock(m_Lock);
            m_CachedDelivered = std::move(snapshot);
        });
}

void ZorvaNotificationManager::updateNotificationSettings()
{
    ios::UNUserNotificationCenter::Current().GetNotificationSettings(
        [this](ios::UNNotificationSettings settings)
        {
            auto snapshot = std::make_shared<const ios::UNNotificationSettings>(settings);
            std::lock_guard<std::mutex> lock(m_Lock);
            m_CachedSettings = std::move(snapshot);
        });
}

// Called by the centre for a notification that arrives in the foreground. The general callback
// hears of every one, then the trigger kind decides what is shown; completion runs exactly once on
// each path.
void ZorvaNotificationManager::willPresentNotification(const ios::UNNotification& notification,
                                                       const std::function<void(uint64_t options)>& completion)
{
    // The pointer is read once, so the one tested is the one called. The receiver gets a heap
    // record that is not freed here: releasing it with `_FreeNotificationData` is its duty.
    if (NotificationDataReceivedResponse received = onNotificationReceivedCallback)
        received(UNNotificationToiOSNotificationData(notification));

    const ios::UNNotificationTrigger* trigger = notification.request.trigger.get();
    if (trigger != nullptr && trigger->kind == ios::UNNotificationTrigger::kPush)
    {
        if (NotificationDataReceivedResponse remote = onCatchReceivedRemoteNotificationCallback)
        {
            // A second, separate record, because each receiver frees its own. Options of 0 then
            // keep the platform from showing a push that the script side has taken over.
            remote(UNNotificationToiOSNotificationData(notification));
            completion(0);
        }
        else
        {
            const uint64_t options = remoteNotificationForegroundPresentationOptions;
            completion(options != 0 ? options : kEveryPresentationOption);
        }
    }
    else
    {
        // Local notifications carry their own display choice in the user information. With
        // showInForeground true and options 6, sound and alert (2 + 4) are used; a missing flag or
        // missing options give 0, which shows nothing.
        const bool show = NumberBool(UserInfoValue(notification.request, "showInForeground"));
        completion(show ? static_cast<uint64_t>(
                              NumberInteger(UserInfoValue(notification.request, "showInForegroundPresentationOptions")))
                        : 0);
    }
    updateDeliveredNotificationList();
}

void ZorvaNotificationManager::didReceiveNotificationResponse(const ios::UNNotificationResponse& response,
                                                              const std::function<void()>& completion)
{
    {
        // Stored before completion is called, so code that runs as a result of it already finds
        // the notification in lastReceivedNotification().
        auto notification = std::make_shared<const ios::UNNotification>(response.notification);
        std::lock_guard<std::mutex> lock(m_Lock);
        m_LastReceived = std::move(notification);
    }
    completion();
    updateDeliveredNotificationList();
}

NotificationSettingsData*
ZorvaNotificationManager::UNNotificationSettingsToNotificationSettingsData(const ios::UNNotificationSettings* settings)
{
    // The caller owns the record and must free it. Zeroed memory makes null settings, such as the
    // cache before its first refresh, read as 0 in the fields not set below.
    auto* data = static_cast<NotificationSettingsData*>(std::calloc(1, sizeof(NotificationSettingsData)));
    if (settings == nullptr)
    {
        // The platform has no show-previews setting before 11: it reads as "never" (2).
        data->showPreviewsSetting = SystemVersionAtLeast("11.0") ? 0 : 2;
        return data;
    }
    data->authorizationStatus = static_cast<int32_t>(settings->authorizationStatus);
    data->notificationCenterSetting = static_cast<int32_t>(settings->notificationCenterSetting);
    data->lockScreenSetting = static_cast<int32_t>(settings->lockScreenSetting);
    data->carPlaySetting = static_cast<int32_t>(settings->carPlaySetting);
    data->alertSetting = static_cast<int32_t>(settings->alertSetting);
    data->badgeSetting = static_cast<int32_t>(settings->badgeSetting);
    data->soundSetting = static_cast<int32_t>(settings->soundSetting);
    data->alertStyle = static_cast<int32_t>(settings->alertStyle);
    data->showPreviewsSetting = SystemVersionAtLeast("11.0") ? static_cast<int32_t>(settings->showPreviewsSetting) : 2;
    return data;
}

void ZorvaNotificationManager::InitiOSNotificationData(iOSNotificationData* data)
{
    *data = iOSNotificationData{};
    // These fields share one static string, so they are valid without belonging to any block and
    // must never be freed one by one. The identifier stays null.
    data->title = kSpace;
    data->body = kSpace;
    data->subtitle = kSpace;
    data->categoryIdentifier = kSpace;
    data->threadIdentifier = kSpace;
    data->data = kSpace;
    data->badge = 0;
    // The default that the conversion below keeps for a request without a trigger, or with one
    // that is neither time interval nor calendar.
    data->triggerType = kTriggerPush;
}

// Fills a record on the stack, notes the texts by field address, then flattens both into one heap
// block that the caller owns.
iOSNotificationData*
ZorvaNotificationManager::UNNotificationRequestToiOSNotificationData(const ios::UNNotificationRequest& request)
{
    iOSNotificationData record;
    InitiOSNotificationData(&record);
    RecordBlock block(sizeof(record));
    block.Text(&record.identifier, request.identifier);
    const ios::UNNotificationContent& content = request.content;
    const std::pair<const char**, const std::string*> texts[] = {
        {&record.title, &content.title},
        {&record.body, &content.body},
        {&record.subtitle, &content.subtitle},
        {&record.categoryIdentifier, &content.categoryIdentifier},
        {&record.threadIdentifier, &content.threadIdentifier},
    };
    // An empty text is skipped and its field keeps the shared space: a request without a subtitle
    // arrives as " ", not as null or "".
    for (const auto& [field, text] : texts)
        if (!text->empty())
            block.Text(field, *text);
    record.badge = content.hasBadge ? static_cast<int32_t>(content.badge) : 0;

    if (const ios::UNNotificationTrigger* trigger = request.trigger.get())
    {
        if (trigger->kind == ios::UNNotificationTrigger::kTimeInterval)
        {
            record.triggerType = kTriggerTimeInterval;
            // Fractions of a second are dropped: 90.5 becomes 90.
            record.timeInterval = static_cast<int32_t>(trigger->timeInterval);
            record.repeats = trigger->repeats ? 1 : 0;
        }
        else if (trigger->kind == ios::UNNotificationTrigger::kCalendar)
        {
            const ios::DateComponents& c = trigger->dateComponents;
            record.triggerType = kTriggerCalendar;
            record.year = DateComponent(c.year);
            record.month = DateComponent(c.month);
            record.day = DateComponent(c.day);
            record.hour = DateComponent(c.hour);
            record.minute = DateComponent(c.minute);
            record.second = DateComponent(c.second);
        }
    }
    const ios::PropertyValue* data = UserInfoValue(request, "data");
    // Replaces the shared space with null, so missing data, or data that is no string, can be told
    // apart from a real text, even an empty one.
    record.data = nullptr;
    if (data != nullptr && data->kind == ios::PropertyValue::kString)
        block.Text(&record.data, data->text);
    // Must be given this very record, since the noted field addresses lie inside it.
    return static_cast<iOSNotificationData*>(block.Allocate(&record));
}

iOSNotificationData*
ZorvaNotificationManager::UNNotificationToiOSNotificationData(const ios::UNNotification& notification)
{
    return UNNotificationRequestToiOSNotificationData(notification.request);
}

ZorvaNotificationLifeCycleManager* ZorvaNotificationLifeCycleManager::sharedInstance()
{
    static ZorvaNotificationLifeCycleManager* manager = new ZorvaNotificationLifeCycleManager();
    return manager;
}

// Subscribes to the four application events that drive the notification manager. The observer is
// never deleted, so the subscriptions last as long as the process.
ZorvaNotificationLifeCycleManager::ZorvaNotificationLifeCycleManager()
{
    ios::NotificationCenter& center = ios::NotificationCenter::Default();
    center.AddObserver(this, ios::kApplicationDidBecomeActiveNotification,
                       [](const ios::Notification&)
                       {
                           ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
                           manager->updateScheduledNotificationList();
                           manager->updateDeliveredNotificationList();
                           manager->updateNotificationSettings();
                       });
    center.AddObserver(
        this, ios::kApplicationDidFinishLaunchingNotification,
        [](const ios::Notification&)
        {
            // Authorization is requested at launch only if the information list says so; otherwise
            // it is left to a later call of requestAuthorization.
            if (InfoBool("ZorvaNotificationRequestAuthorizationOnAppLaunch"))
            {
                long long options = InfoInteger("ZorvaNotificationDefaultAuthorizationOptions");
                // A missing key reads as 0, so an application that configures nothing asks for
                // badge, sound and alert.
                if (options <= 0)
                    options = ios::kUNAuthorizationOptionBadge | ios::kUNAuthorizationOptionSound |
                              ios::kUNAuthorizationOptionAlert;
                const bool remote =
                    InfoBool("ZorvaAddRemoteNotificationCapability") &&
                    InfoBool("ZorvaNotificationRequestAuthorizationForRemoteNotificationsOnAppLaunch");
                ZorvaNotificationManager::sharedInstance()->requestAuthorization(options, remote);
            }
            // Set whether or not authorization was requested. An absent key stores 0, which
            // willPresentNotification turns into every option.
            ZorvaNotificationManager::sharedInstance()->remoteNotificationForegroundPresentationOptions =
                static_cast<uint64_t>(
                    InfoInteger("ZorvaRemoteNotificationForegroundPresentationOptions"));
        });
    center.AddObserver(this, kZorvaDidRegisterForRemoteNotificationsWithDeviceToken,
                       [](const ios::Notification& notification)
                       {
                           PrintConsole("didRegisterForRemoteNotificationsWithDeviceToken\n");
                           ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
                           // State and token must both be in place before
                           // checkAuthorizationFinished(), which tests the one and copies the
                           // other into the delivered record.
                           manager->remoteNotificationsRegistered = 1;
                           const auto token = notification.userInfo.find("deviceToken");
                           manager->setDeviceToken(token != notification.userInfo.end() ? token->second : "");
                           manager->checkAuthorizationFinished();
                       });
    center.AddObserver(this, kZorvaDidFailToRegisterForRemoteNotificationsWithError,
                       [](const ios::Notification&)
                       {
                           PrintConsole("didFailToRegisterForRemoteNotificationsWithError\n");
                           ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
                           // Any value but 0 ends the wait, so a failed registration still lets
                           // the granted answer through, with whatever token is stored, possibly
                           // an empty one.
                           manager->remoteNotificationsRegistered = 2;
                           manager->checkAuthorizationFinished();
                       });
}

namespace
{
// The observer exists from load time on, before the application launches.
struct LoadLifeCycleManager
{
    // Runs during static initialization, before main, so whatever the life cycle manager's
    // constructor uses has to work at that stage.
    LoadLifeCycleManager() { ZorvaNotificationLifeCycleManager::sharedInstance(); }
} s_LoadLifeCycleManager;
} // namespace
