/*
 * Registers the map's two plain reward classes with the runtime under their names: their
 * constructor signatures, their fields and, for MapItem, the setter that attaches the loaded
 * reward list.
 */
#include "game/ui/map/MapItem.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

TARVIK_REGISTER(MapItemRewardInfo, kGameImage, "Game", "MapItemRewardInfo")
{
    r.Constructor<int32_t, Tarvik::List<int32_t>*>();
    r.Field("EntryId", &MapItemRewardInfo::EntryId);
    r.Field("Parts", &MapItemRewardInfo::Parts);
}
TARVIK_REGISTER(MapItem, kGameImage, "Game", "MapItem")
{
    r.Constructor<int32_t>();
    r.Field("Id", &MapItem::Id);
    r.Field("RewardInfo", &MapItem::RewardInfo);
    r.Field("Rewards", &MapItem::Rewards);
    r.Method("set_Rewards", &MapItem::set_Rewards);
}
