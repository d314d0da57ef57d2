#pragma once
// What each of the board's nine states runs: the state's sequence class and its steps by slot, in the order
// the turn needs them. The table grows: a step class is placed into its slot where the step is built, and a
// state without a sequence class yet is left out of the controller's table (a step choosing it then ends
// the level's loop with a missing-key error).

#include "Tarvik/Array.h"

#include <array>
#include <cstdint>

namespace Game
{
class BoardStep;
class BoardStepSequence;
class LevelData;

class BoardStateTable final
{
public:
    using StepFactory = BoardStep* (*)(LevelData* board);
    using StateFactory = BoardStepSequence* (*)(Tarvik::Array<BoardStep*>* steps);

    static constexpr int32_t kStateCount = 9;
    // The number of slots of each state.
    static constexpr std::array<int32_t, kStateCount> kSlotCounts = {5, 9, 19, 3, 17, 10, 2, 2, 2};
    // The order in which the states are built, which is also the table's order.
    static constexpr std::array<int32_t, kStateCount> kBuildOrder = {0, 1, 2, 4, 5, 3, 6, 7, 8};

    // Places a step class at the slot (counted from 1) of the state; a second placement replaces the first.
    // False for a state or slot outside the table.
    static bool PlaceStep(int32_t state, int32_t slot, StepFactory factory);
    static bool PlaceState(int32_t state, StateFactory factory);
    static StepFactory StepAt(int32_t state, int32_t slot);

    // The state's steps, made for the board in slot order (empty slots skipped).
    static Tarvik::Array<BoardStep*>* BuildSteps(int32_t state, LevelData* board);
    // The state with its steps, or null when the state has no class yet.
    static BoardStepSequence* BuildState(int32_t state, LevelData* board);
};
} // namespace Game
