// Sets a level file up from a seed and plays it without drawing, each move the one the board's hint names,
// with the screens answered headlessly, until the level is won or lost (or a cap of turns is reached). Prints
// the filled board, the failure assist, the states up to the first move, then one line per turn (the swap,
// the states entered, the groups' cells and a hash of the board) and the outcome:
//
//   zorva-board-play <level.json> <seed> [turns]
//
// With a number of turns, play stops after that many moves (a cap of its own, at most the usual one), and the
// board printed is the board after the last of them. Last come the board's elements that take damage, one line
// each with their cell and their health at the end: "health (<column>, <row>) <health> of <most>".
// A test tool: the seed is the one the level-seed service hands to the level's set-up.

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "Tools/DataWriters/ToolConsole.h"
#include "Tools/board-play/BoardDriver.h"
#include "Tools/board-play/BoardPlayTrace.h"
#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr int32_t kTurnCap = 500;

// The folder and all it holds, without following links; what cannot be removed is left.
void RemoveFolder(const char* path)
{
    ::nftw(
        path,
        [](const char* entry, const struct stat*, int kind, FTW*)
        {
            if (kind == FTW_DP)
                ::rmdir(entry);
            else
                ::unlink(entry);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
}
} // namespace

int main(int argc, char** argv)
{
    char* end = nullptr;
    errno = 0;
    const long long seed = argc == 3 || argc == 4 ? std::strtoll(argv[2], &end, 10) : 0;
    bool usable = (argc == 3 || argc == 4) && end != argv[2] && *end == '\0' && errno == 0 && seed >= INT32_MIN &&
                  seed <= INT32_MAX;
    long long turns = kTurnCap;
    if (usable && argc == 4)
    {
        turns = std::strtoll(argv[3], &end, 10);
        usable = end != argv[3] && *end == '\0' && errno == 0 && turns >= 1 && turns <= kTurnCap;
    }
    if (!usable)
    {
        std::fprintf(stderr, "usage: zorva-board-play <level.json> <seed> [turns, 1 to %d]\n", kTurnCap);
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
    // A level the game would refuse is not played either.
    if (const std::string unplayable = level->FindUnplayable(); !unplayable.empty())
    {
        std::fprintf(stderr, "zorva-board-play: %s: the level cannot be played: %s\n", argv[1], unplayable.c_str());
        return 1;
    }
    // The level's end pays into a fresh player profile kept in memory.
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    container->Bind<Game::ProfileStore>()->To<Game::MemoryProfileStore>()->AsSingle();
    container->Bind<Game::PlayerProfile>()->AsSingle();
    // The persistent data path is a folder of this run's own: the client state keeps its record in the store
    // above, but the backend client makes its state folder there. In memory where the host has such a folder:
    // making and removing the two folders on a disk took over a millisecond of the run. Plain system calls:
    // the path library's objects and first-call bindings cost more than the calls themselves.
    char documents[PATH_MAX];
    std::snprintf(documents, sizeof documents, "/dev/shm/zorva-board-play-%d", static_cast<int>(getpid()));
    if (::mkdir(documents, 0700) != 0)
    {
        // A temporary folder whose path does not fit is not cut short: the folder is removed at the end.
        const char* temporary = std::getenv("TMPDIR");
        if (temporary == nullptr || *temporary == '\0' ||
            std::snprintf(documents, sizeof documents, "%s/zorva-board-play-%d", temporary,
                          static_cast<int>(getpid())) >= static_cast<int>(sizeof documents))
            std::snprintf(documents, sizeof documents, "/tmp/zorva-board-play-%d", static_cast<int>(getpid()));
        ::mkdir(documents, 0700);
    }
    if (GetVirtualFileSystem() == nullptr)
        CreateVirtualFileSystem();
    HostFolders folders;
    folders.documents = documents;
    SetHostFolders(folders);
    const BoardRun run = BoardDriver::Autoplay(level, 1, static_cast<int32_t>(seed), static_cast<int32_t>(turns));
    RemoveFolder(documents);
    std::fputs(BoardPlayTrace(seed, level->get_Runtime()->Assist, run).c_str(), stdout);
    Game::BoardMap* map = level->get_Map();
    try
    {
        for (int32_t row = 0; map != nullptr && row < map->GetLength(0); ++row)
            for (int32_t column = 0; column < map->GetLength(1); ++column)
                if (Game::BoardCell* cell = map->Get(row, column); cell != nullptr && cell->Element != nullptr)
                    if (Game::IDamageable* damageable = cell->Element->AsDamageable())
                        std::printf("health (%d, %d) %d of %d\n", column, row, damageable->get_Health(),
                                    damageable->get_MaxHealth());
    }
    catch (const Tarvik::ThrownException& e)
    {
        // A script error must not end the tool through std::terminate: it is the run's outcome.
        std::fprintf(stderr, "zorva-board-play: %s\n", e.Get()->ToString()->ToUtf8().c_str());
        return 1;
    }
    if (!run.error.empty())
    {
        std::fprintf(stderr, "zorva-board-play: %s\n", run.error.c_str());
        return 1;
    }
    return 0;
}
