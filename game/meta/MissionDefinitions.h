#pragma once
// The level's missions as the document describes them: one definition class per mission kind (1, 2 and 4 to
// 10; there is no kind 3), the factory that makes an empty one from its kind, and the sprite table their
// icons come from. The level reader fills the definitions; the handlers of MissionHandlers.h follow them.

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Sprite.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class MissionSpriteEntry final : public Tarvik::Object
{
    TARVIK_CLASS(MissionSpriteEntry, Tarvik::Object)

public:
    ZorvaEngine::Sprite* Sprite = nullptr;
    int32_t Id = 0;
};

// The icons of the missions, an asset of the built-in resources.
class MissionSpriteResolver final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(MissionSpriteResolver, ZorvaEngine::ScriptableObject)

public:
    MissionSpriteResolver();

    // The sprite of the first entry with the id; null when none has it.
    static ZorvaEngine::Sprite* Find(Tarvik::List<MissionSpriteEntry*>* entries, int32_t id);

    Tarvik::List<MissionSpriteEntry*>* ElementSprites = nullptr;    // kind 1, by element kind
    Tarvik::List<MissionSpriteEntry*>* SubItemSprites = nullptr;    // kind 4, by overlay id
    Tarvik::List<MissionSpriteEntry*>* CellItemSprites = nullptr;   // kind 10, by cell effect id
    Tarvik::List<MissionSpriteEntry*>* AmountItemSprites = nullptr; // kind 7, by element id
    ZorvaEngine::Sprite* SpawnClearSprite = nullptr;
    ZorvaEngine::Sprite* LimitedSpawnSprite = nullptr;
    ZorvaEngine::Sprite* SpawnTotalSprite = nullptr;
    ZorvaEngine::Sprite* VariantTrueSprite = nullptr;
    ZorvaEngine::Sprite* VariantFalseSprite = nullptr;
    ZorvaEngine::Sprite* UnitSprite = nullptr;
};

// Made by the container: loads the sprite table from the built-in resources once.
class MissionSpriteProvider final : public Tarvik::Object
{
    TARVIK_CLASS(MissionSpriteProvider, Tarvik::Object)

public:
    MissionSpriteProvider();
    static Tarvik::String* ResourcePath();

    // NullReferenceException when the resources hold no table.
    MissionSpriteResolver* get_Resolver();

private:
    MissionSpriteResolver* m_Resolver = nullptr;
};

class MissionDefinition : public Tarvik::Object
{
    TARVIK_CLASS(MissionDefinition, Tarvik::Object)

public:
    MissionDefinition() = default;
    explicit MissionDefinition(bool global) : Global(global) {}

    virtual int32_t get_Kind() = 0;
    virtual ZorvaEngine::Sprite* get_Icon() = 0;

    int32_t get_Amount() const { return Amount; }
    void set_Amount(int32_t value) { Amount = value; }
    bool get_Global() const { return Global; }
    void set_Global(bool value) { Global = value; }

    // Resolved on first use; NullReferenceException when the container has none.
    MissionSpriteProvider* get_SpriteProvider();

    // 0: as many as the board holds at the start, for the kinds that say so.
    int32_t Amount = 0;
    // The whole board; otherwise only the current stage.
    bool Global = false;

protected:
    virtual void ResolveServices();
    MissionSpriteResolver* Sprites() { return get_SpriteProvider()->get_Resolver(); }

    MissionSpriteProvider* m_SpriteProvider = nullptr;
};

// The kinds that follow one id of a board object; RemainingMode counts what is left instead of what is taken.
class IdMission : public MissionDefinition
{
    TARVIK_CLASS(IdMission, MissionDefinition)

public:
    int32_t Id = 0;
    bool RemainingMode = false;
};

#define GAME_MISSION_KIND(Name, Base, KindNumber)                                                                      \
    class Name final : public Base                                                                                     \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Base)                                                                                       \
                                                                                                                       \
    public:                                                                                                            \
        static constexpr int32_t kKind = KindNumber;                                                                   \
        int32_t get_Kind() override { return kKind; }                                                                  \
        ZorvaEngine::Sprite* get_Icon() override;                                                                      \
    };

GAME_MISSION_KIND(ElementCountMission, IdMission, 1)
GAME_MISSION_KIND(SubItemCountMission, IdMission, 4)
GAME_MISSION_KIND(CellItemCountMission, IdMission, 10)

class AmountCollectMission final : public MissionDefinition
{
    TARVIK_CLASS(AmountCollectMission, MissionDefinition)

public:
    static constexpr int32_t kKind = 7;
    int32_t get_Kind() override { return kKind; }
    ZorvaEngine::Sprite* get_Icon() override;

    int32_t Id = 0;
};

class RemainingValueMission final : public MissionDefinition
{
    TARVIK_CLASS(RemainingValueMission, MissionDefinition)

public:
    static constexpr int32_t kKind = 8;
    int32_t get_Kind() override { return kKind; }
    ZorvaEngine::Sprite* get_Icon() override;

    bool Variant = false;
};

GAME_MISSION_KIND(SpawnClearMission, MissionDefinition, 2)
GAME_MISSION_KIND(UnitCountMission, MissionDefinition, 5)
GAME_MISSION_KIND(SpawnTotalMission, MissionDefinition, 6)
GAME_MISSION_KIND(LimitedSpawnMission, MissionDefinition, 9)
#undef GAME_MISSION_KIND

class MissionDefinitionFactory final : public Tarvik::Object
{
    TARVIK_CLASS(MissionDefinitionFactory, Tarvik::Object)

public:
    // A new empty definition; NotSupportedException naming any other kind.
    static MissionDefinition* Create(int32_t kind);
};

[[noreturn]] void ThrowUnknownMissionKind(int32_t kind);
} // namespace Game
