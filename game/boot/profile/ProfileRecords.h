#pragma once
// The records of the player profile's document: bonus boxes, offer windows, the booster inventory, unit
// upgrade progress, quest bookkeeping, timed boosts and small counters.

#include "game/board/config/Boosters.h"
#include "game/board/config/Economy.h"
#include "game/meta/timedquests/TimedQuestState.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
// A bonus box of a five-level group: 2 earned and not yet claimed, 3 claimed.
class BonusBoxStatus final : public Tarvik::Object
{
    TARVIK_CLASS(BonusBoxStatus, Tarvik::Object)

public:
    static constexpr int32_t kEarned = 2;
    static constexpr int32_t kClaimed = 3;

    BonusBoxStatus() = default;
    BonusBoxStatus(int32_t id, int32_t chapter, int32_t state) : Id(id), Chapter(chapter), State(state) {}

    int32_t Id = 0;
    int32_t Chapter = 0;
    int32_t State = 0;
};

// A featured character of the home screen, and until when it is featured.
class FeaturedRecord final : public Tarvik::Object
{
    TARVIK_CLASS(FeaturedRecord, Tarvik::Object)

public:
    Tarvik::String* get_CharacterName() { return CharacterName; }
    Tarvik::DateTime get_EndTime() { return EndTime; }

    int32_t Id = 0;
    Tarvik::String* CharacterName = nullptr;
    Tarvik::DateTime EndTime{};
};

class TimeWindow final : public Tarvik::Object
{
    TARVIK_CLASS(TimeWindow, Tarvik::Object)

public:
    Tarvik::DateTime Start{};
    Tarvik::DateTime End{};
    int32_t Count = 0;
};

struct BoosterKey
{
    TARVIK_STRUCT(BoosterKey)

    int32_t Kind;
    int32_t Tier;
};

// Owned boosters (at most one object per kind and tier), the equipped keys, the keys already seen and the
// keys whose unlock was announced. The screens call boosters items, the tier their level and the equipped
// keys the loadout.
class BoosterInventory final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterInventory, Tarvik::Object)

public:
    static constexpr int32_t kAutoEquipLimit = 4;

    BoosterInventory()
        : Owned(Tarvik::New<Tarvik::List<Booster*>>()), Equipped(Tarvik::New<Tarvik::List<BoosterKey>>()),
          Seen(Tarvik::New<Tarvik::List<BoosterKey>>()), Announced(Tarvik::New<Tarvik::List<BoosterKey>>())
    {
    }

    static bool Contains(Tarvik::List<BoosterKey>* keys, int32_t kind, int32_t tier);

    Booster* Find(int32_t kind, int32_t tier);
    // One more of the kind and tier (a new booster from the factory when none is owned), then equipped when
    // fewer than four keys are and it is not equipped yet.
    void Add(int32_t kind, int32_t tier);
    // One less, never below 0; the booster stays in the list.
    void RemoveOne(int32_t kind, int32_t tier);
    bool IsEquipped(int32_t kind, int32_t tier);

    Tarvik::List<Booster*>* Owned = nullptr;
    Tarvik::List<BoosterKey>* Equipped = nullptr;
    Tarvik::List<BoosterKey>* Seen = nullptr;
    Tarvik::List<BoosterKey>* Announced = nullptr;
};

class UnitSelection final : public Tarvik::Object
{
    TARVIK_CLASS(UnitSelection, Tarvik::Object)

public:
    UnitSelection() : Key(Tarvik::String::Empty()) {}

    Tarvik::String* Key = nullptr;
    int32_t Value = 0;
};

class UnitUpgradeEntry final : public Tarvik::Object
{
    TARVIK_CLASS(UnitUpgradeEntry, Tarvik::Object)

public:
    UnitUpgradeEntry() = default;
    UnitUpgradeEntry(int32_t level, int32_t cards) : Level(level), Cards(cards) {}

    int32_t Level = 1;
    int32_t Cards = 0;
};

// Upgrade level and collected cards per unit colour. The table is the global economy's, taken on first use
// from the economy set with set_Economy, else from the installed shared game data.
class UnitUpgradeProgress final : public Tarvik::Object
{
    TARVIK_CLASS(UnitUpgradeProgress, Tarvik::Object)

public:
    static constexpr int32_t kFirstColour = 1;
    static constexpr int32_t kLastColour = 6;

    // Colours 1 to 6 at level 1 with no cards.
    UnitUpgradeProgress();

    int32_t GetLevel(int32_t unitId);
    float GetCards(int32_t unitId);
    bool IsMaxLevel(int32_t unitId);
    // Entries of a non-zero unit below the table's level count with the cards for their next level.
    int32_t CountUpgradable();
    void FillCardsForNextLevel();
    // One level less for entries above the table's cap; every entry of a non-zero unit loses its cards.
    void ClampToTable();
    // Made at level 1 with no cards when missing.
    UnitUpgradeEntry* GetEntry(int32_t unitId);

    static GlobalEconomy* get_Economy() { return s_Economy; }
    static void set_Economy(GlobalEconomy* economy) { s_Economy = economy; }

    Tarvik::Dictionary<int32_t, UnitUpgradeEntry*>* Units = nullptr;
    UnitUpgradeTable* m_table = nullptr;

private:
    UnitUpgradeTable* Table();
    int32_t CardsForNextLevel(int32_t unitId, int32_t level);

    static GlobalEconomy* s_Economy;
};

// The points progress: the threshold crossed last (0 before the first), the points total and the next
// threshold to cross. Owned by the points progress tracker.
class ProgressSnapshot final : public Tarvik::Object
{
    TARVIK_CLASS(ProgressSnapshot, Tarvik::Object)

public:
    int64_t get_Previous() const { return Previous; }
    void set_Previous(int64_t value) { Previous = value; }
    int64_t get_Current() const { return Current; }
    void set_Current(int64_t value) { Current = value; }
    int64_t get_Next() const { return Next; }
    void set_Next(int64_t value) { Next = value; }

    int64_t Previous = 0;
    int64_t Current = 0;
    int64_t Next = 0;
};

// A running unlimited-energy period, owned by the energy meter.
class UnlimitedEnergy final : public Tarvik::Object
{
    TARVIK_CLASS(UnlimitedEnergy, Tarvik::Object)

public:
    Tarvik::DateTime Start{};
    Tarvik::TimeSpan Duration{};
};

class QuestProgress final : public Tarvik::Object
{
    TARVIK_CLASS(QuestProgress, Tarvik::Object)

public:
    QuestProgress() : QuestIds(Tarvik::New<Tarvik::List<int32_t>>()), LevelIds(Tarvik::New<Tarvik::List<int32_t>>()) {}

    int32_t Counter = 0;
    Tarvik::List<int32_t>* QuestIds = nullptr;
    Tarvik::List<int32_t>* LevelIds = nullptr;
    bool Flag = false;
};

class PromptCounter final : public Tarvik::Object
{
    TARVIK_CLASS(PromptCounter, Tarvik::Object)

public:
    int32_t Count = 0;
    bool Done = false;
};

// The saved timed quests of kinds 2 (daily) and 3 (weekly), and when each kind was last refreshed on the
// synchronised clock.
class QuestSlots final : public Tarvik::Object
{
    TARVIK_CLASS(QuestSlots, Tarvik::Object)

public:
    QuestSlots()
        : Kind2(Tarvik::New<Tarvik::List<TimedQuestState*>>()), Kind3(Tarvik::New<Tarvik::List<TimedQuestState*>>())
    {
    }

    void Add(TimedQuestState* quest, int32_t kind) { ListFor(kind)->Add(quest); }
    void Remove(TimedQuestState* quest, int32_t kind) { ListFor(kind)->Remove(quest); }
    // ArgumentException naming the kind for any kind but 2 and 3.
    Tarvik::List<TimedQuestState*>* ListFor(int32_t kind);
    // A new list: kind 2's quests, then kind 3's.
    Tarvik::List<TimedQuestState*>* All();

    Tarvik::DateTime DailyRefresh{};
    Tarvik::DateTime WeeklyRefresh{};
    Tarvik::List<TimedQuestState*>* Kind2 = nullptr;
    Tarvik::List<TimedQuestState*>* Kind3 = nullptr;
};

class ActiveBoost final : public Tarvik::Object
{
    TARVIK_CLASS(ActiveBoost, Tarvik::Object)

public:
    Tarvik::Object* Key = nullptr; // an enumeration value of the meta logic, boxed
    float Multiplier = 1.0f;
    int32_t Kind = 0;
    Tarvik::DateTime Expiry{};
};

class ActiveBoosts final : public Tarvik::Object
{
    TARVIK_CLASS(ActiveBoosts, Tarvik::Object)

public:
    ActiveBoosts() : Items(Tarvik::New<Tarvik::List<ActiveBoost*>>()) {}

    Tarvik::List<ActiveBoost*>* Items = nullptr;
};

// The installation's test group, drawn once; 0 is "not drawn yet". The content manifest's overrides are
// keyed by these values.
enum class TestGroup : int32_t
{
    A = 1,
    B = 2,
};
} // namespace Game

TARVIK_DECLARE_ENUM(Game::TestGroup)
