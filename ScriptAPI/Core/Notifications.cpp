/*
 * Ties the lifetime of platform notification objects to their script wrappers: each wrapper's
 * finalizer hands the stored pointer to the matching engine destroy call. The registrations at the
 * end expose the pointer fields to the runtime, and also set up the reference date that
 * LocalNotification keeps as a static.
 */
#include "ScriptAPI/Core/Notifications.h"

#include "Runtime/Export/iOS/NotificationHelperBindings.h"
#include "ScriptAPI/Core/Object.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::iOS
{
namespace
{
Tarvik::InternalCall<NotificationHelper_DestroyLocal_Function>
    s_DestroyLocal("ZorvaEngine.iOS.NotificationHelper::DestroyLocal(System.IntPtr)");
Tarvik::InternalCall<NotificationHelper_DestroyRemote_Function>
    s_DestroyRemote("ZorvaEngine.iOS.NotificationHelper::DestroyRemote(System.IntPtr)");
} // namespace

// Stays 0 until the runtime has run InitializeClass, the registered static constructor.
int64_t LocalNotification::m_NSReferenceDateTicks = 0;

void LocalNotification::InitializeClass()
{
    m_NSReferenceDateTicks = Tarvik::DateTime::FromParts(2001, 1, 1, 0, 0, 0, Tarvik::DateTime::kUtc).Ticks();
}

void LocalNotification::Finalize()
{
    s_DestroyLocal(m_Ptr);
}

void RemoteNotification::Finalize()
{
    s_DestroyRemote(m_Ptr);
}
} // namespace ZorvaEngine::iOS

using ZorvaEngine::iOS::LocalNotification;
using ZorvaEngine::iOS::RemoteNotification;

TARVIK_REGISTER(LocalNotification, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.iOS", "LocalNotification")
{
    // The script name differs from the C++ member: a lookup by name must ask for
    // notificationWrapper, not m_Ptr.
    r.Field("notificationWrapper", &LocalNotification::m_Ptr).Flags(Tarvik::FieldAttributes::Private);
    r.StaticField("m_NSReferenceDateTicks", &LocalNotification::m_NSReferenceDateTicks)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticConstructor(&LocalNotification::InitializeClass);
}

TARVIK_REGISTER(RemoteNotification, ZorvaEngine::kCoreModuleImage, "ZorvaEngine.iOS", "RemoteNotification")
{
    r.Field("notificationWrapper", &RemoteNotification::m_Ptr).Flags(Tarvik::FieldAttributes::Private);
}
