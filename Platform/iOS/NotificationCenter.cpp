/*
 * Keeps one list of subscriptions under a mutex and calls those whose name equals the posted one.
 * Posting works on a copy taken under the lock, so callbacks run unlocked and can use the centre
 * themselves. A subscription stays until its token is removed.
 */
#include "iOS/NotificationCenter.h"

namespace ios
{
const char* const kApplicationDidFinishLaunchingNotification = "UIApplicationDidFinishLaunchingNotification";
const char* const kApplicationDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
const char* const kApplicationWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
const char* const kApplicationDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";
const char* const kApplicationWillEnterForegroundNotification = "UIApplicationWillEnterForegroundNotification";
const char* const kApplicationWillTerminateNotification = "UIApplicationWillTerminateNotification";
const char* const kApplicationDidReceiveMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";
const char* const kApplicationSignificantTimeChangeNotification = "UIApplicationSignificantTimeChangeNotification";
const char* const kApplicationWillChangeStatusBarFrameNotification =
    "UIApplicationWillChangeStatusBarFrameNotification";
const char* const kApplicationWillChangeStatusBarOrientationNotification =
    "UIApplicationWillChangeStatusBarOrientationNotification";

NotificationCenter& NotificationCenter::Default()
{
    // Created on first use and never deleted, so it can still be used while other static objects
    // are destroyed at exit.
    static NotificationCenter* center = new NotificationCenter();
    return *center;
}

void NotificationCenter::AddObserver(const void* token, const std::string& name, Observer observer)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Nothing is checked for duplicates: the same token and name added twice is called twice per
    // post.
    m_Entries.push_back(Entry{token, name, std::move(observer)});
}

void NotificationCenter::RemoveObserver(const void* token)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // All subscriptions of the token go, whatever their names, and the rest keep their order.
    std::vector<Entry> kept;
    for (Entry& entry : m_Entries)
        if (entry.token != token)
            kept.push_back(std::move(entry));
    m_Entries.swap(kept);
}

void NotificationCenter::Post(const Notification& notification)
{
    // A copy: observers may subscribe others while being called.
    std::vector<Entry> entries;
    {
        // The lock ends with this block because std::mutex is not recursive: an observer that
        // calls AddObserver would otherwise block on its own thread.
        std::lock_guard<std::mutex> lock(m_Lock);
        entries = m_Entries;
    }
    for (const Entry& entry : entries)
        if (entry.name == notification.name)
            entry.observer(notification);
}

size_t NotificationCenter::ObserverCount(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    size_t count = 0;
    for (const Entry& entry : m_Entries)
        count += entry.name == name ? 1 : 0;
    return count;
}
} // namespace ios
