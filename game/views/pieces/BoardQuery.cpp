/*
 * Answers questions about cells, barricades and overlays by walking the level's own lists on each
 * call; no result is kept between calls, and nothing here writes to the board. The barrier tests
 * that take two cells or a direction come down to one linear search for a pair of positions. Both
 * plain-cell searches share one predicate: random draws are tried first, and the ordered scan
 * settles the matter when they fail. The draws advance BoardRandom, so calling the random search
 * changes what later users of it get.
 */
#include "game/views/pieces/BoardQuery.h"

#include "game/board/model/Barricade.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/ElementBase.h"
#include "game/util/GameImage.h"
#include "game/views/ColouredElement.h"


#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
constexpr int32_t kRandomAttempts = 30;
constexpr float kCoverLift = 0.15f;

// A barricade has no direction: one from (2,3) to (2,4) joins (2,3) with (2,4) and (2,4) with
// (2,3).
bool Joins(Barricade* barricade, ZorvaEngine::Vector2Int a, ZorvaEngine::Vector2Int b)
{
    Barricade* bar = Tarvik::Ref<Barricade>(barricade).operator->();
    return (bar->From.Equals(a) && bar->To.Equals(b)) || (bar->From.Equals(b) && bar->To.Equals(a));
}

// Compares positions only and never looks up a cell, so a position off the grid is allowed and
// simply finds nothing unless a barricade names it.
Barricade* FindBarrier(LevelData* board, ZorvaEngine::Vector2Int a, ZorvaEngine::Vector2Int b)
{
    for (Barricade* barricade : *Tarvik::Ref<LevelData>(board)->Barricades)
        if (Joins(barricade, a, b))
            return barricade;
    return nullptr;
}

// The first zone effect of the cell: whether there is one, and its zone id.
bool ZoneOf(BoardCell* cell, int32_t& zone)
{
    // Only the first zone effect counts, even if the cell carries several. Without one, zone keeps
    // the caller's value, so the result must be tested before zone is used.
    for (CellEffectBase* effect : *Tarvik::Ref<BoardCell>(cell)->get_Effects())
        if (auto* marker = Tarvik::As<CellEffectKind11>(effect))
        {
            zone = marker->BigZoneId;
            return true;
        }
    return false;
}

bool HasEffectOfKind(BoardCell* cell, int32_t typeId)
{
    // Most cells carry no effect, and the settle passes ask this of every cell.
    Tarvik::List<CellEffectBase*>* effects = cell->get_Effects();
    if (effects->Count() == 0)
        return false;
    for (CellEffectBase* effect : *effects)
        if (Tarvik::Ref<CellEffectBase>(effect)->get_TypeId() == typeId)
            return true;
    return false;
}

// Out of line, as the cell test below is mostly answered without it.
[[gnu::noinline]] bool AnyBlockingEffect(Tarvik::List<CellEffectBase*>* effects)
{
    for (CellEffectBase* effect : *effects)
        if (BoardQuery::IsBlockingEffect(effect))
            return true;
    return false;
}
// IsBlocked of a cell whose class, or its element's, may block by a rule of its own.
[[gnu::noinline]] bool BlockedByOwnRuleOrEffects(BoardCell* c)
{
    if (c->get_IsBlocked())
        return true;
    Tarvik::List<CellEffectBase*>* effects = c->get_Effects();
    return effects->Count() != 0 && AnyBlockingEffect(effects);
}
} // namespace

bool BoardQuery::IsBlockingEffect(CellEffectBase* effect)
{
    return Tarvik::As<CellEffectKind5>(effect) != nullptr || Tarvik::As<BigEffectPart>(effect) != nullptr;
}

bool BoardQuery::IsBlocked(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    // A plain cell, empty or holding a coloured piece, is blocked by its effects alone: neither class has a
    // blocking rule of its own. Most cells are such, and the settle passes ask this of them many times.
    static const Tarvik::Class* const s_PlainCell = BoardCell::StaticClass();
    static const Tarvik::Class* const s_ColouredPiece = ColouredElement::StaticClass();
    // The classes are compared exactly, not with As, because a subclass may bring its own blocking
    // rule and has to take the slower path. If BoardCell or ColouredElement ever gains such a
    // rule, this shortcut would pass over it.
    const bool plain =
        c->GetClass() == s_PlainCell && (c->Element == nullptr || c->Element->GetClass() == s_ColouredPiece);
    if (!plain)
        return BlockedByOwnRuleOrEffects(c);
    // Most cells carry no effect: the whole-stage reads ask this of every cell.
    Tarvik::List<CellEffectBase*>* effects = c->get_Effects();
    return effects->Count() != 0 && AnyBlockingEffect(effects);
}

bool BoardQuery::HasBarrierBetween(BoardCell* a, BoardCell* b, LevelData* board)
{
    return FindBarrier(board, Tarvik::Ref<BoardCell>(a)->Position, Tarvik::Ref<BoardCell>(b)->Position) != nullptr;
}

Tarvik::List<Barricade*>* BoardQuery::BarriersAt(BoardCell* cell, LevelData* board)
{
    const ZorvaEngine::Vector2Int position = Tarvik::Ref<BoardCell>(cell)->Position;
    // A new list on each call, empty rather than null when no barricade touches the cell.
    auto* found = Tarvik::New<Tarvik::List<Barricade*>>();
    for (Barricade* barricade : *Tarvik::Ref<LevelData>(board)->Barricades)
    {
        Barricade* bar = Tarvik::Ref<Barricade>(barricade).operator->();
        if (bar->From.Equals(position) || bar->To.Equals(position))
            found->Add(bar);
    }
    return found;
}

bool BoardQuery::HasBarrierInDirection(BoardCell* cell, ZorvaEngine::Vector2Int direction, LevelData* board)
{
    return FindBarrierInDirection(cell, direction, board) != nullptr;
}

Barricade* BoardQuery::FindBarrierInDirection(BoardCell* cell, ZorvaEngine::Vector2Int direction, LevelData* board)
{
    const ZorvaEngine::Vector2Int position = Tarvik::Ref<BoardCell>(cell)->Position;
    // The direction is added as it is: from (2,3), (0,1) asks for a barricade between (2,3) and
    // (2,4), while (0,2) would ask for one whose ends lie two apart.
    return FindBarrier(board, position, position + direction);
}

bool BoardQuery::IsPlainCell(BoardCell* cell, BoardCell* reference)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    // The emptiness test has to stay first, as the tests after it read the element.
    if (c->get_IsEmpty() || c->Element->get_UnitId() != 1 || c->Element->Overlays->Count() != 0 ||
        HasEffectOfKind(c, 9))
        return false;
    int32_t zone = 0;
    int32_t referenceZone = 0;
    // The zones must agree in both presence and id: zone 3 matches zone 3, but neither zone 4 nor
    // a cell without a zone; two cells without zones match.
    const bool zoned = ZoneOf(c, zone);
    if (zoned != ZoneOf(reference, referenceZone))
        return false;
    return !zoned || zone == referenceZone;
}

BoardCell* BoardQuery::FindRandomPlainCell(LevelData* board, BoardCell* reference)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    // Attempts 0 to 29 are tested and attempt 30 only draws, so a search without luck makes 31
    // pairs of draws, 62 calls of Range, before the ordered scan.
    for (int32_t attempt = 0;; ++attempt)
    {
        // Row is drawn before column; swapping the two would pick other cells from the same random
        // sequence.
        const int32_t row = BoardRandom::Range(0, level->get_StageHeight());
        const int32_t column = BoardRandom::Range(0, level->get_StageWidth());
        BoardCell* cell = level->GetCell(row, column);
        // The last draw is taken but not tested, so that the draws stay in step with the ordered search.
        if (attempt == kRandomAttempts)
            return FindFirstPlainCell(board, reference);
        // The reference cell is not excluded: if it is plain itself, either search can return it.
        if (cell != nullptr && IsPlainCell(cell, reference))
            return cell;
    }
}

BoardCell* BoardQuery::FindFirstPlainCell(LevelData* board, BoardCell* reference)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    const int32_t rows = level->get_StageHeight();
    const int32_t columns = level->get_StageWidth();
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            BoardCell* cell = level->GetCell(row, column);
            if (cell != nullptr && IsPlainCell(cell, reference))
                return cell;
        }
    return nullptr;
}

ZorvaEngine::Vector2 BoardQuery::DisplayPoint(BoardCell* cell)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    ZorvaEngine::Vector2 point = c->Position;
    // One lift however many covers there are: a covered cell at (4,2) is drawn at (4,2.15).
    if (HasEffectOfKind(c, 5))
        point.y += kCoverLift;
    return point;
}

bool BoardQuery::IsProtected(ElementBase* element)
{
    // An element without an overlay list counts as unprotected; IsHeld and HasOverlayOfKind take
    // the list as given.
    if (Tarvik::Ref<ElementBase>(element)->Overlays == nullptr)
        return false;
    for (BoardElementBase* overlay : *element->Overlays)
        if (overlay->get_IsLayer())
            return true;
    return false;
}

bool BoardQuery::IsHeld(ElementBase* element)
{
    for (BoardElementBase* overlay : *Tarvik::Ref<ElementBase>(element)->Overlays)
        if (overlay->get_BlocksMatching())
            return true;
    return false;
}

bool BoardQuery::HasOverlayOfKind(ElementBase* element, int32_t kind)
{
    for (BoardElementBase* overlay : *Tarvik::Ref<ElementBase>(element)->Overlays)
        if (overlay->get_TypeId() == kind)
            return true;
    return false;
}
} // namespace Game

TARVIK_REGISTER(Game::BoardQuery, Game::kGameImage, "Game", "BoardQuery")
{
    // The names are strings apart from the C++ identifiers, so renaming a method does not rename
    // its entry. IsBlockingEffect, IsPlainCell, HasOverlayOfKind and the templates are not
    // entered.
    r.Method("IsBlocked", &Game::BoardQuery::IsBlocked);
    r.Method("HasBarrierBetween", &Game::BoardQuery::HasBarrierBetween);
    r.Method("BarriersAt", &Game::BoardQuery::BarriersAt);
    r.Method("HasBarrierInDirection", &Game::BoardQuery::HasBarrierInDirection);
    r.Method("FindBarrierInDirection", &Game::BoardQuery::FindBarrierInDirection);
    r.Method("FindRandomPlainCell", &Game::BoardQuery::FindRandomPlainCell);
    r.Method("FindFirstPlainCell", &Game::BoardQuery::FindFirstPlainCell);
    r.Method("DisplayPoint", &Game::BoardQuery::DisplayPoint);
    r.Method("IsProtected", &Game::BoardQuery::IsProtected);
    r.Method("IsHeld", &Game::BoardQuery::IsHeld);
}
