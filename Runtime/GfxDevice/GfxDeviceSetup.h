#pragma once
// Creation of the process-wide graphics device and the choice of threading mode: whether device calls run
// directly on the main thread or are recorded by a client device and replayed by a render thread. The global
// accessors through which the rest of the engine reaches the device live here.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Threads/Thread.h"

#include <cstdint>

class GfxDevice;

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    // A client in front of the real device that forwards every call at once.
    kGfxThreadingModeNonThreadedClient = 1,
    kGfxThreadingModeThreaded = 2,
    kGfxThreadingModeLegacyJobs = 3,
    kGfxThreadingModeNativeJobs = 4,
    kGfxThreadingModeSplitJobs = 5,
};

// Where the frame waits for the device's graphics jobs.
enum GraphicsJobsSyncPoint : int32_t
{
    kGraphicsJobsSyncEndOfFrame = 0,
    kGraphicsJobsSyncAfterScriptUpdate = 1,
    kGraphicsJobsSyncAfterScriptLateUpdate = 2,
    kGraphicsJobsSyncWaitForPresent = 3,
    kGraphicsJobsSyncForce = 4,
};

// The mode the boot options, the command line and the processor count ask for.
int32_t GetThreadingModeFromOptions();
// The mode a renderer can run in, given the mode asked for (OpenGL ES always runs direct).
int32_t ApplyRendererThreadingRules(int32_t renderer, int32_t mode);
// The shell's rendering-interface choice (2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal) as a renderer number.
GfxDeviceRenderer GetRendererFromRenderingInterface(int32_t shellChoice);
// The "gfx-jobs-sync" option when it names a sync point exactly, else the default.
int32_t GetGraphicsJobsSyncPointFromOptions(int32_t defaultPoint);

// The shell's side of device creation: its rendering-interface choice (0 none, 2 OpenGL ES 2, 3 OpenGL ES 3,
// 4 Metal) and the notice that graphics is initialised. Either may be null; no choice means no interface.
struct GfxDeviceShellCallbacks
{
    int32_t (*selectRenderingAPI)();
    void (*graphicsInitialized)();
};
void SetGfxDeviceShellCallbacks(const GfxDeviceShellCallbacks& callbacks);
// The shell's rendering-interface choice; 0 without one.
int32_t GetShellRenderingInterface();

// Start-up: picks the threading mode, creates the device for the shell's rendering interface, publishes it
// and prepares what renders with it. Null, with the globals untouched, when no device results.
GfxDevice* InitializeGfxDevice();
// Teardown of everything InitializeGfxDevice made; nothing when no device exists.
void DestroyGfxDevice();
void DestroyRealGfxDevice();
// The device's sync point: its default, or the "gfx-jobs-sync" option when that names one exactly.
void SetupGraphicsJobsSyncPoint(GfxDevice& device);

// Graphics-job synchronisation on the main-thread device: at `point` when it is the device's sync point,
// always for kGraphicsJobsSyncForce.
void SyncGraphicsJobsAtPoint(int32_t point);
// The recording client's variant: without completing the pending job fences and retiring GPU fences.
void SyncClientGraphicsJobs(GfxDevice& client);
void CompleteGfxDeviceJobFences();

// The next geometry-job fence number (from 0 after each synchronisation), and the CPU fence that the first
// allocation on the main thread after a synchronisation waits for. Any thread may allocate.
uint32_t AllocateGeometryJobFenceNumber();
uint32_t GetGeometryJobSyncCPUFence();

int32_t GetGfxThreadingMode();
void SetGfxThreadingMode(int32_t mode);

// Applies the renderer rules to the current mode and creates the device; on failure the mode is restored and
// the result is null.
GfxDevice* CreateGfxDevice(int32_t renderer, uint32_t clientFlags);
// The back end for a renderer, made on the calling thread, which becomes the device's owner; null when the
// renderer has no back end here.
GfxDevice* CreateRealGfxDevice(int32_t renderer);
// Tests stand their own device in for the back ends: while set, CreateRealGfxDevice asks it instead.
typedef GfxDevice* (*GfxDeviceFactory)(int32_t renderer);
void SetRealGfxDeviceFactoryForTests(GfxDeviceFactory factory);

bool HasGfxDevice();
GfxDevice* GetUncheckedGfxDevice();
void SetGfxDevice(GfxDevice* device);
GfxDevice* GetUncheckedRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
// The thread that drives the real device.
void SetGfxDeviceOwnerThread(ThreadId threadID);
bool IsGfxDeviceOwnerThread();

// The renderer of the main graphics device; kGfxRendererNull while no device exists.
GfxDeviceRenderer GetGfxDeviceRenderer();
