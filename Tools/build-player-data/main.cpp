// Writes a player-data folder from the small sources in content/player:
//
//   zorva-build-player-data [-metal] [-xr] [-vr] <content folder> <output folder>
//
// "-metal" lists Metal before OpenGL ES 3 (interfaces 16, 11) in place of content/player/graphicsapis.txt, so that
// the player renders through its Metal device on our Metal layer.
// -xr adds the manifest of the engine's test XR plug-in; -vr enables the test plug-in's headset "ZorvaTestHMD"
// (with -xr, the display's device "ZorvaTestDisplay" first), so that the player renders stereo. Either writes the
// tests' XR or VR data, which shows no start-up splash: the first scene is there from the first frame.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    bool xrTestData = false, vrTestData = false;
    std::vector<int32_t> interfaces;
    std::vector<const char*> folders;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp(argv[i], "-metal") == 0)
            interfaces = {16, 11};
        else if (std::strcmp(argv[i], "-xr") == 0)
            xrTestData = true;
        else if (std::strcmp(argv[i], "-vr") == 0)
            vrTestData = true;
        else
            folders.push_back(argv[i]);
    }
    if (folders.size() != 2 || folders[0][0] == '-' || folders[1][0] == '-')
    {
        std::fprintf(stderr, "usage: zorva-build-player-data [-metal] [-xr] [-vr] <content folder> <output folder>\n");
        return 2;
    }
    PlayerInitRuntime();
    InitializeEngine();
    const std::string settings = xrTestData || vrTestData ? "m_ShowZorvaSplashScreen 0\n" : "";
    const bool ok = WritePlayerData(folders[0], folders[1], settings, interfaces, xrTestData, vrTestData);
    CleanupEngine();
    PlayerCleanupRuntime();
    if (!ok)
    {
        std::fprintf(stderr, "zorva-build-player-data: could not write %s/Data\n", folders[1]);
        return 1;
    }
    std::printf("zorva-build-player-data: wrote %s/Data\n", folders[1]);
    return 0;
}
