/*
 * Carries out the cells' work on their contents: trading elements, running the turn hooks and, for
 * gaps, turning direction flags into vectors and back. Cells of all boards share the id counter,
 * the two change stamps and the record of changed cells defined here. Making a cell moves both
 * stamps, while a swap goes through SetElement and moves only the board stamp, which is how
 * readers tell a wide change from a single put.
 */
#include "game/board/model/BoardCell.h"

#include "game/board/model/CellEffects.h"
#include "game/board/model/EditorAttributes.h"
#include "game/board/model/ElementBase.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"

#include "Tarvik/Registration.h"

namespace Game
{
int32_t BoardCell::s_NextId = 0;
uint64_t BoardCell::s_BoardStamp = 0;
uint64_t BoardCell::s_WideStamp = 0;
// The slot is the stamp's low eight bits, so stamp 300 lands in slot 44 and overwrites the entry
// of stamp 44.
BoardCell* BoardCell::s_Changed[BoardCell::kChangeRecord] = {};

BoardCell::BoardCell()
    : PrefabId(Tarvik::String::New("Cell")), m_Effects(Tarvik::New<Tarvik::List<CellEffectBase*>>()), m_Id(s_NextId++)
{
    // A new board is a change: its loader fills the fields directly.
    MarkBoardChanged();
}

Tarvik::String* BoardCell::get_PrefabFolder()
{
    return Tarvik::String::New("Board/Cells");
}

bool BoardCell::get_IsBlocked()
{
    // Emptiness is tested first because an empty cell has no element to ask.
    return !get_IsEmpty() && Element->get_IsBlocking();
}

void BoardCell::SwapElements(BoardCell* a, BoardCell* b)
{
    // Held because the next line overwrites a's element. The swap counts as two puts: the board
    // stamp rises by two and the record names a, then b.
    ElementBase* held = Tarvik::Ref<BoardCell>(a)->Element;
    a->SetElement(Tarvik::Ref<BoardCell>(b)->Element);
    b->SetElement(held);
}

void BoardCell::Tick()
{
    for (CellEffectBase* effect : *m_Effects)
        Tarvik::Ref<CellEffectBase>(effect)->OnTurn();
    // Tested only after the effects have run, so the hook goes to whatever element the cell holds
    // by then.
    if (!get_IsEmpty())
        Element->OnTurn();
}

Tarvik::String* GapCell::get_PrefabFolder()
{
    return Tarvik::String::New("Board/Gaps");
}

int32_t GapCell::Opposite(int32_t flag)
{
    // Indexed by flag - 1: flag 4 reads entry 3 and gives 8, while 3, which is no single
    // direction, reads entry 2 and gives 0.
    static const int32_t kOpposite[8] = {2, 1, 0, 8, 0, 0, 0, 4};
    return flag >= 1 && flag <= 8 ? kOpposite[flag - 1] : 0;
}

ZorvaEngine::Vector2Int GapCell::ToVector(int32_t flag)
{
    switch (flag)
    {
    case kDirectionLeft:
        return {-1, 0};
    case kDirectionRight:
        return {1, 0};
    case kDirectionUp:
        return {0, 1};
    case kDirectionDown:
        return {0, -1};
    default:
        return {0, 0};
    }
}

// Undoes ToVector for the four unit steps. The match is exact, so (0, 2) and (1, 1) both give 0; a
// longer vector has to be cut to a unit step first.
int32_t GapCell::FromVector(ZorvaEngine::Vector2Int v)
{
    if (v.Equals(ZorvaEngine::Vector2Int(0, 1)))
        return kDirectionUp;
    if (v.Equals(ZorvaEngine::Vector2Int(0, -1)))
        return kDirectionDown;
    if (v.Equals(ZorvaEngine::Vector2Int(1, 0)))
        return kDirectionRight;
    if (v.Equals(ZorvaEngine::Vector2Int(-1, 0)))
        return kDirectionLeft;
    return 0;
}
} // namespace Game

using namespace Game;

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(BoardCell, kGameImage, "Game", "BoardCell")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<0, "All", false, false>);
    // With OptIn only the members given a JsonKey below take part in JSON; Position and the
    // gravity pass fields are open to reflection alone.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("PrefabId", &BoardCell::PrefabId).Attribute<JsonPropertyAttribute>(&JsonKey<"pid">);
    r.Field("Gravity", &BoardCell::Gravity).Attribute<JsonPropertyAttribute>(&JsonKey<"gravity">);
    r.Field("Element", &BoardCell::Element).Attribute<JsonPropertyAttribute>(&JsonKey<"item">);
    r.Field("Position", &BoardCell::Position);
    r.Field("Reserved", &BoardCell::Reserved);
    r.Field("HasFallOrigin", &BoardCell::HasFallOrigin);
    r.Field("FallOrigin", &BoardCell::FallOrigin);
    r.Field("AlternateSide", &BoardCell::AlternateSide);
    r.Method("get_Kind", &BoardCell::get_Kind);
    r.Method("get_IsEmpty", &BoardCell::get_IsEmpty);
    r.Method("get_IsBlocked", &BoardCell::get_IsBlocked);
    r.Method("get_Effects", &BoardCell::get_Effects).Attribute<JsonPropertyAttribute>(&JsonKey<"effects">);
    r.Method("get_Id", &BoardCell::get_Id);
    r.Method("Tick", &BoardCell::Tick);
    r.Method("SwapElements", &BoardCell::SwapElements);
}
TARVIK_REGISTER(WallCell, kGameImage, "Game", "WallCell")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<0, "All", false, false>);
    r.Attribute<EditorOptionsAttribute>(&EditorTextOptions<"PrefabID", "Wall", "BushWall">);
    r.Attribute<EditorOptionsAttribute>(&EditorTextOptions<"EditorCustomTextures", "Wall", "BushWall">);
}
TARVIK_REGISTER(GapCell, kGameImage, "Game", "GapCell")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<0, "All", false, false>);
    r.Attribute<EditorOptionsAttribute>(&EditorTextOptions<"PrefabID", "Gap">);
    r.Method("Opposite", &GapCell::Opposite);
    r.Method("ToVector", &GapCell::ToVector);
    r.Method("FromVector", &GapCell::FromVector);
}
