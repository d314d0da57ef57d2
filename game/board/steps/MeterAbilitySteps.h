#pragma once
// The abilities that leave the board's pieces in place: the meter boost (an effect at the focus cell, then
// the power meter rises by 0.5075 of its maximum) and the status sweeps, which give every coloured piece of
// one side of the colours a status for 3 turns: colours 3, 4 and 5 (the status sweep) or 1, 2 and 6 (the
// plain ability).

#include "game/board/steps/TargetedAbilityStep.h"

#include <cstdint>

namespace Game
{
class CbSettings;
class ElementBase;

class MeterBoostAbilityStep final : public TargetedAbilityStep
{
    TARVIK_CLASS(MeterBoostAbilityStep, TargetedAbilityStep)

public:
    static constexpr float kBoostShare = 0.5075f;

    MeterBoostAbilityStep() = default;
    explicit MeterBoostAbilityStep(LevelData* grid) : TargetedAbilityStep(grid) {}

    int32_t get_AbilityId() override { return 3; }
    // The meter is not full and the second move counter is above 5.
    bool CanApplyAt(ZorvaEngine::Vector2Int position) override;
    // The meter-full reason, else the too-early reason while the first move counter is below 6, else none.
    Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int position) override;
    // Previews whether the boost may be used; it has no cells.
    void OnSelected() override;
    Tarvik::Task* ExecuteAsync() override;

    CbSettings* Meter();
    static Tarvik::Object* MeterFullReason();
    static Tarvik::Object* TooEarlyReason();

private:
    Tarvik::Async<> Boost();
};

class StatusSweepAbilityStep : public TargetedAbilityStep
{
    TARVIK_CLASS(StatusSweepAbilityStep, TargetedAbilityStep)

public:
    static constexpr int32_t kStatusTurns = 3;

    StatusSweepAbilityStep() = default;
    explicit StatusSweepAbilityStep(LevelData* grid) : TargetedAbilityStep(grid) {}

    Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int /*position*/) override { return nullptr; }
    // Every coloured piece of the flag's side without a status gets one, rows outer and columns inner.
    Tarvik::Task* ExecuteAsync() override;

    static bool HasStatus(ElementBase* element);
    void ApplyStatus(BoardCell* cell);

    // True: colours 3, 4 and 5; false: the others.
    bool SideFlag = false;
};

class StatusSweepStep final : public StatusSweepAbilityStep
{
    TARVIK_CLASS(StatusSweepStep, StatusSweepAbilityStep)

public:
    StatusSweepStep() { SideFlag = true; }
    explicit StatusSweepStep(LevelData* grid) : StatusSweepAbilityStep(grid) { SideFlag = true; }

    int32_t get_AbilityId() override { return 100; }
};

class PlainAbilityStep final : public StatusSweepAbilityStep
{
    TARVIK_CLASS(PlainAbilityStep, StatusSweepAbilityStep)

public:
    PlainAbilityStep() = default;
    explicit PlainAbilityStep(LevelData* grid) : StatusSweepAbilityStep(grid) {}

    int32_t get_AbilityId() override { return 101; }
};
} // namespace Game
