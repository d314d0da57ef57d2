#pragma once
// Turns the move's match groups into requests for special elements: where each special appears, of which
// kind and with which colour. Four cells ask for kind 1, five for kind 2, six for kind 1 with more of kind 1
// around the special's cell, seven the same with kind 2, eight or more for one of kind 1. Where cells of a
// group carry a locking overlay, only the straight runs through the group's pivot count. Creating the
// elements is the special spawn step's work.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Task.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;
class MatchGroup;
class SpecialSpawn;

class BoardResolver final : public BoardStep
{
    TARVIK_CLASS(BoardResolver, BoardStep)

public:
    BoardResolver() = default;
    explicit BoardResolver(LevelData* board);

    // Every group of the move in order; completes at once.
    Tarvik::Task* Execute() override;

    void ProcessGroup(MatchGroup* group);
    void AddSpecial(Tarvik::List<BoardCell*>* cells, BoardCell* origin);
    void AddNeighbourSpawns(Tarvik::List<BoardCell*>* cells, BoardCell* cell, SpecialSpawn* spawn);
    void SplitRowsColumns(Tarvik::List<BoardCell*>* cells, BoardCell* origin);
    // The first stretch of three or more adjacent cells of the sorted cells, or the last shorter one.
    static Tarvik::List<BoardCell*>* FirstRun(Tarvik::List<BoardCell*>* sorted);

    LevelData* Board = nullptr;
    // Down, left, up, right.
    Tarvik::Array<ZorvaEngine::Vector2Int>* Directions = nullptr;

private:
    void CollectRun(Tarvik::List<BoardCell*>* cells, BoardCell* origin, bool byRow, Tarvik::List<BoardCell*>* result);
    Tarvik::List<SpecialSpawn*>* Spawns();
};
} // namespace Game
