#pragma once
// The board's views as the focus overlay asks for them, read from a level's view maps: element views by the
// element's Uid, and each cell's and element's view as the container of its child views. Cell items and
// element sub-items are drawn by their holder's view here, so neither container finds a view of its own for
// them; a marker the overlay shows on a cell is the child view at the marker path.

#include "game/views/units/BoardFocusOverlay.h"

namespace Game
{
class LevelData;
class UnitView;

// The child views of one unit view: a shown key is the child view at a fixed path.
class UnitViewChildren final : public ViewContainer
{
    TARVIK_CLASS(UnitViewChildren, ViewContainer)

public:
    UnitViewChildren() = default;
    UnitViewChildren(UnitView* view, Tarvik::String* childPath) : view(view), childPath(childPath) {}

    void Add(Tarvik::String* key) override;
    void Remove(Tarvik::String* key) override;
    PooledView* Find(int32_t) override { return nullptr; }

    UnitView* view = nullptr;
    Tarvik::String* childPath = nullptr;
};

class LevelViewProvider final : public BoardViewProvider
{
    TARVIK_CLASS(LevelViewProvider, BoardViewProvider)

public:
    LevelViewProvider() = default;
    // markerPath: the child view a cell shows for an overlay's marker.
    LevelViewProvider(LevelData* level, Tarvik::String* markerPath);

    PooledView* ViewOf(int32_t id) override;
    ViewContainer* CellContainer(int32_t cellId) override;
    ViewContainer* ElementContainer(int32_t elementId) override;
    PooledView* TransientView(BoardCell*) override { return nullptr; }
    Tarvik::List<WideItem*>* WideItemsAt(BoardCell*) override { return Tarvik::New<Tarvik::List<WideItem*>>(); }

    LevelData* level = nullptr;
    Tarvik::String* markerPath = nullptr;
};
} // namespace Game
