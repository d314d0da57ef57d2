#pragma once
// Sprite units that cover more than one board cell: one with the health bar of its prefab and a centre for
// its effects, one that only keeps its further cells (the base of the spanning barrier), and the barrier
// itself, a row or a column of cells drawn as a body stretched over all cells but the last and an end cap on
// the last, with its health bar across the row or above the column. Main thread only.

#include "game/views/units/StaticUnitView.h"

#include "ScriptAPI/Core/Vector3.h"

namespace ZorvaEngine
{
class Collider2D;
}

namespace Game
{
class StaticMultiCellUnitView : public StaticUnitView
{
    TARVIK_CLASS(StaticMultiCellUnitView, StaticUnitView)

public:
    ZorvaEngine::Vector2 GetAnchorPoint() override { return centre; }
    void HideHealthBar();
    // The prefab's bar shown with the values, after the hit hook; no early exit for a full fraction.
    void ShowHit(int32_t amount, int32_t second, float fraction) override;
    // Keeps the list itself; the centre is the mean of the own cell and these cells.
    void SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list);

    BarView* healthBarView = nullptr;
    Tarvik::List<ZorvaEngine::Vector2Int>* cells = nullptr;
    ZorvaEngine::Vector2 centre{0.0f, 0.0f};
};

class StaticCellGroupView : public StaticUnitView
{
    TARVIK_CLASS(StaticCellGroupView, StaticUnitView)

public:
    // The given cells, in order, replace the kept ones.
    virtual void SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list);

    Tarvik::List<ZorvaEngine::Vector2Int>* cells = Tarvik::New<Tarvik::List<ZorvaEngine::Vector2Int>>();
};

class SpanningBarrierView : public StaticCellGroupView
{
    TARVIK_CLASS(SpanningBarrierView, StaticCellGroupView)

public:
    // The cap stands this far in from the end cell's centre: along x for a row, along y for a column.
    static constexpr float kRowCapInset = 0.2f;
    static constexpr float kColumnCapInset = 0.3f;

    // Lays the run out from the own cell and the further cells (at least one; the direction is read from
    // the last of them): centre, direction, collider offset, end cell, body and cap.
    void SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list) override;
    ZorvaEngine::Vector2 GetAnchorPoint() override { return ZorvaEngine::Vector2(centre.x, centre.y); }
    ZorvaEngine::Vector2 GetCellPoint() override { return ZorvaEngine::Vector2(cell); }
    // Attached in the other style: above the top cell for a column, as wide as the run for a row.
    void EnsureHealthBar() override;
    // The bar one cell wide again before it goes back to the pool.
    void Clear() override;
    // The destroy effect on every covered cell, then the destroy sound once.
    void SpawnBlastEffect() override;
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    Tarvik::String* get_SoundName() override;
    void OnHit() override {}
    void OnCleared() override {}

    ZorvaEngine::Vector3 centre{0.0f, 0.0f, 0.0f};
    bool horizontal = false;
    int32_t cellCount = 0;
    ZorvaEngine::Vector2 endCell{0.0f, 0.0f};
    Tarvik::Array<ZorvaEngine::Sprite*>* capSprites = nullptr;
    ZorvaEngine::SpriteRenderer* capRenderer = nullptr;
    ZorvaEngine::Collider2D* hitArea = nullptr;

private:
    // The bar's rect as wide as the given cells, keeping its anchors.
    void SetBarWidth(float width);
};
} // namespace Game
