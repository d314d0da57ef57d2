#pragma once
// The records of the player's abilities and of the power meter on the board's signal bus: selection,
// pointer input, confirmation and preview of an ability, a spent charge, and the meter's pulse and
// charge-effect switch. The meter's value goes out as ChargeSignal; what an ability uses up as
// OverlayDestroyedSignal, LayerDestroyedSignal and BarricadeDestroyedSignal, as the attack step's hits do.

#include "game/board/config/GameSignals.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include <cstdint>

namespace Game
{
class Booster;

// The player selected (state 2) or deselected (0, 1) the ability of the record.
class AbilitySelection final : public SignalBase
{
    TARVIK_CLASS(AbilitySelection, SignalBase)

public:
    int32_t State = 0;
    Booster* Ability = nullptr;
};

// The player confirmed the selected ability.
class AbilityConfirmed final : public SignalBase
{
    TARVIK_CLASS(AbilityConfirmed, SignalBase)

public:
    Booster* Ability = nullptr;
};

// Pointer input on the board: phase 1 lifts the aim, phase 2 aims at the board position.
class BoardPointer final : public SignalBase
{
    TARVIK_CLASS(BoardPointer, SignalBase)

public:
    ZorvaEngine::Vector2Int Position{0, 0};
    int32_t Phase = 0;
};

// Whether the ability's cells are shown and whether it can be used now; Detail is the reason when it cannot.
class AbilityPreview final : public SignalBase
{
    TARVIK_CLASS(AbilityPreview, SignalBase)

public:
    bool Show = false;
    bool CanApply = false;
    bool FreeUse = false;
    Tarvik::Object* Detail = nullptr;
};

// Why an ability cannot be used: a text key of the game's screens.
class AbilityReason final : public Tarvik::Object
{
    TARVIK_CLASS(AbilityReason, Tarvik::Object)

public:
    AbilityReason() = default;
    explicit AbilityReason(Tarvik::String* key) : Key(key) {}

    Tarvik::String* Key = nullptr;
};

class MeterPulse final : public SignalBase
{
    TARVIK_CLASS(MeterPulse, SignalBase)

public:
    float Strength = 0.0f;
};

class ChargeStepToggled final : public SignalBase
{
    TARVIK_CLASS(ChargeStepToggled, SignalBase)

public:
    bool On = false;
};

#define GAME_ABILITY_SIGNAL(Name)                                                                                      \
    class Name final : public SignalBase                                                                               \
    {                                                                                                                  \
        TARVIK_CLASS(Name, SignalBase)                                                                                 \
    };
// A charge of an ability was spent.
GAME_ABILITY_SIGNAL(AbilityUsed)
#undef GAME_ABILITY_SIGNAL
} // namespace Game
