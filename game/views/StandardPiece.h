#pragma once
// The standard piece (element type 1): a player's unit of one colour. Its prefab id is its kind name
// followed by its colour.

#include "game/board/model/ElementBase.h"

#include <cstdint>
#include <limits>

namespace Game
{
class StandardPiece : public ElementBase
{
    TARVIK_CLASS(StandardPiece, ElementBase)

public:
    StandardPiece() = default;

    Tarvik::String* get_Pid() override;
    int32_t get_UnitId() override { return 1; }
    int32_t get_KindValue() override { return Value; }
    // An overlay that blocks matching keeps the piece out of runs, whichever side asks.
    int32_t get_MatchClass() override { return AnyOverlayBlocksMatching() ? 0 : 1; }
    int32_t get_SwapClass() override { return 1; }

    int32_t Value = 0; // kind 9 sets it to the largest integer
};
} // namespace Game
