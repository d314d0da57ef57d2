// The player program: the shell's entry steps in the order the application delegate runs them, then one
// player-loop step per frame until the engine asks to quit or the frame limit is reached.
//
//   zorva-player [-bundle <folder>] [-assetbundle <file>] [-frames N] [-batchmode] [-screenshot <file>]
//                [boot options...]
//
// The application bundle is the folder given with "-bundle", else the executable's folder. An asset bundle
// given with "-assetbundle" is loaded after the first scene, each of its assets loaded by name and listed,
// and the bundle unloaded again. The player draws with the rendering interface the build settings ask for
// and presents every frame; "-batchmode" runs the frames without rendering. "-screenshot" writes the back
// buffer after the last frame as a PNG file.

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleUtility.h"
#include "Classes/MainDisplayGLES.h"
#include "Classes/RenderingAPISelection.h"
#include "Classes/ScreenshotPNG.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
bool s_Running = true;
bool s_GraphicsReady = false;

void StopFrames()
{
    s_Running = false;
}

void GraphicsInitialized()
{
    s_GraphicsReady = true;
}

const char* FindOption(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (StrICmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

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

// Threads of this process still alive (the shutdown leaves only the main thread). The script runtime's
// collector keeps its marker threads for the life of the process: they are not the engine's.
int CountThreads()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
        {
            if (entry->d_name[0] == '.')
                continue;
            char name[32] = {};
            const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
            if (FILE* comm = std::fopen(path.c_str(), "r"))
            {
                if (std::fgets(name, sizeof(name), comm) == nullptr)
                    name[0] = 0;
                std::fclose(comm);
            }
            if (std::strncmp(name, "GC-marker", 9) != 0)
                ++count;
        }
        closedir(tasks);
    }
    return count;
}

// A frame count is a non-negative decimal integer, nothing else: "abc" or "1e3" must not run some other
// number of frames.
bool ParseFrameCount(const char* text, long& frames)
{
    if (text == nullptr || *text == 0)
        return false;
    for (const char* c = text; *c != 0; ++c)
        if (*c < '0' || *c > '9')
            return false;
    errno = 0;
    frames = std::strtol(text, nullptr, 10);
    return errno == 0;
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
} // namespace

int main(int argc, char** argv)
{
    ZorvaRecordStartupTime();

    char executableFolder[PATH_MAX];
    char bundleFolder[PATH_MAX];
    HostFolders folders;
    folders.bundle = FindOption(argc, argv, "-bundle");
    // The virtual file system resolves relative paths against its own current folder (the data folder once
    // the player starts), so the bundle is kept as an absolute path.
    if (folders.bundle != nullptr && realpath(folders.bundle, bundleFolder) != nullptr)
        folders.bundle = bundleFolder;
    if (folders.bundle == nullptr)
        folders.bundle = ExecutableFolder(executableFolder);
    if (!SetHostFolders(folders))
    {
        PrintConsole("The bundle folder path is too long: %s\n", folders.bundle);
        return 1;
    }
    const char* frameText = FindOption(argc, argv, "-frames");
    long frameLimit = -1;
    const bool framesWithoutCount = argc > 1 && StrICmp(argv[argc - 1], "-frames") == 0;
    if (framesWithoutCount || (frameText != nullptr && !ParseFrameCount(frameText, frameLimit)))
    {
        frameText = frameText != nullptr ? frameText : "";
        std::fprintf(stderr, "usage: zorva-player [-bundle <folder>] [-frames N] [-batchmode] [-screenshot <file>] "
                             "[boot options...]\n"
                             "  -frames takes a non-negative whole number, not \"%s\"\n",
                     frameText);
        return 2;
    }

    ZorvaPrepareRuntime(argc, argv);
    // A closed pipe on the other end of a socket or the console must not end the player.
    std::signal(SIGPIPE, SIG_IGN);

    ZorvaShellHandlers handlers;
    handlers.quitApplication = &StopFrames;
    handlers.destroyDisplayLink = &StopFrames;
    handlers.renderingAPI = &ZorvaSelectedRenderingAPI;
    handlers.graphicsInitialized = &GraphicsInitialized;
    ZorvaSetShellHandlers(handlers);

    ZorvaStartEngineNoGraphics(GetApplicationBundlePath());
    // The build settings are read by now: they name the interfaces to try.
    ZorvaSelectRenderingAPI();
    ZorvaStartEngineGraphics();
    ZorvaLoadFirstScene();
    ZorvaSetApplicationFocus(true);
    PrintConsole("Scene loaded: %d game objects, %d objects\n", CountLiveObjects(TypeOf<GameObject>()),
                 CountLiveObjects(TypeOf<Object>()));
    if (const char* assetBundle = FindOption(argc, argv, "-assetbundle"))
        ShowAssetBundle(assetBundle);

    long frames = 0;
    while (s_Running && (frameLimit < 0 || frames < frameLimit))
    {
        // One repaint: the requests scripts left, then the frame's input and the step.
        ZorvaProcessDeferredShellRequests();
        ZorvaUpdateInputForFrame();
        ZorvaRunPlayerLoopStep();
        ++frames;
    }
    PrintConsole("Ran %ld frames\n", frames);
    // The headless display counts what reached it.
    PrintConsole("Presented %llu frames\n",
                 static_cast<unsigned long long>(ZorvaGetMainDisplaySurfaceGLES().presentedFrames));
    const char* screenshot = FindOption(argc, argv, "-screenshot");
    int status = 0;
    if (screenshot != nullptr && (!s_GraphicsReady || !ZorvaWriteScreenshotPNG(screenshot)))
    {
        PrintConsole("The screenshot could not be written to %s\n", screenshot);
        status = 1;
    }
    ZorvaShutdownEngine();
    ZorvaReleaseRenderingAPI();
    PrintConsole("Shut down: %d thread(s) left\n", CountThreads());
    return status;
}
