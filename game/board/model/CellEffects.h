#pragma once
// What lies on a cell besides its element: spawners, damageable covers, portal ends, the markers and large
// effects of the level's big objects. Every effect takes its `Uid` from one counter (first 0, never
// reset). The damageable ones fire EffectDestroyedSignal when their last health goes.

#include "game/board/model/HealthRules.h"
#include "game/board/model/IDamageable.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cassert>
#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class LevelChance;

class CellEffectBase : public Tarvik::Object
{
    TARVIK_CLASS(CellEffectBase, Tarvik::Object)

public:
    CellEffectBase();

    virtual int32_t get_TypeId() = 0;
    virtual Tarvik::String* get_PrefabFolder();
    virtual Tarvik::String* get_PrefabId();
    virtual void Initialize() {}
    // The damageable effects answer for themselves (the C++ cast's failing search is dear in the attack scans);
    // builds with assertions check that none forgot to.
    virtual IDamageable* AsDamageable()
    {
        assert(dynamic_cast<IDamageable*>(this) == nullptr && "a damageable effect must answer AsDamageable");
        return nullptr;
    }
    // Whether the turn logic feeds or keeps the cell through this effect.
    virtual bool get_IsActive() { return false; }
    virtual Tarvik::Object* GetState() { return nullptr; }
    // Called once per turn by the cell.
    virtual void OnTurn() {}

    int32_t get_Uid() const { return m_Uid; }
    Zorva::Kits::SignalBus* get_Services();

    static int32_t PeekNextUid() { return s_NextUid; }

    bool Flag = false;
    int32_t Tier = 1;

private:
    int32_t m_Uid = 0;
    Zorva::Kits::SignalBus* m_Services = nullptr;

    static int32_t s_NextUid;
};

// Feeds new units into the board, drawn from its chances.
class SpawnerEffect final : public CellEffectBase
{
    TARVIK_CLASS(SpawnerEffect, CellEffectBase)

public:
    SpawnerEffect();
    int32_t get_TypeId() override { return 1; }
    bool get_IsActive() override { return true; }

    Tarvik::List<LevelChance*>* Chances = nullptr;
    Tarvik::List<int32_t>* Spawned = nullptr; // the colours drawn, oldest first
};

#define GAME_PLAIN_EFFECT(Name, Id)                                                                                    \
    class Name final : public CellEffectBase                                                                           \
    {                                                                                                                  \
        TARVIK_CLASS(Name, CellEffectBase)                                                                             \
                                                                                                                       \
    public:                                                                                                            \
        int32_t get_TypeId() override { return Id; }                                                                   \
    };

// The exit moving elements head for.
GAME_PLAIN_EFFECT(CellEffectKind2, 2)
GAME_PLAIN_EFFECT(CellEffectKind3, 3)
GAME_PLAIN_EFFECT(CellEffectKind9, 9)
GAME_PLAIN_EFFECT(CellEffectKind10, 10)
#undef GAME_PLAIN_EFFECT

// The damage rule of the damageable effects: ApplyDamage with the amount, EffectDestroyedSignal at 0.
class DamageableEffect : public CellEffectBase, public IDamageable
{
    TARVIK_CLASS(DamageableEffect, CellEffectBase)

public:
    DamageableEffect() { HealthFalls::Note(); }

    IDamageable* AsDamageable() override { return this; }

    int32_t get_ColorId() override { return 0; }
    int32_t get_MaxHealth() override { return MaxHealth; }
    OptionalBool& get_Verdict() override { return Verdict; }
    int32_t get_Health() override { return m_Health; }
    void set_Health(int32_t value) override
    {
        m_Health = value;
        HealthFalls::NoteIfDown(value);
    }
    float get_HealthRatio() override { return static_cast<float>(m_Health) / static_cast<float>(MaxHealth); }
    bool TakeDamage(int32_t amount, bool flag) override;

    OptionalBool Verdict;
    int32_t MaxHealth = 0;

protected:
    // MaxHealth from the default list of the stats table at the tier, then the health.
    void InitHealthAt(int32_t tier);

    int32_t m_Health = 0;
};

// A cover with health from the stats table.
class CellEffectKind5 final : public DamageableEffect
{
    TARVIK_CLASS(CellEffectKind5, DamageableEffect)

public:
    int32_t get_TypeId() override { return 5; }
    void Initialize() override { InitHealthAt(Tier); }

    int32_t Number = 0;
    ZorvaEngine::Vector2Int Position{0, 0}; // the cell it lies on, noted by the units that walk over it
};

// The two ends of a portal, matched by PortalId.
class ValueEffect : public CellEffectBase
{
    TARVIK_CLASS(ValueEffect, CellEffectBase)

public:
    int32_t PortalId = 0;
};

// The portal entry.
class CellEffectKind6 final : public ValueEffect
{
    TARVIK_CLASS(CellEffectKind6, ValueEffect)

public:
    int32_t get_TypeId() override { return 6; }
    Tarvik::String* get_PrefabId() override;
};

// The portal exit.
class CellEffectKind7 final : public ValueEffect
{
    TARVIK_CLASS(CellEffectKind7, ValueEffect)

public:
    int32_t get_TypeId() override { return 7; }
    Tarvik::String* get_PrefabId() override;
};

// Points at the cell at To (absolute).
class CellEffectKind8 final : public CellEffectBase
{
    TARVIK_CLASS(CellEffectKind8, CellEffectBase)

public:
    int32_t get_TypeId() override { return 8; }
    ZorvaEngine::Vector2Int To{0, 0};
};

class CellEffectKind11 final : public CellEffectBase
{
    TARVIK_CLASS(CellEffectKind11, CellEffectBase)

public:
    int32_t get_TypeId() override { return 11; }
    int32_t BigZoneId = 0;
};

class CellEffectKind12 final : public CellEffectBase
{
    TARVIK_CLASS(CellEffectKind12, CellEffectBase)

public:
    int32_t get_TypeId() override { return 12; }
    int32_t TargetId = 0;
};

// A large effect over several cells; its parts forward their health and damage to it.
class BigEffectBase : public DamageableEffect
{
    TARVIK_CLASS(BigEffectBase, DamageableEffect)

public:
    BigEffectBase() = default;
    bool get_IsActive() override { return true; }
    void Initialize() override { InitHealthAt(HealthTier); }

    int32_t Value = 0;
    int32_t BigId = 0;
    int32_t Extra = 0;
    int32_t BigZoneId = 0;
    int32_t HealthTier = 1;
    // The cell it lies on, noted by the unit of its BigId that walks between such effects.
    ZorvaEngine::Vector2Int Position{0, 0};
    int32_t Count = 0;
};

class BigEffect final : public BigEffectBase
{
    TARVIK_CLASS(BigEffect, BigEffectBase)

public:
    int32_t get_TypeId() override { return 100; }
};

// One cell of a large effect: its health is the owner's, and damage lowers the owner without a signal.
class BigEffectPart final : public CellEffectBase, public IDamageable
{
    TARVIK_CLASS(BigEffectPart, CellEffectBase)

public:
    int32_t get_TypeId() override { return 101; }
    IDamageable* AsDamageable() override { return this; }

    int32_t get_ColorId() override { return 0; }
    int32_t get_MaxHealth() override { return OwnerEffect()->get_MaxHealth(); }
    OptionalBool& get_Verdict() override { return Verdict; }
    int32_t get_Health() override { return OwnerEffect()->get_Health(); }
    void set_Health(int32_t value) override { OwnerEffect()->set_Health(value); }
    float get_HealthRatio() override { return OwnerEffect()->get_HealthRatio(); }
    bool TakeDamage(int32_t amount, bool flag) override;

    int32_t Value = 0;
    int32_t PartTier = 1;
    int32_t BigZoneId = 0;
    OptionalBool Verdict;
    BigEffectBase* Owner = nullptr;
    Tarvik::Object* Reference = nullptr;

private:
    BigEffectBase* OwnerEffect();
};

// Marks a cell of the boss with the same BigId.
class CellEffectKind102 final : public CellEffectBase
{
    TARVIK_CLASS(CellEffectKind102, CellEffectBase)

public:
    CellEffectKind102();
    int32_t get_TypeId() override { return 102; }

    int32_t BigId = 0;
    Tarvik::List<int32_t>* Numbers = nullptr; // the phases of its unit that take this cell
};

class CellEffectKind108 final : public CellEffectBase
{
    TARVIK_CLASS(CellEffectKind108, CellEffectBase)

public:
    int32_t get_TypeId() override { return 108; }
    bool get_IsActive() override { return true; }
    int32_t BigId = 0;
};

class MarkerEffect : public CellEffectBase
{
    TARVIK_CLASS(MarkerEffect, CellEffectBase)

public:
    MarkerEffect() = default;
    int32_t get_TypeId() override { return 200; }
    bool get_IsActive() override { return false; }
    int32_t Number = 0;
};

// A marker with the path of its view.
class PathMarkerEffect final : public MarkerEffect
{
    TARVIK_CLASS(PathMarkerEffect, MarkerEffect)

public:
    explicit PathMarkerEffect(Tarvik::String* path) : Path(path) {}
    PathMarkerEffect(Tarvik::String* path, bool appendName) : Path(path), AppendName(appendName) {}

    // Path joined with the marker's name when AppendName is set, else Path alone.
    Tarvik::String* get_FullPath();

    Tarvik::String* Path = nullptr;
    bool AppendName = false;
};

// What an ability's preview attaches to a cell it would act on: the plain marker (no name) or the one named
// after the ability, Placed when the selection itself put it on the chosen cell.
class TargetMarker final : public MarkerEffect
{
    TARVIK_CLASS(TargetMarker, MarkerEffect)

public:
    TargetMarker() = default;
    TargetMarker(Tarvik::String* name, bool placed) : Name(name), Placed(placed) {}

    // "TargetMarker", or the name for a named marker.
    Tarvik::String* get_PrefabId() override;

    Tarvik::String* Name = nullptr;
    bool Placed = false;
};

class CellEffectKind201 final : public CellEffectBase
{
    TARVIK_CLASS(CellEffectKind201, CellEffectBase)

public:
    int32_t get_TypeId() override { return 201; }
    bool get_IsActive() override { return false; }
};
} // namespace Game
