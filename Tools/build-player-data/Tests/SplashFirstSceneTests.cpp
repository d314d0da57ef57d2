// The first scene behind a splash screen, through the shell's entry functions on the sample data: it loads
// while the splash plays, is let through exactly once when the splash closes, and the player loop takes over in
// the step in which the load completes. The run is a child process: the engine starts once per process.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Classes/RenderingAPISelection.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/build-player-data/PlayerDataBuilder.h"
#include "iOS/UserDefaults.h"

#include <sys/stat.h>

namespace
{
bool s_Closing = false;
int s_ClockPauses = 0;
int s_ClockResumes = 0;

void Require(bool condition, int code, const char* what)
{
    if (!condition)
    {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::fflush(stderr);
        std::_Exit(code);
    }
}

void RunBehindSplash(const std::string& bundle, const std::string& preferences)
{
    // The game that the first scene boots keeps its files beside the data, never in the working folder.
    static const std::string documents = bundle + "/Documents", library = bundle + "/Library";
    mkdir(documents.c_str(), 0755);
    mkdir(library.c_str(), 0755);
    HostFolders folders;
    folders.bundle = bundle.c_str();
    folders.documents = documents.c_str();
    folders.library = library.c_str();
    SetHostFolders(folders);
    ios::UserDefaults::SetStandardPath(preferences);
    char program[] = "zorva-player";
    char* argv[] = {program, nullptr};
    ZorvaPrepareRuntime(1, argv);
    SetIsBatchmode(true);
    ZorvaShellHandlers handlers;
    handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
    ZorvaSetShellHandlers(handlers);
    ZorvaStartEngineNoGraphics(bundle.c_str());
    ZorvaSelectRenderingAPI();
    ZorvaStartEngineGraphics();

    SplashScreenState splash;
    splash.isConfigured = [] { return true; };
    splash.isClosing = [] { return s_Closing; };
    splash.isFinished = [] { return false; };
    splash.setClockPaused = [](bool paused) { ++(paused ? s_ClockPauses : s_ClockResumes); };
    SetSplashScreenState(splash);

    ZorvaLoadFirstScene();
    const int frames = GetTimeManager().GetFrameCount();
    for (int i = 0; i < 3; ++i)
        ZorvaRunPlayerLoopStep(); // splash frames while loading goes on
    Require(GetTimeManager().GetFrameCount() == frames, 2, "no player-loop step while the splash plays");
    Require(s_ClockPauses == 0, 3, "activation waits for the closing splash");

    s_Closing = true;
    // Frames come at the display's pace while the loading thread works; ten seconds at most.
    for (int steps = 0; GetTimeManager().GetFrameCount() == frames && steps < 10000; ++steps)
    {
        Require(s_ClockResumes == 0, 4, "the clock resumes only with the loaded scene");
        ZorvaRunPlayerLoopStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Require(GetTimeManager().GetFrameCount() == frames + 1, 5, "one player-loop step in the completing step");
    Require(s_ClockPauses == 1 && s_ClockResumes == 1, 6, "activation switched on once");
    Require(GetSceneManager().GetActiveScene() != nullptr && GetSceneManager().GetActiveScene()->GetName() == "Board",
            7, "the first scene active");
    ZorvaRunPlayerLoopStep();
    Require(s_ClockPauses == 1 && GetTimeManager().GetFrameCount() == frames + 2, 8, "normal steps afterwards");
    SetSplashScreenState(SplashScreenState());
    ZorvaShutdownEngine();
    ZorvaReleaseRenderingAPI();
}

TEST(SplashFirstSceneTest, SceneLoadsBehindTheSplashAndActivatesOnceItCloses)
{
    TemporaryFolder folder;
    const std::string bundle = folder.Path("Bundle");
    EXPECT_EXIT(
        {
            PlayerInitRuntime();
            InitializeEngine();
            const bool ok = WritePlayerData(std::string(ZORVA_SOURCE_DIR) + "/content", bundle);
            CleanupEngine();
            PlayerCleanupRuntime();
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            RunBehindSplash(bundle, folder.Path("prefs/player.prefs"));
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
