/*
 * Forwards the release of a local or remote notification holder from script to the platform shell,
 * and registers each forwarder under its full script method name.
 */
#include "Runtime/Export/iOS/NotificationHelperBindings.h"

#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

void NotificationHelper_CUSTOM_DestroyLocal(void* holder)
{
    // The cast is unchecked: the pointer must come from a local notification, since the remote
    // holder is a different type with its own release function.
    ShellDestroyLocalNotification(static_cast<LocalNotificationHolder*>(holder));
}

void NotificationHelper_CUSTOM_DestroyRemote(void* holder)
{
    ShellDestroyRemoteNotification(static_cast<RemoteNotificationRecord*>(holder));
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_iOS_NotificationHelper_DestroyLocal,
                                  NotificationHelper_DestroyLocal_Function,
                                  "ZorvaEngine.iOS.NotificationHelper::DestroyLocal", NotificationHelper_CUSTOM_DestroyLocal)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_iOS_NotificationHelper_DestroyRemote,
                                  NotificationHelper_DestroyRemote_Function,
                                  "ZorvaEngine.iOS.NotificationHelper::DestroyRemote",
                                  NotificationHelper_CUSTOM_DestroyRemote)
