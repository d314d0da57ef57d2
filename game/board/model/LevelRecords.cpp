/*
 * Builds the spawn rule's parts, works out what the current extra-turn offer is worth, and
 * registers the four record classes by name for scripts and the JSON reader. Registration is
 * opt-in: a member with a JsonPropertyAttribute is read from the document, while one registered
 * without it, such as Spawned or OffersTaken, is run-time state.
 */
#include "game/board/model/LevelRecords.h"

#include "game/board/config/BattleRecords.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>

namespace Game
{
// Both parts must exist before reading starts: they are registered through getters alone, so the
// reader fills the objects it finds.
SpawnRule::SpawnRule() : m_Data(Tarvik::New<SpawnLimit>()), m_Chances(Tarvik::New<Tarvik::List<SpawnChance*>>())
{
    m_Data->Total = -1;
}

int32_t TurnLimit::CurrentOfferValue()
{
    // A null array, the field's initial value, raises here; the logged 0 below is for an empty
    // one.
    Tarvik::Array<int32_t>& values = *Tarvik::Ref<Tarvik::Array<int32_t>>(OfferValues);
    // Tested before the clamp, whose upper bound would otherwise be -1, below its lower bound.
    if (values.Length() == 0)
    {
        ZorvaEngine::Debug::LogError(Tarvik::String::New("The turn limit has no offer values."));
        return 0;
    }
    // With values 5, 3, 2: no offers taken gives 5, two give 2, and seven are clamped to index 2,
    // again 2.
    return values[std::clamp(OffersTaken, 0, values.Length() - 1)];
}
} // namespace Game

using namespace Game;
using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(SpawnRule, kGameImage, "Game", "SpawnRule")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Method("get_Data", &SpawnRule::get_Data).Attribute<JsonPropertyAttribute>(&JsonKey<"data">);
    r.Method("get_Chances", &SpawnRule::get_Chances).Attribute<JsonPropertyAttribute>(&JsonKey<"chances">);
}
TARVIK_REGISTER(RamSettings, kGameImage, "Game", "RamSettings")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("MaxOnBoard", &RamSettings::MaxOnBoard).Attribute<JsonPropertyAttribute>(&JsonKey<"maxOnBoard">);
    r.Field("Total", &RamSettings::Total).Attribute<JsonPropertyAttribute>(&JsonKey<"total">);
    r.Field("Tier", &RamSettings::Tier).Attribute<JsonPropertyAttribute>(&JsonKey<"tier">);
    r.Field("SpawnedTier", &RamSettings::SpawnedTier).Attribute<JsonPropertyAttribute>(&JsonKey<"spawned_tier">);
    // Key spellings differ within this record; each string has to match the document, so they
    // can't be made uniform here alone.
    r.Field("SpawnedUnit", &RamSettings::SpawnedUnit).Attribute<JsonPropertyAttribute>(&JsonKey<"SpawnedUnit">);
    r.Field("Limit", &RamSettings::Limit);
    r.Field("Spawned", &RamSettings::Spawned);
}
TARVIK_REGISTER(StarThresholds, kGameImage, "Game", "StarThresholds")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("One", &StarThresholds::One).Attribute<JsonPropertyAttribute>();
    r.Field("Two", &StarThresholds::Two).Attribute<JsonPropertyAttribute>();
    r.Field("Three", &StarThresholds::Three).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(TurnLimit, kGameImage, "Game", "TurnLimit")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Turns", &TurnLimit::Turns).Attribute<JsonPropertyAttribute>();
    r.Field("OffersTaken", &TurnLimit::OffersTaken);
    r.Field("Flag", &TurnLimit::Flag).Attribute<JsonPropertyAttribute>();
    r.Field("OfferValues", &TurnLimit::OfferValues).Attribute<JsonPropertyAttribute>();
    r.Method("CurrentOfferValue", &TurnLimit::CurrentOfferValue);
}
