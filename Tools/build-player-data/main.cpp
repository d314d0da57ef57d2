// Writes a player-data folder from the small sources in content/player:
//
//   zorva-build-player-data <content folder> <output folder>

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: zorva-build-player-data <content folder> <output folder>\n");
        return 2;
    }
    PlayerInitRuntime();
    InitializeEngine();
    const bool ok = WritePlayerData(argv[1], argv[2]);
    CleanupEngine();
    PlayerCleanupRuntime();
    if (!ok)
    {
        std::fprintf(stderr, "zorva-build-player-data: could not write %s/Data\n", argv[2]);
        return 1;
    }
    std::printf("zorva-build-player-data: wrote %s/Data\n", argv[2]);
    return 0;
}
