#pragma once
// The states of the table between moves whose sequences carry a value of their own: the board actors'
// state (4; its setting starts at 3 and is read by the board code), the interlude (6) and the level's end
// (7, which stays there until its level-end step names 1 or 9).

#include "game/board/steps/BoardStepSequence.h"

#include <cstdint>

namespace Game
{
class StateFourSequence final : public BoardStepSequence
{
    TARVIK_CLASS(StateFourSequence, BoardStepSequence)

public:
    explicit StateFourSequence(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps) {}
    int32_t get_StateId() override { return 4; }
    int32_t get_NextState() override { return m_NextState; }
    void set_NextState(int32_t state) override { m_NextState = state; }
    int32_t get_Setting() { return m_Setting; }
    void set_Setting(int32_t value) { m_Setting = value; }

    int32_t m_NextState = 3;
    int32_t m_Setting = 3;
};

BOARD_STATE_SEQUENCE(BoardState6Sequence, 6, 1)
BOARD_STATE_SEQUENCE(BoardState7Sequence, 7, 7)
} // namespace Game
