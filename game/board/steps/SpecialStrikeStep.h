#pragma once
// The attack pass at the pace of special pieces: matched standard pieces attack as usual, and every matched
// special piece strikes up to three targets drawn with the level's target weights. Attacks start 300 ms
// apart; once a special struck, the board hears of it.

#include "game/board/steps/UnitAttackStep.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>
#include <vector>

namespace Game
{
class AttackTarget;
class BoardCell;
class LevelData;

class SpecialStrikeStep final : public UnitAttackStep
{
    TARVIK_CLASS(SpecialStrikeStep, UnitAttackStep)

public:
    static constexpr int32_t kStepDelayMs = 150;
    static constexpr int32_t kStrikesPerSpecial = 3;

    // One row of the level's target weights: the target kind, the subject's id, its share of 100 and
    // whether the share stays when other rows drop out.
    struct Entry
    {
        int32_t Category;
        int32_t Id;
        float Weight;
        bool Fixed;
    };

    SpecialStrikeStep() = default;
    explicit SpecialStrikeStep(LevelData* board) : UnitAttackStep(board) {}
    void BeginLevel(LevelData* board) override;

    int32_t AttackDurationMs() override { return kStepDelayMs; }
    Tarvik::Task* Execute() override;
    void PrepareAttack(BoardCell* cell, int32_t index, int32_t power) override;
    int32_t TrackStartMs() override { return 2 * kStepDelayMs; }

    // A weighted draw over the target kinds; the first possible target when every kind came up empty; none
    // without any possible target.
    AttackTarget* ChooseTarget(ZorvaEngine::Vector2Int source, int32_t colour);
    // ChooseTarget's draw among the search's targets: the place of the chosen one, -1 without any.
    int32_t Choose(const TargetSearch& candidates);
    // A draw among the targets of the entry's kind and id, in their order: the place of the one drawn, or -1.
    static int32_t PickInCategory(const Entry& entry, const TargetSearch& candidates);
    // The level's target weights without the rows of no weight, in their order.
    void FillEntries(std::vector<Entry>& entries);

    bool Struck = false;
};
} // namespace Game
