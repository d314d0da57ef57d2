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

int32_t GetGfxThreadingMode();
void SetGfxThreadingMode(int32_t mode);

// Applies the renderer rules to the current mode and creates the device; on failure the mode is restored and
// the result is null.
GfxDevice* CreateGfxDevice(int32_t renderer, uint32_t clientFlags);
// The back end for a renderer, made on the calling thread, which becomes the device's owner; null when the
// renderer has no back end here.
GfxDevice* CreateRealGfxDevice(int32_t renderer);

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
