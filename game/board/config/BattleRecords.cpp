/*
 * Gives the battle records their behaviour and registers their fields and methods by name with the
 * Tarvik type system. Queued charge items feed the meter in `CbSettings`: `Accumulate` asks
 * `WeightOf` for each item's weight and passes every new sum through `set_Value`, which bounds it.
 * Fall records circulate through one shared spare list: `DropRecord::Take` lends a record, the
 * fall is played, then `GiveBack` wipes it and makes it available again, so nothing may hold it
 * after that. The constructors allocate the containers up front, and the registration blocks tie
 * names, and for level data JSON keys, to members.
 */
#include "game/board/config/BattleRecords.h"

#include "game/board/model/BoardCell.h"
#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Game
{
// Both lists start empty rather than null. The numeric settings keep the defaults from their
// declarations until something else fills them in.
CbSettings::CbSettings()
    : Sources(Tarvik::New<Tarvik::List<BoardCell*>>()), Items(Tarvik::New<Tarvik::List<ChargeItem*>>())
{
}

// The four weights are read at the time of the call, so a changed setting affects the next
// accumulation but not charge already in the meter.
int32_t CbSettings::WeightOf(int32_t kind) const
{
    switch (kind)
    {
    case 4:
        return Weight4;
    case 5:
        return Weight5;
    case 6:
        return Weight6;
    case 7:
        return Weight7;
    // An item of another kind is harmless to the meter: its weight of 0 makes its whole
    // contribution 0, whatever its power.
    default:
        return 0;
    }
}

void CbSettings::set_Value(float value)
{
    // The upper bound is tested first, then the lower one. With `Max` at 10, 12.5 is stored as 10,
    // -3 as 0 and 7.5 unchanged. `Max` is read now, so lowering it later does not shrink a stored
    // value until the next call.
    m_Value = value > static_cast<float>(Max) ? static_cast<float>(Max) : std::max(value, 0.0f);
}

// The total builds on the value already in the meter, and the items stay in `Items` afterwards.
// Calling this twice without emptying the list therefore charges the same items twice.
float CbSettings::Accumulate()
{
    // A null list counts as an empty one, and the current value is returned unchanged.
    for (int32_t i = 0; Items != nullptr && i < Items->Count(); ++i)
    {
        ChargeItem* item = (*Items)[i];
        // Single precision throughout, as the meter is shown.
        const float weight = static_cast<float>(WeightOf(item->Kind));
        // Power 0 leaves the weight as it is, since 1.1 to the power 0 is 1. With the default
        // weights, an item of kind 5 and power 2 gives 1.21 x 2 = 2.42.
        const float grown = std::pow(1.1f, static_cast<float>(item->Power)) * weight;
        // Going through the setter keeps the bound after every item: at 9 with `Max` 10, adding
        // 2.42 stores 10, and the surplus 1.42 is lost rather than carried over.
        set_Value(grown + m_Value);
    }
    return m_Value;
}

// The containers and helper objects are allocated here, so a new battle can be filled without null
// checks on them. `Pending`, `Economy` and `Reference` stay null until other code sets them, and
// readers have to allow for that.
BattleProgress::BattleProgress()
    : Board(Tarvik::New<Tarvik::List<Tarvik::Object*>>()), AttackGroups(Tarvik::New<Tarvik::List<MatchGroup*>>()),
      SpecialSpawns(Tarvik::New<Tarvik::List<SpecialSpawn*>>()), Sources(Tarvik::New<Tarvik::List<ChargeItem*>>()),
      StateTable(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::Object*>>()), Tracker(Tarvik::New<QuestTracker>()),
      Extras(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::Object*>>()),
      ColorTally(Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>()), Modifiers(Tarvik::New<LevelModifiers>()),
      Goal(Tarvik::New<CollectionGoal>()), PendingFalls(Tarvik::New<Tarvik::Dictionary<int32_t, DropRecord*>>()),
      MarkedCells(Tarvik::New<Tarvik::List<BoardCell*>>())
{
}

// `Cells` and `Seconds` start empty together because they are read side by side: point i belongs
// to leg time i, so code that extends one must extend the other. `Entries` stays null, as that
// list comes from the spawner.
DropRecord::DropRecord()
    : Cells(Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>()), Seconds(Tarvik::New<Tarvik::List<float>>())
{
}

namespace
{
// Static storage, which the collector scans.
Tarvik::List<DropRecord*>* SpareDropRecords()
{
    // Created on the first call and kept for the life of the process, so the spares outlive any
    // single battle. The list has no lock, so lending and returning must not run on two threads at
    // once.
    static Tarvik::List<DropRecord*>* const s_Spares = Tarvik::New<Tarvik::List<DropRecord*>>();
    return s_Spares;
}
} // namespace

// No field is reset here; a reused record is blank because `GiveBack` wiped it before storing it.
// A field added to the class must be reset there too, or its old value turns up in a later fall.
DropRecord* DropRecord::Take()
{
    Tarvik::List<DropRecord*>* spares = SpareDropRecords();
    const int32_t count = spares->Count();
    DropRecord* record = nullptr;
    if (count == 0)
        record = Tarvik::New<DropRecord>();
    else
    {
        // Taking the last spare means the removal shifts no other entries.
        record = (*spares)[count - 1];
        spares->RemoveAt(count - 1);
    }
    // Set for new and reused records alike, since `GiveBack` ignores a record without this mark.
    record->m_Lent = true;
    return record;
}

// The dictionary must not be null, and it is left as it was: the caller has to empty it, or its
// entries would go on pointing at records that the next `Take` may hand to another fall.
void DropRecord::GiveBack(Tarvik::Dictionary<int32_t, DropRecord*>* played)
{
    Tarvik::List<DropRecord*>* spares = nullptr;
    for (auto& entry : *played)
    {
        DropRecord* record = entry.value;
        // Skips empty entries, records created directly instead of through `Take`, and records
        // already returned. One record stored under two keys thus enters the spare list once; a
        // double entry would let two falls share it.
        if (record == nullptr || !record->m_Lent)
            continue;
        // Cleared before the record is stored, so meeting it again later in this same loop does
        // nothing.
        record->m_Lent = false;
        record->Order = 0;
        record->Target = ZorvaEngine::Vector3(0.0f, 0.0f, 0.0f);
        // Dropped, not cleared: the list is the spawner's, and clearing it would empty the
        // spawner's own chances.
        record->Entries = nullptr;
        // The lists are the record's own unless something put others in their place.
        if (record->Cells != nullptr)
            record->Cells->Clear();
        else
            record->Cells = Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>();
        if (record->Seconds != nullptr)
            record->Seconds->Clear();
        else
            record->Seconds = Tarvik::New<Tarvik::List<float>>();
        // Fetched at the first record that qualifies, so a call with nothing to return never
        // touches the spare list.
        if (spares == nullptr)
            spares = SpareDropRecords();
        spares->Add(record);
    }
}

// `m_Lent` has no entry here, so the lending mark stays private to `Take` and `GiveBack`.
TARVIK_REGISTER(DropRecord, kGameImage, "Game", "DropRecord")
{
    r.Field("Order", &DropRecord::Order);
    r.Field("Target", &DropRecord::Target);
    r.Field("Cells", &DropRecord::Cells);
    r.Field("Seconds", &DropRecord::Seconds);
    r.Field("Entries", &DropRecord::Entries);
}

TARVIK_REGISTER(HintMove, kGameImage, "Game", "HintMove")
{
    r.Field("HasPosition", &HintMove::HasPosition);
    r.Field("Position", &HintMove::Position);
    r.Field("Direction", &HintMove::Direction);
}

// The category is checked before the table is touched, so a wrong category raises even when the
// table is empty.
float LevelModifiers::Get(int32_t category, int32_t key)
{
    if (category != 1)
        Tarvik::Throw<Tarvik::ArgumentException>(("unknown modifier category " + std::to_string(category)).c_str(),
                                                 "category");
    // 1 is the neutral multiplier. It is the answer for a key without an entry, which relies on
    // `TryGetValue` leaving the argument alone on a miss.
    float value = 1.0f;
    Tarvik::Ref<Tarvik::Dictionary<int32_t, float>>(ColorMultipliers)->TryGetValue(key, value);
    return value;
}
} // namespace Game

namespace
{
// Named arrays are needed because the texts are passed as template arguments to `AssetMenu`, and
// C++ does not accept a string literal directly for a pointer parameter there.
constexpr char kDifficultyMenu[] = "Economy/Create Difficulty System Data";
constexpr char kDifficultyName[] = "DifficultySystemData";
} // namespace

using namespace Game;
using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

// With opt-in, a field takes part in JSON when it has a key. The limits and the weight have one;
// `Spawned`, `OnBoard`, `Remaining` and `Cap` are run-time values and have none.
TARVIK_REGISTER(SpawnLimit, kGameImage, "Game", "SpawnLimit")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("MaxOnBoard", &SpawnLimit::MaxOnBoard).Attribute<JsonPropertyAttribute>(&JsonKey<"maxOnBoard">);
    r.Field("Total", &SpawnLimit::Total).Attribute<JsonPropertyAttribute>(&JsonKey<"total">);
    r.Field("Spawned", &SpawnLimit::Spawned);
    r.Field("OnBoard", &SpawnLimit::OnBoard);
    r.Field("Remaining", &SpawnLimit::Remaining);
    r.Field("Cap", &SpawnLimit::Cap);
    r.Field("Weight", &SpawnLimit::Weight).Attribute<JsonPropertyAttribute>(&JsonKey<"weight">);
}
TARVIK_REGISTER(SpawnChance, kGameImage, "Game", "SpawnChance")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Constructor<int32_t>();
    r.Field("Id", &SpawnChance::Id).Attribute<JsonPropertyAttribute>(&JsonKey<"id">);
    r.Field("Chance", &SpawnChance::Chance).Attribute<JsonPropertyAttribute>(&JsonKey<"chance">);
    r.Field("Locked", &SpawnChance::Locked).Attribute<JsonPropertyAttribute>(&JsonKey<"locked">);
    // The key differs from the field name: level data says "type" where the code says `Kind`.
    r.Field("Kind", &SpawnChance::Kind).Attribute<JsonPropertyAttribute>(&JsonKey<"type">);
}
TARVIK_REGISTER(LevelChance, kGameImage, "Game", "LevelChance")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    // The two ids use underscores in their keys, unlike "maxOnBoard" above. The keys must match
    // the level data letter for letter.
    r.Field("UnitId", &LevelChance::UnitId).Attribute<JsonPropertyAttribute>(&JsonKey<"unit_id">);
    r.Field("ColorId", &LevelChance::ColorId).Attribute<JsonPropertyAttribute>(&JsonKey<"color_id">);
    r.Field("Chance", &LevelChance::Chance).Attribute<JsonPropertyAttribute>(&JsonKey<"chance">);
    r.Field("Locked", &LevelChance::Locked).Attribute<JsonPropertyAttribute>(&JsonKey<"locked">);
}
TARVIK_REGISTER(ChargeItem, kGameImage, "Game", "ChargeItem")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<int32_t, int32_t>();
    r.Field("Kind", &ChargeItem::Kind);
    r.Field("Power", &ChargeItem::Power);
    r.Field("Cells", &ChargeItem::Cells);
}
TARVIK_REGISTER(CbSettings, kGameImage, "Game", "CbSettings")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Reserved", &CbSettings::Reserved);
    r.Field("Max", &CbSettings::Max);
    r.Field("Weight4", &CbSettings::Weight4);
    r.Field("Weight5", &CbSettings::Weight5);
    r.Field("Weight6", &CbSettings::Weight6);
    r.Field("Weight7", &CbSettings::Weight7);
    r.Field("Sources", &CbSettings::Sources);
    r.Field("Items", &CbSettings::Items);
    // Registered as `Value` but bound straight to the stored number, so a write through this field
    // bypasses the clamp that `set_Value` applies.
    r.Field("Value", &CbSettings::m_Value);
    r.Method("Accumulate", &CbSettings::Accumulate);
    r.Method("WeightOf", &CbSettings::WeightOf);
    r.Method("get_Value", &CbSettings::get_Value);
    r.Method("set_Value", &CbSettings::set_Value);
}
TARVIK_REGISTER(DifficultySystemData, kGameImage, "Game", "DifficultySystemData")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kDifficultyMenu, kDifficultyName>);
    r.Field("Entries", &DifficultySystemData::Entries);
}
TARVIK_REGISTER(BattleResult, kGameImage, "Game", "BattleResult")
{
    r.Field("Outcome", &BattleResult::Outcome);
    r.Field("Score", &BattleResult::Score);
    r.Field("Stars", &BattleResult::Stars);
    r.Field("TurnsLeft", &BattleResult::TurnsLeft);
    r.Field("Extra", &BattleResult::Extra);
}
// `get_Count` reads `Cells` without a null check, so the list has to exist from construction and
// must not be replaced by null.
MatchGroup::MatchGroup() : Cells(Tarvik::New<Tarvik::List<BoardCell*>>()) {}

TARVIK_REGISTER(MatchGroup, kGameImage, "Game", "MatchGroup")
{
    r.Field("Cells", &MatchGroup::Cells);
    r.Field("Power", &MatchGroup::Power);
    r.Field("NoCrits", &MatchGroup::NoCrits);
    r.Field("Colour", &MatchGroup::Colour);
    // This name and the two other lower-case ones differ from the C++ members, so a lookup by name
    // must use the spelling given here.
    r.Field("pivot", &MatchGroup::Pivot);
    r.Field("elementTag", &MatchGroup::ElementTag);
    r.Field("fromSpecial", &MatchGroup::FromSpecial);
    r.Field("Tier", &MatchGroup::Tier);
    r.Method("get_Count", &MatchGroup::get_Count);
}

TARVIK_REGISTER(SpecialSpawn, kGameImage, "Game", "SpecialSpawn")
{
    r.Field("Position", &SpecialSpawn::Position);
    r.Field("Kind", &SpecialSpawn::Kind);
    r.Field("Value", &SpecialSpawn::Value);
}

TARVIK_REGISTER(PendingMove, kGameImage, "Game", "PendingMove")
{
    r.Field("Position", &PendingMove::Position);
    r.Field("Direction", &PendingMove::Direction);
}

// Each entry binds a name to a member pointer, so the order need not follow the class. A field
// added to the class needs its own line here to be reachable by name.
TARVIK_REGISTER(BattleProgress, kGameImage, "Game", "BattleProgress")
{
    r.Field("Board", &BattleProgress::Board);
    r.Field("AttackGroups", &BattleProgress::AttackGroups);
    r.Field("SpecialSpawns", &BattleProgress::SpecialSpawns);
    r.Field("MatchedCellCount", &BattleProgress::MatchedCellCount);
    r.Field("Pending", &BattleProgress::Pending);
    r.Field("NoticeMuted", &BattleProgress::NoticeMuted);
    r.Field("Sources", &BattleProgress::Sources);
    r.Field("StateTable", &BattleProgress::StateTable);
    r.Field("FastMode", &BattleProgress::FastMode);
    r.Field("Finished", &BattleProgress::Finished);
    r.Field("PendingFalls", &BattleProgress::PendingFalls);
    r.Field("Hint", &BattleProgress::Hint);
    r.Field("TutorialActive", &BattleProgress::TutorialActive);
    r.Field("ViewFlag", &BattleProgress::ViewFlag);
    r.Field("ChanceCounter", &BattleProgress::ChanceCounter);
    r.Field("Phase", &BattleProgress::Phase);
    r.Field("ExtraTurnPending", &BattleProgress::ExtraTurnPending);
    r.Field("ChanceBonus", &BattleProgress::ChanceBonus);
    r.Field("MetaValue", &BattleProgress::MetaValue);
    r.Field("StartArgument", &BattleProgress::StartArgument);
    r.Field("ResultData", &BattleProgress::ResultData);
    // The registered name is that of the type, while the C++ member is called `Tracker`.
    r.Field("QuestTracker", &BattleProgress::Tracker);
    r.Field("Extras", &BattleProgress::Extras);
    r.Field("Economy", &BattleProgress::Economy);
    r.Field("Reference", &BattleProgress::Reference);
    r.Field("SetupValue", &BattleProgress::SetupValue);
    r.Field("LevelId", &BattleProgress::LevelId);
    r.Field("LevelValue", &BattleProgress::LevelValue);
    r.Field("Score", &BattleProgress::Score);
    r.Field("Stars", &BattleProgress::Stars);
    r.Field("ColorTally", &BattleProgress::ColorTally);
    r.Field("Modifiers", &BattleProgress::Modifiers);
    r.Field("Goal", &BattleProgress::Goal);
    r.Field("LevelIndex", &BattleProgress::LevelIndex);
    r.Field("Assist", &BattleProgress::Assist);
    r.Field("LevelQuestDone", &BattleProgress::LevelQuestDone);
    r.Field("MarkedCells", &BattleProgress::MarkedCells);
    r.Field("MoveCounter", &BattleProgress::MoveCounter);
    r.Field("TurnCounter", &BattleProgress::TurnCounter);
    r.Field("WalkerCounter", &BattleProgress::WalkerCounter);
    r.Field("GateCount", &BattleProgress::GateCount);
    r.Field("AbilitiesRestricted", &BattleProgress::AbilitiesRestricted);
    r.Field("AbilitiesLocked", &BattleProgress::AbilitiesLocked);
}
TARVIK_REGISTER(CollectionGoal, kGameImage, "Game", "CollectionGoal")
{
    r.Field("Target", &CollectionGoal::Target);
    r.Field("Reward", &CollectionGoal::Reward);
}
TARVIK_REGISTER(EndBonusRow, kGameImage, "Game", "EndBonusRow")
{
    // The arguments are base chance, bonus, then chance per factor. The first two are both
    // integers, so swapping them compiles without complaint.
    r.Constructor<int32_t, int32_t, float>();
    r.Field("BaseChance", &EndBonusRow::BaseChance);
    r.Field("Bonus", &EndBonusRow::Bonus);
    r.Field("ChancePerFactor", &EndBonusRow::ChancePerFactor);
}
TARVIK_REGISTER(LevelModifiers, kGameImage, "Game", "LevelModifiers")
{
    r.Field("ColorMultipliers", &LevelModifiers::ColorMultipliers);
    r.Method("Get", &LevelModifiers::Get);
}
TARVIK_REGISTER(ValuePair, kGameImage, "Game", "ValuePair")
{
    r.Field("First", &ValuePair::First);
    r.Field("Second", &ValuePair::Second);
}
TARVIK_REGISTER(SpecialRecord, kGameImage, "Game", "SpecialRecord")
{
    // This constructor sets `Second` to 1 and stores its argument in `Third`; a default-made
    // record has 0 in all three fields.
    r.Constructor<int32_t>();
    r.Field("First", &SpecialRecord::First);
    r.Field("Second", &SpecialRecord::Second);
    r.Field("Third", &SpecialRecord::Third);
}
