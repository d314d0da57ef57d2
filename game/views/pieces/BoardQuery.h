#pragma once
// The read-only questions the board's steps and views ask about cells: is a cell blocked, does a barricade
// stand between two cells, which cell carries a given portal end, which plain cell can take something at
// random, and where a cell is drawn. The fall and move rules of the board model stand on the same tests.
//
// "Area" is the current stage (stage-local rows and columns), "whole grid" the level's map.

#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/views/BoardElementBase.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <type_traits>

namespace Game
{
class Barricade;

class BoardQuery final : public Tarvik::Object
{
    TARVIK_CLASS(BoardQuery, Tarvik::Object)

public:
    // The cell is blocked, or one of its effects is a blocking one (the first match ends the search).
    // NullReferenceException for a null cell.
    static bool IsBlocked(BoardCell* cell);
    // The effects that hold their cell: damageable covers and the parts of large effects. A large effect
    // itself is the route point a big unit walks to: pieces come and go on it like on any cell.
    static bool IsBlockingEffect(CellEffectBase* effect);
    // A barricade of the level joins the two cells' positions, in either order.
    static bool HasBarrierBetween(BoardCell* a, BoardCell* b, LevelData* board);
    // The barricades with either end at the cell's position, in list order.
    static Tarvik::List<Barricade*>* BarriersAt(BoardCell* cell, LevelData* board);
    // A barricade joins the cell's position and the position one step in the direction, in either order.
    static bool HasBarrierInDirection(BoardCell* cell, ZorvaEngine::Vector2Int direction, LevelData* board);
    // The first such barricade in list order, or null.
    static Barricade* FindBarrierInDirection(BoardCell* cell, ZorvaEngine::Vector2Int direction, LevelData* board);

    // The first cell, rows outer and columns inner, with an effect of class T whose portal id is the target
    // id (the other end of a portal is found with the id of this end).
    template <class T> static bool TryFindCellWithFeature(LevelData* board, int32_t targetId, BoardCell*& cell)
    {
        return FindWithFeature<T>(board, targetId, cell, false);
    }
    template <class T>
    static bool TryFindCellWithFeatureInWholeGrid(LevelData* board, int32_t targetId, BoardCell*& cell)
    {
        return FindWithFeature<T>(board, targetId, cell, true);
    }

    // A plain cell of the area in the reference cell's zone: 30 random draws, then the ordered search.
    static BoardCell* FindRandomPlainCell(LevelData* board, BoardCell* reference);
    // The first plain cell of the area, rows outer and columns inner, in the reference cell's zone.
    static BoardCell* FindFirstPlainCell(LevelData* board, BoardCell* reference);
    // A standard piece without overlays on a cell without a kind-9 effect, in the reference cell's zone.
    static bool IsPlainCell(BoardCell* cell, BoardCell* reference);
    // The cell's position, raised a little when a cover (kind 5) lies on it.
    static ZorvaEngine::Vector2 DisplayPoint(BoardCell* cell);

    // The element carries a protective layer: nothing eats or replaces it until the layer is broken.
    static bool IsProtected(ElementBase* element);
    // One of the element's overlays holds it in place (blocks its matching), so it does not walk.
    static bool IsHeld(ElementBase* element);
    // The cell's first effect of class T, or null.
    template <class T> static T* FindEffect(BoardCell* cell)
    {
        for (CellEffectBase* effect : *Tarvik::Ref<BoardCell>(cell)->get_Effects())
            if (T* found = Tarvik::As<T>(effect))
                return found;
        return nullptr;
    }
    // The element's first overlay of class T, or null.
    template <class T> static T* FindOverlay(ElementBase* element)
    {
        for (BoardElementBase* overlay : *Tarvik::Ref<ElementBase>(element)->Overlays)
            if (T* found = Tarvik::As<T>(overlay))
                return found;
        return nullptr;
    }
    // The element has an overlay whose type id is the kind.
    static bool HasOverlayOfKind(ElementBase* element, int32_t kind);

private:
    template <class T> static bool FindWithFeature(LevelData* board, int32_t targetId, BoardCell*& cell, bool wholeGrid)
    {
        static_assert(std::is_base_of_v<ValueEffect, T>, "portal ends carry the id");
        LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
        const int32_t rows = wholeGrid ? level->get_RowCount() : level->get_StageHeight();
        const int32_t columns = wholeGrid ? level->get_ColumnCount() : level->get_StageWidth();
        for (int32_t row = 0; row < rows; ++row)
            for (int32_t column = 0; column < columns; ++column)
            {
                BoardCell* candidate = wholeGrid ? level->GetCellAt(row, column) : level->GetCell(row, column);
                if (candidate == nullptr)
                    continue;
                for (CellEffectBase* effect : *candidate->get_Effects())
                    if (T* end = Tarvik::As<T>(effect); end != nullptr && end->PortalId == targetId)
                    {
                        cell = candidate;
                        return true;
                    }
            }
        cell = nullptr;
        return false;
    }
};
} // namespace Game
