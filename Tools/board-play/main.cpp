// Sets a level file up from a seed and runs its board without drawing, printing the filled board, the
// failure assist and every state entered, with the intro answered headlessly, until the board waits for the
// player's move:
//
//   zorva-board-play <level.json> <seed>
//
// A test tool: the seed is the one the level-seed service hands to the level's set-up.

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/BoardDriver.h"
#include "Tests/Support/ScriptFieldsBringUp.h"
#include "Tests/Support/ToolConsole.h"
#include "game/board/config/BattleRecords.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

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
    const BoardRun run = BoardDriver::Run(level, 1, static_cast<int32_t>(seed));
    std::printf("seed %lld\n", seed);
    std::fputs(BoardDriver::PrintBoard(level).c_str(), stdout);
    std::printf("assist %d\n", level->get_Runtime()->Assist);
    for (std::size_t i = 0; i <= run.states.size(); ++i)
    {
        if (run.introAnsweredAt == static_cast<int32_t>(i))
            std::printf("intro answered\n");
        if (i < run.states.size())
            std::printf("state %d\n", run.states[i]);
    }
    if (run.waitsForMove)
        std::printf("waiting for a move after %lld ms of board time\n", static_cast<long long>(run.boardMs));
    else if (run.ended && run.error.empty())
        std::printf("the level ended after %lld ms of board time\n", static_cast<long long>(run.boardMs));
    if (!run.error.empty())
    {
        std::fprintf(stderr, "zorva-board-play: %s\n", run.error.c_str());
        return 1;
    }
    return 0;
}
