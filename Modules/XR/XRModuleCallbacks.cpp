/*
 * Connects the engine's player loop, frame hooks and pause event to the callback lists that XR
 * code registers with. One hub object owns the lists; its constructor fills the loop's slots with
 * plain functions, and these forward to the hub through s_Hub, doing nothing while it is null.
 * Frame start also runs the render-thread list, after a wait on a GPU fence when a graphics device
 * exists.
 */
#include "Modules/XR/XRModuleCallbacks.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
XRModuleCallbacks* s_Hub = nullptr;

void CreateHubAtStartup(void*)
{
    XRModuleCallbacks::Get();
}

void DestroyHubAtShutdown(void*)
{
    if (s_Hub == nullptr)
        return;
    XRModuleCallbacks* hub = s_Hub;
    // Cleared before the delete, so that a forwarding function called while the hub is being
    // destroyed finds null, not a half-destroyed object.
    s_Hub = nullptr;
    ZORVA_DELETE(hub, kMemVR);
}

// Before every other XR object, so that they can join its lists as they are made, and gone after them.
RuntimeInitCallbackRegistration s_HubLifetime(&CreateHubAtStartup, &DestroyHubAtShutdown, -100);

void RunXREarlyUpdate()
{
    if (s_Hub == nullptr)
        return;
    s_Hub->xrEarlyUpdateFirst.Invoke();
    s_Hub->xrEarlyUpdate.Invoke();
}

void RunXRUpdate()
{
    if (s_Hub != nullptr)
        s_Hub->xrUpdate.Invoke();
}

void RunXRFixedUpdate()
{
    if (s_Hub != nullptr)
        s_Hub->xrFixedUpdate.Invoke();
}

void RunXRFrameStarted(int)
{
    if (s_Hub == nullptr)
        return;
    // The wait can stall the frame, so it is made only when someone is registered for it.
    if (s_Hub->renderThreadSync.GetNumRegistered() != 0)
        s_Hub->RunGPUSynchronisedList();
    s_Hub->frameStarted.Invoke();
}

void RunXRFrameComplete(int)
{
    if (s_Hub != nullptr)
        s_Hub->frameComplete.Invoke();
}

void RunXRPostPresent(int)
{
    if (s_Hub != nullptr)
        s_Hub->framePostPresent.Invoke();
}

void RelayPlayerPause(bool paused)
{
    if (s_Hub != nullptr)
        s_Hub->pauseChanged.Invoke(paused);
}

// Leaves a slot alone when something else has since taken it over.
template <class Slot, class Function> void ClearIfOurs(Slot& slot, Function function)
{
    if (slot == function)
        slot = nullptr;
}
} // namespace

XRModuleCallbacks& XRModuleCallbacks::Get()
{
    if (s_Hub == nullptr)
        s_Hub = ZORVA_NEW(XRModuleCallbacks, kMemVR)();
    return *s_Hub;
}

XRModuleCallbacks* XRModuleCallbacks::GetIfExists()
{
    return s_Hub;
}

XRModuleCallbacks::XRModuleCallbacks()
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_Initialization_XREarlyUpdate] = &RunXREarlyUpdate;
    loop.systems[kPlayerLoop_EarlyUpdate_XRUpdate] = &RunXRUpdate;
    loop.systems[kPlayerLoop_FixedUpdate_XRFixedUpdate] = &RunXRFixedUpdate;
    loop.hooks[kFrameHookXRFrameStarted] = &RunXRFrameStarted;
    loop.hooks[kFrameHookXRFrameComplete] = &RunXRFrameComplete;
    loop.hooks[kFrameHookXRPostPresent] = &RunXRPostPresent;
    CallbackArray<bool>& paused = GetModuleCallbackRecord().playerPaused;
    if (!paused.IsRegistered(&RelayPlayerPause))
        paused.Register(&RelayPlayerPause);
}

XRModuleCallbacks::~XRModuleCallbacks()
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    ClearIfOurs(loop.systems[kPlayerLoop_Initialization_XREarlyUpdate], &RunXREarlyUpdate);
    ClearIfOurs(loop.systems[kPlayerLoop_EarlyUpdate_XRUpdate], &RunXRUpdate);
    ClearIfOurs(loop.systems[kPlayerLoop_FixedUpdate_XRFixedUpdate], &RunXRFixedUpdate);
    ClearIfOurs(loop.hooks[kFrameHookXRFrameStarted], &RunXRFrameStarted);
    ClearIfOurs(loop.hooks[kFrameHookXRFrameComplete], &RunXRFrameComplete);
    ClearIfOurs(loop.hooks[kFrameHookXRPostPresent], &RunXRPostPresent);
    GetModuleCallbackRecord().playerPaused.Unregister(&RelayPlayerPause);
}

// A second call before the list runs replaces the first fence, so the wait covers the later point.
void XRModuleCallbacks::RecordGPUFence()
{
    if (!HasGfxDevice())
        return;
    m_PendingFence = GetGfxDevice().InsertCPUFence();
    m_HasPendingFence = true;
}

// Waits on the recorded fence if there is one, else on a fresh one inserted here, which covers the
// work submitted up to now. Without a device the list still runs, with no wait.
void XRModuleCallbacks::RunGPUSynchronisedList()
{
    if (HasGfxDevice())
    {
        SyncGraphicsJobsAtPoint(kGraphicsJobsSyncWaitForPresent);
        GfxDevice& device = GetGfxDevice();
        if (!m_HasPendingFence)
            m_PendingFence = device.InsertCPUFence();
        device.WaitOnCPUFence(m_PendingFence);
    }
    // Reset before the list runs, so a callback that calls RecordGPUFence keeps its fence for the
    // next run.
    m_HasPendingFence = false;
    m_PendingFence = 0;
    renderThreadSync.Invoke();
}
