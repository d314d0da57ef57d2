#pragma once
// Stand-in for the platform's default notification centre: observers subscribe a callback to a
// notification name (any sender); posting calls the observers of that name in subscription order. Any thread
// may post (the media framework posts from its own); observers run on the posting thread.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ios
{
struct Notification
{
    std::string name;
    const void* object = nullptr;                // the sender
    std::map<std::string, std::string> userInfo; // texts, as far as the shell posts them
    // Blocks handed on in the user information (completion handlers), by key.
    std::map<std::string, std::function<void()>> handlers;
};

class NotificationCenter
{
public:
    typedef std::function<void(const Notification&)> Observer;

    static NotificationCenter& Default();

    // The observer token identifies the subscriber for RemoveObserver.
    void AddObserver(const void* token, const std::string& name, Observer observer);
    void RemoveObserver(const void* token);
    void Post(const Notification& notification);
    size_t ObserverCount(const std::string& name) const;

private:
    struct Entry
    {
        const void* token;
        std::string name;
        Observer observer;
    };
    mutable std::mutex m_Lock;
    std::vector<Entry> m_Entries;
};

extern const char* const kApplicationDidFinishLaunchingNotification;
extern const char* const kApplicationDidBecomeActiveNotification;
extern const char* const kApplicationWillResignActiveNotification;
extern const char* const kApplicationDidEnterBackgroundNotification;
extern const char* const kApplicationWillEnterForegroundNotification;
extern const char* const kApplicationWillTerminateNotification;
extern const char* const kApplicationDidReceiveMemoryWarningNotification;
extern const char* const kApplicationSignificantTimeChangeNotification;
extern const char* const kApplicationWillChangeStatusBarFrameNotification;
extern const char* const kApplicationWillChangeStatusBarOrientationNotification;
} // namespace ios
