#pragma once
// Small static rules of the board: the one place where damage lowers health, and directions written as
// text or given as screen vectors.

#include "game/board/model/IDamageable.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class HealthRules final : public Tarvik::Object
{
    TARVIK_CLASS(HealthRules, Tarvik::Object)

public:
    // False, and nothing changes, when the target's health is already 0. Otherwise the health drops by the
    // damage, not below 0 (a negative damage raises it without bound), and the answer is true.
    static bool ApplyDamage(int32_t damage, IDamageable* target);

    // ApplyDamage, and the fall reported once when it leaves the target at 0: the rule every damageable
    // board object follows. False when the target was down already.
    template <class OnFall> static bool DamageAndReport(int32_t damage, IDamageable* target, OnFall onFall)
    {
        if (!ApplyDamage(damage, target))
            return false;
        if (target->get_Health() == 0)
            onFall();
        return true;
    }
    // What a hit deals through a shield: a fifth, truncated, while the shield is up and the holder stands.
    static int32_t ShieldedAmount(int32_t amount, bool shielded, int32_t health, bool ignoreShield)
    {
        return shielded && health >= 1 && !ignoreShield ? static_cast<int32_t>(static_cast<float>(amount) * 0.2f)
                                                        : amount;
    }
};

// Counts the moments a unit or a damageable cell effect may have come to stand below 1 health: when it is made
// (its health starts at 0) and when its setter gives it such a health. Health changes move no board stamp:
// a step that found nothing fallen, and nothing has fallen since, need not look again. A striker that takes the
// subject it felled off the board at once, when that fall was the only one of its hit, says so: that fall leaves
// nothing fallen behind.
class HealthFalls
{
public:
    static uint64_t Count() { return s_Count; }
    // The falls whose fallen subject may still stand somewhere: all but those taken off with their fall.
    static uint64_t Standing() { return s_Count - s_Taken; }
    static void Note() { ++s_Count; }
    static void NoteIfDown(int32_t health)
    {
        if (health < 1)
            ++s_Count;
    }
    // The subject felled by a hit that began when the count stood at `before` is off the board, and it leaves no
    // part or whole of its own behind: when its fall is the only one since, nothing fallen remains of it.
    static void NoteTakenOff(uint64_t before)
    {
        if (s_Count == before + 1)
            ++s_Taken;
    }

private:
    static inline uint64_t s_Count = 0;
    static inline uint64_t s_Taken = 0;
};

// The signal bus of the project-wide container, resolved into the cache on first use. Inline: the board's
// signals ask it for every record they fire.
Zorva::Kits::SignalBus* ResolveSignalBusFirst(Zorva::Kits::SignalBus*& cache);
inline Zorva::Kits::SignalBus* ResolveSignalBus(Zorva::Kits::SignalBus*& cache)
{
    return cache != nullptr ? cache : ResolveSignalBusFirst(cache);
}

// Direction flags of a cell's sides.
enum DirectionFlags : int32_t
{
    kDirectionLeft = 1,
    kDirectionRight = 2,
    kDirectionUp = 4,
    kDirectionDown = 8,
};

class DirectionText final : public Tarvik::Object
{
    TARVIK_CLASS(DirectionText, Tarvik::Object)

public:
    // "up", "down", "left", "right", "zero", or "x,y" with any leading and trailing parentheses.
    // FormatException for a part that is not an integer; IndexOutOfRangeException without a comma.
    static ZorvaEngine::Vector2Int Parse(Tarvik::String* text);
    // 1, 2, 4 or 8 for left, right, up or down (approximately equal), else 0.
    static int32_t ToFlags(ZorvaEngine::Vector2 vector);
};
} // namespace Game
