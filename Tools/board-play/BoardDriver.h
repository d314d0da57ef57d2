#pragma once
// Runs a level's board without drawing, for tests and the board-play tool: reads a level file through the
// game's level reader, fixes the level seed, starts the project's board controller (the one that played the
// games before, torn down after each) on a virtual task clock (when the
// main thread has nothing left to do the clock jumps to the next due wait) and stops where the board waits
// for the player's move, when the state loop ends, or after a bound of board time. A number of scripted moves
// can be played first: each fires MoveMadeSignal and has the player's state report 2. The screens between
// moves are headless responders: the caller's, or default ones that answer the intro. A level without offer
// values gets an empty list, as the game's battle set-up would give it offers from the chapter's economy.

#include "ScriptAPI/Core/Vector2Int.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
class GlobalEconomy;
class LevelData;
}
namespace gametest
{
class TurnFlowResponders;
}

// A player swap: the moving element's board position and its direction.
struct SwapMove
{
    ZorvaEngine::Vector2Int position;
    ZorvaEngine::Vector2Int direction;
};

// A cell that the unit phase changed: its board position and what it held before and after, each written as
// PrintBoard writes a cell.
struct CellChange
{
    ZorvaEngine::Vector2Int position;
    std::string before;
    std::string after;

    bool operator==(const CellChange& other) const
    {
        return position == other.position && before == other.before && after == other.after;
    }
};

// One played move: the swap, the states entered until the board waited again or ended, the cells of every
// group that struck, the cells that each unit phase of the move changed, and a hash of the board after it.
struct BoardTurn
{
    SwapMove swap;
    std::vector<int32_t> states;
    std::vector<int32_t> groups;
    uint64_t boardHash = 0;
    std::vector<CellChange> unitPhase;
};

struct BoardRun
{
    std::vector<int32_t> states; // every state entered, in order
    bool waitsForMove = false;   // stopped in the player's state, the scripted moves played
    bool ended = false;          // the state loop ended by itself
    std::string error;           // the error the loop ended with, if any
    int64_t boardMs = 0;         // board time the run took
    int32_t movesMade = 0;
    int32_t introAnsweredAt = -1; // the number of states entered when the intro was answered; -1: never
    int32_t swapsRequested = 0;
    // Process CPU time from the first swap request to the last: the turns between them, without the level's
    // set-up before and its last turn and end after.
    int64_t turnCpuNs = 0;
    // Process CPU time from the run's start to the first swap request: the level's set-up, its board built,
    // its states run up to the player's first wait and the hint found; 0 when no swap was requested.
    int64_t setupCpuNs = 0;
    // Process CPU time from the step that decides the level's outcome (the battle decided, or the turns run out)
    // to the run's return: the level's end, its closing bonus, result, rewards and teardown; 0 when no step
    // decided it.
    int64_t endCpuNs = 0;
    std::string board;            // the board where the run stopped, as PrintBoard gives it
    std::vector<BoardTurn> turns; // the swaps played, in order
    // The outcome: the level's result (won) or its out-of-turns end (lost), or the turn cap reached first.
    bool won = false;
    bool lost = false;
    bool capped = false;
    int32_t score = 0;
    int32_t stars = 0;
    int32_t turnsLeft = 0;

    // A played move led into the state (4: the units' phase, where the board's features act).
    bool MoveEntered(int32_t state) const
    {
        for (const BoardTurn& turn : turns)
            for (int32_t entered : turn.states)
                if (entered == state)
                    return true;
        return false;
    }
};

class BoardDriver
{
public:
    static constexpr int32_t kMoveState = 5;

    // The level, or null with the reason in error.
    static Game::LevelData* ReadLevel(const std::string& path, std::string& error);
    // Takes the units' stats table from a game-economy settings file (JSON) for runs without installed game
    // data: the economy asset made for it (the caller's to destroy), or null with the reason in error.
    static Game::GlobalEconomy* UseGameStats(const std::string& economyPath, std::string& error);
    // One controller plays every game of a project, level after level; this drops it, and the next game is
    // played on a new one.
    static void NewController();
    // Sets the level up with the seed and runs it; the controller is torn down afterwards.
    static BoardRun Run(Game::LevelData* level, int32_t levelNumber, int32_t seed, int64_t maxBoardMs = 600000,
                        gametest::TurnFlowResponders* responders = nullptr, int32_t moves = 0);
    // Sets the level up and plays the swaps in order, each through a swap request on the signal bus.
    static BoardRun RunSwaps(Game::LevelData* level, int32_t levelNumber, int32_t seed,
                             const std::vector<SwapMove>& swaps, gametest::TurnFlowResponders* responders = nullptr,
                             int64_t maxBoardMs = 600000);
    // Sets the level up and plays the move the level state's hint names at every wait (from Position -
    // Direction along Direction) until the level ends or turnCap moves were played.
    static BoardRun Autoplay(Game::LevelData* level, int32_t levelNumber, int32_t seed, int32_t turnCap,
                             gametest::TurnFlowResponders* responders = nullptr, int64_t maxBoardMs = 600000);
    // Whether the runs read the process CPU clock for their set-up, turn and end times (turnCpuNs, setupCpuNs,
    // endCpuNs): a read is a system call of about 0.4 us, so it is off unless a benchmark asks for them.
    static void TimePhases(bool on);
    // FNV-1a over the printed board.
    static uint64_t HashBoard(Game::LevelData* level);
    // One line per row, row 0 first: a coloured element as its colour, another element as "u<unit id>", an
    // empty cell as ".", and no cell as " ".
    static std::string PrintBoard(Game::LevelData* level);

private:
    static BoardRun Play(Game::LevelData* level, int32_t levelNumber, int32_t seed, int64_t maxBoardMs,
                         gametest::TurnFlowResponders* responders, int32_t moves, const std::vector<SwapMove>& swaps,
                         int32_t hintCap = -1);
};
