/*
 * Creates and destroys the graphics device and keeps the process-wide pointers to it. Callers work
 * through s_GfxDevice, while s_RealGfxDevice is the device that talks to the graphics API; in
 * direct mode both are the same object. Start-up turns boot options into a threading mode, the
 * shell's choice into a renderer, and lets the renderer lower the mode before the device is made.
 * Once the device exists, player-loop hooks synchronise graphics jobs at the one point the device
 * has selected.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GeometryJob.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetalBase.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/GPUFenceList.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/RenderTextureMap.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CommandLine.h"

#include <atomic>
#include <cstring>

namespace
{
BootConfigParameter<bool> s_ForceGfxDirect("force-gfx-direct", false);
BootConfigParameter<bool> s_ForceGfxST("force-gfx-st", false);
BootConfigParameter<bool> s_ForceGfxMT("force-gfx-mt", false);
BootConfigParameter<bool> s_DisableMTRendering("gfx-disable-mt-rendering", false);
// Null means the option was not given, which leaves the device's own default sync point in force.
BootConfigParameter<const char*> s_GfxJobsSync("gfx-jobs-sync", nullptr);

// The position of a name is the sync point value returned for it, so the order has to match the
// kGraphicsJobsSync constants.
const char* const kSyncPointNames[] = {"end-of-frame", "after-script-update", "after-script-late-update",
                                       "wait-for-present"};

std::atomic<int32_t> s_ThreadingMode{kGfxThreadingModeDirect};
GfxDevice* s_GfxDevice = nullptr;
GfxDevice* s_RealGfxDevice = nullptr;
// The main thread, until a render thread takes the device.
std::atomic<ThreadId> s_OwnerThread{pthread_self()};
GfxDeviceShellCallbacks s_ShellCallbacks = {};
GfxDeviceFactory s_DeviceFactoryForTests = nullptr;

// Geometry jobs allocate fence numbers on any thread; synchronisation takes them all at once.

void SyncGraphicsJobsAfterScriptUpdate()
{
    SyncGraphicsJobsAtPoint(kGraphicsJobsSyncAfterScriptUpdate);
}

void SyncGraphicsJobsAfterScriptLateUpdate()
{
    SyncGraphicsJobsAtPoint(kGraphicsJobsSyncAfterScriptLateUpdate);
}

// Steps shared by the device's and the client's synchronisation, after the pending fences.
void SyncGeometryJobsAndCallbacks(GfxDevice& device)
{
    GeometryJobTasks& tasks = GetGeometryJobTasks();
    device.SyncAllGeometryJobs(uint32_t(tasks.TakeFenceCount()));
    device.InvokeDeviceCallbacks();
    // The fence goes in last, so it comes after both the geometry synchronisation and the device
    // callbacks.
    tasks.SetCPUFence(device.InsertCPUFence());
}
} // namespace

// Set these before InitializeGfxDevice, which asks them for the rendering API and reports back
// through them when it is done.
void SetGfxDeviceShellCallbacks(const GfxDeviceShellCallbacks& callbacks)
{
    s_ShellCallbacks = callbacks;
}

// Returns null when no device could be created. The global pointers, the render texture map and
// the player-loop hooks are then left untouched.
GfxDevice* InitializeGfxDevice()
{
    // CreateGfxDevice reads this mode and adjusts it to the renderer, so it has to be stored
    // first.
    SetGfxThreadingMode(GetThreadingModeFromOptions());
    // The callbacks of the step just before the device exists.
    GetModuleCallbackRecord().gfxDeviceCreated.Invoke();
    const int32_t choice = GetShellRenderingInterface();
    const GfxDeviceRenderer renderer = GetRendererFromRenderingInterface(choice);
    // A headset loaded by the step above is asked for the adapter of the device it renders through; a failed
    // answer is remembered for the warning it gives when rendering starts. The platform offers one adapter.
    if (IVRDevice* headset = GetIVRDevice())
        headset->QueryGraphicsAdapter(intptr_t(renderer));
    GfxDevice* device = CreateGfxDevice(renderer, 0);
    if (device == nullptr)
        return nullptr;
    SetupGraphicsJobsSyncPoint(*device);
    SetGfxDevice(device);
    // The mode is read again because CreateGfxDevice may have changed it to direct.
    if (GetGfxThreadingMode() == kGfxThreadingModeDirect)
    {
        // The real device is published before the owner is set, because SetGfxDeviceOwnerThread
        // notifies only a device it can find here.
        SetRealGfxDevice(device);
        SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
    }
    RegisterInstancingSupportCallback();
    GetGraphicsCaps().FinishInitialization();
    CreateRenderTextureMap();
    // Without GPU fences there is no list, and SyncGraphicsJobsAtPoint skips its polling.
    if (GetGraphicsCaps().hasGPUFence)
        CreateGPUFenceList();
    RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_PreLateUpdate_EndGraphicsJobsAfterScriptUpdate] = &SyncGraphicsJobsAfterScriptUpdate;
    loop.systems[kPlayerLoop_PostLateUpdate_EndGraphicsJobsAfterScriptLateUpdate] =
        &SyncGraphicsJobsAfterScriptLateUpdate;
    ResolveStaticMeshVertexFormats();
    // The shell hears of it last, when the device and the tables around it are ready for use.
    if (s_ShellCallbacks.graphicsInitialized != nullptr)
        s_ShellCallbacks.graphicsInitialized();
    return device;
}

void DestroyGfxDevice()
{
    if (s_GfxDevice == nullptr)
        return;
    // Has to happen while the device still exists.
    ReleaseSkyboxGeometry();
    // The device releases its dynamic buffers as it goes.
    ClearStaticMeshVertexFormats();
    GfxDevice* device = s_GfxDevice;
    // In the direct modes the main-thread device is the real one: it goes once.
    if (s_RealGfxDevice == device)
        s_RealGfxDevice = nullptr;
    // s_GfxDevice stays set until the delete returns, so code run by the destructor can still
    // reach the device through the globals.
    ZORVA_DELETE(device, kMemGfxDevice);
    s_GfxDevice = nullptr;
    UnregisterInstancingSupportCallback();
    // Back to defaults, so a later device does not inherit this one's capabilities.
    GetGraphicsCaps() = GraphicsCaps();
    GetTextureIDMap().Clear();
    DestroyRenderTextureMap();
    DestroyGPUFenceList();
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_PreLateUpdate_EndGraphicsJobsAfterScriptUpdate] = nullptr;
    loop.systems[kPlayerLoop_PostLateUpdate_EndGraphicsJobsAfterScriptLateUpdate] = nullptr;
}

// Does nothing after DestroyGfxDevice in direct mode, which has already cleared the pointer.
// Behind a client the real device is a separate object and is deleted here.
void DestroyRealGfxDevice()
{
    if (s_RealGfxDevice == nullptr)
        return;
    ZORVA_DELETE(s_RealGfxDevice, kMemGfxDevice);
    s_RealGfxDevice = nullptr;
}

void SetupGraphicsJobsSyncPoint(GfxDevice& device)
{
    device.SetGraphicsJobsSyncPoint(GetGraphicsJobsSyncPointFromOptions(device.GetDefaultGraphicsJobsSyncPoint()));
}

// Called at several points of the frame but works only at the one the device selected. With
// after-script-update selected, the late-update hook returns at once. kGraphicsJobsSyncForce
// passes whatever the selection.
void SyncGraphicsJobsAtPoint(int32_t point)
{
    GfxDevice* device = s_GfxDevice;
    if (device == nullptr || (point != kGraphicsJobsSyncForce && point != device->GetGraphicsJobsSyncPoint()))
        return;
    // Pending jobs have to finish first, since they may still be using the dynamic buffers
    // recycled next.
    device->CompleteAllPendingJobFences();
    RecycleStandaloneDynamicBuffers();
    SyncGeometryJobsAndCallbacks(*device);
    if (GPUFenceList* fences = GetGPUFenceList())
        fences->Poll(*device);
}

// Neither waits for pending job fences nor polls the GPU fences, unlike SyncGraphicsJobsAtPoint.
// The caller has to have dealt with the job fences.
void SyncClientGraphicsJobs(GfxDevice& client)
{
    RecycleStandaloneDynamicBuffers();
    SyncGeometryJobsAndCallbacks(client);
}

void CompleteGfxDeviceJobFences()
{
    if (s_GfxDevice != nullptr)
        s_GfxDevice->CompleteAllPendingJobFences();
}

uint32_t AllocateGeometryJobFenceNumber()
{
    return uint32_t(GetGeometryJobTasks().AllocateFence(s_GfxDevice, Thread::CurrentThreadIsMainThread()));
}

uint32_t GetGeometryJobSyncCPUFence()
{
    return GetGeometryJobTasks().GetCPUFence();
}

// Dereferences without a check, so it may be called only while a device exists. HasGfxDevice and
// GetUncheckedGfxDevice serve callers that cannot be sure.
GfxDevice& GetGfxDevice()
{
    return *s_GfxDevice;
}

GfxDevice& GetRealGfxDevice()
{
    return *s_RealGfxDevice;
}

// The first matching rule wins: direct beats single-threaded, which beats multithreaded, and all
// three beat the automatic choice.
int32_t GetThreadingModeFromOptions()
{
    if (s_ForceGfxDirect.Get())
        return kGfxThreadingModeDirect;
    if (s_ForceGfxST.Get())
        return kGfxThreadingModeNonThreadedClient;
    if (s_ForceGfxMT.Get())
        return kGfxThreadingModeThreaded;
    // Batch, automated and test runs keep the client but no render thread.
    if (IsBatchmode() || IsAutomated() || IsRunningTests())
        return kGfxThreadingModeNonThreadedClient;
    // Comes after the batch test, so a batch run with this option still gets the non-threaded
    // client.
    if (s_DisableMTRendering.Get())
        return kGfxThreadingModeDirect;
    // A render thread needs a second processor to pay off: a count of 1 gives direct mode, 4 gives
    // threaded.
    return GetJobQueueProcessorCount() > 1 ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
}

// The rules run in sequence, each on the result of the one before, and the client rule at the end
// overrides them all.
int32_t ApplyRendererThreadingRules(int32_t renderer, int32_t mode)
{
    if ((renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x) &&
        (mode == kGfxThreadingModeLegacyJobs || mode == kGfxThreadingModeNativeJobs ||
         mode == kGfxThreadingModeSplitJobs))
        mode = kGfxThreadingModeThreaded;
    if (mode == kGfxThreadingModeNativeJobs)
    {
        static const int32_t kNativeJobModes[] = {4, 3, 3, 3, 3, 4, 3, 3, 4, 4, 4};
        // The table starts at renderer 13, so renderer 18 reads entry 5 and gets mode 4. Renderers
        // outside 13 to 23 fall back to legacy jobs.
        mode = renderer >= 13 && renderer <= 23 ? kNativeJobModes[renderer - 13] : kGfxThreadingModeLegacyJobs;
    }
    // Only these renderers can run behind a client.
    const uint32_t kClientRenderers = 0xE56014u;
    // Bit n of the mask stands for renderer n. Shifted by 16 the mask ends in a 1, so renderer 16
    // keeps its mode; shifted by 17 it ends in a 0, so renderer 17 becomes direct. The range test
    // comes first because a negative or too large shift is undefined.
    if (renderer < 0 || renderer > 23 || ((kClientRenderers >> renderer) & 1u) == 0)
        mode = kGfxThreadingModeDirect;
    return mode;
}

GfxDeviceRenderer GetRendererFromRenderingInterface(int32_t shellChoice)
{
    static const GfxDeviceRenderer kRenderers[] = {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererMetal};
    // Choices 2, 3 and 4 map to OpenGL ES 2.0, OpenGL ES 3.x and Metal. Anything else gives the
    // null renderer, including the 0 returned when the shell has no callback.
    return shellChoice >= 2 && shellChoice <= 4 ? kRenderers[shellChoice - 2] : kGfxRendererNull;
}

// Names have to match exactly, including case. "after-script-update" gives 1, and an unknown name
// falls back to the default like a missing one.
int32_t GetGraphicsJobsSyncPointFromOptions(int32_t defaultPoint)
{
    const char* text = s_GfxJobsSync.Get();
    if (text == nullptr)
        return defaultPoint;
    for (int32_t point = 0; point < (int32_t)(sizeof(kSyncPointNames) / sizeof(kSyncPointNames[0])); ++point)
    {
        if (strcmp(text, kSyncPointNames[point]) == 0)
            return point;
    }
    return defaultPoint;
}

int32_t GetGfxThreadingMode()
{
    // Relaxed order is enough because the mode is a value on its own and publishes no other data.
    return s_ThreadingMode.load(std::memory_order_relaxed);
}

void SetGfxThreadingMode(int32_t mode)
{
    s_ThreadingMode.store(mode, std::memory_order_relaxed);
}

int32_t GetShellRenderingInterface()
{
    return s_ShellCallbacks.selectRenderingAPI != nullptr ? s_ShellCallbacks.selectRenderingAPI() : 0;
}

// The adjusted mode is in place while the client is created. If that fails, the previous mode is
// put back, so a further attempt starts from the original request.
GfxDevice* CreateGfxDevice(int32_t renderer, uint32_t clientFlags)
{
    const int32_t previous = GetGfxThreadingMode();
    SetGfxThreadingMode(ApplyRendererThreadingRules(renderer, previous));
    GfxDevice* device = CreateClientGfxDevice(renderer, clientFlags);
    if (device == nullptr)
        SetGfxThreadingMode(previous);
    return device;
}

// Has to run on the thread that will use the device, because the caller is recorded as its owner.
// A test factory takes precedence for every renderer; without one, an unsupported renderer gives
// null.
GfxDevice* CreateRealGfxDevice(int32_t renderer)
{
    SetGfxDeviceOwnerThread(Thread::GetCurrentThreadID());
    if (s_DeviceFactoryForTests != nullptr)
        return s_DeviceFactoryForTests(renderer);
    if (renderer == kGfxRendererMetal)
        return CreateGfxDeviceMetal();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore)
        return GfxDeviceCreateGLES(renderer);
    return nullptr;
}

void SetRealGfxDeviceFactoryForTests(GfxDeviceFactory factory)
{
    s_DeviceFactoryForTests = factory;
}

bool HasGfxDevice()
{
    return s_GfxDevice != nullptr;
}

GfxDevice* GetUncheckedGfxDevice()
{
    return s_GfxDevice;
}

// Only swaps the pointer. A device stored earlier is not deleted, so the caller has to have dealt
// with it.
void SetGfxDevice(GfxDevice* device)
{
    s_GfxDevice = device;
}

GfxDevice* GetUncheckedRealGfxDevice()
{
    return s_RealGfxDevice;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealGfxDevice = device;
}

void SetGfxDeviceOwnerThread(ThreadId threadID)
{
    // Pairs with the acquire load in IsGfxDeviceOwnerThread: a thread that sees the new owner also
    // sees what was written before the handover.
    s_OwnerThread.store(threadID, std::memory_order_release);
    if (s_RealGfxDevice != nullptr)
        s_RealGfxDevice->OnOwnerThreadChanged(threadID);
}

bool IsGfxDeviceOwnerThread()
{
    return Thread::EqualsCurrentThreadID(s_OwnerThread.load(std::memory_order_acquire));
}

GfxDeviceRenderer GetGfxDeviceRenderer()
{
    return s_GfxDevice != nullptr ? s_GfxDevice->GetRenderer() : kGfxRendererNull;
}
