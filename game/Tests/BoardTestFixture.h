#pragma once
// Board objects on a running game: a stats table in the shared game data of the content cache, and a log of
// the board's signals as "Name field field ..." lines in firing order.

#include "game/Tests/GameFilesFixture.h"

#include "game/board/model/UnitStatsTable.h"
#include "game/meta/MissionHandlers.h"
#include "game/views/UnitViews.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/Task.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Zorva::Kits
{
class SignalBus;
}
namespace Tarvik
{
class Class;
}

namespace Game
{
class BoardCell;
class BoardStep;
class GlobalEconomy;
class LevelData;
class RepeatingStepSequence;
} // namespace Game

namespace gametest
{
// A level mission that is complete when the test says so.
class ScriptedMission final : public Game::TypedHandler
{
    TARVIK_CLASS(ScriptedMission, Game::TypedHandler)

public:
    explicit ScriptedMission(Game::LevelData* board) : TypedHandler(board, nullptr) {}
    bool get_IsCompleted() override { return Done; }
    void Start() override {}
    bool MarkIfTarget(Game::ElementNotice*) override { return false; }
    bool Done = false;

    // Builds the level's missions and adds an open one to its level-wide list.
    static ScriptedMission* AddTo(Game::LevelData* level);
};

class BoardTest : public GameFilesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The stats table of the installed game data (made empty by SetUp).
    Game::UnitStatsTable* Stats() { return m_Stats; }
    // The installed game data.
    Game::GlobalEconomy* Economy() { return m_Economy; }
    static Tarvik::List<int32_t>* Ints(std::initializer_list<int32_t> values);
    // A map of plain cells with their positions set, and one stage from `from` to `to` (exclusive).
    static Game::LevelData* Level(int32_t rows, int32_t columns, ZorvaEngine::Vector2Int from,
                                  ZorvaEngine::Vector2Int to);
    // 9 x 7 placeholders in six colours with their chances, filled by the level's set-up, with the turns given.
    static Game::LevelData* PlaceholderLevel(int32_t turns);
    // One expected step class in a state's slot (slots counted from 1).
    struct SlotStep
    {
        int32_t state;
        int32_t slot;
        Tarvik::Class* kind;
    };
    // Every listed slot of the state table builds a step of its class for the level.
    static void ExpectSlots(Game::LevelData* level, std::initializer_list<SlotStep> slots);
    // Puts the cell into the map at the absolute (row, column), with its position.
    static Game::BoardCell* PutCell(Game::LevelData* level, int32_t row, int32_t column, Game::BoardCell* cell);
    // Takes the signals heard so far.
    std::vector<std::string> TakeHeard();
    // The states a step reports land in the fixture until taken.
    void Listen(Game::BoardStep* step);
    std::vector<int32_t> TakeReports();

    // Installs the game data: its bundle file in the cache root, its asset among the application's resources,
    // which win over the bundle (SetUp does unless m_InstallGameData is cleared).
    void InstallGameData();

    std::vector<std::string> m_Heard;
    std::vector<int32_t> m_Reports;
    bool m_InstallGameData = true;

private:
    Game::GlobalEconomy* m_Economy = nullptr;
    Game::UnitStatsTable* m_Stats = nullptr;
};

// A board test on the virtual task clock with the main thread's synchronization context: the steps' waits
// end only as the test advances the clock.
class ClockedBoardTest : public BoardTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static Zorva::Kits::SignalBus* Bus();
    // One millisecond at a time, so that waits begun on the way are served too.
    void Advance(int64_t milliseconds);
    // Builds the level's settle state (1) with every step on, enters it and runs its passes to their end; the
    // exit is the caller's.
    static Game::RepeatingStepSequence* Settle(Game::LevelData* level);

    Tarvik::VirtualTaskClock m_Clock;
};
// The views' journal off for a scope: the fall passes then pass over the views they saw still.
struct JournalOff
{
    bool was = Game::UnitView::Journalling();
    JournalOff() { Game::UnitView::Journalling() = false; }
    ~JournalOff() { Game::UnitView::Journalling() = was; }
    JournalOff(const JournalOff&) = delete;
    JournalOff& operator=(const JournalOff&) = delete;
};
} // namespace gametest
