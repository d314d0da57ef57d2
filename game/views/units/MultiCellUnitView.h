#pragma once
// A skeletal unit that stands on more than one board cell and carries its own health bar in its prefab: its
// effects appear at the centre of its cells, it dies with the death animation (leaving it busy and dead),
// blows up each of its cells, and can be lifted onto the focus layer with its bar's canvas. The sorting it had
// when it woke is kept, so that a focused unit goes back to exactly where it was.

#include "game/views/UnitViews.h"

namespace ZorvaEngine
{
class Canvas;
}

namespace Game
{
class MultiCellUnitView : public UnitView
{
    TARVIK_CLASS(MultiCellUnitView, UnitView)

public:
    MultiCellUnitView();

    static constexpr const char* kDeathAnimation = "death";
    // The shared material's property that the focus look turns off (0) and back on (1).
    static constexpr const char* kFocusProperty = "_Dim";
    static constexpr int32_t kFocusOrder = 60;

    // Start-up: keeps the bar's canvas and the renderer's sorting, hides the bar.
    void Awake();
    ZorvaEngine::Vector2 GetAnchorPoint() override { return centre; }
    // The prefab's bar shown with the values and one more idle routine; no animation, and no early exit for a
    // full fraction.
    void ShowHit(int32_t amount, int32_t secondValue, float healthFraction) override;
    // Busy and dead, the skeleton woken, the death animation once with the death-complete handler.
    virtual void Die();
    // The own cell joins the cells; a blast effect at each of them, then the blast sound once.
    virtual void ExplodeCells();
    // Appends the cells; the centre is the mean of the own cell and these cells.
    virtual void SetCells(Tarvik::List<ZorvaEngine::Vector2Int>* list);
    // Active again, the idle routines stopped and an attached bar given back.
    virtual void Restore();
    void Hide();
    void SetFocused(bool on);
    // The renderer's sorting, and the bar's canvas with it when there is one.
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    virtual void OnDeathComplete(Zorva::Kits::Skeletons::TrackEntry*) {}

    BarView* healthBarView = nullptr;
    Tarvik::List<ZorvaEngine::Vector2Int>* cells = nullptr;
    bool dead = false;
    ZorvaEngine::Vector2 centre{0.0f, 0.0f};
    ZorvaEngine::Canvas* healthCanvas = nullptr;
    Tarvik::String* defaultSortingLayer = nullptr;
    int32_t defaultSortingOrder = 0;

protected:
    // Busy and dead, the skeleton thawed and enabled, the animation once; its completion goes to the handler.
    void PlayDeath(Tarvik::String* name, bool markDead);
};
} // namespace Game
