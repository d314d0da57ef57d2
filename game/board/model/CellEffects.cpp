#include "game/board/model/CellEffects.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/EditorAttributes.h"
#include "game/board/model/HealthRules.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/util/GameImage.h"
#include "game/views/BoardViewRecords.h"

#include "Platform/Kits/Json/JsonAttributes.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"

namespace Game
{
int32_t CellEffectBase::s_NextUid = 0;

CellEffectBase::CellEffectBase() : m_Uid(s_NextUid++) {}

Tarvik::String* CellEffectBase::get_PrefabFolder()
{
    return Tarvik::String::New("Board/Effects");
}

Tarvik::String* CellEffectBase::get_PrefabId()
{
    return Tarvik::String::New(GetClass()->Name());
}

Zorva::Kits::SignalBus* CellEffectBase::get_Services()
{
    return ResolveSignalBus(m_Services);
}

SpawnerEffect::SpawnerEffect()
    : Chances(Tarvik::New<Tarvik::List<LevelChance*>>()), Spawned(Tarvik::New<Tarvik::List<int32_t>>())
{
}

void DamageableEffect::InitHealthAt(int32_t tier)
{
    MaxHealth = UnitStatsTable::get_Instance()->GetDefaultHealth(tier, false);
    set_Health(MaxHealth);
}

bool DamageableEffect::TakeDamage(int32_t amount, bool)
{
    return HealthRules::DamageAndReport(
        amount, this, [&] { get_Services()->Fire(Tarvik::New<EffectDestroyedSignal>(get_TypeId(), get_Uid())); });
}

Tarvik::String* CellEffectKind6::get_PrefabId()
{
    return Tarvik::String::New("PortalIn");
}

Tarvik::String* CellEffectKind7::get_PrefabId()
{
    return Tarvik::String::New("PortalOut");
}

BigEffectBase* BigEffectPart::OwnerEffect()
{
    return Tarvik::Ref<BigEffectBase>(Owner).operator->();
}

bool BigEffectPart::TakeDamage(int32_t amount, bool)
{
    return HealthRules::ApplyDamage(amount, OwnerEffect());
}

CellEffectKind102::CellEffectKind102() : Numbers(Tarvik::New<Tarvik::List<int32_t>>()) {}

Tarvik::String* PathMarkerEffect::get_FullPath()
{
    return AppendName ? Tarvik::Path::Combine(Path, Tarvik::String::New("Marker")) : Path;
}
} // namespace Game

using namespace Game;

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

Tarvik::String* TargetMarker::get_PrefabId()
{
    return Name != nullptr ? Name : Tarvik::String::New("TargetMarker");
}

TARVIK_REGISTER(CellEffectBase, kGameImage, "Game", "CellEffectBase")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Flag", &CellEffectBase::Flag);
    r.Field("Tier", &CellEffectBase::Tier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"tier">)
        .Attribute<EditorFieldAttribute>();
    r.Method("get_TypeId", &CellEffectBase::get_TypeId);
    r.Method("get_Uid", &CellEffectBase::get_Uid);
    r.Method("Initialize", &CellEffectBase::Initialize);
}
TARVIK_REGISTER(SpawnerEffect, kGameImage, "Game", "SpawnerEffect")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Chances", &SpawnerEffect::Chances)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"chances">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Spawned", &SpawnerEffect::Spawned);
}
TARVIK_REGISTER(CellEffectKind2, kGameImage, "Game", "CellEffectKind2")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
}
TARVIK_REGISTER(CellEffectKind3, kGameImage, "Game", "CellEffectKind3")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
}
TARVIK_REGISTER(CellEffectKind9, kGameImage, "Game", "CellEffectKind9")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
}
TARVIK_REGISTER(CellEffectKind10, kGameImage, "Game", "CellEffectKind10")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
}
TARVIK_REGISTER(DamageableEffect, kGameImage, "Game", "DamageableEffect")
{
    r.Implements<IDamageable>();
    r.Field("MaxHealth", &DamageableEffect::MaxHealth);
    r.Method("TakeDamage", &DamageableEffect::TakeDamage);
}
TARVIK_REGISTER(CellEffectKind5, kGameImage, "Game", "CellEffectKind5")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Number", &CellEffectKind5::Number)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"number">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(ValueEffect, kGameImage, "Game", "ValueEffect")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("PortalId", &ValueEffect::PortalId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"tid">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(CellEffectKind6, kGameImage, "Game", "CellEffectKind6")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
}
TARVIK_REGISTER(CellEffectKind7, kGameImage, "Game", "CellEffectKind7")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
}
TARVIK_REGISTER(CellEffectKind8, kGameImage, "Game", "CellEffectKind8")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("To", &CellEffectKind8::To)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"to">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(CellEffectKind11, kGameImage, "Game", "CellEffectKind11")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("BigZoneId", &CellEffectKind11::BigZoneId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_zone_id">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(CellEffectKind12, kGameImage, "Game", "CellEffectKind12")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("TargetId", &CellEffectKind12::TargetId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"target_id">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(BigEffectBase, kGameImage, "Game", "BigEffectBase")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Value", &BigEffectBase::Value);
    r.Field("BigId", &BigEffectBase::BigId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_id">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Extra", &BigEffectBase::Extra);
    r.Field("BigZoneId", &BigEffectBase::BigZoneId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_zone_id">)
        .Attribute<EditorFieldAttribute>();
    r.Field("HealthTier", &BigEffectBase::HealthTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"tier">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Position", &BigEffectBase::Position);
    r.Field("Count", &BigEffectBase::Count);
}
TARVIK_REGISTER(BigEffect, kGameImage, "Game", "BigEffect")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "Bosses", false>);
}
TARVIK_REGISTER(BigEffectPart, kGameImage, "Game", "BigEffectPart")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Implements<IDamageable>();
    r.Field("Value", &BigEffectPart::Value);
    r.Field("PartTier", &BigEffectPart::PartTier)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"tier">)
        .Attribute<EditorFieldAttribute>();
    r.Field("BigZoneId", &BigEffectPart::BigZoneId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_zone_id">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Owner", &BigEffectPart::Owner);
    r.Field("Reference", &BigEffectPart::Reference);
    r.Method("TakeDamage", &BigEffectPart::TakeDamage);
}
TARVIK_REGISTER(CellEffectKind102, kGameImage, "Game", "CellEffectKind102")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "Bosses", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("BigId", &CellEffectKind102::BigId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_id">)
        .Attribute<EditorFieldAttribute>();
    r.Field("Numbers", &CellEffectKind102::Numbers)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"number">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(CellEffectKind108, kGameImage, "Game", "CellEffectKind108")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "Bosses", false>);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("BigId", &CellEffectKind108::BigId)
        .Attribute<JsonPropertyAttribute>(&JsonKey<"big_id">)
        .Attribute<EditorFieldAttribute>();
}
TARVIK_REGISTER(MarkerEffect, kGameImage, "Game", "MarkerEffect")
{
    r.Field("Number", &MarkerEffect::Number);
}
TARVIK_REGISTER(PathMarkerEffect, kGameImage, "Game", "PathMarkerEffect")
{
    r.Constructor<Tarvik::String*>();
    r.Constructor<Tarvik::String*, bool>();
    r.Field("Path", &PathMarkerEffect::Path);
    r.Field("AppendName", &PathMarkerEffect::AppendName);
    r.Method("get_FullPath", &PathMarkerEffect::get_FullPath);
}
TARVIK_REGISTER(CellEffectKind201, kGameImage, "Game", "CellEffectKind201")
{
    r.Attribute<EditorPaletteAttribute>(&EditorPalette<1, "All", false>);
}
TARVIK_REGISTER(TargetMarker, kGameImage, "Game", "TargetMarker")
{
    r.Field("Name", &TargetMarker::Name);
    r.Field("Placed", &TargetMarker::Placed);
    r.Method("get_PrefabId", &TargetMarker::get_PrefabId);
}
