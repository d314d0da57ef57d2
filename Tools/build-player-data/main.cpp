// Writes a player-data folder from the small sources in content/player:
//
//   zorva-build-player-data [-metal] <content folder> <output folder>
//
// "-metal" lists Metal before OpenGL ES 3 (interfaces 16, 11) in place of content/player/graphicsapis.txt, so that
// the player renders through its Metal device on our Metal layer.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<int32_t> interfaces;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "-metal") == 0)
    {
        interfaces = {16, 11};
        first = 2;
    }
    if (argc - first != 2)
    {
        std::fprintf(stderr, "usage: zorva-build-player-data [-metal] <content folder> <output folder>\n");
        return 2;
    }
    const char* content = argv[first];
    const char* output = argv[first + 1];
    PlayerInitRuntime();
    InitializeEngine();
    const bool ok = WritePlayerData(content, output, std::string(), interfaces);
    CleanupEngine();
    PlayerCleanupRuntime();
    if (!ok)
    {
        std::fprintf(stderr, "zorva-build-player-data: could not write %s/Data\n", output);
        return 1;
    }
    std::printf("zorva-build-player-data: wrote %s/Data\n", output);
    return 0;
}
