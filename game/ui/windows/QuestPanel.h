#pragma once
// The timed quests' two screens as the timed quest board drives them: the quest panel of the chapter map
// (screen 37: the daily quests, the weekly quest, their countdowns and the number of the current daily
// quest) and the quest popup (one quest with its reward, and the claim button). This build draws neither:
// each keeps what it was last given, and the player's actions are its Tap, Close, EndCountdown and
// PressClaim.

#include "game/ui/windows/PopupView.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class ClaimBundle;
class RewardCatalogRegistry;
class TimedQuest;

class QuestPanel final : public PopupView
{
    TARVIK_CLASS(QuestPanel, PopupView)

public:
    static constexpr int32_t kId = 37;

    void ShowDailyQuests(Tarvik::List<TimedQuest*>* quests) { Daily = quests; }
    void ShowWeeklyQuest(TimedQuest* quest) { Weekly = quest; }
    // The countdown runs to the quest's end from the time given; without a quest, to the next end.
    void SetDailyCountdown(TimedQuest* quest, Tarvik::DateTime time)
    {
        DailyCountdownQuest = quest;
        DailyCountdownFrom = time;
    }
    void SetWeeklyCountdown(TimedQuest* quest, Tarvik::DateTime time)
    {
        WeeklyCountdownQuest = quest;
        WeeklyCountdownFrom = time;
    }
    void set_CurrentNumber(int32_t value) { CurrentNumber = value; }
    int32_t get_CurrentNumber() const { return CurrentNumber; }

    void add_QuestTapped(Tarvik::Action<TimedQuest*>* h) { Tarvik::AddHandler(QuestTapped, h); }
    void remove_QuestTapped(Tarvik::Action<TimedQuest*>* h) { Tarvik::RemoveHandler(QuestTapped, h); }
    void add_Closed(Tarvik::Action<>* h) { Tarvik::AddHandler(Closed, h); }
    void remove_Closed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Closed, h); }
    void add_CountdownEnded(Tarvik::Action<>* h) { Tarvik::AddHandler(CountdownEnded, h); }
    void remove_CountdownEnded(Tarvik::Action<>* h) { Tarvik::RemoveHandler(CountdownEnded, h); }

    // The player's actions on the panel.
    void Tap(TimedQuest* quest);
    void Close();
    void EndCountdown();

    Tarvik::List<TimedQuest*>* Daily = nullptr;
    TimedQuest* Weekly = nullptr;
    TimedQuest* DailyCountdownQuest = nullptr;
    Tarvik::DateTime DailyCountdownFrom{};
    TimedQuest* WeeklyCountdownQuest = nullptr;
    Tarvik::DateTime WeeklyCountdownFrom{};
    int32_t CurrentNumber = 0;
    int32_t Shows = 0;
    Tarvik::Action<TimedQuest*>* QuestTapped = nullptr;
    Tarvik::Action<>* Closed = nullptr;
    Tarvik::Action<>* CountdownEnded = nullptr;

protected:
    void OnShown() override { ++Shows; }
};

class QuestPopup final : public PopupView
{
    TARVIK_CLASS(QuestPopup, PopupView)

public:
    // Shows the quest and the bundle of its state id in the quest reward catalogue.
    void ShowQuest(TimedQuest* quest);
    void add_ClaimPressed(Tarvik::Action<>* h) { Tarvik::AddHandler(ClaimPressed, h); }
    void remove_ClaimPressed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(ClaimPressed, h); }

    // The claim button: the quest's reward is granted through the quest reward catalogue, then ClaimPressed
    // is raised and the popup closes.
    void PressClaim();

    RewardCatalogRegistry* catalogs = nullptr;
    TimedQuest* Quest = nullptr;
    ClaimBundle* Bundle = nullptr;
    Tarvik::Action<>* ClaimPressed = nullptr;
};
} // namespace Game
