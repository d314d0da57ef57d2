/*
 * Presents quests that an owner supplies and turns card clicks into one event. The owner picks an
 * animator state with SetState before OnShown fires it, and fills cards and countdowns through the
 * Show and Set methods, usable again at each Tick. Showing wires the close button and starts the
 * tick routine; hiding undoes both and takes the click handler off the cards, so ShowQuests and
 * ShowDailyQuest have to run again before cards report clicks in a later showing. The click and
 * close handlers are created once and kept, so adding and removing use the same object.
 */
#include "game/ui/battle/QuestsWindow.h"

#include "game/boot/profile/GameClock.h"
#include "game/meta/GameTime.h"
#include "game/meta/TimeFormat.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/ui/battle/QuestCards.h"
#include "game/ui/menu/MenuServices.h"
#include "game/util/GameImage.h"
#include "packages/text/components/RGX_TextBase.h"

#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/ListenerCall.h"
#include "packages/ui/Button.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
using ZorvaEngine::Events::EventCallback;

namespace
{
// The index is the state number. The array's size comes from kStates, so raising that without
// adding a name leaves a null pointer at the end, which the constructor would then pass on.
constexpr const char* kTriggerNames[QuestsWindow::kStates] = {"state0", "state1", "state2", "state3", "state4"};
}

// Both lists start empty. Until cards are put in, ShowQuests with a single quest throws, because 0
// < 1.
QuestsWindow::QuestsWindow()
    : cards(Tarvik::New<Tarvik::List<QuestCardView*>>()), icons(Tarvik::New<Tarvik::List<QuestIconView*>>()),
      triggers(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::String*>>())
{
    for (int32_t i = 0; i < kStates; ++i)
        triggers->Add(i, Tarvik::String::New(kTriggerNames[i]));
}

// Created on first use and then kept, so the remove and add pairs below and the removal in
// OnHiding name one and the same handler.
Tarvik::Action<TimedQuest*>* QuestsWindow::ClickHandler()
{
    if (m_Clicked == nullptr)
        m_Clicked = Tarvik::Action<TimedQuest*>::Create(this, &QuestsWindow::OnQuestClicked);
    return m_Clicked;
}

QuestSpriteProvider* QuestsWindow::get_SpriteResolver()
{
    return ResolveOnce(spriteResolver);
}

void QuestsWindow::ShowQuests(Tarvik::List<TimedQuest*>* quests)
{
    Tarvik::Ref<Tarvik::List<TimedQuest*>> list(quests);
    const int32_t n = list->Count();
    if (n == 0)
        return;
    if (cards->Count() < n)
        Tarvik::Throw<Tarvik::InvalidOperationException>(
            Tarvik::String::New("The quest list has no room for " + std::to_string(n) + " quests"));
    for (int32_t i = 0; i < n; ++i)
    {
        Tarvik::Ref<QuestCardView> card((*cards)[i]);
        card->Show((*list)[i], get_SpriteResolver());
        // Once per card however often the list is shown: a click is reported once.
        card->remove_Clicked(ClickHandler());
        card->add_Clicked(ClickHandler());
    }
    for (int32_t j = 0; j < icons->Count(); ++j)
        Tarvik::Ref<QuestIconView>((*icons)[j])->Show((*list)[j], get_SpriteResolver());
    // With 6 cards and 4 quests, cards 0 to 3 were filled above and cards 4 and 5 hide here. A
    // card hidden here keeps a click handler from an earlier, longer list until OnHiding removes
    // it.
    for (int32_t i = n; i < cards->Count(); ++i)
        Tarvik::Ref<QuestCardView>((*cards)[i])->Hide();
}

void QuestsWindow::ShowDailyQuest(TimedQuest* quest)
{
    Tarvik::Ref<QuestCardView> card(dailyCard);
    // No quest is a normal case: the card hides and nothing is wired.
    if (quest == nullptr)
    {
        card->Hide();
        return;
    }
    card->Show(quest, get_SpriteResolver());
    card->remove_Clicked(ClickHandler());
    card->add_Clicked(ClickHandler());
}

// Both countdowns end up here. With a quest, the span comes from the quest and t, and weekly has
// no effect; without one, t is ignored and weekly picks which period's end to count to. When there
// is no quest and the test switch is off, the label keeps its former text.
void QuestsWindow::SetTimer(Zorva::Text::RGX_TextBase* text, TimedQuest* quest, Tarvik::DateTime t, bool weekly)
{
    if (quest == nullptr && !GameClock::TestTimeSwitch)
        return;
    Tarvik::TimeSpan span;
    if (quest != nullptr)
        span = GameClock::TimeLeft(quest, t);
    else
    {
        // The clock is read once, so the period's end and the subtraction use the same instant. If
        // the day ends three hours after now, the span is three hours.
        const Tarvik::DateTime now = GameTime::Now();
        span = (weekly ? GameClock::EndOfGameWeek(now) : GameClock::EndOfGameDay(now)) - now;
    }
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(text)->set_text(TimeFormat::Remaining(span));
}

void QuestsWindow::SetDailyTimer(TimedQuest* quest, Tarvik::DateTime t)
{
    SetTimer(dailyTimerText, quest, t, false);
}

void QuestsWindow::SetWeeklyTimer(TimedQuest* quest, Tarvik::DateTime t)
{
    SetTimer(weeklyTimerText, quest, t, true);
}

// Hide comes before the event, so listeners run after the window has been told to close. The quest
// is a parameter, so hiding doesn't change which one is reported.
void QuestsWindow::OnQuestClicked(TimedQuest* quest)
{
    Hide();
    if (QuestClicked != nullptr)
        QuestClicked->Invoke(quest);
}

void QuestsWindow::OnBeforeShow()
{
    // The target is cast to WindowBase to match the class whose Hide is bound.
    if (m_Close == nullptr)
        m_Close = EventCallback::Create<EventCallback>(static_cast<WindowBase*>(this), &WindowBase::Hide);
    Tarvik::Ref<ZorvaEngine::UI::Button>(closeButton)->get_onClick()->AddListener(m_Close);
    // The background closes the window only if it is a button; otherwise the cast gives null and
    // the close button is the one wired here.
    if (auto* back = Tarvik::As<ZorvaEngine::UI::Button>(background))
        back->get_onClick()->AddListener(m_Close);
    // A routine still held from an earlier showing is stopped first, or two loops would raise Tick
    // side by side.
    if (tickRoutine != nullptr)
        StopCoroutine(tickRoutine);
    tickRoutine = StartCoroutine(static_cast<Tarvik::IEnumerator*>(TickRoutine()));
    if (Shown != nullptr)
        Shown->Invoke();
}

// The loop has no exit of its own and runs until its coroutine is stopped. Tick is read afresh on
// each pass, so a handler added while the window is shown is called from the next pass on.
Tarvik::Enumerator QuestsWindow::TickRoutine()
{
    for (;;)
    {
        if (Tick != nullptr)
            Tick->Invoke();
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(kTickSeconds);
    }
}

void QuestsWindow::OnShown()
{
    Tarvik::Ref<ZorvaEngine::Animator> states(animator);
    // Old triggers are cleared before the new one is set, so one still pending can't compete with
    // it. For state 2, the five names are reset and then "state2" is set.
    for (auto& entry : *triggers)
        states->ResetTrigger(entry.value);
    // A state without a trigger is the dictionary's key-not-found error.
    states->SetTrigger((*triggers)[state]);
}

void QuestsWindow::OnHiding()
{
    // The silent hide at wake-up comes before any show.
    if (!ready)
        return;
    // This goes through the whole list, not just the cards last filled, because hidden cards can
    // still carry the handler.
    for (QuestCardView* card : *cards)
        Tarvik::Ref<QuestCardView>(card)->remove_Clicked(ClickHandler());
    if (dailyCard != nullptr)
        dailyCard->remove_Clicked(ClickHandler());
    if (m_Close != nullptr)
    {
        Tarvik::Ref<ZorvaEngine::UI::Button>(closeButton)->get_onClick()->RemoveListener(m_Close);
        if (auto* back = Tarvik::As<ZorvaEngine::UI::Button>(background))
            back->get_onClick()->RemoveListener(m_Close);
    }
    if (tickRoutine != nullptr)
        StopCoroutine(tickRoutine);
    // Null tells the next OnBeforeShow that there is no routine to stop.
    tickRoutine = nullptr;
}
} // namespace Game

// Each string is paired by hand with a member. Renaming the member breaks the build here, but
// nothing checks that the string still matches. The private handler caches are not listed.
TARVIK_REGISTER(Game::QuestsWindow, Game::kGameImage, "Game", "QuestsWindow")
{
    using Game::QuestsWindow;
    r.Implements<Game::IQuestScreenEvents>();
    r.Field("animator", &QuestsWindow::animator);
    r.Field("cards", &QuestsWindow::cards);
    r.Field("icons", &QuestsWindow::icons);
    r.Field("dailyCard", &QuestsWindow::dailyCard);
    r.Field("dailyTimerText", &QuestsWindow::dailyTimerText);
    r.Field("weeklyTimerText", &QuestsWindow::weeklyTimerText);
    r.Field("closeButton", &QuestsWindow::closeButton);
    r.Field("triggers", &QuestsWindow::triggers);
    r.Field("spriteResolver", &QuestsWindow::spriteResolver);
    r.Field("tickRoutine", &QuestsWindow::tickRoutine);
    r.Field("state", &QuestsWindow::state);
    r.Field("Tick", &QuestsWindow::Tick);
    r.Field("QuestClicked", &QuestsWindow::QuestClicked);
    r.Field("Shown", &QuestsWindow::Shown);
    r.Method("get_Id", &QuestsWindow::get_Id);
    r.Method("SetState", &QuestsWindow::SetState);
    r.Method("ShowQuests", &QuestsWindow::ShowQuests);
    r.Method("ShowDailyQuest", &QuestsWindow::ShowDailyQuest);
    r.Method("SetDailyTimer", &QuestsWindow::SetDailyTimer);
    r.Method("SetWeeklyTimer", &QuestsWindow::SetWeeklyTimer);
    r.Method("OnQuestClicked", &QuestsWindow::OnQuestClicked);
    r.Method("get_SpriteResolver", &QuestsWindow::get_SpriteResolver);
    r.Method("TickRoutine", &QuestsWindow::TickRoutine);
    r.Method("add_Tick", &QuestsWindow::add_Tick);
    r.Method("remove_Tick", &QuestsWindow::remove_Tick);
    r.Method("add_QuestClicked", &QuestsWindow::add_QuestClicked);
    r.Method("remove_QuestClicked", &QuestsWindow::remove_QuestClicked);
    r.Method("add_Shown", &QuestsWindow::add_Shown);
    r.Method("remove_Shown", &QuestsWindow::remove_Shown);
}
