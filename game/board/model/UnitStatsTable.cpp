/*
 * Answers how much health or friendly damage a unit has at a given tier or level, from lists held
 * in the shared economy content. The table is fetched on first use and then kept in a static
 * pointer. A health lookup tries the unit's own entry first and falls back to the default lists;
 * friendly damage has no such fallback.
 */
#include "game/board/model/UnitStatsTable.h"

#include "game/board/config/Economy.h"
#include "game/boot/content/ContentCache.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
UnitStatsTable* UnitStatsTable::s_Instance = nullptr;

// Tiers count from 1 and are capped at the last entry: with three entries, tier 5 reads index 2. A
// null or empty list, or tier 0, gives index -1 and so the answer 0.
int32_t StatsByTier(Tarvik::List<int32_t>* list, int32_t tier)
{
    const int32_t last = list != nullptr ? list->Count() - 1 : -1;
    const int32_t i = std::min(tier - 1, last);
    if (i == -1)
        return 0;
    return (*Tarvik::Ref<Tarvik::List<int32_t>>(list))[i];
}

UnitStatsTable::UnitStatsTable()
    : DefaultHealth(Tarvik::New<Tarvik::List<int32_t>>()), DefaultBossHealth(Tarvik::New<Tarvik::List<int32_t>>()),
      Health(Tarvik::New<Tarvik::List<HealthData>>()), FriendlyDamage(Tarvik::New<Tarvik::List<FriendlyDamageData>>()),
      SpreadActionWeights(Tarvik::New<Tarvik::List<int32_t>>())
{
}

UnitStatsTable* UnitStatsTable::get_Instance()
{
    if (s_Instance == nullptr)
    {
        // Both absent answers are the null-reference error, and nothing is kept.
        const Tarvik::Ref<UnitStatsTable> table(
            Tarvik::Ref<GlobalEconomy>(ContentCache::LoadSharedKind5())->FightingData);
        // Stored only after both checks have passed, so a failed load is tried again on the next
        // call.
        s_Instance = &*table;
    }
    return s_Instance;
}

int32_t UnitStatsTable::GetHealth(int32_t unitId, int32_t tier, bool isBoss)
{
    // Starts as an empty entry, so an unknown unit id goes through the same Get call as a known
    // one.
    HealthData entry{};
    for (const HealthData& data : *Tarvik::Ref<Tarvik::List<HealthData>>(Health))
        if (data._unitId == unitId)
        {
            entry = data;
            // The first entry with the id wins; later duplicates are never read.
            break;
        }
    const int32_t value = entry.Get(tier);
    // A 0 counts as "not set", so an entry cannot give a unit zero health; it gets the default for
    // its tier instead.
    return value != 0 ? value : GetDefaultHealth(tier, isBoss);
}

int32_t UnitStatsTable::GetDefaultHealth(int32_t tier, bool isBoss)
{
    // Unlike StatsByTier, this does not cap the tier, so the chosen list needs an entry for every
    // tier in use, starting at tier 1.
    return (*Tarvik::Ref<Tarvik::List<int32_t>>(isBoss ? DefaultBossHealth : DefaultHealth))[tier - 1];
}

int32_t UnitStatsTable::GetFriendlyDamage(int32_t unitId, int32_t level)
{
    FriendlyDamageData entry{};
    for (const FriendlyDamageData& data : *Tarvik::Ref<Tarvik::List<FriendlyDamageData>>(FriendlyDamage))
        if (data._unitId == unitId)
        {
            entry = data;
            break;
        }
    // The result is returned as it is, even when it is 0.
    return entry.Get(level);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(HealthData, kGameImage, "Game", "HealthData")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("_unitId", &HealthData::_unitId);
    r.Field("_health", &HealthData::_health);
}
TARVIK_REGISTER(FriendlyDamageData, kGameImage, "Game", "FriendlyDamageData")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("_reserved", &FriendlyDamageData::_reserved);
    r.Field("_unitId", &FriendlyDamageData::_unitId);
    r.Field("_damage", &FriendlyDamageData::_damage);
}
TARVIK_REGISTER(UnitStatsTable, kGameImage, "Game", "UnitStatsTable")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("DefaultHealth", &UnitStatsTable::DefaultHealth);
    r.Field("DefaultBossHealth", &UnitStatsTable::DefaultBossHealth);
    r.Field("Health", &UnitStatsTable::Health);
    r.Field("FriendlyDamage", &UnitStatsTable::FriendlyDamage);
    r.Field("SpreadActionWeights", &UnitStatsTable::SpreadActionWeights);
    r.Method("get_Instance", &UnitStatsTable::get_Instance);
    r.Method("GetHealth", &UnitStatsTable::GetHealth);
    r.Method("GetDefaultHealth", &UnitStatsTable::GetDefaultHealth);
    r.Method("GetFriendlyDamage", &UnitStatsTable::GetFriendlyDamage);
}
