/*
 * Finds a free edge for a new barricade and, as a separate step, puts the barricade on the board.
 * PlaceRandom draws the direction once, then takes cells at random; for each, Partner works out
 * the position across the edge and IsFree accepts or rejects the pair. The result is not in the
 * level's list until it is passed to Register, which resets its health, lists it and makes its
 * view.
 */
#include "game/board/model/BarricadePlacer.h"

#include "game/board/model/BoardFactory.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/TargetFinder.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"


#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

namespace
{
// The group of elements a barricade may stand beside: the standard pieces.
constexpr int32_t kEligibleGroup = 1;

// A step past the border turns back to the neighbour on the other side: with size 9, 8 + 1 gives 7
// and 0 - 1 gives 1, while 4 + 1 stays 5. This holds for a size of at least 2 and a step of 1 or
// -1.
int32_t Reflect(int32_t value, int32_t step, int32_t size)
{
    const int32_t moved = value + step;
    if (moved >= size)
        return size - 2;
    if (moved < 0)
        return 1;
    return moved;
}
} // namespace

ZorvaEngine::Vector2Int BarricadePlacer::Partner(bool horizontal, int32_t step, BoardCell* cell, LevelData* board)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    ZorvaEngine::Vector2Int local = level->ToStageLocal(cell);
    if (horizontal)
        local.m_X = Reflect(local.m_X, step, level->get_StageWidth());
    else
        local.m_Y = Reflect(local.m_Y, step, level->get_StageHeight());
    return local;
}

bool BarricadePlacer::IsFree(BoardCell* cell, ZorvaEngine::Vector2Int p1, ZorvaEngine::Vector2Int p2, LevelData* board,
                             BoardCell* reference)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    // The group code of the element kinds is their swap class.
    if (c->Element == nullptr || c->Element->get_SwapClass() != kEligibleGroup)
        return false;
    // An edge has no direction, so the pair is compared both ways round: a barricade from (2, 3)
    // to (3, 3) also takes the edge from (3, 3) to (2, 3).
    for (Barricade* barricade : *Tarvik::Ref<LevelData>(board)->Barricades)
        if ((barricade->From.Equals(p1) && barricade->To.Equals(p2)) ||
            (barricade->From.Equals(p2) && barricade->To.Equals(p1)))
            return false;
    return reference == nullptr || TargetFinder::SameZone(reference, c);
}

Barricade* BarricadePlacer::PlaceRandom(int32_t tier, LevelData* board, BoardCell* reference)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    const bool horizontal = BoardRandom::Range(1, 100) > 50;
    const int32_t step = BoardRandom::Range(1, 100) <= 50 ? -1 : 1;

    auto* candidates = Tarvik::New<Tarvik::List<BoardCell*>>();
    for (int32_t row = 0; row < level->get_StageHeight(); ++row)
        for (int32_t column = 0; column < level->get_StageWidth(); ++column)
            candidates->Add(level->GetCell(row, column));

    while (candidates->Count() > 0)
    {
        const int32_t index = BoardRandom::Range(0, candidates->Count());
        BoardCell* candidate = (*candidates)[index];
        const ZorvaEngine::Vector2Int p1 = candidate->Position;
        const ZorvaEngine::Vector2Int p2 = Partner(horizontal, step, candidate, level);
        // Removed before the test, so a rejected cell is not drawn again and the loop ends once
        // the list runs out.
        candidates->RemoveAt(index);
        if (!IsFree(candidate, p1, p2, level, reference))
            continue;
        Barricade* barricade = BoardFactory::CreateBarricade(0, horizontal);
        barricade->From = p1;
        barricade->To = p2;
        barricade->Tier = tier;
        return barricade;
    }
    return nullptr;
}

void BarricadePlacer::Register(LevelData* board, Barricade* barricade)
{
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    Barricade* b = Tarvik::Ref<Barricade>(barricade).operator->();
    // CreateBarricade initialised the barricade at tier 1, before PlaceRandom set the real tier.
    // Without this second call a breakable one of tier 3 would keep a health of 1.
    b->Initialize();
    level->Barricades->Add(b);
    BoardCell::MarkBoardChanged();

    // A breakable barricade keeps its prefab name in its own field and leaves PrefabId null, so
    // the type decides which one to read.
    auto* breakable = Tarvik::As<BreakableBarricade>(b);
    Tarvik::String* prefab = breakable != nullptr ? breakable->BreakablePrefabId : b->PrefabId;
    const std::string path = Tarvik::Ref<Tarvik::String>(Barricade::get_PrefabFolder())->ToUtf8() + "/" +
                             (prefab != nullptr ? prefab->ToUtf8() : std::string());
    auto* view = Tarvik::New<UnitView>(path.c_str());
    level->SetBarricadeView(b->get_Id(), view);
    // The view sits midway between the ends: (2, 3) and (3, 3) give (2.5, 3).
    view->PlaceAt((static_cast<float>(b->From.m_X) + static_cast<float>(b->To.m_X)) * 0.5f,
                  (static_cast<float>(b->From.m_Y) + static_cast<float>(b->To.m_Y)) * 0.5f);
}

TARVIK_REGISTER(BarricadePlacer, kGameImage, "Game", "BarricadePlacer")
{
    r.Method("PlaceRandom", &BarricadePlacer::PlaceRandom);
    r.Method("Partner", &BarricadePlacer::Partner);
    r.Method("IsFree", &BarricadePlacer::IsFree);
    r.Method("Register", &BarricadePlacer::Register);
}
