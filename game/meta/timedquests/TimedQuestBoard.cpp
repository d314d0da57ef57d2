/*
 * Runs the player's timed quests: it loads them from a generator, keeps one daily quest going at a
 * time beside the weekly one, and drives the panel that shows them. Initialize has to succeed once
 * before the signal and panel handlers can run, because Setup creates the lists and the watcher
 * they use. A completed quest travels from OnQuestCompleted through a delay to the panel, then
 * from a tap to OnClaimPressed, which starts the next daily quest. Expiry runs the other way: the
 * watcher drops the quest and tells the board, and Refresh fills the gap. The lock handed out by
 * ShowIfPending stays held while the panel is open.
 */
#include "game/meta/timedquests/TimedQuestBoard.h"

#include "game/board/config/GameSignals.h"
#include "game/boot/ServerTime.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestGenerator.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/battle/QuestsWindow.h"
#include "game/ui/shop/RewardService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
using Tarvik::DateTime;

// A missing end time counts as the earliest date.
bool EndsBefore(TimedQuest* quest, DateTime time)
{
    // The comparison is strict: a quest ending exactly at the given time has not ended before it.
    // Without an end time the value is 0, which is before any later date.
    TimedQuestState* state = Tarvik::Ref<TimedQuestState>(quest->State).operator->();
    return (state->HasExpiresAt ? state->ExpiresAt.Ticks() : 0) < time.Ticks();
}

int32_t StatusOf(TimedQuest* quest)
{
    return Tarvik::Ref<TimedQuest>(quest)->get_Status();
}
} // namespace

// Daily quests are judged by dailyTime and the weekly one by weeklyTime. QuestRemoved describes
// only the latest run, while ExpiredSomething stays set until ShowIfPending consumes it. The
// profile is saved once at the end, after all removals.
void QuestExpiryWatcher::Refresh(Tarvik::List<TimedQuest*>* daily, TimedQuest* weekly, DateTime dailyTime,
                                 DateTime weeklyTime)
{
    QuestRemoved = false;
    // A copy: expiring takes the quest out of the list.
    auto* quests = Tarvik::New<Tarvik::List<TimedQuest*>>();
    quests->AddRange(Tarvik::Ref<Tarvik::List<TimedQuest*>>(daily).operator->());
    for (int32_t i = 0; i < quests->Count(); ++i)
        if (EndsBefore((*quests)[i], dailyTime))
        {
            Expire((*quests)[i], daily);
            ExpiredSomething = true;
        }
    if (weekly != nullptr && EndsBefore(weekly, weeklyTime))
    {
        // The weekly quest is in no list, hence the null. The board clears its own pointer when it
        // hears QuestExpired.
        Expire(weekly, nullptr);
        ExpiredSomething = true;
    }
    Tarvik::Ref<PlayerProfile>(profile)->Save();
}

// Handlers run first, while the quest still has its subscriptions and its place in the list. The
// profile's slot is then removed by state and category. Nothing is saved here; Refresh does that
// after its loop.
void QuestExpiryWatcher::Expire(TimedQuest* quest, Tarvik::List<TimedQuest*>* daily)
{
    if (Tarvik::Action<TimedQuest*>* handlers = QuestExpired)
        handlers->Invoke(quest);
    ClientState::get_Instance()->ReportQuestStateChanged(quest);
    quest->Unsubscribe();
    profile->get_QuestSlots()->Remove(quest->State, quest->get_Category());
    if (daily != nullptr)
        daily->Remove(quest);
    QuestRemoved = true;
}

int32_t TimedQuestBoard::CurrentLevelId()
{
    return Tarvik::Ref<PlayerProfile>(profile)->get_LastLevelUnlocked();
}

bool TimedQuestBoard::IsDaily(TimedQuest* quest)
{
    return daily != nullptr && daily->Contains(quest);
}

// Meant to be called repeatedly. While the player is below the unlock level it returns before
// anything is created. Later calls skip Setup and only look for a missing panel, connect if needed
// and check for expired quests.
void TimedQuestBoard::Initialize()
{
    if (NeedsSetup)
    {
        Unlocked = CurrentLevelId() > kUnlockAboveLevelId;
        // Not yet: a later visit of the map tests again.
        if (!Unlocked)
            return;
        Setup();
        // Cleared after Setup returns, so an exception in there leaves the setup to be tried
        // again.
        NeedsSetup = false;
    }
    // Looked up before Connect, which attaches its handlers to the panel known at that moment.
    if (panel == nullptr && screens != nullptr)
        panel = Tarvik::As<QuestsWindow>(screens->Find(QuestsWindow::kId));
    // Connected before the watcher runs, so that OnQuestExpired can forget the quests the check
    // below removes.
    Connect();
    DateTime dailyTime = GameTime::Now();
    DateTime weeklyTime = dailyTime;
    if (ServerTime::HasServerTime())
    {
        // With server time the limit is the stored refresh time, not the present. If DailyRefresh
        // is 12:00, a daily quest that ended at 11:00 goes now and one ending at 13:00 stays.
        dailyTime = profile->get_QuestSlots()->DailyRefresh;
        weeklyTime = profile->get_QuestSlots()->WeeklyRefresh;
    }
    watcher->Refresh(daily, weekly, dailyTime, weeklyTime);
}

// The lists come first because loading reads daily's count and attaching searches attached.
// Choosing the active quest comes last, when the list is filled.
void TimedQuestBoard::Setup()
{
    daily = Tarvik::New<Tarvik::List<TimedQuest*>>();
    attached = Tarvik::New<Tarvik::List<TimedQuest*>>();
    watcher = Tarvik::New<QuestExpiryWatcher>(profile);
    LoadWeekly(1);
    LoadDaily(1);
    // A new player starts with the built-in quests.
    if (CurrentLevelId() == kBuiltInLevelId && daily->Count() == 0)
    {
        LoadWeekly(2);
        LoadDaily(2);
    }
    ChooseActive();
}

void TimedQuestBoard::LoadWeekly(int32_t mode)
{
    weekly = Tarvik::Ref<TimedQuestGenerator>(generator)->GetWeeklyQuest(mode);
    // Only a new quest is activated. Activating one restored as running would reset its saved
    // progress to zero.
    if (weekly != nullptr)
        Attach(weekly, weekly->get_Status() == TimedQuestState::kNew);
}

void TimedQuestBoard::LoadDaily(int32_t mode)
{
    // New quests are appended behind those already held, and the generator is told how many there
    // are. They are not subscribed here; ChooseActive and SelectNext attach the one whose turn it
    // is.
    daily->AddRange(Tarvik::Ref<TimedQuestGenerator>(generator)->GetDailyQuests(daily->Count(), mode));
}

// Subscribing and activating are separate: an already attached quest is not subscribed again, yet
// with activate set it still restarts from zero.
void TimedQuestBoard::Attach(TimedQuest* quest, bool activate)
{
    // A quest is subscribed once, however often it is chosen.
    if (!attached->Contains(quest))
    {
        if (m_QuestCompleted == nullptr)
            m_QuestCompleted = Tarvik::Action<TimedQuest*>::Create(this, &TimedQuestBoard::OnQuestCompleted);
        quest->Subscribe(bus);
        quest->add_Completed(m_QuestCompleted);
        attached->Add(quest);
    }
    if (activate)
        quest->Activate();
}

// Being in attached is what proves the handlers are on, so a second call, or one after expiry,
// does nothing. The same m_QuestCompleted object that was added is taken off.
void TimedQuestBoard::Detach(TimedQuest* quest)
{
    if (!attached->Remove(quest))
        return;
    quest->remove_Completed(m_QuestCompleted);
    quest->Unsubscribe();
}

// A running or completed quest wins over starting another, and it is attached without activation
// to keep its progress. Claimed, active, new picks the second as it stands; claimed, new, new
// activates the second. A completed quest thus holds back the next one until it is claimed.
void TimedQuestBoard::ChooseActive()
{
    for (int32_t i = 0; i < daily->Count(); ++i)
    {
        const int32_t status = StatusOf((*daily)[i]);
        if (status == TimedQuestState::kActive || status == TimedQuestState::kCompleted)
        {
            Attach((*daily)[i], false);
            return;
        }
    }
    for (int32_t i = 0; i < daily->Count(); ++i)
        if (StatusOf((*daily)[i]) == TimedQuestState::kNew)
        {
            Attach((*daily)[i], true);
            return;
        }
}

// With claimed, claimed, new, last is 1 and the third quest starts. If none is finished, last
// stays -1 and the first quest is the candidate.
void TimedQuestBoard::SelectNext()
{
    // The quest after the last completed or claimed one counts next, when it has not begun.
    int32_t last = -1;
    for (int32_t i = 0; i < daily->Count(); ++i)
    {
        const int32_t status = StatusOf((*daily)[i]);
        if (status == TimedQuestState::kCompleted || status == TimedQuestState::kClaimed)
            last = i;
    }
    if (last + 1 < daily->Count() && StatusOf((*daily)[last + 1]) == TimedQuestState::kNew)
        Attach((*daily)[last + 1], true);
}

// True means that loading was called for, so callers know to show the panel again. Without server
// time nothing is loaded and the refresh times stay as they were.
bool TimedQuestBoard::Refresh()
{
    if (!Unlocked || daily == nullptr)
        return false;
    ReminderSetup* reminders = Tarvik::Ref<ReminderSetup>(reminder).operator->();
    if (!ServerTime::HasServerTime())
    {
        if (daily->Count() > 0)
            reminders->NotifyQuests(-1);
        return false;
    }
    bool changed = false;
    if (daily->Count() < TimedQuestGenerator::kDailySlots)
    {
        LoadDaily(3);
        bool anyActive = false;
        for (int32_t i = 0; i < daily->Count(); ++i)
            anyActive = anyActive || StatusOf((*daily)[i]) == TimedQuestState::kActive;
        // A quest that is still running keeps its turn, and the newly loaded ones wait behind it.
        if (!anyActive)
            ChooseActive();
        changed = true;
    }
    if (weekly == nullptr)
    {
        LoadWeekly(0);
        changed = true;
    }
    const DateTime now = GameTime::Now();
    // These are the times Initialize later measures expiry against and UpdateCountdowns passes to
    // the panel.
    profile->get_QuestSlots()->DailyRefresh = now;
    profile->get_QuestSlots()->WeeklyRefresh = now;
    reminders->NotifyQuests(-1);
    return changed;
}

void TimedQuestBoard::ShowPanel(bool flag)
{
    // Without the panel screen nothing shows, and nobody waits for it to close.
    if (panel == nullptr)
    {
        ReleaseLock();
        return;
    }
    // The cards hold the daily quests, then the weekly one; the daily card the quest now running.
    auto* shown = Tarvik::New<Tarvik::List<TimedQuest*>>();
    if (daily != nullptr)
        shown->AddRange(daily);
    if (weekly != nullptr)
        shown->Add(weekly);
    panel->ShowQuests(shown);
    const int32_t current = CurrentNumber();
    // CurrentNumber counts from 1, so the index is one less. It gives 0 with no daily quests and 4
    // when all of three are claimed; both fall outside the range and show no daily quest.
    panel->ShowDailyQuest(daily != nullptr && current >= 1 && current <= daily->Count() ? (*daily)[current - 1]
                                                                                        : nullptr);
    ClientState::get_Instance()->ReportQuestsReplaced(daily, weekly, flag);
    // When the time is not synchronised, the countdowns use the local now instead of the stored
    // refresh times.
    const bool synchronised = ServerTime::HasServerTime();
    UpdateCountdowns(GameTime::Now(), synchronised);
    panel->SetState(current)->Show();
}

void TimedQuestBoard::UpdateCountdowns(DateTime time, bool synchronised)
{
    if (panel == nullptr)
        return;
    // The first daily quest stands for the whole daily set on the timer.
    TimedQuest* first = daily != nullptr && daily->Count() > 0 ? (*daily)[0] : nullptr;
    QuestSlots* slots = profile->get_QuestSlots();
    panel->SetDailyTimer(first, synchronised ? slots->DailyRefresh : time);
    panel->SetWeeklyTimer(weekly, synchronised ? slots->WeeklyRefresh : time);
}

// One claimed out of three gives 2, the second quest. Counting works as a position because the
// daily quests are started in list order.
int32_t TimedQuestBoard::CurrentNumber()
{
    if (daily == nullptr || daily->Count() == 0)
        return 0;
    int32_t claimed = 0;
    for (int32_t i = 0; i < daily->Count(); ++i)
        if (StatusOf((*daily)[i]) == TimedQuestState::kClaimed)
            ++claimed;
    return claimed + 1;
}

// Counts quests waiting to be claimed, the weekly one included; claimed ones no longer count. It
// can be called before Setup, when it gives 0.
int32_t TimedQuestBoard::CountCompleted()
{
    int32_t count = 0;
    for (int32_t i = 0; daily != nullptr && i < daily->Count(); ++i)
        if (StatusOf((*daily)[i]) == TimedQuestState::kCompleted)
            ++count;
    if (weekly != nullptr && weekly->get_Status() == TimedQuestState::kCompleted)
        ++count;
    return count;
}

bool TimedQuestBoard::HasCompletedQuests()
{
    return daily != nullptr && CountCompleted() > 0;
}

// Several paths may end the wait for the panel, and some run with no lock at all. The count test
// keeps a lock from being released more often than it was acquired.
void TimedQuestBoard::ReleaseLock()
{
    if (lock != nullptr && lock->count > 0)
        lock->Release();
}

// Each call makes a fresh lock. The caller gets it still held if the panel opened, and already
// released if there was nothing to show or no panel to show it in.
LockCounter* TimedQuestBoard::ShowIfPending()
{
    lock = Tarvik::New<LockCounter>();
    lock->Acquire();
    // Without server time no replacement quests can be loaded, so the panel then opens only if a
    // completed quest is waiting.
    if (Unlocked && watcher != nullptr && watcher->ExpiredSomething &&
        (ServerTime::HasServerTime() || CountCompleted() > 0))
    {
        // Consumed here, so one expiry opens the panel once and not on each later call.
        watcher->ExpiredSomething = false;
        // Released when the panel closes.
        ShowPanel(false);
        return lock;
    }
    lock->Release();
    return lock;
}

void TimedQuestBoard::OnMapScreenEvent()
{
    // The panel would show for completed quests that are also new; a completed quest never is, so this event
    // shows nothing.
}

void TimedQuestBoard::OnQuestCompleted(TimedQuest* quest)
{
    // The quest raises Completed in the middle of its own progress update, and the result of the
    // delayed work is not awaited there.
    Tarvik::Task::Forget(ShowCompletedAsync(quest));
}

Tarvik::Async<> TimedQuestBoard::ShowCompletedAsync(TimedQuest* quest)
{
    co_await Tarvik::Task::Delay(kCompletedShowDelayMs);
    if (Tarvik::Action<>* handlers = Changed)
        handlers->Invoke();
    // Taken off only after the delay. If the quest expired meanwhile, OnQuestExpired has already
    // removed it and this does nothing.
    Detach(quest);
    // The status is read again because the quest may have been claimed during the delay.
    if (quest->get_Status() == TimedQuestState::kCompleted)
        ShowPanel(false);
}

void TimedQuestBoard::OnClaimPressed()
{
    // The reward window also pays quest rewards the board did not show: only the tapped quest is claimed,
    // and only once.
    TimedQuest* quest = selected;
    if (quest == nullptr)
        return;
    // Cleared before the claim, so a repeated event finds no selection and returns.
    selected = nullptr;
    // Has to come before the count below; otherwise this quest would still be counted as completed
    // and the panel would open again for it.
    quest->Claim();
    if (Tarvik::Action<>* handlers = Changed)
        handlers->Invoke();
    // Only daily quests have a successor to start. A new weekly quest comes from Refresh once the
    // old one is gone.
    if (IsDaily(quest))
        SelectNext();
    if (CountCompleted() > 0)
        ShowPanel(false);
    else
        ReleaseLock();
}

void TimedQuestBoard::OnQuestTapped(TimedQuest* quest)
{
    // Stored before the reward window is asked for, since OnClaimPressed relies on it to know
    // which quest was paid.
    selected = quest;
    if (rewardService != nullptr)
        rewardService->ShowQuestReward(quest);
}

void TimedQuestBoard::OnQuestExpired(TimedQuest* quest)
{
    // The watcher unsubscribes it.
    if (attached->Remove(quest))
        quest->remove_Completed(m_QuestCompleted);
    // The empty pointer is what makes Refresh load a new weekly quest.
    if (quest == weekly)
        weekly = nullptr;
}

void TimedQuestBoard::OnPanelClosed()
{
    ReleaseLock();
}

void TimedQuestBoard::OnPanelCountdownEnded()
{
    const DateTime now = GameTime::Now();
    // Both kinds are measured against the present here, unlike in Initialize, because a countdown
    // has just run out on screen.
    watcher->Refresh(daily, weekly, now, now);
    UpdateCountdowns(now, false);
    if (watcher->QuestRemoved)
    {
        // Refills the freed places first, so that the panel opens with the replacements when
        // server time allows loading them.
        Refresh();
        ShowPanel(false);
    }
}

void TimedQuestBoard::OnPanelTick()
{
    const DateTime now = GameTime::Now();
    TimedQuest* first = daily != nullptr && daily->Count() > 0 ? (*daily)[0] : nullptr;
    bool ended = false;
    // Either pointer may be null, and a quest without an end time is passed over. The first daily
    // quest is taken to speak for the others.
    for (TimedQuest* quest : {first, weekly})
        if (quest != nullptr && quest->State != nullptr && quest->State->HasExpiresAt && quest->State->ExpiresAt.Ticks() <= now.Ticks())
            ended = true;
    if (ended)
        OnPanelCountdownEnded();
    else
        UpdateCountdowns(now, ServerTime::HasServerTime());
}

void TimedQuestBoard::OnApplicationEvent(bool value)
{
    // Refresh runs only for a true value, and the panel opens only if quests were loaded, so
    // returning to the game does not bring it up each time.
    if (value && Refresh())
        ShowPanel(false);
}

void TimedQuestBoard::OnApplicationFocusGained()
{
    OnApplicationEvent(true);
}

void TimedQuestBoard::OnRefreshSignal()
{
    Refresh();
    // QuestRemoved comes from the watcher's last run; the Refresh above belongs to the board and
    // does not change it.
    if (watcher->QuestRemoved)
        ShowPanel(false);
}

// Needs the watcher, so Setup must have run. The m_Connected flag makes repeated calls harmless:
// without it each Initialize would add the handlers again.
void TimedQuestBoard::Connect()
{
    if (m_Connected)
        return;
    // Created once and kept across a Disconnect, because removal needs the very objects that were
    // added.
    if (m_QuestTapped == nullptr)
    {
        m_QuestTapped = Tarvik::Action<TimedQuest*>::Create(this, &TimedQuestBoard::OnQuestTapped);
        m_PanelClosed = Tarvik::Action<>::Create(this, &TimedQuestBoard::OnPanelClosed);
        // Bound to the panel's regular tick, not to the end of a countdown; OnPanelTick works out
        // whether one has ended.
        m_CountdownEnded = Tarvik::Action<>::Create(this, &TimedQuestBoard::OnPanelTick);
        m_ClaimPressed = Tarvik::Action<>::Create(this, &TimedQuestBoard::OnClaimPressed);
        m_QuestExpired = Tarvik::Action<TimedQuest*>::Create(this, &TimedQuestBoard::OnQuestExpired);
        m_FocusGained = Tarvik::Action<>::Create(this, &TimedQuestBoard::OnApplicationFocusGained);
        m_RefreshSignal = Tarvik::Action<>::Create(this, &TimedQuestBoard::OnRefreshSignal);
    }
    // Remembered separately, so that Disconnect removes the handlers from the panel that received
    // them even if the panel field has changed.
    m_ConnectedPanel = panel;
    if (panel != nullptr)
    {
        panel->add_QuestClicked(m_QuestTapped);
        panel->add_Hidden(m_PanelClosed);
        panel->add_Tick(m_CountdownEnded);
    }
    if (rewardService != nullptr)
        rewardService->add_QuestRewardClaimed(m_ClaimPressed);
    watcher->add_QuestExpired(m_QuestExpired);
    Zorva::Kits::SignalBus* signals = Tarvik::Ref<Zorva::Kits::SignalBus>(bus).operator->();
    signals->Subscribe<ApplicationFocusGained>(m_FocusGained);
    signals->Subscribe<QuestRefreshSignal>(m_RefreshSignal);
    m_Connected = true;
}

void TimedQuestBoard::Disconnect()
{
    if (!m_Connected)
        return;
    if (m_ConnectedPanel != nullptr)
    {
        m_ConnectedPanel->remove_QuestClicked(m_QuestTapped);
        m_ConnectedPanel->remove_Hidden(m_PanelClosed);
        m_ConnectedPanel->remove_Tick(m_CountdownEnded);
    }
    if (rewardService != nullptr)
        rewardService->remove_QuestRewardClaimed(m_ClaimPressed);
    watcher->remove_QuestExpired(m_QuestExpired);
    bus->Unsubscribe<ApplicationFocusGained>(m_FocusGained);
    bus->Unsubscribe<QuestRefreshSignal>(m_RefreshSignal);
    m_ConnectedPanel = nullptr;
    m_Connected = false;
}

void TimedQuestBoard::Dispose()
{
    // While the quests are locked nothing has been connected and there is no watcher to disconnect
    // from.
    if (Unlocked)
        Disconnect();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(QuestExpiryWatcher, kGameImage, "Game", "QuestExpiryWatcher")
{
    // Matches the creation in Setup, which passes the board's profile.
    r.Constructor<PlayerProfile*>();
    r.Field("profile", &QuestExpiryWatcher::profile);
    r.Field("QuestExpired", &QuestExpiryWatcher::QuestExpired);
    r.Field("ExpiredSomething", &QuestExpiryWatcher::ExpiredSomething);
    r.Field("QuestRemoved", &QuestExpiryWatcher::QuestRemoved);
    r.Method("Refresh", &QuestExpiryWatcher::Refresh);
    r.Method("add_QuestExpired", &QuestExpiryWatcher::add_QuestExpired);
    r.Method("remove_QuestExpired", &QuestExpiryWatcher::remove_QuestExpired);
}
TARVIK_REGISTER(TimedQuestBoard, kGameImage, "Game", "TimedQuestBoard")
{
    r.Field("Changed", &TimedQuestBoard::Changed);
    // The fields registered through InjectField have to be filled before Initialize runs, while
    // the lists, the watcher and the panel are set by the board itself.
    Zorva::Kits::InjectField(r, "bus", &TimedQuestBoard::bus);
    Zorva::Kits::InjectField(r, "profile", &TimedQuestBoard::profile);
    Zorva::Kits::InjectField(r, "screens", &TimedQuestBoard::screens);
    Zorva::Kits::InjectField(r, "rewardService", &TimedQuestBoard::rewardService);
    Zorva::Kits::InjectField(r, "reminder", &TimedQuestBoard::reminder);
    Zorva::Kits::InjectField(r, "generator", &TimedQuestBoard::generator);
    r.Field("selected", &TimedQuestBoard::selected);
    r.Field("watcher", &TimedQuestBoard::watcher);
    r.Field("daily", &TimedQuestBoard::daily);
    r.Field("weekly", &TimedQuestBoard::weekly);
    r.Field("lock", &TimedQuestBoard::lock);
    r.Field("panel", &TimedQuestBoard::panel);
    r.Field("NeedsSetup", &TimedQuestBoard::NeedsSetup);
    r.Field("Unlocked", &TimedQuestBoard::Unlocked);
    r.Field("attached", &TimedQuestBoard::attached);
    r.Method("Initialize", &TimedQuestBoard::Initialize);
    r.Method("Dispose", &TimedQuestBoard::Dispose);
    r.Method("ShowIfPending", &TimedQuestBoard::ShowIfPending);
    r.Method("OnMapScreenEvent", &TimedQuestBoard::OnMapScreenEvent);
    r.Method("HasCompletedQuests", &TimedQuestBoard::HasCompletedQuests);
    r.Method("CountCompleted", &TimedQuestBoard::CountCompleted);
    r.Method("Refresh", &TimedQuestBoard::Refresh);
    r.Method("add_Changed", &TimedQuestBoard::add_Changed);
    r.Method("remove_Changed", &TimedQuestBoard::remove_Changed);
    r.Method("OnClaimPressed", &TimedQuestBoard::OnClaimPressed);
}
