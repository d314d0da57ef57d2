#pragma once
// What the native pointer of a script notification object points at: a holder that keeps the platform's
// notification object (local) or the received notification's data (remote) alive until the script object
// is destroyed. Platform objects are reference counted; the holder owns one reference.

#include <memory>

struct LocalNotificationHolder
{
    std::shared_ptr<const void> notification;
};

struct RemoteNotificationHolder
{
    std::shared_ptr<const void> data;
};

// Releases the held reference, then frees the holder; null does nothing.
void DestroyLocalNotificationHolder(LocalNotificationHolder* holder);
void DestroyRemoteNotificationHolder(RemoteNotificationHolder* holder);
