#include "iOS/UserNotificationCenter.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <sys/time.h>

namespace ios
{
const char* const kUNNotificationDefaultActionIdentifier = "com.apple.UNNotificationDefaultActionIdentifier";
const char* const kNotificationsUnavailableError = "Notifications are unavailable on this device.";

namespace
{
double WallClock()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + now.tv_usec / 1e6;
}

bool Matches(int64_t component, int value)
{
    return component == kDateComponentUndefined || component == value;
}

// The first second of the day (UTC) at or after `from` whose hour, minute and second match; -1 for none.
int FirstMatchingSecondOfDay(const DateComponents& c, int from)
{
    for (int s = from; s < 86400; ++s)
    {
        if (!Matches(c.hour, s / 3600))
        {
            s = (s / 3600 + 1) * 3600 - 1;
            continue;
        }
        if (!Matches(c.minute, s / 60 % 60))
        {
            s = (s / 60 + 1) * 60 - 1;
            continue;
        }
        if (Matches(c.second, s % 60))
            return s;
    }
    return -1;
}
} // namespace

double NextCalendarMatch(const DateComponents& components, double after)
{
    const int64_t start = static_cast<int64_t>(after) + 1;
    int64_t dayStart = start - ((start % 86400) + 86400) % 86400;
    // Eight years cover a 29th of February that a year component does not rule out.
    for (int day = 0; day < 366 * 8; ++day, dayStart += 86400)
    {
        const time_t t = static_cast<time_t>(dayStart);
        tm parts;
        gmtime_r(&t, &parts);
        if (!Matches(components.year, parts.tm_year + 1900) || !Matches(components.month, parts.tm_mon + 1) ||
            !Matches(components.day, parts.tm_mday))
            continue;
        const int from = day == 0 ? static_cast<int>(start - dayStart) : 0;
        const int second = FirstMatchingSecondOfDay(components, from);
        if (second >= 0)
            return static_cast<double>(dayStart + second);
    }
    return -1.0;
}

UNUserNotificationCenter& UNUserNotificationCenter::Current()
{
    // Never destroyed: completions may still be queued when the process ends. A worker that has ended by
    // then is joined at exit, so that no thread of the process is left unjoined.
    static UNUserNotificationCenter* center = []
    {
        UNUserNotificationCenter* created = new UNUserNotificationCenter();
        std::atexit([] { Current().JoinEndedWorker(); });
        return created;
    }();
    return *center;
}

void UNUserNotificationCenter::JoinEndedWorker()
{
    std::thread ended;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // A worker still running may be waiting on its completion: it is left to the end of the process.
        if (m_WorkerRunning)
            return;
        ended = std::move(m_Worker);
    }
    if (ended.joinable())
        ended.join();
}

void UNUserNotificationCenter::SetDelegate(UNUserNotificationCenterDelegate* delegate)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Delegate = delegate;
}

UNUserNotificationCenterDelegate* UNUserNotificationCenter::GetDelegate() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Delegate;
}

void UNUserNotificationCenter::Dispatch(std::function<void()> work)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.push_back(std::move(work));
    if (m_WorkerRunning)
        return;
    // A finished worker has left the lock for good: joining it here cannot wait on us.
    if (m_Worker.joinable())
        m_Worker.join();
    m_WorkerRunning = true;
    m_Worker = std::thread([this] { WorkerLoop(); });
}

void UNUserNotificationCenter::WorkerLoop()
{
    pthread_setname_np(pthread_self(), "NotificationCtr");
    for (;;)
    {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            if (m_Queue.empty())
            {
                // The thread ends when there is nothing to do, so that an idle process keeps none.
                m_WorkerRunning = false;
                m_Idle.notify_all();
                return;
            }
            work = std::move(m_Queue.front());
            m_Queue.erase(m_Queue.begin());
        }
        work();
    }
}

void UNUserNotificationCenter::WaitUntilIdle()
{
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Idle.wait(lock, [this] { return !m_WorkerRunning && m_Queue.empty(); });
    if (m_Worker.joinable())
        m_Worker.join();
}

void UNUserNotificationCenter::Reset()
{
    WaitUntilIdle();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Delegate = nullptr;
    m_Answer = AuthorizationAnswer();
    m_Status = kUNAuthorizationStatusNotDetermined;
    m_GrantedOptions = 0;
    m_Clock = nullptr;
    m_Foreground = true;
    m_Pending.clear();
    m_Delivered.clear();
    m_Presented.clear();
}

void UNUserNotificationCenter::SetAuthorizationAnswer(const AuthorizationAnswer& answer)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Answer = answer;
}

void UNUserNotificationCenter::SetClock(double (*clock)())
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Clock = clock;
}

double UNUserNotificationCenter::Now() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Clock != nullptr ? m_Clock() : WallClock();
}

void UNUserNotificationCenter::SetForeground(bool foreground)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Foreground = foreground;
}

void UNUserNotificationCenter::RequestAuthorization(uint64_t options, AuthorizationHandler completion)
{
    Dispatch(
        [this, options, completion]
        {
            AuthorizationAnswer answer;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                answer = m_Answer;
                m_Status = answer.granted ? kUNAuthorizationStatusAuthorized : kUNAuthorizationStatusDenied;
                m_GrantedOptions = answer.granted ? options : 0;
            }
            if (completion)
                completion(answer.granted, answer.error.empty() ? nullptr : &answer.error);
        });
}

void UNUserNotificationCenter::AddNotificationRequest(const UNNotificationRequest& request, ErrorHandler completion)
{
    Dispatch(
        [this, request, completion]
        {
            std::string error;
            const UNNotificationTrigger* trigger = request.trigger.get();
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                const double now = m_Clock != nullptr ? m_Clock() : WallClock();
                double fireAt = now;
                if (trigger != nullptr && trigger->kind == UNNotificationTrigger::kTimeInterval)
                {
                    if (trigger->timeInterval <= 0)
                        error = "time interval must be greater than 0";
                    else if (trigger->repeats && trigger->timeInterval < 60)
                        error = "time interval must be at least 60 if repeating";
                    fireAt = now + trigger->timeInterval;
                }
                else if (trigger != nullptr && trigger->kind == UNNotificationTrigger::kCalendar)
                    fireAt = NextCalendarMatch(trigger->dateComponents, now);
                else if (trigger != nullptr)
                    fireAt = -1.0; // location and push triggers never fire from the clock here
                if (error.empty())
                {
                    // A request with the identifier of a pending one replaces it.
                    m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(),
                                                   [&](const PendingEntry& e)
                                                   { return e.request.identifier == request.identifier; }),
                                    m_Pending.end());
                    m_Pending.push_back(PendingEntry{request, fireAt});
                }
            }
            if (completion)
                completion(error.empty() ? nullptr : &error);
        });
}

void UNUserNotificationCenter::GetPendingNotificationRequests(
    std::function<void(std::vector<UNNotificationRequest>)> completion)
{
    Dispatch(
        [this, completion]
        {
            std::vector<UNNotificationRequest> requests;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                for (const PendingEntry& entry : m_Pending)
                    requests.push_back(entry.request);
            }
            completion(std::move(requests));
        });
}

void UNUserNotificationCenter::GetDeliveredNotifications(std::function<void(std::vector<UNNotification>)> completion)
{
    Dispatch(
        [this, completion]
        {
            std::vector<UNNotification> delivered;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                delivered = m_Delivered;
            }
            completion(std::move(delivered));
        });
}

UNNotificationSettings UNUserNotificationCenter::CurrentSettings() const
{
    UNNotificationSettings settings;
    settings.authorizationStatus = m_Status;
    if (m_Status == kUNAuthorizationStatusNotDetermined)
        return settings;
    auto setting = [this](uint64_t option)
    { return (m_GrantedOptions & option) != 0 ? kUNNotificationSettingEnabled : kUNNotificationSettingDisabled; };
    const bool granted = m_Status == kUNAuthorizationStatusAuthorized;
    settings.notificationCenterSetting = granted ? kUNNotificationSettingEnabled : kUNNotificationSettingDisabled;
    settings.lockScreenSetting = settings.notificationCenterSetting;
    settings.carPlaySetting = setting(kUNAuthorizationOptionCarPlay);
    settings.alertSetting = setting(kUNAuthorizationOptionAlert);
    settings.badgeSetting = setting(kUNAuthorizationOptionBadge);
    settings.soundSetting = setting(kUNAuthorizationOptionSound);
    settings.alertStyle = (m_GrantedOptions & kUNAuthorizationOptionAlert) != 0 ? 1 : 0; // banner, or none
    settings.showPreviewsSetting = 0;                                                    // always
    return settings;
}

void UNUserNotificationCenter::GetNotificationSettings(std::function<void(UNNotificationSettings)> completion)
{
    Dispatch(
        [this, completion]
        {
            UNNotificationSettings settings;
            {
                std::lock_guard<std::mutex> lock(m_Lock);
                settings = CurrentSettings();
            }
            completion(settings);
        });
}

void UNUserNotificationCenter::RemovePendingNotificationRequests(const std::vector<std::string>& identifiers)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Pending.erase(std::remove_if(m_Pending.begin(), m_Pending.end(),
                                   [&](const PendingEntry& e) {
                                       return std::find(identifiers.begin(), identifiers.end(), e.request.identifier) !=
                                              identifiers.end();
                                   }),
                    m_Pending.end());
}

void UNUserNotificationCenter::RemoveAllPendingNotificationRequests()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Pending.clear();
}

void UNUserNotificationCenter::RemoveDeliveredNotifications(const std::vector<std::string>& identifiers)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Delivered.erase(std::remove_if(m_Delivered.begin(), m_Delivered.end(),
                                     [&](const UNNotification& n) {
                                         return std::find(identifiers.begin(), identifiers.end(),
                                                          n.request.identifier) != identifiers.end();
                                     }),
                      m_Delivered.end());
}

void UNUserNotificationCenter::RemoveAllDeliveredNotifications()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Delivered.clear();
}

// Called with the lock held.
void UNUserNotificationCenter::Deliver(const UNNotificationRequest& request, double date)
{
    UNNotification notification;
    notification.date = date;
    notification.request = request;
    m_Delivered.erase(std::remove_if(m_Delivered.begin(), m_Delivered.end(),
                                     [&](const UNNotification& n)
                                     { return n.request.identifier == request.identifier; }),
                      m_Delivered.end());
    m_Delivered.push_back(notification);
    if (!m_Foreground || m_Delegate == nullptr)
        return;
    UNUserNotificationCenterDelegate* delegate = m_Delegate;
    m_Queue.push_back(
        [this, delegate, notification]
        {
            delegate->willPresentNotification(notification,
                                              [this](uint64_t options)
                                              {
                                                  std::lock_guard<std::mutex> lock(m_Lock);
                                                  m_Presented.push_back(options);
                                              });
        });
}

int UNUserNotificationCenter::FireDueNotifications()
{
    int fired = 0;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        const double now = m_Clock != nullptr ? m_Clock() : WallClock();
        std::vector<PendingEntry> kept;
        for (PendingEntry& entry : m_Pending)
        {
            if (entry.fireAt < 0 || entry.fireAt > now)
            {
                kept.push_back(std::move(entry));
                continue;
            }
            Deliver(entry.request, entry.fireAt);
            ++fired;
            const UNNotificationTrigger* trigger = entry.request.trigger.get();
            if (trigger == nullptr || !trigger->repeats)
                continue;
            entry.fireAt = trigger->kind == UNNotificationTrigger::kTimeInterval
                               ? std::max(entry.fireAt + trigger->timeInterval, now)
                               : NextCalendarMatch(trigger->dateComponents, now);
            kept.push_back(std::move(entry));
        }
        m_Pending.swap(kept);
    }
    // Deliver queued the will-present calls; an empty dispatch starts the worker that runs them.
    if (fired > 0)
        Dispatch([] {});
    return fired;
}

void UNUserNotificationCenter::ReceiveRemoteNotification(const std::string& identifier,
                                                         const UNNotificationContent& content)
{
    UNNotificationRequest request;
    request.identifier = identifier;
    request.content = content;
    request.trigger = std::make_shared<UNNotificationTrigger>(); // push
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        Deliver(request, m_Clock != nullptr ? m_Clock() : WallClock());
    }
    Dispatch([] {});
}

bool UNUserNotificationCenter::SendResponse(const std::string& identifier, const std::string& actionIdentifier)
{
    UNNotificationResponse response;
    UNUserNotificationCenterDelegate* delegate = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto found = std::find_if(m_Delivered.begin(), m_Delivered.end(),
                                  [&](const UNNotification& n) { return n.request.identifier == identifier; });
        if (found == m_Delivered.end())
            return false;
        response.notification = *found;
        response.actionIdentifier = actionIdentifier;
        delegate = m_Delegate;
    }
    if (delegate != nullptr)
        delegate->didReceiveNotificationResponse(response, [] {});
    return true;
}

std::vector<uint64_t> UNUserNotificationCenter::PresentedOptions() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Presented;
}
} // namespace ios
