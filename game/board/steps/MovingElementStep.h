#pragma once
// Moving elements (unit id 4) walk the board after each player move: one row along the board, over gaps,
// pushing aside pieces that allow it, through paired portals, and off the board at an exit marker, where
// they take 2000 ms to leave. State 1 of the state table; it reports 1 again while an element leaves and
// once after it has gone.

#include "game/board/steps/BoardStep.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;
class MovingElementView;

class MovingElementStep final : public BoardStep
{
    TARVIK_CLASS(MovingElementStep, BoardStep)

public:
    static constexpr int32_t kMovingUnit = 4;
    static constexpr int32_t kMoveMs = 200;
    static constexpr int32_t kExitMs = 2000;

    MovingElementStep() = default;
    explicit MovingElementStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    void CleanUp() override;

    // The cell is empty, or its element is not a moving one.
    static bool AllowsOthers(BoardCell* cell);
    void MoveView(BoardCell* cell, bool instant, float x, float y);
    void SyncView(BoardCell* cell);
    // Where the cell's moving element goes this pass, or none.
    BoardCell* TryGetMoveTarget(BoardCell* w);
    void StartExit(BoardCell* cell);
    void OnMoveMade() { MovesEnabled = true; }

    LevelData* Board = nullptr;
    Tarvik::List<BoardCell*>* ExitCells = nullptr;
    bool ExitPending = false;
    bool MovesEnabled = false;
    Tarvik::List<BoardCell*>* Exiting = Tarvik::New<Tarvik::List<BoardCell*>>();
    Tarvik::Action<>* m_MoveMade = nullptr;

private:
    Tarvik::Async<> Run();
    Tarvik::Async<> MoveAsync(BoardCell* from, BoardCell* to);
    Tarvik::Async<> ExitAsync(BoardCell* cell, MovingElementView* view);
    void UsePortals(BoardCell* w);
    void Report();
};
} // namespace Game
