#pragma once
// Bosses: unit elements with health from the boss list of the stats table, a countdown that fires
// BossSignal at 0, and one special rule each: a shield, a second life, colour changes, or health spread
// over parts. A boss, its large effects, its markers and its part elements share one BigId.

#include "game/board/model/UnitElement.h"

#include "Tarvik/Array.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class BossBase : public UnitElement
{
    TARVIK_CLASS(BossBase, UnitElement)

public:
    BossBase() = default;

    // The boss list of the stats table.
    void InitHealth() override;
    // Stores the value; at 0 fires BossSignal (unit id, ExtraValue, BigId).
    void SetCountdown(int32_t value);
    int32_t get_Countdown() const { return m_Countdown; }

    int32_t BigId = 0;
    int32_t Second = 0; // read and written by the boss logic
    int32_t Third = 3000;
    ZorvaEngine::Vector2Int Anchor{0, 0};

private:
    int32_t m_Countdown = 0;
};

// A boss whose type id sits in a field, with its two fixed numbers.
#define GAME_BOSS_NUMBERS(First, Second)                                                                               \
    int32_t get_KindValue() override                                                                                   \
    {                                                                                                                  \
        return First;                                                                                                  \
    }                                                                                                                  \
    int32_t get_ExtraValue() override                                                                                  \
    {                                                                                                                  \
        return Second;                                                                                                 \
    }

class BossKind100 final : public BossBase
{
    TARVIK_CLASS(BossKind100, BossBase)

public:
    int32_t get_UnitId() override { return TypeId; }
    GAME_BOSS_NUMBERS(20, 1333)
    int32_t TypeId = 100;
    int32_t SpawnedTier = 1;
};

class BossKind101 final : public BossBase
{
    TARVIK_CLASS(BossKind101, BossBase)

public:
    int32_t get_UnitId() override { return TypeId; }
    GAME_BOSS_NUMBERS(40, 1467)
    int32_t TypeId = 101;
    bool Flag = false;
};

// A shield takes four fifths of every hit until it is ignored or the boss is down.
class BossKind102 final : public BossBase
{
    TARVIK_CLASS(BossKind102, BossBase)

public:
    int32_t get_UnitId() override { return TypeId; }
    GAME_BOSS_NUMBERS(60, 1667)
    bool TakeDamage(int32_t amount, bool ignoreShield) override;

    int32_t TypeId = 102;
    bool Shielded = false;
    int32_t SpawnedTier = 1;
    bool HasSquad = false; // its minions stand on the board
};

// Changes colour along a pattern of two colour groups.
class BossKind103 final : public BossBase
{
    TARVIK_CLASS(BossKind103, BossBase)

public:
    BossKind103();

    int32_t get_UnitId() override { return TypeId; }
    GAME_BOSS_NUMBERS(20, 1900)
    // Builds the pattern [A, B, A, A, B] of group A (colours 1, 2, 6) and B (3, 4, 5), then the unit's
    // initialisation.
    void InitializeOverlays() override;
    // When a change is pending: the next group of the pattern gives a colour other than the current one.
    // A group without another colour leaves the colour as it is. Answers the current colour, boxed.
    Tarvik::Object* NextColour();

    int32_t TypeId = 103;
    int32_t SpawnedTier = 1; // the level of the status it throws
    bool Casting = false;
    Tarvik::Array<int32_t>* Colours = nullptr;
    bool ColourChangePending = true;
    int32_t PatternIndex = 0;
    Tarvik::List<Tarvik::List<int32_t>*>* Pattern = nullptr;
};

// Spreads its health over four parts; hits are shared among the parts that still stand.
class BossKind104 final : public BossBase
{
    TARVIK_CLASS(BossKind104, BossBase)

public:
    BossKind104();

    int32_t get_UnitId() override { return TypeId; }
    GAME_BOSS_NUMBERS(20, 1000)
    // The unit's initialisation, then four parts of a quarter of MaxHealth each.
    void InitializeOverlays() override;
    // 0 without parts, else the sum of the parts' health.
    int32_t get_PartsHealth();
    void SetPartsDefeated(int32_t value);
    bool TakeDamage(int32_t amount, bool ignoreShield) override;
    // Only while vulnerable.
    IDamageable* AsDamageable() override;
    Tarvik::Object* GetState() override;
    // Fires FlagSetSignal as a defeated unit does when parts were defeated and none is left.
    bool CheckDefeated();
    // The next entry of Cycle; wraps to 1, not 0, unless the cycle holds a single entry, which then repeats.
    // None for an empty cycle.
    Tarvik::Object* NextCycleEntry();

    int32_t TypeId = 104;
    int32_t SpawnerTier = 1;
    int32_t SpawnedTier = 1;
    int32_t SpawnedUnit = 2;
    Tarvik::List<Tarvik::Object*>* Cycle = nullptr;
    int32_t PartsDefeated = 0;
    Tarvik::List<UnitElement*>* Parts = nullptr;
    Tarvik::Object* Reference = nullptr;
    bool Vulnerable = true;
    int32_t CycleIndex = -1;

private:
    template <class T> static T* CreatePart(int32_t maxHealth);
};

// Survives its first deadly hit: the boss logic brings it back through Rebirth.
class BossKind107 final : public BossBase
{
    TARVIK_CLASS(BossKind107, BossBase)

public:
    int32_t get_UnitId() override { return TypeId; }
    GAME_BOSS_NUMBERS(20, 1876)
    bool TakeDamage(int32_t amount, bool ignoreShield) override;
    // MaxHealth grows by the multiplier (truncated); health is filled; the second life is used.
    void Rebirth();

    int32_t TypeId = 107;
    float RebirthMultiplier = 2.0f;
    bool Reborn = false;
    int32_t Value = 0; // the tag set it casts on next: 0 or 1 in its first life, 2 or 3 in its second
};

class BossKind108 final : public BossBase
{
    TARVIK_CLASS(BossKind108, BossBase)

public:
    int32_t get_UnitId() override { return 108; }
    GAME_BOSS_NUMBERS(20, 1000)
    int32_t Number = 4;
    int32_t SpawnedTier = 4;
};

// Created during play; takes its health from the ordinary list.
class BossKind109 final : public BossBase
{
    TARVIK_CLASS(BossKind109, BossBase)

public:
    int32_t get_UnitId() override { return 109; }
    int32_t get_KindValue() override { return 0; }
    void InitHealth() override;
    int32_t Number = 4;
    int32_t SpawnedTier = 4;
};

class BossKind110 final : public BossBase
{
    TARVIK_CLASS(BossKind110, BossBase)

public:
    int32_t get_UnitId() override { return 110; }
    GAME_BOSS_NUMBERS(20, 2067)
};

class BossKind111 final : public BossBase
{
    TARVIK_CLASS(BossKind111, BossBase)

public:
    int32_t get_UnitId() override { return TypeId; }
    GAME_BOSS_NUMBERS(20, 1200)
    int32_t TypeId = 111;
};

class BossKind112 final : public BossBase
{
    TARVIK_CLASS(BossKind112, BossBase)

public:
    int32_t get_UnitId() override { return TypeId; }
    GAME_BOSS_NUMBERS(20, 0)
    int32_t TypeId = 112;
    int32_t SpawnedTier = 1;
};

#undef GAME_BOSS_NUMBERS
} // namespace Game
