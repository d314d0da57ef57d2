/*
 * Chooses tile sprites from the board cells around a tile. Each view turns its neighbour list into
 * a bit mask, with a table that gives every list position its bit, and asks its NeighbourSpriteSet
 * for the matching sprite. The plain view looks for gaps and only above and below; the decorated
 * one looks for walls of one prefab id on all four sides, then rolls for a decoration and starts a
 * coroutine that wakes idle children. The bit values in the tables and the cases in Get must
 * agree.
 */
#include "game/views/units/NeighbourSpriteSet.h"

#include "game/board/model/BoardCell.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

namespace Game
{
// Each bit combination from 1 to 15 has its own case, so 0 and anything out of range end in the
// default. For example, 11 is 1 + 2 + 8 and gives leftRightDown.
ZorvaEngine::Sprite* NeighbourSpriteSet::Get(int32_t mask)
{
    switch (mask)
    {
    case 1:
        return left;
    case 2:
        return right;
    case 3:
        return leftRight;
    case 4:
        return up;
    case 5:
        return leftUp;
    case 6:
        return rightUp;
    case 7:
        return leftRightUp;
    case 8:
        return down;
    case 9:
        return leftDown;
    case 10:
        return rightDown;
    case 11:
        return leftRightDown;
    case 12:
        return upDown;
    case 13:
        return leftUpDown;
    case 14:
        return rightUpDown;
    case 15:
        return all;
    default:
        return none;
    }
}

void ConnectedSpriteView::SetPosition(float x, float y)
{
    // Looked up on the first call and kept, so later moves skip the lookup.
    if (ZorvaEngine::Object::op_Equality(cachedTransform, nullptr))
        cachedTransform = get_transform();
    // The row weighs ten times as much as the column: (3, 2) gets depth 2.3 and (4, 2) gets 2.4.
    // From x = 10 on, a tile reaches the depth of the next row's first tile.
    Tarvik::Ref<ZorvaEngine::Transform>(cachedTransform)->set_position(ZorvaEngine::Vector3(x, y, y + x / 10.0f));
}

void ConnectedSpriteView::UpdateSprite(Tarvik::List<BoardCell*>* neighbours)
{
    // Positions 0, 2 and 4 add nothing, so the mask can only be 0, 4, 8 or 12, and only none, up,
    // down and upDown are ever asked for by this view.
    static constexpr int32_t kBits[5] = {0, 4, 0, 8, 0};
    Tarvik::Ref<Tarvik::List<BoardCell*>> cells(neighbours);
    int32_t mask = 0;
    // The second bound keeps the index inside kBits when the list is longer; a shorter list just
    // leaves its missing bits at 0.
    for (int32_t i = 0; i < cells->Count() && i < 5; ++i)
    {
        BoardCell* cell = (*cells)[i];
        if (cell != nullptr && cell->get_Kind() == kCellGap)
            mask |= kBits[i];
    }
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_sprite(Tarvik::Ref<NeighbourSpriteSet>(spriteSet)->Get(mask));
}

// Builds the mask without touching the view, which is why it can be static. Walls at positions 0
// and 3 give 2 | 8 = 10, the rightDown sprite; position 4 has bit 0 and never changes the result.
int32_t DecoratedConnectedSpriteView::MaskOf(Tarvik::List<BoardCell*>* neighbours)
{
    // Positions 1 and 3 join up and down, as on the connected tile.
    static constexpr int32_t kBits[5] = {2, 4, 1, 8, 0};
    Tarvik::Ref<Tarvik::List<BoardCell*>> cells(neighbours);
    int32_t mask = 0;
    for (int32_t i = 0; i < cells->Count() && i < 5; ++i)
    {
        BoardCell* cell = (*cells)[i];
        // Kind and prefab id must both match, so a wall with another id does not join. The null
        // test has to come before the id is converted.
        if (cell != nullptr && cell->get_Kind() == kCellWall && cell->PrefabId != nullptr &&
            cell->PrefabId->ToUtf8() == kIdentifier)
            mask |= kBits[i];
    }
    return mask;
}

void DecoratedConnectedSpriteView::UpdateSprite(Tarvik::List<BoardCell*>* neighbours)
{
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)
        ->set_sprite(Tarvik::Ref<NeighbourSpriteSet>(spriteSet)->Get(MaskOf(neighbours)));
    Tarvik::Ref<ZorvaEngine::SpriteRenderer> decoration(decorationRenderer);
    // About three calls in ten pick a decoration; the others switch the decoration renderer off.
    if (ZorvaEngine::Random::Range(0.0f, 1.0f) < kDecorationChance)
    {
        Tarvik::Ref<Tarvik::List<ZorvaEngine::Sprite*>> sprites(decorationSprites);
        // The upper bound is exclusive, so the index stays within the list, which must hold at
        // least one sprite.
        decoration->set_sprite((*sprites)[ZorvaEngine::Random::Range(0, sprites->Count())]);
    }
    else
        decoration->set_enabled(false);
    StartCoroutine(static_cast<Tarvik::IEnumerator*>(IdleRoutine()));
}

Tarvik::Enumerator DecoratedConnectedSpriteView::IdleRoutine()
{
    // The random first wait spreads out tiles that were updated at the same moment.
    co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(static_cast<float>(ZorvaEngine::Random::Range(0, 20)));
    // Tested again after each wait, so a tile disabled meanwhile wakes no further child.
    while (get_isActiveAndEnabled())
    {
        Tarvik::Ref<Tarvik::List<ZorvaEngine::GameObject*>> idle(idleObjects);
        // Children are only switched on here, never off; drawing one that is already active
        // changes nothing. The list must not be empty.
        Tarvik::Ref<ZorvaEngine::GameObject>((*idle)[ZorvaEngine::Random::Range(0, idle->Count())])->SetActive(true);
        co_yield Tarvik::New<ZorvaEngine::WaitForSeconds>(5.0f + static_cast<float>(ZorvaEngine::Random::Range(0, 15)));
    }
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(NeighbourSpriteSet, kGameImage, "Game", "NeighbourSpriteSet")
{
    // These follow the order in which the header declares the sprites, not the order of the mask
    // values.
    r.Field("up", &NeighbourSpriteSet::up);
    r.Field("down", &NeighbourSpriteSet::down);
    r.Field("left", &NeighbourSpriteSet::left);
    r.Field("right", &NeighbourSpriteSet::right);
    r.Field("leftUp", &NeighbourSpriteSet::leftUp);
    r.Field("rightUp", &NeighbourSpriteSet::rightUp);
    r.Field("leftDown", &NeighbourSpriteSet::leftDown);
    r.Field("rightDown", &NeighbourSpriteSet::rightDown);
    r.Field("upDown", &NeighbourSpriteSet::upDown);
    r.Field("leftRight", &NeighbourSpriteSet::leftRight);
    r.Field("all", &NeighbourSpriteSet::all);
    r.Field("none", &NeighbourSpriteSet::none);
    r.Field("leftRightDown", &NeighbourSpriteSet::leftRightDown);
    r.Field("leftRightUp", &NeighbourSpriteSet::leftRightUp);
    r.Field("rightUpDown", &NeighbourSpriteSet::rightUpDown);
    r.Field("leftUpDown", &NeighbourSpriteSet::leftUpDown);
    r.Method("Get", &NeighbourSpriteSet::Get);
}
TARVIK_REGISTER(ConnectedSpriteView, kGameImage, "Game", "ConnectedSpriteView")
{
    r.Field("spriteRenderer", &ConnectedSpriteView::spriteRenderer);
    r.Field("cachedTransform", &ConnectedSpriteView::cachedTransform);
    r.Field("spriteSet", &ConnectedSpriteView::spriteSet);
    r.Method("SetPosition", &ConnectedSpriteView::SetPosition);
    r.Method("UpdateSprite", &ConnectedSpriteView::UpdateSprite);
}
TARVIK_REGISTER(DecoratedConnectedSpriteView, kGameImage, "Game", "DecoratedConnectedSpriteView")
{
    r.Field("spriteRenderer", &DecoratedConnectedSpriteView::spriteRenderer);
    r.Field("spriteSet", &DecoratedConnectedSpriteView::spriteSet);
    r.Field("decorationRenderer", &DecoratedConnectedSpriteView::decorationRenderer);
    r.Field("decorationSprites", &DecoratedConnectedSpriteView::decorationSprites);
    r.Field("idleObjects", &DecoratedConnectedSpriteView::idleObjects);
    r.Method("UpdateSprite", &DecoratedConnectedSpriteView::UpdateSprite);
    r.Method("MaskOf", &DecoratedConnectedSpriteView::MaskOf);
}
