// The frame pump's frame, ZorvaRenderFrame (the main display's context scope, the frame's input, one
// player-loop step that renders and presents), against one player-loop step with rendering off, on the
// sample player data in the same run. They do different work, so neither is the other's baseline: the frame pump
// counts the draws the device counted in its frames; the step with rendering off the frames it stepped (its
// first run follows the frame pump's, whose first frame may finish the scene's load and start the clock again)
// and the draws the device counted at all (none).

#include "Classes/RenderingAPISelection.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "bench/BenchmarkMain.h"
#include "bench/SampleDataChild.h"
#include "iOS/UserDefaults.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
std::string s_Bundle;

using benchdata::QuietConsole;
using benchdata::WriteSampleData;

void ZorvaRenderFrameOfTheSampleScene(benchmark::State& state)
{
    int64_t draws = 0;
    for (auto _ : state)
    {
        ZorvaRenderFrame();
        // The device's statistics of the frame just drawn.
        draws += GetRealGfxDevice().GetFrameStats().GetDrawStats().drawCalls;
    }
    state.counters["draws"] = double(draws);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ZorvaRenderFrameOfTheSampleScene)->Unit(benchmark::kMicrosecond);

void PlayerLoopStepWithRenderingOff(benchmark::State& state)
{
    const int frames = GetTimeManager().GetFrameCount();
    GfxDeviceStats& stats = GetRealGfxDevice().GetFrameStats();
    stats.ResetFrameStats();
    int64_t draws = 0;
    for (auto _ : state)
    {
        SetPlayerLoopRenderingEnabled(0);
        PlayerLoop();
        draws += stats.GetDrawStats().drawCalls;
    }
    state.counters["draws with rendering off"] = double(draws);
    state.counters["frames"] = double(GetTimeManager().GetFrameCount() - frames);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlayerLoopStepWithRenderingOff)->Unit(benchmark::kMicrosecond);
} // namespace

ZORVA_BENCHMARK_ENTRY(argc, argv)
{
    GetMemoryManager().EnsureMainThreadInitialized();
    const char* base = std::getenv("TMPDIR");
    const std::string folder =
        std::string(base && base[0] ? base : "/tmp") + "/zorva-bench-frame-" + std::to_string(getpid());
    mkdir(folder.c_str(), 0700);
    s_Bundle = folder + "/Bundle";
    if (!WriteSampleData(s_Bundle))
        return 1;
    SetConsoleLogCallback(&QuietConsole);
    // The game's saves and the backend client's state go to folders of this run's own, gone when it ends, not to
    // the working folder.
    const std::string documents = folder + "/Documents", library = folder + "/Library", caches = folder + "/Caches";
    for (const std::string* made : {&documents, &library, &caches})
        mkdir(made->c_str(), 0700);
    HostFolders folders;
    folders.bundle = s_Bundle.c_str();
    folders.documents = documents.c_str();
    folders.library = library.c_str();
    folders.caches = caches.c_str();
    SetHostFolders(folders);
    ios::UserDefaults::SetStandardPath(folder + "/player.prefs");
    static char program[] = "bench_FramePump";
    static char* arguments[] = {program, nullptr};
    ZorvaPrepareRuntime(1, arguments);
    ZorvaShellHandlers handlers;
    handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
    ZorvaSetShellHandlers(handlers);
    ZorvaStartEngineNoGraphics(s_Bundle.c_str());
    ZorvaSelectRenderingAPI();
    ZorvaStartEngineGraphics();
    ZorvaLoadFirstScene();

    benchmark::Initialize(&argc, argv);
    const int status = RunCheckedBenchmarks({.work = {"frames", "draws"}, .zero = {"draws with rendering off"}});
    benchmark::Shutdown();

    ZorvaShutdownEngine();
    ZorvaReleaseRenderingAPI();
    const std::string remove = "rm -rf '" + folder + "'";
    return std::system(remove.c_str()) == 0 ? status : 1;
}
