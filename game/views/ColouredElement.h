#pragma once
// The coloured element (element type 1): a player's unit of one colour. Its prefab id is its class name
// followed by its colour. A level's set-up draws these for its placeholder cells.

#include "game/board/model/ElementBase.h"

#include <cstdint>
#include <limits>

namespace Game
{
class ColouredElement : public ElementBase
{
    TARVIK_CLASS(ColouredElement, ElementBase)

public:
    ColouredElement() = default;

    Tarvik::String* get_Pid() override;
    int32_t get_UnitId() override { return 1; }
    int32_t get_KindValue() override { return Value; }
    // An overlay that blocks matching keeps the piece out of runs, whichever side asks.
    int32_t get_MatchClass() override { return AnyOverlayBlocksMatching() ? 0 : 1; }
    int32_t get_SwapClass() override { return 1; }

    int32_t Value = 0; // kind 9 sets it to the largest integer
};
} // namespace Game
