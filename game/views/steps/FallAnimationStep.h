#pragma once
// Turns the settle passes' model changes into motion. Each pass's run queues, for every element whose view
// is not on its cell, a leg to the cell (half as long per leg when it came through a gap chain), and extends
// the drop records of new elements that have no view yet. The exit, once the passes are over, creates those
// views at their records' start, plays every queued path and waits for the longest one plus a margin.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/Task.h"

namespace Game
{
class DropRecord;
class LevelData;

class FallAnimationStep final : public BoardStep
{
    TARVIK_CLASS(FallAnimationStep, BoardStep)

public:
    static constexpr float kLegSeconds = 0.15f;
    static constexpr float kEntryFactor = 0.5f;
    static constexpr int32_t kMarginMs = 150;
    static constexpr const char* kFallSound = "Board/Fall";

    FallAnimationStep();
    explicit FallAnimationStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;
    Tarvik::Task* Exit() override;

    LevelData* Board = nullptr;
    DropRecord* Record = nullptr;

private:
    // Makes the new elements' views, plays every queued path and the fall sound; the longest path's
    // milliseconds (1 at least).
    int32_t PlayAll();

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
};
} // namespace Game
