/*
 * Brings the player up and takes it down again, with the shell calling one step after another on
 * the main thread. PlayerInitRuntime sets up memory and the virtual file system, the two engine
 * steps load the managers from the data folder, and PlayerLoadFirstScene then starts the first
 * scene of the build. PlayerQuit asks the scripts first and, unless refused, tears the engine
 * down; PlayerCleanupRuntime ends what PlayerInitRuntime began. The steps share little state:
 * whether the runtime is up, whether the first scene has been prepared, and the chosen start
 * scene.
 */
#include "Runtime/Misc/PlayerStartup.h"
#include "Runtime/Graphics/SplashScreen.h"

#include <cstdio>
#include <sys/stat.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/GfxDevice/DynamicScaleManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/DebuggerWait.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

MessageIdentifier kOnApplicationPause("OnApplicationPause", MessageIdentifier::kSendToScripts, nullptr, "bool");
MessageIdentifier kOnApplicationFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts, nullptr, "bool");
// Has no parameter type, unlike the two above, so NotifyPlayerQuit sends it with an empty
// MessageData.
MessageIdentifier kOnApplicationQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);

namespace
{
// Makes PlayerInitRuntime and PlayerCleanupRuntime harmless to repeat. It is a plain bool without
// locking, so both belong on one thread.
bool s_RuntimeInitialized = false;
// The developer's start scene (PlayerSetStartSceneName); empty for build index 0.
core::string s_StartSceneName(kMemString);

// Relative names: they are found through the current directory that PlayerInitEngineNoGraphics
// sets.
const char* const kGlobalManagersFile = "globalgamemanagers";
const char* const kGlobalManagersPreloadFile = "globalgamemanagers.assets";
// Every global manager slot.
const uint32_t kAllGlobalManagerSlots = (1u << ManagerContext::kGlobalManagerCount) - 1;

// Gives the unloading function the signature that SetUnloadUnusedAssetsFunction takes. It is
// registered at the end of the start without graphics and withdrawn in PlayerQuit before the
// engine is cleaned up.
void UnloadUnusedAssetsForScenes(bool first, bool includeNonPersistentRoots)
{
    UnloadUnusedAssetsImmediate(first, includeNonPersistentRoots);
}

// True for a regular file only: a directory, a missing path or a failed stat gives false.
bool FileExists(const core::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
} // namespace

bool IsPlayerRuntimeInitialized()
{
    return s_RuntimeInitialized;
}

void PlayerInitRuntime()
{
    if (s_RuntimeInitialized)
        return;
    (void)Thread::GetMainThreadID();
    // Set before the steps below, so a nested call from one of the callbacks returns at once
    // instead of starting over.
    s_RuntimeInitialized = true;
    GetMemoryManager().EnsureMainThreadInitialized();
    CreateVirtualFileSystem();
    RuntimeInitCallbacks::ExecuteInitializations();
}

void RegisterBuiltinResourcePaths(const core::string& applicationContentsPath)
{
    PersistentManager& persistent = GetPersistentManager();
    persistent.SetPathRedirect("library/zorva default resources",
                               applicationContentsPath + "/Data/zorva default resources");
    // The redirect is keyed by the lowered name, while its target keeps the original case for file
    // systems that tell cases apart. Here only the R changes, giving
    // "resources/zorva_builtin_extra". The target is relative and so lies under the data folder.
    const char* const extra = "Resources/zorva_builtin_extra";
    char lowered[64];
    size_t i = 0;
    // Stops at 63 characters at the latest, which leaves room for the terminator; the 29
    // characters of this name fit.
    for (; extra[i] != 0 && i + 1 < sizeof(lowered); ++i)
        lowered[i] = (extra[i] >= 'A' && extra[i] <= 'Z') ? static_cast<char>(extra[i] - 'A' + 'a') : extra[i];
    lowered[i] = 0;
    persistent.SetPathRedirect(lowered, extra);
}

bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationContentsPath)
{
    WaitForNativeDebugger();
    // Every relative path of the player data is read against this folder.
    bool changed = false;
    GetVirtualFileSystem()->SetCurrentDirectory(dataFolder.c_str(), &changed);
    if (!changed)
    {
        PrintConsole("PlayerInitEngineNoGraphics: the data folder cannot be the current directory\n");
        return false;
    }
    // The redirects registered next are stored in this manager, so it has to exist first.
    CreatePersistentManager();
    RegisterBuiltinResourcePaths(applicationContentsPath);
    if (!InitializeEngine())
    {
        PrintConsole("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // The asynchronous-read thread belongs to the engine's services; started here until the engine's
    // own initialisation starts it.
    if (GetAsyncReadManager() == nullptr)
        CreateAsyncReadManager();
    const core::string archive = dataFolder + "/data.zorva3d";
    // The archive is optional. Without it the start goes on with the loose files of the folder.
    if (FileExists(archive))
        GetVirtualFileSystem()->InstallPlayerDataArchive(dataFolder.c_str(), archive.c_str());
    if (!FileExists(dataFolder + "/" + kGlobalManagersFile))
    {
        PrintConsole("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }
    // The settings managers first: the rest of the start-up reads them.
    const core::string error = LoadGlobalManagersEarly(kGlobalManagersFile);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    // Started after the checks above, so a start that fails on them leaves no delete thread
    // running.
    StartBatchDeleteThread();
    SetUnloadUnusedAssetsFunction(&UnloadUnusedAssetsForScenes);
    GetModuleCallbackRecord().initializedEngine.Invoke();
    return true;
}

// Relies on PlayerInitEngineNoGraphics having succeeded, since the manager files are opened by
// relative name and the engine services must exist. The splash screen comes after the managers
// because it reads the player settings.
bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        PrintConsole("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    EnsureDynamicScaleManager();
    WaitForManagedDebugger();
    // The GPU-support verdict and sRGB write join with the graphics device layer.
    const core::string error =
        LoadGlobalManagers(kGlobalManagersFile, kGlobalManagersPreloadFile, kAllGlobalManagerSlots);
    if (!error.empty())
    {
        PrintConsole("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    SetShaderTimeParameters(-1.0f);
    // The splash screen plays while the first scene loads, as the player settings just read ask.
    ResetSplashScreen();
    InstallSplashScreen();
    GetModuleCallbackRecord().afterEngineGraphicsInitialized.Invoke();
    return true;
}

void PlayerSetStartSceneName(const core::string& name)
{
    s_StartSceneName = name;
}

namespace
{
// Lets the shell prepare the first scene ahead of time without it being done twice:
// PlayerPrepareFirstScene sets it and PlayerLoadFirstScene clears it.
bool s_FirstScenePrepared = false;
}

void PlayerPrepareFirstScene()
{
    if (s_FirstScenePrepared)
        return;
    // The empty scene comes first, so the callbacks already find an active scene.
    GetSceneManager().CreateAndActivateEmptyScene();
    GetModuleCallbackRecord().beforeFirstSceneLoad.Invoke();
    s_FirstScenePrepared = true;
}

// A null answer does not tell success from failure: a finished synchronous load gives null, and so
// does a build without scenes, which also logs an error.
AsyncOperation* PlayerLoadFirstScene(bool async)
{
    RuntimeSceneManager& scenes = GetSceneManager();
    PlayerPrepareFirstScene();
    // Cleared even when the load fails below, so the next call prepares again.
    s_FirstScenePrepared = false;
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);
    BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr || build->GetSceneCount() == 0)
    {
        ErrorString("The first scene could not be loaded: the build lists no scene");
        return nullptr;
    }
    int index = 0;
    if (!s_StartSceneName.empty())
    {
        index = build->GetSceneIndex(s_StartSceneName.c_str());
        if (index < 0)
        {
            ErrorStringMsg("The start scene '%s' is not in the build: the first scene is loaded",
                           s_StartSceneName.c_str());
            index = 0;
        }
    }
    // The file names follow from the build index: index 3 gives "level3" and
    // "sharedassets3.assets".
    SceneLoadSource source;
    source.scenePath = build->GetScenePathAt(index);
    source.levelFileName = Format("level%d", index);
    source.sharedAssetsFileName = Format("sharedassets%d.assets", index);
    source.buildIndex = index;
    LoadSceneOperation* operation = scenes.StartSceneLoad(source, RuntimeSceneManager::kLoadFirstScene, 0, !async);
    if (async)
        return operation;
    // Waits for all pending operations, not just this one. The reference held here keeps the
    // operation alive until then, and it is given back because no caller receives it.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    operation->Release();
    return nullptr;
}

// Answers whether quitting may go on. The quit request is entered first, so that a refusal has
// something to cancel, and OnApplicationQuit reaches the objects before the scripts are asked,
// hence also when they then refuse.
bool NotifyPlayerQuit(bool forceQuit)
{
    if (GetPlayerSettingsPtr() == nullptr)
        return true;
    if (InputManager* requests = GetInputManagerPtr())
        requests->RequestQuit(0);
    MessageData data;
    SendMessageToEveryGameObject(kOnApplicationQuit, data);
    // The scripts are asked only while scripting is up and the core module has the question.
    const CoreScriptingClasses* scripts =
        GetMonoManager() != nullptr && CoreScriptingClasses::IsBuilt() ? &CoreScriptingClasses::Get() : nullptr;
    // Fetched again, because the message just sent has run script code since the first lookup.
    InputManager* input = GetInputManagerPtr();
    // The order of the conditions matters: the question is put to the scripts even when forceQuit
    // is set, but then their refusal cancels nothing.
    if (scripts != nullptr && scripts->application_Internal_ApplicationWantsToQuit != nullptr &&
        !Invoke_Application_Internal_ApplicationWantsToQuit() && !forceQuit && input != nullptr)
        input->CancelQuit();
    // A cancelled request shows as neither flag being set. Application_Internal_ApplicationQuit
    // below is then not reached.
    if (!forceQuit && input != nullptr && !input->GetShouldShutdown() && !input->GetShouldQuit())
        return false;
    if (scripts != nullptr && scripts->application_Internal_ApplicationQuit != nullptr)
        Invoke_Application_Internal_ApplicationQuit();
    return true;
}

namespace
{
// A device on a render thread of its own has run every command issued so far: those of the last frames schedule
// jobs and read the subsystems that quitting is about to destroy.
void WaitForRenderThread()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // The fence goes in behind the commands issued so far, so once it has passed they have run.
    device.WaitOnCPUFence(device.InsertCPUFence());
}
} // namespace

// Pauses during the questions and sets the running state again after a refusal. Once accepted, the
// teardown order matters, because later steps remove services that earlier ones may still use.
bool PlayerQuit(bool forceQuit)
{
    SetPlayerPauseState(kPlayerPaused);
    if (!NotifyPlayerQuit(forceQuit))
    {
        SetPlayerPauseState(kPlayerRunning);
        return false;
    }
    WaitForRenderThread();
    // Before-quit listeners; the player loop goes back to its default loop here.
    GetModuleCallbackRecord().playerShutdown.Invoke();
    // Loading stops before the scenes it was filling are released.
    DestroyPreloadManager();
    if (RuntimeSceneManager* scenes = GetSceneManagerPtr())
        scenes->ReleaseLoadingScenes();
    // Preferences are written while the engine is still up.
    PlayerPrefs::Sync();
    SetUnloadUnusedAssetsFunction(nullptr);
    CleanupEngine();
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    // The scripting layer shuts down before the job system it may still use.
    CleanupScripting();
    // Waits a second time, since the cleanup above may have issued new commands that need the job
    // system. If the device is gone by now, this returns at once.
    WaitForRenderThread();
    DestroyJobSystem();
    return true;
}

void PlayerCleanupRuntime()
{
    if (!s_RuntimeInitialized)
        return;
    s_RuntimeInitialized = false;
    RuntimeInitCallbacks::ExecuteCleanups();
    // The current directory is reset while the file system still exists, before it is destroyed.
    if (GetVirtualFileSystem() != nullptr)
        GetVirtualFileSystem()->SetCurrentDirectory("");
    DestroyVirtualFileSystem();
    CleanupPlayerLoop();
    CleanupLogHandlers();
    // The memory manager comes last, as the steps above still free memory through it.
    MemoryManager& memory = GetMemoryManager();
    memory.FrameUpdate(true);
    memory.ThreadCleanup();
}
