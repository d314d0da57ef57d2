#pragma once
// Keeps the board playable at the start of each player turn: when no swap of two neighbours would make a
// line, the movable standard pieces are shuffled (an announcement, a pause, a half-second glide of every
// piece to its new cell, a pause) and the board resolves; when no shuffle can help, or 20 reshuffles find
// no move, the level ends as out of moves. The tutorial's board is never shuffled.

#include "game/board/model/MoveFinder.h"
#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

namespace Game
{
class BoardCell;
class LevelData;
class TurnLimit;

class ShuffleStep final : public BoardStep
{
    TARVIK_CLASS(ShuffleStep, BoardStep)

public:
    static constexpr int32_t kPauseMs = 500;
    static constexpr float kGlideSeconds = 0.5f;
    static constexpr int32_t kMaxShuffles = 20;

    ShuffleStep() = default;
    ShuffleStep(LevelData* board, TurnLimit* model);
    // The board and its turn limit, as the table makes it.
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;
    Tarvik::Task* Exit() override;

    void OnRearm();
    Tarvik::List<BoardCell*>* CollectShuffleCells();
    bool BoardHasRun();
    bool CanShuffleHelp();

    LevelData* Board = nullptr;
    TurnLimit* Model = nullptr;
    bool FreeMatchPending = true;
    // A move was found in this visit of the input state.
    bool MoveKnown = false;
    Tarvik::List<PossibleMove>* PossibleMatches = nullptr;
    Tarvik::Action<>* m_OnRearm = nullptr;

private:
    Tarvik::Async<> CheckBoard();
    // Shuffles until a move exists; false when the bound ran out first (nothing glides then).
    bool ShufflePieces();
    Tarvik::Async<> Glide();
    void OutOfMoves();
    void Request(int32_t state);
    // Lists the cells whose pieces a shuffle trades, in stage order, into the list given.
    void FillShuffleCells(Tarvik::List<BoardCell*>* cells);
    // The shuffle's own list of those cells, filled again at each use.
    Tarvik::List<BoardCell*>* KeptShuffleCells();

    Tarvik::List<BoardCell*>* m_ShuffleCells = nullptr;
    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
