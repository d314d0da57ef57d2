#include "Runtime/Export/iOS/NotificationHelperBindings.h"

#include "PlatformDependent/iPhonePlayer/NotificationHolders.h"

void NotificationHelper_CUSTOM_DestroyLocal(void* holder)
{
    DestroyLocalNotificationHolder(static_cast<LocalNotificationHolder*>(holder));
}

void NotificationHelper_CUSTOM_DestroyRemote(void* holder)
{
    DestroyRemoteNotificationHolder(static_cast<RemoteNotificationHolder*>(holder));
}
