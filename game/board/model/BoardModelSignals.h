#pragma once
// The records the board's objects fire on the signal bus when they are hit or fall.

#include "game/board/config/GameSignals.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class BoardCell;
class Booster;

// A kind-10 element took a hit and still stands (health 0 or more): its own number.
class ElementStruckSignal final : public SignalBase
{
    TARVIK_CLASS(ElementStruckSignal, SignalBase)

public:
    ElementStruckSignal() = default;
    explicit ElementStruckSignal(int32_t value) : Value(value) {}
    int32_t Value = 0;
};

// The reward a kind-15 element pays for a hit.
class UnitRewardSignal final : public SignalBase
{
    TARVIK_CLASS(UnitRewardSignal, SignalBase)

public:
    UnitRewardSignal() = default;
    explicit UnitRewardSignal(int32_t value) : Value(value) {}
    int32_t Value = 0;
};

// A boss's countdown reached 0, or a boss with a second life took its deadly hit.
class BossSignal final : public SignalBase
{
    TARVIK_CLASS(BossSignal, SignalBase)

public:
    BossSignal() = default;
    BossSignal(int32_t unitId, int32_t value, int32_t bigId) : UnitId(unitId), Value(value), BigId(bigId) {}
    int32_t UnitId = 0;
    int32_t Value = 0;
    int32_t BigId = 0;
};

// A damageable overlay lost its last health: the overlay's type id.
class OverlayBrokenSignal final : public SignalBase
{
    TARVIK_CLASS(OverlayBrokenSignal, SignalBase)

public:
    OverlayBrokenSignal() = default;
    explicit OverlayBrokenSignal(int32_t typeId) : TypeId(typeId) {}
    int32_t TypeId = 0;
};

class BarricadeDestroyedSignal final : public SignalBase
{
    TARVIK_CLASS(BarricadeDestroyedSignal, SignalBase)
};

// An element other than a unit was taken off the board (by a match, a strike or a sweep): its kind. Units
// report their defeat through FlagSetSignal instead.
class ElementKindSignal final : public SignalBase
{
    TARVIK_CLASS(ElementKindSignal, SignalBase)

public:
    ElementKindSignal() = default;
    explicit ElementKindSignal(int32_t kind) : Kind(kind) {}
    int32_t Kind = 0;
};

// A moving element began to leave the board through an exit.
class ExitStartedSignal final : public SignalBase
{
    TARVIK_CLASS(ExitStartedSignal, SignalBase)
};
// The level's score after every addition.
class ScoreChanged final : public SignalBase
{
    TARVIK_CLASS(ScoreChanged, SignalBase)

public:
    int32_t Score = 0;
};

// The score reached the three-star threshold: published once per level, with 3.
class StarsReached final : public SignalBase
{
    TARVIK_CLASS(StarsReached, SignalBase)

public:
    int32_t Stars = 0;
};

// The player confirmed an ability: its record, its kind as the ability id (-1 names none) and the cells
// marked for it. Cells is the move's own marked list, not a copy, so clearing the preview empties it.
class AbilityActivated final : public SignalBase
{
    TARVIK_CLASS(AbilityActivated, SignalBase)

public:
    int32_t AbilityId = -1;
    Booster* Ability = nullptr;
    Tarvik::List<BoardCell*>* Cells = nullptr;
};
} // namespace Game
