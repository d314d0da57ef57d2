#pragma once
// Records the board model hands to the views: the signal of a fallen cell effect and the state a boss of
// parts shows.

#include "game/board/config/GameSignals.h"

#include <cstdint>

namespace Game
{
// A damageable cell effect lost its last health: the effect's type id.
class EffectDestroyedSignal final : public SignalBase
{
    TARVIK_CLASS(EffectDestroyedSignal, SignalBase)

public:
    EffectDestroyedSignal() = default;
    explicit EffectDestroyedSignal(int32_t value) : Value(value) {}
    int32_t Value = 0;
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
