/*
 * Keeps one in-memory list of reminder records in step with a JSON text in the preferences, and
 * leaves the work with the system's notifications to the derived platform. The list is loaded on
 * first access, searched by id and written back whole by Save. RefreshAll drives the derived
 * class: it fetches the last response once, then updates each record and passes on the ones that
 * may have been opened. The identifier functions turn a kind into text and back, so that a
 * notification can be matched to its reminder.
 */
#include "game/boot/backend/NotificationPlatform.h"

#include "game/boot/backend/ClientState.h"
#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Format.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <cstring>
#include <string>

namespace Game
{
// TryParseKind skips this many characters to reach the kind, so the build stops when the prefix
// changes and the number does not.
static_assert(std::char_traits<char>::length(NotificationPlatform::kIdentifierPrefix) ==
              NotificationPlatform::kIdentifierPrefixLength);

namespace
{
Tarvik::String* NoticeKey(const char* text)
{
    return Tarvik::String::New(text);
}

Tarvik::String* ReportText(int32_t kind)
{
    // The formatter takes its arguments as objects, hence the box. Kind 3 gives reminder_3,
    // whatever the device's number format.
    Tarvik::Object* argument = Tarvik::Box(kind);
    return Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), NotificationPlatform::kReportFormat, &argument, 1);
}
} // namespace

Tarvik::List<NotificationRecord*>* NotificationPlatform::get_Records()
{
    // Later calls hand out this same list, so a caller's change to it changes the cache but is
    // stored only by Save.
    if (records != nullptr)
        return records;
    auto* loaded = Tarvik::New<Tarvik::List<NotificationRecord*>>();
    Tarvik::String* text = ZorvaEngine::PlayerPrefs::GetString(NoticeKey(kRecordsKey));
    if (text != nullptr && text->Length() > 0)
    {
        try
        {
            auto* stored = Tarvik::Cast<Tarvik::List<NotificationRecord*>>(
                Zorva::Kits::JsonConvert::DeserializeObject(text, Tarvik::TypeOf<Tarvik::List<NotificationRecord*>>()));
            // A text that yields no list leaves the result empty. Null entries are dropped here
            // because IndexOf and RefreshAll read the ID of an entry without testing it.
            for (int32_t i = 0; stored != nullptr && i < stored->Count(); ++i)
                if ((*stored)[i] != nullptr)
                    loaded->Add((*stored)[i]);
        }
        catch (const Tarvik::ThrownException&)
        {
            // Left failing, it would stop every later scheduling and the start-up with it.
            ZorvaEngine::Debug::LogWarning(NoticeKey(kUnreadableRecordsMessage));
            // Entries copied before the failure are dropped too, so the result is either the whole
            // list or an empty one.
            loaded->Clear();
        }
    }
    // An empty result is cached as well, so the preferences are not read again on the next call.
    records = loaded;
    return records;
}

void NotificationPlatform::set_Records(Tarvik::List<NotificationRecord*>* value)
{
    records = value;
    Save();
}

void NotificationPlatform::Save()
{
    // Reading through get_Records matters when nothing is loaded yet: the stored list is then
    // loaded and written back, where the bare field would give null.
    ZorvaEngine::PlayerPrefs::SetString(NoticeKey(kRecordsKey), Zorva::Kits::JsonConvert::SerializeObject(get_Records()));
}

int32_t NotificationPlatform::get_LastScheduledKind()
{
    return ZorvaEngine::PlayerPrefs::GetInt(NoticeKey(kLastScheduledKey), -1);
}

void NotificationPlatform::set_LastScheduledKind(int32_t kind)
{
    ZorvaEngine::PlayerPrefs::SetInt(NoticeKey(kLastScheduledKey), kind);
}

void NotificationPlatform::add_NotificationReceived(Tarvik::Action<NotificationRecord*>* handler)
{
    Tarvik::AddHandler(NotificationReceived, handler);
}

void NotificationPlatform::remove_NotificationReceived(Tarvik::Action<NotificationRecord*>* handler)
{
    Tarvik::RemoveHandler(NotificationReceived, handler);
}

int32_t NotificationPlatform::IndexOf(int32_t id)
{
    Tarvik::List<NotificationRecord*>* list = get_Records();
    for (int32_t i = 0; i < list->Count(); ++i)
        if ((*list)[i]->ID == id)
            return i;
    return -1;
}

void NotificationPlatform::RefreshAll()
{
    // The field is tested, not get_Records: before the list has been loaded there is nothing to
    // refresh, and the last response is not fetched either.
    if (records == nullptr)
        return;
    // Asked once for the whole walk, as is the time below, so every record is judged by the same
    // answer and the same moment.
    const bool opened = FetchLastResponse();
    const Tarvik::DateTime now = TimeSource::Get().LocalNow();
    // The walk goes over the records present at its start, whatever the handling removes.
    auto* walk = Tarvik::New<Tarvik::List<NotificationRecord*>>();
    walk->AddRange(records);
    for (int32_t i = 0; i < walk->Count(); ++i)
    {
        NotificationRecord* record = (*walk)[i];
        // The status is updated before the opening is handled, so HandleOpened works on a record
        // whose delivery state is current.
        UpdateStatus(record->ID);
        // A notification that has not fired yet cannot be the one the game was opened through: the last
        // response stays the same until another one comes, and would otherwise take a reminder scheduled
        // later under the same kind.
        if (opened && !record->Clicked && record->FireTime.Ticks() <= now.Ticks())
            HandleOpened(record->ID, true);
    }
}

void NotificationPlatform::RemoveByIds(Tarvik::List<int32_t>* ids)
{
    for (int32_t i = 0; i < ids->Count(); ++i)
    {
        // The index is looked up again for each id, since a removal shifts the entries behind it.
        // With the ids 3 and 3, two records of kind 3 go; an id without a record is passed over.
        const int32_t index = IndexOf((*ids)[i]);
        if (index >= 0)
            get_Records()->RemoveAt(index);
    }
    // One save covers all removals, and it also runs when no id matched.
    Save();
}

void NotificationPlatform::RaiseReceived(NotificationRecord* record)
{
    if (record != nullptr && NotificationReceived != nullptr)
        NotificationReceived->Invoke(record);
}

void NotificationPlatform::ReportOpened(int32_t kind)
{
    // The text is made now and captured by the deferred action, while the client state is fetched
    // again when that action runs.
    Tarvik::String* text = ReportText(kind);
    ClientState* state = ClientState::get_Instance();
    if (state->get_IsInitialized())
        state->ReportNotificationOpened(text);
    else
        state->get_DeferredActions()->Add(
            Tarvik::Action<>::FromLambda([text] { ClientState::get_Instance()->ReportNotificationOpened(text); }));
}

void NotificationPlatform::ReportReceived(int32_t kind)
{
    // Deferred in the same way as an opened report, so reports made before initialisation wait in
    // one shared list.
    Tarvik::String* text = ReportText(kind);
    ClientState* state = ClientState::get_Instance();
    if (state->get_IsInitialized())
        state->ReportNotificationReceived(text);
    else
        state->get_DeferredActions()->Add(
            Tarvik::Action<>::FromLambda([text] { ClientState::get_Instance()->ReportNotificationReceived(text); }));
}

Tarvik::String* NotificationPlatform::IdentifierOf(int32_t kind)
{
    // Nothing separates prefix and number: kind 12 gives zorva.reminder12 and kind -1 gives
    // zorva.reminder-1. TryParseKind reads both back.
    return Tarvik::String::New(std::string(kIdentifierPrefix) + std::to_string(kind));
}

bool NotificationPlatform::TryParseKind(Tarvik::String* identifier, int32_t& kind)
{
    // The bare prefix is refused here, so there is a character to look at when the sign is tested
    // below.
    if (identifier == nullptr || identifier->Length() <= kIdentifierPrefixLength)
        return false;
    const std::string text = identifier->ToUtf8();
    if (text.compare(0, kIdentifierPrefixLength, kIdentifierPrefix) != 0)
        return false;
    size_t at = kIdentifierPrefixLength;
    const bool negative = text[at] == '-';
    if (negative)
        ++at;
    // A minus sign alone is no number. Ten digits are enough for every 32-bit kind, and the limit
    // keeps the sum below far inside 64 bits.
    if (at == text.size() || text.size() - at > 10)
        return false;
    int64_t value = 0;
    for (; at < text.size(); ++at)
    {
        if (text[at] < '0' || text[at] > '9')
            return false;
        value = value * 10 + (text[at] - '0');
    }
    // The sign is applied in 64 bits, so -2147483648 passes the range check while 2147483648 is
    // refused.
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    // The output is written only on success; after false the caller's variable still has its old
    // value.
    kind = static_cast<int32_t>(value);
    return true;
}
} // namespace Game

TARVIK_REGISTER(Game::INotificationPlatform, Game::kGameImage, "Game", "INotificationPlatform")
{
    using Game::INotificationPlatform;
    r.Method("Schedule", &INotificationPlatform::Schedule);
    r.Method("Initialize", &INotificationPlatform::Initialize);
    r.Method("RefreshAll", &INotificationPlatform::RefreshAll);
    r.Method("CheckLastScheduled", &INotificationPlatform::CheckLastScheduled);
    r.Method("get_Records", &INotificationPlatform::get_Records);
    r.Method("CancelKind", &INotificationPlatform::CancelKind);
}
TARVIK_REGISTER(Game::NotificationPlatform, Game::kGameImage, "Game", "NotificationPlatform")
{
    using Game::NotificationPlatform;
    r.Implements<Game::INotificationPlatform>();
    r.Field("records", &NotificationPlatform::records);
    r.Field("NotificationReceived", &NotificationPlatform::NotificationReceived);
    r.Method("get_Records", &NotificationPlatform::get_Records);
    r.Method("set_Records", &NotificationPlatform::set_Records);
    r.Method("Save", &NotificationPlatform::Save);
    r.Method("get_LastScheduledKind", &NotificationPlatform::get_LastScheduledKind);
    r.Method("set_LastScheduledKind", &NotificationPlatform::set_LastScheduledKind);
    r.Method("RefreshAll", &NotificationPlatform::RefreshAll);
    r.Method("RemoveByIds", &NotificationPlatform::RemoveByIds);
    r.Method("RaiseReceived", &NotificationPlatform::RaiseReceived);
    r.Method("ReportOpened", &NotificationPlatform::ReportOpened);
    r.Method("ReportReceived", &NotificationPlatform::ReportReceived);
}
