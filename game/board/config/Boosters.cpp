/*
 * Creates boosters by kind and tier, fills in their configured value and finds their pictures. A
 * booster asks the project container for the shared sprite lookup on first use; that lookup loads
 * a resolver asset when constructed and then searches it by kind, then by tier. Missing data
 * raises an exception instead of giving a null result, so a gap in the asset shows at the first
 * request for a sprite. The registrations at the end expose the types by name.
 */
#include "game/board/config/Boosters.h"

#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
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
constexpr char kSpriteResolverMenu[] = "Sprite Resolver/Booster";
// Serves both as the name given to the asset menu and as the last part of the load path, so
// changing it means renaming the existing asset as well.
constexpr char kSpriteResolverName[] = "BoosterSpriteResolver";
constexpr char kSettingsFolder[] = "Settings";

// `[[noreturn]]` lets a function such as `BoosterSprites::Find` end in this call without a return
// statement, and tells the compiler that code after a failed check is not reached.
[[noreturn]] void ThrowNullReference()
{
    Tarvik::Throw<Tarvik::NullReferenceException>("Object reference not set to an instance of an object.");
}
} // namespace

// What is cached is the lookup, not the sprite: kind and tier are read on each call, so a changed
// tier gives the matching picture.
ZorvaEngine::Sprite* Booster::GetSprite()
{
    if (m_sprites == nullptr)
        m_sprites = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<BoosterSprites>();
    // Tests again because the container may have supplied nothing. The field is then still null,
    // so the next call tries to resolve it once more.
    if (m_sprites == nullptr)
        ThrowNullReference();
    return m_sprites->Find(get_Kind(), get_Tier());
}

// Takes the first configured value and ignores any others. The checks come before the assignment,
// so a failed call leaves the earlier extra value in place.
void ValueBooster::InitFrom(BoosterConfig* config)
{
    if (config == nullptr || config->Values == nullptr)
        ThrowNullReference();
    // An empty array is reported separately from a missing one, as an index error.
    if (config->Values->Length() == 0)
        Tarvik::Throw<Tarvik::IndexOutOfRangeException>("Index was outside the bounds of the array.");
    m_extraValue = (*config->Values)[0];
}

// A new kind needs a case here besides its class and its registration. Two classes with the same
// `kKind` would not compile, as case labels must differ. `BoosterNone` is registered below but is
// not created here.
Booster* BoosterFactory::Create(int32_t kind, int32_t tier)
{
    switch (kind)
    {
    case Booster0::kKind: return Tarvik::New<Booster0>(tier);
    case Booster1::kKind: return Tarvik::New<Booster1>(tier);
    case Booster2::kKind: return Tarvik::New<Booster2>(tier);
    case Booster3::kKind: return Tarvik::New<Booster3>(tier);
    case Booster4::kKind: return Tarvik::New<Booster4>(tier);
    case Booster99::kKind: return Tarvik::New<Booster99>(tier);
    case Booster100::kKind: return Tarvik::New<Booster100>(tier);
    case Booster101::kKind: return Tarvik::New<Booster101>(tier);
    case Booster102::kKind: return Tarvik::New<Booster102>(tier);
    // Raising here means a caller never receives null for an unknown kind; the number in the
    // message tells which one was asked for.
    default:
        Tarvik::Throw<Tarvik::ArgumentException>(("No booster of kind " + std::to_string(kind)).c_str(), "kind");
    }
}

Tarvik::String* BoosterSprites::ResourcePath()
{
    return Tarvik::Path::Combine(Tarvik::String::New(kSettingsFolder), Tarvik::String::New(kSpriteResolverName));
}

// The load result is not checked here. If no resolver comes back, construction still succeeds and
// the failure appears at the first `Find`.
BoosterSprites::BoosterSprites()
    : m_resolver(Tarvik::As<BoosterSpriteResolver>(
          ZorvaEngine::Resources::Load(ResourcePath(), Tarvik::TypeOf<BoosterSpriteResolver>())))
{
}

// The first set of the wanted kind decides. If one set of kind 2 holds tiers 1 and 2 and a later
// set of kind 2 holds tier 3, asking for kind 2, tier 3 raises, because the later set is never
// reached.
ZorvaEngine::Sprite* BoosterSprites::Find(int32_t kind, int32_t tier)
{
    if (m_resolver == nullptr || m_resolver->Sets == nullptr)
        ThrowNullReference();
    for (int32_t i = 0; i < m_resolver->Sets->Count(); ++i)
    {
        BoosterSpriteSet* set = (*m_resolver->Sets)[i];
        // Empty slots in the asset's list are passed over, not treated as errors.
        if (set == nullptr || set->Kind != kind)
            continue;
        if (set->Tiers == nullptr)
            ThrowNullReference();
        for (int32_t j = 0; j < set->Tiers->Count(); ++j)
        {
            TierSprite* entry = (*set->Tiers)[j];
            // The sprite is returned as stored, so an entry whose picture was never assigned
            // yields null without an exception.
            if (entry != nullptr && entry->Tier == tier)
                return entry->Sprite;
        }
        // The kind was found but not the tier; there is no fallback to a neighbouring tier.
        ThrowNullReference();
    }
    ThrowNullReference();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(BoosterConfig, kGameImage, "Game", "BoosterConfig")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Values", &BoosterConfig::Values);
}
TARVIK_REGISTER(Booster, kGameImage, "Game", "Booster")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("m_reference", &Booster::m_reference).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_value", &Booster::m_value).Flags(Tarvik::FieldAttributes::Private);
    r.Field("Tier", &Booster::m_tier);
    r.Field("Count", &Booster::m_count);
    r.Field("InUse", &Booster::m_inUse);
    // Marked as not serialized because it is a cache that `GetSprite` can fill again from the
    // container.
    r.Field("m_sprites", &Booster::m_sprites).Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::NotSerialized);
    r.Method("get_Kind", &Booster::get_Kind);
    r.Method("get_Key", &Booster::get_Key);
    r.Method("GetSprite", &Booster::GetSprite);
}
TARVIK_REGISTER(ValueBooster, kGameImage, "Game", "ValueBooster")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Field("ExtraValue", &ValueBooster::m_extraValue);
    r.Method("InitFrom", &ValueBooster::InitFrom);
}
// The one argument serves as the C++ type and, through `#Name`, as the registered text, so the two
// cannot drift apart. Each class listed must have a constructor taking one `int32_t`, which for
// the factory's classes is the tier.
#define GAME_REGISTER_BOOSTER_KIND(Name)                                                                               \
    TARVIK_REGISTER(Name, kGameImage, "Game", #Name)                                                                   \
    {                                                                                                                  \
        r.Constructor<int32_t>();                                                                                      \
    }
GAME_REGISTER_BOOSTER_KIND(Booster0)
GAME_REGISTER_BOOSTER_KIND(Booster1)
GAME_REGISTER_BOOSTER_KIND(Booster2)
GAME_REGISTER_BOOSTER_KIND(Booster3)
GAME_REGISTER_BOOSTER_KIND(Booster4)
GAME_REGISTER_BOOSTER_KIND(Booster99)
GAME_REGISTER_BOOSTER_KIND(Booster100)
GAME_REGISTER_BOOSTER_KIND(Booster101)
GAME_REGISTER_BOOSTER_KIND(Booster102)
GAME_REGISTER_BOOSTER_KIND(BoosterNone)
TARVIK_REGISTER(BoosterFactory, kGameImage, "Game", "BoosterFactory")
{
    r.Method("Create", &BoosterFactory::Create);
}
TARVIK_REGISTER(TierSprite, kGameImage, "Game", "TierSprite")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Tier", &TierSprite::Tier);
    r.Field("Sprite", &TierSprite::Sprite);
}
// The middle level of the asset: the resolver holds sets, each set holds one kind's tiers, and
// each tier entry holds a sprite.
TARVIK_REGISTER(BoosterSpriteSet, kGameImage, "Game", "BoosterSpriteSet")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Kind", &BoosterSpriteSet::Kind);
    r.Field("Tiers", &BoosterSpriteSet::Tiers);
}
TARVIK_REGISTER(BoosterSpriteResolver, kGameImage, "Game", "BoosterSpriteResolver")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kSpriteResolverMenu, kSpriteResolverName>);
    r.Field("Sets", &BoosterSpriteResolver::Sets);
}
TARVIK_REGISTER(BoosterSprites, kGameImage, "Game", "BoosterSprites")
{
    r.Method("Find", &BoosterSprites::Find);
}
