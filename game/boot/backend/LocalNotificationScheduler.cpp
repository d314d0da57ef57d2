/*
 * Puts the game's own rules in front of a notification platform that the constructor creates.
 * Requests and cancellations go down through the platform pointer, while arrivals come back
 * through the event subscribed at construction. A focus signal leads through a coroutine to a
 * later refresh of the platform's records.
 */
#include "game/boot/backend/LocalNotificationScheduler.h"

#include "game/board/config/GameSignals.h"
#include "game/boot/CoroutineRunner.h"
#include "game/boot/backend/IosNotificationPlatform.h"
#include "game/boot/profile/GameClock.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/Registration.h"

namespace Game
{
LocalNotificationScheduler::LocalNotificationScheduler()
{
    auto* ios = Tarvik::New<IosNotificationPlatform>();
    // The field holds the object as the interface, so the other methods do not depend on the iOS
    // type.
    platform = ios;
    ios->Initialize();
    // RaiseReceived does nothing while no handler is set, so an arrival raised before this line
    // would reach nobody.
    ios->add_NotificationReceived(
        Tarvik::Action<NotificationRecord*>::Create(this, &LocalNotificationScheduler::OnNotificationReceived));
    ios->CheckLastScheduled();
}

void LocalNotificationScheduler::Schedule(NotificationData request)
{
    // A refused request is dropped without any result for the caller. get_Records loads the stored
    // list on first use, so reminders of earlier sessions count as well.
    if (GameClock::ExistsLowerEarlyEntry(request, platform->get_Records()))
        return;
    platform->Schedule(request);
}

void LocalNotificationScheduler::CancelKind(int32_t kind)
{
    platform->CancelKind(kind);
}

void LocalNotificationScheduler::OnNotificationReceived(NotificationRecord* record)
{
    // The record's ID is the kind it was scheduled under, which is what CancelKind expects.
    // Without focus the reminder is left alone.
    if (ZorvaEngine::Application::get_isFocused())
        CancelKind(Tarvik::Ref<NotificationRecord>(record)->ID);
}

Tarvik::Enumerator LocalNotificationScheduler::DelayedRefresh()
{
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kRefreshDelaySeconds);
    // This check runs before the refresh, so RefreshAll walks the list as the check leaves it.
    platform->CheckLastScheduled();
    platform->RefreshAll();
}

void LocalNotificationScheduler::StartDelayedRefresh()
{
    // Each signal starts a coroutine of its own: two signals within the half second give two
    // refreshes.
    Tarvik::Ref<CoroutineRunner>(CoroutineRunner::instance)
        ->StartCoroutine(static_cast<Tarvik::IEnumerator*>(DelayedRefresh()));
}

void LocalNotificationScheduler::SubscribeRefresh(Zorva::Kits::SignalBus* source)
{
    Tarvik::Ref<Zorva::Kits::SignalBus>(source)->Subscribe<ApplicationFocusGained>(
        Tarvik::Action<>::Create(this, &LocalNotificationScheduler::StartDelayedRefresh));
}

void LocalNotificationScheduler::ClearStoredRecords()
{
    // Only the stored text goes. A list that a platform has already loaded stays in memory, and
    // its next save writes the key again.
    ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(NotificationPlatform::kRecordsKey));
}
} // namespace Game

TARVIK_REGISTER(Game::LocalNotificationScheduler, Game::kGameImage, "Game", "LocalNotificationScheduler")
{
    using Game::LocalNotificationScheduler;
    r.Field("platform", &LocalNotificationScheduler::platform);
    r.Method("Schedule", &LocalNotificationScheduler::Schedule);
    r.Method("CancelKind", &LocalNotificationScheduler::CancelKind);
    r.Method("OnNotificationReceived", &LocalNotificationScheduler::OnNotificationReceived);
    r.Method("StartDelayedRefresh", &LocalNotificationScheduler::StartDelayedRefresh);
    r.Method("SubscribeRefresh", &LocalNotificationScheduler::SubscribeRefresh);
    r.Method("ClearStoredRecords", &LocalNotificationScheduler::ClearStoredRecords);
}
