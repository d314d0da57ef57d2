#pragma once
// A place of the chapter map that carries a reward (a building of the chapter's economy): its id, and once
// the reward loader has attached them, the entry it shows and that entry's rewards. Until the map screen is
// drawn it only keeps them.

#include "game/meta/Rewards.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
// The economy entry behind a map item: its id and its parts (what the screen shows of it).
class MapItemRewardInfo final : public Tarvik::Object
{
    TARVIK_CLASS(MapItemRewardInfo, Tarvik::Object)

public:
    MapItemRewardInfo() = default;
    MapItemRewardInfo(int32_t entryId, Tarvik::List<int32_t>* parts) : EntryId(entryId), Parts(parts) {}

    int32_t EntryId = 0;
    Tarvik::List<int32_t>* Parts = nullptr;
};

class MapItem final : public Tarvik::Object
{
    TARVIK_CLASS(MapItem, Tarvik::Object)

public:
    MapItem() = default;
    explicit MapItem(int32_t id) : Id(id) {}

    void set_Rewards(Tarvik::List<ProfileReward*>* rewards) { Rewards = rewards; }

    int32_t Id = 0;
    MapItemRewardInfo* RewardInfo = nullptr;
    Tarvik::List<ProfileReward*>* Rewards = nullptr;
};
} // namespace Game
