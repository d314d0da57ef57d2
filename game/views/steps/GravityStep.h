#pragma once
// The first step of the settle state: every element that can fall moves to its fall target in the model,
// pass after pass, until a pass moves nothing. Moving elements (kind 4) go first in every pass, then the
// grid from the bottom row up. Views are left to the fall animation. Names state 1 again when something
// fell, 3 when nothing did, and 7 once the level is over. Level files set each cell's gravity, so falls can
// run in a circle: a visit whose runs keep moving longer than any fall on the board could take stops
// asking for another pass, and the board is taken as it stands.

#include "game/board/model/FallRules.h"
#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"

namespace Game
{
class GravityStep final : public BoardStep
{
    TARVIK_CLASS(GravityStep, BoardStep)

public:
    static constexpr int32_t kHeavyUnit = 4;
    static constexpr const char* kRestlessLine =
        "The board's falls do not come to rest; the board is taken as it stands.";

    GravityStep() = default;
    explicit GravityStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Enter() override;
    Tarvik::Task* Execute() override;
    // One pass over the heavy cells, then the grid; true when an element moved.
    bool FallPass();

    // A cell of the map in pass order (bottom row first, each row from the left) with its cells below, and
    // the same three again for the settled test, which reads them without a branch: the cell itself stands in
    // where the map has none, and `present` says which are real (bit 0 the cell below, 1 and 2 the sides).
    // `belowPlace` is the place of the cell below in pass order (-1 where the map has none).
    struct PassCell
    {
        BoardCell* cell;
        FallRules::Below below;
        BoardCell* read[3];
        uint32_t present;
        int32_t belowPlace;
    };

    LevelData* Board = nullptr;
    Tarvik::List<BoardCell*>* HeavyCells = nullptr;
    bool Moved = false;
    int32_t MovingRuns = 0; // the runs of this visit that moved something

private:
    bool RunPass(const FallRules::Pass& pass);
    bool TryFall(const FallRules::Pass& pass, BoardCell* cell);
    // The element of cell moves into target, reserved for this pass; false, moving nothing, when target lies
    // below the stage in play. The places of both in pass order, where the caller took them from the pass list.
    bool FallInto(const FallRules::Pass& pass, BoardCell* cell, BoardCell* target, int32_t from = -1,
                  int32_t to = -1);
    void Request(int32_t state);
};
} // namespace Game
