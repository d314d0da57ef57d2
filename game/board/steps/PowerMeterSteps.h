#pragma once
// The power meter over a move: the queue step takes the move's groups of four or more cells (never the
// groups abilities and specials make), the effect step flies a charge from each of their cells to the meter
// and adds their charge, and the colour sweep, the meter's own ability, clears every piece of one colour as
// one group of the move and empties the meter.

#include "game/board/steps/TargetedAbilityStep.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class CbSettings;

class ChargeGroupQueueStep final : public BoardStep
{
    TARVIK_CLASS(ChargeGroupQueueStep, BoardStep)

public:
    ChargeGroupQueueStep() = default;
    explicit ChargeGroupQueueStep(LevelData* grid) : Grid(grid) {}
    void BeginLevel(LevelData* board) override;

    // Queues the groups as the meter's items: kind the cell count, power the tier.
    Tarvik::Task* Execute() override;

    LevelData* Grid = nullptr;
};

class ChargeEffectStep final : public BoardStep
{
    TARVIK_CLASS(ChargeEffectStep, BoardStep)

public:
    static constexpr float kFlightSeconds = 0.4f;

    ChargeEffectStep() = default;
    explicit ChargeEffectStep(LevelData* grid) : Grid(grid) {}
    void BeginLevel(LevelData* board) override;

    // Unless the sweep plays or the battle is decided: the effects, 400 ms, the charge and its signals. The
    // queue is emptied in any case, so a move's groups never charge a later move.
    Tarvik::Task* Execute() override;
    void Enable() override;
    void Disable() override;
    bool get_IsAvailable();

    LevelData* Grid = nullptr;

private:
    Tarvik::Async<> Charge();

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};

class ColorSweepStep final : public TargetedAbilityStep
{
    TARVIK_CLASS(ColorSweepStep, TargetedAbilityStep)

public:
    // The meter's ability has no booster of its own: the placeholder kind.
    static constexpr int32_t kAbilityId = -1;

    ColorSweepStep() = default;
    explicit ColorSweepStep(LevelData* grid);
    void BeginLevel(LevelData* board) override;

    int32_t get_AbilityId() override { return kAbilityId; }
    // Selects the colour of the first plain piece without overlays; with none, a hidden, inapplicable preview.
    void OnSelected() override;
    // Marks every piece of the colour at the position that no overlay blocks, rows then columns.
    void ApplyAt(ZorvaEngine::Vector2Int position) override;
    bool IsValidTarget(ZorvaEngine::Vector2Int position) override;
    Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int /*position*/) override { return nullptr; }
    // Hands the selection to the meter and empties the meter.
    Tarvik::Task* ExecuteAsync() override;
    Tarvik::Task* Enter() override;
    // The charged run, then the sweep: the meter's cells become one group of the move.
    Tarvik::Task* RunChargedAsync() override;

    void ResetMeter();
    void AnimateCell(BoardCell* cell);
    CbSettings* Meter();

    Tarvik::List<BoardCell*>* Selection = nullptr;

private:
    Tarvik::Async<> Sweep();
};
} // namespace Game
