#pragma once
// The game's economy as data: settings assets shipped with the content, with the few lookups they offer.
// `ChapterEconomy` holds a chapter's levels, buildings and rewards; `GlobalEconomy` the unit upgrades (which
// are also the table of the timed bonus offers), the shop, the chance table, the energy capacity per
// chapter, the chapter-independent rewards, the points progress table and the caps of rewarded videos;
// `QuestEconomy` the timed quest templates. Fields renamed since they were first stored keep their former
// names, which readers accept.

#include "game/board/config/RewardBundle.h"
#include "game/meta/timedquests/TimedQuestTemplate.h"

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/Array.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class UnitStatsTable;

class LevelEconomy final : public Tarvik::Object
{
    TARVIK_CLASS(LevelEconomy, Tarvik::Object)

public:
    LevelEconomy() : OfferValues(Tarvik::New<Tarvik::List<int32_t>>()) {}

    int32_t Index = 0;
    int32_t LevelId = 0; // chapter * 1000 + level
    int32_t Variant = 0;
    // Prices of the extra-turn offers, first offer first; read by the board and the level flow.
    Tarvik::List<int32_t>* OfferValues = nullptr;
    int32_t EnergyCost = 0;                    // taken when the level starts
    int32_t CoinReward = 0;                    // given for winning it
    ZorvaEngine::Object* Background = nullptr; // read by the board views
    int64_t ContentSize = 0;                   // read by the loading flow
};

class BuildingEconomy final : public Tarvik::Object
{
    TARVIK_CLASS(BuildingEconomy, Tarvik::Object)

public:
    BuildingEconomy() : Parts(Tarvik::New<Tarvik::List<int32_t>>()), Reward(Tarvik::New<RewardBundle>()) {}

    int32_t Id = 0;
    Tarvik::List<int32_t>* Parts = nullptr; // read by the screens
    RewardBundle* Reward = nullptr;
};

class StageReward final : public Tarvik::Object
{
    TARVIK_CLASS(StageReward, Tarvik::Object)

public:
    StageReward() : Reward(Tarvik::New<RewardBundle>()) {}

    int32_t Id = 0;
    RewardBundle* Reward = nullptr;
};

// A chest of the chapter map: the levels whose wins and stars fill it, and what it gives.
class ChestEconomy final : public Tarvik::Object
{
    TARVIK_CLASS(ChestEconomy, Tarvik::Object)

public:
    ChestEconomy() : Levels(Tarvik::New<Tarvik::List<int32_t>>()), Reward(Tarvik::New<RewardBundle>()) {}

    int32_t Id = 0;
    Tarvik::List<int32_t>* Levels = nullptr;
    RewardBundle* Reward = nullptr;
};

class TierReward final : public Tarvik::Object
{
    TARVIK_CLASS(TierReward, Tarvik::Object)

public:
    TierReward() : Reward(Tarvik::New<RewardBundle>()) {}

    int32_t Id = 0;
    int32_t Tier = 0;
    RewardBundle* Reward = nullptr;
};

// The reward of a whole chapter; a record may come without one.
class ChapterRewardRecord final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterRewardRecord, Tarvik::Object)

public:
    RewardBundle* Reward = nullptr;
};

class ChapterEconomy final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(ChapterEconomy, ZorvaEngine::ScriptableObject)

public:
    ChapterEconomy();

    // The first entry with that identifier, or null.
    LevelEconomy* FindLevel(int32_t levelId);
    LevelEconomy* FindLevel(Tarvik::Func<bool, LevelEconomy*>* match);
    BuildingEconomy* FindBuilding(int32_t id);
    BuildingEconomy* FindBuilding(Tarvik::Func<bool, BuildingEconomy*>* match);
    StageReward* FindStageReward(int32_t id);
    StageReward* FindStageReward(Tarvik::Func<bool, StageReward*>* match);
    ChestEconomy* FindChest(int32_t id);

    Tarvik::List<LevelEconomy*>* Levels = nullptr;
    Tarvik::List<BuildingEconomy*>* Buildings = nullptr;
    Tarvik::List<StageReward*>* StageRewards = nullptr;
    Tarvik::List<TierReward*>* TierRewards = nullptr;
    ChapterRewardRecord* ChapterReward = nullptr; // may be missing
    Tarvik::List<ChestEconomy*>* Chests = nullptr;
};

struct UpgradeRequirement
{
    TARVIK_STRUCT(UpgradeRequirement)

    int32_t UnitId; // 0 in a step's default
    int32_t Cards;  // to reach the next level
    int32_t Coins;  // what the upgrade costs
    // The bonus offer of this unit and level: the player's current level id it needs, and its minutes.
    int32_t RequiredLevelId;
    int32_t BonusMinutes;
};

struct UpgradeStep
{
    TARVIK_STRUCT(UpgradeStep)

    UpgradeRequirement Default;
    Tarvik::List<UpgradeRequirement>* PerUnit;
};

class UnitUpgradeTable final : public Tarvik::Object
{
    TARVIK_CLASS(UnitUpgradeTable, Tarvik::Object)

public:
    UnitUpgradeTable() : Steps(Tarvik::New<Tarvik::List<UpgradeStep>>()) {}

    int32_t LevelCount() const { return Steps != nullptr ? Steps->Count() : 0; }
    // What the unit needs at the level (at least 1) to reach the next: the step's entry for the unit, or
    // its default. ArgumentOutOfRangeException naming the level count for a level past the table.
    UpgradeRequirement GetRequirement(int32_t unitId, int32_t level);

    int32_t LevelCap = 1;
    Tarvik::List<UpgradeStep>* Steps = nullptr;
};

// Per value of the battle's chance counter (0 to 18): the base chance in percent, the amount it adds and
// how fast the chance grows with the counter.
class ChanceTable final : public Tarvik::Object
{
    TARVIK_CLASS(ChanceTable, Tarvik::Object)

public:
    static constexpr int32_t kEntries = 19;
    ChanceTable();

    Tarvik::Array<int32_t>* BaseChance = nullptr;
    Tarvik::Array<int32_t>* Bonus = nullptr;
    Tarvik::Array<float>* Factor = nullptr;
};

// An offer of the shop: the picture's name in the shop sprites, its type (1 or 2), where the shop places
// its card and what it gives. The earlier coin-shop fields stay readable.
class ShopOffer final : public Tarvik::Object
{
    TARVIK_CLASS(ShopOffer, Tarvik::Object)

public:
    ShopOffer() : Bundle(Tarvik::New<RewardBundle>()) {}

    int32_t Cost = 0;
    ZorvaEngine::Object* ItemSprite = nullptr;
    Tarvik::String* Id = nullptr;
    int32_t Amount = 0;
    int32_t Tag = 0;
    Tarvik::String* ImageName = nullptr;
    int32_t Type = 0;
    int32_t SortOrder = 0;
    RewardBundle* Bundle = nullptr;
};

// What the shop sells for coins: its price, picture, name, place among the cards and what it gives.
class CoinItem final : public Tarvik::Object
{
    TARVIK_CLASS(CoinItem, Tarvik::Object)

public:
    CoinItem() : Bundle(Tarvik::New<RewardBundle>()) {}

    int32_t Price = 0;
    Tarvik::String* ImageName = nullptr;
    Tarvik::String* Name = nullptr;
    int32_t SortOrder = 0;
    RewardBundle* Bundle = nullptr;
};

// An offer of the pack shop.
class ShopPackOffer final : public Tarvik::Object
{
    TARVIK_CLASS(ShopPackOffer, Tarvik::Object)

public:
    ZorvaEngine::Object* ItemSprite = nullptr;
    int32_t Price = 0;
    int32_t Amount = 0;
    int32_t Bonus = 0;
    int32_t Tag = 0;
};

class ShopData final : public Tarvik::Object
{
    TARVIK_CLASS(ShopData, Tarvik::Object)

public:
    ShopData()
        : Offers(Tarvik::New<Tarvik::List<ShopOffer*>>()), Packs(Tarvik::New<Tarvik::List<ShopPackOffer*>>()),
          CoinItems(Tarvik::New<Tarvik::List<CoinItem*>>())
    {
    }

    Tarvik::List<ShopOffer*>* Offers = nullptr;
    Tarvik::List<ShopPackOffer*>* Packs = nullptr;
    Tarvik::List<CoinItem*>* CoinItems = nullptr;
};

// A level of the points progress: the total that reaches it and the reward of that level.
class ProgressLevel final : public Tarvik::Object
{
    TARVIK_CLASS(ProgressLevel, Tarvik::Object)

public:
    ProgressLevel() : Reward(Tarvik::New<RewardBundle>()) {}

    int64_t Threshold = 0;
    RewardBundle* Reward = nullptr;
};

// How often rewarded videos are offered: the offer tests needed before the first offer, then the shows per
// day and placement kind; and the moves a continuation earned by a video grants.
class RewardedAdCaps final : public Tarvik::Object
{
    TARVIK_CLASS(RewardedAdCaps, Tarvik::Object)

public:
    int32_t Threshold = 0;
    int32_t DailyLimit = 0;
    int32_t Bonus = 0;
};

class GlobalEconomy final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(GlobalEconomy, ZorvaEngine::ScriptableObject)

public:
    GlobalEconomy();

    // The capacity of the chapter clamped into the list: below 0 the first entry, past the end the last.
    // ArgumentException when the list is empty.
    int32_t EnergyCapacityFor(int32_t chapter);

    ZorvaEngine::Object* RewardIcons = nullptr; // read by the screens
    ZorvaEngine::Object* UnitCatalogue = nullptr;
    UnitUpgradeTable* UnitUpgrades = nullptr;
    UnitStatsTable* FightingData = nullptr; // health and damage of the units by tier
    ShopData* Shop = nullptr;
    ChanceTable* Chances = nullptr;
    Tarvik::List<int32_t>* EnergyCapacity = nullptr;
    // Rewards that belong to no chapter, by id.
    Tarvik::List<StageReward*>* Rewards = nullptr;
    // Ascending thresholds.
    Tarvik::List<ProgressLevel*>* ProgressTable = nullptr;
    RewardedAdCaps* AdCaps = nullptr;
};

// The timed quest templates the weighted rolls draw from: the daily ones, then the weekly ones.
class QuestEconomy final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(QuestEconomy, ZorvaEngine::ScriptableObject)

public:
    QuestEconomy();

    Tarvik::List<TimedQuestTemplate*>* Templates = nullptr;
    Tarvik::List<TimedQuestTemplate*>* SecondTemplates = nullptr;
};
} // namespace Game
