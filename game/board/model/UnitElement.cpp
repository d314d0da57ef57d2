/*
 * Gives units their starting health, turns hits into health changes and signals, and registers the
 * element classes with their editor and JSON data. Health is taken from UnitStatsTable while the
 * overlays are being initialised. An ordinary hit runs from TakeDamage through TakeDamageCounted
 * into HealthRules, which receives a lambda that fires the defeat signal. Several kinds leave that
 * path: one hands hits to its owner, one shrinks the amount first, one counts hits instead of
 * damage, and one pays rewards without touching its health. The GetState overrides pack a kind's
 * own fields into an object for the caller.
 */
#include "game/board/model/UnitElement.h"

#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/EditorAttributes.h"
#include "game/board/model/HealthRules.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/board/ui/BoardSignals.h"
#include "game/boot/content/SmallHelpers.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
void UnitElement::InitHealth()
{
    // The false selects the ordinary default list, not the boss one, when the table holds no value
    // for this unit and tier.
    m_MaxHealth = UnitStatsTable::get_Instance()->GetHealth(get_UnitId(), Tier, false);
    // Goes through the virtual setter, not the field, so HealthFalls hears of the value and a
    // subclass can redirect the write.
    set_Health(m_MaxHealth);
}

void UnitElement::InitializeOverlays()
{
    // The call is virtual: ElementKind6 overrides InitHealth with an empty body, so setting up a
    // part leaves its owner's health alone. For an ordinary unit a second run refills the health
    // to the table's maximum.
    InitHealth();
    ElementBase::InitializeOverlays();
}

// Refills the unit as well: one at 2 of 5 that is given a maximum of 8 ends at 8 of 8. Damage
// already taken is not carried over.
void UnitElement::SetMaxHealth(int32_t value)
{
    m_MaxHealth = value;
    set_Health(value);
}

float UnitElement::get_HealthRatio()
{
    // Both numbers become floats before the division; integer division would turn 3 of 4 into 0
    // instead of 0.75.
    return static_cast<float>(get_Health()) / static_cast<float>(m_MaxHealth);
}

bool UnitElement::TakeDamageCounted(int32_t amount, int32_t count)
{
    // The lambda captures by reference, so it may only run during this call and must not be
    // stored. Unit id and flag are virtual and read when it runs, so the signal carries the
    // subclass's values.
    return HealthRules::DamageAndReport(
        amount, this, [&] { get_Services()->Fire(Tarvik::New<FlagSetSignal>(get_UnitId(), get_SignalFlag(), count)); });
}

bool UnitElement::TakeDamage(int32_t amount, bool)
{
    // An ordinary defeat counts as one; ElementKind16 passes its DefeatAmount to the same helper
    // instead.
    return TakeDamageCounted(amount, 1);
}

// Owner must be set before a part's health is read or the part is hit: the Ref turns a null Owner
// into the null-reference error, and only GetState tests for it beforehand.
UnitElement* ElementKind6::OwnerUnit()
{
    return Tarvik::Cast<UnitElement>(Tarvik::Ref<ElementBase>(Owner).operator->());
}

int32_t ElementKind6::get_Health()
{
    return OwnerUnit()->get_Health();
}

void ElementKind6::set_Health(int32_t value)
{
    // Parts with the same owner share one health value, so a write through one part is seen by the
    // others. The part's own m_Health is not touched.
    OwnerUnit()->set_Health(value);
}

float ElementKind6::get_HealthRatio()
{
    return OwnerUnit()->get_HealthRatio();
}

bool ElementKind6::TakeDamage(int32_t amount, bool)
{
    // Applies the rule to the owner directly instead of using TakeDamageCounted, so the lambda
    // that fires FlagSetSignal there is not handed over on this path.
    return HealthRules::ApplyDamage(amount, OwnerUnit());
}

Tarvik::Object* ElementKind6::GetState()
{
    // A part whose unit the level file lacks has nothing to show.
    return Owner == nullptr ? nullptr : OwnerUnit()->GetState();
}

Tarvik::Object* ElementKind8::GetState()
{
    return Tarvik::Box(Count);
}

bool ElementKind8::TakeDamage(int32_t amount, bool ignoreShield)
{
    if (!UnitElement::TakeDamage(amount, ignoreShield))
        return false;
    // Health is read after the base has applied the hit, so the payment goes out only for a hit
    // that was accepted and left exactly 0. By then the base path has finished its own reporting.
    if (get_Health() == 0)
    {
        // Paid on the side: a failure of the payment ends only the payment, never the hit.
        try
        {
            auto* signal = Tarvik::New<BoardValueSignal>();
            signal->Number = Count;
            signal->Flag = false;
            signal->Value = 2100;
            get_Services()->Fire(signal);
        }
        catch (const Tarvik::ThrownException&)
        {
        }
    }
    return true;
}

Tarvik::String* ElementKind9::get_Pid()
{
    // The class name itself serves as the id, so renaming the class changes the id as well.
    return Tarvik::String::New(GetClass()->Name());
}

bool ElementKind9::CanMatchWith(ElementBase* other)
{
    if (AnyOverlayBlocksMatching())
        return false;
    ElementBase* that = Tarvik::Ref<ElementBase>(other).operator->();
    // The colours first: the run tests ask this of every neighbour, and most differ in colour.
    if (ColorId != that->ColorId)
        return false;
    // Id 1 is the standard piece. With equal colours, a kind 9 therefore matches ids 9 and 1, and
    // a piece with id 10 is refused.
    const int32_t otherId = that->get_UnitId();
    return otherId == get_UnitId() || otherId == 1;
}

Tarvik::Object* ElementKind9::GetState()
{
    return Tarvik::Box(ColorId);
}

void ElementKind10::InitializeOverlays()
{
    // The base must run first: it loads the table's health, which the next line replaces with the
    // tier. In the other order the table's value would win and the number of hits needed would be
    // wrong.
    UnitElement::InitializeOverlays();
    SetMaxHealth(Tier);
}

bool ElementKind10::TakeDamage(int32_t, bool)
{
    // The health from before the hit decides the answer: a unit already at 0 or below returns
    // false and fires nothing. At tier 2, the first hit goes from 2 to 1 and fires only the struck
    // signal; the second goes from 1 to 0 and fires the struck signal, then the defeat signal.
    const int32_t before = get_Health();
    set_Health(before - 1);
    if (before <= 0)
        return false;
    if (get_Health() >= 0)
        get_Services()->Fire(Tarvik::New<ElementStruckSignal>(Value));
    if (get_Health() != 0)
        return true;
    get_Services()->Fire(Tarvik::New<FlagSetSignal>(get_UnitId(), false, 1));
    return true;
}

Tarvik::Object* ElementKind10::GetState()
{
    // A new record is made on each call, so one obtained earlier keeps the health it was built
    // with.
    auto* state = Tarvik::New<ElementStateRecord>();
    state->Value = Value;
    state->Health = get_Health();
    return state;
}

bool ElementKind13::TakeDamage(int32_t amount, bool ignoreShield)
{
    // The amount must be reduced here, because the base ignores ignoreShield. The health passed in
    // is the one from before this hit.
    return UnitElement::TakeDamage(HealthRules::ShieldedAmount(amount, Shielded, get_Health(), ignoreShield),
                                   ignoreShield);
}

Tarvik::Object* ElementKind13::GetState()
{
    return Tarvik::Box(Shielded);
}

bool ElementKind15::TakeDamage(int32_t, bool)
{
    // Counted before the division, so this very hit is part of the ratio and the first hit already
    // earns a share. It also keeps the numerator above zero: with a Threshold of 0 the ratio is
    // infinite and the last branch pays the cap.
    ++HitCount;
    get_Services()->Fire(Tarvik::New<FlagSetSignal>(get_UnitId(), false, 12));
    const float r = static_cast<float>(HitCount) / static_cast<float>(Threshold);
    const float d = static_cast<float>(Bonus);
    const float e = static_cast<float>(Base);
    float value;
    // The reward rises at full rate up to Threshold hits, at half rate up to twice that, then
    // stays flat; the pieces meet without a jump. With Threshold 10, Bonus 100 and Base 20, hit 5
    // gives 70, hit 10 gives 120, hit 15 gives 145, and hit 20 and later give 170.
    if (r <= 1.0f)
        value = r * d + e;
    else if (r <= 2.0f)
        value = d + (r - 1.0f) * 0.5f * d + e;
    else
        value = 1.5f * d + e;
    // The cast drops the fraction: with Threshold 3, Bonus 100 and Base 0, the first hit pays 33.
    get_Services()->Fire(Tarvik::New<UnitRewardSignal>(static_cast<int32_t>(value)));
    return true;
}
} // namespace Game

using namespace Game;

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(UnitElement, kGameImage, "Game", "UnitElement")
{
    r.Implements<IDamageable>();
    r.Field("m_Health", &UnitElement::m_Health);
    r.Field("m_MaxHealth", &UnitElement::m_MaxHealth);
    r.Method("InitHealth", &UnitElement::InitHealth);
    r.Method("SetMaxHealth", &UnitElement::SetMaxHealth);
    r.Method("get_HealthRatio", &UnitElement::get_HealthRatio);
    r.Method("TakeDamage", &UnitElement::TakeDamage);
}
TARVIK_REGISTER(ElementKind2, kGameImage, "Game", "ElementKind2")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "2. Enemies", true>);
    r.Field("TypeId", &ElementKind2::TypeId);
}
TARVIK_REGISTER(ElementKind3, kGameImage, "Game", "ElementKind3")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "2. Enemies", true>);
    // With opt-in, only fields that carry a JSON key take part, so TypeId and Spawning stay out of
    // the level data. The two keys differ in style, and existing data depends on their exact
    // spelling.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &ElementKind3::TypeId);
    r.Field("SpawnedTier", &ElementKind3::SpawnedTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">)
        .Attribute<EditorFieldAttribute>();
    r.Field("SpawnedUnit", &ElementKind3::SpawnedUnit)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"SpawnedUnit">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Spawning", &ElementKind3::Spawning);
}
TARVIK_REGISTER(ElementKind5, kGameImage, "Game", "ElementKind5")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "2. Enemies", true>);
    r.Field("TypeId", &ElementKind5::TypeId);
}
TARVIK_REGISTER(ElementKind6, kGameImage, "Game", "ElementKind6")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "5. Other", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("BigId", &ElementKind6::BigId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_id">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Value", &ElementKind6::Value);
    r.Field("Owner", &ElementKind6::Owner);
}
TARVIK_REGISTER(ElementKind8, kGameImage, "Game", "ElementKind8")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "5. Other", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Count", &ElementKind8::Count)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"count">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(ElementKind9, kGameImage, "Game", "ElementKind9")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "5. Other", false>);
    r.Attribute<EditorOptionsAttribute>(&EditorIntOptions<"ColorType", 1, 2, 3, 4, 5, 6>);
}
TARVIK_REGISTER(ElementKind10, kGameImage, "Game", "ElementKind10")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "5. Other", true>);
    r.Attribute<EditorOptionsAttribute>(&EditorIntOptions<"ReleaseType", 0, 1>);
    // The texture names follow the order of the values 0 and 1 above, so a new release type needs
    // an entry in both lists.
    r.Attribute<EditorOptionsAttribute>(&EditorTextOptions<"EditorCustomTextures", "ReleaseType0", "ReleaseType1">);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("ReleaseType", &ElementKind10::ReleaseType)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"releaseType">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Value", &ElementKind10::Value);
}
TARVIK_REGISTER(ElementKind11, kGameImage, "Game", "ElementKind11")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "5. Other", true, false>);
}
TARVIK_REGISTER(ElementKind12, kGameImage, "Game", "ElementKind12")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "5. Other", true, false>);
    r.Field("Flag", &ElementKind12::Flag);
}
TARVIK_REGISTER(ElementKind13, kGameImage, "Game", "ElementKind13")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "2. Enemies", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    // The JSON key is "shield", not the field's name; renaming the field leaves the data readable
    // as long as the key stays.
    r.Field("Shielded", &ElementKind13::Shielded)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"shield">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(ElementKind14, kGameImage, "Game", "ElementKind14")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "2. Enemies", true>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &ElementKind14::TypeId);
    r.Field("SpawnedUnit", &ElementKind14::SpawnedUnit)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"SpawnedUnit">)
        .Attribute<EditorFieldAttribute>();
    r.Field("SpawnedTier", &ElementKind14::SpawnedTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Interval", &ElementKind14::Interval);
    r.Field("Count", &ElementKind14::Count);
    r.Field("Step", &ElementKind14::Step);
}
TARVIK_REGISTER(ElementKind15, kGameImage, "Game", "ElementKind15")
{
    r.Field("HitCount", &ElementKind15::HitCount);
    r.Field("Threshold", &ElementKind15::Threshold);
    r.Field("Bonus", &ElementKind15::Bonus);
    r.Field("Base", &ElementKind15::Base);
    r.Field("Amount", &ElementKind15::Amount);
}
TARVIK_REGISTER(ElementKind16, kGameImage, "Game", "ElementKind16")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "3. Obstacle", true>);
    // Only BigId has a key here; DefeatAmount and Pair are registered without one and have to be
    // filled by code.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("BigId", &ElementKind16::BigId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_id">)
        .Attribute<EditorFieldAttribute>();
    r.Field("DefeatAmount", &ElementKind16::DefeatAmount);
    r.Field("Pair", &ElementKind16::Pair);
}
TARVIK_REGISTER(ElementKind17, kGameImage, "Game", "ElementKind17")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "3. Obstacle", true>);
}
TARVIK_REGISTER(ElementKind18, kGameImage, "Game", "ElementKind18")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<2, "2. Enemies", true>);
    r.Field("TypeId", &ElementKind18::TypeId);
}
// These two add no fields of their own, so the bodies are empty, but the classes are still
// registered.
TARVIK_REGISTER(ElementKind105, kGameImage, "Game", "ElementKind105") {}
TARVIK_REGISTER(ElementKind106, kGameImage, "Game", "ElementKind106") {}
TARVIK_REGISTER(ElementKind113, kGameImage, "Game", "ElementKind113")
{
    r.Field("TypeId", &ElementKind113::TypeId);
}
