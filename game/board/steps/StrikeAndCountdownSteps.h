#pragma once
// Two more units of the unit phase. The line striker (kind 111) launches three line strikes per pass unless
// a strike-skip cue came since its last pass. The countdown spawner (kind 112) counts passes on its view and
// every fifth pass hatches a kind-113 unit on a cell tagged for it, while the board holds at most four of
// them; the first spawner of the first pass hatches on the second.

#include "game/board/steps/ElementKindStep.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"

#include <cstdint>

namespace Game
{
class CellEffectKind102;

class LineStrikeStep final : public ElementKindStep
{
    TARVIK_CLASS(LineStrikeStep, ElementKindStep)

public:
    static constexpr int32_t kLaunches = 3;
    static constexpr int32_t kLaunchMs = 200;
    static constexpr int32_t kStrikeMode = 1;

    LineStrikeStep() = default;
    explicit LineStrikeStep(LevelData* board) : ElementKindStep(board) {}
    void ResetKind() override { Ready = true; }

    int32_t get_Kind() override { return 111; }
    void SetUp() override;
    void CleanUp() override;
    // Announces every unit it accepts (LineStrikeUnitFound), once per accepting call.
    bool AcceptsCell(BoardCell* cell) override;
    // The census's first cell of the kind, announced by accepting it.
    int32_t FirstAcceptedAfter(LevelData* board, const UnitCensus* census, std::span<BoardCell* const> cells) override;
    Tarvik::Task* ActAsync(UnitPositions* units) override;
    Tarvik::Task* LaunchAsync(ElementView* view);
    void OnSkipCue() { Ready = false; }

    bool Ready = true;
    Tarvik::Action<>* m_SkipCue = nullptr;

private:
    Tarvik::Async<> Act(UnitPositions* units);
    Tarvik::Async<> Launch(ElementView* view);
};

class CountdownSpawnerStep final : public ElementKindStep
{
    TARVIK_CLASS(CountdownSpawnerStep, ElementKindStep)

public:
    static constexpr int32_t kHatchAt = 5;
    static constexpr int32_t kHatched = 113;
    static constexpr int32_t kMaxHatched = 4;
    static constexpr int32_t kHatchMs = 567;
    static constexpr int32_t kAfterMs = 600;

    CountdownSpawnerStep() = default;
    explicit CountdownSpawnerStep(LevelData* board);
    void ResetKind() override;

    int32_t get_Kind() override { return 112; }
    void SetUp() override;
    Tarvik::Task* ActAsync(UnitPositions* units) override;
    Tarvik::Task* HatchAsync(UnitElement* unit, ElementView* view);

    Tarvik::Dictionary<int32_t, int32_t>* Countdown = nullptr;
    Tarvik::Dictionary<CellEffectKind102*, BoardCell*>* TaggedCells = nullptr;
    bool FirstPass = false;

private:
    Tarvik::Async<> Act(UnitPositions* units);
    Tarvik::Async<> Hatch(UnitElement* unit, ElementView* view);
};
} // namespace Game
