#pragma once
// Finds the move's matches, largest shapes first, and records each as a match group in the battle's list:
// a cell claimed by a larger shape is never taken by a smaller one. The group's pivot is the cell a special
// may appear on: the shape's own pivot, or the first swapped cell of the group. Every matched cell then shows
// a match effect, kept until the state's exit, and one match sound plays. The scan is plain loops with list
// searches over the stage grid.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Task.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
struct Vector2Int;
}

namespace Game
{
class BoardCell;
class LevelData;
class MatchGroup;
class StageGrid;
class UnitView;

class MatchShapeStep final : public BoardStep
{
    TARVIK_CLASS(MatchShapeStep, BoardStep)

public:
    static constexpr const char* kEffectPrefix = "Effects/";
    static constexpr const char* kSmallMatchEffect = "MatchSmall";
    static constexpr const char* kLargeMatchEffect = "MatchLarge";
    static constexpr const char* kMatchSound = "Match";
    static constexpr const char* kLargeMatchSound = "MatchLarge";

    MatchShapeStep() = default;
    explicit MatchShapeStep(LevelData* board) : Board(board) {}
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    // The resolution is over: the match effects go back to the pool.
    Tarvik::Task* Exit() override;

    // The scan without the effects and the sound.
    void FindGroups();
    // Sizes outside 3 to 7 do nothing; true when a group was registered.
    bool TryShape(int32_t size, BoardCell* cell);
    // The line of count cells from start in the direction into the target list (true on success).
    bool CollectLine(int32_t count, BoardCell* start, ZorvaEngine::Vector2Int direction,
                     Tarvik::List<BoardCell*>*& target);
    void RegisterGroup(int32_t pivotIndex, Tarvik::List<BoardCell*>* cells);

    LevelData* Board = nullptr;
    Tarvik::List<BoardCell*>* Primary = Tarvik::New<Tarvik::List<BoardCell*>>();
    Tarvik::List<BoardCell*>* Secondary = Tarvik::New<Tarvik::List<BoardCell*>>();
    // The match effects shown since the state began; made with the first.
    Tarvik::List<UnitView*>* Effects = nullptr;

private:
    bool InAnyGroup(BoardCell* cell);
    // Marks the group's stage cells in the scan's grid.
    void MarkGrouped(MatchGroup* group);
    // BoardQueries::CanChain of the neighbours (b one step from a), read from the stage grid during a scan.
    bool Chained(BoardCell* a, BoardCell* b, ZorvaEngine::Vector2Int step);
    BoardCell* NeighbourOf(BoardCell* cell, ZorvaEngine::Vector2Int direction);
    bool TryShape3(BoardCell* c, int32_t length);
    bool TryShape5(BoardCell* c);
    bool TryShape6(BoardCell* c);
    bool TryShape7(BoardCell* c);
    bool PlusWithLongArm();
    void ShowEffects();

    // The grid FindGroups filled, while it scans; outside a scan the shapes read the cells.
    StageGrid* m_Grid = nullptr;
};
} // namespace Game
