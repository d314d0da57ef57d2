#pragma once
// Where a resolved move goes next: back to match resolution when a cascade left a run, to the special
// states when the battle is decided or an extra action waits, else on to the enemy and player phases. The
// states 2, 3, 5 and 8 of the state table are here too.
//
// States requested: 2 cascade, 6 special action, 7 battle decided, 5 player's turn again, 4 unit phase,
// 3 enemy phase; 8 with the turn limit's flag set (the level ends) when the cascades do not settle.

#include "game/board/config/GameSignals.h"
#include "game/board/steps/BoardStepSequence.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class BoosterChosenSignal;
class BoosterSignal;
class LevelData;
class MoveMadeSignal;
class TurnsChangedSignal;

// The battle side of the board logic.
class IBattleSide
{
    TARVIK_INTERFACE(IBattleSide)

public:
    virtual int32_t PendingAction() = 0; // non-zero: a special action waits
    virtual bool get_IsDecided() = 0;    // the battle is decided
    virtual int32_t ActionReady() = 0;   // non-zero: the waiting action can run now
    virtual void BeginAction() = 0;      // called only when both above answered non-zero

protected:
    ~IBattleSide() = default;
};

// The level's side of the battle: decided once every level-wide mission is complete, which a level without
// such missions is from its first turn. No special action of its own ever waits.
class LevelMissionSide final : public Tarvik::Object, public IBattleSide
{
    TARVIK_CLASS(LevelMissionSide, Tarvik::Object)

public:
    LevelMissionSide() = default;
    explicit LevelMissionSide(LevelData* board) : Board(board) {}

    int32_t PendingAction() override { return 0; }
    bool get_IsDecided() override;
    int32_t ActionReady() override { return 0; }
    void BeginAction() override {}

    LevelData* Board = nullptr;
};

// The battle is decided: the coin reward of the level's economy.
class BattleDecidedSignal final : public SignalBase
{
    TARVIK_CLASS(BattleDecidedSignal, SignalBase)

public:
    int32_t Coins = 0;
};

class TurnOutcomeStep final : public BoardStep
{
    TARVIK_CLASS(TurnOutcomeStep, BoardStep)

public:
    TurnOutcomeStep() = default;
    // The side is the board logic's; without one nothing is pending and the battle is never decided.
    explicit TurnOutcomeStep(LevelData* board, IBattleSide* side = nullptr);
    // The board, for the side too when it is the level's missions.
    void BeginLevel(LevelData* board) override;

    // Cascades in a row after which the board counts as never settling: the level ends (logged) as when its
    // turns ran out with no offer. Real levels settle within a handful.
    static constexpr int32_t kCascadeBound = 30;

    // Always already completed.
    Tarvik::Task* Execute() override;
    void CleanUp() override;

    // Clears the per-turn list of the cell's first spawner effect.
    static void ResetCellMarks(BoardCell* cell);

    // A booster used, or chosen: the player keeps the turn.
    void OnKeepTurn();
    // An extra-turn grant hands the turn back to the player; a move's count does not.
    void OnTurnsChanged(TurnsChangedSignal* signal);
    // The player moved.
    void OnMoveMade();

    bool FollowUp = true;
    LevelData* Board = nullptr;
    IBattleSide* Side = nullptr;
    Tarvik::Object* SideObject = nullptr; // keeps the side alive

    Tarvik::Action<>* m_KeepTurn = nullptr;
    Tarvik::Action<TurnsChangedSignal*>* m_TurnsChanged = nullptr;
    Tarvik::Action<>* m_MoveMade = nullptr;

private:
    void Request(int32_t state);

    // Cascades requested since the last other outcome.
    int32_t m_Cascades = 0;
};

BOARD_STATE_SEQUENCE(State3Sequence, 3, 4)
BOARD_STATE_SEQUENCE(State8Sequence, 8, 1)

// The player's turn: its steps run every 50 ms of board time until one of them names another state.
class State5Sequence final : public BoardStepSequence
{
    TARVIK_CLASS(State5Sequence, BoardStepSequence)

public:
    static constexpr int32_t kPollMs = 50;

    explicit State5Sequence(Tarvik::Array<BoardStep*>* steps);
    int32_t get_StateId() override { return 5; }
    int32_t get_NextState() override { return m_NextState; }
    void set_NextState(int32_t state) override { m_NextState = state; }

    Tarvik::Task* EnterAsync() override;
    Tarvik::Task* ExecuteAsync() override;
    // The poll's parts, for the state loop that goes through them itself in place of ExecuteAsync's routine:
    // one pass over the steps (StartPhase's way), and the wait after it.
    Tarvik::Task* StartPass(PhaseRun& run) { return StartPlainPhase(Phase::Execute, run); }
    Tarvik::Task* WaitAfterPass();
    void OnReport(int32_t state) { set_NextState(state); }
    void BeginLevel(Tarvik::List<BoardStep*>* steps) override
    {
        m_NextState = 2;
        BoardStepSequence::BeginLevel(steps);
    }

    int32_t m_NextState = 2;
    // The poll's last delay: only the poll awaits it, and a visit's poll has ended before the next one begins.
    Tarvik::Task* m_PollDelay = nullptr;

private:
    Tarvik::Async<> Poll();
};
} // namespace Game
