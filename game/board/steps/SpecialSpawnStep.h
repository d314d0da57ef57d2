#pragma once
// Puts the special elements the match resolver asked for on the board: each a kind-9 piece of the asked
// colour carrying a special feature of the asked kind, with its view at the cell; then clears the requests
// and pauses. A second request for one cell replaces the element made by the first.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class LevelData;
class SpecialSpawn;

class SpecialSpawnStep final : public BoardStep
{
    TARVIK_CLASS(SpecialSpawnStep, BoardStep)

public:
    static constexpr int32_t kPauseMs = 200;
    static constexpr int32_t kSpecialElementKind = 9;

    SpecialSpawnStep() = default;
    explicit SpecialSpawnStep(LevelData* board) : Board(board) {}

    // Always pauses, also with no request.
    Tarvik::Task* Execute() override;
    void CreateSpecial(BoardCell* cell, SpecialSpawn* spawn);

    LevelData* Board = nullptr;

private:
    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
