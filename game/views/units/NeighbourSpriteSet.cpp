#include "game/views/units/NeighbourSpriteSet.h"

#include "game/board/model/BoardCell.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

namespace Game
{
ZorvaEngine::Sprite* NeighbourSpriteSet::Get(int32_t mask)
{
    switch (mask)
    {
    case 1: return left;
    case 2: return right;
    case 3: return leftRight;
    case 4: return up;
    case 5: return leftUp;
    case 6: return rightUp;
    case 7: return leftRightUp;
    case 8: return down;
    case 9: return leftDown;
    case 10: return rightDown;
    case 11: return leftRightDown;
    case 12: return upDown;
    case 13: return leftUpDown;
    case 14: return rightUpDown;
    case 15: return all;
    default: return none;
    }
}

void ConnectedSpriteView::SetPosition(float x, float y)
{
    if (ZorvaEngine::Object::op_Equality(cachedTransform, nullptr))
        cachedTransform = get_transform();
    Tarvik::Ref<ZorvaEngine::Transform>(cachedTransform)->set_position(ZorvaEngine::Vector3(x, y, y + x / 10.0f));
}

void ConnectedSpriteView::UpdateSprite(Tarvik::List<BoardCell*>* neighbours)
{
    static constexpr int32_t kBits[5] = {0, 4, 0, 8, 0};
    Tarvik::Ref<Tarvik::List<BoardCell*>> cells(neighbours);
    int32_t mask = 0;
    for (int32_t i = 0; i < cells->Count() && i < 5; ++i)
    {
        BoardCell* cell = (*cells)[i];
        if (cell != nullptr && cell->get_Kind() == kCellGap)
            mask |= kBits[i];
    }
    Tarvik::Ref<ZorvaEngine::SpriteRenderer>(spriteRenderer)->set_sprite(Tarvik::Ref<NeighbourSpriteSet>(spriteSet)->Get(mask));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(NeighbourSpriteSet, kGameImage, "Game", "NeighbourSpriteSet")
{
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
