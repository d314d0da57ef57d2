#pragma once
// The object the game's reminder set-up talks to: it schedules a reminder unless a lower one already falls
// early on that day, cancels kinds, cancels the kind of a reminder that arrives while the game has focus,
// and refreshes the platform's records half a second after its caller's signal.

#include "game/boot/backend/NotificationPlatform.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Enumerator.h"

namespace Game
{
class LocalNotificationScheduler final : public Tarvik::Object
{
    TARVIK_CLASS(LocalNotificationScheduler, Tarvik::Object)

public:
    static constexpr float kRefreshDelaySeconds = 0.5f;

    // Makes the platform, subscribes to its received event and checks the last scheduled kind.
    LocalNotificationScheduler();

    void Schedule(NotificationData request);
    void CancelKind(int32_t kind);
    void OnNotificationReceived(NotificationRecord* record);
    // On the persistent coroutine host: waits the delay of game time, then refreshes the platform.
    void StartDelayedRefresh();
    // The delayed refresh follows the game's regained focus.
    void SubscribeRefresh(Zorva::Kits::SignalBus* source);
    static void ClearStoredRecords();

    INotificationPlatform* platform = nullptr;

private:
    Tarvik::Enumerator DelayedRefresh();
};
} // namespace Game
