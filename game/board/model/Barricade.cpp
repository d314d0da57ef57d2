/*
 * Gives barricades their ids and their access to the signal bus, and lets the breakable kind take
 * damage and announce its destruction. Both ways of breaking one fire the same signal, so
 * subscribers needn't know which was used. The registrations at the end fix the JSON keys of
 * stored boards.
 */
#include "game/board/model/Barricade.h"

#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/EditorAttributes.h"
#include "game/board/model/HealthRules.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

namespace Game
{
int32_t Barricade::s_NextId = 0;

// Takes the counter's value before raising it, so the first barricade gets 0 and the next 1. The
// id is not among the JSON fields, so it doesn't identify a barricade across loads.
Barricade::Barricade() : m_Id(s_NextId++) {}

Tarvik::String* Barricade::get_PrefabFolder()
{
    return Tarvik::String::New("Board/Barricades");
}

Zorva::Kits::SignalBus* Barricade::get_Services()
{
    return ResolveSignalBus(m_Services);
}

// The state is the tier, not the health: a change of Health alone leaves the answer the same.
Tarvik::Object* BreakableBarricade::GetState()
{
    return Tarvik::Box(Tier);
}

// Health is cleared before the signal goes out, so a subscriber that reads it finds 0. Earlier
// health isn't checked, so a second call fires again.
void BreakableBarricade::Destroy()
{
    Health = 0;
    get_Services()->Fire<BarricadeDestroyedSignal>();
}

// Both arguments are ignored: a hit of 5 passes on 1 like any other. The callback leaves it to
// HealthRules to decide when the destruction is announced.
bool BreakableBarricade::TakeDamage(int32_t, bool)
{
    return HealthRules::DamageAndReport(1, this, [&] { get_Services()->Fire<BarricadeDestroyedSignal>(); });
}
} // namespace Game

using namespace Game;

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(Barricade, kGameImage, "Game", "Barricade")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<4, "All", false, false>);
    r.Attribute<EditorOptionsAttribute>(&EditorTextOptions<"PrefabID", "MountainVert", "MountainHor">);
    r.Attribute<EditorOptionsAttribute>(&EditorTextOptions<"From", "VectorZero">);
    r.Attribute<EditorOptionsAttribute>(&EditorTextOptions<"To", "VectorLeft", "VectorUp">);
    // With opt-in, only fields that carry a JSON key are read and written.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("PrefabId", &Barricade::PrefabId).Attribute<JsonPropertyAttribute>(&JsonKey<"pid">);
    r.Field("From", &Barricade::From).Attribute<JsonPropertyAttribute>(&JsonKey<"from">);
    r.Field("To", &Barricade::To).Attribute<JsonPropertyAttribute>(&JsonKey<"to">);
    r.Field("Tier", &Barricade::Tier).Attribute<JsonPropertyAttribute>(&JsonKey<"tier">);
    r.Method("get_Id", &Barricade::get_Id);
    r.Method("Initialize", &Barricade::Initialize);
}
TARVIK_REGISTER(BreakableBarricade, kGameImage, "Game", "BreakableBarricade")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<4, "All", false, false>);
    r.Attribute<EditorOptionsAttribute>(&EditorTextOptions<"PrefabID", "BarricadeVert", "BarricadeHor">);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Implements<IDamageable>();
    r.Field("BreakablePrefabId", &BreakableBarricade::BreakablePrefabId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"pid">);
    r.Field("ColorId", &BreakableBarricade::ColorId).Attribute<JsonPropertyAttribute>(&JsonKey<"color_id">);
    // Health and HealthTotal have no JSON key, so they must be set by code after a board is read.
    r.Field("Health", &BreakableBarricade::Health);
    r.Field("HealthTotal", &BreakableBarricade::HealthTotal);
    r.Field("BarricadeType", &BreakableBarricade::BarricadeType)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"barricadeType">);
    r.Method("Destroy", &BreakableBarricade::Destroy);
    r.Method("TakeDamage", &BreakableBarricade::TakeDamage);
}
