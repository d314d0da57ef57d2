#include "PlatformDependent/iPhonePlayer/NotificationHolders.h"

void DestroyLocalNotificationHolder(LocalNotificationHolder* holder)
{
    if (holder == nullptr)
        return;
    holder->notification.reset();
    delete holder;
}

void DestroyRemoteNotificationHolder(RemoteNotificationHolder* holder)
{
    if (holder == nullptr)
        return;
    holder->data.reset();
    delete holder;
}
