#pragma once
// The pictures of the timed quests and of the rewards: two settings assets of the built-in resources, each
// reached through a service of the project-wide container that loads it on first use. Quest sprites are
// looked up by quest type and by tier; reward sprites by reward kind, bonuses by bonus id and type. A lookup
// answers the first matching entry, and none for a key no entry covers or when the asset is missing.

#include "game/meta/MissionDefinitions.h"

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class QuestSpriteResolver final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(QuestSpriteResolver, ZorvaEngine::ScriptableObject)

public:
    QuestSpriteResolver();

    // Keyed by quest template type, then twice by tier.
    Tarvik::List<MissionSpriteEntry*>* TypeSprites = nullptr;
    Tarvik::List<MissionSpriteEntry*>* TierSprites = nullptr;
    Tarvik::List<MissionSpriteEntry*>* TierSpritesB = nullptr;
};

class BonusSprite final : public Tarvik::Object
{
    TARVIK_CLASS(BonusSprite, Tarvik::Object)

public:
    ZorvaEngine::Sprite* Sprite = nullptr;
    int32_t BonusId = 0;
    int32_t BonusType = 0;
};

class RewardSpriteResolver final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(RewardSpriteResolver, ZorvaEngine::ScriptableObject)

public:
    RewardSpriteResolver() : BonusSprites(Tarvik::New<Tarvik::List<BonusSprite*>>()) {}

    // None when no entry has both.
    ZorvaEngine::Sprite* FindBonus(int32_t bonusId, int32_t bonusType);

    Tarvik::List<BonusSprite*>* BonusSprites = nullptr;
    ZorvaEngine::Sprite* CoinsSprite = nullptr;
    ZorvaEngine::Sprite* EnergySprite = nullptr;
    ZorvaEngine::Sprite* UnlimitedEnergySprite = nullptr;
};

class QuestSpriteProvider final : public Tarvik::Object
{
    TARVIK_CLASS(QuestSpriteProvider, Tarvik::Object)

public:
    QuestSpriteProvider();
    static Tarvik::String* ResourcePath();

    ZorvaEngine::Sprite* TypeSprite(int32_t type);
    ZorvaEngine::Sprite* TierSprite(int32_t tier);
    ZorvaEngine::Sprite* TierSpriteB(int32_t tier);

    QuestSpriteResolver* m_Resolver = nullptr;
};

class RewardSpriteProvider final : public Tarvik::Object
{
    TARVIK_CLASS(RewardSpriteProvider, Tarvik::Object)

public:
    RewardSpriteProvider();
    static Tarvik::String* ResourcePath();

    // Null when the resources hold no reward sprites.
    RewardSpriteResolver* get_Resolver() { return m_Resolver; }

    RewardSpriteResolver* m_Resolver = nullptr;
};
} // namespace Game
