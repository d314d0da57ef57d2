#include "PlatformDependent/iPhonePlayer/EngineEntry.h"

#include "Runtime/Serialize/SerializedFile.h"

#include <cstdlib>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystemHandler.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

extern MessageIdentifier kOnApplicationPause;

namespace
{
struct EntryState
{
    bool firstSceneLoaded = false;
    bool pauseMessageDeferred = false;
    bool engineStarted = false;
    bool engineShutDown = false;
    bool graphicsStarted = false;
};
EntryState s_Entry;
ZorvaShellHandlers s_Handlers;
AssetCatalogFileSystemHandler* s_AssetCatalog = nullptr;

[[noreturn]] void FailStartup(const char* what)
{
    PrintConsole("   %s\n", what);
    // Threads the start-up began must not run on while the exit destroys the state they read.
    StopJobSystemWorkers();
    StopBatchDeleteThread();
    DestroyAsyncReadManager();
    std::exit(1);
}
} // namespace

void ZorvaSetShellHandlers(const ZorvaShellHandlers& handlers)
{
    s_Handlers = handlers;
}

void ZorvaRecordStartupTime()
{
    (void)GetElapsedRealtime();
}

void ZorvaPrepareRuntime(int argc, char** argv)
{
    int stackMarker = 0;
    Thread::SetCurrentThreadStackMarker(&stackMarker);
    PrintConsole("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'\n", "main",
                 SerializedFile::GetEngineVersionString(), "Release", "tarvik");
    ZorvaRegisterSettingsBundleDefaults();
    ReadBootOptions(GetApplicationBundlePath(), argc, argv);
    PlayerInitRuntime();
    s_Entry = EntryState();
}

void ZorvaStartScriptingRuntime()
{
    // The script runtime starts here from "<bundle>/Data/Managed" once the script bridge exists; its
    // failure prints "TARVIK initialization failed" and ends the process.
}

void ZorvaStartEngineNoGraphics(const char* bundlePath)
{
    const core::string bundle(bundlePath != nullptr ? bundlePath : "");
    const core::string dataFolder = bundle + "/Data";
    ZorvaStartScriptingRuntime();
    s_AssetCatalog = ZORVA_NEW(AssetCatalogFileSystemHandler, kMemPermanent)("res:");
    GetVirtualFileSystem()->Mount(s_AssetCatalog);
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        FailStartup("engine initialization failed");
    // Screen orientation set-up joins with the screen manager.
    s_Entry.engineStarted = true;
}

void ZorvaStartEngineGraphics()
{
    // The graphics device is created here once the device layer exists ("gfx device intialization
    // failed" on failure); until then the player runs in batch mode and renders nothing.
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    s_Entry.graphicsStarted = true;
}

void ZorvaLoadFirstScene()
{
    // Without a splash screen the first scene loads before the first step.
    PlayerLoadFirstScene(false);
    s_Entry.firstSceneLoaded = true;
}

void ZorvaRunPlayerLoopStep()
{
    ZorvaPlayerLoopStep(false);
}

void ZorvaRunPlayerLoopStepNoPresent()
{
    ZorvaPlayerLoopStep(true);
}

void ZorvaPlayerLoopStep(bool noPresent)
{
    if (s_Entry.engineShutDown)
        return;
    SetPlayerLoopRenderingEnabled(noPresent ? 0 : 1);
    if (s_Entry.firstSceneLoaded)
        PlayerLoop();
    const QuitRequest& quit = GetQuitRequest();
    if (quit.quitRequested)
    {
        ZorvaShutdownEngine();
        if (s_Handlers.quitApplication != nullptr)
            s_Handlers.quitApplication();
    }
    else if (quit.shutdownRequested)
    {
        ZorvaShutdownEngine();
        if (s_Handlers.destroyDisplayLink != nullptr)
            s_Handlers.destroyDisplayLink();
    }
}

void ZorvaSetApplicationFocus(bool focused)
{
    SetPlayerFocus(focused, false);
}

void ZorvaReportLowMemory()
{
    PlayerLowMemory();
}

void ZorvaPause(int32_t pause)
{
    if (!Thread::CurrentThreadIsMainThread())
        PrintConsole("Warning: Calling ZorvaPause functions should be done on the main thread!");
    if (!s_Entry.pauseMessageDeferred)
    {
        MessageData data;
        data.SetData(pause != 0, nullptr);
        SendMessageToEveryGameObject(kOnApplicationPause, data);
    }
    s_Entry.pauseMessageDeferred = false;
    SetPlayerPause(pause != 0 ? kPlayerPaused : kPlayerRunning, true);
    PlayerPrefs::Sync();
}

bool ZorvaIsPausedState()
{
    return GetPlayerPause() == kPlayerPaused;
}

void ZorvaShutdownEngine()
{
    // A terminate after a shutdown request finds the engine already down: quitting and the device's
    // destruction happen once.
    if (!s_Entry.engineShutDown)
    {
        s_Entry.engineShutDown = true;
        if (s_AssetCatalog != nullptr)
        {
            if (GetVirtualFileSystem() != nullptr)
                GetVirtualFileSystem()->Unmount(s_AssetCatalog);
            ZORVA_DELETE(s_AssetCatalog, kMemPermanent);
            s_AssetCatalog = nullptr;
        }
        if (s_Entry.engineStarted)
            PlayerQuit(true);
        // Display connections release their rendering state and the graphics device is destroyed here
        // once they exist.
    }
    PlayerCleanupRuntime();
}

bool ZorvaIsEngineShutDown()
{
    return s_Entry.engineShutDown;
}
