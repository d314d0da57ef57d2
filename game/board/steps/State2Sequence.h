#pragma once
// The resolution after a move. Besides its steps, the state turns the move's groups into special requests
// right after the match finder ran (while the groups' elements and swap marks still stand), and puts the
// specials on the board just before the clean-up, once the strikes have emptied the matched cells and before
// the groups are cleared. Next state 1 unless a step says otherwise.

#include "game/board/steps/BoardStepSequence.h"

#include <cstdint>

namespace Game
{
class BoardResolver;
class SpecialSpawnStep;

class State2Sequence final : public BoardStepSequence
{
    TARVIK_CLASS(State2Sequence, BoardStepSequence)

public:
    explicit State2Sequence(Tarvik::Array<BoardStep*>* steps) : BoardStepSequence(steps) {}
    int32_t get_StateId() override { return 2; }
    int32_t get_NextState() override { return m_NextState; }
    void set_NextState(int32_t state) override { m_NextState = state; }

    // The resolver and the spawner, made at the first level, take the next board on their first use in it.
    void BeginLevel(Tarvik::List<BoardStep*>* steps) override
    {
        m_NextState = 1;
        m_ResolverBoardSet = false;
        m_SpawnerBoardSet = false;
        BoardStepSequence::BeginLevel(steps);
    }
    int32_t m_NextState = 1;
    BoardResolver* Resolver = nullptr;
    SpecialSpawnStep* Spawner = nullptr;
    bool m_ResolverBoardSet = false;
    bool m_SpawnerBoardSet = false;

protected:
    // The sequence reads at construction whether a state class has work around each step.
    friend class BoardStepSequence;
    Tarvik::Task* BeforeExecute(BoardStep* step) override;
    Tarvik::Task* AfterExecute(BoardStep* step) override;
};
} // namespace Game
