#pragma once
// Finds the player's best swap when the turn opens: the longest line a swap would make, then the higher
// level, then the line lying higher on the board (the larger sum of rows). The move is kept in the battle's
// progress and the views of the line and of the piece in the cell the mover would enter are marked until
// the turn's state ends or the turn is re-armed.

#include "game/board/config/BattleRecords.h"
#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"

namespace Game
{
class BoardCell;
class ElementBase;
class ElementView;
class LevelData;
class StageGrid;

// The measures two candidate lines are compared by.
struct LineRank
{
    int32_t Length = 0;
    int32_t Level = 0;
    int32_t RowSum = 0;
};

// The best trial swap so far: record o moved into record n at (row, column), and the chained records on either
// side of n along its row and its column once moved (a side of fewer than two in all holds no run).
struct HintTrial
{
    LineRank rank;
    int32_t o = -1;
    int32_t n = -1;
    int32_t row = 0;
    int32_t column = 0;
    int32_t left = 0;
    int32_t right = 0;
    int32_t below = 0;
    int32_t above = 0;
};

class BestMoveHintStep final : public BoardStep
{
    TARVIK_CLASS(BestMoveHintStep, BoardStep)

public:
    BestMoveHintStep() = default;
    explicit BestMoveHintStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;
    Tarvik::Task* Exit() override;

    void Compute();
    void Clear();

    Tarvik::List<ElementView*>* MarkedViews = nullptr;
    Tarvik::List<ElementBase*>* GroupElements = nullptr;
    LevelData* Board = nullptr;
    bool Computed = false;
    HintMove Move{};
    Tarvik::Action<>* m_OnRearm = nullptr;

private:
    // The trial swap of o with n, at (row, column): made, measured against the best so far and undone.
    [[gnu::always_inline]] static inline void TrySwap(StageGrid& grid, int32_t o, int32_t n, int32_t row,
                                                      int32_t column, HintTrial& best);
};
} // namespace Game
