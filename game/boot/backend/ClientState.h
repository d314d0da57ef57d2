#pragma once
// The process-wide entry point of event reporting, as far as start-up needs it until the backend event
// client exists: it is initialised once with the profile, runs the reports deferred until then, and takes
// the play session's focus changes, flushes and the attribution report. It sends nothing: every call is
// recorded in Calls (what tests read), and the first report logs once that reports go nowhere.

#include "game/boot/profile/PlayerProfile.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
class TimedQuest;

// What the board writes for the reports of a level: the battle score after every change, the coin award of
// the last level end and the moves left at the last end bonus; and whether the level was retried.
class ClientCounters final : public Tarvik::Object
{
    TARVIK_CLASS(ClientCounters, Tarvik::Object)

public:
    int32_t BattleScore = 0;
    int32_t CoinAward = 0;
    int32_t MovesLeft = 0;
    // Set when the player retries the level.
    bool restarted = false;
};

class ClientState final : public Tarvik::Object
{
    TARVIK_CLASS(ClientState, Tarvik::Object)

public:
    static constexpr const char* kNoBackendMessage = "Client state: no backend event client, reports are dropped";

    ClientState()
        : Calls(Tarvik::New<Tarvik::List<Tarvik::String*>>()), Counters(Tarvik::New<ClientCounters>()),
          LevelCounters(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()),
          Attempts(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>())
    {
    }

    static ClientState* get_Instance();
    // A new run: the next access creates a fresh client state, and the note is logged again.
    static void ResetForTests();

    bool get_IsInitialized() const { return initialized; }
    // Reports waiting for initialisation; created on first use.
    Tarvik::List<Tarvik::Action<>*>* get_DeferredActions();
    // The attribution bridge's names of the two above.
    bool get_IsReady() const { return get_IsInitialized(); }
    Tarvik::List<Tarvik::Action<>*>* get_PendingActions() { return get_DeferredActions(); }

    // Marks the client state initialised, then runs the deferred reports in order.
    void Initialize(PlayerProfile* profile, bool enabled);
    void OnFocusChanged(bool focused);
    void FlushEvents();
    void ReportAttribution(Tarvik::String* data);
    ClientCounters* get_Counters() { return Counters; }
    // A level's record starts: the per-level counters are reset, the level becomes current, one more attempt
    // is counted and the start is reported with whether the level was attempted before.
    void StartLevel(int32_t levelNumber);
    // The content asks for a newer application; the player went to the store.
    void ReportUpdateRequired();
    void ReportUpdateAccepted();
    // The timed quests: one ended (with its category), one weekly or several daily quests were handed out,
    // the quest board was shown (its daily quests, its weekly quest or null, and the caller's flag).
    void ReportQuestStateChanged(TimedQuest* quest);
    void ReportQuestAssigned(TimedQuest* quest);
    void ReportQuestsAssigned(Tarvik::List<TimedQuest*>* quests);
    void ReportQuestsReplaced(Tarvik::List<TimedQuest*>* quests, TimedQuest* quest, bool flag);

    // "Initialize(True)", "OnFocusChanged(False)", "FlushEvents", "ReportAttribution(<data>)",
    // "StartLevel(<level>, <attempted before: True/False>)", "ReportQuestStateChanged(<type>, <category>)",
    // "ReportQuestAssigned(<type>)", "ReportQuestsAssigned(<type> <type> ...)",
    // "ReportQuestsReplaced(<types>; <weekly type or none>, <True/False>)", in call order.
    Tarvik::List<Tarvik::String*>* Calls = nullptr;
    ClientCounters* Counters = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* LevelCounters = nullptr; // read by the quests, per level
    Tarvik::Dictionary<int32_t, int32_t>* Attempts = nullptr;      // by level number
    int32_t CurrentLevel = 0;
    PlayerProfile* profile = nullptr;
    bool initialized = false;
    Tarvik::List<Tarvik::Action<>*>* deferredActions = nullptr;

private:
    void Record(const std::string& call);
    void ReportsNothing();

    static ClientState* s_Instance;
    static bool s_Noted;
};
} // namespace Game
