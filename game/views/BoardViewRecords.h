#pragma once
// Records the board model hands to the views: the signal of a fallen cell effect and the state a boss of
// parts shows.

#include "game/board/config/GameSignals.h"

#include <cstdint>

namespace Game
{
// A damageable cell effect lost its last health: the effect's type id and its Uid.
class EffectDestroyedSignal final : public SignalBase
{
    TARVIK_CLASS(EffectDestroyedSignal, SignalBase)

public:
    EffectDestroyedSignal() = default;
    explicit EffectDestroyedSignal(int32_t value, int32_t id = -1) : Value(value), Id(id) {}
    int32_t Value = 0;
    int32_t Id = -1;
};

// Three integers the board model and the game's meta logic pass around as one value.
class IntTriple final : public Tarvik::Object
{
    TARVIK_CLASS(IntTriple, Tarvik::Object)

public:
    IntTriple() = default;
    IntTriple(int32_t first, int32_t second, int32_t third) : m_First(first), m_Second(second), m_Third(third) {}

    int32_t get_First() const { return m_First; }
    void set_First(int32_t value) { m_First = value; }
    int32_t get_Second() const { return m_Second; }
    void set_Second(int32_t value) { m_Second = value; }
    int32_t get_Third() const { return m_Third; }
    void set_Third(int32_t value) { m_Third = value; }

    int32_t m_First = 0;
    int32_t m_Second = 0;
    int32_t m_Third = 0;
};

class BossViewState final : public Tarvik::Object
{
    TARVIK_CLASS(BossViewState, Tarvik::Object)

public:
    BossViewState() = default;

    int32_t get_Value() const { return m_Value; }
    void set_Value(int32_t value) { m_Value = value; }
    bool get_Flag() const { return m_Flag; }
    void set_Flag(bool value) { m_Flag = value; }

    int32_t m_Value = 0;
    bool m_Flag = false;
};
} // namespace Game
