/*
 * Makes items from a kind and a level, works out their localised names, and registers the item and
 * its two signal classes with the runtime. The name is looked up on each request rather than
 * stored in the item. The registration blocks tie name strings to C++ members, so renaming a
 * member leaves its registered name unchanged until the string is changed too.
 */
#include "game/ui/shop/GameItem.h"

#include "game/boot/content/GameContent.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Localization/LocalizationTable.h"

#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
constexpr const char* kNameKeyPrefix = "item.name.";
}

GameItem* GameItem::Create(int32_t kind, int32_t level)
{
    // Count stays at its default of 1, and the icon and definition stay null until something sets
    // them.
    return Tarvik::New<GameItem>(kind, level);
}

Tarvik::String* GameItem::get_Name()
{
    // The kind comes from the virtual getter, so a subclass that overrides get_Kind changes the
    // key as well. Kind 4 gives "item.name.4"; the level plays no part.
    const std::string key = kNameKeyPrefix + std::to_string(get_Kind());
    return Zorva::Kits::LocalizationTable::Text(key.c_str());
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
    r.Field("definition", &GameItem::definition);
    r.Method("Create", &GameItem::Create);
    r.Method("get_Kind", &GameItem::get_Kind);
    r.Method("get_Level", &GameItem::get_Level);
    r.Method("get_Count", &GameItem::get_Count);
    r.Method("get_IsFree", &GameItem::get_IsFree);
    r.Method("set_IsFree", &GameItem::set_IsFree);
    r.Method("get_Name", &GameItem::get_Name);
    r.Method("SetDefinition", &GameItem::SetDefinition);
}

TARVIK_REGISTER(Game::ItemUsedSignal, Game::kGameImage, "Game", "ItemUsedSignal")
{
    r.Constructor<>();
    r.Field("Item", &Game::ItemUsedSignal::Item);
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
