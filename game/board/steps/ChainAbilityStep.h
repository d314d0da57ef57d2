#pragma once
// The chain: from the chosen target the damage jumps to the nearest other target, up to five hits, each a
// smaller share of the total, with a bolt view drawn from hit to hit. When everything near the chain is used
// up it starts again from the nearest live target around the cells it visited.

#include "game/board/steps/TargetedAbilityStep.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class UnitView;

class ChainAbilityStep final : public TargetedAbilityStep
{
    TARVIK_CLASS(ChainAbilityStep, TargetedAbilityStep)

public:
    static constexpr float kSecondsPerCell = 0.045f;
    // A jump of about no distance still takes this long.
    static constexpr float kShortJumpSeconds = 0.25f;

    ChainAbilityStep() = default;
    explicit ChainAbilityStep(LevelData* grid);
    void BeginLevel(LevelData* board) override;

    int32_t get_AbilityId() override { return 4; }
    float HitNudge(BoardCell* /*cell*/) override { return kSecondsPerCell; }
    void OnActivated(AbilityActivated* message) override;
    void OnSelected() override { SelectNearestTarget(); }
    void ApplyAt(ZorvaEngine::Vector2Int position) override;
    // The cell has a target of its own.
    bool IsValidTarget(ZorvaEngine::Vector2Int position) override;
    bool CanApplyAt(ZorvaEngine::Vector2Int position) override { return IsValidTarget(position); }
    Tarvik::Object* BlockReason(ZorvaEngine::Vector2Int position) override;
    Tarvik::Task* ExecuteAsync() override;

    void ShowBolt(BoardCell* from, BoardCell* to, float seconds);

    Tarvik::List<BoardCell*>* ChainTargets = nullptr;
    Tarvik::List<float>* HitFactors = nullptr;
    int32_t UnitPower = 0;
    UnitView* Bolt = nullptr;

private:
    Tarvik::Async<> Run();
};
} // namespace Game
