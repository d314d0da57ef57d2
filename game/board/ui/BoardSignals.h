#pragma once
// Records the board, its views and its popups exchange during a level, beside the game's signal records;
// `ElementStateRecord` is an element's plain answer rather than a signal.

#include "game/board/config/GameSignals.h"

#include <cstdint>

namespace Game
{
// Fired once per accepted player move.
class MoveMadeSignal final : public SignalBase
{
    TARVIK_CLASS(MoveMadeSignal, SignalBase)
};

// Its reader ignores a record whose `Second` is false; `First` selects what it does.
class FlagPairSignal final : public SignalBase
{
    TARVIK_CLASS(FlagPairSignal, SignalBase)

public:
    bool First = false;
    bool Second = false;
};

// The out-of-turns offer: the level played, the offer's price and how many offers the level took before.
class TurnOfferSignal final : public SignalBase
{
    TARVIK_CLASS(TurnOfferSignal, SignalBase)

public:
    int32_t LevelId = 0;
    int32_t Price = 0;
    int32_t OffersTaken = 0;
};

class ScoreSignal final : public SignalBase
{
    TARVIK_CLASS(ScoreSignal, SignalBase)

public:
    int32_t Score = 0;
};

class ElementStateRecord final : public Tarvik::Object
{
    TARVIK_CLASS(ElementStateRecord, Tarvik::Object)

public:
    int32_t Value = 0;
    int32_t Health = 0;
};
} // namespace Game
