/*
 * Takes the engine through its life on behalf of the shell: a start in stages, one step per frame,
 * pause and resume, then a shutdown whose main part runs once. The stages build on each other,
 * from ZorvaPrepareRuntime, which clears s_Entry, through the engine without graphics and the
 * graphics device to the first scene. s_Entry carries the progress between calls: the step
 * function reads it to choose between splash frames and the full player loop, and the shutdown
 * reads it to know what to tear down.
 */
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"

#include "Runtime/Serialize/SerializedFile.h"

#include "Classes/Zorva/DisplayManager.h"
#include "Classes/iPhone_Sensors.h"
#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystemHandler.h"
#include "PlatformDependent/iPhonePlayer/DisplayList.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/2D/Common/SpriteSplashAccess.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

extern MessageIdentifier kOnApplicationPause;

namespace
{
struct EntryState
{
    // The first scene loading behind the splash screen; one reference held.
    AsyncOperation* pendingFirstScene = nullptr;
    // True once steps may run the full PlayerLoop. It is also set when there is nothing to wait
    // for, as when the load request returned no operation.
    bool firstSceneLoaded = false;
    bool pauseMessageDeferred = false;
    bool inputResetDone = false;
    bool engineStarted = false;
    bool engineShutDown = false;
    bool graphicsStarted = false;
    // The exit code of the scripts' quit request, read before the shutdown's own request clears it.
    int32_t quitExitCode = 0;
};
EntryState s_Entry;
void (*s_FrameInputHook)(int64_t inputFrame) = nullptr;

// The script runtime's command line: the program alone.
const char* s_ProgramName = "zorva";
ZorvaShellHandlers s_Handlers;
// Owned here from ZorvaStartEngineNoGraphics to ZorvaShutdownEngine. It sits outside EntryState,
// so the reset in ZorvaPrepareRuntime does not lose the pointer.
AssetCatalogFileSystemHandler* s_AssetCatalog = nullptr;

[[noreturn]] void FailStartup(const char* what)
{
    PrintConsole("   %s\n", what);
    ExitProcessAfterStartup(1);
}

// The pause entry points only warn when called from another thread.
void WarnUnlessMainThread()
{
    if (!Thread::CurrentThreadIsMainThread())
        PrintConsole("Warning: Calling ZorvaPause functions should be done on the main thread!");
}

// Gives back the one reference and nulls the pointer, so a second call does nothing.
void ReleasePendingFirstScene()
{
    if (s_Entry.pendingFirstScene != nullptr)
    {
        s_Entry.pendingFirstScene->Release();
        s_Entry.pendingFirstScene = nullptr;
    }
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
    // Only the pointer is kept, so argv has to stay valid until the script runtime has been
    // started with it.
    if (argc > 0 && argv != nullptr && argv[0] != nullptr)
        s_ProgramName = argv[0];
    PrintConsole("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'\n", "main",
                 SerializedFile::GetEngineVersionString(), "Release", "tarvik");
    ZorvaRegisterSettingsBundleDefaults();
    ReadBootOptions(GetApplicationBundlePath(), argc, argv);
    PlayerInitRuntime();
    // Has to come before the reset, which would overwrite the pointer and leak the reference.
    ReleasePendingFirstScene();
    s_Entry = EntryState();
    TimeManager::ResetInputFrameCount();
}

void ZorvaStartScriptingRuntime(const char* bundlePath)
{
    const core::string managed =
        AppendPathName(AppendPathName(core::string(bundlePath != nullptr ? bundlePath : ""), "Data"), "Managed");
    const char* const arguments[] = {s_ProgramName};
    if (!MonoManager::StartScripting(managed.c_str(), managed.c_str(), 1, arguments))
        FailStartup("TARVIK initialization failed");
}

void ZorvaStartEngineNoGraphics(const char* bundlePath)
{
    const core::string bundle(bundlePath != nullptr ? bundlePath : "");
    const core::string dataFolder = bundle + "/Data";
    ZorvaStartScriptingRuntime(bundlePath);
    s_AssetCatalog = ZORVA_NEW(AssetCatalogFileSystemHandler, kMemPermanent)("res:");
    GetVirtualFileSystem()->Mount(s_AssetCatalog);
    if (!PlayerInitEngineNoGraphics(dataFolder, bundle))
        FailStartup("engine initialization failed");
    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen != nullptr && settings != nullptr)
    {
        screen->EnableOrientationsFromPlayerSettings();
        // The setting's value 4 is automatic rotation.
        if (settings->defaultScreenOrientation == 4)
            screen->RequestOrientation(ScreenManager::kAutoRotation);
        else
            screen->RequestDefaultOrientation(settings->defaultScreenOrientation);
    }
    s_Entry.engineStarted = true;
}

void ZorvaStartEngineGraphics()
{
    // The device asks the shell which rendering interface it chose and tells it once graphics is ready.
    SetGfxDeviceShellCallbacks({s_Handlers.renderingAPI, s_Handlers.graphicsInitialized});
    // The callbacks above are copied from s_Handlers at that moment, so handlers set after this
    // function has begun would not reach the device.
    if (InitializeGfxDevice() == nullptr)
        FailStartup("gfx device intialization failed");
    // The screen manager's lower-resolution blit texture is made here once render textures exist.
    if (!PlayerInitEngineGraphics())
        FailStartup("gfx intialization failed");
    // The splash screen draws its logos from sprites.
    InstallSplashSpriteAccess();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || !settings->disableOldInputManagerSupport)
        ZorvaStartSensors();
    InitializeInput();
    s_Entry.graphicsStarted = true;
}

// Takes one of three routes. With a headset's own splash, or with no splash to play,
// firstSceneLoaded is set at once and the next step runs the full PlayerLoop. Otherwise the load
// is kept pending and ZorvaPlayerLoopStep completes it.
void ZorvaLoadFirstScene()
{
    ZorvaSendDisplayListToScripts();
    PlayerPrepareFirstScene();
    if (IVRDevice* device = GetIVRDevice(); device != nullptr && device->HasSplashScreen())
    {
        // The headset shows the splash; it loads the first scene and activates it when it ends.
        device->CreateSplashScreen();
        s_Entry.firstSceneLoaded = true;
    }
    else if (!IsSplashScreenConfigured() || GetIVRDevice() != nullptr)
    {
        PlayerLoadFirstScene(false);
        s_Entry.firstSceneLoaded = true;
    }
    else
    {
        // The scene loads while the splash screen plays and becomes active only once it closes.
        ReleasePendingFirstScene();
        s_Entry.pendingFirstScene = PlayerLoadFirstScene(true);
        if (s_Entry.pendingFirstScene != nullptr)
            s_Entry.pendingFirstScene->SetAllowSceneActivation(false);
        else
            s_Entry.firstSceneLoaded = true; // nothing to wait for: the error is logged
    }
    // The graphics device starts its frame timing here once it exists.
}

void ZorvaSendDisplayListToScripts()
{
    ScriptingManager* scripting = GetScriptingManager();
    if (scripting == nullptr)
        return;
    ScriptingMethodPtr method = CoreScriptingClasses::Get().display_RecreateDisplayList;
    ScriptingClassPtr intPtr = scripting->GetCommonClasses().intPtr;
    if (method == nullptr || intPtr == nullptr)
        return;
    // One native pointer per record of the display table, null for an empty record.
    const int32_t count = GetDisplayRecordCount();
    ScriptingArrayPtr displays = ScriptingArrayNew(intPtr, sizeof(void*), count);
    for (int32_t i = 0; i < count; ++i)
    {
        const DisplayRecord* record = GetDisplayRecord(i);
        const void* screen = record != nullptr ? record->screen : nullptr;
        // Copies the pointer value itself into the element. Index i is the same in both tables, so
        // records A, empty, B arrive as A, null, B.
        std::memcpy(ScriptingArrayElementPtr(displays, sizeof(void*), i), &screen, sizeof(screen));
    }
    ScriptingInvocation invocation(method);
    invocation.AddObject(displays);
    invocation.Invoke();
}

void ZorvaNotifyDisplaysChanged()
{
    // The new list goes first, so that script handlers of the event already see it.
    ZorvaSendDisplayListToScripts();
    if (GetScriptingManager() == nullptr)
        return;
    if (ScriptingMethodPtr method = CoreScriptingClasses::Get().display_FireDisplaysUpdated)
        ScriptingInvocation(method).Invoke();
}

void ZorvaRunPlayerLoopStep()
{
    ZorvaPlayerLoopStep(false);
}

void ZorvaRunPlayerLoopStepNoPresent()
{
    ZorvaPlayerLoopStep(true);
}

// Runs one frame in one of four states: first scene loaded, none requested, splash closing, or
// splash still playing. The quit and shutdown requests are looked at after the frame, so one made
// by a script during it takes effect in the same step.
void ZorvaPlayerLoopStep(bool noPresent)
{
    if (s_Entry.engineShutDown)
        return;
    // Splash frames too: the splash plays on the stepped clock.
    TimeManager::BeginSteppedFrame();
    SetPlayerLoopRenderingEnabled(noPresent ? 0 : 1);
    // Finalizers of collected script objects run here, on the main thread, once a frame.
    ScriptingRunPendingFinalizers();
    if (s_Entry.firstSceneLoaded)
        PlayerLoop();
    else if (s_Entry.pendingFirstScene == nullptr)
    {
        // No first scene was asked for yet: nothing to show.
    }
    else if (IsSplashScreenClosing())
    {
        AsyncOperation* firstScene = s_Entry.pendingFirstScene;
        // Activation is switched on in the first closing frame; later frames find it already
        // allowed and just wait. The splash clock stands still meanwhile, so the fade does not run
        // on while the scene is still becoming active.
        if (!firstScene->GetAllowSceneActivation())
        {
            firstScene->SetAllowSceneActivation(true);
            SetSplashScreenClockPaused(true);
        }
        GetPreloadManager().UpdatePreloading();
        // Once the load is done the same step goes on to PlayerLoop, so no extra splash frame
        // comes between; from the next step on firstSceneLoaded selects the first branch.
        if (firstScene->IsDone())
        {
            ReleasePendingFirstScene();
            s_Entry.firstSceneLoaded = true;
            SetSplashScreenClockPaused(false);
            PlayerLoop();
        }
        else
            PlayerRenderFrame(true);
    }
    else
    {
        // The splash screen still plays: loading goes on behind it.
        GetPreloadManager().UpdatePreloading();
        PlayerRenderFrame(true);
    }
    const InputManager* input = GetInputManagerPtr();
    // Quit is tested first and wins when both requests are set. Both paths bring the engine down
    // before telling the shell, so the handler runs with the engine already stopped.
    if (input != nullptr && input->GetShouldQuit())
    {
        s_Entry.quitExitCode = input->GetExitCode();
        ZorvaShutdownEngine();
        if (s_Handlers.quitApplication != nullptr)
            s_Handlers.quitApplication();
    }
    else if (input != nullptr && input->GetShouldShutdown())
    {
        ZorvaShutdownEngine();
        if (s_Handlers.destroyDisplayLink != nullptr)
            s_Handlers.destroyDisplayLink();
    }
}

void ZorvaUpdateInputForFrame()
{
    // Returning here also leaves the frame uncounted, so the hook's numbering has no gaps: after
    // ten splash frames the first input frame is still number 1.
    if (GetPlayerPause() != kPlayerRunning || !IsSplashScreenFinished())
        return;
    if (!s_Entry.inputResetDone)
    {
        ResetInputState();
        s_Entry.inputResetDone = true;
    }
    TimeManager::CountInputFrame();
    // Runs ahead of the sensors and the touches alike, so input injected by the hook belongs to
    // the frame whose number it was given.
    if (s_FrameInputHook != nullptr)
        s_FrameInputHook(TimeManager::GetInputFrameCount());
    ZorvaUpdateGyroData();
    ZorvaUpdateAccelerometerData();
    ProcessTouchFrame();
}

void ZorvaSetApplicationFocus(bool focused)
{
    SetPlayerFocus(focused, false);
}

void ZorvaReportLowMemory()
{
    PlayerLowMemory();
}

// Any value but 0 means pause. In the usual order ZorvaBeforeResignActive queues the event and
// sets the flag, then ZorvaPause(1) sends no message, clears the flag and sets the player to
// paused. Without a queued event the message goes out here, before the state changes.
void ZorvaPause(int32_t pause)
{
    WarnUnlessMainThread();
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

void ZorvaBeforeResignActive()
{
    WarnUnlessMainThread();
    // When the player is already paused, or a resume is still waiting in the queue, nothing is
    // queued and the flag stays as it was.
    if (GetPlayerPause() == kPlayerPaused || IsApplicationResumeEventQueued())
        return;
    s_Entry.pauseMessageDeferred = true;
    QueueApplicationPauseEvent();
}

void ZorvaAfterBecomeActive()
{
    WarnUnlessMainThread();
    if (GetPlayerPause() != kPlayerPaused || IsApplicationPauseEventQueued())
        return;
    s_Entry.pauseMessageDeferred = true;
    QueueApplicationResumeEvent();
}

void ZorvaProcessDeferredShellRequests()
{
    ProcessShellRequests();
}

void ZorvaShutdownEngine()
{
    // A terminate after a shutdown request finds the engine already down: quitting and the device's
    // destruction happen once.
    if (!s_Entry.engineShutDown)
    {
        // Set before the teardown begins, so a call that comes in during it skips the body.
        s_Entry.engineShutDown = true;
        ReleasePendingFirstScene();
        if (s_AssetCatalog != nullptr)
        {
            // Unmounting has to precede the delete, or the file system would keep a pointer to a
            // freed handler.
            if (GetVirtualFileSystem() != nullptr)
                GetVirtualFileSystem()->Unmount(s_AssetCatalog);
            ZORVA_DELETE(s_AssetCatalog, kMemPermanent);
            s_AssetCatalog = nullptr;
        }
        if (s_Entry.engineStarted)
        {
            PlayerQuit(true);
            ShutdownInput();
        }
        // The device tidies up in the displays' contexts, so their rendering state goes right after it.
        DestroyGfxDevice();
        ZorvaReleaseDisplaysRendering();
        SetGfxDeviceShellCallbacks({nullptr, nullptr});
    }
    // Outside the check, so it runs on every call, including one made when the engine is already
    // down.
    PlayerCleanupRuntime();
}

bool ZorvaIsEngineShutDown()
{
    return s_Entry.engineShutDown;
}

int64_t ZorvaGetInputFrameCount()
{
    return TimeManager::GetInputFrameCount();
}

int32_t ZorvaGetQuitExitCode()
{
    return s_Entry.quitExitCode;
}

void ZorvaSetFrameInputHook(void (*hook)(int64_t inputFrame))
{
    s_FrameInputHook = hook;
}

void ZorvaUseFixedFrameStep(double seconds)
{
    TimeManager::SetFrameStep(seconds);
    // Reads the step back instead of testing seconds, so the other clocks follow what TimeManager
    // really accepted. With 0.02 accepted, task delays and splash both move to the stepped clock;
    // with a step of 0 neither uses it.
    const bool stepped = TimeManager::GetFrameStep() > 0.0;
    ScriptingSetTaskDelaysOnFrameClock(stepped);
    SetSplashScreenClock(stepped ? &TimeManager::GetRealTime : nullptr);
}
