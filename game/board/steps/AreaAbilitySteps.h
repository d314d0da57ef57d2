#pragma once
// The abilities that act on a pattern of cells of the stage: the volley (one projectile per column, from
// below the board, at the lowest cell with something to hit), the cross (the chosen cell, its row and its
// column) and the blast (the 13 cells within two steps of the chosen one). The cross and the blast hand
// their marked cells to the move as one-cell match groups; the volley damages what its projectiles reach.

#include "game/board/steps/TargetedAbilityStep.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class AttackTarget;

class VolleyAbilityStep final : public TargetedAbilityStep
{
    TARVIK_CLASS(VolleyAbilityStep, TargetedAbilityStep)

public:
    // Seconds of flight per cell of distance, and the marker's nudge.
    static constexpr float kSecondsPerCell = 0.045f;

    VolleyAbilityStep() = default;
    explicit VolleyAbilityStep(LevelData* grid);
    void BeginLevel(LevelData* board) override;

    int32_t get_AbilityId() override { return 2; }
    float HitNudge(BoardCell* /*cell*/) override { return kSecondsPerCell; }
    // A barricade below the cell, or a target of the cell's own.
    bool IsValidTarget(ZorvaEngine::Vector2Int position) override;
    // Some column has a target.
    bool CanApplyAt(ZorvaEngine::Vector2Int position) override;
    Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int position) override;
    // Keeps the marked cells as the columns' targets, then the base rule.
    void OnActivated(AbilityActivated* message) override;
    // Marks the lowest valid cell of every column.
    void OnSelected() override;
    Tarvik::Task* ExecuteAsync() override;

    ZorvaEngine::Vector2 MarkerAnchor(BoardCell* cell);
    // What the projectile of the cell's column hits: the barricade below it, else the cell's own target as
    // collected; null for a barricade that cannot break (it only shows its crack).
    AttackTarget* ColumnTarget(BoardCell* cell, Tarvik::List<AttackTarget*>* targets);
    Tarvik::Task* DelayedHitAsync(BoardCell* cell, AttackTarget* target, int32_t milliseconds);

    Tarvik::List<BoardCell*>* ColumnTargets = nullptr;
    int32_t UnitPower = 0;

private:
    Tarvik::Async<> Volley();
    Tarvik::Async<> DelayedHit(BoardCell* cell, AttackTarget* target, int32_t milliseconds);
};

class CrossAbilityStep : public TargetedAbilityStep
{
    TARVIK_CLASS(CrossAbilityStep, TargetedAbilityStep)

public:
    CrossAbilityStep() = default;
    explicit CrossAbilityStep(LevelData* grid) : TargetedAbilityStep(grid) {}

    int32_t get_AbilityId() override { return 0; }
    // A plain or special coloured piece on a cell that is neither blocked nor empty.
    bool IsValidTarget(ZorvaEngine::Vector2Int position) override;
    void ApplyAt(ZorvaEngine::Vector2Int position) override;
    Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int /*position*/) override { return nullptr; }
    // Every marked cell becomes a one-cell match group of the move, from the ability (no charge refill).
    void OnActivated(AbilityActivated* message) override;
    Tarvik::Task* ExecuteAsync() override { return Tarvik::Task::get_CompletedTask(); }
};

class BlastAbilityStep final : public CrossAbilityStep
{
    TARVIK_CLASS(BlastAbilityStep, CrossAbilityStep)

public:
    BlastAbilityStep() : Offsets(MakeOffsets()) {}
    explicit BlastAbilityStep(LevelData* grid) : CrossAbilityStep(grid), Offsets(MakeOffsets()) {}

    int32_t get_AbilityId() override { return 1; }
    void OnSelected() override { SelectNearestTarget(); }
    void ApplyAt(ZorvaEngine::Vector2Int position) override;
    bool CanApplyAt(ZorvaEngine::Vector2Int position) override;

    static Tarvik::Array<ZorvaEngine::Vector2Int>* MakeOffsets();

    // The centre first, then the twelve cells around it.
    Tarvik::Array<ZorvaEngine::Vector2Int>* Offsets = nullptr;
};
} // namespace Game
