#pragma once
// The step sequences of the level's start (state 0) and of the board's settling (state 1). The settling
// sequence repeats its steps inside one execute phase for as long as they ask for state 1, so its enter and
// exit phases run once per settle.

#include "game/board/steps/BoardStepSequence.h"

#include <cstdint>

namespace Game
{
class LevelStartSequence final : public BoardStepSequence
{
    TARVIK_CLASS(LevelStartSequence, BoardStepSequence)

public:
    explicit LevelStartSequence(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps) {}

    int32_t get_StateId() override { return 0; }
    int32_t get_NextState() override { return Setting; }
    void set_NextState(int32_t state) override { Setting = state; }

    int32_t Setting = 1;
};

class RepeatingStepSequence final : public BoardStepSequence
{
    TARVIK_CLASS(RepeatingStepSequence, BoardStepSequence)

public:
    static constexpr int32_t kDefaultNext = 3;
    static constexpr int32_t kEnd = 9;

    explicit RepeatingStepSequence(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps) {}

    int32_t get_StateId() override { return 1; }
    int32_t get_NextState() override { return Setting; }
    void set_NextState(int32_t state) override { Setting = state; }

    // Runs every step; once the sequence was released during a pass the level ends (9); another pass runs
    // while the steps ask for this state again.
    Tarvik::Task* ExecuteAsync() override;

    int32_t Setting = kDefaultNext;

private:
    Tarvik::Async<> Repeat();
};
} // namespace Game
