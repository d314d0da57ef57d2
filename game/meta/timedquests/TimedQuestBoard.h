#pragma once
// The service behind the quest panel of the chapter map: keeps the player's daily quests (at most three) and
// weekly quest in memory, lets one daily quest count at a time (the others wait, new, until the one before
// them is claimed), renews quests when they expire or their slots are free, feeds the quest panel and the
// quest popup, and reports to analytics. Quests unlock above level id 1004; a new player at exactly 1005
// starts with the built-in quests. Quests are generated only while the game clock is synchronised with the
// server. The rewards are granted by the quest popup through the quest reward catalogue; the board only
// changes the statuses. Main thread only.

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class LockCounter;
class PlayerProfile;
class PopupService;
class QuestsWindow;
class ReminderSetup;
class RewardService;
class TimedQuest;
class TimedQuestGenerator;

// Ends the quests whose end time has passed: they leave the board's lists and the profile's quest store.
class QuestExpiryWatcher final : public Tarvik::Object
{
    TARVIK_CLASS(QuestExpiryWatcher, Tarvik::Object)

public:
    explicit QuestExpiryWatcher(PlayerProfile* playerProfile) : profile(playerProfile) {}

    // Daily quests whose end lies strictly before dailyTime (no end time counts as the earliest), then the
    // weekly quest against weeklyTime; the profile is saved. The board clears its weekly quest on
    // QuestExpired.
    void Refresh(Tarvik::List<TimedQuest*>* daily, TimedQuest* weekly, Tarvik::DateTime dailyTime,
                 Tarvik::DateTime weeklyTime);

    void add_QuestExpired(Tarvik::Action<TimedQuest*>* h) { Tarvik::AddHandler(QuestExpired, h); }
    void remove_QuestExpired(Tarvik::Action<TimedQuest*>* h) { Tarvik::RemoveHandler(QuestExpired, h); }

    PlayerProfile* profile = nullptr;
    Tarvik::Action<TimedQuest*>* QuestExpired = nullptr;
    // A quest expired since the panel was last shown by itself.
    bool ExpiredSomething = false;
    // The last refresh removed a quest.
    bool QuestRemoved = false;

private:
    void Expire(TimedQuest* quest, Tarvik::List<TimedQuest*>* daily);
};

class TimedQuestBoard final : public Tarvik::Object
{
    TARVIK_CLASS(TimedQuestBoard, Tarvik::Object)

public:
    static constexpr int32_t kUnlockAboveLevelId = 1004;
    static constexpr int32_t kBuiltInLevelId = 1005;
    static constexpr int32_t kCompletedShowDelayMs = 500;

    TimedQuestBoard() = default;

    // When the chapter map is ready: sets the board up once the player is past level id 1004, connects the
    // screens' and the application's events and lets the quests that ended go.
    void Initialize();
    // When the chapter map is left.
    void Dispose();
    // Shows the panel when a quest expired since it was last shown this way. The lock is released when the
    // panel closes, at once when nothing is shown.
    LockCounter* ShowIfPending();
    // From a screen of the map; it would show the panel for completed quests that are also new, which never
    // happens.
    void OnMapScreenEvent();
    bool HasCompletedQuests();
    // Completed, unclaimed daily quests, and the weekly one when it is completed.
    int32_t CountCompleted();
    // The number of the current daily quest: the claimed ones plus one, 0 without daily quests.
    int32_t CurrentNumber();
    // New quests for free slots and a missing weekly quest while the clock is synchronised; true when the
    // lists changed.
    bool Refresh();

    void add_Changed(Tarvik::Action<>* h) { Tarvik::AddHandler(Changed, h); }
    void remove_Changed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Changed, h); }

    // Handlers of the screens, the watcher, the application and the signal bus.
    void OnQuestTapped(TimedQuest* quest);
    void OnPanelClosed();
    void OnPanelCountdownEnded();
    // Every second while the panel is shown: the countdowns, and a refresh once one of them has run out.
    void OnPanelTick();
    void OnClaimPressed();
    void OnQuestExpired(TimedQuest* quest);
    void OnApplicationEvent(bool value);
    void OnApplicationFocusGained();
    void OnRefreshSignal();
    void OnQuestCompleted(TimedQuest* quest);

    Tarvik::Action<>* Changed = nullptr;
    Zorva::Kits::SignalBus* bus = nullptr;
    PlayerProfile* profile = nullptr;
    PopupService* screens = nullptr;
    // Shows a tapped quest's reward in window 20 and tells when it was taken.
    RewardService* rewardService = nullptr;
    ReminderSetup* reminder = nullptr;
    TimedQuestGenerator* generator = nullptr;
    TimedQuest* selected = nullptr;
    QuestExpiryWatcher* watcher = nullptr;
    Tarvik::List<TimedQuest*>* daily = nullptr;
    TimedQuest* weekly = nullptr;
    LockCounter* lock = nullptr;
    QuestsWindow* panel = nullptr;
    bool NeedsSetup = true;
    bool Unlocked = false;
    // The quests subscribed to the bus and connected to the board.
    Tarvik::List<TimedQuest*>* attached = nullptr;

private:
    void Setup();
    void LoadWeekly(int32_t mode);
    void LoadDaily(int32_t mode);
    void Attach(TimedQuest* quest, bool activate);
    void Detach(TimedQuest* quest);
    void ChooseActive();
    void SelectNext();
    void ShowPanel(bool flag);
    void UpdateCountdowns(Tarvik::DateTime time, bool synchronised);
    void ReleaseLock();
    void Connect();
    void Disconnect();
    Tarvik::Async<> ShowCompletedAsync(TimedQuest* quest);
    bool IsDaily(TimedQuest* quest);
    int32_t CurrentLevelId();

    bool m_Connected = false;
    Tarvik::Action<TimedQuest*>* m_QuestTapped = nullptr;
    Tarvik::Action<>* m_PanelClosed = nullptr;
    Tarvik::Action<>* m_CountdownEnded = nullptr;
    Tarvik::Action<>* m_ClaimPressed = nullptr;
    Tarvik::Action<TimedQuest*>* m_QuestExpired = nullptr;
    Tarvik::Action<>* m_FocusGained = nullptr;
    Tarvik::Action<>* m_RefreshSignal = nullptr;
    Tarvik::Action<TimedQuest*>* m_QuestCompleted = nullptr;
    QuestsWindow* m_ConnectedPanel = nullptr;
};
} // namespace Game
