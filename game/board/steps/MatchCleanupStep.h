#pragma once
// Tidies the board after a move and after the visible zone moved on. The move's clean-up clears every swap
// mark, removes spent kind-12 pieces, records how many cells the move matched, empties the move's groups and
// announces a decided level (unless muted). The zone's clean-up announces the rows left ahead and clears
// every cell the zone has left behind, one row at a time.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;

class MatchCleanupStep final : public BoardStep
{
    TARVIK_CLASS(MatchCleanupStep, BoardStep)

public:
    MatchCleanupStep() = default;
    explicit MatchCleanupStep(LevelData* board) : Board(board) {}
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    // Hands the cell's element view back to the pool and empties the cell.
    static void ReleaseElement(LevelData* board, BoardCell* cell);

    LevelData* Board = nullptr;
};

class ZoneShiftCleanupStep final : public BoardStep
{
    TARVIK_CLASS(ZoneShiftCleanupStep, BoardStep)

public:
    static constexpr int32_t kKeptKind = 8;

    ZoneShiftCleanupStep() = default;
    explicit ZoneShiftCleanupStep(LevelData* board) : Board(board) {}
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Exit() override;

    LevelData* Board = nullptr;

private:
    void ClearCell(BoardCell* cell);
};
} // namespace Game
