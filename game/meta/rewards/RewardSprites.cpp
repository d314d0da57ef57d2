/*
 * Finds the sprites for quests and rewards in two resolver assets. Each provider loads its asset
 * by path when it is constructed and keeps the result. The quest provider answers lookups by
 * number from the asset's lists and gives null when the asset, the list or the entry is missing,
 * so its callers must be ready for no sprite. Bonus sprites are searched on the reward resolver
 * itself, by id and type together.
 */
#include "game/meta/rewards/RewardSprites.h"

#include "game/util/AssetAttributes.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Path.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

namespace Game
{
namespace
{
constexpr char kResolverFolder[] = "Settings/SpriteResolvers";
// These are named arrays because AssetMenu takes them as template arguments, which a string
// literal cannot be. Each resolver name serves both the menu attribute and the load path, so the
// two stay in step.
constexpr char kQuestMenu[] = "Sprite Resolver/Quests";
constexpr char kQuestName[] = "QuestSpriteResolver";
constexpr char kRewardMenu[] = "Sprite Resolver/Rewards";
constexpr char kRewardName[] = "RewardSpriteResolver";

Tarvik::String* ResolverPath(const char* name)
{
    return Tarvik::Path::Combine(Tarvik::String::New(kResolverFolder), Tarvik::String::New(name));
}

ZorvaEngine::Sprite* FindIn(Tarvik::List<MissionSpriteEntry*>* entries, int32_t key)
{
    // Answers a missing list here, so Find is only called with a list.
    return entries != nullptr ? MissionSpriteResolver::Find(entries, key) : nullptr;
}
} // namespace

QuestSpriteResolver::QuestSpriteResolver()
    : TypeSprites(Tarvik::New<Tarvik::List<MissionSpriteEntry*>>()),
      TierSprites(Tarvik::New<Tarvik::List<MissionSpriteEntry*>>()),
      TierSpritesB(Tarvik::New<Tarvik::List<MissionSpriteEntry*>>())
{
}

ZorvaEngine::Sprite* RewardSpriteResolver::FindBonus(int32_t bonusId, int32_t bonusType)
{
    // Both numbers must match: an entry with id 3 and type 1 does not serve id 3 of type 2. The
    // first match ends the search even if its sprite is null. The id comes first here, while
    // BonusTimerService::Start takes the type first, and swapped integers would still compile.
    for (int32_t i = 0; BonusSprites != nullptr && i < BonusSprites->Count(); ++i)
        if (BonusSprite* entry = (*BonusSprites)[i])
            if (entry->BonusId == bonusId && entry->BonusType == bonusType)
                return entry->Sprite;
    return nullptr;
}

Tarvik::String* QuestSpriteProvider::ResourcePath()
{
    return ResolverPath(kQuestName);
}

// The path depends on no member, so it can be asked for while m_Resolver is being initialised. As
// gives null for an asset of another class, and the lookups below check for that.
QuestSpriteProvider::QuestSpriteProvider()
    : m_Resolver(Tarvik::As<QuestSpriteResolver>(
          ZorvaEngine::Resources::Load(ResourcePath(), Tarvik::TypeOf<QuestSpriteResolver>())))
{
}

ZorvaEngine::Sprite* QuestSpriteProvider::TypeSprite(int32_t type)
{
    return m_Resolver != nullptr ? FindIn(m_Resolver->TypeSprites, type) : nullptr;
}

ZorvaEngine::Sprite* QuestSpriteProvider::TierSprite(int32_t tier)
{
    return m_Resolver != nullptr ? FindIn(m_Resolver->TierSprites, tier) : nullptr;
}

// Takes the same tier number as TierSprite but reads a separate list, so a tier can have a sprite
// in one and none in the other.
ZorvaEngine::Sprite* QuestSpriteProvider::TierSpriteB(int32_t tier)
{
    return m_Resolver != nullptr ? FindIn(m_Resolver->TierSpritesB, tier) : nullptr;
}

Tarvik::String* RewardSpriteProvider::ResourcePath()
{
    return ResolverPath(kRewardName);
}

// The resolver may be null after construction, as in the quest provider, and must be checked
// before FindBonus or a sprite field is used.
RewardSpriteProvider::RewardSpriteProvider()
    : m_Resolver(Tarvik::As<RewardSpriteResolver>(
          ZorvaEngine::Resources::Load(ResourcePath(), Tarvik::TypeOf<RewardSpriteResolver>())))
{
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(QuestSpriteResolver, kGameImage, "Game", "QuestSpriteResolver")
{
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kQuestMenu, kQuestName>);
    r.Field("TypeSprites", &QuestSpriteResolver::TypeSprites);
    r.Field("TierSprites", &QuestSpriteResolver::TierSprites);
    r.Field("TierSpritesB", &QuestSpriteResolver::TierSpritesB);
}
TARVIK_REGISTER(BonusSprite, kGameImage, "Game", "BonusSprite")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("Sprite", &BonusSprite::Sprite);
    r.Field("BonusId", &BonusSprite::BonusId);
    r.Field("BonusType", &BonusSprite::BonusType);
}
TARVIK_REGISTER(RewardSpriteResolver, kGameImage, "Game", "RewardSpriteResolver")
{
    // The attribute receives the name that ResourcePath loads; the folder is not part of it.
    r.Attribute<AssetCreationMenuAttribute>(&AssetMenu<kRewardMenu, kRewardName>);
    r.Field("BonusSprites", &RewardSpriteResolver::BonusSprites);
    r.Field("CoinsSprite", &RewardSpriteResolver::CoinsSprite);
    r.Field("EnergySprite", &RewardSpriteResolver::EnergySprite);
    r.Field("UnlimitedEnergySprite", &RewardSpriteResolver::UnlimitedEnergySprite);
    r.Method("FindBonus", &RewardSpriteResolver::FindBonus);
}
TARVIK_REGISTER(QuestSpriteProvider, kGameImage, "Game", "QuestSpriteProvider")
{
    r.Method("TypeSprite", &QuestSpriteProvider::TypeSprite);
    r.Method("TierSprite", &QuestSpriteProvider::TierSprite);
    r.Method("TierSpriteB", &QuestSpriteProvider::TierSpriteB);
}
TARVIK_REGISTER(RewardSpriteProvider, kGameImage, "Game", "RewardSpriteProvider")
{
    r.Method("get_Resolver", &RewardSpriteProvider::get_Resolver);
}
