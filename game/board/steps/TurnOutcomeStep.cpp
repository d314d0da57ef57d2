/*
 * Decides which state follows each time the board has been resolved. Execute first looks for a run
 * and requests another cascade (2) if there is one; on a settled board it goes through the side's
 * action, the decided level, a pending extra turn, FollowUp and the phase, in that order, and
 * reports the first that applies. The signal handlers only set or clear FollowUp, which the next
 * Execute reads. State5Sequence is the waiting state: it repeats its steps with a pause between
 * passes until one of them leads to another next state.
 */
#include "game/board/steps/TurnOutcomeStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/StageGrid.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/MetaSignals.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

bool LevelMissionSide::get_IsDecided()
{
    return Tarvik::Ref<LevelData>(Board)->AreLevelMissionsComplete();
}

TurnOutcomeStep::TurnOutcomeStep(LevelData* board, IBattleSide* side) : Board(board), Side(side)
{
    // The side is also kept as an object, which BeginLevel needs to recognise a LevelMissionSide
    // and give it the new board.
    if (side != nullptr)
        SideObject = Tarvik::AsObject(side);
    m_KeepTurn = Tarvik::Action<>::Create(this, &TurnOutcomeStep::OnKeepTurn);
    m_TurnsChanged = Tarvik::Action<TurnsChangedSignal*>::Create(this, &TurnOutcomeStep::OnTurnsChanged);
    m_MoveMade = Tarvik::Action<>::Create(this, &TurnOutcomeStep::OnMoveMade);
    SignalBus->Subscribe<BoosterChosenSignal>(m_KeepTurn);
    SignalBus->Subscribe<BoosterSignal>(m_KeepTurn);
    SignalBus->Subscribe<TurnsChangedSignal>(m_TurnsChanged);
    SignalBus->Subscribe<MoveMadeSignal>(m_MoveMade);
}

void TurnOutcomeStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    // A level starts as if the follow-up were due, so its first settled pass leads to state 5
    // unless an earlier rule applies.
    FollowUp = true;
    m_Cascades = 0;
    Board = board;
    if (auto* missions = Tarvik::As<LevelMissionSide>(SideObject))
        missions->Board = board;
    SignalBus->Subscribe<BoosterChosenSignal>(m_KeepTurn);
    SignalBus->Subscribe<BoosterSignal>(m_KeepTurn);
    SignalBus->Subscribe<TurnsChangedSignal>(m_TurnsChanged);
    SignalBus->Subscribe<MoveMadeSignal>(m_MoveMade);
}

void TurnOutcomeStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<BoosterChosenSignal>(m_KeepTurn);
    SignalBus->Unsubscribe<BoosterSignal>(m_KeepTurn);
    SignalBus->Unsubscribe<TurnsChangedSignal>(m_TurnsChanged);
    SignalBus->Unsubscribe<MoveMadeSignal>(m_MoveMade);
}

// Serves both booster signals: after a booster the next settled pass can return to state 5 without
// going through 3 and 4.
void TurnOutcomeStep::OnKeepTurn()
{
    FollowUp = true;
}

void TurnOutcomeStep::OnTurnsChanged(TurnsChangedSignal* signal)
{
    // The change sent for a spent turn is not marked as granted and must leave FollowUp alone, or
    // it would undo what OnMoveMade does.
    if (Tarvik::Ref<TurnsChangedSignal>(signal)->Granted)
        FollowUp = true;
}

void TurnOutcomeStep::OnMoveMade()
{
    FollowUp = false;
}

// Empties the list of the cell's first spawner effect and stops there.
void TurnOutcomeStep::ResetCellMarks(BoardCell* cell)
{
    for (CellEffectBase* effect : *Tarvik::Ref<BoardCell>(cell)->get_Effects())
        if (auto* spawner = Tarvik::As<SpawnerEffect>(effect))
        {
            Tarvik::Ref<Tarvik::List<int32_t>>(spawner->Spawned)->Clear();
            return;
        }
}

void TurnOutcomeStep::Request(int32_t state)
{
    // Counts cascades in a row: the requests 2, 2, 3 give 1, 2, 0. The count is stored before the
    // report, so whatever the callback starts already sees the new value.
    m_Cascades = state == 2 ? m_Cascades + 1 : 0;
    Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(state);
}

Tarvik::Task* TurnOutcomeStep::Execute()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    // Resetting the marks changes nothing the run test reads: the stage is read into the grid once.
    StageGrid& grid = StageGrid::Fill(board);
    grid.Runs();
    // The walk goes in record order up to the first run and resets the marks of every cell on the way. Only a
    // cell's effects hold marks; most cells have none, and the grid knows which (a cell the map lacks raises,
    // as reading its effects would).
    const int32_t count = grid.Width() * grid.Height();
    const int32_t firstRun = grid.NextRun(0);
    constexpr uint8_t kMarked = StageGrid::kAbsent | StageGrid::kEffects;
    // Both bounds are needed. With 81 cells and the first run at 20, marked cells from 0 to 20 are
    // reset and later ones keep their marks; with no run the walk ends at the cell count.
    for (int32_t at = grid.NextSpot(0, kMarked); at <= firstRun && at < count; at = grid.NextSpot(at + 1, kMarked))
        ResetCellMarks(grid.CellAt(at));
    if (firstRun < count)
    {
        if (m_Cascades < kCascadeBound)
        {
            Request(2);
            return Tarvik::Task::get_CompletedTask();
        }
        // Every refill matches again: the level ends on the out-of-turns path, with no offer.
        ZorvaEngine::Debug::LogError(Tarvik::String::New(
            ("The board has not settled after " + std::to_string(kCascadeBound) + " cascades; the level ends")
                .c_str()));
        // OutOfTurnsStep does nothing in its Execute unless this flag is set, so it has to be set
        // before state 8 is requested, even if turns are left.
        Tarvik::Ref<TurnLimit>(board->Turns)->Flag = true;
        Request(8);
        return Tarvik::Task::get_CompletedTask();
    }

    if (Side != nullptr && Side->PendingAction() != 0 && Side->ActionReady() != 0)
    {
        Side->BeginAction();
        Request(6);
        // Makes state 5 due on a later settled pass, once the side's action has been played.
        FollowUp = true;
        return Tarvik::Task::get_CompletedTask();
    }

    const bool decided = Side != nullptr && Side->get_IsDecided();
    BattleProgress* progress = Tarvik::Ref<BattleProgress>(board->get_Runtime()).operator->();
    if (decided)
    {
        // FastMode also guards the announcement: once it is set, further decided passes request 7
        // without firing the signal again.
        if (!progress->FastMode)
        {
            auto* signal = Tarvik::New<BattleDecidedSignal>();
            // A level started without an economy entry pays nothing, as its end does.
            signal->Coins = progress->Economy != nullptr ? progress->Economy->CoinReward : 0;
            SignalBus->Fire(signal);
            progress->FastMode = true;
        }
        Request(7);
    }
    else if (progress->ExtraTurnPending)
    {
        Request(6);
        // Used up by this request, so one pending extra turn leads to state 6 once.
        progress->ExtraTurnPending = false;
    }
    else if (FollowUp)
    {
        Request(5);
        FollowUp = false;
        progress->Phase = 0;
    }
    else if (progress->Phase == 2)
    {
        // The board's own turn comes next, and FollowUp makes state 5 due after it. After a move,
        // phase 0 requests 3 and sets phase 1; a settled pass that finds phase 2 requests 4, and
        // the one after that requests 5.
        FollowUp = true;
        progress->Phase = 0;
        Request(4);
    }
    else
    {
        progress->Phase = 1;
        Request(3);
    }
    return Tarvik::Task::get_CompletedTask();
}

State5Sequence::State5Sequence(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps)
{
    auto* callback = Tarvik::Action<int32_t>::Create(this, &State5Sequence::OnReport);
    // Replaces the completion callback of every step, so their reports reach this sequence.
    for (BoardStep* step : *get_Steps())
        step->set_OnCompleted(callback);
}

Tarvik::Task* State5Sequence::EnterAsync()
{
    // Poll runs while the next state is 5, so a choice left from the last visit would end it
    // before its first pass.
    set_NextState(5);
    return BoardStepSequence::EnterAsync();
}

Tarvik::Task* State5Sequence::ExecuteAsync()
{
    return Poll();
}

Tarvik::Task* State5Sequence::WaitAfterPass()
{
    // Restarts the delay held in m_PollDelay, which is possible because Poll is its one awaiter
    // and has finished with the previous wait.
    return BoardDelay::WaitAgain(m_PollDelay, kPollMs);
}

Tarvik::Async<> State5Sequence::Poll()
{
    // Each pass that waits goes on from its end as a routine of the pass would have resumed this one; the poll's
    // delay is awaited here alone, visit after visit, so the one before starts again.
    PhaseRun run;
    while (get_NextState() == 5)
    {
        Tarvik::Task* pass = StartPlainPhase(Phase::Execute, run);
        // A pass that has to wait is driven from here: each returned task is awaited and
        // ContinuePhase gives the next, until it returns null. A failure is raised only after the
        // run has been ended.
        if (run.driving)
        {
            do
                co_await run.Through.Await(pass);
            while ((pass = ContinuePhase(run, pass)) != nullptr);
            co_await run.Through.End();
            run.ThrowIfFailed();
        }
        else
            co_await pass;
        // The pause also follows the pass in which a step chose another state, so the sequence
        // leaves one poll interval after that pass.
        co_await WaitAfterPass();
    }
}

TARVIK_REGISTER(IBattleSide, kGameImage, "Game", "IBattleSide")
{
    r.Method("PendingAction", &IBattleSide::PendingAction);
    r.Method("get_IsDecided", &IBattleSide::get_IsDecided);
    r.Method("ActionReady", &IBattleSide::ActionReady);
    r.Method("BeginAction", &IBattleSide::BeginAction);
}

TARVIK_REGISTER(LevelMissionSide, kGameImage, "Game", "LevelMissionSide")
{
    r.Implements<IBattleSide>();
    r.Field("Board", &LevelMissionSide::Board);
    r.Method("get_IsDecided", &LevelMissionSide::get_IsDecided);
}

TARVIK_REGISTER(BattleDecidedSignal, kGameImage, "Game", "BattleDecidedSignal")
{
    r.Field("Coins", &BattleDecidedSignal::Coins);
}

TARVIK_REGISTER(TurnOutcomeStep, kGameImage, "Game", "TurnOutcomeStep")
{
    r.Field("FollowUp", &TurnOutcomeStep::FollowUp);
    r.Field("Board", &TurnOutcomeStep::Board);
    r.Field("SideObject", &TurnOutcomeStep::SideObject);
    r.Field("keepTurn", &TurnOutcomeStep::m_KeepTurn);
    r.Field("turnsChanged", &TurnOutcomeStep::m_TurnsChanged);
    r.Field("moveMade", &TurnOutcomeStep::m_MoveMade);
    r.Method("Execute", &TurnOutcomeStep::Execute);
    r.Method("ResetCellMarks", &TurnOutcomeStep::ResetCellMarks);
}

TARVIK_REGISTER(State3Sequence, kGameImage, "Game", "State3Sequence") {}
TARVIK_REGISTER(State5Sequence, kGameImage, "Game", "State5Sequence") {}
TARVIK_REGISTER(State8Sequence, kGameImage, "Game", "State8Sequence") {}
