#pragma once
// The module callback record: 72 callback arrays in a fixed order, in static storage for the whole process,
// through which modules hear engine events. Each array is typed by the code that invokes it; positions whose
// invoker does not exist yet keep a plain signature until their subsystem types them.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>

class Object;
class Camera;
class ZorvaScene;
class GameObject;
class GenericSlowGarbageCollector;
struct MonoScriptCache;
class AwakeFromLoadQueue;
class BaseRenderer;
struct WillRenderCameraInfo;
struct CullingOutput;
struct SceneRange;
struct CameraCullingParameters;
struct ExtraVisibleLights;

struct GlobalCallbacks
{
    CallbackArray<> assetPreload0;            // 0
    CallbackArray<> didResetTime;             // 1: TimeManager::ResetTime
    CallbackArray<> openHook;                 // 2
    CallbackArray<ZorvaScene*> sceneUnloaded; // 3: scene manager
    CallbackArray<> shutdownBegin;            // 4: engine shutdown, before objects go
    CallbackArray<> didUnloadAssets;          // 5: end of an unload operation
    CallbackArray<> assetPreload6;            // 6
    CallbackArray<ZorvaScene*, AwakeFromLoadQueue*, int> beforeLoadedSceneAwake; // 7: scene loaded, not awake
    CallbackArray<ZorvaScene*, int> sceneLoadedAfterAwake;                       // 8: asset preloading
    CallbackArray<GameObject*, ZorvaScene*> gameObjectChangedScene;              // 9: scene manager (object, old scene)
    CallbackArray<GameObject*> hierarchyChanged;                                 // 10: scene manager
    CallbackArray<ZorvaScene*> batchingScene;                                    // 11: graphics batching
    CallbackArray<GenericSlowGarbageCollector*> garbageCollectionRoots;          // 12: unloading of unreferenced assets
    CallbackArray<MonoScriptCache*> scriptCacheCreated;                          // 13: a script cache was built
    CallbackArray<> levelLoaded;                                        // 14: scene loading of the preload manager
    CallbackArray<> scriptAssembliesLoaded;                             // 15: the script assemblies are open
    CallbackArray<> unused16;                                           // 16
    CallbackArray<> initializedEngine;                                  // 17: no-graphics engine start-up
    CallbackArray<> gfxDeviceCreated;                                   // 18
    CallbackArray<> initializedEngineGraphics;                          // 19
    CallbackArray<> afterEngineGraphicsInitialized;                     // 20: end of the player's graphics start
    CallbackArray<> graphicsCapsInitialized;                            // 21: the graphics capabilities are final
    CallbackArray<> unused22;                                           // 22
    CallbackArray<> beforeCleanupEngineGraphics;                        // 23
    CallbackArray<> cleanupEngineGraphics;                              // 24
    CallbackArray<> afterCleanupEngineGraphics;                         // 25
    CallbackArray<> beforeDomainUnload;                                 // 26
    CallbackArray<> hooks27;                                            // 27
    CallbackArray<> hooks28;                                            // 28
    CallbackArray<> scriptingBackendEvent;                              // 29
    CallbackArray<> hooks30;                                            // 30
    CallbackArray<> unused31;                                           // 31
    CallbackArray<> cacheClearing;                                      // 32: modules empty their caches
    CallbackArray<> audioConfigurationChanged;                          // 33
    // 34: analytics session changes (state, session id, elapsed milliseconds, session count, reason).
    CallbackArray<int, uint64_t, uint64_t, uint64_t, int> analyticsSessionState;
    CallbackArray<bool> playerPaused;                                   // 35: pausing and resuming the player
    CallbackArray<> hooks36;                                            // 36
    CallbackArray<> lowMemory;                                          // 37: the low-memory warning
    CallbackArray<> playerShutdown;                                     // 38: engine shutdown (before quit)
    CallbackArray<> hooks39;                                            // 39
    CallbackArray<> hooks40;                                            // 40
    CallbackArray<> hooks41;                                            // 41
    CallbackArray<> hooks42;                                            // 42
    CallbackArray<> exitPlayMode;                                       // 43
    CallbackArray<> beforeFirstSceneLoad;                               // 44: loading of the first scene
    CallbackArray<Camera*> beginCameraRender;                           // 45
    CallbackArray<Camera*> standaloneCameraRender;                      // 46
    CallbackArray<Camera*, int> shadowCulling;                          // 47
    CallbackArray<Camera*, int, void*> cameraEvents[16];                // 48 to 63: by camera event number
    ThreadSafeCallbackArray<const LogEntry&, LogType, bool> logMessage; // 64: every posted entry, any thread
    CallbackArray<ZorvaScene*, ZorvaScene*> activeSceneChanged;         // 65: scene manager (previous, new)
    CallbackArray<ZorvaScene*, ZorvaScene*> scenesMerged;               // 66: scene manager (source, destination)
    CallbackArray<int, int, int, int, int> batchedRendererGroups;       // 67
    CallbackArray<> lightingChanged;                                    // 68
    CallbackArray<int> assetPreload69;                                  // 69
    CallbackArray<> hooks70;                                            // 70
    CallbackArray<int> gfxDeviceEvent;                                  // 71: creation of the graphics device

    // Arrays of the camera code after the 72 positions.
    // A camera's scene culling is done: the visible lists of every scene range, and the ranges.
    CallbackArray<const CullingOutput&, const SceneRange*> afterCulling;
    // Visible renderers of one type (by renderer type number) before their nodes are prepared.
    CallbackArray<BaseRenderer* const*, size_t, const WillRenderCameraInfo&> willRender[16];
    // A light-probe asset was transferred or its real-time coefficients changed.
    CallbackArray<> probeDataChanged;
    // A camera's light culling, once for spot (0) and once for point lights (2): modules append visible lights of
    // their own, whose shared records they keep alive until the camera's culling has finished.
    CallbackArray<int32_t, const CameraCullingParameters&, ExtraVisibleLights&> lightCulling;
};

GlobalCallbacks& GetModuleCallbackRecord();

// Modules join at start-up; invoked with no argument once scripting is ready (the script domain with its
// assemblies and class tables), at the end of the script assembly manager's after-load step.
CallbackArray<>& GetScriptingReadyCallbacks();
