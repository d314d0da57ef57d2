#pragma once
// The text the board-play tool prints for one played level: the seed, the failure assist, the states up to the
// first move, one line per turn (the swap, the states entered, the groups' cells and a hash of the board), the
// board where play stopped and the outcome. The tool and the tests that replay its recorded traces share it.

#include "Tools/board-play/BoardDriver.h"

#include <cstdint>
#include <string>

std::string BoardPlayTrace(int64_t seed, int32_t assist, const BoardRun& run);
