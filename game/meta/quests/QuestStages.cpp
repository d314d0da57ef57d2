/*
 * Turns signals from the bus and events from screens into the completion of quest stages. As a
 * rule Begin makes the stage's delegates, unless it has them, and hooks them; a handler then
 * checks the value it waits for and calls Complete at once or after a wait that nothing here
 * cancels, and End unhooks and resets. The delegates are kept in fields so that End hands back the
 * ones that were hooked. MatchSizeStage and BoardPauseStage make theirs in the constructor and
 * take a first subscription there.
 */
#include "game/meta/quests/QuestStages.h"

#include "game/board/config/GameSignals.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/quests/QuestSignals.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/windows/IWindow.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
using Zorva::Kits::SignalBus;

// The screen's quest events; a null screen raises the null-reference error, a screen without the event the
// cast error.
Tarvik::Ref<IQuestScreenEvents> EventsOf(Tarvik::Object* screen)
{
    return Tarvik::Ref<IQuestScreenEvents>(Tarvik::Cast<IQuestScreenEvents>(Tarvik::Ref<Tarvik::Object>(screen).Get()));
}

// The same for the value event: the inner Ref stops a null screen before the cast.
Tarvik::Ref<IQuestScreenValues> ValuesOf(Tarvik::Object* screen)
{
    return Tarvik::Ref<IQuestScreenValues>(Tarvik::Cast<IQuestScreenValues>(Tarvik::Ref<Tarvik::Object>(screen).Get()));
}

Tarvik::Ref<SignalBus> Bus(SignalBus* bus)
{
    return Tarvik::Ref<SignalBus>(bus);
}

int32_t TypeOfItem(GameItem* item)
{
    return Tarvik::Ref<GameItem>(item)->get_Kind();
}
} // namespace

void MessagesClosedStage::Begin()
{
    // Made on the first Begin and kept, so a later run hooks the same delegate, and a null tells
    // End that Begin did not run.
    if (m_OnClosed == nullptr)
        m_OnClosed = Tarvik::Action<>::Create(this, &MessagesClosedStage::OnMessagesClosed);
    Bus(signalBus)->Subscribe<MessagesClosedSignal>(m_OnClosed);
}

void MessagesClosedStage::OnMessagesClosed()
{
    // Equality, not at least: with target 2 the first closing gives 1, the second gives 2 and
    // completes, a third gives 3 and does nothing. A target of 0 is passed over at once.
    if (++count == target)
        Complete();
}

void MessagesClosedStage::End()
{
    if (m_OnClosed != nullptr)
        Bus(signalBus)->Unsubscribe<MessagesClosedSignal>(m_OnClosed);
    // Without this a stage with target 1 would start its next run at 1, count 2 on the first
    // closing and miss its target.
    count = 0;
    ResetCompleted();
}

void ScreenValueStage::Begin()
{
    // Returns before the source is touched, so a passive stage may have a null source.
    if (passive)
        return;
    if (m_OnValue == nullptr)
        m_OnValue = Tarvik::Action<int32_t>::Create(this, &ScreenValueStage::OnValue);
    ValuesOf(source)->add_QuestValue(m_OnValue);
}

void ScreenValueStage::OnValue(int32_t value)
{
    if (value == target)
        Complete();
}

void ScreenValueStage::End()
{
    // Repeats the test of Begin, so passive has to stay as it was while the stage runs, or the
    // handler would remain on the source.
    if (!passive && m_OnValue != nullptr)
        ValuesOf(source)->remove_QuestValue(m_OnValue);
    ResetCompleted();
}

void BoosterPickStage::Begin()
{
    if (m_OnState == nullptr)
        m_OnState = Tarvik::Action<ItemSignal*>::Create(this, &BoosterPickStage::OnBoosterState);
    Bus(signalBus)->Subscribe<ItemSignal>(m_OnState);
}

void BoosterPickStage::OnBoosterState(ItemSignal* signal)
{
    if (TypeOfItem(Tarvik::Ref<ItemSignal>(signal)->Item) == itemType)
        Complete();
}

void BoosterPickStage::End()
{
    if (m_OnState != nullptr)
        Bus(signalBus)->Unsubscribe<ItemSignal>(m_OnState);
    ResetCompleted();
}

void BoosterPhaseStage::Begin()
{
    // One test covers both delegates because they are made together; End relies on this too.
    if (m_OnUsed == nullptr)
    {
        m_OnUsed = Tarvik::Action<ItemUsedSignal*>::Create(this, &BoosterPhaseStage::OnBoosterUsed);
        m_OnPhase = Tarvik::Action<BoardStateSignal*>::Create(this, &BoosterPhaseStage::OnPhase);
    }
    Tarvik::Ref<SignalBus> bus = Bus(signalBus);
    bus->Subscribe<BoardStateSignal>(m_OnPhase);
    bus->Subscribe<ItemUsedSignal>(m_OnUsed);
}

void BoosterPhaseStage::OnBoosterUsed(ItemUsedSignal* signal)
{
    // Another type's use starts no wait. Two uses of the right type start two waits, and the first
    // to end arms the stage.
    if (TypeOfItem(Tarvik::Ref<ItemUsedSignal>(signal)->Item) != itemType)
        return;
    Tarvik::Task::Forget(ArmAfterDelay());
}

Tarvik::Async<> BoosterPhaseStage::ArmAfterDelay()
{
    BoosterPhaseStage* self = this;
    // Phase signals fired during this wait find armed still false. With delayMs 500, one at 300 ms
    // is ignored and one at 700 ms can complete the stage.
    co_await Tarvik::Task::Delay(delayMs);
    self->armed = true;
}

void BoosterPhaseStage::OnPhase(BoardStateSignal* signal)
{
    if (!armed)
        return;
    // kAnyPhase accepts the signal without reading it; a phaseTarget of 3 needs a State of 3. A
    // phase that does not match leaves armed set, so a later one can still complete the stage.
    if (phaseTarget == kAnyPhase || phaseTarget == Tarvik::Ref<BoardStateSignal>(signal)->State)
        Complete();
}

void BoosterPhaseStage::End()
{
    armed = false;
    if (m_OnUsed != nullptr)
    {
        Tarvik::Ref<SignalBus> bus = Bus(signalBus);
        bus->Unsubscribe<BoardStateSignal>(m_OnPhase);
        bus->Unsubscribe<ItemUsedSignal>(m_OnUsed);
    }
    ResetCompleted();
}

// Hooks the guide signal here rather than in Begin, so a null bus already raises the error in the
// constructor. The match delegate is made now too, but Begin subscribes it.
MatchSizeStage::MatchSizeStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages, int32_t cellCount)
    : QuestStage(stageMessages), signalBus(bus), targetCellCount(cellCount)
{
    m_OnMatch = Tarvik::Action<AttackGroupSignal*>::Create(this, &MatchSizeStage::OnMatchGroup);
    m_OnGuide = Tarvik::Action<GuideSignal*>::Create(this, &MatchSizeStage::OnGuide);
    Bus(signalBus)->Subscribe<GuideSignal>(m_OnGuide);
}

void MatchSizeStage::Begin()
{
    Bus(signalBus)->Subscribe<AttackGroupSignal>(m_OnMatch);
}

void MatchSizeStage::OnMatchGroup(AttackGroupSignal* signal)
{
    // With a target of 4, a group of 5 does not arm. Once armed, a group of another size does not
    // disarm.
    if (Tarvik::Ref<AttackGroupSignal>(signal)->Count == targetCellCount)
        armed = true;
}

void MatchSizeStage::OnGuide(GuideSignal* signal)
{
    // Guide signals heard before Begin pass without effect, as the arming comes from OnMatchGroup,
    // which Begin hooks.
    if (armed && Tarvik::Ref<GuideSignal>(signal)->Phase == GuideSignal::kShown)
        Complete();
}

void MatchSizeStage::End()
{
    armed = false;
    // Null for a stage made by the default constructor, which subscribed to nothing. Otherwise
    // both subscriptions go, the constructor's included.
    if (m_OnMatch != nullptr)
    {
        Tarvik::Ref<SignalBus> bus = Bus(signalBus);
        bus->Unsubscribe<AttackGroupSignal>(m_OnMatch);
        bus->Unsubscribe<GuideSignal>(m_OnGuide);
    }
    ResetCompleted();
}

void BoosterUseStage::Begin()
{
    if (m_OnUsed == nullptr)
        m_OnUsed = Tarvik::Action<ItemUsedSignal*>::Create(this, &BoosterUseStage::OnBoosterUsed);
    Bus(signalBus)->Subscribe<ItemUsedSignal>(m_OnUsed);
}

void BoosterUseStage::OnBoosterUsed(ItemUsedSignal* signal)
{
    if (TypeOfItem(Tarvik::Ref<ItemUsedSignal>(signal)->Item) == itemType)
        Tarvik::Task::Forget(CompleteAfter(delayMs));
}

void BoosterUseStage::End()
{
    if (m_OnUsed != nullptr)
        Bus(signalBus)->Unsubscribe<ItemUsedSignal>(m_OnUsed);
    ResetCompleted();
}

void ScreenEventStage::Begin()
{
    // Both are made whatever the mode, so that m_OnOpened alone can tell End whether Begin ran, in
    // mode 1 as well.
    if (m_OnOpened == nullptr)
    {
        m_OnOpened = Tarvik::Action<>::Create(this, &ScreenEventStage::OnOpened);
        m_OnSecond = Tarvik::Action<int32_t>::Create(this, &ScreenEventStage::OnSecond);
    }
    // Mode 0 needs a screen with the action event, mode 1 one with the value event. Another mode
    // leaves the screen untouched, so it may be null.
    if (mode == 0)
        EventsOf(screen)->add_QuestAction(m_OnOpened);
    else if (mode == 1)
        ValuesOf(screen)->add_QuestValue(m_OnSecond);
}

void ScreenEventStage::End()
{
    // Picks the event by mode as Begin did, so mode must not change in between.
    if (m_OnOpened != nullptr && mode == 0)
        EventsOf(screen)->remove_QuestAction(m_OnOpened);
    else if (m_OnOpened != nullptr && mode == 1)
        ValuesOf(screen)->remove_QuestValue(m_OnSecond);
    ResetCompleted();
}

void ScreenActionStage::Begin()
{
    if (m_OnAction == nullptr)
        m_OnAction = Tarvik::Action<>::Create(this, &ScreenActionStage::OnAction);
    EventsOf(source)->add_QuestAction(m_OnAction);
}

void ScreenActionStage::OnAction()
{
    constexpr int32_t kDelayedKind = 6;
    // Kind 6 waits 300 ms after the action; kinds 9 and 12 complete while the screen is still
    // raising its event.
    if (kind == kDelayedKind)
        Tarvik::Task::Forget(CompleteAfter(300));
    else
        Complete();
}

void ScreenActionStage::End()
{
    if (m_OnAction != nullptr)
        EventsOf(source)->remove_QuestAction(m_OnAction);
    ResetCompleted();
}

void ScreenModeStage::Begin()
{
    if (m_OnMode == nullptr)
        m_OnMode = Tarvik::Action<int32_t>::Create(this, &ScreenModeStage::OnModeChanged);
    ValuesOf(screenFlow)->add_QuestValue(m_OnMode);
}

void ScreenModeStage::OnModeChanged(int32_t value)
{
    // Leaving the mode again within the 300 ms does not stop the wait. Begin does not ask for the
    // current mode, so the stage depends on a reported switch.
    if (value == mode)
        Tarvik::Task::Forget(CompleteAfter(300));
}

void ScreenModeStage::End()
{
    if (m_OnMode != nullptr)
        ValuesOf(screenFlow)->remove_QuestValue(m_OnMode);
    ResetCompleted();
}

void GuideStage::Begin()
{
    // The delegate takes no argument, so OnGuide gets no signal and cannot tell one phase from
    // another.
    if (m_OnGuide == nullptr)
        m_OnGuide = Tarvik::Action<>::Create(this, &GuideStage::OnGuide);
    Bus(signalBus)->Subscribe<GuideSignal>(m_OnGuide);
}

void GuideStage::End()
{
    if (m_OnGuide != nullptr)
        Bus(signalBus)->Unsubscribe<GuideSignal>(m_OnGuide);
    ResetCompleted();
}

// Subscribes the arming at once and makes the pause delegate for Begin to hook, so a null bus
// raises the error here.
BoardPauseStage::BoardPauseStage(Zorva::Kits::SignalBus* bus, QuestMessageSet* stageMessages)
    : QuestStage(stageMessages), signalBus(bus)
{
    m_OnState = Tarvik::Action<>::Create(this, &BoardPauseStage::OnBoosterState);
    m_OnPause = Tarvik::Action<PauseSignal*>::Create(this, &BoardPauseStage::OnPause);
    Bus(signalBus)->Subscribe<ItemSignal>(m_OnState);
}

void BoardPauseStage::Begin()
{
    Bus(signalBus)->Subscribe<PauseSignal>(m_OnPause);
}

void BoardPauseStage::OnPause(PauseSignal* signal)
{
    // A state change, then Paused true, then Paused false completes the stage on the last one;
    // without the state change the same pause does nothing.
    if (armed && !Tarvik::Ref<PauseSignal>(signal)->Paused)
        Complete();
}

void BoardPauseStage::End()
{
    // The arming and the pause subscription end here; m_OnState stays on the bus and can set armed
    // again.
    armed = false;
    if (m_OnPause != nullptr)
        Bus(signalBus)->Unsubscribe<PauseSignal>(m_OnPause);
    ResetCompleted();
}

void ScreenNotifyStage::Begin()
{
    if (m_OnOpened == nullptr)
        m_OnOpened = Tarvik::Action<>::Create(this, &ScreenNotifyStage::OnOpened);
    EventsOf(screen)->add_QuestAction(m_OnOpened);
}

void ScreenNotifyStage::OnOpened()
{
    Tarvik::Task::Forget(CompleteAfter(kDelayMs));
}

void ScreenNotifyStage::End()
{
    if (m_OnOpened != nullptr)
        EventsOf(screen)->remove_QuestAction(m_OnOpened);
    ResetCompleted();
}

void ScreenClosedStage::Begin()
{
    if (m_OnClosed == nullptr)
        m_OnClosed = Tarvik::Action<>::Create(this, &ScreenClosedStage::OnClosed);
    // The closing comes from IWindow, so the screen needs no quest interface here. Null and a
    // screen that is no window fail as in EventsOf.
    Tarvik::Ref<IWindow>(Tarvik::Cast<IWindow>(Tarvik::Ref<Tarvik::Object>(screen).Get()))->add_Hidden(m_OnClosed);
}

void ScreenClosedStage::OnClosed()
{
    constexpr int32_t kDelayedKind = 13;
    // Kind 13 waits 500 ms; kinds 14 and 15 complete inside the window's Hidden event. Showing the
    // screen again does not stop a started wait.
    if (kind == kDelayedKind)
        Tarvik::Task::Forget(CompleteAfter(500));
    else
        Complete();
}

void ScreenClosedStage::End()
{
    if (m_OnClosed != nullptr)
        Tarvik::Ref<IWindow>(Tarvik::Cast<IWindow>(Tarvik::Ref<Tarvik::Object>(screen).Get()))
            ->remove_Hidden(m_OnClosed);
    ResetCompleted();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(IQuestScreenEvents, kGameImage, "Game", "IQuestScreenEvents")
{
    r.Method("add_QuestAction", &IQuestScreenEvents::add_QuestAction);
    r.Method("remove_QuestAction", &IQuestScreenEvents::remove_QuestAction);
}

TARVIK_REGISTER(IQuestScreenValues, kGameImage, "Game", "IQuestScreenValues")
{
    r.Method("add_QuestValue", &IQuestScreenValues::add_QuestValue);
    r.Method("remove_QuestValue", &IQuestScreenValues::remove_QuestValue);
}

TARVIK_REGISTER(MessagesClosedStage, kGameImage, "Game", "MessagesClosedStage")
{
    r.Constructor<>();
    r.Constructor<Zorva::Kits::SignalBus*, QuestMessageSet*, int32_t>();
    r.Field("signalBus", &MessagesClosedStage::signalBus);
    r.Field("target", &MessagesClosedStage::target);
    r.Field("count", &MessagesClosedStage::count);
    r.Method("OnMessagesClosed", &MessagesClosedStage::OnMessagesClosed);
}

TARVIK_REGISTER(ScreenValueStage, kGameImage, "Game", "ScreenValueStage")
{
    r.Constructor<>();
    r.Field("source", &ScreenValueStage::source);
    r.Field("passive", &ScreenValueStage::passive);
    r.Field("target", &ScreenValueStage::target);
    r.Method("OnValue", &ScreenValueStage::OnValue);
}

TARVIK_REGISTER(BoosterPickStage, kGameImage, "Game", "BoosterPickStage")
{
    r.Constructor<>();
    r.Field("signalBus", &BoosterPickStage::signalBus);
    r.Field("itemType", &BoosterPickStage::itemType);
    r.Method("OnBoosterState", &BoosterPickStage::OnBoosterState);
}

TARVIK_REGISTER(BoosterPhaseStage, kGameImage, "Game", "BoosterPhaseStage")
{
    r.Constructor<>();
    r.Field("signalBus", &BoosterPhaseStage::signalBus);
    r.Field("itemType", &BoosterPhaseStage::itemType);
    r.Field("delayMs", &BoosterPhaseStage::delayMs);
    r.Field("phaseTarget", &BoosterPhaseStage::phaseTarget);
    r.Field("armed", &BoosterPhaseStage::armed);
    r.Method("OnBoosterUsed", &BoosterPhaseStage::OnBoosterUsed);
    r.Method("OnPhase", &BoosterPhaseStage::OnPhase);
}

TARVIK_REGISTER(MatchSizeStage, kGameImage, "Game", "MatchSizeStage")
{
    // Built this way the stage has null delegates and no guide subscription, as those come from
    // the three-argument constructor.
    r.Constructor<>();
    r.Field("signalBus", &MatchSizeStage::signalBus);
    r.Field("targetCellCount", &MatchSizeStage::targetCellCount);
    r.Field("armed", &MatchSizeStage::armed);
    r.Method("OnMatchGroup", &MatchSizeStage::OnMatchGroup);
    r.Method("OnGuide", &MatchSizeStage::OnGuide);
}

TARVIK_REGISTER(BoosterUseStage, kGameImage, "Game", "BoosterUseStage")
{
    r.Constructor<>();
    r.Field("signalBus", &BoosterUseStage::signalBus);
    r.Field("itemType", &BoosterUseStage::itemType);
    r.Field("delayMs", &BoosterUseStage::delayMs);
    r.Method("OnBoosterUsed", &BoosterUseStage::OnBoosterUsed);
}

// No kind field, as get_Kind returns a fixed 5. BoosterUseStage returns 5 too, so the kind alone
// does not tell the two apart.
TARVIK_REGISTER(ScreenEventStage, kGameImage, "Game", "ScreenEventStage")
{
    r.Constructor<>();
    r.Field("screen", &ScreenEventStage::screen);
    r.Field("mode", &ScreenEventStage::mode);
    r.Method("OnOpened", &ScreenEventStage::OnOpened);
    r.Method("OnSecond", &ScreenEventStage::OnSecond);
}

TARVIK_REGISTER(ScreenActionStage, kGameImage, "Game", "ScreenActionStage")
{
    r.Constructor<>();
    r.Field("kind", &ScreenActionStage::kind);
    r.Field("source", &ScreenActionStage::source);
    r.Method("OnAction", &ScreenActionStage::OnAction);
}

TARVIK_REGISTER(ScreenModeStage, kGameImage, "Game", "ScreenModeStage")
{
    r.Constructor<>();
    r.Field("screenFlow", &ScreenModeStage::screenFlow);
    r.Field("mode", &ScreenModeStage::mode);
    r.Method("OnModeChanged", &ScreenModeStage::OnModeChanged);
}

TARVIK_REGISTER(GuideStage, kGameImage, "Game", "GuideStage")
{
    r.Constructor<>();
    r.Field("signalBus", &GuideStage::signalBus);
    r.Method("OnGuide", &GuideStage::OnGuide);
}

TARVIK_REGISTER(BoardPauseStage, kGameImage, "Game", "BoardPauseStage")
{
    r.Constructor<>();
    r.Field("signalBus", &BoardPauseStage::signalBus);
    r.Field("armed", &BoardPauseStage::armed);
    r.Method("OnBoosterState", &BoardPauseStage::OnBoosterState);
    r.Method("OnPause", &BoardPauseStage::OnPause);
}

TARVIK_REGISTER(ScreenNotifyStage, kGameImage, "Game", "ScreenNotifyStage")
{
    r.Constructor<>();
    r.Field("screen", &ScreenNotifyStage::screen);
    r.Method("OnOpened", &ScreenNotifyStage::OnOpened);
}

TARVIK_REGISTER(ScreenClosedStage, kGameImage, "Game", "ScreenClosedStage")
{
    r.Constructor<>();
    // One class serves several kinds, so the kind is data of the instance; left at 14, it
    // completes without a wait.
    r.Field("kind", &ScreenClosedStage::kind);
    r.Field("screen", &ScreenClosedStage::screen);
    r.Method("OnClosed", &ScreenClosedStage::OnClosed);
}
