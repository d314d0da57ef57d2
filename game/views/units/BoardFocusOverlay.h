#pragma once
// Lifts chosen cells above the rest of the board for a board step: the views of what stands on each cell
// move to the overlay's sorting layer, a focus marker may be shown on the cell, and RestoreAll puts every
// view back and takes the markers away, leaving the overlay empty for its next use. The step lifts the
// cell's element view itself before it calls Lift.
//
// The board's views answer through BoardViewProvider: the view of a model id, each cell's and element's
// container of child views, a cell's transient view and the wide items touching a cell.

#include "game/board/model/CellEffects.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

namespace Game
{
class BoardCell;
class BoardElementBase;
class ElementBase;
class PooledView;

// The child views of a cell or an element, by key (what the container shows) and by model id.
class ViewContainer : public Tarvik::Object
{
    TARVIK_CLASS(ViewContainer, Tarvik::Object)

public:
    // Shows the view of the key.
    virtual void Add(Tarvik::String* key) = 0;
    // Takes the view of the key away.
    virtual void Remove(Tarvik::String* key) = 0;
    // The view of the model id; null when none is shown.
    virtual PooledView* Find(int32_t id) = 0;
};

// An item spanning two neighbouring cells.
class WideItem final : public Tarvik::Object
{
    TARVIK_CLASS(WideItem, Tarvik::Object)

public:
    WideItem() = default;
    WideItem(int32_t id, ZorvaEngine::Vector2Int first, ZorvaEngine::Vector2Int second)
        : Id(id), First(first), Second(second)
    {
    }

    int32_t Id = 0;
    ZorvaEngine::Vector2Int First;
    ZorvaEngine::Vector2Int Second;
};

class BoardViewProvider : public Tarvik::Object
{
    TARVIK_CLASS(BoardViewProvider, Tarvik::Object)

public:
    // The view of an element or a wide item by its model id.
    virtual PooledView* ViewOf(int32_t id) = 0;
    virtual ViewContainer* CellContainer(int32_t cellId) = 0;
    virtual ViewContainer* ElementContainer(int32_t elementId) = 0;
    // The transient view a step put on the cell.
    virtual PooledView* TransientView(BoardCell* cell) = 0;
    // The wide items touching the cell, in board order; empty when none does.
    virtual Tarvik::List<WideItem*>* WideItemsAt(BoardCell* cell) = 0;
};

// The marker a lift may put on a cell; it is never lifted itself.
class FocusMarkerEffect final : public CellEffectBase
{
    TARVIK_CLASS(FocusMarkerEffect, CellEffectBase)

public:
    static constexpr int32_t kTypeId = 201;
    FocusMarkerEffect() = default;
    int32_t get_TypeId() override { return kTypeId; }
};

class BoardFocusOverlay final : public Tarvik::Object
{
    TARVIK_CLASS(BoardFocusOverlay, Tarvik::Object)

public:
    static constexpr const char* kOverlayLayer = "FocusOverlay";
    static constexpr const char* kBoardItemsLayer = "BoardItems";
    // The layer of element sub-items, named as the folder of attached views.
    static constexpr const char* kAttachmentsLayer = "Attachments";
    // Cell items of this type hold a transient view that goes back to the pool on restore.
    static constexpr int32_t kTransientTypeId = 200;
    // Sub-items of this type stay where they are.
    static constexpr int32_t kUnliftedSubItemType = 11;

    BoardFocusOverlay() = default;
    explicit BoardFocusOverlay(BoardViewProvider* viewProvider);
    // Lifts to another sorting layer and puts lifted elements back on another one (the tutorial's shade).
    BoardFocusOverlay(BoardViewProvider* viewProvider, const char* overlayLayer, const char* restoreLayer);

    // Lifts the items of the cell, the first lifted sub-item of its element and the wide items touching it;
    // with addMarker, first shows a focus marker on the cell. A cell is recorded once: a second marker on
    // a recorded cell is refused.
    void Lift(BoardCell* cell, bool addMarker);
    void RestoreAll();
    // Places each wide item touching the cell between its two cells and lifts its view; a new list.
    static Tarvik::List<PooledView*>* LiftWideItems(BoardCell* cell, BoardViewProvider* viewProvider);
    // "<name>/<id>" of the marker, the key its view is shown under.
    static Tarvik::String* MarkerKey(CellEffectBase* marker);

    Tarvik::List<ElementBase*>* liftedElements = nullptr;
    Tarvik::Dictionary<BoardCell*, BoardElementBase*>* liftedSubItems = nullptr;
    Tarvik::Dictionary<BoardCell*, Tarvik::List<CellEffectBase*>*>* liftedCellItems = nullptr;
    Tarvik::List<PooledView*>* liftedWideViews = nullptr;
    BoardViewProvider* viewProvider = nullptr;
    Tarvik::String* overlayLayer = nullptr;
    Tarvik::String* restoreLayer = nullptr;

private:
    Tarvik::List<CellEffectBase*>* RecordedItems(BoardCell* cell);
};
} // namespace Game
