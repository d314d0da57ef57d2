// The program entry: the shell's start-up steps, then the application framework with the application
// delegate named by the process-wide class name. The player's delegate is a subclass of the application
// controller that adds what this program offers on its command line, whose options are the table of
// Classes/PlayerOptions.h: a line that table refuses ends the run with status 2 before anything starts.
//
// The application bundle is the folder given with "-bundle", else the executable's folder. An asset bundle
// given with "-assetbundle" is loaded after the first scene, each of its assets loaded by name and listed,
// and the bundle unloaded again. The display link presents frames at the engine's target rate; after N
// frames that took input ("-frames": those after the splash screen), or on SIGTERM or SIGINT, the application
// terminates as the system would end it. "-level" is the game's own; the table refuses a value that is no level
// number from 1.
// "-batchmode" runs the frames without rendering. "-screenshot" has the screen-capture module write the last
// frame as a PNG file, at "-screenshot-supersize" times the screen size when that is given. "-window" shows the frames
// in a window of the host (SDL2); resizing it, leaving and coming back to it and closing it reach the application as
// the system's events would. "-input" plays a script of touches, keys and screenshots into the frames
// (Classes/InputScript.h); a script that cannot be read ends the run with status 1 before the first frame. "-seed"
// fixes the seed that the board's set-up and play draw from, as the board-play tool takes it, so that a scripted run
// plays the same game every time. "-timestep" moves the engine's clocks on by exactly that many seconds per frame
// instead of by the wall clock's time (the frame time, the real time scripts read, the splash screen, the script
// runtime's task delays, touch timestamps; the calendar date stays the system's; a step above the time manager's
// maximum moves the frame time on by that maximum, as a hitch would), and the frames follow one another
// without waiting for the display's refresh: with "-seed" and "-input" a run then shows the same frames on a busy
// machine as on an idle one. "-scene" starts the player at the build's scene of that name (or path) instead of its
// first scene, as a developer opens one sample scene; a name the build lacks, or none (which lists the build's
// scenes), ends the run at launch with status 2.
// "-audio-file" has the sound kit's automatic output write what it mixes to that WAV file (32-bit float), as far
// as the engine's clock has gone at each frame: with "-timestep" the file holds exactly the frames' time.
// A headless run (no window, no "-screenshot") fills only the frames whose pixels something reads: those the input
// script's screenshots read, the last frame, and every frame after a script asked for a screen capture or read the
// back buffer. The others still run, cull and issue their draws, but the GL device discards the primitives and
// clears drawn into the back buffer (rasterizer discard), and into a camera stack's own target that reaches only the
// back buffer, so that the software rasterizer fills no picture nobody sees; other render textures (shadow maps,
// atlases a later frame reads) are always filled. The splash screen's frames are filled up to the last one a
// splash screenshot reads. A device on a thread of its own fills every frame.

#include "Classes/InputScript.h"
#include "Classes/LocalNotificationAppController.h"
#include "Classes/PlayerOptions.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/GlesHelper.h"
#include "Classes/ZorvaAppController.h"
#include "Classes/iPhone_Sensors.h"
#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleUtility.h"
#include "Modules/ScreenCapture/CaptureScreenshot.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "PlatformDependent/iPhonePlayer/GLESHooks.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tarvik/Domain.h"
#include "FMOD/FMODHost.h"
#include "game/board/model/LevelSeed.h"
#include "iOS/ApplicationMain.h"
#include "iOS/Device.h"
#include "iOS/HostWindow.h"
#include "iOS/RunLoop.h"
#include "iOS/SystemLog.h"
#include "iOS/UserDefaults.h"
#include "iOS/UserNotificationCenter.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace
{
// What the command line asked of the player's delegate.
struct PlayerOptions
{
    long frameLimit = -1;
    const char* assetBundle = nullptr;
    const char* screenshot = nullptr;
    long screenshotSuperSize = 1;
    // "-scene": whether it was given, and the name it was given (empty without one).
    bool sceneGiven = false;
    std::string scene;
    bool hasInputScript = false;
    bool fillReadFramesOnly = false;
};
PlayerOptions s_Options;
// The last frame's capture was asked for.
bool s_ScreenshotRequested = false;
// The audio file the kit wrote (closed, with its frames).
bool s_AudioFileWritten = false;
// The launch found the command line asking for what the build lacks: the run ends without playing a frame.
bool s_Refused = false;
InputScript s_InputScript;
// Frames the splash screen presented so far, for the input script's splash screenshots.
int64_t s_SplashFramesShown = 0;
int s_Status = 0;
// The script modules linked into the program: none are registered statically here.
const void* const s_StaticModules[1] = {nullptr};

// The folder that holds the executable, or null when it cannot be read.
const char* ExecutableFolder(char (&folder)[PATH_MAX])
{
    const ssize_t length = readlink("/proc/self/exe", folder, sizeof(folder) - 1);
    if (length <= 0)
        return nullptr;
    folder[length] = 0;
    char* slash = std::strrchr(folder, '/');
    if (slash == nullptr)
        return nullptr;
    *slash = 0;
    return folder;
}

// The user's data folder of the player: $XDG_DATA_HOME, else ~/.local/share, joined with "zorva" and the
// folder's own name; empty when neither can be read, which leaves the folder unset.
std::string DefaultDataFolder(const char* name)
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        return std::string();
    return base + "/zorva/" + name;
}

// A folder named on the command line, made absolute: the virtual file system resolves relative paths
// against the data folder once the player starts.
std::string AbsoluteOption(int argc, char** argv, const char* name, const std::string& fallback)
{
    const char* path = PlayerOptionValue(argc, argv, name);
    if (path == nullptr)
        return fallback;
    if (path[0] == '/')
        return path;
    char working[PATH_MAX];
    if (getcwd(working, sizeof(working)) == nullptr)
        return fallback;
    return std::string(working) + "/" + path;
}

// A thread's name as the kernel shows it, without the line end.
std::string ThreadName(const std::string& task)
{
    char name[32] = {};
    if (FILE* comm = std::fopen(("/proc/self/task/" + task + "/comm").c_str(), "r"))
    {
        if (std::fgets(name, sizeof(name), comm) == nullptr)
            name[0] = 0;
        std::fclose(comm);
    }
    std::string shown(name);
    if (!shown.empty() && shown.back() == '\n')
        shown.pop_back();
    return shown;
}

// Threads of this process still alive (the shutdown leaves only the main thread). The threads the script
// runtime keeps for the life of the process are not the engine's, nor is the race checker's own thread, which
// bears the main thread's name.
int CountThreads()
{
    int count = 0;
#if defined(__SANITIZE_THREAD__)
    const std::string mainTask = std::to_string(getpid());
    const std::string mainName = ThreadName(mainTask);
#endif
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            const std::string shown = ThreadName(entry->d_name);
#if defined(__SANITIZE_THREAD__)
            if (entry->d_name != mainTask && shown == mainName)
                continue;
#endif
            if (!Tarvik::IsRuntimeLongLivedThread(shown))
                ++count;
        }
        closedir(tasks);
    }
    return count;
}

// The run loop's clock under a fixed frame step: its waits move it on instead of sleeping, so that the display
// link's frames come at once.
double s_RunLoopSeconds = 0.0;
double SteppedRunLoopClock()
{
    return s_RunLoopSeconds;
}
void SteppedRunLoopWait(double seconds)
{
    s_RunLoopSeconds += seconds;
}

int CountLiveObjects(const RuntimeType* type)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(type, objects, false);
    return static_cast<int>(objects.size());
}
void ShowAssetBundle(const char* path)
{
    AssetBundle* bundle = LoadAssetBundleFromFile(path, 0, 0);
    if (bundle == nullptr)
        return;
    PrintConsole("AssetBundle '%s' loaded: %d assets\n", bundle->GetAssetBundleName().c_str(),
                 static_cast<int>(bundle->GetContainer().size()));
    std::vector<core::string> names;
    for (const auto& entry : bundle->GetContainer())
        names.push_back(entry.first);
    for (const core::string& name : names)
    {
        Object* asset = bundle->LoadAsset(name, nullptr);
        PrintConsole("  %s: '%s' (%s)\n", name.c_str(), asset != nullptr ? asset->GetName() : "",
                     asset != nullptr ? asset->GetClassName() : "not loaded");
    }
    UnloadAssetBundle(bundle, true);
    PrintConsole("AssetBundle unloaded\n");
}

// The refusal of a scene the build lacks; it names where the build's scenes are listed.
std::string NoSceneLine(const char* scene)
{
    return std::string("The build has no scene '") + scene + "' (-scene without a name lists the build's scenes)";
}

// The build's scene names, as "-scene" takes them, in build order.
std::string BuildSceneNames(const BuildSettings& build)
{
    std::string names;
    for (int i = 0; i < build.GetSceneCount(); ++i)
    {
        const std::string path = build.GetScenePathAt(i).c_str();
        const size_t slash = path.rfind('/');
        std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
        name = name.substr(0, name.rfind('.'));
        names += (i == 0 ? "" : ", ") + name;
    }
    return names;
}

void TerminateOnSignal(int)
{
    ios::RequestTerminateApplication();
}

void AudioFileOpened(const char* path, int rate, int channels)
{
    PrintConsole("Audio output: writing %s (%d Hz, %d channels)\n", path, rate, channels);
}

void AudioFileClosed(const char* path, unsigned long long frames)
{
    PrintConsole("Audio output: %llu frames written to %s\n", frames, path);
    s_AudioFileWritten = true;
}

// Notification actions reach scripts in the player too: it extends the delegate that handles them.
class PlayerAppController : public LocalNotificationAppController
{
    // The frames that took input: the game's frames from the first after the splash screen (whose fade the first
    // scene already plays under) and the unpresented one the start renders before its first repaint left out. The
    // frame limit, the input script and "Ran N frames" all count these, so that "-frames N" gives a script N
    // frames however long the splash screen takes.
    static long Frames() { return static_cast<long>(ZorvaGetInputFrameCount()); }
    // Whether the next frame takes input: the splash screen is over.
    static bool NextFrameTakesInput() { return IsSplashScreenFinished(); }

    // Enough frames: the application terminates at the next turn of the run loop, and no repaint steps again.
    static bool FrameLimitReached()
    {
        if (s_Options.frameLimit < 0 || Frames() < s_Options.frameLimit)
            return false;
        ios::RequestTerminateApplication();
        return true;
    }

    // What the window's clicks, drags and fingers became this frame.
    static void PrintTouches()
    {
        static const char* const kPhases[] = {"Began", "Moved", "Stationary", "Ended", "Cancelled"};
        const uint32_t count = GetTouchCount();
        for (uint32_t i = 0; i < count; ++i)
        {
            TouchRecord touch;
            if (GetTouch(i, touch) && touch.phase >= 0 && touch.phase <= 4)
                PrintConsole("Frame %ld touch %d: %s at (%.1f, %.1f) delta (%.1f, %.1f)\n", Frames(), touch.fingerId,
                             kPhases[touch.phase], touch.position[0], touch.position[1], touch.deltaPosition[0],
                             touch.deltaPosition[1]);
        }
    }

public:
    // A quit from scripts ends the run as a termination does, with the summary and the thread count, and with
    // the status the quit asked for (the game asks for 2 when it refuses its "-level").
    PlayerAppController()
    {
        setQuitHandler(
            []
            {
                if (ZorvaGetQuitExitCode() != 0)
                    s_Status = ZorvaGetQuitExitCode();
                ios::RequestTerminateApplication();
            });
    }

    // The build's settings are read by now, the graphics not started: a "-scene" the build lacks, or one without a
    // name (which lists the build's scenes), ends the run here with status 2.
    void preStartZorva() override
    {
        LocalNotificationAppController::preStartZorva();
        const BuildSettings* build = GetBuildSettingsPtr();
        if (!s_Options.sceneGiven || build == nullptr)
            return;
        if (s_Options.scene.empty())
            std::fprintf(stderr, "-scene takes the name or path of a scene of the build: %s\n",
                         BuildSceneNames(*build).c_str());
        else if (build->GetSceneIndex(s_Options.scene.c_str()) < 0)
            std::fprintf(stderr, "%s\n", NoSceneLine(s_Options.scene.c_str()).c_str());
        else
            return;
        s_Refused = true;
        s_Status = 2;
        ios::RequestTerminateApplication();
    }

    // The screenshots of the frames that took input so far and have been rendered since.
    static void TakeScriptedScreenshots()
    {
        if (s_Options.hasInputScript && !s_InputScript.TakeScreenshots(ZorvaGetInputFrameCount(),
                                                                       [](const char* path) {
                                                                           return GetShellFlags().graphicsReady &&
                                                                                  CaptureScreenshotToFile(path, 1);
                                                                       }))
            s_Status = 1;
    }

    void showGameUI() override
    {
        PrintConsole("Scene loaded: %d game objects, %d objects\n", CountLiveObjects(TypeOf<GameObject>()),
                     CountLiveObjects(TypeOf<Object>()));
        if (s_Options.assetBundle != nullptr)
            ShowAssetBundle(s_Options.assetBundle);
        // The first frames are run here (one unpresented, then the first repaint), the others by the display link.
        ZorvaAppController::showGameUI();
    }

    // In a headless run, whether the next frame's back buffer is filled: the splash screen's up to the last one a
    // splash screenshot reads, those whose pixels a screenshot reads after them, and the last. Render textures are
    // always filled: later frames read them.
    static void RasterizeNextFrame(bool splashFrame)
    {
        if (!s_Options.fillReadFramesOnly || !GetShellFlags().graphicsReady)
            return;
        // A capture asked for in a frame that was not filled waits for the next one, which is; a script that read
        // the back buffer reads it again, so from then on every frame is filled.
        if (GetGfxThreadingMode() != kGfxThreadingModeDirect || ZorvaTakeDiscardedBackBufferRead())
        {
            s_Options.fillReadFramesOnly = false;
            ZorvaDiscardBackBufferDrawing(false);
            return;
        }
        int64_t lastSplashShot = 0;
        for (const InputScriptEvent& shot : s_InputScript.SplashScreenshots())
            lastSplashShot = std::max(lastSplashShot, shot.frame);
        const bool read = splashFrame ? s_SplashFramesShown < lastSplashShot
                                      : NextFrameTakesInput() && (s_InputScript.ScreenshotDue(Frames() + 1) ||
                                                                  Frames() + 1 == s_Options.frameLimit);
        ZorvaDiscardBackBufferDrawing(!read && !ZorvaIsScreenshotCapturePending());
    }

    void repaint() override
    {
        if (FrameLimitReached())
            return;
        TakeScriptedScreenshots();
        // The last frame is captured when the shell presents it.
        if (s_Options.screenshot != nullptr && NextFrameTakesInput() && Frames() + 1 == s_Options.frameLimit)
        {
            RequestScreenshotCapture(s_Options.screenshot, int32_t(s_Options.screenshotSuperSize));
            s_ScreenshotRequested = true;
        }
        // The splash screen's frames are numbered apart: they take no input.
        const bool splashFrame = s_Options.hasInputScript && !IsSplashScreenFinished();
        RasterizeNextFrame(splashFrame);
        ZorvaAppController::repaint();
        if (splashFrame && !s_InputScript.TakeSplashScreenshots(
                               ++s_SplashFramesShown, [](const char* path)
                               { return GetShellFlags().graphicsReady && CaptureScreenshotToFile(path, 1); }))
            s_Status = 1;
        TakeScriptedScreenshots();
        if (ios::HostWindow::IsOpen())
            PrintTouches();
        FrameLimitReached();
    }

    void applicationWillTerminate() override
    {
        if (s_Refused)
        {
            ZorvaAppController::applicationWillTerminate();
            return;
        }
        PrintConsole("Ran %ld frames\n", Frames());
        // The headless display counts what reached it; on Metal, the frames the device presented, once the render
        // thread is done with them.
        if (HasGfxDevice())
            GetGfxDevice().WaitOnCPUFence(GetGfxDevice().InsertCPUFence());
        PrintConsole("Presented %u frames\n", ZorvaSelectedRenderingAPI() == kRenderingAPIMetal
                                                   ? unsigned(GetLastPresentedFrameGLES().frame)
                                                   : GetGlesHelperCounters().presents);
        // A request no present took (no frame limit, or a run ended early) is captured from the back buffer now.
        ICaptureScreenshot* capture = GetICaptureScreenshot();
        if (s_Options.screenshot != nullptr && capture != nullptr && GetShellFlags().graphicsReady &&
            (!s_ScreenshotRequested || capture->IsCapturePending()))
        {
            RequestScreenshotCapture(s_Options.screenshot, int32_t(s_Options.screenshotSuperSize));
            capture->CaptureIfPending();
        }
        if (s_Options.screenshot != nullptr && (!GetShellFlags().graphicsReady || !WaitForScreenshotStore()))
        {
            PrintConsole("The screenshot could not be written to %s\n", s_Options.screenshot);
            s_Status = 1;
        }
        // A script the run ended before is not a run that played it.
        const size_t unplayed = s_Options.hasInputScript ? s_InputScript.EventsAfter(ZorvaGetInputFrameCount()) : 0;
        if (unplayed != 0)
        {
            PrintConsole("The input script's last %zu event(s) come after frame %lld, the last that took input, and "
                         "were not played\n",
                         unplayed, static_cast<long long>(ZorvaGetInputFrameCount()));
            s_Status = 1;
        }
        ZorvaAppController::applicationWillTerminate();
    }
};
} // namespace

int main(int argc, char** argv)
{
    ZorvaRecordStartupTime();
    // A line the player cannot do as written ends the run before anything starts.
    bool withUsage = true;
    if (const std::string refusal = CheckPlayerCommandLine(argc, argv, withUsage); !refusal.empty())
    {
        std::fprintf(stderr, "%s\n", refusal.c_str());
        if (withUsage)
            std::fprintf(stderr, "%s\n", PlayerUsage().c_str());
        return 2;
    }
    // The empty name is no scene of any build.
    if (const char* scene = PlayerOptionValue(argc, argv, "-scene"); scene != nullptr && *scene == 0)
    {
        std::fprintf(stderr, "%s\n", NoSceneLine(scene).c_str());
        return 2;
    }

    char executableFolder[PATH_MAX];
    char bundleFolder[PATH_MAX];
    HostFolders folders;
    folders.bundle = PlayerOptionValue(argc, argv, "-bundle");
    // The virtual file system resolves relative paths against its own current folder (the data folder once
    // the player starts), so the bundle is kept as an absolute path.
    if (folders.bundle != nullptr && realpath(folders.bundle, bundleFolder) != nullptr)
        folders.bundle = bundleFolder;
    if (folders.bundle == nullptr)
        folders.bundle = ExecutableFolder(executableFolder);
    // The game's files go to the user's data folders, never to the working folder.
    const std::string defaultDocuments = DefaultDataFolder("Documents"), defaultLibrary = DefaultDataFolder("Library");
    const std::string documents = AbsoluteOption(argc, argv, "-documents", defaultDocuments);
    const std::string library = AbsoluteOption(argc, argv, "-library", defaultLibrary);
    const std::string caches = AbsoluteOption(argc, argv, "-caches", std::string());
    folders.documents = documents.c_str();
    folders.library = library.c_str();
    folders.caches = caches.c_str();
    if (!SetHostFolders(folders))
    {
        PrintConsole("A host folder path is too long (bundle %s)\n", folders.bundle);
        return 1;
    }
    // The preferences live in the library folder, as the system keeps them, so they travel with the game's
    // other files.
    if (!library.empty())
        ios::UserDefaults::SetStandardPath(library + "/Preferences/com.zorva.player.prefs");
    if (const char* frames = PlayerOptionValue(argc, argv, "-frames"))
        ParseFrameCount(frames, s_Options.frameLimit);
    int32_t seed = 0;
    if (ParseSeed(PlayerOptionValue(argc, argv, "-seed"), seed))
        Game::LevelSeed::Set(seed);
    if (double step = 0.0; ParseFrameStep(PlayerOptionValue(argc, argv, "-timestep"), step))
    {
        ZorvaUseFixedFrameStep(step);
        ios::SetSystemUptimeSource(&TimeManager::GetRealTime);
        ios::RunLoop::Main().SetClock(&SteppedRunLoopClock, &SteppedRunLoopWait);
        FMOD::Host::SetClock(&TimeManager::GetRealTime);
    }
    // The scene is looked up in the build once the launch has read the build's settings.
    if (const char* scene = PlayerOptionValue(argc, argv, "-scene", &s_Options.sceneGiven))
        s_Options.scene = scene;
    PlayerSetStartSceneName(s_Options.scene.c_str());
    const std::string audioFile = AbsoluteOption(argc, argv, "-audio-file", std::string());
    if (!audioFile.empty())
    {
        FMOD::Host::SetWavPath(audioFile.c_str());
        FMOD::Host::SetWavListener(&AudioFileOpened, &AudioFileClosed);
        FMOD::Host::SetAutomaticOutput(FMOD_OUTPUTTYPE_WAVWRITER);
    }
    const char* inputPath = PlayerOptionValue(argc, argv, "-input");
    if (inputPath != nullptr)
    {
        std::string error;
        if (!s_InputScript.Load(inputPath, error))
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        s_Options.hasInputScript = true;
        // Each frame's scripted input is played as that frame takes its input.
        ZorvaSetFrameInputHook([](int64_t inputFrame) { s_InputScript.PlayInput(inputFrame); });
    }
    s_Options.assetBundle = PlayerOptionValue(argc, argv, "-assetbundle");
    // The screenshot's path is the working folder's, as the user typed it, not the data folder's.
    static const std::string screenshot = AbsoluteOption(argc, argv, "-screenshot", std::string());
    s_Options.screenshot = screenshot.empty() ? nullptr : screenshot.c_str();
    if (const char* superSize = PlayerOptionValue(argc, argv, "-screenshot-supersize"))
        ParseFrameCount(superSize, s_Options.screenshotSuperSize);

    ZorvaInitShellRuntime();
    ZorvaPrepareRuntime(argc, argv);
    ios::NSLog("-> registered mono modules %p\n", static_cast<const void*>(s_StaticModules));
    ZorvaResetInputSwitches();
    // A closed pipe on the other end of a socket or the console must not end the player.
    std::signal(SIGPIPE, SIG_IGN);
    // Ended from outside, the player terminates as the system would end the application.
    std::signal(SIGTERM, &TerminateOnSignal);
    std::signal(SIGINT, &TerminateOnSignal);

    ZorvaRegisterAppControllerClass();
    // The player's delegate takes the controller's place, as a subclass's load hook does.
    ios::RegisterApplicationDelegateClass("PlayerAppController",
                                          []() -> ios::ApplicationDelegate* { return new PlayerAppController(); });
    ZorvaSetAppControllerClassName("PlayerAppController");
    // Without a window the player stays headless.
    bool window = false;
    PlayerOptionValue(argc, argv, "-window", &window);
    if (window && !ios::HostWindow::Open("Zorva"))
        PrintConsole("No window: the frames are not shown\n");
    s_Options.fillReadFramesOnly = !ios::HostWindow::IsOpen() && s_Options.screenshot == nullptr;
    int status = ios::ApplicationMain(argc, argv, ZorvaGetAppControllerClassName());
    ios::HostWindow::Close();
    if (!audioFile.empty() && !s_AudioFileWritten && !s_Refused)
    {
        PrintConsole("The audio output could not be written to %s\n", audioFile.c_str());
        s_Status = 1;
    }
    if (status == 0)
        status = s_Status;
    ZorvaReleaseRenderingAPI();
    // The notification centre's worker retires once its last answer is given.
    ios::UNUserNotificationCenter::Current().WaitUntilIdle();
    if (!s_Refused)
        PrintConsole("Shut down: %d thread(s) left\n", CountThreads());
    return status;
}
