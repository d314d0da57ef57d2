// Fuzzes the way a player takes a scene file: the input is the sample player data's first scene
// ("Data/level0"); it is opened, loaded, published, repaired and awakened as an additive scene, one
// player-loop step runs, and the scene is unloaded with the objects it owns and the scenes its scripts loaded
// (the game's bootstrap starts the game flow). The engine starts once, as the
// player starts it, on sample data written at start-up.
//
// Seeds: the sample "level0" (./zorva run writes it under build/release/PlayerData/Data); give its folder
// with ZORVA_FUZZ_SEEDS.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Classes/RenderingAPISelection.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"

namespace
{
std::string s_Bundle;
std::string s_SceneFile;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// The engine starts once per process: the sample data is written by a child of its own.
bool WriteSampleData(const std::string& bundle)
{
    const pid_t child = fork();
    if (child == 0)
    {
        SetConsoleLogCallback(&Quiet);
        PlayerInitRuntime();
        InitializeEngine();
        std::_Exit(WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", bundle) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool WriteSceneFile(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(s_SceneFile.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_Bundle = fuzzsandbox::Make("zorva-fuzz-scene");
    if (!WriteSampleData(s_Bundle))
    {
        std::fprintf(stderr, "fuzz_ScenePath: the sample player data could not be written\n");
        std::abort();
    }
    s_SceneFile = s_Bundle + "/Data/level0";

    SetConsoleLogCallback(&Quiet);
    // The game the scene boots keeps its files beside the data, never in the working folder.
    static const std::string documents = s_Bundle + "/Documents", library = s_Bundle + "/Library";
    std::error_code made;
    std::filesystem::create_directories(documents, made);
    std::filesystem::create_directories(library, made);
    HostFolders folders;
    folders.bundle = s_Bundle.c_str();
    folders.documents = documents.c_str();
    folders.library = library.c_str();
    SetHostFolders(folders);
    char program[] = "fuzz_ScenePath";
    char* argv[] = {program, nullptr};
    ZorvaPrepareRuntime(1, argv);
    SetIsBatchmode(true);
    ZorvaShellHandlers handlers;
    handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
    ZorvaSetShellHandlers(handlers);
    ZorvaStartEngineNoGraphics(s_Bundle.c_str());
    ZorvaSelectRenderingAPI();
    ZorvaStartEngineGraphics();
    ZorvaLoadFirstScene();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteSceneFile(data, size))
        return 0;
    RuntimeSceneManager& scenes = GetSceneManager();
    LoadSceneParameters parameters;
    parameters.loadSceneMode = RuntimeSceneManager::kLoadAdditive;
    std::vector<ZorvaScene*> before;
    for (size_t i = 0; i < scenes.GetSceneCount(); ++i)
        before.push_back(scenes.GetSceneAt(i));
    ZorvaScene* scene = scenes.LoadSceneSync("", 0, parameters);
    ZorvaRunPlayerLoopStep();
    // A bootstrap in the scene starts the game's flow, which loads scenes of its own: they go with the input's
    // scene, so that inputs do not pile scenes up.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    for (size_t i = scenes.GetSceneCount(); i-- > 0;)
    {
        ZorvaScene* loaded = scenes.GetSceneAt(i);
        if (loaded != scene && std::find(before.begin(), before.end(), loaded) == before.end())
            scenes.UnloadSceneSync(*loaded, 1);
    }
    if (scene != nullptr)
        scenes.UnloadSceneSync(*scene, 1);
    return 0;
}
