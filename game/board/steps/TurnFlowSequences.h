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
    static constexpr int32_t kDefaultNext = 3;

    explicit StateFourSequence(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps) {}
    int32_t get_StateId() override { return 4; }
    // A choice holds for one transition: a visit starts from the default once the last choice was read, so a
    // unit that moved or struck once does not send every later quiet pass to the settle or the move's
    // resolution. A choice made between visits (a boss defeated during the player's move) is kept for the
    // next one.
    Tarvik::Task* EnterAsync() override;
    int32_t get_NextState() override
    {
        m_NextRead = true;
        return m_NextState;
    }
    void set_NextState(int32_t state) override
    {
        m_NextState = state;
        m_NextRead = false;
    }
    void BeginLevel(Tarvik::List<BoardStep*>* steps) override
    {
        m_NextState = kDefaultNext;
        m_NextRead = false;
        m_Setting = 3;
        BoardStepSequence::BeginLevel(steps);
    }
    int32_t get_Setting() { return m_Setting; }
    void set_Setting(int32_t value) { m_Setting = value; }

    int32_t m_NextState = kDefaultNext;
    bool m_NextRead = false;
    int32_t m_Setting = 3;
};

BOARD_STATE_SEQUENCE(BoardState6Sequence, 6, 1)
BOARD_STATE_SEQUENCE(BoardState7Sequence, 7, 7)
} // namespace Game
