#pragma once
// Unit elements: the enemies, obstacles and other pieces of the board that carry health. `UnitElement`
// adds health to the element; one small class per element type id derives from it. Damage goes through
// HealthRules::ApplyDamage; a unit whose health reaches 0 fires FlagSetSignal and waits on the board until
// the turn logic removes it.

#include "game/board/model/ElementBase.h"
#include "game/board/model/HealthRules.h"
#include "game/views/ColouredElement.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include <cstdint>
#include <limits>

namespace Game
{
class UnitElement : public ElementBase, public IDamageable
{
    TARVIK_CLASS(UnitElement, ElementBase)

public:
    UnitElement() { HealthFalls::Note(); }

    bool get_SignalFlag() override { return true; }
    bool get_IsBlocking() override { return true; }
    // A unit takes damage: no cast needed to say so.
    IDamageable* AsDamageable() override { return this; }

    // MaxHealth from the stats table for the unit id and tier, then Health through the setter.
    virtual void InitHealth();
    // InitHealth, then every overlay's initialisation.
    void InitializeOverlays() override;
    void SetMaxHealth(int32_t value);
    // How long the unit's break effect plays when one of its parts falls (0: no wait).
    virtual int32_t get_BreakEffectMs() { return 0; }
    // Health / MaxHealth as floats (infinite or undefined for a zero MaxHealth).
    float get_HealthRatio() override;
    // The base ignores ignoreShield.
    bool TakeDamage(int32_t amount, bool ignoreShield) override;

    int32_t get_ColorId() override { return ColorId; }
    int32_t get_MaxHealth() override { return m_MaxHealth; }
    OptionalBool& get_Verdict() override { return Verdict; }
    int32_t get_Health() override { return m_Health; }
    void set_Health(int32_t value) override
    {
        m_Health = value;
        HealthFalls::NoteIfDown(value);
    }

    OptionalBool Verdict;
    int32_t m_Health = 0;
    int32_t m_MaxHealth = 0;

protected:
    // The ordinary rule with the count the defeat signal carries.
    bool TakeDamageCounted(int32_t amount, int32_t count);
};

class ElementKind2 final : public UnitElement
{
    TARVIK_CLASS(ElementKind2, UnitElement)

public:
    int32_t get_UnitId() override { return TypeId; }
    int32_t get_KindValue() override { return 0; }
    int32_t TypeId = 2;
};

class ElementKind3 final : public UnitElement
{
    TARVIK_CLASS(ElementKind3, UnitElement)

public:
    int32_t get_UnitId() override { return TypeId; }
    int32_t get_KindValue() override { return 0; }
    int32_t TypeId = 3;
    int32_t SpawnedTier = 1;
    int32_t SpawnedUnit = 0;
    bool Spawning = false;
};

class ElementKind5 final : public UnitElement
{
    TARVIK_CLASS(ElementKind5, UnitElement)

public:
    int32_t get_UnitId() override { return TypeId; }
    int32_t get_KindValue() override { return 0; }
    int32_t TypeId = 5;
};

// One part of a larger unit: health and damage are its owner's.
class ElementKind6 final : public UnitElement
{
    TARVIK_CLASS(ElementKind6, UnitElement)

public:
    int32_t get_UnitId() override { return 6; }
    int32_t get_KindValue() override { return 0; }
    bool get_SignalFlag() override { return false; }
    // The health is the owner's, which takes its own at the level's start.
    void InitHealth() override {}
    int32_t get_Health() override;
    void set_Health(int32_t value) override;
    // The owner's: a part has no maximum of its own, and its health over none would be infinite.
    float get_HealthRatio() override;
    bool TakeDamage(int32_t amount, bool ignoreShield) override;
    Tarvik::Object* GetState() override;

    int32_t BigId = 0;
    int32_t Value = 0;
    ElementBase* Owner = nullptr;

private:
    UnitElement* OwnerUnit();
};

// Pays a board value of 2100 once it is defeated.
class ElementKind8 final : public UnitElement
{
    TARVIK_CLASS(ElementKind8, UnitElement)

public:
    int32_t get_UnitId() override { return 8; }
    int32_t get_KindValue() override { return 0; }
    bool get_SignalFlag() override { return AnyOverlaySpecial(); }
    bool get_IsBlocking() override { return false; }
    Tarvik::Object* GetState() override;
    bool TakeDamage(int32_t amount, bool ignoreShield) override;

    int32_t Count = 3;
};

// A piece that matches the standard pieces of its colour.
class ElementKind9 final : public ColouredElement
{
    TARVIK_CLASS(ElementKind9, ColouredElement)

public:
    ElementKind9() { Value = std::numeric_limits<int32_t>::max(); }

    Tarvik::String* get_Pid() override;
    int32_t get_UnitId() override { return 9; }
    bool get_SignalFlag() override { return AnyOverlaySpecial(); }
    bool get_IsSwappable() { return !AnyOverlayBlocksMatching(); }
    // No overlay blocks matching, the other is a kind 9 or a standard piece, and the colours are equal.
    bool CanMatchWith(ElementBase* other) override;
    bool get_HasOwnMatchRule() override { return true; }
    Tarvik::Object* GetState() override;
};

// Falls to as many hits as its tier, whatever their size.
class ElementKind10 final : public UnitElement
{
    TARVIK_CLASS(ElementKind10, UnitElement)

public:
    int32_t get_UnitId() override { return 10; }
    int32_t get_KindValue() override { return 0; }
    bool get_SignalFlag() override { return false; }
    void InitializeOverlays() override;
    bool TakeDamage(int32_t amount, bool ignoreShield) override;
    Tarvik::Object* GetState() override;

    int32_t ReleaseType = 1;
    int32_t Value = 0;
};

class ElementKind11 final : public ElementBase
{
    TARVIK_CLASS(ElementKind11, ElementBase)

public:
    int32_t get_UnitId() override { return 11; }
    int32_t get_KindValue() override { return 0; }
    bool get_IsBlocking() override { return true; }
};

class ElementKind12 final : public ElementBase
{
    TARVIK_CLASS(ElementKind12, ElementBase)

public:
    int32_t get_UnitId() override { return 12; }
    int32_t get_KindValue() override { return 0; }
    bool Flag = true;
};

// A shield takes four fifths of every hit until it is ignored or the unit is down.
class ElementKind13 final : public UnitElement
{
    TARVIK_CLASS(ElementKind13, UnitElement)

public:
    int32_t get_UnitId() override { return 13; }
    int32_t get_KindValue() override { return 0; }
    bool TakeDamage(int32_t amount, bool ignoreShield) override;
    Tarvik::Object* GetState() override;

    bool Shielded = false;
};

class ElementKind14 final : public UnitElement
{
    TARVIK_CLASS(ElementKind14, UnitElement)

public:
    int32_t get_UnitId() override { return TypeId; }
    int32_t get_KindValue() override { return 0; }
    int32_t TypeId = 14;
    int32_t SpawnedUnit = 2;
    int32_t SpawnedTier = 1;
    int32_t Interval = 3;
    int32_t Count = 1;
    int32_t Step = 1;
};

// Never loses health: every hit pays a reward that grows with the hits taken.
class ElementKind15 final : public UnitElement
{
    TARVIK_CLASS(ElementKind15, UnitElement)

public:
    int32_t get_UnitId() override { return 15; }
    int32_t get_KindValue() override { return 0; }
    bool get_SignalFlag() override { return false; }
    int32_t get_ExtraValue() override { return 0; }
    bool get_IsBlocking() override { return true; }
    float get_HealthRatio() override { return 1.0f; }
    bool TakeDamage(int32_t amount, bool ignoreShield) override;

    int32_t HitCount = 0;
    int32_t Threshold = 0;
    int32_t Bonus = 0;
    int32_t Base = 0;
    int32_t Amount = 0; // collected over the level; the level's end pays coins for it
};

class ElementKind16 final : public UnitElement
{
    TARVIK_CLASS(ElementKind16, UnitElement)

public:
    int32_t get_UnitId() override { return 16; }
    int32_t get_KindValue() override { return 0; }
    bool get_SignalFlag() override { return false; }
    // The defeat signal counts DefeatAmount.
    bool TakeDamage(int32_t amount, bool) override { return TakeDamageCounted(amount, DefeatAmount); }

    int32_t BigId = 0;
    int32_t DefeatAmount = 0;
    ZorvaEngine::Vector2Int Pair{0, 0};
};

class ElementKind17 final : public UnitElement
{
    TARVIK_CLASS(ElementKind17, UnitElement)

public:
    int32_t get_UnitId() override { return 17; }
    int32_t get_KindValue() override { return 0; }
    bool get_SignalFlag() override { return false; }
};

class ElementKind18 final : public UnitElement
{
    TARVIK_CLASS(ElementKind18, UnitElement)

public:
    int32_t get_UnitId() override { return TypeId; }
    int32_t get_KindValue() override { return 0; }
    int32_t TypeId = 18;
};

class ElementKind105 final : public UnitElement
{
    TARVIK_CLASS(ElementKind105, UnitElement)

public:
    int32_t get_UnitId() override { return 105; }
    int32_t get_KindValue() override { return 0; }
};

class ElementKind106 final : public UnitElement
{
    TARVIK_CLASS(ElementKind106, UnitElement)

public:
    int32_t get_UnitId() override { return 106; }
    int32_t get_KindValue() override { return 0; }
};

class ElementKind113 final : public UnitElement
{
    TARVIK_CLASS(ElementKind113, UnitElement)

public:
    int32_t get_UnitId() override { return TypeId; }
    int32_t get_KindValue() override { return 0; }
    int32_t TypeId = 113;
};
} // namespace Game
