#pragma once
// The territory unit (kind 108) owns the cells the level marks with its id. It fills them with guards
// (kind 109) at the start, and on every third pass sweeps its territory clear, jumps to another empty cell of
// it and raises new guards. One second after it dies its territory is cleared. A board refresh makes every
// territory unit count a pass at once. A unit that owns no cell does nothing.

#include "game/board/steps/ElementKindStep.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class FlagSetSignal;

class TerritoryStep final : public ElementKindStep
{
    TARVIK_CLASS(TerritoryStep, ElementKindStep)

public:
    static constexpr int32_t kSweepMs = 633;
    static constexpr int32_t kSettleMs = 1033;
    static constexpr int32_t kClearDelayMs = 1000;
    static constexpr int32_t kStartCount = 3;

    TerritoryStep() = default;
    explicit TerritoryStep(LevelData* board);
    void ResetKind() override;

    int32_t get_Kind() override { return 108; }
    // Also maps every territory cell under its owner's id.
    void Collect() override;
    void SetUp() override;
    void CleanUp() override;
    Tarvik::Task* ActAsync(UnitPositions* units) override;

    // The owner's territory, or none (with one warning per owner) when it owns no cell.
    Tarvik::List<BoardCell*>* TerritoryOf(int32_t owner);
    // The cells of the territory that no territory unit holds.
    Tarvik::List<BoardCell*>* FreeTerritoryCells(UnitElement* unit);
    void SpawnGuards(UnitElement* unit);
    void OnElementDestroyed(FlagSetSignal* signal);
    void OnBoardRefresh();
    Tarvik::Task* SweepLater(int32_t owner);

    Tarvik::Dictionary<int32_t, Tarvik::List<BoardCell*>*>* Territories = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* PassCounter = nullptr;
    Tarvik::List<int32_t>* Homeless = nullptr;
    Tarvik::Action<FlagSetSignal*>* m_Destroyed = nullptr;
    Tarvik::Action<>* m_Refresh = nullptr;

private:
    Tarvik::Async<> Act(UnitPositions* units);
    Tarvik::Async<> Sweep(int32_t owner);
    void ReturnView(ElementBase* element);
};
} // namespace Game
