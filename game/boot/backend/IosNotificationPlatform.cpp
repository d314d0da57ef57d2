/*
 * Schedules, tracks and cancels local notifications on iOS, keeping a stored record of each beside
 * the system's own list. The kind number ties everything together: it yields the system
 * identifier, is kept in the record, and is parsed back out of the identifier when a notification
 * arrives. Arrivals come through the package's callback, are moved to the captured synchronization
 * context when there is one, and then update the record, check whether the player opened the
 * notification, report and notify listeners. Changes to the records are saved as they are made,
 * apart from a cancellation, which hands its removals to RemoveByIds.
 */
#include "game/boot/backend/IosNotificationPlatform.h"

#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cmath>
#include <string>

namespace Game
{
namespace
{
using Zorva::Notifications::iOS::iOSNotification;
using Zorva::Notifications::iOS::iOSNotificationCenter;
using Zorva::Notifications::iOS::iOSNotificationTimeIntervalTrigger;

void NoteNotification(const char* text, Tarvik::String* what)
{
    ZorvaEngine::Debug::Log(Tarvik::String::Concat(Tarvik::String::New(text), what));
}

// Compares the text, not the object, because identifiers handed back by the system are different
// string objects from the ones built here. A null matches only another null.
bool SameIdentifier(Tarvik::String* a, Tarvik::String* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return a->ToUtf8() == b->ToUtf8();
}
} // namespace

void IosNotificationPlatform::Schedule(NotificationData request)
{
    set_LastScheduledKind(request.Kind);
    // The kind just stored also serves as the record's ID, so CheckLastScheduled can later find
    // this notification without being told which one it was.
    const int32_t kind = get_LastScheduledKind();
    auto* notification = Tarvik::New<iOSNotification>();
    // Cancelling, status checks and opening all rebuild the identifier from the same number, so it
    // must be made by IdentifierOf here too, or none of them would find the notification.
    notification->set_Identifier(IdentifierOf(kind));
    notification->set_Title(request.Title);
    notification->set_Subtitle(request.Text);
    notification->set_ShowInForeground(true);
    notification->set_ForegroundPresentationOption(kPresentationOptions);
    notification->set_CategoryIdentifier(Tarvik::String::New(kCategoryIdentifier));
    notification->set_ThreadIdentifier(Tarvik::String::New(kThreadIdentifier));
    notification->set_Data(Tarvik::String::New(std::to_string(request.Kind)));
    // Whole seconds, truncated; a time in the past gives a zero or negative interval, handed on as it is.
    const Tarvik::DateTime now = TimeSource::Get().LocalNow();
    iOSNotificationTimeIntervalTrigger trigger{};
    // A fire time 90.7 seconds ahead gives 90, and one half a second in the past gives 0, since
    // the division drops the fraction toward zero.
    trigger.timeInterval = static_cast<int32_t>((request.FireTime - now)._ticks / Tarvik::DateTime::kTicksPerSecond);
    trigger.Repeats = false;
    notification->set_Trigger(Tarvik::Box(trigger));

    auto* record = Tarvik::New<NotificationRecord>();
    record->FireTime = request.FireTime;
    record->InternalID = request.Kind;
    record->Priority = request.Priority;
    record->ID = kind;
    // The record is added and saved before the system gets the notification, so the stored list
    // already knows it when it is handed over.
    get_Records()->Add(record);
    Save();
    iOSNotificationCenter::ScheduleNotification(notification);
}

void IosNotificationPlatform::Initialize()
{
    // Held weakly: a static root on the context would keep the work still queued in it, and what that work
    // holds, alive past the engine's shutdown.
    if (Tarvik::SynchronizationContext* current = Tarvik::SynchronizationContext::get_Current())
        mainContext = Tarvik::NewWeakHandle(current);
    // Subscribing comes after the context is captured, so that a notification arriving at once is
    // already passed to that context. Without a current context the handle stays invalid and
    // callbacks are handled where they arrive.
    iOSNotificationCenter::add_OnNotificationReceived(
        iOSNotificationCenter::NotificationReceivedCallbackBase::Create<
            iOSNotificationCenter::NotificationReceivedCallback>(this, &IosNotificationPlatform::OnPackageCallback));
}

// The package may call this outside the main thread, while the handling changes the records and
// runs listeners. With a live context the work is therefore only queued here and runs later in
// OnPosted.
void IosNotificationPlatform::OnPackageCallback(iOSNotification* notification)
{
    // An invalid handle means that no context was ever captured, which differs from a captured one
    // that has since been collected: the first case is handled directly, the second drops the
    // notification.
    if (mainContext == Tarvik::kInvalidHandle)
    {
        OnPackageNotificationReceived(notification);
        return;
    }
    auto* context = static_cast<Tarvik::SynchronizationContext*>(Tarvik::HandleTarget(mainContext));
    if (context == nullptr)
        return; // the main thread's context is gone: the engine is shutting down
    context->Post(
        Tarvik::SendOrPostCallbackBase::Create<Tarvik::SendOrPostCallback>(this, &IosNotificationPlatform::OnPosted),
        notification);
}

void IosNotificationPlatform::OnPosted(Tarvik::Object* notification)
{
    OnPackageNotificationReceived(Tarvik::Cast<iOSNotification>(notification));
}

// Splits the kind's records by time. With a fire time of 10:00, a call at 9:00 withdraws the
// scheduled notification; a call at 11:00 with a delivery time of 10:05 removes the delivered one.
// A due record whose delivery time is still before 10:00 is left in place.
void IosNotificationPlatform::CancelKind(int32_t kind)
{
    const Tarvik::DateTime now = TimeSource::Get().LocalNow();
    auto* cancelled = Tarvik::New<Tarvik::List<int32_t>>();
    Tarvik::List<NotificationRecord*>* list = get_Records();
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        NotificationRecord* record = (*list)[i];
        if (record->InternalID != kind)
            continue;
        Tarvik::String* identifier = IdentifierOf(record->ID);
        if (record->FireTime.Ticks() > now.Ticks())
            iOSNotificationCenter::RemoveScheduledNotification(identifier);
        else if (record->DeliveryTime.Ticks() >= record->FireTime.Ticks())
            iOSNotificationCenter::RemoveDeliveredNotification(identifier);
        else
            continue; // due, but never seen delivered
        NoteNotification(kCancelledMessage, Tarvik::String::New(std::to_string(record->ID)));
        // IDs are only collected here and removed after the loop, because removing a record while
        // walking the list would shift the later ones and skip some.
        cancelled->Add(record->ID);
    }
    RemoveByIds(cancelled);
}

bool IosNotificationPlatform::FetchLastResponse()
{
    lastResponse = iOSNotificationCenter::GetLastRespondedNotification();
    return lastResponse != nullptr;
}

void IosNotificationPlatform::CheckLastScheduled()
{
    UpdateStatus(get_LastScheduledKind());
}

// Refreshes a record from the system's delivered list. An unknown id gets a temporary record that
// is returned to the caller but neither added to the list nor saved.
NotificationRecord* IosNotificationPlatform::UpdateStatus(int32_t id)
{
    const int32_t index = IndexOf(id);
    NotificationRecord* record = index >= 0 ? (*get_Records())[index] : nullptr;
    if (record == nullptr)
    {
        record = Tarvik::New<NotificationRecord>();
        record->ID = id;
    }
    // A delivered status is never taken back: once true, the system is not asked again, so the
    // status survives the player clearing the notification.
    if (!record->Status)
    {
        Tarvik::String* identifier = IdentifierOf(id);
        Tarvik::Array<iOSNotification*>* delivered = iOSNotificationCenter::GetDeliveredNotifications();
        bool seen = false;
        for (int32_t i = 0; i < delivered->Length() && !seen; ++i)
            seen = SameIdentifier((*delivered)[i]->get_Identifier(), identifier);
        record->Status = seen;
    }
    // The delivery time is the moment of this check, not the moment the system showed the
    // notification, and each later check moves it forward.
    if (record->Status)
        record->DeliveryTime = TimeSource::Get().LocalNow();
    if (index >= 0)
    {
        (*get_Records())[index] = record;
        Save();
    }
    return record;
}

// Returns true only if the player's last response was to this notification; its record is then
// dropped, the opening reported and the system's copies removed.
bool IosNotificationPlatform::HandleOpened(int32_t id, bool force)
{
    // With force the response fetched earlier is reused, so FetchLastResponse must have run
    // before; otherwise it is still null and the result is false.
    if (!force && !FetchLastResponse())
        return false;
    Tarvik::String* identifier = IdentifierOf(id);
    if (lastResponse == nullptr || !SameIdentifier(lastResponse->get_Identifier(), identifier))
        return false;
    // A missing record does not stop the handling: the opening is still reported and the system's
    // entries are still cleared.
    const int32_t index = IndexOf(id);
    if (index >= 0)
        get_Records()->RemoveAt(index);
    ReportOpened(id);
    iOSNotificationCenter::RemoveDeliveredNotification(identifier);
    iOSNotificationCenter::RemoveScheduledNotification(identifier);
    Save();
    return true;
}

void IosNotificationPlatform::OnPackageNotificationReceived(iOSNotification* notification)
{
    Tarvik::String* identifier = Tarvik::Ref<iOSNotification>(notification)->get_Identifier();
    int32_t id = 0;
    // An identifier that does not parse to a kind belongs to no record here, so it is only logged;
    // a null one is logged as empty text.
    if (!TryParseKind(identifier, id))
    {
        NoteNotification(kForeignMessage, identifier != nullptr ? identifier : Tarvik::String::New(""));
        return;
    }
    NoteNotification(kReceivedMessage, identifier);
    UpdateStatus(id);
    HandleOpened(id, false);
    // Looked up only after HandleOpened, which may have removed the record and shifted the others.
    // If no record is left, listeners receive null, so they must accept it.
    const int32_t index = IndexOf(id);
    ReportReceived(id);
    RaiseReceived(index >= 0 ? (*get_Records())[index] : nullptr);
}
} // namespace Game

TARVIK_REGISTER(Game::IosNotificationPlatform, Game::kGameImage, "Game", "IosNotificationPlatform")
{
    using Game::IosNotificationPlatform;
    r.Field("lastResponse", &IosNotificationPlatform::lastResponse);
    r.Method("Schedule", &IosNotificationPlatform::Schedule);
    r.Method("Initialize", &IosNotificationPlatform::Initialize);
    r.Method("CancelKind", &IosNotificationPlatform::CancelKind);
    r.Method("FetchLastResponse", &IosNotificationPlatform::FetchLastResponse);
    r.Method("CheckLastScheduled", &IosNotificationPlatform::CheckLastScheduled);
    r.Method("UpdateStatus", &IosNotificationPlatform::UpdateStatus);
    r.Method("HandleOpened", &IosNotificationPlatform::HandleOpened);
    r.Method("OnPackageNotificationReceived", &IosNotificationPlatform::OnPackageNotificationReceived);
}
