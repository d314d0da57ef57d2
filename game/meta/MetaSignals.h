#pragma once
// Records the meta logic reads from the board and the screens: the turns left after a move or a grant, the
// size of each attack group of a turn, a level's start and result, and the counts the timed quests take.

#include "game/board/config/GameSignals.h"

#include "Tarvik/Dictionary.h"

#include <cstdint>

namespace Game
{
class TurnsChangedSignal final : public SignalBase
{
    TARVIK_CLASS(TurnsChangedSignal, SignalBase)

public:
    void set_TurnsLeft(int32_t value) { TurnsLeft = value; }
    void set_Granted(bool value) { Granted = value; }
    void set_Extra(bool value) { Extra = value; }

    int32_t TurnsLeft = 0;
    bool Granted = false; // false after a move, true after an extra-turn grant
    bool Extra = false;
};

class AttackGroupSignal final : public SignalBase
{
    TARVIK_CLASS(AttackGroupSignal, SignalBase)

public:
    void set_Count(int32_t value) { Count = value; }

    int32_t Count = 0; // the group's cells
};

// The screens grant extra turns: how many, whether the grant counts as a taken offer, and how long the
// board waits before it tells the new count.
class TurnsGrantedSignal final : public SignalBase
{
    TARVIK_CLASS(TurnsGrantedSignal, SignalBase)

public:
    int32_t Turns = 0;
    bool CountsAsOffer = false;
    int32_t DelayMs = 0;
};
// The level's collector at its end.
class CollectedAmountSignal final : public SignalBase
{
    TARVIK_CLASS(CollectedAmountSignal, SignalBase)

public:
    int32_t Amount = 0;
};

// A won level's result.
class LevelResultSignal final : public SignalBase
{
    TARVIK_CLASS(LevelResultSignal, SignalBase)

public:
    int32_t LevelId = 0;
    int32_t HighestLevelId = 0; // the player's, when the level ended
    int32_t Score = 0;
    int32_t Stars = 0;
    int32_t Coins = 0; // the level's coin reward and the collector's coins
    bool Won = false;
    Tarvik::Dictionary<int32_t, int32_t>* Tallies = nullptr; // the level's, by id
    Tarvik::Dictionary<int32_t, int32_t>* Totals = nullptr;  // the profile's running totals
    Tarvik::Object* Missions = nullptr;                      // the level's mission handlers
};

// A level begins, with its level id.
class LevelStartedSignal final : public SignalBase
{
    TARVIK_CLASS(LevelStartedSignal, SignalBase)

public:
    int32_t LevelId = 0;
};

// An amount the timed quests add up as it comes.
class AmountSignal final : public SignalBase
{
    TARVIK_CLASS(AmountSignal, SignalBase)

public:
    int32_t Amount = 0;
};

// Four events of play that timed quests count, one per record, and the request to renew the timed quests.
#define GAME_META_EMPTY_SIGNAL(Name)                                                                                   \
    class Name final : public SignalBase                                                                               \
    {                                                                                                                  \
        TARVIK_CLASS(Name, SignalBase)                                                                                 \
    };
GAME_META_EMPTY_SIGNAL(CountSignalA)
GAME_META_EMPTY_SIGNAL(CountSignalB)
GAME_META_EMPTY_SIGNAL(CountSignalC)
GAME_META_EMPTY_SIGNAL(CountSignalD)
GAME_META_EMPTY_SIGNAL(QuestRefreshSignal)
#undef GAME_META_EMPTY_SIGNAL

// The coins a won level pays.
class LevelCoinsSignal final : public SignalBase
{
    TARVIK_CLASS(LevelCoinsSignal, SignalBase)

public:
    int32_t Amount = 0;
};
} // namespace Game
