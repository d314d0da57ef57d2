#pragma once
// The board-bus records of the unit phase: a kind about to act, a status put on a piece, and the cues that
// other parts of the board send to the units (pose, refresh, strike skip) or hear from them.

#include "game/board/config/GameSignals.h"

#include <cstdint>

namespace Game
{
class BoardCell;

#define GAME_UNIT_SIGNAL(Name)                                                                                         \
    class Name final : public SignalBase                                                                               \
    {                                                                                                                  \
        TARVIK_CLASS(Name, SignalBase)                                                                                 \
    };

GAME_UNIT_SIGNAL(ElementKindActing)
GAME_UNIT_SIGNAL(UnitPoseCue)
GAME_UNIT_SIGNAL(BoardRefresh)
GAME_UNIT_SIGNAL(StrikeSkipCue)
GAME_UNIT_SIGNAL(LineStrikeUnitFound)
GAME_UNIT_SIGNAL(CountdownSpawning)
#undef GAME_UNIT_SIGNAL

class StatusEffectApplied final : public SignalBase
{
    TARVIK_CLASS(StatusEffectApplied, SignalBase)

public:
    StatusEffectApplied() = default;
    StatusEffectApplied(BoardCell* cell, int32_t overlayKind, int32_t overlaySerial)
        : Cell(cell), OverlayKind(overlayKind), OverlaySerial(overlaySerial)
    {
    }
    BoardCell* Cell = nullptr;
    int32_t OverlayKind = 0;
    int32_t OverlaySerial = 0;
};
} // namespace Game
