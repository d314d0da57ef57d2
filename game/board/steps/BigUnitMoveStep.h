#pragma once
// The big unit (kind 101) stands on two by two cells: its anchor and three part cells below, to the left and
// below-left of it. It walks between the route points the level lays out for it: found on a point or a cover
// it moves at once to another point of its own; found off them it waits one pass first. After a move the
// board settles (state 1) instead of going on.

#include "game/board/steps/ElementKindStep.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class BigEffectBase;

class BigUnitMoveStep final : public ElementKindStep
{
    TARVIK_CLASS(BigUnitMoveStep, ElementKindStep)

public:
    static constexpr float kMoveSeconds = 0.15f;

    BigUnitMoveStep() = default;
    explicit BigUnitMoveStep(LevelData* board);
    void ResetKind() override;

    int32_t get_Kind() override { return 101; }
    void SetUp() override;
    void CleanUp() override;
    Tarvik::Task* ActAsync(UnitPositions* units) override;

    // The part cells of an anchor, in the order down, left, down-left.
    Tarvik::Array<BoardCell*>* PartCells(BoardCell* anchor);
    // True when the unit holds this pass; notes the answer in its waiting flag.
    bool StaysPut(UnitElement* unit, ZorvaEngine::Vector2Int position);
    void OnPoseCue();

    Tarvik::List<BigEffectBase*>* RouteMarkers = nullptr;
    Tarvik::List<ZorvaEngine::Vector2Int>* Footprint = nullptr;
    UnitPositions* Moved = nullptr;
    Tarvik::Action<>* m_PoseCue = nullptr;

private:
    BoardCell* CellOf(ZorvaEngine::Vector2Int position);
    void MoveAnchor(UnitElement* unit, BigEffectBase* marker, ZorvaEngine::Vector2Int position);
    void MoveParts(BigEffectBase* marker, ZorvaEngine::Vector2Int position);
    void UpdateFootprint(UnitElement* unit, BigEffectBase* marker);
};
} // namespace Game
