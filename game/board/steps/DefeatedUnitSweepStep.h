#pragma once
// After a move's damage: takes every unit whose health ran out off the board (its view back to the pool),
// and every spent cover layer unless the level is decided. A fallen part shows its unit's break effect, once
// per unit however many of its parts fell, and the sweep waits for the longest break effect.

#include "game/board/steps/BoardStep.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class BoardMap;
class ElementView;
class LevelData;

class DefeatedUnitSweepStep final : public BoardStep
{
    TARVIK_CLASS(DefeatedUnitSweepStep, BoardStep)

public:
    static constexpr const char* kBreakPrefix = "Board/Breaks/";
    static constexpr const char* kBreakClip = "Break";

    DefeatedUnitSweepStep() = default;
    explicit DefeatedUnitSweepStep(LevelData* board) : Board(board) {}
    void BeginLevel(LevelData* board) override;

    Tarvik::Task* Execute() override;

    LevelData* Board = nullptr;

private:
    // The break effects back to the pool once the longest is over.
    Tarvik::Async<> GiveBack(Tarvik::List<ElementView*>* breaks, int32_t longest);
    // Takes the fallen off the stage and answers the longest break effect's time; the break effects it starts
    // go into breaks, made by the first (null when none).
    int32_t Sweep(Tarvik::List<ElementView*>*& breaks);
    // The last sweep found nothing to take on the whole map, and since then nothing fell (HealthFalls), the
    // level, its map and its stage stayed, and covers are not asked now unless they were then.
    bool StillClean(LevelData* board, bool decided) const;

    // The last wait's delay: the runner awaits each before this step runs again, so it starts again as the next.
    Tarvik::Task* m_Delay = nullptr;
    bool m_Clean = false;
    uint64_t m_CleanFalls = 0;
    LevelData* m_CleanLevel = nullptr;
    BoardMap* m_CleanMap = nullptr;
    bool m_CleanWithCovers = false;
    ZorvaEngine::Vector2Int m_CleanFrom{0, 0};
    int32_t m_CleanWidth = 0;
    int32_t m_CleanHeight = 0;
};
} // namespace Game
