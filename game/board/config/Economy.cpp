/*
 * Creates the economy assets with empty tables, answers the lookups on them and registers their
 * types and fields by name. A chapter's lookups share one linear search that gives the first match
 * or null, so callers must test the result. The upgrade and energy lookups instead raise a low
 * argument to the first entry and throw when they have no entry to return. Registered strings are
 * independent of the C++ member names, and several differ from them.
 */
#include "game/board/config/Economy.h"

#include "game/board/model/UnitStatsTable.h"
#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

namespace Game
{
namespace
{
// Searches in list order, so with duplicate ids the earlier entry wins and the list need not be
// sorted. A null list gives null, and null entries are skipped before key runs, which is why the
// key lambdas below dereference their argument without a test.
template <class T, class Key> T* FindFirst(Tarvik::List<T*>* list, Key key)
{
    for (int32_t i = 0; list != nullptr && i < list->Count(); ++i)
        if ((*list)[i] != nullptr && key((*list)[i]))
            return (*list)[i];
    return nullptr;
}
} // namespace

// ChapterReward is the one field left null here, so code that reads it must test it first; the
// lists start empty instead.
ChapterEconomy::ChapterEconomy()
    : Levels(Tarvik::New<Tarvik::List<LevelEconomy*>>()), Buildings(Tarvik::New<Tarvik::List<BuildingEconomy*>>()),
      StageRewards(Tarvik::New<Tarvik::List<StageReward*>>()), TierRewards(Tarvik::New<Tarvik::List<TierReward*>>()),
      Chests(Tarvik::New<Tarvik::List<ChestEconomy*>>())
{
}

// Compares the full id, so level 7 of chapter 3 is looked up as 3007, not as 7. Index plays no
// part.
LevelEconomy* ChapterEconomy::FindLevel(int32_t levelId)
{
    return FindFirst(Levels, [levelId](LevelEconomy* level) { return level->LevelId == levelId; });
}

// The delegate runs once per non-null entry until it returns true, so entries after the match are
// not tested. It is used only during the call and not kept.
LevelEconomy* ChapterEconomy::FindLevel(Tarvik::Func<bool, LevelEconomy*>* match)
{
    return FindFirst(Levels, [match](LevelEconomy* level) { return match->Invoke(level); });
}

BuildingEconomy* ChapterEconomy::FindBuilding(int32_t id)
{
    return FindFirst(Buildings, [id](BuildingEconomy* building) { return building->Id == id; });
}

BuildingEconomy* ChapterEconomy::FindBuilding(Tarvik::Func<bool, BuildingEconomy*>* match)
{
    return FindFirst(Buildings, [match](BuildingEconomy* building) { return match->Invoke(building); });
}

// Searches this chapter's list only. GlobalEconomy::Rewards holds entries of the same type, but
// they are not looked at here.
StageReward* ChapterEconomy::FindStageReward(int32_t id)
{
    return FindFirst(StageRewards, [id](StageReward* reward) { return reward->Id == id; });
}

StageReward* ChapterEconomy::FindStageReward(Tarvik::Func<bool, StageReward*>* match)
{
    return FindFirst(StageRewards, [match](StageReward* reward) { return match->Invoke(reward); });
}

// Matches the chest's own id, not the level ids in its Levels list.
ChestEconomy* ChapterEconomy::FindChest(int32_t id)
{
    return FindFirst(Chests, [id](ChestEconomy* chest) { return chest->Id == id; });
}

// Levels count from 1 and steps from index 0: level 3 reads Steps[2], the needs for going from 3
// to 4. A per-unit entry replaces the default as a whole and is not merged with it, so it must
// carry every value. The result is a copy, so changing it leaves the table as it is.
UpgradeRequirement UnitUpgradeTable::GetRequirement(int32_t unitId, int32_t level)
{
    // Zero and negative levels read the first step, which also keeps level - 1 from falling below
    // index 0.
    level = std::max(1, level);
    // LevelCount() is 0 for a null or empty Steps, and level is at least 1 by now, so this test
    // also protects the dereference below. With 10 steps, level 10 passes and level 11 throws;
    // LevelCap is not consulted.
    if (LevelCount() < level)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
            "level", ("the upgrade table has " + std::to_string(LevelCount()) + " levels").c_str());
    const UpgradeStep& step = (*Steps)[level - 1];
    // Unit id 0 stands for the default, so it skips the search. A null PerUnit list means that the
    // step has no exceptions.
    for (int32_t i = 0; unitId != 0 && step.PerUnit != nullptr && i < step.PerUnit->Count(); ++i)
        if ((*step.PerUnit)[i].UnitId == unitId)
            return (*step.PerUnit)[i];
    // The UnitId returned here is the default's own, not the one asked for, so a caller cannot use
    // it to tell which unit the requirement is for.
    return step.Default;
}

// The three arrays are read by the same counter value, so they must keep the same length. Bonus
// relies on integer division: counters 0 and 1 give 1, 2 and 3 give 2, and the last, 18, gives 10.
ChanceTable::ChanceTable()
    : BaseChance(Tarvik::Array<int32_t>::New(kEntries)), Bonus(Tarvik::Array<int32_t>::New(kEntries)),
      Factor(Tarvik::Array<float>::New(kEntries))
{
    // Until the content's values replace them: a chance of 5 % that grows by half the counter, adding 1 to 10.
    for (int32_t k = 0; k < kEntries; ++k)
    {
        (*BaseChance)[k] = 5;
        (*Bonus)[k] = 1 + k / 2;
        (*Factor)[k] = 0.5f;
    }
}

// The header only forward-declares UnitStatsTable, and creating one needs its full definition, so
// this constructor has to live here. RewardIcons and UnitCatalogue stay null until they are set.
GlobalEconomy::GlobalEconomy()
    : UnitUpgrades(Tarvik::New<UnitUpgradeTable>()), FightingData(Tarvik::New<UnitStatsTable>()),
      Shop(Tarvik::New<ShopData>()), Chances(Tarvik::New<ChanceTable>()), EnergyCapacity(Tarvik::New<Tarvik::List<int32_t>>()),
      Rewards(Tarvik::New<Tarvik::List<StageReward*>>()), ProgressTable(Tarvik::New<Tarvik::List<ProgressLevel*>>()),
      AdCaps(Tarvik::New<RewardedAdCaps>())
{
}

int32_t GlobalEconomy::EnergyCapacityFor(int32_t chapter)
{
    // This has to come before the clamp: an empty list would make the upper bound -1, below the
    // lower bound 0, and std::clamp is undefined for such bounds. A newly created asset throws
    // here until entries are added.
    if (EnergyCapacity == nullptr || EnergyCapacity->Count() == 0)
        Tarvik::Throw<Tarvik::ArgumentException>("the global economy lists no energy capacity", "chapter");
    // The chapter is the index itself, with no offset. With three entries, chapter -1 reads index
    // 0, chapter 1 reads index 1 and chapter 7 reads index 2.
    return (*EnergyCapacity)[std::clamp(chapter, 0, EnergyCapacity->Count() - 1)];
}

QuestEconomy::QuestEconomy()
    : Templates(Tarvik::New<Tarvik::List<TimedQuestTemplate*>>()),
      SecondTemplates(Tarvik::New<Tarvik::List<TimedQuestTemplate*>>())
{
}
} // namespace Game

namespace
{
// These texts are template arguments of FormerlyNamed and AssetMenu. C++ accepts no string literal
// there, so each needs a named array with static storage. The field names are former ones that
// stored data may still use, so their spelling must not follow a later rename of a member.
constexpr char kLevels[] = "Levels";
constexpr char kBuildings[] = "Buildings";
constexpr char kUnitUpgrades[] = "UnitUpgrades";
constexpr char kFightingData[] = "FightingData";
constexpr char kShopData[] = "ShopData";
constexpr char kCost[] = "Cost";
constexpr char kItemSprite[] = "ItemSprite";
constexpr char kChapterEconomyMenu[] = "Economy/Create Chapter Economy Data";
constexpr char kChapterEconomyName[] = "ChapterEconomy";
constexpr char kGlobalEconomyMenu[] = "Economy/Create Global Economy Data";
constexpr char kGlobalEconomyName[] = "GlobalEconomy";
constexpr char kQuestEconomyMenu[] = "Economy/Create Quest Economy Data";
constexpr char kQuestEconomyName[] = "QuestEconomy";
} // namespace

using namespace Game;

// The data types nested in the assets are flagged Serializable, as here; the three
// ScriptableObject assets carry a creation menu attribute instead.
TARVIK_REGISTER(LevelEconomy, kGameImage, "Game", "LevelEconomy")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Index", &LevelEconomy::Index);
    r.Field("LevelId", &LevelEconomy::LevelId);
    r.Field("Variant", &LevelEconomy::Variant);
    r.Field("OfferValues", &LevelEconomy::OfferValues);
    r.Field("EnergyCost", &LevelEconomy::EnergyCost);
    r.Field("CoinReward", &LevelEconomy::CoinReward);
    r.Field("Background", &LevelEconomy::Background);
    r.Field("ContentSize", &LevelEconomy::ContentSize);
}
TARVIK_REGISTER(BuildingEconomy, kGameImage, "Game", "BuildingEconomy")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Id", &BuildingEconomy::Id);
    r.Field("Parts", &BuildingEconomy::Parts);
    r.Field("Reward", &BuildingEconomy::Reward);
}
TARVIK_REGISTER(StageReward, kGameImage, "Game", "StageReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Id", &StageReward::Id);
    r.Field("Reward", &StageReward::Reward);
}
TARVIK_REGISTER(ChestEconomy, kGameImage, "Game", "ChestEconomy")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Id", &ChestEconomy::Id);
    r.Field("Levels", &ChestEconomy::Levels);
    r.Field("Reward", &ChestEconomy::Reward);
}
TARVIK_REGISTER(TierReward, kGameImage, "Game", "TierReward")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Id", &TierReward::Id);
    r.Field("Tier", &TierReward::Tier);
    r.Field("Reward", &TierReward::Reward);
}
TARVIK_REGISTER(ChapterRewardRecord, kGameImage, "Game", "ChapterRewardRecord")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Reward", &ChapterRewardRecord::Reward);
}
TARVIK_REGISTER(ChapterEconomy, kGameImage, "Game", "ChapterEconomy")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kChapterEconomyMenu, kChapterEconomyName>);
    // The current name is m_Levels, and data stored under the former name Levels is still
    // accepted.
    r.Field("m_Levels", &ChapterEconomy::Levels).Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kLevels>);
    r.Field("m_Buildings", &ChapterEconomy::Buildings)
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kBuildings>);
    r.Field("StageRewards", &ChapterEconomy::StageRewards);
    r.Field("TierRewards", &ChapterEconomy::TierRewards);
    r.Field("ChapterReward", &ChapterEconomy::ChapterReward);
    r.Field("Chests", &ChapterEconomy::Chests);
    // The finders are overloaded, so the cast is needed to pick one signature. The versions taking
    // an id are registered; those taking a delegate, and FindChest, are not.
    r.Method("FindLevel", static_cast<LevelEconomy* (ChapterEconomy::*)(int32_t)>(&ChapterEconomy::FindLevel));
    r.Method("FindBuilding", static_cast<BuildingEconomy* (ChapterEconomy::*)(int32_t)>(&ChapterEconomy::FindBuilding));
    r.Method("FindStageReward",
             static_cast<StageReward* (ChapterEconomy::*)(int32_t)>(&ChapterEconomy::FindStageReward));
}
// A value type: PerUnit holds the entries themselves, not pointers, so GetRequirement needs no
// null test for each entry.
TARVIK_REGISTER(UpgradeRequirement, kGameImage, "Game", "UpgradeRequirement")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("UnitId", &UpgradeRequirement::UnitId);
    r.Field("Cards", &UpgradeRequirement::Cards);
    r.Field("Coins", &UpgradeRequirement::Coins);
    r.Field("RequiredLevelId", &UpgradeRequirement::RequiredLevelId);
    r.Field("BonusMinutes", &UpgradeRequirement::BonusMinutes);
}
TARVIK_REGISTER(UpgradeStep, kGameImage, "Game", "UpgradeStep")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Default", &UpgradeStep::Default);
    r.Field("PerUnit", &UpgradeStep::PerUnit);
}
TARVIK_REGISTER(UnitUpgradeTable, kGameImage, "Game", "UnitUpgradeTable")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("LevelCap", &UnitUpgradeTable::LevelCap);
    r.Field("Steps", &UnitUpgradeTable::Steps);
    r.Method("LevelCount", &UnitUpgradeTable::LevelCount);
    r.Method("GetRequirement", &UnitUpgradeTable::GetRequirement);
}
TARVIK_REGISTER(ChanceTable, kGameImage, "Game", "ChanceTable")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("BaseChance", &ChanceTable::BaseChance);
    r.Field("Bonus", &ChanceTable::Bonus);
    r.Field("Factor", &ChanceTable::Factor);
}
TARVIK_REGISTER(ShopOffer, kGameImage, "Game", "ShopOffer")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("m_Cost", &ShopOffer::Cost).Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kCost>);
    r.Field("m_ItemSprite", &ShopOffer::ItemSprite)
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kItemSprite>);
    r.Field("Id", &ShopOffer::Id);
    r.Field("Amount", &ShopOffer::Amount);
    r.Field("Tag", &ShopOffer::Tag);
    r.Field("ImageName", &ShopOffer::ImageName);
    r.Field("Type", &ShopOffer::Type);
    r.Field("SortOrder", &ShopOffer::SortOrder);
    r.Field("Bundle", &ShopOffer::Bundle);
}
TARVIK_REGISTER(CoinItem, kGameImage, "Game", "CoinItem")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Price", &CoinItem::Price);
    r.Field("ImageName", &CoinItem::ImageName);
    r.Field("Name", &CoinItem::Name);
    r.Field("SortOrder", &CoinItem::SortOrder);
    r.Field("Bundle", &CoinItem::Bundle);
}
TARVIK_REGISTER(ShopPackOffer, kGameImage, "Game", "ShopPackOffer")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // Shares kItemSprite with ShopOffer, so editing that constant changes the former name accepted
    // for both types.
    r.Field("m_ItemSprite", &ShopPackOffer::ItemSprite)
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kItemSprite>);
    r.Field("Price", &ShopPackOffer::Price);
    r.Field("Amount", &ShopPackOffer::Amount);
    r.Field("Bonus", &ShopPackOffer::Bonus);
    r.Field("Tag", &ShopPackOffer::Tag);
}
TARVIK_REGISTER(ShopData, kGameImage, "Game", "ShopData")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Offers", &ShopData::Offers);
    r.Field("Packs", &ShopData::Packs);
    r.Field("CoinItems", &ShopData::CoinItems);
}
TARVIK_REGISTER(ProgressLevel, kGameImage, "Game", "ProgressLevel")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Threshold", &ProgressLevel::Threshold);
    r.Field("Reward", &ProgressLevel::Reward);
}
TARVIK_REGISTER(RewardedAdCaps, kGameImage, "Game", "RewardedAdCaps")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Threshold", &RewardedAdCaps::Threshold);
    r.Field("DailyLimit", &RewardedAdCaps::DailyLimit);
    r.Field("Bonus", &RewardedAdCaps::Bonus);
}
TARVIK_REGISTER(GlobalEconomy, kGameImage, "Game", "GlobalEconomy")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kGlobalEconomyMenu, kGlobalEconomyName>);
    r.Field("RewardIcons", &GlobalEconomy::RewardIcons);
    r.Field("UnitCatalogue", &GlobalEconomy::UnitCatalogue);
    r.Field("m_UnitUpgrades", &GlobalEconomy::UnitUpgrades)
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kUnitUpgrades>);
    r.Field("m_FightingData", &GlobalEconomy::FightingData)
        .Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kFightingData>);
    // Three names meet here: the member Shop, the current name m_ShopData and the former name
    // ShopData. Stored data depends on the two strings, not on the member's name.
    r.Field("m_ShopData", &GlobalEconomy::Shop).Attribute<FormerlySerializedAsAttribute>(&FormerlyNamed<kShopData>);
    // Registered under the name of its type, while the member is called Chances; a lookup by name
    // must use the string.
    r.Field("ChanceTable", &GlobalEconomy::Chances);
    r.Field("EnergyCapacity", &GlobalEconomy::EnergyCapacity);
    r.Field("Rewards", &GlobalEconomy::Rewards);
    r.Field("ProgressTable", &GlobalEconomy::ProgressTable);
    r.Field("AdCaps", &GlobalEconomy::AdCaps);
    r.Method("EnergyCapacityFor", &GlobalEconomy::EnergyCapacityFor);
}
// Neither list has a former name, so changing one of these strings would also need a FormerlyNamed
// attribute to keep stored templates readable.
TARVIK_REGISTER(QuestEconomy, kGameImage, "Game", "QuestEconomy")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kQuestEconomyMenu, kQuestEconomyName>);
    r.Field("Templates", &QuestEconomy::Templates);
    r.Field("SecondTemplates", &QuestEconomy::SecondTemplates);
}
