#include "game/ui/shop/GameItem.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/Registration.h"

namespace Game
{
GameItem* GameItem::Create(int32_t kind, int32_t level)
{
    return Tarvik::New<GameItem>(kind, level);
}
} // namespace Game

TARVIK_REGISTER(Game::GameItem, Game::kGameImage, "Game", "GameItem")
{
    using Game::GameItem;
    r.Constructor<>();
    r.Field("kind", &GameItem::kind);
    r.Field("level", &GameItem::level);
    r.Field("count", &GameItem::count);
    r.Field("isFree", &GameItem::isFree);
    r.Field("icon", &GameItem::icon);
    r.Method("Create", &GameItem::Create);
    r.Method("get_Kind", &GameItem::get_Kind);
    r.Method("get_Level", &GameItem::get_Level);
    r.Method("get_Count", &GameItem::get_Count);
    r.Method("get_IsFree", &GameItem::get_IsFree);
    r.Method("set_IsFree", &GameItem::set_IsFree);
}

TARVIK_REGISTER(Game::ItemSignal, Game::kGameImage, "Game", "ItemSignal")
{
    using Game::ItemSignal;
    r.Constructor<>();
    r.Field("Kind", &ItemSignal::Kind);
    r.Field("Item", &ItemSignal::Item);
    r.Method("get_Kind", &ItemSignal::get_Kind);
    r.Method("get_Item", &ItemSignal::get_Item);
}
