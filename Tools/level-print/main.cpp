// Prints a level of a player-data folder's shipped content, read through the game's own level reader:
//
//   zorva-level-print <player-data folder> <level id>
//
// The level id is chapter x 1000 + level number (1 is chapter 0's first level). The chapter archive is
// installed into a scratch content cache that is removed again afterwards.

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "Tools/DataWriters/ToolConsole.h"
#include "Tools/level-print/LevelPrinter.h"
#include "game/util/GameImage.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    char* end = nullptr;
    const long levelId = argc == 3 ? std::strtol(argv[2], &end, 10) : 0;
    if (argc != 3 || end == argv[2] || *end != '\0' || levelId <= 0 || levelId > 999999)
    {
        std::fprintf(stderr, "usage: zorva-level-print <player-data folder> <level id>\n");
        return 2;
    }
    char scratch[] = "/tmp/zorva-level-print-XXXXXX";
    if (mkdtemp(scratch) == nullptr)
    {
        std::fprintf(stderr, "zorva-level-print: cannot make a scratch folder\n");
        return 1;
    }
    // The bring-up reports every engine class the script side lacks; only the level's own errors matter here.
    SetConsoleLogCallback(&QuietConsole);
    BringUpScriptFields("Level Print Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    CreateVirtualFileSystem();
    SetConsoleLogCallback(&ConsoleToStandardError);
    const std::string bundle = argv[1];
    HostFolders folders;
    folders.bundle = bundle.c_str();
    folders.documents = scratch;
    SetHostFolders(folders);

    std::string error;
    Game::LevelData* level = LoadLevelFromPlayerData(bundle, static_cast<int32_t>(levelId), error);
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
    DestroyVirtualFileSystem();
    if (level == nullptr)
    {
        std::fprintf(stderr, "zorva-level-print: level %ld: %s\n", levelId, error.c_str());
        return 1;
    }
    std::fputs(PrintLevel(level, static_cast<int32_t>(levelId)).c_str(), stdout);
    return 0;
}
