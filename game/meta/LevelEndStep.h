#pragma once
// Closes a level. While the goal is not reached and a cell can still move, the board goes back to falls
// (state 1) with nothing paid. Otherwise the collector's amount is settled into coins (with the end bonus of
// the moves left when the goal is reached), the coins go to the profile, the result is announced and, once
// the screens report the level finished, the board ends (state 9).
//
// Its lock is held once from the announcement on: a counter never acquired never completes, and the won
// level would never end.

#include "game/board/steps/BoardStep.h"
#include "game/ui/windows/LockCounter.h"

#include "Tarvik/List.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class ChanceTable;
class ElementKind15;
class EndBonusRow;
class LevelData;
class PlayerProfile;

class LevelEndStep final : public BoardStep
{
    TARVIK_CLASS(LevelEndStep, BoardStep)

public:
    static constexpr int32_t kBonusFactorCap = 18;
    static constexpr int32_t kPointsPerMove = 13;

    LevelEndStep() = default;
    // Rows of the end-bonus table are tried in order; without a table the shared economy's is read when the
    // bonus is first paid. Without a profile the project's is resolved when the level closes.
    LevelEndStep(LevelData* board, PlayerProfile* profile, Tarvik::List<EndBonusRow*>* bonusTable = nullptr);
    // The board, the project's profile when one is registered (as the table makes it) and no bonus table yet.
    void BeginLevel(LevelData* board) override;

    // One row per entry of the economy's chance table. Columns of unequal length give the rows all three
    // hold, and missing ones none, with a log line: a downloaded table must not stop the level from ending.
    static Tarvik::List<EndBonusRow*>* RowsOf(ChanceTable* table);

    Tarvik::Task* Execute() override;
    void CleanUp() override;
    void OnLevelFinished();
    // Pays the moves left into the score and the collector, with two rolls on the bonus table.
    void EndBonus(ElementKind15* collector);

    LevelData* Board = nullptr;
    PlayerProfile* Profile = nullptr;
    Tarvik::List<EndBonusRow*>* BonusTable = nullptr;
    LockCounter* Lock = Tarvik::New<LockCounter>();
    Tarvik::Action<>* m_Finished = nullptr;

private:
    Tarvik::Async<> Run();
    void UpdateStars();
};
} // namespace Game
