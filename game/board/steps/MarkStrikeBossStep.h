#pragma once
// The mark-and-strike boss (kind 104) runs a cycle of six passes: on the third it marks cells of a pattern
// with its markers (kinds 105 and 106, carrying the health of its parts), on the fourth the kind-105 markers
// drop a kind-3 unit into the cell below them, on the sixth it withdraws them. Destroying every marker while
// they stand defeats the boss and sends the board to move resolution (state 2).

#include "game/board/steps/ElementKindStep.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class BossKind104;
class FlagSetSignal;

class MarkStrikeBossStep final : public ElementKindStep
{
    TARVIK_CLASS(MarkStrikeBossStep, ElementKindStep)

public:
    static constexpr int32_t kFlashMs = 300;
    static constexpr int32_t kWindUpMs = 833;
    static constexpr int32_t kArmMs = 1200;
    static constexpr int32_t kStrikeMs = 867;

    MarkStrikeBossStep() = default;
    explicit MarkStrikeBossStep(LevelData* board);
    void ResetKind() override;

    int32_t get_Kind() override { return 104; }
    void SetUp() override;
    void CleanUp() override;
    Tarvik::Task* ActAsync(UnitPositions* units) override;
    void OnElementDestroyed(FlagSetSignal* signal);
    // Arms or disarms the boss and shows it, unless its health is gone.
    void ShowArmed(BossKind104* boss, bool armed);

    UnitPositions* Markers = nullptr;
    int32_t PassCount = 0;
    Tarvik::Action<FlagSetSignal*>* m_Destroyed = nullptr;

private:
    Tarvik::Async<> Withdraw(BossKind104* boss);
    Tarvik::Async<> Mark(BossKind104* boss);
    Tarvik::Async<> Strike(BossKind104* boss);
};
} // namespace Game
