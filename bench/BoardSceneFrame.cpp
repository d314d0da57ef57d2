// One frame of level 1's battle scene on the sample player data, as the frame pump makes it (the frame's
// input, one player-loop step that renders on Mesa and presents), against the same frame of the same scene
// with the script steps of the player loop left out: the same renderers and meshes are drawn, but no script
// update, routine, tween or skeleton update runs. Both in one run, in milliseconds.

#include "Classes/RenderingAPISelection.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "bench/BenchmarkMain.h"
#include "bench/SampleDataChild.h"
#include "game/board/model/LevelSeed.h"
#include "iOS/UserDefaults.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/String.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Frames before the measured ones, at the most: the splash, the menu's hand-over, the board's set-up; and the
// frames of the board's intro once the battle is up.
constexpr int kSettleFrames = 6000;
constexpr int kIntroFrames = 300;

// The player-loop steps that run scripts: behaviours' updates, routines and delayed tasks. The tweens and the
// skeletons advance from these.
constexpr PlayerLoopSystem kScriptSystems[] = {
    kPlayerLoop_EarlyUpdate_ScriptRunDelayedStartupFrame,
    kPlayerLoop_FixedUpdate_ScriptRunBehaviourFixedUpdate,
    kPlayerLoop_FixedUpdate_ScriptRunDelayedFixedFrameRate,
    kPlayerLoop_Update_ScriptRunBehaviourUpdate,
    kPlayerLoop_Update_ScriptRunDelayedDynamicFrameRate,
    kPlayerLoop_Update_ScriptRunDelayedTasks,
    kPlayerLoop_PreLateUpdate_ScriptRunBehaviourLateUpdate,
    kPlayerLoop_PostLateUpdate_ScriptRunDelayedDynamicFrameRate,
};

using benchdata::QuietConsole;
using benchdata::WriteSampleData;

void BattleFrameWithScripts(benchmark::State& state)
{
    for (auto _ : state)
        ZorvaRenderFrame();
    state.SetItemsProcessed(state.iterations());
}
// Wall time: Mesa draws on its own threads.
BENCHMARK(BattleFrameWithScripts)->Unit(benchmark::kMillisecond)->UseRealTime();

void BattleFrameWithoutScripts(benchmark::State& state)
{
    PlayerLoopFunction* systems = GetPlayerLoopCallbacks().systems;
    PlayerLoopFunction saved[std::size(kScriptSystems)];
    for (size_t i = 0; i < std::size(kScriptSystems); ++i)
    {
        saved[i] = systems[kScriptSystems[i]];
        systems[kScriptSystems[i]] = nullptr;
    }
    for (auto _ : state)
        ZorvaRenderFrame();
    for (size_t i = 0; i < std::size(kScriptSystems); ++i)
        systems[kScriptSystems[i]] = saved[i];
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BattleFrameWithoutScripts)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    // The game takes "-level" from the process's own command line: without it the program starts itself again
    // with it added (the benchmark library leaves the option alone).
    bool hasLevel = false;
    for (int i = 1; i < argc; ++i)
        hasLevel = hasLevel || std::string(argv[i]) == "-level";
    if (!hasLevel)
    {
        std::vector<char*> again(argv, argv + argc);
        static char levelOption[] = "-level";
        static char levelValue[] = "1";
        again.push_back(levelOption);
        again.push_back(levelValue);
        again.push_back(nullptr);
        execv("/proc/self/exe", again.data());
        std::perror("BoardSceneFrame: execv");
        return 1;
    }
    GetMemoryManager().EnsureMainThreadInitialized();
    const char* base = std::getenv("TMPDIR");
    const std::string folder =
        std::string(base && base[0] ? base : "/tmp") + "/zorva-bench-battle-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    const std::string bundle = folder + "/Bundle";
    if (!WriteSampleData(bundle))
        return 1;
    if (std::getenv("ZORVA_BENCH_LOG") == nullptr)
        SetConsoleLogCallback(&QuietConsole);
    HostFolders folders;
    folders.bundle = bundle.c_str();
    const std::string documents = folder + "/Documents";
    mkdir(documents.c_str(), 0700);
    folders.documents = documents.c_str();
    SetHostFolders(folders);
    // The consent is given, as in the player-run checks, so that the start-up never waits for its popup.
    const std::string prefs = folder + "/player.prefs";
    if (FILE* file = std::fopen(prefs.c_str(), "w"))
    {
        std::fputs("ni\tconsent.given\t1\n", file);
        std::fclose(file);
    }
    ios::UserDefaults::SetStandardPath(prefs);
    // A named player with the energy a first start gives, so that the menu neither asks for a name nor offers
    // energy before the level.
    if (FILE* file = std::fopen((documents + "/profile.json").c_str(), "w"))
    {
        std::fputs("{\"PlayerName\":\"Bench Player\",\"Energy\":30,\"Coins\":2500,\"LastLevelUnlocked\":1}", file);
        std::fclose(file);
    }
    // The battle of level 1 straight from the start, on the seed the player-run checks play.
    Game::LevelSeed::Set(7);
    ZorvaPrepareRuntime(argc, argv);
    ZorvaShellHandlers handlers;
    handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
    ZorvaSetShellHandlers(handlers);
    ZorvaStartEngineNoGraphics(bundle.c_str());
    ZorvaSelectRenderingAPI();
    ZorvaStartEngineGraphics();
    ZorvaLoadFirstScene();
    // The menu's hand-over waits on the clock: frames run until the battle's camera is up, then a few more for
    // the board's intro.
    int settled = 0;
    for (int frame = 0; frame < kSettleFrames && settled < kIntroFrames; ++frame)
    {
        ZorvaRenderFrame();
        if (settled > 0 || ZorvaEngine::GameObject::Find(Tarvik::String::New("Battle_Camera")) != nullptr)
            ++settled;
    }
    // Measured only in the battle: its camera is up once the level is.
    if (ZorvaEngine::GameObject::Find(Tarvik::String::New("Battle_Camera")) == nullptr)
    {
        std::fprintf(stderr, "BoardSceneFrame: the battle of level 1 is not shown after %d frames\n", kSettleFrames);
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    const int status = RunCheckedBenchmarks(
        {.pairs = {{"BattleFrameWithoutScripts/real_time", "BattleFrameWithScripts/real_time"}}, .same = {"items"}});
    benchmark::Shutdown();

    ZorvaShutdownEngine();
    ZorvaReleaseRenderingAPI();
    const std::string remove = "rm -rf '" + folder + "'";
    return std::system(remove.c_str()) == 0 ? status : 1;
}
