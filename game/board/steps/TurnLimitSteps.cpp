/*
 * Keeps the turn count current from the board's signals and ends the level when it cannot go on.
 * Moves and grants change the shared TurnLimit and are announced again as TurnsChangedSignal,
 * while TurnsLeftStep reads the same object and reports state 8 when it is used up. OutOfTurnsStep
 * acts on the limit's Flag, not on the count: it takes its lock, fires OutOfTurnsSignal, waits for
 * the release and reports 9.
 */
#include "game/board/steps/TurnLimitSteps.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/MetaSignals.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

Tarvik::Task* TurnsLeftStep::Execute()
{
    // The count may be below zero, since a move subtracts one without a floor.
    if (Tarvik::Ref<TurnLimit>(Limit)->Turns <= 0)
        Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(8);
    return Tarvik::Task::get_CompletedTask();
}

OutOfTurnsStep::OutOfTurnsStep(LevelData* board) : Board(board)
{
    m_Release = Tarvik::Action<>::Create(this, &OutOfTurnsStep::OnLockReleased);
    m_MoveMade = Tarvik::Action<>::Create(this, &OutOfTurnsStep::OnMoveMade);
    m_Granted = Tarvik::Action<TurnsGrantedSignal*>::Create(this, &OutOfTurnsStep::OnTurnsGranted);
    SignalBus->Subscribe<ScreenNoticeSignal>(m_Release);
    SignalBus->Subscribe<MoveMadeSignal>(m_MoveMade);
    SignalBus->Subscribe<TurnsGrantedSignal>(m_Granted);
}

void OutOfTurnsStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    // A new counter for each level, so holds left from the one before do not carry over.
    Lock = Tarvik::New<LockCounter>();
    Board = board;
    SignalBus->Subscribe<ScreenNoticeSignal>(m_Release);
    SignalBus->Subscribe<MoveMadeSignal>(m_MoveMade);
    SignalBus->Subscribe<TurnsGrantedSignal>(m_Granted);
}

void OutOfTurnsStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<ScreenNoticeSignal>(m_Release);
    SignalBus->Unsubscribe<MoveMadeSignal>(m_MoveMade);
    SignalBus->Unsubscribe<TurnsGrantedSignal>(m_Granted);
}

TurnLimit* OutOfTurnsStep::Limit()
{
    // Read through the board on each call, so it follows the board that BeginLevel sets.
    return Tarvik::Ref<TurnLimit>(Tarvik::Ref<LevelData>(Board)->Turns).operator->();
}

// TurnOutcomeStep listens to this signal and sets its FollowUp only when it is marked as granted.
void OutOfTurnsStep::FireTurnsChanged(bool granted)
{
    auto* signal = Tarvik::New<TurnsChangedSignal>();
    signal->set_TurnsLeft(Limit()->Turns);
    signal->set_Granted(granted);
    SignalBus->Fire(signal);
}

void OutOfTurnsStep::OnLockReleased()
{
    Lock->Release();
}

void OutOfTurnsStep::OnMoveMade()
{
    Limit()->Turns -= 1;
    FireTurnsChanged(false);
}

void OutOfTurnsStep::OnTurnsGranted(TurnsGrantedSignal* grant)
{
    TurnsGrantedSignal* g = Tarvik::Ref<TurnsGrantedSignal>(grant).operator->();
    TurnLimit* limit = Limit();
    // The turns count at once and only the announcement waits. With 0 left and 5 granted the limit
    // holds 5 immediately; a move during the delay makes it 4, and 4 is then announced.
    limit->Turns += g->Turns;
    if (g->CountsAsOffer)
        limit->OffersTaken += 1;
    Grant(g->DelayMs);
}

Tarvik::Async<> OutOfTurnsStep::Grant(int32_t delayMs)
{
    co_await BoardDelay::Wait(delayMs);
    FireTurnsChanged(true);
}

Tarvik::Task* OutOfTurnsStep::Execute()
{
    if (!Limit()->Flag)
        return Tarvik::Task::get_CompletedTask();
    return Run();
}

Tarvik::Async<> OutOfTurnsStep::Run()
{
    // Taken before the signal is fired, so a release made while the signal is being handled finds
    // the hold in place.
    Lock->Acquire();
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    BattleProgress* progress = Tarvik::Ref<BattleProgress>(board->get_Runtime()).operator->();
    Tarvik::Ref<Tarvik::Dictionary<int32_t, Tarvik::Object*>>(progress->StateTable)->Clear();

    auto* signal = Tarvik::New<OutOfTurnsSignal>();
    signal->Stage = board->CurrentStage;
    LevelEconomy* economy = progress->Economy;
    // Without an economy entry the signal keeps its own initial cost and reward.
    if (economy != nullptr)
    {
        signal->EnergyCost = economy->EnergyCost;
        signal->CoinReward = economy->CoinReward;
    }
    signal->Flag = false;
    signal->Missions = board->get_ActiveMissions();
    SignalBus->Fire(signal);

    co_await Lock->get_Notifier();
    Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(kLevelOverState);
}

void TurnsLeftStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    // Replaces the limit given to the constructor, so the step reads the same object that
    // OutOfTurnsStep changes.
    Limit = Tarvik::Ref<LevelData>(board)->Turns;
}

TARVIK_REGISTER(TurnsLeftStep, kGameImage, "Game", "TurnsLeftStep")
{
    r.Field("Limit", &TurnsLeftStep::Limit);
    r.Method("Execute", &TurnsLeftStep::Execute);
}

TARVIK_REGISTER(OutOfTurnsStep, kGameImage, "Game", "OutOfTurnsStep")
{
    r.Field("Lock", &OutOfTurnsStep::Lock);
    r.Field("Board", &OutOfTurnsStep::Board);
    r.Field("release", &OutOfTurnsStep::m_Release);
    r.Field("moveMade", &OutOfTurnsStep::m_MoveMade);
    r.Field("granted", &OutOfTurnsStep::m_Granted);
    r.Method("Execute", &OutOfTurnsStep::Execute);
}
