#pragma once
// The records the game's parts fire on the signal bus of the project-wide container. Each is made for one
// firing, filled by its sender and handed to every subscriber of its class; none is reused. Records
// without payload are fired by class through the bus's generic fire.

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class SignalBase : public Tarvik::Object
{
    TARVIK_CLASS(SignalBase, Tarvik::Object)
};

#define GAME_EMPTY_SIGNAL(Name)                                                                                        \
    class Name final : public SignalBase                                                                               \
    {                                                                                                                  \
        TARVIK_CLASS(Name, SignalBase)                                                                                 \
    };

GAME_EMPTY_SIGNAL(ApplicationFocusGained)
GAME_EMPTY_SIGNAL(ApplicationFocusLost)
GAME_EMPTY_SIGNAL(ScreenNoticeSignal)
GAME_EMPTY_SIGNAL(BoardNoticeSignal)
GAME_EMPTY_SIGNAL(BoardViewSignal)
GAME_EMPTY_SIGNAL(MenuShownSignal)
GAME_EMPTY_SIGNAL(BattleShownSignal)
GAME_EMPTY_SIGNAL(DelayRequestedSignal)
GAME_EMPTY_SIGNAL(MainScreenSignal)
// A scripted hint that waits for its moment shows its dialog on this one.
GAME_EMPTY_SIGNAL(HintReadySignal)
// A map chest's reward was claimed: the map refreshes its chests.
GAME_EMPTY_SIGNAL(ChestRewardedSignal)
#undef GAME_EMPTY_SIGNAL

// The board was paused, or went on again.
class PauseSignal final : public SignalBase
{
    TARVIK_CLASS(PauseSignal, SignalBase)

public:
    PauseSignal() = default;
    explicit PauseSignal(bool paused) : Paused(paused) {}

    bool Paused = false;
};

class BoardToggleSignal final : public SignalBase
{
    TARVIK_CLASS(BoardToggleSignal, SignalBase)

public:
    bool Enabled = false;
};

class CounterSignal final : public SignalBase
{
    TARVIK_CLASS(CounterSignal, SignalBase)

public:
    bool Flag = false;
    int32_t Count = 0;
};

// The booster that was chosen (a booster record of the board's configuration).
class BoosterChosenSignal final : public SignalBase
{
    TARVIK_CLASS(BoosterChosenSignal, SignalBase)

public:
    Tarvik::Object* Booster = nullptr;
};

class AttackOutcomeSignal final : public SignalBase
{
    TARVIK_CLASS(AttackOutcomeSignal, SignalBase)

public:
    bool First = false;
    bool Second = false;
    bool Third = false;
    Tarvik::Object* Subject = nullptr;
};

class GroupFormedSignal final : public SignalBase
{
    TARVIK_CLASS(GroupFormedSignal, SignalBase)

public:
    GroupFormedSignal() : Members(Tarvik::New<Tarvik::List<Tarvik::Object*>>()) {}
    Tarvik::Object* Source = nullptr;
    Tarvik::List<Tarvik::Object*>* Members = nullptr;
};

class PairValueSignal final : public SignalBase
{
    TARVIK_CLASS(PairValueSignal, SignalBase)

public:
    int32_t First = 0;
    int32_t Second = 0;
};

class ChapterRewardSignal final : public SignalBase
{
    TARVIK_CLASS(ChapterRewardSignal, SignalBase)

public:
    int32_t Chapter = 0;
    bool Claimed = false;
};

class ChargeSignal final : public SignalBase
{
    TARVIK_CLASS(ChargeSignal, SignalBase)

public:
    int32_t Max = 0;
    float Value = 0.0f;
};

class ViewLinkSignal final : public SignalBase
{
    TARVIK_CLASS(ViewLinkSignal, SignalBase)

public:
    explicit ViewLinkSignal(Tarvik::Object* view) : View(view) {}
    Tarvik::Object* View = nullptr;
};

class UnitHitSignal final : public SignalBase
{
    TARVIK_CLASS(UnitHitSignal, SignalBase)

public:
    Tarvik::Object* Attacker = nullptr;
    Tarvik::Object* Target = nullptr;
};

class HudCountersSignal final : public SignalBase
{
    TARVIK_CLASS(HudCountersSignal, SignalBase)

public:
    int32_t First = 0;
    int32_t Second = 0;
    int32_t Third = 0;
    int32_t Fourth = 0;
};

class BoardStateSignal final : public SignalBase
{
    TARVIK_CLASS(BoardStateSignal, SignalBase)

public:
    int32_t State = 0;
};

class ElementSignal final : public SignalBase
{
    TARVIK_CLASS(ElementSignal, SignalBase)

public:
    Tarvik::Object* Element = nullptr;
};

class ElementValueSignal final : public SignalBase
{
    TARVIK_CLASS(ElementValueSignal, SignalBase)

public:
    Tarvik::Object* Element = nullptr;
    int32_t Value = 0;
};

// A board object fell: units and bosses name their unit id and their signal flag; Flags is the count.
class FlagSetSignal final : public SignalBase
{
    TARVIK_CLASS(FlagSetSignal, SignalBase)

public:
    FlagSetSignal() = default;
    FlagSetSignal(int32_t unitId, bool flag, int32_t count) : UnitId(unitId), Flag(flag), Flags(count) {}

    int32_t UnitId = 0;
    bool Flag = false;
    int32_t Flags = 1;
};

class ViewObjectSignal final : public SignalBase
{
    TARVIK_CLASS(ViewObjectSignal, SignalBase)

public:
    explicit ViewObjectSignal(Tarvik::Object* view) : View(view) {}
    Tarvik::Object* View = nullptr;
};

class TurnValueSignal final : public SignalBase
{
    TARVIK_CLASS(TurnValueSignal, SignalBase)

public:
    int32_t Value = 0;
};

class ContentPackagesSignal final : public SignalBase
{
    TARVIK_CLASS(ContentPackagesSignal, SignalBase)

public:
    int32_t Done = 0;
    int32_t ToDownload = 0;
};

class ContentProgressSignal final : public SignalBase
{
    TARVIK_CLASS(ContentProgressSignal, SignalBase)

public:
    float Progress = 0.0f;
};

class OverlayDestroyedSignal final : public SignalBase
{
    TARVIK_CLASS(OverlayDestroyedSignal, SignalBase)

public:
    int32_t Kind = 0;
    int32_t Value = 0;
};

class ItemRefSignal final : public SignalBase
{
    TARVIK_CLASS(ItemRefSignal, SignalBase)

public:
    Tarvik::Object* Item = nullptr;
};

class LayerDestroyedSignal final : public SignalBase
{
    TARVIK_CLASS(LayerDestroyedSignal, SignalBase)

public:
    int32_t Kind = 0;
    int32_t Value = 0;
};

class ValueSignal final : public SignalBase
{
    TARVIK_CLASS(ValueSignal, SignalBase)

public:
    int32_t Value = 0;
};

class BoosterSignal final : public SignalBase
{
    TARVIK_CLASS(BoosterSignal, SignalBase)

public:
    int32_t Value = 0;
    Tarvik::Object* Booster = nullptr;
};

// Two records of one shape: a count given to the constructor.
class CountSignal final : public SignalBase
{
    TARVIK_CLASS(CountSignal, SignalBase)

public:
    explicit CountSignal(int32_t count) : Count(count) {}
    int32_t Count = 0;
};

class StepCountSignal final : public SignalBase
{
    TARVIK_CLASS(StepCountSignal, SignalBase)

public:
    explicit StepCountSignal(int32_t count) : Count(count) {}
    int32_t Count = 0;
};

class PairRefSignal final : public SignalBase
{
    TARVIK_CLASS(PairRefSignal, SignalBase)

public:
    Tarvik::Object* First = nullptr;
    Tarvik::Object* Second = nullptr;
};

class QuestPairSignal final : public SignalBase
{
    TARVIK_CLASS(QuestPairSignal, SignalBase)

public:
    int32_t First = 0;
    int32_t Second = 0;
};

class SelectionSignal final : public SignalBase
{
    TARVIK_CLASS(SelectionSignal, SignalBase)

public:
    Tarvik::Object* Selection = nullptr;
    int32_t Value = 0;
};

class BonusBoxSignal final : public SignalBase
{
    TARVIK_CLASS(BonusBoxSignal, SignalBase)

public:
    int32_t Chapter = -1;
};

// A bonus box changed: earned (state 2) or claimed (state 3); id -1 names no box.
class BonusBoxChangedSignal final : public SignalBase
{
    TARVIK_CLASS(BonusBoxChangedSignal, SignalBase)

public:
    BonusBoxChangedSignal() = default;
    BonusBoxChangedSignal(int32_t id, int32_t state, int32_t chapter) : Id(id), State(state), Chapter(chapter) {}

    int32_t Id = -1;
    int32_t State = 0;
    int32_t Chapter = 0;
};

// A level ended: its two result values and whether it was won.
class LevelFinishedSignal final : public SignalBase
{
    TARVIK_CLASS(LevelFinishedSignal, SignalBase)

public:
    LevelFinishedSignal() = default;
    LevelFinishedSignal(int32_t firstValue, int32_t secondValue, bool won)
        : FirstValue(firstValue), SecondValue(secondValue), Won(won)
    {
    }

    int32_t FirstValue = 0;
    int32_t SecondValue = 0;
    bool Won = false;
};
} // namespace Game
