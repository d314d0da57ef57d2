/*
 * Gives the overlays their view names, starting health, damage and reported state, and registers
 * the classes with their fields for reflection, the editor and JSON. Damage enters through
 * TakeDamage, which picks the amount and passes it to Hit; Hit leaves the arithmetic to
 * HealthRules and supplies the signal for the break. Layers whose health depends on their level
 * take it in Initialize, so the level must be set before that call; until then their health is 1.
 */
#include "game/board/model/Overlays.h"

#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/EditorAttributes.h"
#include "game/board/model/HealthRules.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

namespace Game
{
// Colour 3 gives "Counter3", so each colour in use needs a view of that name.
Tarvik::String* OverlayKind1::get_PrefabName()
{
    return Tarvik::String::New("Counter" + std::to_string(get_ColorId()));
}

// One name whatever the colour. The type id is 1, as for OverlayKind1, so the id alone does not
// tell the two apart.
Tarvik::String* StatusOverlay::get_PrefabName()
{
    return Tarvik::String::New("Status");
}

bool DamageableOverlay::Hit(int32_t damage)
{
    // The callback runs the virtual get_TypeId, so the signal carries the id of the concrete
    // overlay, such as 4 or 9, though the rule is written once here.
    return HealthRules::DamageAndReport(damage, this,
                                        [&] { get_Services()->Fire(Tarvik::New<OverlayBrokenSignal>(get_TypeId())); });
}

void OverlayKind7::Initialize()
{
    // Current and maximum health start equal, so the health ratio starts at 1. Calling this again
    // refills a damaged layer.
    m_Health = m_MaxHealth = UnitStatsTable::get_Instance()->GetDefaultHealth(get_Level(), false);
}

Tarvik::Object* HitCountOverlay::GetState()
{
    // The level is the state here, not the health that is left; OverlayKind9 reports its health
    // instead.
    return Tarvik::Box(get_Level());
}

Tarvik::Object* OverlayKind9::GetState()
{
    // The remaining hits: 2 after Initialize at level 2, then 1 after the first hit.
    return Tarvik::Box(m_Health);
}

// Each overlay gets its own two empty lists, which replace the null defaults of the header.
TutorialHighlightOverlay::TutorialHighlightOverlay()
    : Number(Tarvik::New<Tarvik::List<int32_t>>()), NonHighlighted(Tarvik::New<Tarvik::List<int32_t>>())
{
}

TutorialTipOverlay::TutorialTipOverlay() : Number(Tarvik::New<Tarvik::List<int32_t>>()) {}

void TutorialTipOverlay::Add(int32_t amount)
{
    BoardElementBase::Add(amount);
    // The cap comes after the base has added: at level 2 of a maximum 3, adding 4 ends at 3. Only
    // the upper end is limited here.
    set_Level(std::min(get_Level(), get_MaxLevel()));
}
} // namespace Game

using namespace Game;

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(CountedOverlay, kGameImage, "Game", "CountedOverlay") {}
TARVIK_REGISTER(OverlayKind1, kGameImage, "Game", "OverlayKind1")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<3, "All", false>);
    r.Attribute<EditorOptionsAttribute>(&EditorIntOptions<"ColorType", 0, 1, 2, 3, 4, 5, 6>);
    // With opt-in, only members carrying a JSON property are read or written: here Tier, under
    // "tier". A new field that must be stored needs its own key.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Constructor<int32_t>();
    r.Field("Flag", &OverlayKind1::Flag);
    r.Field("Current", &OverlayKind1::Current);
    r.Field("Tier", &OverlayKind1::Tier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"tier">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Step", &OverlayKind1::Step);
    r.Field("Total", &OverlayKind1::Total);
    r.Method("get_Ratio", &OverlayKind1::get_Ratio);
}
TARVIK_REGISTER(OverlayKind2, kGameImage, "Game", "OverlayKind2")
{
    r.Constructor<int32_t>();
    r.Field("TypeId", &OverlayKind2::TypeId);
    r.Field("Flag", &OverlayKind2::Flag);
    r.Field("Tier", &OverlayKind2::Tier);
}
TARVIK_REGISTER(OverlayKind3, kGameImage, "Game", "OverlayKind3")
{
    r.Constructor<int32_t>();
    r.Field("TypeId", &OverlayKind3::TypeId);
}
TARVIK_REGISTER(DamageableOverlay, kGameImage, "Game", "DamageableOverlay")
{
    r.Implements<IDamageable>();
    // A pointer to a virtual method, so a call through the registration still reaches the
    // one-per-hit overrides of HitCountOverlay and OverlayKind9.
    r.Method("TakeDamage", &DamageableOverlay::TakeDamage);
}
TARVIK_REGISTER(OverlayKind4, kGameImage, "Game", "OverlayKind4")
{
    r.Field("TypeId", &OverlayKind4::TypeId);
    r.Field("Value", &OverlayKind4::Value);
    r.Field("Progress", &OverlayKind4::Progress);
    r.Method("Reset", &OverlayKind4::Reset);
}
TARVIK_REGISTER(OverlayKind5, kGameImage, "Game", "OverlayKind5")
{
    r.Field("TypeId", &OverlayKind5::TypeId);
    r.Field("Countdown", &OverlayKind5::Countdown);
}
TARVIK_REGISTER(SpecialFeature, kGameImage, "Game", "SpecialFeature")
{
    r.Field("Kind", &SpecialFeature::Kind);
}
TARVIK_REGISTER(OverlayKind6, kGameImage, "Game", "OverlayKind6")
{
    r.Field("TypeId", &OverlayKind6::TypeId);
    r.Field("Value", &OverlayKind6::Value);
}
TARVIK_REGISTER(OverlayKind7, kGameImage, "Game", "OverlayKind7") {}
TARVIK_REGISTER(OverlayKind8, kGameImage, "Game", "OverlayKind8") {}
TARVIK_REGISTER(HitCountOverlay, kGameImage, "Game", "HitCountOverlay") {}
TARVIK_REGISTER(OverlayKind9, kGameImage, "Game", "OverlayKind9")
{
    r.Field("TypeId", &OverlayKind9::TypeId);
    r.Field("Progress", &OverlayKind9::Progress);
}
TARVIK_REGISTER(TutorialHighlightOverlay, kGameImage, "Game", "TutorialHighlightOverlay")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<3, "Tutorial", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &TutorialHighlightOverlay::TypeId);
    r.Field("Flag", &TutorialHighlightOverlay::Flag);
    // The key is separate from the field's name; changing it would stop existing data under
    // "number" from reaching this list.
    r.Field("Number", &TutorialHighlightOverlay::Number)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"number">)
        .Attribute<EditorFieldAttribute>();
    r.Field("NonHighlighted", &TutorialHighlightOverlay::NonHighlighted)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"non_highlighted">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(TutorialTipOverlay, kGameImage, "Game", "TutorialTipOverlay")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<3, "Tutorial", false>);
    // The type id is registered but has no JSON key, so it stays out of the stored form.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TypeId", &TutorialTipOverlay::TypeId);
    r.Field("Number", &TutorialTipOverlay::Number)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"number">)
        .Attribute<EditorFieldAttribute>();
    r.Field("TipDirection", &TutorialTipOverlay::TipDirection)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"tip_direction">)
        .Attribute<EditorFieldAttribute>();
    r.Field("TipStatic", &TutorialTipOverlay::TipStatic)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"tip_static">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(StatusOverlay, kGameImage, "Game", "StatusOverlay")
{
    r.Field("Value", &StatusOverlay::Value);
    r.Field("TurnsLeft", &StatusOverlay::TurnsLeft);
}
TARVIK_REGISTER(SweepOverlay, kGameImage, "Game", "SweepOverlay")
{
    r.Constructor<int32_t>();
}
