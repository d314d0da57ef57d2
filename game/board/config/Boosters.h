#pragma once
// Boosters: items the player owns in stacks, equips before a battle and uses on the board. Each kind is a
// class with a fixed kind number; an object carries its tier and count. The factory makes one from a kind
// number and a tier; the picture of a kind and tier comes from the sprite table of the built-in resources.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class BoosterSprites;

// A kind's configuration: the kinds with an extra value take it from the first element.
class BoosterConfig final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterConfig, Tarvik::Object)

public:
    Tarvik::Array<int32_t>* Values = nullptr;
};

class Booster : public Tarvik::Object
{
    TARVIK_CLASS(Booster, Tarvik::Object)

public:
    virtual int32_t get_Kind() = 0;
    virtual Tarvik::String* get_Key() = 0;
    virtual Tarvik::Object* get_Reference() { return m_reference; }
    virtual int32_t get_Value() { return m_value; }
    virtual int32_t get_Weight() { return 1; }

    int32_t get_Tier() const { return m_tier; }
    void set_Tier(int32_t tier) { m_tier = tier; }
    int32_t get_Count() const { return m_count; }
    void set_Count(int32_t count) { m_count = count; }
    bool get_InUse() const { return m_inUse; }
    void set_InUse(bool inUse) { m_inUse = inUse; }

    // The picture for this kind and tier; resolves the sprite service on the first request only.
    ZorvaEngine::Sprite* GetSprite();

    Tarvik::Object* m_reference = nullptr;
    int32_t m_value = 0;
    int32_t m_tier = 1;
    int32_t m_count = 1;
    bool m_inUse = false;
    BoosterSprites* m_sprites = nullptr;

protected:
    Booster() = default;
};

// The kinds that carry an extra value read from their configuration.
class ValueBooster : public Booster
{
    TARVIK_CLASS(ValueBooster, Booster)

public:
    // IndexOutOfRangeException for an empty array.
    void InitFrom(BoosterConfig* config);
    int32_t get_ExtraValue() const { return m_extraValue; }

    int32_t m_extraValue = 0;

protected:
    ValueBooster() = default;
};

#define GAME_BOOSTER_KIND(Name, Base, KindNumber, KeyText)                                                             \
    class Name final : public Base                                                                                     \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Base)                                                                                       \
                                                                                                                       \
    public:                                                                                                            \
        static constexpr int32_t kKind = KindNumber;                                                                   \
        Name() = default;                                                                                              \
        explicit Name(int32_t tier) { m_tier = tier; }                                                                 \
        int32_t get_Kind() override { return kKind; }                                                                  \
        Tarvik::String* get_Key() override { return Tarvik::String::New(KeyText); }                                    \
    };

GAME_BOOSTER_KIND(Booster0, ValueBooster, 0, "booster_0")
GAME_BOOSTER_KIND(Booster1, Booster, 1, "booster_1")
GAME_BOOSTER_KIND(Booster2, ValueBooster, 2, "booster_2")
GAME_BOOSTER_KIND(Booster3, Booster, 3, "booster_3")
GAME_BOOSTER_KIND(Booster4, ValueBooster, 4, "booster_4")
GAME_BOOSTER_KIND(Booster99, Booster, 99, "booster_99")
GAME_BOOSTER_KIND(Booster100, Booster, 100, "booster_100")
GAME_BOOSTER_KIND(Booster101, Booster, 101, "booster_101")
GAME_BOOSTER_KIND(Booster102, Booster, 102, "booster_102")
// A placeholder kind the factory never makes.
GAME_BOOSTER_KIND(BoosterNone, Booster, -1, "booster_none")

#undef GAME_BOOSTER_KIND

class BoosterFactory final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterFactory, Tarvik::Object)

public:
    // Count 1. ArgumentException naming the number for a kind the factory does not make.
    static Booster* Create(int32_t kind, int32_t tier);
};

class TierSprite final : public Tarvik::Object
{
    TARVIK_CLASS(TierSprite, Tarvik::Object)

public:
    int32_t Tier = 0;
    ZorvaEngine::Sprite* Sprite = nullptr;
};

class BoosterSpriteSet final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterSpriteSet, Tarvik::Object)

public:
    BoosterSpriteSet() : Tiers(Tarvik::New<Tarvik::List<TierSprite*>>()) {}

    int32_t Kind = 0;
    Tarvik::List<TierSprite*>* Tiers = nullptr;
};

class BoosterSpriteResolver final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(BoosterSpriteResolver, ZorvaEngine::ScriptableObject)

public:
    BoosterSpriteResolver() : Sets(Tarvik::New<Tarvik::List<BoosterSpriteSet*>>()) {}

    Tarvik::List<BoosterSpriteSet*>* Sets = nullptr;
};

// A single instance of the project-wide container.
class BoosterSprites final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterSprites, Tarvik::Object)

public:
    // Loads the table from the built-in resources.
    BoosterSprites();
    static Tarvik::String* ResourcePath();

    // The table must cover every kind and tier that can be owned: a missing one is a NullReferenceException.
    ZorvaEngine::Sprite* Find(int32_t kind, int32_t tier);

    BoosterSpriteResolver* m_resolver = nullptr;
};
} // namespace Game
