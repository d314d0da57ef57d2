#pragma once
// Health of enemy units and damage of the player's units, by tier: per-unit lists with default lists for
// the units without an own entry. A member of the shared game-data asset; the board reaches it through
// `Instance`, which loads it once.

#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
// The tier rule of both records: tier 1 reads the first entry, a tier past the list the last one; an
// empty or absent list gives 0. A tier below 0 raises the list's (or the null-reference) error.
int32_t StatsByTier(Tarvik::List<int32_t>* list, int32_t tier);

struct HealthData
{
    TARVIK_STRUCT(HealthData)

    int32_t _unitId;
    Tarvik::List<int32_t>* _health;

    int32_t get_UnitId() const { return _unitId; }
    int32_t Get(int32_t tier) const { return StatsByTier(_health, tier); }
};

struct FriendlyDamageData
{
    TARVIK_STRUCT(FriendlyDamageData)

    int64_t _reserved; // never read by the game
    int32_t _unitId;
    Tarvik::List<int32_t>* _damage;

    int32_t get_UnitId() const { return _unitId; }
    int32_t Get(int32_t level) const { return StatsByTier(_damage, level); }
};

class UnitStatsTable final : public Tarvik::Object
{
    TARVIK_CLASS(UnitStatsTable, Tarvik::Object)

public:
    UnitStatsTable();

    // The table of the game-data asset, loaded on the first call and kept. When the asset cannot be
    // loaded the error passes on and nothing is kept.
    static UnitStatsTable* get_Instance();
    // Forgets the kept table (a new content install or a test).
    static void ResetInstance() { s_Instance = nullptr; }
    // Keeps the given table instead of loading the asset (tools and measurements without game data).
    static void SetInstance(UnitStatsTable* table) { s_Instance = table; }

    // The unit's own entry for the tier; the default of the tier when there is none or it is 0.
    int32_t GetHealth(int32_t unitId, int32_t tier, bool isBoss);
    // Entry tier - 1 of the boss or ordinary list; the list's index error outside it.
    int32_t GetDefaultHealth(int32_t tier, bool isBoss);
    // The unit's own entry for the level; 0 without one.
    int32_t GetFriendlyDamage(int32_t unitId, int32_t level);

    Tarvik::List<int32_t>* DefaultHealth = nullptr;
    Tarvik::List<int32_t>* DefaultBossHealth = nullptr;
    Tarvik::List<HealthData>* Health = nullptr;
    Tarvik::List<FriendlyDamageData>* FriendlyDamage = nullptr;
    // How many actions a spreading feature takes in a turn: the weights of 1, 2, 3 and 4 actions.
    Tarvik::List<int32_t>* SpreadActionWeights = nullptr;

private:
    static UnitStatsTable* s_Instance;
};
} // namespace Game
