// Sets a level file up from a seed and plays it without drawing, each move the one the board's hint names,
// with the screens answered headlessly, until the level is won or lost (or a cap of turns is reached). Prints
// the filled board, the failure assist, the states up to the first move, then one line per turn (the swap,
// the states entered, the groups' cells and a hash of the board) and the outcome:
//
//   zorva-board-play <level.json> <seed>
//
// A test tool: the seed is the one the level-seed service hands to the level's set-up.

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Tests/Support/BoardDriver.h"
#include "Tests/Support/ScriptFieldsBringUp.h"
#include "Tests/Support/ToolConsole.h"
#include "game/board/config/BattleRecords.h"
#include "game/board/model/LevelData.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/util/GameImage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
constexpr int32_t kTurnCap = 500;
}

int main(int argc, char** argv)
{
    char* end = nullptr;
    errno = 0;
    const long long seed = argc == 3 ? std::strtoll(argv[2], &end, 10) : 0;
    if (argc != 3 || end == argv[2] || *end != '\0' || errno != 0 || seed < INT32_MIN || seed > INT32_MAX)
    {
        std::fprintf(stderr, "usage: zorva-board-play <level.json> <seed>\n");
        return 2;
    }
    // The bring-up reports every engine class the script side lacks; only the board's own messages matter.
    SetConsoleLogCallback(&QuietConsole);
    BringUpScriptFields("Board Play Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&ConsoleToStandardError);

    std::string error;
    // The units' health comes from the game's shipped economy settings.
    if (!BoardDriver::UseGameStats(std::string(ZORVA_SOURCE_DIR) + "/content/game/settings/GlobalEconomy.json", error))
    {
        std::fprintf(stderr, "zorva-board-play: %s\n", error.c_str());
        return 1;
    }
    Game::LevelData* level = BoardDriver::ReadLevel(argv[1], error);
    if (level == nullptr)
    {
        std::fprintf(stderr, "zorva-board-play: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The level's end pays into a player profile: a fresh one in a folder of the tool's own, removed after.
    char folder[] = "/tmp/zorva-board-play-XXXXXX";
    const std::filesystem::path start = std::filesystem::current_path();
    if (mkdtemp(folder) == nullptr)
    {
        std::fprintf(stderr, "zorva-board-play: cannot make a folder for the player's files\n");
        return 1;
    }
    std::filesystem::current_path(folder);
    Zorva::Kits::ProjectContext::Get()->get_Container()->Bind<Game::PlayerProfile>()->AsSingle();
    const BoardRun run = BoardDriver::Autoplay(level, 1, static_cast<int32_t>(seed), kTurnCap);
    std::filesystem::current_path(start);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::printf("seed %lld\n", seed);
    std::printf("assist %d\n", level->get_Runtime()->Assist);
    const std::size_t opening = run.turns.empty() ? run.states.size() : run.states.size() - [&]
    {
        std::size_t played = 0;
        for (const BoardTurn& turn : run.turns)
            played += turn.states.size();
        return played;
    }();
    for (std::size_t i = 0; i < opening; ++i)
        std::printf("state %d\n", run.states[i]);
    for (std::size_t t = 0; t < run.turns.size(); ++t)
    {
        const BoardTurn& turn = run.turns[t];
        std::string states, groups;
        for (int32_t state : turn.states)
            states += (states.empty() ? "" : " ") + std::to_string(state);
        for (int32_t cells : turn.groups)
            groups += (groups.empty() ? "" : " ") + std::to_string(cells);
        std::printf("turn %zu swap (%d, %d) by (%d, %d) states [%s] groups [%s] board %016llx\n", t + 1,
                    turn.swap.position.m_X, turn.swap.position.m_Y, turn.swap.direction.m_X, turn.swap.direction.m_Y,
                    states.c_str(), groups.c_str(), static_cast<unsigned long long>(turn.boardHash));
    }
    std::fputs(run.board.c_str(), stdout);
    const char* outcome = run.won ? "won" : run.lost ? "lost" : run.capped ? "stopped at the turn cap" : "unfinished";
    std::printf("%s: score %d, stars %d, turns left %d, %lld ms of board time\n", outcome, run.score, run.stars,
                run.turnsLeft, static_cast<long long>(run.boardMs));
    if (!run.error.empty())
    {
        std::fprintf(stderr, "zorva-board-play: %s\n", run.error.c_str());
        return 1;
    }
    return 0;
}
