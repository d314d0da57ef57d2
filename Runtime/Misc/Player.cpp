/*
 * Supplies the player loop with its engine-side steps, and draws and presents the frame.
 * InitPlayerLoopCallbacks puts the functions of kCoreBindings into the loop's table, from which
 * the loop can call them; several look up a manager and skip their work without it. Drawing and
 * presenting are separate steps joined by s_Frame: PlayerRenderFrame draws and marks a frame as
 * waiting, PlayerPresentFrame shows it and clears the mark. The present mode, or a device that
 * presents outside the loop, decides which function takes the second step.
 */
#include "Runtime/Misc/Player.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ReflectionProbes.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Export/ShellEvents.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/BeforeRenderStep.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/PluginMessageQueue.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

namespace
{
// State that outlives a single step: the loop functions and the public getters and setters below
// all work on the one instance, s_Frame.
struct FrameFlags
{
    int32_t renderingEnabled = 1;
    // Raised by PlayerRenderFrame once a frame is drawn and lowered by PlayerPresentFrame; it
    // keeps the delayed presents from showing a frame twice.
    int32_t frameWaitingForPresent = 0;
    // With 1 the frame is presented by PresentAfterDraw in the same pass of the loop; with 0 it
    // waits for PresentBeforeUpdate in the next one. Any other value matches neither test.
    int32_t presentMode = 1;
    int32_t targetFrameRate = -1;
    TargetFrameRateListener frameRateListener = nullptr;
    // The input manager's text-field flag at the start of the frame.
    uint8_t textInputActiveAtFrameStart = 0;
};
FrameFlags s_Frame;

// An empty hook is skipped, so optional subsystems need not be present. Hooks that are not tied to
// a display get index 0. The slot must be a valid index into the hook array.
void CallHook(int slot, int displayIndex = 0)
{
    if (PlayerFrameHook hook = GetPlayerLoopCallbacks().hooks[slot])
        hook(displayIndex);
}

bool Rendering()
{
    return s_Frame.renderingEnabled != 0;
}

// Gives a system a callable function although there is no work for it here, which differs from
// leaving its table entry null.
void DoNothing() {}

// Motion-vector history of the cameras joins here with the render manager. The shaders' time values follow the
// frame's time.
void PlayerUpdateTime()
{
    if (TimeManager* time = GetTimeManagerPtr())
        time->Update();
    SetShaderTimeParameters(-1.0f);
}

// The kind selects which group of delayed calls is run. The cast is unchecked, so the manager in
// this slot has to be a DelayedCallManager.
void RunDelayedCalls(int32_t kind)
{
    if (Object* manager = GetManagerBySlot(ManagerContext::kDelayedCallManager))
        static_cast<DelayedCallManager*>(manager)->Update(kind);
}

void ScriptRunDelayedStartupFrame()
{
    RunDelayedCalls(DelayedCallManager::kRunStartupFrame);
}

void ScriptRunDelayedFixedFrameRate()
{
    if (IsWorldPlayingThisFrame())
        RunDelayedCalls(DelayedCallManager::kRunFixedFrameRate);
}

// Bound to two systems, one in Update and one in PostLateUpdate, so a loop that runs both gives
// these delayed calls two chances a frame.
void ScriptRunDelayedDynamicFrameRate()
{
    RunDelayedCalls(DelayedCallManager::kRunDynamicFrameRate);
}

// Work that other threads handed to the main thread's script synchronization context; only while
// scripting runs.
void ScriptRunDelayedTasks()
{
    if (GetMonoManager() != nullptr && CoreScriptingClasses::IsBuilt())
        Invoke_ZorvaSynchronizationContext_ExecuteTasks();
}

// Mouse messages reach the objects under the pointer only while the world plays and the build uses them;
// cameras rendering into textures take no part.
void SendMouseEvents()
{
    if (!IsWorldPlayingThisFrame() || GetMonoManager() == nullptr || !CoreScriptingClasses::IsBuilt())
        return;
    // Missing build settings count as a build that does not use mouse events.
    const BuildSettings* settings = GetBuildSettingsPtr();
    if (settings != nullptr && settings->usesOnMouseEvents)
        Invoke_SendMouseEvents_DoSendMouseEvents(1);
}

void UpdateInputManager()
{
    if (!IsWorldPlayingThisFrame())
        return;
    if (InputManager* input = GetInputManagerPtr())
        input->ProcessInput();
}

void CheckTexFieldInput()
{
    const InputManager* input = GetInputManagerPtr();
    // Kept for ResetInputAxis, which compares it with the flag later in the frame. Without an
    // input manager it is stored as 0.
    s_Frame.textInputActiveAtFrameStart = input != nullptr && input->GetTextFieldInput() ? 1 : 0;
}

// Typing into a field that became active during the frame must not also move the axes.
void ResetInputAxis()
{
    InputManager* input = GetInputManagerPtr();
    // If the flag was 0 at the check and a field is active now, the axes are reset. If it was
    // already 1, the field was active before and the axes are left alone.
    if (input != nullptr && input->GetTextFieldInput() && s_Frame.textInputActiveAtFrameStart == 0)
        input->ResetInputAxes();
}

void InputEndFrame()
{
    if (InputManager* input = GetInputManagerPtr())
        input->EndFrame();
}

void GUIClearEvents()
{
    GetEventQueue().ClearEvents();
}

void UpdateResolution()
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ApplyRequestedResolution();
}

// The renderer scene's frame ends: renderers no camera saw become invisible.
void RendererNotifyInvisible()
{
    // A paused player skips this, so renderers do not turn invisible merely because no camera drew
    // them during the pause.
    if (GetPlayerPause() != kPlayerPaused)
        GetRendererScene().EndFrame();
}

// Applies the last streaming job's mip changes and measures the next slice of renderers.
void UpdateTextureStreamingManager()
{
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
        streaming->Update();
}

void ClearImmediateRenderers()
{
    // Intermediate renderers are held both by the renderer scene and by the cameras, so both
    // places have to be emptied.
    GetRendererScene().ClearIntermediateRenderers();
    ClearAllCameraIntermediateRenderers();
}

void PlayerCleanupCachedData()
{
    CallHook(kFrameHookTextCleanupCachedData);
}

void ScriptRunBehaviourFixedUpdate()
{
    // Fixed updates test for a playing world here, while the normal and late updates below go
    // straight to their managers.
    if (IsWorldPlayingThisFrame())
        GetFixedBehaviourManager().Update();
}

void ScriptRunBehaviourUpdate()
{
    GetBehaviourManager().Update();
}

void ScriptRunBehaviourLateUpdate()
{
    GetLateBehaviourManager().Update();
}

void PlayerSendFrameStarted()
{
    // The order counts: kFrameHookBeforeRender, which InitPlayerLoopCallbacks points at
    // InvokeOnBeforeRenderHook, comes last, so its callbacks run after the input hook has
    // finished.
    CallHook(kFrameHookXRFrameStarted);
    CallHook(kFrameHookUnused);
    CallHook(kFrameHookInputBeforeRender);
    CallHook(kFrameHookBeforeRender);
}

void PlayerUpdateCanvases()
{
    CallHook(kFrameHookUpdateCanvases);
    CallHook(kFrameHookUpdateCanvasesSecond);
}

void PlayerEmitCanvasGeometry()
{
    CallHook(kFrameHookEmitCanvasGeometryMode2);
    CallHook(kFrameHookEmitCanvasGeometryMode1);
}

void PresentBeforeUpdate()
{
    // In mode 0 this shows the frame drawn in the previous pass. PresentAfterDraw has already
    // ended that frame on the device, so only the present is left. On the first pass nothing is
    // waiting and the call is skipped.
    if (!IsBatchmode() && s_Frame.presentMode == 0 && s_Frame.frameWaitingForPresent != 0)
        PlayerPresentFrame();
}

void FinishFrameRendering()
{
    // Passing false leaves the device's frame open and unpresented; PresentAfterDraw or
    // PlayerPresentOutsidePlayerLoop closes it later. The maintenance after it also runs when
    // drawing is disabled or in batch mode.
    if (Rendering() && !IsBatchmode())
        PlayerRenderFrame(false);
    // Once the frame has drawn, the temporary textures and buffers it did not use age by a frame.
    RenderBufferManagerFrameMaintenance();
}

void PlayerSendFrameComplete()
{
    // Disabling rendering also holds back the end-of-frame delayed calls, not just the hook. Batch
    // mode does not.
    if (!Rendering())
        return;
    RunDelayedCalls(DelayedCallManager::kEndOfFrame);
    CallHook(kFrameHookXRFrameComplete);
}

bool DevicePresentsOutsidePlayerLoop()
{
    // The device is asked only if there is one; without a device the answer is false and the
    // in-loop rules apply.
    return HasGfxDevice() && GetGfxDevice().PresentsOutsidePlayerLoop();
}

void PresentAfterDraw()
{
    // For a device that presents outside the loop, the frame stays open and marked as waiting, to
    // be finished by PlayerPresentOutsidePlayerLoop.
    if (!Rendering() || IsBatchmode() || DevicePresentsOutsidePlayerLoop())
        return;
    // The frame must be ended before it is presented. The check is needed because
    // PlayerRenderFrame returns without beginning a frame when the device is in an invalid state.
    if (HasGfxDevice() && GetGfxDevice().GetFrameStats().IsInsideFrame())
        GetGfxDevice().EndFrame();
    // In mode 0 the work stops here with the frame ended but still waiting, and
    // PresentBeforeUpdate takes it from there.
    if (s_Frame.presentMode == 1)
        PlayerPresentFrame();
}

// Intermediate renderers of the render manager's lists are cleared here once the render manager exists.
void BatchModeUpdate()
{
    // FinishFrameRendering draws nothing in batch mode, so the graphics-job sync at the end of
    // PlayerRenderFrame is not reached; this step makes it instead.
    if (Rendering() && IsBatchmode())
        SyncGraphicsJobsAtPoint(kGraphicsJobsSyncEndOfFrame);
}

void ResetDeviceFrameStats()
{
    if (HasGfxDevice())
        GetGfxDevice().ResetFrameStats();
}

void ResetFrameStatsAfterPresent()
{
    // The statistics are cleared after the present they belong to. In mode 0 that is after the
    // delayed present early in the next pass; mode 1 leaves it to ProfilerEndFrame, and a device
    // presenting outside the loop is reset by PlayerPresentOutsidePlayerLoop.
    if (s_Frame.presentMode == 0 && !DevicePresentsOutsidePlayerLoop())
        ResetDeviceFrameStats();
}

void ProfilerEndFrame()
{
    if (s_Frame.presentMode == 1 && !DevicePresentsOutsidePlayerLoop())
        ResetDeviceFrameStats();
}

void PlayerSendFramePostPresent()
{
    if (Rendering())
        CallHook(kFrameHookXRPostPresent);
}

void ExecuteMainThreadJobs()
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
}

void MemoryFrameMaintenance()
{
    GetMemoryManager().FrameUpdate(false);
}

// Pairs a loop system's table index with its function. Because the index is stored with each row,
// the order of rows in kCoreBindings does not set the order of execution.
struct CoreBinding
{
    PlayerLoopSystem system;
    PlayerLoopFunction function;
};

// The core systems whose work exists in the engine today. The others stay empty until the subsystem
// they forward to lands: the renderer update, script methods, shaders and device
// statistics.
const CoreBinding kCoreBindings[] = {
    {kPlayerLoop_Initialization_PlayerUpdateTime, &PlayerUpdateTime},
    {kPlayerLoop_Initialization_AsyncUploadTimeSlicedUpdate, &AsyncUploadTimeSlicedUpdate},
    {kPlayerLoop_EarlyUpdate_GpuTimestamp, &DoNothing},
    {kPlayerLoop_EarlyUpdate_ClearLines, &DoNothing},
    {kPlayerLoop_EarlyUpdate_ExecuteMainThreadJobs, &ExecuteMainThreadJobs},
    {kPlayerLoop_EarlyUpdate_UpdateTextureStreamingManager, &UpdateTextureStreamingManager},
    {kPlayerLoop_EarlyUpdate_UpdatePreloading, &UpdatePreloading},
    {kPlayerLoop_EarlyUpdate_RendererNotifyInvisible, &RendererNotifyInvisible},
    {kPlayerLoop_EarlyUpdate_PresentBeforeUpdate, &PresentBeforeUpdate},
    {kPlayerLoop_EarlyUpdate_ResetFrameStatsAfterPresent, &ResetFrameStatsAfterPresent},
    {kPlayerLoop_EarlyUpdate_PlayerCleanupCachedData, &PlayerCleanupCachedData},
    {kPlayerLoop_EarlyUpdate_UpdateInputManager, &UpdateInputManager},
    {kPlayerLoop_EarlyUpdate_ScriptRunDelayedStartupFrame, &ScriptRunDelayedStartupFrame},
    {kPlayerLoop_EarlyUpdate_DeliverIosPlatformEvents, &DeliverIosPlatformEvents},
    {kPlayerLoop_FixedUpdate_ClearLines, &DoNothing},
    {kPlayerLoop_FixedUpdate_ScriptRunBehaviourFixedUpdate, &ScriptRunBehaviourFixedUpdate},
    {kPlayerLoop_FixedUpdate_ScriptRunDelayedFixedFrameRate, &ScriptRunDelayedFixedFrameRate},
    {kPlayerLoop_PreUpdate_CheckTexFieldInput, &CheckTexFieldInput},
    {kPlayerLoop_PreUpdate_SendMouseEvents, &SendMouseEvents},
    {kPlayerLoop_Update_ScriptRunBehaviourUpdate, &ScriptRunBehaviourUpdate},
    {kPlayerLoop_Update_ScriptRunDelayedDynamicFrameRate, &ScriptRunDelayedDynamicFrameRate},
    {kPlayerLoop_Update_ScriptRunDelayedTasks, &ScriptRunDelayedTasks},
    {kPlayerLoop_PreLateUpdate_ScriptRunBehaviourLateUpdate, &ScriptRunBehaviourLateUpdate},
    {kPlayerLoop_PostLateUpdate_PlayerSendFrameStarted, &PlayerSendFrameStarted},
    {kPlayerLoop_PostLateUpdate_ScriptRunDelayedDynamicFrameRate, &ScriptRunDelayedDynamicFrameRate},
    {kPlayerLoop_PostLateUpdate_PlayerUpdateCanvases, &PlayerUpdateCanvases},
    {kPlayerLoop_PostLateUpdate_PlayerEmitCanvasGeometry, &PlayerEmitCanvasGeometry},
    {kPlayerLoop_PostLateUpdate_FinishFrameRendering, &FinishFrameRendering},
    {kPlayerLoop_PostLateUpdate_BatchModeUpdate, &BatchModeUpdate},
    {kPlayerLoop_PostLateUpdate_PlayerSendFrameComplete, &PlayerSendFrameComplete},
    {kPlayerLoop_PostLateUpdate_PresentAfterDraw, &PresentAfterDraw},
    {kPlayerLoop_PostLateUpdate_ClearImmediateRenderers, &ClearImmediateRenderers},
    {kPlayerLoop_PostLateUpdate_PlayerSendFramePostPresent, &PlayerSendFramePostPresent},
    {kPlayerLoop_PostLateUpdate_ProcessWebSendMessages, &ProcessPluginMessages},
    {kPlayerLoop_PostLateUpdate_UpdateResolution, &UpdateResolution},
    {kPlayerLoop_PostLateUpdate_InputEndFrame, &InputEndFrame},
    {kPlayerLoop_PostLateUpdate_TriggerEndOfFrameCallbacks, &TriggerEndOfFrameCallbacks},
    {kPlayerLoop_PostLateUpdate_GUIClearEvents, &GUIClearEvents},
    {kPlayerLoop_PostLateUpdate_ShaderHandleErrors, &Shader::HandleShaderErrors},
    {kPlayerLoop_PostLateUpdate_ResetInputAxis, &ResetInputAxis},
    {kPlayerLoop_PostLateUpdate_MemoryFrameMaintenance, &MemoryFrameMaintenance},
    {kPlayerLoop_PostLateUpdate_ProfilerEndFrame, &ProfilerEndFrame},
};
} // namespace

void InitPlayerLoopCallbacks()
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // Installing and clearing walk the same table, so a row added there is handled by both.
    // Systems without a row keep whatever entry they had.
    for (const CoreBinding& binding : kCoreBindings)
        callbacks.systems[binding.system] = binding.function;
    callbacks.hooks[kFrameHookBeforeRender] = &InvokeOnBeforeRenderHook;
}

void CleanupPlayerLoopCallbacks()
{
    PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    // Entries are cleared without comparing them first, so a function that someone else has put
    // into one of these systems since is removed too.
    for (const CoreBinding& binding : kCoreBindings)
        callbacks.systems[binding.system] = nullptr;
    callbacks.hooks[kFrameHookBeforeRender] = nullptr;
}

int32_t IsPlayerLoopRenderingEnabled()
{
    return s_Frame.renderingEnabled;
}

// Any non-zero value enables rendering. Zero stops drawing and PresentAfterDraw, while input and
// script updates go on. PresentBeforeUpdate does not look at it, so in mode 0 a frame already
// waiting is still shown.
void SetPlayerLoopRenderingEnabled(int32_t enabled)
{
    s_Frame.renderingEnabled = enabled;
}

int32_t IsFrameWaitingForPresent()
{
    return s_Frame.frameWaitingForPresent;
}

namespace
{
// The immediate-mode GUI of one display and, while it plays, the splash screen over it; both draw without
// sRGB writes.
void RenderGUIPass(GfxDevice* device, int display)
{
    // The setting is saved because PlayerRenderFrame chose it for the whole frame; without the
    // restore below, later drawing would inherit the GUI's choice.
    const bool srgbWrite = device != nullptr && device->GetSRGBWrite();
    if (device != nullptr)
        device->SetSRGBWrite(false);
    CallHook(kFrameHookRenderGUI, display);
    DrawSplashScreen();
    if (device != nullptr)
        device->SetSRGBWrite(srgbWrite);
}
} // namespace

void PlayerRenderDisplay(int displayIndex)
{
    GfxDevice* device = HasGfxDevice() ? &GetGfxDevice() : nullptr;
    if (device != nullptr)
    {
        // A null texture selects the back buffer. The off-screen cameras may have left another
        // target active, and the display's cameras and overlays must not draw into that.
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        if (RenderManager* cameras = GetRenderManagerPtr())
            cameras->RenderCameras(displayIndex);
    }
    // The render manager's overlays and the shell's display list join here; until then the frame has the
    // main display only.
    CallHook(kFrameHookRenderOverlayCanvases, displayIndex);
    // Comes after the cameras and the overlay canvases, so the GUI and the splash screen lie on
    // top. The hooks are called even without a device.
    RenderGUIPass(device, displayIndex);
}

void PlayerRenderFrame(bool present)
{
    GfxDevice* device = HasGfxDevice() ? &GetGfxDevice() : nullptr;
    // A lost device abandons the frame before any hook is called, and the waiting mark stays as it
    // was. Having no device at all is a different case: the function goes on, and just the device
    // work is left out.
    if (device != nullptr && !device->IsValidState())
    {
        LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        return;
    }
    if (device != nullptr)
    {
        // Turned on for the frame when the active colour space is 1 and off otherwise;
        // RenderGUIPass switches it off for its own drawing and puts it back.
        device->SetSRGBWrite(GetActiveColorSpace() == 1);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
        // The previous frame can still be open, for example when a device that presents outside
        // the loop was not asked to present between two passes. Drawing then continues in that
        // frame instead of beginning a second one.
        if (!device->GetFrameStats().IsInsideFrame())
            device->BeginFrame();
        // Off-screen cameras first, then the back buffer and the cameras of display 0; then the overlays.
        RenderManager* cameras = GetRenderManagerPtr();
        // Motion vectors compare with the previous frame's view-projections.
        if (cameras != nullptr && cameras->HasCameraWithMotionVectors())
            cameras->UpdatePreviousViewProjectionMatrices();
        // Realtime reflection probes refresh on their schedules before any camera samples them.
        if (ReflectionProbes* probes = GetReflectionProbesPtr())
            probes->Update();
        if (cameras != nullptr)
            cameras->RenderOffscreenCameras();
    }
    PlayerRenderDisplay(0);
    if (device != nullptr)
    {
        // The frame's graphics jobs are synchronised before the frame is marked as waiting, since
        // a caller may end and present it from then on.
        SyncGraphicsJobsAtPoint(kGraphicsJobsSyncEndOfFrame);
        RenderTexture::SetActive(nullptr, 0, -1, 0, 0);
    }
    // Set even without a device, so the present logic runs through the same states either way.
    s_Frame.frameWaitingForPresent = 1;
    if (present)
    {
        // With present set, the whole cycle is completed here: end the frame, then present it,
        // without waiting for the loop's later steps.
        if (device != nullptr)
            device->EndFrame();
        PlayerPresentFrame();
    }
}

void PlayerPresentOutsidePlayerLoop()
{
    // The waiting test makes repeated calls harmless: the first presents and lowers the mark, and
    // a second before the next drawn frame returns here. The device test also guarantees that
    // GetGfxDevice below has a device to return.
    if (!Rendering() || IsBatchmode() || !DevicePresentsOutsidePlayerLoop() || s_Frame.frameWaitingForPresent == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    if (device.GetFrameStats().IsInsideFrame())
        device.EndFrame();
    PlayerPresentFrame();
    // The two reset steps in the loop skip this kind of device, so its statistics are cleared
    // here, after the present.
    device.ResetFrameStats();
}

void PlayerPresentFrame()
{
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        // Switched off first so that an inverted projection left on by earlier drawing does not
        // carry over into the present.
        device.SetInvertProjectionMatrix(false);
        device.PresentFrame();
    }
    // Cleared without a device as well; otherwise the mark would stay raised after a frame that
    // had nothing to show.
    s_Frame.frameWaitingForPresent = 0;
}

int32_t GetPlayerPresentMode()
{
    return s_Frame.presentMode;
}

void SetPlayerPresentMode(int32_t mode)
{
    s_Frame.presentMode = mode;
}

int32_t GetTargetFrameRate()
{
    return s_Frame.targetFrameRate;
}

void SetTargetFrameRate(int32_t fps)
{
    // Stored before the listener is told, so a listener that calls GetTargetFrameRate reads the
    // new value. It is told on every call, even when the rate has not changed.
    s_Frame.targetFrameRate = fps;
    if (s_Frame.frameRateListener != nullptr)
        s_Frame.frameRateListener(fps);
}

// Holds one listener: a new one replaces the old, and null removes it. Registering does not report
// the current rate, so a listener that needs it has to ask GetTargetFrameRate.
void SetTargetFrameRateListener(TargetFrameRateListener listener)
{
    s_Frame.frameRateListener = listener;
}
