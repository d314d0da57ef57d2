#pragma once
// The game's process-wide entry point for reporting: a lazily made singleton that owns the backend event
// client, a small persisted record (launches, sessions, attempts per level and two pending events, in the
// state folder), the statistics of the level being played and the shop context. It decides when a play
// session starts and ends: an end is kept pending while the game is away and sent only when the game comes
// back more than 30 minutes later, or at the next start. The catalogue of reports lives in
// ReportedEvents.cpp; every report goes through the backend client and fails with a null-reference error
// before Initialize.

#include "game/board/config/Boosters.h"
#include "game/board/config/RewardBundle.h"
#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/BackendEvent.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/SemaphoreSlim.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class TimedQuest;

// An item of an in-level panel whose text the level's report keeps: its current text, and a change
// callback (no arguments) that can be extended.
class IWatchedItem
{
    TARVIK_INTERFACE(IWatchedItem)

public:
    virtual Tarvik::String* get_Text() = 0;
    virtual void add_Changed(Tarvik::Action<>* handler) = 0;

protected:
    ~IWatchedItem() = default;
};

// The statistics of the level being played, written by the board, the meta logic and the screens.
class ClientCounters final : public Tarvik::Object
{
    TARVIK_CLASS(ClientCounters, Tarvik::Object)

public:
    ClientCounters() : countsByUnitKind(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()) {}

    int32_t get_levelId() const { return levelId; }
    void set_levelId(int32_t value) { levelId = value; }
    bool get_restarted() const { return restarted; }
    void set_restarted(bool value) { restarted = value; }
    int32_t get_score() const { return score; }
    void set_score(int32_t value) { score = value; }
    int32_t get_bonus() const { return bonus; }
    void set_bonus(int32_t value) { bonus = value; }
    int32_t get_turnLimit() const { return turnLimit; }
    void set_turnLimit(int32_t value) { turnLimit = value; }
    int32_t get_incrementCount() const { return incrementCount; }
    Tarvik::Dictionary<int32_t, int32_t>* get_countsById() const { return countsById; }
    Tarvik::Dictionary<int32_t, Tarvik::String*>* get_latestByIndex() const { return latestByIndex; }
    Tarvik::Dictionary<int32_t, int32_t>* get_countsByUnitKind() const { return countsByUnitKind; }
    // The result window's name for the same dictionary: the experience each unit gained in the last battle,
    // by unit id, which the level-won report carries as its counts per unit kind.
    Tarvik::Dictionary<int32_t, int32_t>* get_GainedExperience() const { return countsByUnitKind; }

    // A new level: bonus, increments, the counts by id and by unit kind and the retry flag start over; the
    // level, score, turns and latest texts stay.
    void Reset();
    // One more use of the id (-1 counts only in the total).
    void Increment(int32_t id);
    // Keeps the latest text of each item by its index, from now on.
    void Watch(Tarvik::List<IWatchedItem*>* items);
    void SetLatest(int32_t index, Tarvik::String* value);

    int32_t levelId = 0;
    bool restarted = false;
    int32_t score = 0;
    int32_t bonus = 0;
    int32_t turnLimit = 0;
    int32_t incrementCount = 0;
    Tarvik::Dictionary<int32_t, int32_t>* countsById = nullptr;
    Tarvik::Dictionary<int32_t, Tarvik::String*>* latestByIndex = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* countsByUnitKind = nullptr;
};

// The shop screens' one flag; the shop-closed report carries it.
class ShopContext final : public Tarvik::Object
{
    TARVIK_CLASS(ShopContext, Tarvik::Object)

public:
    bool get_shopFlag() const { return shopFlag; }
    void set_shopFlag(bool value) { shopFlag = value; }

    bool shopFlag = false;
};

// The persisted record, one indented JSON object kept in the profile's store (the game's: a file in the state
// folder), saved after every change made here.
class ClientStateData final : public Tarvik::Object
{
    TARVIK_CLASS(ClientStateData, Tarvik::Object)

public:
    ClientStateData() : attemptsByLevel(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()) {}

    int32_t get_sessionCount() const { return sessionCount; }
    // Saves at once.
    void set_sessionCount(int32_t value);
    int32_t get_launchCount() const { return launchCount; }
    // Saves at once.
    void set_launchCount(int32_t value);
    // The level's starts; 0 when it was never started.
    int32_t AttemptsOf(int32_t levelId) const;

    // The record of the store (its level keys migrated once), or a new one saved in its place when the
    // stored text is missing, unreadable, malformed or empty.
    static ClientStateData* Load();
    // Replaces the stored record; write errors reach the caller.
    void Save();
    // One more start of the level; the level-abandoned event of it becomes pending; saved.
    void IncrementAttempts(int32_t levelId);
    // Rewrites the attempt keys from old sequential level numbers to level identifiers, once.
    void MigrateLevelIds();

    BackendEvent* pendingLevelEvent = nullptr;
    BackendEvent* pendingSessionEnd = nullptr;
    int32_t sessionCount = 0;
    // A new record is made migrated; a file without the member predates the level identifiers.
    bool levelIdsMigrated = false;
    int32_t launchCount = 0;
    Tarvik::Dictionary<int32_t, int32_t>* attemptsByLevel = nullptr;
    // Where the record is kept; not a member of the record. Resolved on the first save of a record made
    // elsewhere.
    ProfileStore* store = nullptr;

    static Tarvik::SemaphoreSlim* s_SaveLock;
};

class ClientState final : public Tarvik::Object
{
    TARVIK_CLASS(ClientState, Tarvik::Object)

public:
    // A pending session end older than this ends the session when the game comes back.
    static constexpr int64_t kSessionTimeoutMinutes = 30;
    static constexpr const char* kBadSessionEndMessage =
        "Client state: a stored session end has an unreadable time and is dropped";

    ClientState();

    static ClientState* get_Instance();
    // A new run: the next access makes a fresh client state from the file.
    static void ResetForTests();

    bool get_IsInitialized() const { return initialized; }
    ClientStateData* get_Data() const { return data; }
    ShopContext* get_ShopContext() const { return shopContext; }
    ClientCounters* get_Counters() const { return counters; }
    // Reports waiting for initialisation; created on first use.
    Tarvik::List<Tarvik::Action<>*>* get_DeferredActions();
    IBackendClient* get_Backend() const { return backend; }

    // Builds the backend client once (counting the launch), flushes, runs the deferred reports, then queues
    // the pending level and session events the file held.
    void Initialize(PlayerProfile* profile, bool enabled);
    void FlushEvents();
    BackendEvent* CreateEvent(Tarvik::String* name, EventDictionary* parameters);
    void OnFocusChanged(bool focused);
    void StartSession();
    // The whole seconds since the session started, as text.
    EventDictionary* SessionLengthParameters();
    void ReportSessionEnd();
    // A level's record starts: counters reset, the level current, one more attempt counted (which makes the
    // level-abandoned event pending), and the start reported with whether the level was started before.
    void OnLevelStarted(int32_t levelId, Tarvik::List<Booster*>* boosters);
    // Level, score, attempts, the counts by id, the increments and the latest texts.
    EventDictionary* LevelSummaryParameters();

    // ---- the reported events ----
    void ReportLevelStart(bool repeated, Tarvik::List<Booster*>* boosters);
    void ReportLevelWon(int32_t result1, int32_t result2, int32_t result3);
    void ReportLevelLost();
    void ReportLevelAbandoned(EventDictionary* parameters);
    void ReportItemUsed(Tarvik::String* item);
    void ReportQuestStarted(int32_t questId);
    void ReportQuestProgress(int32_t questId, Tarvik::String* status);
    void ReportQuestStatus();
    void ReportQuestFinished(int32_t questId);
    // The timed quests: one ended (with its category), one weekly or several daily quests were handed out,
    // the quest board was shown (its daily quests, its weekly quest or null, and the caller's flag).
    void ReportQuestStateChanged(TimedQuest* quest);
    void ReportQuestAssigned(TimedQuest* quest);
    void ReportQuestsAssigned(Tarvik::List<TimedQuest*>* quests);
    void ReportQuestsReplaced(Tarvik::List<TimedQuest*>* quests, TimedQuest* quest, bool flag);
    void ReportBoosterBought(Tarvik::String* kindName, int32_t price, int32_t count);
    // The two coin-offer popups, each with its item text and event.
    void ReportOfferClosed(int32_t price, int32_t count, int32_t amount, bool flag);
    void ReportSecondOfferClosed(int32_t price, int32_t count, int32_t amount, bool flag);
    // The two answer buttons of those popups.
    void ReportOfferChoice(int32_t level, int32_t value);
    void ReportSecondOfferChoice(int32_t level, int32_t value);
    // The battle's offers: a coin offer bought, a continuation bought or declined, a rewarded video's end.
    void ReportOfferPurchase(int32_t price, int32_t amount, bool noVideo, bool videoOffered);
    void ReportContinueResult(int32_t price, int32_t bonus, int32_t blocked, bool adOffered);
    void ReportAdRewarded(int32_t offerId, int32_t watchCount);
    void ReportAdMissed(int32_t offerId, int32_t watchCount);
    void ReportLevelResult(int32_t score, int32_t coins, int32_t stars);
    // The level's rewards were shown: the pending level event is dropped (saved when one was set) and the
    // level's counts are reported.
    void ReportRewardShown();
    void ReportBuildingCompleted(Tarvik::String* building, int32_t value1, int32_t value2, RewardBundle* reward);
    void ReportChapterBuildingReward(int32_t chapter, int32_t value, RewardBundle* reward);
    void ReportChapterReward(int32_t chapter, RewardBundle* reward);
    // A map chest taken: its name, the player's stars over all levels, the chest's stars and its reward.
    void ReportChestOpened(Tarvik::String* chest, int32_t totalStars, int32_t chestStars, RewardBundle* reward);
    void ReportRewardCycleClaimed(Tarvik::String* cycle, int64_t value, RewardBundle* reward);
    // The reward windows' claims, each with the rewards it granted.
    void ReportLevelReward(Tarvik::String* level, int64_t value, Tarvik::List<ProfileReward*>* rewards);
    void ReportDailyReward(int32_t chapter, int32_t day, Tarvik::List<ProfileReward*>* rewards);
    void ReportTimedReward(int32_t chapter, Tarvik::List<ProfileReward*>* rewards);
    // A coin item bought: its name, its price and what it granted, by report key.
    void ReportPurchase(Tarvik::String* name, double price, EventDictionary* granted);
    void ReportUpgradeScreenOpened();
    void ReportUnitSelected(Tarvik::String* unit, int32_t coins);
    void ReportShopOpened();
    void ReportShopClosed(bool shopFlag);
    // The settings screens' two switches, and a third setting.
    void ReportSoundToggled(bool enabled);
    void ReportMusicToggled(bool enabled);
    void ReportSettingChanged(bool enabled);
    void ReportPromptAnswered(Tarvik::String* text1, Tarvik::String* text2, int32_t value);
    // The consent window's two documents and the answer.
    void ReportConsent(Tarvik::String* firstAddress, Tarvik::String* secondAddress, int32_t value);
    // The content asks for a newer application; the player went to the store.
    void ReportUpdateRequired();
    void ReportUpdateAccepted();
    void ReportExternalData(Tarvik::String* externalData);
    void ReportNotificationOpened(Tarvik::String* notification);
    void ReportNotificationReceived(Tarvik::String* notification);

    ClientStateData* data = nullptr;
    ShopContext* shopContext = nullptr;
    ClientCounters* counters = nullptr;
    float sessionStart = 0.0f;
    float questTimer = 0.0f;
    IBackendClient* backend = nullptr;
    bool initialized = false;
    Tarvik::List<Tarvik::Action<>*>* deferredActions = nullptr;

private:
    IBackendClient* Backend();
    void Report(const char* name, EventDictionary* parameters);
    // Clears the pending level event (saving when one was set), reports, then flushes with force.
    void ReportLevelEnd(const char* name, EventDictionary* parameters);
    // Reports the quest-progress event and restarts the quest timer.
    void ReportQuestCounter(EventDictionary* parameters);
    int32_t QuestElapsed();

    static ClientState* s_Instance;
};
} // namespace Game
