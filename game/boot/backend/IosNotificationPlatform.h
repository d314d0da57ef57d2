#pragma once
// The reminders on the notifications package: a request becomes a package notification with a
// time-interval trigger under the identifier of its kind; the package's delivered list, last response,
// removals and received callback keep the records up to date. The package calls back on the notification
// centre's thread; the handling is posted to the main thread's context, where everything else of the
// reminders runs.

#include "game/boot/backend/NotificationPlatform.h"

#include "packages/notifications/Runtime/iOSNotificationCenter.h"

#include "Tarvik/GC.h"
#include "Tarvik/Threading.h"

namespace Game
{
class IosNotificationPlatform final : public NotificationPlatform
{
    TARVIK_CLASS(IosNotificationPlatform, NotificationPlatform)

public:
    static constexpr const char* kCategoryIdentifier = "reminder";
    static constexpr const char* kThreadIdentifier = "zorva.reminders";
    // Alert and sound.
    static constexpr int32_t kPresentationOptions = 6;
    // Followed by the kind.
    static constexpr const char* kCancelledMessage = "Notifications: cancelled reminder ";
    // Followed by the notification's identifier.
    static constexpr const char* kReceivedMessage = "Notifications: received ";
    static constexpr const char* kForeignMessage = "Notifications: ignored a notification that is no reminder: ";

    IosNotificationPlatform() = default;

    void Schedule(NotificationData request) override;
    // Subscribes to the package's received callback, keeping the calling thread's context for it.
    void Initialize() override;
    void CancelKind(int32_t kind) override;
    bool FetchLastResponse() override;
    void CheckLastScheduled() override;
    NotificationRecord* UpdateStatus(int32_t id) override;
    bool HandleOpened(int32_t id, bool force) override;
    // On the main thread; a notification that is no reminder is logged and left alone.
    void OnPackageNotificationReceived(Zorva::Notifications::iOS::iOSNotification* notification);

    Zorva::Notifications::iOS::iOSNotification* lastResponse = nullptr;
    // A weak handle on the main thread's context, taken by Initialize; none when it had no context.
    Tarvik::GCHandle mainContext = Tarvik::kInvalidHandle;

private:
    void OnPackageCallback(Zorva::Notifications::iOS::iOSNotification* notification);
    void OnPosted(Tarvik::Object* notification);
};
} // namespace Game
