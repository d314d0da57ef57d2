/*
 * Turns a mission's kind number into an empty definition object, finds the sprite that stands for
 * a mission, and registers the definition types with their document keys. Create picks the class;
 * the keyed fields registered at the end are the ones a document can fill. An icon request runs
 * from get_Icon through Sprites to the provider, fetched from the project container on first use,
 * and on to the sprite table which the provider loaded in its constructor. Kinds with an id search
 * one of the table's lists, the others read a fixed sprite. Create itself touches neither the
 * container nor the table.
 */
#include "game/meta/MissionDefinitions.h"

#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Json/JsonAttributes.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace Game
{
namespace
{
constexpr char kSpriteResolverMenu[] = "Sprite Resolver/Missions";
// Used twice, as the asset name in ResourcePath and in the creation menu attribute, so a change
// here also moves the path the provider loads from.
constexpr char kSpriteResolverName[] = "MissionSpriteResolver";
constexpr char kSettingsFolder[] = "Settings";
} // namespace

// Shared by the definition factory and the handler factory, so both report an unknown kind with
// the same words. Kind 3, for example, gives "Mission kind 3 is not supported."
void ThrowUnknownMissionKind(int32_t kind)
{
    // The joined string is a temporary that lives until the end of this full expression, so the
    // pointer from c_str stays valid during the call.
    Tarvik::Throw<Tarvik::NotSupportedException>(
        ("Mission kind " + std::to_string(kind) + " is not supported.").c_str());
}

// The four lists start out empty rather than null, because Find raises an exception on a null list
// and returns null for an empty one. The single sprites have no such default and stay null until
// something sets them.
MissionSpriteResolver::MissionSpriteResolver()
    : ElementSprites(Tarvik::New<Tarvik::List<MissionSpriteEntry*>>()),
      SubItemSprites(Tarvik::New<Tarvik::List<MissionSpriteEntry*>>()),
      CellItemSprites(Tarvik::New<Tarvik::List<MissionSpriteEntry*>>()),
      AmountItemSprites(Tarvik::New<Tarvik::List<MissionSpriteEntry*>>())
{
}

// Searches in list order and stops at the first match: with entries (2, A), (5, B) and (5, C), id
// 5 gives B. A null result can also mean that the matching entry has no sprite set.
ZorvaEngine::Sprite* MissionSpriteResolver::Find(Tarvik::List<MissionSpriteEntry*>* entries, int32_t id)
{
    // Null slots are passed over instead of dereferenced; a null list raises at Ref.
    for (MissionSpriteEntry* entry : *Tarvik::Ref<Tarvik::List<MissionSpriteEntry*>>(entries))
        if (entry != nullptr && entry->Id == id)
            return entry->Sprite;
    return nullptr;
}

Tarvik::String* MissionSpriteProvider::ResourcePath()
{
    return Tarvik::Path::Combine(Tarvik::String::New(kSettingsFolder), Tarvik::String::New(kSpriteResolverName));
}

// As leaves m_Resolver null when the loaded object is not a MissionSpriteResolver. Construction
// still succeeds then, and the problem shows up at the first get_Resolver call.
MissionSpriteProvider::MissionSpriteProvider()
    : m_Resolver(Tarvik::As<MissionSpriteResolver>(
          ZorvaEngine::Resources::Load(ResourcePath(), Tarvik::TypeOf<MissionSpriteResolver>())))
{
}

MissionSpriteResolver* MissionSpriteProvider::get_Resolver()
{
    return Tarvik::Ref<MissionSpriteResolver>(m_Resolver).operator->();
}

// Virtual, so a derived definition can fetch more services at the same moment. An override still
// has to set m_SpriteProvider, or get_SpriteProvider raises right after calling it.
void MissionDefinition::ResolveServices()
{
    m_SpriteProvider = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<MissionSpriteProvider>();
}

// The provider is cached in each definition, so the container is asked once per definition after a
// successful resolve. Putting this off until an icon is wanted lets definitions be created and
// filled without a container.
MissionSpriteProvider* MissionDefinition::get_SpriteProvider()
{
    if (m_SpriteProvider == nullptr)
        ResolveServices();
    return Tarvik::Ref<MissionSpriteProvider>(m_SpriteProvider).operator->();
}

// The mission's Id is the key into the list of its own kind, so the same number can stand for
// different sprites in different lists. An id without an entry gives a null icon, not an
// exception.
ZorvaEngine::Sprite* ElementCountMission::get_Icon()
{
    return MissionSpriteResolver::Find(Sprites()->ElementSprites, Id);
}

ZorvaEngine::Sprite* SubItemCountMission::get_Icon()
{
    return MissionSpriteResolver::Find(Sprites()->SubItemSprites, Id);
}

ZorvaEngine::Sprite* CellItemCountMission::get_Icon()
{
    return MissionSpriteResolver::Find(Sprites()->CellItemSprites, Id);
}

// Same lookup as the IdMission kinds, but with the Id declared on AmountCollectMission itself.
ZorvaEngine::Sprite* AmountCollectMission::get_Icon()
{
    return MissionSpriteResolver::Find(Sprites()->AmountItemSprites, Id);
}

// The mission has no id to look up; its Variant flag alone chooses between two fixed sprites.
ZorvaEngine::Sprite* RemainingValueMission::get_Icon()
{
    MissionSpriteResolver* sprites = Sprites();
    return Variant ? sprites->VariantTrueSprite : sprites->VariantFalseSprite;
}

// This kind and the three below have one sprite each, whatever the definition holds, so no list
// search is needed.
ZorvaEngine::Sprite* SpawnClearMission::get_Icon()
{
    return Sprites()->SpawnClearSprite;
}

ZorvaEngine::Sprite* UnitCountMission::get_Icon()
{
    return Sprites()->UnitSprite;
}

ZorvaEngine::Sprite* SpawnTotalMission::get_Icon()
{
    return Sprites()->SpawnTotalSprite;
}

ZorvaEngine::Sprite* LimitedSpawnMission::get_Icon()
{
    return Sprites()->LimitedSpawnSprite;
}

// The result has its default values, such as an Amount of 0 and Global false, until the caller
// fills it. A new kind needs a case here and another in MissionHandlerFactory::Create, which
// switches on the same constants.
MissionDefinition* MissionDefinitionFactory::Create(int32_t kind)
{
    switch (kind)
    {
    case ElementCountMission::kKind:
        return Tarvik::New<ElementCountMission>();
    case SpawnClearMission::kKind:
        return Tarvik::New<SpawnClearMission>();
    case SubItemCountMission::kKind:
        return Tarvik::New<SubItemCountMission>();
    case UnitCountMission::kKind:
        return Tarvik::New<UnitCountMission>();
    case SpawnTotalMission::kKind:
        return Tarvik::New<SpawnTotalMission>();
    case AmountCollectMission::kKind:
        return Tarvik::New<AmountCollectMission>();
    case RemainingValueMission::kKind:
        return Tarvik::New<RemainingValueMission>();
    case LimitedSpawnMission::kKind:
        return Tarvik::New<LimitedSpawnMission>();
    case CellItemCountMission::kKind:
        return Tarvik::New<CellItemCountMission>();
    // No return follows because ThrowUnknownMissionKind is declared noreturn. Kinds 0, 3 and 11,
    // for example, all end here.
    default:
        ThrowUnknownMissionKind(kind);
    }
}
} // namespace Game

using namespace Game;
using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(MissionSpriteEntry, kGameImage, "Game", "MissionSpriteEntry")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Sprite", &MissionSpriteEntry::Sprite);
    r.Field("Id", &MissionSpriteEntry::Id);
}
TARVIK_REGISTER(MissionSpriteResolver, kGameImage, "Game", "MissionSpriteResolver")
{
    // A new sprite slot touches three places: the field in the class, its registration in this
    // block, and the get_Icon that reads it.
    r.Attribute<ZorvaEngine::AssetCreationMenuAttribute>(&AssetMenu<kSpriteResolverMenu, kSpriteResolverName>);
    r.Field("ElementSprites", &MissionSpriteResolver::ElementSprites);
    r.Field("SubItemSprites", &MissionSpriteResolver::SubItemSprites);
    r.Field("CellItemSprites", &MissionSpriteResolver::CellItemSprites);
    r.Field("AmountItemSprites", &MissionSpriteResolver::AmountItemSprites);
    r.Field("SpawnClearSprite", &MissionSpriteResolver::SpawnClearSprite);
    r.Field("LimitedSpawnSprite", &MissionSpriteResolver::LimitedSpawnSprite);
    r.Field("SpawnTotalSprite", &MissionSpriteResolver::SpawnTotalSprite);
    r.Field("VariantTrueSprite", &MissionSpriteResolver::VariantTrueSprite);
    r.Field("VariantFalseSprite", &MissionSpriteResolver::VariantFalseSprite);
    r.Field("UnitSprite", &MissionSpriteResolver::UnitSprite);
}
TARVIK_REGISTER(MissionSpriteProvider, kGameImage, "Game", "MissionSpriteProvider")
{
    // The container makes the provider, so its parameterless constructor is registered along with
    // the getter.
    r.Constructor<>();
    r.Method("get_Resolver", &MissionSpriteProvider::get_Resolver);
}
// The keys of the mission documents: "count" the amount, "global", "target_id" the id, "remaining" and
// "variant" the two flags.
TARVIK_REGISTER(MissionDefinition, kGameImage, "Game", "MissionDefinition")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    // Opt-in means that only members given a JSON key take part, so a field added without one is
    // ignored in documents.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Amount", &MissionDefinition::Amount).Attribute<JsonPropertyAttribute>(&JsonKey<"count">);
    r.Field("Global", &MissionDefinition::Global).Attribute<JsonPropertyAttribute>(&JsonKey<"global">);
    // The kind is a method without a key. It is fixed by the class, so the number has to be known
    // before the object is created.
    r.Method("get_Kind", &MissionDefinition::get_Kind);
    r.Method("get_Icon", &MissionDefinition::get_Icon);
    r.Method("get_SpriteProvider", &MissionDefinition::get_SpriteProvider);
}
TARVIK_REGISTER(IdMission, kGameImage, "Game", "IdMission")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    // These two keys are registered once on the base and serve the three kinds derived from it.
    r.Field("Id", &IdMission::Id).Attribute<JsonPropertyAttribute>(&JsonKey<"target_id">);
    r.Field("RemainingMode", &IdMission::RemainingMode).Attribute<JsonPropertyAttribute>(&JsonKey<"remaining">);
}
TARVIK_REGISTER(ElementCountMission, kGameImage, "Game", "ElementCountMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
}
TARVIK_REGISTER(SubItemCountMission, kGameImage, "Game", "SubItemCountMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
}
TARVIK_REGISTER(CellItemCountMission, kGameImage, "Game", "CellItemCountMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
}
TARVIK_REGISTER(AmountCollectMission, kGameImage, "Game", "AmountCollectMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    // AmountCollectMission does not derive from IdMission, so it registers the "target_id" key for
    // its own Id field.
    r.Field("Id", &AmountCollectMission::Id).Attribute<JsonPropertyAttribute>(&JsonKey<"target_id">);
}
TARVIK_REGISTER(RemainingValueMission, kGameImage, "Game", "RemainingValueMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("Variant", &RemainingValueMission::Variant).Attribute<JsonPropertyAttribute>(&JsonKey<"variant">);
}
TARVIK_REGISTER(SpawnClearMission, kGameImage, "Game", "SpawnClearMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
}
TARVIK_REGISTER(UnitCountMission, kGameImage, "Game", "UnitCountMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
}
TARVIK_REGISTER(SpawnTotalMission, kGameImage, "Game", "SpawnTotalMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
}
TARVIK_REGISTER(LimitedSpawnMission, kGameImage, "Game", "LimitedSpawnMission")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
}
TARVIK_REGISTER(MissionDefinitionFactory, kGameImage, "Game", "MissionDefinitionFactory")
{
    r.Method("Create", &MissionDefinitionFactory::Create);
}
