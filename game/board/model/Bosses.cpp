/*
 * Holds the rules by which bosses differ from other units: where their health comes from, how a
 * hit is reduced, shared out or held back, and what they announce on the signal bus. InitHealth
 * and InitializeOverlays prepare a boss, and the later colour and damage rules work on the lists
 * and maximum these leave behind. The damage overrides adjust the hit and then hand it to
 * UnitElement::TakeDamage, except for the deadly hit that BossKind107 holds back until Rebirth.
 * Random choices come from BoardRandom, so they repeat with the board's seed.
 */
#include "game/board/model/Bosses.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/EditorAttributes.h"
#include "game/board/model/HealthRules.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/util/GameImage.h"
#include "game/views/BoardViewRecords.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Signals/SignalBus.h"


#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>

namespace Game
{
// The boss starts at full health: the maximum is looked up by unit id and by Tier as it stands at
// this call, and the current health is set to the same number.
void BossBase::InitHealth()
{
    m_MaxHealth = UnitStatsTable::get_Instance()->GetHealth(get_UnitId(), Tier, true);
    set_Health(m_MaxHealth);
}

// The signal goes out on every call with exactly 0, so counting 2, 1, 0 fires once and setting 0
// again fires again; a negative value fires nothing. The countdown is stored first, so a listener
// that reads it during the signal already sees 0.
void BossBase::SetCountdown(int32_t value)
{
    m_Countdown = value;
    if (value == 0)
        get_Services()->Fire(Tarvik::New<BossSignal>(get_UnitId(), get_ExtraValue(), BigId));
}

// HealthRules works out how much of the hit counts from the shield flag and the health before the
// hit, and the base class applies that result. ignoreShield goes to both, since each takes its own
// decision from it.
bool BossKind102::TakeDamage(int32_t amount, bool ignoreShield)
{
    return UnitElement::TakeDamage(HealthRules::ShieldedAmount(amount, Shielded, get_Health(), ignoreShield),
                                   ignoreShield);
}

// Pattern starts empty, while NextColour reads a group from it as soon as a change is pending, so
// InitializeOverlays has to run before the first colour change.
BossKind103::BossKind103()
    : Colours(Tarvik::Array<int32_t>::New(6)), Pattern(Tarvik::New<Tarvik::List<Tarvik::List<int32_t>*>>())
{
}

// Sorts Colours into the groups {1, 2, 6} and {3, 4, 5} and drops any other number. Colours of 1,
// 3, 6, 5 give a = {1, 6} and b = {3, 5}. Duplicates stay in and weigh the later draw: a colour
// listed twice comes up twice as often.
void BossKind103::InitializeOverlays()
{
    auto* a = Tarvik::New<Tarvik::List<int32_t>>();
    auto* b = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t colour : *Tarvik::Ref<Tarvik::Array<int32_t>>(Colours))
    {
        if (colour == 1 || colour == 2 || colour == 6)
            a->Add(colour);
        else if (colour == 3 || colour == 4 || colour == 5)
            b->Add(colour);
    }
    // The list is built anew, so a repeated call does not lengthen the pattern. It holds the same
    // two list objects several times, a at 0, 2 and 3 and b at 1 and 4, so a change to one group
    // shows at each of its places.
    Pattern = Tarvik::New<Tarvik::List<Tarvik::List<int32_t>*>>();
    for (Tarvik::List<int32_t>* group : {a, b, a, a, b})
        Pattern->Add(group);
    BossBase::InitializeOverlays();
}

// Answers the boss's colour after the call, boxed. The colour can change only when
// ColourChangePending was set; otherwise the call just reports the present one.
Tarvik::Object* BossKind103::NextColour()
{
    if (ColourChangePending)
    {
        // Cleared before the draw, so one request uses up one step of the pattern even when the
        // boss ends up keeping its colour.
        ColourChangePending = false;
        // The index is left one past the group last used, so it is brought back here before
        // reading: with five groups it runs 0 to 4, and 5 becomes 0.
        if (PatternIndex >= Pattern->Count())
            PatternIndex = 0;
        Tarvik::List<int32_t>* group = (*Pattern)[PatternIndex++];
        const int32_t current = ColorId;
        // Drawing until the colour differs never ends for a group that holds no other colour: the boss
        // keeps its colour then. An empty group is the index error of the draw.
        bool hasOther = group->Count() == 0;
        for (int32_t colour : *group)
            hasOther |= colour != current;
        if (hasOther)
        {
            // Range leaves out its upper end, so each index of the group can come up and none
            // beyond it. Each rejected draw also takes a number from the board's stream, so a
            // different way of choosing would shift every later random choice of the same seed.
            int32_t colour;
            do
                colour = (*group)[BoardRandom::Range(0, group->Count())];
            while (colour == current);
            ColorId = colour;
            // Reached only when the colour has really changed; a kept colour marks nothing.
            BoardCell::MarkBoardChanged();
        }
    }
    return Tarvik::Box(ColorId);
}

BossKind104::BossKind104()
    : Cycle(Tarvik::New<Tarvik::List<Tarvik::Object*>>()), Parts(Tarvik::New<Tarvik::List<UnitElement*>>())
{
}

// The part's health comes from the caller's number, here a share of the boss's maximum, not from a
// lookup in UnitStatsTable.
template <class T> T* BossKind104::CreatePart(int32_t maxHealth)
{
    T* part = Tarvik::New<T>();
    part->SetMaxHealth(maxHealth);
    return part;
}

void BossKind104::InitializeOverlays()
{
    BossBase::InitializeOverlays();
    PartsDefeated = 0;
    // Whole-number division: a maximum of 1000 gives four parts of 250, and 1002 gives the same
    // four. m_MaxHealth must have its final value by now, as the parts do not follow a later
    // change.
    const int32_t quarter = m_MaxHealth / 4;
    // The order of the list matters: TakeDamage gives the remainder of a hit to the earlier parts
    // first.
    Parts = Tarvik::New<Tarvik::List<UnitElement*>>();
    Parts->Add(CreatePart<ElementKind105>(quarter));
    Parts->Add(CreatePart<ElementKind105>(quarter));
    Parts->Add(CreatePart<ElementKind106>(quarter));
    Parts->Add(CreatePart<ElementKind106>(quarter));
}

// Sums the parts' current health, those down to 1 or 0 included; an empty list gives 0.
int32_t BossKind104::get_PartsHealth()
{
    int32_t sum = 0;
    for (UnitElement* part : *Tarvik::Ref<Tarvik::List<UnitElement*>>(Parts))
        sum += part->get_Health();
    return sum;
}

// Only a count of 0 leaves the boss open to hits, through the flag that AsDamageable reads. The
// boss's own health is taken afresh from the parts, which brings the two numbers back together.
void BossKind104::SetPartsDefeated(int32_t value)
{
    PartsDefeated = value;
    Vulnerable = value == 0;
    set_Health(get_PartsHealth());
}

// Spreads the hit over the parts, then takes the total from the boss itself. With parts at 10, 10,
// 3 and 1 a hit of 20 has three standing parts and a share of 6: they give 6, 6 and 2, leaving 4,
// 4, 1 and 1. The remaining 6 come from the first two parts, 3 each, and the boss loses 20.
bool BossKind104::TakeDamage(int32_t amount, bool ignoreShield)
{
    int32_t standing = 0;
    for (UnitElement* part : *Parts)
        if (part->get_Health() > 1)
            ++standing;
    int32_t damage = amount;
    // Also guards the division below. With no part above 1, the parts stay as they are and the
    // whole hit goes to the boss's own health.
    if (standing != 0)
    {
        // First pass: an even share for every standing part, never below 1. A part already at 1 or 0
        // has nothing to give.
        const int32_t share = static_cast<int32_t>(std::floor(static_cast<double>(amount) / standing));
        int32_t absorbed = 0;
        for (UnitElement* part : *Parts)
        {
            const int32_t health = part->get_Health();
            if (health <= 1)
                continue;
            // A part whose health equals the share gives one less, so 6 against a share of 6 gives
            // 5 and keeps 1. When the hit is smaller than the number of standing parts the share
            // is 0, and the second pass hands out everything.
            const int32_t taken = health > share ? share : health - 1;
            part->TakeDamage(taken, false);
            absorbed += taken;
        }
        // Second pass: what is left, in list order, again never below 1.
        if (amount - absorbed < get_PartsHealth())
        {
            const int32_t rest = amount - absorbed;
            int32_t given = 0;
            for (UnitElement* part : *Parts)
            {
                const int32_t health = part->get_Health();
                if (given >= rest || health <= 1)
                    continue;
                const int32_t taken = std::min(rest - given, health - 1);
                part->TakeDamage(taken, false);
                given += taken;
            }
            // What the parts really gave can be less than the hit: 23 against parts of 10, 10, 3
            // and 1 takes 20, as each part keeps 1.
            damage = absorbed + given;
        }
    }
    return UnitElement::TakeDamage(damage, ignoreShield);
}

// Null tells the caller that there is nothing to hit at the moment.
IDamageable* BossKind104::AsDamageable()
{
    return Vulnerable ? this : nullptr;
}

// A new record on every call. Its flag is false at full health and true once any health is
// missing.
Tarvik::Object* BossKind104::GetState()
{
    auto* state = Tarvik::New<BossViewState>();
    state->set_Value(PartsDefeated);
    state->set_Flag(get_Health() < m_MaxHealth);
    return state;
}

// Needs both a nonzero PartsDefeated and an emptied Parts list; the first test keeps a boss whose
// parts were never created from counting as beaten. The signal goes out on every call that answers
// true, so a caller should stop asking after the first.
bool BossKind104::CheckDefeated()
{
    if (PartsDefeated == 0 || Parts->Count() != 0)
        return false;
    get_Services()->Fire(Tarvik::New<FlagSetSignal>(get_UnitId(), get_SignalFlag(), 1));
    return true;
}

// Moves on before reading, and wraps to entry 1 so that entry 0 stays out of the repetition. Three
// entries from index 0 give 1, 2, 1, 2; a single entry is given every time.
Tarvik::Object* BossKind104::NextCycleEntry()
{
    if (Cycle->Count() == 0)
        return nullptr;
    ++CycleIndex;
    if (CycleIndex >= Cycle->Count())
        CycleIndex = Cycle->Count() > 1 ? 1 : 0;
    return (*Cycle)[CycleIndex];
}

// Before the rebirth a deadly hit takes no health and only fires the signal. At 30 health a hit of
// 29 goes through as usual, while 30 or more is held back, again on each such hit until Rebirth
// sets Reborn. After that the boss can fall like any unit.
bool BossKind107::TakeDamage(int32_t amount, bool ignoreShield)
{
    if (get_Health() - amount > 0 || Reborn)
        return UnitElement::TakeDamage(amount, ignoreShield);
    get_Services()->Fire(Tarvik::New<BossSignal>(get_UnitId(), 0, BigId));
    return true;
}

// Scales the old maximum, not the health left, and fills the boss up to it. The cast drops the
// fraction: 25 times 0.5 gives 12. Each further call would scale the maximum again.
void BossKind107::Rebirth()
{
    Reborn = true;
    m_MaxHealth = static_cast<int32_t>(RebirthMultiplier * static_cast<float>(m_MaxHealth));
    set_Health(m_MaxHealth);
}

// Names the UnitElement version directly, so the table lookup in BossBase::InitHealth does not run
// for this boss.
void BossKind109::InitHealth()
{
    UnitElement::InitHealth();
}
} // namespace Game

using namespace Game;

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(BossBase, kGameImage, "Game", "BossBase")
{
    // With OptIn only fields that carry a JsonPropertyAttribute take part in the JSON; Second,
    // Third and Anchor have none and stay out of it.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("BigId", &BossBase::BigId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_id">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Second", &BossBase::Second);
    r.Field("Third", &BossBase::Third);
    r.Field("Anchor", &BossBase::Anchor);
    r.Method("SetCountdown", &BossBase::SetCountdown);
    r.Method("get_Countdown", &BossBase::get_Countdown);
}
TARVIK_REGISTER(BossKind100, kGameImage, "Game", "BossKind100")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &BossKind100::TypeId);
    r.Field("SpawnedTier", &BossKind100::SpawnedTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(BossKind101, kGameImage, "Game", "BossKind101")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
    r.Field("TypeId", &BossKind101::TypeId);
    r.Field("Flag", &BossKind101::Flag);
}
TARVIK_REGISTER(BossKind102, kGameImage, "Game", "BossKind102")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &BossKind102::TypeId);
    r.Field("Shielded", &BossKind102::Shielded);
    r.Field("HasSquad", &BossKind102::HasSquad);
    r.Field("SpawnedTier", &BossKind102::SpawnedTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(BossKind103, kGameImage, "Game", "BossKind103")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &BossKind103::TypeId);
    r.Field("SpawnedTier", &BossKind103::SpawnedTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">)
        .Attribute<EditorFieldAttribute>();
    // The JSON key differs from the member's name, and stored data depends on the key, so the
    // member can be renamed without touching it.
    r.Field("Colours", &BossKind103::Colours)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_color_ids">)
        .Attribute<EditorFieldAttribute>();
    r.Field("ColourChangePending", &BossKind103::ColourChangePending);
    r.Field("Casting", &BossKind103::Casting);
    r.Field("PatternIndex", &BossKind103::PatternIndex);
    r.Field("Pattern", &BossKind103::Pattern);
    r.Method("NextColour", &BossKind103::NextColour);
}
TARVIK_REGISTER(BossKind104, kGameImage, "Game", "BossKind104")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &BossKind104::TypeId);
    // The keys spawner_tier and spawned_tier differ by one letter and fill two separate fields.
    r.Field("SpawnerTier", &BossKind104::SpawnerTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawner_tier">)
        .Attribute<EditorFieldAttribute>();
    r.Field("SpawnedTier", &BossKind104::SpawnedTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">)
        .Attribute<EditorFieldAttribute>();
    r.Field("SpawnedUnit", &BossKind104::SpawnedUnit)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"SpawnedUnit">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Cycle", &BossKind104::Cycle);
    r.Field("PartsDefeated", &BossKind104::PartsDefeated);
    r.Field("Parts", &BossKind104::Parts);
    r.Field("Reference", &BossKind104::Reference);
    r.Field("Vulnerable", &BossKind104::Vulnerable);
    r.Field("CycleIndex", &BossKind104::CycleIndex);
    r.Method("SetPartsDefeated", &BossKind104::SetPartsDefeated);
    r.Method("CheckDefeated", &BossKind104::CheckDefeated);
}
TARVIK_REGISTER(BossKind107, kGameImage, "Game", "BossKind107")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &BossKind107::TypeId);
    // Read from the JSON and used by Rebirth, while Reborn below has no key and is state of the
    // running level.
    r.Field("RebirthMultiplier", &BossKind107::RebirthMultiplier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"health_rebirth_multiplier">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Reborn", &BossKind107::Reborn);
    r.Field("Value", &BossKind107::Value);
    r.Method("Rebirth", &BossKind107::Rebirth);
}
TARVIK_REGISTER(BossKind108, kGameImage, "Game", "BossKind108")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Number", &BossKind108::Number)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"number">)
        .Attribute<EditorFieldAttribute>();
    r.Field("SpawnedTier", &BossKind108::SpawnedTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(BossKind109, kGameImage, "Game", "BossKind109")
{
    r.Field("Number", &BossKind109::Number);
    r.Field("SpawnedTier", &BossKind109::SpawnedTier);
}
TARVIK_REGISTER(BossKind110, kGameImage, "Game", "BossKind110")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
}
TARVIK_REGISTER(BossKind111, kGameImage, "Game", "BossKind111")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true>);
    r.Field("TypeId", &BossKind111::TypeId);
}
TARVIK_REGISTER(BossKind112, kGameImage, "Game", "BossKind112")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "6. Bosses", true, false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &BossKind112::TypeId);
    r.Field("SpawnedTier", &BossKind112::SpawnedTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">)
        .Attribute<EditorFieldAttribute>();
}
