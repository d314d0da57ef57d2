#pragma once
// Window 37, the quest list the timed quest board fills: quest cards and icons, the daily card, the daily
// and weekly countdowns and one of five animator states. While it is shown it raises Tick once a second (the
// first in the frame it is shown) so that its owner can refresh the countdowns; a card's click hides the
// window and raises QuestClicked with the card's quest. The cards keep what they show between showings.

#include "game/meta/quests/QuestScreenEvents.h"
#include "game/ui/windows/WindowBase.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Animator;
class Coroutine;
namespace Events
{
class EventCallback;
}
namespace UI
{
class Button;
}
} // namespace ZorvaEngine

namespace Zorva::Text
{
class RGX_TextBase;
}

namespace Game
{
class QuestCardView;
class QuestIconView;
class QuestSpriteProvider;
class TimedQuest;

class QuestsWindow final : public WindowBase, public IQuestScreenEvents
{
    TARVIK_CLASS(QuestsWindow, WindowBase)

public:
    static constexpr int32_t kId = 37;
    static constexpr int32_t kStates = 5;
    static constexpr float kTickSeconds = 1.0f;

    QuestsWindow();

    int32_t get_Id() override { return kId; }

    QuestsWindow* SetState(int32_t value)
    {
        state = value;
        return this;
    }
    // Cards 0 to n - 1 show the quests, the rest hide; an empty list changes nothing. Fewer cards than quests
    // is an InvalidOperationException before any card changes.
    void ShowQuests(Tarvik::List<TimedQuest*>* quests);
    void ShowDailyQuest(TimedQuest* quest);
    // The quest's time left at t; without a quest, the time to the next daily (weekly) reset from now, shown
    // only while the game clock's test switch is on.
    void SetDailyTimer(TimedQuest* quest, Tarvik::DateTime t);
    void SetWeeklyTimer(TimedQuest* quest, Tarvik::DateTime t);
    void OnQuestClicked(TimedQuest* quest);
    QuestSpriteProvider* get_SpriteResolver();
    Tarvik::Enumerator TickRoutine();

    void add_Tick(Tarvik::Action<>* h) { Tarvik::AddHandler(Tick, h); }
    void remove_Tick(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Tick, h); }
    void add_QuestClicked(Tarvik::Action<TimedQuest*>* h) { Tarvik::AddHandler(QuestClicked, h); }
    void remove_QuestClicked(Tarvik::Action<TimedQuest*>* h) { Tarvik::RemoveHandler(QuestClicked, h); }
    void add_Shown(Tarvik::Action<>* h) { Tarvik::AddHandler(Shown, h); }
    void remove_Shown(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Shown, h); }
    // The quests' action: Shown, once the buttons are wired and the tick runs.
    void add_QuestAction(Tarvik::Action<>* h) override { add_Shown(h); }
    void remove_QuestAction(Tarvik::Action<>* h) override { remove_Shown(h); }

    ZorvaEngine::Animator* animator = nullptr;
    Tarvik::List<QuestCardView*>* cards = nullptr;
    Tarvik::List<QuestIconView*>* icons = nullptr;
    QuestCardView* dailyCard = nullptr;
    Zorva::Text::RGX_TextBase* dailyTimerText = nullptr;
    Zorva::Text::RGX_TextBase* weeklyTimerText = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    Tarvik::Dictionary<int32_t, Tarvik::String*>* triggers = nullptr;
    QuestSpriteProvider* spriteResolver = nullptr;
    ZorvaEngine::Coroutine* tickRoutine = nullptr;
    int32_t state = 0;
    Tarvik::Action<>* Tick = nullptr;
    Tarvik::Action<TimedQuest*>* QuestClicked = nullptr;
    Tarvik::Action<>* Shown = nullptr;

protected:
    void OnBeforeShow() override;
    void OnShown() override;
    void OnHiding() override;

private:
    Tarvik::Action<TimedQuest*>* ClickHandler();
    void SetTimer(Zorva::Text::RGX_TextBase* text, TimedQuest* quest, Tarvik::DateTime t, bool weekly);

    Tarvik::Action<TimedQuest*>* m_Clicked = nullptr;
    ZorvaEngine::Events::EventCallback* m_Close = nullptr;
};
} // namespace Game
