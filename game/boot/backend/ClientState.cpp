/*
 * Keeps a saved record of sessions, launches and level attempts, and turns session and level
 * activity into backend events. Starting a level or losing focus stores a ready-made closing event
 * in the record, and whatever is still stored at the next Initialize is queued then. Events go out
 * through Backend(), which throws until Initialize has built the client; work that comes earlier
 * waits in the deferred actions. The level summary joins the attempts of the saved record with the
 * in-memory counters. Changes to the record reach the disk through Save, which lets one writer in
 * at a time.
 */
#include "game/boot/backend/ClientState.h"

#include "game/boot/backend/ReportedEvents.h"
#include "game/boot/profile/GameFiles.h"
#include "game/boot/profile/LevelIds.h"
#include "game/meta/GameTime.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Format.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <cmath>
#include <string>

namespace Game
{
ClientState* ClientState::s_Instance = nullptr;
// Shared by all records, not one per record, because the text buffer inside Save is shared as
// well.
Tarvik::SemaphoreSlim* ClientStateData::s_SaveLock = nullptr;

namespace
{
// Makes a new string on each call; the texts needed at every level start are therefore kept in
// Keys() instead.
Tarvik::String* StateKey(const char* text)
{
    return Tarvik::String::New(text);
}

// The texts every level start puts into its summary, made once (strings never change).
struct SummaryKeys
{
    Tarvik::String* abandoned = StateKey(events::kLevelAbandoned);
    Tarvik::String* level = StateKey(events::kLevelKey);
    Tarvik::String* score = StateKey(events::kScoreKey);
    Tarvik::String* attempts = StateKey(events::kAttemptsKey);
    Tarvik::String* itemCounts = StateKey(events::kItemCountsKey);
    Tarvik::String* increments = StateKey(events::kIncrementsKey);
    Tarvik::String* latest = StateKey(events::kLatestKey);
};

// Built on the first call, not during static initialization, so no managed string is made before
// the program first needs one.
const SummaryKeys& Keys()
{
    // In static memory, which the collector scans: the texts live as long as the process.
    static const SummaryKeys s_Keys;
    return s_Keys;
}

// The record's own settings, made once: nothing changes them after they are made.
Zorva::Kits::JsonSerializerSettings* SaveSettings()
{
    static Zorva::Kits::JsonSerializerSettings* const s_Settings = GameFiles::CreateJsonSettings();
    return s_Settings;
}

// Seconds as whole-number text, cut toward zero and not rounded: 59.9 gives "59".
Tarvik::String* Whole(double seconds)
{
    return Tarvik::String::New(std::to_string(static_cast<int64_t>(std::trunc(seconds))));
}
} // namespace

// ---- ClientCounters ----

void ClientCounters::Reset()
{
    bonus = 0;
    incrementCount = 0;
    // A new dictionary replaces the old one, so whoever still holds the old one keeps its counts.
    // countsByUnitKind is emptied in place instead and must therefore not be null here.
    countsById = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    restarted = false;
    countsByUnitKind->Clear();
}

void ClientCounters::Increment(int32_t id)
{
    // An id of -1 raises the total only. After the ids 3, 3 and -1, countsById holds 3 with a
    // count of 2 while incrementCount is 3, so the counts by id need not add up to the total.
    if (id != -1)
    {
        if (countsById == nullptr)
            countsById = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
        int32_t count = 0;
        countsById->TryGetValue(id, count);
        countsById->Set(id, count + 1);
    }
    ++incrementCount;
}

void ClientCounters::Watch(Tarvik::List<IWatchedItem*>* items)
{
    // Starts a new table, so positions of a previously watched, longer list do not linger in the
    // level summary.
    latestByIndex = Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::String*>>();
    const Tarvik::Ref<Tarvik::List<IWatchedItem*>> list(items);
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        const Tarvik::Ref<IWatchedItem> item((*items)[i]);
        // Records the present text first, since the handler below runs only on a later change; an
        // item that never changes would otherwise be absent from the summary.
        SetLatest(i, item->get_Text());
        // Closures live in collector memory: they keep the counters and the item alive.
        IWatchedItem* watched = item.Get();
        // The index is captured by value, so an item keeps the position it had in the list at this
        // moment. When the item at position 2 changes, entry 2 is overwritten with the text it has
        // then; earlier texts are not kept.
        item->add_Changed(Tarvik::Action<>::FromLambda([this, i, watched] { SetLatest(i, watched->get_Text()); }));
    }
}

void ClientCounters::SetLatest(int32_t index, Tarvik::String* value)
{
    if (latestByIndex == nullptr)
        latestByIndex = Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::String*>>();
    latestByIndex->Set(index, value);
}

// ---- ClientStateData ----

void ClientStateData::set_sessionCount(int32_t value)
{
    // Each assignment writes the whole record to the store, so this is not a setter for tight
    // loops. The value is in place before Save, which serializes the record as it stands.
    sessionCount = value;
    Save();
}

void ClientStateData::set_launchCount(int32_t value)
{
    launchCount = value;
    Save();
}

// A level that was never started counts as 0, and so does any level when the table itself is null.
int32_t ClientStateData::AttemptsOf(int32_t levelId) const
{
    int32_t count = 0;
    if (attemptsByLevel != nullptr)
        attemptsByLevel->TryGetValue(levelId, count);
    return count;
}

ClientStateData* ClientStateData::Load()
{
    ProfileStore* store = ProfileStore::Resolve();
    try
    {
        if (Tarvik::String* text = store->Read(SavedDocument::ClientState))
        {
            // The converter is needed for the pending events: their parameters must come back as
            // nested EventDictionary objects. It is added to settings obtained for this call,
            // because the object SaveSettings keeps must stay unchanged.
            auto* record = Tarvik::Cast<ClientStateData>(Zorva::Kits::JsonConvert::DeserializeObject(
                text, Tarvik::TypeOf<ClientStateData>(),
                EventPropertiesConverter::AddTo(GameFiles::CreateJsonSettings())));
            if (record != nullptr)
            {
                // The store is not among the registered fields, so a record that was just read has
                // to be given it.
                record->store = store;
                // IncrementAttempts and MigrateLevelIds use the table without a null check, so it
                // must exist before the migration on the next lines.
                if (record->attemptsByLevel == nullptr)
                    record->attemptsByLevel = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
                record->MigrateLevelIds();
                return record;
            }
        }
    }
    catch (const Tarvik::ThrownException&)
    {
        // Unreadable or malformed: a fresh record replaces it below.
    }
    auto* fresh = Tarvik::New<ClientStateData>();
    fresh->store = store;
    // An empty record holds no old level numbers, so it is marked as migrated. Without the mark,
    // the next Load would convert ids that are already in the new form.
    fresh->levelIdsMigrated = true;
    fresh->Save();
    return fresh;
}

void ClientStateData::Save()
{
    if (store == nullptr)
        store = ProfileStore::Resolve();
    if (s_SaveLock == nullptr)
        s_SaveLock = Tarvik::New<Tarvik::SemaphoreSlim>(1, 1);
    Tarvik::SemaphoreSlim* saving = s_SaveLock;
    // This lock is not re-entrant: code reached from the serialization or the store's Write must
    // not call Save, or it would wait for itself.
    saving->Wait();
    try
    {
        // The record's text, in room kept from save to save.
        static std::string s_Text;
        // Both the filling of the shared buffer and the write that reads it stay inside the lock;
        // otherwise a second save could replace the text while the first is being written.
        Zorva::Kits::JsonConvert::SerializeUtf8(this, nullptr, SaveSettings(), s_Text);
        store->Write(SavedDocument::ClientState, s_Text);
    }
    catch (...)
    {
        // Released before rethrowing, so a failed write reaches the caller without blocking every
        // later save.
        saving->Release();
        throw;
    }
    saving->Release();
}

void ClientStateData::IncrementAttempts(int32_t levelId)
{
    // The count is raised before the summary is built, because LevelSummaryParameters reads it
    // back. On the third start the table goes from 2 to 3 and the stored event says 3 attempts.
    // One Save then covers both the count and the event.
    attemptsByLevel->Set(levelId, AttemptsOf(levelId) + 1);
    pendingLevelEvent = ClientState::get_Instance()->CreateEvent(Keys().abandoned,
                                                                 ClientState::get_Instance()->LevelSummaryParameters());
    Save();
}

void ClientStateData::MigrateLevelIds()
{
    if (levelIdsMigrated)
        return;
    // The entries are copied out first, because the table is cleared and refilled under new keys.
    // Converting in place could overwrite an old number not yet visited, or convert an id twice.
    auto* old = Tarvik::New<Tarvik::List<int32_t>>();
    auto* counts = Tarvik::New<Tarvik::List<int32_t>>();
    for (auto& entry : *attemptsByLevel)
    {
        old->Add(entry.key);
        counts->Add(entry.value);
    }
    attemptsByLevel->Clear();
    for (int32_t i = 0; i < old->Count(); ++i)
        attemptsByLevel->Set(LevelIds::FromLegacyNumber((*old)[i]), (*counts)[i]);
    // Set before Save, so the converted ids and the mark reach the disk in the same write and the
    // conversion is not repeated.
    levelIdsMigrated = true;
    Save();
}

// ---- ClientState ----

ClientState::ClientState()
    : data(ClientStateData::Load()), shopContext(Tarvik::New<ShopContext>()), counters(Tarvik::New<ClientCounters>())
{
}

ClientState* ClientState::get_Instance()
{
    // The constructor loads the record, and s_Instance is set only after it returns. Code that
    // Load reaches must therefore not call get_Instance, or it would start building a second
    // state.
    if (s_Instance == nullptr)
        s_Instance = Tarvik::New<ClientState>();
    return s_Instance;
}

void ClientState::ResetForTests()
{
    s_Instance = nullptr;
}

// The list is made on first request; Initialize looks at the field itself and so creates none when
// nothing was deferred.
Tarvik::List<Tarvik::Action<>*>* ClientState::get_DeferredActions()
{
    if (deferredActions == nullptr)
        deferredActions = Tarvik::New<Tarvik::List<Tarvik::Action<>*>>();
    return deferredActions;
}

// Turns use before Initialize into an exception at one place. Code that may run that early should
// put its report into the deferred actions, not call a reporting method directly.
IBackendClient* ClientState::Backend()
{
    if (backend == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return backend;
}

void ClientState::Initialize(PlayerProfile* profile, bool enabled)
{
    // A repeated call keeps the first client and ignores the new profile and enabled values, but
    // still flushes and runs whatever was deferred since. The client must be set before the
    // deferred actions run, as their reports go through Backend().
    if (backend == nullptr)
    {
        backend = Tarvik::New<BackendClient>(profile, enabled);
        initialized = true;
    }
    backend->Flush(true);
    if (deferredActions != nullptr)
    {
        // A deferred report may defer another; it runs in this pass, after the ones before it.
        for (int32_t i = 0; i < deferredActions->Count(); ++i)
            (*deferredActions)[i]->Invoke();
        deferredActions->Clear();
    }
    // Remembered before the fields are cleared, because afterwards both are null and the Save
    // below would be skipped, leaving the events to be queued again at the next start.
    const bool pending = data->pendingLevelEvent != nullptr || data->pendingSessionEnd != nullptr;
    if (data->pendingLevelEvent != nullptr)
    {
        // Queued first and removed from the record afterwards: if the process stops in between,
        // the event exists in both places instead of in neither. The session end below follows the
        // same order.
        backend->Enqueue(data->pendingLevelEvent);
        data->pendingLevelEvent = nullptr;
    }
    if (data->pendingSessionEnd != nullptr)
    {
        backend->Enqueue(data->pendingSessionEnd);
        data->pendingSessionEnd = nullptr;
    }
    if (pending)
        data->Save();
}

void ClientState::FlushEvents()
{
    Backend()->Flush(true);
}

BackendEvent* ClientState::CreateEvent(Tarvik::String* name, EventDictionary* parameters)
{
    return Backend()->CreateEvent(name, parameters);
}

// Losing focus stores a session end without queueing it, since the player may soon return. Gaining
// focus with none stored starts a session, and with a recent one continues the old session. After
// a longer absence the stored end is queued and a new session begins.
void ClientState::OnFocusChanged(bool focused)
{
    BackendEvent* pendingEnd = data->pendingSessionEnd;
    if (pendingEnd != nullptr)
    {
        Tarvik::DateTime endedAt{};
        if (!BackendEvent::TryParseTime(pendingEnd->get_createdAt(), endedAt))
        {
            // Kept, it would fail every later focus change; dropped, the next focus loss stores a new one.
            ZorvaEngine::Debug::LogWarning(StateKey(kBadSessionEndMessage));
            data->pendingSessionEnd = nullptr;
            data->Save();
            pendingEnd = nullptr;
        }
        else
        {
            const int64_t away = (TimeSource::Get().UtcNow() - endedAt)._ticks;
            // Exactly the time limit still counts as the same session; only a longer absence ends
            // it. Both sides are in ticks, and createdAt holds whole seconds, so the absence can
            // come out up to a second too long.
            if (away > kSessionTimeoutMinutes * 60 * Tarvik::DateTime::kTicksPerSecond)
            {
                Backend()->Enqueue(pendingEnd);
                // No Save is needed here, because StartSession raises the session count, whose
                // setter writes the record with this field already cleared.
                data->pendingSessionEnd = nullptr;
                StartSession();
                if (focused)
                    return;
            }
            else if (focused)
                return;
        }
    }
    // The local pointer is tested, not the field: after an expired end was queued on a focus loss
    // it is still set, so the code goes on to store an end for the session just started.
    if (pendingEnd == nullptr && focused)
    {
        StartSession();
        return;
    }
    // Replaces any end stored earlier, so the record holds at most one, with the length measured
    // up to this focus loss.
    data->pendingSessionEnd = Backend()->CreateEvent(StateKey(events::kSessionEnd), SessionLengthParameters());
    data->Save();
}

void ClientState::StartSession()
{
    // Set first, because the length of the session is measured from this point. The clock is the
    // time since startup, so changing the device's date does not alter the length.
    sessionStart = TimeSource::Get().RealtimeSinceStartup();
    data->set_sessionCount(data->get_sessionCount() + 1);
    Backend()->Report(StateKey(events::kSessionStart), nullptr);
}

EventDictionary* ClientState::SessionLengthParameters()
{
    auto* parameters = Tarvik::New<EventDictionary>();
    parameters->Set(StateKey(events::kSessionLengthKey),
                    Whole(static_cast<double>(TimeSource::Get().RealtimeSinceStartup() - sessionStart)));
    return parameters;
}

void ClientState::ReportSessionEnd()
{
    Backend()->Report(StateKey(events::kSessionEnd), SessionLengthParameters());
}

void ClientState::OnLevelStarted(int32_t levelId, Tarvik::List<Booster*>* boosters)
{
    counters->Reset();
    // The level must be set before IncrementAttempts, whose stored event takes its level and
    // attempts from counters->levelId. With the previous level still there, the event would
    // describe the wrong one.
    counters->levelId = levelId;
    data->IncrementAttempts(levelId);
    // The attempt just begun is already counted: the first start gives 1 and false, the second
    // gives 2 and true.
    ReportLevelStart(data->AttemptsOf(levelId) > 1, boosters);
}

EventDictionary* ClientState::LevelSummaryParameters()
{
    const SummaryKeys& keys = Keys();
    auto* parameters = Tarvik::New<EventDictionary>();
    const int32_t level = counters->levelId;
    parameters->Set(keys.level, Tarvik::Box(level));
    parameters->Set(keys.score, Tarvik::Box(counters->score));
    parameters->Set(keys.attempts, Tarvik::Box(data->AttemptsOf(level)));
    // Copied, because the event may wait in the record while Increment goes on changing the live
    // table; the event must keep the counts of the moment it was made.
    auto* counts = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    if (counters->countsById != nullptr)
        for (auto& entry : *counters->countsById)
            counts->Set(entry.key, entry.value);
    parameters->Set(keys.itemCounts, counts);
    parameters->Set(keys.increments, Tarvik::Box(counters->incrementCount));
    auto* latest = Tarvik::New<EventDictionary>();
    if (counters->latestByIndex != nullptr)
        for (auto& entry : *counters->latestByIndex)
        {
            Tarvik::Object* index = Tarvik::Box(entry.key);
            // The invariant number format keeps these keys the same in every player's language.
            latest->Set(Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), events::kLatestKeyFormat, &index, 1),
                        entry.value);
        }
    parameters->Set(keys.latest, latest);
    return parameters;
}
} // namespace Game

TARVIK_REGISTER(Game::IWatchedItem, Game::kGameImage, "Game", "IWatchedItem")
{
    r.Method("get_Text", &Game::IWatchedItem::get_Text);
    r.Method("add_Changed", &Game::IWatchedItem::add_Changed);
}
TARVIK_REGISTER(Game::ClientCounters, Game::kGameImage, "Game", "ClientCounters")
{
    using Game::ClientCounters;
    r.Field("levelId", &ClientCounters::levelId);
    r.Field("restarted", &ClientCounters::restarted);
    r.Field("score", &ClientCounters::score);
    r.Field("bonus", &ClientCounters::bonus);
    r.Field("turnLimit", &ClientCounters::turnLimit);
    r.Field("incrementCount", &ClientCounters::incrementCount);
    r.Field("countsById", &ClientCounters::countsById);
    r.Field("latestByIndex", &ClientCounters::latestByIndex);
    r.Field("countsByUnitKind", &ClientCounters::countsByUnitKind);
    r.Method("get_GainedExperience", &ClientCounters::get_GainedExperience);
    r.Method("Reset", &ClientCounters::Reset);
    r.Method("Increment", &ClientCounters::Increment);
    r.Method("Watch", &ClientCounters::Watch);
    r.Method("SetLatest", &ClientCounters::SetLatest);
}
TARVIK_REGISTER(Game::ShopContext, Game::kGameImage, "Game", "ShopContext")
{
    r.Field("shopFlag", &Game::ShopContext::shopFlag);
    r.Method("get_shopFlag", &Game::ShopContext::get_shopFlag);
    r.Method("set_shopFlag", &Game::ShopContext::set_shopFlag);
}
// The six fields here are the record's saved content. The store is left out on purpose of the
// registration, which is why Load assigns it and Save looks it up when it is null.
TARVIK_REGISTER(Game::ClientStateData, Game::kGameImage, "Game", "ClientStateData")
{
    using Game::ClientStateData;
    r.Field("pendingLevelEvent", &ClientStateData::pendingLevelEvent);
    r.Field("pendingSessionEnd", &ClientStateData::pendingSessionEnd);
    r.Field("sessionCount", &ClientStateData::sessionCount);
    r.Field("levelIdsMigrated", &ClientStateData::levelIdsMigrated);
    r.Field("launchCount", &ClientStateData::launchCount);
    r.Field("attemptsByLevel", &ClientStateData::attemptsByLevel);
    r.Method("Load", &ClientStateData::Load);
    r.Method("Save", &ClientStateData::Save);
    r.Method("IncrementAttempts", &ClientStateData::IncrementAttempts);
    r.Method("MigrateLevelIds", &ClientStateData::MigrateLevelIds);
}
TARVIK_REGISTER(Game::ClientState, Game::kGameImage, "Game", "ClientState")
{
    using Game::ClientState;
    r.Field("data", &ClientState::data);
    r.Field("shopContext", &ClientState::shopContext);
    r.Field("counters", &ClientState::counters);
    r.Field("sessionStart", &ClientState::sessionStart);
    r.Field("questTimer", &ClientState::questTimer);
    r.Field("initialized", &ClientState::initialized);
    r.Field("deferredActions", &ClientState::deferredActions);
    r.Method("get_Instance", &ClientState::get_Instance);
    r.Method("get_IsInitialized", &ClientState::get_IsInitialized);
    r.Method("get_Data", &ClientState::get_Data);
    r.Method("get_ShopContext", &ClientState::get_ShopContext);
    r.Method("get_Counters", &ClientState::get_Counters);
    r.Method("get_DeferredActions", &ClientState::get_DeferredActions);
    r.Method("Initialize", &ClientState::Initialize);
    r.Method("FlushEvents", &ClientState::FlushEvents);
    r.Method("CreateEvent", &ClientState::CreateEvent);
    r.Method("OnFocusChanged", &ClientState::OnFocusChanged);
    r.Method("StartSession", &ClientState::StartSession);
    r.Method("SessionLengthParameters", &ClientState::SessionLengthParameters);
    r.Method("ReportSessionEnd", &ClientState::ReportSessionEnd);
    r.Method("OnLevelStarted", &ClientState::OnLevelStarted);
    r.Method("LevelSummaryParameters", &ClientState::LevelSummaryParameters);
    // Each reporting method is registered by its plain address, so giving one an overload of the
    // same name would make its line ambiguous to the compiler.
    r.Method("ReportLevelStart", &ClientState::ReportLevelStart);
    r.Method("ReportLevelWon", &ClientState::ReportLevelWon);
    r.Method("ReportLevelLost", &ClientState::ReportLevelLost);
    r.Method("ReportLevelAbandoned", &ClientState::ReportLevelAbandoned);
    r.Method("ReportItemUsed", &ClientState::ReportItemUsed);
    r.Method("ReportQuestStarted", &ClientState::ReportQuestStarted);
    r.Method("ReportQuestProgress", &ClientState::ReportQuestProgress);
    r.Method("ReportQuestStatus", &ClientState::ReportQuestStatus);
    r.Method("ReportQuestFinished", &ClientState::ReportQuestFinished);
    r.Method("ReportQuestAssigned", &ClientState::ReportQuestAssigned);
    r.Method("ReportQuestsAssigned", &ClientState::ReportQuestsAssigned);
    r.Method("ReportQuestsReplaced", &ClientState::ReportQuestsReplaced);
    r.Method("ReportBoosterBought", &ClientState::ReportBoosterBought);
    r.Method("ReportOfferClosed", &ClientState::ReportOfferClosed);
    r.Method("ReportOfferPurchase", &ClientState::ReportOfferPurchase);
    r.Method("ReportContinueResult", &ClientState::ReportContinueResult);
    r.Method("ReportAdRewarded", &ClientState::ReportAdRewarded);
    r.Method("ReportAdMissed", &ClientState::ReportAdMissed);
    r.Method("ReportLevelResult", &ClientState::ReportLevelResult);
    r.Method("ReportRewardShown", &ClientState::ReportRewardShown);
    r.Method("ReportSecondOfferClosed", &ClientState::ReportSecondOfferClosed);
    r.Method("ReportOfferChoice", &ClientState::ReportOfferChoice);
    r.Method("ReportSecondOfferChoice", &ClientState::ReportSecondOfferChoice);
    r.Method("ReportBuildingCompleted", &ClientState::ReportBuildingCompleted);
    r.Method("ReportChapterBuildingReward", &ClientState::ReportChapterBuildingReward);
    r.Method("ReportChapterReward", &ClientState::ReportChapterReward);
    r.Method("ReportRewardCycleClaimed", &ClientState::ReportRewardCycleClaimed);
    r.Method("ReportLevelReward", &ClientState::ReportLevelReward);
    r.Method("ReportDailyReward", &ClientState::ReportDailyReward);
    r.Method("ReportTimedReward", &ClientState::ReportTimedReward);
    r.Method("ReportPurchase", &ClientState::ReportPurchase);
    r.Method("ReportUpgradeScreenOpened", &ClientState::ReportUpgradeScreenOpened);
    r.Method("ReportUnitSelected", &ClientState::ReportUnitSelected);
    r.Method("ReportShopOpened", &ClientState::ReportShopOpened);
    r.Method("ReportShopClosed", &ClientState::ReportShopClosed);
    r.Method("ReportSoundToggled", &ClientState::ReportSoundToggled);
    r.Method("ReportMusicToggled", &ClientState::ReportMusicToggled);
    r.Method("ReportSettingChanged", &ClientState::ReportSettingChanged);
    r.Method("ReportPromptAnswered", &ClientState::ReportPromptAnswered);
    r.Method("ReportConsent", &ClientState::ReportConsent);
    r.Method("ReportChestOpened", &ClientState::ReportChestOpened);
    r.Method("ReportUpdateRequired", &ClientState::ReportUpdateRequired);
    r.Method("ReportUpdateAccepted", &ClientState::ReportUpdateAccepted);
    r.Method("ReportExternalData", &ClientState::ReportExternalData);
    r.Method("ReportNotificationOpened", &ClientState::ReportNotificationOpened);
    r.Method("ReportNotificationReceived", &ClientState::ReportNotificationReceived);
    r.Method("ReportQuestStateChanged", &ClientState::ReportQuestStateChanged);
}
