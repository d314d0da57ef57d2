// Fuzzes what the player does with a notification payload from outside: the property-list text is parsed,
// recorded as a received remote notification (title, body, badge, sound, user information), and handed to
// the notifications package as a notification arriving in the foreground, whose user information the
// package reads and converts for scripts.
// The seeds (Tests/Fuzz/NotificationPayloadSeeds) are remote notifications as the system hands them over: an
// alert with badge, sound, thread and category, a silent refresh, and an alert with a sound dictionary, each
// with the game's own user information.

#include "PlatformDependent/iPhonePlayer/NotificationHolders.h"
#include "iOS/PropertyList.h"
#include "packages/notifications/Native/ZorvaNotificationManager.h"
#include "packages/notifications/Native/ZorvaNotificationWrapper.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
void Received(iOSNotificationData* data)
{
    // Every text of a converted record is readable.
    for (const char* text : {data->identifier, data->title, data->body, data->subtitle, data->categoryIdentifier,
                             data->threadIdentifier, data->data})
        if (text != nullptr && std::strlen(text) > (1u << 24))
            __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ios::PropertyValue payload;
    if (!ios::ParsePropertyList(std::string(reinterpret_cast<const char*>(data), size), payload))
        return 0;

    ZorvaRecordRemoteNotification(payload);
    ZorvaDestroyRemoteNotification(ZorvaReceivedRemoteNotifications().back());

    ios::UNNotification notification;
    notification.request.identifier = "fuzz";
    if (payload.kind == ios::PropertyValue::kDictionary)
        notification.request.content.userInfo = payload;
    ZorvaNotificationManager* manager = ZorvaNotificationManager::sharedInstance();
    _SetNotificationReceivedCallback(&Received);
    uint64_t presented = ~0ull;
    manager->willPresentNotification(notification, [&](uint64_t options) { presented = options; });
    if (presented == ~0ull)
        __builtin_trap();
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    return 0;
}
