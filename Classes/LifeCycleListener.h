#pragma once
// Plug-ins and shell modules hear of the application's life through the default notification centre.
// A listener says which of its methods it implements (the platform asks "responds to"); subscribing
// adds it for exactly those.

#include <cstddef>

#include "iOS/NotificationCenter.h"

class LifeCycleListener
{
public:
    enum Method : unsigned
    {
        kDidFinishLaunching = 1u << 0,
        kDidBecomeActive = 1u << 1,
        kWillResignActive = 1u << 2,
        kDidEnterBackground = 1u << 3,
        kWillEnterForeground = 1u << 4,
        kWillTerminate = 1u << 5,
    };
    virtual ~LifeCycleListener() = default;
    // The methods this listener implements.
    virtual unsigned RespondsTo() const = 0;
    virtual void DidFinishLaunching(const ios::Notification&) {}
    virtual void DidBecomeActive(const ios::Notification&) {}
    virtual void WillResignActive(const ios::Notification&) {}
    virtual void DidEnterBackground(const ios::Notification&) {}
    virtual void WillEnterForeground(const ios::Notification&) {}
    virtual void WillTerminate(const ios::Notification&) {}
};

// Subscribes the listener for each method it implements; there is no removal.
void ZorvaAddLifeCycleListener(LifeCycleListener* listener);

// One row of a listener's subscription table: the method's bit, the notification and the method called.
template <class Listener> struct ListenerSubscription
{
    unsigned method;
    const char* name;
    void (Listener::*call)(const ios::Notification&);
};

// Adds the listener as observer of each row whose method bit is in `implemented`, in table order.
template <class Listener, size_t Count>
void SubscribeListenerMethods(Listener* listener, unsigned implemented,
                              const ListenerSubscription<Listener> (&table)[Count])
{
    for (const ListenerSubscription<Listener>& row : table)
        if ((implemented & row.method) != 0)
        {
            const auto call = row.call;
            ios::NotificationCenter::Default().AddObserver(
                listener, row.name, [listener, call](const ios::Notification& n) { (listener->*call)(n); });
        }
}
