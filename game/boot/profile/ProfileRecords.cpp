/*
 * Holds the rules for the player's booster inventory, unit upgrades and quest lists, then
 * registers the profile's record types with the Tarvik runtime. Booster edits go through one
 * lookup by kind and tier, and adding a booster may also equip it. Upgrade questions combine the
 * player's stored levels and cards with a requirement table that is fetched from the game's
 * economy data on first use and then kept. Nothing here saves, so a caller that changes a record
 * must store the profile itself. The registrations at the end give each type, field and method its
 * runtime name.
 */
#include "game/boot/profile/ProfileRecords.h"

#include "game/boot/content/ContentCache.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
GlobalEconomy* UnitUpgradeProgress::s_Economy = nullptr;

// Returns the first match and skips null entries. A booster whose count has dropped to 0 is still
// found, so a non-null result does not mean a copy is left.
Booster* BoosterInventory::Find(int32_t kind, int32_t tier)
{
    for (int32_t i = 0; i < Owned->Count(); ++i)
    {
        Booster* booster = (*Owned)[i];
        if (booster != nullptr && booster->get_Kind() == kind && booster->get_Tier() == tier)
            return booster;
    }
    return nullptr;
}

// Takes the key list as a parameter so the same kind-and-tier match serves any list; the list
// itself must not be null.
bool BoosterInventory::Contains(Tarvik::List<BoosterKey>* keys, int32_t kind, int32_t tier)
{
    for (int32_t i = 0; i < keys->Count(); ++i)
        if ((*keys)[i].Kind == kind && (*keys)[i].Tier == tier)
            return true;
    return false;
}

bool BoosterInventory::IsEquipped(int32_t kind, int32_t tier)
{
    return Contains(Equipped, kind, tier);
}

// Raises the count of an owned booster in place, or creates a record for a new pair. The count
// changes before the equip limit is looked at, so a full loadout never blocks the gain itself.
void BoosterInventory::Add(int32_t kind, int32_t tier)
{
    Booster* booster = Find(kind, tier);
    if (booster != nullptr)
        booster->set_Count(booster->get_Count() + 1);
    else
        Owned->Add(BoosterFactory::Create(kind, tier));
    if (Equipped->Count() >= kAutoEquipLimit)
        return;
    // Keeps a pair from taking a second place in the loadout when another copy of it is added.
    if (!IsEquipped(kind, tier))
        Equipped->Add(BoosterKey{kind, tier});
}

// Counts go 2 to 1, 1 to 0, and 0 stays 0. The record stays in Owned at 0 and the loadout is left
// alone, so a later Add finds it and counts up from 0.
void BoosterInventory::RemoveOne(int32_t kind, int32_t tier)
{
    Booster* booster = Find(kind, tier);
    if (booster != nullptr)
        booster->set_Count(booster->get_Count() > 1 ? booster->get_Count() - 1 : 0);
}

// Gives every colour in the range an entry at level 1 with no cards, so those units exist before
// their first card.
UnitUpgradeProgress::UnitUpgradeProgress() : Units(Tarvik::New<Tarvik::Dictionary<int32_t, UnitUpgradeEntry*>>())
{
    for (int32_t colour = kFirstColour; colour <= kLastColour; ++colour)
        Units->Add(colour, Tarvik::New<UnitUpgradeEntry>(1, 0));
}

UnitUpgradeTable* UnitUpgradeProgress::Table()
{
    // Without an economy given, the installed shared game data's (its loader raises when none is installed).
    if (m_table == nullptr)
        m_table = Tarvik::Ref<GlobalEconomy>(s_Economy != nullptr ? s_Economy : ContentCache::LoadSharedKind5())
                      ->UnitUpgrades;
    // A missing table is not remembered: the next call tries to fetch it again. Once one is found,
    // this object keeps it even if s_Economy changes later.
    if (m_table == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>("Object reference not set to an instance of an object.");
    return m_table;
}

int32_t UnitUpgradeProgress::CardsForNextLevel(int32_t unitId, int32_t level)
{
    return Table()->GetRequirement(unitId, level).Cards;
}

// Never returns null: a missing or null entry is replaced by a fresh one at level 1 with 0 cards.
// The plain getters below go through here too, so merely asking about an unknown unit adds it to
// Units.
UnitUpgradeEntry* UnitUpgradeProgress::GetEntry(int32_t unitId)
{
    UnitUpgradeEntry* entry = nullptr;
    if (!Units->TryGetValue(unitId, entry) || entry == nullptr)
    {
        entry = Tarvik::New<UnitUpgradeEntry>(1, 0);
        // Set, not Add, because the key may already be present with a null value.
        Units->Set(unitId, entry);
    }
    return entry;
}

int32_t UnitUpgradeProgress::GetLevel(int32_t unitId)
{
    return GetEntry(unitId)->Level;
}

float UnitUpgradeProgress::GetCards(int32_t unitId)
{
    // A float holds whole numbers exactly up to 16,777,216; larger card counts may be rounded.
    return static_cast<float>(GetEntry(unitId)->Cards);
}

bool UnitUpgradeProgress::IsMaxLevel(int32_t unitId)
{
    return GetEntry(unitId)->Level == Table()->LevelCount();
}

// Counts units that have enough cards for their next level. If level 3 asks for 20 cards, a unit
// there counts with 20 but not with 19. Key 0 is left out.
int32_t UnitUpgradeProgress::CountUpgradable()
{
    const int32_t levels = Table()->LevelCount();
    int32_t count = 0;
    // The level test comes before the requirement lookup, so the table is not asked about a unit
    // already at the last level. The loop reads entries directly instead of through GetEntry,
    // which could add to Units during the walk.
    for (auto& e : *Units)
        if (e.key != 0 && e.value != nullptr && e.value->Level < levels &&
            e.value->Cards >= CardsForNextLevel(e.key, e.value->Level))
            ++count;
    return count;
}

// Sets cards to exactly the next requirement, which also lowers a larger stock. Units at the last
// level keep their cards, and no level changes.
void UnitUpgradeProgress::FillCardsForNextLevel()
{
    const int32_t levels = Table()->LevelCount();
    for (auto& e : *Units)
        if (e.key != 0 && e.value != nullptr && e.value->Level < levels)
            e.value->Cards = CardsForNextLevel(e.key, e.value->Level);
}

void UnitUpgradeProgress::ClampToTable()
{
    const int32_t cap = Table()->LevelCap;
    for (auto& e : *Units)
    {
        if (e.key == 0 || e.value == nullptr)
            continue;
        if (cap < e.value->Level)
            e.value->Level -= 1;
        // Cards are cleared for every unit with a nonzero key, including those whose level is
        // within the cap.
        e.value->Cards = 0;
    }
}

// Hands out the live list, so adding to or removing from the result changes the slots. Only kinds
// 2 and 3 have one; other kinds raise instead of giving null.
Tarvik::List<TimedQuestState*>* QuestSlots::ListFor(int32_t kind)
{
    if (kind == 2)
        return Kind2;
    if (kind == 3)
        return Kind3;
    Tarvik::Throw<Tarvik::ArgumentException>(("No quest list of kind " + std::to_string(kind)).c_str(), "kind");
}

Tarvik::List<TimedQuestState*>* QuestSlots::All()
{
    // A new list on each call, kind 2 before kind 3. Changing the list leaves the slots alone, but
    // the quest states in it are the same objects.
    auto* all = Tarvik::New<Tarvik::List<TimedQuestState*>>();
    all->AddRange(Kind2);
    all->AddRange(Kind3);
    return all;
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER_ENUM(Game::TestGroup, kGameImage, "Game", "TestGroup");

// The quoted names are separate from the C++ members, so renaming a member does not rename what
// the runtime sees.
TARVIK_REGISTER(BonusBoxStatus, kGameImage, "Game", "BonusBoxStatus")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<int32_t, int32_t, int32_t>();
    r.Field("Id", &BonusBoxStatus::Id);
    r.Field("Chapter", &BonusBoxStatus::Chapter);
    r.Field("State", &BonusBoxStatus::State);
}
TARVIK_REGISTER(FeaturedRecord, kGameImage, "Game", "FeaturedRecord")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("Id", &FeaturedRecord::Id);
    r.Field("CharacterName", &FeaturedRecord::CharacterName);
    r.Field("EndTime", &FeaturedRecord::EndTime);
    r.Method("get_CharacterName", &FeaturedRecord::get_CharacterName);
    r.Method("get_EndTime", &FeaturedRecord::get_EndTime);
}
TARVIK_REGISTER(TimeWindow, kGameImage, "Game", "TimeWindow")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Start", &TimeWindow::Start);
    r.Field("End", &TimeWindow::End);
    r.Field("Count", &TimeWindow::Count);
}
TARVIK_REGISTER(BoosterKey, kGameImage, "Game", "BoosterKey")
{
    r.Field("Kind", &BoosterKey::Kind);
    r.Field("Tier", &BoosterKey::Tier);
}
TARVIK_REGISTER(BoosterInventory, kGameImage, "Game", "BoosterInventory")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Owned", &BoosterInventory::Owned);
    r.Field("Equipped", &BoosterInventory::Equipped);
    r.Field("Seen", &BoosterInventory::Seen);
    r.Field("Announced", &BoosterInventory::Announced);
}
TARVIK_REGISTER(UnitSelection, kGameImage, "Game", "UnitSelection")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Key", &UnitSelection::Key);
    r.Field("Value", &UnitSelection::Value);
}
TARVIK_REGISTER(UnitUpgradeEntry, kGameImage, "Game", "UnitUpgradeEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<int32_t, int32_t>();
    r.Field("Level", &UnitUpgradeEntry::Level);
    r.Field("Cards", &UnitUpgradeEntry::Cards);
}
TARVIK_REGISTER(UnitUpgradeProgress, kGameImage, "Game", "UnitUpgradeProgress")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Units", &UnitUpgradeProgress::Units);
    // The table is game data, not player state, so it is marked as not serialized; Table() fetches
    // it whenever the pointer is null.
    r.Field("m_table", &UnitUpgradeProgress::m_table)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::NotSerialized);
    r.Method("GetLevel", &UnitUpgradeProgress::GetLevel);
    r.Method("GetCards", &UnitUpgradeProgress::GetCards);
    r.Method("IsMaxLevel", &UnitUpgradeProgress::IsMaxLevel);
    r.Method("CountUpgradable", &UnitUpgradeProgress::CountUpgradable);
    r.Method("FillCardsForNextLevel", &UnitUpgradeProgress::FillCardsForNextLevel);
    r.Method("ClampToTable", &UnitUpgradeProgress::ClampToTable);
    r.Method("GetEntry", &UnitUpgradeProgress::GetEntry);
}
TARVIK_REGISTER(ProgressSnapshot, kGameImage, "Game", "ProgressSnapshot")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Previous", &ProgressSnapshot::Previous);
    r.Field("Current", &ProgressSnapshot::Current);
    r.Field("Next", &ProgressSnapshot::Next);
    r.Method("get_Previous", &ProgressSnapshot::get_Previous);
    r.Method("set_Previous", &ProgressSnapshot::set_Previous);
    r.Method("get_Current", &ProgressSnapshot::get_Current);
    r.Method("set_Current", &ProgressSnapshot::set_Current);
    r.Method("get_Next", &ProgressSnapshot::get_Next);
    r.Method("set_Next", &ProgressSnapshot::set_Next);
}
TARVIK_REGISTER(UnlimitedEnergy, kGameImage, "Game", "UnlimitedEnergy")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // Kept as a start and a length, unlike TimeWindow, which stores both ends.
    r.Field("Start", &UnlimitedEnergy::Start);
    r.Field("Duration", &UnlimitedEnergy::Duration);
}
TARVIK_REGISTER(QuestProgress, kGameImage, "Game", "QuestProgress")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Counter", &QuestProgress::Counter);
    r.Field("QuestIds", &QuestProgress::QuestIds);
    r.Field("LevelIds", &QuestProgress::LevelIds);
    r.Field("Flag", &QuestProgress::Flag);
}
TARVIK_REGISTER(PromptCounter, kGameImage, "Game", "PromptCounter")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Count", &PromptCounter::Count);
    r.Field("Done", &PromptCounter::Done);
}
TARVIK_REGISTER(QuestSlots, kGameImage, "Game", "QuestSlots")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("DailyRefresh", &QuestSlots::DailyRefresh);
    r.Field("WeeklyRefresh", &QuestSlots::WeeklyRefresh);
    // The two lists are stored separately; the combined list from All is built on demand and has
    // no field.
    r.Field("Kind2", &QuestSlots::Kind2);
    r.Field("Kind3", &QuestSlots::Kind3);
    r.Method("Add", &QuestSlots::Add);
    r.Method("Remove", &QuestSlots::Remove);
    r.Method("ListFor", &QuestSlots::ListFor);
    r.Method("All", &QuestSlots::All);
}
TARVIK_REGISTER(ActiveBoost, kGameImage, "Game", "ActiveBoost")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    // The profile removes a boost by Key but finds one by Kind, so the two are not
    // interchangeable.
    r.Field("Key", &ActiveBoost::Key);
    r.Field("Multiplier", &ActiveBoost::Multiplier);
    r.Field("Kind", &ActiveBoost::Kind);
    r.Field("Expiry", &ActiveBoost::Expiry);
}
TARVIK_REGISTER(ActiveBoosts, kGameImage, "Game", "ActiveBoosts")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Items", &ActiveBoosts::Items);
}
